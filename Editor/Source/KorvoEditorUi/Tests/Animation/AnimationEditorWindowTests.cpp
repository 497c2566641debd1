/*
 * Drives the animation editor window through simulated ImGui input, then checks the editor's
 * state, the scene, the renderer and the files on disk. SetUp opens the window on the selected
 * Legs entity, so a test starts with a target whose model is ready. Input and state changes take
 * effect through Draw, which the fixture calls once per simulated frame; that is why steps are
 * followed by RunFrame or RunFrames before their results are checked. The helpers find widgets by
 * moving the mouse and comparing ImGui's hovered id, so they need no fixed coordinates. Later
 * tests read the drawn text back to check the layout at several main window sizes.
 */
#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "Animation/AnimationEditorFixture.h"
#include "KorvoAssets/AnimationCurve.h"
#include "KorvoTest/LogCapture.h"
#include "Shell/EditorLook.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
class AnimationEditorWindowTest : public AnimationEditorFixture
{
protected:
	void SetUp() override
	{
		AnimationEditorFixture::SetUp();
		// A skip or a fatal failure in the base SetUp returns only from that function, so it has
		// to be checked here before Session and Editor are used.
		if (IsSkipped() || HasFatalFailure())
		{
			return;
		}
		// The selection comes before SetOpen because opening takes its target from the selection;
		// the asserts below stop a test that would otherwise run without a model.
		Session.Selection.SelectOnly(Legs);
		Editor.SetOpen(Session, true);
		Imgui.RunFrames(2, Draw);
		ASSERT_EQ(Editor.Target, Legs);
		ASSERT_TRUE(Editor.bModelReady);
	}

	// The window whose name holds Part (child windows are named after their parents).
	static ImGuiWindow* FindWindowNamed(std::string_view Part)
	{
		for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
		{
			// The first match wins. ImGui sorts a window ahead of its children, so a part that
			// also occurs in the children's names gives the parent. Active leaves out windows that
			// the last frame did not draw.
			if (Window->Active && std::string_view(Window->Name).find(Part) != std::string_view::npos)
			{
				return Window;
			}
		}
		return nullptr;
	}

	// Moves the mouse along a row of Window from its left edge until the item Id is hovered.
	std::optional<ImVec2> FindOnRow(ImGuiWindow* Window, ImGuiID Id, float Y)
	{
		// Steps of 3 pixels are finer than any button looked for here, but an item narrower than
		// that could be stepped over. The mouse stays on the point that is returned.
		for (float X = Window->Pos.x + 2.0f; X < Window->Pos.x + Window->Size.x; X += 3.0f)
		{
			Imgui.MoveMouse(ImVec2(X, Y));
			// HoveredId is worked out while the items are drawn, so each mouse position needs a
			// frame of its own before the id can be compared.
			Imgui.RunFrame(Draw);
			if (ImGui::GetCurrentContext()->HoveredId == Id)
			{
				return ImVec2(X, Y);
			}
		}
		// The result is optional because ASSERT macros work only in functions that return void;
		// the callers make the assertion and name the button.
		return std::nullopt;
	}

	// Clicks a dialog's button: the row is found by hovering down the left edge for the row's
	// first button, then the button along the row.
	void ClickDialogButton(const char* Title, const char* FirstLabel, const char* Label)
	{
		ImGuiWindow* Dialog = Imgui.FindWindow(Title);
		ASSERT_NE(Dialog, nullptr) << Title;
		// GetID hashes the label with the window's own id as seed, so this matches only buttons
		// drawn at the dialog's top level, outside any PushID. FirstLabel must be the leftmost
		// button of the row, because the search below goes straight down the left edge.
		const ImGuiID FirstId = Dialog->GetID(FirstLabel);
		std::optional<float> RowY;
		for (float Y = Dialog->Pos.y; Y < Dialog->Pos.y + Dialog->Size.y && !RowY; Y += 3.0f)
		{
			// CursorStartPos is where the dialog's content begins, so 3 pixels further right lies
			// inside the first item of a row and not in the window's padding.
			Imgui.MoveMouse(ImVec2(Dialog->DC.CursorStartPos.x + 3.0f, Y));
			Imgui.RunFrame(Draw);
			if (ImGui::GetCurrentContext()->HoveredId == FirstId)
			{
				RowY = Y;
			}
		}
		// A failed ASSERT in a helper leaves only the helper. The test goes on, and its own checks
		// then fail after the message given here.
		ASSERT_TRUE(RowY.has_value()) << "no button " << FirstLabel;
		const std::optional<ImVec2> At = FindOnRow(Dialog, Dialog->GetID(Label), *RowY);
		ASSERT_TRUE(At.has_value()) << "no button " << Label;
		Imgui.Click(*At, Draw);
	}

