/*
 * Checks how a physics world turns frame times into fixed steps and what those steps do to bodies
 * held in a registry. The world is built on a registry and works on its components, so a test adds
 * entities, calls Step and reads transforms and velocities back from the same registry. The time
 * tests share a fixture with one moving body, while the others build their own registry and world.
 * Captured log lines show that trouble repeated over many steps gives one warning, and contact
 * events are taken from the world after stepping.
 */
#include "KorvoPhysics/PhysicsWorld.h"

#include "GeometryExpectations.h"
#include "PhysicsWorldScenes.h"

#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoTest/TestNumbers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float Inf = std::numeric_limits<float>::infinity();
// The stepping tests keep the default settings, whose fixed step equals this, so one call with it
// runs one step.
constexpr float Step = 1.0f / 60.0f;

// A kinematic body at 1 m/s along X counts simulated steps in its position.
class PhysicsStepTest : public testing::Test
{
protected:
	PhysicsStepTest() : World(Registry)
	{
		Mover = Registry.CreateEntity();
		Registry.Add<FTransformComponent>(Mover);
		FRigidBodyComponent& Body = Registry.Add<FRigidBodyComponent>(Mover);
		// Mass 0 makes the body kinematic: it moves by its velocity, and gravity leaves that
		// velocity alone.
		Body.Mass = 0.0f;
		Body.Velocity = glm::vec3(60.0f, 0.0f, 0.0f);
	}

	// 60 m/s over steps of 1/60 s: one metre a step.
	float GetStepsRun() const { return Registry.Get<FTransformComponent>(Mover).Position.x; }

	// Must stay declared before World, which is constructed from it, because members are
	// initialised in declaration order. It is mutable so that the const GetStepsRun can read
	// through it.
	mutable FRegistry Registry;
	FPhysicsWorld World;
	FEntity Mover;
};
} // namespace

TEST_F(PhysicsStepTest, RunsWholeFixedStepsAndCarriesTheRemainder)
{
	// 0.02 s holds one step of 0.01667 s and leaves about 0.00333 s in the accumulator.
	World.Step(0.02f);
	EXPECT_NEAR(GetStepsRun(), 1.0f, 1e-4f);
	// 0.02 - 1/60 is left over; 0.0134 more completes a second step, 0.013 would not.
	World.Step(0.013f);
	// The accumulator now holds about 0.01633 s, just short of a step, so the body has not moved
	// again.
	EXPECT_NEAR(GetStepsRun(), 1.0f, 1e-4f);
	// This brings the sum to about 0.01683 s: the second step runs and about 0.00017 s stays
	// behind.
	World.Step(0.0005f);
	EXPECT_NEAR(GetStepsRun(), 2.0f, 1e-4f);
	World.Step(Step);
	EXPECT_NEAR(GetStepsRun(), 3.0f, 1e-4f);
}

TEST_F(PhysicsStepTest, RunsAtMostEightStepsAndDropsTheBacklog)
{
	// One second is worth 60 steps, but a single call stops after 8, so a slow frame cannot cause
	// an ever longer one.
	World.Step(1.0f);
	EXPECT_NEAR(GetStepsRun(), 8.0f, 1e-4f);
	// Nothing of the dropped backlog is carried over.
	World.Step(0.01f);
	// 0.01 s alone is less than a step. Had even 0.007 s of the backlog survived, a ninth step
	// would have run here.
	EXPECT_NEAR(GetStepsRun(), 8.0f, 1e-4f);
}

TEST_F(PhysicsStepTest, IgnoresTimesThatAreNotPositiveFiniteNumbers)
{
	// A NaN added to the accumulator would stay there for good, and a negative time would delay
	// later steps, so such calls must change nothing.
	for (const float Dt : {0.0f, -0.1f, NaN, Inf, -Inf})
	{
		World.Step(Dt);
	}
	EXPECT_EQ(GetStepsRun(), 0.0f);
	// Together these make 0.02 s, enough for one step. If -0.1 had been accumulated, the sum would
	// still be negative and the body would stand still.
	World.Step(0.01f);
	World.Step(0.01f);
	EXPECT_NEAR(GetStepsRun(), 1.0f, 1e-4f) << "the refused calls left the accumulator untouched";
}

TEST_F(PhysicsStepTest, ResetDropsTheAccumulatedTime)
{
	World.Step(0.01f);
	// Without the reset the two calls would add up to 0.02 s and run a step.
	World.Reset();
	World.Step(0.01f);
	EXPECT_EQ(GetStepsRun(), 0.0f);
}

