/*
 * Looks inside FRegistry's component pools as well as at their public behaviour. A pool keeps its
 * components densely packed next to a list of entity Ids, while a sparse array indexed by Id gives
 * each one's dense position and generation. Removing a component moves the last one into the gap;
 * adding one leaves the others where they are. The tests also cover type indices across threads,
 * when a pool comes into being, ownership, cloning and the checks that fail on misuse.
 */
#include "KorvoCore/Registry.h"

#include "CheckLine.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// The defaults are easy to recognise, so a component built afresh can be told from a zeroed or
// reused one. As an aggregate it takes Add's arguments in member order.
struct FValue
{
	int Number = 42;
	std::string Text = "default";
};

// Serves to show that lookups and failed calls do not bring a pool into being.
struct FNeverAdded
{
	int Number = 0;
};

// Counts live instances so double or missing destructions show up.
struct FCounted
{
	// Shared by the whole process, so a test that reads it has to set it to zero first.
	static inline int Live = 0;
	bool bOwns = true;
	FCounted() { ++Live; }
	// Moving hands the count over: Live stays the same, and the emptied source no longer counts
	// when it is destroyed. Declaring the move operations also removes the copy operations, which
	// makes this a type that cannot be copied.
	FCounted(FCounted&& Other) noexcept : bOwns(Other.bOwns) { Other.bOwns = false; }
	// The instance held by the target ends here, so Live drops by one before the target takes over
	// the other's share. With two counted instances, assigning one to the other leaves Live at 1,
	// also after the emptied source is destroyed.
	FCounted& operator=(FCounted&& Other) noexcept
	{
		if (bOwns)
		{
			--Live;
		}
		bOwns = Other.bOwns;
		Other.bOwns = false;
		return *this;
	}
	~FCounted()
	{
		if (bOwns)
		{
			--Live;
		}
	}
};

class RegistryPoolTests : public testing::Test
{
protected:
	// Returns the last entity made, or the null entity for a Count of 0. In a fresh registry the
	// Ids run from 0 to Count - 1 with generation 0, which is why the tests can write handles such
	// as FEntity{7, 0} by hand.
	FEntity MakeEntities(std::uint32_t Count)
	{
		FEntity Last;
		for (std::uint32_t Index = 0; Index < Count; ++Index)
		{
			Last = Registry.CreateEntity();
		}
		return Last;
	}

	// Only called once the pool exists, so this never creates one.
	FRegistry::TPool<FValue>& Pool() { return Registry.GetOrCreatePool<FValue>(); }

	FRegistry Registry;
};

// Stands in the sparse array for an Id that has no component.
const std::uint32_t Missing = FRegistry::TPool<FValue>::Missing;

// Picks the dense position out of each sparse slot, in Id order, and leaves the generation aside.
std::vector<std::uint32_t> DenseIndices(const FRegistry::TPool<FValue>& Pool)
{
	std::vector<std::uint32_t> Indices;
	for (const FRegistry::TPool<FValue>::FSlot& Slot : Pool.Sparse)
	{
		Indices.push_back(Slot.Dense);
	}
	return Indices;
}

// Types used for the first time only on the threads of one test.
template <int N> struct FThreadTag
{
};

// Instantiates TypeIndex once for each tag type in the sequence, which is the first use of that
// type in the program.
template <int... N> std::vector<std::uint64_t> TakeTypeIndices(std::integer_sequence<int, N...>)
{
	return {FRegistry::TypeIndex<FThreadTag<N>>()...};
}

// Shifts the sequence so that callers get tag types of their own: with Offset 64, the numbers 0 to
// 63 become the tags 64 to 127.
template <int Offset, int... N> std::vector<std::uint64_t> TakeTypeIndicesFrom(std::integer_sequence<int, N...>)
{
	return TakeTypeIndices(std::integer_sequence<int, (Offset + N)...>());
}
} // namespace

