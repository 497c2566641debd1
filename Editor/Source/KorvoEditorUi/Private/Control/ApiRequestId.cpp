#include "Control/ApiRequestId.h"

#include "KorvoCore/HexDigit.h"

#include <string>

namespace
{
constexpr std::size_t NotFound = std::string_view::npos;

bool IsJsonSpace(char Character)
{
	return Character == ' ' || Character == '\t' || Character == '\n' || Character == '\r';
}

bool IsDigit(char Character)
{
	return Character >= '0' && Character <= '9';
}

std::size_t SkipSpace(std::string_view Text, std::size_t At)
{
	while (At < Text.size() && IsJsonSpace(Text[At]))
	{
		++At;
	}
	return At;
}

// Past the string whose quote is at Start; NotFound when it does not close. bOutIsId says
// whether it decodes to exactly "id" (a name written "\u0069d" is that name too).
std::size_t ScanString(std::string_view Text, std::size_t Start, bool& bOutIsId)
{
	std::string Decoded;
	std::size_t DecodedCount = 0;
	const auto Add = [&Decoded, &DecodedCount](char Character)
	{
		if (++DecodedCount <= 2)
		{
			Decoded.push_back(Character);
		}
	};
	std::size_t At = Start + 1;
	while (At < Text.size())
	{
		const char Character = Text[At];
		if (Character == '"')
		{
			bOutIsId = DecodedCount == 2 && Decoded == "id";
			return At + 1;
		}
		if (Character != '\\')
		{
			Add(Character);
			++At;
			continue;
		}
		if (At + 1 >= Text.size())
		{
			return NotFound;
		}
		if (Text[At + 1] != 'u')
		{
			Add(Text[At + 1]); // only 'i' and 'd' matter, and no other escape decodes to them
			At += 2;
			continue;
		}
		if (At + 6 > Text.size())
		{
			return NotFound;
		}
		int Code = 0;
		for (std::size_t Digit = At + 2; Digit < At + 6; ++Digit)
		{
			const int Value = ParseHexDigit(Text[Digit]);
			if (Value < 0)
			{
				return NotFound;
			}
			Code = Code * 16 + Value;
		}
		// Anything outside ASCII stands as a byte that is neither 'i' nor 'd'.
		Add(Code < 0x80 ? static_cast<char>(Code) : '\x80');
		At += 6;
	}
	return NotFound;
}

std::size_t SkipDigits(std::string_view Text, std::size_t At)
{
	while (At < Text.size() && IsDigit(Text[At]))
	{
		++At;
	}
	return At;
}

// Past the longest well-formed JSON number at At: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?;
// NotFound when none starts there. What follows it is the parser's to judge.
std::size_t ScanNumber(std::string_view Text, std::size_t At)
{
	if (At < Text.size() && Text[At] == '-')
	{
		++At;
	}
	if (At >= Text.size() || !IsDigit(Text[At]))
	{
		return NotFound;
	}
	At = Text[At] == '0' ? At + 1 : SkipDigits(Text, At);
	if (At + 1 < Text.size() && Text[At] == '.' && IsDigit(Text[At + 1]))
	{
		At = SkipDigits(Text, At + 1);
	}
	if (At < Text.size() && (Text[At] == 'e' || Text[At] == 'E'))
	{
		std::size_t Exponent = At + 1;
		if (Exponent < Text.size() && (Text[Exponent] == '+' || Text[Exponent] == '-'))
		{
			++Exponent;
		}
		if (Exponent < Text.size() && IsDigit(Text[Exponent]))
		{
			At = SkipDigits(Text, Exponent);
		}
	}
	return At;
}

// Past an array or object at At, counting brackets outside strings; the parser checks its shape.
std::size_t SkipNested(std::string_view Text, std::size_t At)
{
	std::size_t Depth = 0;
	while (At < Text.size())
	{
		const char Character = Text[At];
		if (Character == '"')
		{
			bool bIgnored = false;
			At = ScanString(Text, At, bIgnored);
			if (At == NotFound)
			{
				return NotFound;
			}
			continue;
		}
		if (Character == '[' || Character == '{')
		{
			++Depth;
		}
		else if ((Character == ']' || Character == '}') && --Depth == 0)
		{
			return At + 1;
		}
		++At;
	}
	return NotFound;
}

std::size_t SkipValue(std::string_view Text, std::size_t At, EApiIdKind& OutKind)
{
	OutKind = EApiIdKind::Other;
	if (At >= Text.size())
	{
		return NotFound;
	}
	const char Character = Text[At];
	if (Character == '"')
	{
		OutKind = EApiIdKind::String;
		bool bIgnored = false;
		return ScanString(Text, At, bIgnored);
	}
	if (Character == '[' || Character == '{')
	{
		return SkipNested(Text, At);
	}
	if (Character == '-' || IsDigit(Character))
	{
		OutKind = EApiIdKind::Number;
		return ScanNumber(Text, At);
	}
	for (const std::string_view Word : {"true", "false", "null"})
	{
		if (Text.substr(At, Word.size()) == Word)
		{
			return At + Word.size();
		}
	}
	return NotFound;
}
} // namespace

std::optional<FApiIdToken> FindApiRequestId(std::string_view Line)
{
	// The JSON library skips a byte order mark that opens the text, and so does this scan, or the
	// id of such a request would be echoed as the library reads it.
	constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
	std::size_t At = SkipSpace(Line, Line.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0);
	if (At >= Line.size() || Line[At] != '{')
	{
		return std::nullopt;
	}
	At = SkipSpace(Line, At + 1);
	if (At < Line.size() && Line[At] == '}')
	{
		return std::nullopt;
	}
	std::optional<FApiIdToken> Found;
	while (At < Line.size() && Line[At] == '"')
	{
		bool bIsId = false;
		At = ScanString(Line, At, bIsId);
		if (At == NotFound)
		{
			return std::nullopt;
		}
		At = SkipSpace(Line, At);
		if (At >= Line.size() || Line[At] != ':')
		{
			return std::nullopt;
		}
		const std::size_t Start = SkipSpace(Line, At + 1);
		EApiIdKind Kind = EApiIdKind::Other;
		const std::size_t End = SkipValue(Line, Start, Kind);
		if (End == NotFound)
		{
			return std::nullopt;
		}
		if (bIsId)
		{
			Found = FApiIdToken{Start, End - Start, Kind};
		}
		At = SkipSpace(Line, End);
		if (At < Line.size() && Line[At] == '}')
		{
			return Found;
		}
		if (At >= Line.size() || Line[At] != ',')
		{
			return std::nullopt;
		}
		At = SkipSpace(Line, At + 1);
	}
	return std::nullopt;
}
