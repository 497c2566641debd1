#pragma once

// The tunables of one physics world: gravity, the fixed step and the solver's limits. A plain
// copyable value; FPhysicsWorld::SetSettings refuses the whole value when IsValidPhysicsSettings
// does.

#include <glm/vec3.hpp>

#include <cstdint>

struct FPhysicsSettings
{
	glm::vec3 Gravity{0.0f, -9.81f, 0.0f};
	float FixedStep = 1.0f / 60.0f;
	std::uint32_t MaxSteps = 8;
	std::uint32_t SolverIterations = 8;
	// Depth in metres that positional correction leaves alone.
	float PenetrationSlop = 0.005f;
	// Share of the remaining penetration removed per step.
	float CorrectionFraction = 0.8f;
	// Closing speed in m/s that restitution needs to be exceeded.
	float RestitutionThreshold = 0.5f;
	// Tangential speed in m/s at or below which a touching pair rests.
	float RestingSpeed = 0.02f;
};

// Finite gravity, a step in (1e-4, 0.1], non-zero step and pass counts, non-negative
// tolerances and a correction fraction in [0, 1]. NaN fails every test.
bool IsValidPhysicsSettings(const FPhysicsSettings& Settings);
