#pragma once

// The state and logic behind the project browser: the recent-projects list kept in step with
// its file, the new-project form, opening and creating projects. Draws nothing and starts no
// process. Main thread only.

#include "KorvoEditorUi/Project/ProjectCreation.h"
#include "KorvoEditorUi/Project/ProjectFile.h"
#include "KorvoEditorUi/Project/ProjectTemplates.h"
#include "KorvoGame/RecentProjects.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Finishes or undoes what a crash cut short in the project at that path, before it is read.
using FProjectRecovery = std::function<void(const std::filesystem::path& ProjectPath)>;

struct FRecentProjectView
{
	std::string Name;
	std::string Path; // the normalised folder, as passed to OpenProject and ForgetRecent
	bool bMissing = false;
};

class FProjectBrowserModel
{
public:
	// An empty RecentProjectsFile keeps no recent list at all.
	FProjectBrowserModel(std::filesystem::path RecentProjectsFile, std::filesystem::path DefaultProjectsFolder,
	                     std::vector<FProjectTemplate> Templates, std::string EngineVersion, std::string HomeDirectory);

	void Reload();
	// The folder as typed ("~" expanded), read once RecoverProject has run. An old-style project is handed on without
	// being read or converted: only the editor's own open converts it.
	TResult<FProject> OpenProject(const std::string& Folder);
	TResult<FProject> CreateNewProject();
	// The form's first problem, or empty text. Cheap enough for every frame.
	std::string ValidateNewProject() const;
	std::string GetNewProjectFolder() const;
	void SetTemplateIndex(std::uint64_t Index);
	void SetNewName(std::string Name) { NewName = std::move(Name); }
	void SetParentFolder(std::string Folder) { ParentFolder = std::move(Folder); }
	void ForgetRecent(const std::string& Folder);
	void RememberProject(const FProject& Project);

	std::filesystem::path RecentProjectsFile;
	std::vector<FProjectTemplate> Templates;
	std::string EngineVersion;
	std::string HomeDirectory;
	FRecentProjects RecentProjects;
	std::vector<FRecentProjectView> RecentViews;
	std::string ErrorText;
	std::uint64_t TemplateIndex = 0;
	std::string NewName;
	std::string ParentFolder;
	// Works out the files a template's scenes need; templates with scenes fail without it.
	FTemplateContentPlanner PlanTemplateContent;
	// Makes whole what a crash left half done in a project before OpenProject reads it.
	FProjectRecovery RecoverProject;
};
