/*
 * Exercises the outliner panel on two levels: the footer, row and click functions are called
 * directly on a session, then the drawn panel is driven with simulated mouse and keyboard input.
 * The fixture's Draw function pins the window to one position and size in each frame, so RowCentre
 * can turn a row index into a screen point. Input enters through Ui, the panel acts on Session and
 * Camera, and the tests read the selection, registry and camera back. After changing the session,
 * frames are run before the next click so the panel has drawn the new rows.
 */
#include "KorvoEditorUi/MainWindow/OutlinerPanel.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"
#include "Shell/TimedInput.h"
#include "Support/ImguiFixture.h"

#include "KorvoCore/Components.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

namespace
{
// Labels count up from zero, so Count 3 gives Item0, Item1 and Item2. The result is in creation
// order, which the tests below also rely on as the row order.
std::vector<FEntity> MakeEntities(FEditorSession& Session, int Count, const std::string& Prefix = "Item")
{
	std::vector<FEntity> Entities;
	for (int Index = 0; Index < Count; ++Index)
	{
		Entities.push_back(Session.CreateEmptyEntity(Prefix + std::to_string(Index)).Value);
	}
	return Entities;
}

class OutlinerDrawing : public testing::Test
{
protected:
	void SetUp() override
	{
		Entities = MakeEntities(Session, 6);
		Session.Selection.Clear();
		// RowCentre looks for the table's child window in the ImGui context, so the panel has to
		// have been drawn before a test asks for a row.
		Ui.RunFrames(2, Draw);
	}

	// The centre of row Index of the table (below its header row).
	ImVec2 RowCentre(int Index) const
	{
		for (ImGuiWindow* Window : Ui.GetContext()->Windows)
		{
			// ImGui names a child window from its parent, its own label and an id, so only the
			// part before the id is matched.
			if (std::string_view(Window->Name).find("Outliner/##rows_") != std::string_view::npos)
			{
				const float Height = ImGui::GetTextLineHeight() + 2.0f * ImGui::GetStyle().CellPadding.y;
				const ImVec2 Start = Window->DC.CursorStartPos;
				// The extra 1.5 skips the header row and half of the row itself: Index 0 lies 1.5
				// heights down, Index 4 lies 5.5 down. This holds only while each row is one text
				// line plus its cell padding.
				return ImVec2(Start.x + 60.0f, Start.y + (static_cast<float>(Index) + 1.5f) * Height);
			}
		}
		ADD_FAILURE() << "no row table";
		return ImVec2();
	}

	// Reads the draw lists left by the last frame, so run a frame after a change before calling
	// it. Each glyph adds several vertices, which makes the number useful for comparing two frames
	// and not as a count of labels.
	int CountDisabledTextVertices() const
	{
		const ImU32 Disabled = ImGui::GetColorU32(ImGuiCol_TextDisabled);
		int Count = 0;
		for (ImGuiWindow* Window : Ui.GetContext()->Windows)
		{
			if (std::string_view(Window->Name).find("Outliner/##rows_") == std::string_view::npos)
			{
				continue;
			}
			for (const ImDrawVert& Vertex : Window->DrawList->VtxBuffer)
			{
				Count += Vertex.col == Disabled ? 1 : 0;
			}
		}
		return Count;
	}

	std::vector<FEntity> Selected() const { return Session.Selection.GetAll(Session.Registry); }

	FEditorSession Session;
	FEditorCamera Camera;
	FOutlinerPanel Panel;
	bool bOpen = true;
	std::vector<FEntity> Entities;
	FImguiFixture Ui;
	FImguiFixture::FDrawFunction Draw = [this]
	{
		ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
		ImGui::SetNextWindowSize(ImVec2(400.0f, 500.0f), ImGuiCond_Always);
		Panel.Draw(Session, Camera, &bOpen);
	};
};
} // namespace

TEST(OutlinerPanelTest, FooterCountsRowsEntitiesAndSelection)
{
	// The arguments are rows shown, entities in total and entities selected. The "of" form appears
	// only when the first two differ, and the selected part only when it is not zero.
	EXPECT_EQ(FormatOutlinerFooter(0, 0, 0), "0 entities");
	EXPECT_EQ(FormatOutlinerFooter(1, 1, 0), "1 entity");
	EXPECT_EQ(FormatOutlinerFooter(1, 1, 1), "1 entity (1 selected)");
	EXPECT_EQ(FormatOutlinerFooter(3, 12, 2), "3 of 12 entities (2 selected)");
	EXPECT_EQ(FormatOutlinerFooter(0, 12, 0), "0 of 12 entities");
}

