/*
 * Runs the content browser panel's move, rename, delete, create, import and drop calls without
 * drawing anything, on real files in temporary folders. A shared fixture sets up one model that
 * three Content files and one live entity refer to, so a test can change a path and then compare
 * what followed: file text, the entity's Asset, the selection, PathChanges and the Log. Log
 * messages are compared word for word, so a new wording in the panel has to be made here too.
 * Where the full Log is compared it is cleared first, because earlier steps may have written to
 * it.
 */
#include "KorvoEditorUi/Content/ContentBrowserPanel.h"

#include "Content/ContentPaths.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using FList = std::vector<std::string>;
using EAction = FContentBrowserPanel::EAction;

// Member order matters. Panel is built from Project's folder, so Project comes first, and Session
// comes before Panel so that it outlives the panel, which is given a pointer to it.
class ContentBrowserActions : public testing::Test
{
protected:
	void SetUp() override
	{
		// These three files name Models/Tree.glb under different keys, which is why the expected
		// messages below list Bark.kmat, Levels/Main.kmap and Menu.kui, in that sorted order. A
		// further file here that names the model would change those messages.
		Project.Write("Content/Models/Tree.glb", "glb");
		Project.Write("Content/Levels/Main.kmap", R"({"Asset": "Models/Tree.glb"})");
		Project.Write("Content/Bark.kmat", R"({"BaseColorTexture": "Models/Tree.glb"})");
		Project.Write("Content/Menu.kui", R"({"Image": "Models/Tree.glb"})");
		Project.Write("Project.vandproj", R"({"defaultScene": "Levels/Main.kmap"})");
		// The project file lies beside Content, not in it, yet holds a path relative to Content.
		// Listing it here is what lets the rename test expect its defaultScene to be rewritten.
		Panel.ExtraFiles = {Project.Get() / "Project.vandproj"};
		Panel.Session = &Session;
		Session.SetContentDirectory(Content());
		const TResult<FEntity> Made = Session.CreateWithComponents("Tree", {"Model"});
		ASSERT_TRUE(Made) << Made.Error;
		TreeEntity = Made.Value;
		// The entity is one more user of the model, held in memory only, so tests can tell an
		// update of the session from an update of the files.
		ASSERT_TRUE(
		    Session.Commands.SetField(TreeEntity, "Model", "Asset", FFieldValue(std::string("Models/Tree.glb"))));
	}

	std::filesystem::path Content() const { return Project.Get() / "Content"; }
	std::string Read(const std::string& Path) const { return FTempFolder::Read(Content() / Path); }
	// A failed read gives "?", which equals no path a test expects, so the comparison fails with a
	// readable value.
	std::string Asset() const
	{
		const TResult<FFieldValue> Value = Session.Commands.GetField(TreeEntity, "Model", "Asset");
		return Value ? std::get<std::string>(Value.Value) : "?";
	}
	FList LogLines() const
	{
		FList Lines;
		for (const FEditorLogLine& Line : Session.Log.Lines)
		{
			Lines.push_back(Line.Text);
		}
		return Lines;
	}

	FTempFolder Project;
	FEditorSession Session;
	FContentBrowserPanel Panel{Project.Get() / "Content"};
	FEntity TreeEntity;
};

TEST_F(ContentBrowserActions, AMoveRewritesEveryFileTheSessionAndTheSelection)
{
	// SetUp makes no Props folder, so the target of the move is made here.
	std::filesystem::create_directories(Content() / "Props");
	Session.Log.Clear();
	ASSERT_TRUE(Panel.RunMove("Models/Tree.glb", "Props"));
	EXPECT_EQ(Read("Levels/Main.kmap"), R"({"Asset": "Props/Tree.glb"})");
	EXPECT_EQ(Read("Bark.kmat"), R"({"BaseColorTexture": "Props/Tree.glb"})");
	EXPECT_EQ(Read("Menu.kui"), R"({"Image": "Props/Tree.glb"})");
	EXPECT_EQ(Asset(), "Props/Tree.glb");
	EXPECT_EQ(Panel.Selection.Paths, (FList{"Props/Tree.glb"}));
	// Comparing the whole list also proves that nothing else was logged. The way back names the
	// old parent folder: Models/Tree.glb is reversed by a move into Content/Models.
	EXPECT_EQ(LogLines(),
	          (FList{"Moved Content/Models/Tree.glb to Content/Props/Tree.glb; updated references in "
	                 "Bark.kmat, Levels/Main.kmap, Menu.kui. Undo does not move it back; to reverse it, move "
	                 "Content/Props/Tree.glb into Content/Models."}))
	    << "one line says what happened, and how to reverse it";
	// An assertion, not an expectation, because the next lines index element 0.
	ASSERT_EQ(Panel.PathChanges.size(), 1u);
	EXPECT_EQ(Panel.PathChanges[0].OldPath, "Models/Tree.glb");
	EXPECT_EQ(Panel.PathChanges[0].NewPath, "Props/Tree.glb");
}