	// Clicks an icon button of the top bar (row 0) or the toolbar under it (row 1).
	void ClickBarButton(const char* Id, int Row)
	{
		ImGuiWindow* Window = Imgui.FindWindow("Animation Editor");
		ASSERT_NE(Window, nullptr);
		// Rebuilds the id of an item called "##icon" drawn inside PushID(Id): the window's id
		// seeds the hash of Id, and that result seeds the hash of "##icon". If the bar nests its
		// buttons differently, this line has to change with it.
		const ImGuiID ButtonId = ImHashStr("##icon", 0, ImHashStr(Id, 0, Window->ID));
		// The vertical middle of the row. With a frame height of 19 and a spacing of 4, row 0 lies
		// 9.5 pixels below the content's top and row 1 lies 23 + 9.5 = 32.5 below it. This holds
		// only while both bars are one frame high and come first in the window.
		const float Y = Window->DC.CursorStartPos.y + ImGui::GetFrameHeightWithSpacing() * static_cast<float>(Row) +
		                ImGui::GetFrameHeight() * 0.5f;
		const std::optional<ImVec2> At = FindOnRow(Window, ButtonId, Y);
		ASSERT_TRUE(At.has_value()) << "no bar button " << Id;
		Imgui.Click(*At, Draw);
	}

	void ClickToolbarButton(const char* Id) { ClickBarButton(Id, 1); }

	bool IsPopupShown(const char* Title) const
	{
		ImGuiWindow* Window = Imgui.FindWindow(Title);
		// ImGui keeps the window of a closed popup, so finding it does not show that it is open;
		// Active tells whether the last frame drew it.
		return Window != nullptr && Window->Active;
	}

	FImguiFixture Imgui;
	// Captures this, so each frame draws the current Session and Editor. A test can change their
	// fields directly and see the effect in the next frame.
	FImguiFixture::FDrawFunction Draw = [this]
	{
		Editor.Draw(Session, *Renderer, Content.Get(), nullptr, false, 1.0f / 60.0f);
	};
};
} // namespace

TEST_F(AnimationEditorWindowTest, TheWindowIsPlacedWithinTheViewportAndFollowsTheSelectionWhenOpened)
{
	struct FCase
	{
		ImVec2 Display;
		ImVec2 Window;
	};
	// The first display is smaller than the window's preferred size, so the window shrinks to 700
	// by 500; the second has room to spare, so the window stops at 1280 by 760.
	for (const FCase& Case : {FCase{ImVec2(700.0f, 500.0f), ImVec2(700.0f, 500.0f)},
	                          FCase{ImVec2(3000.0f, 2000.0f), ImVec2(1280.0f, 760.0f)}})
	{
		Imgui.GetIo().DisplaySize = Case.Display;
		// SetUp's frames have already placed the window, and ImGui keeps a window's size between
		// frames, so placing has to be asked for again after each change of display size.
		Editor.bPlaceWindow = true;
		Imgui.RunFrames(2, Draw);
		const ImGuiWindow* Window = Imgui.FindWindow("Animation Editor");
		ASSERT_NE(Window, nullptr);
		EXPECT_FLOAT_EQ(Window->Size.x, Case.Window.x) << "display " << Case.Display.x;
		EXPECT_FLOAT_EQ(Window->Size.y, Case.Window.y) << "display " << Case.Display.x;
	}

	FAnimationPreviewRequest Request;
	ASSERT_TRUE(Editor.GetPreviewRequest(Request));
	EXPECT_EQ(Request.ModelPath, LegsModel);
	EXPECT_GT(Request.Width, 0u);
	EXPECT_GT(Request.Height, 0u);

	Editor.SetOpen(Session, false);
	Imgui.RunFrame(Draw);
	EXPECT_FALSE(Editor.GetPreviewRequest(Request)) << "a closed window asks for no preview";
	// Cleared while the window is closed, so the reopened window finds no selection and has only
	// its earlier target to fall back on.
	Session.Selection.Clear();
	Editor.SetOpen(Session, true);
	Imgui.RunFrame(Draw);
	EXPECT_EQ(Editor.Target, Legs) << "opening with nothing selected keeps the previous target";
}

TEST_F(AnimationEditorWindowTest, SelectingAnotherModelWithUnsavedEditsAsksAndCancelKeepsTheTarget)
{
	Content.Write("Models/Other.gltf", MakeSkinnedDocument().dump());
	const FEntity SameModel = MakeModelEntity("Legs 2", LegsModel);
	const FEntity OtherModel = MakeModelEntity("Other", "Models/Other.gltf");
	// A clip that is not saved makes the editor dirty, which is the condition for the question
	// asked further down.
	ASSERT_TRUE(Editor.EditModel.CreateClip("Idle", 1.0f).bOk);

	// The edits belong to the model file, not to the entity, so moving to a second entity with the
	// same model loses nothing and needs no question.
	Session.Selection.SelectOnly(SameModel);
	Imgui.RunFrames(2, Draw);
	EXPECT_EQ(Editor.Target, SameModel);
	EXPECT_FALSE(IsPopupShown("Unsaved animations"));

	Session.Selection.SelectOnly(OtherModel);
	Imgui.RunFrames(2, Draw);
	EXPECT_EQ(Editor.Target, SameModel);
	ASSERT_TRUE(IsPopupShown("Unsaved animations"));
	ClickDialogButton("Unsaved animations", "Save", "Cancel");
	// OtherModel is still selected here while the target is SameModel. An editor that only
	// compared the two would ask again in these frames, so a refused selection has to be
	// remembered.
	Imgui.RunFrames(2, Draw);
	EXPECT_EQ(Editor.Target, SameModel);
	EXPECT_EQ(Editor.DialogKind, EAnimationEditorDialog::None);
	EXPECT_FALSE(IsPopupShown("Unsaved animations")) << "the same selection is not asked about again";
	EXPECT_NE(Editor.EditModel.FindClip("Idle"), -1);

	Session.Selection.SelectOnly(Legs);
	Imgui.RunFrames(2, Draw);
	EXPECT_EQ(Editor.Target, Legs) << "another entity of the same model switches at once";
}

