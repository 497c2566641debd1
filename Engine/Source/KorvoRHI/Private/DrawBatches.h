#pragma once

// Groups a pass's draws into instanced draws: draws that share a pipeline, material bindings,
// vertex and index buffers become one draw whose instances read consecutive per-draw records.

#include "KorvoRHI/GpuBindings.h"
#include "KorvoRHI/GpuPipelines.h"
#include "KorvoRHI/GpuResources.h"
#include "KorvoRHI/RendererBlocks.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

struct FDrawBatchKey
{
	FGpuGraphicsPipeline* Pipeline = nullptr;
	FGpuBindingSet* Material = nullptr;
	FGpuBuffer* VertexBuffer = nullptr;
	FGpuBuffer* IndexBuffer = nullptr;
	std::uint32_t IndexCount = 0;

	bool operator==(const FDrawBatchKey&) const = default;
};

// One instanced draw: its state and the records [FirstRecord, FirstRecord + RecordCount).
struct FDrawBatch
{
	FDrawBatchKey Key;
	std::uint32_t FirstRecord = 0;
	std::uint32_t RecordCount = 0;
};

using FDrawBatchList = std::vector<FDrawBatch>;

struct FDrawBatchKeyHash
{
	std::size_t operator()(const FDrawBatchKey& Key) const;
};

class FDrawBatcher
{
public:
	// Ordered: a draw joins only the batch of the draw added just before it, so the drawing
	// order is kept exactly (blended surfaces). Unordered: a draw joins every earlier draw of its
	// key, and batches come in the order their keys first appeared.
	explicit FDrawBatcher(bool bInOrdered) : bOrdered(bInOrdered) {}

	void Add(const FDrawBatchKey& Key, const FDraw& Record);
	// Appends the records to Records batch by batch and the batches to Batches, then starts empty.
	void Finish(std::vector<FDraw>& Records, FDrawBatchList& Batches);

private:
	bool bOrdered = false;
	std::vector<FDrawBatchKey> Keys;
	std::vector<std::uint32_t> Counts;
	std::unordered_map<FDrawBatchKey, std::uint32_t, FDrawBatchKeyHash> KeyBatches;
	std::vector<std::uint32_t> RecordBatches;
	std::vector<FDraw> Pending;
};
