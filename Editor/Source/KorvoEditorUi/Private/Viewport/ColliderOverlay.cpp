/*
 * Draws collider outlines in the viewport and lets the user drag handles on the selected one.
 * Update either looks for a hovered handle or advances the drag in progress; Draw then highlights
 * the handle Update left in HoveredHandle, so Update should come first in a frame. A drag keeps
 * copies of the collider and transform from its start, derives each new shape from those, and
 * writes the differences through the session inside one history group that EndDrag closes. Mesh
 * colliders have no handles and are drawn from wireframes cached per model asset.
 */
#include "KorvoEditorUi/Viewport/ColliderOverlay.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/GizmoTransform.h"
#include "KorvoEditorUi/Viewport/ColliderHandles.h"
#include "KorvoPhysics/CollisionLibrary.h"
#include "KorvoPhysics/CompiledCollision.h"

#include <array>
#include <cmath>

namespace
{
constexpr float PickRadius = 10.0f;
constexpr float Pi = 3.14159265f;

constexpr ImU32 SelectedSolid = IM_COL32(80, 230, 120, 255);
constexpr ImU32 SelectedTrigger = IM_COL32(255, 170, 50, 255);
constexpr ImU32 OtherSolid = IM_COL32(80, 230, 120, 90);
constexpr ImU32 OtherTrigger = IM_COL32(255, 170, 50, 90);
constexpr ImU32 HandleFill = IM_COL32(255, 255, 255, 235);
constexpr ImU32 HandleHot = IM_COL32(255, 220, 60, 255);
constexpr ImU32 HandleOutline = IM_COL32(20, 20, 20, 255);

struct FEditedCollider
{
	FEntity Entity;
	const FTransformComponent* Transform = nullptr;
	const FColliderComponent* Collider = nullptr;
};

// Either pointer may be null, when nothing is selected or the entity lacks that component. They
// point into the registry, so copy what has to outlive an edit.
FEditedCollider FindEdited(const FEditorSession& Session)
{
	FEditedCollider Edited;
	Edited.Entity = Session.Selection.GetPrimary(Session.Registry);
	if (!Edited.Entity.IsNull())
	{
		Edited.Transform = Session.Registry.TryGet<FTransformComponent>(Edited.Entity);
		Edited.Collider = Session.Registry.TryGet<FColliderComponent>(Edited.Entity);
	}
	return Edited;
}

// The point where the ray meets the plane through Point facing Normal; false when edge-on or
// behind the ray.
bool HitCameraPlane(const FRay& Ray, const glm::vec3& Point, const glm::vec3& Normal, glm::vec3& OutHit)
{
	const float Facing = glm::dot(Ray.Direction, Normal);
	if (std::abs(Facing) < 0.00001f)
	{
		return false;
	}
	// Distance to the plane in multiples of the ray's direction; negative means the plane is
	// behind the origin.
	const float Along = glm::dot(Point - Ray.Origin, Normal) / Facing;
	if (Along < 0.0f || !std::isfinite(Along))
	{
		return false;
	}
	OutHit = Ray.Origin + Ray.Direction * Along;
	return true;
}

bool Differs(float A, float B)
{
	// Unlike a tolerance test this reports even the smallest change, and NaN counts as different
	// from everything.
	return !(A == B);
}

bool Differs(const glm::vec3& A, const glm::vec3& B)
{
	return Differs(A.x, B.x) || Differs(A.y, B.y) || Differs(A.z, B.z);
}

ImVec2 ToScreen(const glm::vec2& Point, const ImVec2& Origin)
{
	return ImVec2(Origin.x + Point.x, Origin.y + Point.y);
}

// Joins neighbouring points that both project into the viewport. A point that does not project
// leaves a gap, and the line resumes at the next pair that does.
void DrawPolyline(ImDrawList* List, const FViewBasis& Basis, const ImVec2& Origin, const std::vector<glm::vec3>& Points,
                  ImU32 Color, float Width)
{
	glm::vec2 Previous(0.0f);
	bool bPrevious = false;
	for (const glm::vec3& Point : Points)
	{
		glm::vec2 Current(0.0f);
		const bool bCurrent = ProjectToViewport(Basis, Point, Current);
		if (bCurrent && bPrevious)
		{
			List->AddLine(ToScreen(Previous, Origin), ToScreen(Current, Origin), Color, Width);
		}
		Previous = Current;
		bPrevious = bCurrent;
	}
}

// Starts at U and turns towards V, with Segments + 1 points so both ends are included. Segments
// must be above zero, as it divides the sweep.
std::vector<glm::vec3> MakeCurve(const glm::vec3& Centre, const glm::vec3& U, const glm::vec3& V, float Radius,
                                 int Segments, float Sweep)
{
	std::vector<glm::vec3> Points;
	Points.reserve(std::size_t(Segments) + 1);
	for (int Index = 0; Index <= Segments; ++Index)
	{
		const float Angle = float(Index) * Sweep / float(Segments);
		Points.push_back(Centre + (U * std::cos(Angle) + V * std::sin(Angle)) * Radius);
	}
	return Points;
}

std::vector<glm::vec3> MakeCircle(const glm::vec3& Centre, const glm::vec3& U, const glm::vec3& V, float Radius)
{
	return MakeCurve(Centre, U, V, Radius, 40, 2.0f * Pi);
}

// Half a circle from U over V to -U, which makes V the direction a cap bulges in.
std::vector<glm::vec3> MakeArc(const glm::vec3& Centre, const glm::vec3& U, const glm::vec3& V, float Radius)
{
	return MakeCurve(Centre, U, V, Radius, 20, Pi);
}

void DrawBoxEdges(ImDrawList* List, const FViewBasis& Basis, const ImVec2& Origin,
                  const std::array<glm::vec3, 8>& Corners, ImU32 Color, float Width)
{
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		for (int Bit : {1, 2, 4})
		{
			// Draws from the corner without the bit to the one with it, so each of the twelve
			// edges appears once. Corner 1 is joined to 3 and 5, while its edge to 0 was drawn
			// from corner 0.
			if ((Corner & Bit) == 0)
			{
				DrawPolyline(List, Basis, Origin, {Corners[std::size_t(Corner)], Corners[std::size_t(Corner | Bit)]},
				             Color, Width);
			}
		}
	}
}

