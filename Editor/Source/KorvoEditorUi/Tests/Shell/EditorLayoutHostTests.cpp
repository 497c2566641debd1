/*
 * Runs the dock space and its panels in a headless ImGui frame loop and checks what ends up on
 * screen and in the layout model. FLayoutFrame holds one FEditorLayout that persists between
 * frames, so a click, drag or reset in one frame shows its effect in the next. The tests push in
 * both directions: mouse input has to reach the model, and changes to the model have to reach the
 * drawn slots. Positions come from a 1000 by 600 display, and slots are found as ImGui windows
 * named "##Slot." plus the slot. Frames must have run before a window, tab bar or tab can be
 * looked up, since ImGui creates them while drawing. The last test needs no layout and checks the
 * display order of plain windows.
 */
#include "KorvoEditorUi/Shell/EditorLayoutHost.h"

#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
const char* const PanelNames[] = {"Place Actors",    "Outliner", "Details", "Render Settings",
                                  "Content Browser", "Log",      "Viewport"};

// Stands in for the editor's main loop: set the fields between frames, call Draw inside a frame,
// then read Drawn.
struct FLayoutFrame
{
	FEditorLayout Layout = MakeDefaultEditorLayout();
	bool bDrawDockSpace = true;
	bool bReset = false;
	// Names of the panels whose BeginLayoutPanel returned true in the latest frame; earlier frames
	// leave no trace here.
	std::set<std::string> Drawn;

	void Draw()
	{
		Drawn.clear();
		if (bDrawDockSpace)
		{
			// The dock space goes before the panels, which draw into the slots it lays out;
			// without this call BeginLayoutPanel refuses them all.
			DrawDockSpace(Layout, bReset);
		}
		// A reset request lasts for one frame. Left set, it would rebuild the default in every
		// later frame and undo whatever a test changes.
		bReset = false;
		for (const char* Name : PanelNames)
		{
			if (BeginLayoutPanel(Layout, Name))
			{
				Drawn.insert(Name);
				ImGui::TextUnformatted(Name);
				// The end call belongs to a begin that returned true, unlike ImGui's own Begin and
				// End, which pair up whatever Begin returns.
				EndLayoutPanel();
			}
		}
	}
};

// Finds the screen point at which to click a panel's tab, from the tab bar as the last frame left
// it. On failure it records a test failure and returns (0, 0), so the caller carries on with a
// harmless point.
ImVec2 TabCentre(const char* SlotWindow, const char* Panel)
{
	ImGuiWindow* Window = ImGui::FindWindowByName(SlotWindow);
	ImGuiTabBar* TabBar =
	    Window != nullptr ? ImGui::GetCurrentContext()->TabBars.GetByKey(Window->GetID("##Tabs")) : nullptr;
	if (TabBar == nullptr)
	{
		ADD_FAILURE() << "no tab bar in " << SlotWindow;
		return ImVec2();
	}
	// ImGui seeds a tab's ID with the ID of its tab bar, so the same hash has to be rebuilt here
	// to find the tab from outside the bar.
	ImGuiTabItem* Tab = ImGui::TabBarFindTabByID(TabBar, ImHashStr(Panel, 0, TabBar->ID));
	if (Tab == nullptr)
	{
		ADD_FAILURE() << "no tab " << Panel;
		return ImVec2();
	}
	// Offset counts from the bar's left edge. Aiming at 30 percent of the tab's width keeps the
	// click off the close button at its right end.
	return ImVec2(TabBar->BarRect.Min.x + Tab->Offset + Tab->Width * 0.3f, TabBar->BarRect.GetCenter().y);
}
} // namespace

