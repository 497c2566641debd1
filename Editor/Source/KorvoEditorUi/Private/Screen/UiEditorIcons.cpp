/*
 * Draws the editor's icons as vector shapes and wraps them in a clickable button. The shapes are
 * laid out in fractions of a square, with y growing downwards, and a pen converts them to screen
 * pixels, so one description serves every size. IconButton handles input and background and then
 * calls DrawIcon, which checks its arguments, works out the stroke width and hands a filled pen to
 * DrawShapes. Arrow heads go through DrawArrowHead, which takes pixels and can also be called on
 * its own.
 */
#include "KorvoEditorUi/Screen/UiEditorIcons.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace UiEditorIcons
{
namespace
{
constexpr float Pi = 3.14159265358979f;

// Maps fractions of the square to screen pixels.
struct FPen
{
	ImDrawList* List = nullptr;
	ImVec2 TopLeft;
	float Side = 0.0f;
	ImU32 Colour = 0;
	// In pixels, unlike the coordinates, which are fractions. DrawIcon replaces this default with
	// StrokeWidth of the icon's side.
	float W = 1.5f;

	// With TopLeft (100, 50) and Side 28, the fraction (0.5, 0.25) becomes the pixel (114, 57).
	ImVec2 P(float X, float Y) const { return ImVec2(TopLeft.x + X * Side, TopLeft.y + Y * Side); }

	void Line(float X0, float Y0, float X1, float Y1, float Width) const
	{
		List->AddLine(P(X0, Y0), P(X1, Y1), Colour, Width);
	}
	void Line(float X0, float Y0, float X1, float Y1) const { Line(X0, Y0, X1, Y1, W); }
	// Rounding is in pixels and does not grow with the icon. Callers that want it to scale pass a
	// share of Side, such as 0.1 * Side, which is 2.8 pixels at 28.
	void Rect(float X0, float Y0, float X1, float Y1, float Rounding = 0.0f) const
	{
		List->AddRect(P(X0, Y0), P(X1, Y1), Colour, Rounding, 0, W);
	}
	void Fill(float X0, float Y0, float X1, float Y1, float Rounding = 0.0f) const
	{
		List->AddRectFilled(P(X0, Y0), P(X1, Y1), Colour, Rounding);
	}
	// The radius is a fraction of the side; the final 0 lets ImGui choose the number of segments.
	void Dot(float X, float Y, float RadiusFraction) const
	{
		List->AddCircleFilled(P(X, Y), RadiusFraction * Side, Colour, 0);
	}
	// The ImVec2 values passed in are fractions, not pixels. They are converted into a temporary
	// array because AddPolyline expects screen positions.
	void Polyline(std::initializer_list<ImVec2> Fractions, bool bClosed, float Width) const
	{
		std::vector<ImVec2> Points;
		Points.reserve(Fractions.size());
		for (const ImVec2& Fraction : Fractions)
		{
			Points.push_back(P(Fraction.x, Fraction.y));
		}
		List->AddPolyline(Points.data(), static_cast<int>(Points.size()), Colour, bClosed ? ImDrawFlags_Closed : 0,
		                  Width);
	}
	// Angles in radians, clockwise on screen from the +x axis; stroked open.
	void Arc(float X, float Y, float RadiusFraction, float From, float To, float Width) const
	{
		List->PathArcTo(P(X, Y), RadiusFraction * Side, From, To, 0);
		List->PathStroke(Colour, 0, Width);
	}
	// (X, Y) is the tip, not the middle. DirectionY is -1 for up and 1 for down, and the head
	// extends backwards from the tip by LengthFraction.
	void Arrow(float X, float Y, float DirectionY, float LengthFraction) const
	{
		DrawArrowHead(List, P(X, Y), ImVec2(0.0f, DirectionY), LengthFraction * Side, Colour);
	}
	// This ImGui has no ellipse primitive: a closed polyline with as many points as the
	// automatic segment count gives a circle of the larger radius.
	void Ellipse(float X, float Y, float RadiusX, float RadiusY) const
	{
		// The count is based on the larger radius in pixels, so big icons stay smooth. At least
		// three points are kept, the fewest that enclose an area.
		const int Count = std::max(List->_CalcCircleAutoSegmentCount(std::max(RadiusX, RadiusY) * Side), 3);
		std::vector<ImVec2> Points(static_cast<std::size_t>(Count));
		for (int Index = 0; Index < Count; ++Index)
		{
			// The angles stop one step short of a full turn, and the closed flag draws the last
			// edge. With four points they are 0, 90, 180 and 270 degrees, so the first point is
			// not repeated.
			const float Angle = 2.0f * Pi * static_cast<float>(Index) / static_cast<float>(Count);
			Points[static_cast<std::size_t>(Index)] = P(X + RadiusX * std::cos(Angle), Y + RadiusY * std::sin(Angle));
		}
		List->AddPolyline(Points.data(), Count, Colour, ImDrawFlags_Closed, W);
	}
	// The handle starts where the ring ends: along the diagonal the ring reaches 0.44 + 0.24 *
	// 0.707, about 0.61, and the line begins at 0.62.
	void Magnifier() const
	{
		List->AddCircle(P(0.44f, 0.44f), 0.24f * Side, Colour, 0, W);
		Line(0.62f, 0.62f, 0.84f, 0.84f, 1.4f * W);
	}
	// Since y grows downwards, the angles from Pi to 2 Pi run over the top: the arc goes from
	// (0.24, 0.6) up to (0.5, 0.34) and down to (0.76, 0.6). Undo and Redo put their arrow heads
	// on those two ends.
	void Arch() const { Arc(0.5f, 0.6f, 0.26f, Pi, 2.0f * Pi, W); }
};

// One case per icon, with later shapes painted over earlier ones. There is no default, so an icon
// value without a case draws nothing. Coordinates that must meet are written out in each shape, so
// moving one usually means moving its neighbours.
void DrawShapes(const FPen& Pen, EIcon Icon)
{
	const float W = Pen.W;
	switch (Icon)
	{
	case EIcon::Home:
		Pen.Polyline({{0.14f, 0.5f}, {0.86f, 0.5f}, {0.5f, 0.18f}}, true, W);
		Pen.Rect(0.24f, 0.5f, 0.76f, 0.82f);
		Pen.Rect(0.43f, 0.6f, 0.57f, 0.82f);
		break;
	case EIcon::Layers:
		Pen.Rect(0.2f, 0.2f, 0.8f, 0.34f, 2.0f);
		Pen.Rect(0.2f, 0.43f, 0.8f, 0.57f, 2.0f);
		Pen.Rect(0.2f, 0.66f, 0.8f, 0.8f, 2.0f);
		break;
	case EIcon::Properties:
	{
		const float Rows[] = {0.3f, 0.5f, 0.7f};
		// Paired with Rows by index: the first knob sits at 0.35 on the line at height 0.3.
		const float Knobs[] = {0.35f, 0.65f, 0.45f};
		for (int Row = 0; Row < 3; ++Row)
		{
			Pen.Line(0.18f, Rows[Row], 0.82f, Rows[Row]);
			Pen.Dot(Knobs[Row], Rows[Row], 0.07f);
		}
		break;
	}
	case EIcon::Toolbox:
		Pen.Rect(0.2f, 0.2f, 0.46f, 0.46f, 2.0f);
		Pen.Rect(0.54f, 0.2f, 0.8f, 0.46f, 2.0f);
		Pen.Rect(0.2f, 0.54f, 0.46f, 0.8f, 2.0f);
		Pen.Rect(0.54f, 0.54f, 0.8f, 0.8f, 2.0f);
		break;
	case EIcon::Rulers:
	{
		Pen.Rect(0.12f, 0.36f, 0.88f, 0.64f, 2.0f);
		const float Ticks[] = {0.24f, 0.37f, 0.50f, 0.63f, 0.76f};
		for (int Tick = 0; Tick < 5; ++Tick)
		{
			// Even ticks are the long ones, reaching 0.52 at 0.24, 0.50 and 0.76; the two between
			// them stop at 0.46.
			Pen.Line(Ticks[Tick], 0.36f, Ticks[Tick], Tick % 2 == 0 ? 0.52f : 0.46f, 0.8f * W);
		}
		break;
	}
	// In the six alignment icons the line marks the edge or centre and both bars are placed
	// against it. Here both start at 0.2; in the centred form 0.2..0.8 and 0.32..0.68 share the
	// middle 0.5.
	case EIcon::AlignLeft:
		Pen.Line(0.2f, 0.16f, 0.2f, 0.84f);
		Pen.Fill(0.2f, 0.3f, 0.78f, 0.42f);
		Pen.Fill(0.2f, 0.58f, 0.55f, 0.7f);
		break;
	case EIcon::AlignCenterH:
		Pen.Line(0.5f, 0.16f, 0.5f, 0.84f);
		Pen.Fill(0.2f, 0.3f, 0.8f, 0.42f);
		Pen.Fill(0.32f, 0.58f, 0.68f, 0.7f);
		break;
	case EIcon::AlignRight:
		Pen.Line(0.8f, 0.16f, 0.8f, 0.84f);
		Pen.Fill(0.22f, 0.3f, 0.8f, 0.42f);
		Pen.Fill(0.45f, 0.58f, 0.8f, 0.7f);
		break;
	case EIcon::AlignTop:
		Pen.Line(0.16f, 0.2f, 0.84f, 0.2f);
		Pen.Fill(0.3f, 0.2f, 0.42f, 0.78f);
		Pen.Fill(0.58f, 0.2f, 0.7f, 0.55f);
		break;
	case EIcon::AlignCenterV:
		Pen.Line(0.16f, 0.5f, 0.84f, 0.5f);
		Pen.Fill(0.3f, 0.2f, 0.42f, 0.8f);
		Pen.Fill(0.58f, 0.32f, 0.7f, 0.68f);
		break;
	case EIcon::AlignBottom:
		Pen.Line(0.16f, 0.8f, 0.84f, 0.8f);
		Pen.Fill(0.3f, 0.22f, 0.42f, 0.8f);
		Pen.Fill(0.58f, 0.45f, 0.7f, 0.8f);
		break;
	case EIcon::Select:
		// The head is concave at the notch, so it goes in as two triangles.
		Pen.List->AddTriangleFilled(Pen.P(0.3f, 0.18f), Pen.P(0.3f, 0.8f), Pen.P(0.45f, 0.66f), Pen.Colour);
		Pen.List->AddTriangleFilled(Pen.P(0.3f, 0.18f), Pen.P(0.45f, 0.66f), Pen.P(0.73f, 0.62f), Pen.Colour);
		{
			// The corners run around the outline in order, as a convex fill needs. The last one,
			// (0.54, 0.62), lies slightly inside the head, so no gap shows between head and tail.
			const ImVec2 Tail[] = {Pen.P(0.45f, 0.66f), Pen.P(0.56f, 0.86f), Pen.P(0.65f, 0.81f), Pen.P(0.54f, 0.62f)};
			Pen.List->AddConvexPolyFilled(Tail, 4, Pen.Colour);
		}
		break;
	case EIcon::Hand:
		Pen.Rect(0.3f, 0.46f, 0.72f, 0.82f, 0.1f * Pen.Side);
		Pen.Line(0.3f, 0.46f, 0.3f, 0.23f);
		Pen.Line(0.44f, 0.46f, 0.44f, 0.2f);
		Pen.Line(0.58f, 0.46f, 0.58f, 0.2f);
		Pen.Line(0.72f, 0.46f, 0.72f, 0.23f);
		Pen.Line(0.3f, 0.6f, 0.18f, 0.48f);
		break;
	case EIcon::Zoom:
		Pen.Magnifier();
		break;
	case EIcon::ZoomIn:
		Pen.Magnifier();
		Pen.Line(0.34f, 0.44f, 0.54f, 0.44f);
		Pen.Line(0.44f, 0.34f, 0.44f, 0.54f);
		break;
	case EIcon::ZoomOut:
		Pen.Magnifier();
		Pen.Line(0.34f, 0.44f, 0.54f, 0.44f);
		break;
	case EIcon::Fit:
	{
		const ImVec2 Corners[] = {{0.18f, 0.18f}, {0.82f, 0.18f}, {0.18f, 0.82f}, {0.82f, 0.82f}};
		for (const ImVec2& Corner : Corners)
		{
			// Each bracket arm points inwards, whichever corner it starts from: from x 0.18 it
			// runs to 0.36, from 0.82 back to 0.64. These are also the edges of the inner
			// rectangle.
			const float Dx = Corner.x < 0.5f ? 0.18f : -0.18f;
			const float Dy = Corner.y < 0.5f ? 0.18f : -0.18f;
			Pen.Line(Corner.x, Corner.y, Corner.x + Dx, Corner.y);
			Pen.Line(Corner.x, Corner.y, Corner.x, Corner.y + Dy);
		}
		Pen.Rect(0.36f, 0.36f, 0.64f, 0.64f);
		break;
	}
	case EIcon::Grid:
		Pen.Rect(0.2f, 0.2f, 0.8f, 0.8f);
		Pen.Line(0.4f, 0.2f, 0.4f, 0.8f);
		Pen.Line(0.6f, 0.2f, 0.6f, 0.8f);
		Pen.Line(0.2f, 0.4f, 0.8f, 0.4f);
		Pen.Line(0.2f, 0.6f, 0.8f, 0.6f);
		break;
	case EIcon::Snap:
		// Angles from 0 to Pi give the lower half of the circle. The legs stand at 0.24 and 0.76,
		// which is 0.5 minus and plus the radius 0.26, so they join the arc's ends.
		Pen.Arc(0.5f, 0.5f, 0.26f, 0.0f, Pi, 1.6f * W);
		Pen.Line(0.24f, 0.5f, 0.24f, 0.22f, 1.6f * W);
		Pen.Line(0.76f, 0.5f, 0.76f, 0.22f, 1.6f * W);
		Pen.Line(0.2f, 0.3f, 0.28f, 0.3f);
		Pen.Line(0.72f, 0.3f, 0.8f, 0.3f);
		break;
	case EIcon::Rectangle:
		Pen.Rect(0.16f, 0.26f, 0.84f, 0.74f);
		break;
	case EIcon::Ellipse:
		Pen.Ellipse(0.5f, 0.5f, 0.34f, 0.25f);
		break;
	case EIcon::Triangle:
		Pen.Polyline({{0.5f, 0.2f}, {0.84f, 0.78f}, {0.16f, 0.78f}}, true, W);
		break;
	case EIcon::Diamond:
		Pen.Polyline({{0.5f, 0.14f}, {0.86f, 0.5f}, {0.5f, 0.86f}, {0.14f, 0.5f}}, true, W);
		break;
	case EIcon::Line:
		Pen.Line(0.2f, 0.8f, 0.8f, 0.2f, 1.3f * W);
		break;
	case EIcon::Panel:
		Pen.Rect(0.18f, 0.24f, 0.82f, 0.76f, 2.0f);
		Pen.Line(0.18f, 0.4f, 0.82f, 0.4f);
		break;
	case EIcon::Image:
		Pen.Rect(0.18f, 0.22f, 0.82f, 0.78f, 2.0f);
		Pen.List->AddTriangleFilled(Pen.P(0.22f, 0.74f), Pen.P(0.42f, 0.44f), Pen.P(0.62f, 0.74f), Pen.Colour);
		Pen.List->AddTriangleFilled(Pen.P(0.5f, 0.74f), Pen.P(0.64f, 0.54f), Pen.P(0.78f, 0.74f), Pen.Colour);
		Pen.Dot(0.68f, 0.36f, 0.06f);
		break;
	case EIcon::Text:
		Pen.Line(0.26f, 0.26f, 0.74f, 0.26f);
		Pen.Line(0.26f, 0.26f, 0.26f, 0.36f);
		Pen.Line(0.74f, 0.26f, 0.74f, 0.36f);
		Pen.Line(0.5f, 0.26f, 0.5f, 0.76f);
		Pen.Line(0.4f, 0.76f, 0.6f, 0.76f);
		break;
	case EIcon::Button:
		Pen.Rect(0.14f, 0.32f, 0.86f, 0.68f, 0.1f * Pen.Side);
		Pen.Line(0.32f, 0.5f, 0.68f, 0.5f);
		break;
	case EIcon::ProgressBar:
		Pen.Rect(0.14f, 0.38f, 0.86f, 0.62f, 2.0f);
		// Filled up to 0.5, the middle of the frame's 0.14..0.86, so the bar reads as half done.
		Pen.Fill(0.14f, 0.38f, 0.5f, 0.62f, 2.0f);
		break;
	case EIcon::Slider:
		Pen.Line(0.16f, 0.5f, 0.84f, 0.5f);
		Pen.Dot(0.58f, 0.5f, 0.13f);
		break;
	case EIcon::Checkbox:
		Pen.Rect(0.22f, 0.22f, 0.78f, 0.78f, 3.0f);
		// Left open, as closing it would turn the tick into a triangle.
		Pen.Polyline({{0.34f, 0.5f}, {0.46f, 0.63f}, {0.68f, 0.36f}}, false, W);
		break;
	case EIcon::Crosshair:
		Pen.Line(0.5f, 0.14f, 0.5f, 0.38f);
		Pen.Line(0.5f, 0.62f, 0.5f, 0.86f);
		Pen.Line(0.14f, 0.5f, 0.38f, 0.5f);
		Pen.Line(0.62f, 0.5f, 0.86f, 0.5f);
		Pen.Dot(0.5f, 0.5f, 0.05f);
		break;
	case EIcon::Save:
		Pen.Rect(0.2f, 0.2f, 0.8f, 0.8f, 2.0f);
		Pen.Rect(0.34f, 0.2f, 0.64f, 0.38f);
		Pen.Rect(0.3f, 0.56f, 0.7f, 0.8f);
		break;
	case EIcon::Revert:
		// Three quarters of a circle, from the right through the bottom and left to the top,
		// leaving the upper right open. The arrow head sits at the start of the arc and points up,
		// so the turn reads as anticlockwise.
		Pen.Arc(0.5f, 0.52f, 0.26f, 0.0f, 1.5f * Pi, W);
		Pen.Arrow(0.76f, 0.5f, -1.0f, 0.2f);
		break;
	case EIcon::Undo:
		Pen.Arch();
		Pen.Arrow(0.24f, 0.7f, 1.0f, 0.2f);
		break;
	case EIcon::Redo:
		Pen.Arch();
		Pen.Arrow(0.76f, 0.7f, 1.0f, 0.2f);
		break;
	case EIcon::Duplicate:
		Pen.Rect(0.18f, 0.18f, 0.6f, 0.6f, 2.0f);
		Pen.Rect(0.4f, 0.4f, 0.82f, 0.82f, 2.0f);
		break;
	case EIcon::Delete:
		Pen.Line(0.2f, 0.3f, 0.8f, 0.3f);
		Pen.Polyline({{0.4f, 0.3f}, {0.4f, 0.2f}, {0.6f, 0.2f}, {0.6f, 0.3f}}, false, W);
		Pen.Polyline({{0.28f, 0.3f}, {0.32f, 0.82f}, {0.68f, 0.82f}, {0.72f, 0.3f}}, false, W);
		Pen.Line(0.44f, 0.42f, 0.44f, 0.7f);
		Pen.Line(0.56f, 0.42f, 0.56f, 0.7f);
		break;
	case EIcon::Forward:
		// The shaft ends at 0.3 while the head spans 0.18 to 0.40, so the two overlap and no gap
		// shows at small sizes. Backward is the same drawing mirrored top to bottom.
		Pen.Line(0.5f, 0.82f, 0.5f, 0.3f);
		Pen.Arrow(0.5f, 0.18f, -1.0f, 0.22f);
		break;
	case EIcon::Backward:
		Pen.Line(0.5f, 0.18f, 0.5f, 0.7f);
		Pen.Arrow(0.5f, 0.82f, 1.0f, 0.22f);
		break;
	case EIcon::Export:
		Pen.Polyline({{0.2f, 0.56f}, {0.2f, 0.8f}, {0.8f, 0.8f}, {0.8f, 0.56f}}, false, W);
		Pen.Line(0.5f, 0.66f, 0.5f, 0.3f);
		Pen.Arrow(0.5f, 0.16f, -1.0f, 0.2f);
		break;
	}
}
} // namespace

// Grows with the icon but does not drop below 1.5 pixels: a side of 28 gives 1.96, while 16 would
// give 1.12 and is raised to 1.5.
float StrokeWidth(float Side)
{
	return std::max(1.5f, 0.07f * Side);
}

// A null draw list or an icon value outside 0..IconCount - 1 draws nothing, so callers may pass a
// number cast to EIcon.
void DrawIcon(ImDrawList* DrawList, EIcon Icon, ImVec2 TopLeft, float Side, ImU32 Colour)
{
	const int Value = static_cast<int>(Icon);
	if (DrawList == nullptr || Value < 0 || Value >= IconCount)
	{
		return;
	}
	DrawShapes(FPen{DrawList, TopLeft, Side, Colour, StrokeWidth(Side)}, Icon);
}

// Direction should have length 1, because the head's length and width scale with it. For the tip
// (10, 10), direction (0, 1) and length 5, the base centre is (10, 5) and the other corners are
// (7, 5) and (13, 5). DrawList is used without a null check.
void DrawArrowHead(ImDrawList* DrawList, ImVec2 Tip, ImVec2 Direction, float Length, ImU32 Colour)
{
	const ImVec2 Base(Tip.x - Direction.x * Length, Tip.y - Direction.y * Length);
	const ImVec2 Across(-Direction.y * 0.6f * Length, Direction.x * 0.6f * Length);
	DrawList->AddTriangleFilled(Tip, ImVec2(Base.x + Across.x, Base.y + Across.y),
	                            ImVec2(Base.x - Across.x, Base.y - Across.y), Colour);
}

bool IconButton(const char* Id, EIcon Icon, const char* Tooltip, bool bSelected, bool bEnabled, float Side)
{
	ImGui::PushID(Id);
	// Read before the button is submitted, because submitting it moves the cursor and the drawing
	// below needs the button's own corner.
	const ImVec2 TopLeft = ImGui::GetCursorScreenPos();
	if (!bEnabled)
	{
		ImGui::BeginDisabled();
	}
	const bool bClicked = ImGui::InvisibleButton("##icon", ImVec2(Side, Side));
	if (!bEnabled)
	{
		ImGui::EndDisabled();
	}
	// The flag keeps hovering reported for a disabled button, so its tooltip can still be read.
	const bool bHovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
	const bool bHeld = ImGui::IsItemActive();

	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	const ImVec2 BottomRight(TopLeft.x + Side, TopLeft.y + Side);
	// Held and selected share one background and win over the hover colour. A disabled button gets
	// no hover colour, yet still shows when it is selected.
	if (bHeld || bSelected)
	{
		DrawList->AddRectFilled(TopLeft, BottomRight, ImGui::GetColorU32(ImGuiCol_ButtonActive), 5.0f);
	}
	else if (bEnabled && bHovered)
	{
		DrawList->AddRectFilled(TopLeft, BottomRight, ImGui::GetColorU32(ImGuiCol_ButtonHovered), 5.0f);
	}
	DrawIcon(DrawList, Icon, TopLeft, Side, ImGui::GetColorU32(bEnabled ? ImGuiCol_Text : ImGuiCol_TextDisabled));
	if (bHovered && Tooltip != nullptr)
	{
		// Passed as an argument and not as the format, so a tooltip that contains a percent sign,
		// such as "100%", is shown as written.
		ImGui::SetTooltip("%s", Tooltip);
	}
	ImGui::PopID();
	return bClicked && bEnabled;
}
} // namespace UiEditorIcons
