// Feeds arbitrary bytes to both image decoders, and builds mip chains of what decodes.

#include "KorvoAssets/ImageDecoding.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	const std::span<const std::uint8_t> Bytes(Data, Size);
	// A damaged 8192 x 8192 JPEG takes seconds to decode under the sanitizers, close to the
	// per-input time-out; a smaller side limit keeps every decoder path within reach.
	const TResult<FDecodedImage> Image = DecodeImage(Bytes, FImageLimits{2048, 2048ull * 2048 * 4});
	// Mip chains of huge images only cost time; small ones exercise every filter path.
	if (Image && Image.Value.Pixels.size() <= 1024 * 1024)
	{
		GenerateMipChain(Image.Value, true);
		GenerateMipChain(Image.Value, false);
	}
	DecodeHdrImage(Bytes, FHdrLimits{4096, 2048});
	return 0;
}
