/*
 * Accepts settings only when gravity is finite and each limit is in range; the comparisons are
 * written so that a NaN fails them and is refused.
 */
#include "KorvoPhysics/PhysicsSettings.h"

#include <cmath>

bool IsValidPhysicsSettings(const FPhysicsSettings& Settings)
{
	return std::isfinite(Settings.Gravity.x) && std::isfinite(Settings.Gravity.y) &&
	       std::isfinite(Settings.Gravity.z) && Settings.FixedStep > 1e-4f && Settings.FixedStep <= 0.1f &&
	       Settings.MaxSteps != 0 && Settings.SolverIterations != 0 && Settings.PenetrationSlop >= 0.0f &&
	       Settings.CorrectionFraction >= 0.0f && Settings.CorrectionFraction <= 1.0f &&
	       Settings.RestitutionThreshold >= 0.0f && Settings.RestingSpeed >= 0.0f;
}
