/*
 * Records GPU work into Vulkan command buffers and derives the needed barriers from the states
 * each command asks for. Open picks an idle recording or creates one, commands reference their
 * resources and queue barriers, FlushBarriers emits these in one batch, and Close returns the
 * touched resources to their initial states. That return is what lets the next list start with
 * empty tracking. Barriers and copies have to lie outside a render pass, so passes are opened
 * lazily by the draws and ended by whatever cannot run inside one. Upload data travels through
 * staging chunks owned by the recording, which are reused once it is no longer in flight.
 */
#include "KorvoRHI/GpuCommandList.h"

#include "GpuMemory.h"
#include "GpuRecording.h"
#include "GpuVulkanMapping.h"
#include "KorvoCore/Assert.h"
#include "KorvoRHI/GpuDevice.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{
// Each mip halves the extent, rounding down, and stops at 1: an extent of 300 gives 37 at mip 3,
// and at mip 9 the shift gives 0, which becomes 1.
std::uint32_t MipExtent(std::uint32_t Extent, std::uint32_t Mip)
{
	return std::max(Extent >> Mip, 1u);
}

// Texture subresources are tracked slice-major: index = slice * mips + mip.
std::uint32_t SubresourceIndex(const FGpuTextureDesc& Desc, std::uint32_t Mip, std::uint32_t Slice)
{
	// With 5 mips, mip 2 of slice 3 lands at 3 * 5 + 2 = 17.
	return Slice * Desc.MipLevels + Mip;
}

// Clamps a requested range to what the texture has, so an oversized count means "to the end". With
// 4 mips, base 1 and a huge count resolve to 3 mips, and base 9 resolves to mip 3 alone. The bases
// are clamped first because the counts subtract them from unsigned totals, which would otherwise
// wrap. The texture needs at least one mip and one slice.
FGpuTextureSubresources Resolve(const FGpuTextureDesc& Desc, const FGpuTextureSubresources& Range)
{
	FGpuTextureSubresources Resolved = Range;
	Resolved.BaseMip = std::min(Range.BaseMip, Desc.MipLevels - 1);
	Resolved.BaseSlice = std::min(Range.BaseSlice, Desc.ArraySize - 1);
	Resolved.MipCount = std::min(Range.MipCount, Desc.MipLevels - Resolved.BaseMip);
	Resolved.SliceCount = std::min(Range.SliceCount, Desc.ArraySize - Resolved.BaseSlice);
	return Resolved;
}

// The positional order is base mip, mip count, base slice, slice count; the two middle values are
// easy to swap.
FGpuTextureSubresources SingleSubresource(const FGpuTextureSlice& Slice)
{
	return FGpuTextureSubresources{Slice.Mip, 1, Slice.ArraySlice, 1};
}

// An empty rectangle stands for the viewport's area; negative edges are cut at zero.
VkRect2D MakeVulkanScissor(const FGpuRect& Scissor, const FGpuViewport& Area)
{
	// A rectangle needs a positive extent on both axes to count; otherwise the viewport is used,
	// its float edges truncated to integers.
	const bool bHasScissor = Scissor.MaxX > Scissor.MinX && Scissor.MaxY > Scissor.MinY;
	const FGpuRect Rect = bHasScissor
	                          ? Scissor
	                          : FGpuRect{static_cast<std::int32_t>(Area.MinX), static_cast<std::int32_t>(Area.MinY),
	                                     static_cast<std::int32_t>(Area.MaxX), static_cast<std::int32_t>(Area.MaxY)};
	// Vulkan rejects negative scissor offsets. The extent is measured from the clamped edge, so
	// MinX -10 and MaxX 50 give offset 0 and width 50, not 60, and a rectangle wholly below zero
	// gives width 0.
	return VkRect2D{{std::max(Rect.MinX, 0), std::max(Rect.MinY, 0)},
	                {static_cast<std::uint32_t>(std::max(Rect.MaxX - std::max(Rect.MinX, 0), 0)),
	                 static_cast<std::uint32_t>(std::max(Rect.MaxY - std::max(Rect.MinY, 0), 0))}};
}

// Marks the "layout not defined yet" entries of a texture's tracking.
constexpr EGpuResourceState UndefinedContent = static_cast<EGpuResourceState>(0xff);
} // namespace

// Destroying the pool also frees the command buffer allocated from it, so that buffer has no call
// of its own. The GPU must have finished with the recording by now.
FGpuCommandList::FRecording::~FRecording()
{
	ReleaseReferences();
	for (FGpuStagingChunk& Chunk : Chunks)
	{
		vkDestroyBuffer(Device, Chunk.Buffer, nullptr);
		ReleaseGpuMemory(Chunk.Memory);
	}
	vkDestroyCommandPool(Device, Pool, nullptr);
}

// The two containers must be emptied together. Referenced holds bare addresses, and a stale one
// would make Reference skip a new resource that happens to be allocated at the same address.
void FGpuCommandList::FRecording::ReleaseReferences()
{
	References.clear();
	Referenced.clear();
}

// Prepares a finished recording for reuse; Open calls it only when bInFlight is false, since it
// drops the references and staging contents the GPU would still be reading.
void FGpuCommandList::FRecording::Recycle()
{
	ReleaseReferences();
	// Resetting the pool returns its command buffer to the initial state, which
	// vkBeginCommandBuffer relies on: the pool is created without the flag for resetting buffers
	// one by one.
	vkResetCommandPool(Device, Pool, 0);
	std::erase_if(Chunks,
	              [this](FGpuStagingChunk& Chunk)
	              {
		              // A use that fills at most a quarter of the chunk counts as idle, and a
		              // busier one restarts the count. With 4096 bytes, 1024 used is idle and 1025
		              // is not. This has to be read before Used is cleared.
		              Chunk.IdleUses = Chunk.Used * 4 <= Chunk.Size ? Chunk.IdleUses + 1 : 0;
		              Chunk.Used = 0;
		              // Chunks of the standard size are kept for good; only larger ones, made for
		              // big uploads, are given back, and only after enough idle uses in a row.
		              if (Chunk.Size <= GpuStagingChunkBytes || Chunk.IdleUses < GpuStagingIdleUses)
		              {
			              return false;
		              }
		              vkDestroyBuffer(Device, Chunk.Buffer, nullptr);
		              ReleaseGpuMemory(Chunk.Memory);
		              return true;
	              });
}

