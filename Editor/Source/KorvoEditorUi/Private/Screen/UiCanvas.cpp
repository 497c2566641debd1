/*
 * Runs the editor's canvas for UI screens in ImGui's immediate mode: one DrawCanvas call per frame
 * reads the mouse, updates the view, edits the document and paints the result. Zoom and Pan give
 * the screen's corner, and that corner with the scale K converts between mouse pixels and layout
 * units for picking, dragging, guides and rulers. Gestures live in panel fields between frames,
 * since a press, its movement and its release arrive in different calls. View changes come before
 * hit tests, and edits come before drawing, so the picture matches the input of the same frame.
 */
#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Screen/UiDrawEmit.h"
#include "KorvoEditorUi/Shell/ImguiCompat.h"

#include <glm/common.hpp>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int KeySpace = 32;
constexpr ImU32 ScreenBackground = IM_COL32(30, 32, 38, 255);
constexpr ImU32 CheckerColor = IM_COL32(36, 38, 45, 255);
constexpr ImU32 CreationFill = IM_COL32(80, 190, 255, 40);
constexpr ImU32 ScreenBorder = IM_COL32(120, 125, 140, 255);
constexpr ImU32 GridColor = IM_COL32(255, 255, 255, 22);
constexpr ImU32 GuideColor = IM_COL32(40, 200, 255, 220);
constexpr ImU32 OutlineColor = IM_COL32(255, 255, 255, 28);
constexpr ImU32 HoveredColor = IM_COL32(255, 255, 255, 140);
constexpr ImU32 SelectionColor = IM_COL32(80, 190, 255, 255);
constexpr ImU32 HoveredHandleColor = IM_COL32(255, 255, 255, 255);
constexpr ImU32 HandleBorder = IM_COL32(10, 20, 30, 255);
constexpr ImU32 LabelBox = IM_COL32(20, 90, 140, 235);
// Handles run clockwise from the top left corner, as fractions of the rectangle: 0, 2, 4 and 6 are
// corners, 1 top, 3 right, 5 bottom, 7 left. FindHandle, HandleCursor, ApplyCanvasDrag and the
// edge choice in DrawCanvas rely on this numbering, so change them together.
constexpr float HandleX[8] = {0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f};
constexpr float HandleY[8] = {0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0.5f};

ImVec2 ToImVec(const glm::vec2& Value)
{
	return ImVec2(Value.x, Value.y);
}

glm::vec2 ToVec(const ImVec2& Value)
{
	return {Value.x, Value.y};
}

// The handle under the mouse: within 8 pixels on both axes, nearest first, ties to the lower one.
int FindHandle(const glm::vec2& RectMin, const glm::vec2& RectMax, const glm::vec2& Mouse, bool bFreeParent)
{
	int Found = -1;
	// The largest accepted distance squared, 8 * 8 + 8 * 8 = 128. The strict comparison below is
	// what leaves a tie with the lower handle.
	float Best = 128.0f;
	for (int Handle = 0; Handle < 8; ++Handle)
	{
		// Outside a Free parent just the right, bottom right and bottom handles exist, matching
		// the edges ApplyCanvasDrag changes there.
		if (!bFreeParent && (Handle < 3 || Handle > 5))
		{
			continue;
		}
		const glm::vec2 Point = RectMin + (RectMax - RectMin) * glm::vec2(HandleX[Handle], HandleY[Handle]);
		const glm::vec2 Apart = glm::abs(Mouse - Point);
		const float Squared = Apart.x * Apart.x + Apart.y * Apart.y;
		if (Apart.x <= 8.0f && Apart.y <= 8.0f && Squared < Best)
		{
			Found = Handle;
			Best = Squared;
		}
	}
	return Found;
}

void DrawSizeLabel(ImDrawList* DrawList, const ImVec2& Point, const glm::vec2& Size)
{
	char Text[64];
	std::snprintf(Text, sizeof(Text), "%.0f x %.0f", static_cast<double>(Size.x), static_cast<double>(Size.y));
	const ImVec2 TextSize = ImGui::CalcTextSize(Text);
	// Centres the text on Point.x and rounds the left edge to a whole pixel so the glyphs stay
	// sharp. The box goes in first because later draw calls cover earlier ones.
	const ImVec2 TextMin(std::round(Point.x - TextSize.x * 0.5f), Point.y + 6.0f);
	DrawList->AddRectFilled(ImVec2(TextMin.x - 4.0f, TextMin.y - 2.0f),
	                        ImVec2(TextMin.x + TextSize.x + 4.0f, TextMin.y + TextSize.y + 2.0f), LabelBox, 3.0f);
	DrawList->AddText(TextMin, IM_COL32_WHITE, Text);
}

ImGuiMouseCursor HandleCursor(int Handle)
{
	switch (Handle)
	{
	case 0:
	case 4:
		return ImGuiMouseCursor_ResizeNWSE;
	case 2:
	case 6:
		return ImGuiMouseCursor_ResizeNESW;
	case 1:
	case 5:
		return ImGuiMouseCursor_ResizeNS;
	default:
		return ImGuiMouseCursor_ResizeEW;
	}
}

// This ImGui has no ellipse primitive: as many points as a circle of the larger radius gets.
std::vector<ImVec2> MakeEllipsePoints(ImDrawList* DrawList, const glm::vec2& Min, const glm::vec2& Max)
{
	const glm::vec2 Centre = (Min + Max) * 0.5f;
	const glm::vec2 Radius = (Max - Min) * 0.5f;
	// Fewer than three points would not make a polygon, so a tiny ellipse still gets three.
	const int Count = std::max(DrawList->_CalcCircleAutoSegmentCount(std::max(Radius.x, Radius.y)), 3);
	std::vector<ImVec2> Points(static_cast<std::size_t>(Count));
	for (int Index = 0; Index < Count; ++Index)
	{
		// With y pointing down, growing angles run clockwise on the screen, the winding ImGui's
		// filled shapes need for their smooth edges. Index 0 is the rightmost point, and a quarter
		// of the way round is the bottom.
		const float Angle = 6.28318531f * static_cast<float>(Index) / static_cast<float>(Count);
		Points[static_cast<std::size_t>(Index)] =
		    ImVec2(Centre.x + Radius.x * std::cos(Angle), Centre.y + Radius.y * std::sin(Angle));
	}
	return Points;
}

