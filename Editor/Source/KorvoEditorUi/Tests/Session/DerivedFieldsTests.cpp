/*
 * Checks that assets generated from a Brush or a Terrain stay in step with edits, undo and redo.
 * The main test runs a table of cases through one sequence: set up, tick, edit, tick, undo, tick,
 * redo, tick. It compares whole scene texts at the stops, so a field left behind anywhere in the
 * saved scene shows up. The smaller tests cover a drag that returns to its start, an asset write
 * the brush overrules, and a direct call to the sync for one entity. Setup happens before the
 * texts and step counts are taken, so what the setup recorded does not count towards the edit.
 */
#include "KorvoEditorUi/Session/DerivedFields.h"

#include "KorvoCore/Brush.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoCore/Terrain.h"
#include "KorvoCore/TerrainStore.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "Session/SceneText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// What a failure names instead of two whole scene texts.
std::string AssetOf(const FEditorSession& Session, FEntity Entity)
{
	// A case may remove the Model, so its absence has to give a readable text and not a failed
	// lookup.
	const FModelComponent* Model = Session.Registry.TryGet<FModelComponent>(Entity);
	return Model == nullptr ? std::string("no Model") : Model->Asset;
}

// A 9 x 9 terrain grid with one raised sample.
std::string RaisedHeights(std::uint16_t Raised)
{
	// 81 is 9 * 9, and index 40 is row 4, column 4 (4 * 9 + 4), the centre of the grid.
	std::vector<std::uint16_t> Samples(81, TerrainFlatSample);
	Samples[40] = Raised;
	return EncodeTerrainHeights(Samples);
}

// The helpers return a value, so they check with EXPECT_TRUE: gtest's ASSERT macros return without
// a value and compile only in void functions.
FEntity MakeBrushCube(FEditorSession& Session)
{
	const FEntity Cube = Session.CreateCube().Value;
	EXPECT_TRUE(Session.AddComponent(Cube, "Brush"));
	return Cube;
}

FEntity MakeTerrainCube(FEditorSession& Session)
{
	const FEntity Cube = Session.CreateCube().Value;
	EXPECT_TRUE(Session.AddComponent(Cube, "Terrain"));
	// The resolution has to be 9 here because RaisedHeights encodes 81 samples for a 9 x 9 grid.
	EXPECT_TRUE(Session.SetField(Cube, "Terrain", "Resolution", std::int32_t(9), false));
	return Cube;
}

struct FDerivedCase
{
	const char* Name;
	std::function<FEntity(FEditorSession&)> Setup;
	// Must leave exactly one undo step. An ASSERT that fails in here returns from this function
	// alone, and the test goes on to its own checks.
	std::function<void(FEditorSession&, FEntity)> Edit;
	// What Model.Asset starts with once the edit is done.
	const char* EditedAssetPrefix;
};

class DerivedFieldsTests : public testing::Test
{
protected:
	// The call takes no session, so published terrains are not tied to the session a case creates.
	// They are cleared after each test, not between the cases of the table.
	void TearDown() override { ClearPublishedTerrains(); }
};
} // namespace