FGpuCommandList::FGpuCommandList(FGpuDevice* InDevice) : Device(InDevice) {}

// A list dropped while open only has its command buffer ended; the initial states are not
// restored.
FGpuCommandList::~FGpuCommandList()
{
	if (bOpen)
	{
		vkEndCommandBuffer(Recording->Buffer);
	}
}

// The single access point for the open recording. Commands go through it so that recording outside
// Open and Close trips the check instead of writing to a buffer that may be in flight.
FGpuCommandList::FRecording& FGpuCommandList::Current()
{
	CORE_CHECK(bOpen, "The command list is not open");
	return *Recording;
}

// Starts a recording with clean tracking. Recordings grow only when the existing ones are in
// flight, so their number settles at the greatest overlap reached between the CPU and the GPU.
void FGpuCommandList::Open()
{
	CORE_CHECK(!bOpen, "The command list is already open");
	Device->RunGarbageCollection();
	Recording = nullptr;
	for (const std::shared_ptr<FRecording>& Candidate : Recordings)
	{
		if (!Candidate->bInFlight)
		{
			Recording = Candidate;
			Recording->Recycle();
			break;
		}
	}
	if (Recording == nullptr)
	{
		auto Fresh = std::make_shared<FRecording>();
		Fresh->Device = Device->GetVulkanDevice();
		VkCommandPoolCreateInfo PoolInfo{};
		PoolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
		// Transient tells the driver that buffers from this pool are short-lived. Each recording
		// has a pool to itself, so resetting one leaves those in flight alone.
		PoolInfo.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
		PoolInfo.queueFamilyIndex = Device->Desc.GraphicsQueueIndex;
		const VkResult PoolResult = vkCreateCommandPool(Fresh->Device, &PoolInfo, nullptr, &Fresh->Pool);
		CORE_CHECK(PoolResult == VK_SUCCESS, "vkCreateCommandPool failed (VkResult {})", static_cast<int>(PoolResult));
		VkCommandBufferAllocateInfo BufferInfo{};
		BufferInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
		BufferInfo.commandPool = Fresh->Pool;
		BufferInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
		BufferInfo.commandBufferCount = 1;
		const VkResult BufferResult = vkAllocateCommandBuffers(Fresh->Device, &BufferInfo, &Fresh->Buffer);
		CORE_CHECK(BufferResult == VK_SUCCESS, "vkAllocateCommandBuffers failed (VkResult {})",
		           static_cast<int>(BufferResult));
		Recordings.push_back(Fresh);
		Recording = Fresh;
	}
	VkCommandBufferBeginInfo Begin{};
	Begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
	// The buffer is recorded afresh before each submission, so one-time submit holds.
	Begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
	vkBeginCommandBuffer(Recording->Buffer, &Begin);
	// Tracking does not carry over between lists. A resource first seen here is assumed to be in
	// its InitialState, which holds because Close puts it there.
	BufferStates.clear();
	TextureStates.clear();
	PassFramebuffer = nullptr;
	StateFramebuffer = nullptr;
	bInRenderPass = false;
	bHasGraphicsState = false;
	bHasComputeState = false;
	CurrentLayout = VK_NULL_HANDLE;
	CurrentPushStages = 0;
	CurrentPushBytes = 0;
	bOpen = true;
}

// The order matters: barriers may not be flushed inside a render pass, so the pass ends before the
// states are restored, and bOpen stays true until the end because Current checks it.
void FGpuCommandList::Close()
{
	CORE_CHECK(bOpen, "The command list is not open");
	EndRenderPass();
	RestoreDefaultStates();
	vkEndCommandBuffer(Recording->Buffer);
	bOpen = false;
}

// Keeps a resource alive until the recording is recycled or destroyed, as the GPU may use it long
// after the caller has let go. Null is ignored, and the set makes repeated use cost one owner
// only.
void FGpuCommandList::Reference(const FGpuResource* Resource)
{
	FRecording& Target = Current();
	if (Resource != nullptr && Target.Referenced.insert(Resource).second)
	{
		Target.References.push_back(Resource->shared_from_this());
	}
}

// Queues a barrier that takes the whole buffer from its tracked state to the requested one;
// nothing is recorded until FlushBarriers. Repeating a state is free except for UnorderedAccess,
// where one shader's writes must be made visible to the next even though the state stays the same.
void FGpuCommandList::RequireBufferState(FGpuBuffer* Buffer, EGpuResourceState State)
{
	Reference(Buffer);
	auto [Entry, bFirstUse] = BufferStates.try_emplace(Buffer, Buffer->Desc.InitialState);
	const EGpuResourceState Before = Entry->second;
	// The first use in a list always waits for earlier lists, which may have written it.
	if (!bFirstUse && Before == State && State != EGpuResourceState::UnorderedAccess)
	{
		return;
	}
	const FGpuStateUsage From = GetStateUsage(Before);
	const FGpuStateUsage To = GetStateUsage(State);
	VkBufferMemoryBarrier2 Barrier{};
	Barrier.sType = VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER_2;
	Barrier.srcStageMask = From.Stages;
	Barrier.srcAccessMask = From.Access;
	Barrier.dstStageMask = To.Stages;
	Barrier.dstAccessMask = To.Access;
	Barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
	Barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
	Barrier.buffer = Buffer->Buffer;
	Barrier.size = VK_WHOLE_SIZE;
	PendingBufferBarriers.push_back(Barrier);
	Entry->second = State;
}

