#pragma once

// The CPU reflection baker: one ray per cubemap texel from the probe's position, shaded like
// the probe baker's hits (sun, emission and the bounced light of a baked probe grid) with the
// sky for misses. Rows of texels are shared out to worker threads; the cubemap is the same for
// any thread count. Called on the bake thread with the probe baker's progress record.

#include "KorvoEditorUi/Bake/NimbraBaker.h"

#include "KorvoAssets/Cubemap.h"
#include "KorvoCore/NimbraGrid.h"
#include "KorvoCore/Result.h"

#include <glm/vec3.hpp>

#include <cstdint>

inline constexpr std::uint32_t MinReflectionFaceSize = 4;
inline constexpr std::uint32_t MaxReflectionFaceSize = 1024;

// Reads Scene, Sun, Sky, SkyIntensity and Threads of the probe input.
struct FReflectionBakeInput : FNimbraBakeInput
{
	glm::vec3 Position{0.0f};
	std::uint32_t FaceSize = 64;                 // 4..1024
	const FNimbraProbeGrid* ProbeGrid = nullptr; // bounced light at hits; null leaves it out
};

// Fails without a scene, with a face size out of range, a non-finite position, or when
// cancelled. One progress unit is one texel row of one face.
TResult<FCubemap> BakeReflectionCube(const FReflectionBakeInput& Input, FNimbraBakeProgress* Progress);
