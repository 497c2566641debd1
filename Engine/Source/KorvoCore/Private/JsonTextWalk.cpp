/*
 * Walks JSON text in place and hands out views of its parts instead of building a document. The
 * skip helpers take a position and return the one just past what they skipped, so the object and
 * array walks are chains of such calls that stop at the end of the text. Values are views into the
 * caller's text, which must outlive them; names written with escapes are decoded into storage the
 * result owns. Short values can be built directly, and a refusal leaves the value to the caller.
 */
#include "JsonTextWalk.h"

#include "KorvoCore/HexDigit.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace
{
// A position at or past the end comes back unchanged, so callers can step over a character and
// skip on without a bounds check between.
std::size_t SkipSpace(std::string_view Text, std::size_t Position)
{
	while (Position < Text.size() && IsJsonSpace(Text[Position]))
	{
		++Position;
	}
	return Position;
}

// From an opening quote to just past the closing one: the first quote after it that an odd
// run of backslashes does not escape.
std::size_t SkipString(std::string_view Text, std::size_t Position)
{
	for (++Position; Position < Text.size();)
	{
		const void* Quote = std::memchr(Text.data() + Position, '"', Text.size() - Position);
		if (Quote == nullptr)
		{
			// An unclosed string runs to the end of the text, which ends the callers' loops too.
			return Text.size();
		}
		const std::size_t End = static_cast<std::size_t>(static_cast<const char*>(Quote) - Text.data());
		std::size_t Backslashes = 0;
		// The count back stops at Position, just past the last quote seen. In "a\\" two
		// backslashes escape each other and the quote closes; in "a\"b" one backslash escapes the
		// quote and the search goes on behind it.
		while (End - Backslashes > Position && Text[End - Backslashes - 1] == '\\')
		{
			++Backslashes;
		}
		Position = End + 1;
		if (Backslashes % 2 == 0)
		{
			return Position;
		}
	}
	return Position;
}

// From the first character of a value to just past it.
std::size_t SkipValue(std::string_view Text, std::size_t Position)
{
	if (Position >= Text.size())
	{
		return Position;
	}
	if (Text[Position] == '"')
	{
		return SkipString(Text, Position);
	}
	if (Text[Position] != '{' && Text[Position] != '[')
	{
		// Numbers and the bare words have no end mark of their own, so whatever may follow a value
		// ends them.
		while (Position < Text.size() && !IsJsonSpace(Text[Position]) && Text[Position] != ',' &&
		       Text[Position] != ']' && Text[Position] != '}')
		{
			++Position;
		}
		return Position;
	}
	// Only quotes and brackets matter inside a container.
	static constexpr auto IsMarker = []
	{
		std::array<bool, 256> Table{};
		for (const unsigned char Character : {'"', '{', '}', '[', ']'})
		{
			Table[Character] = true;
		}
		return Table;
	}();
	std::size_t Depth = 0;
	while (Position < Text.size())
	{
		const char Character = Text[Position];
		// The cast matters where char is signed: a byte above 0x7F would give an index outside the
		// table.
		if (!IsMarker[static_cast<unsigned char>(Character)])
		{
			++Position;
			continue;
		}
		if (Character == '"')
		{
			// Strings are passed over whole, so a bracket inside one never changes the depth.
			Position = SkipString(Text, Position);
			continue;
		}
		++Position;
		// The first character is an opening bracket, so Depth is 1 before anything can lower it.
		// For [1,{"a":2}] it goes 1, 2, 1, 0 and the walk stops behind the last bracket.
		if (Character == '{' || Character == '[')
		{
			++Depth;
		}
		else if (--Depth == 0)
		{
			break;
		}
	}
	return Position;
}

// Each digit shifts the earlier ones up four bits, so 00e9 gives 0xE9. Text that ends early gives
// a value of the digits read.
std::uint32_t ReadHex4(std::string_view Text, std::size_t At)
{
	std::uint32_t Value = 0;
	for (std::size_t Index = At; Index < At + 4 && Index < Text.size(); ++Index)
	{
		Value = (Value << 4) | static_cast<std::uint32_t>(ParseHexDigit(Text[Index]));
	}
	return Value;
}

// The first byte carries the length and the top bits, each later byte six more: 0xE9 becomes 0xC3
// 0xA9.
void AppendUtf8(std::uint32_t CodePoint, std::string& Out)
{
	if (CodePoint < 0x80)
	{
		Out.push_back(static_cast<char>(CodePoint));
	}
	else if (CodePoint < 0x800)
	{
		Out.push_back(static_cast<char>(0xC0 | (CodePoint >> 6)));
		Out.push_back(static_cast<char>(0x80 | (CodePoint & 0x3F)));
	}
	else if (CodePoint < 0x10000)
	{
		Out.push_back(static_cast<char>(0xE0 | (CodePoint >> 12)));
		Out.push_back(static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F)));
		Out.push_back(static_cast<char>(0x80 | (CodePoint & 0x3F)));
	}
	else
	{
		Out.push_back(static_cast<char>(0xF0 | (CodePoint >> 18)));
		Out.push_back(static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F)));
		Out.push_back(static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F)));
		Out.push_back(static_cast<char>(0x80 | (CodePoint & 0x3F)));
	}
}

