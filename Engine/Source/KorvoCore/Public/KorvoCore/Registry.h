#pragma once

// The entity registry of one world. Entities are generation-checked handles; each
// component type lives in its own sparse-set pool owned by the registry. One thread uses
// a registry at a time and nothing here locks. Misuse (changing entities or pools while
// Each runs, touching dead entities, adding twice) is a failed CORE_CHECK, never a result.
// References to components stay valid until a component of the same type is next added
// or removed; pools themselves never move.

#include "KorvoCore/Assert.h"
#include "KorvoCore/LargeBlocks.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

struct FEntity
{
	static constexpr std::uint32_t InvalidId = 0xFFFFFFFFu;

	std::uint32_t Id = InvalidId;
	std::uint32_t Generation = 0;

	bool IsNull() const { return Id == InvalidId; }

	friend bool operator==(const FEntity&, const FEntity&) = default;
};

// Generation in the high half, Id in the low half; both directions are unchecked.
inline std::uint64_t EntityToHandle(FEntity Entity)
{
	return (static_cast<std::uint64_t>(Entity.Generation) << 32) | Entity.Id;
}

inline FEntity EntityFromHandle(std::uint64_t Handle)
{
	return FEntity{static_cast<std::uint32_t>(Handle & 0xFFFFFFFFu), static_cast<std::uint32_t>(Handle >> 32)};
}

class FRegistry
{
public:
	// Generations wrap inside 21 bits so every handle fits in a double's exact integers.
	static constexpr std::uint32_t GenerationMask = 0x1FFFFFu;
	// Set in an Id's generation word while an entity holds it: one load answers IsAlive.
	static constexpr std::uint32_t AliveBit = 0x80000000u;

	class IPool
	{
	public:
		virtual ~IPool() = default;
		virtual bool Contains(std::uint32_t Id) const = 0;
		// Only for an Id the pool contains.
		virtual void Remove(std::uint32_t Id) = 0;
		virtual std::uint64_t Size() const = 0;
		virtual const std::vector<std::uint32_t>& GetEntityIds() const = 0;
		// A copy of the pool; null for a component type that cannot be copied.
		virtual std::unique_ptr<IPool> Clone() const = 0;
	};

