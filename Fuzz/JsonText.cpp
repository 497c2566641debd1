// The strict JSON scan and the piecewise text walks on arbitrary bytes: wherever the scan
// accepts a text, the order-keeping parser accepts it too and finds the same first unknown
// key, and the walked members and quickly built values equal the parsed ones.

#include "JsonTextWalk.h"

#include "KorvoCore/JsonObjectReader.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace
{
void Require(bool bHolds)
{
	if (!bHolds)
	{
		std::abort();
	}
}

void CheckValue(std::string_view Text, const nlohmann::ordered_json& Parsed)
{
	nlohmann::ordered_json Built;
	if (ReadSimpleJsonTextValue(Text, Built))
	{
		Require(Built.type() == Parsed.type() && Built.dump() == Parsed.dump());
	}
	if (Text.front() == '[')
	{
		FJsonTextElements Elements(Text);
		std::size_t Index = 0;
		for (std::string_view Element; Elements.Next(Element); ++Index)
		{
			Require(Index < Parsed.size());
			CheckValue(Element, Parsed[Index]);
		}
		Require(Index == Parsed.size());
	}
	else if (Text.front() == '{')
	{
		const FJsonTextObject Object = ListJsonTextMembers(Text, [](std::string_view) { return true; });
		Require(Object.Members.size() == Parsed.size());
		std::size_t Index = 0;
		for (const auto& [Key, Value] : Parsed.items())
		{
			Require(Object.Members[Index].Key == Key);
			CheckValue(Object.Members[Index].Value, Value);
			++Index;
		}
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
	std::optional<std::string> Unknown;
	if (!ScanStrictJsonObject(Text, {"format", "version"}, Unknown))
	{
		return 0;
	}
	nlohmann::ordered_json Parsed;
	Require(ParseOrderedJsonText(Text, Parsed) && Parsed.is_object());
	const std::string* Found = FindUnknownJsonKey(Parsed, {"format", "version"});
	Require(Unknown ? Found != nullptr && *Found == *Unknown : Found == nullptr);
	CheckValue(Text, Parsed);
	return 0;
}
