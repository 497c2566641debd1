#include "KorvoCore/JsonObjectReader.h"

#include "JsonTextWalk.h"
#include "KorvoCore/HexDigit.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <new>
#include <system_error>

// A validating pass over JSON text that keeps nothing but the root's keys. It must never
// accept a text the JSON library refuses, so wherever their rules are subtle (a byte order
// mark, a number that overflows) it gives up and leaves the answer to the full parse.

namespace
{
bool IsDigit(char Character)
{
	return Character >= '0' && Character <= '9';
}

class FJsonRootKeyScanner
{
public:
	FJsonRootKeyScanner(std::string_view InText, std::initializer_list<std::string_view> InKnown)
	    : Text(InText), Known(InKnown)
	{
	}

	// False when the text may not be a JSON object the parser accepts.
	bool Scan()
	{
		SkipSpace();
		if (Position == Text.size() || Text[Position] != '{')
		{
			return false;
		}
		std::array<bool, MaxJsonNestingDepth> IsObject{};
		std::size_t Depth = 0;
		bool bExpectKey = false;
		for (;;)
		{
			if (bExpectKey)
			{
				if (!ScanMember(Depth == 1))
				{
					return false;
				}
				bExpectKey = false;
			}
			SkipSpace();
			if (Position == Text.size())
			{
				return false;
			}
			const char Opening = Text[Position];
			if (Opening == '{' || Opening == '[')
			{
				if (Depth == MaxJsonNestingDepth)
				{
					return false;
				}
				IsObject[Depth++] = Opening == '{';
				++Position;
				SkipSpace();
				const char Closing = Opening == '{' ? '}' : ']';
				if (Position < Text.size() && Text[Position] == Closing)
				{
					++Position;
					--Depth;
				}
				else
				{
					bExpectKey = Opening == '{';
					continue;
				}
			}
			else if (!ScanScalar())
			{
				return false;
			}
			// After a value: separators and closings until the next value or the end.
			for (;;)
			{
				SkipSpace();
				if (Depth == 0)
				{
					return Position == Text.size();
				}
				if (Position == Text.size())
				{
					return false;
				}
				const char Next = Text[Position++];
				if (Next == ',')
				{
					bExpectKey = IsObject[Depth - 1];
					break;
				}
				if (Next != (IsObject[Depth - 1] ? '}' : ']'))
				{
					return false;
				}
				--Depth;
			}
		}
	}

	std::optional<std::string> Unknown;

private:
	std::string_view Text;
	std::initializer_list<std::string_view> Known;
	std::size_t Position = 0;
	std::string Decoded;

	void SkipSpace()
	{
		while (Position < Text.size() && IsJsonSpace(Text[Position]))
		{
			++Position;
		}
	}

	// "key" and its colon; a root key is checked against Known.
	bool ScanMember(bool bRootKey)
	{
		SkipSpace();
		const std::size_t Start = Position + 1;
		bool bEscaped = false;
		if (Position == Text.size() || Text[Position] != '"' || !ScanString(bEscaped))
		{
			return false;
		}
		if (bRootKey && !Unknown)
		{
			std::string_view Key = Text.substr(Start, Position - 1 - Start);
			if (bEscaped)
			{
				Decoded.clear();
				DecodeJsonString(Key, Decoded);
				Key = Decoded;
			}
			if (std::find(Known.begin(), Known.end(), Key) == Known.end())
			{
				Unknown.emplace(Key);
			}
		}
		SkipSpace();
		if (Position == Text.size() || Text[Position] != ':')
		{
			return false;
		}
		++Position;
		return true;
	}

	bool ScanScalar()
	{
		const char First = Text[Position];
		if (First == '"')
		{
			bool bEscaped = false;
			return ScanString(bEscaped);
		}
		if (First == '-' || IsDigit(First))
		{
			return ScanNumber();
		}
		for (const std::string_view Literal : {"true", "false", "null"})
		{
			if (Text.substr(Position, Literal.size()) == Literal)
			{
				Position += Literal.size();
				return true;
			}
		}
		return false;
	}

