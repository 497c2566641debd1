#pragma once

// The three-axis transform gizmo: which axis lies under the mouse and what a drag along it makes of
// the edited transform. Pure mathematics and state; it touches no scene, draws nothing and records
// no undo. Each owner keeps one FGizmo per view, calls HitTest while idle, then BeginDrag,
// UpdateDrag every frame the button is held (applying the result itself) and EndDrag on release.
// Every failure is a false result or -1 and leaves the outputs untouched; non-finite input is
// refused before any arithmetic. Main thread; allocation-free.

#include "KorvoEditorUi/Session/GizmoTransform.h"
#include "KorvoEditorUi/Viewport/ViewBasis.h"

#include <array>
#include <cstdint>

inline constexpr int GizmoRingSegments = 64;
inline constexpr float GizmoHandlePixels = 96.0f;

// The world points of one axis handle, the same for hit testing and drawing: a ring of
// GizmoRingSegments segments whose last point repeats the first (Rotate), or the segment from the
// centre to the handle's end (Move, Scale).
struct FGizmoHandleShape
{
	bool bRing = false;
	int PointCount = 0;
	std::array<glm::vec3, GizmoRingSegments + 1> Points{};
};

// Direction should be unit length; Length is the handle length in world units.
FGizmoHandleShape BuildGizmoHandleShape(EGizmoMode Mode, const glm::vec3& Center, const glm::vec3& Direction,
                                        float Length);

struct FGizmo
{
	// Settings, changed by the owner at any time.
	EGizmoMode Mode = EGizmoMode::Move;
	bool bLocal = false;
	bool bSnapMove = false;
	bool bSnapRotate = false;
	bool bSnapScale = false;
	float MoveStep = 0.5f;    // world units
	float RotateStep = 15.0f; // degrees
	float ScaleStep = 0.1f;   // scale factor

	// Drag state, written only by BeginDrag and EndDrag. A running drag keeps DragMode and DragAxis
	// even when Mode or bLocal change.
	std::int32_t ActiveAxis = -1; // 0 x, 1 y, 2 z; -1 no drag
	EGizmoMode DragMode = EGizmoMode::Move;
	FGizmoTransform StartTransform;
	glm::vec3 DragAxis = glm::vec3(1.0f, 0.0f, 0.0f);    // unit world direction
	float StartMeasure = 0.0f;                           // along DragAxis (Move, Scale)
	glm::vec3 StartVector = glm::vec3(1.0f, 0.0f, 0.0f); // centre to the grab point (Rotate)

	// The unit world direction of an axis: the transform's own axes in local space and always for
	// Scale, else the world axes; (0, 0, 0) for an axis outside 0..2.
	glm::vec3 GetAxisDirection(const FGizmoTransform& Transform, int Axis) const;

	// The world length that Pixels cover at Point, at least 0.0001, so handles keep their size on
	// screen; 1 for a point that does not project.
	static float GetHandleLength(const FViewBasis& Basis, const glm::vec3& Point, float Pixels);

	// The axis whose handle passes strictly within Radius pixels of Mouse (viewport pixels), the
	// nearest one, the lower axis on ties; -1 for none.
	int HitTest(const FViewBasis& Basis, const FGizmoTransform& Transform, float HandleLength, const glm::vec2& Mouse,
	            float Radius) const;

	// Ends any running drag, then starts one on Axis from Ray. False (no drag) for a bad axis,
	// non-finite input, a ray that cannot measure along the axis or in its plane, or a Scale grab
	// next to the centre.
	bool BeginDrag(int Axis, const FGizmoTransform& Transform, const FRay& Ray);
	// The transform for the current ray, always computed from the start; false leaves OutTransform
	// untouched and the drag alive.
	bool UpdateDrag(const FRay& Ray, FGizmoTransform& OutTransform) const;
	void EndDrag();
	glm::vec3 GetDragDirection() const { return DragAxis; }

	// The signed distance from the start position along DragAxis to the axis point nearest Ray;
	// false for a ray nearly parallel to the axis.
	bool MeasureAlongAxis(const FRay& Ray, float& OutDistance) const;
	// The vector from the start position to where Ray meets the plane through it normal to DragAxis;
	// false for a plane seen edge-on, behind the ray, or a hit on the centre.
	bool MeasureInPlane(const FRay& Ray, glm::vec3& OutVector) const;
};
