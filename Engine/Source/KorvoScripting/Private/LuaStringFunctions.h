#pragma once

// The sandbox's own versions of the string functions that copy or convert a whole string:
// the same results and errors as the library's, with the bytes they produce charged to the
// instruction budget before they are written.

struct lua_State;

int RepeatString(lua_State* L);
int UpperString(lua_State* L);
int LowerString(lua_State* L);
int ReverseString(lua_State* L);
int SubString(lua_State* L);
int StringBytes(lua_State* L);
int StringFromBytes(lua_State* L);
