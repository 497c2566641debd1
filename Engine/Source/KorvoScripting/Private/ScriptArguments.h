#pragma once

// What every native function of the korvo interface shares: raising errors, reading
// arguments, pushing results and finding the script engine. Readers raise a Lua error with a
// uniform message; Lua errors unwind native frames (the library raises C++ exceptions), so a
// function may hold owned strings and lists across any of these calls.

#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"

#include <glm/vec3.hpp>

#include <exception>
#include <string>
#include <vector>

struct lua_State;
class FScriptEngine;

[[noreturn]] void RaiseError(lua_State* L, const std::string& Message);
void RaiseIfFailed(lua_State* L, const FStatus& Status);

// The engine that owns the state; set before the interface is installed and never changed.
FScriptEngine& GetEngine(lua_State* L);

// True when the argument's Lua type is neither "no value" nor nil.
bool IsArgumentGiven(lua_State* L, int Position);

std::string ArgString(lua_State* L, int Position);
FEntity ArgEntity(lua_State* L, int Position);
float ArgFloat(lua_State* L, int Position);
glm::vec3 ArgVec3(lua_State* L, int Position);
bool ArgBool(lua_State* L, int Position);

// Converts one Lua value without coercion; Out keeps its old value on failure.
FStatus ReadFieldValue(lua_State* L, int Index, EFieldType Type, FFieldValue& Out);
// An own (raw) number field of the table that is finite and fits a float; Out is unchanged otherwise.
bool ReadNumberField(lua_State* L, int TableIndex, const char* Key, float& Out);

void PushFieldValue(lua_State* L, const FFieldValue& Value);
void PushEntity(lua_State* L, FEntity Entity);
void PushVec3(lua_State* L, const glm::vec3& Value);
void PushStringArray(lua_State* L, const std::vector<std::string>& Strings);
// Sets a number field of the table on the top of the stack.
void SetNumberField(lua_State* L, const char* Key, float Value);

// Every registered function runs through this: a standard exception (a failed allocation
// in a native container, say) becomes a Lua error carrying its text. The exception object is
// gone before the Lua error is raised.
template <int (*F)(lua_State*)> int Guarded(lua_State* L)
{
	std::string Message;
	try
	{
		return F(L);
	}
	catch (const std::exception& Error)
	{
		Message = Error.what();
	}
	RaiseError(L, Message);
}
