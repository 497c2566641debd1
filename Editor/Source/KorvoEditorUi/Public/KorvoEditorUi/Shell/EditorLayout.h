#pragma once

// The main editor window's panel layout. This ImGui has no docking, so the editor keeps its own:
// five fixed slots (a left column, a right column split into top and bottom, a bottom row under
// the centre, and the centre), four splitters the user drags, and tabs where several panels
// share a slot. Panels are named by their window titles ("Outliner", "Viewport", ...); each has a
// fixed slot and can be shown or hidden. A slot with no shown panel gives its room to the centre.
//
// Typical use by the editor window (main thread):
//
//     const std::filesystem::path State =                                    // at start-up; empty
//         OpenEditorStateDirectory(GetEditorPaths().EditorStateDirectory, Settings); // when refused
//     FEditorLayout Layout = LoadEditorLayout(State / EditorLayoutFileName);
//     DrawDockSpace(Layout, bResetRequested);                   // each frame, after the menu bar
//     if (ConsumeLayoutBuilt(Layout)) { BringLayoutPanelToFront(Layout, "Content Browser"); }
//     if (BeginLayoutPanel(Layout, "Outliner")) { DrawOutliner(...); EndLayoutPanel(); }
//     ...                                                       // one such pair per panel
//     if (Layout.ChangeCount != SavedCount) { SaveEditorLayout(Layout, File); ... }
//
// The View menu's panel toggles name panels by GetEditorPanelName (MenuModel.h): TogglePanel shows
// or hides that name with SetLayoutPanelVisible, and FMenuState::PanelVisible reads
// IsLayoutPanelVisible; Reset Layout is DrawDockSpace's bResetLayout.
//
// The file is ours, not ImGui's: keep ImGui's own settings file (io.IniFilename) off it, or null,
// since ImGui would write its window records over it.
//
// The model and its file are plain data and free functions; the drawing lives in EditorLayoutHost.h.

#include "KorvoCore/Result.h"

#include <imgui.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

enum class ELayoutSlot : std::uint8_t
{
	Left,
	RightTop,
	RightBottom,
	Bottom,
	Centre,
};

inline constexpr int LayoutSlotCount = 5;

// The four fractions: Left of the whole width; Right of the width left of it; Bottom of the
// height, under the centre column only; RightTop of the right column's height.
enum class ELayoutSplit : std::uint8_t
{
	Left,
	Right,
	Bottom,
	RightTop,
};

inline constexpr int LayoutSplitCount = 4;
inline constexpr float MinLayoutFraction = 0.05f;
inline constexpr float MaxLayoutFraction = 0.9f;
inline constexpr float LayoutSplitterThickness = 4.0f;
inline constexpr std::string_view EditorLayoutFileName = "EditorLayout.ini";

struct FLayoutPanel
{
	std::string Name;
	ELayoutSlot Slot = ELayoutSlot::Centre;
	bool bVisible = true;
	// Whether its tab offers a close button: the View menu brings closed panels back, and it
	// lists every panel but the viewport.
	bool bCanClose = true;
};

// Where a floating editor window was left, in the main window's coordinates.
struct FToolWindowPlace
{
	std::string Name;
	ImVec2 Pos;
	ImVec2 Size;
};

struct FLayoutRect
{
	ImVec2 Min;
	ImVec2 Max;
};

struct FLayoutGeometry
{
	std::array<FLayoutRect, LayoutSlotCount> Slots{};
	std::array<bool, LayoutSlotCount> bSlotShown{};
	std::array<FLayoutRect, LayoutSplitCount> Splitters{};
	std::array<bool, LayoutSplitCount> bSplitterShown{};
	// The length in pixels each split's fraction is measured against.
	std::array<float, LayoutSplitCount> SplitSpans{};
};

struct FEditorLayout
{
	std::array<float, LayoutSplitCount> Splits = {0.17f, 0.24f, 0.28f, 0.38f};
	// Tabs of a slot appear in this order.
	std::vector<FLayoutPanel> Panels;
	// The panel each slot shows; empty or hidden means its first shown panel.
	std::array<std::string, LayoutSlotCount> FrontPanels;
	// The floating editor windows the user moved or resized, by ImGui name.
	std::vector<FToolWindowPlace> ToolPlaces;
	// Moves on every change the user makes; the owner saves when it moves.
	std::uint64_t ChangeCount = 0;
	// Set when the default layout was (re)built; ConsumeLayoutBuilt answers it once.
	bool bLayoutBuilt = false;

	// Per frame, kept by the drawing code.
	FLayoutGeometry Geometry;
	int GeometryFrame = -1;
	std::array<int, LayoutSlotCount> TabsFrame = {-1, -1, -1, -1, -1};
	std::array<bool, LayoutSlotCount> bSelectFront = {true, true, true, true, true};
};

// The seven panels where a first start puts them, with bLayoutBuilt set.
FEditorLayout MakeDefaultEditorLayout();
// Back to the default splits and fronts with every panel shown; sets bLayoutBuilt.
void ResetEditorLayout(FEditorLayout& Layout);
// True once after each rebuild of the default layout.
bool ConsumeLayoutBuilt(FEditorLayout& Layout);

// Null for names the layout does not hold.
const FLayoutPanel* FindLayoutPanel(const FEditorLayout& Layout, std::string_view Name);
bool IsLayoutPanelVisible(const FEditorLayout& Layout, std::string_view Name);
void SetLayoutPanelVisible(FEditorLayout& Layout, std::string_view Name, bool bVisible);
// Shows the panel and makes it its slot's shown tab.
void BringLayoutPanelToFront(FEditorLayout& Layout, std::string_view Name);
// The shown panel of Slot; empty when the slot has none.
std::string_view GetFrontLayoutPanel(const FEditorLayout& Layout, ELayoutSlot Slot);

// Slot and splitter rectangles for the area at Pos of Size.
FLayoutGeometry ComputeLayoutGeometry(const FEditorLayout& Layout, ImVec2 Pos, ImVec2 Size);
// Moves a splitter by DeltaPixels (right or down positive), keeping fractions within bounds.
void DragLayoutSplit(FEditorLayout& Layout, const FLayoutGeometry& Geometry, ELayoutSplit Split, float DeltaPixels);

// The layout file: splits, hidden panels, shown tabs and tool window places, one per line.
std::string WriteEditorLayoutText(const FEditorLayout& Layout);
// The default layout with the file's settings applied; fails naming the bad line.
TResult<FEditorLayout> ParseEditorLayoutText(std::string_view Text);
// Written to a temporary file and renamed over File; the error names the file.
FStatus SaveEditorLayout(const FEditorLayout& Layout, const std::filesystem::path& File);
// The saved layout, or the default (bLayoutBuilt set) when File is missing or cannot be read;
// a damaged file is reported once in the log, naming it.
FEditorLayout LoadEditorLayout(const std::filesystem::path& File);
