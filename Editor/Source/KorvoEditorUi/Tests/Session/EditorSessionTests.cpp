/*
 * Drives an editor session through its public calls and checks the four things an edit can touch:
 * the scene, the undo history, the change counter behind the unsaved mark, and the log. Later
 * tests save and load real files in temporary folders, covering the save path, file permissions
 * and links, scenes too large to save, and warnings about missing content files. The size tests
 * pass the time in by hand and poll until the measure ends. Many tests empty the log between
 * steps, so the order of their calls matters.
 */
#include "KorvoEditorUi/Session/EditorSession.h"

#include "KorvoCore/SceneFile.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoTest/WaitForEvent.h"
#include "Support/WideScene.h"
#include "Session/SceneText.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Empties the log as it reads it, so each call returns just the lines added since the last one.
// Call it before a step to drop earlier lines, and after it to compare exactly what the step
// logged.
std::vector<std::string> TakeLogTexts(FEditorSession& Session)
{
	std::vector<std::string> Texts;
	for (const FEditorLogLine& Line : Session.Log.Lines)
	{
		Texts.push_back(Line.Text);
	}
	Session.Log.Clear();
	return Texts;
}

// Makes two separate changes, the creation and the added component, and each counts in the change
// counter. Tests that need exact numbers read the counter or clear the history afterwards.
FEntity MakeMovable(FEditorSession& Session, const char* Name)
{
	const FEntity Entity = Session.CreateEmptyEntity(Name).Value;
	EXPECT_TRUE(Session.AddComponent(Entity, "Transform"));
	return Entity;
}
} // namespace

TEST(EditorSessionTests, UnsavedRuleFollowsTheChangeCounter)
{
	FTempFolder Folder;
	FEditorSession Session;
	EXPECT_FALSE(Session.IsDirty()) << "a new session is clean";
	const FEntity Entity = MakeMovable(Session, "A");
	Session.SetSavePath(Folder.Get() / "Main.kmap");
	ASSERT_TRUE(Session.Save());
	EXPECT_FALSE(Session.IsDirty());
	// The save line is the whole log, so creating an entity and adding a component were silent.
	EXPECT_EQ(TakeLogTexts(Session), std::vector<std::string>{"Saved '" + (Folder.Get() / "Main.kmap").string() + "'"});
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Main.kmap"), SceneText(Session));

	ASSERT_TRUE(Session.SetField(Entity, "Transform", "Position", glm::vec3(1.0f), false));
	EXPECT_TRUE(Session.IsDirty());
	ASSERT_TRUE(Session.Save());
	// The scene now has the content of the first save, but the file holds the second one. The
	// counter goes up on undo as well, so the session does not try to recognise an earlier state
	// as saved.
	ASSERT_TRUE(Session.Undo());
	EXPECT_TRUE(Session.IsDirty()) << "undo counts as a change, even back to the saved state";
}

TEST(EditorSessionTests, CreationsSelectAndUndoWhole)
{
	FEditorSession Session;
	const TResult<FEntity> Empty = Session.CreateEmptyEntity("");
	ASSERT_TRUE(Empty);
	EXPECT_EQ(Session.GetEntityLabel(Empty.Value), "Entity");
	EXPECT_EQ(Session.Selection.Entities, std::vector<FEntity>{Empty.Value});

	const TResult<FEntity> Cube = Session.CreateCube();
	ASSERT_TRUE(Cube);
	EXPECT_EQ(Session.Commands.ListComponents(Cube.Value).Value,
	          (std::vector<std::string>{"Name", "Transform", "Model"}));
	EXPECT_EQ(Session.Commands.GetField(Cube.Value, "Model", "Asset").Value, FFieldValue(std::string("builtin:cube")));
	EXPECT_EQ(Session.GetEntityLabel(Cube.Value), "Cube");

	const TResult<FEntity> Light = Session.CreateDirectionalLight();
	ASSERT_TRUE(Light);
	EXPECT_EQ(Session.Commands.ListComponents(Light.Value).Value,
	          (std::vector<std::string>{"Name", "Transform", "DirectionalLight"}));
	EXPECT_EQ(Session.Selection.Entities, std::vector<FEntity>{Light.Value});

	// Takes back the light and then the cube, each with its components in one step, which leaves
	// the first entity alone in the scene.
	ASSERT_TRUE(Session.Undo());
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(Session.Commands.ListEntities(), std::vector<FEntity>{Empty.Value});
	ASSERT_TRUE(Session.Redo());
	EXPECT_EQ(Session.Commands.ListEntities().size(), 2u);
	EXPECT_EQ(Session.GetEntityLabel(Session.Selection.Entities.back()), "Cube")
	    << "redo selects the brought-back cube";
	// Three creations, two undos and one redo make 6. A creation counts once however many
	// components it adds, and undo and redo count up rather than back.
	EXPECT_EQ(Session.ChangeCounter, 6u);
}

TEST(EditorSessionTests, DestroySelectionIsOneUndoStep)
{
	FEditorSession Session;
	const FEntity First = MakeMovable(Session, "First");
	const FEntity Second = MakeMovable(Session, "Second");
	// This handle names no entity in the session. It sits between the two live ones so that the
	// walk over the selection has to carry on past it.
	const FEntity Stale{40, 3};
	const std::string Before = SceneText(Session);
	Session.Selection.Entities = {First, Stale, Second};
	ASSERT_TRUE(Session.DestroySelection());
	EXPECT_TRUE(Session.Commands.ListEntities().empty());
	EXPECT_EQ(Session.Selection.Entities, std::vector<FEntity>{Stale}) << "the stale handle is ignored and left";
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(SceneText(Session), Before) << "one undo brings both back, in their places";
	EXPECT_TRUE(TakeLogTexts(Session).empty());
}

