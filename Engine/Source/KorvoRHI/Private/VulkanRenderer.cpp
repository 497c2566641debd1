/*
 * Owns the Vulkan instance, surface, device and swapchain, and runs the acquire and present cycle
 * around each frame. Setup goes through a chain of steps that stops at the first failure, and
 * Destroy takes down whatever was made. BeginFrame waits for a frame slot, acquires an image and
 * fills in the target to draw into; after it succeeds, EndFrame must follow to present that image.
 * An outdated swapchain is marked and rebuilt at the next BeginFrame, while an unrecoverable error
 * sets a lasting failure flag. The GPU layer works on the same device and queue.
 */
#include "KorvoRHI/VulkanRenderer.h"

#include "PresentationResults.h"

#include "KorvoCore/Assert.h"
#include "KorvoCore/Log.h"
#include "KorvoPlatform/Window.h"
#include "KorvoRHI/GpuVulkanSetup.h"
#include "KorvoRHI/SwapchainSelection.h"

#include <fmt/format.h>

#include <array>
#include <string>
#include <vector>

namespace
{
// Anything but VK_SUCCESS counts as failure, including positive status codes such as
// VK_SUBOPTIMAL_KHR. Acquire and present results are therefore classified before they come here.
bool VkOk(VkResult Result, const char* Label)
{
	if (Result == VK_SUCCESS)
	{
		return true;
	}
	FLog::Write(ELogVerbosity::Error, "Vulkan",
	            fmt::format("{} failed (VkResult {})", Label, static_cast<int>(Result)));
	return false;
}

void Fail(const std::string& Message)
{
	FLog::Write(ELogVerbosity::Error, "Vulkan", Message);
}
} // namespace

void FGpuLogCallback::Message(EGpuMessageSeverity Severity, const char* Text)
{
	const ELogVerbosity Level = Severity == EGpuMessageSeverity::Info      ? ELogVerbosity::Info
	                            : Severity == EGpuMessageSeverity::Warning ? ELogVerbosity::Warning
	                                                                       : ELogVerbosity::Error;
	FLog::Write(Level, "Gpu", Text != nullptr ? Text : "");
}

struct FVulkanRenderer::FImpl
{
	// What one frame slot needs for itself. The fence tells when the slot's last submission has
	// finished, and the semaphore when its acquired image is ready.
	struct FFrame
	{
		VkFence Fence = VK_NULL_HANDLE;
		VkSemaphore ImageAvailable = VK_NULL_HANDLE;
	};

	FGpuLogCallback MessageCallback;
	FWindow* Window = nullptr;
	VkInstance Instance = VK_NULL_HANDLE;
	VkSurfaceKHR Surface = VK_NULL_HANDLE;
	VkPhysicalDevice PhysicalDevice = VK_NULL_HANDLE;
	VkDevice Device = VK_NULL_HANDLE;
	VkQueue GraphicsQueue = VK_NULL_HANDLE;
	std::uint32_t QueueFamily = 0;
	std::string GpuName;
	std::vector<std::string> InstanceExtensions;
	std::vector<std::string> DeviceExtensions;
	FGpuDeviceRef GpuDevice;
	VkSwapchainKHR Swapchain = VK_NULL_HANDLE;
	VkExtent2D SwapchainExtent{};
	// Goes up after each successful build and is passed out with the frame target, so a caller can
	// notice that the textures and framebuffers were replaced.
	std::uint64_t SwapchainGeneration = 0;
	std::vector<VkImage> SwapchainImages;
	// One per swapchain image and not per frame slot, because a present may still be waiting on
	// the semaphore when the slot's fence has signalled.
	std::vector<VkSemaphore> PresentSemaphores;
	std::vector<FGpuTextureRef> SwapchainTextures;
	std::vector<FGpuFramebufferRef> Framebuffers;
	// Shared by the framebuffers of all swapchain images.
	FGpuTextureRef DepthTexture;
	std::array<FFrame, 2> Frames{};
	std::uint32_t FrameIndex = 0;
	std::uint32_t ImageIndex = 0;
	bool bFrameInProgress = false;
	// Remembers from acquire to present that the image still works but no longer fits the surface
	// well.
	bool bAcquiredSuboptimal = false;
	bool bSwapchainDirty = false;
	// Once set it is never cleared, and BeginFrame then refuses every frame.
	bool bFailed = false;