void DrawShape(ImDrawList* List, const FViewBasis& Basis, const ImVec2& Origin, const FResolvedCollider& Shape,
               ImU32 Color, float Width)
{
	const glm::vec3 X(1, 0, 0);
	const glm::vec3 Y(0, 1, 0);
	const glm::vec3 Z(0, 0, 1);
	switch (Shape.Shape)
	{
	case EColliderShape::Sphere:
		DrawPolyline(List, Basis, Origin, MakeCircle(Shape.Center, X, Y, Shape.Radius), Color, Width);
		DrawPolyline(List, Basis, Origin, MakeCircle(Shape.Center, Y, Z, Shape.Radius), Color, Width);
		DrawPolyline(List, Basis, Origin, MakeCircle(Shape.Center, Z, X, Shape.Radius), Color, Width);
		break;
	case EColliderShape::Capsule:
	{
		const glm::vec3 Top = Shape.Center + Y * Shape.HalfSegment;
		const glm::vec3 Bottom = Shape.Center - Y * Shape.HalfSegment;
		// Each cap is a full ring where it meets the straight part plus two crossing half circles.
		// The lower ones use -Y so they bulge downwards.
		DrawPolyline(List, Basis, Origin, MakeCircle(Top, X, Z, Shape.Radius), Color, Width);
		DrawPolyline(List, Basis, Origin, MakeCircle(Bottom, X, Z, Shape.Radius), Color, Width);
		DrawPolyline(List, Basis, Origin, MakeArc(Top, X, Y, Shape.Radius), Color, Width);
		DrawPolyline(List, Basis, Origin, MakeArc(Top, Z, Y, Shape.Radius), Color, Width);
		DrawPolyline(List, Basis, Origin, MakeArc(Bottom, X, -Y, Shape.Radius), Color, Width);
		DrawPolyline(List, Basis, Origin, MakeArc(Bottom, Z, -Y, Shape.Radius), Color, Width);
		for (const glm::vec3& Side : {X, -X, Z, -Z})
		{
			DrawPolyline(List, Basis, Origin, {Top + Side * Shape.Radius, Bottom + Side * Shape.Radius}, Color, Width);
		}
		break;
	}
	case EColliderShape::Box:
	{
		std::array<glm::vec3, 8> Corners{};
		for (int Corner = 0; Corner < 8; ++Corner)
		{
			// The same bit numbering DrawBoxEdges relies on: corners that differ in one bit share
			// an edge.
			const glm::vec3 Sign((Corner & 1) ? 1.0f : -1.0f, (Corner & 2) ? 1.0f : -1.0f, (Corner & 4) ? 1.0f : -1.0f);
			Corners[std::size_t(Corner)] = Shape.Center + Sign * Shape.HalfExtents;
		}
		DrawBoxEdges(List, Basis, Origin, Corners, Color, Width);
		break;
	}
	default:
		break;
	}
}

