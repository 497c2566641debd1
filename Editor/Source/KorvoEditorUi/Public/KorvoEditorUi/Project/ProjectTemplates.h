#pragma once

// The templates a new project can start from: "Blank" always, and each example game whose
// scene file is really present in the given Content folder. Only file-status queries.

#include <filesystem>
#include <string>
#include <vector>

struct FProjectTemplate
{
	std::string Name;
	std::string Description;
	std::filesystem::path ContentDirectory; // empty for the blank template
	std::vector<std::string> Scenes;        // the first becomes the default scene
};

std::vector<FProjectTemplate> MakeProjectTemplates(const std::filesystem::path& ContentDirectory);
