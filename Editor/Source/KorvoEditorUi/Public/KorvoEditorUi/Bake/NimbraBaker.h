#pragma once

// The CPU probe baker: for every probe of a volume it traces a fixed set of rays through the
// bake scene and projects the light they bring onto L1 spherical harmonics, one pass per
// bounce, each later pass lit by the grid of the pass before. Probes are handed out to worker
// threads in chunks; each probe is summed by one thread in ray order, so the grid is the same
// for any thread count. Called on the bake thread; progress and cancel are shared atomics.

#include "KorvoEditorUi/Bake/NimbraScene.h"

#include "KorvoAssets/Cubemap.h"
#include "KorvoCore/Lighting.h"
#include "KorvoCore/NimbraGrid.h"
#include "KorvoCore/Result.h"

#include <atomic>
#include <cstdint>

struct FNimbraBakeInput
{
	const FNimbraScene* Scene = nullptr; // built, shared, never changed by the bake
	FNimbraGridLayout Layout;
	FMainLight Sun;
	FCubemap Sky; // an invalid cubemap means no sky light
	float SkyIntensity = 1.0f;
	std::uint32_t RaysPerProbe = 256; // 0 counts as 1
	std::uint32_t Bounces = 2;        // 0 counts as 1
	std::uint32_t Threads = 0;        // the caller included; 0 leaves one hardware thread free
};

struct FNimbraBakeProgress
{
	std::atomic<std::uint32_t> Done = 0;
	std::atomic<std::uint32_t> Total = 0;
	std::atomic<bool> Cancel = false;
};

// Passes times probes: the Total a bake of this input reports (wraps like 32-bit arithmetic).
std::uint32_t GetNimbraBakeWork(const FNimbraBakeInput& Input);

// Fails without a scene, with an unusable layout, or when cancelled (the partial grid is
// dropped). Joins every thread it starts before returning.
TResult<FNimbraProbeGrid> BakeNimbraProbes(const FNimbraBakeInput& Input, FNimbraBakeProgress* Progress);

// The light a diffuse hit sends back along the ray: sun (with a shadow ray), the bounced light
// of Grid when given, and emission; each channel at most 64.
glm::vec3 ShadeNimbraSurface(const FNimbraBakeInput& Input, const FNimbraProbeGrid* Grid, const glm::vec3& Point,
                             const FNimbraHit& Hit);

// Sky radiance from a direction, each channel at most 64; black without a sky.
glm::vec3 SampleNimbraSky(const FNimbraBakeInput& Input, const glm::vec3& Direction);
