/*
 * Follows entities through creation, destruction and reuse in FRegistry. A handle is an Id with a
 * generation: destroying an entity frees its Id, and the next entity at that Id gets the next
 * generation, so the old handle stays dead. Freed Ids are reused smallest first before a new one
 * is issued. Destroying an entity also takes its components away, and destroying a handle that is
 * not alive is fatal.
 */
#include "KorvoCore/Registry.h"

#include "CheckLine.h"

#include <gtest/gtest.h>

namespace
{
struct FTagA
{
	int Value = 0;
};
struct FTagB
{
	float Value = 0.0f;
};
struct FTagC
{
	bool bValue = false;
};
} // namespace

TEST(EntityTests, DefaultEntityIsTheNullEntity)
{
	// The Id alone makes an entity null. The generation plays no part in that, although it does
	// count when two handles are compared.
	const FEntity Null;
	EXPECT_EQ(Null.Id, 0xFFFFFFFFu);
	EXPECT_EQ(Null.Generation, 0u);
	EXPECT_TRUE(Null.IsNull());
	EXPECT_TRUE((FEntity{0xFFFFFFFFu, 5}.IsNull())) << "any generation with the invalid id is null";
	EXPECT_FALSE((FEntity{0, 0}.IsNull()));
	EXPECT_NE((FEntity{1, 0}), (FEntity{1, 1}));
	EXPECT_EQ((FEntity{1, 2}), (FEntity{1, 2}));
}

TEST(EntityTests, HandleCarriesGenerationInTheHighHalf)
{
	EXPECT_EQ(EntityToHandle(FEntity{}), 4294967295u);
	EXPECT_EQ(EntityToHandle(FEntity{7, 3}), (3ull << 32) | 7u);
	// The largest valid Id with the largest 21-bit generation gives 2^53 - 2. Handles of valid
	// entities thus stay below 2^53, where a double still represents each integer exactly.
	EXPECT_EQ(EntityToHandle(FEntity{0xFFFFFFFEu, 0x1FFFFFu}), 9007199254740990ull);
	EXPECT_EQ(EntityFromHandle((5ull << 32) | 9u), (FEntity{9, 5}));
	EXPECT_EQ(EntityFromHandle(EntityToHandle(FEntity{123, 456})), (FEntity{123, 456}));
}

TEST(RegistryEntityTests, IdsAreIssuedDenselyFromZero)
{
	FRegistry Registry;
	EXPECT_EQ(Registry.CreateEntity(), (FEntity{0, 0}));
	EXPECT_EQ(Registry.CreateEntity(), (FEntity{1, 0}));
	EXPECT_EQ(Registry.CreateEntity(), (FEntity{2, 0}));
	EXPECT_EQ(Registry.GetAliveEntities(), (std::vector<FEntity>{{0, 0}, {1, 0}, {2, 0}}));
	EXPECT_EQ(Registry.GetAliveCount(), 3u);
}

TEST(RegistryEntityTests, DestroyedHandleStaysDeadAfterItsIdIsReused)
{
	FRegistry Registry;
	const FEntity First = Registry.CreateEntity();
	Registry.DestroyEntity(First);
	EXPECT_FALSE(Registry.IsAlive(First));
	const FEntity Reused = Registry.CreateEntity();
	EXPECT_EQ(Reused, (FEntity{0, 1}));
	EXPECT_FALSE(Registry.IsAlive(First));
	EXPECT_TRUE(Registry.IsAlive(Reused));
}

TEST(RegistryEntityTests, SmallestFreedIdIsReusedFirst)
{
	FRegistry Registry;
	for (int Index = 0; Index < 10; ++Index)
	{
		Registry.CreateEntity();
	}
	// Freed in the order 7, 2, 5 but reused as 2, 5, 7, so neither the first nor the last one
	// freed comes first. With none left, the next Id is 10.
	Registry.DestroyEntity(FEntity{7, 0});
	Registry.DestroyEntity(FEntity{2, 0});
	Registry.DestroyEntity(FEntity{5, 0});
	EXPECT_EQ(Registry.CreateEntity(), (FEntity{2, 1}));
	EXPECT_EQ(Registry.CreateEntity(), (FEntity{5, 1}));
	EXPECT_EQ(Registry.CreateEntity(), (FEntity{7, 1}));
	EXPECT_EQ(Registry.CreateEntity(), (FEntity{10, 0}));
}

TEST(RegistryEntityTests, EntityCanComeBackAtItsFreedId)
{
	FRegistry Registry;
	for (int Index = 0; Index < 4; ++Index)
	{
		Registry.CreateEntity();
	}
	Registry.DestroyEntity(FEntity{1, 0});
	Registry.DestroyEntity(FEntity{3, 0});
	EXPECT_TRUE(Registry.IsIdFree(3));
	EXPECT_FALSE(Registry.IsIdFree(0)) << "alive";
	EXPECT_FALSE(Registry.IsIdFree(4)) << "never issued";
	// Takes a chosen freed Id out of turn. It continues that Id's generations just as CreateEntity
	// would, from 0 to 1.
	EXPECT_EQ(Registry.CreateEntityAt(3), (FEntity{3, 1}));
	EXPECT_FALSE(Registry.IsIdFree(3));
	EXPECT_EQ(Registry.CreateEntity(), (FEntity{1, 1})) << "the taken Id is skipped, the other freed one is used";
	EXPECT_EQ(Registry.CreateEntity(), (FEntity{4, 0}));
	// Id 3 is freed for the second time. A leftover entry from the first time would hand it out
	// twice, so the following two calls must give 3 and then the new Id 5.
	Registry.DestroyEntity(FEntity{3, 1});
	EXPECT_EQ(Registry.CreateEntity(), (FEntity{3, 2})) << "an Id taken and freed again is reused once";
	EXPECT_EQ(Registry.CreateEntity(), (FEntity{5, 0}));
	EXPECT_EQ(Registry.GetAliveCount(), 6u);
}

