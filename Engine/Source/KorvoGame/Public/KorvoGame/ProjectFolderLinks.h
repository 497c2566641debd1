#pragma once

// What a program does on its own when it opens a project (sweeping leftovers, converting an old
// project, finishing a cut-short move) stays inside the project folder: a folder of the project
// that is a link leading out of it is left alone, and the Log says which link and why. What the
// user asks for (a save, an edit) still goes through a link they made on purpose. Any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Where Folder/Name leads when it is a symbolic link whose target, every link on the way
// followed, lies outside Folder (or cannot be resolved); empty when it is no such link.
std::optional<std::filesystem::path> FindLinkLeadingOut(const std::filesystem::path& Folder, std::string_view Name);

// The one sentence a program logs for the link Link to Target it did not follow to do Work
// ("remove leftover temporary files", ...).
std::string DescribeUnfollowedLink(const std::filesystem::path& Link, const std::filesystem::path& Target,
                                   std::string_view Work);