TEST(EditorLayoutHost, ShownFrontPanelsDrawIntoTheirSlots)
{
	FImguiFixture Fixture(ImVec2(1000, 600));
	FLayoutFrame Frame;
	Fixture.RunFrames(2, [&] { Frame.Draw(); });
	EXPECT_EQ(Frame.Drawn,
	          (std::set<std::string>{"Place Actors", "Outliner", "Details", "Content Browser", "Viewport"}))
	    << "panels behind another tab draw nothing";

	const ImGuiWindow* Left = Fixture.FindWindow("##Slot.Left");
	ASSERT_NE(Left, nullptr);
	EXPECT_EQ(Left->Pos.x, 0.0f);
	// 0.17 of the 1000 pixel width; the 4 pixel splitter then puts the centre at 174.
	EXPECT_EQ(Left->Size.x, 170.0f);
	const ImGuiWindow* Centre = Fixture.FindWindow("##Slot.Centre");
	ASSERT_NE(Centre, nullptr);
	EXPECT_EQ(Centre->Pos.x, 174.0f);
	// The bottom slot takes 0.28 of 600, which is 168, and its splitter 4, leaving 428.
	EXPECT_EQ(Centre->Size.y, 428.0f);

	Frame.bDrawDockSpace = false;
	Fixture.RunFrame([&] { Frame.Draw(); });
	EXPECT_TRUE(Frame.Drawn.empty()) << "without the dock space (a maximised viewport) no panel draws";
}

TEST(EditorLayoutHost, ClickingATabShowsItsPanelAndCountsAsAChange)
{
	FImguiFixture Fixture(ImVec2(1000, 600));
	FLayoutFrame Frame;
	const auto Draw = [&]
	{
		Frame.Draw();
	};
	// These frames also give TabCentre a tab bar to read, since its result is worked out before
	// the click runs any frame.
	Fixture.RunFrames(3, Draw);
	const std::uint64_t Before = Frame.Layout.ChangeCount;
	EXPECT_EQ(Before, 0u) << "settling the loaded tabs is no change";

	Fixture.Click(TabCentre("##Slot.Bottom", "Log"), Draw);
	Fixture.RunFrame(Draw);
	EXPECT_EQ(GetFrontLayoutPanel(Frame.Layout, ELayoutSlot::Bottom), "Log");
	EXPECT_TRUE(Frame.Drawn.count("Log"));
	EXPECT_FALSE(Frame.Drawn.count("Content Browser"));
	EXPECT_GT(Frame.Layout.ChangeCount, Before);

	// The opposite direction to the click: the model changes first and the ImGui tab bar has to
	// follow it.
	BringLayoutPanelToFront(Frame.Layout, "Content Browser");
	Fixture.RunFrames(2, Draw);
	EXPECT_TRUE(Frame.Drawn.count("Content Browser")) << "code can bring a tab forward";
}

TEST(EditorLayoutHost, DraggingTheLeftSplitterWidensTheLeftColumn)
{
	FImguiFixture Fixture(ImVec2(1000, 600));
	FLayoutFrame Frame;
	const auto Draw = [&]
	{
		Frame.Draw();
	};
	Fixture.RunFrames(2, Draw);
	// The press at 172 lies in the gap from 170 to 174. Moving 100 of 1000 pixels adds 0.1 to the
	// fraction 0.17.
	Fixture.Drag(ImVec2(172, 300), ImVec2(272, 300), Draw);
	EXPECT_NEAR(Frame.Layout.Splits[static_cast<std::size_t>(ELayoutSplit::Left)], 0.27f, 1e-4f);
	Fixture.RunFrame(Draw);
	EXPECT_EQ(Fixture.FindWindow("##Slot.Left")->Size.x, 270.0f);

	// The gap is 4 pixels (270 to 274); a press up to 4 pixels either side of it grabs it too.
	Fixture.Drag(ImVec2(267, 300), ImVec2(217, 300), Draw);
	EXPECT_NEAR(Frame.Layout.Splits[static_cast<std::size_t>(ELayoutSplit::Left)], 0.22f, 1e-4f);
	// The column now ends at 220 and the gap at 224, so the next press at 225 is one pixel to the
	// right of the gap.
	Fixture.RunFrame(Draw);
	Fixture.Drag(ImVec2(225, 300), ImVec2(275, 300), Draw);
	EXPECT_NEAR(Frame.Layout.Splits[static_cast<std::size_t>(ELayoutSplit::Left)], 0.27f, 1e-4f);
	Fixture.RunFrame(Draw);
	// The gap is back at 270 to 274, so 260 is 10 pixels away, beyond the 4 pixel reach, and the
	// fraction must stay.
	Fixture.Drag(ImVec2(260, 300), ImVec2(200, 300), Draw);
	EXPECT_NEAR(Frame.Layout.Splits[static_cast<std::size_t>(ELayoutSplit::Left)], 0.27f, 1e-4f)
	    << "farther inside a panel the press is the panel's";
}

