/*
 * Runs moves, renames, deletes and an import through the content browser panel on real folders,
 * and checks files, links, log lines and the open scene afterwards. FProject supplies each case
 * with a project in temporary folders, a session and a panel tied to it. The table test covers
 * references and links: the panel either acts at once, or stores a question that the case answers
 * by repeating the call with true. The last test holds an import halfway with two promises and
 * checks what must stay in place until it ends.
 */
#include "KorvoEditorUi/Content/ContentRelocation.h"

#include "Content/FileSnapshotDifferences.h"
#include "KorvoAudio/AudioSource.h"
#include "KorvoEditorUi/Content/ContentBrowserPanel.h"
#include "KorvoEditorUi/Content/ContentImport.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>

namespace
{
using FList = std::vector<std::string>;
using EAction = FContentBrowserPanel::EAction;

// A scene file as the editor writes it, one entity per element: its components as JSON members.
std::string SceneText(const FList& Entities)
{
	// The whitespace is part of the contract: rewritten files are compared with this text byte for
	// byte, so a rewrite that reformatted a scene would fail.
	std::string Text = "{\n\t\"format\": \"korvo-scene\",\n\t\"version\": 1,\n\t\"entities\": [";
	for (std::size_t Index = 0; Index < Entities.size(); ++Index)
	{
		// The comma goes before each element except the first, so no comma trails at the end; an
		// empty list leaves an empty array.
		Text += (Index == 0 ? "\n\t\t{\"components\": {" : ",\n\t\t{\"components\": {") + Entities[Index] + "}}";
	}
	return Text + "\n\t]\n}\n";
}

// Every file below a folder with its bytes, links as what they say.
FFileSnapshot Snapshot(const std::filesystem::path& Folder)
{
	// Keys are relative to the folder, so snapshots taken before and after an operation can be
	// compared entry by entry.
	FFileSnapshot Files;
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
	{
		const std::string Relative = Entry.path().lexically_relative(Folder).generic_string();
		// The link test has to come first, because is_regular_file looks through a link at its
		// target. The iterator does not enter linked folders by default, so a link to its own
		// folder does not make this run for ever.
		Files[Relative] = Entry.is_symlink()        ? "-> " + std::filesystem::read_symlink(Entry.path()).string()
		                  : Entry.is_regular_file() ? FTempFolder::Read(Entry.path())
		                                            : std::string("<folder>");
	}
	return Files;
}

// One project with the editor's open scene and content browser, as the editor holds them.
struct FProject
{
	FTempFolder Folder;
	// A second temporary folder, for import sources and for link targets that lie outside Content.
	FTempFolder Outside;
	FEditorSession Session;
	// Built from Folder, which therefore has to be declared above it. Being last, the panel is
	// also destroyed first, while the session it points to still exists.
	FContentBrowserPanel Panel{Folder.Get() / "Content"};

	FProject()
	{
		// The component types are registered before a scene is loaded, so that fields such as
		// Collider's Shape and AudioSource's Asset are known to the session.
		RegisterScriptComponents(Session.TypeRegistry);
		RegisterPhysicsComponents(Session.TypeRegistry);
		RegisterAudioComponents(Session.TypeRegistry);
		std::filesystem::create_directories(Content());
		Session.SetContentDirectory(Content());
		Panel.Session = &Session;
		// The paths are handed over although neither file exists yet; the cases that need them
		// write them later.
		Panel.ExtraFiles = {Folder.Get() / "Project.vandproj", Folder.Get() / "Game.json"};
	}

