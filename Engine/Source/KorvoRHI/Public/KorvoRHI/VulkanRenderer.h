#pragma once

// Everything between the window and the GPU: instance, surface, GPU choice, device with one
// graphics queue, the GPU-layer device over them, two frame slots and the swapchain with its
// depth buffer and framebuffers. It records no commands: users of GetDevice() execute their
// command lists on the one queue between BeginFrame and EndFrame, and queue order does the
// rest. Main thread only. Users that keep the device take their own counted reference and
// must be destroyed before the renderer, which waits for the GPU before releasing anything.

#include "KorvoRHI/FrameTarget.h"
#include "KorvoRHI/GpuDevice.h"
#include "KorvoRHI/GpuTypes.h"

#include <cstdint>
#include <memory>

class FWindow;

// Forwards the GPU layer's messages to the log under "Gpu": Info as Info, Warning as Warning,
// Error and Fatal as Error. A null text is logged as an empty line.
class FGpuLogCallback final : public IGpuMessageCallback
{
public:
	void Message(EGpuMessageSeverity Severity, const char* Text) override;
};

class FVulkanRenderer
{
public:
	// Null when a step failed; that step has logged why. With bEnableValidation the Khronos
	// validation layer is enabled when installed, its messages going through the log callback.
	static std::unique_ptr<FVulkanRenderer> Create(FWindow& Window, bool bEnableValidation = false);
	~FVulkanRenderer();
	FVulkanRenderer(const FVulkanRenderer&) = delete;
	FVulkanRenderer& operator=(const FVulkanRenderer&) = delete;

	FGpuDevice* GetDevice() const;

	// Acquires the next image and fills the target; false when nothing can be drawn this time
	// (minimised window, swapchain being rebuilt, or HasFailed()).
	bool BeginFrame(FFrameTarget& OutTarget);
	// Presents the image of the last successful BeginFrame; false when it was not presented.
	bool EndFrame();

	// True once the surface or the device is lost: no frame can be presented any more and the
	// caller should end with a failure instead of trying again.
	bool HasFailed() const;

	struct FImpl;

private:
	FVulkanRenderer();

	std::unique_ptr<FImpl> Impl;
};
