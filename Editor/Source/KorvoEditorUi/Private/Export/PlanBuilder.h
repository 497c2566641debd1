#pragma once

// The working set of one content plan: Content-relative files, each checked to be a safe
// path naming a regular file that lies inside the Content folder once links are resolved,
// and ways to add a file, an asset with the files it depends on, or a whole folder. Messages
// begin with the referrer, the text that says who named the file.

#include "KorvoCore/Result.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

struct FPlanBuilder
{
	explicit FPlanBuilder(std::filesystem::path InContentDirectory);

	std::filesystem::path ContentDirectory;
	std::filesystem::path CanonicalContentDirectory;
	std::set<std::string> Files;
	// References an OBJ model's text makes that the game will miss; the model itself still loads.
	std::vector<std::string> Warnings;

	FStatus AddFile(const std::string& Path, const std::string& Referrer);
	FStatus AddAsset(const std::string& Path, const std::string& Referrer);
	FStatus AddDirectory(const std::string& Folder, const std::string& Referrer);
	FStatus AddGltfDependencies(const std::string& Path);
	FStatus AddObjDependencies(const std::string& Path);
	FStatus AddMaterialTextures(const std::string& Path);
	FStatus AddModelSidecars(const std::string& Path);

	// A regular file (links followed) inside the Content folder after links are resolved.
	bool IsContentFile(const std::string& Path) const;
};

// The lower-case extension with its dot ("Models/Tree.material.json" gives ".json"), or empty.
std::string ExtensionOf(const std::string& Path);
