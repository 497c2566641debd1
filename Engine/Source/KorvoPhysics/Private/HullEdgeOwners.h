#pragma once

// The map from a directed hull edge to the face that owns it. A hull build adds and drops
// faces by the tens of thousands, so this is one flat table with linear probing: no
// allocation per edge, and erasing shifts the rest of a run back instead of leaving
// tombstones, so probes stay short however many faces come and go.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class FHullEdgeOwners
{
public:
	static std::uint64_t MakeKey(std::uint32_t From, std::uint32_t To) { return (std::uint64_t{From} << 32) | To; }

	FHullEdgeOwners() { Resize(64); }

	// Null when no face owns the edge.
	const std::uint32_t* Find(std::uint64_t Key) const
	{
		for (std::size_t Slot = HomeOf(Key);; Slot = (Slot + 1) & Mask)
		{
			if (Slots[Slot].Key == Key)
			{
				return &Slots[Slot].Owner;
			}
			if (Slots[Slot].Key == EmptyKey)
			{
				return nullptr;
			}
		}
	}

	// A later owner replaces an earlier one.
	void Assign(std::uint64_t Key, std::uint32_t Owner)
	{
		if (2 * (Count + 1) > Slots.size())
		{
			Resize(2 * Slots.size());
		}
		std::size_t Slot = HomeOf(Key);
		while (Slots[Slot].Key != EmptyKey && Slots[Slot].Key != Key)
		{
			Slot = (Slot + 1) & Mask;
		}
		if (Slots[Slot].Key == EmptyKey)
		{
			++Count;
		}
		Slots[Slot] = FSlot{Key, Owner};
	}

	// Leaves the edge alone when another face has taken it over since.
	void EraseIfOwnedBy(std::uint64_t Key, std::uint32_t Owner)
	{
		std::size_t Hole = HomeOf(Key);
		while (Slots[Hole].Key != Key)
		{
			if (Slots[Hole].Key == EmptyKey)
			{
				return;
			}
			Hole = (Hole + 1) & Mask;
		}
		if (Slots[Hole].Owner != Owner)
		{
			return;
		}
		--Count;
		for (std::size_t Next = (Hole + 1) & Mask; Slots[Next].Key != EmptyKey; Next = (Next + 1) & Mask)
		{
			// An entry may fill the hole only if the hole lies on its probe path from home.
			const std::size_t Home = HomeOf(Slots[Next].Key);
			if (((Next - Home) & Mask) >= ((Next - Hole) & Mask))
			{
				Slots[Hole] = Slots[Next];
				Hole = Next;
			}
		}
		Slots[Hole] = FSlot{};
	}

	std::size_t Size() const { return Count; }

private:
	// No edge joins a point to itself, least of all the last possible point.
	static constexpr std::uint64_t EmptyKey = UINT64_MAX;

	struct FSlot
	{
		std::uint64_t Key = EmptyKey;
		std::uint32_t Owner = 0;
	};

	std::size_t HomeOf(std::uint64_t Key) const
	{
		return static_cast<std::size_t>((Key * 0x9E3779B97F4A7C15ull) >> Shift);
	}

	void Resize(std::size_t SlotCount)
	{
		std::vector<FSlot> Old = std::move(Slots);
		Slots.assign(SlotCount, FSlot{});
		Mask = SlotCount - 1;
		Shift = 64;
		for (std::size_t Size = SlotCount; Size > 1; Size >>= 1)
		{
			--Shift;
		}
		Count = 0;
		for (const FSlot& Entry : Old)
		{
			if (Entry.Key != EmptyKey)
			{
				Assign(Entry.Key, Entry.Owner);
			}
		}
	}

	std::vector<FSlot> Slots;
	std::size_t Mask = 0;
	int Shift = 64;
	std::size_t Count = 0;
};
