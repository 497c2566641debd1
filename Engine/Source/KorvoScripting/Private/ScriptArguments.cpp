/*
 * Converts between Lua stack values and native ones for the functions that scripts call. The Arg
 * readers raise a Lua error that names the argument's position, while ReadFieldValue reports a
 * failed FStatus and lets its caller choose the wording; ArgFloat and ArgVec3 are built on it. The
 * Push functions go the other way, and vectors and quaternions travel as plain tables with the
 * same keys in both directions. Reading is strict: numeric strings are not taken as numbers, nor
 * numbers as strings.
 */
#include "ScriptArguments.h"

#include "KorvoScripting/LuaState.h"
#include "KorvoScripting/ScriptEngine.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>
#include <lua.hpp>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace
{
bool IsFloatSized(lua_Number Number)
{
	// A Lua number is normally a double, so a finite value such as 1e39 can still be too large for
	// a float, whose limit is about 3.4e38.
	return std::isfinite(Number) && std::fabs(Number) <= static_cast<lua_Number>(FLT_MAX);
}

const char* TypeNameAt(lua_State* L, int Index)
{
	return lua_typename(L, lua_type(L, Index));
}
} // namespace

void RaiseError(lua_State* L, const std::string& Message)
{
	// The message goes through "%s" so that a percent sign in it, perhaps from script text, is not
	// read as a format. It ends at the first zero byte.
	luaL_error(L, "%s", Message.c_str());
	// luaL_error never returns; this keeps the compiler's view of [[noreturn]] honest.
	std::terminate();
}

void RaiseIfFailed(lua_State* L, const FStatus& Status)
{
	if (!Status)
	{
		RaiseError(L, Status.Error);
	}
}

FScriptEngine& GetEngine(lua_State* L)
{
	// The pointer must have been stored as an FScriptEngine*, because the cast from void* makes no
	// adjustment for a base class.
	return *static_cast<FScriptEngine*>(FLuaState::GetUserData(L));
}

bool IsArgumentGiven(lua_State* L, int Position)
{
	return !lua_isnoneornil(L, Position);
}

std::string ArgString(lua_State* L, int Position)
{
	// lua_isstring would also accept numbers, so the type is compared directly.
	if (lua_type(L, Position) != LUA_TSTRING)
	{
		RaiseError(L, fmt::format("bad argument #{}: expected a string, got {}", Position, TypeNameAt(L, Position)));
	}
	std::size_t Length = 0;
	const char* Bytes = lua_tolstring(L, Position, &Length);
	return std::string(Bytes, Length);
}

FEntity ArgEntity(lua_State* L, int Position)
{
	int bExact = 0;
	// bExact stays 0 for other types. The number 3.0 is accepted as 3, while 3.5 and the string
	// "3" are refused.
	const lua_Integer Handle = lua_type(L, Position) == LUA_TNUMBER ? lua_tointegerx(L, Position, &bExact) : 0;
	if (!bExact || Handle < 0)
	{
		RaiseError(L, fmt::format("bad argument #{}: expected an entity handle (a non-negative integer)", Position));
	}
	// The handle is decoded but not looked up, so the entity may be dead; callers that need a live
	// one must check.
	return EntityFromHandle(static_cast<std::uint64_t>(Handle));
}

float ArgFloat(lua_State* L, int Position)
{
	FFieldValue Value = 0.0f;
	const FStatus Read = ReadFieldValue(L, Position, EFieldType::Float, Value);
	if (!Read)
	{
		RaiseError(L, fmt::format("bad argument #{}: {}", Position, Read.Error));
	}
	// A successful read has stored a float in the variant, so std::get cannot throw here.
	return std::get<float>(Value);
}

glm::vec3 ArgVec3(lua_State* L, int Position)
{
	FFieldValue Value = glm::vec3(0.0f);
	const FStatus Read = ReadFieldValue(L, Position, EFieldType::Vec3, Value);
	if (!Read)
	{
		RaiseError(L, fmt::format("bad argument #{}: {}", Position, Read.Error));
	}
	return std::get<glm::vec3>(Value);
}

bool ArgBool(lua_State* L, int Position)
{
	if (lua_type(L, Position) != LUA_TBOOLEAN)
	{
		RaiseError(L, fmt::format("bad argument #{}: expected a boolean, got {}", Position, TypeNameAt(L, Position)));
	}
	return lua_toboolean(L, Position) != 0;
}

