/*
 * Opens five floating tool windows over a test project, drives the editor with simulated clicks,
 * drags and menu commands, and checks where the windows sit and which is in front. The fixture
 * asks for the tools and runs frames before a test looks anything up, because an ImGui window
 * exists only once it has been drawn. Stacking is read from ImGui's internal window list. State
 * changed directly, such as a flag, focus or display size, is likewise followed by frames before
 * the result is read.
 */
#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoAssets/MaterialAsset.h"
#include "KorvoEditorUi/Shell/MenuModel.h"
#include "KorvoEditorUi/Shell/ToolWindowFocus.h"
#include "MainWindow/EditorUiFixture.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Every floating editor window open at once over the Legs project.
class EditorUiToolWindows : public EditorUiLegsFixture
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(EditorUiLegsFixture::SetUp());
		// A skip inside the base SetUp returns only from that function, so without this check the
		// setup would carry on in a skipped test.
		if (IsSkipped())
		{
			return;
		}
		std::filesystem::create_directories(Content / "Materials");
		ASSERT_TRUE(SaveMaterialAssetFile(Content / "Materials/Brick.kmat", FMaterialAsset{}).bOk);
		Temp.Write("Demo/Content/Scripts/Game.lua", "-- the game\n");

		Window->ContentBrowser.MaterialToOpen = "Materials/Brick.kmat";
		Window->ScriptEditor.Open("Scripts/Game.lua", Session);
		Window->UiEditor.bVisible = true;
		Window->AnimationEditor.SetOpen(Session, true);
		ASSERT_TRUE(Window->CollisionTool.Open(Session, Legs, Content));
		Ui.RunFrames(3, Draw);
	}

	// The top-level windows of the layout: slots, and the panels drawn over them.
	std::vector<ImGuiWindow*> FindLayoutWindows() const
	{
		std::vector<ImGuiWindow*> Found;
		for (ImGuiWindow* Shown : ImGui::GetCurrentContext()->Windows)
		{
			const std::string_view Name = Shown->Name;
			// ImGui keeps windows that are no longer drawn in its list, so Active drops the stale
			// ones. Child windows go too, since they are stacked with their parent.
			if (Shown->Active && (Shown->Flags & ImGuiWindowFlags_ChildWindow) == 0 &&
			    (Name.starts_with("##Slot.") || Name == "Viewport" || Name == "Content Browser"))
			{
				Found.push_back(Shown);
			}
		}
		return Found;
	}

	// ImGui takes the part from ### onwards as the window's identity, so this name finds the
	// collision tool whatever title is displayed before it.
	const std::vector<const char*> ToolNames = {"Material Editor", "Script Editor", "UI Editor", "Animation Editor",
	                                            "###CollisionEditor"};
};
} // namespace