TEST(RegistryTypeIndex, TypesFirstUsedOnSeveralThreadsGetDistinctIndices)
{
	constexpr int TypesPerThread = 64;
	using FSequence = std::make_integer_sequence<int, TypesPerThread>;
	std::vector<std::uint64_t> Indices[4];
	{
		// Each thread writes to its own element, so the vectors need no lock. The threads are
		// joined where the inner block ends, before the results are read.
		std::jthread A([&Indices] { Indices[0] = TakeTypeIndicesFrom<0>(FSequence()); });
		std::jthread B([&Indices] { Indices[1] = TakeTypeIndicesFrom<TypesPerThread>(FSequence()); });
		std::jthread C([&Indices] { Indices[2] = TakeTypeIndicesFrom<2 * TypesPerThread>(FSequence()); });
		std::jthread D([&Indices] { Indices[3] = TakeTypeIndicesFrom<3 * TypesPerThread>(FSequence()); });
	}
	std::set<std::uint64_t> Distinct;
	for (const std::vector<std::uint64_t>& List : Indices)
	{
		ASSERT_EQ(List.size(), static_cast<std::size_t>(TypesPerThread));
		Distinct.insert(List.begin(), List.end());
	}
	// 4 times 64 makes 256 types. An index given out twice would make the set smaller.
	EXPECT_EQ(Distinct.size(), static_cast<std::size_t>(4 * TypesPerThread)) << "no two types share an index";
}

TEST_F(RegistryPoolTests, FirstAddCreatesThePoolInTheSlotOfItsTypeIndex)
{
	MakeEntities(1);
	EXPECT_EQ(Registry.GetPoolTableSize(), 0u);
	Registry.Add<FValue>(FEntity{0, 0});
	// Type indices are shared by the whole process, so the number depends on which types were used
	// earlier. The expected size is computed from the index for that reason.
	EXPECT_EQ(Registry.GetPoolTableSize(), FRegistry::TypeIndex<FValue>() + 1);
	EXPECT_EQ(Pool().Size(), 1u);
}

TEST_F(RegistryPoolTests, SparseArrayGrowsToTheLargestIdOnly)
{
	MakeEntities(8);
	// Entity 7 needs the sparse array to reach index 7, hence eight slots. The seven before it
	// stay Missing, and the component itself goes to dense position 0.
	Registry.Add<FValue>(FEntity{7, 0});
	EXPECT_EQ(DenseIndices(Pool()),
	          (std::vector<std::uint32_t>{Missing, Missing, Missing, Missing, Missing, Missing, Missing, 0}));
	EXPECT_EQ(Pool().EntityIds, (std::vector<std::uint32_t>{7}));
	// Id 3 already has a slot, so the sparse array does not grow. The dense list follows the order
	// of adding, not the Ids.
	Registry.Add<FValue>(FEntity{3, 0});
	EXPECT_EQ(Pool().Sparse.size(), 8u);
	EXPECT_EQ(Pool().Sparse[3].Dense, 1u);
	EXPECT_EQ(Pool().EntityIds, (std::vector<std::uint32_t>{7, 3}));
}

TEST_F(RegistryPoolTests, RemovalMovesTheLastComponentIntoTheGap)
{
	MakeEntities(10);
	for (const std::uint32_t Id : {5u, 9u, 2u})
	{
		Registry.Add<FValue>(FEntity{Id, 0}, static_cast<int>(Id));
	}
	// The dense order is 5, 9, 2. Taking out 5 moves 2, the last, to position 0 and leaves 9 at
	// position 1. The slots of 2 and 5 must both be updated, or lookups would land on the wrong
	// component.
	Registry.Remove<FValue>(FEntity{5, 0});
	EXPECT_EQ(Pool().EntityIds, (std::vector<std::uint32_t>{2, 9}));
	EXPECT_EQ(Pool().Sparse[2].Dense, 0u);
	EXPECT_EQ(Pool().Sparse[9].Dense, 1u);
	EXPECT_EQ(Pool().Sparse[5].Dense, Missing);
	EXPECT_EQ(Pool().Size(), 2u);
	EXPECT_EQ(Registry.TryGet<FValue>(FEntity{2, 0})->Number, 2) << "the moved component is found at its new place";
	EXPECT_EQ(Registry.TryGet<FValue>(FEntity{9, 0})->Number, 9);
}

