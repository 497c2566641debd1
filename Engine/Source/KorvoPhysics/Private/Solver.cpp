/*
 * Resolves contacts between pairs of bodies in three separate stages. The velocity stage applies
 * impulses one contact at a time, so later contacts see the velocities earlier ones left, and
 * repeated passes let the results settle. It also sets bTouching, which the resting stage reads,
 * so it has to run before that stage. The resting and penetration stages move positions directly
 * and leave velocities alone.
 */
#include "Solver.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace
{
using FBody = FPhysicsWorld::FBody;

// A static body's own material never counts.
float CombineRestitution(const FBody& A, const FBody& B)
{
	if (A.RigidBody == nullptr)
	{
		return B.Restitution;
	}
	if (B.RigidBody == nullptr)
	{
		return A.Restitution;
	}
	return std::min(A.Restitution, B.Restitution);
}

// Two bodies with a RigidBody use the geometric mean, so 0.25 and 1 give 0.5, and a frictionless
// body makes the pair frictionless.
float CombineFriction(const FBody& A, const FBody& B)
{
	if (A.RigidBody == nullptr)
	{
		return B.Friction;
	}
	if (B.RigidBody == nullptr)
	{
		return A.Friction;
	}
	return std::sqrt(A.Friction * B.Friction);
}

// Applies equal and opposite impulses, each scaled by inverse mass. A positive InvMass must come
// with a non-null RigidBody.
void PushApart(FBody& A, FBody& B, const glm::vec3& ImpulseOnB)
{
	if (A.InvMass > 0.0f)
	{
		A.RigidBody->Velocity -= ImpulseOnB * A.InvMass;
	}
	if (B.InvMass > 0.0f)
	{
		B.RigidBody->Velocity += ImpulseOnB * B.InvMass;
	}
}
} // namespace

void SolveContactVelocities(std::vector<FBody>& Bodies, std::vector<FPhysicsWorld::FPair>& Contacts,
                            const FPhysicsSettings& Settings)
{
	for (std::uint32_t Pass = 0; Pass < Settings.SolverIterations; ++Pass)
	{
		for (FPhysicsWorld::FPair& Contact : Contacts)
		{
			FBody& A = Bodies[Contact.IndexA];
			FBody& B = Bodies[Contact.IndexB];
			const glm::vec3& Normal = Contact.Normal;
			const float InvMassSum = A.InvMass + B.InvMass;
			const float NormalSpeed = glm::dot(B.GetVelocity() - A.GetVelocity(), Normal);
			// The normal points from A towards B, so a negative speed means approach. Separating
			// contacts are skipped, as an impulse there would pull the bodies together.
			if (!(NormalSpeed < 0.0f))
			{
				continue;
			}
			Contact.bTouching = true;
			// Slow impacts get no bounce, which keeps resting bodies from jittering. With a speed
			// of -4, restitution 0.5 and an inverse mass sum of 1, the impulse is 6 and the bodies
			// part at 2.
			const float Restitution = -NormalSpeed > Settings.RestitutionThreshold ? CombineRestitution(A, B) : 0.0f;
			const float NormalImpulse = -(1.0f + Restitution) * NormalSpeed / InvMassSum;
			PushApart(A, B, Normal * NormalImpulse);

			// Velocities are read again because the normal impulse has just changed them.
			const glm::vec3 Relative = B.GetVelocity() - A.GetVelocity();
			const glm::vec3 Tangential = Relative - glm::dot(Relative, Normal) * Normal;
			const float SlideSpeed = glm::length(Tangential);
			if (SlideSpeed > 1e-6f)
			{
				const glm::vec3 Tangent = Tangential / SlideSpeed;
				// The first term is the impulse that stops the slide exactly, so friction can't
				// reverse it. The second limits friction in proportion to the normal impulse.
				const float FrictionImpulse = std::min(SlideSpeed / InvMassSum, CombineFriction(A, B) * NormalImpulse);
				// Friction opposes B's slide relative to A.
				PushApart(A, B, -Tangent * FrictionImpulse);
			}
		}
	}
}

void ApplyRestingPass(std::vector<FBody>& Bodies, const std::vector<FPhysicsWorld::FPair>& Contacts,
                      const FPhysicsSettings& Settings)
{
	for (const FPhysicsWorld::FPair& Contact : Contacts)
	{
		if (!Contact.bTouching)
		{
			continue;
		}
		FBody& A = Bodies[Contact.IndexA];
		FBody& B = Bodies[Contact.IndexB];
		const glm::vec3& Normal = Contact.Normal;
		const glm::vec3 Relative = B.GetVelocity() - A.GetVelocity();
		if (glm::length(Relative - glm::dot(Relative, Normal) * Normal) > Settings.RestingSpeed)
		{
			continue;
		}
		// Just the movement along the contact plane is undone, shared by inverse mass. For inverse
		// masses 1 and 3 and a drift of 0.04, A moves 0.01 along the drift and B 0.03 against it.
		const glm::vec3 Drift = B.Displacement - A.Displacement;
		const glm::vec3 TangentialDrift = Drift - glm::dot(Drift, Normal) * Normal;
		const float InvMassSum = A.InvMass + B.InvMass;
		if (!(InvMassSum > 0.0f))
		{
			continue;
		}
		if (A.InvMass > 0.0f)
		{
			A.Transform->Position += TangentialDrift * (A.InvMass / InvMassSum);
		}
		if (B.InvMass > 0.0f)
		{
			B.Transform->Position -= TangentialDrift * (B.InvMass / InvMassSum);
		}
	}
}

void CorrectPenetrations(std::vector<FBody>& Bodies, const std::vector<FPhysicsWorld::FPair>& Contacts,
                         const FPhysicsSettings& Settings)
{
	for (const FPhysicsWorld::FPair& Contact : Contacts)
	{
		// Overlap up to the slop is left in place, so resting contacts persist instead of
		// flickering. A depth of 0.05 with slop 0.01 and fraction 0.5 moves the bodies 0.02 apart
		// in total.
		const float Penetration = std::max(Contact.Depth - Settings.PenetrationSlop, 0.0f);
		if (!(Penetration > 0.0f))
		{
			continue;
		}
		FBody& A = Bodies[Contact.IndexA];
		FBody& B = Bodies[Contact.IndexB];
		const float InvMassSum = A.InvMass + B.InvMass;
		const glm::vec3 Correction = Contact.Normal * (Penetration * Settings.CorrectionFraction / InvMassSum);
		if (A.InvMass > 0.0f)
		{
			A.Transform->Position -= Correction * A.InvMass;
		}
		if (B.InvMass > 0.0f)
		{
			B.Transform->Position += Correction * B.InvMass;
		}
	}
}
