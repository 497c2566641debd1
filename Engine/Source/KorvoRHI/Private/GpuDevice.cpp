/*
 * Wraps a Vulkan instance, physical device, device and graphics queue that the caller supplies,
 * and adds submission tracking, memory allocation, timer queries and texture read-back. Create
 * hands out a device only after Initialize has read the limits and made a timeline semaphore.
 * ExecuteCommandList signals that semaphore with a rising number and parks the recording in
 * InFlight; RunGarbageCollection compares those numbers with the semaphore's counter and releases
 * what the GPU has finished. Recordings therefore stay in InFlight until somebody collects them or
 * the device is destroyed. The VkDevice must have timeline semaphores, synchronization2 and host
 * query reset enabled.
 */
#include "KorvoRHI/GpuDevice.h"

#include "GpuMemory.h"
#include "GpuRecording.h"
#include "GpuVulkanMapping.h"
#include "KorvoCore/Assert.h"
#include "KorvoCore/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace
{
// Runs inside whichever Vulkan call triggered the message, on that call's thread. The user data is
// the raw callback pointer given to the messenger, so the callback must outlive the messenger.
// With a null callback the message is dropped here, whereas Report falls back to the log.
VKAPI_ATTR VkBool32 VKAPI_CALL ForwardValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT Severity,
                                                        VkDebugUtilsMessageTypeFlagsEXT,
                                                        const VkDebugUtilsMessengerCallbackDataEXT* Data,
                                                        void* UserData)
{
	auto* Callback = static_cast<IGpuMessageCallback*>(UserData);
	// The messenger subscribes to warnings and errors only, so whatever is not an error can be
	// treated as a warning.
	const EGpuMessageSeverity Level = (Severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) != 0
	                                      ? EGpuMessageSeverity::Error
	                                      : EGpuMessageSeverity::Warning;
	if (Callback != nullptr)
	{
		Callback->Message(Level, Data != nullptr ? Data->pMessage : nullptr);
	}
	// VK_FALSE lets the Vulkan call that raised the message carry on; VK_TRUE would abort it.
	return VK_FALSE;
}

bool HasName(const std::vector<std::string>& List, const char* Name)
{
	return std::find(List.begin(), List.end(), Name) != List.end();
}
} // namespace

std::shared_ptr<FGpuDevice> FGpuDevice::Create(const FGpuDeviceDesc& Desc)
{
	// The object is built before the handles are checked so that Report can already reach the
	// callback in Desc.
	std::shared_ptr<FGpuDevice> Device(new FGpuDevice(Desc));
	if (Desc.Instance == VK_NULL_HANDLE || Desc.PhysicalDevice == VK_NULL_HANDLE || Desc.Device == VK_NULL_HANDLE ||
	    Desc.GraphicsQueue == VK_NULL_HANDLE)
	{
		Device->Report(EGpuMessageSeverity::Error, "The GPU device needs an instance, a physical device, a device "
		                                           "and a graphics queue.");
		return nullptr;
	}
	if (!Device->Initialize())
	{
		return nullptr;
	}
	return Device;
}

