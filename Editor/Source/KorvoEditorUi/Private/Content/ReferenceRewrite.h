#pragma once

// The text side of reference rewriting: which files are searched and how one path change
// rewrites one text. Plain substring scans only, so no text can make the matcher recurse.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct FReferenceScope;

namespace ContentPaths
{
struct FScopedFile
{
	std::filesystem::path FilePath;
	std::string DisplayName;
	bool bScriptKeys = false; // "Script" values name modules here: scenes and the extra files
};

struct FTextRewrite
{
	std::vector<std::pair<std::string, std::string>> Replacements; // applied in order
	std::string OldScript;
	std::string NewScript;
};

// Every text file of the project that may hold content paths, sorted by display name.
std::vector<FScopedFile> CollectFiles(const FReferenceScope& Scope);

FTextRewrite MakeRewrite(std::string_view OldPath, std::string_view NewPath);

std::string ApplyRewrite(std::string_view Text, const FTextRewrite& Rewrite, bool bScriptKeys);
} // namespace ContentPaths