TEST(PhysicsSettingsTest, SetSettingsInstallsValidValuesAndKeepsTheOldOnRefusal)
{
	// Change edits a copy of the settings already installed, so each row differs from them only in
	// the fields it names. The lambdas capture nothing, which lets them convert to plain function
	// pointers.
	struct FCase
	{
		const char* What;
		void (*Change)(FPhysicsSettings&);
		bool bValid;
	};
	// The rows probe both sides of the limits: a step of 0.1 is accepted but 0.2 and 0.0001 are
	// refused, and a correction of 1 is accepted but 1.5 and -0.1 are refused.
	const FCase Cases[] = {
	    {"largest step", [](FPhysicsSettings& S) { S.FixedStep = 0.1f; }, true},
	    {"full correction", [](FPhysicsSettings& S) { S.CorrectionFraction = 1.0f; }, true},
	    {"zero tolerances",
	     [](FPhysicsSettings& S) { S.PenetrationSlop = S.RestingSpeed = S.RestitutionThreshold = 0.0f; }, true},
	    {"step too small", [](FPhysicsSettings& S) { S.FixedStep = 0.0001f; }, false},
	    {"step too large", [](FPhysicsSettings& S) { S.FixedStep = 0.2f; }, false},
	    {"NaN step", [](FPhysicsSettings& S) { S.FixedStep = NaN; }, false},
	    {"no steps", [](FPhysicsSettings& S) { S.MaxSteps = 0; }, false},
	    {"no passes", [](FPhysicsSettings& S) { S.SolverIterations = 0; }, false},
	    {"negative slop", [](FPhysicsSettings& S) { S.PenetrationSlop = -0.001f; }, false},
	    {"correction above 1", [](FPhysicsSettings& S) { S.CorrectionFraction = 1.5f; }, false},
	    {"negative correction", [](FPhysicsSettings& S) { S.CorrectionFraction = -0.1f; }, false},
	    {"negative threshold", [](FPhysicsSettings& S) { S.RestitutionThreshold = -1.0f; }, false},
	    {"NaN resting speed", [](FPhysicsSettings& S) { S.RestingSpeed = NaN; }, false},
	    {"NaN gravity", [](FPhysicsSettings& S) { S.Gravity = glm::vec3(0.0f, NaN, 0.0f); }, false},
	    {"infinite gravity", [](FPhysicsSettings& S) { S.Gravity = glm::vec3(Inf, 0.0f, 0.0f); }, false},
	};
	for (const FCase& Case : Cases)
	{
		FRegistry Registry;
		FPhysicsWorld World(Registry);
		FPhysicsSettings Installed;
		Installed.SolverIterations = 3;
		// Valid settings go in first, so that a refusal has something to keep. A fresh world per
		// case stops one row from affecting the next.
		ASSERT_TRUE(World.SetSettings(Installed));
		FPhysicsSettings Candidate = Installed;
		Case.Change(Candidate);
		EXPECT_EQ(World.SetSettings(Candidate), Case.bValid) << Case.What;
		const FPhysicsSettings& Now = World.GetSettings();
		// A refused candidate may hold NaN, which compares unequal even to itself. The comparisons
		// below still work, because a refusal is checked against the installed values.
		const FPhysicsSettings& Expected = Case.bValid ? Candidate : Installed;
		EXPECT_EQ(Now.FixedStep, Expected.FixedStep) << Case.What;
		EXPECT_EQ(Now.CorrectionFraction, Expected.CorrectionFraction) << Case.What;
		EXPECT_EQ(Now.MaxSteps, Expected.MaxSteps) << Case.What;
		EXPECT_EQ(Now.SolverIterations, Expected.SolverIterations) << Case.What;
	}
}