// What a creation drag will make, in pixels, in the look of its tool.
void DrawCreationPreview(ImDrawList* DrawList, EUiTool Tool, const glm::vec2& Min, const glm::vec2& Max, bool bFlip)
{
	const ImVec2 A = ToImVec(Min);
	const ImVec2 B = ToImVec(Max);
	switch (Tool)
	{
	case EUiTool::Ellipse:
	{
		const std::vector<ImVec2> Points = MakeEllipsePoints(DrawList, Min, Max);
		const int Count = static_cast<int>(Points.size());
		DrawList->AddConvexPolyFilled(Points.data(), Count, CreationFill);
		DrawList->AddPolyline(Points.data(), Count, SelectionColor, ImDrawFlags_Closed, 1.5f);
		break;
	}
	case EUiTool::Triangle:
	{
		// The apex sits in the middle of the top edge, and the base fills the bottom edge.
		const ImVec2 Apex((A.x + B.x) * 0.5f, A.y);
		DrawList->AddTriangleFilled(Apex, B, ImVec2(A.x, B.y), CreationFill);
		DrawList->AddTriangle(Apex, B, ImVec2(A.x, B.y), SelectionColor, 1.5f);
		break;
	}
	case EUiTool::Diamond:
	{
		const ImVec2 Top((A.x + B.x) * 0.5f, A.y);
		const ImVec2 Right(B.x, (A.y + B.y) * 0.5f);
		const ImVec2 Bottom((A.x + B.x) * 0.5f, B.y);
		const ImVec2 Left(A.x, (A.y + B.y) * 0.5f);
		DrawList->AddQuadFilled(Top, Right, Bottom, Left, CreationFill);
		DrawList->AddQuad(Top, Right, Bottom, Left, SelectionColor, 1.5f);
		break;
	}
	case EUiTool::Line:
		// Min and Max have lost the direction of the drag, so bFlip restores it: false runs from
		// top left to bottom right, true from bottom left to top right.
		DrawList->AddLine(bFlip ? ImVec2(A.x, B.y) : A, bFlip ? ImVec2(B.x, A.y) : B, SelectionColor, 2.0f);
		break;
	default:
		DrawList->AddRectFilled(A, B, CreationFill);
		DrawList->AddRect(A, B, SelectionColor, 0.0f, 0, 1.5f);
		break;
	}
}

// 16-pixel cells counted from the screen's corner, the odd ones darker; only the cells that
// meet the visible part of the screen.
void DrawCheckerboard(ImDrawList* DrawList, const glm::vec2& Origin, const glm::vec2& ScreenMax,
                      const glm::vec2& VisibleMin, const glm::vec2& VisibleMax)
{
	constexpr float Cell = 16.0f;
	const glm::vec2 Low = glm::max(Origin, VisibleMin);
	const glm::vec2 High = glm::min(ScreenMax, VisibleMax);
	if (Low.x >= High.x || Low.y >= High.y)
	{
		return;
	}
	// Low is at or beyond Origin, so cell indices start at zero or more and the % 2 test below
	// sees no negative values. Part of a cell counts as a whole one: a visible span from 20 to 50
	// pixels gives columns 1 to 3.
	const int FirstColumn = static_cast<int>(std::floor((Low.x - Origin.x) / Cell));
	const int LastColumn = static_cast<int>(std::ceil((High.x - Origin.x) / Cell));
	const int FirstRow = static_cast<int>(std::floor((Low.y - Origin.y) / Cell));
	const int LastRow = static_cast<int>(std::ceil((High.y - Origin.y) / Cell));
	for (int Row = FirstRow; Row < LastRow; ++Row)
	{
		// Starts on the first column whose sum with the row is odd, then skips every other cell.
		// From column 0, row 0 begins at 1 and row 1 at 0, which staggers the pattern.
		for (int Column = FirstColumn + ((FirstColumn + Row) % 2 == 0 ? 1 : 0); Column < LastColumn; Column += 2)
		{
			const glm::vec2 Min = glm::max(Origin + glm::vec2(Column, Row) * Cell, Origin);
			const glm::vec2 Max = glm::min(Origin + glm::vec2(Column + 1, Row + 1) * Cell, ScreenMax);
			DrawList->AddRectFilled(ToImVec(Min), ToImVec(Max), CheckerColor);
		}
	}
}
} // namespace

// Changes the zoom while the layout spot under Point stays put, by solving the origin formula for
// Pan. On one axis with CanvasMin 0, Avail 400, Size 200, Zoom 1 and Pan 0, the origin is 100 and
// Point 150 lies 50 in; at zoom 2 Pan becomes 150 - 100 - 0 = 50, and 50 + 50 * 2 is 150 again.
void FUiEditorPanel::ZoomAbout(float NewZoom, const glm::vec2& Point, const glm::vec2& CanvasMin,
                               const glm::vec2& Avail, const glm::vec2& Size)
{
	const float Clamped = std::clamp(NewZoom, MinUiZoom, MaxUiZoom);
	// The same formula gives Origin in DrawCanvas; if the two differ, the view jumps on each zoom.
	const glm::vec2 Origin = CanvasMin + (Avail - Size * Zoom) * 0.5f + Pan;
	const glm::vec2 Under = (Point - Origin) / Zoom;
	Zoom = Clamped;
	Pan = Point - Under * Clamped - (CanvasMin + (Avail - Size * Clamped) * 0.5f);
	// An explicit zoom ends automatic fitting, which would otherwise overwrite Zoom and Pan on the
	// next frame.
	bFitView = false;
}

// Carries out a zoom asked for elsewhere in the panel, about the centre of the canvas: 1 zooms in,
// 2 zooms out, 3 fits the view and 4 takes ZoomRequestValue.
void FUiEditorPanel::ApplyZoomRequest(float Fit, const glm::vec2& CanvasMin, const glm::vec2& Avail,
                                      const glm::vec2& Size)
{
	const std::uint8_t Request = ZoomRequest;
	// Cleared before use, so one request acts on a single frame.
	ZoomRequest = 0;
	const glm::vec2 Centre = CanvasMin + Avail * 0.5f;
	switch (Request)
	{
	case 1:
		ZoomAbout(Zoom * 1.25f, Centre, CanvasMin, Avail, Size);
		break;
	case 2:
		ZoomAbout(Zoom / 1.25f, Centre, CanvasMin, Avail, Size);
		break;
	case 3:
		// Fitting bypasses ZoomAbout because that call would switch bFitView off again.
		bFitView = true;
		Pan = glm::vec2(0.0f);
		Zoom = Fit;
		break;
	case 4:
		ZoomAbout(ZoomRequestValue, Centre, CanvasMin, Avail, Size);
		break;
	default:
		break;
	}
}

// Returns the movement that puts the moved edge, not the distance, on a multiple of Step. Edge 13,
// Delta 6 and Step 8 give round(19 / 8) * 8 - 13 = 3, so the edge lands on 16. A Step of 1 or less
// rounds the distance alone, which keeps any fraction the edge started with.
float SnapCanvasDelta(float Edge, float Delta, float Step)
{
	if (Step > 1.0f)
	{
		return std::round((Edge + Delta) / Step) * Step - Edge;
	}
	return std::round(Delta);
}

// Lets a nearby guide override the grid result in Snapped. Both the leading edge and the one
// Extent further on are tested at their unsnapped positions, so grid rounding cannot hide a guide.
// With Edge 100, Extent 50, Delta 7 and a guide at 110, the gap is 3; under a Threshold of 6 the
// result is 10.
float SnapCanvasToGuides(float Edge, float Extent, float Delta, float Snapped, const std::vector<float>& Guides,
                         float Threshold)
{
	float Result = Snapped;
	for (const float Guide : Guides)
	{
		if (std::fabs(Guide - (Edge + Delta)) < Threshold)
		{
			Result = Guide - Edge;
			// Narrowing the threshold to the gap just found makes the closest match win; on an
			// equal gap the earlier match stays.
			Threshold = std::fabs(Guide - (Edge + Delta));
		}
		if (std::fabs(Guide - (Edge + Extent + Delta)) < Threshold)
		{
			Result = Guide - (Edge + Extent);
			Threshold = std::fabs(Guide - (Edge + Extent + Delta));
		}
	}
	return Result;
}

