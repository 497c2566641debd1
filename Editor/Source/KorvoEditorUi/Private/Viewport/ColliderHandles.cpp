/*
 * Turns a collider into draggable handles and turns handle movement back into collider fields.
 * ResolveCollider gives the world-space shape; the handles, picking and size limits work on that,
 * and results are divided by the transform's scale before they are stored. The editing functions
 * change nothing in place: they return an edited copy, or the collider as given when the input is
 * not finite or the shape has no handles. An outward axis and the handle id link
 * BuildColliderHandles, ClosestPointOnAxis and DragColliderHandle.
 */
#include "KorvoEditorUi/Viewport/ColliderHandles.h"
#include "KorvoCore/FiniteVector.h"

#include "KorvoEditorUi/Session/GizmoTransform.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float ScaleEpsilon = 0.000001f;
constexpr float MinWorldSize = 0.005f;
// Must stay half of MinWorldSize, because the box code switches between the two at the same limit.
constexpr float MinHalfExtent = 0.0025f;
// Breaks ties between overlapping handles in favour of the one nearer the eye.
constexpr float EyeDistanceWeight = 0.0005f;

// A NaN anywhere in the transform would carry into every handle and every written size.
bool IsPlaceable(const FTransformComponent& Transform)
{
	const glm::quat& Rotation = Transform.Rotation;
	return IsFinite(Transform.Position) && IsFinite(Transform.Scale) && std::isfinite(Rotation.x) &&
	       std::isfinite(Rotation.y) && std::isfinite(Rotation.z) && std::isfinite(Rotation.w);
}

bool HasHandles(EColliderShape Shape)
{
	return Shape == EColliderShape::Box || Shape == EColliderShape::Sphere || Shape == EColliderShape::Capsule;
}

// The scale to divide world sizes by: the absolute scale, or 1 where it is too small to divide by.
glm::vec3 GetEffectiveScale(const glm::vec3& Scale)
{
	glm::vec3 Result;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		const float Absolute = std::abs(Scale[Axis]);
		Result[Axis] = Absolute > ScaleEpsilon ? Absolute : 1.0f;
	}
	return Result;
}

// The change of the local Offset that moves the resolved centre by a world displacement.
glm::vec3 OffsetChange(const FTransformComponent& Transform, const glm::vec3& WorldDelta)
{
	// The steps undo the transform in reverse: rotation first, then scale, then mirroring. With a
	// scale of -2, a local move of 4 becomes 4 / 2 = 2 and then -2, and -2 * -2 gives the 4 back.
	// An axis too small to divide by keeps its undivided value.
	glm::vec3 Local = glm::inverse(NormalizeRotationOrIdentity(Transform.Rotation)) * WorldDelta;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		const float Scale = Transform.Scale[Axis];
		if (std::abs(Scale) > ScaleEpsilon)
		{
			Local[Axis] /= std::abs(Scale);
		}
		if (Scale < 0.0f)
		{
			Local[Axis] = -Local[Axis];
		}
	}
	return Local;
}

// World distance from the centre to the handle. A capsule stands along Y, so its Y handles sit on
// the tips of the caps and the X and Z ones on its side.
float GetHandleDistance(const FResolvedCollider& Resolved, int AxisIndex, EColliderHandleKind& OutKind)
{
	switch (Resolved.Shape)
	{
	case EColliderShape::Box:
		OutKind = EColliderHandleKind::Extent;
		return Resolved.HalfExtents[AxisIndex];
	case EColliderShape::Capsule:
		if (AxisIndex == 1)
		{
			OutKind = EColliderHandleKind::Extent;
			return Resolved.Radius + Resolved.HalfSegment;
		}
		OutKind = EColliderHandleKind::Radius;
		return Resolved.Radius;
	default:
		OutKind = EColliderHandleKind::Radius;
		return Resolved.Radius;
	}
}
} // namespace

