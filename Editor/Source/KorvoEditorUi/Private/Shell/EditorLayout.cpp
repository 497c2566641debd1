/*
 * Holds the state rules of a panel layout with fixed slots and works out where each slot lies on
 * screen. Panels sit in one list and carry their slot and visibility, while a slot's front panel
 * is stored by name and resolved on reading, so a hidden front needs no repair. The geometry is
 * derived from that state alone, and a splitter drag turns pixels back into a fraction with the
 * spans of the same geometry. Edits to panels, fronts or splits raise ChangeCount, and
 * bSelectFront asks the tab bar to follow a choice made in code.
 */
#include "KorvoEditorUi/Shell/EditorLayout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
std::size_t IndexOf(ELayoutSlot Slot)
{
	return static_cast<std::size_t>(Slot);
}

// The return type follows TLayout, so a const layout gives a const pointer and a mutable one a
// pointer to edit through. It points into Panels and must not be kept across a replacement of that
// list.
template <typename TLayout> auto FindPanel(TLayout& Layout, std::string_view Name) -> decltype(&Layout.Panels[0])
{
	for (auto& Panel : Layout.Panels)
	{
		if (Panel.Name == Name)
		{
			return &Panel;
		}
	}
	return nullptr;
}

bool HasShownPanel(const FEditorLayout& Layout, ELayoutSlot Slot)
{
	return !GetFrontLayoutPanel(Layout, Slot).empty();
}

FLayoutRect MakeRect(float X, float Y, float Width, float Height)
{
	return FLayoutRect{ImVec2(X, Y), ImVec2(X + std::max(Width, 0.0f), Y + std::max(Height, 0.0f))};
}
} // namespace

FEditorLayout MakeDefaultEditorLayout()
{
	FEditorLayout Layout;
	// List order matters: where a slot's stored front names no shown panel, the first shown one
	// wins, so Details comes before Render Settings.
	Layout.Panels = {
	    {"Place Actors", ELayoutSlot::Left, true},      {"Outliner", ELayoutSlot::RightTop, true},
	    {"Details", ELayoutSlot::RightBottom, true},    {"Render Settings", ELayoutSlot::RightBottom, true},
	    {"Content Browser", ELayoutSlot::Bottom, true}, {"Log", ELayoutSlot::Bottom, true},
	    {"Viewport", ELayoutSlot::Centre, true, false},
	};
	Layout.bLayoutBuilt = true;
	return Layout;
}

void ResetEditorLayout(FEditorLayout& Layout)
{
	const FEditorLayout Default = MakeDefaultEditorLayout();
	// Only these members are taken from the default. ToolPlaces stays as it is, and ChangeCount
	// keeps rising rather than restarting, so a comparison with an earlier count notices the
	// reset.
	Layout.Splits = Default.Splits;
	Layout.Panels = Default.Panels;
	Layout.FrontPanels = Default.FrontPanels;
	Layout.bSelectFront.fill(true);
	Layout.bLayoutBuilt = true;
	++Layout.ChangeCount;
}

bool ConsumeLayoutBuilt(FEditorLayout& Layout)
{
	const bool bBuilt = Layout.bLayoutBuilt;
	Layout.bLayoutBuilt = false;
	return bBuilt;
}

const FLayoutPanel* FindLayoutPanel(const FEditorLayout& Layout, std::string_view Name)
{
	return FindPanel(Layout, Name);
}

bool IsLayoutPanelVisible(const FEditorLayout& Layout, std::string_view Name)
{
	const FLayoutPanel* Panel = FindLayoutPanel(Layout, Name);
	return Panel != nullptr && Panel->bVisible;
}

