/*
 * Walks entities with FRegistry::Each and checks who is visited, in which order and with what
 * handle. The smallest of the listed pools drives the walk, and the first listed wins a tie. A
 * depth counter rises for the length of a walk and falls when it ends, also when the visitor
 * throws. While it is above zero, creating or destroying entities and adding or removing
 * components is fatal, which the death tests show.
 */
#include "KorvoCore/Registry.h"

#include "CheckLine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace
{
struct FFirst
{
	int Value = 0;
};
struct FSecond
{
	int Value = 0;
};
// Never added to an entity, so the registry has no pool for it. That differs from a pool that
// exists but is empty.
struct FUnused
{
	int Value = 0;
};

using FVisits = std::vector<std::pair<std::uint32_t, int>>;

class RegistryEachTests : public testing::Test
{
protected:
	// FSecond gets ten times the value of FFirst, which lets a visitor tell whether both
	// references belong to the same entity.
	FEntity Make(bool bFirst, bool bSecond, int Value)
	{
		const FEntity Entity = Registry.CreateEntity();
		if (bFirst)
		{
			Registry.Add<FFirst>(Entity, Value);
		}
		if (bSecond)
		{
			Registry.Add<FSecond>(Entity, Value * 10);
		}
		return Entity;
	}

	// Returns Id and value in visiting order, so callers can compare order as well as membership.
	// It also checks the factor of ten set up by Make.
	FVisits VisitBoth()
	{
		FVisits Visits;
		Registry.Each<FFirst, FSecond>(
		    [&Visits](FEntity Entity, const FFirst& First, const FSecond& Second)
		    {
			    EXPECT_EQ(Second.Value, First.Value * 10);
			    Visits.emplace_back(Entity.Id, First.Value);
		    });
		return Visits;
	}

	FRegistry Registry;
};
} // namespace

TEST_F(RegistryEachTests, VisitsOnlyEntitiesHoldingEveryListedType)
{
	// Each pool ends with three entries, FFirst with Ids 0, 1, 3 and FSecond with 0, 2, 3. Ids 1
	// and 2 are missing from one pool and are skipped.
	Make(true, true, 1);
	Make(true, false, 2);
	Make(false, true, 3);
	Make(true, true, 4);
	EXPECT_EQ(VisitBoth(), (FVisits{{0, 1}, {3, 4}}));
}

TEST_F(RegistryEachTests, SmallerPoolDrivesTheOrder)
{
	// FFirst holds ids 0,1,2 in that order; FSecond holds 2,0: the second drives.
	const FEntity A = Make(true, false, 1);
	Make(true, false, 2);
	Make(true, true, 3);
	Registry.Add<FSecond>(A, 10);
	EXPECT_EQ(VisitBoth(), (FVisits{{2, 3}, {0, 1}}));
}

TEST_F(RegistryEachTests, FirstListedPoolDrivesOnEqualSizes)
{
	const FEntity A = Registry.CreateEntity();
	const FEntity B = Registry.CreateEntity();
	// FFirst is filled as 1, 0 and FSecond as 0, 1. Both hold two, so the order of the result
	// shows which pool was walked.
	Registry.Add<FFirst>(B, 2);
	Registry.Add<FFirst>(A, 1);
	Registry.Add<FSecond>(A, 10);
	Registry.Add<FSecond>(B, 20);
	EXPECT_EQ(VisitBoth(), (FVisits{{1, 2}, {0, 1}}));
}

TEST_F(RegistryEachTests, MissingPoolVisitsNothingAndLeavesDepthAlone)
{
	Make(true, true, 1);
	int Visits = 0;
	Registry.Each<FFirst, FUnused>([&](FEntity, FFirst&, FUnused&) { ++Visits; });
	EXPECT_EQ(Visits, 0);
	// Naming a type in Each must not create its pool.
	EXPECT_EQ(Registry.FindPool<FUnused>(), nullptr);
	EXPECT_EQ(Registry.GetIterationDepth(), 0u);
}

TEST_F(RegistryEachTests, EmptyPoolDrivesAndRaisesDepthOnlyWhileWalking)
{
	const FEntity Entity = Make(true, true, 1);
	// Removing the component leaves its pool in place with nothing in it. Being the smaller one,
	// it drives the walk, which ends without a visit and with the depth back at zero.
	Registry.Remove<FSecond>(Entity);
	int Visits = 0;
	Registry.Each<FFirst, FSecond>([&](FEntity, FFirst&, FSecond&) { ++Visits; });
	EXPECT_EQ(Visits, 0);
	EXPECT_EQ(Registry.GetIterationDepth(), 0u);
}

TEST_F(RegistryEachTests, HandleIsAliveWithItsCurrentGeneration)
{
	const FEntity Old = Make(true, false, 1);
	Registry.DestroyEntity(Old);
	// The freed Id comes back with a higher generation. Pools list bare Ids, so Each has to supply
	// the current generation for the handle to equal this one.
	const FEntity Reused = Make(true, false, 2);
	Registry.Each<FFirst>(
	    [&](FEntity Entity, FFirst&)
	    {
		    EXPECT_EQ(Entity, Reused);
		    EXPECT_TRUE(Registry.IsAlive(Entity));
	    });
}

