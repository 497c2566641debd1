/*
 * Sets up Vulkan in three steps: create an instance, choose a GPU with a queue family, and create
 * a logical device from that choice. ChooseGpu calls FindMissingGpuFeature, whose checks make it
 * valid for CreateGpuLogicalDevice to switch the same features on without asking again. The
 * extension lists that come out of the steps say what was really enabled. The functions hold no
 * state, and the caller owns the instance and device they create.
 */
#include "KorvoRHI/GpuVulkanSetup.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace
{
// Compares the text, not the pointers, because the list holds std::string.
bool Contains(const std::vector<std::string>& List, const char* Name)
{
	return std::find(List.begin(), List.end(), Name) != List.end();
}

// Asks for the count first and for the entries second. The final resize drops unused slots if the
// second call wrote fewer entries. This works before any instance exists.
std::vector<VkExtensionProperties> GetInstanceExtensions()
{
	std::uint32_t Count = 0;
	vkEnumerateInstanceExtensionProperties(nullptr, &Count, nullptr);
	std::vector<VkExtensionProperties> Extensions(Count);
	vkEnumerateInstanceExtensionProperties(nullptr, &Count, Extensions.data());
	Extensions.resize(Count);
	return Extensions;
}

bool HasExtension(const std::vector<VkExtensionProperties>& Available, const char* Name)
{
	return std::any_of(Available.begin(), Available.end(),
	                   [Name](const VkExtensionProperties& Entry)
	                   { return std::strcmp(Entry.extensionName, Name) == 0; });
}

std::vector<VkExtensionProperties> GetDeviceExtensions(VkPhysicalDevice PhysicalDevice)
{
	std::uint32_t Count = 0;
	vkEnumerateDeviceExtensionProperties(PhysicalDevice, nullptr, &Count, nullptr);
	std::vector<VkExtensionProperties> Extensions(Count);
	vkEnumerateDeviceExtensionProperties(PhysicalDevice, nullptr, &Count, Extensions.data());
	Extensions.resize(Count);
	return Extensions;
}

// The first graphics family, in family order, that can also present to the surface when there is
// one; -1 when none can.
std::int64_t FindGraphicsFamily(VkPhysicalDevice PhysicalDevice, VkSurfaceKHR Surface)
{
	// The index in this list is the queue family index that Vulkan expects later.
	std::uint32_t FamilyCount = 0;
	vkGetPhysicalDeviceQueueFamilyProperties(PhysicalDevice, &FamilyCount, nullptr);
	std::vector<VkQueueFamilyProperties> Families(FamilyCount);
	vkGetPhysicalDeviceQueueFamilyProperties(PhysicalDevice, &FamilyCount, Families.data());
	for (std::uint32_t Index = 0; Index < FamilyCount; ++Index)
	{
		if ((Families[Index].queueFlags & VK_QUEUE_GRAPHICS_BIT) == 0)
		{
			continue;
		}
		// Starts as true so that without a surface the first graphics family is accepted.
		VkBool32 bPresent = VK_TRUE;
		if (Surface != VK_NULL_HANDLE)
		{
			vkGetPhysicalDeviceSurfaceSupportKHR(PhysicalDevice, Index, Surface, &bPresent);
		}
		if (bPresent == VK_TRUE)
		{
			return Index;
		}
	}
	return -1;
}

// The core, 1.2 and 1.3 feature structs linked into one pNext chain, used both to query support
// and to enable features. All flags start as false.
struct FFeatureChain
{
	VkPhysicalDeviceFeatures2 Core{};
	VkPhysicalDeviceVulkan12Features Vulkan12{};
	VkPhysicalDeviceVulkan13Features Vulkan13{};

	FFeatureChain()
	{
		Core.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
		Vulkan12.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES;
		Vulkan13.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES;
		Core.pNext = &Vulkan12;
		Vulkan12.pNext = &Vulkan13;
	}
	// A copy would still point at the structs of the original, so copying is forbidden.
	FFeatureChain(const FFeatureChain&) = delete;
	FFeatureChain& operator=(const FFeatureChain&) = delete;
};
} // namespace

// Should be asked before CreateGpuInstance is called with validation, because creating an instance
// with an absent layer fails.
bool IsGpuValidationLayerAvailable()
{
	std::uint32_t Count = 0;
	vkEnumerateInstanceLayerProperties(&Count, nullptr);
	std::vector<VkLayerProperties> Layers(Count);
	vkEnumerateInstanceLayerProperties(&Count, Layers.data());
	Layers.resize(Count);
	return std::any_of(Layers.begin(), Layers.end(),
	                   [](const VkLayerProperties& Layer)
	                   { return std::strcmp(Layer.layerName, GpuValidationLayerName) == 0; });
}