// Digits alone are unsigned, with a minus sign signed, and anything else, or a whole number
// beyond 64 bits, a double: the parser's own typing.
bool ReadNumberToken(std::string_view Token, nlohmann::ordered_json& Out)
{
	const char* First = Token.data();
	const char* Last = First + Token.size();
	if (Token.find_first_of(".eE") == std::string_view::npos)
	{
		// The token must not be empty; both calls have checked its first character by then.
		if (Token.front() == '-')
		{
			std::int64_t Whole = 0;
			if (const std::from_chars_result Read = std::from_chars(First, Last, Whole); Read.ec == std::errc())
			{
				Out = Whole;
				return true;
			}
		}
		else
		{
			std::uint64_t Whole = 0;
			if (const std::from_chars_result Read = std::from_chars(First, Last, Whole); Read.ec == std::errc())
			{
				Out = Whole;
				return true;
			}
		}
	}
	// A whole number that overflowed above lands here: 18446744073709551616 is one too many for 64
	// bits and becomes a double.
	double Number = 0.0;
	const std::from_chars_result Read = std::from_chars(First, Last, Number);
	// A number outside a double's range, such as 1e999, is refused and Out stays as it was.
	if (Read.ec != std::errc() || Read.ptr != Last)
	{
		return false;
	}
	Out = Number;
	return true;
}

bool IsNumberStart(char Character)
{
	return Character == '-' || (Character >= '0' && Character <= '9');
}
} // namespace

// Appends without clearing Out first. Bytes outside escapes are copied as they are, so UTF-8
// passes through unchanged.
void DecodeJsonString(std::string_view Raw, std::string& Out)
{
	for (std::size_t Index = 0; Index < Raw.size(); ++Index)
	{
		if (Raw[Index] != '\\' || Index + 1 >= Raw.size())
		{
			Out.push_back(Raw[Index]);
			continue;
		}
		const char Kind = Raw[++Index];
		switch (Kind)
		{
		case 'b':
			Out.push_back('\b');
			break;
		case 'f':
			Out.push_back('\f');
			break;
		case 'n':
			Out.push_back('\n');
			break;
		case 'r':
			Out.push_back('\r');
			break;
		case 't':
			Out.push_back('\t');
			break;
		case 'u':
		{
			std::uint32_t CodePoint = ReadHex4(Raw, Index + 1);
			// Index now rests on the last hex digit; the loop's own step moves past it.
			Index += 4;
			if (CodePoint >= 0xD800 && CodePoint <= 0xDBFF)
			{
				const std::uint32_t Low = ReadHex4(Raw, Index + 3);
				Index += 6;
				CodePoint = 0x10000 + ((CodePoint - 0xD800) << 10) + (Low - 0xDC00);
			}
			AppendUtf8(CodePoint, Out);
			break;
		}
		default:
			// A quote, a backslash and a slash stand for themselves.
			Out.push_back(Kind);
			break;
		}
	}
}

// The pointer leads into Members, so it lasts only until that list changes; null means the name is
// not listed.
const FJsonTextMember* FJsonTextObject::Find(std::string_view Key) const
{
	for (const FJsonTextMember& Member : Members)
	{
		if (Member.Key == Key)
		{
			return &Member;
		}
	}
	return nullptr;
}

