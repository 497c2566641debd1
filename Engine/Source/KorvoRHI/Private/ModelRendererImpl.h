#pragma once

// The model renderer's inside: its GPU-side records (models, environments, texture sets,
// skinned copies), the steps of a frame and of the uploads, and everything it caches. Only the
// renderer's own sources, its scene collection and its tests include this; everyone else sees
// the contract in KorvoRHI/ModelRenderer.h. Main thread only, like the renderer.

#include "KorvoRHI/ModelRenderer.h"

#include "KorvoAssets/AnimationLibrary.h"
#include "KorvoAssets/Atmosphere.h"
#include "KorvoAssets/Cubemap.h"
#include "KorvoAssets/ImageDecoding.h"
#include "KorvoAssets/ImportedModel.h"
#include "KorvoAssets/MaterialAsset.h"
#include "KorvoAssets/MaterialParams.h"
#include "KorvoAssets/MaterialTextures.h"
#include "KorvoAssets/ModelFlattening.h"
#include "KorvoAssets/ModelPosing.h"
#include "KorvoCore/Camera.h"
#include "KorvoCore/Fog.h"
#include "KorvoCore/Foliage.h"
#include "KorvoCore/GeneratedModels.h"
#include "KorvoCore/GpuTimings.h"
#include "KorvoCore/Lighting.h"
#include "KorvoCore/NimbraGrid.h"
#include "KorvoCore/Sea.h"
#include "KorvoCore/Shadows.h"
#include "KorvoCore/Terrain.h"
#include "KorvoRHI/GpuDevice.h"
#include "KorvoRHI/NimbraVolumes.h"
#include "KorvoRHI/ReflectionProbes.h"
#include "KorvoRHI/RenderSettings.h"
#include "KorvoRHI/RendererBlocks.h"
#include "KorvoRHI/TerrainTextureKeys.h"

#include <glm/glm.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct FRenderView;

// Size of the occlusion and fog images for a frame side: 1 for 0 and 1, else (n + 1) / 2.
std::uint32_t GetOcclusionExtent(std::uint32_t Extent);

inline constexpr std::uint32_t ShadowMapSize = 2048;
// Records for a small scene's draws; the record buffer never holds fewer.
inline constexpr std::size_t InitialDrawRecordCapacity = 1024;
// After this many frames in a row that each fill at most a quarter of the record buffer, it
// shrinks to twice their largest count.
inline constexpr std::uint32_t DrawRecordShrinkFrames = 120;

// The anisotropy of the samplers of real images: 16, or the device's lower limit, and 1
// (trilinear) on a CPU device. Lavapipe's anisotropic filter takes the level of detail from the
// footprint's short axis and reads texels along the whole long axis whatever the limit, so one
// lookup on a surface seen edge-on reads thousands of them; and even a walk bounded at 16 probes
// would be paid for in CPU time.
float ChooseImageAnisotropy(bool bCpuDevice, float DeviceLimit);

// Writes the elapsed wall time in milliseconds into Target on every way out of the scope.
struct FScopedMilliseconds
{
	explicit FScopedMilliseconds(float& InTarget) : Target(&InTarget), Start(std::chrono::steady_clock::now()) {}
	~FScopedMilliseconds();
	FScopedMilliseconds(const FScopedMilliseconds&) = delete;
	FScopedMilliseconds& operator=(const FScopedMilliseconds&) = delete;

	float* Target = nullptr;
	std::chrono::steady_clock::time_point Start;
};

struct FGpuPrimitive
{
	FGpuBufferRef VertexBuffer;
	std::shared_ptr<const FSkinSource> Skin;
	FGpuBufferRef SkinInfluenceBuffer;
	FGpuBufferRef IndexBuffer;
	std::uint32_t IndexCount = 0;
	FGpuBufferRef WireIndexBuffer;
	std::uint32_t WireIndexCount = 0;
	FMaterialParams Material;
	float NormalScale = 1.0f;
	float OcclusionStrength = 1.0f;
	std::int32_t MaterialIndex = -1;
};

struct FGpuModel
{
	std::vector<std::vector<FGpuPrimitive>> Primitives;
	std::vector<FModelDrawItem> DrawItems;
	std::vector<glm::vec3> ItemCentres;
	std::vector<FGpuBindingSetRef> MaterialBindings;
	std::vector<FGpuTextureRef> Textures;
	FBox Bounds;
	// Null for a model without animation data; shared with the renderer's animation library.
	std::shared_ptr<FModelAnimation> Animation;
};

