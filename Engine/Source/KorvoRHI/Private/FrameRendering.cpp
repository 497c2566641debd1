/*
 * Draws one frame of a view into its target. Render consumes the pending inputs, prepares
 * resources, culls the instances for camera and light, and uploads the constants. It then batches
 * the draws of all passes into the shared DrawRecords, which UploadDrawRecords sends to the GPU,
 * before recording shadows, occlusion, the lit scene and tone mapping and submitting the command
 * list. Batches refer to records by index, so DrawRecords must not change between batching and
 * upload. The view carries a copy of the lit image and its matrix over to the next frame.
 */
#include "ModelRendererImpl.h"

#include "DrawBatches.h"
#include "RenderView.h"

#include "KorvoCore/Assert.h"
#include "KorvoCore/DrawOrder.h"
#include "KorvoCore/Foliage.h"
#include "KorvoCore/Frustum.h"
#include "KorvoCore/Log.h"
#include "KorvoRHI/RendererBlocks.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Floats, because the mode travels in the z component of FDraw::Surface beside the material
// values.
constexpr float SurfaceModeOpaque = 0.0f;
constexpr float SurfaceModeCutout = 1.0f;
constexpr float SurfaceModeBlended = 2.0f;
constexpr float SurfaceModeTerrain = 3.0f;
constexpr std::uint8_t WireframeView = 3;
// A 256 by 256 grid of two triangles per cell, made from the vertex index.
constexpr std::uint32_t OceanVertexCount = 256 * 256 * 6;

// The pointers refer to the caller's instance span and to Models, so an entry is valid only while
// neither of them changes.
struct FBlendedDraw
{
	const FModelInstance* Instance = nullptr;
	const FGpuModel* Model = nullptr;
	std::size_t ItemIndex = 0;
};

// Grows the world box on each side by a quarter of its longest edge, so geometry reaching that far
// past the model's bounds still counts as visible: a 4x2x1 box becomes 6x4x3. An invalid box is
// returned as it is, and Render then leaves the instance uncullable.
FBox GetCullingBox(const FGpuModel& Model, const FModelInstance& Instance)
{
	FBox Box = TransformBox(Model.Bounds, Instance.World);
	if (Box.IsValid())
	{
		const glm::vec3 Size = Box.Max - Box.Min;
		const float Grow = 0.25f * std::max({Size.x, Size.y, Size.z});
		Box.Min -= glm::vec3(Grow);
		Box.Max += glm::vec3(Grow);
	}
	return Box;
}

const FGpuPrimitive& GetPrimitive(const FGpuModel& Model, std::size_t ItemIndex)
{
	const FModelDrawItem& Item = Model.DrawItems[ItemIndex];
	return Model.Primitives[std::size_t(Item.MeshIndex)][std::size_t(Item.PrimitiveIndex)];
}

// The cutout conversion comes last, so it applies to an override as well as to the primitive's own
// material.
FMaterialParams GetDrawMaterial(const FModelInstance& Instance, const FGpuPrimitive& Primitive)
{
	const FMaterialParams Material = Instance.MaterialOverride.value_or(Primitive.Material);
	return Instance.bCutout ? MakeCutoutMaterial(Material) : Material;
}

FGpuViewport MakeViewport(std::uint32_t Width, std::uint32_t Height)
{
	return FGpuViewport::FromSize(static_cast<float>(Width), static_cast<float>(Height));
}

// The instance's own material bindings, else those of the primitive's material, else the default ones.
FGpuBindingSet* GetMaterialBindings(const FModelInstance& Instance, const FGpuModel& Model,
                                    const FGpuPrimitive& Primitive, FGpuBindingSet* DefaultBindings)
{
	if (Instance.MaterialBindingsOverride != nullptr)
	{
		return Instance.MaterialBindingsOverride;
	}
	return Primitive.MaterialIndex >= 0 ? Model.MaterialBindings[std::size_t(Primitive.MaterialIndex)].get()
	                                    : DefaultBindings;
}

// Calls Visit(Instance, Model, Item) for every draw item of the instances marked visible whose model exists.
template <typename FVisit>
void ForEachVisibleItem(std::span<const FModelInstance> Instances, const std::vector<FGpuModel>& Models,
                        const std::vector<std::uint8_t>& Visible, FVisit&& Visit)
{
	for (std::size_t Index = 0; Index < Instances.size(); ++Index)
	{
		const FModelInstance& Instance = Instances[Index];
		if (Instance.ModelIndex >= Models.size() || Visible[Index] == 0)
		{
			continue;
		}
		const FGpuModel& Model = Models[Instance.ModelIndex];
		for (std::size_t Item = 0; Item < Model.DrawItems.size(); ++Item)
		{
			Visit(Instance, Model, Item);
		}
	}
}