TEST_F(RegistryPoolTests, RemovingTheLastDenseSlotMovesNothing)
{
	MakeEntities(3);
	Registry.Add<FValue>(FEntity{0, 0}, 0);
	Registry.Add<FValue>(FEntity{1, 0}, 1);
	// The component removed is itself the last, so there is nothing to move. Its slot must end as
	// Missing and not point back at its old position.
	Registry.Remove<FValue>(FEntity{1, 0});
	EXPECT_EQ(Pool().EntityIds, (std::vector<std::uint32_t>{0}));
	EXPECT_EQ(DenseIndices(Pool()), (std::vector<std::uint32_t>{0, Missing}));
}

TEST_F(RegistryPoolTests, PoolOutlivesItsLastComponentAndIsReused)
{
	const FEntity Entity = MakeEntities(3);
	FValue& Added = Registry.Add<FValue>(Entity);
	// Changed from the default of 42, so that the later check can tell a newly built component
	// from this one left in place.
	Added.Number = 7;
	FRegistry::TPool<FValue>* const Before = Registry.FindPool<FValue>();
	Registry.Remove<FValue>(Entity);
	// The pool object stays when its last component goes, with its sparse array still at three
	// slots. Pointers to the pool remain valid through the later Add.
	ASSERT_EQ(Registry.FindPool<FValue>(), Before);
	EXPECT_EQ(Before->Size(), 0u);
	EXPECT_TRUE(Before->GetEntityIds().empty());
	EXPECT_EQ(DenseIndices(*Before), (std::vector<std::uint32_t>{Missing, Missing, Missing}));
	int Visits = 0;
	Registry.Each<FValue>([&Visits](FEntity, FValue&) { ++Visits; });
	EXPECT_EQ(Visits, 0);
	const FValue& Again = Registry.Add<FValue>(Entity);
	EXPECT_EQ(Registry.FindPool<FValue>(), Before);
	EXPECT_EQ(Again.Number, 42) << "a re-added component starts from its defaults";
	EXPECT_EQ(Again.Text, "default");
}

TEST_F(RegistryPoolTests, ConstructionArgumentsInitialiseMembersInOrder)
{
	const FEntity Entity = MakeEntities(1);
	const FValue& Added = Registry.Add<FValue>(Entity, 5, std::string("given"));
	EXPECT_EQ(Added.Number, 5);
	EXPECT_EQ(Added.Text, "given");
}

TEST_F(RegistryPoolTests, LookupsOfAMissingTypeCreateNothing)
{
	const FEntity Entity = MakeEntities(1);
	Registry.Add<FValue>(Entity);
	const std::size_t TableSize = Registry.GetPoolTableSize();
	// The const overload of TryGet is separate code, so it is called in its own right below.
	const FRegistry& ConstRegistry = Registry;
	EXPECT_EQ(Registry.FindPool<FNeverAdded>(), nullptr);
	EXPECT_FALSE(Registry.Has<FNeverAdded>(Entity));
	EXPECT_EQ(Registry.TryGet<FNeverAdded>(Entity), nullptr);
	EXPECT_EQ(ConstRegistry.TryGet<FNeverAdded>(Entity), nullptr);
	int Visits = 0;
	Registry.Each<FValue, FNeverAdded>([&Visits](FEntity, FValue&, FNeverAdded&) { ++Visits; });
	EXPECT_EQ(Visits, 0);
	EXPECT_EQ(Registry.GetPoolTableSize(), TableSize);
}

TEST_F(RegistryPoolTests, LookupsRefuseNullStaleAndComponentlessHandles)
{
	const FEntity Holder = MakeEntities(2);
	Registry.Add<FValue>(Holder);
	EXPECT_FALSE(Registry.Has<FValue>(FEntity{}));
	EXPECT_EQ(Registry.TryGet<FValue>(FEntity{}), nullptr);
	EXPECT_FALSE(Registry.Has<FValue>(FEntity{0, 0})) << "entity 0 has no component";

	Registry.DestroyEntity(Holder);
	// Takes over Id 1 with the next generation and then gets a component. The old handle now names
	// an Id that does have one, and must be refused by its generation.
	const FEntity Reused = Registry.CreateEntity();
	Registry.Add<FValue>(Reused);
	EXPECT_EQ(Reused.Id, Holder.Id);
	EXPECT_FALSE(Registry.Has<FValue>(Holder));
	EXPECT_EQ(Registry.TryGet<FValue>(Holder), nullptr);
	EXPECT_TRUE(Registry.Has<FValue>(Reused));
}