// Does for textures what RequireBufferState does for buffers, but per mip and slice, because mips
// can be in different layouts at the same time. SharedState is a shortcut that is meaningful only
// while bAllSame is true; States holds the exact values.
void FGpuCommandList::RequireTextureState(FGpuTexture* Texture, const FGpuTextureSubresources& Subresources,
                                          EGpuResourceState State)
{
	Reference(Texture);
	const FGpuTextureDesc& Desc = Texture->Desc;
	auto [Entry, bFirstUse] = TextureStates.try_emplace(Texture);
	FTextureTracking& Tracking = Entry->second;
	if (bFirstUse)
	{
		// A texture no list has closed over yet has no layout, whatever its description says, so
		// its entries start as UndefinedContent.
		Tracking.SharedState = Texture->bLayoutDefined ? Desc.InitialState : UndefinedContent;
		Tracking.States.assign(std::size_t(Desc.MipLevels) * Desc.ArraySize, Tracking.SharedState);
		Tracking.bAllSame = true;
	}
	// Two cases need a barrier even without a change of state: the first use, which has to wait
	// for earlier lists, and repeated unordered access, which has to order one write after
	// another.
	const bool bNeedsBarrierWhenSame = bFirstUse || State == EGpuResourceState::UnorderedAccess;
	if (Tracking.bAllSame && Tracking.SharedState == State && !bNeedsBarrierWhenSame)
	{
		return;
	}
	const FGpuTextureSubresources Range = Resolve(Desc, Subresources);
	const bool bWhole = Range.MipCount == Desc.MipLevels && Range.SliceCount == Desc.ArraySize;
	const VkImageAspectFlags Aspect = GetAspect(Desc.Format);
	const FGpuStateUsage To = GetStateUsage(State);
	auto AddBarrier = [&](EGpuResourceState Before, const VkImageSubresourceRange& VulkanRange)
	{
		const bool bUndefined = Before == UndefinedContent;
		// UndefinedContent is a marker outside the real states and must not reach GetStateUsage,
		// so Common stands in for it and the layout and access are overridden below.
		const FGpuStateUsage From = GetStateUsage(bUndefined ? EGpuResourceState::Common : Before);
		VkImageMemoryBarrier2 Barrier{};
		Barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2;
		Barrier.srcStageMask = From.Stages;
		Barrier.srcAccessMask = bUndefined ? VK_ACCESS_2_NONE : From.Access;
		Barrier.dstStageMask = To.Stages;
		Barrier.dstAccessMask = To.Access;
		// An undefined old layout lets Vulkan discard the contents, which is right only because
		// nothing has been written yet. For the same reason there is no earlier access to wait
		// for.
		Barrier.oldLayout = bUndefined ? VK_IMAGE_LAYOUT_UNDEFINED : From.Layout;
		Barrier.newLayout = To.Layout;
		Barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
		Barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
		Barrier.image = Texture->Image;
		Barrier.subresourceRange = VulkanRange;
		PendingImageBarriers.push_back(Barrier);
	};
	if (bWhole && Tracking.bAllSame)
	{
		// One barrier for the whole texture instead of one per mip and slice.
		AddBarrier(Tracking.SharedState, {Aspect, 0, Desc.MipLevels, 0, Desc.ArraySize});
		std::fill(Tracking.States.begin(), Tracking.States.end(), State);
	}
	else
	{
		// Each subresource is moved from its own previous state, and those already in the
		// requested state are skipped unless a barrier is needed anyway.
		for (std::uint32_t Slice = Range.BaseSlice; Slice < Range.BaseSlice + Range.SliceCount; ++Slice)
		{
			for (std::uint32_t Mip = Range.BaseMip; Mip < Range.BaseMip + Range.MipCount; ++Mip)
			{
				EGpuResourceState& Before = Tracking.States[SubresourceIndex(Desc, Mip, Slice)];
				if (Before != State || bNeedsBarrierWhenSame)
				{
					AddBarrier(Before, {Aspect, Mip, 1, Slice, 1});
					Before = State;
				}
			}
		}
	}
	// Finds out when separate changes have met again. With two mips, moving mip 0 to CopyDest
	// clears the flag; moving mip 1 there as well sets it, and the next change of the whole
	// texture takes one barrier.
	Tracking.bAllSame = bWhole || std::all_of(Tracking.States.begin(), Tracking.States.end(),
	                                          [State](EGpuResourceState Current) { return Current == State; });
	Tracking.SharedState = State;
}

// Queues the states that the bound resources need, without flushing. A null entry is a gap in the
// set numbering and is skipped; textures are taken with the default range rather than by mip.
void FGpuCommandList::RequireBindingSetStates(const std::vector<FGpuBindingSet*>& Bindings)
{
	for (FGpuBindingSet* Set : Bindings)
	{
		if (Set == nullptr)
		{
			continue;
		}
		Reference(Set);
		for (const FGpuBindingSetItem& Item : Set->Desc.Items)
		{
			switch (Item.Type)
			{
			case EGpuBindingType::Texture:
				RequireTextureState(Item.Texture.get(), FGpuTextureSubresources{}, EGpuResourceState::ShaderResource);
				break;
			case EGpuBindingType::ConstantBuffer:
				RequireBufferState(Item.Buffer.get(), EGpuResourceState::ConstantBuffer);
				break;
			case EGpuBindingType::StructuredBuffer:
				RequireBufferState(Item.Buffer.get(), EGpuResourceState::ShaderResource);
				break;
			case EGpuBindingType::RWStructuredBuffer:
				RequireBufferState(Item.Buffer.get(), EGpuResourceState::UnorderedAccess);
				break;
			// Neither has a state to track: a sampler has no contents, and push constants are
			// stored in the command buffer.
			case EGpuBindingType::Sampler:
			case EGpuBindingType::PushConstants:
				break;
			}
		}
	}
}