// The editor's frame brings generated models up to date after every edit (Tick); the asset
// an edit made a sync rewrite must still come back with undo and go again with redo, without
// waiting for that frame.
TEST_F(DerivedFieldsTests, UndoAndRedoGiveBackWhatTheSyncsRewrote)
{
	const std::vector<FDerivedCase> Cases = {
	    {"a Brush added to a cube", [](FEditorSession& Session) { return Session.CreateCube().Value; },
	     [](FEditorSession& Session, FEntity Cube) { ASSERT_TRUE(Session.AddComponent(Cube, "Brush")); }, "brush:Box;"},
	    {"a Terrain added to a cube", [](FEditorSession& Session) { return Session.CreateCube().Value; },
	     [](FEditorSession& Session, FEntity Cube) { ASSERT_TRUE(Session.AddComponent(Cube, "Terrain")); }, "terrain:"},
	    {"a Model added to a brush",
	     [](FEditorSession& Session)
	     {
		     const FEntity Entity = Session.CreateEmptyEntity("Wall").Value;
		     EXPECT_TRUE(Session.AddComponent(Entity, "Brush"));
		     return Entity;
	     },
	     [](FEditorSession& Session, FEntity Wall) { ASSERT_TRUE(Session.AddComponent(Wall, "Model")); }, "brush:Box;"},
	    {"a brush's size set", MakeBrushCube,
	     [](FEditorSession& Session, FEntity Cube)
	     { ASSERT_TRUE(Session.SetField(Cube, "Brush", "Size", glm::vec3(2.0f, 3.0f, 4.0f), false)); },
	     "brush:Box;Size=2,3,4"},
	    {"a brush's shape chosen", MakeBrushCube,
	     [](FEditorSession& Session, FEntity Cube)
	     { ASSERT_TRUE(Session.SetField(Cube, "Brush", "Shape", std::string("Cylinder"), false)); },
	     "brush:Cylinder;"},
	    {"a brush's size dragged over frames", MakeBrushCube,
	     [](FEditorSession& Session, FEntity Cube)
	     {
		     for (int Frame = 1; Frame <= 5; ++Frame)
		     {
			     // The first frame passes false and starts a new action; the later ones merge into
			     // it, so five writes make one undo step. The last size is 1 + 0.5 * 5 = 3.5,
			     // which the expected prefix spells out.
			     ASSERT_TRUE(Session.SetField(Cube, "Brush", "Size", glm::vec3(1.0f + 0.5f * float(Frame)), Frame > 1));
			     Session.Tick(1.0 / 60.0);
		     }
	     },
	     "brush:Box;Size=3.5,3.5,3.5"},
	    {"a terrain sculpted", MakeTerrainCube,
	     [](FEditorSession& Session, FEntity Cube)
	     { ASSERT_TRUE(Session.SetField(Cube, "Terrain", "Heights", RaisedHeights(50000), false)); },
	     "terrain:"},
	    {"a terrain stroke over frames in one group", MakeTerrainCube,
	     [](FEditorSession& Session, FEntity Cube)
	     {
		     // The group must stay open across the ticks and close before the steps are counted,
		     // which the end of this scope does. The heights go from 41000 to 44000.
		     FEditGroupScope Stroke(Session);
		     for (int Frame = 1; Frame <= 4; ++Frame)
		     {
			     ASSERT_TRUE(Session.SetField(Cube, "Terrain", "Heights",
			                                  RaisedHeights(std::uint16_t(40000 + 1000 * Frame)), true));
			     Session.Tick(1.0 / 60.0);
		     }
	     },
	     "terrain:"},
	    {"a Brush removed", MakeBrushCube,
	     [](FEditorSession& Session, FEntity Cube) { ASSERT_TRUE(Session.RemoveComponent(Cube, "Brush")); },
	     "brush:Box;"},
	    {"a brush's Model removed", MakeBrushCube,
	     [](FEditorSession& Session, FEntity Cube) { ASSERT_TRUE(Session.RemoveComponent(Cube, "Model")); }, ""},
	};
	for (const FDerivedCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FEditorSession Session;
		const FEntity Entity = Case.Setup(Session);
		// Lets the frame's sync settle the setup first; otherwise a change it made later would be
		// taken for part of the edit.
		Session.Tick(1.0 / 60.0);
		const std::string Before = SceneText(Session);
		const std::uint64_t Steps = Session.History.GetUndoStepCount();

		Case.Edit(Session, Entity);
		Session.Tick(1.0 / 60.0);
		const std::string After = SceneText(Session);
		const std::string EditedAsset = AssetOf(Session, Entity);
		// An edit that changed nothing would let the undo check below pass without proving
		// anything. Comparing inside ASSERT_FALSE also keeps both scene texts out of the failure
		// message.
		ASSERT_FALSE(After == Before);
		// The case that removes the Model has an empty prefix, which matches any text, so it rests
		// on the scene comparisons.
		EXPECT_TRUE(EditedAsset.starts_with(Case.EditedAssetPrefix)) << EditedAsset;
		EXPECT_EQ(Session.History.GetUndoStepCount(), Steps + 1) << "the edit is one undo step";

		ASSERT_TRUE(Session.Undo());
		// Compared before the next tick, since a sync in that frame could hide an asset that undo
		// had failed to restore.
		EXPECT_TRUE(SceneText(Session) == Before)
		    << "undo alone gives the scene back; the asset reads " << AssetOf(Session, Entity);
		Session.Tick(1.0 / 60.0);
		EXPECT_TRUE(SceneText(Session) == Before) << "and the next frame leaves it so";

		ASSERT_TRUE(Session.Redo());
		EXPECT_TRUE(SceneText(Session) == After) << "redo alone makes the edit again; the asset reads "
		                                         << AssetOf(Session, Entity) << ", not " << EditedAsset;
		Session.Tick(1.0 / 60.0);
		EXPECT_TRUE(SceneText(Session) == After);
		// The single redo must have used up the whole edit, leaving no second step for a rewritten
		// asset.
		EXPECT_EQ(Session.Redo().Error, "Nothing to redo");
	}
}

