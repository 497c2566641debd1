// Settings block reader on arbitrary JSON: a read fails cleanly or gives a valid block that
// writes and reads back equal.

#include "KorvoGame/GameSettings.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	const FOrderedJson Document =
	    FOrderedJson::parse(std::string_view(reinterpret_cast<const char*>(Data), Size), nullptr, false, false);
	if (Document.is_discarded())
	{
		return 0;
	}
	const TResult<FGameSettings> Settings = ReadGameSettings(Document);
	if (!Settings)
	{
		return 0;
	}
	if (!ValidateGameSettings(Settings.Value))
	{
		std::abort();
	}
	FOrderedJson Written = FOrderedJson::object();
	WriteGameSettings(Written, Settings.Value);
	const TResult<FGameSettings> Reread = ReadGameSettings(FOrderedJson::parse(Written.dump()));
	if (!Reread || !(Reread.Value == Settings.Value))
	{
		std::abort();
	}
	return 0;
}
