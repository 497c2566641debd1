#pragma once

// Instance and device creation shared by every owner of a GPU device (the Vulkan renderer and
// the headless test context), so that all of them enable what the GPU layer relies on:
// Vulkan 1.3 with dynamic rendering and synchronization2, timeline semaphores, cube-map
// arrays and sampler anisotropy (depth clamp when offered).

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

// One queue of the family at priority 1.0 with the layer's features enabled.
VkResult CreateGpuLogicalDevice(VkPhysicalDevice PhysicalDevice, std::uint32_t QueueFamily,
                                const std::vector<std::string>& Extensions, VkDevice& OutDevice);
