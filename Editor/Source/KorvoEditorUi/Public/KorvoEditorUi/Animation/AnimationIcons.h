#pragma once

// The animation tools' vector icons, drawn on an ImGui draw list into any square so they scale
// with the frame height and take the given colour, and the square icon button built on them.

#include <imgui.h>

#include <cstdint>

enum class EAnimationIcon : std::uint8_t
{
	Save = 0,
	Undo = 1,
	Redo = 2,
	Plus = 3,
	Duplicate = 4,
	Delete = 5,
	Revert = 6,
	Play = 7,
	Pause = 8,
	Stop = 9,
	Key = 10,
	Unkey = 11,
	FullScreen = 12,
	LeaveFullScreen = 13,
	Close = 14,
	GizmoMove = 15,
	GizmoRotate = 16,
	GizmoScale = 17,
	GizmoWorld = 18,
	GizmoLocal = 19,
};

namespace AnimationIcons
{
// Width of an icon's lines at a square of Size pixels; never thinner than 1.5 px.
float LineWidth(float Size);

// Points are in the unit square, placed at Origin + point x Size.
void Draw(ImDrawList* DrawList, EAnimationIcon Icon, ImVec2 Origin, float Size, std::uint32_t Colour);
void Line(ImDrawList* DrawList, ImVec2 Origin, float Size, ImVec2 A, ImVec2 B, std::uint32_t Colour, float Thickness);
void Rect(ImDrawList* DrawList, ImVec2 Origin, float Size, ImVec2 Min, ImVec2 Max, std::uint32_t Colour,
          float Thickness, bool bFilled);
void Triangle(ImDrawList* DrawList, ImVec2 Origin, float Size, ImVec2 A, ImVec2 B, ImVec2 C, std::uint32_t Colour);
void TurnArrow(ImDrawList* DrawList, ImVec2 Origin, float Size, bool bLeft, std::uint32_t Colour, float Thickness);
} // namespace AnimationIcons

// A square button of the frame height at the cursor. A disabled button keeps its tooltip and
// takes the click, but reports false.
bool AnimationIconButton(const char* Id, EAnimationIcon Icon, const char* Tooltip, bool bEnabled, bool bBadge,
                         bool bActive);
bool AnimationIconButton(const char* Id, EAnimationIcon Icon, const char* Tooltip, bool bActive);