	bool Initialize(bool bEnableValidation);
	bool CreateInstance(bool bEnableValidation);
	bool ChooseGpu();
	bool CreateDevice();
	bool CreateFrameSlots();
	bool BuildSwapchain();
	bool BuildSwapchainObjects(VkFormat Format, EGpuFormat GpuFormat, std::uint32_t ReturnedImages,
	                           VkPresentModeKHR PresentMode);
	void TeardownSwapchain();
	bool RecreateFence(FFrame& Frame);
	bool BeginFrame(FFrameTarget& OutTarget);
	bool EndFrame();
	void Destroy();
};

bool FVulkanRenderer::FImpl::Initialize(bool bEnableValidation)
{
	// The order matters: the GPU choice needs the surface, the device needs the chosen GPU, and
	// the swapchain needs the GPU layer's device.
	return CreateInstance(bEnableValidation) && ChooseGpu() && CreateDevice() && CreateFrameSlots() && BuildSwapchain();
}

bool FVulkanRenderer::FImpl::CreateInstance(bool bEnableValidation)
{
	const std::vector<std::string> Required = Window->GetRequiredVulkanInstanceExtensions();
	if (Required.empty())
	{
		Fail("The windowing system reports no Vulkan presentation support");
		return false;
	}
	// If validation is requested but the layer is not installed, startup goes on without it.
	const bool bValidation = bEnableValidation && IsGpuValidationLayerAvailable();
	if (!VkOk(CreateGpuInstance(Required, bValidation, Instance, InstanceExtensions), "vkCreateInstance"))
	{
		// Failed handles are put back to null here and below, because Destroy takes a non-null
		// handle as something it must destroy.
		Instance = VK_NULL_HANDLE;
		return false;
	}
	void* NewSurface = nullptr;
	const auto Result = static_cast<VkResult>(Window->CreateVulkanSurface(Instance, NewSurface));
	Surface = static_cast<VkSurfaceKHR>(NewSurface);
	if (!VkOk(Result, "Create window surface"))
	{
		Surface = VK_NULL_HANDLE;
		return false;
	}
	return true;
}

bool FVulkanRenderer::FImpl::ChooseGpu()
{
	// The leading colons call the free function; without them the name would mean this method.
	TResult<FGpuChoice> Choice = ::ChooseGpu(Instance, Surface);
	if (!Choice)
	{
		Fail(Choice.Error);
		return false;
	}
	PhysicalDevice = Choice.Value.PhysicalDevice;
	QueueFamily = Choice.Value.QueueFamily;
	GpuName = std::move(Choice.Value.Name);
	DeviceExtensions = std::move(Choice.Value.DeviceExtensions);
	FLog::Write(ELogVerbosity::Info, "Vulkan", fmt::format("Using GPU: {}", GpuName));
	return true;
}

bool FVulkanRenderer::FImpl::CreateDevice()
{
	if (!VkOk(CreateGpuLogicalDevice(PhysicalDevice, QueueFamily, DeviceExtensions, Device), "vkCreateDevice"))
	{
		Device = VK_NULL_HANDLE;
		return false;
	}
	// Both the rendering work and the presents go through this one queue, and the empty submits in
	// BeginFrame and EndFrame rely on that for their ordering.
	vkGetDeviceQueue(Device, QueueFamily, 0, &GraphicsQueue);

	FGpuDeviceDesc Desc;
	// The GPU layer is given a pointer into this object and handles created here, so Destroy
	// releases it before the device goes.
	Desc.MessageCallback = &MessageCallback;
	Desc.Instance = Instance;
	Desc.PhysicalDevice = PhysicalDevice;
	Desc.Device = Device;
	Desc.GraphicsQueue = GraphicsQueue;
	Desc.GraphicsQueueIndex = QueueFamily;
	Desc.InstanceExtensions = InstanceExtensions;
	Desc.DeviceExtensions = DeviceExtensions;
	GpuDevice = FGpuDevice::Create(Desc);
	if (GpuDevice == nullptr)
	{
		Fail("The GPU layer failed to create a device");
		return false;
	}
	FLog::Write(ELogVerbosity::Info, "Vulkan", "GPU layer device created");
	return true;
}