	// From the opening quote to past the closing one: escapes with paired surrogates,
	// well-formed UTF-8 and no control characters, as the JSON library demands.
	bool ScanString(bool& bOutEscaped)
	{
		++Position;
		while (Position < Text.size())
		{
			const auto Byte = static_cast<unsigned char>(Text[Position]);
			if (Byte == '"')
			{
				++Position;
				return true;
			}
			if (Byte < 0x20)
			{
				return false;
			}
			if (Byte == '\\')
			{
				bOutEscaped = true;
				if (!ScanEscape())
				{
					return false;
				}
			}
			else if (Byte < 0x80)
			{
				++Position;
			}
			else if (!ScanUtf8Sequence(Byte))
			{
				return false;
			}
		}
		return false;
	}

	bool ReadHex4(std::size_t At, std::uint32_t& Out) const
	{
		if (At + 4 > Text.size())
		{
			return false;
		}
		Out = 0;
		for (std::size_t Index = At; Index < At + 4; ++Index)
		{
			const int Digit = ParseHexDigit(Text[Index]);
			if (Digit < 0)
			{
				return false;
			}
			Out = (Out << 4) | static_cast<std::uint32_t>(Digit);
		}
		return true;
	}

	bool ScanEscape()
	{
		if (Position + 1 >= Text.size())
		{
			return false;
		}
		const char Kind = Text[Position + 1];
		if (Kind != 'u')
		{
			Position += 2;
			return Kind == '"' || Kind == '\\' || Kind == '/' || Kind == 'b' || Kind == 'f' || Kind == 'n' ||
			       Kind == 'r' || Kind == 't';
		}
		std::uint32_t Unit = 0;
		if (!ReadHex4(Position + 2, Unit))
		{
			return false;
		}
		Position += 6;
		if (Unit >= 0xDC00 && Unit <= 0xDFFF)
		{
			return false;
		}
		if (Unit >= 0xD800 && Unit <= 0xDBFF)
		{
			std::uint32_t Low = 0;
			if (Text.substr(Position, 2) != "\\u" || !ReadHex4(Position + 2, Low) || Low < 0xDC00 || Low > 0xDFFF)
			{
				return false;
			}
			Position += 6;
		}
		return true;
	}

	bool ScanUtf8Sequence(unsigned char Lead)
	{
		std::size_t Continuations = 0;
		unsigned char SecondMin = 0x80;
		unsigned char SecondMax = 0xBF;
		if (Lead >= 0xC2 && Lead <= 0xDF)
		{
			Continuations = 1;
		}
		else if (Lead >= 0xE0 && Lead <= 0xEF)
		{
			Continuations = 2;
			SecondMin = Lead == 0xE0 ? 0xA0 : 0x80;
			SecondMax = Lead == 0xED ? 0x9F : 0xBF;
		}
		else if (Lead >= 0xF0 && Lead <= 0xF4)
		{
			Continuations = 3;
			SecondMin = Lead == 0xF0 ? 0x90 : 0x80;
			SecondMax = Lead == 0xF4 ? 0x8F : 0xBF;
		}
		else
		{
			return false;
		}
		if (Position + Continuations >= Text.size())
		{
			return false;
		}
		for (std::size_t Index = 1; Index <= Continuations; ++Index)
		{
			const auto Byte = static_cast<unsigned char>(Text[Position + Index]);
			const unsigned char Min = Index == 1 ? SecondMin : 0x80;
			const unsigned char Max = Index == 1 ? SecondMax : 0xBF;
			if (Byte < Min || Byte > Max)
			{
				return false;
			}
		}
		Position += Continuations + 1;
		return true;
	}

	// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? whose value is finite as a double: the
	// parser refuses a number that overflows.
	bool ScanNumber()
	{
		const std::size_t Start = Position;
		if (Text[Position] == '-')
		{
			++Position;
		}
		const std::size_t IntegerStart = Position;
		if (Position < Text.size() && Text[Position] == '0')
		{
			++Position;
		}
		else if (!SkipDigits())
		{
			return false;
		}
		const std::size_t IntegerDigits = Position - IntegerStart;
		bool bWhole = true;
		if (Position < Text.size() && Text[Position] == '.')
		{
			++Position;
			bWhole = false;
			if (!SkipDigits())
			{
				return false;
			}
		}
		if (Position < Text.size() && (Text[Position] == 'e' || Text[Position] == 'E'))
		{
			++Position;
			bWhole = false;
			if (Position < Text.size() && (Text[Position] == '+' || Text[Position] == '-'))
			{
				++Position;
			}
			if (!SkipDigits())
			{
				return false;
			}
		}
		// Up to 18 digits always fit a 64-bit integer; anything else is checked as the
		// parser's fallback to a double would read it.
		if (bWhole && IntegerDigits <= 18)
		{
			return true;
		}
		double Value = 0.0;
		const char* End = Text.data() + Position;
		const std::from_chars_result Read = std::from_chars(Text.data() + Start, End, Value);
		if (Read.ptr != End)
		{
			return false;
		}
		// Out of range is an overflow, which the parser refuses, or an underflow to zero or a
		// denormal, which it keeps; the two lie hundreds of decades apart, so the sign of the
		// decimal exponent tells them apart.
		return Read.ec == std::errc() || (Read.ec == std::errc::result_out_of_range && IsBelowOne(Start, Position));
	}

	// Whether the number written from Start to End is below one in magnitude.
	bool IsBelowOne(std::size_t Start, std::size_t End) const
	{
		std::int64_t Exponent = 0; // of the first significant digit, before the written exponent
		bool bFound = false;
		bool bFraction = false;
		std::size_t Index = Start;
		for (; Index < End && Text[Index] != 'e' && Text[Index] != 'E'; ++Index)
		{
			const char Character = Text[Index];
			if (Character == '.')
			{
				bFraction = true;
			}
			else if (IsDigit(Character))
			{
				if (!bFound && Character != '0')
				{
					bFound = true;
					Exponent = bFraction ? Exponent - 1 : 0;
				}
				else if (bFound && !bFraction)
				{
					++Exponent;
				}
				else if (!bFound && bFraction)
				{
					--Exponent;
				}
			}
		}
		if (!bFound)
		{
			return true;
		}
		std::int64_t Written = 0;
		bool bNegative = false;
		for (++Index; Index < End; ++Index)
		{
			if (Text[Index] == '-')
			{
				bNegative = true;
			}
			else if (IsDigit(Text[Index]) && Written < 1000000000)
			{
				Written = Written * 10 + (Text[Index] - '0');
			}
		}
		return Exponent + (bNegative ? -Written : Written) < 0;
	}

	bool SkipDigits()
	{
		const std::size_t Start = Position;
		while (Position < Text.size() && IsDigit(Text[Position]))
		{
			++Position;
		}
		return Position > Start;
	}
};
} // namespace

bool ScanStrictJsonObject(std::string_view Text, std::initializer_list<std::string_view> Known,
                          std::optional<std::string>& OutUnknown)
{
	FJsonRootKeyScanner Scanner(Text, Known);
	if (!Scanner.Scan())
	{
		return false;
	}
	OutUnknown = std::move(Scanner.Unknown);
	return true;
}

std::optional<std::string> ScanUnknownRootJsonKey(std::string_view Text, std::initializer_list<std::string_view> Known)
{
	try
	{
		std::optional<std::string> Unknown;
		if (ScanStrictJsonObject(Text, Known, Unknown))
		{
			return Unknown;
		}
	}
	catch (const std::bad_alloc&)
	{
		// Too little memory for one key: the full parse gives its own answer.
	}
	return std::nullopt;
}