bool FGpuDevice::Initialize()
{
	Memory = FGpuMemoryAllocator::Create(Desc.Device, Desc.PhysicalDevice);
	VkPhysicalDeviceProperties Properties{};
	vkGetPhysicalDeviceProperties(Desc.PhysicalDevice, &Properties);
	TimestampPeriod = Properties.limits.timestampPeriod;
	MemoryBlockLimit = Properties.limits.maxMemoryAllocationCount;
	// Keeps the limit at 1 or above, the value that means no anisotropic filtering.
	MaxSamplerAnisotropy = std::max(Properties.limits.maxSamplerAnisotropy, 1.0f);
	bCpuDevice = Properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU;

	std::uint32_t FamilyCount = 0;
	vkGetPhysicalDeviceQueueFamilyProperties(Desc.PhysicalDevice, &FamilyCount, nullptr);
	std::vector<VkQueueFamilyProperties> Families(FamilyCount);
	vkGetPhysicalDeviceQueueFamilyProperties(Desc.PhysicalDevice, &FamilyCount, Families.data());
	// A family with zero valid timestamp bits cannot write timestamps. The index is compared
	// first, so an out-of-range family turns timers off instead of reading past the vector.
	bHasTimestamps = Desc.GraphicsQueueIndex < FamilyCount && Families[Desc.GraphicsQueueIndex].timestampValidBits > 0;

	VkPhysicalDeviceFeatures Features{};
	vkGetPhysicalDeviceFeatures(Desc.PhysicalDevice, &Features);
	bHasDepthClamp = Features.depthClamp == VK_TRUE;

	// A timeline semaphore carries a 64-bit counter instead of a signalled flag, so one object can
	// track all submissions. The initial value is left at 0, below the first number
	// ExecuteCommandList signals.
	VkSemaphoreTypeCreateInfo Timeline{};
	Timeline.sType = VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO;
	Timeline.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
	VkSemaphoreCreateInfo SemaphoreInfo{};
	SemaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
	SemaphoreInfo.pNext = &Timeline;
	if (!Check(vkCreateSemaphore(Desc.Device, &SemaphoreInfo, nullptr, &SubmissionSemaphore),
	           "create the submission semaphore", "device"))
	{
		return false;
	}

	if (HasName(Desc.InstanceExtensions, VK_EXT_DEBUG_UTILS_EXTENSION_NAME))
	{
		// Extension functions are not guaranteed to be exported by the loader, so they are looked
		// up at run time.
		auto CreateMessenger = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
		    vkGetInstanceProcAddr(Desc.Instance, "vkCreateDebugUtilsMessengerEXT"));
		if (CreateMessenger != nullptr)
		{
			VkDebugUtilsMessengerCreateInfoEXT Info{};
			Info.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
			Info.messageSeverity =
			    VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
			Info.messageType =
			    VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
			Info.pfnUserCallback = &ForwardValidationMessage;
			Info.pUserData = Desc.MessageCallback;
			// The result is deliberately not returned: a device without validation messages still
			// works, so a failure is reported and initialization goes on.
			Check(CreateMessenger(Desc.Instance, &Info, nullptr, &Messenger), "create the validation messenger",
			      "device");
		}
	}
	return true;
}

FGpuDevice::~FGpuDevice()
{
	// The GPU may still be using recordings and the semaphore, so nothing below may be released
	// before this wait returns.
	vkDeviceWaitIdle(Desc.Device);
	for (const std::shared_ptr<FGpuCommandList::FRecording>& Recording : InFlight)
	{
		Recording->bInFlight = false;
		Recording->ReleaseReferences();
	}
	InFlight.clear();
	if (SubmissionSemaphore != VK_NULL_HANDLE)
	{
		vkDestroySemaphore(Desc.Device, SubmissionSemaphore, nullptr);
	}
	if (Messenger != VK_NULL_HANDLE)
	{
		auto DestroyMessenger = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
		    vkGetInstanceProcAddr(Desc.Instance, "vkDestroyDebugUtilsMessengerEXT"));
		if (DestroyMessenger != nullptr)
		{
			DestroyMessenger(Desc.Instance, Messenger, nullptr);
		}
	}
}

// A message goes to exactly one place: the callback if there is one, otherwise the log.
void FGpuDevice::Report(EGpuMessageSeverity Severity, const std::string& Text) const
{
	if (Desc.MessageCallback != nullptr)
	{
		Desc.MessageCallback->Message(Severity, Text.c_str());
		return;
	}
	FLog::Write(Severity == EGpuMessageSeverity::Info      ? ELogVerbosity::Info
	            : Severity == EGpuMessageSeverity::Warning ? ELogVerbosity::Warning
	                                                       : ELogVerbosity::Error,
	            "Gpu", Text);
}

