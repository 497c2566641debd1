/*
 * Implements string functions for Lua scripts that produce their results byte by byte or in
 * blocks. Each one checks its arguments, works out the size of the result, charges that size with
 * ChargeBudget and then writes the bytes. Slices share two position readers, one for the start and
 * one for the end, which turn Lua's 1-based and negative positions into a range that is empty when
 * the start is past the end.
 */
#include "LuaStringFunctions.h"

#include "LuaSandbox.h"

#include <lua.hpp>

#include <cctype>
#include <climits>
#include <cstring>

namespace
{
// The library keeps string results that a length count must hold below the int range.
constexpr std::uint64_t MaxResultSize = INT_MAX;

// A start past the end is returned unchanged, and the caller sees an empty range. For a length of
// 5, -2 becomes 5 - 2 + 1 = 4, 0 and -9 become 1, and 7 stays 7.
lua_Integer ReadStringStart(lua_Integer Position, std::size_t Length)
{
	if (Position > 0)
	{
		return Position;
	}
	if (Position == 0 || Position < -static_cast<lua_Integer>(Length))
	{
		return 1;
	}
	return static_cast<lua_Integer>(Length) + Position + 1;
}

// Clamps to 0..Length, unlike the start. For a length of 5, 9 becomes 5, -2 becomes 4 and -9
// becomes 0, which lies before every valid start.
lua_Integer ReadEndPosition(lua_Integer Position, std::size_t Length)
{
	if (Position > static_cast<lua_Integer>(Length))
	{
		return static_cast<lua_Integer>(Length);
	}
	if (Position >= 0)
	{
		return Position;
	}
	if (Position < -static_cast<lua_Integer>(Length))
	{
		return 0;
	}
	return static_cast<lua_Integer>(Length) + Position + 1;
}

int MapBytes(lua_State* L, int (*Map)(int))
{
	std::size_t Length = 0;
	const char* Text = luaL_checklstring(L, 1, &Length);
	luaL_Buffer Result;
	char* Out = luaL_buffinitsize(L, &Result, Length);
	ChargeBudget(L, PriceBytes(Length));
	for (std::size_t Index = 0; Index < Length; ++Index)
	{
		// The cast to unsigned char matters: bytes above 127 may be negative as char, and the C
		// character functions are undefined for negative values other than EOF.
		Out[Index] = static_cast<char>(Map(static_cast<unsigned char>(Text[Index])));
	}
	luaL_pushresultsize(&Result, Length);
	return 1;
}

// The C locale in force decides which bytes change.
int ToUpper(int Character)
{
	return std::toupper(Character);
}

int ToLower(int Character)
{
	return std::tolower(Character);
}
} // namespace

int RepeatString(lua_State* L)
{
	std::size_t Length = 0;
	std::size_t SeparatorLength = 0;
	const char* Text = luaL_checklstring(L, 1, &Length);
	const lua_Integer Count = luaL_checkinteger(L, 2);
	const char* Separator = luaL_optlstring(L, 3, "", &SeparatorLength);
	// Copies of nothing are nothing, however many are asked for.
	if (Count <= 0 || Length + SeparatorLength == 0)
	{
		lua_pushliteral(L, "");
		return 1;
	}
	const std::uint64_t Times = static_cast<std::uint64_t>(Count);
	// Dividing avoids the overflow that multiplying a huge count could cause. When Times is above
	// the maximum the quotient is 0, and any text is refused.
	if (Length + SeparatorLength > MaxResultSize / Times)
	{
		return luaL_error(L, "resulting string too large");
	}
	// Separators go between copies, so there is one fewer than copies: "ab" three times with ","
	// takes 3 * 2 + 2 * 1 = 8 bytes, "ab,ab,ab".
	const std::size_t Total = Times * Length + (Times - 1) * SeparatorLength;
	luaL_Buffer Result;
	char* Out = luaL_buffinitsize(L, &Result, Total);
	ChargeBudget(L, PriceBytes(Total));
	for (std::uint64_t Copy = 0; Copy < Times; ++Copy)
	{
		std::memcpy(Out, Text, Length);
		Out += Length;
		if (Copy + 1 < Times && SeparatorLength > 0)
		{
			std::memcpy(Out, Separator, SeparatorLength);
			Out += SeparatorLength;
		}
	}
	luaL_pushresultsize(&Result, Total);
	return 1;
}