void SetLayoutPanelVisible(FEditorLayout& Layout, std::string_view Name, bool bVisible)
{
	FLayoutPanel* Panel = FindPanel(Layout, Name);
	if (Panel == nullptr || Panel->bVisible == bVisible)
	{
		return;
	}
	Panel->bVisible = bVisible;
	// Showing or hiding can change which panel the slot resolves to, so the tab bar must select
	// anew. FrontPanels is left alone: hiding a front Log uncovers Content Browser, and showing
	// Log again puts it back in front unless another was chosen meanwhile.
	Layout.bSelectFront[IndexOf(Panel->Slot)] = true;
	++Layout.ChangeCount;
}

void BringLayoutPanelToFront(FEditorLayout& Layout, std::string_view Name)
{
	FLayoutPanel* Panel = FindPanel(Layout, Name);
	if (Panel == nullptr)
	{
		return;
	}
	SetLayoutPanelVisible(Layout, Name, true);
	std::string& Front = Layout.FrontPanels[IndexOf(Panel->Slot)];
	if (Front != Name)
	{
		Front = std::string(Name);
		++Layout.ChangeCount;
	}
	// Asked for even when the stored name already matched, since the panel may only just have been
	// shown.
	Layout.bSelectFront[IndexOf(Panel->Slot)] = true;
}

// The stored front counts only while it is visible and in this slot; otherwise the first shown
// panel does. An empty result means the slot shows nothing. The view refers to the panel's own
// name, so it lasts no longer than that entry.
std::string_view GetFrontLayoutPanel(const FEditorLayout& Layout, ELayoutSlot Slot)
{
	const std::string& Front = Layout.FrontPanels[IndexOf(Slot)];
	std::string_view FirstShown;
	for (const FLayoutPanel& Panel : Layout.Panels)
	{
		if (Panel.Slot != Slot || !Panel.bVisible)
		{
			continue;
		}
		if (Panel.Name == Front)
		{
			return Panel.Name;
		}
		if (FirstShown.empty())
		{
			FirstShown = Panel.Name;
		}
	}
	return FirstShown;
}

