/*
 * Applies one gizmo drag to a whole selection. Begin captures the starting transforms, Update
 * recomputes each item from them and from the primary's current transform, and End turns the
 * result into one group of edits. Because Update works from the start and not from the last frame,
 * rounding does not build up during a long drag.
 */
#include "KorvoEditorUi/Viewport/SelectionTransformDrag.h"

#include "KorvoEditorUi/Session/EditorSession.h"

#include <cmath>
#include <utility>

namespace
{
void WriteUnrecorded(FEditorSession& Session, FEntity Entity, const FGizmoTransform& Transform)
{
	(void)Session.Commands.SetField(Entity, "Transform", "Position", FFieldValue(Transform.Position));
	(void)Session.Commands.SetField(Entity, "Transform", "Rotation", FFieldValue(Transform.Rotation));
	(void)Session.Commands.SetField(Entity, "Transform", "Scale", FFieldValue(Transform.Scale));
}

// Exact comparison on purpose: any change, however small, is an edit, and a NaN always is.
bool Differs(const glm::vec3& A, const glm::vec3& B)
{
	return !(A.x == B.x && A.y == B.y && A.z == B.z);
}

bool Differs(const glm::quat& A, const glm::quat& B)
{
	return !(A.x == B.x && A.y == B.y && A.z == B.z && A.w == B.w);
}

glm::quat InverseOf(const glm::quat& Rotation)
{
	const float LengthSquared = glm::dot(Rotation, Rotation);
	if (!(LengthSquared > 0.0f) || !std::isfinite(LengthSquared))
	{
		return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
	}
	// Dividing by the squared length gives the true inverse even when the quaternion is not of
	// unit length.
	return glm::conjugate(Rotation) / LengthSquared;
}

glm::vec3 RotateVector(const glm::quat& Q, const glm::vec3& V)
{
	const glm::vec3 Axis(Q.x, Q.y, Q.z);
	// Expects a unit quaternion. A quarter turn about Y (w and y both 0.7071) takes (1, 0, 0) to
	// (0, 0, -1).
	return V + 2.0f * (Q.w * glm::cross(Axis, V) + glm::cross(Axis, glm::cross(Axis, V)));
}

glm::quat NormalizeOrIdentity(const glm::quat& Q)
{
	const float Length = glm::length(Q);
	if (!(Length > 0.0f) || !std::isfinite(Length))
	{
		return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
	}
	return Q / Length;
}
} // namespace

bool FSelectionTransformDrag::Begin(FEditorSession& Session, std::span<const FEntity> Selection, FEntity Primary)
{
	Items.clear();
	// Items is already cleared here, so a failed Begin leaves Update with nothing to move.
	if (!Session.GetTransform(Primary, PrimaryStart))
	{
		return false;
	}
	for (const FEntity Entity : Selection)
	{
		FItem Item;
		Item.Entity = Entity;
		if (Session.GetTransform(Entity, Item.Start))
		{
			Items.push_back(Item);
		}
	}
	return !Items.empty();
}

void FSelectionTransformDrag::Update(FEditorSession& Session, EGizmoMode Mode, const FGizmoTransform& PrimaryNow)
{
	if (Items.empty())
	{
		return;
	}
	const glm::vec3 Pivot = PrimaryStart.Position;
	// Multiplying on the left makes this a turn about the parent-frame axes, which can be applied
	// to the other items whatever their own rotation.
	const glm::quat Turn = PrimaryNow.Rotation * InverseOf(PrimaryStart.Rotation);
	glm::vec3 Factor(1.0f);
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		// An axis that started at almost zero scale has no usable ratio and keeps a factor of 1.
		if (std::abs(PrimaryStart.Scale[Axis]) > 1e-6f)
		{
			Factor[Axis] = PrimaryNow.Scale[Axis] / PrimaryStart.Scale[Axis];
		}
	}
	for (const FItem& Item : Items)
	{
		// Starting from the captured transform means the fields this mode does not change are
		// written back at their original values.
		FGizmoTransform Next = Item.Start;
		switch (Mode)
		{
		case EGizmoMode::Move:
			Next.Position = Item.Start.Position + (PrimaryNow.Position - Pivot);
			break;
		case EGizmoMode::Rotate:
			Next.Position = Pivot + RotateVector(Turn, Item.Start.Position - Pivot);
			Next.Rotation = NormalizeOrIdentity(Turn * Item.Start.Rotation);
			break;
		case EGizmoMode::Scale:
			// With a factor of 1.5, an item 4 units from the pivot along that axis ends 6 units
			// away. The primary has no offset, so it stays in place.
			Next.Position = Pivot + (Item.Start.Position - Pivot) * Factor;
			Next.Scale = Item.Start.Scale * Factor;
			break;
		}
		WriteUnrecorded(Session, Item.Entity, Next);
	}
}

void FSelectionTransformDrag::End(FEditorSession& Session)
{
	// Emptying Items first ends the drag, so a second End or a late Update finds nothing to apply.
	const std::vector<FItem> Ended = std::exchange(Items, {});
	if (Ended.empty())
	{
		FEditGroupScope Empty(Session);
		return;
	}
	std::vector<FGizmoTransform> Finals;
	Finals.reserve(Ended.size());
	for (const FItem& Item : Ended)
	{
		FGizmoTransform Final = Item.Start;
		(void)Session.GetTransform(Item.Entity, Final);
		Finals.push_back(Final);
		// Every item goes back to its start before the group opens, so the edits below go from the
		// original value to the final one instead of from the last dragged value.
		WriteUnrecorded(Session, Item.Entity, Item.Start);
	}
	FEditGroupScope Group(Session);
	for (std::size_t Index = 0; Index < Ended.size(); ++Index)
	{
		const FItem& Item = Ended[Index];
		const FGizmoTransform& Final = Finals[Index];
		if (Differs(Final.Position, Item.Start.Position))
		{
			(void)Session.SetField(Item.Entity, "Transform", "Position", FFieldValue(Final.Position), false);
		}
		if (Differs(Final.Rotation, Item.Start.Rotation))
		{
			(void)Session.SetField(Item.Entity, "Transform", "Rotation", FFieldValue(Final.Rotation), false);
		}
		if (Differs(Final.Scale, Item.Start.Scale))
		{
			(void)Session.SetField(Item.Entity, "Transform", "Scale", FFieldValue(Final.Scale), false);
		}
	}
}