TEST(PhysicsIntegrationTest, GravityDampingAndKinematicBodies)
{
	FRegistry Registry;
	FPhysicsWorld World(Registry);
	const FEntity Falling = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Falling);
	Registry.Add<FRigidBodyComponent>(Falling);
	const FEntity Kinematic = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Kinematic);
	FRigidBodyComponent& KinematicBody = Registry.Add<FRigidBodyComponent>(Kinematic);
	// A kinematic body beside the falling one shows that gravity is not applied to mass 0.
	KinematicBody.Mass = 0.0f;
	KinematicBody.Velocity = glm::vec3(1.0f, 0.0f, 0.0f);
	const FEntity Damped = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Damped);
	FRigidBodyComponent& DampedBody = Registry.Add<FRigidBodyComponent>(Damped);
	DampedBody.Damping = 2.0f;
	// With gravity off, damping is the only thing that changes this body's velocity.
	DampedBody.GravityScale = 0.0f;
	DampedBody.Velocity = glm::vec3(0.0f, 0.0f, 10.0f);

	World.Step(Step);
	// Velocity is updated before position: after one step it is -0.1635 m/s, and the position has
	// already moved by that times the step, about -0.0027 m. Moving first would leave the position
	// at 0.
	const float ExpectedVelocity = -9.81f * Step;
	EXPECT_NEAR(Registry.Get<FRigidBodyComponent>(Falling).Velocity.y, ExpectedVelocity, 1e-6f);
	EXPECT_NEAR(Registry.Get<FTransformComponent>(Falling).Position.y, ExpectedVelocity * Step, 1e-7f);
	// Damping divides by 1 + damping * step, giving 10 / 1.0333 = 9.677. Multiplying by 1 -
	// damping * step would give 9.667, which the tolerance tells apart. The division cannot turn
	// the velocity round, however large the damping.
	EXPECT_NEAR(Registry.Get<FRigidBodyComponent>(Damped).Velocity.z, 10.0f / (1.0f + 2.0f * Step), 1e-5f);

	// Starts at 1 because one step has already run: 60 steps make one second, so the kinematic
	// body travels 1 m.
	for (int Frame = 1; Frame < 60; ++Frame)
	{
		World.Step(Step);
	}
	EXPECT_TRUE(IsNear(Registry.Get<FTransformComponent>(Kinematic).Position, glm::vec3(1.0f, 0.0f, 0.0f), 1e-4f));
	EXPECT_EQ(Registry.Get<FRigidBodyComponent>(Kinematic).Velocity, glm::vec3(1.0f, 0.0f, 0.0f));
}

TEST(PhysicsImpulseTest, ReachesOnlyLiveMovableBodiesWithFiniteResults)
{
	FRegistry Registry;
	FPhysicsWorld World(Registry);
	const auto MakeBody = [&Registry](float Mass)
	{
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FTransformComponent>(Entity);
		Registry.Add<FRigidBodyComponent>(Entity).Mass = Mass;
		return Entity;
	};
	const FEntity Heavy = MakeBody(2.0f);
	const FEntity Kinematic = MakeBody(0.0f);
	// The inverse of this mass is about 1e38, so an impulse of 1e3 asks for a velocity near 1e41,
	// beyond the float maximum of about 3.4e38.
	const FEntity Tiny = MakeBody(1e-38f);
	const FEntity Plain = Registry.CreateEntity();
	const FEntity Dead = MakeBody(1.0f);
	// Destroyed last, with no entity created afterwards, so its handle cannot come to mean a new
	// body.
	Registry.DestroyEntity(Dead);

	EXPECT_TRUE(World.ApplyImpulse(Heavy, glm::vec3(0.0f, 10.0f, 0.0f)));
	// An impulse changes velocity by impulse over mass: 10 / 2 = 5.
	EXPECT_EQ(Registry.Get<FRigidBodyComponent>(Heavy).Velocity, glm::vec3(0.0f, 5.0f, 0.0f));
	EXPECT_FALSE(World.ApplyImpulse(Heavy, glm::vec3(NaN, 0.0f, 0.0f)));
	EXPECT_FALSE(World.ApplyImpulse(Heavy, glm::vec3(0.0f, 0.0f, Inf)));
	// A refused impulse leaves the velocity exactly as it was, including the components that were
	// finite.
	EXPECT_EQ(Registry.Get<FRigidBodyComponent>(Heavy).Velocity, glm::vec3(0.0f, 5.0f, 0.0f));
	EXPECT_FALSE(World.ApplyImpulse(Kinematic, glm::vec3(1.0f)));
	EXPECT_FALSE(World.ApplyImpulse(Plain, glm::vec3(1.0f)));
	EXPECT_FALSE(World.ApplyImpulse(Dead, glm::vec3(1.0f)));
	EXPECT_FALSE(World.ApplyImpulse(Tiny, glm::vec3(1e3f, 0.0f, 0.0f))) << "the velocity would overflow";
	EXPECT_EQ(Registry.Get<FRigidBodyComponent>(Tiny).Velocity, glm::vec3(0.0f));
}

