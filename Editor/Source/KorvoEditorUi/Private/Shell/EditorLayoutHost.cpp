/*
 * Draws the layout with Dear ImGui and feeds the user's drags, tab clicks and closings back into
 * it. DrawDockSpace has to run first in a frame: it computes the geometry, stamps it with the
 * frame number and handles the splitters in a window behind the panels. BeginLayoutPanel then
 * opens the window shared by a slot's panels; the first call for a slot in a frame places it and
 * draws its tabs. EndLayoutPanel belongs only after a true result, because a false one has already
 * closed what it opened.
 */
#include "KorvoEditorUi/Shell/EditorLayoutHost.h"

#include "KorvoEditorUi/Shell/EditorTheme.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <string>

namespace
{
// Indexed by ELayoutSlot. IsLayoutWindow recognises these windows by the "##Slot." prefix, so the
// two must change together.
constexpr const char* SlotWindowNames[LayoutSlotCount] = {"##Slot.Left", "##Slot.RightTop", "##Slot.RightBottom",
                                                          "##Slot.Bottom", "##Slot.Centre"};
constexpr const char* SplitterIds[LayoutSplitCount] = {"##Split.Left", "##Split.Right", "##Split.Bottom",
                                                       "##Split.RightTop"};

constexpr ImGuiWindowFlags FixedWindowFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                              ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                              ImGuiWindowFlags_NoSavedSettings;

ImVec2 SizeOf(const FLayoutRect& Rect)
{
	return ImVec2(Rect.Max.x - Rect.Min.x, Rect.Max.y - Rect.Min.y);
}

constexpr float SplitterGrabMargin = 4.0f;

// Tells the host and slot windows from others, such as tool windows or popups lying over a
// splitter, which must keep their own clicks.
bool IsLayoutWindow(const ImGuiWindow* Window)
{
	if (Window == nullptr)
	{
		return false;
	}
	const std::string_view Name = Window->Name;
	return Name == "##DockHost" || Name.starts_with("##Slot.");
}

void DrawSplitter(FEditorLayout& Layout, ELayoutSplit Split)
{
	const std::size_t Index = static_cast<std::size_t>(Split);
	const FLayoutRect& Rect = Layout.Geometry.Splitters[Index];
	const ImVec2 Size = SizeOf(Rect);
	if (!Layout.Geometry.bSplitterShown[Index] || Size.x <= 0.0f || Size.y <= 0.0f)
	{
		return;
	}
	const bool bVertical = Split == ELayoutSplit::Left || Split == ELayoutSplit::Right;
	ImGui::SetCursorScreenPos(Rect.Min);
	ImGui::InvisibleButton(SplitterIds[Index], Size);
	// The gap is thin; the empty padding of the slot windows beside it grabs the splitter too.
	const ImVec2 Margin = bVertical ? ImVec2(SplitterGrabMargin, 0.0f) : ImVec2(0.0f, SplitterGrabMargin);
	const ImVec2 GrabMin(Rect.Min.x - Margin.x, Rect.Min.y - Margin.y);
	const ImVec2 GrabMax(Rect.Max.x + Margin.x, Rect.Max.y + Margin.y);
	ImGuiContext& Context = *ImGui::GetCurrentContext();
	// RootWindow is used because the mouse is usually over a panel's child window, whose root is
	// the slot window.
	const bool bOverLayout = Context.HoveredWindow != nullptr && IsLayoutWindow(Context.HoveredWindow->RootWindow);
	// Either the thin button itself is hovered, or the mouse is within the margin and no other
	// item is hovered or active. The second condition leaves a scroll bar or button near the edge
	// of a panel usable. The final false stops the test being clipped to the host window.
	const bool bInGrab =
	    ImGui::IsItemHovered() || (bOverLayout && Context.HoveredId == 0 && ImGui::GetActiveID() == 0 &&
	                               ImGui::IsMouseHoveringRect(GrabMin, GrabMax, false));
	if (bInGrab && !ImGui::IsItemActive() && ImGui::IsMouseClicked(ImGuiMouseButton_Left))
	{
		// A click in the margin misses the invisible button, so the button is made active by hand.
		// ActiveIdMouseButton tells ImGui which mouse button keeps it held; from then on the drag
		// goes on like an ordinary press.
		ImGui::SetActiveID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
		Context.ActiveIdMouseButton = ImGuiMouseButton_Left;
	}
	const bool bActive = ImGui::IsItemActive();
	if (bActive || bInGrab)
	{
		ImGui::SetMouseCursor(bVertical ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
		ImVec4 Accent = EditorAccentColor();
		Accent.w = bActive ? 1.0f : 0.8f;
		ImGui::GetWindowDrawList()->AddRectFilled(Rect.Min, Rect.Max, ImGui::ColorConvertFloat4ToU32(Accent));
	}
	if (bActive)
	{
		const ImVec2 Delta = ImGui::GetIO().MouseDelta;
		// Only the fraction changes here. The geometry stays that of this frame, so the splitter
		// moves at the next DrawDockSpace.
		DragLayoutSplit(Layout, Layout.Geometry, Split, bVertical ? Delta.x : Delta.y);
	}
}

// The tab bar of a slot, once a frame; it decides which panel the slot shows.
void DrawSlotTabs(FEditorLayout& Layout, ELayoutSlot Slot)
{
	const std::size_t SlotIndex = static_cast<std::size_t>(Slot);
	const std::string Front(GetFrontLayoutPanel(Layout, Slot));
	const bool bSelectFront = Layout.bSelectFront[SlotIndex];
	// Cleared before the tabs are drawn, so that a request raised by closing a panel further down
	// survives until the next frame.
	Layout.bSelectFront[SlotIndex] = false;
	if (!ImGui::BeginTabBar("##Tabs", ImGuiTabBarFlags_FittingPolicyScroll))
	{
		return;
	}
	std::string Selected;
	std::string Closed;
	for (const FLayoutPanel& Panel : Layout.Panels)
	{
		if (Panel.Slot != Slot || !Panel.bVisible)
		{
			continue;
		}
		// ImGui sets this to false when the tab's close button is pressed. A panel that cannot
		// close passes null instead and gets no such button.
		bool bOpen = true;
		const ImGuiTabItemFlags Flags = bSelectFront && Panel.Name == Front ? ImGuiTabItemFlags_SetSelected : 0;
		if (ImGui::BeginTabItem(Panel.Name.c_str(), Panel.bCanClose ? &bOpen : nullptr, Flags))
		{
			Selected = Panel.Name;
			ImGui::EndTabItem();
		}
		if (!bOpen)
		{
			Closed = Panel.Name;
		}
	}
	ImGui::EndTabBar();
	// While a selection is being asked for, the tab bar may still report its old tab for a frame.
	if (!bSelectFront && !Selected.empty() && Selected != Front)
	{
		Layout.FrontPanels[SlotIndex] = Selected;
		++Layout.ChangeCount;
	}
	if (!Closed.empty())
	{
		// Hiding waits until the loop and the tab bar have ended, and goes through the setter so
		// that the slot's new front is selected.
		SetLayoutPanelVisible(Layout, Closed, false);
	}
}
} // namespace

void DrawDockSpace(FEditorLayout& Layout, bool bResetLayout)
{
	// Resetting before the geometry is computed makes the default layout appear in this same
	// frame.
	if (bResetLayout)
	{
		ResetEditorLayout(Layout);
	}
	const ImGuiViewport* Viewport = ImGui::GetMainViewport();
	Layout.Geometry = ComputeLayoutGeometry(Layout, Viewport->WorkPos, Viewport->WorkSize);
	Layout.GeometryFrame = ImGui::GetFrameCount();

	ImGui::SetNextWindowPos(Viewport->WorkPos);
	ImGui::SetNextWindowSize(Viewport->WorkSize);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
	ImGui::Begin("##DockHost", nullptr,
	             FixedWindowFlags | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoBringToFrontOnFocus |
	                 ImGuiWindowFlags_NoNavFocus | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
	// Begin has read the three values by now; popping them here keeps them from reaching anything
	// drawn inside the host.
	ImGui::PopStyleVar(3);
	// The host catches the splitters' clicks over the whole area: it lies below every panel.
	ImGui::BringWindowToDisplayBack(ImGui::GetCurrentWindow());
	for (int Split = 0; Split < LayoutSplitCount; ++Split)
	{
		DrawSplitter(Layout, static_cast<ELayoutSplit>(Split));
	}
	ImGui::End();
}

bool BeginLayoutPanel(FEditorLayout& Layout, std::string_view Name)
{
	const FLayoutPanel* Panel = FindLayoutPanel(Layout, Name);
	// The frame check refuses a rectangle left from an earlier frame, so without DrawDockSpace in
	// this frame no panel is drawn.
	if (Panel == nullptr || !Panel->bVisible || Layout.GeometryFrame != ImGui::GetFrameCount())
	{
		return false;
	}
	const ELayoutSlot Slot = Panel->Slot;
	const std::size_t SlotIndex = static_cast<std::size_t>(Slot);
	const FLayoutRect& Rect = Layout.Geometry.Slots[SlotIndex];
	// Several panels share one slot window, and a later Begin with the same name appends to it.
	// Placing it and drawing the tab bar must therefore happen once per frame.
	const bool bFirstInFrame = Layout.TabsFrame[SlotIndex] != ImGui::GetFrameCount();
	if (bFirstInFrame)
	{
		ImGui::SetNextWindowPos(Rect.Min);
		ImGui::SetNextWindowSize(SizeOf(Rect));
	}
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 4));
	ImGui::Begin(SlotWindowNames[SlotIndex], nullptr,
	             LayoutWindowFlags | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
	ImGui::PopStyleVar();
	if (bFirstInFrame)
	{
		Layout.TabsFrame[SlotIndex] = ImGui::GetFrameCount();
		DrawSlotTabs(Layout, Slot);
	}
	// The tab bar may just have hidden this panel or chosen another.
	if (!IsLayoutPanelVisible(Layout, Name) || GetFrontLayoutPanel(Layout, Slot) != Name)
	{
		// ImGui requires End for every Begin, also when the panel is not the one shown.
		ImGui::End();
		return false;
	}
	// The child carries the panel's name, so panels sharing a slot keep separate scroll positions.
	// A child without a border has no padding unless the flag asks for it.
	ImGui::BeginChild(std::string(Name).c_str(), ImVec2(0, 0), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
	return true;
}

void EndLayoutPanel()
{
	ImGui::EndChild();
	ImGui::End();
}

// Lifts Window just over Below without covering what already lies higher. With the order host,
// tool, slot, slot's child, popup, keeping the tool above the slot gives host, slot, slot's child,
// tool, popup.
void KeepWindowAbove(ImGuiWindow* Window, ImGuiWindow* Below)
{
	const int WindowIndex = ImGui::FindWindowDisplayIndex(Window);
	const int BelowIndex = ImGui::FindWindowDisplayIndex(Below);
	// A negative index means the window is not in the display list. A window already above is left
	// where it is.
	if (WindowIndex < 0 || BelowIndex < 0 || WindowIndex > BelowIndex)
	{
		return;
	}
	// The display list also holds child windows; the one to slide under is the next top-level
	// window above Below.
	const ImVector<ImGuiWindow*>& Windows = ImGui::GetCurrentContext()->Windows;
	for (int Index = BelowIndex + 1; Index < Windows.Size; ++Index)
	{
		if ((Windows[Index]->Flags & ImGuiWindowFlags_ChildWindow) == 0)
		{
			ImGui::BringWindowToDisplayBehind(Window, Windows[Index]);
			return;
		}
	}
	ImGui::BringWindowToDisplayFront(Window);
}