FJsonTextObject ListJsonTextMembers(std::string_view Object, const std::function<bool(std::string_view)>& IsKnown)
{
	FJsonTextObject Result;
	std::string Decoded;
	std::size_t Position = SkipSpace(Object, 1);
	while (Position < Object.size() && Object[Position] == '"')
	{
		const std::size_t KeyEnd = SkipString(Object, Position);
		// KeyEnd lies past the closing quote, so both quotes come off the length: for "ab" at 1,
		// KeyEnd is 5 and the name is the 2 characters from 2.
		std::string_view Key = Object.substr(Position + 1, KeyEnd - Position - 2);
		const bool bEscaped = Key.find('\\') != std::string_view::npos;
		if (bEscaped)
		{
			Decoded.clear();
			DecodeJsonString(Key, Decoded);
			// Decoded is reused for the next escaped name, so this view holds for one pass only; a
			// name that is kept gets its own copy below.
			Key = Decoded;
		}
		// The inner skip reaches the colon, the added 1 steps over it, and the outer skip reaches
		// the value.
		const std::size_t ValueStart = SkipSpace(Object, SkipSpace(Object, KeyEnd) + 1);
		const std::size_t ValueEnd = SkipValue(Object, ValueStart);
		const std::string_view Value = Object.substr(ValueStart, ValueEnd - ValueStart);
		const auto Earlier = std::find_if(Result.Members.begin(), Result.Members.end(),
		                                  [Key](const FJsonTextMember& Member) { return Member.Key == Key; });
		if (Earlier != Result.Members.end())
		{
			// The place in the list and FirstValue stay: {"a":1,"b":2,"a":3} lists a with 3, then
			// b with 2.
			Earlier->Value = Value;
		}
		else if (IsKnown(Key))
		{
			// A forward_list never moves its strings as it grows, so views of earlier names stay
			// valid.
			Result.Members.push_back(
			    {bEscaped ? std::string_view(Result.DecodedKeys.emplace_front(Key)) : Key, Value, Value});
		}
		else if (!Result.FirstUnknown)
		{
			Result.FirstUnknown = bEscaped ? std::string_view(Result.DecodedKeys.emplace_front(Key)) : Key;
			Result.MembersBeforeUnknown = Result.Members.size();
			if (Result.Members.empty())
			{
				break;
			}
		}
		Position = SkipSpace(Object, ValueEnd);
		if (Position >= Object.size() || Object[Position] != ',')
		{
			break;
		}
		Position = SkipSpace(Object, Position + 1);
	}
	return Result;
}

FJsonTextElements::FJsonTextElements(std::string_view InArray) : Array(InArray), Position(SkipSpace(InArray, 1)) {}

bool FJsonTextElements::Next(std::string_view& OutElement)
{
	if (Position >= Array.size() || Array[Position] == ']')
	{
		return false;
	}
	const std::size_t End = SkipValue(Array, Position);
	OutElement = Array.substr(Position, End - Position);
	Position = SkipSpace(Array, End);
	// Anything but a comma ends the walk by moving Position to the end, so later calls return
	// false as well.
	Position = Position < Array.size() && Array[Position] == ',' ? SkipSpace(Array, Position + 1) : Array.size();
	return true;
}

std::size_t CountJsonTextElements(std::string_view Array, std::size_t Limit)
{
	FJsonTextElements Elements(Array);
	std::size_t Count = 0;
	// The count is tested before the next element is read, so with Limit 2 a list of five stops at
	// 3, enough to tell that it is too long.
	for (std::string_view Element; Count <= Limit && Elements.Next(Element);)
	{
		++Count;
	}
	return Count;
}

// Value must not be empty. Out is written only on success, so a list refused halfway leaves it
// untouched.
bool ReadSimpleJsonTextValue(std::string_view Value, nlohmann::ordered_json& Out)
{
	constexpr std::size_t LongestList = 4;
	const char First = Value.front();
	if (First == '"')
	{
		const std::string_view Inner = Value.substr(1, Value.size() - 2);
		if (Inner.find('\\') != std::string_view::npos)
		{
			return false;
		}
		Out = std::string(Inner);
		return true;
	}
	if (IsNumberStart(First))
	{
		return ReadNumberToken(Value, Out);
	}
	if (First == '[')
	{
		nlohmann::ordered_json List = nlohmann::ordered_json::array();
		FJsonTextElements Elements(Value);
		for (std::string_view Element; Elements.Next(Element);)
		{
			nlohmann::ordered_json Number;
			// The size is tested first, so a fifth element ends the attempt unread. An empty list
			// passes and gives an empty array.
			if (List.size() == LongestList || !IsNumberStart(Element.front()) || !ReadNumberToken(Element, Number))
			{
				return false;
			}
			List.push_back(std::move(Number));
		}
		Out = std::move(List);
		return true;
	}
	if (Value == "true" || Value == "false")
	{
		Out = Value == "true";
		return true;
	}
	if (Value == "null")
	{
		Out = nullptr;
		return true;
	}
	return false;
}