TEST(EditorSessionTests, FieldEditsRecordWhatIsStored)
{
	FEditorSession Session;
	const FEntity Entity = MakeMovable(Session, "A");
	// Both numbers are taken after the entity is set up, so the checks below see the effect of the
	// refused value alone.
	const std::uint64_t Counter = Session.ChangeCounter;
	const std::size_t Steps = Session.History.GetUndoStack().size();

	EXPECT_EQ(Session.SetField(Entity, "Transform", "Position", glm::vec3(NAN), false).Error,
	          "The value is not valid for field 'Transform.Position' (it must be finite, and rotations must be "
	          "non-zero)");
	EXPECT_EQ(Session.ChangeCounter, Counter) << "a refused value counts nothing";
	EXPECT_EQ(Session.History.GetUndoStack().size(), Steps) << "and records nothing";
	EXPECT_EQ(TakeLogTexts(Session).size(), 1u) << "but logs its error";

	// A rotation of length 2 is scaled to length 1 when stored, so its component 2 becomes 1. The
	// history has to hold the stored value, or a redo would work from a value the scene never had.
	ASSERT_TRUE(Session.SetField(Entity, "Transform", "Rotation", glm::quat(0.0f, 0.0f, 2.0f, 0.0f), false));
	EXPECT_EQ(Session.History.GetUndoStack().back().NewValue, FFieldValue(glm::quat(0.0f, 0.0f, 1.0f, 0.0f)))
	    << "the normalised rotation is recorded";

	// Merging is asked for here too, but the step before this one edited Rotation, so a new step
	// begins. The value 2 then joins it, and one undo goes from 2 straight back to the 0 the
	// position had before the drag.
	ASSERT_TRUE(Session.SetField(Entity, "Transform", "Position", glm::vec3(1.0f), true));
	ASSERT_TRUE(Session.SetField(Entity, "Transform", "Position", glm::vec3(2.0f), true));
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(Session.Commands.GetField(Entity, "Transform", "Position").Value, FFieldValue(glm::vec3(0.0f)))
	    << "one undo reverts the whole drag";
}

