#pragma once

// A GPU device with no window and no swapchain, for tests, benchmarks, bakers and screenshots:
// its own Vulkan instance, the GPU picked by the same rule as the windowed renderer (ChooseGpu
// without a surface), a logical device with one graphics queue, and the GPU-layer device over
// them. Draw into an FOffscreenTarget (OffscreenTarget.h) and read it back.
//
//     TResult<std::unique_ptr<FHeadlessGpu>> Gpu = FHeadlessGpu::Create({});
//     if (!Gpu) { /* Gpu.Error says which step failed */ }
//     FGpuDevice& Device = Gpu.Value->GetDevice();
//
// Main thread only. Everything made on the device (and every counted device reference taken
// with GetDeviceRef) must be released before the FHeadlessGpu is destroyed; the destructor waits
// for the GPU to finish first.

#include "KorvoCore/Result.h"
#include "KorvoRHI/GpuDevice.h"

#include <vulkan/vulkan.h>

#include <memory>

struct FHeadlessGpuDesc
{
	// Receives the layer's and the validation layer's messages; not owned, must outlive the
	// device. Null: messages go to the log under "Gpu".
	IGpuMessageCallback* MessageCallback = nullptr;
	// Enables the Khronos validation layer when it is installed (silently off otherwise).
	bool bEnableValidation = false;
};

class FHeadlessGpu
{
public:
	// Fails with a sentence naming the step that failed (no Vulkan, no suitable GPU, ...).
	static TResult<std::unique_ptr<FHeadlessGpu>> Create(const FHeadlessGpuDesc& Desc);
	~FHeadlessGpu();
	FHeadlessGpu(const FHeadlessGpu&) = delete;
	FHeadlessGpu& operator=(const FHeadlessGpu&) = delete;

	FGpuDevice& GetDevice() const { return *Device; }
	const FGpuDeviceRef& GetDeviceRef() const { return Device; }
	// The chosen GPU's device name, for messages.
	const std::string& GetGpuName() const { return GpuName; }

	struct FLogForwarder;

private:
	FHeadlessGpu();

	std::unique_ptr<FLogForwarder> LogForwarder;
	VkInstance Instance = VK_NULL_HANDLE;
	VkDevice VulkanDevice = VK_NULL_HANDLE;
	std::string GpuName;
	FGpuDeviceRef Device;
};
