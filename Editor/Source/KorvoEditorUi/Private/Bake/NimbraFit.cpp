/*
 * Sizes light volumes and reflection probes to the models in the scene. The bounds come from a
 * temporary bake scene, so they cover the same triangles that a bake would see.
 * FitNimbraVolumeToScene adjusts one existing volume, while AddAutomaticNimbraEntities spawns
 * whichever kind is absent and sizes it the same way.
 */
#include "KorvoEditorUi/Bake/NimbraFit.h"

#include "KorvoEditorUi/Bake/NimbraScene.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/PaletteSpawn.h"

#include "KorvoCore/Components.h"

#include <algorithm>
#include <cmath>

// Returns false and leaves Min and Max alone when the scene has no triangles. Otherwise the box is
// one unit larger on every side, which also gives a flat scene some depth.
bool GetBakeBounds(FRegistry& Registry, const std::filesystem::path& ContentDir, glm::vec3& Min, glm::vec3& Max)
{
	FNimbraScene Scene;
	AddRegistryToNimbraScene(Registry, ContentDir, Scene);
	Scene.Build();
	glm::vec3 SceneMin;
	glm::vec3 SceneMax;
	if (!Scene.GetBounds(SceneMin, SceneMax))
	{
		return false;
	}
	Min = SceneMin - glm::vec3(1.0f);
	Max = SceneMax + glm::vec3(1.0f);
	return true;
}

FStatus FitVolume(FEditorSession& Session, FEntity Volume, const glm::vec3& Min, const glm::vec3& Max)
{
	const glm::vec3 Size = Max - Min;
	const float BoxVolume = Size.x * Size.y * Size.z;
	// Aims at about 8192 cells, with spacing kept between 1 and 64. A box of 64 by 64 by 128 holds
	// 524288 units; divided by 8192 that is 64, whose cube root gives a spacing of 4.
	const float Spacing = BoxVolume < 1.0f ? 1.0f : std::clamp(std::cbrt(BoxVolume / 8192.0f), 1.0f, 64.0f);
	FEditGroupScope Group(Session);
	FStatus Status = Session.SetField(Volume, "Transform", "Position", (Min + Max) * 0.5f, false);
	if (Status)
	{
		Status = Session.SetField(Volume, "NimbraVolume", "Size", Size, false);
	}
	if (Status)
	{
		Status = Session.SetField(Volume, "NimbraVolume", "Spacing", Spacing, false);
	}
	return Status;
}

FStatus FitNimbraVolumeToScene(FEditorSession& Session, const std::filesystem::path& ContentDir, FEntity Volume)
{
	if (!Session.Registry.IsAlive(Volume) || !Session.Registry.Has<FNimbraVolumeComponent>(Volume))
	{
		return FStatus::Failure("Select a Nimbra Volume to fit");
	}
	glm::vec3 Min(0.0f);
	glm::vec3 Max(0.0f);
	if (!GetBakeBounds(Session.Registry, ContentDir, Min, Max))
	{
		return FStatus::Failure("The scene has no models to fit the volume to");
	}
	return FitVolume(Session, Volume, Min, Max);
}

// Returns how many entities were added and kept, from 0 to 2.
int AddAutomaticNimbraEntities(FEditorSession& Session, const std::filesystem::path& ContentDir)
{
	FRegistry& Registry = Session.Registry;
	bool bHasVolume = false;
	bool bHasProbe = false;
	// Disabled entities count too, so a volume that was switched off is not joined by a new one.
	Registry.Each<FNimbraVolumeComponent>([&bHasVolume](FEntity, FNimbraVolumeComponent&) { bHasVolume = true; });
	Registry.Each<FReflectionProbeComponent>([&bHasProbe](FEntity, FReflectionProbeComponent&) { bHasProbe = true; });
	if (bHasVolume && bHasProbe)
	{
		return 0;
	}
	glm::vec3 Min(0.0f);
	glm::vec3 Max(0.0f);
	if (!GetBakeBounds(Registry, ContentDir, Min, Max))
	{
		return 0;
	}
	FEditGroupScope Group(Session);
	const glm::vec3 Centre = (Min + Max) * 0.5f;
	int Count = 0;
	// A spawned entity left unfitted would bake the wrong box, so it goes again.
	const auto Discard = [&Session](FEntity Entity)
	{
		Session.DestroyEntity(Entity);
	};
	if (!bHasVolume)
	{
		const TResult<FEntity> Spawned = SpawnPaletteItem(Session, "nimbra_volume", Centre);
		if (Spawned)
		{
			if (FitVolume(Session, Spawned.Value, Min, Max))
			{
				++Count;
			}
			else
			{
				Discard(Spawned.Value);
			}
		}
	}
	if (!bHasProbe)
	{
		const TResult<FEntity> Spawned = SpawnPaletteItem(Session, "reflection_probe", Centre);
		if (Spawned)
		{
			// The probe was spawned at the centre of the bounds, so only its size is left to set.
			if (Session.SetField(Spawned.Value, "ReflectionProbe", "Size", Max - Min, false))
			{
				++Count;
			}
			else
			{
				Discard(Spawned.Value);
			}
		}
	}
	return Count;
}
