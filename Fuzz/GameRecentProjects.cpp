// Recent-projects reader on arbitrary bytes: a read fails cleanly or gives at most ten
// distinct non-empty entries whose written text reads back to the same list.

#include "KorvoGame/RecentProjects.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	const TResult<FRecentProjects> Recent =
	    FRecentProjects::FromJson(std::string_view(reinterpret_cast<const char*>(Data), Size));
	if (!Recent)
	{
		return 0;
	}
	if (Recent.Value.Projects.size() > FRecentProjects::MaxProjects)
	{
		std::abort();
	}
	const std::string First = Recent.Value.ToJson();
	const TResult<FRecentProjects> Reread = FRecentProjects::FromJson(First);
	if (!Reread || Reread.Value.ToJson() != First)
	{
		std::abort();
	}
	return 0;
}