// Emits the queued barriers in one call and empties the queues. Callers inside a render pass must
// end it first, but with nothing queued the call is harmless there, which lets SetGraphicsState
// keep a pass running.
void FGpuCommandList::FlushBarriers()
{
	if (PendingBufferBarriers.empty() && PendingImageBarriers.empty())
	{
		return;
	}
	CORE_CHECK(!bInRenderPass, "Barriers cannot be recorded inside a render pass");
	VkDependencyInfo Dependency{};
	Dependency.sType = VK_STRUCTURE_TYPE_DEPENDENCY_INFO;
	Dependency.bufferMemoryBarrierCount = static_cast<std::uint32_t>(PendingBufferBarriers.size());
	Dependency.pBufferMemoryBarriers = PendingBufferBarriers.data();
	Dependency.imageMemoryBarrierCount = static_cast<std::uint32_t>(PendingImageBarriers.size());
	Dependency.pImageMemoryBarriers = PendingImageBarriers.data();
	vkCmdPipelineBarrier2(Current().Buffer, &Dependency);
	PendingBufferBarriers.clear();
	PendingImageBarriers.clear();
}

// Called by copies, clears and writes before they record, and by SetComputeState. The caller has
// to set a graphics or compute state again before the next draw or dispatch.
void FGpuCommandList::LeaveStates()
{
	EndRenderPass();
	bHasGraphicsState = false;
	bHasComputeState = false;
}

// Leaves bHasGraphicsState and StateFramebuffer alone, so after a bare pass end, as in
// BeginTimerQuery, the next draw can reopen the pass with no new state.
void FGpuCommandList::EndRenderPass()
{
	if (bInRenderPass)
	{
		vkCmdEndRendering(Current().Buffer);
		bInRenderPass = false;
		PassFramebuffer = nullptr;
	}
}

// Opens dynamic rendering on the framebuffer of the current graphics state. The draws call it, so
// a state that is set but not drawn with opens no pass.
void FGpuCommandList::BeginRenderPass()
{
	CORE_CHECK(StateFramebuffer != nullptr, "Drawing needs a graphics state");
	std::vector<VkRenderingAttachmentInfo> Colors;
	for (VkImageView View : StateFramebuffer->ColorViews)
	{
		VkRenderingAttachmentInfo Attachment{};
		Attachment.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
		Attachment.imageView = View;
		Attachment.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
		// Loading and storing keep the contents when a pass is interrupted and reopened. It also
		// means a pass does not clear; that is done beforehand with the clear methods.
		Attachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
		Attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
		Colors.push_back(Attachment);
	}
	VkRenderingAttachmentInfo Depth{};
	Depth.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
	Depth.imageView = StateFramebuffer->DepthView;
	Depth.imageLayout = VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL;
	Depth.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
	Depth.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
	VkRenderingInfo Info{};
	Info.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
	Info.renderArea = {{0, 0}, {StateFramebuffer->Width, StateFramebuffer->Height}};
	Info.layerCount = 1;
	Info.colorAttachmentCount = static_cast<std::uint32_t>(Colors.size());
	Info.pColorAttachments = Colors.data();
	// Without a depth view the pointer has to be null, so that no depth attachment takes part.
	Info.pDepthAttachment = StateFramebuffer->DepthView != VK_NULL_HANDLE ? &Depth : nullptr;
	vkCmdBeginRendering(Current().Buffer, &Info);
	bInRenderPass = true;
	PassFramebuffer = StateFramebuffer;
}

// Returns each touched resource to its InitialState, the contract that Open's empty tracking rests
// on. The render pass must have ended, as the barriers are flushed here.
void FGpuCommandList::RestoreDefaultStates()
{
	for (const auto& [Buffer, State] : BufferStates)
	{
		if (State != Buffer->Desc.InitialState)
		{
			// The key already exists, so this changes only the mapped value and inserts nothing,
			// which keeps the surrounding loop's iterators valid. The texture calls below rely on
			// the same.
			RequireBufferState(Buffer, Buffer->Desc.InitialState);
		}
	}
	for (auto& [Texture, Tracking] : TextureStates)
	{
		const FGpuTextureDesc& Desc = Texture->Desc;
		if (Tracking.bAllSame)
		{
			if (Tracking.SharedState != Desc.InitialState)
			{
				RequireTextureState(Texture, FGpuTextureSubresources{}, Desc.InitialState);
			}
			// From here on, later lists start this texture from InitialState and keep its
			// contents, instead of treating them as undefined.
			Texture->bLayoutDefined = true;
			continue;
		}
		for (std::uint32_t Slice = 0; Slice < Desc.ArraySize; ++Slice)
		{
			for (std::uint32_t Mip = 0; Mip < Desc.MipLevels; ++Mip)
			{
				// Entries still marked UndefinedContent differ from InitialState too, so mips that
				// were not used also receive a layout before the texture is declared defined.
				if (Tracking.States[SubresourceIndex(Desc, Mip, Slice)] != Desc.InitialState)
				{
					RequireTextureState(Texture, FGpuTextureSubresources{Mip, 1, Slice, 1}, Desc.InitialState);
				}
			}
		}
		Texture->bLayoutDefined = true;
	}
	FlushBarriers();
}

// Sums chunk sizes rather than used bytes, over idle recordings as well as those in flight, since
// all of them hold memory.
std::uint64_t FGpuCommandList::GetStagingBytes() const
{
	std::uint64_t Bytes = 0;
	for (const std::shared_ptr<FRecording>& Each : Recordings)
	{
		for (const FGpuStagingChunk& Chunk : Each->Chunks)
		{
			Bytes += Chunk.Size;
		}
	}
	return Bytes;
}

