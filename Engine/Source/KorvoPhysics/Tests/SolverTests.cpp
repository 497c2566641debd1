/*
 * Checks the contact solver's three passes on one hand-made contact between two bodies: velocities
 * first, then overlap, then slow drift. The fixture owns the components and the solver changes
 * them through pointers in Bodies, so tests read results from the components. The velocity pass
 * marks a contact as touching when its bodies approach, and the resting pass relies on that mark.
 */
#include "Solver.h"

#include "GeometryExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Body 0 rests on body 1 or body 1 is static: the two bodies of one contact, normal +Y from 0 to 1.
class SolverTest : public testing::Test
{
protected:
	// Rebuilds both bodies, so it must run before a test overrides anything in Bodies. Restitution
	// and friction are copied out of the components, which is why tests change them on Bodies. A
	// static B gets no rigid body and a mass of 0 gives an inverse mass of 0, so impulses cannot
	// move either.
	void MakeBodies(float MassA, bool bStaticB, float MassB = 1.0f)
	{
		Bodies.assign(2, FPhysicsWorld::FBody{});
		Bodies[0].Transform = &TransformA;
		Bodies[0].RigidBody = &BodyA;
		BodyA.Mass = MassA;
		Bodies[0].InvMass = MassA > 0.0f ? 1.0f / MassA : 0.0f;
		Bodies[0].Restitution = BodyA.Restitution;
		Bodies[0].Friction = BodyA.Friction;
		Bodies[1].Transform = &TransformB;
		if (!bStaticB)
		{
			Bodies[1].RigidBody = &BodyB;
			BodyB.Mass = MassB;
			Bodies[1].InvMass = 1.0f / MassB;
			Bodies[1].Restitution = BodyB.Restitution;
			Bodies[1].Friction = BodyB.Friction;
		}
	}

	std::vector<FPhysicsWorld::FPair> MakeContact(const glm::vec3& Normal, float Depth)
	{
		return {FPhysicsWorld::FPair{0, 1, Normal, Depth, false}};
	}

	FTransformComponent TransformA;
	FTransformComponent TransformB;
	FRigidBodyComponent BodyA;
	FRigidBodyComponent BodyB;
	std::vector<FPhysicsWorld::FBody> Bodies;
	FPhysicsSettings Settings;
};
} // namespace

TEST_F(SolverTest, RestitutionAppliesOnlyAboveTheThreshold)
{
	struct FCase
	{
		float ClosingSpeed;
		float Expected;
	};
	// A falls onto a static floor below it: the normal points from A down to the floor.
	for (const FCase Case : {FCase{0.4f, 0.0f}, FCase{5.0f, 1.0f}, FCase{0.5f, 0.0f}})
	{
		MakeBodies(1.0f, true);
		BodyA.Velocity = glm::vec3(0.0f, -Case.ClosingSpeed, 0.0f);
		std::vector<FPhysicsWorld::FPair> Contacts = MakeContact(glm::vec3(0.0f, -1.0f, 0.0f), 0.0f);
		SolveContactVelocities(Bodies, Contacts, Settings);
		EXPECT_NEAR(BodyA.Velocity.y, Case.Expected, 1e-5f) << Case.ClosingSpeed;
		EXPECT_TRUE(Contacts[0].bTouching);
	}
}

TEST_F(SolverTest, TwoDynamicBodiesTakeTheSmallerRestitutionAndTheGeometricMeanFriction)
{
	MakeBodies(1.0f, false);
	Bodies[0].Restitution = 0.2f;
	Bodies[1].Restitution = 0.8f;
	Bodies[0].Friction = 0.5f;
	// The geometric mean with 0 is 0, so one frictionless body is enough to keep the sideways
	// speed of 3.
	Bodies[1].Friction = 0.0f;
	BodyA.Velocity = glm::vec3(3.0f, 5.0f, 0.0f);
	std::vector<FPhysicsWorld::FPair> Contacts = MakeContact(glm::vec3(0.0f, 1.0f, 0.0f), 0.0f);
	SolveContactVelocities(Bodies, Contacts, Settings);
	// Closing at 5 with e = 0.2: a relative speed of 1 afterwards, shared between equal masses.
	EXPECT_NEAR(BodyB.Velocity.y - BodyA.Velocity.y, 1.0f, 1e-5f);
	EXPECT_NEAR(BodyA.Velocity.y + BodyB.Velocity.y, 5.0f, 1e-5f) << "momentum is kept";
	EXPECT_NEAR(BodyA.Velocity.x, 3.0f, 1e-6f) << "no friction";
}

