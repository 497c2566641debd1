/*
 * Tests the animation window on the Legs model: its sizes and texts, its target and played clip,
 * and how edits travel. The edit model holds them first, ApplyEdits passes them to the renderer,
 * and Save writes them to a file next to the model; closing or switching to another model with
 * unsaved edits raises a question. The earlier tests call the editor's methods directly, while the
 * held-file tests at the end draw whole frames, because the editor looks at the file on disk as it
 * is drawn.
 */
#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "Animation/AnimationEditorFixture.h"
#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoEditorUi/Shell/HeldFileQuestion.h"
#include "KorvoTest/LogCapture.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

using AnimationEditorTest = AnimationEditorFixture;

TEST(AnimationEditorLayout, TimelineHeightsAndPlacedWindowSizesFollowTheirLimits)
{
	struct FCase
	{
		float ContentHeight;
		float Timeline;
		// What the timeline asks for (its curve graph): it grows to that, up to 60 % of the window.
		float Wanted = 0.0f;
	};
	// Without a wish the timeline takes 38 % of the height, 228 of 600, held between 190 and 340.
	// A larger wish wins up to 60 %, so 330 stands and 500 becomes 360; a wish of 200 below the
	// usual 340 changes nothing.
	for (const FCase& Case :
	     {FCase{400.0f, 190.0f}, FCase{600.0f, 228.0f}, FCase{1000.0f, 340.0f}, FCase{600.0f, 330.0f, 330.0f},
	      FCase{600.0f, 360.0f, 500.0f}, FCase{1000.0f, 340.0f, 200.0f}})
	{
		const FAnimationEditorLayout Layout =
		    ComputeAnimationEditorLayout(ImVec2(1200.0f, Case.ContentHeight), ImVec2(8.0f, 4.0f), Case.Wanted);
		EXPECT_FLOAT_EQ(Layout.TimelineHeight, Case.Timeline)
		    << "content height " << Case.ContentHeight << ", wanted " << Case.Wanted;
		// The upper panes get the rest less one vertical gap, 600 - 228 - 4 = 368. The preview
		// gets the width less 540 for its neighbours and two gaps of 8, which is 644.
		EXPECT_FLOAT_EQ(Layout.UpperHeight, Case.ContentHeight - Case.Timeline - 4.0f);
		EXPECT_FLOAT_EQ(Layout.PreviewWidth, 1200.0f - 540.0f - 16.0f);
	}
	// A width of 300 less 556 would be negative, and a height of 150 is less than the smallest
	// timeline above, so the lower limits of 100 and 80 apply.
	const FAnimationEditorLayout Cramped = ComputeAnimationEditorLayout(ImVec2(300.0f, 150.0f), ImVec2(8.0f, 4.0f));
	EXPECT_FLOAT_EQ(Cramped.UpperHeight, 80.0f);
	EXPECT_FLOAT_EQ(Cramped.PreviewWidth, 100.0f);

	const ImVec2 Small = ComputeAnimationWindowSize(ImVec2(700.0f, 500.0f));
	EXPECT_FLOAT_EQ(Small.x, 700.0f);
	EXPECT_FLOAT_EQ(Small.y, 500.0f);
	const ImVec2 Large = ComputeAnimationWindowSize(ImVec2(3000.0f, 2000.0f));
	EXPECT_FLOAT_EQ(Large.x, 1280.0f);
	EXPECT_FLOAT_EQ(Large.y, 760.0f);
}