// Applies the total movement of a drag to a widget. Delta counts from the start of the gesture, so
// repeated calls do not add up.
void ApplyCanvasDrag(const FCanvasDrag& Drag, bool bFreeParent, const glm::vec2& Delta, FUiWidget& Widget)
{
	// Back to the start offsets first, or each frame would add the whole distance again.
	Widget.OffsetMin = Drag.StartOffsetMin;
	Widget.OffsetMax = Drag.StartOffsetMax;
	if (!Drag.bResize)
	{
		Widget.OffsetMin += Delta;
		Widget.OffsetMax += Delta;
		return;
	}
	const int H = Drag.Handle;
	if (!bFreeParent)
	{
		// Without a Free parent the top left offsets stay fixed, and just the right and bottom
		// ones follow the mouse. Handle 4 changes both.
		Widget.OffsetMax.x += (H == 3 || H == 4) ? Delta.x : 0.0f;
		Widget.OffsetMax.y += (H == 4 || H == 5) ? Delta.y : 0.0f;
		return;
	}
	Widget.OffsetMin.x += (H == 0 || H == 6 || H == 7) ? Delta.x : 0.0f;
	Widget.OffsetMax.x += (H == 2 || H == 3 || H == 4) ? Delta.x : 0.0f;
	Widget.OffsetMin.y += (H == 0 || H == 1 || H == 2) ? Delta.y : 0.0f;
	Widget.OffsetMax.y += (H == 4 || H == 5 || H == 6) ? Delta.y : 0.0f;
	// Equal anchors mean both offsets count from the same point, so their difference is the width,
	// held at one unit or more. With separate anchors a smaller OffsetMax can still be a valid
	// width, so no limit applies.
	if (std::fabs(Widget.AnchorMin.x - Widget.AnchorMax.x) < 0.000001f &&
	    Widget.OffsetMax.x < Widget.OffsetMin.x + 1.0f)
	{
		// The edge being dragged gives way, and the opposite one stays. Offsets 0 and 100 with
		// handle 0 pulled 150 to the right would give a minimum of 150; it stops at 99.
		if (H >= 1 && H <= 5)
		{
			Widget.OffsetMax.x = Widget.OffsetMin.x + 1.0f;
		}
		else
		{
			Widget.OffsetMin.x = Widget.OffsetMax.x - 1.0f;
		}
	}
	if (std::fabs(Widget.AnchorMin.y - Widget.AnchorMax.y) < 0.000001f &&
	    Widget.OffsetMax.y < Widget.OffsetMin.y + 1.0f)
	{
		// The same rule for height: handles 4 to 6 move the bottom edge, and 0 to 2 the top.
		if (H >= 3 && H <= 7)
		{
			Widget.OffsetMax.y = Widget.OffsetMin.y + 1.0f;
		}
		else
		{
			Widget.OffsetMin.y = Widget.OffsetMax.y - 1.0f;
		}
	}
}

// Builds the hover and press blends that show the selected button in its chosen preview state.
// Each call advances the blends by one frame's time, so call it once per frame; a second call
// would double the speed of the transition.
FUiInteraction FUiEditorPanel::MakePreviewInteraction()
{
	FUiInteraction Interaction;
	const FUiWidget* Selected = Model.Find(Model.Selection);
	if (Selected == nullptr || Selected->Type != EUiWidgetType::Button)
	{
		ButtonBlendWidget.clear();
		ButtonPreview = 0;
		ButtonHoverBlend = 0.0f;
		ButtonPressBlend = 0.0f;
		return Interaction;
	}
	// A different button starts from its resting state rather than inheriting the blends of the
	// last one.
	if (Selected->Name != ButtonBlendWidget)
	{
		ButtonBlendWidget = Selected->Name;
		ButtonPreview = 0;
		ButtonHoverBlend = 0.0f;
		ButtonPressBlend = 0.0f;
	}
	// Preview state 2 is a press, which also counts as hovering; state 1 is hovering alone.
	const float HoverTarget = ButtonPreview == 1 || ButtonPreview == 2 ? 1.0f : 0.0f;
	const float PressTarget = ButtonPreview == 2 ? 1.0f : 0.0f;
	// The share of the transition covered in this frame: 0.05 s of a 0.2 s transition gives 0.25,
	// so four frames go from 0 to 1. Without a positive transition the rate is 1 and the blend
	// jumps at once, with no division by zero.
	const float Rate = Selected->Transition > 0.0f ? ImGui::GetIO().DeltaTime / Selected->Transition : 1.0f;
	const auto Toward = [Rate](float Value, float Target)
	{
		return Value < Target ? std::min(Target, Value + Rate) : std::max(Target, Value - Rate);
	};
	ButtonHoverBlend = Toward(ButtonHoverBlend, HoverTarget);
	ButtonPressBlend = Toward(ButtonPressBlend, PressTarget);
	std::vector<const FUiWidget*> Widgets;
	CollectUiWidgets(Model.Document, Widgets);
	// The blends run parallel to the widget list, so they need its full size and its order;
	// everything but the selected button stays at zero.
	Interaction.HoverBlends.assign(Widgets.size(), 0.0f);
	Interaction.PressBlends.assign(Widgets.size(), 0.0f);
	for (std::size_t Index = 0; Index < Widgets.size(); ++Index)
	{
		if (Widgets[Index] == Selected)
		{
			Interaction.HoverBlends[Index] = ButtonHoverBlend;
			Interaction.PressBlends[Index] = ButtonPressBlend;
		}
	}
	return Interaction;
}

// Draws the document at its layout size and scales the result by AtZoom, clipped to the zoomed
// screen rectangle. Without a host it returns early, and the button blends do not advance.
void FUiEditorPanel::DrawPreview(ImDrawList* DrawList, ImVec2 Corner, float AtZoom, const glm::vec2& Size,
                                 const FUiLayout& Layout)
{
	if (PreviewHost == nullptr)
	{
		return;
	}
	const FUiDrawList List = BuildUiDrawList(Model.Document, Layout, MakePreviewInteraction(), *PreviewHost);
	const ImVec2 Far(Corner.x + Size.x * AtZoom, Corner.y + Size.y * AtZoom);
	EmitUiDrawList(DrawList, List, *PreviewHost, Corner, AtZoom, Corner, Far);
}

