#pragma once

// Making a new project folder: a blank project with one small scene, or one filled with the
// files a template's scenes need. A failed creation removes what it made (the folder, or only
// its contents when an empty folder was there before); parent folders it had to make stay.

#include "KorvoEditorUi/Project/ProjectFile.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

inline constexpr const char* BlankSceneFile = "Scenes/Main.kmap";

struct FNewProjectOptions
{
	std::filesystem::path ParentDirectory;
	std::string Name; // also the new folder's name
	std::string EngineVersion;
	std::filesystem::path TemplateContentDirectory; // empty for a blank project
	std::vector<std::string> TemplateScenes;        // relative to TemplateContentDirectory; empty = blank
};

// The Content-relative files a game made of Manifest's scenes needs from ContentDirectory, in
// copy order, or the reason they cannot be worked out. The export's content plan answers this.
using FTemplateContentPlanner = std::function<TResult<std::vector<std::string>>(
    const std::filesystem::path& ContentDirectory, const FGameManifest& Manifest)>;

// The saved project with Directory set. A template with scenes needs Planner.
TResult<FProject> CreateProject(const FNewProjectOptions& Options, const FTemplateContentPlanner& Planner = {});

// The first scene of a blank project: a sun, a floor and a sky.
std::string MakeBlankSceneText();