// Accepts VK_SUCCESS alone. Positive status codes such as VK_NOT_READY would be reported as
// errors, which is why PollTimerQuery compares its result directly.
bool FGpuDevice::Check(VkResult Result, const char* What, const std::string& Name) const
{
	if (Result == VK_SUCCESS)
	{
		return true;
	}
	Report(EGpuMessageSeverity::Error,
	       fmt::format("Failed to {} for '{}' (VkResult {}).", What, Name, static_cast<int>(Result)));
	return false;
}

// Failure is reported here and comes back as a default-constructed range, so callers have to
// inspect the range before binding it.
FGpuMemoryRange FGpuDevice::AllocateMemory(const VkMemoryRequirements& Requirements, VkMemoryPropertyFlags Properties,
                                           EGpuMemoryUse Use, const std::string& Name)
{
	TResult<FGpuMemoryRange> Range = Memory->Allocate(Requirements, Properties, Use, Name);
	if (!Range)
	{
		Report(EGpuMessageSeverity::Error, Range.Error);
		return FGpuMemoryRange{};
	}
	// Value is a member of a local, which a plain return would copy; the move passes the range on.
	return std::move(Range.Value);
}

FGpuDeviceStats FGpuDevice::GetStats() const
{
	FGpuDeviceStats Current = Stats;
	Current.MemoryBlocks = Memory != nullptr ? Memory->GetBlockCount() : 0;
	Current.MemoryBlockLimit = MemoryBlockLimit;
	return Current;
}

FGpuCommandListRef FGpuDevice::CreateCommandList()
{
	return FGpuCommandListRef(new FGpuCommandList(this));
}

// Returns the highest submission number the GPU has finished. Value starts at 0, below any number
// that is ever submitted, so 0 means nothing has completed.
std::uint64_t FGpuDevice::GetCompletedSubmission() const
{
	std::uint64_t Value = 0;
	vkGetSemaphoreCounterValue(Desc.Device, SubmissionSemaphore, &Value);
	return Value;
}

bool FGpuDevice::ExecuteCommandList(FGpuCommandList& CommandList)
{
	CORE_CHECK(!CommandList.bOpen, "A command list must be closed before it is executed");
	CORE_CHECK(CommandList.Recording != nullptr, "The command list has nothing recorded");
	// This copy of the pointer keeps the recording alive after the list gives up its own at the
	// end.
	const std::shared_ptr<FGpuCommandList::FRecording> Recording = CommandList.Recording;
	CORE_CHECK(!Recording->bInFlight, "The command list was already executed since it was closed");

	// LastSubmission advances only once the submit succeeds, so a failed attempt leaves no gap. If
	// it is 4, this submission signals 5, and the recording can be released when the counter reads
	// 5 or more.
	const std::uint64_t Value = LastSubmission + 1;
	VkCommandBufferSubmitInfo Buffer{};
	Buffer.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO;
	Buffer.commandBuffer = Recording->Buffer;
	VkSemaphoreSubmitInfo Signal{};
	Signal.sType = VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO;
	Signal.semaphore = SubmissionSemaphore;
	Signal.value = Value;
	// The signal waits for all commands in the submission, so reaching the value proves the
	// recording is no longer in use.
	Signal.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
	VkSubmitInfo2 Submit{};
	Submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO_2;
	Submit.commandBufferInfoCount = 1;
	Submit.pCommandBufferInfos = &Buffer;
	Submit.signalSemaphoreInfoCount = 1;
	Submit.pSignalSemaphoreInfos = &Signal;
	if (!Check(vkQueueSubmit2(Desc.GraphicsQueue, 1, &Submit, VK_NULL_HANDLE), "submit a command list",
	           "graphics queue"))
	{
		return false;
	}
	LastSubmission = Value;
	Recording->Submission = Value;
	Recording->bInFlight = true;
	InFlight.push_back(Recording);
	// Ownership passes to InFlight. Executing the list again without a new recording now trips the
	// check above; after a failed submit the list keeps its recording.
	CommandList.Recording = nullptr;
	return true;
}

void FGpuDevice::WaitForIdle()
{
	vkDeviceWaitIdle(Desc.Device);
}

