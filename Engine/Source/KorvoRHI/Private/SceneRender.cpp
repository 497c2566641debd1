/*
 * Walks the scene registry and turns it into the flat list of instances the renderer draws.
 * CollectModelInstances drives it: it releases unused generated models, hands sea, fog, lights and
 * probes to the renderer, then collects models and after them foliage. Foliage instances share a
 * few evaluated poses per component, and those without a pose sway in the wind instead. The
 * remaining functions gather probe sources and forward animation queries to the renderer's
 * animation library.
 */
#include "KorvoRHI/SceneRender.h"

#include "ModelRendererImpl.h"

#include "KorvoAssets/AnimationCollection.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Fog.h"
#include "KorvoCore/Foliage.h"
#include "KorvoCore/GeneratedModels.h"
#include "KorvoCore/Lighting.h"
#include "KorvoCore/Sea.h"
#include "KorvoCore/Systems.h"
#include "KorvoCore/Terrain.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <unordered_set>

namespace
{
// The foliage animation clock counts from program start, so every viewport sees the same sway.
const std::chrono::steady_clock::time_point AnimationStart = std::chrono::steady_clock::now();

constexpr std::size_t FoliageVariantSlots = 8;
// Counted per foliage component, since the counter starts again for each one; instances past it
// fall back to wind.
constexpr std::uint32_t MaxAnimatedFoliage = 1000;

// One animation pose shared by all instances of a variant within a single foliage component. It
// lives only for that component's collection, so it is evaluated afresh each time.
struct FVariantPose
{
	std::vector<glm::mat4> NodeMatrices;
	std::shared_ptr<const std::vector<glm::mat4>> SharedNodeMatrices;
	std::vector<std::vector<glm::mat4>> SkinMatrices;
	bool bEvaluated = false;
	bool bPosed = false;
	bool bSkinHandedOut = false;
};

void CollectModelEntity(FRegistry& Registry, FModelRenderer::FImpl& Renderer, FEntity Entity,
                        const FTransformComponent& Transform, const FModelComponent& Model,
                        std::unordered_set<std::uint64_t>& TerrainKeys, std::vector<FModelInstance>& Out)
{
	if (!Model.bVisible)
	{
		return;
	}
	const std::uint32_t Index = Renderer.ResolveModel(Model.Asset);
	if (Index == InvalidModelIndex)
	{
		return;
	}
	FModelInstance Instance;
	Instance.ModelIndex = Index;
	Instance.World = Transform.GetMatrix();
	Instance.Tint = Model.Tint;
	if (const FAnimationComponent* Animation = Registry.TryGet<FAnimationComponent>(Entity);
	    Animation != nullptr && (!Animation->Clip.empty() || !Animation->BlendSpace.empty()))
	{
		// The fade describes the clip or blend space being left; it is passed on only while its
		// weight is above zero.
		FClipFade Fade;
		Fade.Clip = Animation->FadeClip;
		Fade.Time = Animation->FadeTime;
		Fade.Loop = Animation->bFadeLoop;
		Fade.Weight = GetAnimationFadeWeight(*Animation);
		Fade.Blend = {Animation->FadeBlendSpace, glm::vec2(Animation->FadeBlendX, Animation->FadeBlendY)};
		const FBlendInput Blend{Animation->BlendSpace, GetAnimationBlendPoint(*Animation)};
		// A clip or blend space the model does not have leaves it in its rest pose, as no clip does.
		if (Renderer.PoseModel(Index, Animation->Clip, Animation->Time, Animation->bLoop, Instance.ItemMatrices,
		                       &Instance.SkinMatrices, Fade.Weight > 0.0f ? &Fade : nullptr, &Blend) ||
		    Renderer.PoseRestModel(Index, Instance.ItemMatrices, Instance.SkinMatrices))
		{
			// Adding one keeps handle 0 from giving key 0.
			Instance.EntityKey = EntityToHandle(Entity) + 1;
		}
	}
	else if (Renderer.PoseRestModel(Index, Instance.ItemMatrices, Instance.SkinMatrices))
	{
		Instance.EntityKey = EntityToHandle(Entity) + 1;
	}
	if (!Model.Material.empty())
	{
		Instance.MaterialOverride = Renderer.ResolveMaterial(Model.Material);
		Instance.MaterialBindingsOverride = Renderer.GetMaterialTextures(Model.Material);
	}
	if (const FTerrainComponent* Terrain = Registry.TryGet<FTerrainComponent>(Entity); Terrain != nullptr)
	{
		const std::uint64_t Key = EntityToHandle(Entity) + 1;
		// Hidden terrain, or terrain whose model does not resolve, returned earlier, so its key is
		// missing from the set later passed to ReleaseUnusedTerrainTextures.
		TerrainKeys.insert(Key);
		if (FGpuBindingSet* Textures = Renderer.GetTerrainTextures(Key, *Terrain); Textures != nullptr)
		{
			// Comes after the material override on purpose: terrain textures replace the bindings
			// set there.
			Instance.MaterialBindingsOverride = Textures;
			Instance.bTerrain = true;
			Instance.TerrainLayerScales = GetTerrainTileScale(*Terrain);
			// Maps a distance across the terrain to a 0 to 1 range: with a size of 200 the scale
			// is 0.005. The sanitized copy is used for the division.
			Instance.TerrainWeightScale = 1.0f / SanitizeTerrain(*Terrain).Size;
		}
	}
	Out.push_back(std::move(Instance));
}

void CollectFoliageEntity(FModelRenderer::FImpl& Renderer, FEntity Entity, const FFoliageComponent& Component,
                          const glm::vec3* Viewer, double Clock, std::vector<glm::mat4>& Worlds,
                          std::vector<FModelInstance>& Out)
{
	if (!Component.bVisible)
	{
		return;
	}
	const std::uint32_t Index = Renderer.ResolveModel(Component.Mesh);
	if (Index == InvalidModelIndex)
	{
		return;
	}
	const FSharedFoliageInstances Instances = AcquireFoliageInstances(Component);
	const std::size_t LeftOut = CollectFoliageWorlds(Component, *Instances, Viewer, Worlds);
	Renderer.FoliageCapReports.Report(Entity, Component, LeftOut);
	if (Worlds.empty())
	{
		return;
	}
	const FFoliageComponent Foliage = SanitizeFoliage(Component);
	std::string ClipName;
	float ClipDuration = 0.0f;
	bool bClip = false;
	if (Foliage.bAnimate)
	{
		for (const FModelRenderer::FClipInfo& Clip : Renderer.GetModelClips(Index))
		{
			// An empty clip name takes the model's first clip. A name that matches nothing leaves
			// bClip false, and the foliage only sways.
			if (Foliage.Clip.empty() || Clip.Name == Foliage.Clip)
			{
				ClipName = Clip.Name;
				ClipDuration = Clip.Duration;
				bClip = true;
				break;
			}
		}
	}
	// A clip of zero length has no time to loop over, so it counts as no animation.
	const bool bAnimation = bClip && ClipDuration > 0.0f;
	const std::uint32_t WindLevel = GetFoliageWindLevel(Foliage.WindStrength);
	glm::vec3 BoundsMin{0.0f};
	glm::vec3 BoundsMax{0.0f};
	const float HeightExtent = Renderer.GetModelBounds(Index, BoundsMin, BoundsMax) ? BoundsMax.y - BoundsMin.y : 0.0f;

	std::array<FVariantPose, FoliageVariantSlots> Slots;
	std::uint32_t AnimatedCount = 0;
	// Builds a key from the low 48 bits of the handle, moved up by four to leave room for the
	// variant. Handle 5 with variant 3 gives 0x53, and bit 63 is then set to keep it apart from
	// the handle-plus-one keys of ordinary models.
	const std::uint64_t HandleBits = (EntityToHandle(Entity) & 0xFFFFFFFFFFFFull) << 4;
	for (const glm::mat4& World : Worlds)
	{
		FModelInstance Instance;
		Instance.ModelIndex = Index;
		Instance.World = World;
		Instance.bCutout = true;
		const glm::vec3 Position(World[3]);
		// A distance of zero or less means no limit, and without a viewer there is nothing to
		// measure from, so both count as in range.
		const bool bInRange = Foliage.AnimationDistance <= 0.0f || Viewer == nullptr ||
		                      glm::distance(Position, *Viewer) <= Foliage.AnimationDistance;
		if (bAnimation && AnimatedCount < MaxAnimatedFoliage && bInRange)
		{
			const std::uint32_t Variant = GetFoliageAnimationVariant(Position, Foliage.AnimationVariants);
			// The modulo keeps the index inside the slot array whatever variant comes back.
			FVariantPose& Slot = Slots[Variant % FoliageVariantSlots];
			if (!Slot.bEvaluated)
			{
				// Set before posing, so a pose that fails is not tried again for every further
				// instance.
				Slot.bEvaluated = true;
				const float Time = GetFoliageAnimationTime(Clock, Foliage.AnimationSpeed, ClipDuration, Variant,
				                                           Foliage.AnimationVariants);
				Slot.bPosed = Renderer.PoseModel(Index, ClipName, Time, true, Slot.NodeMatrices, &Slot.SkinMatrices,
				                                 nullptr, nullptr);
				if (Slot.bPosed)
				{
					// Copied once into shared storage; the instances then hold a pointer to it
					// instead of a matrix list each.
					Slot.SharedNodeMatrices = std::make_shared<const std::vector<glm::mat4>>(Slot.NodeMatrices);
				}
			}
			if (Slot.bPosed)
			{
				Instance.SharedItemMatrices = Slot.SharedNodeMatrices;
				if (!Slot.SkinMatrices.empty())
				{
					Instance.EntityKey = (1ull << 63) | HandleBits | Variant;
					// Only the first instance of a slot carries the skin matrices. The others have
					// the same key and no matrices, so that first instance must stay in the list.
					if (!Slot.bSkinHandedOut)
					{
						Slot.bSkinHandedOut = true;
						Instance.SkinMatrices = Slot.SkinMatrices;
					}
				}
				++AnimatedCount;
			}
		}
		// Reached by instances that are out of range, over the cap, or have no usable clip or
		// pose.
		if (Instance.SharedItemMatrices == nullptr)
		{
			Instance.WindLevel = WindLevel;
			// The length of the world Y axis is the vertical scale: a mesh 2 units high scaled by
			// 1.5 counts as 3.
			Instance.WindReferenceHeight = GetFoliageWindHeightCode(HeightExtent * glm::length(glm::vec3(World[1])));
		}
		Out.push_back(std::move(Instance));
	}
}

} // namespace

