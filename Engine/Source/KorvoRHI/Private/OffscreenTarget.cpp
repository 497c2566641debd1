/*
 * Manages a color and depth image pair that is drawn into instead of a window, from creation to
 * readback. ResizeOffscreenTarget has to succeed first: it makes the images and the framebuffer,
 * GetFrameTarget then lends them to a renderer as plain pointers, and ReadOffscreenPixels copies
 * the color image back.
 */
#include "KorvoRHI/OffscreenTarget.h"

#include "KorvoRHI/GpuDevice.h"

#include <fmt/format.h>

FStatus ResizeOffscreenTarget(FGpuDevice& Device, FOffscreenTarget& Target, std::uint32_t Width, std::uint32_t Height)
{
	if (Width == 0 || Height == 0)
	{
		return FStatus::Failure(fmt::format("An off-screen target cannot be {}x{} pixels.", Width, Height));
	}
	// Calling this every frame is cheap, because an unchanged size keeps the existing images.
	if (Target.Color != nullptr && Target.Width == Width && Target.Height == Height)
	{
		return FStatus::Success();
	}
	FGpuTextureDesc ColorDesc;
	ColorDesc.Width = Width;
	ColorDesc.Height = Height;
	ColorDesc.Format = Target.ColorFormat;
	ColorDesc.bIsRenderTarget = true;
	ColorDesc.InitialState = EGpuResourceState::ShaderResource;
	ColorDesc.DebugName = Target.ColorDebugName;
	// Copied from the color description so that size and render-target use match; only format,
	// state and name differ.
	FGpuTextureDesc DepthDesc = ColorDesc;
	DepthDesc.Format = EGpuFormat::D32;
	DepthDesc.InitialState = EGpuResourceState::DepthWrite;
	DepthDesc.DebugName = Target.DepthDebugName;
	FGpuTextureRef Color = Device.CreateTexture(ColorDesc);
	FGpuTextureRef Depth = Device.CreateTexture(DepthDesc);
	if (Color == nullptr || Depth == nullptr)
	{
		return FStatus::Failure(fmt::format("Failed to create the {}x{} off-screen images.", Width, Height));
	}
	FGpuFramebufferDesc FramebufferDesc;
	FramebufferDesc.ColorAttachments.push_back({Color, {}});
	FramebufferDesc.DepthAttachment = {Depth, {}};
	FGpuFramebufferRef Framebuffer = Device.CreateFramebuffer(FramebufferDesc);
	if (Framebuffer == nullptr)
	{
		return FStatus::Failure(fmt::format("Failed to create the {}x{} off-screen framebuffer.", Width, Height));
	}
	// The target changes only once all three objects exist, so a failed resize leaves the old
	// images and size usable.
	Target.Color = std::move(Color);
	Target.Depth = std::move(Depth);
	Target.Framebuffer = std::move(Framebuffer);
	Target.Width = Width;
	Target.Height = Height;
	return FStatus::Success();
}

// The frame holds non-owning pointers, so it must not be used after the target is resized or
// destroyed. A target without images gives null pointers and a size of 0x0.
FFrameTarget GetFrameTarget(const FOffscreenTarget& Target)
{
	FFrameTarget Frame;
	Frame.Texture = Target.Color.get();
	Frame.Framebuffer = Target.Framebuffer.get();
	Frame.DepthTexture = Target.Depth.get();
	Frame.Width = Target.Color != nullptr ? Target.Width : 0;
	Frame.Height = Target.Color != nullptr ? Target.Height : 0;
	// Constant, so a resize never shows up as a new generation.
	Frame.Generation = 1;
	return Frame;
}

TResult<std::vector<std::uint8_t>> ReadOffscreenPixels(FGpuDevice& Device, const FOffscreenTarget& Target)
{
	if (Target.Color == nullptr)
	{
		return TResult<std::vector<std::uint8_t>>::Failure(
		    "The off-screen target has no images to read back; resize it first.");
	}
	return Device.ReadTexture(*Target.Color, {});
}
