/*
 * Builds the shapes of the three axis handles, finds the handle under the mouse and turns mouse
 * rays into a changed transform. BeginDrag freezes the transform, mode and axis along with a first
 * measurement; UpdateDrag measures each new ray in that same frozen frame and applies the
 * difference to the start transform, so errors do not build up from call to call. UpdateDrag is
 * const and hands its result out, leaving the gizmo unchanged. Without an active axis, after
 * EndDrag or a failed BeginDrag, it returns false.
 */
#include "KorvoEditorUi/Viewport/Gizmo.h"
#include "KorvoCore/FiniteVector.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float TwoPi = 6.28318530718f;
constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;

bool IsFiniteRay(const FRay& Ray)
{
	return IsFinite(Ray.Origin) && IsFinite(Ray.Direction);
}

bool IsUsableStep(float Step)
{
	return std::isfinite(Step) && Step > 0.0f;
}

// Rounds halves away from zero. An infinite step would give 0 x infinity, and a step so small that
// the count overflows would give infinity: both keep the raw value.
float SnapToStep(float Value, float Step)
{
	// With a step of 0.25, 0.37 is 1.48 steps, rounds to 1 and gives 0.25.
	const float Snapped = std::round(Value / Step) * Step;
	return std::isfinite(Snapped) ? Snapped : Value;
}
} // namespace

FGizmoHandleShape BuildGizmoHandleShape(EGizmoMode Mode, const glm::vec3& Center, const glm::vec3& Direction,
                                        float Length)
{
	FGizmoHandleShape Shape;
	if (Mode != EGizmoMode::Rotate)
	{
		Shape.PointCount = 2;
		Shape.Points[0] = Center;
		Shape.Points[1] = Center + Direction * Length;
		return Shape;
	}
	// The helper must not run along the direction, or the cross product vanishes; a direction
	// close to the Y axis takes X instead.
	const glm::vec3 Helper = std::abs(Direction.y) >= 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
	const glm::vec3 Across = glm::cross(Direction, Helper);
	const float AcrossLength = glm::length(Across);
	// A zero or broken direction spans no plane; an empty shape is never hit nor drawn.
	if (!(AcrossLength > 1e-6f) || !std::isfinite(AcrossLength))
	{
		return Shape;
	}
	const glm::vec3 U = Across / AcrossLength;
	const glm::vec3 V = glm::cross(Direction, U);
	Shape.bRing = true;
	// One point more than there are segments: the last repeats the first, so drawing or measuring
	// from point to point closes the ring.
	Shape.PointCount = GizmoRingSegments + 1;
	for (int Index = 0; Index <= GizmoRingSegments; ++Index)
	{
		const float Theta = static_cast<float>(Index) * TwoPi / static_cast<float>(GizmoRingSegments);
		Shape.Points[static_cast<std::size_t>(Index)] = Center + (U * std::cos(Theta) + V * std::sin(Theta)) * Length;
	}
	return Shape;
}

glm::vec3 FGizmo::GetAxisDirection(const FGizmoTransform& Transform, int Axis) const
{
	if (Axis < 0 || Axis > 2)
	{
		return glm::vec3(0.0f);
	}
	glm::vec3 Unit(0.0f);
	Unit[Axis] = 1.0f;
	// Scaling changes the components of the transform's own scale, so its handles follow the
	// rotation even when bLocal is off.
	if (!bLocal && Mode != EGizmoMode::Scale)
	{
		return Unit;
	}
	const glm::vec3 Rotated = NormalizeRotationOrIdentity(Transform.Rotation) * Unit;
	if (!IsFinite(Rotated))
	{
		return Unit;
	}
	return Rotated / glm::length(Rotated);
}

float FGizmo::GetHandleLength(const FViewBasis& Basis, const glm::vec3& Point, float Pixels)
{
	glm::vec2 Projected;
	float Depth = 0.0f;
	if (!ProjectToViewport(Basis, Point, Projected, &Depth))
	{
		return 1.0f;
	}
	const float Length = WorldSizeOfPixels(Basis, Depth, Pixels);
	// A NaN pixel count must not become a NaN handle.
	return std::isfinite(Length) ? std::max(0.0001f, Length) : 1.0f;
}