TEST_F(ContentBrowserActions, ARenameFollowsTheOpenSceneAndTheFolderShown)
{
	// Only the save path is set and nothing is loaded: that is enough to make Main.kmap the scene
	// whose path must follow the later folder rename.
	Session.SetSavePath(Content() / "Levels/Main.kmap");
	Session.Log.Clear();
	ASSERT_TRUE(Panel.RunRename("Models/Tree.glb", "Oak.glb"));
	EXPECT_EQ(
	    LogLines().back(),
	    "Renamed Content/Models/Tree.glb to Oak.glb; updated references in Bark.kmat, Levels/Main.kmap, Menu.kui. Undo "
	    "does not rename it back; to reverse it, rename Content/Models/Oak.glb to Tree.glb.");
	EXPECT_EQ(Asset(), "Models/Oak.glb");
	EXPECT_EQ(Panel.Selection.Paths, (FList{"Models/Oak.glb"}));

	// The panel has to show Levels before it is renamed, otherwise GetCurrent would have nothing
	// to follow.
	ASSERT_TRUE(Panel.ContentModel.Navigate("Levels"));
	ASSERT_TRUE(Panel.RunRename("Levels", "Maps"));
	EXPECT_EQ(Panel.ContentModel.GetCurrent(), "Maps");
	// Renaming a folder changes the front of each path below it: Levels/Main.kmap becomes
	// Maps/Main.kmap, both in the session and in the project file outside Content.
	EXPECT_EQ(Session.SavePath, Content() / "Maps/Main.kmap");
	EXPECT_EQ(FTempFolder::Read(Project.Get() / "Project.vandproj"), R"({"defaultScene": "Maps/Main.kmap"})");

	// Renaming to the same name succeeds but does nothing, so the count of lines is taken before
	// and must not grow.
	const std::size_t Lines = Session.Log.Lines.size();
	EXPECT_TRUE(Panel.RunRename("Maps", "Maps"));
	EXPECT_EQ(Session.Log.Lines.size(), Lines) << "the same name is silent";
}