bool FVulkanRenderer::FImpl::CreateFrameSlots()
{
	for (FFrame& Frame : Frames)
	{
		VkFenceCreateInfo FenceInfo{};
		FenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
		// Created signalled, because the first BeginFrame on each slot waits on a fence that no
		// submission has used yet.
		FenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
		if (!VkOk(vkCreateFence(Device, &FenceInfo, nullptr, &Frame.Fence), "vkCreateFence"))
		{
			Frame.Fence = VK_NULL_HANDLE;
			return false;
		}
		VkSemaphoreCreateInfo SemaphoreInfo{};
		SemaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
		if (!VkOk(vkCreateSemaphore(Device, &SemaphoreInfo, nullptr, &Frame.ImageAvailable), "vkCreateSemaphore"))
		{
			Frame.ImageAvailable = VK_NULL_HANDLE;
			return false;
		}
	}
	return true;
}

// Creates the swapchain and everything that depends on its images. Expects that no swapchain
// exists, so BeginFrame tears the old one down first.
bool FVulkanRenderer::FImpl::BuildSwapchain()
{
	int Width = 0;
	int Height = 0;
	Window->GetFramebufferSize(Width, Height);
	if (Width < 1 || Height < 1)
	{
		Fail(fmt::format("Cannot create a swapchain for a {}x{} framebuffer", Width, Height));
		return false;
	}
	VkSurfaceCapabilitiesKHR Capabilities{};
	if (!VkOk(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(PhysicalDevice, Surface, &Capabilities),
	          "Get surface capabilities"))
	{
		return false;
	}
	constexpr VkImageUsageFlags Usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
	// Both usage bits must be present, so the masked value is compared with the whole mask and not
	// with zero.
	if ((Capabilities.supportedUsageFlags & Usage) != Usage)
	{
		Fail("Surface does not support colour-attachment and transfer-destination images");
		return false;
	}
	std::uint32_t FormatCount = 0;
	// Vulkan lists are read in two calls, first for the count and then for the data.
	vkGetPhysicalDeviceSurfaceFormatsKHR(PhysicalDevice, Surface, &FormatCount, nullptr);
	std::vector<VkSurfaceFormatKHR> Formats(FormatCount);
	vkGetPhysicalDeviceSurfaceFormatsKHR(PhysicalDevice, Surface, &FormatCount, Formats.data());
	std::uint32_t ModeCount = 0;
	vkGetPhysicalDeviceSurfacePresentModesKHR(PhysicalDevice, Surface, &ModeCount, nullptr);
	std::vector<VkPresentModeKHR> Modes(ModeCount);
	vkGetPhysicalDeviceSurfacePresentModesKHR(PhysicalDevice, Surface, &ModeCount, Modes.data());
	// ChooseSurfaceFormat asserts on an empty list, so this check has to come first.
	if (Formats.empty() || Modes.empty())
	{
		Fail("Surface reports no formats or present modes");
		return false;
	}
	const VkSurfaceFormatKHR Format = FSwapchainSelection::ChooseSurfaceFormat(Formats);
	EGpuFormat GpuFormat = EGpuFormat::Unknown;
	// The chosen format may be the surface's first one and not a preferred one, so it can lack a
	// counterpart in the GPU layer.
	if (!FSwapchainSelection::TryConvertToGpuFormat(Format.format, GpuFormat))
	{
		Fail(fmt::format("Swapchain format {} is not supported for rendering", static_cast<int>(Format.format)));
		return false;
	}
	// Passing true selects FIFO, whatever the list holds.
	const VkPresentModeKHR PresentMode = FSwapchainSelection::ChoosePresentMode(Modes, true);
	const VkExtent2D Extent = FSwapchainSelection::ChooseExtent(Capabilities, static_cast<std::uint32_t>(Width),
	                                                            static_cast<std::uint32_t>(Height));

	VkSwapchainCreateInfoKHR Info{};
	Info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
	Info.surface = Surface;
	Info.minImageCount = FSwapchainSelection::ChooseImageCount(Capabilities);
	Info.imageFormat = Format.format;
	Info.imageColorSpace = Format.colorSpace;
	Info.imageExtent = Extent;
	Info.imageArrayLayers = 1;
	Info.imageUsage = Usage;
	Info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
	Info.preTransform = Capabilities.currentTransform;
	Info.compositeAlpha = (Capabilities.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR) != 0
	                          ? VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR
	                          : VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
	Info.presentMode = PresentMode;
	Info.clipped = VK_TRUE;
	if (!VkOk(vkCreateSwapchainKHR(Device, &Info, nullptr, &Swapchain), "vkCreateSwapchainKHR"))
	{
		Swapchain = VK_NULL_HANDLE;
		return false;
	}
	SwapchainExtent = Extent;
	// The driver may create more images than the requested minimum, so the real count is read
	// back.
	std::uint32_t ImageCount = 0;
	vkGetSwapchainImagesKHR(Device, Swapchain, &ImageCount, nullptr);
	SwapchainImages.resize(ImageCount);
	vkGetSwapchainImagesKHR(Device, Swapchain, &ImageCount, SwapchainImages.data());
	if (!BuildSwapchainObjects(Format.format, GpuFormat, ImageCount, PresentMode))
	{
		// Never leave image lists that lack textures or framebuffers: back to "no swapchain",
		// so the next BeginFrame builds again from scratch.
		TeardownSwapchain();
		return false;
	}
	return true;
}