TEST_F(SolverTest, FrictionStopsSlidingUpToMuTimesTheNormalImpulse)
{
	MakeBodies(1.0f, true);
	Bodies[0].Friction = 0.5f;
	BodyA.Velocity = glm::vec3(4.0f, -2.0f, 0.0f);
	std::vector<FPhysicsWorld::FPair> Contacts = MakeContact(glm::vec3(0.0f, -1.0f, 0.0f), 0.0f);
	// With a single pass, the friction limit comes from one normal impulse and can be worked out
	// by hand.
	Settings.SolverIterations = 1;
	SolveContactVelocities(Bodies, Contacts, Settings);
	// Normal impulse 2 (below the threshold after the first pass, e = 0.2 applies at 2 m/s): 2.4.
	EXPECT_NEAR(BodyA.Velocity.y, 0.4f, 1e-5f);
	EXPECT_NEAR(BodyA.Velocity.x, 4.0f - 0.5f * 2.4f, 1e-5f);

	BodyA.Velocity = glm::vec3(0.1f, -2.0f, 0.0f);
	SolveContactVelocities(Bodies, Contacts, Settings);
	// The limit is again 0.5 * 2.4 = 1.2, more than the 0.1 needed, so friction takes just what
	// stops the slide and does not reverse it.
	EXPECT_NEAR(BodyA.Velocity.x, 0.0f, 1e-6f) << "a slow slide stops completely";
}

TEST_F(SolverTest, SeparatingContactsGetNoImpulse)
{
	MakeBodies(1.0f, true);
	BodyA.Velocity = glm::vec3(1.0f, 1.0f, 0.0f);
	// The bodies overlap by 0.1 but move apart at 1 m/s: overlap alone earns no impulse and no
	// touching mark.
	std::vector<FPhysicsWorld::FPair> Contacts = MakeContact(glm::vec3(0.0f, -1.0f, 0.0f), 0.1f);
	SolveContactVelocities(Bodies, Contacts, Settings);
	EXPECT_EQ(BodyA.Velocity, glm::vec3(1.0f, 1.0f, 0.0f));
	EXPECT_FALSE(Contacts[0].bTouching);
}

TEST_F(SolverTest, PositionalCorrectionLeavesTheSlopAndRemovesAFractionOfTheRest)
{
	struct FCase
	{
		float Depth;
		float ExpectedMove;
	};
	// The first depth lies within the slop. The second exceeds a slop of 0.005 by 0.1, and a
	// fraction of 0.8 of that moves A by 0.08, against the normal.
	for (const FCase Case : {FCase{0.004f, 0.0f}, FCase{0.105f, 0.08f}})
	{
		MakeBodies(1.0f, true);
		TransformA.Position = glm::vec3(0.0f);
		CorrectPenetrations(Bodies, MakeContact(glm::vec3(0.0f, -1.0f, 0.0f), Case.Depth), Settings);
		EXPECT_NEAR(TransformA.Position.y, Case.ExpectedMove, 1e-6f) << Case.Depth;
		EXPECT_EQ(TransformB.Position, glm::vec3(0.0f)) << "static bodies never move";
	}
}

TEST_F(SolverTest, PositionalCorrectionSharesByInverseMass)
{
	MakeBodies(1.0f, false, 3.0f);
	TransformA.Position = glm::vec3(0.0f);
	TransformB.Position = glm::vec3(0.0f);
	CorrectPenetrations(Bodies, MakeContact(glm::vec3(1.0f, 0.0f, 0.0f), 0.105f), Settings);
	// The inverse masses are 1 and 1/3, so A takes three quarters of the 0.08 and B one quarter,
	// in opposite directions.
	EXPECT_NEAR(TransformA.Position.x, -0.06f, 1e-6f);
	EXPECT_NEAR(TransformB.Position.x, 0.02f, 1e-6f);
}

TEST_F(SolverTest, TheRestingPassUndoesSlowDriftOnly)
{
	struct FCase
	{
		float SlideSpeed;
		float ExpectedX;
	};
	for (const FCase Case : {FCase{0.01f, 0.0f}, FCase{0.05f, 0.05f / 60.0f}})
	{
		MakeBodies(1.0f, true);
		BodyA.Velocity = glm::vec3(Case.SlideSpeed, 0.0f, 0.0f);
		// Sets the state as it is after a step: the body has already moved, and Displacement
		// records by how much, so the pass can take it back.
		Bodies[0].Displacement = BodyA.Velocity / 60.0f;
		TransformA.Position = Bodies[0].Displacement;
		std::vector<FPhysicsWorld::FPair> Contacts = MakeContact(glm::vec3(0.0f, -1.0f, 0.0f), 0.0f);
		Contacts[0].bTouching = true;
		ApplyRestingPass(Bodies, Contacts, Settings);
		EXPECT_NEAR(TransformA.Position.x, Case.ExpectedX, 1e-7f) << Case.SlideSpeed;
	}
}

TEST_F(SolverTest, TheRestingPassSkipsContactsNoPassFoundApproaching)
{
	MakeBodies(1.0f, true);
	// MakeContact leaves the touching mark false, so even this small displacement must survive.
	Bodies[0].Displacement = glm::vec3(0.001f, 0.0f, 0.0f);
	TransformA.Position = Bodies[0].Displacement;
	ApplyRestingPass(Bodies, MakeContact(glm::vec3(0.0f, -1.0f, 0.0f), 0.0f), Settings);
	EXPECT_EQ(TransformA.Position.x, 0.001f);
}
