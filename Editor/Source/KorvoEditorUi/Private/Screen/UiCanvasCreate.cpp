/*
 * Turns a click or drag on the canvas into a new widget of the kind the current tool stands for.
 * The two canvas points become a rectangle shaped by snapping and by Shift and Alt. The widget
 * under the start point, or its nearest ancestor that can hold children, becomes the parent. The
 * rectangle is then rewritten as offsets from that parent, and the model adds the widget as one
 * undoable edit whose status goes to Report.
 */
#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Shell/ImguiCompat.h"

#include <glm/common.hpp>
#include <imgui.h>

#include <cmath>

namespace
{
// A Step of zero or less leaves the point alone, which also avoids dividing by zero. With Step 8,
// 37 becomes round(4.625) * 8 = 40.
glm::vec2 SnapPoint(const glm::vec2& Point, float Step)
{
	return Step > 0.0f ? glm::round(Point / Step) * Step : Point;
}

EUiWidgetType GetToolWidgetType(EUiTool Tool)
{
	switch (Tool)
	{
	case EUiTool::Panel:
		return EUiWidgetType::Panel;
	case EUiTool::Image:
		return EUiWidgetType::Image;
	case EUiTool::Text:
		return EUiWidgetType::Text;
	case EUiTool::Button:
		return EUiWidgetType::Button;
	case EUiTool::ProgressBar:
		return EUiWidgetType::ProgressBar;
	case EUiTool::Slider:
		return EUiWidgetType::Slider;
	case EUiTool::Checkbox:
		return EUiWidgetType::Checkbox;
	case EUiTool::Crosshair:
		return EUiWidgetType::Crosshair;
	default:
		// Tools without a case here count as shapes, and CreateFromRectangle then derives the
		// shape from the tool's value.
		return EUiWidgetType::Shape;
	}
}
} // namespace

FCreateRect MakeCreateRect(const glm::vec2& Start, const glm::vec2& End, EUiTool Tool, float Step, bool bShift,
                           bool bAlt)
{
	FCreateRect Rect;
	// Both axes must stay under 4 units to count as a click, so a drag of 100 by 0 still draws a
	// flat line.
	if (std::fabs(End.x - Start.x) < 4.0f && std::fabs(End.y - Start.y) < 4.0f)
	{
		Rect.bClick = true;
		Rect.Min = Rect.Max = SnapPoint(Start, Step);
		return Rect;
	}
	glm::vec2 From = Start;
	glm::vec2 Extent = End - Start;
	if (bShift && Tool == EUiTool::Line)
	{
		const float Length = std::sqrt(Extent.x * Extent.x + Extent.y * Extent.y);
		const float Quarter = 3.14159265f / 4.0f;
		// Rounds the direction to the nearest 45 degrees and keeps the length: an extent of (10,
		// 3) lies at about 17 degrees and becomes about (10.4, 0).
		const float Angle = std::round(std::atan2(Extent.y, Extent.x) / Quarter) * Quarter;
		Extent = glm::vec2(std::cos(Angle), std::sin(Angle)) * Length;
	}
	else if (bShift)
	{
		const float Side = std::max(std::fabs(Extent.x), std::fabs(Extent.y));
		// The longer side wins and each axis keeps its drag direction: (30, -10) becomes (30,
		// -30).
		Extent = glm::vec2(std::copysign(Side, Extent.x), std::copysign(Side, Extent.y));
	}
	if (bAlt)
	{
		// Start becomes the centre. This follows the Shift step so that the constrained extent is
		// what gets mirrored: start 100 with extent 20 gives 80 to 120.
		From -= Extent;
		Extent *= 2.0f;
	}
	const glm::vec2 A = SnapPoint(From, Step);
	const glm::vec2 B = SnapPoint(From + Extent, Step);
	if (Tool == EUiTool::Line)
	{
		// Must be worked out before min and max discard the direction. A drag from (0, 0) to (10,
		// -10) gives -100, so the line is flipped.
		Rect.bFlip = (B.x - A.x) * (B.y - A.y) < 0.0f;
	}
	Rect.Min = glm::min(A, B);
	Rect.Max = glm::max(A, B);
	if (Tool != EUiTool::Line)
	{
		// Snapping can pull both corners onto one grid line, so other shapes keep at least 4 units
		// per axis. A line may be flat.
		Rect.Max = glm::max(Rect.Max, Rect.Min + glm::vec2(4.0f));
	}
	return Rect;
}

