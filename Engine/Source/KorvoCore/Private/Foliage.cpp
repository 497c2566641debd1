/*
 * Converts foliage copies between base64 text and instance lists and works out what drawing them
 * needs: world matrices, fading by distance, animation phase and wind sway. Decoded lists are
 * shared through one process-wide cache: Acquire decodes a text on its first request and marks the
 * entry as used, and Prune drops the entries that were not acquired since the Prune before.
 * CollectFoliageWorlds turns a decoded list into matrices and returns how many copies went over
 * the limit, a count that FFoliageCapReports::Report can log once per entity. The remaining
 * functions are plain calculations without shared state.
 */
#include "KorvoCore/Foliage.h"

#include "KorvoCore/Base64Text.h"
#include "KorvoCore/Log.h"
#include "KorvoCore/SanitizeValues.h"

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
// Appends the lowest byte first whatever the byte order of the machine, so the text reads back the
// same everywhere: 1.0f has the bits 0x3F800000 and is written as 00 00 80 3F. GetFloat must
// mirror this.
void PutFloat(std::vector<std::uint8_t>& Bytes, float Value)
{
	const std::uint32_t Bits = std::bit_cast<std::uint32_t>(Value);
	for (int Shift = 0; Shift < 32; Shift += 8)
	{
		Bytes.push_back(static_cast<std::uint8_t>(Bits >> Shift));
	}
}

float GetFloat(const std::uint8_t* Bytes)
{
	const std::uint32_t Bits = std::uint32_t{Bytes[0]} | (std::uint32_t{Bytes[1]} << 8) |
	                           (std::uint32_t{Bytes[2]} << 16) | (std::uint32_t{Bytes[3]} << 24);
	return std::bit_cast<float>(Bits);
}

// In double: 1.25 / 0.1 must be the half 12.5 that rounds up, not the float 12.4999.
std::uint32_t RoundToCode(double Value, std::uint32_t Low)
{
	// The clamp comes before the cast because converting a double outside the range of the integer
	// is undefined. 300 gives 255, and 0.3 rounds to 0 but gives 1 when Low is 1.
	return static_cast<std::uint32_t>(std::clamp(std::round(Value), static_cast<double>(Low), 255.0));
}
} // namespace

FFoliageComponent SanitizeFoliage(const FFoliageComponent& Component)
{
	// A default-constructed component supplies the fallback argument of each ClampFinite call, so
	// the defaults are kept in one place. Fields not named below pass through unchanged from the
	// copy.
	const FFoliageComponent D;
	FFoliageComponent R = Component;
	R.Density = ClampFinite(Component.Density, 0.0f, 10000.0f, D.Density);
	R.Radius = ClampFinite(Component.Radius, 0.0f, 1000.0f, D.Radius);
	R.ScaleMin = ClampFinite(Component.ScaleMin, 0.01f, 100.0f, D.ScaleMin);
	R.ScaleMax = ClampFinite(Component.ScaleMax, 0.01f, 100.0f, D.ScaleMax);
	R.ZOffsetMin = ClampFinite(Component.ZOffsetMin, -1000.0f, 1000.0f, D.ZOffsetMin);
	R.ZOffsetMax = ClampFinite(Component.ZOffsetMax, -1000.0f, 1000.0f, D.ZOffsetMax);
	R.AlignMaxAngle = ClampFinite(Component.AlignMaxAngle, 0.0f, 90.0f, D.AlignMaxAngle);
	R.SlopeMax = ClampFinite(Component.SlopeMax, 0.0f, 90.0f, D.SlopeMax);
	R.CullDistance = ClampFinite(Component.CullDistance, 0.0f, 1000000.0f, D.CullDistance);
	R.FadeRange = ClampFinite(Component.FadeRange, 0.0f, 1000000.0f, D.FadeRange);
	R.AnimationSpeed = ClampFinite(Component.AnimationSpeed, 0.0f, 20.0f, D.AnimationSpeed);
	R.AnimationVariants = std::clamp(Component.AnimationVariants, 1, 8);
	R.AnimationDistance = ClampFinite(Component.AnimationDistance, 0.0f, 1000000.0f, D.AnimationDistance);
	R.WindStrength = ClampFinite(Component.WindStrength, 0.0f, 51.0f, D.WindStrength);
	R.CollisionRadius = ClampFinite(Component.CollisionRadius, 0.01f, 1000.0f, D.CollisionRadius);
	R.CollisionHeight = ClampFinite(Component.CollisionHeight, 0.02f, 10000.0f, D.CollisionHeight);
	// Swapped only after clamping: both ends of a pair share the same limits, so each is still in
	// range after the swap. A minimum of 3 with a maximum of 2 becomes 2 to 3.
	if (R.ScaleMax < R.ScaleMin)
	{
		std::swap(R.ScaleMin, R.ScaleMax);
	}
	if (R.ZOffsetMax < R.ZOffsetMin)
	{
		std::swap(R.ZOffsetMin, R.ZOffsetMax);
	}
	return R;
}