bool FVulkanRenderer::FImpl::BuildSwapchainObjects(VkFormat Format, EGpuFormat GpuFormat, std::uint32_t ReturnedImages,
                                                   VkPresentModeKHR PresentMode)
{
	// Filled with null handles first, so that after a failure partway TeardownSwapchain destroys
	// just the semaphores that were made.
	PresentSemaphores.assign(SwapchainImages.size(), VK_NULL_HANDLE);
	for (VkSemaphore& Semaphore : PresentSemaphores)
	{
		VkSemaphoreCreateInfo SemaphoreInfo{};
		SemaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
		if (!VkOk(vkCreateSemaphore(Device, &SemaphoreInfo, nullptr, &Semaphore), "vkCreateSemaphore"))
		{
			Semaphore = VK_NULL_HANDLE;
			return false;
		}
	}
	FGpuTextureDesc DepthDesc;
	DepthDesc.Width = SwapchainExtent.width;
	DepthDesc.Height = SwapchainExtent.height;
	DepthDesc.Format = EGpuFormat::D32;
	DepthDesc.bIsRenderTarget = true;
	DepthDesc.InitialState = EGpuResourceState::DepthWrite;
	DepthDesc.DebugName = "Depth buffer";
	DepthTexture = GpuDevice->CreateTexture(DepthDesc);
	if (DepthTexture == nullptr)
	{
		Fail("The GPU layer could not create the depth buffer");
		return false;
	}
	for (VkImage Image : SwapchainImages)
	{
		FGpuTextureDesc ImageDesc;
		ImageDesc.Width = SwapchainExtent.width;
		ImageDesc.Height = SwapchainExtent.height;
		ImageDesc.Format = GpuFormat;
		ImageDesc.bIsRenderTarget = true;
		ImageDesc.InitialState = EGpuResourceState::Present;
		ImageDesc.DebugName = "Swapchain image";
		FGpuTextureRef Texture = GpuDevice->CreateTextureForNativeImage(Image, ImageDesc);
		if (Texture == nullptr)
		{
			Fail("The GPU layer could not wrap a swapchain image");
			return false;
		}
		FGpuFramebufferDesc FramebufferDesc;
		FramebufferDesc.ColorAttachments.push_back({Texture, {}});
		FramebufferDesc.DepthAttachment = {DepthTexture, {}};
		FGpuFramebufferRef Framebuffer = GpuDevice->CreateFramebuffer(FramebufferDesc);
		if (Framebuffer == nullptr)
		{
			Fail("The GPU layer could not create a framebuffer");
			return false;
		}
		// Both lists grow together once the texture and framebuffer exist, so one image index is
		// valid for either.
		SwapchainTextures.push_back(std::move(Texture));
		Framebuffers.push_back(std::move(Framebuffer));
	}
	// Swapchain images start with undefined content; a frame may be presented without anyone
	// drawing into it (the player presents even when rendering failed), so give every image a
	// defined black first.
	FGpuCommandListRef Prepare = GpuDevice->CreateCommandList();
	Prepare->Open();
	for (const FGpuTextureRef& Texture : SwapchainTextures)
	{
		Prepare->ClearTextureFloat(Texture.get(), {}, {0.0f, 0.0f, 0.0f, 1.0f});
	}
	Prepare->Close();
	if (!GpuDevice->ExecuteCommandList(*Prepare))
	{
		Fail("The GPU layer could not prepare the swapchain images");
		return false;
	}
	++SwapchainGeneration;
	FLog::Write(ELogVerbosity::Info, "Vulkan",
	            fmt::format("Swapchain: {}x{}, {} images, format {}, present mode {}", SwapchainExtent.width,
	                        SwapchainExtent.height, ReturnedImages, static_cast<int>(Format),
	                        static_cast<int>(PresentMode)));
	return true;
}

