/*
 * Covers dragging content items from one panel to another, from the text carried in the payload to
 * the entities a drop creates. Paths travel as one text joined by line feeds, and the receiving
 * side cuts that text at its NUL, splits it and takes either all the paths or the first. Dropped
 * models are then laid out on a grid and spawned as a single undo step. The last test drives a
 * real ImGui drag between two windows to check the whole way through.
 */
#include "KorvoEditorUi/Session/ContentDragPayload.h"

#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <vector>

TEST(ContentDragPayloadTests, PathsJoinAndSplitByLineFeeds)
{
	EXPECT_EQ(JoinDragPaths({"Models/a.glb", "", "Models/b.glb"}), "Models/a.glb\nModels/b.glb");
	// A path that contains a line feed is left out whole, because the receiver would read it as
	// two paths.
	EXPECT_EQ(JoinDragPaths({"Models/a\n.glb", "Models/b.glb"}), "Models/b.glb");
	EXPECT_EQ(JoinDragPaths({"", "x\ny"}), "");

	struct FCase
	{
		const char* Text;
		std::vector<std::string> Expected;
	};
	// Empty lines are skipped and a repeated path is kept once, at its first place. Only the line
	// feed separates, so a carriage return stays part of the path.
	const FCase Cases[] = {
	    {"\na.glb\n\nb.glb\na.glb\n", {"a.glb", "b.glb"}},
	    {"", {}},
	    {"\n\n", {}},
	    {"a.glb\r\nb.glb", {"a.glb\r", "b.glb"}},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(SplitDragPaths(Case.Text), Case.Expected) << Case.Text;
	}
	EXPECT_EQ(FirstDragPath(""), "");
	EXPECT_EQ(FirstDragPath("\nMaterials/m.kmat\nx"), "Materials/m.kmat");

	// Appending the NUL as a character keeps it inside the string, giving 16 bytes with "junk"
	// behind it. Passing the text as a C string would have ended at the NUL and tested nothing.
	const std::string Payload = JoinDragPaths({"a.glb", "b.glb"}) + '\0' + "junk";
	EXPECT_EQ(GetDragPayloadText(Payload.data(), Payload.size()), "a.glb\nb.glb") << "cut at the first NUL";
	EXPECT_EQ(GetDragPayloadText(Payload.data(), 3), "a.g") << "never past the payload's size";
	EXPECT_EQ(GetDragPayloadText(nullptr, 4), "");
}