	// Dense components reached from an entity Id through a sparse index array. Each sparse
	// slot also keeps the generation of the entity holding the component, so a handle
	// lookup reads one slot and the component and never the registry's own arrays. The
	// components live in blocks that double in size (a small pool stays small, a large one
	// sits in few huge pages), and a growing pool never moves the ones it holds.
	template <typename T> class TPool final : public IPool
	{
	public:
		static constexpr std::uint32_t Missing = 0xFFFFFFFFu;
		static constexpr std::uint32_t PageShift = 10;
		// Block n holds PageSize << n components, cut into pages of PageSize for lookups.
		static constexpr std::uint32_t PageSize = 1u << PageShift;

		using FBlock = std::vector<T, TLargeBlockAllocator<T>>;

		TPool() = default;
		// Pages point into this pool's own blocks: Clone makes copies.
		TPool(const TPool&) = delete;
		TPool& operator=(const TPool&) = delete;

		struct FSlot
		{
			std::uint32_t Dense = Missing;
			std::uint32_t Generation = 0;

			friend bool operator==(const FSlot&, const FSlot&) = default;
		};

		bool Contains(std::uint32_t Id) const override { return Id < Sparse.size() && Sparse[Id].Dense != Missing; }

		std::uint64_t Size() const override { return EntityIds.size(); }

		const std::vector<std::uint32_t>& GetEntityIds() const override { return EntityIds; }

		std::unique_ptr<IPool> Clone() const override
		{
			if constexpr (std::is_copy_constructible_v<T>)
			{
				auto Copy = std::make_unique<TPool>();
				Copy->Sparse = Sparse;
				Copy->EntityIds = EntityIds;
				// Each copied block keeps its full size, so the copy never moves components either.
				for (const FBlock& Block : Blocks)
				{
					FBlock& Copied = Copy->AddBlock();
					Copied.insert(Copied.end(), Block.begin(), Block.end());
				}
				return Copy;
			}
			else
			{
				return nullptr;
			}
		}

		// Unchecked: the caller has seen Contains(Id).
		T& Get(std::uint32_t Id) { return At(Sparse[Id].Dense); }

		// Unchecked: Dense is below Size().
		T& At(std::uint32_t Dense) { return Pages[Dense >> PageShift][Dense & (PageSize - 1)]; }

		// Null unless this pool holds a component of exactly this handle. A pool only holds
		// components of live entities, so a matching generation also proves the handle alive.
		T* Find(FEntity Entity)
		{
			if (Entity.Id >= Sparse.size())
			{
				return nullptr;
			}
			// A pool filled in Id order keeps each component at its Id's own dense index: fetching
			// that place early lets both memory reads of a far lookup overlap.
			T* Likely = nullptr;
			if ((Entity.Id >> PageShift) < Pages.size())
			{
				Likely = Pages[Entity.Id >> PageShift] + (Entity.Id & (PageSize - 1));
				__builtin_prefetch(Likely);
			}
			const FSlot Slot = Sparse[Entity.Id];
			if (Slot.Dense == Missing || Slot.Generation != Entity.Generation)
			{
				return nullptr;
			}
			return Slot.Dense == Entity.Id ? Likely : &At(Slot.Dense);
		}

		// Only for a live entity the pool does not hold yet.
		T& Insert(FEntity Entity, T&& Component)
		{
			const std::uint32_t Id = Entity.Id;
			// Entities usually gain a component in the order they were made: one more slot.
			if (Id == Sparse.size())
			{
				Sparse.emplace_back();
			}
			else if (Id > Sparse.size())
			{
				Sparse.resize(static_cast<std::size_t>(Id) + 1);
			}
			const auto Dense = static_cast<std::uint32_t>(EntityIds.size());
			if ((Dense >> PageShift) == Pages.size())
			{
				AddBlock();
			}
			Sparse[Id] = FSlot{Dense, Entity.Generation};
			EntityIds.push_back(Id);
			FBlock& Block = Blocks[BlockOf(Dense)];
			Block.push_back(std::move(Component));
			return Block.back();
		}

		// Swap-with-last: at most one component moves, nothing reallocates.
		void Remove(std::uint32_t Id) override
		{
			const std::uint32_t Dense = Sparse[Id].Dense;
			const std::uint32_t Last = static_cast<std::uint32_t>(EntityIds.size()) - 1;
			if (Dense != Last)
			{
				const std::uint32_t Moved = EntityIds[Last];
				At(Dense) = std::move(At(Last));
				EntityIds[Dense] = Moved;
				Sparse[Moved].Dense = Dense;
			}
			Blocks[BlockOf(Last)].pop_back();
			EntityIds.pop_back();
			Sparse[Id] = FSlot{};
		}

		std::vector<FSlot, TLargeBlockAllocator<FSlot>> Sparse;
		std::vector<std::uint32_t> EntityIds;
		// Each block is reserved at its full size when made and never reallocated.
		std::vector<FBlock> Blocks;
		// Page n starts at dense index n * PageSize, a slice of one block's storage.
		std::vector<T*> Pages;

	private:
		// Block n starts at dense index PageSize * (2^n - 1).
		static std::uint32_t BlockOf(std::uint32_t Dense)
		{
			return static_cast<std::uint32_t>(std::bit_width((Dense >> PageShift) + 1u)) - 1u;
		}

		FBlock& AddBlock()
		{
			const std::size_t PageCount = std::size_t{1} << Blocks.size();
			FBlock& Block = Blocks.emplace_back();
			Block.reserve(PageCount * PageSize);
			for (std::size_t Page = 0; Page < PageCount; ++Page)
			{
				Pages.push_back(Block.data() + Page * PageSize);
			}
			return Block;
		}
	};

	// Raises the iteration depth for its lifetime, so every way out of Each restores it.
	class FIterationScope
	{
	public:
		explicit FIterationScope(std::uint32_t& InDepth) : Depth(InDepth) { ++Depth; }
		~FIterationScope() { --Depth; }
		FIterationScope(const FIterationScope&) = delete;
		FIterationScope& operator=(const FIterationScope&) = delete;

	private:
		std::uint32_t& Depth;
	};

	FRegistry() = default;
	FRegistry(const FRegistry&) = delete;
	FRegistry& operator=(const FRegistry&) = delete;

