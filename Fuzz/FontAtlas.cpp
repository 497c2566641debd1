// Font files come from game content and imports: baking must refuse, never crash.
#include "KorvoUI/UiFontAtlas.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	// Small sizes keep each run quick; the structure checks do not depend on the size.
	const int PixelSize = Size > 0 ? 4 + Data[Size - 1] % 13 : 8;
	(void)FUiFontAtlas::Create(std::span<const std::uint8_t>(Data, Size), PixelSize);
	return 0;
}