glm::mat4 GetFoliageInstanceMatrix(const FFoliageInstance& Instance)
{
	// Read from the right: the copy is scaled, then turned about its own origin, then moved. In
	// another order the position would be scaled or turned as well.
	return glm::translate(glm::mat4(1.0f), Instance.Position) * glm::mat4_cast(Instance.Rotation) *
	       glm::scale(glm::mat4(1.0f), glm::vec3(Instance.Scale));
}

std::string EncodeFoliageInstances(const std::vector<FFoliageInstance>& Instances)
{
	std::vector<std::uint8_t> Bytes;
	Bytes.reserve(Instances.size() * FoliageInstanceBytes);
	for (const FFoliageInstance& Instance : Instances)
	{
		// This order is the stored format. DecodeFoliageInstances takes the eight floats by index,
		// so a change here must be made there too and makes existing texts unreadable.
		PutFloat(Bytes, Instance.Position.x);
		PutFloat(Bytes, Instance.Position.y);
		PutFloat(Bytes, Instance.Position.z);
		PutFloat(Bytes, Instance.Rotation.x);
		PutFloat(Bytes, Instance.Rotation.y);
		PutFloat(Bytes, Instance.Rotation.z);
		PutFloat(Bytes, Instance.Rotation.w);
		PutFloat(Bytes, Instance.Scale);
	}
	return EncodeBase64Text(Bytes);
}

TResult<std::vector<FFoliageInstance>> DecodeFoliageInstances(std::string_view Text)
{
	using FResult = TResult<std::vector<FFoliageInstance>>;
	std::vector<std::uint8_t> Bytes;
	if (!DecodeBase64Text(Text, Bytes))
	{
		return FResult::Failure("the foliage instances are not valid base64 text");
	}
	// A text cut off inside a copy is refused as a whole. Zero bytes pass and give an empty list.
	if (Bytes.size() % FoliageInstanceBytes != 0)
	{
		return FResult::Failure(
		    fmt::format("the foliage instances hold {} bytes, which is not a whole number of copies ({} bytes each)",
		                Bytes.size(), FoliageInstanceBytes));
	}
	std::vector<FFoliageInstance> Instances;
	Instances.reserve(Bytes.size() / FoliageInstanceBytes);
	for (std::size_t Offset = 0; Offset < Bytes.size(); Offset += FoliageInstanceBytes)
	{
		float Values[8];
		for (std::size_t Index = 0; Index < 8; ++Index)
		{
			// Each float takes four bytes, so Values[3], the x of the rotation, starts 12 bytes
			// into its copy.
			Values[Index] = GetFloat(&Bytes[Offset + 4 * Index]);
			if (!std::isfinite(Values[Index]))
			{
				// One infinite or NaN value fails the whole text, and the copies read before it
				// are dropped.
				return FResult::Failure(fmt::format("copy {} of the foliage has a number that is not a number",
				                                    Offset / FoliageInstanceBytes));
			}
		}
		FFoliageInstance& Instance = Instances.emplace_back();
		Instance.Position = {Values[0], Values[1], Values[2]};
		// The length in double: huge finite components must not overflow to infinity.
		const double X = static_cast<double>(Values[3]);
		const double Y = static_cast<double>(Values[4]);
		const double Z = static_cast<double>(Values[5]);
		const double W = static_cast<double>(Values[6]);
		const double Length = std::sqrt(X * X + Y * Y + Z * Z + W * W);
		// A rotation of nearly zero length has no direction and dividing by it would blow up, so
		// such a copy keeps the rotation of a default-constructed instance. W goes first into the
		// constructor although it is stored last.
		if (Length > 0.000001)
		{
			Instance.Rotation = glm::quat(static_cast<float>(W / Length), static_cast<float>(X / Length),
			                              static_cast<float>(Y / Length), static_cast<float>(Z / Length));
		}
		Instance.Scale = std::clamp(Values[7], FoliageMinScale, FoliageMaxScale);
	}
	return FResult::Success(std::move(Instances));
}