// State of a pass that draws without vertex or index buffers (full-screen triangles, the generated sea).
FGpuGraphicsState MakeBufferlessState(FGpuGraphicsPipeline* Pipeline, FGpuFramebuffer* Framebuffer,
                                      std::vector<FGpuBindingSet*> Bindings, const FGpuViewport& Viewport)
{
	FGpuGraphicsState State;
	State.Pipeline = Pipeline;
	State.Framebuffer = Framebuffer;
	State.Bindings = std::move(Bindings);
	State.Viewport = Viewport;
	return State;
}
} // namespace

float FModelRenderer::FImpl::GetShaderTime() const
{
	// The wrap is done in double before narrowing. Below 86400 a float still resolves 1/128 of a
	// second, while an ever-growing value would get coarser; the price is a jump back to zero once
	// a day.
	const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - StartTime).count();
	return static_cast<float>(std::fmod(Seconds, 86400.0));
}

void FModelRenderer::FImpl::UploadFrameConstants(const FFrameTarget& Target, const FCamera& Camera,
                                                 const FFrameInputs& Inputs, const FMainLight& Light,
                                                 const FEnvironmentSettings& Environment,
                                                 const FRenderSettings& Settings, const FDirectionalShadow& Shadow,
                                                 bool bOcclusion)
{
	const float Aspect = static_cast<float>(Target.Width) / static_cast<float>(Target.Height);
	const glm::mat4 Projection = Camera.GetProjectionMatrix(Aspect);
	FFrame Frame;
	Frame.ViewProjection = Projection * Camera.GetViewMatrix();
	Frame.InverseViewProjection = glm::inverse(Frame.ViewProjection);
	Frame.LightViewProjection = Shadow.ViewProjection;
	Frame.CameraPosition = glm::vec4(Camera.Position, 1.0f);
	Frame.LightDirection = glm::vec4(Light.Direction, 0.0f);
	Frame.LightRadiance = glm::vec4(Light.Radiance, 0.0f);
	// The last two components are switches held as 1 or 0: whether this frame has a valid shadow,
	// and whether it computes ambient occlusion.
	Frame.EnvParams = glm::vec4(std::max(Environment.Intensity, 0.0f), CurrentEnvironment.MaxSpecularLevel,
	                            Shadow.bValid ? 1.0f : 0.0f, bOcclusion ? 1.0f : 0.0f);
	Frame.ShadowParams =
	    glm::vec4(1.0f / static_cast<float>(ShadowMapSize), 2.0f * Shadow.TexelSize, Light.ShadowSoftness, 0.0f);
	// glm indexes the column first, so [3][2] is the z row of the fourth column.
	Frame.ProjParams = glm::vec4(Projection[0][0], Projection[1][1], Projection[2][2], Projection[3][2]);
	Frame.ScreenParams = glm::vec4(1.0f / static_cast<float>(Target.Width), 1.0f / static_cast<float>(Target.Height),
	                               Settings.AmbientOcclusionRadius, Settings.AmbientOcclusionStrength);
	Frame.CloudParams = glm::vec4(GetShaderTime(), Environment.bClouds ? Environment.CloudCoverage : 0.0f,
	                              Environment.CloudDensity, Environment.CloudSpeed);
	const float WindAngle = glm::radians(Environment.CloudDirection);
	Frame.CloudWind = glm::vec4(std::cos(WindAngle), std::sin(WindAngle),
	                            CurrentEnvironment.Name == "builtin:sky" ? 1.0f : 0.0f, 0.0f);
	// Lights beyond the capacity are dropped in list order. Each light takes three consecutive
	// vectors, so light 2 fills entries 6, 7 and 8.
	const std::size_t LightCount = std::min(Inputs.LocalLights.size(), FrameLocalLightCapacity);
	Frame.LocalLightCount = glm::vec4(static_cast<float>(LightCount), 0.0f, 0.0f, 0.0f);
	for (std::size_t Index = 0; Index < LightCount; ++Index)
	{
		const FLocalLight& Local = Inputs.LocalLights[Index];
		Frame.LocalLights[3 * Index] = glm::vec4(Local.Position, Local.Range);
		Frame.LocalLights[3 * Index + 1] = glm::vec4(Local.Radiance, Local.CosOuter);
		Frame.LocalLights[3 * Index + 2] = glm::vec4(Local.Direction, Local.bSpot ? Local.SpotScale : 0.0f);
	}
	// The probes hang on the Nimbra switch as well as on this frame's request for them; turning
	// Nimbra off also stops their data from being written.
	if (Settings.Nimbra.bEnabled && Inputs.bReflectionProbes)
	{
		const std::size_t ProbeCount = std::min(ReflectionEntries.size(), FrameReflectionProbeCapacity);
		Frame.ReflectionParams = glm::vec4(static_cast<float>(ProbeCount), ReflectionMaxLevel, 0.0f, 0.0f);
		for (std::size_t Index = 0; Index < ProbeCount; ++Index)
		{
			const FReflectionEntry& Entry = ReflectionEntries[Index];
			Frame.ReflectionCenter[Index] = glm::vec4(Entry.Center, Entry.Intensity);
			Frame.ReflectionMin[Index] = glm::vec4(Entry.Min, 0.0f);
			Frame.ReflectionMax[Index] = glm::vec4(Entry.Max, 0.0f);
		}
	}
	const FNimbraSettings Nimbra = SanitizeNimbraSettings(Settings.Nimbra);
	if (Nimbra.bEnabled && bHasNimbraAtlas && Inputs.bNimbraVolumes)
	{
		const std::size_t VolumeCount = std::min(NimbraAtlas.Entries.size(), FrameNimbraVolumeCapacity);
		Frame.NimbraParams = glm::vec4(static_cast<float>(VolumeCount), Nimbra.bDebug ? 1.0f : 0.0f, 0.0f, 0.0f);
		for (std::size_t Index = 0; Index < VolumeCount; ++Index)
		{
			// A volume without a loaded strength counts as 1, so it is shown at the plain Nimbra
			// intensity.
			const float Strength = Index < LoadedNimbraStrengths.size() ? LoadedNimbraStrengths[Index] : 1.0f;
			const FNimbraVolumeShaderData Data =
			    GetNimbraVolumeShaderData(NimbraAtlas, Index, Nimbra.Intensity * Strength);
			Frame.NimbraOrigin[Index] = Data.Vectors[0];
			Frame.NimbraMax[Index] = Data.Vectors[1];
			Frame.NimbraInvExtent[Index] = Data.Vectors[2];
			Frame.NimbraHalfTexel[Index] = Data.Vectors[3];
			Frame.NimbraAtlasScale[Index] = Data.Vectors[4];
			Frame.NimbraAtlasOffset[Index] = Data.Vectors[5];
		}
	}
	// Has to follow the Nimbra block, which assigns the whole vector with z at zero; set earlier,
	// the debug view would be lost in frames with active volumes.
	Frame.NimbraParams.z = static_cast<float>(Settings.DebugView);
	CommandList->WriteBuffer(FrameConstants.get(), &Frame, sizeof(Frame));
}

