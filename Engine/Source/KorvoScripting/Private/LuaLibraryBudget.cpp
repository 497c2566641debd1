#include "LuaLibraryBudget.h"

#include "LuaPatterns.h"
#include "LuaSandbox.h"
#include "LuaStringFunctions.h"

#include "KorvoScripting/LuaState.h"

#include <lua.hpp>

#include <algorithm>
#include <bit>
#include <iterator>
#include <string>
#include <string_view>

namespace
{
// What a call will cost, read from its arguments without raising and without metamethods;
// the wrapped function itself reports bad arguments.
using FPriceFunction = std::int64_t (*)(lua_State* L);

std::uint64_t ReadLength(lua_State* L, int Index)
{
	const int Type = lua_type(L, Index);
	return Type == LUA_TSTRING || Type == LUA_TTABLE ? lua_rawlen(L, Index) : 0;
}

lua_Integer ReadInteger(lua_State* L, int Index, lua_Integer Default)
{
	int bIsInteger = 0;
	const lua_Integer Value = lua_tointegerx(L, Index, &bIsInteger);
	return bIsInteger != 0 ? Value : Default;
}

// The number of indices from First to Last, 0 when the range is empty.
std::int64_t CountRange(lua_Integer First, lua_Integer Last)
{
	if (Last < First)
	{
		return 0;
	}
	const lua_Unsigned Span = static_cast<lua_Unsigned>(Last) - static_cast<lua_Unsigned>(First);
	return Span >= static_cast<lua_Unsigned>(LUA_MAXINTEGER) ? LUA_MAXINTEGER : static_cast<std::int64_t>(Span) + 1;
}

std::int64_t PriceAllStrings(lua_State* L)
{
	std::uint64_t Bytes = 0;
	const int Count = lua_gettop(L);
	for (int Index = 1; Index <= Count; ++Index)
	{
		// A number or boolean converts to a short text; a string is copied whole.
		Bytes += lua_type(L, Index) == LUA_TSTRING ? lua_rawlen(L, Index) : 32;
	}
	return PriceBytes(Bytes) + Count;
}

std::int64_t PriceFirstString(lua_State* L)
{
	return PriceBytes(ReadLength(L, 1));
}

// A sort takes about n log n comparisons.
std::int64_t PriceSort(lua_State* L)
{
	const std::uint64_t Count = ReadLength(L, 1);
	return static_cast<std::int64_t>(Count * static_cast<std::uint64_t>(std::bit_width(Count)) + 1);
}

// The items of a concatenation up to the first one that is not text, with their bytes.
std::int64_t PriceConcat(lua_State* L)
{
	if (lua_type(L, 1) != LUA_TTABLE)
	{
		return 1;
	}
	const lua_Integer First = ReadInteger(L, 3, 1);
	const lua_Integer Last = ReadInteger(L, 4, static_cast<lua_Integer>(lua_rawlen(L, 1)));
	std::int64_t Price = 1;
	std::uint64_t Bytes = 0;
	for (lua_Integer Index = First; Index <= Last; ++Index)
	{
		const int Type = lua_rawgeti(L, 1, Index);
		const bool bText = Type == LUA_TSTRING || Type == LUA_TNUMBER;
		Bytes += (Type == LUA_TSTRING ? lua_rawlen(L, -1) : 24) + ReadLength(L, 2);
		lua_pop(L, 1);
		++Price;
		// The scan itself is work: charge it as it goes, so a long one stops early.
		if (Price % 4096 == 0)
		{
			ChargeBudget(L, Price);
			Price = 0;
		}
		if (!bText || Index == LUA_MAXINTEGER)
		{
			break;
		}
	}
	return Price + PriceBytes(Bytes);
}

// No more values than a Lua stack holds are ever pushed: longer ranges are refused unread.
std::int64_t PriceUnpack(lua_State* L)
{
	constexpr std::int64_t MaxStackValues = 1'000'000;
	const lua_Integer First = ReadInteger(L, 2, 1);
	return std::min(CountRange(First, ReadInteger(L, 3, static_cast<lua_Integer>(ReadLength(L, 1)))), MaxStackValues) +
	       1;
}

std::int64_t PriceMove(lua_State* L)
{
	return CountRange(ReadInteger(L, 2, 1), ReadInteger(L, 3, 0)) + 1;
}

// Inserting or removing at a position shifts the elements after it.
std::int64_t PriceShift(lua_State* L)
{
	const std::int64_t Length = static_cast<std::int64_t>(ReadLength(L, 1));
	return lua_gettop(L) >= 2 ? Length + 1 : 1;
}

std::int64_t PriceArgumentCount(lua_State* L)
{
	return lua_gettop(L) + 1;
}

// A position as the utf8 functions read it: negative counts from the end, before the start is 0.
lua_Integer ReadUtf8Position(lua_Integer Position, lua_Integer Length)
{
	if (Position >= 0)
	{
		return Position;
	}
	return Position < -Length ? 0 : Length + Position + 1;
}

// The characters asked for, from position i to j, as the utf8 functions read them.
std::int64_t PriceCodepoints(lua_State* L)
{
	const lua_Integer Length = static_cast<lua_Integer>(ReadLength(L, 1));
	const auto Relative = [Length](lua_Integer Position)
	{
		return ReadUtf8Position(Position, Length);
	};
	const lua_Integer First = Relative(ReadInteger(L, 2, 1));
	return CountRange(First, std::min(Length, Relative(ReadInteger(L, 3, First)))) + 1;
}

std::int64_t PriceUtf8Length(lua_State* L)
{
	const lua_Integer Length = static_cast<lua_Integer>(ReadLength(L, 1));
	const auto Relative = [Length](lua_Integer Position)
	{
		return ReadUtf8Position(Position, Length);
	};
	const lua_Integer First = Relative(ReadInteger(L, 2, 1));
	return PriceBytes(static_cast<std::uint64_t>(CountRange(First, std::min(Length, Relative(ReadInteger(L, 3, -1))))));
}

// utf8.offset walks n characters from its start, at most the whole string.
std::int64_t PriceUtf8Offset(lua_State* L)
{
	const std::uint64_t Length = ReadLength(L, 1);
	const lua_Integer Steps = ReadInteger(L, 2, 0);
	const std::uint64_t Walk =
	    Steps == LUA_MININTEGER ? Length : static_cast<std::uint64_t>(Steps < 0 ? -Steps : Steps);
	return PriceBytes(Walk >= Length ? Length : std::min(Length, Walk * 4 + 4));
}

struct FPricedFunction
{
	const char* Library;
	const char* Name;
	FPriceFunction Price;
};

constexpr FPricedFunction PricedFunctions[] = {
    {"string", "format", PriceAllStrings}, {"string", "pack", PriceAllStrings},
    {"string", "unpack", PriceAllStrings}, {"string", "packsize", PriceAllStrings},
    {"table", "concat", PriceConcat},      {"table", "sort", PriceSort},
    {"table", "unpack", PriceUnpack},      {"table", "move", PriceMove},
    {"table", "insert", PriceShift},       {"table", "remove", PriceShift},
    {"utf8", "char", PriceArgumentCount},  {"utf8", "codepoint", PriceCodepoints},
    {"utf8", "len", PriceUtf8Length},      {"utf8", "offset", PriceUtf8Offset},
    {"_G", "tonumber", PriceFirstString},  {"_G", "select", PriceArgumentCount},
};

struct FOwnFunction
{
	const char* Library;
	const char* Name;
	lua_CFunction Function;
};

constexpr FOwnFunction OwnFunctions[] = {
    {"string", "find", FindInString},
    {"string", "match", MatchInString},
    {"string", "gmatch", IterateMatchesInString},
    {"string", "gsub", ReplaceInString},
    {"string", "rep", RepeatString},
    {"string", "upper", UpperString},
    {"string", "lower", LowerString},
    {"string", "reverse", ReverseString},
    {"string", "sub", SubString},
    {"string", "byte", StringBytes},
    {"string", "char", StringFromBytes},
};

// Messages the wrapped functions raise with a script position in front, which they take from
// the function that called them: the wrapper, which has none.
constexpr std::string_view PositionedMessages[] = {
    "invalid conversion '",
    "invalid format",
    "integral size (",
    "invalid format option '",
    "missing size for format option 'c'",
    "format asks for alignment not power of 2",
    "invalid next option for option 'X'",
    "unfinished string for format 'z'",
    "invalid value (",
    "invalid order function for sorting",
    "too many results to unpack",
    "wrong number of arguments to 'insert'",
    "invalid UTF-8 code",
    "initial position is a continuation byte",
};

// The library function, called from C, names itself '?' and counts a method's self as an
// argument; raising the same argument error again from here, the function the script called,
// gives it the name and numbering it has without the wrapper. Its other own errors get the
// script position they have without the wrapper.
int RaiseAgain(lua_State* L)
{
	constexpr std::string_view Head = "bad argument #";
	constexpr std::string_view Middle = " to '?' (";
	std::size_t Length = 0;
	const char* Text = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &Length) : nullptr;
	const std::string_view Message(Text != nullptr ? Text : "", Length);
	const std::size_t MiddleAt = Message.find(Middle);
	if (Message.starts_with(Head) && MiddleAt != std::string_view::npos && Message.ends_with(")"))
	{
		const std::string_view Digits = Message.substr(Head.size(), MiddleAt - Head.size());
		int Argument = 0;
		bool bNumber = !Digits.empty() && Digits.size() < 4;
		for (const char Digit : Digits)
		{
			bNumber = bNumber && Digit >= '0' && Digit <= '9';
			Argument = Argument * 10 + (Digit - '0');
		}
		if (bNumber)
		{
			const std::size_t ExtraAt = MiddleAt + Middle.size();
			const std::string Extra(Message.substr(ExtraAt, Message.size() - ExtraAt - 1));
			return luaL_argerror(L, Argument, Extra.c_str());
		}
	}
	if (std::any_of(std::begin(PositionedMessages), std::end(PositionedMessages),
	                [Message](std::string_view Known) { return Message.starts_with(Known); }))
	{
		luaL_where(L, 1);
		lua_insert(L, -2);
		lua_concat(L, 2);
	}
	return lua_error(L);
}