// The open scene Level1/Level1.kmap uses Level1/Crate.gltf; each row moves or renames its
// folder or its file. The scene follows its file: it is saved at its new place with the new
// paths when it had nothing unsaved, keeps its unsaved changes otherwise, and nothing claims a
// failure.
TEST_F(ContentBrowserActions, TheOpenSceneFollowsItsFileWithWhatItUses)
{
	struct FCase
	{
		const char* Name;
		bool bUnsaved;
		// Takes the panel as an argument because each row runs on a panel of its own, made inside
		// the loop.
		std::function<FStatus(FContentBrowserPanel&)> Run;
		const char* Scene; // where the scene is afterwards
		// The path the entity's Asset must hold afterwards. It stays Level1/Crate.gltf when only
		// the scene file is renamed.
		const char* Crate;
	};
	const FCase Cases[] = {
	    {"the folder renamed", false, [](FContentBrowserPanel& P) { return P.RunRename("Level1", "Forest"); },
	     "Forest/Level1.kmap", "Forest/Crate.gltf"},
	    {"the folder moved", false, [](FContentBrowserPanel& P) { return P.RunMove("Level1", "Levels"); },
	     "Levels/Level1/Level1.kmap", "Levels/Level1/Crate.gltf"},
	    {"the scene renamed", false,
	     [](FContentBrowserPanel& P) { return P.RunRename("Level1/Level1.kmap", "Start.kmap"); }, "Level1/Start.kmap",
	     "Level1/Crate.gltf"},
	    {"the folder renamed with unsaved changes", true,
	     [](FContentBrowserPanel& P) { return P.RunRename("Level1", "Forest"); }, "Forest/Level1.kmap",
	     "Forest/Crate.gltf"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FTempFolder Folder;
		FEditorSession Scene;
		FContentBrowserPanel Browser{Folder.Get() / "Content"};
		Browser.Session = &Scene;
		Folder.Write("Content/Level1/Crate.gltf", "{}");
		std::filesystem::create_directories(Folder.Get() / "Content/Levels");
		{
			// A second session writes the scene file and is gone before the first loads it. Scene
			// thus starts from a file on disk with no edits of its own, which the IsDirty check
			// below relies on.
			FEditorSession Writer;
			Writer.SetContentDirectory(Folder.Get() / "Content");
			const TResult<FEntity> Crate = Writer.CreateWithComponents("Crate", {"Model"});
			ASSERT_TRUE(Crate) << Crate.Error;
			ASSERT_TRUE(
			    Writer.SetField(Crate.Value, "Model", "Asset", FFieldValue(std::string("Level1/Crate.gltf")), false));
			Writer.SetSavePath(Folder.Get() / "Content/Level1/Level1.kmap");
			ASSERT_TRUE(Writer.Save());
		}
		Scene.SetContentDirectory(Folder.Get() / "Content");
		Scene.SetSavePath(Folder.Get() / "Content/Level1/Level1.kmap");
		ASSERT_TRUE(Scene.LoadScene(Scene.SavePath));
		// Renaming the entity to Box makes the session dirty and leaves a word that can be
		// searched for in the file afterwards.
		if (Case.bUnsaved)
		{
			ASSERT_TRUE(Scene.SetField(Scene.Commands.ListEntities().front(), "Name", "Name",
			                           FFieldValue(std::string("Box")), false));
		}
		Scene.Log.Clear();

		const FStatus Ran = Case.Run(Browser);
		ASSERT_TRUE(Ran) << Ran.Error;
		std::string Lines;
		for (const FEditorLogLine& Line : Scene.Log.Lines)
		{
			// Every line that is not Info gets the mark "problem: ", so one search over the joined
			// text finds a warning or error, and a failure prints the whole Log.
			Lines += (Line.Level == EEditorLogLevel::Info ? "" : "problem: ") + Line.Text + "\n";
		}
		EXPECT_EQ(Lines.find("problem: "), std::string::npos) << Lines;
		EXPECT_EQ(Lines.find("old path"), std::string::npos) << Lines;
		EXPECT_EQ(Scene.SavePath, Folder.Get() / "Content" / Case.Scene);
		// Clean rows must end clean and the unsaved row must stay dirty: following the file
		// neither adds an unsaved change nor drops one.
		EXPECT_EQ(Scene.IsDirty(), Case.bUnsaved);
		const TResult<FFieldValue> Asset =
		    Scene.Commands.GetField(Scene.Commands.ListEntities().front(), "Model", "Asset");
		ASSERT_TRUE(Asset) << Asset.Error;
		EXPECT_EQ(std::get<std::string>(Asset.Value), Case.Crate);
		const std::string Saved = FTempFolder::Read(Scene.SavePath);
		// The quotes make the whole value match. Without them Level1/Crate.gltf would also be
		// found inside Levels/Level1/Crate.gltf. In the unsaved row the file has the new path too,
		// although the edit to Box is not in it.
		EXPECT_NE(Saved.find(std::string("\"") + Case.Crate + "\""), std::string::npos) << Saved;
		EXPECT_EQ(Saved.find("\"Box\""), std::string::npos) << "unsaved changes stay unsaved";
		// A save to the old place would bring this file back, so its absence shows that the
		// session really writes to the new one.
		EXPECT_FALSE(std::filesystem::exists(Folder.Get() / "Content/Level1/Level1.kmap"));
	}
}

// A rename that changes, adds or drops a file's extension changes what the file is: it asks
// first, names the change, and renames only once the user agreed. Letter case alone and folders
// whose names hold a dot ask nothing.
TEST_F(ContentBrowserActions, ARenameThatChangesTheExtensionAsksFirst)
{
	Project.Write("Content/BigChecker.kmat", "{}");
	Project.Write("Content/Readme", "r");
	std::filesystem::create_directories(Content() / "Box.v1");
	struct FCase
	{
		std::string Path;
		std::string Name;
		std::string Question; // empty: renamed at once
	};
	// The rows share one panel and one folder and run in order. Each ends by renaming its file
	// back, which is why BigChecker.kmat and Tree.glb can appear more than once.
	const FCase Cases[] = {
	    {"BigChecker.kmat", "Checker4k",
	     "'Checker4k' has no extension where 'BigChecker.kmat' ends in .kmat: its kind changes from Material to "
	     "File, and the engine and the editor know a file by its extension, so what uses it may no longer load it."},
	    {"BigChecker.kmat", "Checker4k.png",
	     "'Checker4k.png' ends in .png where 'BigChecker.kmat' ends in .kmat: its kind changes from Material to "
	     "Image, and the engine and the editor know a file by its extension, so what uses it may no longer load it."},
	    {"Models/Tree.glb", "Tree.gltf",
	     "'Tree.gltf' ends in .gltf where 'Tree.glb' ends in .glb: it stays of the kind Model, and the engine and "
	     "the editor know a file by its extension, so what uses it may no longer load it."},
	    {"Models/Tree.glb", "Tree.glb.bak",
	     "'Tree.glb.bak' ends in .bak where 'Tree.glb' ends in .glb: its kind changes from Model to File, and the "
	     "engine and the editor know a file by its extension, so what uses it may no longer load it."},
	    {"Readme", "Readme.txt",
	     "'Readme.txt' ends in .txt where 'Readme' has no extension: it stays of the kind File, and the engine and "
	     "the editor know a file by its extension, so what uses it may no longer load it."},
	    {"BigChecker.kmat", "Checker4k.KMAT", ""},
	    {"Box.v1", "Box.v2", ""},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Path + " to " + Case.Name);
		// The new name replaces the last part only: Models/Tree.glb with Tree.gltf gives
		// Models/Tree.gltf.
		const std::string NewPath = ContentPaths::Join(ContentPaths::ParentOf(Case.Path), Case.Name);
		// Sets the state a rename popup would be in. A question turns it into ConfirmRename and a
		// plain rename leaves it alone, so it also clears what the row before left.
		Panel.Action = EAction::Rename;
		// Success is returned even when the panel only asks, so the result alone does not tell
		// whether the file was renamed.
		ASSERT_TRUE(Panel.RunRename(Case.Path, Case.Name));
		if (!Case.Question.empty())
		{
			EXPECT_EQ(Panel.Action, EAction::ConfirmRename);
			EXPECT_EQ(Panel.ExtensionChange, Case.Question);
			EXPECT_EQ(Panel.RenameTo, Case.Name);
			EXPECT_TRUE(std::filesystem::exists(Content() / Case.Path)) << "nothing renamed before the answer";
			// The third argument stands for the user's yes and lets the same call go through.
			ASSERT_TRUE(Panel.RunRename(Case.Path, Case.Name, true));
		}
		else
		{
			EXPECT_EQ(Panel.Action, EAction::Rename) << "no question";
		}
		EXPECT_TRUE(std::filesystem::exists(Content() / NewPath));
		// The way back changes the extension as well, so it needs the agreement too. Without it
		// the panel would only ask, and the next row would not find its file.
		ASSERT_TRUE(Panel.RunRename(NewPath, ContentPaths::NameOf(Case.Path), true)) << "and back";
	}
	// A move that asks keeps no word of an earlier rename's extension.
	ASSERT_TRUE(Panel.RunRename("BigChecker.kmat", "Checker4k"));
	// The link's target is the relative path Models/Tree.glb, which would lead nowhere once the
	// model has moved. RunMove therefore asks first, and the question left by the rename above
	// must not show up in this one.
	std::filesystem::create_symlink("Models/Tree.glb", Content() / "Tree.glb");
	ASSERT_TRUE(Panel.RunMove("Models/Tree.glb", "Levels"));
	EXPECT_EQ(Panel.Action, EAction::MoveLeavingFiles);
	EXPECT_EQ(Panel.ExtensionChange, "");
}