// Also works on a partly built swapchain. The device must have finished using these objects, which
// is why BeginFrame and Destroy wait for idle first.
void FVulkanRenderer::FImpl::TeardownSwapchain()
{
	Framebuffers.clear();
	SwapchainTextures.clear();
	DepthTexture.reset();
	if (GpuDevice != nullptr)
	{
		// Lets the GPU layer let go of the released wrappers before the swapchain, which owns the
		// native images, is destroyed.
		GpuDevice->RunGarbageCollection();
	}
	for (VkSemaphore Semaphore : PresentSemaphores)
	{
		if (Semaphore != VK_NULL_HANDLE)
		{
			vkDestroySemaphore(Device, Semaphore, nullptr);
		}
	}
	PresentSemaphores.clear();
	SwapchainImages.clear();
	if (Swapchain != VK_NULL_HANDLE)
	{
		vkDestroySwapchainKHR(Device, Swapchain, nullptr);
		Swapchain = VK_NULL_HANDLE;
	}
}

// The new fence starts signalled, as in CreateFrameSlots. If it cannot be made, the slot has
// nothing to wait on, so the renderer is marked as failed.
bool FVulkanRenderer::FImpl::RecreateFence(FFrame& Frame)
{
	vkDestroyFence(Device, Frame.Fence, nullptr);
	VkFenceCreateInfo FenceInfo{};
	FenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
	FenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
	if (!VkOk(vkCreateFence(Device, &FenceInfo, nullptr, &Frame.Fence), "vkCreateFence"))
	{
		Frame.Fence = VK_NULL_HANDLE;
		bFailed = true;
		return false;
	}
	return true;
}