int CallPriced(lua_State* L)
{
	const FPricedFunction& Priced = PricedFunctions[lua_tointeger(L, lua_upvalueindex(2))];
	ChargeBudget(L, Priced.Price(L));
	const int ArgumentCount = lua_gettop(L);
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	if (lua_pcall(L, ArgumentCount, LUA_MULTRET, 0) != LUA_OK)
	{
		return RaiseAgain(L);
	}
	return lua_gettop(L);
}
// A yield unwinds the coroutine's native frames, which costs far more than the instructions
// around it; each resume pays for that.
constexpr std::int64_t ResumePrice = 500;

int ResumeCoroutine(lua_State* L)
{
	ChargeBudget(L, ResumePrice);
	const int ArgumentCount = lua_gettop(L);
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	FAllocState& Alloc = GetAllocState(L);
	lua_State* Resumer = Alloc.RunningThread;
	if (lua_State* Coroutine = lua_tothread(L, lua_upvalueindex(2)))
	{
		Alloc.RunningThread = Coroutine;
	}
	const int Status = lua_pcall(L, ArgumentCount, LUA_MULTRET, 0);
	Alloc.RunningThread = Resumer;
	if (Status != LUA_OK)
	{
		// The library's resumer puts the position of its caller in front of a text error, but
		// its caller is this function; put the script's position there instead.
		std::size_t Length = 0;
		const char* Text = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &Length) : nullptr;
		if (Text != nullptr && std::string_view(Text, Length) != "not enough memory")
		{
			luaL_where(L, 1);
			lua_insert(L, -2);
			lua_concat(L, 2);
		}
		return lua_error(L);
	}
	return lua_gettop(L);
}

