// Feeds arbitrary text to the material file reader; an accepted file must write out text
// that reads back to the same asset and writes out the same text again.

#include "KorvoAssets/MaterialAsset.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	const TResult<FMaterialAsset> Read =
	    ParseMaterialAsset(std::string_view(reinterpret_cast<const char*>(Data), Size));
	if (!Read)
	{
		return 0;
	}
	const std::string Written = SerializeMaterialAsset(Read.Value);
	const TResult<FMaterialAsset> Again = ParseMaterialAsset(Written);
	if (!Again || SerializeMaterialAsset(Again.Value) != Written)
	{
		std::abort();
	}
	return 0;
}
