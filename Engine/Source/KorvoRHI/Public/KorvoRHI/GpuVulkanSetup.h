#pragma once

// Instance creation, GPU choice and device creation shared by every owner of a GPU device (the
// Vulkan renderer and the headless device), so that all of them pick GPUs by one rule and enable
// what the GPU layer relies on:
// Vulkan 1.3 with dynamic rendering and synchronization2, timeline semaphores, cube-map
// arrays and sampler anisotropy (depth clamp when offered).

#include "KorvoCore/Result.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* GpuValidationLayerName = "VK_LAYER_KHRONOS_validation";

bool IsGpuValidationLayerAvailable();

// Creates an instance with the given extensions plus portability enumeration when offered and,
// with bValidation, the Khronos validation layer and debug utils. OutExtensions receives the
// final extension list.
VkResult CreateGpuInstance(const std::vector<std::string>& RequiredExtensions, bool bValidation,
                           VkInstance& OutInstance, std::vector<std::string>& OutExtensions);

// Empty when the GPU has everything the layer needs; otherwise the missing feature's name
// ("timeline semaphores", "dynamic rendering", ...).
std::string FindMissingGpuFeature(VkPhysicalDevice PhysicalDevice);

struct FGpuChoice
{
	VkPhysicalDevice PhysicalDevice = VK_NULL_HANDLE;
	std::uint32_t QueueFamily = 0;
	std::string Name;
	// What the device must be created with: the swapchain extension when choosing for a surface,
	// plus the portability subset where the GPU offers it.
	std::vector<std::string> DeviceExtensions;
};

// The GPU to use. With a surface: only GPUs that offer swapchains and have a graphics queue
// family able to present to it; without one (headless): any GPU with a graphics queue family.
// The first such family of a GPU is used; a discrete GPU beats any other kind, and among equals
// the first enumerated wins. Fails when no GPU qualifies, or when the chosen one lacks a feature
// of the layer (naming the GPU and the feature).
TResult<FGpuChoice> ChooseGpu(VkInstance Instance, VkSurfaceKHR Surface);

// One queue of the family at priority 1.0 with the layer's features enabled.
VkResult CreateGpuLogicalDevice(VkPhysicalDevice PhysicalDevice, std::uint32_t QueueFamily,
                                const std::vector<std::string>& Extensions, VkDevice& OutDevice);
