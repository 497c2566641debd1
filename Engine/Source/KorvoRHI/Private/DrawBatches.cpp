/*
 * Groups draws in two steps: Add assigns each draw a batch number and holds the draw back, and
 * Finish lays the held draws out batch by batch. Finish appends behind existing records, so
 * several passes can share one record vector.
 */
#include "DrawBatches.h"

#include <functional>
#include <initializer_list>

std::size_t FDrawBatchKeyHash::operator()(const FDrawBatchKey& Key) const
{
	std::size_t Hash = std::hash<const void*>{}(Key.Pipeline);
	for (const void* Part : {static_cast<const void*>(Key.Material), static_cast<const void*>(Key.VertexBuffer),
	                         static_cast<const void*>(Key.IndexBuffer)})
	{
		// Multiplying between parts makes the result depend on their order, not just on which
		// pointers occur.
		Hash = Hash * 0x9E3779B97F4A7C15ull + std::hash<const void*>{}(Part);
	}
	return Hash * 0x9E3779B97F4A7C15ull + Key.IndexCount;
}

void FDrawBatcher::Add(const FDrawBatchKey& Key, const FDraw& Record)
{
	std::uint32_t Batch = 0;
	if (bOrdered)
	{
		if (Keys.empty() || !(Keys.back() == Key))
		{
			Keys.push_back(Key);
			Counts.push_back(0);
		}
		Batch = static_cast<std::uint32_t>(Keys.size() - 1);
	}
	else
	{
		const auto [Found, bNew] = KeyBatches.try_emplace(Key, static_cast<std::uint32_t>(Keys.size()));
		if (bNew)
		{
			Keys.push_back(Key);
			Counts.push_back(0);
		}
		Batch = Found->second;
	}
	++Counts[Batch];
	RecordBatches.push_back(Batch);
	Pending.push_back(Record);
}

void FDrawBatcher::Finish(std::vector<FDraw>& Records, FDrawBatchList& Batches)
{
	// A counting sort by batch keeps each batch's draws in the order they were added.
	std::vector<std::uint32_t> Next(Keys.size());
	// With 10 records present and batches of 2 and 3 draws, the batches start at 10 and 12 and
	// Records grows to 15.
	std::uint32_t First = static_cast<std::uint32_t>(Records.size());
	for (std::size_t Batch = 0; Batch < Keys.size(); ++Batch)
	{
		Batches.push_back({Keys[Batch], First, Counts[Batch]});
		Next[Batch] = First;
		First += Counts[Batch];
	}
	Records.resize(First);
	for (std::size_t Index = 0; Index < Pending.size(); ++Index)
	{
		Records[Next[RecordBatches[Index]]++] = Pending[Index];
	}
	Keys.clear();
	Counts.clear();
	KeyBatches.clear();
	RecordBatches.clear();
	Pending.clear();
}
