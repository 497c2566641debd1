/*
 * Reads, checks and writes the optional 'game' object that holds a game's version, texts and
 * window settings. ReadGameSettings starts from a default FGameSettings, overwrites what the JSON
 * gives and ends with ValidateGameSettings. WriteGameSettings does the reverse and leaves out
 * values it treats as defaults, so the two must agree on what a missing key means. It does not
 * validate, which is left to its callers.
 */
#include "KorvoGame/GameSettings.h"

#include "Utf8Text.h"

#include "KorvoCore/JsonObjectReader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string_view>

namespace
{
// A coarse bound that lets a 64-bit number fit std::int32_t without loss; ValidateGameSettings
// applies the real window limits.
constexpr std::int64_t MaxSizeInFile = 100000;

bool IsVersionCharacter(char Character)
{
	return (Character >= '0' && Character <= '9') || (Character >= 'a' && Character <= 'z') ||
	       (Character >= 'A' && Character <= 'Z') || Character == '+' || Character == '-' || Character == '.' ||
	       Character == '_';
}

// Lets the line feed through, as CheckText decides about that one; tabs and carriage returns count
// as control characters.
bool HasControlCharacter(std::string_view Text)
{
	for (const char Character : Text)
	{
		// Where char is signed, the bytes of non-ASCII UTF-8 letters are negative and would count
		// as below 32 without the cast.
		if (static_cast<unsigned char>(Character) < 32 && Character != '\n')
		{
			return true;
		}
	}
	return false;
}

// The limit counts bytes, so a letter that takes two bytes in UTF-8 uses up two. Words names the
// text in the messages.
FStatus CheckText(std::string_view Text, std::size_t MaxBytes, std::string_view Words, bool bAllowLineFeeds)
{
	if (Text.size() > MaxBytes)
	{
		return FStatus::Failure(fmt::format("The {} can have at most {} characters", Words, MaxBytes));
	}
	if (HasControlCharacter(Text) || (!bAllowLineFeeds && Text.find('\n') != std::string_view::npos))
	{
		return FStatus::Failure(fmt::format("The {} cannot have control characters or line breaks", Words));
	}
	return FStatus::Success();
}

FStatus ReadSize(const FOrderedJson& Game, const char* Key, std::int32_t& OutSize)
{
	// Starting from the current size means that a key the reader leaves alone keeps its default.
	std::int64_t Value = OutSize;
	if (FStatus Status = ReadJsonInteger(Game, "game", Key, Value); !Status)
	{
		return Status;
	}
	// 100001 and -1 stop here, before the cast. 50000 passes and is refused later with the message
	// about the window size.
	if (Value < 0 || Value > MaxSizeInFile)
	{
		return FStatus::Failure(fmt::format("'game.{}' is out of range", Key));
	}
	OutSize = static_cast<std::int32_t>(Value);
	return FStatus::Success();
}

FStatus ReadWindowMode(const FOrderedJson& Game, EWindowMode& OutMode)
{
	constexpr std::string_view Expected = "\"windowed\" or \"fullscreen\"";
	std::string Text;
	if (FStatus Status = ReadJsonText(Game, "game", "windowMode", Text, Expected); !Status)
	{
		return Status;
	}
	// Text is parsed only when the key is there, so a missing one leaves OutMode as the caller set
	// it.
	if (Game.contains("windowMode") && !ParseWindowMode(Text, OutMode))
	{
		return FStatus::Failure(FormatJsonTypeError("game.windowMode", Expected));
	}
	return FStatus::Success();
}
} // namespace

