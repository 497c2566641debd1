/*
 * Drives the blend-space panes of the animation editor with simulated mouse and keyboard input. A
 * test sets up a blend space, draws one pane through a function the ImGui fixture calls again for
 * each frame, and works out where a widget is from the style's sizes. It then clicks and reads the
 * results from the edit model, the entity's Animation component and the editor's own selection and
 * status. Frames are run before the first input so that the window exists and is laid out. The
 * positions repeat the panes' layout, so moving a widget means changing the sums here.
 */
#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Animation/BlendSpaceGraph.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "PaneWindow.h"
#include "Support/ImguiFixture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>
#include <utility>

namespace
{
// Graph draws with this size and At maps with it. If the two differed, clicks would miss their
// points.
const ImVec2 GraphSize(400.0f, 300.0f);

FAnimationClip MakeClip(const char* Name, float Duration)
{
	FAnimationClip Clip;
	Clip.Name = Name;
	Clip.Duration = Duration;
	return Clip;
}

// The blend-space section of a window open on a model with the clips Idle, Walk and Run, whose
// target entity plays the blend space "Move". Each pane is drawn alone at the top-left corner of
// a window without padding, so the tests know where its widgets are.
class BlendSpaceEditorTest : public ::testing::Test
{
protected:
	// The clips go straight into the edit model and bModelReady is set by hand, so the panes treat
	// the model as loaded.
	void SetUp() override
	{
		const TResult<FEntity> Made = Session.CreateWithComponents("Hero", {"Transform", "Animation"});
		ASSERT_TRUE(Made.bOk) << Made.Error;
		Hero = Made.Value;
		Editor.EditModel.Open("Models/Hero.gltf", FAnimationRig{}, {},
		                      {MakeClip("Idle", 1.0f), MakeClip("Walk", 0.8f), MakeClip("Run", 0.6f)});
		Editor.bModelReady = true;
		Editor.Target = Hero;
	}

	// Tests call this before they read Space or Copy, which need a first blend space. A failed
	// ASSERT in here leaves this helper but not the test that called it.
	void UseBlendSpace(std::int32_t Dimensions)
	{
		ASSERT_TRUE(Editor.EditModel.CreateBlendSpace("Move", Dimensions).bOk);
		Editor.ChooseBlendSpace(Session, "Move");
		ASSERT_EQ(Animation().BlendSpace, "Move");
	}

	// Fetched anew on each call, so no test holds a reference across edits that could move the
	// component.
	FAnimationComponent& Animation() { return Session.Registry.Get<FAnimationComponent>(Hero); }
	const FBlendSpace& Space() const { return Editor.EditModel.BlendSpaces[0]; }
	// Each pane draws its own copy, as the window hands them one.
	FBlendSpace Copy() const { return Space(); }

	// Draws Pane inside a padding-free window at the top-left corner.
	FImguiFixture::FDrawFunction InWindow(std::function<void()> Pane)
	{
		// The graph of 400 by 300 fits inside, and tests that compute widths use the same 600.
		return DrawPaneInWindow("Blend", ImVec2(600.0f, 400.0f), std::move(Pane));
	}

	FImguiFixture::FDrawFunction Graph()
	{
		// The copy is made inside the lambda, so each frame draws the blend space as the previous
		// frame's edits left it.
		return InWindow([this] { Editor.DrawBlendGraph(Session, Copy(), 0, GraphSize); });
	}

	// The screen position of an axis point in the graph.
	ImVec2 At(const glm::vec2& Point) const
	{
		// Uses the editor's own mapping functions. The origin is zero because the window sits in
		// the corner without padding.
		const FBlendGraphRect Rect =
		    MakeBlendGraphRect(glm::vec2(0.0f), glm::vec2(GraphSize.x, GraphSize.y), Space().Dimensions);
		const glm::vec2 Screen = BlendPointToGraph(Space(), Rect, Point);
		return ImVec2(Screen.x, Screen.y);
	}

	FEditorSession Session;
	FEntity Hero;
	FAnimationEditor Editor;
	FImguiFixture Imgui;
};

// The first popup window open in the last frame, or null.
ImGuiWindow* FindOpenPopup()
{
	// ImGui keeps windows in this list after they close, so Active is what tells an open popup
	// from an old one.
	for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
	{
		if ((Window->Flags & ImGuiWindowFlags_Popup) != 0 && Window->Active)
		{
			return Window;
		}
	}
	return nullptr;
}
} // namespace