// A false result means that no frame was started and EndFrame must not be called. It may be
// temporary, as with a minimised window; HasFailed tells the lasting case apart.
bool FVulkanRenderer::FImpl::BeginFrame(FFrameTarget& OutTarget)
{
	CORE_CHECK(!bFrameInProgress, "BeginFrame called twice without EndFrame");
	if (bFailed)
	{
		return false;
	}
	int Width = 0;
	int Height = 0;
	Window->GetFramebufferSize(Width, Height);
	if (Width <= 0 || Height <= 0)
	{
		return false;
	}
	if (bSwapchainDirty || Swapchain == VK_NULL_HANDLE)
	{
		vkDeviceWaitIdle(Device);
		TeardownSwapchain();
		// Clearing the flag before the build loses nothing: if the build fails, the swapchain is
		// null and the next call tries again.
		bSwapchainDirty = false;
		if (!BuildSwapchain())
		{
			return false;
		}
	}
	FFrame& Frame = Frames[FrameIndex];
	// The wait keeps the CPU at most two frames ahead. The fence is not reset here, since an early
	// return below would leave it unsignalled and the next wait on this slot would never end.
	vkWaitForFences(Device, 1, &Frame.Fence, VK_TRUE, UINT64_MAX);

	std::uint32_t AcquiredIndex = 0;
	const VkResult Acquired =
	    vkAcquireNextImageKHR(Device, Swapchain, UINT64_MAX, Frame.ImageAvailable, VK_NULL_HANDLE, &AcquiredIndex);
	const EAcquireOutcome Outcome = ClassifyAcquireResult(Acquired);
	if (Outcome == EAcquireOutcome::Rebuild)
	{
		// The rebuild is left to the next call, so this frame is skipped.
		bSwapchainDirty = true;
		return false;
	}
	if (Outcome == EAcquireOutcome::Fail)
	{
		// A lost surface or device never comes back: stop trying, so the caller can fail.
		VkOk(Acquired, "vkAcquireNextImageKHR");
		bFailed = true;
		return false;
	}
	const VkPipelineStageFlags WaitStage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
	// This submit carries no commands. It waits for the acquired image, and work submitted later
	// to the same queue waits behind it, so the GPU layer's command lists need no semaphore of
	// their own.
	VkSubmitInfo Submit{};
	Submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
	Submit.waitSemaphoreCount = 1;
	Submit.pWaitSemaphores = &Frame.ImageAvailable;
	Submit.pWaitDstStageMask = &WaitStage;
	if (!VkOk(vkQueueSubmit(GraphicsQueue, 1, &Submit, VK_NULL_HANDLE), "vkQueueSubmit (acquire)"))
	{
		bSwapchainDirty = true;
		return false;
	}
	ImageIndex = AcquiredIndex;
	// A suboptimal image is still drawn and presented; the flag goes to the present classification
	// in EndFrame.
	bAcquiredSuboptimal = Outcome == EAcquireOutcome::DrawThenRebuild;
	bFrameInProgress = true;
	OutTarget.Texture = SwapchainTextures[ImageIndex].get();
	OutTarget.Framebuffer = Framebuffers[ImageIndex].get();
	OutTarget.DepthTexture = DepthTexture.get();
	OutTarget.Width = SwapchainExtent.width;
	OutTarget.Height = SwapchainExtent.height;
	OutTarget.Generation = SwapchainGeneration;
	return true;
}

bool FVulkanRenderer::FImpl::EndFrame()
{
	CORE_CHECK(bFrameInProgress, "EndFrame called without a successful BeginFrame");
	bFrameInProgress = false;
	FFrame& Frame = Frames[FrameIndex];
	// Reset only now, directly before the submit that will signal it again.
	vkResetFences(Device, 1, &Frame.Fence);

	// Another submit without commands: its semaphore and fence signal after all work queued before
	// it, which includes the frame's drawing. The present then waits on the semaphore.
	VkSubmitInfo Submit{};
	Submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
	Submit.signalSemaphoreCount = 1;
	Submit.pSignalSemaphores = &PresentSemaphores[ImageIndex];
	if (!VkOk(vkQueueSubmit(GraphicsQueue, 1, &Submit, Frame.Fence), "vkQueueSubmit (present)"))
	{
		// The fence was reset and nothing will signal it: replace it with a signalled one so the
		// next frame on this slot does not wait forever. The acquired image was never
		// presented, so the swapchain is rebuilt.
		vkDeviceWaitIdle(Device);
		RecreateFence(Frame);
		bSwapchainDirty = true;
		return false;
	}
	VkPresentInfoKHR Present{};
	Present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
	Present.waitSemaphoreCount = 1;
	Present.pWaitSemaphores = &PresentSemaphores[ImageIndex];
	Present.swapchainCount = 1;
	Present.pSwapchains = &Swapchain;
	Present.pImageIndices = &ImageIndex;
	const VkResult Presented = vkQueuePresentKHR(GraphicsQueue, &Present);
	// The slots alternate 0, 1, 0. A failed submit returns before this point, so the next frame
	// uses the same slot with its replaced fence.
	FrameIndex = (FrameIndex + 1) % 2;
	GpuDevice->RunGarbageCollection();

	const FPresentOutcome Outcome = ClassifyPresentResult(Presented, bAcquiredSuboptimal);
	// Flags are combined with their old values, so a good present does not cancel an earlier
	// request to rebuild.
	bSwapchainDirty = bSwapchainDirty || Outcome.bRebuild;
	bFailed = bFailed || Outcome.bFailed;
	if (Outcome.bReportError)
	{
		VkOk(Presented, "vkQueuePresentKHR");
	}
	return Outcome.bPresented;
}