std::vector<FColliderHandle> BuildColliderHandles(const FTransformComponent& Transform,
                                                  const FColliderComponent& Collider)
{
	std::vector<FColliderHandle> Handles;
	const FResolvedCollider Resolved = ResolveCollider(Transform, Collider);
	if (!HasHandles(Resolved.Shape) || !IsPlaceable(Transform))
	{
		return Handles;
	}
	// One centre handle plus two on each of the three axes.
	Handles.reserve(7);
	FColliderHandle Center;
	Center.Position = Resolved.Center;
	Handles.push_back(Center);
	for (int AxisIndex = 0; AxisIndex < 3; ++AxisIndex)
	{
		for (const float Sign : {1.0f, -1.0f})
		{
			FColliderHandle Handle;
			// Odd ids point along the positive axis and even ones along the negative: 1 and 2 for
			// X, 3 and 4 for Y, 5 and 6 for Z. DragColliderHandle decodes the same numbering, so
			// the two must change together.
			Handle.Id = 2 * AxisIndex + (Sign > 0.0f ? 1 : 2);
			Handle.Axis = UnitAxes[static_cast<std::size_t>(AxisIndex)] * Sign;
			const float Distance = GetHandleDistance(Resolved, AxisIndex, Handle.Kind);
			Handle.Position = Resolved.Center + Handle.Axis * Distance;
			Handles.push_back(Handle);
		}
	}
	return Handles;
}

int PickColliderHandle(const std::vector<FColliderHandle>& Handles, const FViewBasis& Basis, const glm::vec2& Mouse,
                       float Radius)
{
	// Starting at Radius rejects handles farther from the mouse than that. The eye distance adds
	// very little: a handle 100 units away gains 0.05 pixels.
	float BestScore = Radius;
	int Result = -1;
	for (const FColliderHandle& Handle : Handles)
	{
		glm::vec2 Projected;
		if (!ProjectToViewport(Basis, Handle.Position, Projected))
		{
			continue;
		}
		const float Score =
		    glm::length(Projected - Mouse) + EyeDistanceWeight * glm::length(Handle.Position - Basis.Eye);
		if (Score <= BestScore)
		{
			Result = Handle.Id;
			BestScore = Score;
		}
	}
	return Result;
}

// Finds where along the line Point + T * Axis the ray's line passes closest. T is in multiples of
// Axis, so a unit axis makes it a world distance, and the difference of two results is how far the
// mouse has pulled.
bool ClosestPointOnAxis(const FRay& Ray, const glm::vec3& Point, const glm::vec3& Axis, float& OutT)
{
	const glm::vec3& Direction = Ray.Direction;
	const glm::vec3 ToPoint = Point - Ray.Origin;
	const float DD = glm::dot(Direction, Direction);
	const float DA = glm::dot(Direction, Axis);
	const float AA = glm::dot(Axis, Axis);
	const float Denominator = AA * DD - DA * DA;
	// Zero when ray and axis are parallel, where no single closest point exists. The negated
	// comparison also catches NaN.
	if (!(std::abs(Denominator) > 0.000001f))
	{
		return false;
	}
	OutT = (glm::dot(Direction, ToPoint) * DA - glm::dot(Axis, ToPoint) * DD) / Denominator;
	return std::isfinite(OutT);
}

FColliderComponent MoveColliderCenter(const FTransformComponent& Transform, const FColliderComponent& Collider,
                                      const glm::vec3& WorldDelta)
{
	FColliderComponent Result = Collider;
	if (!IsFinite(WorldDelta) || !IsPlaceable(Transform))
	{
		return Result;
	}
	Result.Offset += OffsetChange(Transform, WorldDelta);
	return Result;
}