// Never blocks. The counter is read once, so work that finishes during the sweep waits for the
// next call. With a counter of 5, recordings numbered 4 and 5 go and 6 stays.
void FGpuDevice::RunGarbageCollection()
{
	const std::uint64_t Completed = GetCompletedSubmission();
	std::erase_if(InFlight,
	              [Completed](const std::shared_ptr<FGpuCommandList::FRecording>& Recording)
	              {
		              if (Recording->Submission > Completed)
		              {
			              return false;
		              }
		              Recording->bInFlight = false;
		              Recording->ReleaseReferences();
		              return true;
	              });
}

FGpuTimerQueryRef FGpuDevice::CreateTimerQuery()
{
	if (!bHasTimestamps)
	{
		Report(EGpuMessageSeverity::Error, "The graphics queue does not support timestamps.");
		return nullptr;
	}
	if (TimerQueryCount >= Desc.MaxTimerQueries)
	{
		Report(EGpuMessageSeverity::Error,
		       fmt::format("Cannot create more than {} timer queries.", Desc.MaxTimerQueries));
		return nullptr;
	}
	FGpuTimerQueryRef Query(new FGpuTimerQuery(this, Desc.Device));
	VkQueryPoolCreateInfo Info{};
	Info.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
	Info.queryType = VK_QUERY_TYPE_TIMESTAMP;
	// Query 0 holds the start stamp and query 1 the end stamp, the order PollTimerQuery subtracts
	// them in.
	Info.queryCount = 2;
	if (!Check(vkCreateQueryPool(Desc.Device, &Info, nullptr, &Query->Pool), "create a timer query", "timer query"))
	{
		Query->Pool = VK_NULL_HANDLE;
		return nullptr;
	}
	// Queries start unavailable, so polling one that was never recorded is well defined.
	vkResetQueryPool(Desc.Device, Query->Pool, 0, 2);
	// Counted only after everything succeeded, so failed attempts do not use up MaxTimerQueries.
	++TimerQueryCount;
	return Query;
}

// Returns true once the time is known and caches it, so later polls skip Vulkan until
// ResetTimerQuery. Without the wait flag the query returns VK_NOT_READY while either stamp is
// missing, and that becomes false rather than an error.
bool FGpuDevice::PollTimerQuery(FGpuTimerQuery& Query)
{
	if (!Query.bStarted)
	{
		return false;
	}
	if (Query.bResolved)
	{
		return true;
	}
	std::uint64_t Stamps[2] = {};
	const VkResult Result = vkGetQueryPoolResults(Desc.Device, Query.Pool, 0, 2, sizeof(Stamps), Stamps,
	                                              sizeof(std::uint64_t), VK_QUERY_RESULT_64_BIT);
	if (Result != VK_SUCCESS)
	{
		return false;
	}
	// An end stamp below the start gives 0 instead of a huge unsigned wrap-around.
	const std::uint64_t Ticks = Stamps[1] >= Stamps[0] ? Stamps[1] - Stamps[0] : 0;
	// TimestampPeriod is nanoseconds per tick: 100,000 ticks at 10 ns make 1,000,000 ns, or 0.001
	// seconds. Doubles hold the intermediate product because a float would lose low digits of
	// large tick counts.
	Query.Seconds = static_cast<float>(static_cast<double>(Ticks) * static_cast<double>(TimestampPeriod) * 1e-9);
	Query.bResolved = true;
	return true;
}

// Does not poll: the result is 0 until PollTimerQuery has returned true.
float FGpuDevice::GetTimerQueryTime(FGpuTimerQuery& Query)
{
	return Query.bResolved ? Query.Seconds : 0.0f;
}

// Clears only the state kept on the CPU; the pool's two queries are not touched here.
void FGpuDevice::ResetTimerQuery(FGpuTimerQuery& Query)
{
	Query.bStarted = false;
	Query.bResolved = false;
	Query.Seconds = 0.0f;
}