TEST_F(BlendSpaceEditorTest, ADoubleClickAddsASampleAndADragMovesItAsOneUndoStep)
{
	UseBlendSpace(1);
	Imgui.RunFrames(2, Graph());
	// Taken after UseBlendSpace, so the steps that creating the blend space may have added don't
	// count.
	const std::size_t StepsBefore = Editor.EditModel.UndoStack.size();
	Imgui.DoubleClick(At({3.0f, 0.0f}), Graph());
	ASSERT_EQ(Space().Samples.size(), 1u);
	EXPECT_EQ(Space().Samples[0].Clip, "Idle") << "the first clip no sample uses";
	// The axis spans 6 units over at most 400 px, so a pixel is at least 0.015 units and the
	// tolerance covers two pixels at most.
	EXPECT_NEAR(Space().Samples[0].Point.x, 3.0f, 0.03f);
	EXPECT_EQ(Space().Samples[0].Point.y, 0.0f);
	EXPECT_EQ(Editor.SelectedSample, 0);
	EXPECT_EQ(Editor.EditModel.UndoStack.size(), StepsBefore + 1);
	// Kept by value, since the drag changes the sample and the undo must bring back exactly this
	// point.
	const glm::vec2 Added = Space().Samples[0].Point;

	Imgui.Drag(At(Added), At({4.5f, 0.0f}), Graph(), 6);
	EXPECT_NEAR(Space().Samples[0].Point.x, 4.5f, 0.03f);
	EXPECT_EQ(Editor.EditModel.UndoStack.size(), StepsBefore + 2) << "the whole drag is one step";
	EXPECT_EQ(Editor.DraggedSample, -1) << "the release ends the drag";
	ASSERT_TRUE(Editor.EditModel.Undo().bOk);
	ASSERT_EQ(Space().Samples.size(), 1u) << "undoing the drag keeps the added sample";
	EXPECT_EQ(Space().Samples[0].Point, Added);
}

TEST_F(BlendSpaceEditorTest, AClickOnAnEmptySpotMovesTheBlendPointWithoutAnUndoStep)
{
	UseBlendSpace(2);
	Imgui.RunFrames(2, Graph());
	const std::size_t Steps = Editor.EditModel.UndoStack.size();
	// Axis y points up, so this is in the lower right quarter of the plot, away from any sample.
	Imgui.Click(At({0.5f, -0.5f}), Graph());
	// The blend point belongs to the entity's component, not to the blend space, so the model's
	// undo history has nothing to record.
	EXPECT_NEAR(Animation().BlendX, 0.5f, 0.02f);
	EXPECT_NEAR(Animation().BlendY, -0.5f, 0.02f);
	EXPECT_TRUE(Space().Samples.empty());
	EXPECT_EQ(Editor.EditModel.UndoStack.size(), Steps);
}

TEST_F(BlendSpaceEditorTest, TheSampleMenuPreviewsAtAndDeletesTheSample)
{
	UseBlendSpace(2);
	FBlendSpace Two = Space();
	Two.Samples = {{"Idle", {-0.5f, -0.5f}}, {"Walk", {0.5f, 0.5f}}};
	ASSERT_TRUE(Editor.ChangeBlendSpace(0, Two, false));
	Imgui.RunFrames(2, Graph());
	// Button 1 is the right mouse button in ImGui.
	Imgui.Click(At({0.5f, 0.5f}), Graph(), 1);
	// The popup needs a frame of its own before its window has a position to aim at.
	Imgui.RunFrame(Graph());
	EXPECT_EQ(Editor.MenuSample, 1);
	EXPECT_EQ(Editor.SelectedSample, 1);
	const ImGuiWindow* Menu = FindOpenPopup();
	ASSERT_NE(Menu, nullptr) << "the right click opened the sample menu";
	const ImGuiStyle& Style = ImGui::GetStyle();
	// A menu item is one line of text high, with the item spacing between rows.
	const float Row = ImGui::GetFontSize() + Style.ItemSpacing.y;
	const ImVec2 FirstItem(Menu->Pos.x + Style.WindowPadding.x + 10.0f,
	                       Menu->Pos.y + Style.WindowPadding.y + ImGui::GetFontSize() * 0.5f);

	Imgui.Click(FirstItem, Graph());
	// Compared exactly, unlike a click on an empty spot: the value is the sample's own point, not
	// one computed from the mouse position.
	EXPECT_EQ(Animation().BlendX, 0.5f) << "Preview here puts the blend point on the sample";
	EXPECT_EQ(Animation().BlendY, 0.5f);

	// Choosing an item closed the menu, so it is opened again at the same spot for the second
	// item.
	Imgui.Click(At({0.5f, 0.5f}), Graph(), 1);
	Imgui.RunFrame(Graph());
	Menu = FindOpenPopup();
	ASSERT_NE(Menu, nullptr);
	// One row further down is the item that deletes the sample.
	Imgui.Click(ImVec2(FirstItem.x, Menu->Pos.y + Style.WindowPadding.y + Row + ImGui::GetFontSize() * 0.5f), Graph());
	ASSERT_EQ(Space().Samples.size(), 1u);
	EXPECT_EQ(Space().Samples[0].Clip, "Idle");
	EXPECT_EQ(Editor.SelectedSample, -1);
}