struct FGpuEnvironment
{
	std::string Name;
	FSkyParameters Sky;
	FGpuTextureRef Irradiance;
	FGpuTextureRef Specular;
	FGpuTextureRef Environment;
	FGpuBindingSetRef BindingSet;
	float MaxSpecularLevel = 0.0f;
};

struct FMaterialTextureSet
{
	std::array<std::string, 5> TexturePaths;
	FGpuBindingSetRef Bindings;
	std::vector<FGpuTextureRef> Textures;
};

struct FTerrainTextureSet
{
	std::array<std::string, 4> LayerKeys;
	FTerrainWeightKey WeightKey;
	std::array<FGpuTextureRef, 5> Textures;
	FGpuBindingSetRef Bindings;
};

struct FSkinnedInstance
{
	std::uint32_t ModelIndex = InvalidModelIndex;
	std::uint64_t LastFrame = 0;
	std::vector<std::vector<glm::mat4>> AppliedSkinMatrices;
	std::vector<FGpuBufferRef> SkinnedBuffers;
	std::vector<FGpuBindingSetRef> SkinBindings;
};

// Cache key of a model load's textures: image index and sRGB flag.
using FTextureCache = std::map<std::pair<std::int32_t, bool>, FGpuTextureRef>;

struct FGpuTimerSlot
{
	std::array<FGpuTimerQueryRef, GpuPassCount> Queries;
	bool bUsed = false;
};

// What Render draws besides its draw list; see SetSea.
struct FFrameInputs
{
	std::optional<FSeaSettings> Sea;
	std::optional<FFogSettings> Fog;
	std::vector<FLocalLight> LocalLights;
	bool bNimbraVolumes = false;
	bool bReflectionProbes = false;
};

struct FModelRenderer::FImpl
{
	using FClipFade = ::FClipFade;
	using FBlendInput = ::FBlendInput;

	// The contract's operations; ModelRenderer.h says what they do.
	bool Render(const FFrameTarget& Target, const FCamera& Camera, std::span<const FModelInstance> Instances,
	            const FMainLight& Light, const FEnvironmentSettings& Environment, const FRenderSettings& Settings);
	void SetSea(std::optional<FSeaSettings> InSea);
	void SetLocalLights(std::vector<FLocalLight> Lights);
	void SetFog(std::optional<FFogSettings> InFog);
	void SetNimbraVolumes(std::vector<FNimbraVolumeSource> Sources);
	void SetReflectionProbes(std::vector<FReflectionProbeSource> Sources);
	std::uint32_t ResolveModel(std::string_view Name);
	bool GetModelBounds(std::uint32_t ModelIndex, glm::vec3& OutMin, glm::vec3& OutMax) const;
	std::size_t GetModelCount() const { return Models.size(); }
	bool PoseModel(std::uint32_t ModelIndex, std::string_view Clip, float Time, bool bLoop,
	               std::vector<glm::mat4>& OutNodeMatrices, std::vector<std::vector<glm::mat4>>* OutSkinMatrices,
	               const FClipFade* Fade, const FBlendInput* Blend);
	// The rest pose of a skinned model; false (outputs cleared) for one without skins.
	bool PoseRestModel(std::uint32_t ModelIndex, std::vector<glm::mat4>& OutNodeMatrices,
	                   std::vector<std::vector<glm::mat4>>& OutSkinMatrices) const;
	std::vector<FClipInfo> GetModelClips(std::uint32_t ModelIndex) const;
	std::shared_ptr<const FImportedModel> GetModelRig(std::uint32_t ModelIndex) const;
	std::vector<FSkeletonNode> PoseSkeleton(std::uint32_t ModelIndex, std::string_view Clip, float Time, bool bLoop,
	                                        const FBlendInput* Blend) const;
	std::vector<FClipTrack> GetClipTracks(std::uint32_t ModelIndex, std::int32_t ClipIndex) const;
	const std::vector<FAnimationClip>* GetImportedClips(std::uint32_t ModelIndex) const;
	const std::vector<FBlendSpace>* GetModelBlendSpaces(std::uint32_t ModelIndex) const;
	bool SetModelClips(std::uint32_t ModelIndex, std::vector<FAnimationClip> Clips);
	bool SetModelBlendSpaces(std::uint32_t ModelIndex, std::vector<FBlendSpace> Spaces);
	void SetMaterial(const std::string& Path, const FMaterialAsset& Asset);
	void ForgetMaterial(const std::string& Path);
	FCpuTimings& AccessCpuTimings() { return CpuTimings; }