TEST(AnimationEditorText, ClipCountsUseSingularOnlyForOne)
{
	FAnimationClip Empty;
	FAnimationClip One;
	// Keys are counted from the times, so the values can stay empty: one time and two times make
	// three keys in Many.
	One.Channels.push_back(FAnimationChannel{1, EAnimationPath::Rotation, EAnimationInterpolation::Linear, {0.0f}, {}});
	FAnimationClip Many = One;
	Many.Channels.push_back(
	    FAnimationChannel{2, EAnimationPath::Scale, EAnimationInterpolation::Linear, {0.0f, 1.0f}, {}});
	EXPECT_EQ(FormatClipCounts(Empty), "0 tracks, 0 keys");
	EXPECT_EQ(FormatClipCounts(One), "1 track, 1 key");
	EXPECT_EQ(FormatClipCounts(Many), "2 tracks, 3 keys");

	char Buffer[128];
	// The 128-byte buffer keeps 127 characters and the closing zero, without which reading it back
	// would run past the end.
	CopyNameBuffer(Buffer, std::string(300, 'x'));
	EXPECT_EQ(std::string(Buffer), std::string(127, 'x'));
}

TEST_F(AnimationEditorTest, OnlyModelFilesWithASkeletonAreListedForEditing)
{
	// A built-in shape, an absolute path to the very same model and a brush are passed over; a
	// second entity with the relative path is listed too.
	MakeModelEntity("Cube", "builtin:cube");
	MakeModelEntity("Absolute", (Content.Get() / LegsModel).string());
	MakeModelEntity("Brush", "brush:box");
	const FEntity Second = MakeModelEntity("Legs 2", LegsModel);
	const std::vector<FEntity> Listed = ListAnimatedModelEntities(Session, *Renderer);
	EXPECT_EQ(Listed, (std::vector<FEntity>{Legs, Second}));
	EXPECT_EQ(ResolveAnimatedModel(Session, *Renderer, Legs), LegsIndex);
}

TEST_F(AnimationEditorTest, TheEditModelOpensFromTheRendererAndEditsReachIt)
{
	OpenOnLegs();
	ASSERT_EQ(Editor.EditModel.Clips.size(), 1u);
	EXPECT_EQ(Editor.EditModel.Clips[0].Name, "Walk");
	EXPECT_EQ(Editor.EditModel.GetOrigin(0), EAnimationClipOrigin::ModelFile);
	EXPECT_FALSE(Editor.IsDirty());

	const TResult<int> Idle = Editor.EditModel.CreateClip("Idle", 2.0f);
	ASSERT_TRUE(Idle.bOk) << Idle.Error;
	// Called again as on the next frame: with the same model it must not reopen, or the new clip
	// would be lost.
	Editor.EnsureEditModel(*Renderer, LegsIndex, LegsModel, Content.Get());
	EXPECT_EQ(Editor.EditModel.FindClip("Idle"), Idle.Value) << "the same model keeps the open edit model";
	EXPECT_TRUE(Editor.IsDirty());
	// Edits stay in the edit model until ApplyEdits hands them to the renderer and notes the
	// revision it applied.
	EXPECT_FALSE(RendererHasClip(LegsIndex, "Idle"));
	Editor.ApplyEdits(Session, *Renderer);
	EXPECT_TRUE(RendererHasClip(LegsIndex, "Idle"));
	EXPECT_EQ(Editor.AppliedRevision, Editor.EditModel.Revision);
}

TEST_F(AnimationEditorTest, ChoosingAClipAddsTheComponentAndClearsABlendSpace)
{
	OpenOnLegs();
	Editor.ChooseClip(Session, "Walk");
	ASSERT_NE(Animation(Legs), nullptr);
	EXPECT_EQ(Animation(Legs)->Clip, "Walk");
	EXPECT_EQ(Editor.GetCurrentClip(Session), 0);

	ASSERT_TRUE(Session.SetField(Legs, "Animation", "BlendSpace", FFieldValue(std::string("Move")), false).bOk);
	ASSERT_TRUE(Session.SetField(Legs, "Animation", "Time", FFieldValue(0.4f), false).bOk);
	EXPECT_EQ(Editor.GetCurrentClip(Session), -1) << "a playing blend space hides the clip";
	// Choosing an empty name clears the blend space as well and sets the time from 0.4 back to 0.
	// The clip index is then -1 because no clip is named.
	Editor.ChooseClip(Session, std::string());
	EXPECT_EQ(Animation(Legs)->BlendSpace, "");
	EXPECT_EQ(Animation(Legs)->Clip, "");
	EXPECT_EQ(Animation(Legs)->Time, 0.0f);
	EXPECT_EQ(Editor.GetCurrentClip(Session), -1);
}