// Returns a mapped address for the caller to fill, plus the buffer and offset to copy from. It
// takes the first chunk with room, or else creates one; null means the limit was reached or Vulkan
// refused. The space belongs to the recording and is reclaimed by Recycle, so there is nothing to
// free.
void* FGpuCommandList::AllocateStaging(std::size_t Bytes, std::size_t Alignment, VkBuffer& OutBuffer,
                                       VkDeviceSize& OutOffset)
{
	FRecording& Target = Current();
	for (FGpuStagingChunk& Chunk : Target.Chunks)
	{
		// Rounds up to the next multiple: with 20 bytes used and an alignment of 16, (20 + 15) /
		// 16 * 16 gives 32.
		const VkDeviceSize Offset = (Chunk.Used + Alignment - 1) / Alignment * Alignment;
		if (Offset + Bytes <= Chunk.Size)
		{
			Chunk.Used = Offset + Bytes;
			OutBuffer = Chunk.Buffer;
			OutOffset = Offset;
			return Chunk.Memory.Mapped + Offset;
		}
	}
	FGpuStagingChunk Chunk;
	// Small requests share a standard chunk and larger ones round up to a power of two: 5000 bytes
	// become 8192 before the comparison with the standard size.
	Chunk.Size = std::max<VkDeviceSize>(GpuStagingChunkBytes, std::bit_ceil(VkDeviceSize(Bytes)));
	const std::uint64_t Held = GetStagingBytes();
	// Testing the chunk size first keeps the subtraction from wrapping below zero, and subtracting
	// instead of adding avoids an overflowing sum.
	if (Chunk.Size > StagingLimit || Held > StagingLimit - Chunk.Size)
	{
		return nullptr;
	}
	VkBufferCreateInfo Info{};
	Info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
	Info.size = Chunk.Size;
	Info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
	if (vkCreateBuffer(Target.Device, &Info, nullptr, &Chunk.Buffer) != VK_SUCCESS)
	{
		return nullptr;
	}
	VkMemoryRequirements Requirements{};
	vkGetBufferMemoryRequirements(Target.Device, Chunk.Buffer, &Requirements);
	// The caller reports the failed upload; the allocator's own reason would be a second message.
	TResult<FGpuMemoryRange> Memory = Device->Memory->Allocate(
	    Requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, EGpuMemoryUse::Buffer,
	    "staging memory");
	if (!Memory || Memory.Value.Mapped == nullptr ||
	    vkBindBufferMemory(Target.Device, Chunk.Buffer, Memory.Value.Memory, Memory.Value.Offset) != VK_SUCCESS)
	{
		// Memory is released only if the allocation itself succeeded; the failure may equally be a
		// missing mapping or a refused bind. The buffer exists in each of these cases and is
		// destroyed.
		if (Memory)
		{
			ReleaseGpuMemory(Memory.Value);
		}
		vkDestroyBuffer(Target.Device, Chunk.Buffer, nullptr);
		return nullptr;
	}
	Chunk.Memory = std::move(Memory.Value);
	Chunk.Used = Bytes;
	++Device->Stats.StagingChunksCreated;
	OutBuffer = Chunk.Buffer;
	Target.Chunks.push_back(std::move(Chunk));
	OutOffset = 0;
	// The address is taken from the stored chunk, because the local one has been moved from.
	return Target.Chunks.back().Memory.Mapped;
}

// Copies the data to staging at once, so the caller may free it on return, and records a GPU copy
// into the buffer. False means no staging space; that is found out before LeaveStates, so the
// current graphics or compute state survives.
bool FGpuCommandList::WriteBuffer(FGpuBuffer* Buffer, const void* Data, std::size_t Bytes, std::uint64_t DestOffset)
{
	CORE_CHECK(Buffer != nullptr && Data != nullptr, "WriteBuffer needs a buffer and data");
	CORE_CHECK(DestOffset + Bytes <= Buffer->Desc.ByteSize, "Writing {} bytes at {} overruns buffer '{}' of {} bytes",
	           Bytes, DestOffset, Buffer->Desc.DebugName, Buffer->Desc.ByteSize);
	// Vulkan does not allow an empty copy region, so zero bytes count as done, and the current
	// state is not disturbed.
	if (Bytes == 0)
	{
		return true;
	}
	VkBuffer Staging = VK_NULL_HANDLE;
	VkDeviceSize Offset = 0;
	void* Mapped = AllocateStaging(Bytes, 16, Staging, Offset);
	if (Mapped == nullptr)
	{
		return false;
	}
	// Staging memory is host coherent, so the written bytes need no explicit flush.
	std::memcpy(Mapped, Data, Bytes);
	LeaveStates();
	RequireBufferState(Buffer, EGpuResourceState::CopyDest);
	FlushBarriers();
	const VkBufferCopy Region{Offset, DestOffset, Bytes};
	vkCmdCopyBuffer(Current().Buffer, Staging, Buffer->Buffer, 1, &Region);
	return true;
}

// Uploads one mip of one slice, with the same staging and failure behaviour as WriteBuffer. Source
// rows may be padded; they are packed tightly on the way into staging.
bool FGpuCommandList::WriteTexture(FGpuTexture* Texture, std::uint32_t ArraySlice, std::uint32_t MipLevel,
                                   const void* Data, std::size_t RowPitch, std::size_t DepthPitch)
{
	CORE_CHECK(Texture != nullptr && Data != nullptr, "WriteTexture needs a texture and data");
	const FGpuTextureDesc& Desc = Texture->Desc;
	CORE_CHECK(MipLevel < Desc.MipLevels && ArraySlice < Desc.ArraySize, "Texture '{}' has no mip {} of slice {}",
	           Desc.DebugName, MipLevel, ArraySlice);
	const std::uint32_t Width = MipExtent(Desc.Width, MipLevel);
	const std::uint32_t Height = MipExtent(Desc.Height, MipLevel);
	const std::uint32_t Depth = Desc.Dimension == EGpuTextureDimension::Texture3D ? MipExtent(Desc.Depth, MipLevel) : 1;
	const std::size_t RowBytes = std::size_t(Width) * GetGpuFormatInfo(Desc.Format).BytesPerTexel;
	CORE_CHECK(RowPitch >= RowBytes, "Row pitch {} of texture '{}' is below its {} bytes per row", RowPitch,
	           Desc.DebugName, RowBytes);
	// A zero depth pitch means that the depth slices follow one another without a gap, each Height
	// rows of RowPitch bytes.
	const std::size_t SlicePitch = DepthPitch != 0 ? DepthPitch : RowPitch * Height;

	VkBuffer Staging = VK_NULL_HANDLE;
	VkDeviceSize Offset = 0;
	auto* Packed = static_cast<std::uint8_t*>(AllocateStaging(RowBytes * Height * Depth, 16, Staging, Offset));
	if (Packed == nullptr)
	{
		return false;
	}
	LeaveStates();
	RequireTextureState(Texture, FGpuTextureSubresources{MipLevel, 1, ArraySlice, 1}, EGpuResourceState::CopyDest);
	FlushBarriers();
	const auto* Source = static_cast<const std::uint8_t*>(Data);
	for (std::uint32_t Z = 0; Z < Depth; ++Z)
	{
		for (std::uint32_t Row = 0; Row < Height; ++Row)
		{
			// The target index counts whole rows: with a height of 4, row 2 of depth slice 1 is
			// packed row 6. The source uses its own pitches, and only RowBytes are read from each
			// row, so padding is left out.
			std::memcpy(Packed + (std::size_t(Z) * Height + Row) * RowBytes, Source + Z * SlicePitch + Row * RowPitch,
			            RowBytes);
		}
	}
	// The buffer row length and image height stay zero, which tells Vulkan that the rows are
	// tightly packed, as the loop above has laid them out.
	VkBufferImageCopy Region{};
	Region.bufferOffset = Offset;
	Region.imageSubresource = {GetAspect(Desc.Format), MipLevel, ArraySlice, 1};
	Region.imageExtent = {Width, Height, Depth};
	vkCmdCopyBufferToImage(Current().Buffer, Staging, Texture->Image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &Region);
	return true;
}