TEST_F(BlendSpaceEditorTest, AFullBlendSpaceRefusesTheNextSampleWithTheModelsMessage)
{
	UseBlendSpace(2);
	FBlendSpace Full = Space();
	for (int Index = 0; Index < MaxBlendSamples; ++Index)
	{
		// Lays the samples out in rows of eight, 0.1 apart, starting at the lower left corner.
		// Index 63 lands on (-0.3, -0.3), so the spot at (0.9, 0.9) is free and the double click
		// asks for a new sample instead of hitting an old one.
		Full.Samples.push_back(
		    {"Idle", {-1.0f + 0.1f * static_cast<float>(Index % 8), -1.0f + 0.1f * static_cast<float>(Index / 8)}});
	}
	ASSERT_TRUE(Editor.ChangeBlendSpace(0, Full, false));
	Imgui.RunFrames(2, Graph());
	Imgui.DoubleClick(At({0.9f, 0.9f}), Graph());
	EXPECT_EQ(Space().Samples.size(), std::size_t(MaxBlendSamples));
	EXPECT_TRUE(Editor.bStatusIsError);
	EXPECT_EQ(Editor.StatusText, "A blend space can have at most 64 samples");
}

TEST_F(BlendSpaceEditorTest, WithoutClipsADoubleClickSaysThereIsNothingToPutInASample)
{
	// Opened again without clips before UseBlendSpace, so the blend space is made in the model
	// that has none.
	Editor.EditModel.Open("Models/Hero.gltf", FAnimationRig{}, {}, {});
	UseBlendSpace(1);
	Imgui.RunFrames(2, Graph());
	Imgui.DoubleClick(At({2.0f, 0.0f}), Graph());
	EXPECT_TRUE(Space().Samples.empty());
	EXPECT_EQ(Editor.StatusText, "This model has no animation to put in a sample");
}

TEST_F(BlendSpaceEditorTest, ATooSmallGraphDrawsNothingAndTakesNoClicks)
{
	UseBlendSpace(1);
	const auto Tiny = InWindow([this] { Editor.DrawBlendGraph(Session, Copy(), 0, ImVec2(79.0f, 200.0f)); });
	Imgui.RunFrames(2, Tiny);
	Imgui.DoubleClick(ImVec2(40.0f, 100.0f), Tiny);
	EXPECT_TRUE(Space().Samples.empty());
	// Still the minimum that choosing the blend space set, so the clicks didn't move the blend
	// point either.
	EXPECT_EQ(Animation().BlendX, 0.0f);
}