// Lookups read only the pool, so the slot's generation alone must tell the current holder
// of an Id from every earlier and later one.
TEST_F(RegistryPoolTests, SlotGenerationTellsTheHolderFromEveryOtherHandleOfItsId)
{
	const FEntity First = MakeEntities(3);
	Registry.Add<FValue>(First, 1);
	Registry.DestroyEntity(First);
	const FEntity Second = Registry.CreateEntity();
	ASSERT_EQ(Second.Id, First.Id);
	Registry.Add<FValue>(Second, 2);
	// First was Id 2, so the slot belongs to index 2. The pool was emptied by the destruction,
	// which puts the new component at dense position 0; the slot's generation is that of the new
	// holder.
	EXPECT_EQ(Pool().Sparse[Second.Id], (FRegistry::TPool<FValue>::FSlot{0, Second.Generation}));

	struct FCase
	{
		const char* Name;
		FEntity Handle;
		int Expected;
	};
	// The components are numbered 1 and 2, which leaves 0 free to mean that nothing was found. The
	// last row asks for Id 3 in a sparse array with three slots, 0 to 2.
	const FCase Cases[] = {
	    {"current holder", Second, 2},
	    {"destroyed holder", First, 0},
	    {"generation not issued yet", FEntity{Second.Id, Second.Generation + 1}, 0},
	    {"alive flag smuggled into the handle", FEntity{Second.Id, Second.Generation | FRegistry::AliveBit}, 0},
	    {"Id with no component", FEntity{0, 0}, 0},
	    {"Id beyond the sparse array", FEntity{Second.Id + 1, 0}, 0},
	};
	for (const FCase& Case : Cases)
	{
		const FValue* Found = Registry.TryGet<FValue>(Case.Handle);
		EXPECT_EQ(Found == nullptr ? 0 : Found->Number, Case.Expected) << Case.Name;
		EXPECT_EQ(Registry.Has<FValue>(Case.Handle), Case.Expected != 0) << Case.Name;
		// Entity 0 is the exception: it is alive but was never given a component, so IsAlive and
		// Has differ for it.
		EXPECT_EQ(Registry.IsAlive(Case.Handle), Case.Expected != 0 || Case.Handle.Id == 0) << Case.Name;
	}
}

TEST_F(RegistryPoolTests, IdBeyondTheSparseArrayIsAbsentWithoutGrowth)
{
	MakeEntities(1);
	Registry.Add<FValue>(FEntity{0, 0});
	// Gets Id 1 while the sparse array has a single slot. A lookup has to compare the Id with the
	// array's size first, and it must not enlarge the array to answer.
	const FEntity Late = Registry.CreateEntity();
	EXPECT_FALSE(Pool().Contains(Late.Id));
	EXPECT_FALSE(Registry.Has<FValue>(Late));
	EXPECT_EQ(Pool().Sparse.size(), 1u);
}

TEST_F(RegistryPoolTests, ConstAndMutableTryGetAgree)
{
	const FEntity Entity = MakeEntities(1);
	Registry.Add<FValue>(Entity);
	const FRegistry& ConstRegistry = Registry;
	EXPECT_EQ(ConstRegistry.TryGet<FValue>(Entity), Registry.TryGet<FValue>(Entity));
	// Get returns a reference to the stored component itself, the same address TryGet gives, so
	// writes through either reach the pool.
	EXPECT_EQ(&Registry.Get<FValue>(Entity), Registry.TryGet<FValue>(Entity));
}