TEST_F(AnimationEditorWindowTest, DontSaveClosesTheWindowAndTheSceneGetsTheFilesBack)
{
	ASSERT_TRUE(Editor.EditModel.CreateClip("Idle", 1.0f).bOk);
	Editor.ChooseClip(Session, "Idle");
	Imgui.RunFrame(Draw);
	// Shows that the renderer really had the unsaved clip; without this, the check that it is gone
	// after the dialog could pass for the wrong reason.
	ASSERT_TRUE(RendererHasClip(LegsIndex, "Idle"));

	Editor.SetOpen(Session, false);
	Imgui.RunFrames(2, Draw);
	ASSERT_TRUE(IsPopupShown("Unsaved animations"));
	// Walk comes from the model file and has to survive, so giving up the edits means going back
	// to the clips on disk and not just emptying the renderer's list.
	ClickDialogButton("Unsaved animations", "Save", "Don't save");
	EXPECT_FALSE(Editor.bOpen);
	EXPECT_FALSE(RendererHasClip(LegsIndex, "Idle"));
	EXPECT_TRUE(RendererHasClip(LegsIndex, "Walk"));
	EXPECT_EQ(Animation(Legs)->Clip, "");
}

TEST_F(AnimationEditorWindowTest, AFailedSaveInTheDialogKeepsItOpenUntilASaveWorks)
{
	ASSERT_TRUE(Editor.EditModel.CreateClip("Idle", 1.0f).bOk);
	const std::filesystem::path InTheWay = Content.Get() / "Models/Legs.gltf.kanim";
	// A directory with something in it now stands where the animation file should go, so the save
	// cannot write a file under that name.
	std::filesystem::create_directories(InTheWay / "x");
	FLogCapture Log;
	Editor.SetOpen(Session, false);
	Imgui.RunFrames(2, Draw);
	ClickDialogButton("Unsaved animations", "Save", "Save");
	Imgui.RunFrame(Draw);
	EXPECT_TRUE(Editor.bOpen);
	EXPECT_TRUE(IsPopupShown("Unsaved animations"));
	// The pending action outlives the failed save. The next successful save in the same dialog can
	// then finish closing the window without the user asking for it again.
	EXPECT_EQ(Editor.PendingAction, EAnimationEditorAction::CloseWindow);
	EXPECT_TRUE(Editor.bStatusIsError);
	EXPECT_TRUE(Editor.StatusText.starts_with("Could not save: ")) << Editor.StatusText;

	// The directory is not empty, so a plain remove would fail. Once it is gone, the path is free,
	// and the last check expects a regular file there.
	std::filesystem::remove_all(InTheWay);
	ClickDialogButton("Unsaved animations", "Save", "Save");
	EXPECT_FALSE(Editor.bOpen);
	EXPECT_TRUE(std::filesystem::is_regular_file(InTheWay));
}

TEST_F(AnimationEditorWindowTest, TheNewAnimationDialogProposesAFreeNameAndEnterCreates)
{
	ClickToolbarButton("new");
	Imgui.RunFrame(Draw);
	EXPECT_STREQ(Editor.DialogName, "New Animation");
	// The dialog's title and the proposed clip name are the same text; this looks for the popup
	// window, while FindClip below looks for the clip.
	ASSERT_TRUE(IsPopupShown("New Animation"));
	Imgui.TapKey(GLFW_KEY_ENTER, Draw);
	Imgui.RunFrame(Draw);
	EXPECT_NE(Editor.EditModel.FindClip("New Animation"), -1);
	EXPECT_EQ(Animation(Legs)->Clip, "New Animation") << "the new clip is chosen";
	EXPECT_EQ(Editor.StatusText,
	          "Animation created: pick a node and change its position, rotation or scale to add keys, then Save");
	EXPECT_FALSE(IsPopupShown("New Animation"));

	ClickToolbarButton("new");
	Imgui.RunFrame(Draw);
	// "New Animation" was taken by the clip made above, so the proposal moves on to the number 2.
	// Cancel then creates nothing, and the first clip stays chosen for the duplicate step.
	EXPECT_STREQ(Editor.DialogName, "New Animation 2");
	ClickDialogButton("New Animation", "Create", "Cancel");
	EXPECT_EQ(Editor.DialogKind, EAnimationEditorDialog::None);

	ClickToolbarButton("duplicate");
	Imgui.RunFrame(Draw);
	EXPECT_STREQ(Editor.DialogName, "New Animation Copy");
	Imgui.TapKey(GLFW_KEY_ENTER, Draw);
	Imgui.RunFrame(Draw);
	EXPECT_EQ(Animation(Legs)->Clip, "New Animation Copy");
	EXPECT_EQ(Editor.StatusText, "Animation duplicated");
}