int FGizmo::HitTest(const FViewBasis& Basis, const FGizmoTransform& Transform, float HandleLength,
                    const glm::vec2& Mouse, float Radius) const
{
	int Best = -1;
	// Starting at Radius with a strict comparison means a hit must lie closer than Radius, and of
	// two equally close axes the lower one wins.
	float BestDistance = Radius;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		const FGizmoHandleShape Shape =
		    BuildGizmoHandleShape(Mode, Transform.Position, GetAxisDirection(Transform, Axis), HandleLength);
		// Starts out of reach, so an axis that cannot be projected never wins.
		float Distance = BestDistance + 1.0f;
		if (Shape.bRing)
		{
			glm::vec2 Previous(0.0f);
			bool bPreviousProjects = false;
			for (int Index = 0; Index < Shape.PointCount; ++Index)
			{
				glm::vec2 Current(0.0f);
				const bool bProjects = ProjectToViewport(Basis, Shape.Points[static_cast<std::size_t>(Index)], Current);
				if (bProjects && bPreviousProjects)
				{
					Distance = std::min(Distance, DistanceToSegment(Mouse, Previous, Current));
				}
				Previous = Current;
				bPreviousProjects = bProjects;
			}
		}
		else if (Shape.PointCount == 2)
		{
			glm::vec2 Start;
			glm::vec2 End;
			if (ProjectToViewport(Basis, Shape.Points[0], Start) && ProjectToViewport(Basis, Shape.Points[1], End))
			{
				Distance = DistanceToSegment(Mouse, Start, End);
			}
		}
		if (Distance < BestDistance)
		{
			Best = Axis;
			BestDistance = Distance;
		}
	}
	return Best;
}

bool FGizmo::BeginDrag(int Axis, const FGizmoTransform& Transform, const FRay& Ray)
{
	// Cleared first, so that every early return below leaves no drag running.
	ActiveAxis = -1;
	if (Axis < 0 || Axis > 2 || !IsFinite(Transform.Position) || !IsFiniteRay(Ray))
	{
		return false;
	}
	// MeasureInPlane and MeasureAlongAxis read StartTransform and DragAxis, so both must be set
	// before the first measurement.
	StartTransform = Transform;
	DragMode = Mode;
	DragAxis = GetAxisDirection(Transform, Axis);
	if (DragMode == EGizmoMode::Rotate)
	{
		if (!MeasureInPlane(Ray, StartVector))
		{
			return false;
		}
	}
	else
	{
		if (!MeasureAlongAxis(Ray, StartMeasure))
		{
			return false;
		}
		// Grabbing the handle next to the centre gives no lever to scale with.
		if (DragMode == EGizmoMode::Scale && std::abs(StartMeasure) < 0.001f)
		{
			return false;
		}
	}
	ActiveAxis = Axis;
	return true;
}