// A click sets x to 1, then a drag moves it to 2 and 3; something happens, and the drag's
// next frame asks to merge x = 4. It never lands in an older step than the drag's own.
TEST(EditorSessionTests, AfterAnUndoTheNextEditNeverMergesIntoAnOlderStep)
{
	// Steps is the number of undo steps after the x = 4 edit, and AfterOneUndo is the x that one
	// undo then gives. Both are needed: a wrong merge shows as a missing step and as an undo that
	// goes too far.
	struct FCase
	{
		const char* Name;
		std::function<void(FEditorSession&, FEntity)> Between;
		std::uint64_t Steps;
		float AfterOneUndo;
	};
	// Before each case runs, the steps are 0 to 1 and 1 to 3. After an undo only the first is
	// left; merging 4 into it would leave one step and undo to 0, so a second step is expected and
	// undo gives 1. After an undo and a redo, 4 becomes a third step and undo gives 3. When the
	// drag returns to 1, its own step changes nothing, yet 4 must still undo to 1 and not to 0.
	const std::vector<FCase> Cases = {
	    {"an undo", [](FEditorSession& Session, FEntity) { ASSERT_TRUE(Session.Undo()); }, 2, 1.0f},
	    {"an undo and a redo",
	     [](FEditorSession& Session, FEntity)
	     {
		     ASSERT_TRUE(Session.Undo());
		     ASSERT_TRUE(Session.Redo());
	     },
	     3, 3.0f},
	    {"the drag back where it started",
	     [](FEditorSession& Session, FEntity Entity)
	     { ASSERT_TRUE(Session.SetField(Entity, "Transform", "Position", glm::vec3(1.0f, 0.0f, 0.0f), true)); },
	     2, 1.0f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FEditorSession Session;
		const FEntity Entity = MakeMovable(Session, "A");
		// Drops the steps that made the entity, so the counts below cover the position edits
		// alone.
		Session.History.Clear();
		// A failed ASSERT in here leaves the lambda, not the test, so the test would go on with
		// the x it had.
		const auto SetX = [&](float X, bool bMerge)
		{
			ASSERT_TRUE(Session.SetField(Entity, "Transform", "Position", glm::vec3(X, 0.0f, 0.0f), bMerge));
		};
		SetX(1.0f, false);
		SetX(2.0f, false);
		SetX(3.0f, true);
		ASSERT_EQ(Session.History.GetUndoStepCount(), 2u);
		Case.Between(Session, Entity);
		SetX(4.0f, true);
		EXPECT_EQ(Session.History.GetUndoStepCount(), Case.Steps);
		ASSERT_TRUE(Session.Undo());
		EXPECT_EQ(std::get<glm::vec3>(Session.Commands.GetField(Entity, "Transform", "Position").Value).x,
		          Case.AfterOneUndo);
	}
}

TEST(EditorSessionTests, FailingEditsChangeNothingAndLogTheirMessage)
{
	FEditorSession Session;
	const FEntity Entity = Session.CreateEmptyEntity("A").Value; // Id 0
	// Same generation as a fresh entity but an id that was never handed out. With generation 0 the
	// number in the messages is simply the id, 7.
	const FEntity Dead{7, 0};
	const std::string Before = SceneText(Session);
	const std::uint64_t Counter = Session.ChangeCounter;
	struct FCase
	{
		std::function<FStatus()> Run;
		const char* Expected;
	};
	// The cases share one session and run in order, which works only because each of them fails
	// without changing anything. The save fails because no save path was ever set.
	const FCase Cases[] = {
	    {[&] { return Session.DestroyEntity(Dead); }, "Entity 7 does not exist"},
	    {[&] { return Session.RemoveComponent(Entity, "Transform"); }, "Entity 0 has no component 'Transform'"},
	    {[&] { return Session.RemoveComponent(Entity, "Nope"); }, "Unknown component 'Nope'"},
	    {[&] { return Session.RemoveComponent(Dead, "Name"); }, "Entity 7 does not exist"},
	    {[&] { return Session.AddComponent(Entity, "Name"); }, "Entity 0 already has component 'Name'"},
	    {[&] { return Session.SetField(Entity, "Name", "Name", FFieldValue(3), false); },
	     "Field 'Name.Name' is a String, but the value is a Int32"},
	    {[&] { return Session.SetField(Entity, "Name", "Colour", FFieldValue(3), false); },
	     "Component 'Name' has no field 'Colour'"},
	    {[&] { return Session.Save(); }, "There is no file to save to"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Case.Run().Error, Case.Expected);
		// Exactly one line, with the same text as the returned error: a failure is neither logged
		// twice nor reworded for the log.
		EXPECT_EQ(TakeLogTexts(Session), std::vector<std::string>{Case.Expected});
	}
	// Compared once after the whole table, so a change made by any case would show here.
	EXPECT_EQ(SceneText(Session), Before);
	EXPECT_EQ(Session.ChangeCounter, Counter);
}

TEST(EditorSessionTests, RemovedComponentUndoesWithItsValues)
{
	FEditorSession Session;
	const FEntity Entity = MakeMovable(Session, "A");
	ASSERT_TRUE(Session.SetField(Entity, "Transform", "Position", glm::vec3(3.0f), false));
	const std::string Before = SceneText(Session);
	// The position was moved away from its default first, so an undo that merely added a fresh
	// Transform would give a different scene text.
	ASSERT_TRUE(Session.RemoveComponent(Entity, "Transform"));
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(SceneText(Session), Before);
}

TEST(EditorSessionTests, PlayStateRefusesWhatOnlyEditingMayDo)
{
	FEditorSession Session;
	// Sets the flag directly instead of starting play, so no play world is built; the calls under
	// test look at the flag.
	Session.bPlaying = true;
	struct FCase
	{
		std::function<FStatus()> Run;
		const char* Expected;
		bool bLogged;
	};
	// The refusal for playing comes before other errors: the history is empty and there is no save
	// path, yet neither is what the messages name. The audio engine case returns its error without
	// logging it.
	const FCase Cases[] = {
	    {[&] { return Session.Undo(); }, "Undo is not available while playing", true},
	    {[&] { return Session.Redo(); }, "Redo is not available while playing", true},
	    {[&] { return Session.Save(); }, "Stop playing before saving: the scene is being played, not edited", true},
	    {[&] { return Session.LoadScene("x.kmap"); }, "Stop playing before loading a scene", true},
	    {[&] { return Session.SetAudioEngine(nullptr); }, "Cannot change the audio engine while playing", false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Case.Run().Error, Case.Expected);
		EXPECT_EQ(TakeLogTexts(Session).size(), Case.bLogged ? 1u : 0u) << Case.Expected;
	}
	// Edits act on the play world and are not recorded.
	const FEntity Entity = MakeMovable(Session, "Played");
	ASSERT_TRUE(Session.SetField(Entity, "Transform", "Position", glm::vec3(1.0f), false));
	ASSERT_TRUE(Session.DestroyEntity(Entity));
	EXPECT_FALSE(Session.History.CanUndo());
	// The creation, the added component, the field and the destroyed entity make 4. Edits while
	// playing still count as changes though nothing can be undone, and the refused calls above
	// added nothing.
	EXPECT_EQ(Session.ChangeCounter, 4u);
}

TEST(EditorSessionTests, EmptyHistoryIsQuiet)
{
	FEditorSession Session;
	// The error is returned but not logged, unlike the refusals while playing, so pressing undo
	// once too often does not fill the log.
	EXPECT_EQ(Session.Undo().Error, "Nothing to undo");
	EXPECT_EQ(Session.Redo().Error, "Nothing to redo");
	EXPECT_TRUE(Session.Log.Lines.empty());
	EXPECT_EQ(Session.ChangeCounter, 0u);
	Session.SetPaused(true);
	EXPECT_FALSE(Session.bPaused) << "pausing needs play";
}

TEST(EditorSessionTests, LoadingMergesAndForgetsTheSavePath)
{
	FTempFolder Folder;
	FEditorSession Source;
	MakeMovable(Source, "A");
	MakeMovable(Source, "B");
	const std::filesystem::path File = Folder.Get() / "Two.kmap";
	Source.SetSavePath(File);
	ASSERT_TRUE(Source.Save());

	FEditorSession Session;
	// The path is set before the load and names the very file being loaded. With an empty scene
	// this is a plain reopening, so a later save may go back to that file.
	Session.SetSavePath(File);
	ASSERT_TRUE(Session.LoadScene(File));
	EXPECT_EQ(Session.SavePath, File) << "reopening the saved file into an empty scene keeps it";
	// Gives the session an edit of its own, so that the second load has a history to clear and a
	// scene to merge into.
	MakeMovable(Session, "C");
	ASSERT_TRUE(Session.Undo());
	ASSERT_TRUE(Session.Redo());
	const bool bDirty = Session.IsDirty();
	ASSERT_TRUE(Session.LoadScene(File));
	// Two entities from the first load, C, and two more from the second make 5. Loading does not
	// replace the scene.
	EXPECT_EQ(Session.Commands.ListEntities().size(), 5u) << "the file's entities are added beside the scene's";
	EXPECT_FALSE(Session.History.CanUndo());
	EXPECT_FALSE(Session.History.CanRedo());
	// A load leaves the unsaved mark as it found it, even when it merges into a scene with edits.
	EXPECT_EQ(Session.IsDirty(), bDirty);
	EXPECT_TRUE(Session.SavePath.empty()) << "saving must not write the merged scenes over one file";
	EXPECT_EQ(Session.Save().Error, "There is no file to save to");
	std::vector<std::string> Log = TakeLogTexts(Session);
	ASSERT_FALSE(Log.empty());
	// The first line comes from the first load. The edits, the undo and the redo between the loads
	// logged nothing that could come before it.
	EXPECT_EQ(Log.front(), "Loaded 2 entities from '" + File.string() + "'");

	const std::filesystem::path Missing = Folder.Get() / "Missing.kmap";
	EXPECT_EQ(Session.LoadScene(Missing).Error,
	          "Cannot load '" + Missing.string() + "': Cannot open scene file '" + Missing.string() + "'");
}

// Every scene within the read bound opens, but the editor's layout can take several times the
// bytes of a compact file: a scene whose save would pass the bound is named when it opens.
TEST(EditorSessionTests, ASceneTooLargeToSaveInTheEditorsLayoutIsNamedWhenItOpens)
{
	FTempFolder Folder;
	// Count is the smallest number of wide entities whose saved text passes the limit, as the two
	// assertions below confirm. Being only just over it means that a size that is slightly wrong
	// would change the outcome.
	const FOversizeWideScene Oversize = FindOversizeWideScene();
	ASSERT_GT(Oversize.SavedBytes, MaxSceneFileBytes);
	ASSERT_LE(Oversize.SavedBytes - Oversize.PerEntity, MaxSceneFileBytes) << "one entity fewer would fit";

	const std::string Compact = WriteCompactWideScene(Oversize.Count);
	ASSERT_LT(Compact.size(), MaxSceneFileBytes / 100) << "the file itself is far within the read bound";
	FEditorSession Session;
	// Each session has its own type registry, so the wide component is registered in each one
	// before its scene is loaded.
	RegisterWideComponent(Session.TypeRegistry);
	ASSERT_TRUE(Session.LoadScene(Folder.Write("Large.kmap", Compact)));
	const std::vector<std::string> Log = TakeLogTexts(Session);
	// The first line is the count of loaded entities and the second the warning. The load itself
	// succeeds, since the compact file is well within the limit for reading.
	ASSERT_EQ(Log.size(), 2u);
	EXPECT_EQ(Log.back(),
	          fmt::format("This scene cannot be saved: written as the editor writes scenes it would have "
	                      "{} bytes, more than the limit of 1073741824 bytes (1 GiB) a scene file may have, "
	                      "so no edit of it can be kept",
	                      Oversize.SavedBytes));

	// One that a save can hold opens without a word beyond the count.
	FEditorSession Small;
	RegisterWideComponent(Small.TypeRegistry);
	ASSERT_TRUE(Small.LoadScene(Folder.Write("Small.kmap", WriteCompactWideScene(1000))));
	EXPECT_EQ(TakeLogTexts(Small).size(), 1u);
}

namespace
{
// A session on a scene too large to save, opened from its own file and saving to it, with the
// reads of the scene made on this thread counted.
class EditorSessionTooLargeScene : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The order matters: the component has to be registered before its reads can be counted,
		// and both must be in place before the load brings in entities that use it.
		RegisterWideComponent(Session.TypeRegistry);
		CountWideReadsOn(Session.TypeRegistry, std::this_thread::get_id(), Reads);
		ASSERT_TRUE(Session.LoadScene(Scene));
		Session.SetSavePath(Scene);
		// The tests start from a size that is already known. If this were still being measured,
		// their later checks for Measuring would prove nothing.
		ASSERT_EQ(Session.TextMeasure.GetFit(Session.GetTextState()), ESceneTextFit::TooLarge);
	}

	// The order of these members is needed. Each initialiser uses the ones above it: the text
	// needs Oversize.Count, and the file needs the folder and the text. Session comes last so that
	// it is destroyed first, while the counter its type registry reports to and the folder of its
	// scene still exist.
	FTempFolder Folder;
	const FOversizeWideScene Oversize = FindOversizeWideScene();
	const std::string Compact = WriteCompactWideScene(Oversize.Count);
	const std::filesystem::path Scene = Folder.Write("Large.kmap", Compact);
	std::atomic<std::uint64_t> Reads = 0;
	FEditorSession Session;
};
} // namespace