TEST_F(BlendSpaceEditorTest, TheSampleListAddsAlongTheDiagonalAndRemoves)
{
	UseBlendSpace(1);
	const auto Samples = InWindow([this] { Editor.DrawBlendSamples(Session, Copy(), 0); });
	Imgui.RunFrames(2, Samples);
	const ImGuiStyle& Style = ImGui::GetStyle();
	const float Frame = ImGui::GetFrameHeight();
	// A lambda because the button follows the header text, whose sample count changes after each
	// click.
	const auto AddButton = [&]
	{
		const std::string Header = "Samples (" + std::to_string(Space().Samples.size()) + ")";
		return ImVec2(ImGui::CalcTextSize(Header.c_str()).x + Style.ItemSpacing.x + Frame * 0.5f, Frame * 0.5f);
	};
	Imgui.Click(AddButton(), Samples);
	Imgui.Click(AddButton(), Samples);
	ASSERT_EQ(Space().Samples.size(), 2u);
	EXPECT_EQ(Space().Samples[0].Clip, "Idle");
	// A new sample goes along the axis by one over two, then two over three: on 0 to 6 that is 3,
	// then 4.
	EXPECT_EQ(Space().Samples[0].Point.x, 3.0f);
	EXPECT_EQ(Space().Samples[1].Clip, "Walk");
	EXPECT_EQ(Space().Samples[1].Point.x, 4.0f);
	EXPECT_EQ(Editor.SelectedSample, 1) << "the added sample is selected";

	const float ClipWidth = ComputeSampleClipWidth(600.0f, Style.ItemSpacing.x, 1, Frame);
	// Adds up the row from the left: a 20 px column, the clip field, a 62 px value field, then the
	// middle of the square remove button, with spacing between them. Vertically it is the first
	// row below the header line.
	const ImVec2 RemoveFirst(20.0f + Style.ItemSpacing.x + ClipWidth + Style.ItemSpacing.x + 62.0f +
	                             Style.ItemSpacing.x + Frame * 0.5f,
	                         Frame + Style.ItemSpacing.y + Frame * 0.5f);
	Imgui.Click(RemoveFirst, Samples);
	ASSERT_EQ(Space().Samples.size(), 1u);
	EXPECT_EQ(Space().Samples[0].Clip, "Walk");
	// Walk moved from index 1 to 0, so the old selection of 1 would now point past the end.
	EXPECT_EQ(Editor.SelectedSample, -1);
}

TEST_F(BlendSpaceEditorTest, RenamingFollowsOnTheTargetAndAnExistingNameIsRefused)
{
	UseBlendSpace(1);
	ASSERT_TRUE(Editor.EditModel.CreateBlendSpace("Aim", 2).bOk);
	const auto Properties = InWindow([this] { Editor.DrawBlendProperties(Session, Copy(), 0); });
	Imgui.RunFrames(2, Properties);
	const ImVec2 NameField(200.0f, ImGui::GetFrameHeight() * 0.5f);
	// The click focuses the field, Ctrl+A selects the old text so that typing replaces it, and
	// Enter commits. The last frame draws the pane with the result.
	const auto Rename = [&](const char* Name)
	{
		Imgui.Click(NameField, Properties);
		Imgui.SetModifiers(true, false);
		Imgui.TapKey(GLFW_KEY_A, Properties);
		Imgui.SetModifiers(false, false);
		Imgui.TypeText(Name, Properties);
		Imgui.TapKey(GLFW_KEY_ENTER, Properties);
		Imgui.RunFrame(Properties);
	};
	Rename("Locomotion");
	EXPECT_EQ(Space().Name, "Locomotion");
	// The component refers to its blend space by name, so without this update it would name one
	// that no longer exists.
	EXPECT_EQ(Animation().BlendSpace, "Locomotion") << "the entity keeps playing the renamed blend space";

	Rename("Aim");
	EXPECT_EQ(Space().Name, "Locomotion");
	EXPECT_EQ(Editor.StatusText, "There is already a blend space named 'Aim'");
	EXPECT_TRUE(Editor.bStatusIsError);
	EXPECT_EQ(Animation().BlendSpace, "Locomotion");
}