TEST_F(AnimationEditorTest, DeletingThePlayedClipEmptiesTheTargetsClip)
{
	OpenOnLegs();
	ASSERT_TRUE(Editor.EditModel.CreateClip("Idle", 1.0f).bOk);
	Editor.ChooseClip(Session, "Idle");
	// Puts Idle into the renderer first, so that the second ApplyEdits has a clip to take away
	// there and on the entity.
	Editor.ApplyEdits(Session, *Renderer);
	ASSERT_EQ(Animation(Legs)->Clip, "Idle");
	ASSERT_TRUE(Editor.EditModel.DeleteClip(Editor.EditModel.FindClip("Idle")).bOk);
	Editor.ApplyEdits(Session, *Renderer);
	EXPECT_EQ(Animation(Legs)->Clip, "");
	EXPECT_FALSE(RendererHasClip(LegsIndex, "Idle"));
}

TEST_F(AnimationEditorTest, DiscardingPutsTheFilesBackAndKeepsAClipTheModelStillHas)
{
	OpenOnLegs();
	ASSERT_TRUE(Editor.EditModel.CreateClip("Idle", 1.0f).bOk);
	Editor.ApplyEdits(Session, *Renderer);
	Editor.ChooseClip(Session, "Walk");
	// The preview was never framed: the clip check must look at the model it resets.
	Editor.FramedModel = -1;
	Editor.DiscardChanges(Session, *Renderer, Content.Get());
	// Discarding closes the edit model; the next EnsureEditModel opens it again.
	EXPECT_FALSE(Editor.bModelReady);
	EXPECT_FALSE(Editor.EditModel.bOpen);
	EXPECT_EQ(Editor.ModelIndex, -1);
	EXPECT_FALSE(RendererHasClip(LegsIndex, "Idle"));
	EXPECT_EQ(Animation(Legs)->Clip, "Walk");

	Editor.EnsureEditModel(*Renderer, LegsIndex, LegsModel, Content.Get());
	ASSERT_TRUE(Editor.EditModel.CreateClip("Idle", 1.0f).bOk);
	Editor.ApplyEdits(Session, *Renderer);
	// Idle was never saved, so after the reset the model has no such clip and the entity's choice
	// is emptied. Walk above is the model's own and stays.
	Editor.ChooseClip(Session, "Idle");
	Editor.DiscardChanges(Session, *Renderer, Content.Get());
	EXPECT_EQ(Animation(Legs)->Clip, "") << "a discarded new clip is no longer played";
}