TEST(ContentBrowserRename, TheFieldStartsWithTheNameSelectedWithoutItsExtension)
{
	FTempFolder Content;
	Content.Write("BigChecker.kmat", "{}");
	Content.Write("Oak.glb.kanim", "{}");
	Content.Write("Readme", "r");
	Content.Write(".gitkeep", "");
	std::filesystem::create_directories(Content.Get() / "Box.v1");
	// Only the last extension is left out: Oak.glb.kanim selects the 7 characters of Oak.glb. A
	// leading dot starts no extension, so .gitkeep selects all 8, and Box.v1 selects all 6 because
	// it is a folder. The entries exist on disk so that a folder can be told from a file.
	const std::pair<const char*, std::size_t> Cases[] = {
	    {"BigChecker.kmat", 10}, {"Oak.glb.kanim", 7}, {"Readme", 6}, {".gitkeep", 8}, {"Box.v1", 6},
	};
	for (const auto& [Path, Length] : Cases)
	{
		EXPECT_EQ(GetRenameSelectionLength(Content.Get(), Path), Length) << Path;
	}
}

TEST_F(ContentBrowserActions, DeletesButNeverTheOpenScene)
{
	Session.SetSavePath(Content() / "Levels/Main.kmap");
	const std::string Refused = "This is, or holds, the scene that is open. Open or save another scene first.";
	EXPECT_EQ(Panel.RunDelete("Levels/Main.kmap").Error, Refused);
	// Deleting the folder would take the open scene with it, so the refusal covers parents as well
	// as the file.
	EXPECT_EQ(Panel.RunDelete("Levels").Error, Refused);
	EXPECT_TRUE(std::filesystem::exists(Content() / "Levels/Main.kmap"));

	// A scene made outside the editor may begin with two dots; it is still inside Content.
	Project.Write("Content/..Boss.kmap", R"({"format": "korvo-scene", "version": 1, "entities": []})");
	// A check that took every relative path beginning with two dots as outside Content would miss
	// this scene and let it be deleted.
	Session.SetSavePath(Content() / "..Boss.kmap");
	EXPECT_EQ(Panel.RunDelete("..Boss.kmap").Error, Refused);
	EXPECT_TRUE(std::filesystem::exists(Content() / "..Boss.kmap"));
	Session.SetSavePath(Content() / "Levels/Main.kmap");

	Project.Write("Content/Models/Leaf.png", "png");
	ASSERT_TRUE(Panel.ContentModel.Navigate("Models"));
	// The selection holds a folder together with a file inside it, to show that the file is not
	// deleted a second time.
	Panel.Selection.Paths = {"Models/Leaf.png", "Models", "Bark.kmat"};
	// Models is part of the selection, so the action takes in all three selected paths, not just
	// the one it was begun on.
	Panel.BeginAction(EAction::Delete, "Models");
	EXPECT_EQ(Panel.DeleteTargets, (FList{"Models/Leaf.png", "Models", "Bark.kmat"}));
	// Users are listed even when they are about to be deleted themselves, as Bark.kmat is here.
	EXPECT_EQ(Panel.UsedBy, (FList{"Bark.kmat", "Levels/Main.kmap", "Menu.kui"}));
	Session.Log.Clear();
	// Three targets give two deletions, because Leaf.png goes with Models. The Log and PathChanges
	// both count two, and the refused deletes above added nothing to PathChanges.
	ASSERT_TRUE(Panel.RunDeleteTargets());
	EXPECT_EQ(LogLines(), (FList{"Deleted Content/Models", "Deleted Content/Bark.kmat"}));
	EXPECT_EQ(Panel.ContentModel.GetCurrent(), "") << "the folder shown was deleted";
	EXPECT_TRUE(Panel.Selection.Paths.empty());
	EXPECT_EQ(Panel.PathChanges.size(), 2u);
}