int UpperString(lua_State* L)
{
	return MapBytes(L, ToUpper);
}

int LowerString(lua_State* L)
{
	return MapBytes(L, ToLower);
}

int ReverseString(lua_State* L)
{
	std::size_t Length = 0;
	const char* Text = luaL_checklstring(L, 1, &Length);
	luaL_Buffer Result;
	char* Out = luaL_buffinitsize(L, &Result, Length);
	ChargeBudget(L, PriceBytes(Length));
	for (std::size_t Index = 0; Index < Length; ++Index)
	{
		// Reverses bytes, not characters, so the bytes of a multi-byte UTF-8 character change
		// order too.
		Out[Index] = Text[Length - 1 - Index];
	}
	luaL_pushresultsize(&Result, Length);
	return 1;
}

int SubString(lua_State* L)
{
	std::size_t Length = 0;
	const char* Text = luaL_checklstring(L, 1, &Length);
	const lua_Integer Start = ReadStringStart(luaL_checkinteger(L, 2), Length);
	const lua_Integer End = ReadEndPosition(luaL_optinteger(L, 3, -1), Length);
	if (Start > End)
	{
		lua_pushliteral(L, "");
		return 1;
	}
	// Both ends are included. For "hello" with 2 and -2, Start is 2, End is 4 and Count is 3,
	// which gives "ell".
	const std::size_t Count = static_cast<std::size_t>(End - Start) + 1;
	ChargeBudget(L, PriceBytes(Count));
	lua_pushlstring(L, Text + Start - 1, Count);
	return 1;
}

int StringBytes(lua_State* L)
{
	std::size_t Length = 0;
	const char* Text = luaL_checklstring(L, 1, &Length);
	// The end defaults to the start as given, before it is made relative: byte(s, -9) of a
	// shorter string gives nothing.
	const lua_Integer GivenStart = luaL_optinteger(L, 2, 1);
	const lua_Integer Start = ReadStringStart(GivenStart, Length);
	const lua_Integer End = ReadEndPosition(luaL_optinteger(L, 3, GivenStart), Length);
	if (Start > End)
	{
		return 0;
	}
	// Keeps the count below, which is one more than the difference, within int.
	if (End - Start >= INT_MAX)
	{
		return luaL_error(L, "string slice too long");
	}
	const int Count = static_cast<int>(End - Start) + 1;
	ChargeBudget(L, Count);
	// Every byte becomes a separate Lua result, so the stack must have room for Count values
	// before the loop pushes them.
	luaL_checkstack(L, Count, "string slice too long");
	for (int Index = 0; Index < Count; ++Index)
	{
		lua_pushinteger(L, static_cast<unsigned char>(Text[Start - 1 + Index]));
	}
	return Count;
}

int StringFromBytes(lua_State* L)
{
	// Read before the buffer is set up, since the buffer may take a stack slot of its own.
	const int Count = lua_gettop(L);
	ChargeBudget(L, Count);
	luaL_Buffer Result;
	char* Out = luaL_buffinitsize(L, &Result, static_cast<std::size_t>(Count));
	for (int Index = 1; Index <= Count; ++Index)
	{
		// As unsigned, a negative code becomes a huge one, so the single comparison below refuses
		// -1 as well as 256.
		const lua_Unsigned Code = static_cast<lua_Unsigned>(luaL_checkinteger(L, Index));
		luaL_argcheck(L, Code <= static_cast<lua_Unsigned>(UCHAR_MAX), Index, "value out of range");
		Out[Index - 1] = static_cast<char>(static_cast<unsigned char>(Code));
	}
	luaL_pushresultsize(&Result, static_cast<std::size_t>(Count));
	return 1;
}