TEST_F(AnimationEditorTest, SaveReportsWhatItWroteAndTheEngineReadsItBack)
{
	OpenOnLegs();
	EXPECT_TRUE(Editor.Save(Content.Get()));
	EXPECT_EQ(Editor.StatusText, "Saved: the model has its own animations only");
	EXPECT_FALSE(Editor.bStatusIsError);

	const TResult<int> Idle = Editor.EditModel.CreateClip("Idle", 2.0f);
	ASSERT_TRUE(Idle.bOk);
	ASSERT_TRUE(
	    Editor.EditModel.SetKey(Idle.Value, 2, EAnimationPath::Translation, 1.0f, glm::vec4(0, 1, 0, 0), false).bOk);
	ASSERT_TRUE(Editor.EditModel.AddNotify(Idle.Value, 0.5f, "Step").bOk);
	ASSERT_TRUE(Editor.EditModel.CreateBlendSpace("Move", 1).bOk);
	ASSERT_TRUE(Editor.IsDirty());
	EXPECT_TRUE(Editor.Save(Content.Get()));
	// The blend space goes into the file but is not counted as an animation.
	EXPECT_EQ(Editor.StatusText, "Saved 1 animation to Models/Legs.gltf.kanim");
	EXPECT_FALSE(Editor.IsDirty());

	// Keying Walk turns the model's own clip into an edited one, so the file now holds two clips,
	// Walk and Idle.
	ASSERT_TRUE(Editor.EditModel.SetKey(0, 2, EAnimationPath::Translation, 0.0f, glm::vec4(0, 0, 5, 0), false).bOk);
	EXPECT_TRUE(Editor.Save(Content.Get()));
	EXPECT_EQ(Editor.StatusText, "Saved 2 animations to Models/Legs.gltf.kanim");

	// Read back through the loader with the same rig, so that the file and not just the editor's
	// memory is checked.
	const TResult<FParsedAnimations> Loaded = LoadAnimationSidecar(LegsModel, Content.Get(), Editor.EditModel.Rig);
	ASSERT_TRUE(Loaded.bOk) << Loaded.Error;
	const std::vector<FAnimationClip> Authored = Editor.EditModel.GetAuthoredClips();
	ASSERT_EQ(Loaded.Value.Clips.size(), Authored.size());
	for (std::size_t Index = 0; Index < Authored.size(); ++Index)
	{
		EXPECT_TRUE(AreClipsEqual(Loaded.Value.Clips[Index], Authored[Index])) << Authored[Index].Name;
	}
	ASSERT_EQ(Loaded.Value.BlendSpaces.size(), 1u);
	EXPECT_EQ(Loaded.Value.BlendSpaces[0].Name, "Move");
}

TEST_F(AnimationEditorTest, AFailedSaveStaysDirtyAndLogsOnce)
{
	OpenOnLegs();
	ASSERT_TRUE(Editor.EditModel.CreateClip("Idle", 1.0f).bOk);
	// A folder in the way of the file makes the write fail.
	std::filesystem::create_directories(Content.Get() / "Models/Legs.gltf.kanim/x");
	// Started after the setup, so that it catches just the lines of the two Saves.
	FLogCapture Log;
	EXPECT_FALSE(Editor.Save(Content.Get()));
	EXPECT_FALSE(Editor.Save(Content.Get()));
	EXPECT_TRUE(Editor.bStatusIsError);
	EXPECT_TRUE(Editor.StatusText.starts_with("Could not save: ")) << Editor.StatusText;
	EXPECT_TRUE(Editor.IsDirty());
	const std::vector<FCapturedLine> Lines = Log.Take();
	ASSERT_EQ(Lines.size(), 1u) << "the same failure is logged once";
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
	EXPECT_EQ(Lines[0].Category, "Editor");
	EXPECT_EQ(Lines[0].Message, "Animation Editor: " + Editor.StatusText);
}

TEST_F(AnimationEditorTest, ClosingAsksWhileDirtyAndKeepsTheTargetOtherwise)
{
	OpenOnLegs();
	EXPECT_TRUE(Editor.bPlaceWindow);
	EXPECT_TRUE(Editor.bFollowSelection);
	ASSERT_TRUE(Editor.EditModel.CreateClip("Idle", 1.0f).bOk);
	// With unsaved edits, closing is put off: the window stays open, the question is raised and
	// the action is remembered for the answer.
	Editor.SetOpen(Session, false);
	EXPECT_TRUE(Editor.bOpen);
	EXPECT_EQ(Editor.DialogKind, EAnimationEditorDialog::UnsavedChanges);
	EXPECT_TRUE(Editor.bOpenDialog);
	EXPECT_EQ(Editor.PendingAction, EAnimationEditorAction::CloseWindow);

	ASSERT_TRUE(Editor.Save(Content.Get()));
	Editor.SetOpen(Session, false);
	EXPECT_FALSE(Editor.bOpen);
	EXPECT_FALSE(Editor.EditModel.bOpen);
	EXPECT_FALSE(Editor.bModelReady);
	EXPECT_EQ(Editor.Target, Legs) << "reopening returns to the same entity";
	// A closed editor answers false and must leave the request as it was given.
	FAnimationPreviewRequest Request;
	Request.Clip = "untouched";
	EXPECT_FALSE(Editor.GetPreviewRequest(Request));
	EXPECT_EQ(Request.Clip, "untouched");
}

