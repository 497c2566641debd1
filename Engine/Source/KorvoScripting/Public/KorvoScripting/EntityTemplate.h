#pragma once

// An entity template: which components an entity should have and which of their fields to
// set, read from a script table {Component = {Field = value, ...}, ...}. Components follow
// the type registry's order and fields their registration order, whatever order the Lua
// table had; only the fields the table gives are listed. Every value was checked against its
// field's type and validation when read.

#include "KorvoCore/Reflection.h"
#include "KorvoCore/Result.h"

#include <string>
#include <utility>
#include <vector>

struct lua_State;

struct FTemplateComponent
{
	std::string Name;
	std::vector<std::pair<std::string, FFieldValue>> Fields;
};

// The first problem found (which one, when there are several, follows Lua's traversal order).
// The stack is as it was on every exit, a Lua error included.
TResult<std::vector<FTemplateComponent>> ReadEntityTemplate(lua_State* L, int Index, const FTypeRegistry& Types);