// Works out the count from the length alone, without decoding. One copy is 32 bytes, written as 44
// characters ending in one '=': 44 / 4 * 3 - 1 = 32. The characters themselves are not checked, so
// a non-zero count does not promise that the text decodes.
std::size_t GetFoliageInstanceCount(std::string_view Text)
{
	if (Text.empty() || Text.size() % 4 != 0)
	{
		return 0;
	}
	std::size_t Padding = 0;
	if (Text.ends_with("=="))
	{
		Padding = 2;
	}
	else if (Text.ends_with('='))
	{
		Padding = 1;
	}
	const std::size_t Bytes = Text.size() / 4 * 3 - Padding;
	return Bytes % FoliageInstanceBytes == 0 ? Bytes / FoliageInstanceBytes : 0;
}

std::uint64_t HashFoliageText(std::string_view Text)
{
	// 64-bit FNV-1a over the characters, with the length mixed in at the end.
	std::uint64_t Hash = 0xCBF29CE484222325ull;
	for (const char Character : Text)
	{
		// Without the cast a character above 127 would be sign-extended where char is signed, and
		// the hash would differ between platforms.
		Hash ^= static_cast<std::uint8_t>(Character);
		Hash *= 0x100000001B3ull;
	}
	return Hash ^ (static_cast<std::uint64_t>(Text.size()) * 0x9E3779B97F4A7C15ull);
}

FSharedFoliageInstances FFoliageInstanceCache::Acquire(const FFoliageComponent& Component)
{
	// The lock is held through the decoding too, so threads asking for the same new text decode it
	// once and the later ones wait.
	std::lock_guard Lock(CacheMutex);
	std::vector<FCacheEntry>& Bucket = Entries[Hash(Component.Instances)];
	// The hash only picks the bucket. The full text decides, so two texts with the same hash get
	// separate entries.
	auto Found = std::find_if(Bucket.begin(), Bucket.end(),
	                          [&Component](const FCacheEntry& Entry) { return Entry.Text == Component.Instances; });
	if (Found == Bucket.end())
	{
		// The insertion may move the bucket's storage, so the iterator is taken anew from its
		// result.
		Found = Bucket.insert(Bucket.end(), FCacheEntry{Component.Instances, nullptr, false});
	}
	Found->bUsed = true;
	if (!Found->Instances)
	{
		TResult<std::vector<FFoliageInstance>> Decoded = DecodeFoliageInstances(Component.Instances);
		if (!Decoded)
		{
			FLog::Write(ELogVerbosity::Warning, "Scene", fmt::format("{}; the foliage is not drawn", Decoded.Error));
		}
		// A failed decode stores a non-null list as well. The same bad text is therefore not
		// decoded or logged again while its entry lives.
		Found->Instances = std::make_shared<const std::vector<FFoliageInstance>>(std::move(Decoded.Value));
	}
	// The caller shares ownership, so its list outlives a Prune or Clear that removes the entry.
	return Found->Instances;
}

// An entry acquired before one Prune survives it with its mark cleared; if nobody acquires it
// again, the next Prune removes it. Users must therefore acquire their list again between two
// calls to keep it cached.
void FFoliageInstanceCache::Prune()
{
	std::lock_guard Lock(CacheMutex);
	for (auto Bucket = Entries.begin(); Bucket != Entries.end();)
	{
		std::erase_if(Bucket->second, [](const FCacheEntry& Entry) { return !Entry.bUsed; });
		for (FCacheEntry& Entry : Bucket->second)
		{
			Entry.bUsed = false;
		}
		// Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
		Bucket = Bucket->second.empty() ? Entries.erase(Bucket) : std::next(Bucket);
	}
}

void FFoliageInstanceCache::Clear()
{
	std::lock_guard Lock(CacheMutex);
	Entries.clear();
}