	std::filesystem::path Content() const { return Folder.Get() / "Content"; }
	void Write(const std::string& Path, std::string_view Text) const { Folder.Write("Content/" + Path, Text); }
	std::string Read(const std::string& Path) const { return FTempFolder::Read(Content() / Path); }
	bool IsLink(const std::string& Path) const { return std::filesystem::is_symlink(Content() / Path); }
	bool Exists(const std::string& Path) const
	{
		// symlink_status does not follow the link, so a link whose target is gone still counts as
		// existing.
		return std::filesystem::exists(std::filesystem::symlink_status(Content() / Path));
	}
	// Text is stored in the link as given and need not lead anywhere yet. A relative one is
	// resolved from the link's own folder: "Walker.gltf" in Models/Alias.gltf means
	// Models/Walker.gltf.
	void Link(const std::string& Path, const std::filesystem::path& Text) const
	{
		std::filesystem::create_directories((Content() / Path).parent_path());
		std::filesystem::create_symlink(Text, Content() / Path);
	}
	void Open(const std::string& Scene)
	{
		Session.SetSavePath(Content() / Scene);
		// A failed ASSERT leaves this helper and not the case that called it, so the case goes on
		// and its later checks fail as well.
		ASSERT_TRUE(Session.LoadScene(Content() / Scene));
		// Drops whatever loading logged, so that LogLines afterwards shows just what the operation
		// under test wrote.
		Session.Log.Clear();
	}
	// The text field of the open scene's entity with that name; "?" when there is none.
	std::string Field(const std::string& Entity, const char* Component, const char* Name) const
	{
		// Entities are found by the text of their Name component, and the first match decides. A
		// field that cannot be read gives "?" too, so that answer does not tell a missing entity
		// from a missing field.
		for (const FEntity Each : Session.Commands.ListEntities())
		{
			const TResult<FFieldValue> Named = Session.Commands.GetField(Each, "Name", "Name");
			if (Named && std::get<std::string>(Named.Value) == Entity)
			{
				const TResult<FFieldValue> Value = Session.Commands.GetField(Each, Component, Name);
				return Value ? std::get<std::string>(Value.Value) : "?";
			}
		}
		return "?";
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
};

void CopySampleContent(const FProject& Project)
{
	std::filesystem::copy(std::filesystem::path(KORVO_SOURCE_DIR) / "Content", Project.Content(),
	                      std::filesystem::copy_options::recursive);
}

// A scene that holds "Box" as names and shapes, and a path below the folder Box in every field
// that holds a content path.
std::string BoxScene(const std::string& Folder)
{
	// Called with the old folder it gives the input, with the new folder the expected output.
	// BoxScene("Crates") has "Crates/Crate.gltf" as the model but still "Box" as name and shape,
	// so a single comparison proves both that every path changed and that nothing else did.
	return SceneText({
	    R"("Name": {"Name": "Box"}, "Collider": {"Shape": "Box"}, "Model": {"Asset": ")" + Folder +
	        R"(/Crate.gltf", "Material": ")" + Folder + R"(/Crate.kmat"})",
	    R"("Name": {"Name": "Wall"}, "Brush": {"Shape": "Box"})",
	    R"("Name": {"Name": "Sky"}, "Environment": {"Asset": ")" + Folder + R"(/Sky.hdr"})",
	    R"("Name": {"Name": "Hum"}, "AudioSource": {"Asset": ")" + Folder + R"(/Hum.wav"})",
	    R"("Name": {"Name": "Ground"}, "Terrain": {"LayerTexture0": ")" + Folder + R"(/0.png", "LayerTexture1": ")" +
	        Folder + R"(/1.png", "LayerTexture2": ")" + Folder + R"(/2.png", "LayerTexture3": ")" + Folder +
	        R"(/3.png"})",
	    R"("Name": {"Name": "Grass"}, "Foliage": {"Mesh": ")" + Folder + R"(/Crate.gltf"})",
	    R"("Name": {"Name": "Light"}, "NimbraVolume": {"Bake": ")" + Folder + R"(/Light.nimbra"})",
	    R"("Name": {"Name": "Probe"}, "ReflectionProbe": {"Bake": ")" + Folder + R"(/Probe.cube"})",
	});
}