TEST_F(AnimationEditorWindowTest, ANewClipOrBlendSpaceReachesTheRendererInTheFrameThatChoosesIt)
{
	// The scene is drawn after the window in the same frame, so a clip chosen before the renderer
	// has it would be posed as missing, with a warning, for one frame.
	const auto CreateWithEnter = [&](EAnimationEditorDialog Kind, const char* Name)
	{
		// Fills in the dialog's state directly instead of clicking the toolbar, so one helper
		// serves both kinds of dialog and the name is known beforehand.
		CopyNameBuffer(Editor.DialogName, Name);
		Editor.DialogKind = Kind;
		Editor.bOpenDialog = true;
		Imgui.RunFrames(2, Draw);
		// Holds the key down for exactly one frame, so the checks run straight after the frame
		// that creates the item. Any further frame could hide an upload that came too late.
		Imgui.SetKey(GLFW_KEY_ENTER, true);
		Imgui.RunFrame(Draw);
		// No frame runs after the release; the two frames at the start of the next call take it
		// in, so the next Enter counts as a new press.
		Imgui.SetKey(GLFW_KEY_ENTER, false);
	};

	CreateWithEnter(EAnimationEditorDialog::NewAnimation, "Hop");
	ASSERT_EQ(Animation(Legs)->Clip, "Hop");
	EXPECT_TRUE(RendererHasClip(LegsIndex, "Hop"));

	CreateWithEnter(EAnimationEditorDialog::NewBlendSpace, "Gait");
	ASSERT_EQ(Animation(Legs)->BlendSpace, "Gait");
	const std::vector<FBlendSpace>* Spaces = Renderer->GetModelBlendSpaces(LegsIndex);
	ASSERT_NE(Spaces, nullptr);
	EXPECT_TRUE(
	    std::any_of(Spaces->begin(), Spaces->end(), [](const FBlendSpace& Space) { return Space.Name == "Gait"; }));
}

TEST_F(AnimationEditorWindowTest, ARefusedNameStaysInTheDialogWithTheReason)
{
	// Walk is already the name of the model's own clip, so creating a second clip with it has to
	// be refused.
	CopyNameBuffer(Editor.DialogName, "Walk");
	Editor.DialogKind = EAnimationEditorDialog::NewAnimation;
	Editor.bOpenDialog = true;
	Imgui.RunFrames(2, Draw);
	Imgui.TapKey(GLFW_KEY_ENTER, Draw);
	Imgui.RunFrame(Draw);
	EXPECT_EQ(Editor.DialogKind, EAnimationEditorDialog::NewAnimation);
	EXPECT_TRUE(IsPopupShown("New Animation"));
	// The expected text comes from the same check the model offers, so rewording the message does
	// not break the test. The next line rules out a match between two empty errors.
	EXPECT_EQ(Editor.DialogError, Editor.EditModel.CheckName("Walk", -1).Error);
	EXPECT_FALSE(Editor.DialogError.empty());
	// The one clip is Walk, so the refused attempt added nothing.
	EXPECT_EQ(Editor.EditModel.Clips.size(), 1u);
}

TEST_F(AnimationEditorWindowTest, TheToolbarKeepsModelFileClipsAndUndoesTheWindowsOwnEdits)
{
	Editor.ChooseClip(Session, "Walk");
	Imgui.RunFrame(Draw);
	ClickToolbarButton("delete");
	EXPECT_NE(Editor.EditModel.FindClip("Walk"), -1) << "a clip of the model file cannot be deleted";

	// Index 0 is Walk, the only clip of the model file. Changing one key is enough to turn its
	// origin from ModelFile into EditedModelFile.
	ASSERT_TRUE(Editor.EditModel.SetKey(0, 2, EAnimationPath::Translation, 0.0f, glm::vec4(0, 0, 9, 0), false).bOk);
	ASSERT_EQ(Editor.EditModel.GetOrigin(0), EAnimationClipOrigin::EditedModelFile);
	ClickToolbarButton("revert");
	EXPECT_EQ(Editor.EditModel.GetOrigin(0), EAnimationClipOrigin::ModelFile);
	// Reverting is itself a step that can be undone: the stack holds the key change and then the
	// revert, and this click takes back the revert, which brings the edit back.
	ClickToolbarButton("undo");
	EXPECT_EQ(Editor.EditModel.GetOrigin(0), EAnimationClipOrigin::EditedModelFile);

	// Ctrl+Z belongs to the window while it has focus (the clicks gave it focus).
	Imgui.SetModifiers(true, false);
	Imgui.TapKey(GLFW_KEY_Z, Draw);
	Imgui.SetModifiers(false, false);
	// The second undo takes back the key change and leaves the stack empty, which also shows that
	// the refused delete recorded no step.
	EXPECT_TRUE(Editor.EditModel.UndoStack.empty());
	EXPECT_EQ(Editor.EditModel.GetOrigin(0), EAnimationClipOrigin::ModelFile);

	// Every edit has been undone by now, so saving finds nothing of the editor's own to keep, and
	// the status text says so.
	Imgui.SetModifiers(true, false);
	Imgui.TapKey(GLFW_KEY_S, Draw);
	Imgui.SetModifiers(false, false);
	EXPECT_EQ(Editor.StatusText, "Saved: the model has its own animations only");
}

