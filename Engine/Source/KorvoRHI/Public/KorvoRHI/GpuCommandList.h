#pragma once

// A command list records GPU work between Open and Close; FGpuDevice::ExecuteCommandList
// submits it. Callers never record barriers: every command moves the subresources it touches
// into the state it needs, and Close returns them to their default states. Render passes
// begin at the first draw after a graphics state and end when something outside a pass is
// recorded. A list may be reopened while its previous recording is still running on the GPU.
// Main thread only, like the device.

#include "KorvoRHI/GpuBindings.h"
#include "KorvoRHI/GpuPipelines.h"
#include "KorvoRHI/GpuResources.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct FGpuVertexBufferBinding
{
	FGpuBuffer* Buffer = nullptr;
	std::uint32_t Slot = 0;
	std::uint64_t Offset = 0;
};

struct FGpuIndexBufferBinding
{
	FGpuBuffer* Buffer = nullptr;
	EGpuFormat Format = EGpuFormat::R32_UINT;
	std::uint64_t Offset = 0;
};

struct FGpuGraphicsState
{
	FGpuGraphicsPipeline* Pipeline = nullptr;
	FGpuFramebuffer* Framebuffer = nullptr;
	// Set n of the pipeline; null entries leave that set unbound.
	std::vector<FGpuBindingSet*> Bindings;
	std::vector<FGpuVertexBufferBinding> VertexBuffers;
	FGpuIndexBufferBinding IndexBuffer;
	FGpuViewport Viewport;
	// An empty rectangle means the viewport's own area.
	FGpuRect Scissor;
};

struct FGpuComputeState
{
	FGpuComputePipeline* Pipeline = nullptr;
	std::vector<FGpuBindingSet*> Bindings;
};

struct FGpuDrawArguments
{
	std::uint32_t VertexCount = 0;
	std::uint32_t InstanceCount = 1;
	std::uint32_t StartIndexLocation = 0;
	std::uint32_t StartVertexLocation = 0;
	std::uint32_t StartInstanceLocation = 0;
};

class FGpuCommandList
{
public:
	~FGpuCommandList();
	FGpuCommandList(const FGpuCommandList&) = delete;
	FGpuCommandList& operator=(const FGpuCommandList&) = delete;

	void Open();
	void Close();

	// Copies through staging memory owned by the list until the GPU has consumed it. False,
	// recording nothing, when no staging memory can be had (the driver has none left, or the
	// list's limit is reached).
	bool WriteBuffer(FGpuBuffer* Buffer, const void* Data, std::size_t Bytes, std::uint64_t DestOffset = 0);
	// Writes one whole mip level of one slice. RowPitch is the bytes between rows of Data;
	// DepthPitch the bytes between depth slices of a 3D texture (0: rows x RowPitch). False,
	// recording nothing, when no staging memory can be had.
	bool WriteTexture(FGpuTexture* Texture, std::uint32_t ArraySlice, std::uint32_t MipLevel, const void* Data,
	                  std::size_t RowPitch, std::size_t DepthPitch = 0);
	void ClearTextureFloat(FGpuTexture* Texture, const FGpuTextureSubresources& Subresources, const FGpuColor& Color);
	void ClearDepthTexture(FGpuTexture* Texture, const FGpuTextureSubresources& Subresources, float Depth);
	// Copies one mip of one slice; both must have the same size and format class.
	void CopyTexture(FGpuTexture* Dest, const FGpuTextureSlice& DestSlice, FGpuTexture* Source,
	                 const FGpuTextureSlice& SourceSlice);

	void SetGraphicsState(const FGpuGraphicsState& State);
	// Changes only the scissor of the current graphics state (an empty rectangle: the viewport's
	// area), for draws that differ in nothing else.
	void SetScissor(const FGpuRect& Scissor);
	void SetComputeState(const FGpuComputeState& State);
	// Writes the push-constant block of the current pipeline.
	void SetPushConstants(const void* Data, std::size_t Bytes);
	void Draw(const FGpuDrawArguments& Arguments);
	void DrawIndexed(const FGpuDrawArguments& Arguments);
	void Dispatch(std::uint32_t GroupsX, std::uint32_t GroupsY = 1, std::uint32_t GroupsZ = 1);

	void BeginTimerQuery(FGpuTimerQuery* Query);
	void EndTimerQuery(FGpuTimerQuery* Query);

	bool IsOpen() const { return bOpen; }

	// Staging memory the list holds, in every recording. A recording keeps its staging from one
	// use to the next, so a frame's uploads reuse the memory of the frame before; a large piece
	// that has gone mostly unused for a while is given back.
	std::uint64_t GetStagingBytes() const;
	// Uploads that would take the list's staging memory past Bytes fail as when the driver has
	// none left. No limit unless set.
	void SetStagingLimit(std::uint64_t Bytes) { StagingLimit = Bytes; }

	struct FRecording;

private:
	friend class FGpuDevice;
	explicit FGpuCommandList(FGpuDevice* InDevice);

	struct FTextureTracking
	{
		std::vector<EGpuResourceState> States;
		// Every subresource is in SharedState: the common case, answered without a walk.
		bool bAllSame = false;
		EGpuResourceState SharedState = EGpuResourceState::Common;
	};

	FRecording& Current();
	void Reference(const FGpuResource* Resource);
	void RequireBufferState(FGpuBuffer* Buffer, EGpuResourceState State);
	void RequireTextureState(FGpuTexture* Texture, const FGpuTextureSubresources& Subresources,
	                         EGpuResourceState State);
	void RequireBindingSetStates(const std::vector<FGpuBindingSet*>& Bindings);
	void FlushBarriers();
	// Copies, clears and writes end the render pass and the current state.
	void LeaveStates();
	void EndRenderPass();
	void BeginRenderPass();
	void RestoreDefaultStates();
	// Read-back for the device: one mip of one slice into a host-visible buffer.
	void CopyTextureToBuffer(FGpuTexture* Texture, const FGpuTextureSlice& Slice, FGpuBuffer* Buffer);
	// Staging memory of Bytes with the given alignment: buffer and offset inside it; null when
	// none can be had.
	void* AllocateStaging(std::size_t Bytes, std::size_t Alignment, VkBuffer& OutBuffer, VkDeviceSize& OutOffset);

	FGpuDevice* Device = nullptr;
	std::vector<std::shared_ptr<FRecording>> Recordings;
	std::shared_ptr<FRecording> Recording;
	bool bOpen = false;
	std::uint64_t StagingLimit = UINT64_MAX;

	std::unordered_map<FGpuBuffer*, EGpuResourceState> BufferStates;
	std::unordered_map<FGpuTexture*, FTextureTracking> TextureStates;
	std::vector<VkBufferMemoryBarrier2> PendingBufferBarriers;
	std::vector<VkImageMemoryBarrier2> PendingImageBarriers;

	FGpuFramebuffer* PassFramebuffer = nullptr;
	FGpuFramebuffer* StateFramebuffer = nullptr;
	bool bInRenderPass = false;
	bool bHasGraphicsState = false;
	bool bHasComputeState = false;
	FGpuViewport CurrentViewport;
	VkPipelineLayout CurrentLayout = VK_NULL_HANDLE;
	VkShaderStageFlags CurrentPushStages = 0;
	std::uint32_t CurrentPushBytes = 0;
};

using FGpuCommandListRef = std::shared_ptr<FGpuCommandList>;