void DrawCollider(FColliderOverlay& Overlay, ImDrawList* List, const FEditorSession& Session, const FViewBasis& Basis,
                  const ImVec2& Origin, FEntity Entity, const FTransformComponent& Transform,
                  const FColliderComponent& Collider, ImU32 Color, float Width)
{
	DrawShape(List, Basis, Origin, ResolveCollider(Transform, Collider), Color, Width);
	// DrawShape has no outline for meshes, so their lines come from the model's compiled collision
	// instead.
	if (ParseColliderShape(Collider.Shape) == EColliderShape::Mesh)
	{
		Overlay.DrawMeshShapes(List, Session, Basis, Origin, Entity, Color, Width);
	}
}
} // namespace

FColliderPointer ReadColliderPointer(const ImVec2& ImageMin)
{
	FColliderPointer Pointer;
	const ImVec2 Mouse = ImGui::GetMousePos();
	// Measured from the image's top left corner, the space ProjectToViewport and MakeViewRay use.
	// ToScreen adds the corner back for drawing.
	Pointer.Mouse = glm::vec2(Mouse.x - ImageMin.x, Mouse.y - ImageMin.y);
	// Without key-repeat style clicks, holding the button cannot start a second drag.
	Pointer.bClicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left, false);
	Pointer.bDown = ImGui::IsMouseDown(ImGuiMouseButton_Left);
	return Pointer;
}

// Returns true while a handle is hovered or dragged, which tells the caller that the overlay is
// using the mouse. Call it every frame during a drag, since this is also where the release is
// noticed and the history group closed.
bool FColliderOverlay::Update(FEditorSession& Session, const FViewBasis& Basis, const FColliderPointer& Pointer,
                              bool bMouseAllowed, bool bEditing)
{
	// Cleared first so that each early return below leaves no handle highlighted.
	HoveredHandle = -1;
	const FEditedCollider Edited = FindEdited(Session);
	const bool bHasShape = Edited.Transform != nullptr && Edited.Collider != nullptr;
	if (ActiveHandle == -1)
	{
		if (!bMouseAllowed || !bEditing || !bHasShape || !Basis.bValid || Session.bPlaying)
		{
			return false;
		}
		const std::vector<FColliderHandle> Handles = BuildColliderHandles(*Edited.Transform, *Edited.Collider);
		HoveredHandle = PickColliderHandle(Handles, Basis, Pointer.Mouse, PickRadius);
		if (HoveredHandle == -1)
		{
			return false;
		}
		if (!Pointer.bClicked)
		{
			return true;
		}
		const FColliderHandle* Handle = nullptr;
		for (const FColliderHandle& Candidate : Handles)
		{
			Handle = Candidate.Id == HoveredHandle ? &Candidate : Handle;
		}
		if (Handle == nullptr)
		{
			return true;
		}
		const FRay Ray = MakeViewRay(Basis, Pointer.Mouse);
		// The centre moves freely in a plane facing the camera, while the other handles slide
		// along their own axis. Both record where the mouse took hold, so the shape does not jump
		// when it grabs a handle off centre.
		if (Handle->Kind == EColliderHandleKind::Center)
		{
			if (!HitCameraPlane(Ray, Handle->Position, Basis.Forward, StartPlanePoint))
			{
				return true;
			}
		}
		else if (!ClosestPointOnAxis(Ray, Handle->Position, Handle->Axis, StartAxisParameter))
		{
			return true;
		}
		// Nothing is recorded until the ray test has succeeded, so a failed start leaves neither
		// an active handle nor an open history group.
		ActiveHandle = Handle->Id;
		DragEntity = Edited.Entity;
		StartCollider = *Edited.Collider;
		// StartCollider stays fixed for the whole drag; CurrentCollider follows what was last
		// written.
		CurrentCollider = StartCollider;
		StartTransform = *Edited.Transform;
		StartHandlePosition = Handle->Position;
		StartHandleAxis = Handle->Axis;
		Session.History.BeginGroup();
		return true;
	}
	// A drag already under way does not depend on bMouseAllowed, so it survives the mouse leaving
	// the viewport. It ends when the button is up, the selection changes, play begins or the
	// collider disappears.
	const bool bContinues =
	    bHasShape && bEditing && Edited.Entity == DragEntity && Basis.bValid && !Session.bPlaying && Pointer.bDown;
	if (!bContinues)
	{
		EndDrag(Session);
		return false;
	}
	const FRay Ray = MakeViewRay(Basis, Pointer.Mouse);
	// If the ray misses this frame, Next equals the current shape and nothing is written.
	FColliderComponent Next = CurrentCollider;
	if (ActiveHandle == 0)
	{
		glm::vec3 Hit(0.0f);
		if (HitCameraPlane(Ray, StartPlanePoint, Basis.Forward, Hit))
		{
			// Measured from the start of the drag and not from the last frame, so rounding does
			// not build up. A size held at its minimum grows again only once the mouse comes back
			// past the point where it stopped.
			Next = MoveColliderCenter(StartTransform, StartCollider, Hit - StartPlanePoint);
		}
	}
	else
	{
		float Along = 0.0f;
		if (ClosestPointOnAxis(Ray, StartHandlePosition, StartHandleAxis, Along))
		{
			Next = DragColliderHandle(StartTransform, StartCollider, ActiveHandle, Along - StartAxisParameter);
		}
	}
	// Compared with the last written shape, so only fields changed since the previous frame are
	// set.
	WriteCollider(Session, DragEntity, CurrentCollider, Next);
	CurrentCollider = Next;
	HoveredHandle = ActiveHandle;
	return true;
}