TEST_F(AnimationEditorWindowTest, RenamingANewClipToATakenNameIsRefusedAndTheFieldGetsItsNameBack)
{
	ASSERT_TRUE(Editor.EditModel.CreateClip("Idle", 1.0f).bOk);
	ASSERT_TRUE(Editor.EditModel.CreateClip("Run", 1.0f).bOk);
	Editor.ChooseClip(Session, "Run");
	Imgui.RunFrames(2, Draw);

	// The chosen clip's name field is the list pane's only text field, right of its label.
	ImGuiWindow* List = FindWindowNamed("##animclips");
	ASSERT_NE(List, nullptr);
	// 40 pixels in from the right edge lies over the field and not over its label, as long as the
	// field reaches that far.
	const float FieldX = List->Pos.x + List->Size.x - 40.0f;
	std::optional<ImVec2> Field;
	for (float Y = List->Pos.y; Y < List->Pos.y + List->Size.y && !Field; Y += 3.0f)
	{
		Imgui.MoveMouse(ImVec2(FieldX, Y));
		Imgui.RunFrame(Draw);
		// ImGui resets the cursor shape each frame and a hovered text field sets it to the text
		// cursor, so the field can be found without knowing its id.
		if (ImGui::GetMouseCursor() == ImGuiMouseCursor_TextInput)
		{
			Field = ImVec2(FieldX, Y);
		}
	}
	ASSERT_TRUE(Field.has_value());
	const auto Rename = [&](std::string_view Name)
	{
		Imgui.Click(*Field, Draw);
		// Ctrl+A selects the old name, so the typed text replaces it instead of being added to it.
		// Enter then commits the new name.
		Imgui.SetModifiers(true, false);
		Imgui.TapKey(GLFW_KEY_A, Draw);
		Imgui.SetModifiers(false, false);
		Imgui.TypeText(Name, Draw);
		Imgui.TapKey(GLFW_KEY_ENTER, Draw);
		Imgui.RunFrame(Draw);
	};

	// Calls the model directly to learn the refusal text. The rename is refused, so Run keeps its
	// name and the same attempt can be repeated through the field.
	const std::string Refusal = Editor.EditModel.RenameClip(Editor.EditModel.FindClip("Run"), "Idle").Error;
	ASSERT_FALSE(Refusal.empty());
	FLogCapture Log;
	Rename("Idle");
	EXPECT_EQ(Editor.StatusText, Refusal);
	EXPECT_TRUE(Editor.bStatusIsError);
	// The field's buffer held the typed "Idle"; it has to return to the clip's real name, or the
	// window would show a name that the clip does not have.
	EXPECT_STREQ(Editor.RenameBuffer, "Run");
	EXPECT_NE(Editor.EditModel.FindClip("Run"), -1);

	Rename("Sprint");
	EXPECT_NE(Editor.EditModel.FindClip("Sprint"), -1);
	EXPECT_EQ(Animation(Legs)->Clip, "Sprint") << "the target keeps playing the renamed clip";
}

TEST_F(AnimationEditorWindowTest, EscapeLeavesFullScreenOnlyWithoutAPopup)
{
	Editor.bMaximized = true;
	Imgui.RunFrames(2, Draw);
	const ImGuiWindow* Window = Imgui.FindWindow("Animation Editor");
	ASSERT_NE(Window, nullptr);
	EXPECT_FLOAT_EQ(Window->Size.x, Imgui.GetIo().DisplaySize.x);
	EXPECT_FLOAT_EQ(Window->Size.y, Imgui.GetIo().DisplaySize.y);

	Editor.DialogKind = EAnimationEditorDialog::NewAnimation;
	Editor.bOpenDialog = true;
	Imgui.RunFrames(2, Draw);
	ASSERT_TRUE(IsPopupShown("New Animation"));
	Imgui.TapKey(GLFW_KEY_ESCAPE, Draw);
	EXPECT_TRUE(Editor.bMaximized);

	// Escape left the dialog open as well, so its Cancel button can still be clicked.
	ClickDialogButton("New Animation", "Create", "Cancel");
	// Lets the popup disappear before the second Escape, which would otherwise still count as
	// pressed under a popup.
	Imgui.RunFrame(Draw);
	Imgui.TapKey(GLFW_KEY_ESCAPE, Draw);
	EXPECT_FALSE(Editor.bMaximized);
}