bool FModelRenderer::FImpl::UploadDrawRecords()
{
	const std::size_t Count = DrawRecords.size();
	// One crowded moment should not hold its memory for the rest of the session.
	if (DrawRecordCapacity > InitialDrawRecordCapacity && Count * 4 <= DrawRecordCapacity)
	{
		// A frame is sparse when it uses at most a quarter of the capacity. Only an unbroken run
		// of sparse frames shrinks the buffer, to twice the run's peak but not below the initial
		// capacity: a peak of 700 in a buffer of 4096 asks for 1400. A single busier frame
		// restarts the run.
		SparseDrawRecordPeak = std::max(SparseDrawRecordPeak, Count);
		if (++SparseDrawRecordFrames >= DrawRecordShrinkFrames)
		{
			// A buffer that cannot be made leaves the larger one in use.
			if (CreateDrawRecordBuffer(std::max(2 * SparseDrawRecordPeak, InitialDrawRecordCapacity)))
			{
				DrawRecords.shrink_to_fit();
			}
			// Reset even when the smaller buffer could not be made, so the next attempt waits for
			// another full run instead of coming every frame.
			SparseDrawRecordFrames = 0;
			SparseDrawRecordPeak = 0;
		}
	}
	else
	{
		SparseDrawRecordFrames = 0;
		SparseDrawRecordPeak = 0;
	}
	// Placed after the bookkeeping above, so that empty frames also count towards shrinking.
	if (Count == 0)
	{
		return true;
	}
	// Growing to at least double keeps reallocations rare while a scene fills up: a capacity of
	// 1000 becomes 2000 for 1001 records, but 5000 for 5000. On failure nothing is written and the
	// caller has to drop its model draws.
	if (DrawRecordCapacity < Count && !CreateDrawRecordBuffer(std::max(Count, 2 * DrawRecordCapacity)))
	{
		return false;
	}
	return CommandList->WriteBuffer(DrawRecordBuffer.get(), DrawRecords.data(), Count * sizeof(FDraw));
}

