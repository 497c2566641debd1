/*
 * Draws the gizmo from the same shapes FGizmo::HitTest measures against, so for equal handle
 * lengths the picture and the clickable area agree. Rings become polylines; the other modes get a
 * line ending in a triangle for moving or a square for scaling. Projected points are relative to
 * the viewport, and Origin is added just before each goes to the draw list. The centre dot comes
 * last and covers the inner ends of the lines.
 */
#include "KorvoEditorUi/Viewport/GizmoDrawing.h"

#include <array>
#include <cmath>

namespace
{
ImVec2 ToScreen(const glm::vec2& Point, const ImVec2& Origin)
{
	return ImVec2(Origin.x + Point.x, Origin.y + Point.y);
}

// Consecutive projected points form a run; a point behind the eye ends it, so a ring that
// crosses the eye plane shows as separate arcs and never as a chord across the hidden part.
void DrawRing(ImDrawList* List, const FViewBasis& Basis, const ImVec2& Origin, const FGizmoHandleShape& Shape,
              ImU32 Color, float Thickness)
{
	// Room for a whole ring: each shape point adds at most one entry, so the run cannot overflow.
	std::array<ImVec2, GizmoRingSegments + 1> Run{};
	int RunLength = 0;
	const auto Flush = [&]()
	{
		if (RunLength >= 2)
		{
			List->AddPolyline(Run.data(), RunLength, Color, 0, Thickness);
		}
		RunLength = 0;
	};
	for (int Index = 0; Index < Shape.PointCount; ++Index)
	{
		glm::vec2 Projected(0.0f);
		if (!ProjectToViewport(Basis, Shape.Points[static_cast<std::size_t>(Index)], Projected))
		{
			Flush();
			continue;
		}
		Run[static_cast<std::size_t>(RunLength++)] = ToScreen(Projected, Origin);
	}
	Flush();
}
} // namespace

void DrawGizmoHandles(ImDrawList* List, const FGizmo& Gizmo, const FViewBasis& Basis, const ImVec2& Origin,
                      const FGizmoTransform& Transform, int HighlightAxis, float HandlePixels)
{
	glm::vec2 Centre(0.0f);
	// A centre that does not project hides the whole gizmo, rings included.
	if (List == nullptr || !ProjectToViewport(Basis, Transform.Position, Centre))
	{
		return;
	}
	const float Length = FGizmo::GetHandleLength(Basis, Transform.Position, HandlePixels);
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		const bool bHighlighted = Axis == HighlightAxis;
		const ImU32 Color = bHighlighted ? GizmoHighlightColor : GizmoAxisColors[Axis];
		const float Thickness = bHighlighted ? 4.0f : 2.5f;
		const FGizmoHandleShape Shape =
		    BuildGizmoHandleShape(Gizmo.Mode, Transform.Position, Gizmo.GetAxisDirection(Transform, Axis), Length);
		if (Shape.bRing)
		{
			DrawRing(List, Basis, Origin, Shape, Color, Thickness);
			continue;
		}
		glm::vec2 End(0.0f);
		if (Shape.PointCount < 2 || !ProjectToViewport(Basis, Shape.Points[1], End))
		{
			continue;
		}
		List->AddLine(ToScreen(Centre, Origin), ToScreen(End, Origin), Color, Thickness);
		const glm::vec2 Along = End - Centre;
		const float ScreenLength = glm::length(Along);
		// A handle pointing almost straight at the eye shrinks to under a pixel and gives no
		// direction for its tip, so only the line is drawn. NaN ends here as well.
		if (!(ScreenLength >= 1.0f))
		{
			continue;
		}
		const glm::vec2 Unit = Along / ScreenLength;
		// Unit turned by a quarter. The triangle's base is 12 pixels wide at the handle's end and
		// its point reaches 14 pixels further.
		const glm::vec2 Across(-Unit.y, Unit.x);
		if (Gizmo.Mode == EGizmoMode::Move)
		{
			List->AddTriangleFilled(ToScreen(End + Unit * 14.0f, Origin), ToScreen(End + Across * 6.0f, Origin),
			                        ToScreen(End - Across * 6.0f, Origin), Color);
		}
		else
		{
			const float Half = bHighlighted ? 6.5f : 5.5f;
			List->AddRectFilled(ToScreen(End - glm::vec2(Half), Origin), ToScreen(End + glm::vec2(Half), Origin), Color,
			                    2.0f);
		}
	}
	const ImVec2 Dot = ToScreen(Centre, Origin);
	List->AddCircleFilled(Dot, 4.5f, IM_COL32(255, 255, 255, 235));
	List->AddCircle(Dot, 4.5f, IM_COL32(0, 0, 0, 120), 0, 1.0f);
}
