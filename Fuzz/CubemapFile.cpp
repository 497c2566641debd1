// Feeds arbitrary bytes to the cubemap file reader; a file it accepts must write back to the
// same bytes, since every accepted texel is a finite half.

#include "KorvoAssets/CubemapFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	const std::span<const std::uint8_t> Bytes(Data, Size);
	const TResult<FCubemap> Read = DeserializeCubemapFile(Bytes);
	if (!Read)
	{
		return 0;
	}
	// Alpha is not kept, so everything but the alpha halves must come back.
	const std::vector<std::uint8_t> Written = SerializeCubemapFile(Read.Value);
	if (Written.size() != Size)
	{
		std::abort();
	}
	for (std::size_t Index = 0; Index < Size; ++Index)
	{
		const bool bAlpha = Index >= 12 && (Index - 12) % 8 >= 6;
		if (!bAlpha && Written[Index] != Data[Index])
		{
			std::abort();
		}
	}
	return 0;
}