TEST(PhysicsWarningTest, UnknownShapesAreLeftOutWithOneWarningPerName)
{
	// The capture starts before the world exists, so no warning can be missed.
	FLogCapture Log;
	FRegistry Registry;
	FPhysicsWorld World(Registry);
	FColliderComponent Cone;
	Cone.Shape = "Cone";
	const FEntity First = AddBody(Registry, glm::vec3(0.0f, 0.2f, 0.0f), Cone, 1.0f);
	// A second body with the same shape name: the warning goes by name, not by entity or step.
	AddBody(Registry, glm::vec3(5.0f, 0.2f, 0.0f), Cone, 1.0f);
	AddFloor(Registry);
	for (int Frame = 0; Frame < 30; ++Frame)
	{
		World.Step(Step);
	}
	const std::vector<FCapturedLine> Lines = Log.Take();
	ASSERT_EQ(Lines.size(), 1u);
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
	EXPECT_EQ(Lines[0].Category, "Physics");
	EXPECT_EQ(Lines[0].Message,
	          "Collider shape 'Cone' is not known (use \"Box\", \"Sphere\" or \"Capsule\"): it is ignored");
	// In 30 steps gravity takes the body down by 9.81 / 3600 * (30 * 31 / 2), about 1.27 m, so
	// from 0.2 it ends near -1.07. A collider that still worked would have held it up.
	EXPECT_LT(Registry.Get<FTransformComponent>(First).Position.y, -1.0f) << "falls through the floor";
	EXPECT_TRUE(World.TakeEvents().empty());
}

TEST(PhysicsWarningTest, MeshCollidersWithoutCollisionWarnOncePerReason)
{
	FLogCapture Log;
	FRegistry Registry;
	FPhysicsWorld World(Registry);
	FColliderComponent Mesh;
	Mesh.Shape = "Mesh";
	// The two bodies differ in one point: this one gets a model and the next has none. That
	// matters only once a library is set, when each gives its own reason.
	const FEntity WithModel = AddBody(Registry, glm::vec3(0.0f), Mesh, 1.0f);
	Registry.Add<FModelComponent>(WithModel).Asset = "Models/Crate.glb";
	AddBody(Registry, glm::vec3(3.0f, 0.0f, 0.0f), Mesh, 1.0f);
	World.Step(Step);
	World.Step(Step);
	// The ray passes through the first body's place, so it would hit if the ignored collider still
	// took part in queries.
	EXPECT_FALSE(World.Raycast(glm::vec3(0.0f, 0.0f, -5.0f), glm::vec3(0.0f, 0.0f, 1.0f), 10.0f).has_value());
	EXPECT_THAT(Log.TakeMessages(),
	            testing::UnorderedElementsAre(
	                "A collider with Shape \"Mesh\" is ignored: no collision library was given to the physics world"));

	FTempFolder Content;
	// The folder is empty, so the library finds no collision for the crate model. The reason for
	// ignoring each body therefore changes, and each new reason is logged once over two steps.
	World.SetCollisionLibrary(std::make_shared<FCollisionLibrary>(Content.Get()));
	World.Step(Step);
	World.Step(Step);
	EXPECT_THAT(Log.TakeMessages(),
	            testing::UnorderedElementsAre("A collider with Shape \"Mesh\" is ignored: the model 'Models/Crate.glb' "
	                                          "has no collision (design it in the collision editor)",
	                                          "A collider with Shape \"Mesh\" is ignored: the entity has no Model "
	                                          "component"));
}

TEST(PhysicsEventsTest, TakeEventsEmptiesTheList)
{
	FRegistry Registry;
	FPhysicsWorld World(Registry);
	AddFloor(Registry);
	// A 1 m box centred at 0.45 reaches 0.05 below the height where it would rest, so the first
	// step already finds the contact.
	AddBody(Registry, glm::vec3(0.0f, 0.45f, 0.0f), MakeBoxCollider(glm::vec3(1.0f)), 1.0f);
	World.Step(Step);
	EXPECT_EQ(World.TakeEvents().size(), 1u);
	// The second call comes without a step in between, so an event still listed would show up
	// here.
	EXPECT_TRUE(World.TakeEvents().empty());
}

