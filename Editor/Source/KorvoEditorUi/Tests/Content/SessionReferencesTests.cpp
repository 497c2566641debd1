/*
 * Checks RewriteSessionAssetReferences, which carries a moved file or folder path through the
 * content fields of an open session's scene. The fixture builds a tree, a cube and a player
 * directly through the command layer, marks that state as saved, and the tests then rewrite paths
 * and read the fields back as text. They cover the count returned, the change record, names that
 * only look like paths, script modules, saving, and the refusal while playing. A table of earlier
 * edits runs on separate sessions, because each case needs an undo history holding just its own
 * edit.
 */
#include "KorvoEditorUi/Content/SessionReferences.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace
{
// Folds a failed lookup and a field that holds no string into "?", so a missing component shows up
// as a plain mismatch and can also be an expected value in the undo table.
std::string GetText(FEditorSession& Session, FEntity Entity, const char* Component, const char* Field)
{
	const TResult<FFieldValue> Value = Session.Commands.GetField(Entity, Component, Field);
	return Value && std::holds_alternative<std::string>(Value.Value) ? std::get<std::string>(Value.Value) : "?";
}

class SessionReferences : public testing::Test
{
protected:
	void SetUp() override
	{
		// Registers the script types only if the registry lacks them, so they are not registered
		// twice. The player below needs "Script" to exist.
		if (!Session.TypeRegistry.Find("Script"))
		{
			RegisterScriptComponents(Session.TypeRegistry);
		}
		Tree = MakeEntity("Models/Oak.glb", {"Model"});
		Cube = MakeEntity("Cube", {"Model"});
		Player = MakeEntity("Player", {"Script", "Model"});
		ASSERT_TRUE(Session.Commands.SetField(Tree, "Model", "Asset", FFieldValue(std::string("Models/Oak.glb"))));
		ASSERT_TRUE(Session.Commands.SetField(Cube, "Model", "Asset", FFieldValue(std::string("builtin:cube"))));
		ASSERT_TRUE(Session.Commands.SetField(Player, "Script", "Script", FFieldValue(std::string("Player"))));
		ASSERT_TRUE(
		    Session.Commands.SetField(Player, "Model", "Asset", FFieldValue(std::string("Models/Trees/x.glb"))));
		// Makes the setup edits count as saved. Without this the scene would already be dirty, and
		// the test that expects a clean scene to be written to disk could not start from one.
		Session.SavedChangeCounter = Session.ChangeCounter;
	}

	FEntity MakeEntity(const char* Name, const std::vector<std::string>& Types)
	{
		// Uses EXPECT because gtest's ASSERT macros return without a value, which a function
		// returning FEntity cannot do.
		const TResult<FEntity> Made = Session.CreateWithComponents(Name, Types);
		EXPECT_TRUE(Made) << Made.Error;
		return Made.Value;
	}

	FEditorSession Session;
	FEntity Tree;
	FEntity Cube;
	FEntity Player;
};

TEST_F(SessionReferences, MovesEveryContentPathFieldThatNamesThePathAndNoUndoMovesItBack)
{
	// Taken before the rewrite so that the lookup below covers only the changes the rewrite made,
	// not those from SetUp.
	const std::uint64_t Before = Session.ChangeCounter;
	const TResult<std::int32_t> Changed = RewriteSessionAssetReferences(Session, "Models", "Props/Models");
	ASSERT_TRUE(Changed) << Changed.Error;
	// Tree and Player hold paths below Models. The cube's "builtin:cube" does not, and the tree's
	// name is not counted.
	EXPECT_EQ(Changed.Value, 2);
	const std::optional<std::span<const FChangedEntity>> Named =
	    FindChangedEntities(Session.ChangedEntities, Before, Session.ChangeCounter, Session.SceneGeneration);
	ASSERT_TRUE(Named) << "the change names what it rewrote, so the caches over the scene follow it";
	std::vector<FEntity> Rewritten;
	for (const FChangedEntity& Change : *Named)
	{
		Rewritten.push_back(Change.Entity);
	}
	// Compares order as well as content, so an extra, repeated or missing entity fails too.
	EXPECT_TRUE(Rewritten == (std::vector<FEntity>{Tree, Player}));
	// Only the leading folder is swapped: "Models/Oak.glb" keeps "/Oak.glb" behind "Props/Models".
	// The new path contains "Models" again, and that part must not be replaced a second time.
	EXPECT_EQ(GetText(Session, Tree, "Model", "Asset"), "Props/Models/Oak.glb");
	EXPECT_EQ(GetText(Session, Player, "Model", "Asset"), "Props/Models/Trees/x.glb");
	EXPECT_EQ(GetText(Session, Cube, "Model", "Asset"), "builtin:cube");
	EXPECT_EQ(GetText(Session, Tree, "Name", "Name"), "Models/Oak.glb") << "a name is no content path";
	EXPECT_TRUE(Session.IsDirty()) << "a scene without a file is not saved";

	EXPECT_EQ(Session.Undo().Error, "Nothing to undo") << "the files moved for good; no undo names the old place";
	EXPECT_EQ(GetText(Session, Tree, "Model", "Asset"), "Props/Models/Oak.glb");
}

// An edit made before the files moved, as the undo history holds it, and what undoing (and then
// redoing) it must give once Models has moved to Props/Models: never a path below Models.
struct FEarlierEdit
{
	const char* Name;
	std::function<void(FEditorSession&, FEntity Tree)> Edit;
	// When true, the move finds the edit on the redo side of the history instead of the undo side.
	bool bUndoneBeforeTheMove = false;
	const char* AfterUndo = ""; // the Tree's Model.Asset: "" when the Tree is gone, "?" without a Model
	const char* AfterRedo = "";
};

TEST_F(SessionReferences, EarlierEditsUndoAndRedoToThePathsTheFilesHaveNow)
{
	// Both sides of an edit must follow the move. In the first case the asset went from
	// Models/Oak.glb to Models/Trees/y.glb, so undo must give Props/Models/Oak.glb and redo
	// Props/Models/Trees/y.glb. Values that are not paths, such as "builtin:cube" or the brush
	// shape, come back unchanged.
	const std::vector<FEarlierEdit> Edits = {
	    {"an asset set to a model",
	     [](FEditorSession& S, FEntity E)
	     { ASSERT_TRUE(S.SetField(E, "Model", "Asset", FFieldValue(std::string("Models/Trees/y.glb")), false)); },
	     false, "Props/Models/Oak.glb", "Props/Models/Trees/y.glb"},
	    {"an asset set away from a model",
	     [](FEditorSession& S, FEntity E)
	     { ASSERT_TRUE(S.SetField(E, "Model", "Asset", FFieldValue(std::string("builtin:cube")), false)); },
	     false, "Props/Models/Oak.glb", "builtin:cube"},
	    {"an edit undone before the move, waiting for its redo",
	     [](FEditorSession& S, FEntity E)
	     { ASSERT_TRUE(S.SetField(E, "Model", "Asset", FFieldValue(std::string("Models/Trees/y.glb")), false)); },
	     true, "Props/Models/Oak.glb", "Props/Models/Trees/y.glb"},
	    {"a deleted entity", [](FEditorSession& S, FEntity E) { ASSERT_TRUE(S.DestroyEntity(E)); }, false,
	     "Props/Models/Oak.glb", ""},
	    {"a removed component", [](FEditorSession& S, FEntity E) { ASSERT_TRUE(S.RemoveComponent(E, "Model")); }, false,
	     "Props/Models/Oak.glb", "?"},
	    {"a brush added, which gave the model its own shape",
	     [](FEditorSession& S, FEntity E) { ASSERT_TRUE(S.AddComponent(E, "Brush")); }, false, "Props/Models/Oak.glb",
	     "brush:Box;Size=1,1,1"},
	};
	for (const FEarlierEdit& Case : Edits)
	{
		SCOPED_TRACE(Case.Name);
		FEditorSession Fresh;
		const TResult<FEntity> Made = Fresh.CreateWithComponents("Tree", {"Model"});
		ASSERT_TRUE(Made);
		// Set through Commands, which leaves no undo step, so the edit under test is the only one
		// that Undo can reach.
		ASSERT_TRUE(Fresh.Commands.SetField(Made.Value, "Model", "Asset", FFieldValue(std::string("Models/Oak.glb"))));
		Case.Edit(Fresh, Made.Value);
		if (Case.bUndoneBeforeTheMove)
		{
			ASSERT_TRUE(Fresh.Undo());
		}
		ASSERT_TRUE(RewriteSessionAssetReferences(Fresh, "Models", "Props/Models"));
		// Looks the tree up again on each call, since deleting and restoring it may leave no
		// entity at all. The session holds one entity at most, so the first is the tree.
		const auto TreeAsset = [&Fresh]
		{
			const std::vector<FEntity> Alive = Fresh.Commands.ListEntities();
			return Alive.empty() ? std::string() : GetText(Fresh, Alive.front(), "Model", "Asset");
		};
		// The edit is already undone here, so the state is checked as it stands and only the redo
		// remains to be run.
		if (Case.bUndoneBeforeTheMove)
		{
			EXPECT_EQ(TreeAsset(), Case.AfterUndo);
			ASSERT_TRUE(Fresh.Redo());
			EXPECT_EQ(TreeAsset(), Case.AfterRedo);
			continue;
		}
		ASSERT_TRUE(Fresh.Undo());
		EXPECT_EQ(TreeAsset(), Case.AfterUndo) << "the undo of the edit made before the move";
		ASSERT_TRUE(Fresh.Redo());
		EXPECT_EQ(TreeAsset(), Case.AfterRedo) << "the redo of the edit made before the move";
	}
}

TEST_F(SessionReferences, LeavesNamesAloneAndRenamesScriptModules)
{
	ASSERT_EQ(RewriteSessionAssetReferences(Session, "Models/Oak.glb", "Models/Pine.glb").Value, 1);
	EXPECT_EQ(GetText(Session, Tree, "Name", "Name"), "Models/Oak.glb");
	// The field stores the module name "Player", while the move is given as file paths.
	// Scripts/Player.lua must therefore match it, and Scripts/Hero.lua must be written back as
	// "Hero". The entity's own name is also "Player" and has to stay.
	ASSERT_EQ(RewriteSessionAssetReferences(Session, "Scripts/Player.lua", "Scripts/Hero.lua").Value, 1);
	EXPECT_EQ(GetText(Session, Player, "Script", "Script"), "Hero");
	EXPECT_EQ(GetText(Session, Player, "Name", "Name"), "Player");
}

TEST_F(SessionReferences, SavesACleanSceneAndLeavesADirtyOneDirty)
{
	FTempFolder Folder;
	Session.SetSavePath(Folder.Get() / "Main.kmap");
	// The scene is clean and has a save path, so the rewrite also writes the file, and the scene
	// stays clean.
	ASSERT_EQ(RewriteSessionAssetReferences(Session, "Models/Oak.glb", "Models/Pine.glb").Value, 1);
	EXPECT_FALSE(Session.IsDirty());
	EXPECT_NE(FTempFolder::Read(Folder.Get() / "Main.kmap").find("Models/Pine.glb"), std::string::npos);

	// With unsaved changes pending, the rewrite must stay in memory: saving would also write edits
	// the user has not chosen to save. The file therefore must not mention Fir.
	Session.MarkChanged();
	ASSERT_EQ(RewriteSessionAssetReferences(Session, "Models/Pine.glb", "Models/Fir.glb").Value, 1);
	EXPECT_TRUE(Session.IsDirty());
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Main.kmap").find("Models/Fir.glb"), std::string::npos);
}

TEST_F(SessionReferences, ChangesNothingWhenNothingMatchesOrWhilePlaying)
{
	const std::uint64_t Before = Session.ChangeCounter;
	EXPECT_EQ(RewriteSessionAssetReferences(Session, "Sounds", "Audio").Value, 0);
	EXPECT_EQ(RewriteSessionAssetReferences(Session, "", "Audio").Value, 0);
	EXPECT_EQ(Session.ChangeCounter, Before);
	EXPECT_FALSE(Session.History.CanUndo());
	Session.bPlaying = true;
	// Source and target are equal and match nothing, yet the error is still expected: playing is
	// refused before the paths matter.
	EXPECT_EQ(RewriteSessionAssetReferences(Session, "Same", "Same").Error,
	          "Stop the game before changing files that the scene uses.");
	Session.bPlaying = false;
}
} // namespace
