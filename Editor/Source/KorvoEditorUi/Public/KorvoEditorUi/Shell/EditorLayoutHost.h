#pragma once

// Drawing the panel layout of EditorLayout.h with ImGui, on the thread that owns the context,
// inside a frame. DrawDockSpace lays the slots out over the main viewport's work area (what the
// menu bar and other viewport bars leave) and draws the splitters; each panel then draws into its
// slot through BeginLayoutPanel / EndLayoutPanel. A slot shows a tab per shown panel; only the
// panel of the selected tab draws its body. Closing a tab hides the panel. The main menu bar, and
// bars made with ImGui::BeginViewportSideBar (imgui_internal.h) for a toolbar or a status bar,
// take their room from the work area; ImGui applies them from the frame after they appear.

#include "KorvoEditorUi/Shell/EditorLayout.h"

#include <imgui.h>

#include <string_view>

struct ImGuiWindow;

// The flags of a window that lies in the layout (a panel drawing its own window over its slot,
// a tool panel over the viewport): the slot's tab is its only title, and a click in it never
// lifts it over the floating editor windows. Such windows stay below every floating window.
inline constexpr ImGuiWindowFlags LayoutWindowFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;

// Once per frame, before the panels. bResetLayout rebuilds the default layout first (the View
// menu's Reset Layout). A frame without this call draws no panels (a maximised viewport).
void DrawDockSpace(FEditorLayout& Layout, bool bResetLayout);

// Begins panel Name in its slot. True when the panel is shown and its tab selected: draw its
// body into the current window, then call EndLayoutPanel. False for hidden panels, panels behind
// another tab, names the layout does not hold and frames without DrawDockSpace; then call nothing.
bool BeginLayoutPanel(FEditorLayout& Layout, std::string_view Name);
void EndLayoutPanel();

// Keeps Window drawn just above Below when a click has lifted Below over it, without lifting
// Window over the other windows in front of both: a panel that covers its slot, or a tool
// panel over the viewport, must never hide a floating editor window the user brought forward.
// Both are top-level windows; nothing changes when Window is already above Below.
void KeepWindowAbove(ImGuiWindow* Window, ImGuiWindow* Below);