// OutExtensions receives the required extensions plus those added here, and is filled even when
// creation fails.
VkResult CreateGpuInstance(const std::vector<std::string>& RequiredExtensions, bool bValidation,
                           VkInstance& OutInstance, std::vector<std::string>& OutExtensions)
{
	OutExtensions = RequiredExtensions;
	const std::vector<VkExtensionProperties> Available = GetInstanceExtensions();
	VkInstanceCreateFlags Flags = 0;
	// Without this extension and its flag the loader leaves out drivers that implement Vulkan only
	// in part, such as those layered over Metal. The flag is valid only with the extension
	// enabled, so both depend on the same check.
	if (HasExtension(Available, VK_KHR_PORTABILITY_ENUMERATION_EXTENSION_NAME))
	{
		if (!Contains(OutExtensions, VK_KHR_PORTABILITY_ENUMERATION_EXTENSION_NAME))
		{
			OutExtensions.emplace_back(VK_KHR_PORTABILITY_ENUMERATION_EXTENSION_NAME);
		}
		Flags |= VK_INSTANCE_CREATE_ENUMERATE_PORTABILITY_BIT_KHR;
	}
	if (bValidation && !Contains(OutExtensions, VK_EXT_DEBUG_UTILS_EXTENSION_NAME))
	{
		OutExtensions.emplace_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
	}
	std::vector<const char*> Names;
	// The pointers refer to the strings in OutExtensions, so they are taken after the last
	// addition: a growing vector would move its strings.
	for (const std::string& Name : OutExtensions)
	{
		Names.push_back(Name.c_str());
	}

	VkApplicationInfo Application{};
	Application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
	Application.pApplicationName = "KORVO";
	Application.pEngineName = "KORVO";
	Application.apiVersion = VK_API_VERSION_1_3;

	const char* Layers[] = {GpuValidationLayerName};
	VkInstanceCreateInfo Info{};
	Info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
	Info.flags = Flags;
	Info.pApplicationInfo = &Application;
	Info.enabledLayerCount = bValidation ? 1 : 0;
	Info.ppEnabledLayerNames = bValidation ? Layers : nullptr;
	Info.enabledExtensionCount = static_cast<std::uint32_t>(Names.size());
	Info.ppEnabledExtensionNames = Names.data();
	return vkCreateInstance(&Info, nullptr, &OutInstance);
}

// Returns the name of the first requirement the GPU lacks, or an empty string when it has them
// all. Every feature that CreateGpuLogicalDevice turns on unconditionally must be tested here.
std::string FindMissingGpuFeature(VkPhysicalDevice PhysicalDevice)
{
	VkPhysicalDeviceProperties Properties{};
	vkGetPhysicalDeviceProperties(PhysicalDevice, &Properties);
	// Comes first because the 1.3 feature struct may only be queried on a 1.3 device. Versions are
	// packed with the major and minor numbers above the patch, so 1.3.200 passes and 1.2.300 does
	// not.
	if (Properties.apiVersion < VK_API_VERSION_1_3)
	{
		return "Vulkan 1.3";
	}
	FFeatureChain Features;
	vkGetPhysicalDeviceFeatures2(PhysicalDevice, &Features.Core);
	if (!Features.Vulkan12.timelineSemaphore)
	{
		return "timeline semaphores";
	}
	if (!Features.Vulkan12.hostQueryReset)
	{
		return "host query reset";
	}
	if (!Features.Vulkan13.dynamicRendering)
	{
		return "dynamic rendering";
	}
	if (!Features.Vulkan13.synchronization2)
	{
		return "synchronization2";
	}
	if (!Features.Core.features.imageCubeArray)
	{
		return "cube-map arrays";
	}
	if (!Features.Core.features.samplerAnisotropy)
	{
		return "sampler anisotropy";
	}
	return std::string();
}

