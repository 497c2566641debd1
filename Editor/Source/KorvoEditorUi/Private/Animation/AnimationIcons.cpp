/*
 * Draws the animation editor's icons as vector shapes and offers them as square buttons. Shapes
 * are given on a unit square with y pointing down, and Place scales them to screen points, so one
 * set of coordinates serves any button size. Draw picks the shapes for an icon and builds them
 * from the small line, rectangle, triangle, arc and bracket helpers. AnimationIconButton submits
 * an invisible ImGui item first and then paints background, icon and badge over its area. Nothing
 * is kept between calls.
 */
#include "KorvoEditorUi/Animation/AnimationIcons.h"

#include <algorithm>
#include <cmath>

namespace
{
// With origin (100, 50) and size 20, the point (0.5, 0.2) lands on (110, 54).
ImVec2 Place(ImVec2 Origin, float Size, ImVec2 Point)
{
	return ImVec2(Origin.x + Point.x * Size, Origin.y + Point.y * Size);
}

// Approximates the arc with straight chords. Angles are in radians and run counter-clockwise from
// the right, because the sine is subtracted on a y axis that points down: centre (0.5, 0.5),
// radius 0.3 and a quarter turn give (0.5, 0.2), the top. Fewer than one segment draws nothing.
void Arc(ImDrawList* DrawList, ImVec2 Origin, float Size, ImVec2 Centre, float Radius, float From, float To,
         int Segments, std::uint32_t Colour, float Thickness)
{
	auto PointAt = [&](float Angle)
	{
		return ImVec2(Centre.x + Radius * std::cos(Angle), Centre.y - Radius * std::sin(Angle));
	};
	ImVec2 Previous = PointAt(From);
	for (int Segment = 1; Segment <= Segments; ++Segment)
	{
		// Each angle is worked out from From instead of adding a step to the last one, so rounding
		// does not build up along the arc.
		const ImVec2 Next = PointAt(From + (To - From) * static_cast<float>(Segment) / static_cast<float>(Segments));
		// The points stay in icon units here, since Line applies Place itself; placing them
		// earlier would scale them twice.
		AnimationIcons::Line(DrawList, Origin, Size, Previous, Next, Colour, Thickness);
		Previous = Next;
	}
}

// Thickness matters only for the outline; the filled form ignores it.
void Diamond(ImDrawList* DrawList, ImVec2 Origin, float Size, std::uint32_t Colour, float Thickness, bool bFilled)
{
	const ImVec2 Top = Place(Origin, Size, {0.5f, 0.2f});
	const ImVec2 Right = Place(Origin, Size, {0.8f, 0.5f});
	const ImVec2 Bottom = Place(Origin, Size, {0.5f, 0.8f});
	const ImVec2 Left = Place(Origin, Size, {0.2f, 0.5f});
	if (bFilled)
	{
		DrawList->AddQuadFilled(Top, Right, Bottom, Left, Colour);
	}
	else
	{
		DrawList->AddQuad(Top, Right, Bottom, Left, Colour, Thickness);
	}
}

// Corner brackets: each corner point with one arm along x and one along y.
void Brackets(ImDrawList* DrawList, ImVec2 Origin, float Size, const ImVec2 (&Corners)[4], float ArmSign,
              std::uint32_t Colour, float Thickness)
{
	for (const ImVec2& Corner : Corners)
	{
		// Arms point towards the middle with ArmSign 1 and outwards with -1. A corner at 0.2 gets
		// an arm to 0.4, while one at 0.4 with sign -1 gets an arm back to 0.2, so both full
		// screen icons cover the same area.
		const float Dx = (Corner.x < 0.5f ? 0.2f : -0.2f) * ArmSign;
		const float Dy = (Corner.y < 0.5f ? 0.2f : -0.2f) * ArmSign;
		AnimationIcons::Line(DrawList, Origin, Size, Corner, {Corner.x + Dx, Corner.y}, Colour, Thickness);
		AnimationIcons::Line(DrawList, Origin, Size, Corner, {Corner.x, Corner.y + Dy}, Colour, Thickness);
	}
}
} // namespace

