/*
 * Builds the images of one view whose size follows the frame target, together with the
 * framebuffers and binding sets that point at them. EnsureTargets returns at once when the size is
 * unchanged; otherwise it creates scene colour and depth, then the ambient occlusion chain, then
 * fog, in an order that lets binding sets refer to textures already made. New objects stay in
 * locals until the last creation has succeeded, and a null result on the way logs an error and
 * returns false.
 */
#include "ModelRendererImpl.h"

#include "RenderView.h"

#include "KorvoCore/Log.h"

#include <fmt/format.h>

namespace
{
FGpuTextureDesc MakeTargetDesc(std::uint32_t Width, std::uint32_t Height, EGpuFormat Format, const char* DebugName)
{
	FGpuTextureDesc Desc;
	Desc.Width = Width;
	Desc.Height = Height;
	Desc.Format = Format;
	Desc.bIsShaderResource = true;
	Desc.bIsRenderTarget = true;
	// The command list brings a texture back to InitialState when it closes, so this is also the
	// state in which the next list finds it: depth targets ready to be written, the others ready
	// to be sampled.
	Desc.InitialState = Format == EGpuFormat::D32 ? EGpuResourceState::DepthWrite : EGpuResourceState::ShaderResource;
	Desc.DebugName = DebugName;
	return Desc;
}

FGpuFramebufferRef MakeFramebuffer(FGpuDevice& Device, const FGpuTextureRef& Color, const FGpuTextureRef& Depth)
{
	FGpuFramebufferDesc Desc;
	// Either attachment may be null. A null colour leaves the attachment list empty for a
	// depth-only pass, and a null depth leaves the default attachment in place.
	if (Color != nullptr)
	{
		Desc.ColorAttachments.push_back({Color, {}});
	}
	if (Depth != nullptr)
	{
		Desc.DepthAttachment = {Depth, {}};
	}
	return Device.CreateFramebuffer(Desc);
}

void LogTargetError(const std::string& Message)
{
	FLog::Write(ELogVerbosity::Error, "Renderer", Message);
}
} // namespace