TEST_F(RegistryPoolTests, SizeMatchesTheIdListAndEveryIdIsContained)
{
	MakeEntities(20);
	for (std::uint32_t Id = 0; Id < 20; Id += 2)
	{
		Registry.Add<FValue>(FEntity{Id, 0});
	}
	Registry.Remove<FValue>(FEntity{4, 0});
	Registry.DestroyEntity(FEntity{10, 0});
	EXPECT_EQ(Pool().Size(), Pool().GetEntityIds().size());
	// Ten even Ids get a component. Id 4 loses it by Remove and Id 10 by destruction, which leaves
	// eight.
	EXPECT_EQ(Pool().Size(), 8u);
	for (const std::uint32_t Id : Pool().GetEntityIds())
	{
		EXPECT_TRUE(Pool().Contains(Id)) << Id;
	}
}

TEST(RegistryOwnershipTests, EveryComponentIsDestroyedExactlyOnce)
{
	// The counter outlives a single test run, so it is set to zero before the first component is
	// made.
	FCounted::Live = 0;
	{
		FRegistry Registry;
		std::vector<FEntity> Entities;
		for (int Index = 0; Index < 6; ++Index)
		{
			Entities.push_back(Registry.CreateEntity());
			Registry.Add<FCounted>(Entities.back());
		}
		EXPECT_EQ(FCounted::Live, 6);
		// Removing the first of six makes the pool fill the gap from its end. Together with the
		// destroyed entity, Live must fall by exactly two, from 6 to 4, however the components are
		// moved.
		Registry.Remove<FCounted>(Entities[0]);
		Registry.DestroyEntity(Entities[3]);
		EXPECT_EQ(FCounted::Live, 4);
	}
	// The registry has gone out of scope and taken the remaining four with it. A negative number
	// would mean that one was destroyed twice.
	EXPECT_EQ(FCounted::Live, 0);
}

TEST(RegistryOwnershipTests, TwoRegistriesKeepSeparatePools)
{
	FRegistry First;
	FRegistry Second;
	// Both handles are {0, 0} and compare equal. A handle does not say which registry it came
	// from, so it has to be used with the one that issued it.
	const FEntity A = First.CreateEntity();
	const FEntity B = Second.CreateEntity();
	First.Add<FValue>(A, 1);
	Second.Add<FValue>(B, 2);
	EXPECT_NE(First.FindPool<FValue>(), Second.FindPool<FValue>());
	EXPECT_EQ(First.Get<FValue>(A).Number, 1);
	EXPECT_EQ(Second.Get<FValue>(B).Number, 2);
}

TEST(RegistryPoolDeathTest, MisusedAddRemoveAndGetAreFatal)
{
	struct FCase
	{
		const char* Condition;
		const char* Message;
		void (*Misuse)(FRegistry&);
	};
	const FCase Cases[] = {
	    {"IsAlive(Entity)", "Add called with a dead or null entity",
	     [](FRegistry& Registry)
	     {
		     Registry.Add<FValue>(FEntity{});
	     }},
	    {"IsAlive(Entity)", "Add called with a dead or null entity",
	     [](FRegistry& Registry)
	     {
		     const FEntity Entity = Registry.CreateEntity();
		     Registry.DestroyEntity(Entity);
		     Registry.CreateEntity();
		     // The Id is alive again under a new generation, so the stale handle must not attach a
		     // component to the new entity.
		     Registry.Add<FValue>(Entity);
	     }},
	    {"!Pool.Contains(Entity.Id)", "Entity already has this component",
	     [](FRegistry& Registry)
	     {
		     const FEntity Entity = Registry.CreateEntity();
		     Registry.Add<FValue>(Entity);
		     Registry.Add<FValue>(Entity);
	     }},
	    {"Has<T>(Entity)", "Remove called for a component the entity does not have",
	     [](FRegistry& Registry)
	     {
		     // No pool for FValue exists yet, so the check has to cope with a missing pool before
		     // looking for the entity in it.
		     Registry.Remove<FValue>(Registry.CreateEntity());
	     }},
	    {"Has<T>(Entity)", "Remove called for a component the entity does not have",
	     [](FRegistry& Registry)
	     {
		     const FEntity Entity = Registry.CreateEntity();
		     // Gives the component to another entity, so the pool exists and the failure comes
		     // from this entity not being in it.
		     Registry.Add<FValue>(Registry.CreateEntity());
		     Registry.Remove<FValue>(Entity);
	     }},
	    {"Has<T>(Entity)", "Remove called for a component the entity does not have",
	     [](FRegistry& Registry)
	     {
		     const FEntity Entity = Registry.CreateEntity();
		     Registry.Add<FValue>(Entity);
		     Registry.DestroyEntity(Entity);
		     // Destroying the entity has already removed its component, so a separate Remove
		     // afterwards is a mistake.
		     Registry.Remove<FValue>(Entity);
	     }},
	    {"Component != nullptr", "Get called for a component the entity does not have",
	     [](FRegistry& Registry)
	     {
		     // Here TryGet would return null. Get treats the same situation as fatal, so callers
		     // must know that the component is there.
		     Registry.Get<FValue>(FEntity{});
	     }},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_DEATH(
		    {
			    FRegistry Registry;
			    Case.Misuse(Registry);
		    },
		    MakeCheckLinePattern(Case.Condition, "Registry.h", Case.Message))
		    << Case.Message;
	}
}