// Clears through a transfer command rather than a pass load operation, hence the CopyDest state
// and the end of the current state. Depth formats are refused, as they need the other clear
// command.
void FGpuCommandList::ClearTextureFloat(FGpuTexture* Texture, const FGpuTextureSubresources& Subresources,
                                        const FGpuColor& Color)
{
	CORE_CHECK(Texture != nullptr && !GetGpuFormatInfo(Texture->Desc.Format).bIsDepth,
	           "ClearTextureFloat needs a colour texture");
	LeaveStates();
	RequireTextureState(Texture, Subresources, EGpuResourceState::CopyDest);
	FlushBarriers();
	// The clear command takes explicit counts, so the range is clamped here just as
	// RequireTextureState clamps it for the barriers; both must cover the same subresources.
	const FGpuTextureSubresources Range = Resolve(Texture->Desc, Subresources);
	VkClearColorValue Value{};
	std::copy(Color.begin(), Color.end(), Value.float32);
	const VkImageSubresourceRange VulkanRange{VK_IMAGE_ASPECT_COLOR_BIT, Range.BaseMip, Range.MipCount, Range.BaseSlice,
	                                          Range.SliceCount};
	vkCmdClearColorImage(Current().Buffer, Texture->Image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &Value, 1,
	                     &VulkanRange);
}

void FGpuCommandList::ClearDepthTexture(FGpuTexture* Texture, const FGpuTextureSubresources& Subresources, float Depth)
{
	CORE_CHECK(Texture != nullptr && GetGpuFormatInfo(Texture->Desc.Format).bIsDepth,
	           "ClearDepthTexture needs a depth texture");
	LeaveStates();
	RequireTextureState(Texture, Subresources, EGpuResourceState::CopyDest);
	FlushBarriers();
	const FGpuTextureSubresources Range = Resolve(Texture->Desc, Subresources);
	const VkClearDepthStencilValue Value{Depth, 0};
	const VkImageSubresourceRange VulkanRange{VK_IMAGE_ASPECT_DEPTH_BIT, Range.BaseMip, Range.MipCount, Range.BaseSlice,
	                                          Range.SliceCount};
	vkCmdClearDepthStencilImage(Current().Buffer, Texture->Image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &Value, 1,
	                            &VulkanRange);
}

// Copies one mip of one slice at full size. The mips may differ as long as their extents match:
// mip 1 of a 512x512 texture fits mip 0 of a 256x256 one.
void FGpuCommandList::CopyTexture(FGpuTexture* Dest, const FGpuTextureSlice& DestSlice, FGpuTexture* Source,
                                  const FGpuTextureSlice& SourceSlice)
{
	CORE_CHECK(Dest != nullptr && Source != nullptr && Dest != Source, "CopyTexture needs two different textures");
	const FGpuTextureDesc& SourceDesc = Source->Desc;
	const VkExtent3D Extent{MipExtent(SourceDesc.Width, SourceSlice.Mip), MipExtent(SourceDesc.Height, SourceSlice.Mip),
	                        1};
	CORE_CHECK(Extent.width == MipExtent(Dest->Desc.Width, DestSlice.Mip) &&
	               Extent.height == MipExtent(Dest->Desc.Height, DestSlice.Mip),
	           "CopyTexture from '{}' to '{}' needs equal sizes", SourceDesc.DebugName, Dest->Desc.DebugName);
	LeaveStates();
	RequireTextureState(Source, SingleSubresource(SourceSlice), EGpuResourceState::CopySource);
	RequireTextureState(Dest, SingleSubresource(DestSlice), EGpuResourceState::CopyDest);
	FlushBarriers();
	VkImageCopy Region{};
	Region.srcSubresource = {GetAspect(SourceDesc.Format), SourceSlice.Mip, SourceSlice.ArraySlice, 1};
	Region.dstSubresource = {GetAspect(Dest->Desc.Format), DestSlice.Mip, DestSlice.ArraySlice, 1};
	Region.extent = Extent;
	vkCmdCopyImage(Current().Buffer, Source->Image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, Dest->Image,
	               VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &Region);
}