void FColliderOverlay::EndDrag(FEditorSession& Session)
{
	// Keeps BeginGroup and EndGroup paired when this is called with no drag in progress.
	if (ActiveHandle != -1)
	{
		Session.History.EndGroup();
	}
	ActiveHandle = -1;
	DragEntity = FEntity{};
}

void FColliderOverlay::Draw(ImDrawList* List, const FEditorSession& Session, const FViewBasis& Basis,
                            const ImVec2& Origin, bool bShowAll, bool bEditing)
{
	if (List == nullptr || !Basis.bValid)
	{
		return;
	}
	const FEditedCollider Edited = FindEdited(Session);
	if (Edited.Entity.IsNull() && !bShowAll)
	{
		return;
	}
	if (bShowAll)
	{
		// Each is called on a non-const registry here, but the callback takes the components as
		// const and only draws.
		FRegistry& Registry = const_cast<FRegistry&>(Session.Registry);
		Registry.Each<FTransformComponent, FColliderComponent>(
		    [&](FEntity Entity, const FTransformComponent& Transform, const FColliderComponent& Collider)
		    {
			    if (Entity != Edited.Entity)
			    {
				    DrawCollider(*this, List, Session, Basis, Origin, Entity, Transform, Collider,
				                 Collider.bTrigger ? OtherTrigger : OtherSolid, 1.0f);
			    }
		    });
	}
	if (Edited.Transform == nullptr || Edited.Collider == nullptr || !(bShowAll || bEditing))
	{
		return;
	}
	// Drawn after the others, so the selected collider lies on top, with a thicker line and full
	// opacity.
	DrawCollider(*this, List, Session, Basis, Origin, Edited.Entity, *Edited.Transform, *Edited.Collider,
	             Edited.Collider->bTrigger ? SelectedTrigger : SelectedSolid, 2.0f);
	// The same conditions under which Update refuses to start a drag, so no handle is shown that
	// could not be grabbed.
	if (!bEditing || Session.bPlaying)
	{
		return;
	}
	for (const FColliderHandle& Handle : BuildColliderHandles(*Edited.Transform, *Edited.Collider))
	{
		glm::vec2 Point(0.0f);
		if (!ProjectToViewport(Basis, Handle.Position, Point))
		{
			continue;
		}
		const bool bHot = Handle.Id == HoveredHandle;
		const float Size = bHot ? 6.5f : 5.0f;
		const ImVec2 Centre = ToScreen(Point, Origin);
		const ImU32 Fill = bHot ? HandleHot : HandleFill;
		// Circles move the shape and squares resize it.
		if (Handle.Kind == EColliderHandleKind::Center)
		{
			List->AddCircleFilled(Centre, Size, Fill);
			List->AddCircle(Centre, Size, HandleOutline, 0, 1.5f);
		}
		else
		{
			const ImVec2 Min(Centre.x - Size, Centre.y - Size);
			const ImVec2 Max(Centre.x + Size, Centre.y + Size);
			List->AddRectFilled(Min, Max, Fill);
			List->AddRect(Min, Max, HandleOutline, 0.0f, 0, 1.5f);
		}
	}
}

