/*
 * Scatters and removes foliage copies inside a circular brush. PaintFoliage works out how many
 * copies the circle should hold, tries random spots on the ground found by a raycast callable, and
 * appends those that pass the slope and spacing tests; EraseFoliage thins out copies under the
 * brush. Both sanitise the brush first and draw from one caller-owned random state, so the same
 * state and input repeat the same result.
 */
#include "KorvoEditorUi/WorldTools/FoliageBrush.h"
#include "KorvoCore/FiniteVector.h"

#include "KorvoCore/SanitizeValues.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float Pi = 3.14159265358979f;
constexpr std::uint32_t ZeroStateSeed = 0x510C4619u;

float HorizontalDistance2(const glm::vec3& A, const glm::vec3& B)
{
	const float X = A.x - B.x;
	const float Z = A.z - B.z;
	return X * X + Z * Z;
}

// UnitAxis must have unit length, or the result is not a pure rotation. The glm constructor takes
// w first.
glm::quat RotationAbout(const glm::vec3& UnitAxis, float Angle)
{
	const float Half = Angle * 0.5f;
	const float Sine = std::sin(Half);
	return glm::quat(std::cos(Half), UnitAxis.x * Sine, UnitAxis.y * Sine, UnitAxis.z * Sine);
}
} // namespace

FFoliageBrush SanitizeFoliageBrush(const FFoliageBrush& Brush)
{
	const FFoliageBrush Defaults;
	FFoliageBrush Result;
	Result.Radius = ClampFinite(Brush.Radius, 0.1f, 1000.0f, Defaults.Radius);
	Result.PaintDensity = ClampFinite(Brush.PaintDensity, 0.0f, 1.0f, Defaults.PaintDensity);
	Result.EraseDensity = ClampFinite(Brush.EraseDensity, 0.0f, 1.0f, Defaults.EraseDensity);
	return Result;
}

float NextFoliageRandom(std::uint32_t& State)
{
	// Shifts and xors can never leave zero, so a zero state would return 0 for ever.
	if (State == 0)
	{
		State = ZeroStateSeed;
	}
	else
	{
		State ^= State << 13;
		State ^= State >> 17;
		State ^= State << 5;
	}
	// The top 24 bits fit a float exactly, so the result reaches 0 but stays below 1.
	return float(State >> 8) * (1.0f / 16777216.0f);
}

