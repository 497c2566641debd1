/*
 * Rewrites stored content paths after a file or folder has moved, and reports whether a path
 * changed.
 */
#include "KorvoEditorUi/Session/ContentPathChange.h"

std::string MapContentPath(std::string_view Path, std::string_view OldPath, std::string_view NewPath)
{
	if (Path == OldPath)
	{
		return std::string(NewPath);
	}
	// The '/' test keeps siblings apart: renaming "Maps" to "Levels" turns "Maps/a" into
	// "Levels/a" but leaves "Maps2/a".
	if (!OldPath.empty() && Path.size() > OldPath.size() && Path.starts_with(OldPath) && Path[OldPath.size()] == '/')
	{
		return std::string(NewPath) + std::string(Path.substr(OldPath.size()));
	}
	return std::string(Path);
}

bool FollowContentPath(std::string& Path, std::string_view OldPath, std::string_view NewPath)
{
	if (NewPath.empty())
	{
		return false;
	}
	std::string Moved = MapContentPath(Path, OldPath, NewPath);
	if (Moved == Path)
	{
		return false;
	}
	Path = std::move(Moved);
	return true;
}
