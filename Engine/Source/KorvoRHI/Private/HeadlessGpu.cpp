/*
 * Brings up a GPU device without a window and takes it down again. Create runs the setup steps in
 * order and stores each handle in the object as soon as it exists, so that the destructor can
 * clean up after a failure at any step.
 */
#include "KorvoRHI/HeadlessGpu.h"

#include "KorvoRHI/GpuVulkanSetup.h"
#include "KorvoRHI/VulkanRenderer.h"

#include <fmt/format.h>

// Holds the default message callback on the heap, at an address that stays the same while the
// owner lives.
struct FHeadlessGpu::FLogForwarder
{
	FGpuLogCallback Callback;
};

FHeadlessGpu::FHeadlessGpu() : LogForwarder(std::make_unique<FLogForwarder>()) {}

TResult<std::unique_ptr<FHeadlessGpu>> FHeadlessGpu::Create(const FHeadlessGpuDesc& Desc)
{
	using FResult = TResult<std::unique_ptr<FHeadlessGpu>>;
	// Owned from the start, so every early return below runs the destructor on whatever has been
	// made so far.
	std::unique_ptr<FHeadlessGpu> Gpu(new FHeadlessGpu());
	IGpuMessageCallback* Callback =
	    Desc.MessageCallback != nullptr ? Desc.MessageCallback : &Gpu->LogForwarder->Callback;

	std::vector<std::string> InstanceExtensions;
	// Validation is dropped without an error when the layer is not installed.
	const bool bValidation = Desc.bEnableValidation && IsGpuValidationLayerAvailable();
	if (const VkResult Result = CreateGpuInstance({}, bValidation, Gpu->Instance, InstanceExtensions);
	    Result != VK_SUCCESS)
	{
		// A failed call need not leave a usable handle, and the destructor destroys any that is
		// not null.
		Gpu->Instance = VK_NULL_HANDLE;
		return FResult::Failure(fmt::format("vkCreateInstance failed (VkResult {})", static_cast<int>(Result)));
	}
	// With no surface, any graphics family will do and no swapchain extension is asked for.
	TResult<FGpuChoice> Choice = ChooseGpu(Gpu->Instance, VK_NULL_HANDLE);
	if (!Choice)
	{
		return FResult::Failure(Choice.Error);
	}
	Gpu->GpuName = Choice.Value.Name;
	if (const VkResult Result = CreateGpuLogicalDevice(Choice.Value.PhysicalDevice, Choice.Value.QueueFamily,
	                                                   Choice.Value.DeviceExtensions, Gpu->VulkanDevice);
	    Result != VK_SUCCESS)
	{
		Gpu->VulkanDevice = VK_NULL_HANDLE;
		return FResult::Failure(
		    fmt::format("vkCreateDevice failed for GPU '{}' (VkResult {})", Gpu->GpuName, static_cast<int>(Result)));
	}
	VkQueue Queue = VK_NULL_HANDLE;
	vkGetDeviceQueue(Gpu->VulkanDevice, Choice.Value.QueueFamily, 0, &Queue);

	FGpuDeviceDesc DeviceDesc;
	DeviceDesc.MessageCallback = Callback;
	DeviceDesc.Instance = Gpu->Instance;
	DeviceDesc.PhysicalDevice = Choice.Value.PhysicalDevice;
	DeviceDesc.Device = Gpu->VulkanDevice;
	DeviceDesc.GraphicsQueue = Queue;
	DeviceDesc.GraphicsQueueIndex = Choice.Value.QueueFamily;
	DeviceDesc.InstanceExtensions = std::move(InstanceExtensions);
	// The list can be moved because vkCreateDevice has already used it.
	DeviceDesc.DeviceExtensions = std::move(Choice.Value.DeviceExtensions);
	Gpu->Device = FGpuDevice::Create(DeviceDesc);
	if (Gpu->Device == nullptr)
	{
		return FResult::Failure(fmt::format("The GPU layer failed to create a device on GPU '{}'", Gpu->GpuName));
	}
	return FResult::Success(std::move(Gpu));
}

// Takes things down in reverse order of creation. Each step tolerates a missing object, as Create
// may have stopped early.
FHeadlessGpu::~FHeadlessGpu()
{
	if (Device != nullptr)
	{
		Device->WaitForIdle();
		Device->RunGarbageCollection();
	}
	// Has to go before vkDestroyDevice, since the layer's objects release their Vulkan handles
	// through that device.
	Device.reset();
	if (VulkanDevice != VK_NULL_HANDLE)
	{
		vkDestroyDevice(VulkanDevice, nullptr);
	}
	if (Instance != VK_NULL_HANDLE)
	{
		vkDestroyInstance(Instance, nullptr);
	}
}
