#pragma once

// The off-screen colour and depth image a viewport panel shows: the scene (or a preview) is
// rendered into it at the pixel size the panel asked for, Dear ImGui samples its colour image,
// and screenshots read it back. A thin owner over the GPU layer's off-screen target that keeps
// the editor's image names and reports failures in the engine log under "Editor".
//
//     FViewportTarget Target(&Device);
//     Target.Resize(Viewport.RequestedWidth, Viewport.RequestedHeight); // free when unchanged
//     Renderer.Render(Target.GetFrameTarget(), ...);
//     ImTextureID Id = FImguiRenderer::MakeTextureId(Target.GetColorTexture());
//
// Main thread only; the target must not outlive its device.

#include "KorvoRHI/FrameTarget.h"
#include "KorvoRHI/GpuDevice.h"
#include "KorvoRHI/OffscreenTarget.h"

#include <cstdint>
#include <vector>

class FViewportTarget
{
public:
	// Creates no GPU object; a null device gives a target whose every resize fails.
	explicit FViewportTarget(FGpuDevice* InDevice);

	// True when images of that size exist afterwards. A zero side fails without a message; a
	// GPU failure is logged and keeps the previous images, framebuffer and size.
	bool Resize(std::uint32_t Width, std::uint32_t Height);
	// Null pointers and 0 x 0 before the first successful resize; generation 1.
	FFrameTarget GetFrameTarget() const;
	FGpuTexture* GetColorTexture() const { return Target.Color.get(); }
	std::uint32_t GetWidth() const { return Target.Width; }
	std::uint32_t GetHeight() const { return Target.Height; }
	// Tightly packed RGBA rows, row 0 first, after all submitted work (it waits for the GPU).
	// False with OutPixels untouched for a target never sized or a failed read (logged).
	bool ReadPixels(std::vector<std::uint8_t>& OutPixels) const;

private:
	FGpuDeviceRef Device;
	FOffscreenTarget Target;
};
