/*
 * Follows a drag onto the viewport from ImGui payload to spawned entities. AcceptDropsOnLastItem
 * fills an FViewportDrop while the mouse hovers and again on release; ProcessDrop consumes that
 * state and creates entities on the ground under the mouse once the drop is delivered. Several
 * models are laid out on a centred grid whose cell size comes from their bounds. Most tests build
 * the drop by hand, and the last one performs a real simulated drag.
 */
#include "KorvoEditorUi/Viewport/ViewportDrops.h"

#include "KorvoEditorUi/Session/ContentDragPayload.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "Support/ImguiFixture.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Looking straight down from 10 units: the middle of the image is the ground's origin.
FViewBasis MakeDownBasis()
{
	// The target is shifted slightly in z because a view exactly along the up vector would give an
	// invalid basis. The ray through the middle therefore meets the ground at z = -0.0001, well
	// inside the 1e-3 tolerance used for positions.
	return MakeViewBasis(glm::vec3(0, 10, 0), glm::vec3(0, 0, -0.0001f), glm::vec3(0, 1, 0), QuarterTurn,
	                     glm::vec2(200, 200));
}

// Stands in for the asset lookup: names containing "Wide" are 4 x 1 x 2, "Missing" reports no
// bounds, and other names get a unit cube.
bool TestBounds(std::string_view Asset, glm::vec3& OutMin, glm::vec3& OutMax)
{
	if (Asset.find("Wide") != std::string_view::npos)
	{
		OutMin = glm::vec3(-2, 0, -1);
		OutMax = glm::vec3(2, 1, 1);
		return true;
	}
	if (Asset.find("Missing") != std::string_view::npos)
	{
		return false;
	}
	OutMin = glm::vec3(-0.5f);
	OutMax = glm::vec3(0.5f);
	return true;
}

// Joins the paths and splits them again, so Payload and Paths agree just as they would after a
// real drag. The mouse is at the middle of the 200 x 200 view.
FViewportDrop MakeModelDrop(const std::vector<std::string>& Paths, bool bDelivered)
{
	FViewportDrop Drop;
	Drop.bActive = true;
	Drop.bDelivered = bDelivered;
	Drop.bModels = true;
	Drop.Payload = JoinDragPaths(Paths);
	Drop.Paths = SplitDragPaths(Drop.Payload);
	Drop.Mouse = glm::vec2(100, 100);
	return Drop;
}

// Keeps the selection's order, which the layout test relies on when it compares positions by
// index.
std::vector<glm::vec3> SelectedPositions(const FEditorSession& Session)
{
	std::vector<glm::vec3> Positions;
	for (FEntity Entity : Session.Selection.GetAll(Session.Registry))
	{
		FGizmoTransform Transform;
		EXPECT_TRUE(Session.GetTransform(Entity, Transform));
		Positions.push_back(Transform.Position);
	}
	return Positions;
}
} // namespace

TEST(ViewportDropsTests, LabelsAndCellSizes)
{
	EXPECT_EQ(GetDropLabel(MakeModelDrop({"Models/A.glb"}, false)), "Add model");
	EXPECT_EQ(GetDropLabel(MakeModelDrop({"Models/A.glb", "Models/B.glb"}, false)), "Add 2 models");
	FViewportDrop Palette;
	Palette.Payload = "cube";
	EXPECT_EQ(GetDropLabel(Palette), "Add");
	// The cell is the widest model plus a gap of 0.5: 4 + 0.5 for the wide one, 1 + 0.5 for a unit
	// cube. With no known bounds it falls back to 1.
	EXPECT_FLOAT_EQ(GetDropCellSize({"Models/Wide.glb", "Models/A.glb"}, TestBounds), 4.5f);
	EXPECT_FLOAT_EQ(GetDropCellSize({"Models/A.glb"}, TestBounds), 1.5f);
	EXPECT_FLOAT_EQ(GetDropCellSize({"Models/Missing.glb"}, TestBounds), 1.0f) << "unknown models are ignored";
}

TEST(ViewportDropsTests, FiveModelsLandInCentredRowsOfThreeAndTwoAsOneUndoStep)
{
	FEditorSession Session;
	FViewportDrop Hover = MakeModelDrop({"M/A.glb", "M/B.glb", "M/C.glb", "M/D.glb", "M/E.glb"}, false);
	// A hover that has not been delivered still clears bActive, so the state has to be filled
	// again on the next frame.
	ProcessDrop(Hover, Session, TestBounds, MakeDownBasis(), nullptr, ImVec2(0, 0));
	EXPECT_FALSE(Hover.bActive) << "the state is consumed";
	EXPECT_TRUE(Session.Registry.IsAlive(FEntity{0, 0}) == false) << "hovering creates nothing";

	FViewportDrop Drop = MakeModelDrop({"M/A.glb", "M/B.glb", "M/C.glb", "M/D.glb", "M/E.glb"}, true);
	const std::uint64_t Steps = Session.History.GetUndoStepCount();
	ProcessDrop(Drop, Session, TestBounds, MakeDownBasis(), nullptr, ImVec2(0, 0));
	// All five entities are created as one step, so a single undo takes back the whole drop.
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps + 1);
	const std::vector<glm::vec3> Positions = SelectedPositions(Session);
	ASSERT_EQ(Positions.size(), 5u);
	// Cell 1.5: the first row at x -1.5, 0, 1.5, the second at -0.75, 0.75, rows at z -0.75 and 0.75.
	const std::vector<glm::vec3> Expected = {
	    {-1.5f, 0, -0.75f}, {0, 0, -0.75f}, {1.5f, 0, -0.75f}, {-0.75f, 0, 0.75f}, {0.75f, 0, 0.75f}};
	for (std::size_t Index = 0; Index < Expected.size(); ++Index)
	{
		EXPECT_NEAR(Positions[Index].x, Expected[Index].x, 1e-3f) << Index;
		EXPECT_NEAR(Positions[Index].y, Expected[Index].y, 1e-3f) << Index;
		EXPECT_NEAR(Positions[Index].z, Expected[Index].z, 1e-3f) << Index;
	}
	EXPECT_TRUE(Session.Log.Lines.empty());
}

