// Game manifest reader on arbitrary bytes: a parse fails cleanly or gives a valid manifest
// whose written text parses back and writes again to the same bytes.

#include "KorvoGame/GameManifest.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	const TResult<FGameManifest> Manifest =
	    ParseGameManifest(std::string_view(reinterpret_cast<const char*>(Data), Size));
	if (!Manifest)
	{
		return 0;
	}
	const std::string First = WriteGameManifest(Manifest.Value);
	const TResult<FGameManifest> Reread = ParseGameManifest(First);
	if (!Reread || WriteGameManifest(Reread.Value) != First)
	{
		std::abort();
	}
	return 0;
}
