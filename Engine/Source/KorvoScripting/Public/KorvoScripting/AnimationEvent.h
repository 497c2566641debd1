#pragma once

// An animation notify crossed during a frame, handed by the host to the script engine.

#include "KorvoCore/Registry.h"

#include <string>

struct FAnimationEvent
{
	FEntity Entity;
	std::string Name;
};
