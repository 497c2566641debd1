/*
 * Turns probe settings into world-space boxes and picks the box that applies to a position.
 */
#include "KorvoRHI/ReflectionProbes.h"

#include <algorithm>
#include <cmath>

FReflectionEntry MakeReflectionEntry(const FReflectionProbeSource& Source)
{
	FReflectionEntry Entry;
	Entry.Center = Source.Center;
	Entry.Min = Source.Center - Source.HalfSize;
	Entry.Max = Source.Center + Source.HalfSize;
	Entry.Intensity = std::isfinite(Source.Intensity) ? std::max(Source.Intensity, 0.0f) : 1.0f;
	return Entry;
}

float FindReflectionProbeIndex(std::span<const FReflectionEntry> Entries, const glm::vec3& Position)
{
	// Zero means no probe, so results are one-based: a hit on entry 2 returns 3. Of several boxes
	// around the point the smallest wins, and on equal volumes the earlier one.
	float Best = 0.0f;
	float BestVolume = 0.0f;
	for (std::size_t Index = 0; Index < Entries.size(); ++Index)
	{
		const FReflectionEntry& Entry = Entries[Index];
		const bool bInside =
		    glm::all(glm::lessThanEqual(Entry.Min, Position)) && glm::all(glm::lessThanEqual(Position, Entry.Max));
		if (!bInside)
		{
			continue;
		}
		const glm::vec3 Extent = Entry.Max - Entry.Min;
		const float Volume = Extent.x * Extent.y * Extent.z;
		if (Best == 0.0f || Volume < BestVolume)
		{
			Best = static_cast<float>(Index + 1);
			BestVolume = Volume;
		}
	}
	return Best;
}

bool IsUsableReflectionFaceSize(std::uint32_t FaceSize)
{
	// A power of two shares no bits with the number below it: 8 & 7 is 0, but 6 & 5 is 4.
	return FaceSize >= 4 && (FaceSize & (FaceSize - 1)) == 0;
}