// Reads one subresource back into a buffer, tightly packed from offset 0. The buffer has to be
// large enough, which is not checked here, and the CPU may read it only after the GPU has finished
// the list.
void FGpuCommandList::CopyTextureToBuffer(FGpuTexture* Texture, const FGpuTextureSlice& Slice, FGpuBuffer* Buffer)
{
	const FGpuTextureDesc& Desc = Texture->Desc;
	LeaveStates();
	RequireTextureState(Texture, SingleSubresource(Slice), EGpuResourceState::CopySource);
	RequireBufferState(Buffer, EGpuResourceState::CopyDest);
	FlushBarriers();
	VkBufferImageCopy Region{};
	Region.imageSubresource = {GetAspect(Desc.Format), Slice.Mip, Slice.ArraySlice, 1};
	Region.imageExtent = {MipExtent(Desc.Width, Slice.Mip), MipExtent(Desc.Height, Slice.Mip),
	                      Desc.Dimension == EGpuTextureDimension::Texture3D ? MipExtent(Desc.Depth, Slice.Mip) : 1};
	vkCmdCopyImageToBuffer(Current().Buffer, Texture->Image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, Buffer->Buffer, 1,
	                       &Region);
	// Waiting for the GPU does not make its writes visible to the host; this barrier does.
	VkBufferMemoryBarrier2 ToHost{};
	ToHost.sType = VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER_2;
	ToHost.srcStageMask = VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT;
	ToHost.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
	ToHost.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
	ToHost.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
	ToHost.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
	ToHost.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
	ToHost.buffer = Buffer->Buffer;
	ToHost.size = VK_WHOLE_SIZE;
	// Queued directly instead of through RequireBufferState, so the tracked state stays CopyDest
	// and Close still brings the buffer back from there.
	PendingBufferBarriers.push_back(ToHost);
	FlushBarriers();
}

// Works in two phases: first the states of attachments, bindings and vertex and index buffers are
// gathered and flushed, then everything is bound. No pass is opened here; the first draw does
// that.
void FGpuCommandList::SetGraphicsState(const FGpuGraphicsState& State)
{
	CORE_CHECK(State.Pipeline != nullptr && State.Framebuffer != nullptr,
	           "A graphics state needs a pipeline and a framebuffer");
	// Dynamic rendering pipelines are built for fixed attachment formats, so they can be used only
	// with a framebuffer that matches.
	CORE_CHECK(State.Pipeline->GetFramebufferInfo() == State.Framebuffer->GetInfo(),
	           "The pipeline was made for other framebuffer formats");
	Reference(State.Pipeline);
	Reference(State.Framebuffer);
	const FGpuFramebufferDesc& Targets = State.Framebuffer->Desc;
	for (const FGpuFramebufferAttachment& Attachment : Targets.ColorAttachments)
	{
		RequireTextureState(Attachment.Texture.get(), SingleSubresource(Attachment.Slice),
		                    EGpuResourceState::RenderTarget);
	}
	if (Targets.DepthAttachment.Texture != nullptr)
	{
		RequireTextureState(Targets.DepthAttachment.Texture.get(), SingleSubresource(Targets.DepthAttachment.Slice),
		                    EGpuResourceState::DepthWrite);
	}
	RequireBindingSetStates(State.Bindings);
	for (const FGpuVertexBufferBinding& Binding : State.VertexBuffers)
	{
		RequireBufferState(Binding.Buffer, EGpuResourceState::VertexBuffer);
	}
	if (State.IndexBuffer.Buffer != nullptr)
	{
		RequireBufferState(State.IndexBuffer.Buffer, EGpuResourceState::IndexBuffer);
	}
	// A running pass continues when the framebuffer is the same and nothing needs a barrier, so
	// successive draws with different pipelines or bindings share one pass. Otherwise it has to
	// end before the flush.
	if (!PendingBufferBarriers.empty() || !PendingImageBarriers.empty() || PassFramebuffer != State.Framebuffer)
	{
		EndRenderPass();
	}
	FlushBarriers();

	const VkCommandBuffer Commands = Current().Buffer;
	const FGpuPipelineLayoutOwner& Pipeline = *State.Pipeline;
	vkCmdBindPipeline(Commands, VK_PIPELINE_BIND_POINT_GRAPHICS, Pipeline.Pipeline);
	for (std::size_t Set = 0; Set < State.Bindings.size(); ++Set)
	{
		if (State.Bindings[Set] != nullptr)
		{
			// The position in Bindings is the descriptor set number, so a null entry leaves its
			// number unbound without shifting the later ones.
			vkCmdBindDescriptorSets(Commands, VK_PIPELINE_BIND_POINT_GRAPHICS, Pipeline.Layout,
			                        static_cast<std::uint32_t>(Set), 1, &State.Bindings[Set]->Set, 0, nullptr);
		}
	}
	for (const FGpuVertexBufferBinding& Binding : State.VertexBuffers)
	{
		const VkDeviceSize Offset = Binding.Offset;
		vkCmdBindVertexBuffers(Commands, Binding.Slot, 1, &Binding.Buffer->Buffer, &Offset);
	}
	if (State.IndexBuffer.Buffer != nullptr)
	{
		vkCmdBindIndexBuffer(Commands, State.IndexBuffer.Buffer->Buffer, State.IndexBuffer.Offset,
		                     State.IndexBuffer.Format == EGpuFormat::R16_UINT ? VK_INDEX_TYPE_UINT16
		                                                                      : VK_INDEX_TYPE_UINT32);
	}
	// A negative height turns clip space +Y up, as the shaders' projections expect.
	const FGpuViewport& Area = State.Viewport;
	// The origin moves to the bottom edge to match: MinY 0 and MaxY 600 give y 600 and height
	// -600.
	const VkViewport Viewport{Area.MinX, Area.MaxY, Area.MaxX - Area.MinX, -(Area.MaxY - Area.MinY),
	                          Area.MinZ, Area.MaxZ};
	vkCmdSetViewport(Commands, 0, 1, &Viewport);
	const VkRect2D Scissor = MakeVulkanScissor(State.Scissor, Area);
	vkCmdSetScissor(Commands, 0, 1, &Scissor);

	// Remembered for later calls: the framebuffer for BeginRenderPass, the viewport for
	// SetScissor, and the layout, stages and size for SetPushConstants.
	StateFramebuffer = State.Framebuffer;
	CurrentViewport = Area;
	CurrentLayout = Pipeline.Layout;
	CurrentPushStages = Pipeline.PushConstantStages;
	CurrentPushBytes = Pipeline.PushConstantBytes;
	bHasGraphicsState = true;
	bHasComputeState = false;
}