	// A copy of every entity and every component of a copyable type, for work on another
	// thread (a scene save) while this registry goes on changing.
	std::unique_ptr<FRegistry> Clone() const
	{
		CORE_CHECK(IterationDepth == 0, "A registry cannot be copied while iterating with Each");
		auto Copy = std::make_unique<FRegistry>();
		Copy->Generations = Generations;
		Copy->FreeIds = FreeIds;
		Copy->AliveCount = AliveCount;
		Copy->Pools.reserve(Pools.size());
		for (const std::unique_ptr<IPool>& Pool : Pools)
		{
			Copy->Pools.push_back(Pool != nullptr ? Pool->Clone() : nullptr);
		}
		return Copy;
	}

	FEntity CreateEntity()
	{
		CORE_CHECK(IterationDepth == 0, "Entities cannot be created while iterating with Each");
		std::uint32_t Id = FEntity::InvalidId;
		while (Id == FEntity::InvalidId && !FreeIds.empty())
		{
			std::pop_heap(FreeIds.begin(), FreeIds.end(), std::greater<>());
			const std::uint32_t Candidate = FreeIds.back();
			FreeIds.pop_back();
			// CreateEntityAt leaves the Ids it takes in the heap; they are skipped here.
			if ((Generations[Candidate] & AliveBit) == 0)
			{
				Id = Candidate;
			}
		}
		if (Id == FEntity::InvalidId)
		{
			Id = static_cast<std::uint32_t>(Generations.size());
			CORE_CHECK(Id != FEntity::InvalidId);
			Generations.push_back(0);
		}
		Generations[Id] |= AliveBit;
		++AliveCount;
		return FEntity{Id, Generations[Id] & GenerationMask};
	}

	// True for an Id that once held an entity and holds none now.
	bool IsIdFree(std::uint32_t Id) const { return Id < Generations.size() && (Generations[Id] & AliveBit) == 0; }

	// An entity at a free Id, so an editor undo can bring an entity back where it was and the
	// scene keeps its order. The Id must be free.
	FEntity CreateEntityAt(std::uint32_t Id)
	{
		CORE_CHECK(IterationDepth == 0, "Entities cannot be created while iterating with Each");
		CORE_CHECK(IsIdFree(Id), "CreateEntityAt called with an Id that is not free");
		Generations[Id] |= AliveBit;
		++AliveCount;
		return FEntity{Id, Generations[Id] & GenerationMask};
	}

	void DestroyEntity(FEntity Entity)
	{
		CORE_CHECK(IterationDepth == 0, "Entities cannot be destroyed while iterating with Each");
		CORE_CHECK(IsAlive(Entity), "DestroyEntity called with a dead or null entity");
		for (const std::unique_ptr<IPool>& Pool : Pools)
		{
			if (Pool && Pool->Contains(Entity.Id))
			{
				Pool->Remove(Entity.Id);
			}
		}
		Generations[Entity.Id] = (Generations[Entity.Id] + 1) & GenerationMask;
		FreeIds.push_back(Entity.Id);
		std::push_heap(FreeIds.begin(), FreeIds.end(), std::greater<>());
		--AliveCount;
	}

	bool IsAlive(FEntity Entity) const
	{
		return Entity.Id < Generations.size() && Entity.Generation <= GenerationMask &&
		       Generations[Entity.Id] == (Entity.Generation | AliveBit);
	}

	// Ascending Id order; scene saving and entity listings rely on it.
	std::vector<FEntity> GetAliveEntities() const
	{
		std::vector<FEntity> Entities;
		Entities.reserve(AliveCount);
		for (std::uint32_t Id = 0; Id < Generations.size(); ++Id)
		{
			if ((Generations[Id] & AliveBit) != 0)
			{
				Entities.push_back(FEntity{Id, Generations[Id] & GenerationMask});
			}
		}
		return Entities;
	}

	std::uint32_t GetAliveCount() const { return AliveCount; }
	std::uint32_t GetIterationDepth() const { return IterationDepth; }
	std::size_t GetPoolTableSize() const { return Pools.size(); }

	// Without arguments the component holds its default member values.
	template <typename T, typename... TArgs> T& Add(FEntity Entity, TArgs&&... Args)
	{
		CORE_CHECK(IterationDepth == 0, "Components cannot be added while iterating with Each");
		CORE_CHECK(IsAlive(Entity), "Add called with a dead or null entity");
		TPool<T>& Pool = GetOrCreatePool<T>();
		CORE_CHECK(!Pool.Contains(Entity.Id), "Entity already has this component");
		T Component{std::forward<TArgs>(Args)...};
		return Pool.Insert(Entity, std::move(Component));
	}