TEST(EditorLayoutHost, HiddenPanelsAndResetFollowTheModel)
{
	FImguiFixture Fixture(ImVec2(1000, 600));
	FLayoutFrame Frame;
	const auto Draw = [&]
	{
		Frame.Draw();
	};
	SetLayoutPanelVisible(Frame.Layout, "Place Actors", false);
	SetLayoutPanelVisible(Frame.Layout, "Content Browser", false);
	Fixture.RunFrames(2, Draw);
	EXPECT_FALSE(Frame.Drawn.count("Place Actors"));
	EXPECT_TRUE(Frame.Drawn.count("Log")) << "the remaining tab of the slot shows";
	// With its single panel hidden, the left slot gives up its column and its splitter, so the
	// centre begins at the display's edge.
	EXPECT_EQ(Fixture.FindWindow("##Slot.Centre")->Pos.x, 0.0f);

	// Clears the built mark that the default layout starts with; otherwise the last check would
	// pass even if the reset never marked a rebuild.
	ConsumeLayoutBuilt(Frame.Layout);
	Frame.bReset = true;
	Fixture.RunFrames(2, Draw);
	EXPECT_TRUE(Frame.Drawn.count("Place Actors"));
	EXPECT_TRUE(Frame.Drawn.count("Content Browser"));
	EXPECT_TRUE(ConsumeLayoutBuilt(Frame.Layout));
}

TEST(EditorLayoutHost, SlotsStayClearOfTheMenuBar)
{
	FImguiFixture Fixture(ImVec2(1000, 600));
	FLayoutFrame Frame;
	const auto Draw = [&]
	{
		// ImGui takes a main menu bar out of the viewport's work area from the following frame on,
		// so a single frame would not show the settled slots.
		if (ImGui::BeginMainMenuBar())
		{
			ImGui::MenuItem("File");
			ImGui::EndMainMenuBar();
		}
		Frame.Draw();
	};
	Fixture.RunFrames(3, Draw);
	const float BarHeight = ImGui::GetFrameHeight();
	const ImGuiWindow* Left = Fixture.FindWindow("##Slot.Left");
	ASSERT_NE(Left, nullptr);
	EXPECT_EQ(Left->Pos.y, BarHeight);
	// The slot gets shorter by the bar's height; were it merely moved down, its lower edge would
	// pass 600.
	EXPECT_EQ(Left->Pos.y + Left->Size.y, 600.0f);
}