	// 0 without a probe, else 1 + the entry of the smallest probe box holding the instance.
	float GetReflectionProbeIndex(const FModelInstance& Instance) const;
	bool EnsureNimbraResources();

	// The terrain's layer and weight textures as a material binding set, rebuilt only where an
	// input changed; null when it cannot be made (logged). Uploads, so outside Render.
	FGpuBindingSet* GetTerrainTextures(std::uint64_t TerrainKey, const FTerrainComponent& Terrain);
	void ReleaseUnusedTerrainTextures(const std::unordered_set<std::uint64_t>& UsedKeys);

	// Deforms the skinned entries of the draw list on the open frame command list. InUse holds
	// one byte per entry (non-zero: seen by the camera or the shadow); entries past its end count
	// as in use.
	void UpdateSkinnedInstances(std::span<const FModelInstance> Instances, std::span<const std::uint8_t> InUse);
	std::size_t GetSkinnedInstanceCount() const { return SkinnedInstances.size(); }
	// Number of skinning dispatches the last UpdateSkinnedInstances recorded.
	std::uint32_t GetLastSkinDispatchCount() const { return LastSkinDispatchCount; }

	// True when an environment is bound; falls back to the built-in sky with a warning.
	bool EnsureEnvironment(std::string_view Name, const FSkyParameters& Sky);
	bool BuildEnvironment(std::string_view Name, const FSkyParameters& Sky);
	// Keeps a bound environment for later; the oldest spare goes when there are too many.
	void KeepSpareEnvironment(FGpuEnvironment Environment);
	// Makes a kept environment of that name current (keeping the current one); false without one.
	bool TakeSpareEnvironment(std::string_view Name);
	// Records the uploads into the open command list; null for an empty chain or on failure.
	FGpuTextureRef CreateCubeTexture(const FCubemapChain& Chain, const char* DebugName);

	// Drops the generated models (terrain, brushes) no longer named, so edits do not pile up.
	void ReleaseUnusedGeneratedModels(const std::unordered_set<std::string>& UsedNames);

	// Uploads through the open command list; null for an empty chain or on failure.
	FGpuTextureRef CreateTexture(const std::vector<FImageMip>& Mips, bool bSrgb, const char* DebugName);
	// Each distinct sampler once; null when creation failed (retried at the next request).
	// Anisotropic filtering (ImageAnisotropy) is for real images only: on a one-texel stand-in
	// or a smooth blend map it changes nothing, and a software rasteriser pays for it in every pixel.
	FGpuSamplerRef GetSampler(const FSamplerParams& Params, bool bAnisotropic);
	FGpuBindingSetRef CreateDefaultMaterialBindings();

	// Binding set of one imported material, recorded into the open command list of a load.
	FGpuBindingSetRef CreateMaterialBindings(const FImportedModel& Model, const FImportedMaterial* Material,
	                                         FTextureCache& Cache, std::string_view ModelName);
	// Parameters of a material file, cached by path; empty (remembered) when it cannot be used.
	std::optional<FMaterialParams> ResolveMaterial(const std::string& Path);
	// Null when the path has no texture set.
	FGpuBindingSet* GetMaterialTextures(const std::string& Path) const;

	// Vertex buffer and model-space matrix of one draw item of an instance.
	std::pair<FGpuBuffer*, glm::mat4> ResolveDraw(const FModelInstance& Instance, const FGpuModel& Model,
	                                              std::size_t ItemIndex) const;

	void BeginGpuTimings(bool bEnabled);
	void BeginGpuPass(EGpuPass Pass);
	void EndGpuPass(EGpuPass Pass);

	const FGpuEnvironment& GetEnvironment() const { return CurrentEnvironment; }
	const FGpuModel* FindModel(std::uint32_t ModelIndex) const;

	// Foliage copies past the drawn cap are reported once per entity, by scene collection.
	FFoliageCapReports FoliageCapReports;

