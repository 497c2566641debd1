// Feeds arbitrary bytes to the glTF importer, as JSON or as a GLB container, and flattens
// whatever loads. External URIs resolve below a folder that does not exist, so only the
// embedded data paths are exercised.

#include "KorvoAssets/GltfLoader.h"
#include "KorvoAssets/ModelFlattening.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	FGltfLimits Limits;
	Limits.MaxFileBytes = 16 * 1024 * 1024;
	const TResult<FImportedModel> Model =
	    LoadGltfFromMemory(std::span<const std::uint8_t>(Data, Size), "/nonexistent/korvo-fuzz", Limits);
	if (Model)
	{
		FlattenModel(Model.Value);
	}
	return 0;
}