TEST(ViewportDropsTests, FailedSpawnsLogOneLineNamingThePayload)
{
	FEditorSession Session;
	ASSERT_TRUE(Session.StartPlay());
	FViewportDrop Palette;
	Palette.bActive = true;
	Palette.bDelivered = true;
	Palette.Payload = "cube";
	Palette.Mouse = glm::vec2(100, 100);
	// Clears the log after play has started, so the count of one below covers the failed drop
	// alone.
	Session.Log.Clear();
	ProcessDrop(Palette, Session, TestBounds, MakeDownBasis(), nullptr, ImVec2(0, 0));
	ASSERT_EQ(Session.Log.Lines.size(), 1u);
	EXPECT_EQ(Session.Log.Lines.back().Text, "Cannot add cube: Stop playing before adding entities");
	ASSERT_TRUE(Session.StopPlay());

	Session.Log.Clear();
	FViewportDrop Empty = MakeModelDrop({"M/A.glb"}, true);
	ProcessDrop(Empty, Session, TestBounds, FViewBasis{}, nullptr, ImVec2(0, 0));
	EXPECT_TRUE(Session.Log.Lines.empty()) << "an invalid view ignores the drop silently";
}

TEST(ViewportDropsTests, TheImageAcceptsModelAndPaletteDragsButNotOtherContent)
{
	struct FCase
	{
		const char* Type;
		std::string Data;
		bool bAccepted;
		bool bModels;
	};
	// The model payload carries no terminator while the palette one ends in a NUL, so the reader
	// must respect the payload size and also stop at a NUL.
	const FCase Cases[] = {
	    {ContentModelPayloadType, "Models/A.glb\nModels/B.glb", true, true},
	    {PaletteItemPayloadType, std::string("cube") + '\0', true, false},
	    {ContentItemPayloadType, "Textures", false, false},
	};
	for (const FCase& Case : Cases)
	{
		// A new ImGui context per case, so no drag state carries over from the previous payload
		// type.
		FImguiFixture Imgui;
		FViewportDrop Drop;
		bool bSeenWhileHovering = false;
		bool bDelivered = false;
		const auto Draw = [&]()
		{
			ImGui::SetNextWindowPos(ImVec2(0, 0));
			ImGui::SetNextWindowSize(ImVec2(100, 100));
			ImGui::Begin("Source");
			ImGui::Button("Drag me", ImVec2(80, 40));
			if (ImGui::BeginDragDropSource())
			{
				ImGui::SetDragDropPayload(Case.Type, Case.Data.data(), Case.Data.size());
				ImGui::EndDragDropSource();
			}
			ImGui::End();
			ImGui::SetNextWindowPos(ImVec2(300, 0));
			ImGui::SetNextWindowSize(ImVec2(300, 300));
			ImGui::Begin("Scene");
			const ImVec2 ImageMin = ImGui::GetCursorScreenPos();
			ImGui::InvisibleButton("##scene", ImVec2(200, 200));
			// Must directly follow the button, since ImGui attaches a drop target to the last
			// submitted item.
			AcceptDropsOnLastItem(Drop, ImageMin);
			ImGui::End();
			if (Drop.bActive)
			{
				// Both flags accumulate over frames because the drop state changes during the
				// drag: active but undelivered while hovering, then delivered on release.
				bSeenWhileHovering = bSeenWhileHovering || !Drop.bDelivered;
				bDelivered = bDelivered || Drop.bDelivered;
				// Clears the state as ProcessDrop would, so each frame reports its own result. The
				// payload fields stay readable for the checks after the drag.
				Drop.bActive = false;
			}
		};
		Imgui.RunFrames(2, Draw);
		// Starts on the source button and ends inside the 200 x 200 scene button, whose window
		// begins at x = 300.
		Imgui.Drag(ImVec2(40, 40), ImVec2(400, 100), Draw, 6);
		Imgui.RunFrames(2, Draw);
		EXPECT_EQ(bSeenWhileHovering, Case.bAccepted) << Case.Type;
		EXPECT_EQ(bDelivered, Case.bAccepted) << Case.Type;
		if (Case.bAccepted)
		{
			EXPECT_EQ(Drop.bModels, Case.bModels) << Case.Type;
			EXPECT_EQ(Drop.Payload, Case.bModels ? Case.Data : "cube") << "text up to the NUL";
		}
	}
}
