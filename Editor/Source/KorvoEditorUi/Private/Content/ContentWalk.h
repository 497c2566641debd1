#pragma once

// Walking a content tree the way the browser lists it: hidden entries (a name starting with a
// dot, such as a save's temporary file) are passed over and hidden folders are not entered.

#include <filesystem>
#include <functional>

namespace ContentPaths
{
// Calls Visit for every entry below Root that is not hidden, in the order the file system
// gives; Visit returns false to stop. Unreadable folders are skipped; an error ends the walk.
void VisitVisibleEntries(const std::filesystem::path& Root,
                         const std::function<bool(const std::filesystem::directory_entry&)>& Visit);
} // namespace ContentPaths