	FImpl(FModelRenderer& InOwner, FGpuDevice* InDevice, std::filesystem::path InContentRoot);
	bool Initialize();
	// The view of the target, made on first use; drops the views of destroyed targets.
	FRenderView& FindView(const FFrameTarget& Target);
	bool EnsureTargets(FRenderView& View, const FFrameTarget& Target);
	bool EnsurePipelines(FRenderView& View, const FFrameTarget& Target);
	bool CreateEmptyGiResources();
	// A record buffer of Capacity records in place of the current one; false, keeping the
	// current one, when it cannot be made.
	bool CreateDrawRecordBuffer(std::size_t Capacity);
	// Writes this frame's records into the record buffer, which grows to twice the records that
	// do not fit and shrinks once a crowded moment has passed (DrawRecordShrinkFrames). False
	// when the buffer or the memory to upload them cannot be had.
	bool UploadDrawRecords();
	bool ExecuteUploads();
	// Seconds since construction, wrapped at one day so the float keeps its precision.
	float GetShaderTime() const;
	void UploadFrameConstants(const FFrameTarget& Target, const FCamera& Camera, const FFrameInputs& Inputs,
	                          const FMainLight& Light, const FEnvironmentSettings& Environment,
	                          const FRenderSettings& Settings, const FDirectionalShadow& Shadow, bool bOcclusion);
	FGpuGraphicsPipelineRef MakePipeline(const FGpuGraphicsPipelineDesc& Desc, const FGpuFramebuffer& Framebuffer);

	FGpuDeviceRef Device;
	std::filesystem::path ContentRoot;