// A folder link that leads outside Content is deleted from the browser as a link, and the Log
// says that what it leads to stayed.
TEST_F(ContentBrowserActions, DeletesALinkThatLeadsOutsideAsALink)
{
	const FTempFolder Outside;
	Outside.Write("Models/Rock.glb", "rock");
	std::filesystem::create_directory_symlink(Outside.Get() / "Models", Content() / "Shared");
	Session.Log.Clear();
	ASSERT_TRUE(Panel.RunDelete("Shared"));
	EXPECT_EQ(LogLines(), (FList{"Deleted the link Content/Shared, not what it leads to"}));
	// Looks at the link itself. A plain exists follows links and would also answer false for one
	// that was left behind with its target gone.
	EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Content() / "Shared")));
	// A recursive delete that went through the link would have removed this file.
	EXPECT_EQ(FTempFolder::Read(Outside.Get() / "Models/Rock.glb"), "rock");
}

TEST_F(ContentBrowserActions, StartsCreateActionsWithFreeNames)
{
	// The default names for a scene and a folder are taken, so the panel has to count on to 2. The
	// scene is taken by New Scene.kmap, while the offered text leaves the extension out.
	Project.Write("Content/New Scene.kmap", "");
	std::filesystem::create_directories(Content() / "New Folder");
	Panel.BeginAction(EAction::NewScene, "");
	EXPECT_STREQ(Panel.ActionText, "New Scene 2");
	Panel.BeginAction(EAction::NewFolder, "");
	EXPECT_STREQ(Panel.ActionText, "New Folder 2");
	Panel.BeginAction(EAction::NewScript, "");
	EXPECT_STREQ(Panel.ActionText, "NewScript");
	// A rename offers the present name with its extension, not a free one.
	Panel.BeginAction(EAction::Rename, "Models/Tree.glb");
	EXPECT_STREQ(Panel.ActionText, "Tree.glb");
	EXPECT_TRUE(Panel.bOpenActionPopup);

	EXPECT_EQ(Panel.RunCreate(EAction::NewFolder, "").Error, "The name must be 1 to 128 characters.");
	ASSERT_TRUE(Panel.RunCreate(EAction::NewScript, "Hero"));
	EXPECT_EQ(Panel.ScriptToOpen, "Hero.lua");
	ASSERT_TRUE(Panel.RunCreate(EAction::NewScene, "Level"));
	// Making a script asks for it to be opened through ScriptToOpen; neither a script nor a scene
	// may ask for the material editor.
	EXPECT_EQ(Panel.MaterialToOpen, "");
	EXPECT_EQ(Panel.Selection.Paths, (FList{"Level.kmap"}));
	// Rename is not an action that makes something, so RunCreate refuses it, whatever the name.
	EXPECT_EQ(Panel.RunCreate(EAction::Rename, "x").Error, "Nothing to make.");
}