TEST(OutlinerPanelTest, ClicksFollowTheSelectionRules)
{
	FEditorSession Session;
	const std::vector<FEntity> E = MakeEntities(Session, 6);
	const std::vector<FOutlinerRow> Rows = BuildOutlinerRows(Session, "");
	// Before and After are compared in order, because the last entity in the selection is the
	// primary one.
	struct FCase
	{
		const char* Name;
		std::vector<FEntity> Before;
		std::size_t Clicked;
		bool bShift;
		bool bToggle;
		std::vector<FEntity> After;
	};
	// In the upward case the primary is row 4 and row 1 is clicked: rows 1 to 4 are selected in
	// row order, but the clicked row moves to the end to become primary, giving 2, 3, 4, 1.
	const std::vector<FCase> Cases = {
	    {"plain click", {E[0], E[3]}, 2, false, false, {E[2]}},
	    {"shift range from the primary", {E[1]}, 4, true, false, {E[1], E[2], E[3], E[4]}},
	    {"shift range upwards adds in row order", {E[4]}, 1, true, false, {E[2], E[3], E[4], E[1]}},
	    {"ctrl shift keeps the earlier selection", {E[5], E[1]}, 3, true, true, {E[5], E[1], E[2], E[3]}},
	    {"shift without a primary selects the row", {}, 2, true, false, {E[2]}},
	    {"ctrl toggles a selected row off", {E[1], E[2]}, 1, false, true, {E[2]}},
	    {"ctrl toggles a row on as primary", {E[1], E[2]}, 0, false, true, {E[1], E[2], E[0]}},
	};
	for (const FCase& Case : Cases)
	{
		Session.Selection.Entities = Case.Before;
		// Taken before the click, since the primary is the fixed end of a Shift range and the
		// click itself changes it.
		const FEntity Primary = Session.Selection.GetPrimary(Session.Registry);
		ApplyOutlinerClick(Session, Rows, Case.Clicked, Primary, Case.bShift, Case.bToggle);
		EXPECT_EQ(Session.Selection.Entities, Case.After) << Case.Name;
	}

	// The primary entity filtered out of the rows: only the clicked entity is added.
	const std::vector<FOutlinerRow> Filtered = BuildOutlinerRows(Session, "Item3");
	ASSERT_EQ(Filtered.size(), 1u);
	Session.Selection.Entities = {E[5], E[0]};
	// Row 0 of the filtered list is E[3], while the range's start E[0] has no row there, so no
	// range can be formed. Shift alone then replaces the old selection; with Ctrl as well, the old
	// one stays and E[3] is appended.
	ApplyOutlinerClick(Session, Filtered, 0, E[0], true, false);
	EXPECT_EQ(Session.Selection.Entities, (std::vector<FEntity>{E[3]}));
	Session.Selection.Entities = {E[5], E[0]};
	ApplyOutlinerClick(Session, Filtered, 0, E[0], true, true);
	EXPECT_EQ(Session.Selection.Entities, (std::vector<FEntity>{E[5], E[0], E[3]}));
}

TEST_F(OutlinerDrawing, ClickThenShiftClickSelectsTheRange)
{
	Ui.Click(RowCentre(1), Draw);
	EXPECT_EQ(Selected(), (std::vector<FEntity>{Entities[1]}));
	// The arguments are Ctrl, then Shift. They stay held over later frames until set back, so each
	// modified click is followed by a release.
	Ui.SetModifiers(false, true);
	Ui.Click(RowCentre(4), Draw);
	Ui.SetModifiers(false, false);
	EXPECT_EQ(Selected(), (std::vector<FEntity>{Entities[1], Entities[2], Entities[3], Entities[4]}));
	EXPECT_EQ(Session.Selection.GetPrimary(Session.Registry), Entities[4]);
	Ui.SetModifiers(true, false);
	Ui.Click(RowCentre(2), Draw);
	Ui.SetModifiers(false, false);
	EXPECT_EQ(Selected(), (std::vector<FEntity>{Entities[1], Entities[3], Entities[4]}));
}

