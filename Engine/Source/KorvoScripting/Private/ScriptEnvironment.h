#pragma once

struct lua_State;

// Pushes a new table whose missing names fall back to the globals, so a chunk run in it
// reads korvo and math but keeps its own assignments.
void PushEnvironment(lua_State* L);