bool FGizmo::UpdateDrag(const FRay& Ray, FGizmoTransform& OutTransform) const
{
	if (ActiveAxis == -1 || !IsFiniteRay(Ray))
	{
		return false;
	}
	FGizmoTransform Result = StartTransform;
	switch (DragMode)
	{
	case EGizmoMode::Move:
	{
		float Distance = 0.0f;
		if (!MeasureAlongAxis(Ray, Distance))
		{
			return false;
		}
		float Delta = Distance - StartMeasure;
		if (bSnapMove && IsUsableStep(MoveStep))
		{
			// The travel is snapped, not the position: from 0.3 with a step of 1, a travel of 1.2
			// ends at 1.3.
			Delta = SnapToStep(Delta, MoveStep);
		}
		Result.Position = StartTransform.Position + DragAxis * Delta;
		break;
	}
	case EGizmoMode::Rotate:
	{
		glm::vec3 Vector(0.0f);
		if (!MeasureInPlane(Ray, Vector))
		{
			return false;
		}
		// Signed angle about DragAxis from the first grab to the current one, between minus and
		// plus half a turn. With the axis along Z, going from X to Y gives atan2(1, 0), a quarter
		// turn. The lengths of both vectors cancel out, so the distance from the centre does not
		// matter.
		float Angle = std::atan2(glm::dot(DragAxis, glm::cross(StartVector, Vector)), glm::dot(StartVector, Vector));
		if (bSnapRotate && IsUsableStep(RotateStep))
		{
			Angle = SnapToStep(Angle, RotateStep * DegreesToRadians);
		}
		const glm::vec3 Sine = DragAxis * std::sin(Angle * 0.5f);
		const glm::quat Delta(std::cos(Angle * 0.5f), Sine.x, Sine.y, Sine.z);
		// DragAxis is a world direction, so the turn goes on the left of the start rotation.
		Result.Rotation = NormalizeRotationOrIdentity(Delta * NormalizeRotationOrIdentity(StartTransform.Rotation));
		break;
	}
	case EGizmoMode::Scale:
	{
		float Distance = 0.0f;
		if (!MeasureAlongAxis(Ray, Distance))
		{
			return false;
		}
		// Past the centre the factor clamps rather than mirrors.
		float Factor = std::max(0.01f, Distance / StartMeasure);
		if (bSnapScale && IsUsableStep(ScaleStep))
		{
			// Snaps the change from 1: with a step of 0.25, a factor of 1.37 becomes 1.25. The
			// second clamp is needed because snapping can bring the factor down to 0.
			Factor = std::max(0.01f, 1.0f + SnapToStep(Factor - 1.0f, ScaleStep));
		}
		const int Component = ActiveAxis == 1 ? 1 : (ActiveAxis == 2 ? 2 : 0);
		Result.Scale[Component] = StartTransform.Scale[Component] * Factor;
		break;
	}
	}
	// Written only on success; on every false return the caller's transform stays untouched.
	OutTransform = Result;
	return true;
}

void FGizmo::EndDrag()
{
	ActiveAxis = -1;
}

bool FGizmo::MeasureAlongAxis(const FRay& Ray, float& OutDistance) const
{
	const glm::vec3& Axis = DragAxis;
	const glm::vec3& Direction = Ray.Direction;
	// For unit vectors the denominator is the squared sine of the angle between ray and axis.
	// Below about 0.6 degrees the ray runs along the axis and no point of it is clearly nearest.
	// The negated test rejects NaN too.
	const float Cosine = glm::dot(Axis, Direction);
	const float Denominator = 1.0f - Cosine * Cosine;
	if (!(Denominator > 0.0001f))
	{
		return false;
	}
	const glm::vec3 ToStart = StartTransform.Position - Ray.Origin;
	// Signed distance along the axis from the start position to the point nearest the ray's line.
	// With the X axis through the origin and a ray from (2, 0, 5) along -Z, Cosine is 0 and the
	// result is 2.
	const float Distance = (Cosine * glm::dot(Direction, ToStart) - glm::dot(Axis, ToStart)) / Denominator;
	if (!std::isfinite(Distance))
	{
		return false;
	}
	OutDistance = Distance;
	return true;
}

bool FGizmo::MeasureInPlane(const FRay& Ray, glm::vec3& OutVector) const
{
	const glm::vec3& Normal = DragAxis;
	const float Facing = glm::dot(Ray.Direction, Normal);
	// A ray almost parallel to the plane would meet it very far away or not at all.
	if (!(std::abs(Facing) >= 0.0001f))
	{
		return false;
	}
	const float T = glm::dot(StartTransform.Position - Ray.Origin, Normal) / Facing;
	// A negative T puts the plane behind the ray's origin.
	if (!std::isfinite(T) || T < 0.0f)
	{
		return false;
	}
	const glm::vec3 Vector = Ray.Origin + Ray.Direction * T - StartTransform.Position;
	// A hit on the centre itself has no direction to measure an angle from.
	if (!IsFinite(Vector) || !(glm::dot(Vector, Vector) > 1e-10f))
	{
		return false;
	}
	OutVector = Vector;
	return true;
}