TEST_F(AnimationEditorTest, SwitchingTargetsAsksOnlyForAnotherModel)
{
	// The same document under another path: the path makes it another model, whatever it holds.
	Content.Write("Models/Other.gltf", MakeSkinnedDocument().dump());
	const FEntity SameModel = MakeModelEntity("Legs 2", LegsModel);
	const FEntity OtherModel = MakeModelEntity("Other", "Models/Other.gltf");
	OpenOnLegs();
	ASSERT_TRUE(Editor.EditModel.CreateClip("Idle", 1.0f).bOk);

	Editor.RequestTarget(Session, SameModel);
	EXPECT_EQ(Editor.Target, SameModel);
	EXPECT_EQ(Editor.DialogKind, EAnimationEditorDialog::None);
	EXPECT_NE(Editor.EditModel.FindClip("Idle"), -1) << "the edits stay";
	EXPECT_EQ(Session.Selection.GetPrimary(Session.Registry), SameModel);

	// The edits belong to the Legs model, so the target stays put and the wish waits in
	// PendingTarget while the question stands.
	Editor.RequestTarget(Session, OtherModel);
	EXPECT_EQ(Editor.Target, SameModel);
	EXPECT_EQ(Editor.DialogKind, EAnimationEditorDialog::UnsavedChanges);
	EXPECT_EQ(Editor.PendingAction, EAnimationEditorAction::SwitchTarget);
	EXPECT_EQ(Editor.PendingTarget, OtherModel);
}

TEST_F(AnimationEditorTest, AMovedModelKeepsItsUnsavedEdits)
{
	OpenOnLegs();
	ASSERT_TRUE(Editor.EditModel.CreateClip("Idle", 1.0f).bOk);
	Editor.ApplyEdits(Session, *Renderer);

	// Model is the start of the text Models but not a folder above the file, and the second name
	// merely begins with the model's path; neither may match.
	Editor.FollowPathChange("Model", "Elsewhere");
	Editor.FollowPathChange("Models/Legs.gltf.kanim", "Props/Legs.gltf.kanim");
	EXPECT_EQ(Editor.EditModel.ModelPath, LegsModel) << "only the model or a folder above it is followed";
	Editor.FollowPathChange("Models/Legs.gltf", "");
	EXPECT_EQ(Editor.EditModel.ModelPath, LegsModel) << "a deleted model keeps its edits";

	Content.Write("Props/Legs.gltf", MakeSkinnedDocument().dump());
	// The open model takes its new path before EnsureEditModel is called with it, so that the call
	// finds the model it already has open and keeps Idle.
	Editor.FollowPathChange("Models", "Props");
	EXPECT_EQ(Editor.EditModel.ModelPath, "Props/Legs.gltf");
	Session.Registry.Get<FModelComponent>(Legs).Asset = "Props/Legs.gltf";
	const std::uint32_t Moved = Renderer->ResolveModel("Props/Legs.gltf");
	ASSERT_NE(Moved, InvalidModelIndex);
	Editor.EnsureEditModel(*Renderer, Moved, "Props/Legs.gltf", Content.Get());
	EXPECT_TRUE(Editor.bModelReady);
	EXPECT_NE(Editor.EditModel.FindClip("Idle"), -1);
	// The renderer has loaded the moved model from its files, which do not hold Idle, so the edits
	// have to be applied again.
	Editor.ApplyEdits(Session, *Renderer);
	EXPECT_TRUE(RendererHasClip(Moved, "Idle"));

	ASSERT_TRUE(Editor.Save(Content.Get()));
	EXPECT_EQ(Editor.StatusText, "Saved 1 animation to Props/Legs.gltf.kanim");
	EXPECT_TRUE(std::filesystem::exists(Content.Get() / "Props/Legs.gltf.kanim"));
	EXPECT_FALSE(std::filesystem::exists(Content.Get() / "Models/Legs.gltf.kanim"));
}