TEST_F(ContentBrowserActions, ImportsAndReportsWhatItDid)
{
	FTempFolder Outside;
	Session.Log.Clear();
	ASSERT_TRUE(
	    Panel.RunImport({Outside.Write("a.png", "a"), Outside.Write("b.png", "b"), Outside.Write("c.wav", "c")}));
	// Until FinishImport is called the first import counts as running, and a second one is
	// refused.
	EXPECT_EQ(Panel.RunImport({Outside.Get() / "a.png"}).Error, "An import is already running.");
	Panel.FinishImport(true);
	EXPECT_EQ(LogLines(), (FList{"Imported 3 items into Content/"}));
	// Three files came in, but only the first of them is selected.
	EXPECT_EQ(Panel.Selection.Paths, (FList{"a.png"}));
	EXPECT_EQ(Panel.ImportJob->GetProgress().FilesDone.load(), 3u);
	EXPECT_EQ(Panel.ImportJob->GetProgress().FilesTotal.load(), 3u);
	// Imports go into the folder shown, so the same file can be imported again here without
	// meeting its first copy.
	ASSERT_TRUE(Panel.ContentModel.Navigate("Models"));
	ASSERT_TRUE(Panel.RunImport({Outside.Get() / "a.png"}));
	Panel.FinishImport(true);
	EXPECT_EQ(LogLines().back(), "Imported 1 item into Content/Models");
	// This file was never written, yet the message is not that it is missing: a name beginning
	// with a dot is passed over before anyone looks for it.
	ASSERT_TRUE(Panel.RunImport({Outside.Get() / ".hidden"}));
	Panel.FinishImport(true);
	EXPECT_EQ(LogLines().back(), "There was nothing to import.");
	// The start succeeds even for a missing file. The problem appears only when the import is
	// finished, as a warning in the Log.
	ASSERT_TRUE(Panel.RunImport({Outside.Get() / "gone.png"}));
	Panel.FinishImport(true);
	EXPECT_EQ(LogLines().back(), "'" + (Outside.Get() / "gone.png").string() + "' does not exist.");
	EXPECT_EQ(Session.Log.Lines.back().Level, EEditorLogLevel::Warning);
}