namespace AnimationIcons
{
float LineWidth(float Size)
{
	// The floor keeps strokes visible on small icons: size 16 would give 1.2 and is raised to 1.5,
	// while size 40 gives 3.
	return std::max(0.075f * Size, 1.5f);
}

void Line(ImDrawList* DrawList, ImVec2 Origin, float Size, ImVec2 A, ImVec2 B, std::uint32_t Colour, float Thickness)
{
	DrawList->AddLine(Place(Origin, Size, A), Place(Origin, Size, B), Colour, Thickness);
}

void Rect(ImDrawList* DrawList, ImVec2 Origin, float Size, ImVec2 Min, ImVec2 Max, std::uint32_t Colour,
          float Thickness, bool bFilled)
{
	if (bFilled)
	{
		// The corner rounding is in screen points and does not grow with the icon.
		DrawList->AddRectFilled(Place(Origin, Size, Min), Place(Origin, Size, Max), Colour, 1.0f);
	}
	else
	{
		DrawList->AddRect(Place(Origin, Size, Min), Place(Origin, Size, Max), Colour, 1.0f, 0, Thickness);
	}
}

void Triangle(ImDrawList* DrawList, ImVec2 Origin, float Size, ImVec2 A, ImVec2 B, ImVec2 C, std::uint32_t Colour)
{
	DrawList->AddTriangleFilled(Place(Origin, Size, A), Place(Origin, Size, B), Place(Origin, Size, C), Colour);
}

void TurnArrow(ImDrawList* DrawList, ImVec2 Origin, float Size, bool bLeft, std::uint32_t Colour, float Thickness)
{
	// The arrow is laid out pointing left, and the right one mirrors each x about the middle: the
	// tip at 0.18 moves to 0.82.
	auto X = [bLeft](float Value)
	{
		return bLeft ? Value : 1.0f - Value;
	};
	// The shaft starts at x 0.3, inside the head that spans 0.18 to 0.36, so no gap shows between
	// them.
	const ImVec2 Path[] = {{X(0.3f), 0.38f}, {X(0.62f), 0.38f}, {X(0.76f), 0.52f}, {X(0.62f), 0.68f}, {X(0.3f), 0.68f}};
	// The 5 is the number of points in Path and has to change with it; five points make four
	// segments.
	for (int Index = 0; Index + 1 < 5; ++Index)
	{
		Line(DrawList, Origin, Size, Path[Index], Path[Index + 1], Colour, Thickness);
	}
	Triangle(DrawList, Origin, Size, {X(0.18f), 0.38f}, {X(0.36f), 0.24f}, {X(0.36f), 0.52f}, Colour);
}

// There is no default case, so a value without a case of its own draws nothing.
void Draw(ImDrawList* DrawList, EAnimationIcon Icon, ImVec2 Origin, float Size, std::uint32_t Colour)
{
	const float T = LineWidth(Size);
	switch (Icon)
	{
	case EAnimationIcon::Save:
		Rect(DrawList, Origin, Size, {0.2f, 0.2f}, {0.8f, 0.8f}, Colour, T, false);
		Rect(DrawList, Origin, Size, {0.32f, 0.2f}, {0.62f, 0.4f}, Colour, T, false);
		Rect(DrawList, Origin, Size, {0.32f, 0.52f}, {0.68f, 0.8f}, Colour, T, false);
		break;
	case EAnimationIcon::Undo:
	case EAnimationIcon::Redo:
		// Both icons share one shape, and only Undo points left.
		TurnArrow(DrawList, Origin, Size, Icon == EAnimationIcon::Undo, Colour, T);
		break;
	case EAnimationIcon::Plus:
		Line(DrawList, Origin, Size, {0.5f, 0.22f}, {0.5f, 0.78f}, Colour, T * 1.3f);
		Line(DrawList, Origin, Size, {0.22f, 0.5f}, {0.78f, 0.5f}, Colour, T * 1.3f);
		break;
	case EAnimationIcon::Duplicate:
		Rect(DrawList, Origin, Size, {0.3f, 0.3f}, {0.78f, 0.78f}, Colour, T, false);
		// Two edges suggest a second sheet behind the front one, offset to the upper left.
		Line(DrawList, Origin, Size, {0.22f, 0.62f}, {0.22f, 0.22f}, Colour, T);
		Line(DrawList, Origin, Size, {0.22f, 0.22f}, {0.62f, 0.22f}, Colour, T);
		break;
	case EAnimationIcon::Delete:
		Line(DrawList, Origin, Size, {0.22f, 0.32f}, {0.78f, 0.32f}, Colour, T);
		Line(DrawList, Origin, Size, {0.42f, 0.32f}, {0.42f, 0.22f}, Colour, T);
		Line(DrawList, Origin, Size, {0.42f, 0.22f}, {0.58f, 0.22f}, Colour, T);
		Line(DrawList, Origin, Size, {0.58f, 0.22f}, {0.58f, 0.32f}, Colour, T);
		Line(DrawList, Origin, Size, {0.3f, 0.32f}, {0.34f, 0.8f}, Colour, T);
		Line(DrawList, Origin, Size, {0.34f, 0.8f}, {0.66f, 0.8f}, Colour, T);
		Line(DrawList, Origin, Size, {0.66f, 0.8f}, {0.7f, 0.32f}, Colour, T);
		break;
	case EAnimationIcon::Revert:
		// Sweeps 5 radians, about 286 degrees, and leaves a gap on the right. The head sits at the
		// start of the arc, near (0.72, 0.37).
		Arc(DrawList, Origin, Size, {0.5f, 0.52f}, 0.27f, 0.6f, 5.6f, 14, Colour, T);
		Triangle(DrawList, Origin, Size, {0.76f, 0.2f}, {0.84f, 0.44f}, {0.6f, 0.4f}, Colour);
		break;
	case EAnimationIcon::Play:
		Triangle(DrawList, Origin, Size, {0.3f, 0.22f}, {0.3f, 0.78f}, {0.78f, 0.5f}, Colour);
		break;
	case EAnimationIcon::Pause:
		Rect(DrawList, Origin, Size, {0.26f, 0.22f}, {0.43f, 0.78f}, Colour, T, true);
		Rect(DrawList, Origin, Size, {0.57f, 0.22f}, {0.74f, 0.78f}, Colour, T, true);
		break;
	case EAnimationIcon::Stop:
		Rect(DrawList, Origin, Size, {0.27f, 0.27f}, {0.73f, 0.73f}, Colour, T, true);
		break;
	case EAnimationIcon::Key:
	{
		// The plus lies on a diamond filled with the icon's colour, so it needs a fixed dark tone
		// to stand out. The Unkey diamond is only an outline, and its minus can use the icon
		// colour.
		const std::uint32_t Dark = IM_COL32(20, 20, 20, 255);
		Diamond(DrawList, Origin, Size, Colour, T, true);
		Line(DrawList, Origin, Size, {0.38f, 0.5f}, {0.62f, 0.5f}, Dark, T);
		Line(DrawList, Origin, Size, {0.5f, 0.38f}, {0.5f, 0.62f}, Dark, T);
		break;
	}
	case EAnimationIcon::Unkey:
		Diamond(DrawList, Origin, Size, Colour, T, false);
		Line(DrawList, Origin, Size, {0.38f, 0.5f}, {0.62f, 0.5f}, Colour, T);
		break;
	case EAnimationIcon::FullScreen:
	{
		const ImVec2 Corners[4] = {{0.2f, 0.2f}, {0.8f, 0.2f}, {0.8f, 0.8f}, {0.2f, 0.8f}};
		Brackets(DrawList, Origin, Size, Corners, 1.0f, Colour, T);
		break;
	}
	case EAnimationIcon::LeaveFullScreen:
	{
		const ImVec2 Corners[4] = {{0.4f, 0.4f}, {0.6f, 0.4f}, {0.6f, 0.6f}, {0.4f, 0.6f}};
		Brackets(DrawList, Origin, Size, Corners, -1.0f, Colour, T);
		break;
	}
	case EAnimationIcon::Close:
		Line(DrawList, Origin, Size, {0.25f, 0.25f}, {0.75f, 0.75f}, Colour, T * 1.2f);
		Line(DrawList, Origin, Size, {0.75f, 0.25f}, {0.25f, 0.75f}, Colour, T * 1.2f);
		break;
	case EAnimationIcon::GizmoMove:
		Line(DrawList, Origin, Size, {0.5f, 0.2f}, {0.5f, 0.8f}, Colour, T);
		Line(DrawList, Origin, Size, {0.2f, 0.5f}, {0.8f, 0.5f}, Colour, T);
		Triangle(DrawList, Origin, Size, {0.5f, 0.12f}, {0.4f, 0.24f}, {0.6f, 0.24f}, Colour);
		Triangle(DrawList, Origin, Size, {0.5f, 0.88f}, {0.6f, 0.76f}, {0.4f, 0.76f}, Colour);
		Triangle(DrawList, Origin, Size, {0.12f, 0.5f}, {0.24f, 0.6f}, {0.24f, 0.4f}, Colour);
		Triangle(DrawList, Origin, Size, {0.88f, 0.5f}, {0.76f, 0.4f}, {0.76f, 0.6f}, Colour);
		break;
	case EAnimationIcon::GizmoRotate:
		// Here the head sits at the end of the arc, near (0.72, 0.68), unlike Revert, where it
		// marks the start.
		Arc(DrawList, Origin, Size, {0.5f, 0.5f}, 0.28f, 0.9f, 5.6f, 14, Colour, T);
		Triangle(DrawList, Origin, Size, {0.82f, 0.74f}, {0.58f, 0.8f}, {0.72f, 0.58f}, Colour);
		break;
	case EAnimationIcon::GizmoScale:
		Rect(DrawList, Origin, Size, {0.2f, 0.4f}, {0.6f, 0.8f}, Colour, T, false);
		Line(DrawList, Origin, Size, {0.42f, 0.58f}, {0.76f, 0.24f}, Colour, T);
		Triangle(DrawList, Origin, Size, {0.84f, 0.16f}, {0.8f, 0.36f}, {0.64f, 0.2f}, Colour);
		break;
	case EAnimationIcon::GizmoWorld:
		// A full turn in 20 chords. The radius of 0.3 makes the two cross lines, from 0.2 to 0.8,
		// end on the circle.
		Arc(DrawList, Origin, Size, {0.5f, 0.5f}, 0.3f, 0.0f, 6.2831853f, 20, Colour, T);
		Line(DrawList, Origin, Size, {0.2f, 0.5f}, {0.8f, 0.5f}, Colour, T);
		Line(DrawList, Origin, Size, {0.5f, 0.2f}, {0.5f, 0.8f}, Colour, T);
		break;
	case EAnimationIcon::GizmoLocal:
		// The front face of a box; the lines after it add the top and right faces, shifted by 0.14
		// to the right and up.
		Rect(DrawList, Origin, Size, {0.2f, 0.34f}, {0.66f, 0.8f}, Colour, T, false);
		Line(DrawList, Origin, Size, {0.2f, 0.34f}, {0.34f, 0.2f}, Colour, T);
		Line(DrawList, Origin, Size, {0.34f, 0.2f}, {0.8f, 0.2f}, Colour, T);
		Line(DrawList, Origin, Size, {0.66f, 0.34f}, {0.8f, 0.2f}, Colour, T);
		Line(DrawList, Origin, Size, {0.8f, 0.2f}, {0.8f, 0.66f}, Colour, T);
		Line(DrawList, Origin, Size, {0.66f, 0.8f}, {0.8f, 0.66f}, Colour, T);
		break;
	}
}
} // namespace AnimationIcons

