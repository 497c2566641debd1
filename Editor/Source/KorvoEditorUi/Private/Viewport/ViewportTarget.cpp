/*
 * Keeps the offscreen target the viewport is drawn into: Resize creates its images, GetFrameTarget
 * describes them for rendering and ReadPixels copies them back to memory.
 */
#include "KorvoEditorUi/Viewport/ViewportTarget.h"

#include "KorvoCore/Log.h"

#include <string>

FViewportTarget::FViewportTarget(FGpuDevice* InDevice)
{
	if (InDevice != nullptr)
	{
		// Shares ownership, so the device outlives its use here. It must already be held by a
		// shared_ptr, or shared_from_this throws.
		Device = InDevice->shared_from_this();
	}
	Target.ColorFormat = EGpuFormat::RGBA8_UNORM;
	Target.ColorDebugName = "EditorViewportColor";
	Target.DepthDebugName = "EditorViewportDepth";
}

bool FViewportTarget::Resize(std::uint32_t Width, std::uint32_t Height)
{
	if (Width == 0 || Height == 0)
	{
		return false;
	}
	// Makes it cheap to call every frame: images are recreated only when the size changes.
	if (Target.Color && Width == Target.Width && Height == Target.Height)
	{
		return true;
	}
	const std::string Images =
	    "Failed to create the " + std::to_string(Width) + "x" + std::to_string(Height) + " viewport images";
	if (!Device)
	{
		FLog::Write(ELogVerbosity::Error, "Editor", Images + ": there is no GPU device.");
		return false;
	}
	const FStatus Sized = ResizeOffscreenTarget(*Device, Target, Width, Height);
	if (!Sized)
	{
		FLog::Write(ELogVerbosity::Error, "Editor", Images + ": " + Sized.Error);
		return false;
	}
	return true;
}

FFrameTarget FViewportTarget::GetFrameTarget() const
{
	// The leading :: reaches the free function; without it the name would find this method.
	return ::GetFrameTarget(Target);
}

bool FViewportTarget::ReadPixels(std::vector<std::uint8_t>& OutPixels) const
{
	if (!Target.Color || !Device)
	{
		return false;
	}
	TResult<std::vector<std::uint8_t>> Pixels = ReadOffscreenPixels(*Device, Target);
	if (!Pixels)
	{
		FLog::Write(ELogVerbosity::Error, "Editor", "Failed to read back the viewport image: " + Pixels.Error);
		return false;
	}
	// Written only on success, so a failed read leaves the caller's pixels alone.
	OutPixels = std::move(Pixels.Value);
	return true;
}