// Each row sets a project up, runs a move or rename the way the browser does, and checks that
// exactly the references to what moved changed: a value that only looks like one stays.
TEST(ContentRelocation, OnlyReferencesToWhatMovesChange)
{
	struct FCase
	{
		const char* Name;
		// A failed ASSERT inside Run ends that row alone, as it returns from the lambda; the loop
		// goes on with the next one.
		std::function<void(FProject&)> Run;
	};
	const FCase Cases[] = {
	    {"a new folder named like a shape leaves the sample scenes alone",
	     [](FProject& Project)
	     {
		     CopySampleContent(Project);
		     std::filesystem::create_directories(Project.Content() / "Box");
		     Project.Open("Scenes/Physics.kmap");
		     // Taken after the scene is open, so the comparison covers the rename and nothing
		     // before it.
		     const auto Before = Snapshot(Project.Content());
		     ASSERT_TRUE(Project.Panel.RunRename("Box", "Crates"));
		     auto After = Snapshot(Project.Content());
		     // The renamed folder is taken out of the snapshot and Box put back, which undoes the
		     // expected change by hand. Any difference left is a file that should not have been
		     // touched.
		     EXPECT_EQ(After.erase("Crates"), 1u);
		     After["Box"] = "<folder>";
		     EXPECT_EQ(ListDifferences(Before, After), FList{}) << "no file changed";
		     EXPECT_EQ(Project.LogLines(), FList{"Renamed Content/Box to Crates. Undo does not rename it back; to "
		                                         "reverse it, rename Content/Crates to Box."});
		     EXPECT_FALSE(Project.Session.History.CanUndo()) << "nothing in the open scene changed";
		     EXPECT_EQ(Project.Field("Box 0", "Collider", "Shape"), "Box");
	     }},
	    {"a folder's paths follow it in every kind of file, its bare name nowhere but in path lists",
	     [](FProject& Project)
	     {
		     Project.Write("Box/Crate.gltf", "{}");
		     Project.Write("Scenes/Level.kmap", BoxScene("Box"));
		     // The same word twice in one script: "Box" alone may be any string and stays,
		     // 'Box/Crate.gltf' is a path and follows.
		     Project.Write("Scripts/Crates.lua", R"(local Shape = "Box" local Model = 'Box/Crate.gltf')");
		     Project.Write("Wood.kmat", R"({"Type": "Material", "Name": "Box", "BaseColorTexture": "Box/0.png"})");
		     Project.Write("Hud.kui", R"({"Name": "Box", "Root": {"Name": "Box", "Image": "Box/1.png"}})");
		     Project.Write("Box/Crate.gltf.kanim", R"({"Clips": [{"Name": "Box"}], "Model": "Box/Crate.gltf"})");
		     Project.Folder.Write("Game.json", R"({"format": "korvo-game", "name": "Box", "include": ["Box"]})");
		     // In an include list the bare "Box" does mean the folder, so here it changes, while
		     // the "name" beside it stays.
		     Project.Folder.Write("Project.vandproj", R"({"name": "Box", "include": ["Box", "Box/0.png"]})");
		     // The open scene exists twice, as a file and as loaded entities, and both have to
		     // follow the rename. The checks through Field look at the loaded one.
		     Project.Write("Scenes/Open.kmap", BoxScene("Box"));
		     Project.Open("Scenes/Open.kmap");
		     ASSERT_TRUE(Project.Panel.RunRename("Box", "Crates"));
		     EXPECT_EQ(Project.Read("Scenes/Level.kmap"), BoxScene("Crates")) << "every other byte as it was";
		     EXPECT_EQ(Project.Read("Scripts/Crates.lua"), R"(local Shape = "Box" local Model = 'Crates/Crate.gltf')");
		     EXPECT_EQ(Project.Read("Wood.kmat"),
		               R"({"Type": "Material", "Name": "Box", "BaseColorTexture": "Crates/0.png"})");
		     EXPECT_EQ(Project.Read("Hud.kui"), R"({"Name": "Box", "Root": {"Name": "Box", "Image": "Crates/1.png"}})");
		     // Read from Crates, because the sidecar lies in the renamed folder and moves along
		     // with its model, its text unchanged.
		     EXPECT_EQ(Project.Read("Crates/Crate.gltf.kanim"),
		               R"({"Clips": [{"Name": "Box"}], "Model": "Box/Crate.gltf"})")
		         << "a sidecar names no content";
		     EXPECT_EQ(FTempFolder::Read(Project.Folder.Get() / "Game.json"),
		               R"({"format": "korvo-game", "name": "Box", "include": ["Crates"]})");
		     EXPECT_EQ(FTempFolder::Read(Project.Folder.Get() / "Project.vandproj"),
		               R"({"name": "Box", "include": ["Crates", "Crates/0.png"]})");
		     EXPECT_EQ(Project.Field("Box", "Model", "Asset"), "Crates/Crate.gltf");
		     EXPECT_EQ(Project.Field("Box", "Collider", "Shape"), "Box");
		     EXPECT_EQ(Project.Field("Wall", "Brush", "Shape"), "Box");
		     EXPECT_EQ(Project.Field("Grass", "Foliage", "Mesh"), "Crates/Crate.gltf");
		     EXPECT_FALSE(Project.Session.IsDirty()) << "the clean open scene is saved again";
	     }},
	    {"the Log names each rewritten file where it stands afterwards, inside what moved too",
	     [](FProject& Project)
	     {
		     Project.Write("Box/Crate.gltf", "{}");
		     Project.Write("Box/Red.kmat", R"({"Type": "Material", "BaseColorTexture": "Box/Red.png"})");
		     // This scene and Red.kmat lie inside the folder that is renamed, so they are
		     // rewritten and change their own place too. The log must give the new place,
		     // Crates/Start.kmap, since the old one leads nowhere.
		     Project.Write("Box/Start.kmap", BoxScene("Box"));
		     Project.Write("Scenes/Level.kmap", BoxScene("Box"));
		     std::filesystem::create_directories(Project.Content() / "Props");
		     ASSERT_TRUE(Project.Panel.RunRename("Box", "Crates"));
		     // A rename takes a new name, a move takes the folder to move into: Crates ends up as
		     // Props/Crates. The log is not cleared in between, so both lines are expected.
		     ASSERT_TRUE(Project.Panel.RunMove("Crates", "Props"));
		     EXPECT_EQ(Project.LogLines(),
		               (FList{"Renamed Content/Box to Crates; updated references in Crates/Red.kmat, "
		                      "Crates/Start.kmap, Scenes/Level.kmap. Undo does not rename it back; to reverse "
		                      "it, rename Content/Crates to Box.",
		                      "Moved Content/Crates to Content/Props/Crates; updated references in "
		                      "Props/Crates/Red.kmat, Props/Crates/Start.kmap, Scenes/Level.kmap. Undo does not "
		                      "move it back; to reverse it, move Content/Props/Crates into Content."}));
	     }},
	    {"a file without an extension is named whole only where a content path stands",
	     [](FProject& Project)
	     {
		     // Without an extension "Box" looks like an ordinary word. The scene's Asset field
		     // settles that it is a path; the script offers no such hint, so its "Box" stays.
		     Project.Write("Box", "data");
		     Project.Write("Scenes/Level.kmap", SceneText({R"("Name": {"Name": "Box"}, "Model": {"Asset": "Box"})"}));
		     Project.Write("Scripts/Crates.lua", R"(return "Box")");
		     ASSERT_TRUE(Project.Panel.RunRename("Box", "Crates"));
		     EXPECT_EQ(Project.Read("Scenes/Level.kmap"),
		               SceneText({R"("Name": {"Name": "Box"}, "Model": {"Asset": "Crates"})"}));
		     EXPECT_EQ(Project.Read("Scripts/Crates.lua"), R"(return "Box")");
	     }},
	    {"a file moved through a link is followed by every path that reaches it",
	     [](FProject& Project)
	     {
		     Project.Write("Models/Walker.gltf", "{}");
		     // The model now has two content paths, LinkDir/Walker.gltf and Models/Walker.gltf,
		     // and the scenes below use both.
		     Project.Link("LinkDir", "Models");
		     std::filesystem::create_directories(Project.Content() / "UI");
		     Project.Write("Scenes/A.kmap",
		                   SceneText({R"("Name": {"Name": "W"}, "Model": {"Asset": "LinkDir/Walker.gltf"})"}));
		     Project.Write("Scenes/B.kmap",
		                   SceneText({R"("Name": {"Name": "W"}, "Model": {"Asset": "Models/Walker.gltf"})"}));
		     Project.Write("Scripts/Walk.lua", R"(local Model = 'LinkDir/Walker.gltf')");
		     Project.Write("Scenes/Open.kmap",
		                   SceneText({R"("Name": {"Name": "W"}, "Model": {"Asset": "LinkDir/Walker.gltf"})"}));
		     Project.Open("Scenes/Open.kmap");
		     const FReferenceScope Scope = Project.Panel.MakeScope();
		     // In name order, as the search returns them.
		     const FList Users = {"Scenes/A.kmap", "Scenes/B.kmap", "Scenes/Open.kmap", "Scripts/Walk.lua"};
		     EXPECT_EQ(FindContentReferences(Scope, "LinkDir/Walker.gltf"), Users);
		     EXPECT_EQ(FindContentReferences(Scope, "Models/Walker.gltf"), Users) << "either path, the same users";
		     // Moved by its path through the link, yet the scene that spells it Models/Walker.gltf
		     // has to follow as well, because the file is gone from there too. Both spellings
		     // become UI/Walker.gltf.
		     ASSERT_TRUE(Project.Panel.RunMove("LinkDir/Walker.gltf", "UI"));
		     EXPECT_EQ(Project.Panel.Action, EAction::None) << "nothing breaks, so nothing is asked";
		     const std::string Moved = SceneText({R"("Name": {"Name": "W"}, "Model": {"Asset": "UI/Walker.gltf"})"});
		     EXPECT_EQ(Project.Read("Scenes/A.kmap"), Moved);
		     EXPECT_EQ(Project.Read("Scenes/B.kmap"), Moved);
		     EXPECT_EQ(Project.Read("Scripts/Walk.lua"), R"(local Model = 'UI/Walker.gltf')");
		     EXPECT_EQ(Project.Field("W", "Model", "Asset"), "UI/Walker.gltf");
		     EXPECT_TRUE(Project.IsLink("LinkDir"));
	     }},
	    {"renaming what a link leads to asks first and names the link",
	     [](FProject& Project)
	     {
		     Project.Write("Models/Walker.gltf", "{}");
		     Project.Write("Models/Trees/Oak.glb", "oak");
		     Project.Link("LinkDir", "Models");
		     // Leads to a folder inside the one being renamed, so it breaks just as LinkDir does.
		     Project.Link("Trees", "Models/Trees");
		     Project.Write("Scenes/A.kmap", SceneText({R"("Model": {"Asset": "LinkDir/Walker.gltf"})"}));
		     Project.Write("Scenes/B.kmap", SceneText({R"("Model": {"Asset": "Trees/Oak.glb"})"}));
		     // The operation itself refuses with an error. The panel below reports success for the
		     // same request and turns it into a question, keeping the path and the new name.
		     EXPECT_EQ(RenameContentAndReferences(Project.Panel.MakeScope(), "Models", "Props").Error,
		               "Renaming 'Models' would break these links inside Content: 'LinkDir', 'Trees'.");
		     ASSERT_TRUE(Project.Panel.RunRename("Models", "Props"));
		     EXPECT_EQ(Project.Panel.Action, EAction::ConfirmRename);
		     EXPECT_EQ(Project.Panel.LinksBroken, (FList{"LinkDir", "Trees"}));
		     EXPECT_TRUE(Project.Exists("Models/Walker.gltf")) << "nothing changes before the answer";
		     // The last argument is the user's yes. The request is repeated from what the panel
		     // stored, as its popup would do.
		     ASSERT_TRUE(Project.Panel.RunRename(Project.Panel.ActionPath, Project.Panel.RenameTo, true));
		     EXPECT_TRUE(Project.Exists("Props/Walker.gltf"));
		     // LinkDir no longer leads anywhere after the rename, so the reference is rewritten to
		     // the real place instead of keeping the link in its path.
		     EXPECT_EQ(Project.Read("Scenes/A.kmap"), SceneText({R"("Model": {"Asset": "Props/Walker.gltf"})"}))
		         << "the path through the link follows too";
		     EXPECT_EQ(Project.Read("Scenes/B.kmap"), SceneText({R"("Model": {"Asset": "Props/Trees/Oak.glb"})"}))
		         << "and the path through a link into the renamed folder";
	     }},
	    {"moving a model that is a relative link names the link beside the shared files",
	     [](FProject& Project)
	     {
		     Project.Write("Models/Walker.gltf", R"({"buffers": [{"uri": "Walker.bin"}]})");
		     Project.Write("Models/Walker.bin", "bin");
		     // In UI the same link text would mean UI/Walker.gltf, which does not exist, so the
		     // moved link would break. Walker.bin is looked up beside the model as well and would
		     // stay behind; the panel has to name both.
		     Project.Link("Models/Alias.gltf", "Walker.gltf");
		     std::filesystem::create_directories(Project.Content() / "UI");
		     ASSERT_TRUE(Project.Panel.RunMove("Models/Alias.gltf", "UI"));
		     EXPECT_EQ(Project.Panel.Action, EAction::MoveLeavingFiles);
		     EXPECT_EQ(Project.Panel.FilesLeftBehind, FList{"Models/Walker.bin"});
		     EXPECT_EQ(Project.Panel.LinksBroken, FList{"Models/Alias.gltf"});
		     // The question is still open, so the link has not moved.
		     EXPECT_TRUE(Project.IsLink("Models/Alias.gltf"));
	     }},
	    {"a link that would lead round in a circle after the move is named, not followed for ever",
	     [](FProject& Project)
	     {
		     Project.Write("Old/x", "x");
		     Project.Link("Old/S", "x");
		     // Before the move New/x leads to New/S, which does not exist. Once S is in New, S
		     // leads to x and x back to S, so resolving either would never end without a guard.
		     Project.Link("New/x", "S");
		     EXPECT_EQ(MoveContent(Project.Content(), "Old/S", "New").Error,
		               "Moving 'Old/S' would break these links inside Content: 'Old/S'.");
	     }},
	    {"links that keep reaching what they reach are not asked about",
	     [](FProject& Project)
	     {
		     Project.Write("Models/Walker.gltf", "{}");
		     // Each link here survives the move for another reason: Alias.gltf travels together
		     // with its target, Far.png holds an absolute path, and Loop means whatever folder it
		     // lies in.
		     Project.Link("Models/Alias.gltf", "Walker.gltf");
		     const std::filesystem::path Far = Project.Outside.Write("Far.png", "far");
		     Project.Link("Models/Far.png", Far);
		     Project.Link("Models/Loop", ".");
		     Project.Write("Scenes/A.kmap", SceneText({R"("Model": {"Asset": "Models/Loop/Alias.gltf"})"}));
		     std::filesystem::create_directories(Project.Content() / "Props");
		     ASSERT_TRUE(Project.Panel.RunMove("Models", "Props"));
		     EXPECT_EQ(Project.Panel.Action, EAction::None);
		     EXPECT_EQ(Project.Read("Props/Models/Alias.gltf"), "{}");
		     EXPECT_EQ(Project.Read("Props/Models/Far.png"), "far");
		     // The detour through Loop still works in the new place, so just the start of the path
		     // changes.
		     EXPECT_EQ(Project.Read("Scenes/A.kmap"),
		               SceneText({R"("Model": {"Asset": "Props/Models/Loop/Alias.gltf"})"}));
	     }},
	    {"a scene that is a link to a file outside Content is named before anything moves",
	     [](FProject& Project)
	     {
		     Project.Write("Models/Walker.gltf", "{}");
		     const std::string Text = SceneText({R"("Model": {"Asset": "Models/Walker.gltf"})"});
		     const std::filesystem::path Far = Project.Outside.Write("Far.kmap", Text);
		     // The scene's real file lies outside Content and is not written through the link, so
		     // its reference cannot follow the move.
		     Project.Link("Scenes/Far.kmap", Far);
		     std::filesystem::create_directories(Project.Content() / "UI");
		     // As with broken links, the operation returns an error where the panel asks.
		     EXPECT_EQ(MoveContentAndReferences(Project.Panel.MakeScope(), "Models/Walker.gltf", "UI").Error,
		               "Moving 'Models/Walker.gltf' would leave the old path in these files, which are links the "
		               "editor never writes through: 'Scenes/Far.kmap'.");
		     ASSERT_TRUE(Project.Panel.RunMove("Models/Walker.gltf", "UI"));
		     EXPECT_EQ(Project.Panel.ReferencesKept, FList{"Scenes/Far.kmap"});
		     EXPECT_TRUE(Project.Exists("Models/Walker.gltf"));
		     ASSERT_TRUE(Project.Panel.RunMove(Project.Panel.ActionPath, Project.Panel.MoveTarget, true));
		     EXPECT_TRUE(Project.Exists("UI/Walker.gltf"));
		     EXPECT_TRUE(Project.IsLink("Scenes/Far.kmap"));
		     // The outside file keeps its text even after the yes, so it still names
		     // Models/Walker.gltf.
		     EXPECT_EQ(FTempFolder::Read(Far), Text);
	     }},
	    {"a scene that is a link inside Content stays a link while its file follows",
	     [](FProject& Project)
	     {
		     Project.Write("Models/Walker.gltf", "{}");
		     Project.Write("Scenes/Real.kmap", SceneText({R"("Model": {"Asset": "Models/Walker.gltf"})"}));
		     Project.Link("Scenes/Link.kmap", "Real.kmap");
		     std::filesystem::create_directories(Project.Content() / "UI");
		     // No scene is opened in this case, so the log is cleared here by hand.
		     Project.Session.Log.Clear();
		     ASSERT_TRUE(Project.Panel.RunMove("Models/Walker.gltf", "UI"));
		     EXPECT_EQ(Project.Panel.Action, EAction::None);
		     EXPECT_TRUE(Project.IsLink("Scenes/Link.kmap"));
		     // Two names reach this scene, but it is rewritten once, under its real name, and the
		     // log lists it once.
		     EXPECT_EQ(Project.Read("Scenes/Real.kmap"), SceneText({R"("Model": {"Asset": "UI/Walker.gltf"})"}));
		     EXPECT_EQ(Project.LogLines(), FList{"Moved Content/Models/Walker.gltf to Content/UI/Walker.gltf; updated "
		                                         "references in Scenes/Real.kmap. Undo does not move it back; to "
		                                         "reverse it, move Content/UI/Walker.gltf into Content/Models."});
	     }},
	    {"links that lead back to the Content folder without end are refused, not followed",
	     [](FProject& Project)
	     {
		     Project.Write("Oak.glb", "oak");
		     for (const char* Name : {"L1", "L2", "L3", "L4", "L5", "L6", "L7"})
		     {
			     // Each link leads back to Content, so they can be chained at will. Seven links
			     // give 7 paths of one link, 49 of two and 343 of three, 399 together; the 2401 of
			     // four go past the limit of 1024.
			     Project.Link(Name, ".");
		     }
		     std::filesystem::create_directories(Project.Content() / "Props");
		     // A real error and not a question, since references that cannot all be found leave
		     // nothing sensible to confirm.
		     EXPECT_EQ(Project.Panel.RunMove("Oak.glb", "Props").Error,
		               "'Oak.glb' can be reached through more than 1024 paths of links inside Content, too many to "
		               "find every reference to it.");
		     EXPECT_TRUE(Project.Exists("Oak.glb"));
	     }},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// A new project per row, so files, log and open popups of one row cannot reach the next.
		FProject Project;
		Case.Run(Project);
	}
}