std::size_t FFoliageInstanceCache::GetEntryCount() const
{
	std::lock_guard Lock(CacheMutex);
	std::size_t Count = 0;
	for (const auto& Bucket : Entries)
	{
		Count += Bucket.second.size();
	}
	return Count;
}

FFoliageInstanceCache& GetFoliageCache()
{
	static FFoliageInstanceCache Cache;
	return Cache;
}

FSharedFoliageInstances AcquireFoliageInstances(const FFoliageComponent& Component)
{
	return GetFoliageCache().Acquire(Component);
}

void PruneFoliageCache()
{
	GetFoliageCache().Prune();
}

void ClearFoliageCache()
{
	GetFoliageCache().Clear();
}

// Gives the factor for a copy's size: 1 up to the fade range, then a smooth fall to 0 at the cull
// distance. With a cull distance of 100 and a range of 20, distance 80 gives 1 and distance 90
// gives T = 0.5 and a factor of 0.5. The comparisons are negated so that NaN takes the early exit:
// a NaN distance gives 0, a NaN cull distance gives 1.
float GetFoliageFadeScale(float Distance, float CullDistance, float FadeRange)
{
	if (!(std::isfinite(CullDistance) && CullDistance > 0.0f))
	{
		return 1.0f;
	}
	if (!(Distance < CullDistance))
	{
		return 0.0f;
	}
	if (!(std::isfinite(FadeRange) && FadeRange > 0.0f))
	{
		return 1.0f;
	}
	// A range longer than the cull distance is cut to it, so a copy right at the viewer still has
	// its full size.
	const float T = (CullDistance - Distance) / std::min(FadeRange, CullDistance);
	return T >= 1.0f ? 1.0f : T * T * (3.0f - 2.0f * T);
}

std::size_t CollectFoliageWorlds(const FFoliageComponent& Component, const std::vector<FFoliageInstance>& Instances,
                                 const glm::vec3* Viewer, std::vector<glm::mat4>& OutWorlds)
{
	OutWorlds.clear();
	// Without a viewer, or with a cull distance that is zero or not finite, no copy is left out
	// for its distance.
	const bool bCull = Viewer != nullptr && std::isfinite(Component.CullDistance) && Component.CullDistance > 0.0f;
	const float CullSquared = Component.CullDistance * Component.CullDistance;
	std::size_t LeftOut = 0;
	for (const FFoliageInstance& Instance : Instances)
	{
		float Fade = 1.0f;
		if (bCull)
		{
			const glm::vec3 Offset = Instance.Position - *Viewer;
			const float DistanceSquared = glm::dot(Offset, Offset);
			// Comparing squares spares the square root for copies that are out of range.
			if (DistanceSquared > CullSquared)
			{
				continue;
			}
			Fade = GetFoliageFadeScale(std::sqrt(DistanceSquared), Component.CullDistance, Component.FadeRange);
			// A copy shrunk below 2 percent is skipped before the limit is checked, so it neither
			// takes a place nor counts as left out.
			if (Fade < 0.02f)
			{
				continue;
			}
		}
		// The first copies in list order win the places. The loop goes on past the limit only to
		// count the rest.
		if (OutWorlds.size() >= FoliageMaxDrawnCopies)
		{
			++LeftOut;
			continue;
		}
		// The list may be shared through the cache, so the fade is applied to a local copy.
		FFoliageInstance Drawn = Instance;
		if (Fade < 1.0f)
		{
			Drawn.Scale *= Fade;
		}
		OutWorlds.push_back(GetFoliageInstanceMatrix(Drawn));
	}
	return LeftOut;
}

void FFoliageCapReports::Report(FEntity Entity, const FFoliageComponent& Component, std::size_t LeftOut)
{
	// The zero test comes first so that an entity within the limit is not recorded. After the
	// first report an entity stays silent until Forget is called for it.
	if (LeftOut == 0 || !Reported.insert(EntityToHandle(Entity)).second)
	{
		return;
	}
	FLog::Write(ELogVerbosity::Warning, "Scene",
	            fmt::format("Entity {} draws only {} copies of its foliage '{}'; {} more are not drawn", Entity.Id,
	                        FoliageMaxDrawnCopies, Component.Mesh, LeftOut));
}