TEST_F(BlendSpaceEditorTest, ChoosingABlendSpaceStartsAtItsFirstSampleOrItsMinimum)
{
	ASSERT_TRUE(Editor.EditModel.CreateBlendSpace("Aim", 2).bOk);
	// Values that choosing must reset, set beforehand so that the reset can be seen.
	Animation().Time = 0.7f;
	Editor.SelectedSample = 3;
	Editor.ChooseBlendSpace(Session, "Aim");
	EXPECT_EQ(Animation().BlendSpace, "Aim");
	EXPECT_EQ(Animation().Time, 0.0f);
	// A new blend space with two axes starts at -1 on both, and it has no sample to start from
	// yet.
	EXPECT_EQ(Animation().BlendX, -1.0f);
	EXPECT_EQ(Animation().BlendY, -1.0f);
	EXPECT_EQ(Editor.SelectedSample, -1);

	FBlendSpace Aim = Space();
	Aim.Samples = {{"Walk", {0.25f, 0.75f}}};
	ASSERT_TRUE(Editor.ChangeBlendSpace(0, Aim, false));
	Editor.ChooseBlendSpace(Session, "Aim");
	EXPECT_EQ(Animation().BlendX, 0.25f);
	EXPECT_EQ(Animation().BlendY, 0.75f);

	// An entity without an Animation component, to be the target of the next choice.
	const TResult<FEntity> Bare = Session.CreateWithComponents("Bare", {"Transform"});
	ASSERT_TRUE(Bare.bOk);
	Editor.Target = Bare.Value;
	Editor.ChooseBlendSpace(Session, "Aim");
	const FAnimationComponent* Added = Session.Registry.TryGet<FAnimationComponent>(Bare.Value);
	ASSERT_NE(Added, nullptr) << "choosing adds the Animation component";
	EXPECT_EQ(Added->BlendSpace, "Aim");
}

TEST_F(BlendSpaceEditorTest, TheListChoosesAndDeletesTheCurrentBlendSpace)
{
	// Created through the model and not chosen, so the entity plays neither until the list is
	// clicked.
	ASSERT_TRUE(Editor.EditModel.CreateBlendSpace("Move", 1).bOk);
	ASSERT_TRUE(Editor.EditModel.CreateBlendSpace("Aim", 2).bOk);
	const auto List = InWindow([this] { Editor.DrawBlendSpaceList(Session); });
	Imgui.RunFrames(2, List);
	const ImGuiStyle& Style = ImGui::GetStyle();
	const float Frame = ImGui::GetFrameHeight();
	// The bordered list child has the window padding; its second row is Aim.
	const float FirstRowTop = Frame + Style.ItemSpacing.y + Style.WindowPadding.y;
	Imgui.Click(ImVec2(60.0f, FirstRowTop + ImGui::GetFontSize() + Style.ItemSpacing.y + 2.0f), List);
	EXPECT_EQ(Animation().BlendSpace, "Aim");

	// The buttons above the list are squares of the frame height. Two buttons and their spacings
	// come before the third, which deletes.
	Imgui.Click(ImVec2(2.0f * (Frame + Style.ItemSpacing.x) + Frame * 0.5f, Frame * 0.5f), List);
	ASSERT_EQ(Editor.EditModel.BlendSpaces.size(), 1u) << "the delete button removes the chosen one at once";
	EXPECT_EQ(Editor.EditModel.BlendSpaces[0].Name, "Move");

	// The first button prepares the dialog for a new blend space. This pane doesn't draw the
	// dialog itself, so the test checks the fields it would open with.
	Imgui.Click(ImVec2(Frame * 0.5f, Frame * 0.5f), List);
	EXPECT_EQ(Editor.DialogKind, EAnimationEditorDialog::NewBlendSpace);
	EXPECT_TRUE(Editor.bOpenDialog);
	EXPECT_STREQ(Editor.DialogName, "Blend Space");
	EXPECT_EQ(Editor.DialogDimensions, 1);
}

