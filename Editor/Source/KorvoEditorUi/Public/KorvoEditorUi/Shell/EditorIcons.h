#pragma once

// The editor's icons, drawn as vector shapes on a Dear ImGui draw list so they stay sharp at
// any size and take any tint; the program carries no icon pictures. Colours are ImGui packed
// colours (red in the lowest byte). Drawing reads the current style (its global alpha), so it
// runs on the ImGui thread inside a frame.

#include <imgui.h>

#include <cstdint>

enum class EEditorIcon : int
{
	Play = 0,
	PlayFromHere,
	Pause,
	Stop,
	Save,
	Settings,
	FolderUp,
	Folder,
	File,
	Model,
	Light,
	Environment,
	Sound,
	Script,
	Physics,
	Image,
	Scene,
	Sea,
	Entity,
	Material,
	Camera,
	Select,
	Terrain,
	Foliage,
	Modeling,
	MeshPaint,
	Animation,
	Cylinder,
	Cone,
	Sphere,
	LinearStair,
	CurvedStair,
	SpiralStair,
	ReflectionProbe,
	NimbraVolume,
	Move,
	Rotate,
	Scale,
	WorldSpace,
	LocalSpace,
	View,
	ViewLit,
	ViewUnlit,
	ViewNormals,
	ViewWireframe,
	Show,
	SnapMove,
	SnapTurn,
	SnapScale,
	CameraSpeed,
	Maximize,
	Restore,
};

inline constexpr int EditorIconCount = 52;

// Draws Icon filling the square of side Size pixels around Centre, in Color with its alpha
// scaled by the style's global alpha. A value outside the enumeration draws nothing. The
// draw list's flags are left as they were.
void DrawEditorIcon(ImDrawList* DrawList, EEditorIcon Icon, ImVec2 Centre, float Size, ImU32 Color);

// Color with red, green and blue scaled by Factor and clamped to 0..255 (truncated); alpha kept.
ImU32 Brightness(ImU32 Color, float Factor);

// A square button of side Size showing Icon at 0.62 of it: a rounded background while hovered,
// held or selected (the accent for selected). Tooltip may be null; it shows while hovered and
// not held. Returns true in the frame the button is clicked.
bool EditorIconButton(const char* Id, EEditorIcon Icon, float Size, bool bSelected, ImU32 Color, const char* Tooltip);

// True in the frame the Delete key, or else the Backspace key, went down (no key repeat).
bool IsDeleteKeyPressed();