// A missing 'game' gives the default settings and is no error, but a 'game' of another type is.
TResult<FGameSettings> ReadGameSettings(const FOrderedJson& Object)
{
	FGameSettings Settings;
	const auto Found = Object.is_object() ? Object.find("game") : Object.end();
	if (!Object.is_object() || Found == Object.end())
	{
		return TResult<FGameSettings>::Success(Settings);
	}
	const FOrderedJson& Game = *Found;
	if (!Game.is_object())
	{
		return TResult<FGameSettings>::Failure("'game' must be an object");
	}
	if (const std::string* Unknown =
	        FindUnknownJsonKey(Game, {"version", "company", "description", "windowTitle", "windowWidth", "windowHeight",
	                                  "resizable", "windowMode", "allowDisplayToggle"}))
	{
		return TResult<FGameSettings>::Failure(fmt::format("'game' has an unknown key '{}'", *Unknown));
	}
	// The initialisers run from top to bottom, and each read is carried out even if an earlier one
	// failed. The loop below then reports the first failure in this order, and the partly filled
	// Settings are dropped.
	const FStatus Reads[] = {
	    ReadJsonText(Game, "game", "version", Settings.Version),
	    ReadJsonText(Game, "game", "company", Settings.Company),
	    ReadJsonText(Game, "game", "description", Settings.Description),
	    ReadJsonText(Game, "game", "windowTitle", Settings.WindowTitle),
	    ReadSize(Game, "windowWidth", Settings.WindowWidth),
	    ReadSize(Game, "windowHeight", Settings.WindowHeight),
	    ReadJsonBool(Game, "game", "resizable", Settings.bResizable),
	    ReadWindowMode(Game, Settings.WindowMode),
	    ReadJsonBool(Game, "game", "allowDisplayToggle", Settings.bAllowDisplayToggle),
	};
	for (const FStatus& Read : Reads)
	{
		if (!Read)
		{
			return TResult<FGameSettings>::Failure(Read.Error);
		}
	}
	if (FStatus Status = ValidateGameSettings(Settings); !Status)
	{
		return TResult<FGameSettings>::Failure(Status.Error);
	}
	return TResult<FGameSettings>::Success(Settings);
}

void WriteGameSettings(FOrderedJson& Object, const FGameSettings& Settings)
{
	// Default settings add no 'game' member, which ReadGameSettings takes to mean the defaults.
	if (Settings == FGameSettings())
	{
		return;
	}
	FOrderedJson Game = FOrderedJson::object();
	const auto AddText = [&Game](const char* Key, const std::string& Text)
	{
		if (!Text.empty())
		{
			// Callers dump the object with their own writer, which throws on bad UTF-8.
			Game[Key] = ReplaceInvalidUtf8(Text);
		}
	};
	AddText("version", Settings.Version);
	AddText("company", Settings.Company);
	AddText("description", Settings.Description);
	AddText("windowTitle", Settings.WindowTitle);
	// The two sizes are written together, because ValidateGameSettings refuses one without the
	// other. A width of 0 stands for no chosen size.
	if (Settings.WindowWidth != 0)
	{
		Game["windowWidth"] = Settings.WindowWidth;
		Game["windowHeight"] = Settings.WindowHeight;
	}
	if (!Settings.bResizable)
	{
		Game["resizable"] = false;
	}
	if (Settings.WindowMode != EWindowMode::Windowed)
	{
		Game["windowMode"] = "fullscreen";
	}
	if (!Settings.bAllowDisplayToggle)
	{
		Game["allowDisplayToggle"] = false;
	}
	// operator[] on the ordered type replaces an existing member where it stands.
	Object["game"] = std::move(Game);
}

// Returns the first broken rule. Empty texts pass, as these settings are optional.
FStatus ValidateGameSettings(const FGameSettings& Settings)
{
	for (const char Character : Settings.Version)
	{
		if (!IsVersionCharacter(Character))
		{
			return FStatus::Failure("The version can only have letters, digits and . - + _ (for example 1.2.0)");
		}
	}
	if (Settings.Version.size() > 32)
	{
		return FStatus::Failure("The version can have at most 32 characters");
	}
	if (FStatus Status = CheckText(Settings.Company, 64, "company name", false); !Status)
	{
		return Status;
	}
	// The description is the one text that may have line breaks.
	if (FStatus Status = CheckText(Settings.Description, 400, "description", true); !Status)
	{
		return Status;
	}
	if (FStatus Status = CheckText(Settings.WindowTitle, 64, "window title", false); !Status)
	{
		return Status;
	}
	// Comparing the two tests with != finds the case where just one size is zero: 1280 x 0 fails,
	// while 0 x 0 and 1280 x 720 go on.
	if ((Settings.WindowWidth == 0) != (Settings.WindowHeight == 0))
	{
		return FStatus::Failure("Give both the width and the height of the window, or neither");
	}
	// The test above makes the height zero here as well, so no size was chosen and the range does
	// not apply.
	if (Settings.WindowWidth == 0)
	{
		return FStatus::Success();
	}
	if (Settings.WindowWidth < 320 || Settings.WindowWidth > 7680 || Settings.WindowHeight < 200 ||
	    Settings.WindowHeight > 4320)
	{
		return FStatus::Failure("The window size must be from 320 x 200 to 7680 x 4320");
	}
	return FStatus::Success();
}
