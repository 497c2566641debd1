/*
 * Holds the project browser's data and actions without drawing anything: the recent list, the
 * fields for a new project and the opening and creating of projects. A project that opens or is
 * created goes through RememberProject, which saves the list and calls Reload to rebuild
 * RecentViews from disk. Typed folders pass through ExpandHomePath before use. Trouble with the
 * recent list lands in ErrorText, while opening and creating return their own failures.
 */
#include "KorvoEditorUi/Project/ProjectBrowserModel.h"

#include "KorvoEditorUi/Project/FolderNames.h"
#include "KorvoGame/LegacyProject.h"

#include <system_error>

FProjectBrowserModel::FProjectBrowserModel(std::filesystem::path InRecentProjectsFile,
                                           std::filesystem::path DefaultProjectsFolder,
                                           std::vector<FProjectTemplate> InTemplates, std::string InEngineVersion,
                                           std::string InHomeDirectory)
    : RecentProjectsFile(std::move(InRecentProjectsFile)), Templates(std::move(InTemplates)),
      EngineVersion(std::move(InEngineVersion)), HomeDirectory(std::move(InHomeDirectory))
{
	ParentFolder = DefaultProjectsFolder.string();
	NewName = SuggestProjectName(DefaultProjectsFolder, "MyProject");
	Reload();
}

void FProjectBrowserModel::Reload()
{
	// Reload wipes ErrorText, so a caller that has just set a message has to return without
	// calling it.
	ErrorText.clear();
	RecentProjects = FRecentProjects();
	if (!RecentProjectsFile.empty())
	{
		TResult<FRecentProjects> Loaded = FRecentProjects::Load(RecentProjectsFile);
		if (Loaded)
		{
			RecentProjects = std::move(Loaded.Value);
		}
		else
		{
			// The list stays empty after a failed load, and the next save writes over the
			// unreadable file.
			ErrorText = "The list of recent projects could not be read (" + Loaded.Error + "). It will be replaced.";
		}
	}
	RecentViews.clear();
	for (const FRecentProject& Entry : RecentProjects.Projects)
	{
		// The last value marks an entry without a project file. It is worked out here only, so
		// later changes on disk show after the next Reload.
		RecentViews.push_back({Entry.Name, Entry.Path, !HasProjectFile(std::filesystem::path(Entry.Path))});
	}
}

void FProjectBrowserModel::RememberProject(const FProject& Project)
{
	RecentProjects.Add(Project.Name, Project.Directory);
	if (RecentProjectsFile.empty())
	{
		Reload();
		return;
	}
	if (FStatus Saved = RecentProjects.Save(RecentProjectsFile); !Saved)
	{
		ErrorText = Saved.Error;
		return;
	}
	Reload();
}

void FProjectBrowserModel::ForgetRecent(const std::string& Folder)
{
	if (RecentProjects.Remove(std::filesystem::path(Folder)) && !RecentProjectsFile.empty())
	{
		if (FStatus Saved = RecentProjects.Save(RecentProjectsFile); !Saved)
		{
			ErrorText = Saved.Error;
			return;
		}
	}
	Reload();
}

// Opens a folder typed or picked by the user and remembers it on success; a failed load leaves the
// recent list alone.
TResult<FProject> FProjectBrowserModel::OpenProject(const std::string& Folder)
{
	const std::string Expanded = ExpandHomePath(Folder, HomeDirectory);
	if (Expanded.empty())
	{
		return TResult<FProject>::Failure("Type or choose the project's folder.");
	}
	std::filesystem::path ProjectFolder = Expanded;
	// A path to the legacy project file itself stands for the folder that holds it.
	if (ProjectFolder.filename() == LegacyProjectFileName)
	{
		ProjectFolder = ProjectFolder.parent_path();
	}
	if (IsLegacyProjectFolder(ProjectFolder))
	{
		// A legacy folder is not loaded here: the result carries only its folder and name, and it
		// counts as a success.
		FProject Legacy;
		Legacy.Directory = ProjectFolder;
		Legacy.Name = std::filesystem::path(NormalizeProjectFolder(Legacy.Directory)).filename().string();
		RememberProject(Legacy);
		return TResult<FProject>::Success(std::move(Legacy));
	}
	// Recovery is optional and runs before the load, so that LoadProject sees the files as
	// recovery leaves them.
	if (RecoverProject)
	{
		RecoverProject(Expanded);
	}
	TResult<FProject> Loaded = LoadProject(Expanded);
	if (Loaded)
	{
		RememberProject(Loaded.Value);
	}
	return Loaded;
}

// Returns the first problem found as a sentence, or an empty string if the project can be made. A
// parent folder that does not exist is accepted, and so is a target folder that exists but is
// empty.
std::string FProjectBrowserModel::ValidateNewProject() const
{
	if (Templates.empty())
	{
		return "There is no template to start from.";
	}
	if (FStatus Name = ValidateGameName(NewName); !Name)
	{
		return Name.Error;
	}
	const std::string Parent = ExpandHomePath(ParentFolder, HomeDirectory);
	if (Parent.empty())
	{
		return "Choose a folder for the project.";
	}
	std::error_code Error;
	const std::filesystem::file_status ParentStatus = std::filesystem::status(Parent, Error);
	if (std::filesystem::exists(ParentStatus) && !std::filesystem::is_directory(ParentStatus))
	{
		return "The location is a file, not a folder.";
	}
	const std::filesystem::path Target = std::filesystem::path(Parent) / NewName;
	const std::filesystem::file_status TargetStatus = std::filesystem::status(Target, Error);
	if (std::filesystem::exists(TargetStatus))
	{
		// A folder whose content cannot be read is not known to be empty, so it is not used.
		const bool bEmptyFolder =
		    std::filesystem::is_directory(TargetStatus) && std::filesystem::is_empty(Target, Error) && !Error;
		if (!bEmptyFolder)
		{
			return "A folder named '" + NewName + "' already exists there and is not empty.";
		}
	}
	return {};
}

std::string FProjectBrowserModel::GetNewProjectFolder() const
{
	const std::string Parent = ExpandHomePath(ParentFolder, HomeDirectory);
	if (Parent.empty() || NewName.empty())
	{
		return {};
	}
	return (std::filesystem::path(Parent) / NewName).string();
}

TResult<FProject> FProjectBrowserModel::CreateNewProject()
{
	if (std::string Problem = ValidateNewProject(); !Problem.empty())
	{
		return TResult<FProject>::Failure(std::move(Problem));
	}
	// The check above has ruled out an empty template list, and SetTemplateIndex accepts only
	// indices within it.
	const FProjectTemplate& Template = Templates[TemplateIndex];
	FNewProjectOptions Options;
	Options.ParentDirectory = ExpandHomePath(ParentFolder, HomeDirectory);
	Options.Name = NewName;
	Options.EngineVersion = EngineVersion;
	Options.TemplateContentDirectory = Template.ContentDirectory;
	Options.TemplateScenes = Template.Scenes;
	TResult<FProject> Made = CreateProject(Options, PlanTemplateContent);
	if (Made)
	{
		RememberProject(Made.Value);
		// Offers the next free name beside the new project: after "MyProject" is made, that is
		// "MyProject 2" unless it is taken.
		NewName = SuggestProjectName(Options.ParentDirectory, "MyProject");
	}
	return Made;
}

void FProjectBrowserModel::SetTemplateIndex(std::uint64_t Index)
{
	// An index out of range is ignored and the earlier choice stays.
	if (Index < Templates.size())
	{
		TemplateIndex = Index;
	}
}
