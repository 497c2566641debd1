#pragma once

// The sandbox's string.find, string.match, string.gmatch and string.gsub: Lua patterns as the
// language defines them, matched by our own matcher, which charges every matching step to the
// instruction budget. A backtracking pattern can take exponential time, and the library's own
// matcher runs it without ever returning to the virtual machine's count.

struct lua_State;

int FindInString(lua_State* L);
int MatchInString(lua_State* L);
int IterateMatchesInString(lua_State* L);
int ReplaceInString(lua_State* L);