TEST(RegistryPoolCheckTests, FailedAddOfADeadEntityCreatesNoPool)
{
	// Throws instead of ending the process, so the registry can be examined after the failed
	// check. The message is copied into the exception.
	FAssert::SetHandler([](const FAssertFailure& Failure) { throw std::string(Failure.Message); });
	FRegistry Registry;
	EXPECT_THROW(Registry.Add<FNeverAdded>(FEntity{}), std::string);
	// Takes the throwing handler away again, so that it is not in force for tests run later in the
	// same process.
	FAssert::SetHandler(nullptr);
	// The entity is checked before the pool is created. In the other order the failed Add would
	// leave an empty pool behind.
	EXPECT_EQ(Registry.FindPool<FNeverAdded>(), nullptr);
	EXPECT_EQ(Registry.GetPoolTableSize(), 0u);
}

TEST_F(RegistryPoolTests, ComponentsKeepTheirPlaceAcrossPagesWhileThePoolGrowsAndShrinks)
{
	// Three full pages and five more, so the components spread over four pages and removals have
	// to move some of them between pages.
	constexpr std::uint32_t Count = 3 * FRegistry::TPool<FValue>::PageSize + 5;
	std::vector<FEntity> Entities;
	for (std::uint32_t Index = 0; Index < Count; ++Index)
	{
		Entities.push_back(Registry.CreateEntity());
		Registry.Add<FValue>(Entities.back(), static_cast<int>(Index), "v" + std::to_string(Index));
	}
	// Pointers into the first and the second page are kept while one more component is added.
	// Storage that reallocates as it grows would change these addresses.
	const FValue* First = Registry.TryGet<FValue>(Entities[0]);
	const FValue* OnSecondPage = Registry.TryGet<FValue>(Entities[FRegistry::TPool<FValue>::PageSize + 1]);
	const FEntity Late = Registry.CreateEntity();
	Registry.Add<FValue>(Late, -1, "late");
	EXPECT_EQ(Registry.TryGet<FValue>(Entities[0]), First) << "adding does not move what the pool holds";
	EXPECT_EQ(Registry.TryGet<FValue>(Entities[FRegistry::TPool<FValue>::PageSize + 1]), OnSecondPage);
	// Removals from the first page pull the last components back from the last page.
	for (std::uint32_t Index = 0; Index < Count; Index += 3)
	{
		Registry.Remove<FValue>(Entities[Index]);
	}
	// Each third index from 0 is removed, which is Count / 3 rounded up: for a Count of 8 these
	// would be 0, 3 and 6, and (8 + 2) / 3 is 3. The added 1 is the late component.
	EXPECT_EQ(Pool().Size(), Count - (Count + 2) / 3 + 1);
	for (std::uint32_t Index = 0; Index < Count; ++Index)
	{
		const FValue* Value = Registry.TryGet<FValue>(Entities[Index]);
		if (Index % 3 == 0)
		{
			EXPECT_EQ(Value, nullptr) << Index;
			continue;
		}
		// Survivors may have moved to another page, but each must still be found by its handle
		// with its own number and text.
		ASSERT_NE(Value, nullptr) << Index;
		EXPECT_EQ(Value->Number, static_cast<int>(Index));
		EXPECT_EQ(Value->Text, "v" + std::to_string(Index));
	}
	EXPECT_EQ(Registry.Get<FValue>(Late).Text, "late");
}