// After a change that names no entity, once the scene has stayed as it is for the quiet time, a
// scene too large to save is measured again slice by slice, and Save is then refused at once,
// reading none of the scene, with the sentence the writer gives. A Save after an edit that made
// it fit, before that edit is measured, is written: a size measured before the change never
// refuses it.
TEST_F(EditorSessionTooLargeScene, IsMeasuredAgainOnceStillAfterAnEditNamingNone)
{

	Reads = 0;
	const FEntity Cube = Session.CreateCube().Value;
	// Creating the cube is a change that names its entity. This one names none, so the known size
	// can no longer be brought up to date from single entities and the whole scene has to be
	// measured again.
	Session.MarkChanged();
	EXPECT_EQ(Session.TextMeasure.GetFit(Session.GetTextState()), ESceneTextFit::Measuring);
	// The quiet time is counted from the call at 100. At 109 just 9 seconds have passed, so
	// nothing starts; at 110 the full 10 have. The clock is an argument, so the test does not
	// sleep through them.
	Session.TextMeasure.QuietSeconds = 10.0;
	Session.KeepTextMeasured(100.0);
	Session.KeepTextMeasured(109.0);
	EXPECT_FALSE(Session.TextMeasure.IsMeasuring()) << "no measure starts while the scene keeps changing";
	ASSERT_TRUE(WaitForEvent(
	    [&]
	    {
		    // The time stays at 110 on purpose: once the quiet time is over, repeated calls alone
		    // must carry the measure to its end.
		    Session.KeepTextMeasured(110.0);
		    return Session.TextMeasure.GetFit(Session.GetTextState()) != ESceneTextFit::Measuring;
	    }))
	    << "the measure ends";
	EXPECT_EQ(Session.TextMeasure.GetFit(Session.GetTextState()), ESceneTextFit::TooLarge);
	const std::uint64_t Bytes = Session.TextMeasure.GetOversizeBytes();
	EXPECT_GT(Bytes, Oversize.SavedBytes) << "the cube is counted";
	TakeLogTexts(Session);
	// Starts the count afresh, so that reads made while measuring are not taken for reads made by
	// the save.
	Reads = 0;
	EXPECT_EQ(Session.Save().Error,
	          fmt::format("Cannot save '{}': The scene would have {} bytes, more than the limit of 1073741824 bytes "
	                      "(1 GiB) a scene file may have, so nothing was written",
	                      Scene.string(), Bytes));
	EXPECT_EQ(Reads, 0u) << "the refusal reads none of the scene on this thread";
	// The file still has its compact size, so the refused save did not replace or shorten it.
	EXPECT_EQ(std::filesystem::file_size(Scene), Compact.size());

	// Two wide entities fewer fit, cube and all; the save does not wait for their measure.
	std::vector<FEntity> Entities = Session.Commands.ListEntities();
	// The cube is taken out of the list so that the first two entries are wide entities. Removing
	// one wide entity would bring the original scene under the limit, but the cube has added bytes
	// of its own, so two are removed.
	std::erase(Entities, Cube);
	ASSERT_TRUE(Session.DestroyEntity(Entities[0]));
	ASSERT_TRUE(Session.DestroyEntity(Entities[1]));
	ASSERT_TRUE(Session.Save()) << "the scene as it is now fits";
	// Measures the scene independently of the session's own record, so the size of the written
	// file is checked against a second source.
	const TResult<std::uint64_t> Measured = MeasureSceneText(Session.Registry, Session.TypeRegistry);
	ASSERT_TRUE(Measured);
	EXPECT_EQ(std::filesystem::file_size(Scene), Measured.Value);
	// The successful save settles the size: the session reports a fit without any further call to
	// KeepTextMeasured.
	EXPECT_EQ(Session.TextMeasure.GetFit(Session.GetTextState()), ESceneTextFit::Fits);
}

