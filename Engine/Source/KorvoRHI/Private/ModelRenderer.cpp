/*
 * Creates the renderer, forwards its public calls to FImpl, and sets up the GPU objects that do
 * not depend on a frame target. Create builds the object and runs Initialize, which makes shaders,
 * layouts, constant buffers, samplers, the shadow map and placeholder textures in the order they
 * depend on each other, then uploads through the one shared command list and waits. The setters
 * for sea, lights and fog only store into PendingInputs. State tied to a frame target is kept
 * apart in views, which FindView looks up by depth texture.
 */
#include "ModelRendererImpl.h"

#include "RenderView.h"

#include "KorvoCore/Assert.h"
#include "KorvoCore/Log.h"
#include "KorvoRHI/PbrShaders.h"
#include "KorvoRHI/RendererBlocks.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fmt/format.h>

namespace
{
void LogRendererError(std::string_view Message)
{
	FLog::Write(ELogVerbosity::Error, "Renderer", Message);
}

// Words is SPIR-V code whose entry point must be called main. The result can be null; Initialize
// tests the graphics shaders together after making them all.
FGpuShaderRef CreateShader(FGpuDevice& Device, EGpuShaderStage Stage, std::span<const std::uint32_t> Words,
                           const char* DebugName)
{
	FGpuShaderDesc Desc;
	Desc.Stage = Stage;
	Desc.EntryName = "main";
	Desc.DebugName = DebugName;
	return Device.CreateShader(Desc, Words);
}

FGpuBufferRef CreateConstantBuffer(FGpuDevice& Device, std::uint64_t Bytes, const char* DebugName)
{
	FGpuBufferDesc Desc;
	Desc.ByteSize = Bytes;
	Desc.bIsConstantBuffer = true;
	Desc.InitialState = EGpuResourceState::ConstantBuffer;
	Desc.DebugName = DebugName;
	return Device.CreateBuffer(Desc);
}

FGpuBindingLayoutRef CreateLayout(FGpuDevice& Device, EGpuShaderStage Visibility,
                                  std::vector<FGpuBindingLayoutItem> Items)
{
	FGpuBindingLayoutDesc Desc;
	Desc.Visibility = Visibility;
	Desc.Items = std::move(Items);
	return Device.CreateBindingLayout(Desc);
}

// Filter serves both shrinking and enlarging, while MipFilter decides separately whether
// neighbouring mip levels are blended. Clamping makes reads beyond the edge repeat the border
// texel and not wrap to the other side.
FGpuSamplerRef CreateClampedSampler(FGpuDevice& Device, EGpuFilter Filter, EGpuFilter MipFilter)
{
	FGpuSamplerDesc Desc;
	Desc.MinFilter = Filter;
	Desc.MagFilter = Filter;
	Desc.MipFilter = MipFilter;
	Desc.AddressU = EGpuAddressMode::Clamp;
	Desc.AddressV = EGpuAddressMode::Clamp;
	Desc.AddressW = EGpuAddressMode::Clamp;
	return Device.CreateSampler(Desc);
}
} // namespace

// Half the extent, rounded up and at least 1: 1080 gives 540, 1081 gives 541. The separate case is
// needed for 0, where the formula alone would give 0 and not a usable texture size.
std::uint32_t GetOcclusionExtent(std::uint32_t Extent)
{
	return Extent < 2 ? 1u : (Extent + 1u) / 2u;
}

FScopedMilliseconds::~FScopedMilliseconds()
{
	// Overwrites the target with the time since Start, in milliseconds: 2500000 ns becomes 2.5.
	// The target must outlive this object, because it is written at the end of the scope.
	const auto Elapsed = std::chrono::steady_clock::now() - Start;
	*Target = static_cast<float>(std::chrono::duration_cast<std::chrono::nanoseconds>(Elapsed).count()) / 1.0e6f;
}

// InDevice must not be null, which Create checks. InContentRoot is moved from, so AnimationLibrary
// takes the member instead; members are initialised in the order of their declaration, so
// ContentRoot has to be declared before AnimationLibrary.
FModelRenderer::FImpl::FImpl(FModelRenderer& InOwner, FGpuDevice* InDevice, std::filesystem::path InContentRoot)
    : Device(InDevice->GetRef()), ContentRoot(std::move(InContentRoot)), StartTime(std::chrono::steady_clock::now()),
      AnimationLibrary(ContentRoot), Owner(InOwner)
{
}