TEST_F(AnimationEditorWindowTest, TheTopBarsCloseButtonAsksWhileDirty)
{
	ASSERT_TRUE(Editor.EditModel.CreateClip("Idle", 1.0f).bOk);
	ClickBarButton("close", 0);
	Imgui.RunFrame(Draw);
	EXPECT_TRUE(Editor.bOpen);
	EXPECT_TRUE(IsPopupShown("Unsaved animations"));
	// Here Save does two things in one click: it writes the file and carries out the close that
	// was waiting. The window is therefore clean when it is opened again below.
	ClickDialogButton("Unsaved animations", "Save", "Save");
	EXPECT_FALSE(Editor.bOpen);
	EXPECT_TRUE(std::filesystem::is_regular_file(Content.Get() / "Models/Legs.gltf.kanim"));

	Editor.SetOpen(Session, true);
	Imgui.RunFrames(2, Draw);
	ClickBarButton("close", 0);
	EXPECT_FALSE(Editor.bOpen) << "a clean window closes at once";
}

TEST_F(AnimationEditorWindowTest, ChangingTheTargetsModelUnderUnsavedEditsAsksAndKeepsThem)
{
	Content.Write("Models/Other.gltf", MakeSkinnedDocument().dump());
	ASSERT_TRUE(Editor.EditModel.CreateClip("Idle", 1.0f).bOk);
	// Here the selection stays the same and the target's own model field changes, so the editor
	// has to notice more than a change of entity.
	ASSERT_TRUE(Session.SetField(Legs, "Model", "Asset", std::string("Models/Other.gltf"), false).bOk);
	Imgui.RunFrames(2, Draw);
	ASSERT_TRUE(IsPopupShown("Unsaved animations"));
	EXPECT_EQ(Editor.EditModel.ModelPath, LegsModel);
	EXPECT_NE(Editor.EditModel.FindClip("Idle"), -1) << "the edits wait for the answer";

	ClickDialogButton("Unsaved animations", "Save", "Cancel");
	Imgui.RunFrames(2, Draw);
	EXPECT_FALSE(IsPopupShown("Unsaved animations")) << "asked once for this model";
	EXPECT_TRUE(Editor.IsDirty());
	// The editor still holds the edits of the old model, so saving writes them beside Legs.gltf
	// although the entity already names Other.gltf. Only then can the editor load the new model
	// without losing them.
	ClickToolbarButton("save");
	EXPECT_TRUE(std::filesystem::is_regular_file(Content.Get() / "Models/Legs.gltf.kanim"));
	Imgui.RunFrames(2, Draw);
	EXPECT_EQ(Editor.EditModel.ModelPath, "Models/Other.gltf") << "saved, the window moves on to the new model";
}

TEST_F(AnimationEditorWindowTest, ACurveSelectionKeepsEveryTrackRowReadableAtTheDefaultMainWindowSizes)
{
	const std::int32_t Walk = Editor.EditModel.FindClip("Walk");
	ASSERT_GE(Walk, 0);
	const TResult<int> Curve = Editor.EditModel.AddCurve(Walk, "Blink");
	ASSERT_TRUE(Curve.bOk) << Curve.Error;
	// A curve with a key gives the timeline a curve row to select and a graph to draw.
	ASSERT_TRUE(Editor.EditModel.AddCurveKey(Walk, Curve.Value, 0.5f, 1.0f, ECurveInterpolation::Linear).bOk);
	Editor.ChooseClip(Session, "Walk");

	for (const ImVec2 MainWindow : {ImVec2(1600.0f, 900.0f), ImVec2(1280.0f, 720.0f)})
	{
		SCOPED_TRACE(testing::Message() << MainWindow.x << "x" << MainWindow.y);
		Imgui.GetIo().DisplaySize = MainWindow;
		Editor.bPlaceWindow = true;
		Imgui.RunFrames(2, Draw);
		// The timeline has to have taken up the clip before a row is selected, because the row ids
		// below belong to that clip's curves.
		ASSERT_EQ(Editor.Timeline.ClipIndex, Walk);
		// Curve rows count downwards from FirstCurveRowId: curve 0 has that id itself, curve 1 the
		// id below it. Setting and checking the row must use the same formula.
		Editor.Timeline.SelectedRow = FirstCurveRowId - Curve.Value;
		Imgui.RunFrames(2, Draw);
		ASSERT_EQ(Editor.Timeline.SelectedRow, FirstCurveRowId - Curve.Value) << "the curve stays selected";

		const ImGuiWindow* Window = Imgui.FindWindow("Animation Editor");
		ImGuiWindow* Pane = FindWindowNamed("##animtimeline");
		const ImGuiWindow* Rows = FindWindowNamed("##tracks");
		ASSERT_NE(Window, nullptr);
		ASSERT_NE(Pane, nullptr);
		ASSERT_NE(Rows, nullptr);
		const ImRect Inside = Window->Rect();
		EXPECT_TRUE(Inside.Contains(Pane->Rect()));
		EXPECT_TRUE(Inside.Contains(Rows->Rect()));
		// The knee's translation and rotation rows, the events row and the curve's row all show.
		const float Line = ImGui::GetTextLineHeight();
		// InnerClipRect is the visible part and ContentSize what the rows need, so no row is
		// hidden behind scrolling. The minimum of three text lines keeps an empty list from
		// passing.
		EXPECT_GE(Rows->InnerClipRect.GetHeight(), Rows->ContentSize.y) << "every row shows in full";
		EXPECT_GE(Rows->ContentSize.y, 3.0f * Line);

		// The graph under the rows is a real item inside the pane.
		const ImGuiID GraphId = Pane->GetID("##curvegraph");
		// Searches down the middle of the pane, from the bottom of the rows to the end of the
		// visible area, so a graph that is covered or pushed out of view is not found.
		const std::optional<ImVec2> OnGraph = FindItemPoint(Imgui, Draw, GraphId, Rows->Pos.x + Rows->Size.x * 0.5f,
		                                                    Rows->Rect().Max.y, Pane->InnerClipRect.Max.y);
		ASSERT_TRUE(OnGraph.has_value()) << "the curve graph shows under the rows";
		EXPECT_TRUE(Inside.Contains(*OnGraph));
		// A maximum scroll of 0 means that the content fits the pane's height exactly or with room
		// left.
		EXPECT_EQ(Pane->ScrollMax.y, 0.0f) << "nothing is pushed below the pane";
	}
}

