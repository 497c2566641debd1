// A move in the content browser walks every scene and project file of a project, hand-edited
// ones too: the walk must end on any text, give only ranges inside it, and a value written back
// must read as it was read.
#include "Content/JsonTextValues.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
	ContentPaths::VisitJsonTextValues(
	    Text,
	    [&](const ContentPaths::FJsonTextValue& Value)
	    {
		    if (Value.Begin > Value.End || Value.End >= Text.size() || Text[Value.End] != '"')
		    {
			    std::abort();
		    }
		    const std::string Read = ContentPaths::DecodeJsonText(Text.substr(Value.Begin, Value.End - Value.Begin));
		    if (ContentPaths::DecodeJsonText(ContentPaths::EncodeJsonText(Read)) != Read)
		    {
			    std::abort();
		    }
	    });
	return 0;
}
