/*
 * Decides whether a scene path given by a script may be loaded: its text is checked first, then
 * its extension and last, when a content folder is given, where it lands on disk.
 */
#include "KorvoScripting/ScriptScenePath.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace
{
bool HasBadForm(std::string_view Path)
{
	// The explicit length 3 keeps the zero byte in the searched set. Two dots are refused
	// anywhere, even in 'a..b.kmap'.
	return Path.empty() || Path.size() > MaxScriptScenePathBytes || Path.front() == '/' || Path.front() == '\\' ||
	       Path.find("..") != std::string_view::npos ||
	       Path.find_first_of(std::string_view(":\\\0", 3)) != std::string_view::npos;
}

// Both sides resolved through their links; the target may not exist yet, its folders may.
bool StaysInside(const std::filesystem::path& Folder, std::string_view Path)
{
	std::error_code Error;
	const std::filesystem::path Root = std::filesystem::weakly_canonical(Folder, Error);
	if (Error)
	{
		return false;
	}
	const std::filesystem::path Target = std::filesystem::weakly_canonical(Root / std::string(Path), Error);
	if (Error)
	{
		return false;
	}
	// Compares whole path parts: with root /game/content, /game/content/a.kmap passes, but
	// /game/content2/a.kmap differs at the last root part.
	const auto [RootEnd, TargetAt] = std::mismatch(Root.begin(), Root.end(), Target.begin(), Target.end());
	return RootEnd == Root.end() && TargetAt != Target.end();
}
} // namespace

FStatus ValidateScriptScenePath(std::string_view Path, const std::filesystem::path& ContentFolder)
{
	if (HasBadForm(Path))
	{
		return FStatus::Failure(fmt::format("korvo.scene.load: '{}' is not a path below the content folder", Path));
	}
	constexpr std::string_view Extension = ".kmap";
	// The bare name '.kmap' (5 bytes) fails, 'a.kmap' (6) passes.
	if (Path.size() <= Extension.size() || !Path.ends_with(Extension))
	{
		return FStatus::Failure(fmt::format("korvo.scene.load: '{}' is not a scene file (.kmap)", Path));
	}
	if (!ContentFolder.empty() && !StaysInside(ContentFolder, Path))
	{
		return FStatus::Failure(fmt::format("korvo.scene.load: '{}' is not a path below the content folder", Path));
	}
	return FStatus::Success();
}