// Defined here, where FImpl is a complete type, as destroying the implementation requires.
FModelRenderer::~FModelRenderer() = default;

std::unique_ptr<FModelRenderer> FModelRenderer::Create(FGpuDevice* Device, std::filesystem::path ContentRoot)
{
	CORE_CHECK(Device != nullptr);
	std::unique_ptr<FModelRenderer> Renderer(new FModelRenderer());
	// FImpl keeps a reference to the renderer. The renderer sits on the heap, so that reference
	// stays good when the returned unique_ptr is moved.
	Renderer->Impl = std::make_unique<FImpl>(*Renderer, Device, std::move(ContentRoot));
	// The reason has been logged by then. Returning null destroys the renderer along with whatever
	// Initialize had made.
	if (!Renderer->Impl->Initialize())
	{
		return nullptr;
	}
	return Renderer;
}

bool FModelRenderer::Render(const FFrameTarget& Target, const FCamera& Camera,
                            std::span<const FModelInstance> Instances, const FMainLight& Light,
                            const FEnvironmentSettings& Environment, const FRenderSettings& Settings)
{
	return Impl->Render(Target, Camera, Instances, Light, Environment, Settings);
}

void FModelRenderer::SetSea(std::optional<FSeaSettings> Sea)
{
	Impl->SetSea(Sea);
}

void FModelRenderer::SetLocalLights(std::vector<FLocalLight> Lights)
{
	Impl->SetLocalLights(std::move(Lights));
}

void FModelRenderer::SetFog(std::optional<FFogSettings> Fog)
{
	Impl->SetFog(Fog);
}

void FModelRenderer::SetNimbraVolumes(std::vector<FNimbraVolumeSource> Sources)
{
	Impl->SetNimbraVolumes(std::move(Sources));
}

void FModelRenderer::SetReflectionProbes(std::vector<FReflectionProbeSource> Sources)
{
	Impl->SetReflectionProbes(std::move(Sources));
}

// Gives InvalidModelIndex if the model cannot be loaded. The first call for a name reads files and
// waits for the GPU; repeated calls are a map lookup until the name is released.
std::uint32_t FModelRenderer::ResolveModel(std::string_view Name)
{
	return Impl->ResolveModel(Name);
}

bool FModelRenderer::GetModelBounds(std::uint32_t ModelIndex, glm::vec3& OutMin, glm::vec3& OutMax) const
{
	return Impl->GetModelBounds(ModelIndex, OutMin, OutMax);
}

std::size_t FModelRenderer::GetModelCount() const
{
	return Impl->GetModelCount();
}

bool FModelRenderer::PoseModel(std::uint32_t ModelIndex, std::string_view Clip, float Time, bool bLoop,
                               std::vector<glm::mat4>& OutNodeMatrices,
                               std::vector<std::vector<glm::mat4>>* OutSkinMatrices, const FClipFade* Fade,
                               const FBlendInput* Blend)
{
	return Impl->PoseModel(ModelIndex, Clip, Time, bLoop, OutNodeMatrices, OutSkinMatrices, Fade, Blend);
}

bool FModelRenderer::PoseRestModel(std::uint32_t ModelIndex, std::vector<glm::mat4>& OutNodeMatrices,
                                   std::vector<std::vector<glm::mat4>>& OutSkinMatrices) const
{
	return Impl->PoseRestModel(ModelIndex, OutNodeMatrices, OutSkinMatrices);
}

std::vector<FModelRenderer::FClipInfo> FModelRenderer::GetModelClips(std::uint32_t ModelIndex) const
{
	return Impl->GetModelClips(ModelIndex);
}

std::shared_ptr<const FImportedModel> FModelRenderer::GetModelRig(std::uint32_t ModelIndex) const
{
	return Impl->GetModelRig(ModelIndex);
}

std::vector<FModelRenderer::FSkeletonNode> FModelRenderer::PoseSkeleton(std::uint32_t ModelIndex, std::string_view Clip,
                                                                        float Time, bool bLoop,
                                                                        const FBlendInput* Blend) const
{
	return Impl->PoseSkeleton(ModelIndex, Clip, Time, bLoop, Blend);
}

std::vector<FModelRenderer::FClipTrack> FModelRenderer::GetClipTracks(std::uint32_t ModelIndex,
                                                                      std::int32_t ClipIndex) const
{
	return Impl->GetClipTracks(ModelIndex, ClipIndex);
}

