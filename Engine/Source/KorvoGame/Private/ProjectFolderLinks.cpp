/*
 * Tells whether an entry of a folder is a symbolic link leading out of that folder, and words the
 * log sentence for a link that was left alone. The check compares fully resolved paths, and once
 * the entry is known to be a link, a failure to resolve it counts as leading out.
 */
#include "KorvoGame/ProjectFolderLinks.h"

#include <fmt/format.h>

#include <system_error>

namespace
{
bool IsWithin(const std::filesystem::path& Path, const std::filesystem::path& Folder)
{
	// Purely textual, so both paths must already be resolved: /p/Content against /p gives Content,
	// while /q against /p gives ../q. Equal paths give ".", which counts as inside.
	const std::filesystem::path Relative = Path.lexically_relative(Folder);
	return !Relative.empty() && *Relative.begin() != "..";
}
} // namespace

std::optional<std::filesystem::path> FindLinkLeadingOut(const std::filesystem::path& Folder, std::string_view Name)
{
	const std::filesystem::path Link = Folder / Name;
	std::error_code Error;
	if (!std::filesystem::is_symlink(std::filesystem::symlink_status(Link, Error)))
	{
		return std::nullopt;
	}
	const std::filesystem::path Root = std::filesystem::weakly_canonical(Folder, Error);
	if (Error)
	{
		return std::filesystem::read_symlink(Link, Error);
	}
	// From the link's own target: a link to nothing would otherwise resolve to its own name.
	const std::filesystem::path Read = std::filesystem::read_symlink(Link, Error);
	if (Error)
	{
		return Link;
	}
	// A relative target is resolved from Folder, where the link sits; an absolute one replaces
	// Folder in the join.
	const std::filesystem::path Target = std::filesystem::weakly_canonical(Folder / Read, Error);
	if (Error)
	{
		return Read;
	}
	if (IsWithin(Target, Root))
	{
		return std::nullopt;
	}
	return Target;
}

std::string DescribeUnfollowedLink(const std::filesystem::path& Link, const std::filesystem::path& Target,
                                   std::string_view Work)
{
	return fmt::format("Did not {} through '{}': it is a link to '{}', outside the project folder, and a program "
	                   "opening a project changes nothing outside it on its own.",
	                   Work, Link.string(), Target.string());
}