TEST_F(DerivedFieldsTests, ADragBackToItsStartLeavesNoStepAndTheFirstAsset)
{
	FEditorSession Session;
	const FEntity Cube = MakeBrushCube(Session);
	const std::string Asset = AssetOf(Session, Cube);
	const std::uint64_t Steps = Session.History.GetUndoStepCount();
	ASSERT_TRUE(Session.SetField(Cube, "Brush", "Size", glm::vec3(2.0f), false));
	ASSERT_TRUE(Session.SetField(Cube, "Brush", "Size", glm::vec3(3.0f), true));
	// The drag goes from the new brush's size of 1 to 2, 3 and back to 1. The merged action then
	// has equal old and new values and is dropped. No tick runs before the checks, so SetField
	// itself has to bring the asset back.
	ASSERT_TRUE(Session.SetField(Cube, "Brush", "Size", glm::vec3(1.0f), true));
	EXPECT_EQ(AssetOf(Session, Cube), Asset);
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps);
}

TEST_F(DerivedFieldsTests, AnAssetTheBrushOverrulesRecordsNoStep)
{
	FEditorSession Session;
	const FEntity Cube = MakeBrushCube(Session);
	const std::string Asset = Session.Registry.Get<FModelComponent>(Cube).Asset;
	const std::uint64_t Steps = Session.History.GetUndoStepCount();
	// The write reports success although the brush's asset wins, so the status alone does not tell
	// a caller that the value was kept.
	ASSERT_TRUE(Session.SetField(Cube, "Model", "Asset", std::string("builtin:cube"), false));
	EXPECT_EQ(Session.Registry.Get<FModelComponent>(Cube).Asset, Asset) << "the brush keeps its model";
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps) << "nothing changed, so nothing to undo";
}

TEST_F(DerivedFieldsTests, OnlyTheEditedEntityIsSynced)
{
	FEditorSession Session;
	const FEntity Stale = MakeBrushCube(Session);
	// Written behind the session's back, as a script in a played scene would: only the frame's
	// whole-scene sync mends it, not the next edit of another entity.
	Session.Registry.Get<FModelComponent>(Stale).Asset = "builtin:cube";
	const FEntity Other = Session.CreateCube().Value;
	// Other has neither a Brush nor a Terrain, so nothing is derived for it, and the stale asset
	// of the first cube must not appear in the result.
	const std::vector<FDerivedEdit> Derived = SyncDerivedFields(Session.Registry, Other);
	EXPECT_TRUE(Derived.empty());
	EXPECT_EQ(Session.Registry.Get<FModelComponent>(Stale).Asset, "builtin:cube");

	const std::vector<FDerivedEdit> Mended = SyncDerivedFields(Session.Registry, Stale);
	ASSERT_EQ(Mended.size(), 1u);
	EXPECT_EQ(Mended[0].Component, "Model");
	EXPECT_EQ(Mended[0].Field, "Asset");
	EXPECT_EQ(Mended[0].OldValue, FFieldValue(std::string("builtin:cube")));
	// MakeBrushCube leaves the brush at its defaults, so a default FBrushComponent gives the asset
	// to expect.
	EXPECT_EQ(Mended[0].NewValue, FFieldValue(MakeBrushAsset(FBrushComponent()).Value));
}
