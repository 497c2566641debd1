#pragma once

// A baked Nimbra probe volume as the scene requests it; the renderer loads the files into its
// GI atlas and reloads one only when the file's identity (name, write time, size) changes.

#include <cstddef>
#include <string>

inline constexpr std::size_t MaxNimbraVolumes = 4;

struct FNimbraVolumeSource
{
	std::string File; // relative to the Content folder
	float Strength = 1.0f;
};