// Filters out GPUs that lack a usable queue or, with a surface, the swapchain extension, then
// prefers a discrete one. The required features are checked for the chosen GPU, so the error can
// name both it and what it lacks.
TResult<FGpuChoice> ChooseGpu(VkInstance Instance, VkSurfaceKHR Surface)
{
	std::uint32_t Count = 0;
	if (const VkResult Result = vkEnumeratePhysicalDevices(Instance, &Count, nullptr); Result != VK_SUCCESS)
	{
		return TResult<FGpuChoice>::Failure(
		    fmt::format("vkEnumeratePhysicalDevices failed (VkResult {})", static_cast<int>(Result)));
	}
	std::vector<VkPhysicalDevice> Candidates(Count);
	// VK_INCOMPLETE means that more GPUs appeared between the two calls; the ones that were
	// written are still usable.
	if (const VkResult Result = vkEnumeratePhysicalDevices(Instance, &Count, Candidates.data());
	    Result != VK_SUCCESS && Result != VK_INCOMPLETE)
	{
		return TResult<FGpuChoice>::Failure(
		    fmt::format("vkEnumeratePhysicalDevices failed (VkResult {})", static_cast<int>(Result)));
	}
	Candidates.resize(Count);

	FGpuChoice Best;
	std::vector<VkExtensionProperties> BestExtensions;
	// Lower than any score given below, so the first GPU that passes the filters is always taken.
	int BestScore = 0;
	for (VkPhysicalDevice Candidate : Candidates)
	{
		std::vector<VkExtensionProperties> Extensions = GetDeviceExtensions(Candidate);
		if (Surface != VK_NULL_HANDLE && !HasExtension(Extensions, VK_KHR_SWAPCHAIN_EXTENSION_NAME))
		{
			continue;
		}
		const std::int64_t Family = FindGraphicsFamily(Candidate, Surface);
		if (Family < 0)
		{
			continue;
		}
		VkPhysicalDeviceProperties Properties{};
		vkGetPhysicalDeviceProperties(Candidate, &Properties);
		const int Score = Properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU ? 2 : 1;
		// The strict comparison keeps the earlier GPU on a tie: with scores 1, 2 and 2 the second
		// one is chosen.
		if (Score > BestScore)
		{
			BestScore = Score;
			Best.PhysicalDevice = Candidate;
			Best.QueueFamily = static_cast<std::uint32_t>(Family);
			Best.Name = Properties.deviceName;
			// Kept for the portability check after the loop; this iteration no longer needs the
			// list.
			BestExtensions = std::move(Extensions);
		}
	}
	// No candidate passed the filters, which includes the case of no GPU at all.
	if (Best.PhysicalDevice == VK_NULL_HANDLE)
	{
		return TResult<FGpuChoice>::Failure(Surface != VK_NULL_HANDLE
		                                        ? "No GPU supports swapchain presentation to this window"
		                                        : "No GPU has a graphics queue");
	}
	if (Surface != VK_NULL_HANDLE)
	{
		Best.DeviceExtensions.emplace_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
	}
	// A portability driver must be created with the subset extension it offers.
	if (HasExtension(BestExtensions, "VK_KHR_portability_subset"))
	{
		Best.DeviceExtensions.emplace_back("VK_KHR_portability_subset");
	}
	if (const std::string Missing = FindMissingGpuFeature(Best.PhysicalDevice); !Missing.empty())
	{
		return TResult<FGpuChoice>::Failure(
		    fmt::format("GPU '{}' does not support {}, which the GPU layer requires", Best.Name, Missing));
	}
	return TResult<FGpuChoice>::Success(std::move(Best));
}

// Expects a GPU for which FindMissingGpuFeature returned an empty string; asking for an
// unsupported feature makes vkCreateDevice fail.
VkResult CreateGpuLogicalDevice(VkPhysicalDevice PhysicalDevice, std::uint32_t QueueFamily,
                                const std::vector<std::string>& Extensions, VkDevice& OutDevice)
{
	FFeatureChain Supported;
	vkGetPhysicalDeviceFeatures2(PhysicalDevice, &Supported.Core);

	FFeatureChain Enabled;
	Enabled.Core.features.imageCubeArray = VK_TRUE;
	Enabled.Core.features.samplerAnisotropy = VK_TRUE;
	// The one optional feature: it is on where the GPU has it, and its absence does not stop
	// creation.
	Enabled.Core.features.depthClamp = Supported.Core.features.depthClamp;
	Enabled.Vulkan12.timelineSemaphore = VK_TRUE;
	Enabled.Vulkan12.hostQueryReset = VK_TRUE;
	Enabled.Vulkan13.dynamicRendering = VK_TRUE;
	Enabled.Vulkan13.synchronization2 = VK_TRUE;

	const float Priority = 1.0f;
	VkDeviceQueueCreateInfo Queue{};
	Queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
	Queue.queueFamilyIndex = QueueFamily;
	// A single queue is made, so the caller fetches it with index 0.
	Queue.queueCount = 1;
	Queue.pQueuePriorities = &Priority;

	std::vector<const char*> Names;
	for (const std::string& Name : Extensions)
	{
		Names.push_back(Name.c_str());
	}
	VkDeviceCreateInfo Info{};
	Info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
	// The features travel in the pNext chain, so pEnabledFeatures has to stay null. The chain is a
	// local that lives until vkCreateDevice returns.
	Info.pNext = &Enabled.Core;
	Info.queueCreateInfoCount = 1;
	Info.pQueueCreateInfos = &Queue;
	Info.enabledExtensionCount = static_cast<std::uint32_t>(Names.size());
	Info.ppEnabledExtensionNames = Names.data();
	return vkCreateDevice(PhysicalDevice, &Info, nullptr, &OutDevice);
}