// Changes only the scissor, which is dynamic state, so a running pass continues. An empty
// rectangle goes back to the area of the current viewport.
void FGpuCommandList::SetScissor(const FGpuRect& Scissor)
{
	CORE_CHECK(bHasGraphicsState, "Set a graphics state before its scissor (copies, clears and writes end it)");
	const VkRect2D Rect = MakeVulkanScissor(Scissor, CurrentViewport);
	vkCmdSetScissor(Current().Buffer, 0, 1, &Rect);
}

// Compute work cannot run inside a render pass, so this ends the pass and the graphics state
// before flushing the barriers and binding.
void FGpuCommandList::SetComputeState(const FGpuComputeState& State)
{
	CORE_CHECK(State.Pipeline != nullptr, "A compute state needs a pipeline");
	LeaveStates();
	Reference(State.Pipeline);
	RequireBindingSetStates(State.Bindings);
	FlushBarriers();
	const VkCommandBuffer Commands = Current().Buffer;
	const FGpuPipelineLayoutOwner& Pipeline = *State.Pipeline;
	vkCmdBindPipeline(Commands, VK_PIPELINE_BIND_POINT_COMPUTE, Pipeline.Pipeline);
	for (std::size_t Set = 0; Set < State.Bindings.size(); ++Set)
	{
		if (State.Bindings[Set] != nullptr)
		{
			vkCmdBindDescriptorSets(Commands, VK_PIPELINE_BIND_POINT_COMPUTE, Pipeline.Layout,
			                        static_cast<std::uint32_t>(Set), 1, &State.Bindings[Set]->Set, 0, nullptr);
		}
	}
	CurrentLayout = Pipeline.Layout;
	CurrentPushStages = Pipeline.PushConstantStages;
	CurrentPushBytes = Pipeline.PushConstantBytes;
	bHasComputeState = true;
}

// Writes from offset 0 to the stages of the pipeline set last. Vulkan requires a multiple of 4
// bytes; fewer bytes than the pipeline declares are accepted and leave the rest untouched.
void FGpuCommandList::SetPushConstants(const void* Data, std::size_t Bytes)
{
	CORE_CHECK(CurrentLayout != VK_NULL_HANDLE, "Push constants need a graphics or compute state");
	CORE_CHECK(Bytes <= CurrentPushBytes && Bytes % 4 == 0, "{} push-constant bytes do not fit the pipeline's {}",
	           Bytes, CurrentPushBytes);
	vkCmdPushConstants(Current().Buffer, CurrentLayout, CurrentPushStages, 0, static_cast<std::uint32_t>(Bytes), Data);
}

// The first draw after a graphics state, or after an interrupted pass, opens the render pass;
// later draws find it running.
void FGpuCommandList::Draw(const FGpuDrawArguments& Arguments)
{
	CORE_CHECK(bHasGraphicsState, "Set a graphics state before drawing (copies, clears and writes end it)");
	if (!bInRenderPass)
	{
		BeginRenderPass();
	}
	vkCmdDraw(Current().Buffer, Arguments.VertexCount, Arguments.InstanceCount, Arguments.StartVertexLocation,
	          Arguments.StartInstanceLocation);
}

// Here VertexCount is the number of indices to read, and StartVertexLocation is the signed offset
// added to each index, not a first vertex.
void FGpuCommandList::DrawIndexed(const FGpuDrawArguments& Arguments)
{
	CORE_CHECK(bHasGraphicsState, "Set a graphics state before drawing (copies, clears and writes end it)");
	if (!bInRenderPass)
	{
		BeginRenderPass();
	}
	vkCmdDrawIndexed(Current().Buffer, Arguments.VertexCount, Arguments.InstanceCount, Arguments.StartIndexLocation,
	                 static_cast<std::int32_t>(Arguments.StartVertexLocation), Arguments.StartInstanceLocation);
}

// Barriers are emitted by SetComputeState, not here. Two dispatches under one state therefore run
// unordered; setting the state again between them places a barrier on the writable buffers.
void FGpuCommandList::Dispatch(std::uint32_t GroupsX, std::uint32_t GroupsY, std::uint32_t GroupsZ)
{
	CORE_CHECK(bHasComputeState, "Set a compute state before dispatching (copies, clears and writes end it)");
	vkCmdDispatch(Current().Buffer, GroupsX, GroupsY, GroupsZ);
}

// Slot 0 takes the start time and slot 1 the end time. Both are reset here, because Vulkan
// requires a reset before a timestamp is written again. The graphics state survives, so drawing
// can go on directly.
void FGpuCommandList::BeginTimerQuery(FGpuTimerQuery* Query)
{
	CORE_CHECK(Query != nullptr, "BeginTimerQuery needs a query");
	// Resetting a query is not allowed inside a render pass.
	EndRenderPass();
	Reference(Query);
	vkCmdResetQueryPool(Current().Buffer, Query->Pool, 0, 2);
	vkCmdWriteTimestamp2(Current().Buffer, VK_PIPELINE_STAGE_2_TOP_OF_PIPE_BIT, Query->Pool, 0);
	Query->bStarted = true;
	Query->bResolved = false;
}

// A timestamp may be written inside a render pass, so a running one is left open. Bottom of pipe
// makes the time count from the completion of the commands recorded before it.
void FGpuCommandList::EndTimerQuery(FGpuTimerQuery* Query)
{
	CORE_CHECK(Query != nullptr, "EndTimerQuery needs a query");
	Reference(Query);
	vkCmdWriteTimestamp2(Current().Buffer, VK_PIPELINE_STAGE_2_BOTTOM_OF_PIPE_BIT, Query->Pool, 1);
}