	template <typename T> void Remove(FEntity Entity)
	{
		CORE_CHECK(IterationDepth == 0, "Components cannot be removed while iterating with Each");
		CORE_CHECK(Has<T>(Entity), "Remove called for a component the entity does not have");
		// Has<T> has seen the pool, so the slot is filled.
		static_cast<TPool<T>&>(*Pools[TypeIndex<T>()]).TPool<T>::Remove(Entity.Id);
	}

	template <typename T> bool Has(FEntity Entity) const { return TryGet<T>(Entity) != nullptr; }

	// Null for a dead, stale or null handle and for an entity without a T.
	template <typename T> T* TryGet(FEntity Entity)
	{
		TPool<T>* Pool = FindPool<T>();
		return Pool == nullptr ? nullptr : Pool->Find(Entity);
	}

	template <typename T> const T* TryGet(FEntity Entity) const
	{
		return const_cast<FRegistry*>(this)->TryGet<T>(Entity);
	}

	template <typename T> T& Get(FEntity Entity)
	{
		T* Component = TryGet<T>(Entity);
		CORE_CHECK(Component != nullptr, "Get called for a component the entity does not have");
		return *Component;
	}

	// Never creates a pool.
	template <typename T> TPool<T>* FindPool() const
	{
		const std::uint64_t Index = TypeIndex<T>();
		if (Index >= Pools.size() || !Pools[Index])
		{
			return nullptr;
		}
		return static_cast<TPool<T>*>(Pools[Index].get());
	}

	template <typename T> TPool<T>& GetOrCreatePool()
	{
		const std::uint64_t Index = TypeIndex<T>();
		if (Index >= Pools.size())
		{
			Pools.resize(Index + 1);
		}
		if (!Pools[Index])
		{
			Pools[Index] = std::make_unique<TPool<T>>();
		}
		return static_cast<TPool<T>&>(*Pools[Index]);
	}

	// Calls Visitor(FEntity, Ts&...) for every entity holding all of Ts, following the
	// smallest pool. Creating, destroying, adding or removing inside the visitor is fatal.
	template <typename... Ts, typename TVisitor> void Each(TVisitor&& Visitor)
	{
		static_assert(sizeof...(Ts) > 0, "Each needs at least one component type");
		const std::tuple<TPool<Ts>*...> Listed{FindPool<Ts>()...};
		const bool bAllPresent = std::apply([](auto*... Pool) { return ((Pool != nullptr) && ...); }, Listed);
		if (!bAllPresent)
		{
			return;
		}
		const IPool* Driver = nullptr;
		std::apply(
		    [&Driver](auto*... Pool) {
			    ((Driver =
			          (Driver == nullptr || Pool->Size() < Driver->Size()) ? static_cast<const IPool*>(Pool) : Driver),
			     ...);
		    },
		    Listed);
		FIterationScope Scope(IterationDepth);
		for (const std::uint32_t Id : Driver->GetEntityIds())
		{
			const bool bHasAll = std::apply([Id](auto*... Pool) { return (Pool->Contains(Id) && ...); }, Listed);
			if (!bHasAll)
			{
				continue;
			}
			const FEntity Entity{Id, Generations[Id] & GenerationMask};
			std::apply([&Visitor, &Entity, Id](auto*... Pool) { Visitor(Entity, Pool->Get(Id)...); }, Listed);
		}
	}

	// Atomic: bake and export threads first use component types with their own registries.
	static std::atomic<std::uint64_t>& TypeCounter()
	{
		static std::atomic<std::uint64_t> Counter = 0;
		return Counter;
	}

	// Process-wide, in order of first use; never stored or sent anywhere. Any thread.
	template <typename T> static std::uint64_t TypeIndex()
	{
		static const std::uint64_t Index = TypeCounter().fetch_add(1, std::memory_order_relaxed);
		return Index;
	}

private:
	// Per Id: the generation of its current or next entity, with AliveBit while one holds it.
	std::vector<std::uint32_t, TLargeBlockAllocator<std::uint32_t>> Generations;
	std::vector<std::uint32_t> FreeIds;
	std::vector<std::unique_ptr<IPool>> Pools;
	std::uint32_t AliveCount = 0;
	std::uint32_t IterationDepth = 0;
};