TEST(EditorLayoutHost, ClosingATabHidesItsPanelButTheViewportHasNoCloseButton)
{
	FImguiFixture Fixture(ImVec2(1000, 600));
	FLayoutFrame Frame;
	const auto Draw = [&]
	{
		Frame.Draw();
	};
	Fixture.RunFrames(3, Draw);
	ImGuiWindow* Bottom = Fixture.FindWindow("##Slot.Bottom");
	ImGuiTabBar* Tabs = ImGui::GetCurrentContext()->TabBars.GetByKey(Bottom->GetID("##Tabs"));
	ASSERT_NE(Tabs, nullptr);
	ImGuiTabItem* Tab = ImGui::TabBarFindTabByID(Tabs, ImHashStr("Log", 0, Tabs->ID));
	ASSERT_NE(Tab, nullptr);
	// The close button sits at the right end of the tab.
	const float CloseX = Tabs->BarRect.Min.x + Tab->Offset + Tab->Width - ImGui::GetFontSize() * 0.5f -
	                     ImGui::GetStyle().FramePadding.x * 0.5f;
	// Log stands behind Content Browser, and ImGui shows the close button of an unselected tab on
	// hover, so a frame with the pointer resting there comes before the press.
	Fixture.MoveMouse(ImVec2(CloseX, Tabs->BarRect.GetCenter().y));
	Fixture.RunFrame(Draw);
	Fixture.Click(ImVec2(CloseX, Tabs->BarRect.GetCenter().y), Draw);
	Fixture.RunFrame(Draw);
	EXPECT_FALSE(IsLayoutPanelVisible(Frame.Layout, "Log"));
	EXPECT_TRUE(IsLayoutPanelVisible(Frame.Layout, "Content Browser"));

	const FLayoutPanel* Viewport = FindLayoutPanel(Frame.Layout, "Viewport");
	ASSERT_NE(Viewport, nullptr);
	EXPECT_FALSE(Viewport->bCanClose);
}

// Display order is back to front. A panel kept above its slot lands right over the slot, so a
// floating window in front of both stays in front; a panel already above changes nothing.
TEST(EditorLayoutHost, KeepWindowAboveLiftsAWindowOnlyOverTheOneBelow)
{
	// Both lists name windows back to front, as in ImGui's display list. A case without Floating
	// in Before has that window sent to the back.
	struct FCase
	{
		std::vector<std::string> Before;
		std::vector<std::string> After;
	};
	const FCase Cases[] = {
	    {{"Panel", "Slot", "Floating"}, {"Slot", "Panel", "Floating"}},
	    {{"Panel", "Slot"}, {"Slot", "Panel"}},
	    {{"Slot", "Panel", "Floating"}, {"Slot", "Panel", "Floating"}},
	    {{"Slot", "Floating", "Panel"}, {"Slot", "Floating", "Panel"}},
	};
	for (const FCase& Case : Cases)
	{
		FImguiFixture Ui;
		const auto DrawAll = [&]
		{
			for (const std::string& Name : {std::string("Slot"), std::string("Panel"), std::string("Floating")})
			{
				ImGui::Begin(Name.c_str());
				// A child window sits in the display list too and must not count as the next window.
				ImGui::BeginChild("Child", ImVec2(10, 10));
				ImGui::EndChild();
				ImGui::End();
			}
		};
		// Creates the windows, so that FindWindow can return them while the next frame rearranges
		// them.
		Ui.RunFrame(DrawAll);
		const bool bHasFloating = Case.Before.size() == 3;
		Ui.RunFrame(
		    [&]
		    {
			    DrawAll();
			    for (const std::string& Name : Case.Before)
			    {
				    // Raising the windows one after another leaves them in the order of Before,
				    // the last one raised being frontmost.
				    ImGui::BringWindowToDisplayFront(Ui.FindWindow(Name));
			    }
			    if (!bHasFloating)
			    {
				    ImGui::BringWindowToDisplayBack(Ui.FindWindow("Floating"));
			    }
			    KeepWindowAbove(Ui.FindWindow("Panel"), Ui.FindWindow("Slot"));
		    });
		std::vector<std::pair<int, std::string>> Order;
		for (const std::string& Name : Case.After)
		{
			// The child windows hold places in the display list too, so the indices have gaps; the
			// order is compared, not the numbers.
			Order.emplace_back(ImGui::FindWindowDisplayIndex(Ui.FindWindow(Name)), Name);
		}
		std::sort(Order.begin(), Order.end());
		std::vector<std::string> After;
		for (const auto& Entry : Order)
		{
			After.push_back(Entry.second);
		}
		EXPECT_EQ(After, Case.After) << Case.Before[0] << " first";
	}
}
