#include "GpuTestContext.h"

#include "KorvoRHI/GpuVulkanSetup.h"

#include <fmt/format.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

bool IsTestValidationEnabled()
{
	const char* Setting = std::getenv("KORVO_TEST_VALIDATION");
	return Setting != nullptr && std::strcmp(Setting, "1") == 0 && IsGpuValidationLayerAvailable();
}

void PinVulkanDriverLibraries()
{
	for (const char* Library : {"libvulkan_lvp.so", "libVkLayer_khronos_validation.so"})
	{
		// RTLD_NOLOAD: only a library that is already loaded gains a reference; nothing new loads.
		dlopen(Library, RTLD_NOW | RTLD_NOLOAD);
	}
}

void FGpuTestMessages::Message(EGpuMessageSeverity Severity, const char* Text)
{
	if (Severity == EGpuMessageSeverity::Error || Severity == EGpuMessageSeverity::Fatal)
	{
		std::lock_guard Lock(Mutex);
		Errors.emplace_back(Text != nullptr ? Text : "");
	}
}

std::vector<std::string> FGpuTestMessages::TakeErrors()
{
	std::lock_guard Lock(Mutex);
	return std::move(Errors);
}

std::unique_ptr<FGpuTestContext> FGpuTestContext::Create(std::string& OutReason)
{
	std::unique_ptr<FGpuTestContext> Context(new FGpuTestContext());
	std::vector<std::string> InstanceExtensions;
	if (VkResult Result = CreateGpuInstance({}, IsTestValidationEnabled(), Context->Instance, InstanceExtensions);
	    Result != VK_SUCCESS)
	{
		OutReason = fmt::format("vkCreateInstance failed (VkResult {})", static_cast<int>(Result));
		return nullptr;
	}
	std::uint32_t Count = 0;
	vkEnumeratePhysicalDevices(Context->Instance, &Count, nullptr);
	PinVulkanDriverLibraries();
	std::vector<VkPhysicalDevice> PhysicalDevices(Count);
	vkEnumeratePhysicalDevices(Context->Instance, &Count, PhysicalDevices.data());
	for (VkPhysicalDevice PhysicalDevice : PhysicalDevices)
	{
		if (!FindMissingGpuFeature(PhysicalDevice).empty())
		{
			continue;
		}
		std::uint32_t FamilyCount = 0;
		vkGetPhysicalDeviceQueueFamilyProperties(PhysicalDevice, &FamilyCount, nullptr);
		std::vector<VkQueueFamilyProperties> Families(FamilyCount);
		vkGetPhysicalDeviceQueueFamilyProperties(PhysicalDevice, &FamilyCount, Families.data());
		for (std::uint32_t Family = 0; Family < FamilyCount; ++Family)
		{
			if ((Families[Family].queueFlags & VK_QUEUE_GRAPHICS_BIT) == 0)
			{
				continue;
			}
			if (CreateGpuLogicalDevice(PhysicalDevice, Family, {}, Context->VulkanDevice) != VK_SUCCESS)
			{
				break;
			}
			VkQueue Queue = VK_NULL_HANDLE;
			vkGetDeviceQueue(Context->VulkanDevice, Family, 0, &Queue);
			FGpuDeviceDesc Desc;
			Desc.MessageCallback = &Context->Messages;
			Desc.Instance = Context->Instance;
			Desc.PhysicalDevice = PhysicalDevice;
			Desc.Device = Context->VulkanDevice;
			Desc.GraphicsQueue = Queue;
			Desc.GraphicsQueueIndex = Family;
			Desc.InstanceExtensions = InstanceExtensions;
			Context->Device = FGpuDevice::Create(Desc);
			if (Context->Device == nullptr)
			{
				OutReason = "FGpuDevice::Create failed";
				return nullptr;
			}
			return Context;
		}
	}
	OutReason = "no Vulkan device with the features the GPU layer needs";
	return nullptr;
}

FGpuTestContext::~FGpuTestContext()
{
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