TEST_F(OutlinerDrawing, AQuickClickSelectsTheRowUnderThePointerAtAnyFrameRate)
{
	struct FCase
	{
		// At 2 frames a second a frame lasts 0.5 s, so the move, the Shift press and the click can
		// all reach the panel in one frame. Hover state left from the frame before would then
		// still point at the second row.
		double FrameRate;
		// Seconds from the pointer's move onto the row to the click.
		double Wait;
		bool bShift;
		std::vector<int> Selected;
	};
	const FCase Cases[] = {
	    {2.0, 0.0, false, {3}},
	    {2.0, 0.3, false, {3}},
	    {60.0, 0.0, false, {3}},
	    {2.0, 0.0, true, {1, 2, 3}},
	};
	for (const FCase& Case : Cases)
	{
		// The pointer rests on the second row, which a click selected.
		Ui.Click(RowCentre(1), Draw);
		Ui.RunFrames(2, Draw);
		// Each case depends on this start: the plain click drops the previous case's selection and
		// makes row 1 the anchor from which the Shift case expects rows 1, 2 and 3.
		ASSERT_EQ(Selected(), (std::vector<FEntity>{Entities[1]}));
		FTimedInput Input(Ui, 1.0 / Case.FrameRate);
		const double Time = Input.Now() + 0.1;
		Input.Move(RowCentre(3), Time);
		if (Case.bShift)
		{
			// Shift goes down at the time of the move and comes up 0.1 s after the click, so it is
			// held when the click arrives even if Wait is zero.
			Input.Key(GLFW_KEY_LEFT_SHIFT, true, Time);
		}
		Input.Click(RowCentre(3), Time + Case.Wait);
		if (Case.bShift)
		{
			Input.Key(GLFW_KEY_LEFT_SHIFT, false, Time + Case.Wait + 0.1);
		}
		Input.RunUntilDone(Draw);
		std::vector<FEntity> Expected;
		for (const int Row : Case.Selected)
		{
			Expected.push_back(Entities[static_cast<std::size_t>(Row)]);
		}
		EXPECT_EQ(Selected(), Expected) << "at " << Case.FrameRate << " frames a second, clicked " << Case.Wait
		                                << " s after the move" << (Case.bShift ? " with Shift" : "");
	}
}

TEST_F(OutlinerDrawing, DeleteKeyDeletesOnlyOutsideTheSearchField)
{
	Ui.Click(RowCentre(0), Draw);
	ASSERT_EQ(Selected(), (std::vector<FEntity>{Entities[0]}));
	// Typing in the search field: Backspace edits the text and deletes nothing.
	ImGuiWindow* Window = Ui.FindWindow("Outliner");
	ASSERT_NE(Window, nullptr);
	// Aims just inside the top of the window's content, where the search field is, to give it the
	// keyboard.
	Ui.Click(ImVec2(Window->Pos.x + 100.0f, Window->DC.CursorStartPos.y + 5.0f), Draw);
	Ui.TypeText("Item", Draw);
	Ui.TapKey(GLFW_KEY_BACKSPACE, Draw);
	EXPECT_EQ(Panel.Filter, "Ite");
	EXPECT_TRUE(Session.Registry.IsAlive(Entities[0]));
	Panel.Filter.clear();
	Ui.RunFrames(2, Draw);
	// Clicking a row takes the keyboard away from the search field, so the Delete that follows is
	// meant for the selected entity.
	Ui.Click(RowCentre(0), Draw);
	Ui.TapKey(GLFW_KEY_DELETE, Draw);
	EXPECT_FALSE(Session.Registry.IsAlive(Entities[0]));
	EXPECT_EQ(Session.Registry.GetAliveCount(), 5u);
}

TEST_F(OutlinerDrawing, ContextMenuDeletesTheRowOrTheWholeSelection)
{
	Session.Selection.Entities = {Entities[0], Entities[1]};
	Ui.Click(RowCentre(3), Draw, ImGuiMouseButton_Right);
	// The popup needs a further frame to open and take the focus; after it, NavWindow is the
	// context menu.
	Ui.RunFrame(Draw);
	ImGuiWindow* Popup = Ui.GetContext()->NavWindow;
	ASSERT_NE(Popup, nullptr);
	EXPECT_EQ(Selected(), (std::vector<FEntity>{Entities[3]})) << "an unselected row becomes the selection";
	// Items: Focus, Delete (no model, so no Hide); Delete is the second line.
	const float Line = ImGui::GetTextLineHeightWithSpacing();
	Ui.Click(ImVec2(Popup->Pos.x + 20.0f, Popup->DC.CursorStartPos.y + 1.5f * Line), Draw);
	EXPECT_FALSE(Session.Registry.IsAlive(Entities[3]));
	EXPECT_EQ(Session.Registry.GetAliveCount(), 5u);

	Session.Selection.Entities = {Entities[0], Entities[1]};
	Ui.RunFrame(Draw);
	// Row 1 is already part of the selection, so the right click keeps both entities and Delete
	// removes both: five alive become three.
	Ui.Click(RowCentre(1), Draw, ImGuiMouseButton_Right);
	Ui.RunFrame(Draw);
	Popup = Ui.GetContext()->NavWindow;
	ASSERT_NE(Popup, nullptr);
	Ui.Click(ImVec2(Popup->Pos.x + 20.0f, Popup->DC.CursorStartPos.y + 1.5f * Line), Draw);
	EXPECT_FALSE(Session.Registry.IsAlive(Entities[0]));
	EXPECT_FALSE(Session.Registry.IsAlive(Entities[1]));
	EXPECT_EQ(Session.Registry.GetAliveCount(), 3u);
}