TEST_F(BlendSpaceEditorTest, AnAxisDragIsOneRoundedStepAndMatchAnimationsAveragesTheSampleClips)
{
	UseBlendSpace(1);
	FBlendSpace Walking = Space();
	Walking.Samples = {{"Idle", {4.0f, 0.0f}}, {"Walk", {6.0f, 0.0f}}};
	ASSERT_TRUE(Editor.ChangeBlendSpace(0, Walking, false));
	const auto Properties = InWindow([this] { Editor.DrawBlendProperties(Session, Copy(), 0); });
	Imgui.RunFrames(2, Properties);
	const float Frame = ImGui::GetFrameHeight();
	const float Spacing = ImGui::GetStyle().ItemSpacing.y;
	const float Row = Frame + Spacing;
	// Name, Dimensions, a separator, the "Axis 1" title, its name, Minimum, Maximum, a separator,
	// Length, then the button.
	const float MinimumTop = 2.0f * Row + Spacing + ImGui::GetFontSize() + Spacing + Row;
	// Three rows further down, past Minimum, Maximum and Length, plus the spacing of the second
	// separator.
	const float MatchTop = MinimumTop + 3.0f * Row + Spacing;
	const std::size_t Steps = Editor.EditModel.UndoStack.size();

	Imgui.Drag(ImVec2(200.0f, MinimumTop + Frame * 0.5f), ImVec2(230.0f, MinimumTop + Frame * 0.5f), Properties, 5);
	EXPECT_GT(Space().Min.x, 0.5f) << "dragging right raised the minimum";
	// Rounding again changes nothing, so the stored minimum was already in whole thousandths.
	EXPECT_EQ(Space().Min.x, RoundToThousandths(Space().Min.x));
	EXPECT_EQ(Space().Max.x, 6.0f);
	EXPECT_EQ(Editor.EditModel.UndoStack.size(), Steps + 1) << "the drag is one step";

	Imgui.Click(ImVec2(40.0f, MatchTop + ImGui::GetFontSize() * 0.5f), Properties);
	EXPECT_FLOAT_EQ(Space().Length, 0.9f) << "the average of Idle (1 s) and Walk (0.8 s)";
	EXPECT_EQ(Editor.EditModel.UndoStack.size(), Steps + 2);

	// Read again before the next change. Writing the older copy back would also restore the old
	// minimum and length, and the check for 0.9 below would no longer show that the refused match
	// left the length alone.
	Walking = Space();
	Walking.Samples = {{"Gone", {4.0f, 0.0f}}};
	ASSERT_TRUE(Editor.ChangeBlendSpace(0, Walking, false));
	Imgui.Click(ImVec2(40.0f, MatchTop + ImGui::GetFontSize() * 0.5f), Properties);
	EXPECT_FLOAT_EQ(Space().Length, 0.9f);
	EXPECT_EQ(Editor.StatusText, "The samples have no animation to take the length from");
	EXPECT_TRUE(Editor.bStatusIsError);
}

TEST_F(BlendSpaceEditorTest, TheEditorStandsItsThreeColumnsSideBySideOnlyWhileABlendSpacePlays)
{
	const auto Editing = InWindow([this] { Editor.DrawBlendSpaceEditor(Session, 1.0f / 60.0f); });
	const auto FindColumn = [](const char* Name) -> const ImGuiWindow*
	{
		for (const ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
		{
			// ImGui builds a child window's full name from its parent's name, its own and an id,
			// so the column is found by a part of the name.
			if (Window->Active && std::string_view(Window->Name).find(Name) != std::string_view::npos)
			{
				return Window;
			}
		}
		return nullptr;
	};
	Imgui.RunFrames(2, Editing);
	EXPECT_EQ(FindColumn("##blendgraphcolumn"), nullptr) << "no blend space plays: nothing is drawn";

	UseBlendSpace(2);
	Imgui.RunFrames(2, Editing);
	const ImGuiWindow* Graph = FindColumn("##blendgraphcolumn");
	const ImGuiWindow* Samples = FindColumn("##blendsamplescolumn");
	const ImGuiWindow* Properties = FindColumn("##blendpropertiescolumn");
	ASSERT_NE(Graph, nullptr);
	ASSERT_NE(Samples, nullptr);
	ASSERT_NE(Properties, nullptr);
	const float Spacing = ImGui::GetStyle().ItemSpacing.x;
	// The window is 600 px wide without padding, so the columns share exactly that width.
	const FBlendColumns Columns = ComputeBlendColumns(600.0f, Spacing);
	EXPECT_FLOAT_EQ(Graph->Size.x, Columns.Graph);
	EXPECT_FLOAT_EQ(Samples->Size.x, Columns.Samples);
	EXPECT_FLOAT_EQ(Samples->Pos.x, Graph->Pos.x + Columns.Graph + Spacing);
	EXPECT_FLOAT_EQ(Properties->Pos.x, Samples->Pos.x + Columns.Samples + Spacing);
	// Checked by its right edge instead of Columns.Properties, since this column fills what the
	// other two leave over.
	EXPECT_FLOAT_EQ(Properties->Pos.x + Properties->Size.x, 600.0f) << "the properties take the rest";
	EXPECT_FLOAT_EQ(Graph->Pos.y, Properties->Pos.y);
}