TEST(ContentDragPayloadTests, PicturesAreKnownByExtension)
{
	struct FCase
	{
		const char* Path;
		bool bImage;
	};
	// Case does not matter and only the last extension counts. A name that is nothing but an
	// extension, such as ".png", is no picture.
	const FCase Cases[] = {
	    {"Textures/Rock.PNG", true},
	    {"a.jpeg", true},
	    {"b.jpg", true},
	    {".png", false},
	    {".jpeg", false},
	    {"a.gif", false},
	    {"a.png.txt", false},
	    {"Textures/", false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(IsImageDragPath(Case.Path), Case.bImage) << Case.Path;
	}
}

TEST(ContentDragPayloadTests, DropOffsetsFormACentredGrid)
{
	struct FCase
	{
		std::size_t Count;
		float Spacing;
		std::vector<glm::vec3> Expected;
	};
	// The expected grid is as wide as the square root of the count rounded up, and a short last
	// row is centred on its own. Five items make three columns: the first row stands at x -2, 0
	// and 2, the remaining two at -1 and 1. Rows are centred on z in the same way. A spacing of
	// zero or less is expected to act as 0.1, giving offsets of 0.05 either way, so items never
	// land on one spot.
	const FCase Cases[] = {
	    {0, 2.0f, {}},
	    {1, 2.0f, {{0, 0, 0}}},
	    {2, 2.0f, {{-1, 0, 0}, {1, 0, 0}}},
	    {3, 2.0f, {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}},
	    {5, 2.0f, {{-2, 0, -1}, {0, 0, -1}, {2, 0, -1}, {-1, 0, 1}, {1, 0, 1}}},
	    {10,
	     2.0f,
	     {{-3, 0, -2},
	      {-1, 0, -2},
	      {1, 0, -2},
	      {3, 0, -2},
	      {-3, 0, 0},
	      {-1, 0, 0},
	      {1, 0, 0},
	      {3, 0, 0},
	      {-1, 0, 2},
	      {1, 0, 2}}},
	    {2, 0.0f, {{-0.05f, 0, 0}, {0.05f, 0, 0}}},
	    {2, -3.0f, {{-0.05f, 0, 0}, {0.05f, 0, 0}}},
	};
	for (const FCase& Case : Cases)
	{
		const std::vector<glm::vec3> Offsets = ArrangeDropOffsets(Case.Count, Case.Spacing);
		ASSERT_EQ(Offsets.size(), Case.Expected.size()) << Case.Count;
		for (std::size_t Index = 0; Index < Offsets.size(); ++Index)
		{
			EXPECT_NEAR(Offsets[Index].x, Case.Expected[Index].x, 1e-6f) << Case.Count << " item " << Index;
			EXPECT_EQ(Offsets[Index].y, 0.0f);
			EXPECT_NEAR(Offsets[Index].z, Case.Expected[Index].z, 1e-6f) << Case.Count << " item " << Index;
		}
	}
}

TEST(ContentDragPayloadTests, DroppedModelsSpawnAsOneStep)
{
	FEditorSession Session;
	// Two models with spacing 2 stand one unit either side of the centre, so a centre of x = 10
	// gives 9 and 11.
	const TResult<std::vector<FEntity>> Spawned =
	    SpawnModelAssets(Session, {"Models/a.glb", "Models/b.glb"}, glm::vec3(10.0f, 0.0f, 0.0f), 2.0f);
	ASSERT_TRUE(Spawned) << Spawned.Error;
	ASSERT_EQ(Spawned.Value.size(), 2u);
	EXPECT_EQ(Session.Commands.GetField(Spawned.Value[0], "Transform", "Position").Value,
	          FFieldValue(glm::vec3(9.0f, 0.0f, 0.0f)));
	EXPECT_EQ(Session.Commands.GetField(Spawned.Value[1], "Transform", "Position").Value,
	          FFieldValue(glm::vec3(11.0f, 0.0f, 0.0f)));
	EXPECT_EQ(Session.Selection.Entities, Spawned.Value);
	// A single undo has to remove both models. It also leaves the scene empty, which the failure
	// case below needs to show that nothing of it remains.
	ASSERT_TRUE(Session.Undo());
	EXPECT_TRUE(Session.Commands.ListEntities().empty());

	const TResult<std::vector<FEntity>> Failed =
	    SpawnModelAssets(Session, {"Models/a.glb", "Models/notes.txt", "Models/c.glb"}, glm::vec3(0.0f), 2.0f);
	EXPECT_EQ(Failed.Error, "'Models/notes.txt' is not a model file inside the Content folder");
	EXPECT_TRUE(Session.Commands.ListEntities().empty()) << "the first model is removed again";

	EXPECT_EQ(SpawnModelAssets(Session, {}, glm::vec3(0.0f), 2.0f).Error, "No model to add");
	// The path is a good one this time, so playing is the only reason left to refuse.
	Session.bPlaying = true;
	EXPECT_EQ(SpawnModelAssets(Session, {"Models/a.glb"}, glm::vec3(0.0f), 2.0f).Error,
	          "Stop playing before adding entities");
}

TEST(ContentDragPayloadTests, ADropGivesTheFirstPathOfTheTextBeforeItsNul)
{
	FImguiFixture Ui;
	std::string Payload;
	std::vector<std::optional<std::string>> Drops;
	// Draw captures by reference, so each drag below carries whatever Payload holds at that
	// moment.
	const FImguiFixture::FDrawFunction Draw = [&]
	{
		ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
		ImGui::SetNextWindowSize(ImVec2(200.0f, 100.0f));
		ImGui::Begin("Source");
		ImGui::Button("Item", ImVec2(100.0f, 30.0f));
		// ImGui ties a drag source to the item drawn last, so this has to follow the button
		// directly.
		if (ImGui::BeginDragDropSource())
		{
			// The extra byte sends the terminating NUL along, which the receiver must not leave in
			// the path.
			ImGui::SetDragDropPayload(ContentItemPayloadType, Payload.c_str(), Payload.size() + 1);
			ImGui::EndDragDropSource();
		}
		ImGui::End();
		ImGui::SetNextWindowPos(ImVec2(300.0f, 0.0f));
		ImGui::SetNextWindowSize(ImVec2(200.0f, 100.0f));
		ImGui::Begin("Target");
		ImGui::Button("Field", ImVec2(100.0f, 30.0f));
		if (std::optional<std::string> Dropped = AcceptContentDrop(ContentItemPayloadType))
		{
			Drops.push_back(std::move(Dropped));
		}
		ImGui::End();
	};
	// The windows have to be drawn before they can be found and their content positions read.
	Ui.RunFrames(2, Draw);
	const ImVec2 SourceStart = Ui.FindWindow("Source")->DC.CursorStartPos;
	const ImVec2 TargetStart = Ui.FindWindow("Target")->DC.CursorStartPos;
	// Twenty across and ten down from the content start lies well inside the 100 by 30 button.
	const ImVec2 From(SourceStart.x + 20.0f, SourceStart.y + 10.0f);
	const ImVec2 To(TargetStart.x + 20.0f, TargetStart.y + 10.0f);
	EXPECT_TRUE(Drops.empty()) << "nothing is dropped while no drag ends on the field";

	for (const char* Text : {"Materials/Brick.kmat", "Materials/Stone.kmat\nMaterials/Brick.kmat", "\n"})
	{
		Payload = Text;
		Ui.Drag(From, To, Draw, 8);
		Ui.RunFrames(2, Draw);
	}
	const std::vector<std::optional<std::string>> Expected = {"Materials/Brick.kmat", "Materials/Stone.kmat", ""};
	EXPECT_EQ(Drops, Expected) << "the first path, with no NUL of the payload; a drop holding no path is still a drop";
}
