#pragma once

// Where Lua's long brackets, quoted strings and numbers end, as the script editor reads them.
// Shared by the tokenizer and the syntax check's cutting so both agree on what is code.

#include "Script/ScriptCharacters.h"

#include <cstddef>
#include <string_view>

namespace ScriptLexing
{
// Just past the closer "]" + Level "=" + "]" searched from From, or the text's end.
inline std::size_t LongBracketEnd(std::string_view Text, std::size_t From, std::size_t Level)
{
	for (std::size_t Close = Text.find(']', From); Close != std::string_view::npos; Close = Text.find(']', Close + 1))
	{
		std::size_t Cursor = Close + 1;
		std::size_t Equals = 0;
		while (Equals < Level && Cursor < Text.size() && Text[Cursor] == '=')
		{
			++Equals;
			++Cursor;
		}
		if (Equals == Level && Cursor < Text.size() && Text[Cursor] == ']')
		{
			return Cursor + 1;
		}
	}
	return Text.size();
}

// When an opening long bracket "[" "="* "[" starts at Open, the offset after it and its level.
inline bool ReadLongBracketOpen(std::string_view Text, std::size_t Open, std::size_t& OutBodyStart,
                                std::size_t& OutLevel)
{
	if (Open >= Text.size() || Text[Open] != '[')
	{
		return false;
	}
	std::size_t Cursor = Open + 1;
	while (Cursor < Text.size() && Text[Cursor] == '=')
	{
		++Cursor;
	}
	if (Cursor >= Text.size() || Text[Cursor] != '[')
	{
		return false;
	}
	OutLevel = Cursor - Open - 1;
	OutBodyStart = Cursor + 1;
	return true;
}

inline std::size_t QuotedStringEnd(std::string_view Text, std::size_t Open)
{
	const char Quote = Text[Open];
	std::size_t Cursor = Open + 1;
	while (Cursor < Text.size())
	{
		const char Byte = Text[Cursor];
		if (Byte == Quote)
		{
			return Cursor + 1;
		}
		if (Byte == '\n')
		{
			return Cursor;
		}
		if (Byte == '\\')
		{
			// An escaped line break does not carry the string on: it ends before the break.
			if (Cursor + 1 >= Text.size() || Text[Cursor + 1] == '\n')
			{
				return Cursor + 1;
			}
			Cursor += 2;
			continue;
		}
		++Cursor;
	}
	return Text.size();
}

inline std::size_t NumberEnd(std::string_view Text, std::size_t Start)
{
	std::size_t Cursor = Start + 1;
	while (Cursor < Text.size())
	{
		const char Byte = Text[Cursor];
		const char Before = Text[Cursor - 1];
		const bool bExponentSign =
		    (Byte == '+' || Byte == '-') && (Before == 'e' || Before == 'E' || Before == 'p' || Before == 'P');
		if (!IsNameCharacter(Byte) && Byte != '.' && !bExponentSign)
		{
			break;
		}
		++Cursor;
	}
	return Cursor;
}

} // namespace ScriptLexing
