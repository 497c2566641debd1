// The check of JSON text on arbitrary bytes, which cuts runs of blanks, long strings, long runs
// of digits and repeated elements short, and gives literals in lists as digits, before the
// library's lexer: it agrees with the full parse on whether the text is JSON and an object, in
// the same sentence, line and column, up to what the library quotes (as last read, or a number
// too large).

#include "KorvoCore/JsonTextCheck.h"
#include "KorvoCore/JsonObjectReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
	nlohmann::ordered_json Parsed;
	const FJsonParseResult Full = ParseOrderedJsonText(Text, Parsed);
	const FJsonCheck Check = CheckJsonText(Text, {});
	const auto BeforeLastRead = [](const std::string& Detail)
	{
		return Detail.substr(0, std::min(Detail.find("; last read"), Detail.find(" parsing '")));
	};
	if (Check.Parse.Failure != Full.Failure || BeforeLastRead(Check.Parse.Detail) != BeforeLastRead(Full.Detail) ||
	    (Check.bObject && Check.Parse) != Parsed.is_object())
	{
		std::abort();
	}
	return 0;
}