// A Save asked for while a scene last measured too large is measured again after a change naming
// no entity reads none of the scene on the asking thread: it waits beside the frames, saying so
// once however often it is asked, and the one save is refused with the writer's sentence once the
// measure is in, as a Save after it would be. A scene that fits is saved when asked.
TEST_F(EditorSessionTooLargeScene, ASaveAskedForWhileItIsMeasuredAgainWaitsForThatMeasure)
{
	ASSERT_TRUE(Session.CreateCube());
	Session.MarkChanged();
	ASSERT_EQ(Session.TextMeasure.GetFit(Session.GetTextState()), ESceneTextFit::Measuring);
	// Drops the lines from opening the scene, so that the comparison below sees just what asking
	// for the save logs.
	TakeLogTexts(Session);

	Reads = 0;
	std::vector<std::string> Outcomes;
	// Keeps one entry for each time it is called, in order, so the test can tell how many askers
	// were answered and what each was told.
	const auto Tell = [&Outcomes](const FStatus& Saved)
	{
		Outcomes.push_back(Saved ? "saved" : Saved.Error);
	};
	Session.RequestSave(Tell);
	Session.RequestSave(Tell);
	EXPECT_EQ(Reads, 0u) << "asking for a save reads none of the scene on this thread";
	EXPECT_TRUE(Session.IsSaveWaiting());
	EXPECT_TRUE(Outcomes.empty()) << "nothing is decided before the measure";
	EXPECT_EQ(TakeLogTexts(Session),
	          std::vector<std::string>{"The save waits for the scene's size: it was too large to save before the "
	                                   "last change, and is being measured again"});
	// Each poll moves the clock on by a full quiet time, so the second call already finds the
	// scene still for long enough. The same calls that drive the measure also decide the waiting
	// save.
	double Time = 100.0;
	ASSERT_TRUE(WaitForEvent(
	    [&]
	    {
		    Session.KeepTextMeasured(Time);
		    Time += Session.TextMeasure.QuietSeconds;
		    return !Session.IsSaveWaiting();
	    }))
	    << "the save is decided once the scene is measured";
	ASSERT_EQ(Session.TextMeasure.GetFit(Session.GetTextState()), ESceneTextFit::TooLarge);
	const std::string Refusal =
	    fmt::format("Cannot save '{}': The scene would have {} bytes, more than the limit of 1073741824 bytes (1 GiB) "
	                "a scene file may have, so nothing was written",
	                Scene.string(), Session.TextMeasure.GetOversizeBytes());
	EXPECT_EQ(Outcomes, (std::vector<std::string>{Refusal, Refusal})) << "one save, and both askers told";
	EXPECT_EQ(TakeLogTexts(Session), std::vector<std::string>{Refusal}) << "the save is made once";
	// The waiting save ended in a refusal, so the scene file must be as it was when opened.
	EXPECT_EQ(std::filesystem::file_size(Scene), Compact.size());

	FEditorSession Small;
	const std::filesystem::path SmallScene = Folder.Get() / "Small.kmap";
	Small.SetSavePath(SmallScene);
	MakeMovable(Small, "A");
	// The answer arrives before RequestSave returns, since no measure is pending that the save
	// would have to wait for. That is why the outcome can be read at once, with no polling.
	Small.RequestSave(Tell);
	EXPECT_FALSE(Small.IsSaveWaiting());
	EXPECT_EQ(Outcomes.back(), "saved") << "a scene that fits is saved when asked";
	EXPECT_FALSE(Small.IsDirty());
}

