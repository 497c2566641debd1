#pragma once

// Registers the seventeen built-in component types and their fields, in the order scene
// files and listings follow. Call once per type registry, first, before the script,
// physics and audio types; a second call is a failed check on the duplicate "Name".

class FTypeRegistry;

void RegisterBuiltinComponents(FTypeRegistry& Types);
