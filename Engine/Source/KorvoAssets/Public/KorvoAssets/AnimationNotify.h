#pragma once

// Named points on a clip's timeline that fire for scripts while the clip plays.

#include <cstddef>
#include <string>

inline constexpr std::size_t MaxAnimationNotifyNameLength = 128;

struct FAnimationNotify
{
	float Time = 0.0f; // seconds from the start of the clip
	std::string Name;
};