FStatus ReadFieldValue(lua_State* L, int Index, EFieldType Type, FFieldValue& Out)
{
	Index = lua_absindex(L, Index);
	const int LuaType = lua_type(L, Index);
	switch (Type)
	{
	case EFieldType::Bool:
		if (LuaType != LUA_TBOOLEAN)
		{
			return FStatus::Failure(fmt::format("expected a boolean, got {}", TypeNameAt(L, Index)));
		}
		Out = lua_toboolean(L, Index) != 0;
		return FStatus::Success();
	case EFieldType::Int32:
	{
		int bExact = 0;
		const lua_Integer Integer = LuaType == LUA_TNUMBER ? lua_tointegerx(L, Index, &bExact) : 0;
		// Checked at lua_Integer width, before narrowing: 2147483647 passes and 2147483648 is
		// refused.
		if (!bExact || Integer < INT32_MIN || Integer > INT32_MAX)
		{
			return FStatus::Failure("expected an integer that fits in 32 bits");
		}
		Out = static_cast<std::int32_t>(Integer);
		return FStatus::Success();
	}
	case EFieldType::Float:
	{
		// NaN marks a value of the wrong type, so the one check below refuses wrong types,
		// infinities and oversized numbers together.
		const lua_Number Number = LuaType == LUA_TNUMBER ? lua_tonumber(L, Index) : static_cast<lua_Number>(NAN);
		if (!IsFloatSized(Number))
		{
			return FStatus::Failure("expected a finite number that fits in a float");
		}
		Out = static_cast<float>(Number);
		return FStatus::Success();
	}
	case EFieldType::String:
	{
		if (LuaType != LUA_TSTRING)
		{
			return FStatus::Failure(fmt::format("expected a string, got {}", TypeNameAt(L, Index)));
		}
		std::size_t Length = 0;
		const char* Bytes = lua_tolstring(L, Index, &Length);
		Out = std::string(Bytes, Length);
		return FStatus::Success();
	}
	case EFieldType::Vec3:
	{
		// Filled separately from Out, so a table with a good x and a bad y changes nothing for the
		// caller.
		glm::vec3 Vector(0.0f);
		// The table test must come first, since ReadNumberField does a raw get, which is valid on
		// tables alone.
		if (LuaType != LUA_TTABLE || !ReadNumberField(L, Index, "x", Vector.x) ||
		    !ReadNumberField(L, Index, "y", Vector.y) || !ReadNumberField(L, Index, "z", Vector.z))
		{
			return FStatus::Failure("expected a vec3 table {x=, y=, z=} of finite numbers");
		}
		Out = Vector;
		return FStatus::Success();
	}
	case EFieldType::Quat:
	{
		// Component by component: glm's constructors disagree on where w goes.
		glm::quat Rotation;
		if (LuaType != LUA_TTABLE || !ReadNumberField(L, Index, "x", Rotation.x) ||
		    !ReadNumberField(L, Index, "y", Rotation.y) || !ReadNumberField(L, Index, "z", Rotation.z) ||
		    !ReadNumberField(L, Index, "w", Rotation.w))
		{
			return FStatus::Failure("expected a quat table {x=, y=, z=, w=} of finite numbers");
		}
		Out = Rotation;
		return FStatus::Success();
	}
	}
	return FStatus::Failure("unsupported field type");
}

bool ReadNumberField(lua_State* L, int TableIndex, const char* Key, float& Out)
{
	// Needed before the push below: an index of -1 would otherwise name the key instead of the
	// table.
	TableIndex = lua_absindex(L, TableIndex);
	lua_pushstring(L, Key);
	const int FieldType = lua_rawget(L, TableIndex);
	const lua_Number Number = FieldType == LUA_TNUMBER ? lua_tonumber(L, -1) : static_cast<lua_Number>(NAN);
	// Popped before the check, so the stack is balanced on success and on failure.
	lua_pop(L, 1);
	if (!IsFloatSized(Number))
	{
		return false;
	}
	Out = static_cast<float>(Number);
	return true;
}

// Pushes one value, whatever the type; a vector or quaternion becomes a new table that
// ReadFieldValue can read back.
void PushFieldValue(lua_State* L, const FFieldValue& Value)
{
	switch (GetFieldValueType(Value))
	{
	case EFieldType::Bool:
		lua_pushboolean(L, std::get<bool>(Value) ? 1 : 0);
		return;
	case EFieldType::Int32:
		lua_pushinteger(L, static_cast<lua_Integer>(std::get<std::int32_t>(Value)));
		return;
	case EFieldType::Float:
		lua_pushnumber(L, static_cast<lua_Number>(std::get<float>(Value)));
		return;
	case EFieldType::String:
	{
		const std::string& Text = std::get<std::string>(Value);
		lua_pushlstring(L, Text.data(), Text.size());
		return;
	}
	case EFieldType::Vec3:
	{
		const glm::vec3& Vector = std::get<glm::vec3>(Value);
		lua_createtable(L, 0, 3);
		SetNumberField(L, "x", Vector.x);
		SetNumberField(L, "y", Vector.y);
		SetNumberField(L, "z", Vector.z);
		return;
	}
	case EFieldType::Quat:
	{
		const glm::quat& Rotation = std::get<glm::quat>(Value);
		lua_createtable(L, 0, 4);
		SetNumberField(L, "x", Rotation.x);
		SetNumberField(L, "y", Rotation.y);
		SetNumberField(L, "z", Rotation.z);
		SetNumberField(L, "w", Rotation.w);
		return;
	}
	}
}

void PushEntity(lua_State* L, FEntity Entity)
{
	lua_pushinteger(L, static_cast<lua_Integer>(EntityToHandle(Entity)));
}

void PushVec3(lua_State* L, const glm::vec3& Value)
{
	PushFieldValue(L, FFieldValue(Value));
}

void PushStringArray(lua_State* L, const std::vector<std::string>& Strings)
{
	lua_createtable(L, static_cast<int>(std::min<std::size_t>(Strings.size(), INT_MAX)), 0);
	// Lua sequences start at 1. An empty list gives an empty table, not nil.
	lua_Integer Index = 1;
	for (const std::string& Text : Strings)
	{
		lua_pushlstring(L, Text.data(), Text.size());
		lua_rawseti(L, -2, Index++);
	}
}

void SetNumberField(lua_State* L, const char* Key, float Value)
{
	lua_pushnumber(L, static_cast<lua_Number>(Value));
	// The number now lies on top, so the table is at -2; lua_setfield pops the number and leaves
	// the table on top again.
	lua_setfield(L, -2, Key);
}
