/*
 * Builds scenes whose saved form is far larger than their loaded text, and counts field reads made
 * on them. Register the component before loading a scene or wrapping its getters.
 */
#include "WideScene.h"

#include "KorvoCore/Registry.h"
#include "KorvoCore/SceneFile.h"

#include <gtest/gtest.h>

namespace
{
struct FWideComponent
{
	float North = 0.0f;
	float East = 0.0f;
	float South = 0.0f;
	float West = 0.0f;
};

std::size_t MeasureSavedWideScene(std::size_t Count)
{
	FTypeRegistry Types;
	RegisterWideComponent(Types);
	FRegistry Registry;
	EXPECT_TRUE(LoadSceneFromString(Registry, Types, WriteCompactWideScene(Count)));
	return SaveSceneToString(Registry, Types).Value.size();
}
} // namespace

void RegisterWideComponent(FTypeRegistry& Types)
{
	// The thousand-letter field names give the component its bulk, while its data is just four
	// floats.
	Types.Register<FWideComponent>("Wide")
	    .Field(std::string(1000, 'n'), &FWideComponent::North)
	    .Field(std::string(1000, 'e'), &FWideComponent::East)
	    .Field(std::string(1000, 's'), &FWideComponent::South)
	    .Field(std::string(1000, 'w'), &FWideComponent::West);
}

void CountWideReads(FTypeRegistry& Types, std::function<bool()> IsCounted, std::atomic<std::uint64_t>& Reads)
{
	for (const std::unique_ptr<FComponentInfo>& Info : Types.GetAll())
	{
		if (Info->Name != "Wide")
		{
			continue;
		}
		for (FFieldInfo& Field : Info->Fields)
		{
			// Wraps the getter already there, so a second call adds a second counter instead of
			// replacing the first. Reads is held by reference and must outlive these getters.
			Field.Get = [Read = std::move(Field.Get), IsCounted, &Reads](const void* Component)
			{
				if (IsCounted())
				{
					Reads.fetch_add(1, std::memory_order_relaxed);
				}
				return Read(Component);
			};
		}
	}
}

void CountWideReadsOn(FTypeRegistry& Types, std::thread::id Thread, std::atomic<std::uint64_t>& Reads)
{
	CountWideReads(
	    Types, [Thread] { return std::this_thread::get_id() == Thread; }, Reads);
}

std::string WriteCompactWideScene(std::size_t Count)
{
	std::string Text = "{\"format\":\"korvo-scene\",\"version\":1,\"entities\":[";
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		Text += Index == 0 ? "{\"components\":{\"Wide\":{}}}" : ",{\"components\":{\"Wide\":{}}}";
	}
	return Text + "]}";
}

FOversizeWideScene FindOversizeWideScene()
{
	const std::size_t One = MeasureSavedWideScene(1);
	FOversizeWideScene Scene;
	// The difference of two sizes cancels the part of the file that does not grow with the
	// entities.
	Scene.PerEntity = MeasureSavedWideScene(2) - One;
	// The smallest count over the limit, if every further entity adds the same size. With a limit
	// of 50000, One 5000 and PerEntity 4500, 11 entities fill exactly 50000, so the result is 12,
	// at 54500 bytes.
	Scene.Count = (MaxSceneFileBytes - One) / Scene.PerEntity + 2;
	Scene.SavedBytes = One + (Scene.Count - 1) * Scene.PerEntity;
	return Scene;
}