const std::vector<FAnimationClip>* FModelRenderer::GetImportedClips(std::uint32_t ModelIndex) const
{
	return Impl->GetImportedClips(ModelIndex);
}

const std::vector<FBlendSpace>* FModelRenderer::GetModelBlendSpaces(std::uint32_t ModelIndex) const
{
	return Impl->GetModelBlendSpaces(ModelIndex);
}

// The list is taken by value and moved on at each step, so a caller who passes a temporary or
// moves its own list causes no copy of the clips here.
bool FModelRenderer::SetModelClips(std::uint32_t ModelIndex, std::vector<FAnimationClip> Clips)
{
	return Impl->SetModelClips(ModelIndex, std::move(Clips));
}

bool FModelRenderer::SetModelBlendSpaces(std::uint32_t ModelIndex, std::vector<FBlendSpace> Spaces)
{
	return Impl->SetModelBlendSpaces(ModelIndex, std::move(Spaces));
}

void FModelRenderer::SetMaterial(const std::string& Path, const FMaterialAsset& Asset)
{
	Impl->SetMaterial(Path, Asset);
}

void FModelRenderer::ForgetMaterial(const std::string& Path)
{
	Impl->ForgetMaterial(Path);
}

// Refers to the renderer's own member, so the values behind the reference can change later; copy
// them to keep one set.
const FGpuTimings& FModelRenderer::GetGpuTimings() const
{
	return Impl->GpuTimings;
}

std::uint64_t FModelRenderer::GetGpuTimingsSerial() const
{
	return Impl->GpuTimingsSerial;
}

// The reference is writable, so code outside the renderer can put its own measurements into the
// same struct.
FCpuTimings& FModelRenderer::AccessCpuTimings()
{
	return Impl->CpuTimings;
}

FAnimationLibrary& FModelRenderer::GetAnimationLibrary()
{
	return Impl->AnimationLibrary;
}

void FModelRenderer::FImpl::SetSea(std::optional<FSeaSettings> InSea)
{
	// Replaces the pending value without touching the GPU; if it is set several times in a row,
	// the last one stands. An empty optional clears the sea.
	PendingInputs.Sea = InSea;
}

void FModelRenderer::FImpl::SetLocalLights(std::vector<FLocalLight> Lights)
{
	// The whole list is replaced and not added to, so an empty vector removes the lights set
	// before.
	PendingInputs.LocalLights = std::move(Lights);
}

void FModelRenderer::FImpl::SetFog(std::optional<FFogSettings> InFog)
{
	PendingInputs.Fog = InFog;
}

// Returns the state kept for a target, making it on first use. The depth texture identifies the
// view, so targets that share one depth texture share one view, and a target that gets a new depth
// texture starts with a fresh view.
FRenderView& FModelRenderer::FImpl::FindView(const FFrameTarget& Target)
{
	// Views hold their depth texture weakly, so they do not keep it alive. Those whose texture is
	// gone are dropped on each lookup, and with them what they own; without this the list would
	// grow each time a target gets a new depth texture.
	std::erase_if(Views, [](const std::unique_ptr<FRenderView>& View) { return View->DepthImage.expired(); });
	for (const std::unique_ptr<FRenderView>& View : Views)
	{
		if (View->DepthImage.lock().get() == Target.DepthTexture)
		{
			return *View;
		}
	}
	// The views are held by pointer, so a returned reference stays good when the vector grows. It
	// ends when a later call finds the view's texture gone.
	std::unique_ptr<FRenderView>& Added = Views.emplace_back(std::make_unique<FRenderView>());
	// Needs a depth texture that is owned by a shared pointer. Without such an owner the weak
	// reference would be empty, and the next lookup would drop the view.
	Added->DepthImage = Target.DepthTexture->weak_from_this();
	return *Added;
}