void FUiEditorPanel::DrawCanvas()
{
	const ImGuiIO& Io = ImGui::GetIO();
	const glm::vec2 Size = GetPreviewSize();
	ImVec2 Avail = ImGui::GetContentRegionAvail();
	// Leaves one line of text free below the canvas for the status line written at the end.
	Avail.y -= ImGui::GetTextLineHeightWithSpacing();
	if (Avail.x < 40.0f || Avail.y < 40.0f)
	{
		return;
	}
	const glm::vec2 Corner = ToVec(ImGui::GetCursorScreenPos());
	constexpr float RulerSize = 22.0f;
	if (bShowRulers)
	{
		Avail.x -= RulerSize;
		Avail.y -= RulerSize;
		// Tested again because the rulers have just taken 22 pixels from each axis: 50 pixels pass
		// the first test but leave 28 here.
		if (Avail.x < 40.0f || Avail.y < 40.0f)
		{
			return;
		}
	}
	const glm::vec2 CanvasMin = Corner + (bShowRulers ? glm::vec2(RulerSize) : glm::vec2(0.0f));
	const glm::vec2 AvailSize = ToVec(Avail);
	ImGui::SetCursorScreenPos(ToImVec(CanvasMin));
	// Clicks keep the keyboard navigation where it was, so that Space held to pan never presses
	// the canvas or a ruler through navigation.
	constexpr int NoNavFocus = static_cast<int>(ImGuiButtonFlags_NoNavFocus);
	ImGui::InvisibleButton("##canvas", Avail,
	                       ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight | NoNavFocus);
	// These queries describe the last submitted item, so they must be read before the ruler
	// buttons are added.
	const bool bHovered = ImGui::IsItemHovered();
	const bool bActive = ImGui::IsItemActive();
	const bool bActivated = ImGui::IsItemActivated();
	const glm::vec2 Mouse = ToVec(Io.MousePos);
	if (bShowRulers)
	{
		ImGui::SetCursorScreenPos(ImVec2(CanvasMin.x, Corner.y));
		ImGui::InvisibleButton("##ruler_top", ImVec2(Avail.x, RulerSize), NoNavFocus);
		if (ImGui::IsItemActivated())
		{
			bGuideDrag = true;
			bGuideDragX = false;
			// Index -1 marks a guide that is not in a list yet. The top ruler creates horizontal
			// guides and the left ruler vertical ones.
			GuideDragIndex = -1;
			GuideDragValue = 0.0f;
		}
		ImGui::SetCursorScreenPos(ImVec2(Corner.x, CanvasMin.y));
		ImGui::InvisibleButton("##ruler_left", ImVec2(RulerSize, Avail.y), NoNavFocus);
		if (ImGui::IsItemActivated())
		{
			bGuideDrag = true;
			bGuideDragX = true;
			GuideDragIndex = -1;
			GuideDragValue = 0.0f;
		}
	}

	// Leaves 28 pixels free on each axis and takes the tighter ratio. A 1600 x 900 screen in 828 x
	// 628 pixels gives the smaller of 800 / 1600 and 600 / 900, so 0.5 before clamping.
	const float Fit =
	    std::clamp(std::min((Avail.x - 28.0f) / Size.x, (Avail.y - 28.0f) / Size.y), MinUiZoom, MaxUiZoom);
	// A new preview size drops the old zoom and pan and fits again. The branch below repeats the
	// fit on each frame, so the screen follows the panel as it is resized.
	if (Size != FitSize)
	{
		bFitView = true;
		FitSize = Size;
		Pan = glm::vec2(0.0f);
		Zoom = Fit;
	}
	else if (bFitView)
	{
		Pan = glm::vec2(0.0f);
		Zoom = Fit;
	}
	ApplyZoomRequest(Fit, CanvasMin, AvailSize, Size);

	// The view: the wheel zooms about the pointer (Shift or a sideways wheel pans), the Zoom tool
	// zooms by two, and the Hand tool, Space or the middle button drag it.
	const bool bSpacePan = bFocused && !Io.WantTextInput && ImguiCompat::IsKeyDown(KeySpace);
	const bool bHandMode = Tool == EUiTool::Hand || bSpacePan;
	if (bHovered)
	{
		if (Io.MouseWheel != 0.0f && Io.KeyShift)
		{
			Pan.x += 48.0f * Io.MouseWheel;
			bFitView = false;
		}
		else if (Io.MouseWheel != 0.0f)
		{
			// A power makes the zoom steps even: two notches give 1.15 * 1.15 = 1.3225, and two
			// notches back undo them unless a limit was reached.
			ZoomAbout(Zoom * std::pow(1.15f, Io.MouseWheel), Mouse, CanvasMin, AvailSize, Size);
		}
		if (Io.MouseWheelH != 0.0f)
		{
			Pan.x += 48.0f * Io.MouseWheelH;
			bFitView = false;
		}
		if (Tool == EUiTool::Zoom && !bSpacePan && ImGui::IsMouseClicked(ImGuiMouseButton_Left))
		{
			ZoomAbout(Zoom * (Io.KeyAlt ? 0.5f : 2.0f), Mouse, CanvasMin, AvailSize, Size);
		}
	}
	if (!bPanning && bHovered)
	{
		const bool bMiddle = ImGui::IsMouseClicked(ImGuiMouseButton_Middle);
		if (bMiddle || (bHandMode && ImGui::IsMouseClicked(ImGuiMouseButton_Left)))
		{
			bPanning = true;
			// Remembers which button started the pan, so releasing another one does not end it.
			PanButton = bMiddle ? ImGuiMouseButton_Middle : ImGuiMouseButton_Left;
			PanStartMouse = Mouse;
			PanStartOffset = Pan;
		}
		else if (bHandMode)
		{
			ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
		}
	}
	if (bPanning)
	{
		if (ImGui::IsMouseDown(PanButton))
		{
			// Measured from the start of the pan instead of summed frame by frame, and not tied to
			// bHovered, so the pan goes on when the pointer leaves the canvas.
			Pan = PanStartOffset + Mouse - PanStartMouse;
			bFitView = false;
			ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
		}
		else
		{
			bPanning = false;
		}
	}
	const bool bSelectTool = Tool == EUiTool::Select && !bHandMode;
	// Computed after the zoom and pan handling above; every conversion below depends on it being
	// current.
	const glm::vec2 Origin = CanvasMin + (AvailSize - Size * Zoom) * 0.5f + Pan;
	FUiLayout Layout = ComputeUiLayout(Model.Document, Size);
	// Screen pixels per layout unit. A layout scale of 1.5 at zoom 0.5 gives 0.75, so 75 pixels of
	// mouse travel are 100 units.
	const float K = Layout.Scale * Zoom;
	// Grows as the view zooms out, so small widgets stay easy to hit: 8 at full zoom, 16 at half.
	const float MinimumHit = 8.0f / std::max(Zoom, MinUiZoom);
	const auto ToLayout = [&](const glm::vec2& Pixel)
	{
		return (Pixel - Origin) / K;
	};
	std::vector<const FUiWidget*> Widgets;
	// Positions in this list are used as indices into Layout.Rects, so the list and the layout
	// have to come from the same state of the document. Both are rebuilt after an edit.
	CollectUiWidgets(Model.Document, Widgets);
	const auto IndexOf = [&](const std::string& Name) -> int
	{
		for (std::size_t Index = 0; Index < Widgets.size(); ++Index)
		{
			if (Widgets[Index]->Name == Name)
			{
				return static_cast<int>(Index);
			}
		}
		// When cast to std::size_t, -1 becomes the largest value and fails the bounds checks
		// against Layout.Rects.size() below.
		return -1;
	};
	const auto IsFreeChild = [&](const std::string& Name)
	{
		const FUiWidget* Parent = Model.FindParent(Name);
		return Parent != nullptr && Parent->Layout == EUiLayout::Free;
	};

	// What the mouse is over.
	int Hovered = -1;
	const int SelectedIndex = IndexOf(Model.Selection);
	const bool bSelectedHasParent = SelectedIndex > 0 && Model.FindParent(Model.Selection) != nullptr;
	// Handles belong to the selected widget alone, and one without a parent has none.
	if (bHovered && bSelectTool && bSelectedHasParent && static_cast<std::size_t>(SelectedIndex) < Layout.Rects.size())
	{
		const FUiRect& Rect = Layout.Rects[static_cast<std::size_t>(SelectedIndex)];
		Hovered = FindHandle(Origin + Rect.Min * K, Origin + Rect.Max * K, Mouse, IsFreeChild(Model.Selection));
	}

	// A guide near the mouse, when rulers show and no handle is closer.
	int HoveredGuide = -1;
	bool bHoveredGuideX = false;
	if (bHovered && bShowRulers && !bGuideDrag && Hovered < 0 && bSelectTool)
	{
		// Catches guides within 4 pixels. The <= lets a later guide win a tie, so a horizontal
		// guide beats a vertical one at the same distance.
		float Best = 4.0f;
		for (std::size_t Index = 0; Index < GuidesX.size(); ++Index)
		{
			const float Apart = std::fabs(Origin.x + GuidesX[Index] * K - Mouse.x);
			if (Apart <= Best)
			{
				Best = Apart;
				HoveredGuide = static_cast<int>(Index);
				bHoveredGuideX = true;
			}
		}
		for (std::size_t Index = 0; Index < GuidesY.size(); ++Index)
		{
			const float Apart = std::fabs(Origin.y + GuidesY[Index] * K - Mouse.y);
			if (Apart <= Best)
			{
				Best = Apart;
				HoveredGuide = static_cast<int>(Index);
				bHoveredGuideX = false;
			}
		}
	}

	// Pressing: a creation tool starts a rectangle, a handle resizes, a free widget moves, empty
	// space clears the selection. The Hand and Zoom tools have done their part above.
	const bool bPressed = bActivated && ImGui::IsMouseDown(ImGuiMouseButton_Left);
	if (bPressed)
	{
		Drag = FCanvasDrag();
	}
	if (bPressed && !bHandMode && Tool != EUiTool::Zoom)
	{
		if (IsCreationTool(Tool))
		{
			bCreating = true;
			CreateStart = ToLayout(Mouse);
		}
		else if (HoveredGuide >= 0)
		{
			bGuideDrag = true;
			bGuideDragX = bHoveredGuideX;
			GuideDragIndex = HoveredGuide;
			GuideDragValue = (bHoveredGuideX ? GuidesX : GuidesY)[static_cast<std::size_t>(HoveredGuide)];
		}
		else if (Hovered >= 0)
		{
			const FUiWidget* Widget = Model.Find(Model.Selection);
			const FUiRect& Rect = Layout.Rects[static_cast<std::size_t>(SelectedIndex)];
			// Stores the offsets and the rectangle as they are now, since later frames work out
			// the drag from them. The fresh id keeps this gesture apart from earlier drags of the
			// same widget.
			Drag = {1,        true,     Hovered,     Model.Selection, Widget->OffsetMin, Widget->OffsetMax,
			        Rect.Min, Rect.Max, NextDragId++};
		}
		else
		{
			const std::string Picked = Model.Pick(Layout, ToLayout(Mouse), MinimumHit);
			if (Picked.empty())
			{
				Model.Selection.clear();
			}
			else
			{
				Model.Select(Picked);
				// Any picked widget is selected, but a drag starts just for the child of a Free
				// parent.
				if (IsFreeChild(Picked))
				{
					const FUiWidget* Widget = Model.Find(Picked);
					const int Index = IndexOf(Picked);
					const FUiRect Rect = static_cast<std::size_t>(Index) < Layout.Rects.size()
					                         ? Layout.Rects[static_cast<std::size_t>(Index)]
					                         : FUiRect();
					Drag = {1,        false,    0,           Picked, Widget->OffsetMin, Widget->OffsetMax,
					        Rect.Min, Rect.Max, NextDragId++};
				}
			}
		}
	}
	// Looks at the button instead of the hover state, so a release outside the canvas also
	// finishes the rectangle.
	if (bCreating && !ImGui::IsMouseDown(ImGuiMouseButton_Left))
	{
		bCreating = false;
		CreateFromRectangle(Layout, CreateStart, ToLayout(Mouse));
		Tool = EUiTool::Select;
		// The document may have changed, so the layout and the widget list are refreshed before
		// the code below uses them.
		Layout = ComputeUiLayout(Model.Document, Size);
		CollectUiWidgets(Model.Document, Widgets);
	}
	if (bHovered && bSelectTool && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
	{
		const std::string Picked = Model.Pick(Layout, ToLayout(Mouse), MinimumHit);
		if (!Picked.empty())
		{
			Model.Select(Picked);
			RequestWidgetScript(Picked);
		}
	}
	if (bHovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right))
	{
		// A right click on empty space keeps the current selection.
		const std::string Picked = Model.Pick(Layout, ToLayout(Mouse), MinimumHit);
		if (!Picked.empty())
		{
			Model.Select(Picked);
		}
		ImGui::OpenPopup("##canvas_menu");
	}
	if (ImGui::BeginPopup("##canvas_menu"))
	{
		// With nothing valid selected, the menu acts on the root widget.
		DrawWidgetMenu(Model.Find(Model.Selection) != nullptr ? Model.Selection : Model.Document.Root.Name);
		ImGui::Separator();
		if (ImGui::MenuItem("Rulers", "Ctrl/Cmd+R", bShowRulers))
		{
			bShowRulers = !bShowRulers;
		}
		if (ImGui::MenuItem("Grid", "Ctrl/Cmd+'", bShowGrid))
		{
			bShowGrid = !bShowGrid;
		}
		if (ImGui::MenuItem("Snap to Grid", "Ctrl/Cmd+Shift+'", bSnap))
		{
			bSnap = !bSnap;
		}
		if (ImGui::MenuItem("Clear Guides", nullptr, false, !GuidesX.empty() || !GuidesY.empty()))
		{
			GuidesX.clear();
			GuidesY.clear();
		}
		ImGui::EndPopup();
	}

	// Dragging a guide: dropped inside the canvas it stays, dropped outside (on a ruler) it goes.
	if (bGuideDrag)
	{
		const float Along = bGuideDragX ? ToLayout(Mouse).x : ToLayout(Mouse).y;
		// The shortcut modifier reverses the snap setting while held: it turns snapping off when
		// bSnap is on, and on when it is off. Without snapping the guide goes to a whole unit.
		// With GridSize 8, a position of 21.3 snaps to 24; a GridSize of zero skips the division.
		GuideDragValue =
		    ImguiCompat::IsShortcutModifierDown() == bSnap
		        ? std::round(Along)
		        : (GridSize > 0 ? std::round(Along / static_cast<float>(GridSize)) * static_cast<float>(GridSize)
		                        : Along);
		ImGui::SetMouseCursor(bGuideDragX ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
		if (!ImGui::IsMouseDown(ImGuiMouseButton_Left))
		{
			std::vector<float>& Guides = bGuideDragX ? GuidesX : GuidesY;
			const bool bInside = Mouse.x >= CanvasMin.x && Mouse.y >= CanvasMin.y && Mouse.x < CanvasMin.x + Avail.x &&
			                     Mouse.y < CanvasMin.y + Avail.y;
			// A new guide has index -1 and so is not an existing one; dropped outside the canvas
			// it matches no branch and is simply forgotten.
			const bool bExisting = GuideDragIndex >= 0 && static_cast<std::size_t>(GuideDragIndex) < Guides.size();
			if (bInside && bExisting)
			{
				Guides[static_cast<std::size_t>(GuideDragIndex)] = GuideDragValue;
			}
			else if (bInside)
			{
				Guides.push_back(GuideDragValue);
			}
			else if (bExisting)
			{
				Guides.erase(Guides.begin() + GuideDragIndex);
			}
			bGuideDrag = false;
			bGuideDragX = false;
			GuideDragIndex = -1;
			GuideDragValue = 0.0f;
		}
	}

	// Moving and resizing: every frame re-applies the whole drag to the start offsets, merged
	// into one undo step by the drag's key.
	const ImVec2 DragDelta = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0.0f);
	if (Drag.Kind == 1 && bActive && ImGui::IsMouseDown(ImGuiMouseButton_Left) &&
	    (DragDelta.x != 0.0f || DragDelta.y != 0.0f))
	{
		// The modifier reverses snapping here as it does for guides; a step of 1 means whole
		// units.
		const float Step = ImguiCompat::IsShortcutModifierDown() == bSnap ? 1.0f : static_cast<float>(GridSize);
		const int H = Drag.Handle;
		// Picks the edge to be snapped: the left one for a move, the dragged one for a resize.
		// Handles 1 and 5 also get an edge here, but ApplyCanvasDrag ignores their horizontal
		// movement.
		const float EdgeX =
		    !Drag.bResize ? Drag.StartRectMin.x : ((H >= 1 && H <= 5) ? Drag.StartRectMax.x : Drag.StartRectMin.x);
		const float EdgeY =
		    !Drag.bResize ? Drag.StartRectMin.y : ((H >= 3 && H <= 7) ? Drag.StartRectMax.y : Drag.StartRectMin.y);
		const glm::vec2 Raw(DragDelta.x / K, DragDelta.y / K);
		glm::vec2 Delta(SnapCanvasDelta(EdgeX, Raw.x, Step), SnapCanvasDelta(EdgeY, Raw.y, Step));
		// Holding Alt turns guide snapping off and leaves the grid result as it is.
		if (bShowRulers && !Io.KeyAlt)
		{
			// A move can catch a guide with either side. A resize moves one edge, and a zero
			// extent makes both tests in SnapCanvasToGuides look at that edge.
			const glm::vec2 Extent = Drag.bResize ? glm::vec2(0.0f) : Drag.StartRectMax - Drag.StartRectMin;
			// Six screen pixels converted to layout units, so the pull feels the same at any zoom:
			// at K 0.5 it reaches 12 units.
			Delta.y = SnapCanvasToGuides(EdgeY, Extent.y, Raw.y, Delta.y, GuidesY, 6.0f / K);
			Delta.x = SnapCanvasToGuides(EdgeX, Extent.x, Raw.x, Delta.x, GuidesX, 6.0f / K);
		}
		if (Model.Find(Drag.Widget) != nullptr && Model.FindParent(Drag.Widget) != nullptr)
		{
			const bool bFree = IsFreeChild(Drag.Widget);
			const FCanvasDrag Gesture = Drag;
			Report(Model.EditWidget(
			    Drag.Widget,
			    [&Gesture, bFree, Delta](FUiWidget& Widget)
			    {
				    ApplyCanvasDrag(Gesture, bFree, Delta, Widget);
				    // The key combines the widget's name and the drag's id, such as
				    // "drag:Title:7". Frames of one drag share it, while the next drag of the same
				    // widget gets another.
				    return FStatus::Success();
			    },
			    "drag:" + Drag.Widget + ":" + std::to_string(Drag.Id)));
			Layout = ComputeUiLayout(Model.Document, Size);
			CollectUiWidgets(Model.Document, Widgets);
		}
	}
	if (Drag.Kind == 1 && !ImGui::IsMouseDown(ImGuiMouseButton_Left))
	{
		Drag = FCanvasDrag();
		// Clearing the key closes the undo step, so a later edit cannot merge into the finished
		// drag.
		Model.LastMergeKey.clear();
	}

	// Drawing.
	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	const glm::vec2 ScreenMax = Origin + Size * Zoom;
	// What follows is painted in order, each layer over the one before, and is cut off at the
	// canvas edge.
	DrawList->PushClipRect(ToImVec(CanvasMin), ToImVec(CanvasMin + AvailSize), true);
	DrawList->AddRectFilled(ToImVec(Origin), ToImVec(ScreenMax), ScreenBackground);
	DrawCheckerboard(DrawList, Origin, ScreenMax, CanvasMin, CanvasMin + AvailSize);
	if (PreviewHost != nullptr)
	{
		DrawPreview(DrawList, ToImVec(Origin), Zoom, Size, Layout);
	}
	else
	{
		DrawList->AddText(ToImVec(Origin + glm::vec2(8.0f)), IM_COL32(200, 200, 200, 200),
		                  "No preview (no GPU renderer): outlines only.");
	}
	if (bShowGrid)
	{
		// Lines closer than 8 pixels would blur together, so the spacing doubles, at most 12
		// times. GridSize 8 at K 0.25 starts at 2 pixels and becomes 8, showing every fourth line;
		// snapping still uses the full grid.
		float Spacing = static_cast<float>(std::max(GridSize, 1)) * K;
		for (int Doubling = 0; Doubling < 12 && Spacing < 8.0f; ++Doubling)
		{
			Spacing *= 2.0f;
		}
		const glm::vec2 Low = glm::max(Origin, CanvasMin);
		const glm::vec2 High = glm::min(ScreenMax, CanvasMin + AvailSize);
		// Starts at the first grid line inside the visible part, so lines far off the canvas cost
		// nothing. Rounding happens just for drawing and leaves the spacing exact.
		for (float X = Origin.x + std::ceil((Low.x - Origin.x) / Spacing) * Spacing; X <= High.x; X += Spacing)
		{
			DrawList->AddLine(ImVec2(std::round(X), Low.y), ImVec2(std::round(X), High.y), GridColor);
		}
		for (float Y = Origin.y + std::ceil((Low.y - Origin.y) / Spacing) * Spacing; Y <= High.y; Y += Spacing)
		{
			DrawList->AddLine(ImVec2(Low.x, std::round(Y)), ImVec2(High.x, std::round(Y)), GridColor);
		}
	}
	if (bShowRulers)
	{
		const auto DrawGuide = [&](bool bVertical, float Value)
		{
			if (bVertical)
			{
				const float X = Origin.x + Value * K;
				DrawList->AddLine(ImVec2(X, CanvasMin.y), ImVec2(X, CanvasMin.y + Avail.y), GuideColor);
			}
			else
			{
				const float Y = Origin.y + Value * K;
				DrawList->AddLine(ImVec2(CanvasMin.x, Y), ImVec2(CanvasMin.x + Avail.x, Y), GuideColor);
			}
		};
		for (std::size_t Index = 0; Index < GuidesX.size(); ++Index)
		{
			// While dragged, an existing guide is drawn at its live value; the list keeps the old
			// one until the release.
			const bool bDragged = bGuideDrag && bGuideDragX && GuideDragIndex == static_cast<int>(Index);
			DrawGuide(true, bDragged ? GuideDragValue : GuidesX[Index]);
		}
		for (std::size_t Index = 0; Index < GuidesY.size(); ++Index)
		{
			const bool bDragged = bGuideDrag && !bGuideDragX && GuideDragIndex == static_cast<int>(Index);
			DrawGuide(false, bDragged ? GuideDragValue : GuidesY[Index]);
		}
		// A guide coming from a ruler is not in either list yet, so it is drawn separately.
		if (bGuideDrag && GuideDragIndex < 0)
		{
			DrawGuide(bGuideDragX, GuideDragValue);
		}
	}
	for (std::size_t Index = 1; Index < Layout.Rects.size(); ++Index)
	{
		const FUiRect& Rect = Layout.Rects[Index];
		// Rectangles with no area are skipped, as an outline would show them as stray lines or
		// dots.
		if (Rect.Max.x > Rect.Min.x && Rect.Max.y > Rect.Min.y)
		{
			DrawList->AddRect(ToImVec(Origin + Rect.Min * K), ToImVec(Origin + Rect.Max * K), OutlineColor);
		}
	}
	// The hover outline gives way to a drag and to handles, where a press would not pick the
	// widget below.
	if (bHovered && Drag.Kind == 0 && Hovered < 0)
	{
		const std::string Under = Model.Pick(Layout, ToLayout(Mouse), MinimumHit);
		const int Index = IndexOf(Under);
		if (!Under.empty() && Under != Model.Selection && static_cast<std::size_t>(Index) < Layout.Rects.size())
		{
			const FUiRect& Rect = Layout.Rects[static_cast<std::size_t>(Index)];
			DrawList->AddRect(ToImVec(Origin + Rect.Min * K), ToImVec(Origin + Rect.Max * K), HoveredColor, 0.0f, 0,
			                  1.5f);
		}
	}
	// Looked up again because the press, double click and menu handling above can change the
	// selection after SelectedIndex was computed.
	const int Selected = IndexOf(Model.Selection);
	if (Selected >= 0 && static_cast<std::size_t>(Selected) < Layout.Rects.size())
	{
		const FUiRect& Rect = Layout.Rects[static_cast<std::size_t>(Selected)];
		const glm::vec2 Min = Origin + Rect.Min * K;
		const glm::vec2 Max = Origin + Rect.Max * K;
		DrawList->AddRect(ToImVec(Min), ToImVec(Max), SelectionColor, 0.0f, 0, 2.0f);
		if (Model.FindParent(Model.Selection) != nullptr)
		{
			const bool bFree = IsFreeChild(Model.Selection);
			for (int Handle = 0; Handle < 8; ++Handle)
			{
				if (!bFree && (Handle < 3 || Handle > 5))
				{
					continue;
				}
				const glm::vec2 Point = Min + (Max - Min) * glm::vec2(HandleX[Handle], HandleY[Handle]);
				const ImVec2 A(Point.x - 4.0f, Point.y - 4.0f);
				const ImVec2 B(Point.x + 4.0f, Point.y + 4.0f);
				DrawList->AddRectFilled(A, B, Handle == Hovered ? HoveredHandleColor : SelectionColor);
				DrawList->AddRect(A, B, HandleBorder);
			}
		}
		if (Drag.Kind == 1)
		{
			// The label gives the size in layout units, while its position is in screen pixels.
			DrawSizeLabel(DrawList, ImVec2((Min.x + Max.x) * 0.5f, Max.y), Rect.Max - Rect.Min);
		}
	}
	if (bCreating)
	{
		const FCreateRect Rect = GetCreateRect(CreateStart, ToLayout(Mouse));
		// A gesture that counts as a click has no rectangle to preview.
		if (!Rect.bClick)
		{
			const glm::vec2 Min = Origin + Rect.Min * K;
			const glm::vec2 Max = Origin + Rect.Max * K;
			DrawCreationPreview(DrawList, Tool, Min, Max, Rect.bFlip);
			DrawSizeLabel(DrawList, ImVec2((Min.x + Max.x) * 0.5f, Max.y), Rect.Max - Rect.Min);
		}
	}
	DrawList->AddRect(ToImVec(Origin), ToImVec(ScreenMax), ScreenBorder);
	DrawList->PopClipRect();
	// The rulers lie outside the canvas clip rectangle, so they are drawn after it is popped.
	if (bShowRulers)
	{
		DrawRulers(DrawList, Corner, CanvasMin, AvailSize, Origin, K, bHovered, Mouse);
	}
	// The last cursor set in a frame is the one shown, so guides come first, then handles, then a
	// move. A running resize keeps its handle's cursor even when the mouse has left the handle.
	if (HoveredGuide >= 0)
	{
		ImGui::SetMouseCursor(bHoveredGuideX ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
	}
	else if (Hovered >= 0 || (Drag.Kind == 1 && Drag.bResize))
	{
		ImGui::SetMouseCursor(HandleCursor(Drag.Kind == 1 ? Drag.Handle : Hovered));
	}
	else if (Drag.Kind == 1)
	{
		ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
	}

	char Info[160];
	int Used = std::snprintf(Info, sizeof(Info), "%d%%", static_cast<int>(std::lround(100.0f * Zoom)));
	// snprintf returns the length it wanted to write, which can exceed the buffer. Checking Used
	// first keeps the pointer and the remaining size valid; an overlong widget name is cut off.
	if (bHovered && Used > 0 && Used < static_cast<int>(sizeof(Info)))
	{
		const glm::vec2 Point = ToLayout(Mouse);
		Used += std::snprintf(Info + Used, sizeof(Info) - static_cast<std::size_t>(Used), "    x %.0f  y %.0f",
		                      static_cast<double>(Point.x), static_cast<double>(Point.y));
	}
	if (Selected >= 0 && static_cast<std::size_t>(Selected) < Layout.Rects.size() && Used > 0 &&
	    Used < static_cast<int>(sizeof(Info)))
	{
		const FUiRect& Rect = Layout.Rects[static_cast<std::size_t>(Selected)];
		std::snprintf(Info + Used, sizeof(Info) - static_cast<std::size_t>(Used), "    %s: %.0f, %.0f   %.0f x %.0f",
		              Model.Selection.c_str(), static_cast<double>(Rect.Min.x), static_cast<double>(Rect.Min.y),
		              static_cast<double>(Rect.Max.x - Rect.Min.x), static_cast<double>(Rect.Max.y - Rect.Min.y));
	}
	// The ruler buttons have moved the layout cursor, so it is placed explicitly on the line
	// reserved below the canvas.
	ImGui::SetCursorScreenPos(ImVec2(Corner.x, CanvasMin.y + Avail.y));
	ImGui::TextDisabled("%s", Info);
}

// Finds the smallest step of 1, 2 or 5 times a power of ten whose labels stand at least 70 pixels
// apart, then divides it into ticks. At 1 pixel per unit, 50 is too tight and 100 fits, giving
// ticks every 10 units with a label on each tenth. At 4 pixels, 20 spans 80 and gives ticks every
// 5.
FUiRulerSteps PickUiRulerSteps(float PixelsPerUnit)
{
	for (int Exponent = -3; Exponent <= 6; ++Exponent)
	{
		for (const int Digit : {1, 2, 5})
		{
			const double Major = static_cast<double>(Digit) * std::pow(10.0, Exponent);
			if (Major * static_cast<double>(PixelsPerUnit) < 70.0)
			{
				continue;
			}
			switch (Digit)
			{
			case 1:
				return {static_cast<float>(Major / 10.0), 10, 5};
			case 2:
				return {static_cast<float>(Major / 4.0), 4, 2};
			default:
				// A step of 5 splits into five parts, which leaves no tick in the middle, hence
				// the 0.
				return {static_cast<float>(Major / 5.0), 5, 0};
			}
		}
	}
	// Reached just when even steps of 5,000,000 units are under 70 pixels wide.
	return {};
}

void FUiEditorPanel::DrawRulers(ImDrawList* DrawList, const glm::vec2& Corner, const glm::vec2& CanvasMin,
                                const glm::vec2& Avail, const glm::vec2& Origin, float K, bool bHovered,
                                const glm::vec2& Mouse) const
{
	const ImU32 Background = IM_COL32(38, 40, 48, 255);
	const ImU32 Edge = IM_COL32(70, 74, 86, 255);
	const ImU32 Tick = IM_COL32(140, 146, 162, 255);
	const ImU32 Label = IM_COL32(190, 196, 212, 255);
	const ImU32 Marker = IM_COL32(255, 90, 80, 255);
	const glm::vec2 End = CanvasMin + Avail;
	DrawList->PushClipRect(ToImVec(Corner), ToImVec(End), true);
	DrawList->AddRectFilled(ImVec2(Corner.x, Corner.y), ImVec2(CanvasMin.x, CanvasMin.y), Background);
	DrawList->AddRectFilled(ImVec2(CanvasMin.x, Corner.y), ImVec2(End.x, CanvasMin.y), Background);
	DrawList->AddRectFilled(ImVec2(Corner.x, CanvasMin.y), ImVec2(CanvasMin.x, End.y), Background);
	DrawList->AddLine(ImVec2(CanvasMin.x, CanvasMin.y - 0.5f), ImVec2(End.x, CanvasMin.y - 0.5f), Edge);
	DrawList->AddLine(ImVec2(CanvasMin.x - 0.5f, CanvasMin.y), ImVec2(CanvasMin.x - 0.5f, End.y), Edge);
	const FUiRulerSteps Steps = PickUiRulerSteps(K);
	const double Minor = static_cast<double>(Steps.Minor);
	const auto TickLength = [&Steps](long long Index)
	{
		// The remainder is also zero for negative multiples, so labels continue correctly to the
		// left of and above the origin.
		if (Index % Steps.LabelEvery == 0)
		{
			return 16.5f;
		}
		return Steps.MiddleEvery > 0 && Index % Steps.MiddleEvery == 0 ? 8.8f : 4.84f;
	};
	// Visits every tick of one ruler that lands between Low and High on the screen, with its index
	// from the layout origin and its pixel position. A far-out view could ask for more ticks than
	// the ruler has pixels; a few thousand is plenty.
	const auto ForEachTick = [&](float AxisOrigin, float Low, float High, const auto& Visit)
	{
		constexpr int MostTicks = 4096;
		// Rounding down can give a tick just before Low, which the At >= Low test drops. Starting
		// a tick later could miss one that rounds onto the edge.
		const long long First =
		    static_cast<long long>(std::floor(static_cast<double>(Low - AxisOrigin) / static_cast<double>(K) / Minor));
		for (long long Index = First; Index < First + MostTicks; ++Index)
		{
			// Each position comes from its index instead of a running sum, so rounding errors do
			// not build up along the ruler.
			const float At = std::round(AxisOrigin + static_cast<float>(static_cast<double>(Index) * Minor) * K);
			if (At > High)
			{
				break;
			}
			if (At >= Low)
			{
				Visit(Index, At);
			}
		}
	};
	char Text[32];
	ForEachTick(Origin.x, CanvasMin.x, End.x,
	            [&](long long Index, float X)
	            {
		            DrawList->AddLine(ImVec2(X, CanvasMin.y - TickLength(Index)), ImVec2(X, CanvasMin.y), Tick);
		            if (Index % Steps.LabelEvery == 0)
		            {
			            std::snprintf(Text, sizeof(Text), "%g", static_cast<double>(Index) * Minor);
			            DrawList->AddText(ImVec2(X + 3.0f, Corner.y + 1.0f), Label, Text);
		            }
	            });
	// Less than the full font size, so the stacked characters sit closer together.
	const float LineStep = 0.85f * ImGui::GetFontSize();
	ForEachTick(Origin.y, CanvasMin.y, End.y,
	            [&](long long Index, float Y)
	            {
		            DrawList->AddLine(ImVec2(CanvasMin.x - TickLength(Index), Y), ImVec2(CanvasMin.x, Y), Tick);
		            if (Index % Steps.LabelEvery == 0)
		            {
			            // Written downwards, one character per line, to fit the narrow ruler.
			            const int Length = std::snprintf(Text, sizeof(Text), "%g", static_cast<double>(Index) * Minor);
			            // Each pass draws a single character, so 100 becomes 1, 0, 0 from top to
			            // bottom. The second limit stops before the terminator if the text was cut
			            // to fit the buffer.
			            for (int Letter = 0; Letter < Length && Letter < static_cast<int>(sizeof(Text)) - 1; ++Letter)
			            {
				            DrawList->AddText(ImVec2(Corner.x + 6.0f, Y + 3.0f + LineStep * static_cast<float>(Letter)),
				                              Label, Text + Letter, Text + Letter + 1);
			            }
		            }
	            });
	if (bHovered)
	{
		// Marks the pointer's position on both rulers, drawn last so that ticks and labels do not
		// cover it.
		DrawList->AddLine(ImVec2(Mouse.x, Corner.y), ImVec2(Mouse.x, CanvasMin.y), Marker);
		DrawList->AddLine(ImVec2(Corner.x, Mouse.y), ImVec2(CanvasMin.x, Mouse.y), Marker);
	}
	DrawList->PopClipRect();
}
