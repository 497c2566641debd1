/*
 * Follows JSON text with a stack of open brackets and reports the byte range of each text value
 * with the member names around it. Member names are decoded as they are met, while values are
 * reported as raw ranges, to be read with DecodeJsonText and written with EncodeJsonText. Only
 * bracket pairing and closing quotes are checked; numbers, literals, colons and commas out of
 * place pass unnoticed.
 */
#include "Content/JsonTextValues.h"

#include "KorvoCore/HexDigit.h"

#include <fmt/format.h>

#include <cstdint>
#include <vector>

namespace ContentPaths
{
namespace
{
// One open bracket. Frames are filled by position where they are pushed, so the order of the
// fields matters.
struct FFrame
{
	bool bObject = false;
	bool bExpectKey = false; // in an object: the next text is a member name
	std::string Key;         // in an object: the member being read
};

bool IsDelimiter(char Character)
{
	return Character == ',' || Character == ':' || Character == '{' || Character == '}' || Character == '[' ||
	       Character == ']' || Character == '"' || Character == ' ' || Character == '\t' || Character == '\n' ||
	       Character == '\r';
}

// The closing quote of the text opened at Open, or npos when the text never ends.
std::size_t FindClosingQuote(std::string_view Text, std::size_t Open)
{
	for (std::size_t At = Open + 1; At < Text.size(); ++At)
	{
		if (Text[At] == '\\')
		{
			++At;
		}
		else if (Text[At] == '"')
		{
			return At;
		}
	}
	return std::string_view::npos;
}

// Gives 0 to 65535, or -1 when fewer than four characters are left or one is no hex digit.
int ReadHex4(std::string_view Raw, std::size_t At)
{
	if (At + 4 > Raw.size())
	{
		return -1;
	}
	int Value = 0;
	for (std::size_t Index = At; Index < At + 4; ++Index)
	{
		const int Digit = ParseHexDigit(Raw[Index]);
		if (Digit < 0)
		{
			return -1;
		}
		Value = Value * 16 + Digit;
	}
	return Value;
}

void AppendUtf8(std::uint32_t Code, std::string& Out)
{
	if (Code < 0x80)
	{
		Out += static_cast<char>(Code);
	}
	else if (Code < 0x800)
	{
		Out += static_cast<char>(0xC0 | (Code >> 6));
		Out += static_cast<char>(0x80 | (Code & 0x3F));
	}
	else if (Code < 0x10000)
	{
		Out += static_cast<char>(0xE0 | (Code >> 12));
		Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
		Out += static_cast<char>(0x80 | (Code & 0x3F));
	}
	else
	{
		Out += static_cast<char>(0xF0 | (Code >> 18));
		Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
		Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
		Out += static_cast<char>(0x80 | (Code & 0x3F));
	}
}
} // namespace

bool VisitJsonTextValues(std::string_view Text, const std::function<void(const FJsonTextValue&)>& Visit)
{
	std::vector<FFrame> Frames;
	// Looks from the innermost frame outwards and passes over arrays: in {"a":{"b":["x"]}} the
	// value x gets member b and enclosing a.
	const auto MemberNames = [&Frames](std::string_view& OutMember, std::string_view& OutEnclosing)
	{
		OutMember = {};
		OutEnclosing = {};
		bool bFoundMember = false;
		for (std::size_t Index = Frames.size(); Index-- > 0;)
		{
			if (!Frames[Index].bObject)
			{
				continue;
			}
			if (bFoundMember)
			{
				OutEnclosing = Frames[Index].Key;
				return;
			}
			OutMember = Frames[Index].Key;
			bFoundMember = true;
		}
	};
	for (std::size_t At = 0; At < Text.size(); ++At)
	{
		const char Character = Text[At];
		switch (Character)
		{
		case '{':
			Frames.push_back({true, true, {}});
			break;
		case '[':
			Frames.push_back({false, false, {}});
			break;
		case '}':
		case ']':
			// A bracket must close the innermost open one and be of its kind, so "[}" fails here.
			if (Frames.empty() || Frames.back().bObject != (Character == '}'))
			{
				return false;
			}
			Frames.pop_back();
			break;
		case ',':
			if (!Frames.empty() && Frames.back().bObject)
			{
				Frames.back().bExpectKey = true;
			}
			break;
		case '"':
		{
			const std::size_t Close = FindClosingQuote(Text, At);
			if (Close == std::string_view::npos)
			{
				return false;
			}
			if (!Frames.empty() && Frames.back().bObject && Frames.back().bExpectKey)
			{
				// Stored decoded, so a name written with escapes compares equal to the plain one.
				Frames.back().Key = DecodeJsonText(Text.substr(At + 1, Close - At - 1));
				Frames.back().bExpectKey = false;
			}
			else
			{
				FJsonTextValue Value;
				// These views point into the keys in Frames, which change as the walk goes on. A
				// visitor that needs the names after it returns must copy them.
				MemberNames(Value.Member, Value.Enclosing);
				Value.Begin = At + 1;
				Value.End = Close;
				Visit(Value);
			}
			// Resumes at the closing quote, so brackets and commas inside the text are never taken
			// for structure.
			At = Close;
			break;
		}
		default:
			// Numbers, true, false, null and white space hold no text.
			while (At + 1 < Text.size() && !IsDelimiter(Text[At + 1]) && !IsDelimiter(Character))
			{
				++At;
			}
			break;
		}
	}
	// A bracket still open means the text ended early. Text without any brackets, even empty text,
	// counts as followed.
	return Frames.empty();
}

std::string DecodeJsonText(std::string_view Raw)
{
	std::string Out;
	Out.reserve(Raw.size());
	for (std::size_t At = 0; At < Raw.size(); ++At)
	{
		if (Raw[At] != '\\' || At + 1 >= Raw.size())
		{
			Out += Raw[At];
			continue;
		}
		const char Escape = Raw[++At];
		switch (Escape)
		{
		case 'b':
			Out += '\b';
			break;
		case 'f':
			Out += '\f';
			break;
		case 'n':
			Out += '\n';
			break;
		case 'r':
			Out += '\r';
			break;
		case 't':
			Out += '\t';
			break;
		case 'u':
		{
			int Code = ReadHex4(Raw, At + 1);
			if (Code < 0)
			{
				// A malformed escape is kept as written: At stays on the u, and what follows is
				// copied as ordinary characters.
				Out += "\\u";
				break;
			}
			At += 4;
			std::uint32_t Point = static_cast<std::uint32_t>(Code);
			// A pair of surrogates is one character above the basic plane.
			if (Point >= 0xD800 && Point < 0xDC00 && At + 2 < Raw.size() && Raw[At + 1] == '\\' && Raw[At + 2] == 'u')
			{
				const int Low = ReadHex4(Raw, At + 3);
				// Anything but a low surrogate is left for the next pass to read as its own
				// escape.
				if (Low >= 0xDC00 && Low < 0xE000)
				{
					Point = 0x10000 + ((Point - 0xD800) << 10) + (static_cast<std::uint32_t>(Low) - 0xDC00);
					// Skips the backslash, the u and the four digits of the second half.
					At += 6;
				}
			}
			AppendUtf8(Point, Out);
			break;
		}
		default:
			Out += Escape; // \" \\ \/
			break;
		}
	}
	return Out;
}

std::string EncodeJsonText(std::string_view Text)
{
	std::string Out;
	Out.reserve(Text.size());
	for (const char Character : Text)
	{
		if (Character == '"' || Character == '\\')
		{
			Out += '\\';
			Out += Character;
		}
		else if (static_cast<unsigned char>(Character) < 0x20)
		{
			Out += fmt::format("\\u{:04x}", static_cast<unsigned>(static_cast<unsigned char>(Character)));
		}
		else
		{
			Out += Character;
		}
	}
	return Out;
}
} // namespace ContentPaths