namespace
{
class AnimationEditorHeldFileTest : public AnimationEditorFixture
{
protected:
	// Opens the Legs, clean, and gives the text of an animation file holding another program's
	// clip, Their Wave; empty when it could not be made.
	std::string OpenWithTheirWave()
	{
		OpenOnLegs();
		// EXPECT rather than ASSERT, because ASSERT returns without a value and so needs a void
		// function.
		EXPECT_TRUE(Editor.EditModel.CreateClip("Their Wave", 1.5f).bOk);
		// The text is made while the edit model is open, since DiscardChanges closes it. Nothing
		// is written to disk here.
		const TResult<std::string> Text =
		    MakeAnimationSidecarText(LegsModel, Editor.EditModel.GetAuthoredClips(), {}, Editor.EditModel.Rig);
		EXPECT_TRUE(Text) << Text.Error;
		Editor.DiscardChanges(Session, *Renderer, Content.Get());
		return Text ? Text.Value : std::string();
	}

	// A fixed 1/60 s per frame makes the editor's waiting time a matter of counting frames.
	void DrawEditor() { Editor.Draw(Session, *Renderer, Content.Get(), nullptr, false, 1.0f / 60.0f); }
};
} // namespace

// Another program (version control, a script) writes the Legs' animation file with a clip of its
// own. A clean editor takes that; under edits, Save never writes over it unasked, whether the
// change came before the Save or landed while the Save ran.
TEST_F(AnimationEditorHeldFileTest, AnotherProgramsChangeIsTakenWhenCleanAndNeverSavedOverUnasked)
{
	const std::string TheirText = OpenWithTheirWave();
	ASSERT_FALSE(TheirText.empty());
	const std::string Sidecar = GetAnimationSidecarName(LegsModel);
	const std::filesystem::path File = Content.Get() / Sidecar;
	FImguiFixture Ui;
	const auto Draw = [&]
	{
		DrawEditor();
	};
	const auto RunUntil = [&](const std::function<bool()>& Done)
	{
		return RunFramesUntil(Ui, Draw, Done);
	};
	const auto HasTheirClip = [&]
	{
		return Editor.bModelReady && Editor.EditModel.FindClip("Their Wave") >= 0;
	};
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(Editor.bModelReady);

	// Clean: the editor and the scene play the file as the other program left it.
	Content.Write(Sidecar, TheirText);
	ASSERT_TRUE(RunUntil(HasTheirClip));
	EXPECT_FALSE(Editor.IsDirty());
	EXPECT_TRUE(RendererHasClip(LegsIndex, "Their Wave"));

	// The file is taken away again, and the user saves a new clip before the editor looked.
	std::filesystem::remove(File);
	ASSERT_TRUE(RunUntil([&] { return Editor.bModelReady && !HasTheirClip(); }));
	ASSERT_TRUE(Editor.EditModel.CreateClip("Idle", 1.0f).bOk);
	// No frame is drawn between this write and the Save, so Save itself has to find the change.
	Content.Write(Sidecar, TheirText);
	EXPECT_FALSE(Editor.Save(Content.Get()));
	EXPECT_EQ(Editor.StatusText, "Could not save: Content/" + Sidecar +
	                                 " was changed on disk by another program, so nothing was written: replace "
	                                 "that change or load the file as it is now.");
	EXPECT_EQ(FTempFolder::Read(File), TheirText) << "the other program's change stands";
	Ui.RunFrames(2, Draw);
	EXPECT_NE(Ui.FindWindow(ChangedFilePopup), nullptr) << "Save asks";
	// The true lets Save write over the change; the file then holds Idle.
	ASSERT_TRUE(Editor.Save(Content.Get(), true)) << "replacing it is the user's choice";
	EXPECT_NE(FTempFolder::Read(File).find("Idle"), std::string::npos);

	// The other program writes while the Save runs.
	ASSERT_TRUE(Editor.EditModel.CreateClip("Jump", 1.0f).bOk);
	// Runs inside Save, so the file changes after Save has begun, and Save must still stop short
	// of replacing it.
	Editor.BeforeReplace = [&]
	{
		Content.Write(Sidecar, TheirText);
	};
	EXPECT_FALSE(Editor.Save(Content.Get()));
	// Cleared, or each later Save would meet the same change again.
	Editor.BeforeReplace = nullptr;
	EXPECT_EQ(FTempFolder::Read(File), TheirText);
	EXPECT_TRUE(Editor.IsDirty());

	// Deleted under edits: the Log and the window say that Save writes it again, and it does.
	ASSERT_TRUE(Editor.Save(Content.Get(), true));
	// Unsaved again before the file goes: a clean editor would simply take the deletion, as it did
	// above.
	ASSERT_TRUE(Editor.EditModel.CreateClip("Sway", 1.0f).bOk);
	std::filesystem::remove(File);
	ASSERT_TRUE(RunUntil([&] { return Editor.bFileMissing; }));
	EXPECT_FALSE(Editor.bChangedOnDisk) << "no question about a change stands";
	EXPECT_EQ(Session.Log.Lines.back().Text,
	          "Content/" + Sidecar + " is gone: it was deleted or moved. The file was deleted. Save writes it again.");
	ASSERT_TRUE(Editor.Save(Content.Get()));
	EXPECT_NE(FTempFolder::Read(File).find("Sway"), std::string::npos);
	EXPECT_FALSE(Editor.bFileMissing);
}