TEST_F(RegistryPoolTests, CloneCopiesEntitiesAndCopyableComponentsAndStaysApart)
{
	std::vector<FEntity> Entities;
	for (int Index = 0; Index < 6; ++Index)
	{
		Entities.push_back(Registry.CreateEntity());
		if (Index % 2 == 0)
		{
			// Entities 0, 2 and 4 get a component. Each plays its own part below: 0 is changed
			// after cloning, 2 is destroyed before it and 4 after it.
			Registry.Add<FValue>(Entities.back(), Index, "copy me");
		}
	}
	// FCounted can be moved but not copied, so Clone has no way to duplicate it. The entity itself
	// is still carried over.
	Registry.Add<FCounted>(Entities[1]);
	Registry.DestroyEntity(Entities[2]);
	const std::unique_ptr<FRegistry> Copy = Registry.Clone();

	EXPECT_EQ(Copy->GetAliveEntities(), Registry.GetAliveEntities());
	ASSERT_NE(Copy->TryGet<FValue>(Entities[4]), nullptr);
	EXPECT_EQ(Copy->TryGet<FValue>(Entities[4])->Number, 4);
	EXPECT_EQ(Copy->TryGet<FValue>(Entities[2]), nullptr) << "a destroyed entity stays destroyed";
	EXPECT_EQ(Copy->TryGet<FCounted>(Entities[1]), nullptr) << "a type that cannot be copied is left out";

	// From here on the original is changed, to show that the copy holds its own components and its
	// own record of live entities.
	Registry.Get<FValue>(Entities[0]).Text = "changed";
	Registry.DestroyEntity(Entities[4]);
	EXPECT_EQ(Copy->Get<FValue>(Entities[0]).Text, "copy me") << "the copy does not follow the original";
	EXPECT_TRUE(Copy->IsAlive(Entities[4]));
	// In the copy just Id 2 is free. Id 4 was freed in the original after cloning and does not
	// affect it.
	EXPECT_EQ(Copy->CreateEntity().Id, Entities[2].Id) << "free Ids are reused in the same order";
}

TEST(RegistryPoolCloneTests, CloneOfAPoolOverSeveralBlocksOwnsItsComponentsAndKeepsThemInPlace)
{
	constexpr std::uint32_t Count = 3 * FRegistry::TPool<FValue>::PageSize + 5;
	// Held by pointer so that the original can be destroyed before the copy is read.
	auto Original = std::make_unique<FRegistry>();
	std::vector<FEntity> Entities;
	for (std::uint32_t Index = 0; Index < Count; ++Index)
	{
		Entities.push_back(Original->CreateEntity());
		Original->Add<FValue>(Entities.back(), static_cast<int>(Index), "v" + std::to_string(Index));
	}
	const std::unique_ptr<FRegistry> Copy = Original->Clone();
	// If the copy shared a page with the original, or pointed into it, the lookups that follow
	// would read freed memory.
	Original.reset();

	// The last component sits in the partly filled fourth page. The next Add goes on from there
	// and must not move it, so a cloned page needs room for further components just as an original
	// one does.
	const FValue* Last = Copy->TryGet<FValue>(Entities.back());
	const FEntity Late = Copy->CreateEntity();
	Copy->Add<FValue>(Late, -1, "late");
	EXPECT_EQ(Copy->TryGet<FValue>(Entities.back()), Last) << "adding to a copy does not move what it holds";
	for (std::uint32_t Index = 0; Index < Count; ++Index)
	{
		const FValue* Value = Copy->TryGet<FValue>(Entities[Index]);
		// Reading each number and text back covers the page borders too, where a copy that stopped
		// short or started at the wrong place would show.
		ASSERT_NE(Value, nullptr) << Index;
		EXPECT_EQ(Value->Number, static_cast<int>(Index));
		EXPECT_EQ(Value->Text, "v" + std::to_string(Index));
	}
	EXPECT_EQ(Copy->Get<FValue>(Late).Text, "late");
}
