// Scene reader on arbitrary bytes: a load either fails cleanly or succeeds, and a loaded
// scene saves, reloads and saves again to the same bytes.

#include "KorvoCore/SceneFile.h"
#include "KorvoCore/BuiltinComponents.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	static const FTypeRegistry* const Types = []
	{
		auto* Registry = new FTypeRegistry();
		RegisterBuiltinComponents(*Registry);
		return Registry;
	}();
	const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
	FRegistry Registry;
	if (!LoadSceneFromString(Registry, *Types, Text))
	{
		return 0;
	}
	const TResult<std::string> First = SaveSceneToString(Registry, *Types);
	if (!First)
	{
		std::abort();
	}
	FRegistry Reloaded;
	if (!LoadSceneFromString(Reloaded, *Types, First.Value))
	{
		std::abort();
	}
	const TResult<std::string> Second = SaveSceneToString(Reloaded, *Types);
	if (!Second || Second.Value != First.Value)
	{
		std::abort();
	}
	return 0;
}
