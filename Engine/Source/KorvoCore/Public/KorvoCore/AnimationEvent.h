#pragma once

// An animation notify crossed during a frame: found by the renderer's animation collection,
// handed by the host to the script engine.

#include "KorvoCore/Registry.h"

#include <string>

struct FAnimationEvent
{
	FEntity Entity;
	std::string Name;
};