TEST_F(EditorUiToolWindows, EveryToolOpensAtItsOwnPlaceAndStaysInFrontOfTheDockedPanels)
{
	if (IsSkipped())
	{
		return;
	}
	std::vector<ImVec2> Places;
	const ImGuiViewport* Main = ImGui::GetMainViewport();
	for (const char* Name : ToolNames)
	{
		const ImGuiWindow* Tool = FindShownWindow(Name);
		ASSERT_NE(Tool, nullptr) << Name;
		EXPECT_GE(Tool->Pos.x, Main->WorkPos.x) << Name;
		EXPECT_GE(Tool->Pos.y, Main->WorkPos.y) << Name;
		EXPECT_LE(Tool->Pos.x + Tool->Size.x, Main->WorkPos.x + Main->WorkSize.x) << Name << " fits the window";
		EXPECT_LE(Tool->Pos.y + Tool->Size.y, Main->WorkPos.y + Main->WorkSize.y) << Name << " fits the window";
		// Only an identical top-left corner fails; tools may partly overlap.
		for (const ImVec2& Place : Places)
		{
			EXPECT_FALSE(Place.x == Tool->Pos.x && Place.y == Tool->Pos.y) << Name << " opens over another tool";
		}
		Places.push_back(Tool->Pos);
	}

	const std::vector<ImGuiWindow*> Panels = FindLayoutWindows();
	ASSERT_GE(Panels.size(), 5u);
	for (ImGuiWindow* Panel : Panels)
	{
		// A point of the panel no tool covers: a click there reaches the panel.
		ImVec2 Point(-1.0f, -1.0f);
		// Scans the panel in steps of 17 pixels: one at x 0, y 20 is first tried at (8, 50), then
		// (25, 50). The inner break leaves only the row, so the outer condition also stops once
		// Point.x is no longer negative.
		for (float Y = Panel->Pos.y + 30.0f; Y < Panel->Pos.y + Panel->Size.y - 4.0f && Point.x < 0.0f; Y += 17.0f)
		{
			for (float X = Panel->Pos.x + 8.0f; X < Panel->Pos.x + Panel->Size.x - 8.0f; X += 17.0f)
			{
				bool bCovered = false;
				for (const char* Name : ToolNames)
				{
					const ImGuiWindow* Tool = FindShownWindow(Name);
					bCovered = bCovered || (Tool != nullptr && ImRect(Tool->Pos, ImVec2(Tool->Pos.x + Tool->Size.x,
					                                                                    Tool->Pos.y + Tool->Size.y))
					                                               .Contains(ImVec2(X, Y)));
				}
				if (!bCovered)
				{
					Point = ImVec2(X, Y);
					break;
				}
			}
		}
		// A panel with no free grid point is skipped, as a click there would land on a tool.
		if (Point.x < 0.0f)
		{
			continue;
		}
		Ui.Click(Point, Draw);
		for (const char* Name : ToolNames)
		{
			ImGuiWindow* Tool = FindShownWindow(Name);
			ASSERT_NE(Tool, nullptr) << Name << " closed after a click in " << Panel->Name;
			for (ImGuiWindow* Other : FindLayoutWindows())
			{
				// The display index counts from back to front, so the greater index is the window
				// nearer the viewer.
				EXPECT_GT(ImGui::FindWindowDisplayIndex(Tool), ImGui::FindWindowDisplayIndex(Other))
				    << Name << " is covered by " << Other->Name << " after a click in " << Panel->Name;
			}
		}
	}
}

TEST_F(EditorUiToolWindows, AMovedToolIsRememberedInTheLayout)
{
	if (IsSkipped())
	{
		return;
	}
	const ImGuiWindow* Script = FindShownWindow("Script Editor");
	ASSERT_NE(Script, nullptr);
	const ImVec2 Title(Script->Pos.x + 60.0f, Script->Pos.y + 8.0f);
	const std::uint64_t Changes = Window->Layout.ChangeCount;
	Ui.Drag(Title, ImVec2(Title.x + 100.0f, Title.y + 50.0f), Draw);
	Ui.RunFrame(Draw);
	// Only the dragged tool gets an entry; the four left where they opened add none.
	ASSERT_EQ(Window->Layout.ToolPlaces.size(), 1u);
	EXPECT_EQ(Window->Layout.ToolPlaces[0].Name, "Script Editor");
	// Compared with the window's real position rather than the start plus 100, so the check
	// doesn't depend on how many pixels the drag delivers.
	EXPECT_EQ(Window->Layout.ToolPlaces[0].Pos.x, Script->Pos.x);
	EXPECT_GT(Window->Layout.ChangeCount, Changes) << "the layout file is written again";
}

TEST_F(EditorUiToolWindows, TheWindowMenuBringsAToolForward)
{
	if (IsSkipped())
	{
		return;
	}
	for (int Tool = 0; Tool < ToolWindowCount; ++Tool)
	{
		Window->HandleMenuAction(FMenuAction{EMenuCommand::ShowToolWindow, Tool});
		Ui.RunFrame(Draw);
		// Index 0 is the material editor, 1 the script editor and any other the collision tool, so
		// a larger ToolWindowCount needs another name here.
		const char* Expected = Tool == 0 ? "Material Editor" : Tool == 1 ? "Script Editor" : "###CollisionEditor";
		ASSERT_NE(ImGui::GetCurrentContext()->NavWindow, nullptr);
		// Focus may rest on a child inside the tool, hence the comparison through RootWindow.
		EXPECT_EQ(ImGui::GetCurrentContext()->NavWindow->RootWindow, ImGui::FindWindowByName(Expected)) << Expected;
	}
}

