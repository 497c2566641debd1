// Request lines reach the control endpoint from any local program: whatever the bytes, the
// dispatcher must answer a refused line exactly once with a well-formed reply object, never
// crash, recurse without bound or throw.
#include "KorvoEditorUi/Control/ApiDispatcher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	static FApiDispatcher* Dispatcher = []
	{
		auto* Made = new FApiDispatcher();
		Made->RegisterSync("echo", "Returns its params.",
		                   [](const FOrderedJson& Params) { return FApiResult::Success(Params); });
		return Made;
	}();
	const std::string_view Line(reinterpret_cast<const char*>(Data), Size);
	int Replies = 0;
	Dispatcher->Handle(Line,
	                   [&Replies](std::string Text)
	                   {
		                   ++Replies;
		                   const FOrderedJson Reply = FOrderedJson::parse(Text, nullptr, false);
		                   if (Reply.is_discarded() || !Reply.is_object() || Reply.size() != 3)
		                   {
			                   std::abort();
		                   }
	                   });
	if (Replies != 1)
	{
		std::abort();
	}
	return 0;
}
