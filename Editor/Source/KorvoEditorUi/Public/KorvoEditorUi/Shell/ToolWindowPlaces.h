#pragma once

// Where the floating editor windows of the main window open: each at its own place, in a
// cascade inside the main viewport's work area, or where the user last left it (kept in the
// layout file). Main thread, inside a frame of the editor's ImGui context.

#include "KorvoEditorUi/Shell/EditorLayout.h"

#include <imgui.h>

#include <span>

struct FToolWindowDefault
{
	// The window's ImGui name.
	const char* Name = "";
	ImVec2 Size;
};

// Before the tools are drawn: a window ImGui has not made yet gets its remembered place, else
// the cascade's place at its index in Tools, with its size; both kept inside the work area.
void PlaceToolWindows(const FEditorLayout& Layout, std::span<const FToolWindowDefault> Tools);

// After they were drawn: a shown window moved or resized (no mouse button still held) is
// remembered in Layout, which then counts a change.
void RememberToolWindowPlaces(FEditorLayout& Layout, std::span<const FToolWindowDefault> Tools);