std::vector<FNimbraVolumeSource> FindNimbraVolumes(FRegistry& Registry)
{
	std::vector<FNimbraVolumeSource> Sources;
	Registry.Each<FNimbraVolumeComponent>(
	    [&](FEntity, const FNimbraVolumeComponent& Volume)
	    {
		    if (Volume.bEnabled && !Volume.Bake.empty())
		    {
			    Sources.push_back({Volume.Bake, Volume.Intensity});
		    }
	    });
	return Sources;
}

std::vector<FReflectionProbeSource> FindReflectionProbes(FRegistry& Registry)
{
	std::vector<FReflectionProbeSource> Sources;
	Registry.Each<FTransformComponent, FReflectionProbeComponent>(
	    [&](FEntity, const FTransformComponent& Transform, const FReflectionProbeComponent& Probe)
	    {
		    if (Probe.bEnabled && !Probe.Bake.empty() && Sources.size() < MaxReflectionProbes)
		    {
			    // Size is the full box, and the source wants half of it. Negative sides are
			    // clamped first, so a size of (4, 2, -1) gives (2, 1, 0).
			    Sources.push_back(
			        {Transform.Position, glm::max(Probe.Size, glm::vec3(0.0f)) * 0.5f, Probe.Intensity, Probe.Bake});
		    }
	    });
	return Sources;
}