TEST_F(OutlinerDrawing, HideMarksTheRowAndOffersShow)
{
	const FEntity Cube = Session.CreateCube().Value;
	Ui.RunFrames(2, Draw);
	// Counted while the cube is still visible, so text that is drawn in the disabled colour anyway
	// does not affect the comparison.
	const int DisabledBefore = CountDisabledTextVertices();
	// The cube was created after the six items of SetUp, which puts it in row 6.
	Ui.Click(RowCentre(6), Draw, ImGuiMouseButton_Right);
	Ui.RunFrame(Draw);
	ImGuiWindow* Popup = Ui.GetContext()->NavWindow;
	ASSERT_NE(Popup, nullptr);
	const float Line = ImGui::GetTextLineHeightWithSpacing();
	// Focus, Hide, Delete: Hide is the second line.
	Ui.Click(ImVec2(Popup->Pos.x + 20.0f, Popup->DC.CursorStartPos.y + 1.5f * Line), Draw);
	ASSERT_NE(Session.Registry.TryGet<FModelComponent>(Cube), nullptr);
	EXPECT_FALSE(Session.Registry.TryGet<FModelComponent>(Cube)->bVisible);
	Ui.RunFrame(Draw);
	EXPECT_GT(CountDisabledTextVertices(), DisabledBefore) << "the hidden row's label turns to the disabled colour";
	ASSERT_TRUE(Session.Undo());
	EXPECT_TRUE(Session.Registry.TryGet<FModelComponent>(Cube)->bVisible) << "hiding is one undo step";
}

TEST_F(OutlinerDrawing, DoubleClickFocusesTheCameraOnlyWithATransform)
{
	const glm::vec3 Before = Camera.Position;
	Ui.DoubleClick(RowCentre(0), Draw);
	EXPECT_EQ(Selected(), (std::vector<FEntity>{Entities[0]}));
	const FEntity Cube = Session.CreateCube().Value;
	ASSERT_TRUE(Session.SetField(Cube, "Transform", "Position", FFieldValue(glm::vec3(10.0f, 0.0f, 0.0f)), false));
	Ui.RunFrames(2, Draw);
	FGizmoTransform Transform;
	const bool bEmptyHasTransform = Session.GetTransform(Entities[0], Transform);
	// The camera is compared here, before the second double click moves it, and only if the empty
	// entity turns out to have no transform.
	if (!bEmptyHasTransform)
	{
		EXPECT_EQ(Camera.Position, Before) << "an entity without a transform leaves the camera";
	}
	Ui.DoubleClick(RowCentre(6), Draw);
	EXPECT_NE(Camera.Position, Before);
	EXPECT_NEAR(glm::length(Camera.Position - glm::vec3(10.0f, 0.0f, 0.0f)), 10.0f, 0.01f)
	    << "focus backs off 2.5 x 4 from the entity";
}

// Stopping play re-creates every entity with a new handle and puts the change counter back:
// rows kept from the last frame of play held dead handles, and a click selected nothing.
TEST_F(OutlinerDrawing, ARowClickedAfterPlayAndStopSelectsTheRestoredEntity)
{
	ASSERT_TRUE(Session.StartPlay());
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(Session.StopPlay());
	Ui.RunFrames(2, Draw);
	// The handles in Entities date from before play, so the expected entity is taken from a fresh
	// list. The size check below also guards the index 1.
	const std::vector<FEntity> Restored = Session.Commands.ListEntities();
	ASSERT_EQ(Restored.size(), Entities.size());
	Ui.Click(RowCentre(1), Draw);
	EXPECT_EQ(Selected(), (std::vector<FEntity>{Restored[1]}));
}