// In the editor's own font and style at the smallest main window and the default one, with a
// curve chosen: the transport row reads each label before its field, and the curve graph shows
// whole under the rows, tall enough for its three values, with nothing pushed out of the pane.
TEST_F(AnimationEditorWindowTest, TheClipBarAndTheCurveGraphReadWholeAtTheMainWindowSizes)
{
	ASSERT_NO_FATAL_FAILURE(UseEditorLook(Imgui));
	// ASSERT_NO_FATAL_FAILURE stops the test on a failure but not on a skip, so a skip needs this
	// check of its own.
	if (IsSkipped())
	{
		return;
	}
	const std::int32_t Walk = Editor.EditModel.FindClip("Walk");
	ASSERT_GE(Walk, 0);
	const TResult<int> Curve = Editor.EditModel.AddCurve(Walk, "Blink");
	ASSERT_TRUE(Curve.bOk) << Curve.Error;
	ASSERT_TRUE(Editor.EditModel.AddCurveKey(Walk, Curve.Value, 0.0f, -0.25f, ECurveInterpolation::Linear).bOk);
	ASSERT_TRUE(Editor.EditModel.AddCurveKey(Walk, Curve.Value, 0.5f, 0.75f, ECurveInterpolation::Linear).bOk);
	Editor.ChooseClip(Session, "Walk");
	ASSERT_TRUE(Session.SetField(Legs, "Animation", "BlendTime", FFieldValue(0.2f), false).bOk);

	for (const ImVec2 MainWindow : {ImVec2(1280.0f, 720.0f), ImVec2(1600.0f, 900.0f)})
	{
		SCOPED_TRACE(testing::Message() << MainWindow.x << "x" << MainWindow.y);
		Imgui.GetIo().DisplaySize = MainWindow;
		Editor.bPlaceWindow = true;
		Imgui.RunFrames(2, Draw);
		Editor.Timeline.SelectedRow = FirstCurveRowId - Curve.Value;
		// Key 1 is the second one, at 0.5 s with the value 0.75 and linear interpolation; these
		// are the "0.500 s", "0.750" and "Linear" expected below.
		Editor.Timeline.SelectedKey = 1;
		Imgui.RunFrames(3, Draw);
		ImGuiWindow* Pane = FindWindowNamed("##animtimeline");
		ASSERT_NE(Pane, nullptr);
		EXPECT_EQ(Pane->ScrollMax.y, 0.0f) << "nothing is pushed below the pane";
		// A child window draws into its own list, so this holds the text the pane itself draws and
		// not that of its child windows.
		const std::vector<std::vector<FDrawnWord>> Lines = ReadDrawnLines(*Pane->DrawList);

		// Each label is followed on its line by its own field's value.
		const struct
		{
			const char* Label;
			const char* Value;
		} Fields[] = {{"Clip", "Walk"},    {"Speed", "1.00"},  {"Blend", "0.20 s"},
		              {"Time", "0.500 s"}, {"Value", "0.750"}, {"To next key", "Linear"}};
		for (const auto& Field : Fields)
		{
			std::size_t First = 0;
			// Label and value are searched for as one run of words, so a value that is drawn
			// elsewhere, or before its label, does not count.
			const std::vector<FDrawnWord>* Line =
			    FindDrawnLine(Lines, std::string(Field.Label) + " " + Field.Value, &First);
			EXPECT_NE(Line, nullptr) << Field.Label << " stands right before " << Field.Value;
		}

		// The graph's highest value, its value now and its lowest, keys of -0.25 and 0.75 with 15 %
		// room over and under them, all whole inside the pane, with room for the curve between.
		// (The ruler has a "0.9" too, but not at the start of its line.)
		const auto LineStartingWith = [&](const std::string& Word) -> const std::vector<FDrawnWord>*
		{
			const auto Found =
			    std::find_if(Lines.begin(), Lines.end(),
			                 [&](const std::vector<FDrawnWord>& Line) { return Line.front().Text == Word; });
			return Found == Lines.end() ? nullptr : &*Found;
		};
		// The keys span 0.75 - (-0.25) = 1.0, so the room is 0.15 on each side: 0.75 + 0.15 = 0.9
		// at the top and -0.25 - 0.15 = -0.4 at the bottom.
		const std::vector<FDrawnWord>* High = LineStartingWith("0.9");
		const std::vector<FDrawnWord>* Now = LineStartingWith("now");
		const std::vector<FDrawnWord>* Low = LineStartingWith("-0.4");
		ASSERT_NE(High, nullptr);
		ASSERT_NE(Now, nullptr);
		ASSERT_NE(Low, nullptr);
		for (const std::vector<FDrawnWord>* Line : {High, Now, Low})
		{
			EXPECT_TRUE(Line->front().bWhole) << Line->front().Text << " shows whole";
			EXPECT_TRUE(Pane->InnerClipRect.Contains(Line->front().Rect))
			    << Line->front().Text << " is inside the pane";
		}
		EXPECT_GE(Low->front().Rect.Max.y - High->front().Rect.Min.y, 5.0f * ImGui::GetTextLineHeight())
		    << "the graph is tall enough to read the curve between its values";
	}
}

