// CPU side of one model-renderer frame (scene box, shadow fit, culling, constants and command
// recording) for a grid of built-in cubes, on the first Vulkan device (lavapipe under the test
// command). The GPU work of each frame is waited for outside the timed region.

#include "KorvoRHI/GpuDevice.h"
#include "KorvoRHI/GpuVulkanSetup.h"
#include "KorvoRHI/ModelRenderer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace
{
class FBenchmarkMessages final : public IGpuMessageCallback
{
public:
	void Message(EGpuMessageSeverity, const char*) override {}
};

struct FHeadlessGpu
{
	FBenchmarkMessages Messages;
	VkInstance Instance = VK_NULL_HANDLE;
	VkDevice VulkanDevice = VK_NULL_HANDLE;
	FGpuDeviceRef Device;

	~FHeadlessGpu()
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

	bool Create()
	{
		std::vector<std::string> Extensions;
		if (CreateGpuInstance({}, false, Instance, Extensions) != VK_SUCCESS)
		{
			return false;
		}
		std::uint32_t Count = 0;
		vkEnumeratePhysicalDevices(Instance, &Count, nullptr);
		std::vector<VkPhysicalDevice> PhysicalDevices(Count);
		vkEnumeratePhysicalDevices(Instance, &Count, PhysicalDevices.data());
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
				if ((Families[Family].queueFlags & VK_QUEUE_GRAPHICS_BIT) == 0 ||
				    CreateGpuLogicalDevice(PhysicalDevice, Family, {}, VulkanDevice) != VK_SUCCESS)
				{
					continue;
				}
				VkQueue Queue = VK_NULL_HANDLE;
				vkGetDeviceQueue(VulkanDevice, Family, 0, &Queue);
				FGpuDeviceDesc Desc;
				Desc.MessageCallback = &Messages;
				Desc.Instance = Instance;
				Desc.PhysicalDevice = PhysicalDevice;
				Desc.Device = VulkanDevice;
				Desc.GraphicsQueue = Queue;
				Desc.GraphicsQueueIndex = Family;
				Desc.InstanceExtensions = Extensions;
				Device = FGpuDevice::Create(Desc);
				return Device != nullptr;
			}
		}
		return false;
	}
};

FGpuTextureRef MakeTargetTexture(FGpuDevice& Device, EGpuFormat Format)
{
	FGpuTextureDesc Desc;
	Desc.Width = 256;
	Desc.Height = 256;
	Desc.Format = Format;
	Desc.bIsRenderTarget = true;
	Desc.InitialState = Format == EGpuFormat::D32 ? EGpuResourceState::DepthWrite : EGpuResourceState::ShaderResource;
	return Device.CreateTexture(Desc);
}

void BenchmarkRenderCubeGrid(benchmark::State& State)
{
	FHeadlessGpu Gpu;
	if (!Gpu.Create())
	{
		State.SkipWithError("No Vulkan device");
		return;
	}
	{
		std::unique_ptr<FModelRenderer> Renderer =
		    FModelRenderer::Create(Gpu.Device.get(), std::filesystem::temp_directory_path());
		if (Renderer == nullptr)
		{
			State.SkipWithError("The model renderer could not be created");
			return;
		}
		FGpuTextureRef Color = MakeTargetTexture(*Gpu.Device, EGpuFormat::RGBA8_UNORM);
		FGpuTextureRef Depth = MakeTargetTexture(*Gpu.Device, EGpuFormat::D32);
		FGpuFramebufferDesc FramebufferDesc;
		FramebufferDesc.ColorAttachments.push_back({Color, {}});
		FramebufferDesc.DepthAttachment = {Depth, {}};
		FGpuFramebufferRef Framebuffer = Gpu.Device->CreateFramebuffer(FramebufferDesc);
		FFrameTarget Target{Color.get(), Framebuffer.get(), Depth.get(), 256, 256, 1};

		const std::uint32_t Cube = Renderer->ResolveModel("builtin:cube");
		const int Side = static_cast<int>(State.range(0));
		std::vector<FModelInstance> Instances;
		for (int X = 0; X < Side; ++X)
		{
			for (int Z = 0; Z < Side; ++Z)
			{
				FModelInstance& Instance = Instances.emplace_back();
				Instance.ModelIndex = Cube;
				Instance.World = glm::translate(
				    glm::mat4(1.0f), glm::vec3(float(X - Side / 2) * 2.0f, 0.0f, float(Z - Side / 2) * 2.0f));
			}
		}
		FCamera Camera;
		Camera.Position = {0.0f, 40.0f, 120.0f};
		Camera.FarPlane = 400.0f;
		FMainLight Light;
		Light.Direction = glm::normalize(glm::vec3(0.4f, 1.0f, 0.3f));
		Light.Radiance = glm::vec3(3.0f);
		FEnvironmentSettings Environment;
		FRenderSettings Settings;
		Settings.ShadowDistance = 0.0f;
		// The first frame builds the sky, the targets and the pipelines; only later frames count.
		if (!Renderer->Render(Target, Camera, Instances, Light, Environment, Settings))
		{
			State.SkipWithError("The first frame failed");
			return;
		}
		Gpu.Device->WaitForIdle();
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(Renderer->Render(Target, Camera, Instances, Light, Environment, Settings));
			State.PauseTiming();
			Gpu.Device->WaitForIdle();
			Gpu.Device->RunGarbageCollection();
			State.ResumeTiming();
		}
		State.counters["instances"] = static_cast<double>(Instances.size());
		Gpu.Device->WaitForIdle();
	}
}
} // namespace

BENCHMARK(BenchmarkRenderCubeGrid)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);