// Returns true only in the frame of a click while bEnabled is set. A disabled button is still
// submitted as a normal item and its click is dropped at the end, so its tooltip goes on working.
bool AnimationIconButton(const char* Id, EAnimationIcon Icon, const char* Tooltip, bool bEnabled, bool bBadge,
                         bool bActive)
{
	// Every button uses the same inner id, so Id must be unique among its neighbours.
	ImGui::PushID(Id);
	const float Size = ImGui::GetFrameHeight();
	const ImVec2 Origin = ImGui::GetCursorScreenPos();
	const bool bClicked = ImGui::InvisibleButton("##icon", ImVec2(Size, Size));
	// The flag lets the tooltip appear even when the caller has wrapped the button in a disabled
	// block.
	const bool bHovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
	const bool bHeld = ImGui::IsItemActive();
	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	const ImVec2 End(Origin.x + Size, Origin.y + Size);
	const float Rounding = ImGui::GetStyle().FrameRounding;
	// bActive is a state set by the caller, unlike bHeld, which follows the mouse. Its fill takes
	// precedence over the hover colours and is drawn for a disabled button too.
	if (bActive)
	{
		DrawList->AddRectFilled(Origin, End, ImGui::GetColorU32(ImGuiCol_ButtonActive), Rounding);
	}
	else if (bEnabled && bHovered)
	{
		DrawList->AddRectFilled(Origin, End, ImGui::GetColorU32(bHeld ? ImGuiCol_ButtonActive : ImGuiCol_ButtonHovered),
		                        Rounding);
	}
	AnimationIcons::Draw(DrawList, Icon, Origin, Size,
	                     ImGui::GetColorU32(bEnabled ? ImGuiCol_Text : ImGuiCol_TextDisabled));
	if (bBadge)
	{
		// A dot in the upper right corner: at size 20 its centre is 16.4 across and 4 down, with
		// radius 2.4.
		DrawList->AddCircleFilled(ImVec2(Origin.x + 0.82f * Size, Origin.y + 0.2f * Size), 0.12f * Size,
		                          IM_COL32(255, 160, 40, 255));
	}
	if (Tooltip != nullptr && bHovered)
	{
		// Passing the text through %s keeps a percent sign in it from being read as a format.
		ImGui::SetTooltip("%s", Tooltip);
	}
	ImGui::PopID();
	return bClicked && bEnabled;
}

// Shorthand for a button that is enabled and has no badge. Its fourth argument is bActive, while
// in the longer form that place holds bEnabled, so a false here does not disable the button.
bool AnimationIconButton(const char* Id, EAnimationIcon Icon, const char* Tooltip, bool bActive)
{
	return AnimationIconButton(Id, Icon, Tooltip, true, false, bActive);
}