FCreateRect FUiEditorPanel::GetCreateRect(const glm::vec2& Start, const glm::vec2& End) const
{
	const ImGuiIO& Io = ImGui::GetIO();
	// The modifier inverts the snap setting: the grid applies when exactly one of the two is on,
	// otherwise points round to whole units.
	const float Step = ImguiCompat::IsShortcutModifierDown() == bSnap ? 1.0f : static_cast<float>(GridSize);
	return MakeCreateRect(Start, End, Tool, Step, Io.KeyShift, Io.KeyAlt);
}

void FUiEditorPanel::CreateFromRectangle(const FUiLayout& Layout, const glm::vec2& Start, const glm::vec2& End)
{
	const EUiWidgetType Type = GetToolWidgetType(Tool);
	// The subtraction relies on the shape tools following EUiTool::Rectangle in the same order as
	// the values of EUiShape.
	const EUiShape Shape = Type == EUiWidgetType::Shape
	                           ? static_cast<EUiShape>(static_cast<int>(Tool) - static_cast<int>(EUiTool::Rectangle))
	                           : EUiShape::Rectangle;
	std::vector<const FUiWidget*> Widgets;
	CollectUiWidgets(Model.Document, Widgets);
	// Rectangles are matched to widgets by index, so a differing count means the layout belongs to
	// another state of the tree.
	if (Layout.Rects.size() != Widgets.size())
	{
		return;
	}
	std::string Parent = Model.Document.Root.Name;
	for (std::string At = Model.Pick(Layout, Start, 6.0f); !At.empty();)
	{
		const FUiWidget* Widget = Model.Find(At);
		if (Widget != nullptr && UiWidgetTypeHasChildren(Widget->Type))
		{
			Parent = At;
			break;
		}
		const FUiWidget* Above = Model.FindParent(At);
		At = Above != nullptr ? Above->Name : std::string();
	}
	FUiRect ParentRect;
	for (std::size_t Index = 0; Index < Widgets.size(); ++Index)
	{
		if (Widgets[Index]->Name == Parent)
		{
			ParentRect = Layout.Rects[Index];
			break;
		}
	}
	const FUiWidget Template = MakeUiWidget(Type, "Template");
	glm::vec2 DefaultSize = Template.OffsetMax - Template.OffsetMin;
	if (Type == EUiWidgetType::Shape && Shape == EUiShape::Line)
	{
		DefaultSize.y = 0.0f;
	}
	const FCreateRect Rect = GetCreateRect(Start, End);
	glm::vec2 Min = Rect.Min;
	glm::vec2 Max = Rect.Max;
	if (Rect.bClick)
	{
		const bool bWhole = ImguiCompat::IsShortcutModifierDown() == bSnap;
		// A click centres the default size on the raw start point and then snaps the corner: start
		// 100, size 50 and grid 8 give 75, then 72.
		Min = Start - DefaultSize * 0.5f;
		Min = bWhole ? glm::round(Min) : SnapPoint(Min, static_cast<float>(GridSize));
		Max = Min + DefaultSize;
	}
	const bool bFreeParent = Model.Find(Parent)->Layout == EUiLayout::Free;
	const glm::vec2 ParentSize = ParentRect.Max - ParentRect.Min;
	const bool bFlip = Rect.bFlip;
	Report(Model.AddWidget(Type, Parent, -1, nullptr,
	                       [&](FUiWidget& Widget)
	                       {
		                       if (Type == EUiWidgetType::Shape)
		                       {
			                       Widget.Shape = Shape;
			                       Widget.Flip = bFlip;
		                       }
		                       if (Type == EUiWidgetType::Button)
		                       {
			                       Widget.Text = "Button";
		                       }
		                       if (bFreeParent)
		                       {
			                       // Offsets are measured from the anchor point: with a parent
			                       // from 100 to 300 and an anchor of 0.5, a left edge at 180
			                       // becomes -20.
			                       Widget.OffsetMin = Min - (ParentRect.Min + Widget.AnchorMin * ParentSize);
			                       Widget.OffsetMax = Max - (ParentRect.Min + Widget.AnchorMax * ParentSize);
		                       }
		                       else
		                       {
			                       // A parent that is not Free gets just the size, without the
			                       // drawn position.
			                       Widget.OffsetMin = glm::vec2(0.0f);
			                       Widget.OffsetMax = Max - Min;
		                       }
	                       }));
}
