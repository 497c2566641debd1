#pragma once

// The "Script" component: the name of the script module an entity runs (empty for none).

#include <string>

class FTypeRegistry;

struct FScriptComponent
{
	std::string Script;
};

// Registers "Script" with its one String field "Script". Call once, after the built-in
// components and before the physics and audio components.
void RegisterScriptComponents(FTypeRegistry& Types);