TEST(RegistryEntityTests, GenerationWrapsWithinTwentyOneBits)
{
	FRegistry Registry;
	const FEntity Original = Registry.CreateEntity();
	FEntity Current = Original;
	// With a single entity, each round frees and reuses Id 0 and raises its generation by one.
	// 2097152 is 2^21, so the last round steps from 0x1FFFFF back to 0 and the handle equals the
	// first one again.
	for (std::uint32_t Round = 0; Round < 2097152u; ++Round)
	{
		Registry.DestroyEntity(Current);
		Current = Registry.CreateEntity();
		ASSERT_LE(Current.Generation, 0x1FFFFFu);
	}
	EXPECT_EQ(Current, Original);
	EXPECT_TRUE(Registry.IsAlive(Original)) << "after 2^21 destructions the first handle is issued again";
}

TEST(RegistryEntityTests, IsAliveRefusesNullStaleAndUnissuedHandles)
{
	FRegistry Registry;
	const FEntity Entity = Registry.CreateEntity();
	EXPECT_FALSE(Registry.IsAlive(FEntity{}));
	// A generation that has not been issued yet is refused like an old one: it has to match
	// exactly, not merely be recent enough.
	EXPECT_FALSE(Registry.IsAlive(FEntity{Entity.Id, Entity.Generation + 1}));
	EXPECT_FALSE(Registry.IsAlive(FEntity{1, 0}));
	EXPECT_TRUE(Registry.IsAlive(Entity));
}

TEST(RegistryEntityTests, AliveListSkipsDestroyedEntitiesAndCarriesCurrentGenerations)
{
	FRegistry Registry;
	for (int Index = 0; Index < 5; ++Index)
	{
		Registry.CreateEntity();
	}
	Registry.DestroyEntity(FEntity{1, 0});
	Registry.DestroyEntity(FEntity{3, 0});
	// Takes the smaller freed Id, 1, with generation 1 and leaves 3 free. The list is ordered by
	// Id, so the new entity stands second and not last.
	Registry.CreateEntity();
	const std::vector<FEntity> Alive = Registry.GetAliveEntities();
	EXPECT_EQ(Alive, (std::vector<FEntity>{{0, 0}, {1, 1}, {2, 0}, {4, 0}}));
	EXPECT_EQ(Alive.size(), Registry.GetAliveCount());
}

TEST(RegistryEntityTests, DestroyRemovesExactlyTheEntitysComponents)
{
	FRegistry Registry;
	const FEntity Doomed = Registry.CreateEntity();
	const FEntity Kept = Registry.CreateEntity();
	// Both entities get the same three types but different numbers, 10 for Doomed and 11 for Kept.
	// Reading 11 at the end shows that the survivor still has its own component after the other
	// was taken out of the pool.
	for (const FEntity Entity : {Doomed, Kept})
	{
		Registry.Add<FTagA>(Entity, static_cast<int>(Entity.Id) + 10);
		Registry.Add<FTagB>(Entity);
		Registry.Add<FTagC>(Entity);
	}
	Registry.DestroyEntity(Doomed);
	const FEntity Reused = Registry.CreateEntity();
	EXPECT_EQ(Reused.Id, Doomed.Id);
	EXPECT_FALSE(Registry.Has<FTagA>(Reused));
	EXPECT_FALSE(Registry.Has<FTagB>(Reused));
	EXPECT_FALSE(Registry.Has<FTagC>(Reused));
	EXPECT_EQ(Registry.Get<FTagA>(Kept).Value, 11);
	EXPECT_TRUE(Registry.Has<FTagB>(Kept));
	EXPECT_TRUE(Registry.Has<FTagC>(Kept));
}

TEST(RegistryEntityDeathTest, DestroyingAHandleThatIsNotAliveIsFatal)
{
	// The four cases below break the same check and so share one pattern. The first is the null
	// entity.
	const std::string Pattern =
	    MakeCheckLinePattern("IsAlive(Entity)", "Registry.h", "DestroyEntity called with a dead or null entity");
	EXPECT_DEATH(
	    {
		    FRegistry Registry;
		    Registry.DestroyEntity(FEntity{});
	    },
	    Pattern);
	// Id 5 was never issued; just Id 0 exists.
	EXPECT_DEATH(
	    {
		    FRegistry Registry;
		    Registry.CreateEntity();
		    Registry.DestroyEntity(FEntity{5, 0});
	    },
	    Pattern);
	// Id 0 is alive again here, but with generation 1. The check has to compare generations, or
	// the old handle would destroy the new entity.
	EXPECT_DEATH(
	    {
		    FRegistry Registry;
		    const FEntity Entity = Registry.CreateEntity();
		    Registry.DestroyEntity(Entity);
		    Registry.CreateEntity();
		    Registry.DestroyEntity(Entity);
	    },
	    Pattern);
	// The Id is free at the second call. Destroying it again would otherwise put it up for reuse
	// twice.
	EXPECT_DEATH(
	    {
		    FRegistry Registry;
		    const FEntity Entity = Registry.CreateEntity();
		    Registry.DestroyEntity(Entity);
		    Registry.DestroyEntity(Entity);
	    },
	    Pattern);
}