// coroutine.wrap, paying for the coroutine it makes and handing out a resumer that pays per
// resume. A coroutine keeps its own count towards the next budget check, and what it had not
// reached when it ends would go uncharged: making one costs a whole interval.
int WrapCoroutine(lua_State* L)
{
	ChargeBudget(L, HookInterval);
	const int ArgumentCount = lua_gettop(L);
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	if (lua_pcall(L, ArgumentCount, 1, 0) != LUA_OK)
	{
		return RaiseAgain(L);
	}
	// The library's resumer holds its coroutine as its only upvalue; without it the resumer
	// still works, and an allocation spending the budget waits for the coroutine's next check.
	if (lua_getupvalue(L, -1, 1) == nullptr)
	{
		lua_pushnil(L);
	}
	lua_pushcclosure(L, ResumeCoroutine, 2);
	return 1;
}
} // namespace

void InstallBudgetedFunctions(lua_State* L)
{
	lua_getglobal(L, "coroutine");
	lua_getfield(L, -1, "wrap");
	lua_pushcclosure(L, WrapCoroutine, 1);
	lua_setfield(L, -2, "wrap");
	lua_pop(L, 1);
	for (const FOwnFunction& Own : OwnFunctions)
	{
		lua_getglobal(L, Own.Library);
		lua_pushcfunction(L, Own.Function);
		lua_setfield(L, -2, Own.Name);
		lua_pop(L, 1);
	}
	for (lua_Integer Index = 0; Index < static_cast<lua_Integer>(std::size(PricedFunctions)); ++Index)
	{
		const FPricedFunction& Priced = PricedFunctions[Index];
		lua_getglobal(L, Priced.Library);
		lua_getfield(L, -1, Priced.Name);
		lua_pushinteger(L, Index);
		lua_pushcclosure(L, CallPriced, 2);
		lua_setfield(L, -2, Priced.Name);
		lua_pop(L, 1);
	}
}