// Takes things down in reverse order of creation. Null handles are skipped, so it also cleans up
// after an Initialize that stopped halfway.
void FVulkanRenderer::FImpl::Destroy()
{
	if (Device != VK_NULL_HANDLE)
	{
		// Nothing below may be destroyed while the GPU still uses it.
		vkDeviceWaitIdle(Device);
		TeardownSwapchain();
		for (FFrame& Frame : Frames)
		{
			if (Frame.ImageAvailable != VK_NULL_HANDLE)
			{
				vkDestroySemaphore(Device, Frame.ImageAvailable, nullptr);
				Frame.ImageAvailable = VK_NULL_HANDLE;
			}
			if (Frame.Fence != VK_NULL_HANDLE)
			{
				vkDestroyFence(Device, Frame.Fence, nullptr);
				Frame.Fence = VK_NULL_HANDLE;
			}
		}
		if (GpuDevice != nullptr)
		{
			GpuDevice->RunGarbageCollection();
			// The GPU layer's device wraps the Vulkan device, so it has to go first.
			GpuDevice.reset();
		}
		vkDestroyDevice(Device, nullptr);
		Device = VK_NULL_HANDLE;
	}
	// The surface follows the swapchain built on it and precedes the instance it came from.
	if (Surface != VK_NULL_HANDLE)
	{
		vkDestroySurfaceKHR(Instance, Surface, nullptr);
		Surface = VK_NULL_HANDLE;
	}
	if (Instance != VK_NULL_HANDLE)
	{
		vkDestroyInstance(Instance, nullptr);
		Instance = VK_NULL_HANDLE;
	}
}

FVulkanRenderer::FVulkanRenderer() : Impl(std::make_unique<FImpl>()) {}

FVulkanRenderer::~FVulkanRenderer()
{
	Impl->Destroy();
}

std::unique_ptr<FVulkanRenderer> FVulkanRenderer::Create(FWindow& Window, bool bEnableValidation)
{
	std::unique_ptr<FVulkanRenderer> Renderer(new FVulkanRenderer());
	// Initialize asks the window for extensions and a surface, so the pointer is set first. It is
	// not owned, and later frames read the window size through it.
	Renderer->Impl->Window = &Window;
	if (!Renderer->Impl->Initialize(bEnableValidation))
	{
		// Returning destroys the renderer, whose destructor calls Destroy on whatever was created.
		return nullptr;
	}
	return Renderer;
}

FGpuDevice* FVulkanRenderer::GetDevice() const
{
	// The pointer is borrowed and ends with the renderer.
	return Impl->GpuDevice.get();
}

bool FVulkanRenderer::BeginFrame(FFrameTarget& OutTarget)
{
	return Impl->BeginFrame(OutTarget);
}

bool FVulkanRenderer::EndFrame()
{
	return Impl->EndFrame();
}

bool FVulkanRenderer::HasFailed() const
{
	// Tells a caller whose BeginFrame or EndFrame returned false whether trying again is
	// pointless.
	return Impl->bFailed;
}