TEST(PhysicsFiniteTest, AnOverflowingBodyIsStoppedWithOneWarningAndOthersStillCollide)
{
	FLogCapture Log;
	FRegistry Registry;
	FPhysicsWorld World(Registry);
	AddFloor(Registry);
	const float Huge = std::numeric_limits<float>::max();
	// Each step adds a sixtieth of the float maximum, so from 0.9 of it this body stays finite for
	// about six steps before it overflows.
	const FEntity Runaway = AddBody(Registry, glm::vec3(Huge * 0.9f, 3.0f, 0.0f), MakeSphereCollider(0.5f), 1.0f);
	Registry.Get<FRigidBodyComponent>(Runaway).Velocity = glm::vec3(Huge, 0.0f, 0.0f);
	// Already at the lowest finite value and moving outwards, this body overflows on its first
	// step, so its position must never change.
	const FEntity Second = AddBody(Registry, glm::vec3(-Huge, 3.0f, 0.0f), MakeSphereCollider(0.5f), 1.0f);
	Registry.Get<FRigidBodyComponent>(Second).Velocity = glm::vec3(-Huge, 0.0f, 0.0f);
	const FEntity Crate = AddBody(Registry, glm::vec3(0.0f, 0.5f, 0.0f), MakeBoxCollider(glm::vec3(1.0f)), 1.0f);

	for (int Frame = 0; Frame < 120; ++Frame)
	{
		World.Step(Step);
	}
	for (const FEntity Entity : {Runaway, Second, Crate})
	{
		const glm::vec3 Position = Registry.Get<FTransformComponent>(Entity).Position;
		const glm::vec3 Velocity = Registry.Get<FRigidBodyComponent>(Entity).Velocity;
		EXPECT_TRUE(std::isfinite(Position.x) && std::isfinite(Position.y) && std::isfinite(Position.z));
		EXPECT_TRUE(std::isfinite(Velocity.x) && std::isfinite(Velocity.y) && std::isfinite(Velocity.z));
	}
	EXPECT_GE(Registry.Get<FTransformComponent>(Runaway).Position.x, Huge * 0.9f) << "stopped where it last was";
	EXPECT_EQ(Registry.Get<FRigidBodyComponent>(Runaway).Velocity.x, 0.0f);
	EXPECT_EQ(Registry.Get<FTransformComponent>(Second).Position.x, -Huge) << "never moved to infinity";
	// The crate shares the world with both runaways. Its rest shows that their extreme positions
	// do not spoil collision for other bodies.
	EXPECT_NEAR(Registry.Get<FTransformComponent>(Crate).Position.y, 0.5f, 0.02f) << "the crate still rests";
	// Two bodies overflow at different steps, yet one message is expected for the whole world.
	EXPECT_THAT(Log.TakeMessages(),
	            testing::ElementsAre("A rigid body's position or velocity stopped being finite: it was stopped at its "
	                                 "last finite position"));
}

TEST(PhysicsFiniteTest, CollidersWithNonFiniteGeometryAreLeftOutOfTheSortWithOneWarning)
{
	FLogCapture Log;
	FRegistry Registry;
	FPhysicsWorld World(Registry);
	AddFloor(Registry);
	// Broad-phase bounds of these overflow to infinity or NaN.
	const FEntity Huge =
	    AddBody(Registry, glm::vec3(0.0f), MakeBoxCollider(glm::vec3(std::numeric_limits<float>::max())), -1.0f);
	// The box size is already the float maximum, so scaling it by 4 overflows to infinity.
	Registry.Get<FTransformComponent>(Huge).Scale = glm::vec3(4.0f);
	const FEntity Static = AddBody(Registry, glm::vec3(1.0f), MakeSphereCollider(1.0f), -1.0f);
	// Comparisons with NaN are false, which gives a sort no consistent order, so one such entry
	// could misplace sound ones.
	Registry.Get<FTransformComponent>(Static).Position = glm::vec3(NaN, 0.0f, 0.0f);
	std::vector<FEntity> Boxes;
	for (int Index = 0; Index < 6; ++Index)
	{
		// Centres run from x = -5 to 5 in steps of 2, leaving 1 m between boxes, so each rests on
		// the floor by itself at height 0.5.
		Boxes.push_back(AddBody(Registry, glm::vec3(2.0f * static_cast<float>(Index) - 5.0f, 0.5f, 0.0f),
		                        MakeBoxCollider(glm::vec3(1.0f)), 1.0f));
	}
	for (int Frame = 0; Frame < 60; ++Frame)
	{
		World.Step(Step);
	}
	for (const FEntity Box : Boxes)
	{
		EXPECT_NEAR(Registry.Get<FTransformComponent>(Box).Position.y, 0.5f, 0.02f);
	}
	EXPECT_THAT(Log.TakeMessages(), testing::ElementsAre("A collider or terrain with a position or size that is not "
	                                                     "finite is left out of the step"));
}