// The order matters: layouts come before the sets made from them, samplers before the GI set that
// binds them, and the command list before the textures recorded into it. Any false return means
// the renderer cannot be used, and Create then discards it.
bool FModelRenderer::FImpl::Initialize()
{
	FGpuDevice& Gpu = *Device;
	ImageAnisotropy = ChooseImageAnisotropy(Gpu.IsCpuDevice(), Gpu.GetMaxSamplerAnisotropy());
	PbrVertexShader = CreateShader(Gpu, EGpuShaderStage::Vertex, GetPbrVertexSpirv(), "PbrVertex");
	PbrPixelShader = CreateShader(Gpu, EGpuShaderStage::Pixel, GetPbrFragmentSpirv(), "PbrPixel");
	TonemapVertexShader = CreateShader(Gpu, EGpuShaderStage::Vertex, GetTonemapVertexSpirv(), "TonemapVertex");
	TonemapPixelShader = CreateShader(Gpu, EGpuShaderStage::Pixel, GetTonemapFragmentSpirv(), "TonemapPixel");
	SkyVertexShader = CreateShader(Gpu, EGpuShaderStage::Vertex, GetSkyVertexSpirv(), "SkyVertex");
	SkyPixelShader = CreateShader(Gpu, EGpuShaderStage::Pixel, GetSkyFragmentSpirv(), "SkyPixel");
	OceanVertexShader = CreateShader(Gpu, EGpuShaderStage::Vertex, GetOceanVertexSpirv(), "OceanVertex");
	OceanPixelShader = CreateShader(Gpu, EGpuShaderStage::Pixel, GetOceanFragmentSpirv(), "OceanPixel");
	FogPixelShader = CreateShader(Gpu, EGpuShaderStage::Pixel, GetFogFragmentSpirv(), "FogPixel");
	FogBlurPixelShader = CreateShader(Gpu, EGpuShaderStage::Pixel, GetFogBlurFragmentSpirv(), "FogBlurPixel");
	ShadowVertexShader = CreateShader(Gpu, EGpuShaderStage::Vertex, GetShadowVertexSpirv(), "ShadowVertex");
	ShadowPixelShader = CreateShader(Gpu, EGpuShaderStage::Pixel, GetShadowFragmentSpirv(), "ShadowPixel");
	DepthVertexShader = CreateShader(Gpu, EGpuShaderStage::Vertex, GetDepthVertexSpirv(), "DepthVertex");
	SsaoPixelShader = CreateShader(Gpu, EGpuShaderStage::Pixel, GetSsaoFragmentSpirv(), "SsaoPixel");
	SsaoBlurPixelShader = CreateShader(Gpu, EGpuShaderStage::Pixel, GetSsaoBlurFragmentSpirv(), "SsaoBlurPixel");
	SkinComputeShader = CreateShader(Gpu, EGpuShaderStage::Compute, GetSkinComputeSpirv(), "SkinCompute");

	// Compute skinning is optional: if its shader, layout or pipeline cannot be made, SkinPipeline
	// stays null and Initialize goes on.
	if (SkinComputeShader != nullptr)
	{
		// Three read-only buffers and one writable buffer. Read-only and writable buffers are
		// numbered separately, so both can have a slot 0.
		SkinLayout =
		    CreateLayout(Gpu, EGpuShaderStage::Compute,
		                 {FGpuBindingLayoutItem::PushConstants(0, sizeof(FSkinPush)),
		                  FGpuBindingLayoutItem::StructuredBuffer(0), FGpuBindingLayoutItem::StructuredBuffer(1),
		                  FGpuBindingLayoutItem::StructuredBuffer(2), FGpuBindingLayoutItem::RWStructuredBuffer(0)});
		if (SkinLayout != nullptr)
		{
			FGpuComputePipelineDesc Desc;
			Desc.ComputeShader = SkinComputeShader;
			Desc.BindingLayouts = {SkinLayout};
			SkinPipeline = Gpu.CreateComputePipeline(Desc);
		}
		if (SkinPipeline == nullptr)
		{
			FLog::Write(ELogVerbosity::Warning, "Renderer",
			            "GPU skinning is not available: the CPU skins the characters");
		}
	}

	// SkinComputeShader is left out because drawing works without it. A new graphics shader has to
	// be added to this list, or a failure to create it would pass unnoticed here.
	const FGpuShaderRef* GraphicsShaders[] = {
	    &PbrVertexShader,    &PbrPixelShader,    &TonemapVertexShader, &TonemapPixelShader, &SkyVertexShader,
	    &SkyPixelShader,     &OceanVertexShader, &OceanPixelShader,    &FogPixelShader,     &FogBlurPixelShader,
	    &ShadowVertexShader, &ShadowPixelShader, &DepthVertexShader,   &SsaoPixelShader,    &SsaoBlurPixelShader};
	if (std::any_of(std::begin(GraphicsShaders), std::end(GraphicsShaders),
	                [](const FGpuShaderRef* Shader) { return *Shader == nullptr; }))
	{
		LogRendererError("Failed to create the shaders");
		return false;
	}

	// Buffer 0 holds the mesh's vertices, buffer 1 the draw records, one per instance.
	constexpr std::uint32_t RecordBytes = sizeof(FDraw);
	// The vertex offsets are written out by hand: 12 bytes of position, 12 of normal, 16 of
	// tangent and 8 of texture coordinates start at 0, 12, 24 and 40. They must change along with
	// FStaticVertex. The draw record's offsets follow its fields, and its matrix is passed as four
	// vectors 16 bytes apart. The last flag marks what advances per instance and not per vertex.
	StaticInputLayout = Gpu.CreateInputLayout({
	    {"POSITION", EGpuFormat::RGB32_FLOAT, 0, 0, sizeof(FStaticVertex), false},
	    {"NORMAL", EGpuFormat::RGB32_FLOAT, 0, 12, sizeof(FStaticVertex), false},
	    {"TANGENT", EGpuFormat::RGBA32_FLOAT, 0, 24, sizeof(FStaticVertex), false},
	    {"TEXCOORD", EGpuFormat::RG32_FLOAT, 0, 40, sizeof(FStaticVertex), false},
	    {"MODEL0", EGpuFormat::RGBA32_FLOAT, 1, offsetof(FDraw, Model), RecordBytes, true},
	    {"MODEL1", EGpuFormat::RGBA32_FLOAT, 1, offsetof(FDraw, Model) + 16, RecordBytes, true},
	    {"MODEL2", EGpuFormat::RGBA32_FLOAT, 1, offsetof(FDraw, Model) + 32, RecordBytes, true},
	    {"MODEL3", EGpuFormat::RGBA32_FLOAT, 1, offsetof(FDraw, Model) + 48, RecordBytes, true},
	    {"BASECOLOR", EGpuFormat::RGBA32_FLOAT, 1, offsetof(FDraw, BaseColor), RecordBytes, true},
	    {"EMISSIVE", EGpuFormat::RGBA32_FLOAT, 1, offsetof(FDraw, Emissive), RecordBytes, true},
	    {"SURFACE", EGpuFormat::RGBA32_FLOAT, 1, offsetof(FDraw, Surface), RecordBytes, true},
	    {"EXTRA", EGpuFormat::RGBA32_FLOAT, 1, offsetof(FDraw, Extra), RecordBytes, true},
	});
	if (StaticInputLayout == nullptr)
	{
		LogRendererError("Failed to create the input layout");
		return false;
	}

	FrameConstants = CreateConstantBuffer(Gpu, sizeof(FFrame), "FrameConstants");
	CommandList = FrameConstants != nullptr ? Gpu.CreateCommandList() : nullptr;
	if (FrameConstants == nullptr || CommandList == nullptr)
	{
		LogRendererError("Failed to create the frame constants or the command list");
		return false;
	}

	FrameLayout = CreateLayout(Gpu, EGpuShaderStage::AllGraphics, {FGpuBindingLayoutItem::ConstantBuffer(1)});
	if (FrameLayout != nullptr)
	{
		// FrameBindings here and PassFrameBindings below wrap the same constant buffer, so one
		// write of the frame constants reaches the passes that use either set.
		FrameBindings =
		    Gpu.CreateBindingSet({{FGpuBindingSetItem::MakeConstantBuffer(1, FrameConstants)}}, FrameLayout);
	}
	// The buffer only has to exist at this point; the function can be called again with another
	// capacity and then replaces it.
	if (!CreateDrawRecordBuffer(InitialDrawRecordCapacity))
	{
		LogRendererError("Failed to create the draw record buffer");
		return false;
	}
	TonemapLayout =
	    CreateLayout(Gpu, EGpuShaderStage::Pixel,
	                 {FGpuBindingLayoutItem::PushConstants(0, sizeof(FTonemap)), FGpuBindingLayoutItem::Texture(0)});
	std::vector<FGpuBindingLayoutItem> MaterialItems;
	// Five textures in slots 0 to 4, followed by five samplers with the same numbers, so each
	// texture can be sampled in its own way.
	for (std::uint32_t Slot = 0; Slot < 5; ++Slot)
	{
		MaterialItems.push_back(FGpuBindingLayoutItem::Texture(Slot));
	}
	for (std::uint32_t Slot = 0; Slot < 5; ++Slot)
	{
		MaterialItems.push_back(FGpuBindingLayoutItem::Sampler(Slot));
	}
	MaterialLayout = CreateLayout(Gpu, EGpuShaderStage::Pixel, std::move(MaterialItems));
	// The surface pipelines bind this layout together with the material, shadow and Nimbra ones,
	// so their slots must not overlap: materials use 0 to 4, the environment 8 to 10, shadow and
	// occlusion 12 to 14 and Nimbra 16 to 20. A new texture needs a number that is free in all of
	// them.
	EnvironmentLayout = CreateLayout(Gpu, EGpuShaderStage::Pixel,
	                                 {FGpuBindingLayoutItem::Texture(8), FGpuBindingLayoutItem::Texture(9),
	                                  FGpuBindingLayoutItem::Texture(10), FGpuBindingLayoutItem::Sampler(8)});
	PassFrameLayout = CreateLayout(Gpu, EGpuShaderStage::AllGraphics, {FGpuBindingLayoutItem::ConstantBuffer(1)});
	if (PassFrameLayout != nullptr)
	{
		PassFrameBindings =
		    Gpu.CreateBindingSet({{FGpuBindingSetItem::MakeConstantBuffer(1, FrameConstants)}}, PassFrameLayout);
	}
	OceanConstants = CreateConstantBuffer(Gpu, sizeof(FOcean), "OceanConstants");
	// Slot 2 keeps the ocean block clear of the frame block in slot 1, as the ocean pipeline binds
	// both; the fog block takes slot 3 for the same reason.
	OceanLayout = CreateLayout(Gpu, EGpuShaderStage::AllGraphics, {FGpuBindingLayoutItem::ConstantBuffer(2)});
	if (OceanConstants != nullptr && OceanLayout != nullptr)
	{
		OceanBindings =
		    Gpu.CreateBindingSet({{FGpuBindingSetItem::MakeConstantBuffer(2, OceanConstants)}}, OceanLayout);
	}
	ScreenConstants = CreateConstantBuffer(Gpu, sizeof(FScreen), "ScreenConstants");
	FogConstants = CreateConstantBuffer(Gpu, sizeof(FFog), "FogConstants");
	FogLayout = CreateLayout(Gpu, EGpuShaderStage::Pixel,
	                         {FGpuBindingLayoutItem::ConstantBuffer(3), FGpuBindingLayoutItem::Texture(0),
	                          FGpuBindingLayoutItem::Sampler(0)});
	FGpuTextureDesc ShadowDesc;
	ShadowDesc.Width = ShadowMapSize;
	ShadowDesc.Height = ShadowMapSize;
	ShadowDesc.Format = EGpuFormat::D32;
	// The map is drawn into as a depth target and then read by the surface and fog shaders, so it
	// needs both uses.
	ShadowDesc.bIsShaderResource = true;
	ShadowDesc.bIsRenderTarget = true;
	ShadowDesc.InitialState = EGpuResourceState::ShaderResource;
	ShadowDesc.DebugName = "ShadowMap";
	ShadowMap = Gpu.CreateTexture(ShadowDesc);
	// Point filtering returns texel values as they are stored, without mixing neighbours.
	PointSampler = CreateClampedSampler(Gpu, EGpuFilter::Point, EGpuFilter::Point);
	ShadowOcclusionLayout = CreateLayout(Gpu, EGpuShaderStage::Pixel,
	                                     {FGpuBindingLayoutItem::Texture(12), FGpuBindingLayoutItem::Texture(13),
	                                      FGpuBindingLayoutItem::Texture(14), FGpuBindingLayoutItem::Sampler(12)});
	// Blends between neighbouring texels but picks a single mip level; the reflection probe
	// sampler below blends between mip levels too.
	NimbraSampler = CreateClampedSampler(Gpu, EGpuFilter::Linear, EGpuFilter::Point);
	NimbraLayout = CreateLayout(Gpu, EGpuShaderStage::Pixel,
	                            {FGpuBindingLayoutItem::Texture(16), FGpuBindingLayoutItem::Texture(17),
	                             FGpuBindingLayoutItem::Texture(18), FGpuBindingLayoutItem::Texture(19),
	                             FGpuBindingLayoutItem::Sampler(16), FGpuBindingLayoutItem::Texture(20),
	                             FGpuBindingLayoutItem::Sampler(20)});
	ReflectionProbeSampler = CreateClampedSampler(Gpu, EGpuFilter::Linear, EGpuFilter::Linear);
	// Checked here, as are the Nimbra sampler and layout, because the combined test further down
	// does not include them and CreateEmptyGiResources binds all three.
	if (ReflectionProbeSampler == nullptr)
	{
		LogRendererError("Failed to create the reflection probe sampler");
		return false;
	}
	if (NimbraSampler == nullptr || NimbraLayout == nullptr)
	{
		LogRendererError("Failed to create the Nimbra binding layout");
		return false;
	}

	SsaoLayout = CreateLayout(Gpu, EGpuShaderStage::Pixel,
	                          {FGpuBindingLayoutItem::ConstantBuffer(1), FGpuBindingLayoutItem::ConstantBuffer(4),
	                           FGpuBindingLayoutItem::Texture(0), FGpuBindingLayoutItem::Texture(1),
	                           FGpuBindingLayoutItem::Sampler(0)});
	SsaoBlurLayout = CreateLayout(Gpu, EGpuShaderStage::Pixel,
	                              {FGpuBindingLayoutItem::ConstantBuffer(1), FGpuBindingLayoutItem::Texture(0),
	                               FGpuBindingLayoutItem::Texture(1), FGpuBindingLayoutItem::Sampler(0)});
	// Without a shadow map the framebuffer stays null, so the test below catches a failed map
	// through ShadowFramebuffer and need not name the map.
	if (ShadowMap != nullptr)
	{
		FGpuFramebufferDesc Desc;
		Desc.DepthAttachment = {ShadowMap, {}};
		ShadowFramebuffer = Gpu.CreateFramebuffer(Desc);
	}
	EnvironmentSampler = CreateClampedSampler(Gpu, EGpuFilter::Linear, EGpuFilter::Linear);

	const bool bLayoutsMade = FrameLayout && FrameBindings && TonemapLayout && MaterialLayout && EnvironmentLayout &&
	                          PassFrameLayout && PassFrameBindings && OceanLayout && OceanBindings && FogConstants &&
	                          ScreenConstants && FogLayout && EnvironmentSampler && ShadowOcclusionLayout &&
	                          PointSampler && ShadowFramebuffer && SsaoLayout && SsaoBlurLayout;
	if (!bLayoutsMade)
	{
		LogRendererError("Failed to create the binding layouts");
		return false;
	}

	// CreateEmptyGiResources records its texture writes into this list, so the list must be open
	// before it is called.
	CommandList->Open();
	const std::uint8_t White[4] = {255, 255, 255, 255};
	const std::uint8_t FlatNormal[4] = {128, 128, 255, 255};
	// White + 4 is the end of the range, so the single pixel takes all four bytes.
	DefaultWhiteTexture = CreateTexture({FImageMip{1, 1, {White, White + 4}}}, false, "DefaultWhite");
	DefaultFlatNormalTexture =
	    CreateTexture({FImageMip{1, 1, {FlatNormal, FlatNormal + 4}}}, false, "DefaultFlatNormal");
	// The result is kept and tested only after Close, so that none of the returns below leaves the
	// command list open.
	const bool bGiMade = CreateEmptyGiResources();
	CommandList->Close();
	if (DefaultWhiteTexture == nullptr || DefaultFlatNormalTexture == nullptr)
	{
		LogRendererError("Failed to create the default textures");
		return false;
	}
	if (!bGiMade)
	{
		LogRendererError("Failed to create the Nimbra binding layout");
		return false;
	}
	// Nothing reaches the GPU until this point; the writes above were only recorded.
	if (!ExecuteUploads())
	{
		return false;
	}

	DefaultMaterialBindings = CreateDefaultMaterialBindings();
	if (DefaultMaterialBindings == nullptr)
	{
		LogRendererError("Failed to create the default material bindings");
		return false;
	}
	return true;
}