bool FModelRenderer::FImpl::Render(const FFrameTarget& Target, const FCamera& Camera,
                                   std::span<const FModelInstance> Instances, const FMainLight& Light,
                                   const FEnvironmentSettings& Environment, const FRenderSettings& Settings)
{
	CORE_CHECK(Target.Texture != nullptr && Target.DepthTexture != nullptr && Target.Framebuffer != nullptr);
	CORE_CHECK(Target.Width > 0 && Target.Height > 0);
	FScopedMilliseconds RenderTimer(CpuTimings.RenderMilliseconds);
	// This frame's inputs; the next frame (of any view) starts without them.
	const FFrameInputs Inputs = std::exchange(PendingInputs, FFrameInputs{});
	FRenderView& View = FindView(Target);

	FSkyParameters Sky;
	Sky.SunDirection = Light.Direction;
	Sky.Haze = Environment.Haze;
	// Nothing has been recorded yet, so a failure can simply return. The pending inputs are
	// already consumed by then and have to be supplied again for the next attempt.
	if (!EnsureTargets(View, Target) || !EnsurePipelines(View, Target) || !EnsureEnvironment(Environment.Asset, Sky) ||
	    !EnsureNimbraResources())
	{
		return false;
	}

	const float Aspect = static_cast<float>(Target.Width) / static_cast<float>(Target.Height);
	const glm::mat4 CameraView = Camera.GetViewMatrix();
	const glm::mat4 ViewProjection = Camera.GetProjectionMatrix(Aspect) * CameraView;

	// Covers the instances regardless of whether the camera sees them, because an object outside
	// the view can still throw a shadow into it.
	FBox SceneBox;
	for (const FModelInstance& Instance : Instances)
	{
		if (Instance.ModelIndex < Models.size())
		{
			SceneBox.Expand(TransformBox(Models[Instance.ModelIndex].Bounds, Instance.World));
		}
	}
	// A distance of zero or less means no limit, and the shadow then spans the whole scene.
	if (Settings.ShadowDistance > 0.0f)
	{
		SceneBox = ClipBoxToDistance(SceneBox, Camera.Position, Settings.ShadowDistance);
	}
	FDirectionalShadow Shadow;
	if (Settings.bShadows && Light.bCastShadows)
	{
		Shadow = BuildDirectionalShadow(SceneBox, Light.Direction, ShadowMapSize);
	}
	const bool bOcclusion = Settings.bAmbientOcclusion && Settings.AmbientOcclusionStrength > 0.0f &&
	                        Settings.AmbientOcclusionRadius > 0.0f && !Instances.empty();

	// Instances start out visible and culling only takes that away, so those with an invalid box
	// are still drawn, as are all of them when culling is off. Without a valid shadow the second
	// list starts at zero and stays there.
	std::vector<std::uint8_t> CameraVisible(Instances.size(), 1);
	std::vector<std::uint8_t> ShadowVisible(Instances.size(), Shadow.bValid ? 1 : 0);
	if (Settings.bFrustumCulling)
	{
		const FFrustum CameraFrustum = MakeFrustum(ViewProjection, true);
		const FFrustum ShadowFrustum = MakeFrustum(Shadow.ViewProjection, false);
		for (std::size_t Index = 0; Index < Instances.size(); ++Index)
		{
			if (Instances[Index].ModelIndex >= Models.size())
			{
				continue;
			}
			const FBox Box = GetCullingBox(Models[Instances[Index].ModelIndex], Instances[Index]);
			if (Box.IsValid())
			{
				CameraVisible[Index] = IsBoxInFrustum(CameraFrustum, Box) ? 1 : 0;
				ShadowVisible[Index] = Shadow.bValid && IsBoxInFrustum(ShadowFrustum, Box) ? 1 : 0;
			}
		}
	}

	BeginGpuTimings(Settings.bGpuTimings);
	CommandList->Open();
	UploadFrameConstants(Target, Camera, Inputs, Light, Environment, Settings, Shadow, bOcclusion);
	{
		// An instance is skinned when either list needs it; going by the camera alone would leave
		// off-screen shadow casters in a stale pose.
		std::vector<std::uint8_t> SkinList(Instances.size());
		for (std::size_t Index = 0; Index < Instances.size(); ++Index)
		{
			SkinList[Index] = CameraVisible[Index] != 0 || ShadowVisible[Index] != 0 ? 1 : 0;
		}
		FScopedMilliseconds SkinTimer(CpuTimings.SkinMilliseconds);
		UpdateSkinnedInstances(Instances, SkinList);
	}
	if (Inputs.Sea.has_value())
	{
		const FOcean Ocean = MakeOceanConstants(*Inputs.Sea, static_cast<double>(GetShaderTime()));
		CommandList->WriteBuffer(OceanConstants.get(), &Ocean, sizeof(Ocean));
	}
	if (Inputs.Fog.has_value())
	{
		const FFog FogBlock = MakeFogConstants(*Inputs.Fog);
		CommandList->WriteBuffer(FogConstants.get(), &FogBlock, sizeof(FogBlock));
	}

	// The strength decides later whether this frame's image is kept, while the shader gets zero
	// until a kept image exists. The effect therefore begins one frame after it is switched on.
	const float ScreenStrength = bOcclusion ? GetNimbraScreenStrength(Settings.Nimbra) : 0.0f;
	FScreen Screen;
	Screen.PreviousViewProjection = View.PreviousViewProjection;
	Screen.ScreenBounce = glm::vec4(View.bNimbraHistoryValid ? ScreenStrength : 0.0f, 16.0f, 0.0f, 0.0f);
	CommandList->WriteBuffer(ScreenConstants.get(), &Screen, sizeof(Screen));

	// Every pass's draws are grouped into instanced draws up front, so that their records reach
	// the GPU in one write before the first pass.
	FDrawBatchList Shadows;
	FDrawBatchList Depths;
	FDrawBatchList Surfaces;
	FDrawBatchList BlendedSurfaces;
	// Cleared once for the whole frame: each Finish below appends, and a batch's FirstRecord
	// counts from the start of this shared vector.
	DrawRecords.clear();
	if (Shadow.bValid)
	{
		FDrawBatcher Batcher(false);
		auto AddShadowItem = [&](const FModelInstance& Instance, const FGpuModel& Model, std::size_t Item)
		{
			const FGpuPrimitive& Primitive = GetPrimitive(Model, Item);
			const FMaterialParams Material = GetDrawMaterial(Instance, Primitive);
			const auto [VertexBuffer, ItemMatrix] = ResolveDraw(Instance, Model, Item);
			if (Material.bAlphaBlend || VertexBuffer == nullptr || Primitive.IndexBuffer == nullptr)
			{
				return;
			}
			// When the cutout pipeline is missing, masked surfaces go through the plain shadow
			// pipeline and cast solid shadows.
			const bool bCutout = Material.bAlphaMask && CutoutShadowPipeline != nullptr;
			FDrawBatchKey Key;
			Key.Pipeline = bCutout ? CutoutShadowPipeline.get() : ShadowPipeline.get();
			// Leaving the bindings null for opaque casters lets draws with different materials
			// fall into one batch.
			Key.Material =
			    bCutout ? GetMaterialBindings(Instance, Model, Primitive, DefaultMaterialBindings.get()) : nullptr;
			Key.VertexBuffer = VertexBuffer;
			Key.IndexBuffer = Primitive.IndexBuffer.get();
			Key.IndexCount = Primitive.IndexCount;
			FDraw Draw;
			Draw.Model = Instance.World * ItemMatrix;
			Draw.BaseColor = Material.BaseColor;
			Draw.Emissive = glm::vec4(0.0f, 0.0f, 0.0f, Material.AlphaCutoff);
			Draw.Surface = glm::vec4(0.0f);
			// The shadow, depth and scene records carry the same wind values, so a swaying
			// instance can be displaced alike in each pass.
			Draw.Extra = glm::vec4(0.0f, Material.Tiling.x, Material.Tiling.y,
			                       PackDrawFlags(0, Instance.WindLevel, Instance.WindReferenceHeight));
			Batcher.Add(Key, Draw);
		};
		ForEachVisibleItem(Instances, Models, ShadowVisible, AddShadowItem);
		Batcher.Finish(DrawRecords, Shadows);
	}
	if (bOcclusion)
	{
		FDrawBatcher Batcher(false);
		auto AddDepthItem = [&](const FModelInstance& Instance, const FGpuModel& Model, std::size_t Item)
		{
			const FGpuPrimitive& Primitive = GetPrimitive(Model, Item);
			// Tests the material before any cutout conversion, unlike the other passes, so an
			// instance flagged bCutout is judged here by its unconverted material. Masked and
			// blended surfaces add nothing to the occlusion depth.
			const FMaterialParams Material = Instance.MaterialOverride.value_or(Primitive.Material);
			const auto [VertexBuffer, ItemMatrix] = ResolveDraw(Instance, Model, Item);
			if (Material.bAlphaMask || Material.bAlphaBlend || VertexBuffer == nullptr ||
			    Primitive.IndexBuffer == nullptr)
			{
				return;
			}
			FDrawBatchKey Key;
			Key.Pipeline = DepthPipeline.get();
			Key.VertexBuffer = VertexBuffer;
			Key.IndexBuffer = Primitive.IndexBuffer.get();
			Key.IndexCount = Primitive.IndexCount;
			FDraw Draw;
			Draw.Model = Instance.World * ItemMatrix;
			Draw.Extra.w = PackDrawFlags(0, Instance.WindLevel, Instance.WindReferenceHeight);
			Batcher.Add(Key, Draw);
		};
		ForEachVisibleItem(Instances, Models, CameraVisible, AddDepthItem);
		Batcher.Finish(DrawRecords, Depths);
	}

	const bool bWireframe = Settings.DebugView == WireframeView;
	auto AddSceneItem =
	    [&](FDrawBatcher& Batcher, const FModelInstance& Instance, const FGpuModel& Model, std::size_t Item)
	{
		const FGpuPrimitive& Primitive = GetPrimitive(Model, Item);
		const auto [VertexBuffer, ItemMatrix] = ResolveDraw(Instance, Model, Item);
		// Checked before the key is built, since wireframe draws take their indices from a
		// separate buffer that a primitive may lack.
		if (VertexBuffer == nullptr || Primitive.IndexBuffer == nullptr ||
		    (bWireframe && Primitive.WireIndexBuffer == nullptr))
		{
			return;
		}
		const FMaterialParams Material = GetDrawMaterial(Instance, Primitive);
		const bool bNoCull = Material.bDoubleSided || !Settings.bBackFaceCulling;
		FDrawBatchKey Key;
		// The first index selects blending and the second disables culling, so a double-sided
		// blended material uses [1][1]. Wireframe uses one pipeline for all of them.
		Key.Pipeline =
		    bWireframe ? WireframePipeline.get() : ScenePipelines[Material.bAlphaBlend ? 1 : 0][bNoCull ? 1 : 0].get();
		Key.Material = GetMaterialBindings(Instance, Model, Primitive, DefaultMaterialBindings.get());
		Key.VertexBuffer = VertexBuffer;
		Key.IndexBuffer = bWireframe ? Primitive.WireIndexBuffer.get() : Primitive.IndexBuffer.get();
		Key.IndexCount = bWireframe ? Primitive.WireIndexCount : Primitive.IndexCount;
		// Blending wins when a material is both blended and masked.
		const float SurfaceMode =
		    Material.bAlphaBlend ? SurfaceModeBlended : (Material.bAlphaMask ? SurfaceModeCutout : SurfaceModeOpaque);
		FDraw Draw;
		Draw.Model = Instance.World * ItemMatrix;
		Draw.BaseColor = glm::vec4(glm::vec3(Material.BaseColor) * Instance.Tint, Material.BaseColor.a);
		Draw.Emissive = glm::vec4(Material.Emissive, Material.AlphaCutoff);
		Draw.Surface = glm::vec4(Material.Metallic, Material.Roughness, SurfaceMode, Primitive.NormalScale);
		const float ProbeIndex = Inputs.bReflectionProbes ? GetReflectionProbeIndex(Instance) : 0.0f;
		Draw.Extra = glm::vec4(
		    Primitive.OcclusionStrength, Material.Tiling.x, Material.Tiling.y,
		    PackDrawFlags(static_cast<std::uint32_t>(ProbeIndex), Instance.WindLevel, Instance.WindReferenceHeight));
		// Terrain reuses the colour fields for its layer and weight scales, so tint, base colour
		// and alpha cutoff have no effect on it. This must come after the normal assignments,
		// which would otherwise overwrite it.
		if (Instance.bTerrain)
		{
			Draw.BaseColor = Instance.TerrainLayerScales;
			Draw.Emissive = glm::vec4(Instance.TerrainWeightScale, 0.0f, 0.0f, 0.0f);
			Draw.Surface.z = SurfaceModeTerrain;
		}
		Batcher.Add(Key, Draw);
	};
	{
		FDrawBatcher Batcher(false);
		std::vector<FBlendedDraw> Blended;
		std::vector<float> BlendedKeys;
		auto AddOrDeferItem = [&](const FModelInstance& Instance, const FGpuModel& Model, std::size_t Item)
		{
			const FGpuPrimitive& Primitive = GetPrimitive(Model, Item);
			const bool bBlended = Instance.MaterialOverride.value_or(Primitive.Material).bAlphaBlend;
			// Blended instances flagged bCutout are not deferred; they are drawn with the unsorted
			// surfaces through their converted material.
			if (!Instance.bCutout && bBlended)
			{
				// The view looks along negative z, so the negated value is the depth in front of
				// the camera: an item centre at z = -12 gets key 12 and is drawn before one with
				// key 5. Sorting is per item, not per triangle.
				const glm::vec4 Centre = CameraView * (Instance.World * glm::vec4(Model.ItemCentres[Item], 1.0f));
				// Both vectors grow together, since the sorted order is used below as an index
				// into Blended.
				Blended.push_back({&Instance, &Model, Item});
				BlendedKeys.push_back(-Centre.z);
				return;
			}
			AddSceneItem(Batcher, Instance, Model, Item);
		};
		ForEachVisibleItem(Instances, Models, CameraVisible, AddOrDeferItem);
		Batcher.Finish(DrawRecords, Surfaces);
		// Blended surfaces keep their far-to-near order: only neighbours in it share a draw.
		FDrawBatcher OrderedBatcher(true);
		for (std::uint32_t Order : OrderBackToFront(BlendedKeys))
		{
			AddSceneItem(OrderedBatcher, *Blended[Order].Instance, *Blended[Order].Model, Blended[Order].ItemIndex);
		}
		OrderedBatcher.Finish(DrawRecords, BlendedSurfaces);
	}
	if (UploadDrawRecords())
	{
		// Re-arms the message, so a later run of failures is reported again, while within one run
		// only the first frame logs.
		bDrawRecordsFailing = false;
	}
	else
	{
		// Without its records no model can be drawn; the rest of the view still is, so the program
		// goes on, and the next frame tries again.
		if (!std::exchange(bDrawRecordsFailing, true))
		{
			FLog::Write(ELogVerbosity::Error, "Renderer",
			            fmt::format("The {} draw records of this frame ({} MiB) find no GPU memory; the "
			                        "view is drawn without its models until they do",
			                        DrawRecords.size(), DrawRecords.size() * sizeof(FDraw) >> 20));
		}
		Shadows.clear();
		Depths.clear();
		Surfaces.clear();
		BlendedSurfaces.clear();
	}
	// Counted after a failed upload has emptied the lists, so it gives the instanced draws
	// actually recorded rather than the number of instances.
	CpuTimings.ModelDraws =
	    static_cast<std::uint32_t>(Shadows.size() + Depths.size() + Surfaces.size() + BlendedSurfaces.size());
	auto DrawBatchList = [&](const FDrawBatchList& Batches, FGpuFramebuffer* Framebuffer, const FGpuViewport& Viewport,
	                         std::span<FGpuBindingSet* const> PassBindings)
	{
		for (const FDrawBatch& Batch : Batches)
		{
			FGpuGraphicsState State;
			State.Pipeline = Batch.Key.Pipeline;
			State.Framebuffer = Framebuffer;
			State.Bindings = {FrameBindings.get()};
			// Batches without a material get no placeholder, so the pass's own sets move up one
			// position for them.
			if (Batch.Key.Material != nullptr)
			{
				State.Bindings.push_back(Batch.Key.Material);
			}
			State.Bindings.insert(State.Bindings.end(), PassBindings.begin(), PassBindings.end());
			State.VertexBuffers = {{Batch.Key.VertexBuffer, 0, 0}, {DrawRecordBuffer.get(), 1, 0}};
			State.IndexBuffer = {Batch.Key.IndexBuffer, EGpuFormat::R32_UINT, 0};
			State.Viewport = Viewport;
			CommandList->SetGraphicsState(State);
			// The first record is passed as the first instance: a batch with FirstRecord 12 and
			// RecordCount 3 reads records 12 to 14 from the second vertex buffer.
			CommandList->DrawIndexed({Batch.Key.IndexCount, Batch.RecordCount, 0, 0, Batch.FirstRecord});
		}
	};

	const FGpuColor Clear = {Settings.ClearColor[0], Settings.ClearColor[1], Settings.ClearColor[2],
	                         Settings.ClearColor[3]};
	// The clear colour stays visible wherever nothing is drawn, notably when the background is
	// hidden or in wireframe, where the sky is skipped.
	CommandList->ClearTextureFloat(View.HdrColor.get(), {}, Clear);
	CommandList->ClearDepthTexture(View.HdrDepth.get(), {}, 1.0f);

	const FGpuViewport FullViewport = MakeViewport(Target.Width, Target.Height);
	const FGpuViewport HalfViewport = MakeViewport(GetOcclusionExtent(Target.Width), GetOcclusionExtent(Target.Height));

	// Pass 0: shadows.
	BeginGpuPass(EGpuPass::Shadows);
	// Begin and End stay outside the condition, so the pass is bracketed even when it has nothing
	// to draw. The map then keeps its old contents, and the shadow switch in EnvParams tells the
	// shaders there is none.
	if (Shadow.bValid)
	{
		CommandList->ClearDepthTexture(ShadowMap.get(), {}, 1.0f);
		DrawBatchList(Shadows, ShadowFramebuffer.get(), MakeViewport(ShadowMapSize, ShadowMapSize), {});
	}
	EndGpuPass(EGpuPass::Shadows);

	// Pass 1: ambient occlusion.
	BeginGpuPass(EGpuPass::Occlusion);
	if (bOcclusion)
	{
		CommandList->ClearDepthTexture(View.SsaoDepth.get(), {}, 1.0f);
		// Depth is drawn at full size, while the occlusion and its blur run at the reduced extent.
		// The three steps must stay in this order because each reads the result of the one before.
		DrawBatchList(Depths, View.SsaoDepthFramebuffer.get(), FullViewport, {});
		CommandList->SetGraphicsState(MakeBufferlessState(SsaoPipeline.get(), View.AoRawFramebuffer.get(),
		                                                  {View.SsaoBindings.get()}, HalfViewport));
		CommandList->Draw({3});
		CommandList->SetGraphicsState(MakeBufferlessState(SsaoBlurPipeline.get(), View.AoBlurredFramebuffer.get(),
		                                                  {View.SsaoBlurBindings.get()}, HalfViewport));
		CommandList->Draw({3});
	}
	EndGpuPass(EGpuPass::Occlusion);

	// Pass 2: the lit scene.
	BeginGpuPass(EGpuPass::Scene);
	const std::array<FGpuBindingSet*, 3> SurfaceBindings = {CurrentEnvironment.BindingSet.get(),
	                                                        View.ShadowOcclusionBindings.get(), NimbraBindings.get()};
	DrawBatchList(Surfaces, View.HdrFramebuffer.get(), FullViewport, SurfaceBindings);
	if (Inputs.Sea.has_value() && !bWireframe && CurrentEnvironment.BindingSet != nullptr)
	{
		CommandList->SetGraphicsState(MakeBufferlessState(
		    OceanPipeline.get(), View.HdrFramebuffer.get(),
		    {PassFrameBindings.get(), CurrentEnvironment.BindingSet.get(), OceanBindings.get()}, FullViewport));
		CommandList->Draw({OceanVertexCount});
	}
	if (CurrentEnvironment.BindingSet != nullptr && Environment.bShowBackground && !bWireframe)
	{
		CommandList->SetGraphicsState(
		    MakeBufferlessState(SkyPipeline.get(), View.HdrFramebuffer.get(),
		                        {PassFrameBindings.get(), CurrentEnvironment.BindingSet.get()}, FullViewport));
		CommandList->Draw({3});
	}
	// Fog is computed in a reduced viewport and then composited at full size over the opaque
	// surfaces, sea and sky. Blended surfaces are drawn after it, so this composite does not cover
	// them.
	if (Inputs.Fog.has_value() && !bWireframe && CurrentEnvironment.BindingSet != nullptr)
	{
		CommandList->SetGraphicsState(MakeBufferlessState(FogPipeline.get(), View.FogImageFramebuffer.get(),
		                                                  {PassFrameBindings.get(), CurrentEnvironment.BindingSet.get(),
		                                                   View.ShadowOcclusionBindings.get(), View.FogBindings.get()},
		                                                  HalfViewport));
		CommandList->Draw({3});
		CommandList->SetGraphicsState(MakeBufferlessState(FogCompositePipeline.get(),
		                                                  View.FogCompositeFramebuffer.get(),
		                                                  {View.FogBlurBindings.get()}, FullViewport));
		CommandList->Draw({3});
	}
	DrawBatchList(BlendedSurfaces, View.HdrFramebuffer.get(), FullViewport, SurfaceBindings);
	EndGpuPass(EGpuPass::Scene);

	// Pass 3: tone mapping.
	BeginGpuPass(EGpuPass::Tonemap);
	// The copy is taken before tone mapping, so the next frame reads unmapped light. Image and
	// matrix must be stored together, as the matrix describes where that image was seen from.
	// Clearing the flag otherwise keeps an outdated image from being used when the effect returns.
	if (ScreenStrength > 0.0f)
	{
		CommandList->CopyTexture(View.NimbraHistory.get(), {}, View.HdrColor.get(), {});
		View.PreviousViewProjection = ViewProjection;
		View.bNimbraHistoryValid = true;
	}
	else
	{
		View.bNimbraHistoryValid = false;
	}
	CommandList->SetGraphicsState(MakeBufferlessState(View.TonemapPipeline.get(), Target.Framebuffer,
	                                                  {View.TonemapBindings.get()}, FullViewport));
	const std::vector<EGpuFormat>& Formats = Target.Framebuffer->GetInfo().ColorFormats;
	// An sRGB target encodes colours as they are written, so the tone-mapping flag is 0 there and
	// 1 for other formats; encoding twice would wash out the picture.
	const bool bSrgbTarget = !Formats.empty() && GetGpuFormatInfo(Formats[0]).bIsSrgb;
	FTonemap Tonemap;
	Tonemap.Settings = glm::vec4(Settings.Exposure, bSrgbTarget ? 0.0f : 1.0f, 0.0f, 0.0f);
	CommandList->SetPushConstants(&Tonemap, sizeof(Tonemap));
	CommandList->Draw({3});
	EndGpuPass(EGpuPass::Tonemap);

	CommandList->Close();
	const bool bExecuted = Device->ExecuteCommandList(*CommandList);
	if (ActiveQueries != nullptr)
	{
		// Finds the slot whose queries this frame used. After a failed submission it is marked
		// unused, because its timers never ran.
		for (FGpuTimerSlot& Slot : TimerSlots)
		{
			if (&Slot.Queries == ActiveQueries)
			{
				Slot.bUsed = bExecuted;
			}
		}
	}
	return bExecuted;
}