	FGpuShaderRef PbrVertexShader;
	FGpuShaderRef PbrPixelShader;
	FGpuShaderRef TonemapVertexShader;
	FGpuShaderRef TonemapPixelShader;
	FGpuShaderRef SkyVertexShader;
	FGpuShaderRef SkyPixelShader;
	FGpuShaderRef OceanVertexShader;
	FGpuShaderRef OceanPixelShader;
	FGpuShaderRef FogPixelShader;
	FGpuShaderRef FogBlurPixelShader;
	FGpuInputLayoutRef StaticInputLayout;
	FGpuBufferRef FrameConstants;
	FGpuBindingLayoutRef FrameLayout;
	FGpuBindingSetRef FrameBindings;
	// Per-draw records of the surface, shadow and depth passes, read as instance attributes.
	FGpuBufferRef DrawRecordBuffer;
	std::size_t DrawRecordCapacity = 0;
	std::vector<FDraw> DrawRecords;
	// The frames in a row whose records filled at most a quarter of the buffer, and their peak.
	std::uint32_t SparseDrawRecordFrames = 0;
	std::size_t SparseDrawRecordPeak = 0;
	// While frames cannot upload their records; the first of a run reports it.
	bool bDrawRecordsFailing = false;
	FGpuBindingLayoutRef MaterialLayout;
	FGpuBindingLayoutRef TonemapLayout;
	FGpuBindingLayoutRef EnvironmentLayout;
	FGpuBindingLayoutRef PassFrameLayout;
	FGpuBindingSetRef PassFrameBindings;
	FGpuBufferRef OceanConstants;
	FGpuBindingLayoutRef OceanLayout;
	FGpuBindingSetRef OceanBindings;
	FGpuBufferRef FogConstants;
	FGpuBindingLayoutRef FogLayout;
	FGpuShaderRef ShadowVertexShader;
	FGpuShaderRef ShadowPixelShader;
	FGpuBindingLayoutRef ShadowOcclusionLayout;
	FGpuBindingLayoutRef NimbraLayout;
	FGpuSamplerRef NimbraSampler;
	std::array<FGpuTextureRef, 4> EmptyNimbraTextures;
	FGpuBindingSetRef NimbraBindings;
	FGpuSamplerRef ReflectionProbeSampler;
	FGpuTextureRef EmptyReflectionArray;
	FGpuShaderRef DepthVertexShader;
	FGpuShaderRef SsaoPixelShader;
	FGpuShaderRef SsaoBlurPixelShader;
	FGpuBindingLayoutRef SsaoLayout;
	FGpuBindingLayoutRef SsaoBlurLayout;
	FGpuGraphicsPipelineRef DepthPipeline;
	FGpuGraphicsPipelineRef SsaoPipeline;
	FGpuGraphicsPipelineRef SsaoBlurPipeline;
	FGpuSamplerRef PointSampler;
	FGpuTextureRef ShadowMap;
	FGpuFramebufferRef ShadowFramebuffer;
	FGpuGraphicsPipelineRef ShadowPipeline;
	FGpuGraphicsPipelineRef CutoutShadowPipeline;
	FGpuSamplerRef EnvironmentSampler;
	FGpuTextureRef DefaultWhiteTexture;
	FGpuTextureRef DefaultFlatNormalTexture;
	FGpuBindingSetRef DefaultMaterialBindings;
	std::vector<std::tuple<FSamplerParams, bool, FGpuSamplerRef>> SamplerCache;
	float ImageAnisotropy = 1.0f;
	FGpuCommandListRef CommandList;
	std::vector<std::unique_ptr<FRenderView>> Views;
	FFrameInputs PendingInputs;
	std::array<FGpuTimerSlot, 3> TimerSlots;
	std::uint32_t TimerFrame = 0;
	std::array<FGpuTimerQueryRef, GpuPassCount>* ActiveQueries = nullptr;
	FGpuTimings GpuTimings;
	std::uint64_t GpuTimingsSerial = 0;
	FGpuBufferRef ScreenConstants;
	FGpuEnvironment CurrentEnvironment;
	std::vector<FGpuEnvironment> SpareEnvironments;
	FSkyParameters PendingSky;
	std::uint32_t PendingSkyCount = 0;
	std::chrono::steady_clock::time_point StartTime;
	std::set<std::string> FailedEnvironments;
	std::array<std::array<FGpuGraphicsPipelineRef, 2>, 2> ScenePipelines;
	FGpuGraphicsPipelineRef WireframePipeline;
	FGpuGraphicsPipelineRef SkyPipeline;
	std::vector<FGpuModel> Models;
	std::unordered_map<std::string, std::uint32_t> ModelIndices;
	std::vector<std::uint32_t> FreeModelSlots;
	std::unordered_map<std::string, std::optional<FMaterialParams>> MaterialParamCache;
	std::unordered_map<std::string, FMaterialTextureSet> MaterialTextureSets;
	FCpuTimings CpuTimings;
	FGpuShaderRef SkinComputeShader;
	FGpuBindingLayoutRef SkinLayout;
	FGpuComputePipelineRef SkinPipeline;
	FGpuGraphicsPipelineRef OceanPipeline;
	FGpuGraphicsPipelineRef FogPipeline;
	FGpuGraphicsPipelineRef FogCompositePipeline;
	std::set<std::string> ReportedAnimationMisses;
	FAnimationLibrary AnimationLibrary;
	std::unordered_map<std::uint64_t, FTerrainTextureSet> TerrainTextureSets;
	std::unordered_map<std::uint64_t, FSkinnedInstance> SkinnedInstances;
	std::uint64_t SkinFrame = 0;
	std::vector<FStaticVertex> SkinScratch;
	std::vector<glm::vec4> JointRows;
	FGpuBufferRef JointBuffer;
	std::uint64_t JointBufferCapacity = 0;
	std::uint32_t LastSkinDispatchCount = 0;
	std::array<FGpuTextureRef, 4> NimbraAtlasTextures;
	FNimbraAtlas NimbraAtlas;
	std::vector<std::string> LoadedNimbraNames;
	std::vector<float> LoadedNimbraStrengths;
	bool bHasNimbraAtlas = false;
	bool bNimbraReady = false;
	std::vector<FBakedFileIdentity> CurrentNimbraFiles;
	std::vector<FBakedFileIdentity> FailedNimbraFiles;
	FGpuTextureRef ReflectionArray;
	std::vector<FReflectionEntry> ReflectionEntries;
	float ReflectionMaxLevel = 0.0f;
	std::vector<FBakedFileIdentity> CurrentReflectionFiles;
	std::vector<FReflectionProbeSource> LoadedReflectionSources;
	std::vector<std::uint8_t> ReflectionUsable;
	std::set<std::string> ReportedReflectionNames;

	FGpuTextureRef CreateNimbraTexture(const glm::ivec3& Size, const std::vector<std::uint16_t>& Texels,
	                                   const char* DebugName);
	FGpuTextureRef CreateReflectionArray(const std::vector<FCubemapChain>& Chains, const char* DebugName);
	bool RebuildNimbraBindings();
	bool UploadNimbraAtlas(FNimbraAtlas Atlas);
	bool ClearNimbraVolumes();
	void SkinOnCpu(FSkinnedInstance& State, std::size_t Item, const FGpuPrimitive& Primitive,
	               std::span<const glm::mat4> Joints);

	void UpdateMaterialTextures(const std::string& Path, const FMaterialAsset& Asset);

	FModelRenderer& Owner;
};