// Another program leaves the Legs' animation file as something that does not read as animations
// (a half-written file, a newer kind). The clean editor plays the model's own clips and says so
// once, however many times it looks at the file, and takes the file once it reads again.
TEST_F(AnimationEditorHeldFileTest, AnUnreadableAnimationFileIsToldOnceAndTakenWhenItReadsAgain)
{
	const std::string TheirText = OpenWithTheirWave();
	ASSERT_FALSE(TheirText.empty());
	const std::string Sidecar = GetAnimationSidecarName(LegsModel);
	FImguiFixture Ui;
	const auto Draw = [&]
	{
		DrawEditor();
	};
	const auto CountLines = [&](const std::string& Start)
	{
		return std::count_if(Session.Log.Lines.begin(), Session.Log.Lines.end(),
		                     [&](const FEditorLogLine& Line) { return Line.Text.starts_with(Start); });
	};
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(Editor.bModelReady);

	// JSON cut off before its closing brace, like a half-written file.
	Content.Write(Sidecar, "{ \"Type\": \"Animation\", ");
	// Eight looks at the file, half a second of the editor's time apart.
	Ui.RunFrames(240, Draw);
	const std::string Unreadable = "Content/" + Sidecar + " does not read as animations";
	EXPECT_EQ(CountLines(Unreadable), 1);
	EXPECT_EQ(CountLines("Loaded Content/" + Sidecar), 0) << "nothing was loaded";
	EXPECT_TRUE(Editor.bModelReady);
	EXPECT_FALSE(Editor.IsDirty());

	Content.Write(Sidecar, TheirText);
	// The failed read must not stop later looks, so the repaired file is taken without any action
	// by the user.
	ASSERT_TRUE(
	    RunFramesUntil(Ui, Draw, [&] { return Editor.bModelReady && Editor.EditModel.FindClip("Their Wave") >= 0; }));
	EXPECT_EQ(CountLines("Loaded Content/" + Sidecar + " again: another program changed it."), 1);
}