void FFoliageCapReports::Forget(FEntity Entity)
{
	Reported.erase(EntityToHandle(Entity));
}

// Hashes the bits of x and z, so a copy keeps its variant from frame to frame without storing it,
// and a change of height alone does not alter it. The result is from 0 to Count - 1.
std::uint32_t GetFoliageAnimationVariant(const glm::vec3& Position, std::int32_t Variants)
{
	const std::uint32_t Count = static_cast<std::uint32_t>(std::clamp(Variants, 1, 8));
	const std::uint32_t X = std::bit_cast<std::uint32_t>(Position.x);
	const std::uint32_t Z = std::bit_cast<std::uint32_t>(Position.z);
	std::uint32_t H = (X * 0x9E3779B1u) ^ ((Z + 0x7F4A7C15u) * 0x85EBCA6Bu);
	H ^= H >> 15;
	H *= 0x2C1B3C6Du;
	H ^= H >> 13;
	return H % Count;
}

float GetFoliageAnimationTime(double Time, float Speed, float ClipLength, std::uint32_t Variant, std::int32_t Variants)
{
	if (!(std::isfinite(ClipLength) && ClipLength > 0.0f))
	{
		return 0.0f;
	}
	const double Count = std::clamp(Variants, 1, 8);
	const double Length = static_cast<double>(ClipLength);
	// Variants start evenly spread over the clip: with 2 seconds and 4 variants, variant 3 is 1.5
	// seconds ahead, so time 10 at speed 1 gives 11.5 mod 2 = 1.5. The sum stays in double because
	// a float loses fine steps as Time grows. A negative speed counts as 0.
	return static_cast<float>(
	    std::fmod(Time * std::max(static_cast<double>(Speed), 0.0) + Variant * Length / Count, Length));
}

std::uint32_t GetFoliageWindLevel(float Strength)
{
	if (!(Strength > 0.0f))
	{
		return 0;
	}
	// One level is 0.2 of strength, so 51, the upper limit in SanitizeFoliage, is level 255. A
	// strength below 0.1 rounds to level 0.
	return RoundToCode(static_cast<double>(Strength) / 0.2, 0);
}

// Codes the height in steps of 0.1, from 1 to 255, so heights above 25.5 share the last code. 0 is
// never returned, since GetFoliageWindSway divides by the coded height.
std::uint32_t GetFoliageWindHeightCode(float Height)
{
	if (!(Height > 0.0f))
	{
		return 1;
	}
	return RoundToCode(static_cast<double>(Height) / 0.1, 1);
}

float GetFoliageWindSway(std::uint32_t WindLevel, std::uint32_t HeightCode, float HeightAboveFoot, float FootX,
                         float FootZ, float Time)
{
	const float Reference = static_cast<float>(std::clamp(HeightCode, 1u, 255u)) * 0.1f;
	const float S = std::max(HeightAboveFoot, 0.0f) / Reference;
	// The sway grows with the square of the height and stops growing at twice the reference
	// height. At or below the foot it is 0, which keeps the foot in place.
	const float Weight = std::min(S * S, 4.0f);
	// The position of the foot shifts the phase, so neighbouring copies do not swing in step.
	const float Angle = 2.0f * Time + 0.37f * FootX + 0.53f * FootZ;
	const float Swing = 0.7f * std::sin(Angle) + 0.3f * std::sin(2.3f * Angle + 1.7f);
	// Swing stays within -1 and 1. Level 10 with height code 50 (a reference of 5) moves a point 5
	// above the foot by at most 10 * 0.002 * 5 = 0.1.
	return static_cast<float>(WindLevel) * 0.002f * Reference * Weight * Swing;
}

float PackDrawFlags(std::uint32_t Probe, std::uint32_t WindLevel, std::uint32_t HeightCode)
{
	// One byte for each value: 3, 10 and 50 pack to 3 + 2560 + 3276800 = 3279363. The largest
	// result is 2^24 - 1, which a float still holds exactly; a value above 255 would spill into
	// its neighbour, hence the limits.
	const std::uint32_t Packed =
	    std::min(Probe, 255u) + std::min(WindLevel, 255u) * 256u + std::min(HeightCode, 255u) * 65536u;
	return static_cast<float>(Packed);
}