TEST(EditorSessionTests, SaveFailureNamesTheFile)
{
	FTempFolder Folder;
	FEditorSession Session;
	// Neither "No" nor "Such" exists. A save does not create missing folders; it fails with the
	// system's reason, and the scene stays marked as unsaved.
	const std::filesystem::path Target = Folder.Get() / "No" / "Such" / "Main.kmap";
	Session.SetSavePath(Target);
	MakeMovable(Session, "A");
	const FStatus Saved = Session.Save();
	EXPECT_EQ(Saved.Error, "Cannot save '" + Target.string() + "': Cannot open '" + Target.string() +
	                           "' for writing: No such file or directory");
	EXPECT_TRUE(Session.IsDirty());
}

// What the user set on the scene file survives a save: its permission bits, its being
// read-only, and the file a link at its name leads to; a save that parts a file from its other
// names says so.
TEST(EditorSessionTests, SavingKeepsWhatTheUserSetOnTheSceneFile)
{
	FTempFolder Folder;
	FTempFolder Outside;
	const std::filesystem::path Target = Folder.Get() / "Main.kmap";
	const std::filesystem::path Shared = Outside.Get() / "Shared.kmap";
	const std::string Saved = "Saved '" + Target.string() + "'";
	// The mask can only be read by setting it, so it is set to 0 and put back at once. It applies
	// to the whole process, and a file created between the two calls would get too many
	// permissions.
	const mode_t Umask = ::umask(0);
	::umask(Umask);
	// Arrange puts the file into its state just before the save. An empty Error means that the
	// save succeeds; the checks in the loop derive from it whether the scene stays unsaved and
	// what the file must contain.
	struct FCase
	{
		const char* Name;
		std::function<void()> Arrange;
		std::string Error;
		std::vector<std::string> Log;
		std::filesystem::perms Permissions;
	};
	using std::filesystem::perms;
	// In the two link cases the save makes a new file, which gets the usual permissions for one:
	// with a mask of 022, 0666 becomes 0644. The private scene keeps its narrower bits instead,
	// and the read-only one is refused with its bits and text unchanged.
	const FCase Cases[] = {
	    {"a private scene",
	     [&] { std::filesystem::permissions(Target, perms::owner_read | perms::owner_write); },
	     "",
	     {Saved},
	     perms::owner_read | perms::owner_write},
	    {"a read-only scene",
	     [&] { std::filesystem::permissions(Target, perms::owner_read | perms::group_read | perms::others_read); },
	     "Cannot save '" + Target.string() + "': Cannot open '" + Target.string() + "' for writing: Permission denied",
	     {"Cannot save '" + Target.string() + "': Cannot open '" + Target.string() +
	      "' for writing: Permission denied"},
	     perms::owner_read | perms::group_read | perms::others_read},
	    {"a scene that is a link",
	     [&]
	     {
		     std::filesystem::remove(Target);
		     std::filesystem::create_symlink(Shared, Target);
	     },
	     "",
	     {Saved, "'" + Target.string() +
	                 "' was a link: the save replaced the link by a file of its own, and left the file it led to as "
	                 "it was"},
	     static_cast<perms>(0666 & ~Umask)},
	    {"a scene of two names (a hard link)",
	     [&]
	     {
		     Folder.Write("Main.kmap", "shared");
		     // The new hard link needs a free name, so the old Shared file goes first. Main was
		     // just written with "shared", so both names now hold that text and the last check of
		     // the loop also fits this case.
		     std::filesystem::remove(Shared);
		     std::filesystem::create_hard_link(Target, Shared);
	     },
	     "",
	     {Saved, "'" + Target.string() +
	                 "' was one of 2 names of the same file (hard links): the save gave this name a file of its own, "
	                 "and the other names keep the scene as it was"},
	     static_cast<perms>(0666 & ~Umask)},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// Removing the name first clears what the previous case left. Writing over it would keep
		// the old permission bits, and would fail on the read-only file.
		std::filesystem::remove(Target);
		Folder.Write("Main.kmap", "the scene as it was");
		Outside.Write("Shared.kmap", "shared");
		Case.Arrange();
		FEditorSession Session;
		Session.SetSavePath(Target);
		MakeMovable(Session, "A");
		Session.Log.Clear();

		EXPECT_EQ(Session.Save().Error, Case.Error);
		EXPECT_EQ(TakeLogTexts(Session), Case.Log);
		EXPECT_EQ(Session.IsDirty(), !Case.Error.empty());
		EXPECT_EQ(FTempFolder::Read(Target), Case.Error.empty() ? SceneText(Session) : "the scene as it was");
		// Checked before the permissions because status follows links: on a link it would report
		// the bits of the file it leads to.
		EXPECT_FALSE(std::filesystem::is_symlink(Target));
		EXPECT_EQ(std::filesystem::status(Target).permissions(), Case.Permissions);
		// The file in the other folder must keep its text in each case. A save written through the
		// link, or into the file shared by two names, would show here.
		EXPECT_EQ(FTempFolder::Read(Shared), "shared");
	}
}