// Runs on every collection, which is affordable for the two probe setters because they reload
// files only when identities change.
void SetSceneViewInputs(FRegistry& Registry, FModelRenderer& Renderer)
{
	Renderer.SetSea(FindSea(Registry));
	Renderer.SetFog(FindFog(Registry));
	Renderer.SetLocalLights(FindLocalLights(Registry));
	Renderer.SetNimbraVolumes(FindNimbraVolumes(Registry));
	Renderer.SetReflectionProbes(FindReflectionProbes(Registry));
}

void CollectModelInstances(FRegistry& Registry, FModelRenderer& Owner, std::vector<FModelInstance>& Out,
                           const glm::vec3* Viewer)
{
	FModelRenderer::FImpl& Renderer = Owner.GetInternals();
	FScopedMilliseconds Timer(Renderer.AccessCpuTimings().CollectMilliseconds);
	Out.clear();
	PruneFoliageCache();
	Renderer.ReleaseUnusedGeneratedModels(CollectGeneratedAssets(Registry));
	SetSceneViewInputs(Registry, Owner);

	std::unordered_set<std::uint64_t> TerrainKeys;
	Registry.Each<FTransformComponent, FModelComponent>(
	    [&](FEntity Entity, const FTransformComponent& Transform, const FModelComponent& Model)
	    { CollectModelEntity(Registry, Renderer, Entity, Transform, Model, TerrainKeys, Out); });
	// Must follow the model walk, which fills TerrainKeys; any earlier the set would be empty.
	Renderer.ReleaseUnusedTerrainTextures(TerrainKeys);

	// Read once, so all foliage in this collection is posed for the same moment.
	const double Clock = std::chrono::duration<double>(std::chrono::steady_clock::now() - AnimationStart).count();
	std::vector<glm::mat4> Worlds;
	Registry.Each<FFoliageComponent>([&](FEntity Entity, const FFoliageComponent& Foliage)
	                                 { CollectFoliageEntity(Renderer, Entity, Foliage, Viewer, Clock, Worlds, Out); });
}

void CollectAnimationCurves(FRegistry& Registry, FModelRenderer& Renderer)
{
	// Passing the library selects a different overload, so this is not a recursive call; the same
	// holds for the events below.
	CollectAnimationCurves(Registry, Renderer.GetAnimationLibrary());
}

void CollectAnimationEvents(FRegistry& Registry, FModelRenderer& Renderer, std::vector<FAnimationEvent>& Out)
{
	CollectAnimationEvents(Registry, Renderer.GetAnimationLibrary(), Out);
}
