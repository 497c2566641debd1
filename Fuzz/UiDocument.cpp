// Screen files come from game content: reading must refuse bad input, and whatever it
// accepts must write back and read again to the same text.
#include "KorvoUI/UiFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	const TResult<FUiDocument> Read = ParseUiDocument(std::string_view(reinterpret_cast<const char*>(Data), Size));
	if (Read)
	{
		const std::string Text = SerializeUiDocument(Read.Value);
		const TResult<FUiDocument> Again = ParseUiDocument(Text);
		if (!Again || SerializeUiDocument(Again.Value) != Text)
		{
			std::abort();
		}
	}
	return 0;
}