// Returns the number of copies added. It stops at the first limit met: the attempts, the target
// for the circle or the cap on all painted copies. A rejected spot uses up its attempt.
std::uint64_t PaintFoliage(const FFoliageComponent& Component, const FFoliageBrush& InBrush, const glm::vec3& Centre,
                           const FFoliageGroundRaycast& Ground, std::uint32_t& State,
                           std::vector<FFoliageInstance>& Instances, const std::optional<FFoliageBounds>& Bounds)
{
	if (!Ground || !IsFinite(Centre))
	{
		return 0;
	}
	const FFoliageComponent Type = SanitizeFoliage(Component);
	const FFoliageBrush Brush = SanitizeFoliageBrush(InBrush);
	const float R = Brush.Radius;
	// Density counts copies per 100 square units: radius 5 and density 10 give a target of about
	// 7.85. At a paint density of 0.5, Amount is about 3.93, so there are 3 attempts, or 4 with a
	// chance of 0.93.
	const float Target = Pi * R * R * Type.Density / 100.0f;
	const float Amount = Target * Brush.PaintDensity;

	// Copies near enough to conflict with a new one keep their place in the spacing test.
	std::vector<glm::vec3> Spacing;
	// A copy just outside the circle can still be too close to a new one near the edge, so the
	// search goes wider than the brush.
	const float Reach = R + Type.Radius;
	float Inside = 0.0f;
	for (const FFoliageInstance& Instance : Instances)
	{
		const float D2 = HorizontalDistance2(Instance.Position, Centre);
		if (D2 <= Reach * Reach)
		{
			Spacing.push_back(Instance.Position);
			if (D2 <= R * R)
			{
				Inside += 1.0f;
			}
		}
	}

	// Stochastic rounding, so repeated applications average to Amount.
	std::uint64_t Count = std::uint64_t(Amount);
	if (Amount - std::floor(Amount) > NextFoliageRandom(State))
	{
		++Count;
	}
	const std::uint64_t Attempts = std::min(Count, FoliageMaxAttempts);
	const float CosSlope = std::cos(Type.SlopeMax * Pi / 180.0f);
	const float MaxTilt = Type.AlignMaxAngle * Pi / 180.0f;
	const float Spacing2 = Type.Radius * Type.Radius;
	const float RayHeight = 2.0f * R + 5.0f;
	if (Count == 0 || Inside >= Target)
	{
		return 0;
	}

	std::uint64_t Added = 0;
	for (std::uint64_t Attempt = 0; Attempt < Attempts; ++Attempt)
	{
		if (Instances.size() >= FoliageMaxPaintedCopies)
		{
			break;
		}
		const float Angle = NextFoliageRandom(State) * 2.0f * Pi;
		// The square root spreads spots evenly over the area; without it they would crowd the
		// centre. A draw of 0.25 gives half the radius, and that inner circle holds a quarter of
		// the area.
		const float Rho = R * std::sqrt(NextFoliageRandom(State));
		const glm::vec3 Origin(Centre.x + Rho * std::cos(Angle), Centre.y + RayHeight,
		                       Centre.z + Rho * std::sin(Angle));
		glm::vec3 Hit(0.0f);
		glm::vec3 Normal(0.0f, 1.0f, 0.0f);
		const bool bAccepted = [&]()
		{
			// Starts above the brush to clear rising ground: with radius 5 the ray begins 15 above
			// the centre, is 40 long and so reaches 25 below it.
			if (!Ground(Origin, glm::vec3(0.0f, -1.0f, 0.0f), 2.0f * RayHeight + 10.0f, Hit, Normal))
			{
				return false;
			}
			// The y of a unit normal is the cosine of the slope. With a limit of 45 degrees, about
			// 0.71, a normal with y 0.6 is too steep.
			if (CosSlope > Normal.y)
			{
				return false;
			}
			if (Spacing2 > 0.0f)
			{
				for (const glm::vec3& Point : Spacing)
				{
					const glm::vec3 Delta = Point - Hit;
					if (glm::dot(Delta, Delta) < Spacing2)
					{
						return false;
					}
				}
			}
			return true;
		}();
		if (bAccepted)
		{
			const float Scale = Type.ScaleMin + NextFoliageRandom(State) * (Type.ScaleMax - Type.ScaleMin);
			glm::quat Yaw(1.0f, 0.0f, 0.0f, 0.0f);
			if (Type.bRandomYaw)
			{
				Yaw = RotationAbout(glm::vec3(0.0f, 1.0f, 0.0f), NextFoliageRandom(State) * 2.0f * Pi);
			}
			glm::vec3 Up(0.0f, 1.0f, 0.0f);
			glm::quat Rotation = Yaw;
			if (Type.bAlignToNormal)
			{
				// The cross product of up and the normal, the axis that leans one towards the
				// other.
				const glm::vec3 Axis(Normal.z, 0.0f, -Normal.x);
				const float AxisLength = glm::length(Axis);
				// On level ground the axis has no length and cannot be normalised, so the copy
				// keeps its plain yaw.
				if (AxisLength > 1e-5f)
				{
					// The clamp keeps acos from returning NaN when rounding puts y just above 1. A
					// slope of 40 degrees with a limit of 25 leans the copy by 25.
					const float Tilt = std::min(std::acos(std::clamp(Normal.y, -1.0f, 1.0f)), MaxTilt);
					const glm::quat TiltRotation = RotationAbout(Axis / AxisLength, Tilt);
					// The yaw turns the copy about its own up axis first; the tilt then leans it.
					Rotation = TiltRotation * Yaw;
					Up = TiltRotation * glm::vec3(0.0f, 1.0f, 0.0f);
				}
			}
			const float Offset = Type.ZOffsetMin + NextFoliageRandom(State) * (Type.ZOffsetMax - Type.ZOffsetMin);
			const float Length = std::sqrt(Rotation.x * Rotation.x + Rotation.y * Rotation.y + Rotation.z * Rotation.z +
			                               Rotation.w * Rotation.w);
			Rotation = Length > 0.0f ? glm::quat(Rotation.w / Length, Rotation.x / Length, Rotation.y / Length,
			                                     Rotation.z / Length)
			                         : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
			// The offset follows the leaned up axis, so a tilted copy sinks or rises along its own
			// trunk.
			glm::vec3 Position = Hit + Up * Offset;
			if (Type.bBaseOnGround && Bounds.has_value())
			{
				// The model's bottom centre rests on the ground, wherever its own origin lies.
				const glm::vec3 Bottom((Bounds->Min.x + Bounds->Max.x) * 0.5f, Bounds->Min.y,
				                       (Bounds->Min.z + Bounds->Max.z) * 0.5f);
				if (IsFinite(Bottom))
				{
					// The bottom point is scaled and turned as the model will be. With a bottom at
					// y -1, scale 2 and no rotation, the copy moves up by 2.
					Position -= Rotation * (Bottom * Scale);
				}
			}
			FFoliageInstance Instance;
			Instance.Position = Position;
			Instance.Rotation = Rotation;
			Instance.Scale = Scale;
			Instances.push_back(Instance);
			// Stores the ground hit, not the shifted position, so offsets do not affect spacing
			// between copies added in this call.
			Spacing.push_back(Hit);
			++Added;
			Inside += 1.0f;
		}
		if (Inside >= Target)
		{
			break;
		}
	}
	return Added;
}

// Each copy under the brush is removed with a chance of EraseDensity. The survivors keep their
// order, and the return value is the number removed.
std::uint64_t EraseFoliage(const FFoliageBrush& InBrush, const glm::vec3& Centre, std::uint32_t& State,
                           std::vector<FFoliageInstance>& Instances)
{
	const FFoliageBrush Brush = SanitizeFoliageBrush(InBrush);
	const float R = Brush.Radius;
	if (!IsFinite(Centre) || !(Brush.EraseDensity > 0.0f) || Instances.empty())
	{
		return 0;
	}
	std::size_t Kept = 0;
	for (std::size_t Index = 0; Index < Instances.size(); ++Index)
	{
		const FFoliageInstance& Instance = Instances[Index];
		// A band in height, so copies on a bridge high above the brush survive.
		const bool bUnder = HorizontalDistance2(Instance.Position, Centre) <= R * R &&
		                    std::abs(Instance.Position.y - Centre.y) <= R + 5.0f;
		// The draw stays below 1, so a density of 1 removes every copy under the brush. Copies
		// outside it use no random number.
		if (bUnder && Brush.EraseDensity > NextFoliageRandom(State))
		{
			continue;
		}
		// Kept never passes Index, so moving survivors down overwrites only entries already
		// handled.
		Instances[Kept++] = Instance;
	}
	const std::uint64_t Removed = Instances.size() - Kept;
	Instances.resize(Kept);
	return Removed;
}
