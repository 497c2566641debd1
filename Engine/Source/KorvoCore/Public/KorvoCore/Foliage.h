#pragma once

// Foliage: many copies of one model kept in a Foliage component as base64 text of 32-byte
// records (position xyz, rotation xyzw, scale; little-endian floats). Decoded lists live in
// a process-wide cache shared by the renderer and the physics world, guarded by its own
// mutex held for each whole call (decoding included); the lists are shared read-only and
// outlive prunes for their holders. Everything else here is pure.

#include "KorvoCore/Components.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

inline constexpr std::size_t FoliageInstanceBytes = 32;
inline constexpr float FoliageMinScale = 0.01f;
inline constexpr float FoliageMaxScale = 100.0f;
inline constexpr std::uint32_t FoliageWindMaxLevel = 255;
// Copies drawn per component at most; the rest are left out (and reported once).
inline constexpr std::size_t FoliageMaxDrawnCopies = 20000;

struct FFoliageInstance
{
	glm::vec3 Position{0.0f, 0.0f, 0.0f}; // world position
	glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
	float Scale = 1.0f;
};

using FSharedFoliageInstances = std::shared_ptr<const std::vector<FFoliageInstance>>;

// Ranged floats clamped (non-finite ones take the defaults), variants 1..8, the scale and
// offset ranges put in order; text and flags kept.
FFoliageComponent SanitizeFoliage(const FFoliageComponent& Component);

// translation(Position) * rotation(Rotation) * scale(Scale).
glm::mat4 GetFoliageInstanceMatrix(const FFoliageInstance& Instance);

// The records in list order, unchecked.
std::string EncodeFoliageInstances(const std::vector<FFoliageInstance>& Instances);
// Rotations normalised (identity when near zero), scales clamped; fails on bad base64, a
// partial record, or a non-finite number (naming the 0-based copy).
TResult<std::vector<FFoliageInstance>> DecodeFoliageInstances(std::string_view Text);
// From the text's length alone; 0 when it cannot be a whole number of records.
std::size_t GetFoliageInstanceCount(std::string_view Text);

// The cache's key of a text: FNV-1a 64 of its bytes, xor length * 0x9E3779B97F4A7C15.
std::uint64_t HashFoliageText(std::string_view Text);

// Decoded instance lists keyed by their text. A key match also compares the text, so two
// texts that share a hash never share a list. The process-wide cache is GetFoliageCache();
// separate caches exist for tests.
class FFoliageInstanceCache
{
public:
	using FHashFunction = std::uint64_t (*)(std::string_view);

	explicit FFoliageInstanceCache(FHashFunction InHash = &HashFoliageText) : Hash(InHash) {}

	// The list of the component's Instances text, decoding it on first use; a text that does
	// not decode logs one Warning ("Scene") and gives an empty list. Never null.
	FSharedFoliageInstances Acquire(const FFoliageComponent& Component);
	// Drops entries not acquired since the last prune and unmarks the rest.
	void Prune();
	void Clear();
	std::size_t GetEntryCount() const;

private:
	struct FCacheEntry
	{
		std::string Text;
		FSharedFoliageInstances Instances;
		bool bUsed = false;
	};

	FHashFunction Hash;
	mutable std::mutex CacheMutex;
	std::unordered_map<std::uint64_t, std::vector<FCacheEntry>> Entries;
};

FFoliageInstanceCache& GetFoliageCache();
FSharedFoliageInstances AcquireFoliageInstances(const FFoliageComponent& Component);
// Scene collection calls this once per frame before collecting.
void PruneFoliageCache();
void ClearFoliageCache();

// 1 without a finite positive cull distance; 0 at or beyond it; a smooth shrink over the
// last min(FadeRange, CullDistance) before it.
float GetFoliageFadeScale(float Distance, float CullDistance, float FadeRange);

// Clears OutWorlds, then appends the world matrix of every drawn copy in instance order:
// copies beyond CullDistance of the viewer (when given) or faded below 0.02 are skipped,
// fading ones shrink, and at most FoliageMaxDrawnCopies are kept. Returns how many more
// copies would have been drawn without that cap.
std::size_t CollectFoliageWorlds(const FFoliageComponent& Component, const std::vector<FFoliageInstance>& Instances,
                                 const glm::vec3* Viewer, std::vector<glm::mat4>& OutWorlds);

// Remembers which components were already reported for exceeding the drawn-copy cap, so
// each is reported once (Warning, "Scene"). One per scene collector; not thread-safe.
class FFoliageCapReports
{
public:
	// Logs once per entity when LeftOut is above 0.
	void Report(FEntity Entity, const FFoliageComponent& Component, std::size_t LeftOut);
	void Forget(FEntity Entity);

private:
	std::unordered_set<std::uint64_t> Reported;
};

// A number below clamp(Variants, 1, 8), fixed by the copy's x and z.
std::uint32_t GetFoliageAnimationVariant(const glm::vec3& Position, std::int32_t Variants);
// Clip time of a copy: variants spread evenly over the clip; 0 for a clip without length.
float GetFoliageAnimationTime(double Time, float Speed, float ClipLength, std::uint32_t Variant, std::int32_t Variants);
// round(Strength / 0.2), 0..255; 0 when Strength is not above 0.
std::uint32_t GetFoliageWindLevel(float Strength);
// Reference height in tenths of a unit, 1..255.
std::uint32_t GetFoliageWindHeightCode(float Height);
// Sway distance along the wind direction that the vertex shader applies.
float GetFoliageWindSway(std::uint32_t WindLevel, std::uint32_t HeightCode, float HeightAboveFoot, float FootX,
                         float FootZ, float Time);

// Packed draw flags of the draw constants, an integer below 2^24 held as a float value:
// probe index + 1 (0 none) in bits 0-7, wind level in 8-15, wind height code in 16-23,
// each capped at 255.
float PackDrawFlags(std::uint32_t Probe, std::uint32_t WindLevel, std::uint32_t HeightCode);