// An import copying into a folder holds that folder, and every folder above it, in place.
TEST(ContentRelocation, TheFolderAnImportCopiesIntoStaysWhileItRuns)
{
	FProject Project;
	Project.Write("Models/Sub/Old.png", "old");
	Project.Write("Other/Free.png", "free");
	Project.Link("LinkDir", "Models");
	const std::filesystem::path Source = Project.Outside.Write("New.png", "new");
	// Started tells the test that the worker is inside the import; Release lets the worker go on.
	// Between the two the import is certain to be running, without any sleeping.
	std::promise<void> Started;
	std::promise<void> Release;
	std::shared_future<void> Released = Release.get_future().share();
	// However the test ends, the held import goes on, so the job's worker can be joined.
	struct FReleaseAtEnd
	{
		std::promise<void>& Promise;
		bool bReleased = false;
		// Declared after Project and so destroyed before it: the worker is let go before the panel
		// and its job are taken down. Otherwise an early return from a failed ASSERT would wait
		// for a worker that waits for the test. The flag is needed because a promise throws when
		// its value is set twice.
		~FReleaseAtEnd()
		{
			if (!bReleased)
			{
				Promise.set_value();
			}
		}
	} ReleaseAtEnd{Release};
	// Replaces the panel's job by one whose copy function stops first and then runs the real
	// import. It captures the promises by reference, so they have to outlive the worker.
	Project.Panel.ImportJob = std::make_unique<FContentImportJob>(
	    [&](const std::filesystem::path& Content, std::string_view Target,
	        const std::vector<std::filesystem::path>& Sources, FImportProgress* Progress)
	    {
		    Started.set_value();
		    Released.wait();
		    return ImportContentFiles(Content, Target, Sources, Progress);
	    });
	// The target is entered through the link, so the import copies into LinkDir/Sub, which is
	// really Models/Sub.
	ASSERT_TRUE(Project.Panel.ContentModel.Navigate("LinkDir/Sub"));
	ASSERT_TRUE(Project.Panel.RunImport({Source}));
	// Without this wait the checks below could run before the worker has begun to copy.
	Started.get_future().wait();

	// The message keeps the path the user navigated to, even when the refused item is named by its
	// real path.
	const std::string Waits = " while an import copies into 'Content/LinkDir/Sub'; wait for the import to finish.";
	// The folder can be lost through either spelling: Models is its real parent, LinkDir is the
	// link in its path, and Models/Sub is the same folder under its other name. All of them are
	// refused.
	EXPECT_EQ(Project.Panel.RunRename("Models", "Props").Error, "'Models' cannot be renamed" + Waits);
	EXPECT_EQ(Project.Panel.RunRename("LinkDir", "Linked").Error, "'LinkDir' cannot be renamed" + Waits);
	EXPECT_EQ(Project.Panel.RunMove("Models/Sub", "Other").Error, "'Models/Sub' cannot be moved" + Waits);
	EXPECT_EQ(Project.Panel.RunDelete("LinkDir/Sub").Error, "'LinkDir/Sub' cannot be deleted" + Waits);
	Project.Session.Log.Clear();
	// BeginAction returns nothing that is checked here, so the refusal is expected as a log line;
	// the log was cleared to leave it alone there.
	Project.Panel.BeginAction(EAction::Delete, "Models");
	EXPECT_EQ(Project.Panel.Action, EAction::None) << "no popup for what cannot be done";
	EXPECT_EQ(Project.LogLines(), FList{"'Models' cannot be deleted" + Waits});
	EXPECT_TRUE(Project.Panel.RunRename("Other/Free.png", "Kept.png")) << "other items stay free";
	// Renaming a file inside the target leaves the folder itself where the import expects it.
	EXPECT_TRUE(Project.Panel.RunRename("Models/Sub/Old.png", "Older.png")) << "what lies inside too";

	Release.set_value();
	// Set right after the release, so that the destructor does not set the promise a second time.
	ReleaseAtEnd.bReleased = true;
	Project.Panel.FinishImport(true);
	// Copied through LinkDir/Sub and read through Models/Sub, which shows that both are one
	// folder.
	EXPECT_EQ(Project.Read("Models/Sub/New.png"), "new");
	EXPECT_TRUE(Project.Panel.RunRename("Models/Sub", "Done")) << "free again once the import is done";
	EXPECT_EQ(Project.Read("Models/Done/New.png"), "new");
}
} // namespace