// Amount is the world distance pulled along the handle's outward axis, counted from the given
// collider. Spheres and capsule sides resize around a fixed centre, while box faces and capsule
// tips move only the end being pulled.
FColliderComponent DragColliderHandle(const FTransformComponent& Transform, const FColliderComponent& Collider, int Id,
                                      float Amount)
{
	FColliderComponent Result = Collider;
	const FResolvedCollider Resolved = ResolveCollider(Transform, Collider);
	if (!HasHandles(Resolved.Shape) || Id < 1 || Id > 6 || !std::isfinite(Amount) || !IsPlaceable(Transform))
	{
		return Result;
	}
	// Id 4 gives sign -1 and axis (4 - 1) / 2 = 1, the negative Y handle.
	const float Sign = Id % 2 == 1 ? 1.0f : -1.0f;
	const int AxisIndex = (Id - 1) / 2;
	const glm::vec3 Scale = GetEffectiveScale(Transform.Scale);
	const float LargestScale = std::max({Scale.x, Scale.y, Scale.z});

	float Shift = 0.0f;
	switch (Resolved.Shape)
	{
	case EColliderShape::Sphere:
		Result.Radius = std::max(MinWorldSize, Resolved.Radius + Amount) / LargestScale;
		return Result;
	case EColliderShape::Capsule:
		if (AxisIndex != 1)
		{
			// Height grows along with the radius but is not reduced again: at scale 1, radius 0.5
			// pulled by 0.7 becomes 1.2, and a height of 2 is raised to 2.4.
			const float Radius = Resolved.Radius + Amount;
			Result.Radius = std::max(MinWorldSize, Radius) / std::max(Scale.x, Scale.z);
			// Never shorter than its diameter.
			const float Diameter = Radius < MinWorldSize ? 2.0f * MinWorldSize : 2.0f * Radius;
			Result.Height = std::max(Collider.Height, Diameter / Scale.y);
			return Result;
		}
		else
		{
			const float Tip = Resolved.HalfSegment + Resolved.Radius;
			// Half the pull goes into the half height and half into the centre. With segment half
			// 0.5, radius 0.5 and a pull of 1, the tip goes from 1 to 1.5 and the centre moves
			// 0.5, so the far end stays at -1. The lower limit is the radius, where the straight
			// part is gone.
			const float NewTip = std::max(Resolved.Radius, Tip + Amount * 0.5f);
			Result.Height = 2.0f * NewTip / Scale.y;
			Shift = NewTip - Tip;
		}
		break;
	default:
	{
		const float Half = Resolved.HalfExtents[AxisIndex];
		const float NewHalf = Half + Amount * 0.5f;
		const float FullSize = NewHalf < MinHalfExtent ? MinWorldSize : 2.0f * NewHalf;
		const float AbsoluteScale = std::abs(Transform.Scale[AxisIndex]);
		Result.Size[AxisIndex] = AbsoluteScale > ScaleEpsilon ? FullSize / AbsoluteScale : FullSize;
		// Uses the limited half size so the far face holds even when the pull passes it. Half 0.5
		// pulled by -2 gives -0.5, limited to 0.0025, a shift of -0.4975, and the far face is
		// still at -0.5.
		Shift = std::max(NewHalf, MinHalfExtent) - Half;
		break;
	}
	}
	// Moving the centre by half the pull keeps the far face or cap where it was.
	Result.Offset += OffsetChange(Transform, Sign * Shift * UnitAxes[static_cast<std::size_t>(AxisIndex)]);
	return Result;
}

FColliderComponent FitCollider(const FTransformComponent& Transform, const FColliderComponent& Collider,
                               EColliderShape Shape, const glm::vec3& BoundsMin, const glm::vec3& BoundsMax)
{
	if (!IsFinite(BoundsMin) || !IsFinite(BoundsMax) || !HasHandles(Shape) || !IsPlaceable(Transform))
	{
		return Collider;
	}
	const glm::quat Rotation = NormalizeRotationOrIdentity(Transform.Rotation);
	glm::vec3 WorldMin(0.0f);
	glm::vec3 WorldMax(0.0f);
	// Each bit of Corner picks the minimum or maximum on one axis. The rotated corners are
	// enclosed in a box along the world axes, so a turned model gets a larger box than its own
	// bounds.
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		const glm::vec3 Local((Corner & 1) != 0 ? BoundsMax.x : BoundsMin.x,
		                      (Corner & 2) != 0 ? BoundsMax.y : BoundsMin.y,
		                      (Corner & 4) != 0 ? BoundsMax.z : BoundsMin.z);
		const glm::vec3 World = Transform.Position + Rotation * (Local * Transform.Scale);
		WorldMin = Corner == 0 ? World : glm::min(WorldMin, World);
		WorldMax = Corner == 0 ? World : glm::max(WorldMax, World);
	}
	const glm::vec3 Middle = (WorldMin + WorldMax) * 0.5f;
	// A flat model still gets a thickness the handles can work with.
	const glm::vec3 Half = glm::max((WorldMax - WorldMin) * 0.5f, glm::vec3(MinHalfExtent));
	const glm::vec3 Scale = GetEffectiveScale(Transform.Scale);

	FColliderComponent Result = Collider;
	Result.Shape = GetColliderShapeName(Shape);
	Result.Offset = OffsetChange(Transform, Middle - Transform.Position);
	switch (Shape)
	{
	case EColliderShape::Box:
		Result.Size = 2.0f * Half / Scale;
		break;
	case EColliderShape::Sphere:
		Result.Radius = std::max({Half.x, Half.y, Half.z}) / std::max({Scale.x, Scale.y, Scale.z});
		break;
	default:
	{
		// The wider horizontal half sets the radius, and the height is at least the diameter:
		// halves of 0.3, 1 and 0.5 give radius 0.5 and height 2 at scale 1.
		const float Radius = std::max(Half.x, Half.z);
		Result.Height = std::max(2.0f * Radius, 2.0f * Half.y) / Scale.y;
		Result.Radius = Radius / std::max(Scale.x, Scale.z);
		break;
	}
	}
	return Result;
}