// Until baked GI lands, set 4 of the surface pipelines binds black volumes and an empty probe
// array; the frame block says there are none, so the shader never reads them.
bool FModelRenderer::FImpl::CreateDrawRecordBuffer(std::size_t Capacity)
{
	// Makes a new buffer for Capacity records and swaps it in. The old contents are not copied, so
	// the records have to be written again afterwards.
	FGpuBufferDesc Desc;
	Desc.ByteSize = Capacity * sizeof(FDraw);
	Desc.bIsVertexBuffer = true;
	Desc.InitialState = EGpuResourceState::VertexBuffer;
	Desc.DebugName = "DrawRecords";
	FGpuBufferRef Buffer = Device->CreateBuffer(Desc);
	// On failure the former buffer and its capacity are both still in place and still match each
	// other.
	if (Buffer == nullptr)
	{
		return false;
	}
	// Recordings still on the GPU keep the previous buffer alive.
	DrawRecordBuffer = std::move(Buffer);
	// Changed only together with the buffer, so it tells how many records the current one can
	// hold.
	DrawRecordCapacity = Capacity;
	return true;
}

// Makes the placeholder textures and the set that binds them. The command list must be open, and
// the sampler and layout members it uses must already exist.
bool FModelRenderer::FImpl::CreateEmptyGiResources()
{
	// One black texel in the RGBA16 format: 4 channels of 2 bytes, 8 bytes in all. The textures
	// below set no width or height, so they keep the descriptor's default size.
	const std::uint16_t Zero[4] = {0, 0, 0, 0};
	for (std::size_t Index = 0; Index < EmptyNimbraTextures.size(); ++Index)
	{
		FGpuTextureDesc Desc;
		Desc.Format = EGpuFormat::RGBA16_FLOAT;
		Desc.Dimension = EGpuTextureDimension::Texture3D;
		Desc.DebugName = "NimbraEmpty";
		EmptyNimbraTextures[Index] = Device->CreateTexture(Desc);
		if (EmptyNimbraTextures[Index] == nullptr)
		{
			return false;
		}
		CommandList->WriteTexture(EmptyNimbraTextures[Index].get(), 0, 0, Zero, sizeof(Zero));
	}
	FGpuTextureDesc ArrayDesc;
	ArrayDesc.Format = EGpuFormat::RGBA16_FLOAT;
	ArrayDesc.Dimension = EGpuTextureDimension::TextureCubeArray;
	// A cube array counts its layers in faces, so 6 is an array holding one cube; the loop below
	// writes each face as its own layer.
	ArrayDesc.ArraySize = 6;
	ArrayDesc.DebugName = "ReflectionProbesEmpty";
	EmptyReflectionArray = Device->CreateTexture(ArrayDesc);
	if (EmptyReflectionArray == nullptr)
	{
		return false;
	}
	for (std::uint32_t Face = 0; Face < 6; ++Face)
	{
		CommandList->WriteTexture(EmptyReflectionArray.get(), Face, 0, Zero, sizeof(Zero));
	}
	// Fills each slot that NimbraLayout declares, as the surface pipelines include that layout
	// whether or not there is any baked lighting to bind.
	NimbraBindings = Device->CreateBindingSet(
	    {{FGpuBindingSetItem::MakeTexture(16, EmptyNimbraTextures[0]),
	      FGpuBindingSetItem::MakeTexture(17, EmptyNimbraTextures[1]),
	      FGpuBindingSetItem::MakeTexture(18, EmptyNimbraTextures[2]),
	      FGpuBindingSetItem::MakeTexture(19, EmptyNimbraTextures[3]),
	      FGpuBindingSetItem::MakeSampler(16, NimbraSampler), FGpuBindingSetItem::MakeTexture(20, EmptyReflectionArray),
	      FGpuBindingSetItem::MakeSampler(20, ReflectionProbeSampler)}},
	    NimbraLayout);
	return NimbraBindings != nullptr;
}

// Submits the shared command list, which the caller must have closed, and blocks until the GPU has
// finished. On failure it logs the reason itself, so callers only need to return.
bool FModelRenderer::FImpl::ExecuteUploads()
{
	if (!Device->ExecuteCommandList(*CommandList))
	{
		LogRendererError("Failed to execute the renderer's uploads");
		return false;
	}
	// Waiting here means the list is no longer in use when it is opened again, and the uploaded
	// data is in place for the first draw. The price is a stall for each model loaded.
	Device->WaitForIdle();
	return true;
}

const FGpuModel* FModelRenderer::FImpl::FindModel(std::uint32_t ModelIndex) const
{
	// Null only for an index past the end. A released slot still gives a pointer, to a model
	// without draw items or valid bounds.
	return ModelIndex < Models.size() ? &Models[ModelIndex] : nullptr;
}