TEST(EditorSessionTests, LabelsTransformsAndAddableComponents)
{
	FEditorSession Session;
	// The number is the whole handle, generation 1 in the high half and id 3 in the low:
	// 4294967296 + 3. An entity that does not exist still gets a label.
	EXPECT_EQ(Session.GetEntityLabel(FEntity{3, 1}), "Entity 4294967299");
	const FEntity Named = Session.CreateEmptyEntity("Lamp").Value;
	ASSERT_TRUE(Session.SetField(Named, "Name", "Name", std::string(""), false));
	EXPECT_EQ(Session.GetEntityLabel(Named), "Entity 0") << "an empty name reads as the handle";

	FGizmoTransform Transform;
	// A value that no default would give, so that a failed call which wrote to its output would be
	// noticed.
	Transform.Position = glm::vec3(9.0f);
	EXPECT_FALSE(Session.GetTransform(Named, Transform));
	EXPECT_EQ(Transform.Position, glm::vec3(9.0f)) << "left untouched";
	ASSERT_TRUE(Session.AddComponent(Named, "Transform"));
	ASSERT_TRUE(Session.SetField(Named, "Transform", "Scale", glm::vec3(2.0f), false));
	ASSERT_TRUE(Session.GetTransform(Named, Transform));
	EXPECT_EQ(Transform.Position, glm::vec3(0.0f));
	EXPECT_EQ(Transform.Scale, glm::vec3(2.0f));

	const std::vector<std::string> Addable = Session.GetAddableComponents(Named);
	// The entity has Name and Transform, and a component can be added once, so two of the known
	// types are left out.
	EXPECT_EQ(Addable.size(), Session.Commands.ListComponentTypes().size() - 2);
	EXPECT_EQ(std::count(Addable.begin(), Addable.end(), "Transform"), 0);
	EXPECT_TRUE(Session.GetAddableComponents(FEntity{9, 0}).empty());
}

TEST(EditorSessionTests, SceneContentPathIsRelativeToContent)
{
	FTempFolder Folder;
	const std::filesystem::path Content = Folder.Get() / "Content";
	std::filesystem::create_directories(Content / "Scenes");
	// A second way to the same folder. The path may go through the link on either side, the
	// scene's or the content folder's, and still has to come out relative to Content.
	std::filesystem::create_directory_symlink(Content, Folder.Get() / "Link");
	FEditorSession Session;
	struct FCase
	{
		std::filesystem::path Save;
		std::filesystem::path ContentFolder;
		const char* Expected;
	};
	// "..Level.kmap" begins with two dots but is an ordinary file name inside the folder, while a
	// real ".." step is resolved first, so "Scenes/../Top.kmap" gives "Top.kmap". A scene outside
	// the folder, no save path or no content folder gives an empty result. None of the scene files
	// is created, so the answer cannot depend on their existing.
	const FCase Cases[] = {
	    {Content / "Scenes" / "Main.kmap", Content, "Scenes/Main.kmap"},
	    {Content / "Scenes" / ".." / "Top.kmap", Content, "Top.kmap"},
	    {Content / "..Level.kmap", Content, "..Level.kmap"},
	    {Folder.Get() / "Link" / "Scenes" / "Main.kmap", Content, "Scenes/Main.kmap"},
	    {Content / "Scenes" / "Main.kmap", Folder.Get() / "Link", "Scenes/Main.kmap"},
	    {Folder.Get() / "Elsewhere.kmap", Content, ""},
	    {"", Content, ""},
	    {Content / "Main.kmap", "", ""},
	};
	for (const FCase& Case : Cases)
	{
		Session.SetSavePath(Case.Save);
		Session.ContentDirectory = Case.ContentFolder;
		EXPECT_EQ(Session.GetSceneContentPath(), Case.Expected) << Case.Save;
	}
}

TEST(EditorSessionTests, ContentFolderBringsItsOwnCollisionLibrary)
{
	FEditorSession Session;
	EXPECT_EQ(Session.CollisionLibrary, nullptr);
	Session.SetContentDirectory("/tmp/Content");
	// Holding a shared pointer keeps the first library alive. Without it the new library could be
	// given the same address, and the comparison below would fail by chance.
	const std::shared_ptr<FCollisionLibrary> First = Session.CollisionLibrary;
	ASSERT_NE(First, nullptr);
	Session.SetContentDirectory("/tmp/Other");
	EXPECT_NE(Session.CollisionLibrary, First) << "a new library for the new folder; the old holder keeps its own";
	Session.SetContentDirectory("");
	EXPECT_EQ(Session.CollisionLibrary, nullptr);
	EXPECT_TRUE(Session.ContentDirectory.empty());
}