// The two tools the Window menu opens and closes: chosen while covered, they come forward; chosen
// again, now in view, they close.
TEST_F(EditorUiToolWindows, TheWindowMenuBringsACoveredAnimationOrUiEditorForwardAndClosesOneInView)
{
	if (IsSkipped())
	{
		return;
	}
	struct FCase
	{
		EMenuCommand Command;
		const char* Name;
	};
	for (const FCase& Case : {FCase{EMenuCommand::ToggleAnimationEditor, "Animation Editor"},
	                          FCase{EMenuCommand::ToggleUiEditor, "UI Editor"}})
	{
		SCOPED_TRACE(Case.Name);
		ImGuiWindow* Tool = FindShownWindow(Case.Name);
		ASSERT_NE(Tool, nullptr);
		// Another tool put squarely over it.
		ImGuiWindow* Cover = FindShownWindow("Material Editor");
		ASSERT_NE(Cover, nullptr);
		// Sharing the top-left corner and then taking focus puts the cover above the tool.
		ImGui::SetWindowPos(Cover, Tool->Pos);
		ImGui::FocusWindow(Cover);
		Ui.RunFrame(Draw);
		// The same command closes a tool that is in view, so the first half means something only
		// if the tool really starts out covered.
		ASSERT_FALSE(IsToolWindowInFront(Case.Name));

		Window->HandleMenuAction(FMenuAction{Case.Command, 0});
		Ui.RunFrames(2, Draw);
		Tool = FindShownWindow(Case.Name);
		ASSERT_NE(Tool, nullptr) << "a covered window stays open";
		EXPECT_GT(ImGui::FindWindowDisplayIndex(Tool), ImGui::FindWindowDisplayIndex(Cover));
		EXPECT_TRUE(IsToolWindowInFront(Case.Name));

		Window->HandleMenuAction(FMenuAction{Case.Command, 0});
		Ui.RunFrames(2, Draw);
		// The first case leaves the animation editor closed, so the UI editor case runs without
		// it.
		EXPECT_EQ(FindShownWindow(Case.Name), nullptr) << "a window in view closes";
	}
}

TEST_F(EditorUiToolWindows, TheAutoConvexPopupOpensInsideTheWindowBelowTheMenuBar)
{
	if (IsSkipped())
	{
		return;
	}
	for (const ImVec2 Size : {ImVec2(1600.0f, 900.0f), ImVec2(1280.0f, 720.0f)})
	{
		Ui.GetIo().DisplaySize = Size;
		Ui.RunFrames(2, Draw);
		Window->CollisionTool.bOpenAutoConvexPopup = true;
		Ui.RunFrames(3, Draw);
		const ImGuiWindow* Popup = FindShownWindow("Auto Convex Collision");
		ASSERT_NE(Popup, nullptr);
		const ImGuiViewport* Main = ImGui::GetMainViewport();
		EXPECT_GE(Popup->Pos.y, Main->WorkPos.y) << "clear of the menu bar at " << Size.x << "x" << Size.y;
		EXPECT_LE(Popup->Pos.y + Popup->Size.y, Main->WorkPos.y + Main->WorkSize.y);
		// Text wrapped too narrowly makes a tall popup: with a work area 700 high, it must stay
		// under 560.
		EXPECT_LT(Popup->Size.y, Main->WorkSize.y * 0.8f) << "its text wraps at a readable width";
		// Closes the whole popup stack without handing focus back, so the next display size starts
		// with the popup shut and places it afresh.
		ImGui::ClosePopupToLevel(0, false);
		Ui.RunFrames(2, Draw);
	}
}
