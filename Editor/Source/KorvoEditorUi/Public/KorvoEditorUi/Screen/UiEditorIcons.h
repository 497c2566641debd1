#pragma once

// The screen editor's own vector icons, drawn with draw-list primitives into a square of any size
// in one colour, and the square icon button built on them.

#include <imgui.h>

namespace UiEditorIcons
{
enum class EIcon : int
{
	Home,
	Layers,
	Properties,
	Toolbox,
	Rulers,
	AlignLeft,
	AlignCenterH,
	AlignRight,
	AlignTop,
	AlignCenterV,
	AlignBottom,
	Select,
	Hand,
	Zoom,
	ZoomIn,
	ZoomOut,
	Fit,
	Grid,
	Snap,
	Rectangle,
	Ellipse,
	Triangle,
	Diamond,
	Line,
	Panel,
	Image,
	Text,
	Button,
	ProgressBar,
	Slider,
	Checkbox,
	Crosshair,
	Save,
	Revert,
	Undo,
	Redo,
	Duplicate,
	Delete,
	Forward,
	Backward,
	Export,
};

inline constexpr int IconCount = 41;

// Width of the icons' outlines in a square of Side pixels; never thinner than 1.5 px.
float StrokeWidth(float Side);

// Draws Icon into the square of side Side whose top-left corner is TopLeft. A value outside the
// enumeration draws nothing.
void DrawIcon(ImDrawList* DrawList, EIcon Icon, ImVec2 TopLeft, float Side, ImU32 Colour);

// A filled triangle with its tip at Tip, its base centre Length behind the tip along the unit
// Direction and its base 1.2 x Length wide.
void DrawArrowHead(ImDrawList* DrawList, ImVec2 Tip, ImVec2 Direction, float Length, ImU32 Colour);

// A square button of side Side at the cursor. The tooltip also shows while disabled; a disabled
// button never reports a click.
bool IconButton(const char* Id, EIcon Icon, const char* Tooltip, bool bSelected, bool bEnabled, float Side);
} // namespace UiEditorIcons
