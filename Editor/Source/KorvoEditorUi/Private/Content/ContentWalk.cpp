/*
 * Walks a folder tree depth first and hands each entry whose name has no leading dot to the
 * callback, until the callback declines, the tree ends or an error is reported.
 */
#include "Content/ContentWalk.h"

#include <string>

namespace ContentPaths
{
void VisitVisibleEntries(const std::filesystem::path& Root,
                         const std::function<bool(const std::filesystem::directory_entry&)>& Visit)
{
	std::error_code Error;
	std::filesystem::recursive_directory_iterator Walk(Root, std::filesystem::directory_options::skip_permission_denied,
	                                                   Error);
	for (; !Error && Walk != std::filesystem::recursive_directory_iterator(); Walk.increment(Error))
	{
		const std::string Name = Walk->path().filename().string();
		if (!Name.empty() && Name.front() == '.')
		{
			// Without this the next increment would descend into the hidden folder.
			Walk.disable_recursion_pending();
			continue;
		}
		if (!Visit(*Walk))
		{
			return;
		}
	}
}
} // namespace ContentPaths