FLayoutGeometry ComputeLayoutGeometry(const FEditorLayout& Layout, ImVec2 Pos, ImVec2 Size)
{
	const float Gap = LayoutSplitterThickness;
	const float Width = std::max(Size.x, 0.0f);
	const float Height = std::max(Size.y, 0.0f);
	const auto Fraction = [&](ELayoutSplit Split)
	{
		return Layout.Splits[static_cast<std::size_t>(Split)];
	};

	FLayoutGeometry Geometry;
	const bool bLeft = HasShownPanel(Layout, ELayoutSlot::Left);
	const bool bRightTop = HasShownPanel(Layout, ELayoutSlot::RightTop);
	const bool bRightBottom = HasShownPanel(Layout, ELayoutSlot::RightBottom);
	const bool bRight = bRightTop || bRightBottom;
	const bool bBottom = HasShownPanel(Layout, ELayoutSlot::Bottom);

	// A hidden column gives up both its width and its gap. With Width 1000, a gap of 4 and
	// fractions 0.2 and 0.25, left is 200, AfterLeft 796, right 199 and centre 593; RightX is 801,
	// and 801 + 199 ends exactly at 1000.
	const float LeftWidth = bLeft ? std::round(Width * Fraction(ELayoutSplit::Left)) : 0.0f;
	const float AfterLeft = std::max(Width - LeftWidth - (bLeft ? Gap : 0.0f), 0.0f);
	const float RightWidth = bRight ? std::round(AfterLeft * Fraction(ELayoutSplit::Right)) : 0.0f;
	const float CentreWidth = std::max(AfterLeft - RightWidth - (bRight ? Gap : 0.0f), 0.0f);
	const float CentreX = Pos.x + (bLeft ? LeftWidth + Gap : 0.0f);
	const float RightX = CentreX + CentreWidth + (bRight ? Gap : 0.0f);

	const float BottomHeight = bBottom ? std::round(Height * Fraction(ELayoutSplit::Bottom)) : 0.0f;
	const float CentreHeight = std::max(Height - BottomHeight - (bBottom ? Gap : 0.0f), 0.0f);
	const float RightTopHeight = bRightTop && bRightBottom ? std::round(Height * Fraction(ELayoutSplit::RightTop))
	                             : bRightTop               ? Height
	                                                       : 0.0f;
	const float RightBottomY = Pos.y + (bRightTop && bRightBottom ? RightTopHeight + Gap : 0.0f);
	// Takes whatever height is left instead of rounding a second fraction, so the right column
	// ends level with the others.
	const float RightBottomHeight = bRightBottom ? std::max(Pos.y + Height - RightBottomY, 0.0f) : 0.0f;

	Geometry.Slots[IndexOf(ELayoutSlot::Left)] = MakeRect(Pos.x, Pos.y, LeftWidth, Height);
	Geometry.Slots[IndexOf(ELayoutSlot::Centre)] = MakeRect(CentreX, Pos.y, CentreWidth, CentreHeight);
	Geometry.Slots[IndexOf(ELayoutSlot::Bottom)] =
	    MakeRect(CentreX, Pos.y + CentreHeight + Gap, CentreWidth, BottomHeight);
	Geometry.Slots[IndexOf(ELayoutSlot::RightTop)] = MakeRect(RightX, Pos.y, RightWidth, RightTopHeight);
	Geometry.Slots[IndexOf(ELayoutSlot::RightBottom)] = MakeRect(RightX, RightBottomY, RightWidth, RightBottomHeight);
	// These lists are positional and must follow the order of ELayoutSlot, as those below follow
	// ELayoutSplit. The centre counts as shown even when it has no visible panel.
	Geometry.bSlotShown = {bLeft, bRightTop, bRightBottom, bBottom, true};

	const auto SplitIndex = [](ELayoutSplit Split)
	{
		return static_cast<std::size_t>(Split);
	};
	Geometry.Splitters[SplitIndex(ELayoutSplit::Left)] = MakeRect(Pos.x + LeftWidth, Pos.y, Gap, Height);
	Geometry.Splitters[SplitIndex(ELayoutSplit::Right)] = MakeRect(RightX - Gap, Pos.y, Gap, Height);
	Geometry.Splitters[SplitIndex(ELayoutSplit::Bottom)] = MakeRect(CentreX, Pos.y + CentreHeight, CentreWidth, Gap);
	Geometry.Splitters[SplitIndex(ELayoutSplit::RightTop)] = MakeRect(RightX, Pos.y + RightTopHeight, RightWidth, Gap);
	Geometry.bSplitterShown = {bLeft, bRight, bBottom, bRightTop && bRightBottom};
	// The lengths each fraction was multiplied by, which a drag divides by again. Right is a share
	// of AfterLeft, not of the full width.
	Geometry.SplitSpans = {Width, AfterLeft, Height, Height};
	return Geometry;
}

void DragLayoutSplit(FEditorLayout& Layout, const FLayoutGeometry& Geometry, ELayoutSplit Split, float DeltaPixels)
{
	const std::size_t Index = static_cast<std::size_t>(Split);
	const float Span = Geometry.SplitSpans[Index];
	// Written as a negation so that a NaN span is refused along with zero and negative ones.
	if (!(Span > 0.0f) || !std::isfinite(DeltaPixels) || DeltaPixels == 0.0f)
	{
		return;
	}
	// Left and RightTop measure the side before the splitter, Right and Bottom the side after it.
	const bool bMeasuresAfter = Split == ELayoutSplit::Right || Split == ELayoutSplit::Bottom;
	// With a span of 800, dragging the Right splitter 40 pixels to the right gives -0.05, so a
	// fraction of 0.25 becomes 0.20.
	const float Change = (bMeasuresAfter ? -DeltaPixels : DeltaPixels) / Span;
	const float Moved = std::clamp(Layout.Splits[Index] + Change, MinLayoutFraction, MaxLayoutFraction);
	// A drag against a limit is clamped to the value already held and so does not count as a
	// change.
	if (Moved != Layout.Splits[Index])
	{
		Layout.Splits[Index] = Moved;
		++Layout.ChangeCount;
	}
}