// Copies one mip of one slice into a temporary host-visible buffer and returns its bytes. It
// submits its own command list and stalls until the whole device is idle, so it does not suit
// per-frame use.
TResult<std::vector<std::uint8_t>> FGpuDevice::ReadTexture(FGpuTexture& Texture, const FGpuTextureSlice& Slice)
{
	using FBytes = std::vector<std::uint8_t>;
	const FGpuTextureDesc& TextureDesc = Texture.GetDesc();
	if (Slice.Mip >= TextureDesc.MipLevels || Slice.ArraySlice >= TextureDesc.ArraySize)
	{
		return TResult<FBytes>::Failure(
		    fmt::format("Texture '{}' has no mip {} of slice {}.", TextureDesc.DebugName, Slice.Mip, Slice.ArraySlice));
	}
	// Halves per mip but never below 1: a 256x128 texture is 64x32 at mip 2, and at mip 8 the
	// height shifts to 0 and is raised to 1. At 4 bytes per texel, mip 2 needs 8192 bytes.
	const std::uint32_t Width = std::max(TextureDesc.Width >> Slice.Mip, 1u);
	const std::uint32_t Height = std::max(TextureDesc.Height >> Slice.Mip, 1u);
	const std::uint32_t Depth =
	    TextureDesc.Dimension == EGpuTextureDimension::Texture3D ? std::max(TextureDesc.Depth >> Slice.Mip, 1u) : 1u;
	const VkDeviceSize Bytes =
	    VkDeviceSize(Width) * Height * Depth * GetGpuFormatInfo(TextureDesc.Format).BytesPerTexel;

	FGpuBufferDesc StagingDesc;
	StagingDesc.ByteSize = Bytes;
	StagingDesc.DebugName = TextureDesc.DebugName + " read-back";
	FGpuBufferRef Staging(new FGpuBuffer(Desc.Device, StagingDesc));
	VkBufferCreateInfo BufferInfo{};
	BufferInfo.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
	BufferInfo.size = Bytes;
	BufferInfo.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
	if (!Check(vkCreateBuffer(Desc.Device, &BufferInfo, nullptr, &Staging->Buffer), "create a read-back buffer",
	           StagingDesc.DebugName))
	{
		Staging->Buffer = VK_NULL_HANDLE;
		return TResult<FBytes>::Failure(fmt::format("Cannot read back texture '{}'.", TextureDesc.DebugName));
	}
	VkMemoryRequirements Requirements{};
	vkGetBufferMemoryRequirements(Desc.Device, Staging->Buffer, &Requirements);
	// Host-coherent memory makes the GPU's writes visible to the mapped pointer without an
	// explicit invalidate before the copy below.
	Staging->Memory =
	    AllocateMemory(Requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
	                   EGpuMemoryUse::Buffer, StagingDesc.DebugName);
	if (Staging->Memory.Mapped == nullptr ||
	    !Check(vkBindBufferMemory(Desc.Device, Staging->Buffer, Staging->Memory.Memory, Staging->Memory.Offset),
	           "bind read-back memory", StagingDesc.DebugName))
	{
		return TResult<FBytes>::Failure(fmt::format("Cannot read back texture '{}'.", TextureDesc.DebugName));
	}

	FGpuCommandListRef List = CreateCommandList();
	List->Open();
	List->CopyTextureToBuffer(&Texture, Slice, Staging.get());
	List->Close();
	if (!ExecuteCommandList(*List))
	{
		return TResult<FBytes>::Failure(fmt::format("Cannot read back texture '{}'.", TextureDesc.DebugName));
	}
	// The mapped bytes are valid only after the copy has finished. Collecting straight afterwards
	// releases this recording's references, along with those of other completed submissions.
	WaitForIdle();
	RunGarbageCollection();

	FBytes Pixels(static_cast<std::size_t>(Bytes));
	std::memcpy(Pixels.data(), Staging->Memory.Mapped, Pixels.size());
	return TResult<FBytes>::Success(std::move(Pixels));
}