void FColliderOverlay::DrawMeshShapes(ImDrawList* List, const FEditorSession& Session, const FViewBasis& Basis,
                                      const ImVec2& Origin, FEntity Entity, ImU32 Color, float Width)
{
	const FModelComponent* Model = Session.Registry.TryGet<FModelComponent>(Entity);
	FGizmoTransform Transform;
	if (Model == nullptr || !Session.CollisionLibrary || !Session.GetTransform(Entity, Transform))
	{
		return;
	}
	std::shared_ptr<const FCompiledCollision> Set = Session.CollisionLibrary->Find(Model->Asset);
	if (!Set)
	{
		return;
	}
	// One outline per model asset, shared by all entities that use the model; only the world
	// matrix below differs between them.
	auto Found = MeshOutlines.find(Model->Asset);
	if (Found == MeshOutlines.end())
	{
		Found = MeshOutlines.emplace(Model->Asset, FMeshOutline{}).first;
	}
	FMeshOutline& Outline = Found->second;
	// Rebuilt only when the library returns another set. The cached pointer keeps the old set
	// alive, so a new one cannot appear at the same address and pass for it.
	if (Outline.Set != Set)
	{
		// Must come before the move on the next step, which empties Set.
		Outline.Wireframe.Update(Set->Set);
		Outline.Set = std::move(Set);
	}
	const glm::mat4 World = ComposeTransform(Transform);
	for (const FWireSegment& Segment : Outline.Wireframe.Segments)
	{
		glm::vec2 Start(0.0f);
		glm::vec2 End(0.0f);
		if (ProjectToViewport(Basis, glm::vec3(World * glm::vec4(Segment.Start, 1.0f)), Start) &&
		    ProjectToViewport(Basis, glm::vec3(World * glm::vec4(Segment.End, 1.0f)), End))
		{
			List->AddLine(ToScreen(Start, Origin), ToScreen(End, Origin), Color, Width);
		}
	}
}

// Sets only the fields that differ, so an unchanged shape leaves no edits in the history. Old has
// to be a copy and not the live component, because the later comparisons run after earlier fields
// have been written. The trigger flag is left alone.
void WriteCollider(FEditorSession& Session, FEntity Entity, const FColliderComponent& Old,
                   const FColliderComponent& New)
{
	if (Old.Shape != New.Shape)
	{
		(void)Session.SetField(Entity, "Collider", "Shape", FFieldValue(New.Shape), false);
	}
	if (Differs(Old.Size, New.Size))
	{
		(void)Session.SetField(Entity, "Collider", "Size", FFieldValue(New.Size), false);
	}
	if (Differs(Old.Radius, New.Radius))
	{
		(void)Session.SetField(Entity, "Collider", "Radius", FFieldValue(New.Radius), false);
	}
	if (Differs(Old.Height, New.Height))
	{
		(void)Session.SetField(Entity, "Collider", "Height", FFieldValue(New.Height), false);
	}
	if (Differs(Old.Offset, New.Offset))
	{
		(void)Session.SetField(Entity, "Collider", "Offset", FFieldValue(New.Offset), false);
	}
}

void SetColliderShape(FEditorSession& Session, FEntity Entity, EColliderShape Shape, bool bFit,
                      const glm::vec3& BoundsMin, const glm::vec3& BoundsMax)
{
	if (Entity.IsNull() || Shape == EColliderShape::None)
	{
		return;
	}
	// Adding the component and setting its fields belong to one group, so choosing a shape is a
	// single edit.
	FEditGroupScope Group(Session);
	if (!Session.Registry.IsAlive(Entity) || !Session.Registry.Has<FColliderComponent>(Entity))
	{
		if (!Session.AddComponent(Entity, "Collider"))
		{
			return;
		}
	}
	// Looked up again because the component may only just have been added.
	const FColliderComponent* Stored = Session.Registry.TryGet<FColliderComponent>(Entity);
	if (Stored == nullptr)
	{
		return;
	}
	// Copied because the writes below change the stored component while WriteCollider is still
	// comparing.
	const FColliderComponent Current = *Stored;
	FColliderComponent Next = Current;
	if (Shape != EColliderShape::Mesh && bFit)
	{
		const FTransformComponent* Transform = Session.Registry.TryGet<FTransformComponent>(Entity);
		// An entity without a transform is fitted with a default one. FitCollider returns the
		// collider unchanged for bounds or a transform that are not finite, and then the shape
		// name does not change either.
		Next = FitCollider(Transform != nullptr ? *Transform : FTransformComponent{}, Current, Shape, BoundsMin,
		                   BoundsMax);
	}
	else
	{
		Next.Shape = GetColliderShapeName(Shape);
	}
	WriteCollider(Session, Entity, Current, Next);
}