TEST_F(RegistryEachTests, NestedWalksAndLookupsAreAllowed)
{
	const FEntity A = Make(true, true, 1);
	Make(true, false, 2);
	// FFirst holds two entities and FSecond one. Each outer visit records 1, then 2 inside the
	// inner walk, then 1 again, which gives the six numbers expected.
	std::vector<std::uint32_t> Depths;
	Registry.Each<FFirst>(
	    [&](FEntity, FFirst&)
	    {
		    Depths.push_back(Registry.GetIterationDepth());
		    EXPECT_NE(Registry.TryGet<FSecond>(A), nullptr);
		    EXPECT_EQ(Registry.GetAliveEntities().size(), 2u);
		    Registry.Each<FSecond>([&](FEntity, FSecond&) { Depths.push_back(Registry.GetIterationDepth()); });
		    Depths.push_back(Registry.GetIterationDepth());
	    });
	EXPECT_EQ(Depths, (std::vector<std::uint32_t>{1, 2, 1, 1, 2, 1}));
	EXPECT_EQ(Registry.GetIterationDepth(), 0u);
}

TEST_F(RegistryEachTests, VisitorLeavingByExceptionRestoresTheDepth)
{
	Make(true, false, 1);
	EXPECT_THROW(Registry.Each<FFirst>([](FEntity, FFirst&) { throw std::runtime_error("out"); }), std::runtime_error);
	EXPECT_EQ(Registry.GetIterationDepth(), 0u);
	// This call is fatal while the depth is above zero, so it would end the test if the exception
	// had left the counter raised.
	Registry.CreateEntity();
}

TEST_F(RegistryEachTests, ChangesThroughReferencesStay)
{
	const FEntity Entity = Make(true, true, 1);
	Registry.Each<FFirst, FSecond>(
	    [](FEntity, FFirst& First, FSecond& Second)
	    {
		    First.Value = 5;
		    Second.Value = 6;
	    });
	EXPECT_EQ(Registry.Get<FFirst>(Entity).Value, 5);
	EXPECT_EQ(Registry.Get<FSecond>(Entity).Value, 6);
}

TEST_F(RegistryEachTests, VisitorIsCalledInPlace)
{
	Make(true, false, 1);
	Make(true, false, 2);
	// Can be neither copied nor moved, since declaring the copy constructor suppresses the
	// implicit move. Each must therefore take the visitor by reference, and the calls are counted
	// in the caller's own object.
	struct FMoveOnlyVisitor
	{
		int Calls = 0;
		FMoveOnlyVisitor() = default;
		FMoveOnlyVisitor(const FMoveOnlyVisitor&) = delete;
		void operator()(FEntity, FFirst&) { ++Calls; }
	};
	FMoveOnlyVisitor Visitor;
	Registry.Each<FFirst>(Visitor);
	EXPECT_EQ(Visitor.Calls, 2);
}

TEST(RegistryEachDeathTest, ChangingEntitiesOrPoolsDuringAWalkIsFatal)
{
	struct FCase
	{
		const char* Message;
		void (*Misuse)(FRegistry&, FEntity);
	};
	const FCase Cases[] = {
	    {"Entities cannot be created while iterating with Each",
	     [](FRegistry& Registry, FEntity)
	     {
		     Registry.CreateEntity();
	     }},
	    {"Entities cannot be destroyed while iterating with Each",
	     [](FRegistry& Registry, FEntity Entity)
	     {
		     Registry.DestroyEntity(Entity);
	     }},
	    {"Components cannot be added while iterating with Each",
	     [](FRegistry& Registry, FEntity Entity)
	     {
		     Registry.Add<FSecond>(Entity);
	     }},
	    {"Components cannot be added while iterating with Each",
	     [](FRegistry& Registry, FEntity)
	     {
		     // The null entity would fail Add's check for a live entity as well. The expected
		     // message shows that the check on the walk comes first.
		     Registry.Add<FFirst>(FEntity{});
	     }},
	    {"Components cannot be removed while iterating with Each",
	     [](FRegistry& Registry, FEntity Entity)
	     {
		     Registry.Remove<FFirst>(Entity);
	     }},
	    {"Components cannot be removed while iterating with Each",
	     [](FRegistry& Registry, FEntity Entity)
	     {
		     // The entity has no FSecond, yet the failure reported is the running walk and not the
		     // missing component.
		     Registry.Remove<FSecond>(Entity);
	     }},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_DEATH(
		    {
			    FRegistry Registry;
			    Registry.Add<FFirst>(Registry.CreateEntity());
			    Registry.Each<FFirst>([&Registry, &Case](FEntity Entity, FFirst&) { Case.Misuse(Registry, Entity); });
		    },
		    MakeCheckLinePattern("IterationDepth == 0", "Registry.h", Case.Message))
		    << Case.Message;
	}
}

TEST(RegistryEachDeathTest, NestedWalkBlocksCreationUntilBothEnd)
{
	EXPECT_DEATH(
	    {
		    FRegistry Registry;
		    Registry.Add<FFirst>(Registry.CreateEntity());
		    Registry.Each<FFirst>(
		        [&Registry](FEntity, FFirst&)
		        {
			        // The end of the inner walk lowers the depth from 2 to 1, not to 0. A plain
			        // on/off flag would be cleared here and would wrongly let the next line
			        // through.
			        Registry.Each<FFirst>([](FEntity, FFirst&) {});
			        Registry.CreateEntity();
		        });
	    },
	    MakeCheckLinePattern("IterationDepth == 0", "Registry.h",
	                         "Entities cannot be created while iterating with Each"));
}