TEST(EditorSessionTests, LoadingAnotherFileForgetsTheSavePath)
{
	FTempFolder Folder;
	FEditorSession Source;
	MakeMovable(Source, "B");
	const std::filesystem::path Other = Folder.Get() / "Other.kmap";
	// Written by the scene writer directly, without a session save, so that no save path is
	// involved on the writing side.
	ASSERT_TRUE(SaveSceneToFile(Source.Registry, Source.TypeRegistry, Other));

	FEditorSession Session;
	Session.SetSavePath(Folder.Get() / "Main.kmap");
	ASSERT_TRUE(Session.LoadScene(Other));
	EXPECT_TRUE(Session.SavePath.empty()) << "Main.kmap must not receive Other.kmap's entities";

	Session.SetSavePath(Folder.Get() / "Main.kmap");
	// The path has to be set again because the load above cleared it. It is cleared only when a
	// load succeeds; otherwise a mistyped file name would cost the user the place to save to.
	EXPECT_FALSE(Session.LoadScene(Folder.Get() / "Missing.kmap"));
	EXPECT_EQ(Session.SavePath, Folder.Get() / "Main.kmap") << "a failed load changes nothing";
}

TEST(EditorSessionTests, ASaveNamesTheContentFilesItsSceneNamesThatAreNotThere)
{
	FTempFolder Folder;
	const std::filesystem::path Content = Folder.Get() / "Content";
	std::filesystem::create_directories(Content / "Crate2");
	Folder.Write("Content/Crate2/Crate.gltf", "{}");
	Folder.Write("Content/A B.png", "p");
	// Put there by another program: the engine refuses the name however the file got there.
	Folder.Write("Content/ColonModel/Cr:ate.gltf", "{}");
	struct FCase
	{
		std::vector<std::string> Assets;
		std::string Warning; // empty: the save says nothing more
	};
	const std::string Scene = (Content / "Start.kmap").string();
	// Names with a builtin, brush or terrain prefix and empty names are not looked up as files. A
	// name used twice is reported once. "A%20B.png" is found as "A B.png", while "%zz" is no valid
	// escape, so that name is reported as written. Names come in the order of the entities, not
	// sorted, and after eight the rest are counted: ten missing files give eight names "and 2
	// more".
	const FCase Cases[] = {
	    {{"Crate2/Crate.gltf", "builtin:cube", "", "brush:box"}, ""},
	    {{"Box/Crate.gltf", "Crate2/Crate.gltf", "Box/Crate.gltf"},
	     "'" + Scene + "' names a file that the Content folder does not hold, so it will not load: 'Box/Crate.gltf'"},
	    {{"A%20B.png", "A B.png", "Bad%zz.png"},
	     "'" + Scene + "' names a file that the Content folder does not hold, so it will not load: 'Bad%zz.png'"},
	    {{"terrain:0123456789abcdef", "ColonModel/Cr:ate.gltf", "Box:Crate.gltf"},
	     "'" + Scene +
	         "' names files that the Content folder does not hold, so they will not load: 'ColonModel/Cr:ate.gltf', "
	         "'Box:Crate.gltf'"},
	    {{"a.gltf", "b.gltf", "c.gltf", "d.gltf", "e.gltf", "f.gltf", "g.gltf", "h.gltf", "i.gltf", "j.gltf"},
	     "'" + Scene +
	         "' names files that the Content folder does not hold, so they will not load: 'a.gltf', 'b.gltf', "
	         "'c.gltf', 'd.gltf', 'e.gltf', 'f.gltf', 'g.gltf', 'h.gltf' and 2 more"},
	};
	for (const FCase& Case : Cases)
	{
		FEditorSession Session;
		Session.ContentDirectory = Content;
		Session.SetSavePath(Content / "Start.kmap");
		// One entity for each asset, so the order of the list is the order in which the scene
		// names its files.
		for (const std::string& Asset : Case.Assets)
		{
			const TResult<FEntity> Made = Session.CreateWithComponents("Box", {"Model"});
			ASSERT_TRUE(Made);
			ASSERT_TRUE(Session.Commands.SetField(Made.Value, "Model", "Asset", FFieldValue(Asset)));
		}
		ASSERT_TRUE(Session.Save());
		std::vector<std::string> Expected = {"Saved '" + Scene + "'"};
		if (!Case.Warning.empty())
		{
			Expected.push_back(Case.Warning);
			// The warning follows the line for the save, which succeeds in spite of it. The level
			// is checked here because TakeLogTexts returns the texts alone.
			EXPECT_EQ(Session.Log.Lines.back().Level, EEditorLogLevel::Warning);
		}
		EXPECT_EQ(TakeLogTexts(Session), Expected) << Case.Assets.front();
	}
}

// A scene saved with no project open has no Content folder to look its files up in: the save
// says nothing of them, rather than calling every one missing.
TEST(EditorSessionTests, ASceneSavedWithoutAProjectNamesNoFileMissing)
{
	FTempFolder Folder;
	Folder.Write("Crate.gltf", "{}");
	Folder.Write("Models/Oak.glb", "{}");
	FEditorSession Session;
	// The point of the test rests on this: a new session has no content folder until one is set.
	ASSERT_TRUE(Session.ContentDirectory.empty());
	Session.SetSavePath(Folder.Get() / "Loose.kmap");
	for (const char* Asset : {"Crate.gltf", "Models/Oak.glb"})
	{
		const TResult<FEntity> Made = Session.CreateWithComponents("Box", {"Model"});
		ASSERT_TRUE(Made);
		ASSERT_TRUE(Session.Commands.SetField(Made.Value, "Model", "Asset", FFieldValue(std::string(Asset))));
	}
	// Both files do exist beside the scene, but the session has no folder to look them up in, so
	// the line for the save has to stand alone.
	ASSERT_TRUE(Session.Save());
	EXPECT_EQ(TakeLogTexts(Session),
	          std::vector<std::string>{"Saved '" + (Folder.Get() / "Loose.kmap").string() + "'"});
}