// In the editor's own font and style at the smallest main window and the default one: the top
// bar's model chooser, the chosen clip's name and length, and the fields of the dialog that
// makes a clip each read with their label before them, and no word of them is cut.
TEST_F(AnimationEditorWindowTest, TheTopBarTheClipAndTheNewClipDialogPutEachLabelBeforeItsField)
{
	ASSERT_NO_FATAL_FAILURE(UseEditorLook(Imgui));
	if (IsSkipped())
	{
		return;
	}
	const TResult<int> Wave = Editor.EditModel.CreateClip("Wave", 2.0f);
	ASSERT_TRUE(Wave.bOk) << Wave.Error;
	Editor.ChooseClip(Session, "Wave");
	struct FCase
	{
		const char* Window;
		bool bDialog;
		std::vector<FLabelledField> Fields;
	};
	// The dialog case comes last and closes its popup again, so the two window cases are read
	// without a modal over them at both sizes.
	const std::vector<FCase> Cases = {
	    {"Animation Editor", false, {{"Model", "Legs"}}},
	    {"##animclips", false, {{"Name", "Wave"}, {"Length", "2.00 s"}}},
	    {"New Animation", true, {{"Name", "Wave 2"}, {"Length", "1.50 s"}}},
	};
	for (const ImVec2 MainWindow : {ImVec2(1280.0f, 720.0f), ImVec2(1600.0f, 900.0f)})
	{
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(testing::Message() << MainWindow.x << "x" << MainWindow.y << " " << Case.Window);
			Imgui.GetIo().DisplaySize = MainWindow;
			// Parks the mouse outside the display, so no hover effect or tooltip from the previous
			// case changes the text that is read.
			Imgui.MoveMouse(ImVec2(-100.0f, -100.0f));
			Editor.bPlaceWindow = true;
			if (Case.bDialog)
			{
				// "Wave 2" is still free at the second size because the dialog is cancelled each
				// time and makes no clip.
				CopyNameBuffer(Editor.DialogName, "Wave 2");
				Editor.DialogLength = 1.5f;
				Editor.DialogKind = EAnimationEditorDialog::NewAnimation;
				Editor.bOpenDialog = true;
			}
			Imgui.RunFrames(3, Draw);
			ImGuiWindow* Window = FindWindowNamed(Case.Window);
			ASSERT_NE(Window, nullptr);
			const FFormReading Read = ReadFormInView(Imgui, Draw, *Window, Case.Fields);
			for (const FLabelledField& Field : Case.Fields)
			{
				EXPECT_TRUE(Read.LabelsBeforeFields.contains(Field.Label))
				    << Field.Label << " does not stand readably before " << Field.Value;
			}
			for (const std::string& Word : Read.CutWords)
			{
				ADD_FAILURE() << "the word " << Word << " is cut";
			}
			if (Case.bDialog)
			{
				// An open modal would block the mouse from the window behind it and would still be
				// there in the next round, so it is closed and checked before going on.
				ClickDialogButton("New Animation", "Create", "Cancel");
				Imgui.RunFrames(2, Draw);
				ASSERT_FALSE(IsPopupShown("New Animation"));
			}
		}
	}
}
