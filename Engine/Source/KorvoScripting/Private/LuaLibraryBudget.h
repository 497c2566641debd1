#pragma once

// Puts every sandboxed library function that can do work the virtual machine does not count
// under the instruction budget: our own versions of the string and pattern functions, and the
// library's own functions behind a wrapper that charges their price first. Argument errors keep
// the text they have when a script calls the library directly.

struct lua_State;

// Replaces the functions in the opened libraries; runs inside the sandbox's opening call.
void InstallBudgetedFunctions(lua_State* L);
