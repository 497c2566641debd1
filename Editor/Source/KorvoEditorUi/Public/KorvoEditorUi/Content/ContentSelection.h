#pragma once

// What the content browser decides without drawing: the selected paths and how a click
// changes them, what a drag carries, how a tile's label is cut to fit and how a size reads.
// Plain values and free functions; main thread.

#include "KorvoEditorUi/Content/ContentBrowserModel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Ordered Content paths without repeats; the last is the primary selection.
struct FContentSelection
{
	std::vector<std::string> Paths;

	void Clear() { Paths.clear(); }
	bool Contains(std::string_view Path) const;
	// Moves an equal path to the end, or appends it.
	void Add(std::string_view Path);
	void Toggle(std::string_view Path);
	// The last path, or an empty text.
	const std::string& GetPrimary() const;
	// Replaces each path; empty results and repeats (after the first) are dropped.
	void Map(const std::function<std::string(const std::string&)>& Function);
};

// A click on the tile of Path with the modifiers held: Shift selects the listed range from the
// primary, Ctrl or Super toggles, a plain click selects only the tile.
void ApplyTileClick(FContentSelection& Selection, const std::vector<FContentEntry>& Entries, const std::string& Path,
                    bool bShift, bool bCtrlOrSuper);

struct FContentDrag
{
	std::vector<std::string> Paths; // the selected listed paths, in list order
	const char* PayloadType = nullptr;
};

// What a drag from the tile of Path carries: that tile alone unless it is selected (and then it
// becomes the selection), every selected listed item otherwise.
FContentDrag BeginContentDrag(FContentSelection& Selection, const std::vector<FContentEntry>& Entries,
                              const std::string& Path);

// The name whole when it measures at most MaxWidth, else as many whole characters as fit with
// "..." after them; never splits a UTF-8 character.
std::string CutTileLabel(std::string_view Name, float MaxWidth, const std::function<float(std::string_view)>& Measure);

// "%llu B" below 1 KiB, "%.1f KiB" below 1 MiB, "%.1f MiB" from there.
std::string FormatContentSize(std::uint64_t Bytes);

// The targets that do not lie inside another target, in their order.
std::vector<std::string> DropNestedTargets(const std::vector<std::string>& Targets);
