#pragma once

// The korvo script interface, installed once into every script engine's Lua state.

struct lua_State;

// A native function run as a protected call by the script engine's constructor, after the
// engine is the state's host pointer: builds the global table "korvo". Returns 0.
int InstallKorvoBindings(lua_State* L);
