// Feeds arbitrary bytes to the Nimbra probe file reader; an accepted file must be a valid
// grid that writes back to exactly the same bytes.

#include "KorvoCore/NimbraFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	const TResult<FNimbraProbeGrid> Read = DeserializeNimbraGrid(std::span<const std::uint8_t>(Data, Size));
	if (!Read)
	{
		return 0;
	}
	const std::vector<std::uint8_t> Written = SerializeNimbraGrid(Read.Value);
	if (!Read.Value.IsValid() || Written.size() != Size || std::memcmp(Written.data(), Data, Size) != 0)
	{
		std::abort();
	}
	return 0;
}