TEST_F(ContentBrowserActions, RefusesEveryChangeWhileTheGameRuns)
{
	FTempFolder Outside;
	Session.bPlaying = true;
	Session.Log.Clear();
	Panel.BeginAction(EAction::NewScene, "");
	EXPECT_EQ(Panel.Action, EAction::None);
	Panel.MoveDroppedPaths({"Models/Tree.glb"}, "Levels");
	Panel.ImportDropped(Session, {Outside.Write("a.png", "a")});
	// One line for each of the three attempts, so no refusal is silent and none is reported twice.
	EXPECT_EQ(LogLines(), (FList(3, "Stop the game before changing files in Content.")));
	EXPECT_TRUE(std::filesystem::exists(Content() / "Models/Tree.glb"));
	EXPECT_FALSE(std::filesystem::exists(Content() / "a.png"));
	Session.bPlaying = false;
}

TEST_F(ContentBrowserActions, DropsMoveOnlyWhatIsNotThereAlready)
{
	std::filesystem::create_directories(Content() / "Models/Sub");
	Session.Log.Clear();
	// Tree.glb is in Models already and Models is dropped on itself. Both are passed over without
	// a word, as a drop that changes nothing is no mistake.
	Panel.MoveDroppedPaths({"Models/Tree.glb", "Models"}, "Models");
	EXPECT_TRUE(Session.Log.Lines.empty());
	// Models/Sub lies below Models, so this drop is refused with a message, unlike the one above.
	Panel.MoveDroppedPaths({"Models"}, "Models/Sub");
	EXPECT_EQ(LogLines(), (FList{"A folder cannot be moved into itself."}));
	Session.Log.Clear();
	// The model travels inside its folder and is not moved by itself, so it ends at
	// Levels/Models/Tree.glb and not at Levels/Tree.glb, and only the folder is selected.
	Panel.MoveDroppedPaths({"Models", "Models/Tree.glb"}, "Levels");
	EXPECT_EQ(LogLines().back(), "Moved Content/Models to Content/Levels/Models; updated references in Bark.kmat, "
	                             "Levels/Main.kmap, Menu.kui. Undo does not move it back; to reverse it, move "
	                             "Content/Levels/Models into Content.");
	EXPECT_TRUE(std::filesystem::exists(Content() / "Levels/Models/Tree.glb"));
	EXPECT_EQ(Panel.Selection.Paths, (FList{"Levels/Models"}));
}
} // namespace

// Two items dropped on a folder move one after the other; an edit made before, which took the
// Tree from one to the other, then undoes and redoes between the places both have now.
TEST_F(ContentBrowserActions, AnEditBeforeADropOfTwoItemsUndoesToWhereBothAreNow)
{
	Project.Write("Content/Rocks/Stone.glb", "glb");
	std::filesystem::create_directories(Content() / "Props");
	// This edit goes from Models/Tree.glb to Rocks/Stone.glb, so its undo step holds one path from
	// each of the two folders that move next.
	ASSERT_TRUE(Session.SetField(TreeEntity, "Model", "Asset", FFieldValue(std::string("Rocks/Stone.glb")), false));
	Panel.MoveDroppedPaths({"Models", "Rocks"}, "Props");
	ASSERT_TRUE(std::filesystem::exists(Content() / "Props/Rocks/Stone.glb"));
	EXPECT_EQ(Asset(), "Props/Rocks/Stone.glb");
	ASSERT_TRUE(Session.Undo());
	// Undo gives the model's present place, not the Models/Tree.glb the edit replaced, so the
	// paths kept in the undo history were rewritten by the drop too.
	EXPECT_EQ(Asset(), "Props/Models/Tree.glb");
	ASSERT_TRUE(Session.Redo());
	EXPECT_EQ(Asset(), "Props/Rocks/Stone.glb");
	EXPECT_EQ(Session.Undo().Error, "") << "the edit alone is a step";
	// This also relies on SetUp: making the entity and setting its Asset there must leave no undo
	// step, or there would be one to take back here.
	EXPECT_EQ(Session.Undo().Error, "Nothing to undo") << "neither move is";
}