// After false the view keeps its former size and images, or has none if it never had a successful
// call, so a later call with the same target tries again.
bool FModelRenderer::FImpl::EnsureTargets(FRenderView& View, const FFrameTarget& Target)
{
	const std::uint32_t Width = Target.Width;
	const std::uint32_t Height = Target.Height;
	// HdrColor stands for the whole set, because the assignments at the end run together. A change
	// in one dimension, such as 1280x720 to 1280x800, rebuilds everything.
	if (View.HdrColor != nullptr && View.Width == Width && View.Height == Height)
	{
		return true;
	}
	FGpuDevice& Gpu = *Device;
	FGpuTextureRef NewHdrColor = Gpu.CreateTexture(MakeTargetDesc(Width, Height, EGpuFormat::RGBA16_FLOAT, "HdrColor"));
	FGpuTextureRef NewHdrDepth = Gpu.CreateTexture(MakeTargetDesc(Width, Height, EGpuFormat::D32, "HdrDepth"));
	if (NewHdrColor == nullptr || NewHdrDepth == nullptr)
	{
		LogTargetError(fmt::format("Failed to create the {}x{} HDR render targets", Width, Height));
		return false;
	}
	FGpuFramebufferRef NewHdrFramebuffer = MakeFramebuffer(Gpu, NewHdrColor, NewHdrDepth);
	// A binding set refers to particular textures, so a new HdrColor needs a new set although the
	// layout stays the same.
	FGpuBindingSetRef NewTonemapBindings = Gpu.CreateBindingSet(
	    {{FGpuBindingSetItem::MakePushConstants(0, 16), FGpuBindingSetItem::MakeTexture(0, NewHdrColor)}},
	    TonemapLayout);
	if (NewHdrFramebuffer == nullptr || NewTonemapBindings == nullptr)
	{
		LogTargetError("Failed to create the HDR framebuffer");
		return false;
	}

	// Raw occlusion, blurred occlusion and fog share this extent; the depth, history and HDR
	// images use the full size.
	const std::uint32_t HalfWidth = GetOcclusionExtent(Width);
	const std::uint32_t HalfHeight = GetOcclusionExtent(Height);
	FGpuTextureRef NewSsaoDepth = Gpu.CreateTexture(MakeTargetDesc(Width, Height, EGpuFormat::D32, "SsaoDepth"));
	FGpuTextureRef NewAoRaw =
	    Gpu.CreateTexture(MakeTargetDesc(HalfWidth, HalfHeight, EGpuFormat::RGBA16_FLOAT, "AoRaw"));
	FGpuTextureRef NewAoBlurred =
	    Gpu.CreateTexture(MakeTargetDesc(HalfWidth, HalfHeight, EGpuFormat::RGBA16_FLOAT, "AoBlurred"));
	FGpuTextureRef NewHistory =
	    Gpu.CreateTexture(MakeTargetDesc(Width, Height, EGpuFormat::RGBA16_FLOAT, "NimbraHistory"));
	if (!NewSsaoDepth || !NewAoRaw || !NewAoBlurred || !NewHistory)
	{
		LogTargetError("Failed to create the ambient occlusion targets");
		return false;
	}
	FGpuFramebufferRef NewSsaoDepthFramebuffer = MakeFramebuffer(Gpu, nullptr, NewSsaoDepth);
	FGpuFramebufferRef NewAoRawFramebuffer = MakeFramebuffer(Gpu, NewAoRaw, nullptr);
	FGpuFramebufferRef NewAoBlurredFramebuffer = MakeFramebuffer(Gpu, NewAoBlurred, nullptr);
	FGpuBindingSetRef NewSsaoBindings = Gpu.CreateBindingSet(
	    {{FGpuBindingSetItem::MakeConstantBuffer(1, FrameConstants),
	      FGpuBindingSetItem::MakeConstantBuffer(4, ScreenConstants), FGpuBindingSetItem::MakeTexture(0, NewSsaoDepth),
	      FGpuBindingSetItem::MakeTexture(1, NewHistory), FGpuBindingSetItem::MakeSampler(0, PointSampler)}},
	    SsaoLayout);
	// This set reads AoRaw, so the pass using it has to draw into another image, AoBlurred; one
	// texture cannot be sampled and rendered to in a single tracked state.
	FGpuBindingSetRef NewSsaoBlurBindings = Gpu.CreateBindingSet(
	    {{FGpuBindingSetItem::MakeConstantBuffer(1, FrameConstants), FGpuBindingSetItem::MakeTexture(0, NewAoRaw),
	      FGpuBindingSetItem::MakeTexture(1, NewSsaoDepth), FGpuBindingSetItem::MakeSampler(0, PointSampler)}},
	    SsaoBlurLayout);
	FGpuBindingSetRef NewShadowOcclusionBindings = Gpu.CreateBindingSet(
	    {{FGpuBindingSetItem::MakeTexture(12, ShadowMap), FGpuBindingSetItem::MakeTexture(13, NewAoBlurred),
	      FGpuBindingSetItem::MakeTexture(14, NewSsaoDepth), FGpuBindingSetItem::MakeSampler(12, PointSampler)}},
	    ShadowOcclusionLayout);
	if (!NewSsaoDepthFramebuffer || !NewAoRawFramebuffer || !NewAoBlurredFramebuffer || !NewSsaoBindings ||
	    !NewSsaoBlurBindings || !NewShadowOcclusionBindings)
	{
		LogTargetError("Failed to create the ambient occlusion bindings");
		return false;
	}
	// Same colour image as the HDR framebuffer but without depth, because the fog set below
	// samples NewHdrDepth. With depth attached, one graphics state would ask for that texture as
	// both DepthWrite and ShaderResource.
	FGpuFramebufferRef NewFogCompositeFramebuffer = MakeFramebuffer(Gpu, NewHdrColor, nullptr);
	FGpuBindingSetRef NewFogBindings = Gpu.CreateBindingSet(
	    {{FGpuBindingSetItem::MakeConstantBuffer(3, FogConstants), FGpuBindingSetItem::MakeTexture(0, NewHdrDepth),
	      FGpuBindingSetItem::MakeSampler(0, PointSampler)}},
	    FogLayout);
	if (NewFogCompositeFramebuffer == nullptr || NewFogBindings == nullptr)
	{
		LogTargetError("Failed to create the fog bindings");
		return false;
	}
	FGpuTextureRef NewFogImage =
	    Gpu.CreateTexture(MakeTargetDesc(HalfWidth, HalfHeight, EGpuFormat::RGBA16_FLOAT, "FogRaw"));
	if (NewFogImage == nullptr)
	{
		LogTargetError("Failed to create the fog image");
		return false;
	}
	FGpuFramebufferRef NewFogImageFramebuffer = MakeFramebuffer(Gpu, NewFogImage, nullptr);
	// The fog blur can reuse SsaoBlurLayout because it fills the same slots: constants at 1, the
	// image to blur at texture 0, depth at texture 1 and the sampler at 0.
	FGpuBindingSetRef NewFogBlurBindings = Gpu.CreateBindingSet(
	    {{FGpuBindingSetItem::MakeConstantBuffer(1, FrameConstants), FGpuBindingSetItem::MakeTexture(0, NewFogImage),
	      FGpuBindingSetItem::MakeTexture(1, NewHdrDepth), FGpuBindingSetItem::MakeSampler(0, PointSampler)}},
	    SsaoBlurLayout);
	if (NewFogImageFramebuffer == nullptr || NewFogBlurBindings == nullptr)
	{
		LogTargetError("Failed to create the fog bindings");
		return false;
	}
	// Nothing of the view changes until every new object exists, so a failure leaves the
	// previous images in use.
	View.SsaoDepth = NewSsaoDepth;
	View.AoRaw = NewAoRaw;
	View.AoBlurred = NewAoBlurred;
	View.NimbraHistory = NewHistory;
	// The new history texture holds no earlier frame, so whatever was accumulated at the old size
	// must not be taken as present.
	View.bNimbraHistoryValid = false;
	View.SsaoDepthFramebuffer = NewSsaoDepthFramebuffer;
	View.AoRawFramebuffer = NewAoRawFramebuffer;
	View.AoBlurredFramebuffer = NewAoBlurredFramebuffer;
	View.SsaoBindings = NewSsaoBindings;
	View.SsaoBlurBindings = NewSsaoBlurBindings;
	View.ShadowOcclusionBindings = NewShadowOcclusionBindings;
	View.FogImage = NewFogImage;
	View.FogImageFramebuffer = NewFogImageFramebuffer;
	View.FogBlurBindings = NewFogBlurBindings;
	View.FogCompositeFramebuffer = NewFogCompositeFramebuffer;
	View.FogBindings = NewFogBindings;
	View.HdrColor = NewHdrColor;
	View.HdrDepth = NewHdrDepth;
	View.HdrFramebuffer = NewHdrFramebuffer;
	View.TonemapBindings = NewTonemapBindings;
	View.Width = Width;
	View.Height = Height;
	return true;
}
