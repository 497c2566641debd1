/*
 * Checks that renaming or moving content changes the paths that name it and leaves text that
 * merely looks like such a path. The first tests call the rewrite functions on plain strings. The
 * fixture tests build a small project on disk in SetUp and run the search and the rewrite over it,
 * two of them with a write that fails, after which the other files must hold their old text. The
 * last test goes through the rename operation itself and expects the files found beforehand to be
 * the ones reported as updated. Whole texts are compared, so one stray changed byte fails a row.
 */
#include "KorvoEditorUi/Content/ContentReferences.h"

#include "Content/ContentRelocationSeam.h"
#include "Content/ReferenceRewrite.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoEditorUi/Content/ContentRelocation.h"
#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/OrdinaryUser.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{
using namespace ContentPaths;

TEST(ReferenceRewrite, RewritesQuotedPathsAndFolderPrefixesOnly)
{
	// The new path ends in the old one, so text that was rewritten twice would show up as
	// "Props/Props/Models/Oak.glb".
	const FTextRewrite Folder = MakeRewrite("Models", "Props/Models");
	struct FCase
	{
		std::string Text;
		std::string Expected;
	};
	// A path counts when it stands in single or double quotes and the folder name is followed by a
	// slash. The bare quoted "Models" stays because it may be any word, and "ModelsOld/x" stays
	// because the name has to end where the slash begins.
	const FCase Cases[] = {
	    {R"({"Asset": "Models/Oak.glb"})", R"({"Asset": "Props/Models/Oak.glb"})"},
	    {R"(load('Models/Trees/Oak.glb'))", R"(load('Props/Models/Trees/Oak.glb'))"},
	    {R"("Models" 'Models')", R"("Models" 'Models')"},
	    {R"("ModelsOld/x" "Models2")", R"("ModelsOld/x" "Models2")"},
	    {"-- Models/Oak.glb without quotes", "-- Models/Oak.glb without quotes"},
	    {"", ""},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ApplyRewrite(Case.Text, Folder, true), Case.Expected) << Case.Text;
	}
}

TEST(ReferenceRewrite, RenamesScriptModulesInScriptValuesOnly)
{
	struct FCase
	{
		std::string OldPath;
		std::string NewPath;
		std::string Text;
		// Passed on as the last argument of ApplyRewrite. With false, "Script": "Player" stays as
		// it is, while a full quoted path such as "Scripts/Player.lua" still changes.
		bool bScriptKeys = true;
		std::string Expected;
	};
	// A "Script" value names a script by its file name without folder and extension, so
	// Scripts/Player.lua is "Player", and a move to Scripts/AI/Player.lua changes nothing. The odd
	// names guard against pattern syntax: the dot in "a.b" must not match "axb", the plus in "c+d"
	// must not match "cd", and "$1$&" or a leading digit as in "2D" must not be read as a group
	// reference in the replacement. The last row has a longer name that starts with P and a value
	// that never closes; both stay.
	const FCase Cases[] = {
	    {"Scripts/Player.lua", "Scripts/Hero.lua", R"({"Script" :  "Player", "Name": "Player"})", true,
	     R"({"Script" :  "Hero", "Name": "Player"})"},
	    {"Scripts/Player.lua", "Scripts/Hero.lua", R"({"Script":"Player"})", false, R"({"Script":"Player"})"},
	    {"Scripts/Player.lua", "Scripts/Hero.lua", R"("Scripts/Player.lua")", false, R"("Scripts/Hero.lua")"},
	    {"Scripts/Player.lua", "Scripts/AI/Player.lua", R"({"Script": "Player"})", true, R"({"Script": "Player"})"},
	    {"Scripts/Player.lua", "Scripts/2D.lua", R"({"Script": "Player"})", true, R"({"Script": "2D"})"},
	    {"Scripts/Player.lua", "Scripts/$1$&.lua", R"({"Script": "Player"})", true, R"({"Script": "$1$&"})"},
	    {"Scripts/a.b.lua", "Scripts/c.lua", R"({"Script": "a.b", "Script": "axb"})", true,
	     R"({"Script": "c", "Script": "axb"})"},
	    {"Scripts/c+d.lua", "Scripts/e.lua", R"({"Script": "c+d"} {"Script": "cd"})", true,
	     R"({"Script": "e"} {"Script": "cd"})"},
	    {"Scripts/P.lua", "Scripts/Q.lua", R"({"Script": "Player"} {"Script": "P)", true,
	     R"({"Script": "Player"} {"Script": "P)"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ApplyRewrite(Case.Text, MakeRewrite(Case.OldPath, Case.NewPath), Case.bScriptKeys), Case.Expected)
		    << Case.NewPath << " in " << Case.Text;
	}
}

TEST(ReferenceRewrite, ScenesChangeOnlyTheFieldsThatHoldContentPaths)
{
	// The list tells the scene rewrite which component fields hold paths, so that a shape called
	// "Box" is not taken for the folder Box.
	const FSceneContentFields Fields = ListSceneContentFields();
	// With true as the third argument the bare name is replaced as well, which turns "Asset":
	// "Box" into "Crates". That is acceptable here because the field, not the quoting, decides
	// what is a path.
	const FTextRewrite Folder = MakeRewrite("Box", "Crates", true);
	struct FCase
	{
		std::string Text;
		std::string Expected;
	};
	const FCase Cases[] = {
	    {R"({"entities": [{"components": {"Collider": {"Shape": "Box"}, "Model": {"Asset": "Box/a.glb"}}}]})",
	     R"({"entities": [{"components": {"Collider": {"Shape": "Box"}, "Model": {"Asset": "Crates/a.glb"}}}]})"},
	    {R"({"Model": {"Asset": "Box", "Material": "Boxes/b.kmat"}, "Name": {"Name": "Box/a.glb"}})",
	     R"({"Model": {"Asset": "Crates", "Material": "Boxes/b.kmat"}, "Name": {"Name": "Box/a.glb"}})"},
	    {R"({"Model": {"Asset": "Box\/a.glb"}, "Model2": {"\u0041sset": "Box/b.glb"}})",
	     R"({"Model": {"Asset": "Crates/a.glb"}, "Model2": {"\u0041sset": "Crates/b.glb"}})"},
	    {R"({"Collider": {"Asset": "Box/a.glb"}, "Asset": "Box/b.glb"})",
	     R"({"Collider": {"Asset": "Box/a.glb"}, "Asset": "Crates/b.glb"})"},
	    {R"({"Name": {"Name": "}{[\"Box/a\" \\"}, "Model": {"Asset": "Box"}})",
	     R"({"Name": {"Name": "}{[\"Box/a\" \\"}, "Model": {"Asset": "Crates"}})"},
	    {R"({"Model": {"Asset": "Box/a.glb", "Name": "Box"})", R"({"Model": {"Asset": "Crates/a.glb", "Name": "Box"})"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(RewriteFileText(Case.Text, Folder, EReferenceFileKind::Scene, Fields), Case.Expected) << Case.Text;
	}
}

TEST(ReferenceRewrite, LongTextsAreScannedWithoutRecursion)
{
	// The value opens and never closes, so a matcher has to run through four million characters
	// before it can give up. One that recurses per character would overflow the stack here; the
	// expected result is the unchanged text.
	const std::string Long = "\"Script\": \"" + std::string(4'000'000, 'x');
	EXPECT_EQ(ApplyRewrite(Long, MakeRewrite("Scripts/x.lua", "Scripts/y.lua"), true), Long);
}

class ContentReferences : public testing::Test
{
protected:
	// Runs before each test on a new fixture object, so a rewrite in one test cannot be seen by
	// the next.
	void SetUp() override
	{
		Scope.ContentDirectory = Project.Get() / "Content";
		// Missing.json is never written. The tests expect success all the same, so a listed file
		// that does not exist has to be skipped and not reported as an error.
		Scope.ExtraFiles = {Project.Get() / "Project.vandproj", Project.Get() / "Game.json",
		                    Project.Get() / "Missing.json"};
		Project.Write("Project.vandproj", R"({"StartScene": "Levels/Main.kmap", "Script": "Player"})");
		Project.Write("Game.json", R"({"scenes": ["Levels/Main.kmap"]})");
		Project.Write("Content/Levels/Main.kmap", R"({"Asset": "Models/Oak.glb", "Script": "Player"})");
		// Upper-case extension on purpose: the file must be recognised as a scene. Its
		// "Models/OakTree.glb" also begins like "Models/Oak" and must not be found under that
		// shorter name.
		Project.Write("Content/Levels/Other.KMAP", R"({"Asset": "Models/OakTree.glb"})");
		// Holds the script's own path in quotes, which counts as a reference, and the bare module
		// name "Player", which in a script does not.
		Project.Write("Content/Scripts/Player.lua", R"(local M = require("Scripts/Player.lua") -- "Player")");
		Project.Write("Content/Wood.kmat", R"({"BaseColorTexture": "Models/bark.png"})");
		Project.Write("Content/Menu.kui", R"({"Image": "Models/bark.png"})");
		// Clip names and shapes, never content paths, however they look.
		Project.Write("Content/Walk.kanim", R"({"Clips": [{"Name": "Models/Oak.glb"}, {"Name": "Models"}]})");
		Project.Write("Content/Models/Oak.glb.collision", R"({"Version": 1, "Boxes": [], "Note": "Models/Oak.glb"})");
		// This file and the next have a scene's extension, but one lies in a folder whose name
		// starts with a dot and the other has such a name itself. Neither may turn up in a result.
		Project.Write("Content/.git/old.kmap", R"({"Asset": "Models/Oak.glb"})");
		Project.Write("Content/.gitkeep.kmap", R"({"Asset": "Models/Oak.glb"})");
		// Contains a perfectly quoted path, but a .txt file is not among the kinds that are
		// searched.
		Project.Write("Content/Notes.txt", R"("Models/Oak.glb")");
	}

	// Paths start at the project folder, not at Content, so that Project.vandproj can be read with
	// it too.
	std::string Read(const std::string& Path) const { return FTempFolder::Read(Project.Get() / Path); }

	FTempFolder Project;
	FReferenceScope Scope;
};

TEST_F(ContentReferences, FindsEveryFileKindThatNamesAPath)
{
	// The same path also stands in the animation file, the collision file, the text file and the
	// two dotted places, so a single hit shows that all of those are passed over.
	EXPECT_EQ(FindContentReferences(Scope, "Models/Oak.glb"), (std::vector<std::string>{"Levels/Main.kmap"}));
	// Results come in name order, and the comparisons depend on that order.
	EXPECT_EQ(FindContentReferences(Scope, "Models"),
	          (std::vector<std::string>{"Levels/Main.kmap", "Levels/Other.KMAP", "Menu.kui", "Wood.kmat"}));
	// Main.kmap and Project.vandproj are found through the module name "Player", the script
	// through its full path. Content files are listed relative to Content, the project file by its
	// bare name.
	EXPECT_EQ(FindContentReferences(Scope, "Scripts/Player.lua"),
	          (std::vector<std::string>{"Levels/Main.kmap", "Project.vandproj", "Scripts/Player.lua"}));
	// An empty path must match nothing; taken as a prefix it would match every path.
	EXPECT_TRUE(FindContentReferences(Scope, "").empty());
	EXPECT_TRUE(FindContentReferences(Scope, "Models/Oak").empty());
}

TEST_F(ContentReferences, RewritesEveryFileThatNamesAMovedFolder)
{
	const TResult<std::vector<std::string>> Changed = RewriteContentReferences(Scope, "Models", "Props/Models");
	ASSERT_TRUE(Changed) << Changed.Error;
	EXPECT_EQ(Changed.Value,
	          (std::vector<std::string>{"Levels/Main.kmap", "Levels/Other.KMAP", "Menu.kui", "Wood.kmat"}));
	EXPECT_EQ(Read("Content/Walk.kanim"), R"({"Clips": [{"Name": "Models/Oak.glb"}, {"Name": "Models"}]})");
	EXPECT_EQ(Read("Content/Wood.kmat"), R"({"BaseColorTexture": "Props/Models/bark.png"})");
	EXPECT_EQ(Read("Content/Menu.kui"), R"({"Image": "Props/Models/bark.png"})");
	EXPECT_EQ(Read("Content/.git/old.kmap"), R"({"Asset": "Models/Oak.glb"})");
	EXPECT_EQ(Read("Content/Notes.txt"), R"("Models/Oak.glb")");
	// The new text is not left behind under a temporary name beside the file.
	EXPECT_FALSE(std::filesystem::exists(Project.Get() / "Content/Wood.kmat.tmp"));
}

TEST_F(ContentReferences, RenamesScriptModulesInScenesAndProjectFiles)
{
	const TResult<std::vector<std::string>> Changed =
	    RewriteContentReferences(Scope, "Scripts/Player.lua", "Scripts/Hero.lua");
	ASSERT_TRUE(Changed) << Changed.Error;
	EXPECT_EQ(Read("Project.vandproj"), R"({"StartScene": "Levels/Main.kmap", "Script": "Hero"})");
	EXPECT_EQ(Read("Content/Levels/Main.kmap"), R"({"Asset": "Models/Oak.glb", "Script": "Hero"})");
	// Read under the old name because this call changes texts and does not rename the script file
	// itself. The trailing "Player" in the Lua comment is left alone.
	EXPECT_EQ(Read("Content/Scripts/Player.lua"), R"(local M = require("Scripts/Hero.lua") -- "Player")");
	// Equal old and new paths yield an empty list, so no file is reported as changed.
	EXPECT_TRUE(RewriteContentReferences(Scope, "Same", "Same").Value.empty());
}

TEST_F(ContentReferences, ARewriteWhoseThirdCommitFailsGivesTheFirstTwoTheirOldText)
{
	// Keyed by full path so that the one file the test itself destroys can be taken out again
	// before comparing.
	std::map<std::string, std::string> Before;
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Project.Get()))
	{
		if (Entry.is_regular_file())
		{
			Before[Entry.path().string()] = FTempFolder::Read(Entry.path());
		}
	}
	// Four files name Models, committed in name order; the third, Menu.kui, is a folder by then.
	const std::filesystem::path Menu = Scope.ContentDirectory / "Menu.kui";
	// The callback runs inside the rewrite. It replaces Menu.kui by a folder that is not empty,
	// and a file cannot take the place of such a folder, so this commit fails after Main.kmap and
	// Other.KMAP were already written.
	const TResult<std::vector<std::string>> Changed = ContentPaths::RewriteContentReferences(
	    Scope, "Models", "Props/Models",
	    [&]
	    {
		    std::filesystem::remove(Menu);
		    Project.Write("Content/Menu.kui/inside", "a folder in the file's place");
	    });
	EXPECT_EQ(Changed.Error, "Cannot write " + Menu.string());
	// The test removed this file, so there is no old text to expect for it.
	Before.erase(Menu.string());
	// Covers the two scenes that must be put back, Wood.kmat, which comes after the failure in
	// name order, and the files that were never involved.
	for (const auto& [Path, Text] : Before)
	{
		EXPECT_EQ(FTempFolder::Read(Path), Text) << Path;
	}
	// Looks for leftover temporary files by name, because the file the callback created is a
	// legitimate addition and a plain count would not match.
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Project.Get()))
	{
		EXPECT_FALSE(IsTemporaryFileName(Entry.path().filename().string())) << Entry.path();
	}
}

TEST_F(ContentReferences, ARewriteThatCannotWriteOneFileChangesNothing)
{
	// Four files name Models; the folder of two of them cannot be written.
	std::vector<std::pair<std::string, std::string>> Before;
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Project.Get()))
	{
		if (Entry.is_regular_file())
		{
			Before.emplace_back(Entry.path().string(), FTempFolder::Read(Entry.path()));
		}
	}
	const std::filesystem::path Levels = Project.Get() / "Content/Levels";
	// Runs in a child process, since giving up the superuser's rights would otherwise affect the
	// tests that follow. It is needed because a superuser may write in spite of the folder's
	// permissions, and then nothing would fail. Failed checks in the child would not reach the
	// parent, so the findings go to stderr as "error|same|count" and are matched there: "|1|1"
	// means old texts and old file count.
	EXPECT_EXIT(
	    {
		    BecomeOrdinaryUser(Project.Get());
		    std::filesystem::permissions(Levels,
		                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
		    const TResult<std::vector<std::string>> Changed = RewriteContentReferences(Scope, "Models", "Props/Models");
		    bool bSame = true;
		    for (const auto& [Path, Text] : Before)
		    {
			    // Reading still works, because the folder keeps its read and search rights and
			    // loses only the right to write.
			    bSame = bSame && FTempFolder::Read(Path) == Text;
		    }
		    std::size_t Entries = 0;
		    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Project.Get()))
		    {
			    // More files than before would mean that a temporary file was left somewhere.
			    Entries += Entry.is_regular_file() ? 1 : 0;
		    }
		    std::fprintf(stderr, "%s|%d|%d", Changed.Error.c_str(), bSame ? 1 : 0, Entries == Before.size() ? 1 : 0);
		    EndDeathTestChild(0);
	    },
	    testing::ExitedWithCode(0), "^Cannot write " + (Levels / "Main.kmap").string() + "\\|1\\|1");
}
// A scene as the editor writes it, with one entity of the given components.
std::string OneEntityScene(const std::string& Components)
{
	// Components are given as members without the braces around them, since those are added here.
	return "{\n\t\"format\": \"korvo-scene\",\n\t\"version\": 1,\n\t\"entities\": [\n\t\t{\"components\": {" +
	       Components + "}}\n\t]\n}\n";
}

// Each row is one kind of file a project holds, naming things below the folder Box in the
// members that hold content paths and in texts that only look like paths (a clip, a label, a
// title). Box is renamed to Crate2 through the content operations: the path members follow,
// every look-alike stays, and the file counts as a user of Box exactly when it changes.
TEST(ContentReferenceMembers, ARenamedFolderChangesOnlyTheMembersThatHoldContentPaths)
{
	struct FCase
	{
		const char* File; // below the project folder
		std::string Before;
		// Empty when the file must stay as it is; the loop then expects the text of Before.
		std::string After;
	};
	const FCase Cases[] = {
	    {"Content/Scenes/Level.kmap",
	     OneEntityScene(R"("Name": {"Name": "Box/Open"}, "Model": {"Asset": "Box/Walker.gltf", "Material": )"
	                    R"("Box/Wood.kmat"}, "Animation": {"Clip": "Box/Open", "BlendSpace": "Box/Walk"})"),
	     OneEntityScene(R"("Name": {"Name": "Box/Open"}, "Model": {"Asset": "Crate2/Walker.gltf", "Material": )"
	                    R"("Crate2/Wood.kmat"}, "Animation": {"Clip": "Box/Open", "BlendSpace": "Box/Walk"})")},
	    {"Content/Models/Walker.gltf.kanim",
	     R"({"Type": "Animations", "Version": 1, "Clips": [{"Name": "Box/Open", "Duration": 1.0, "Channels": [], )"
	     R"("Notifies": [{"Time": 0.5, "Name": "Box/Step"}], "Curves": [{"Name": "Box", "Keys": []}]}], )"
	     R"("BlendSpaces": [{"Name": "Box/Walk", "Samples": [{"Clip": "Box/Open", "X": 0.0}]}]})",
	     ""},
	    {"Content/UI/Hud.kui",
	     R"({"Type": "UI", "Version": 1, "Name": "Hud", "Root": {"Name": "Root", "Type": "Panel", "Image": "Box/A.png", )"
	     R"("Children": [{"Name": "Title", "Type": "Text", "Text": "Box/Open", "Font": "Box/Font.ttf"}, )"
	     R"({"Name": "Go", "Type": "Button", "Text": "Tex/A.png", "Action": "Box/Open", "Children": [)"
	     R"({"Name": "Icon", "Type": "Image", "Image": "Box/B.png", "Text": "Box/B.png"}]}]}})",
	     R"({"Type": "UI", "Version": 1, "Name": "Hud", "Root": {"Name": "Root", "Type": "Panel", "Image": "Crate2/A.png", )"
	     R"("Children": [{"Name": "Title", "Type": "Text", "Text": "Box/Open", "Font": "Crate2/Font.ttf"}, )"
	     R"({"Name": "Go", "Type": "Button", "Text": "Tex/A.png", "Action": "Box/Open", "Children": [)"
	     R"({"Name": "Icon", "Type": "Image", "Image": "Crate2/B.png", "Text": "Box/B.png"}]}]}})"},
	    // Each of the five texture slots.
	    {"Content/Wood.kmat",
	     R"({"Type": "Material", "Version": 1, "Note": "Box/A.png", "BaseColorTexture": "Box/A.png", )"
	     R"("MetallicRoughnessTexture": "Box/B.png", "NormalTexture": "Box/\ud800\udc00.png", )"
	     R"("OcclusionTexture": "Box/B.png", "EmissiveTexture": "Box/A.png"})",
	     R"({"Type": "Material", "Version": 1, "Note": "Box/A.png", "BaseColorTexture": "Crate2/A.png", )"
	     R"("MetallicRoughnessTexture": "Crate2/B.png", )"
	     "\"NormalTexture\": \"Crate2/\xF0\x90\x80\x80.png\", "
	     R"("OcclusionTexture": "Crate2/B.png", "EmissiveTexture": "Crate2/A.png"})"},
	    {"Content/Glow.kmat", R"({"Type": "Material", "Version": 1, "EmissiveTexture": "Boxes/A.png"})", ""},
	    {"Content/Models/Walker.gltf.collision", R"({"Boxes": [], "Note": "Box/Walker.gltf", "Version": 1})", ""},
	    {"Project.vandproj",
	     R"({"format": "korvo-project", "version": 1, "name": "Box", "defaultScene": "Box/Level.kmap", )"
	     R"("startScreens": ["Box"], "include": ["Box", "Box/A.png", "Boxes"], )"
	     R"("game": {"windowTitle": "Box/Open", "description": "Box/A.png"}})",
	     R"({"format": "korvo-project", "version": 1, "name": "Box", "defaultScene": "Crate2/Level.kmap", )"
	     R"("startScreens": ["Box"], "include": ["Crate2", "Crate2/A.png", "Boxes"], )"
	     R"("game": {"windowTitle": "Box/Open", "description": "Box/A.png"}})"},
	    {"Game.json",
	     R"({"format": "korvo-game", "version": 1, "name": "Box", "scenes": ["Box/Level.kmap"], "include": ["Box"], )"
	     R"("game": {"company": "Box/Open"}, "files": [{"path": "Box/A.png", "size": 1, "hash": "00"}, )"
	     R"({"path": "Box", "size": 1, "hash": "00"}], "notes": [{"path": "Box"}, {"path": "Box/A.png"}]})",
	     R"({"format": "korvo-game", "version": 1, "name": "Box", "scenes": ["Crate2/Level.kmap"], "include": ["Crate2"], )"
	     R"("game": {"company": "Box/Open"}, "files": [{"path": "Crate2/A.png", "size": 1, "hash": "00"}, )"
	     R"({"path": "Crate2", "size": 1, "hash": "00"}], "notes": [{"path": "Box"}, {"path": "Box/A.png"}]})"},
	    // Scripts have no members: a path changes where it stands in quotes, a bare name never.
	    {"Content/Scripts/Crate.lua", R"(local Model = "Box/Walker.gltf" local Shape = 'Box' -- Box/Open)",
	     R"(local Model = "Crate2/Walker.gltf" local Shape = 'Box' -- Box/Open)"},
	};
	for (const FCase& Case : Cases)
	{
		FTempFolder Project;
		// The rename needs a real folder Box in Content; the contents of its files play no part.
		for (const char* Inside : {"Box/Walker.gltf", "Box/Wood.kmat", "Box/A.png", "Box/B.png", "Box/Font.ttf"})
		{
			Project.Write(std::string("Content/") + Inside, "x");
		}
		Project.Write(Case.File, Case.Before);
		// Both project files are listed for every row, though a row writes at most one of them.
		const FReferenceScope Scope{Project.Get() / "Content",
		                            {Project.Get() / "Project.vandproj", Project.Get() / "Game.json"}};
		const std::string After = Case.After.empty() ? Case.Before : Case.After;
		// Content's files are shown by their content paths, the project's own by their names.
		const std::string File = Case.File;
		// "Content/" has 8 characters, so "Content/Wood.kmat" is shown as "Wood.kmat", while
		// "Game.json" stays whole.
		const std::string Shown = File.starts_with("Content/") ? File.substr(8) : File;
		const std::vector<std::string> Users =
		    After == Case.Before ? std::vector<std::string>{} : std::vector<std::string>{Shown};
		// Has to come before the rename, as the folder Box is gone afterwards.
		EXPECT_EQ(FindContentReferences(Scope, "Box"), Users) << Case.File;
		const TResult<FRelocationReport> Renamed = RenameContentAndReferences(Scope, "Box", "Crate2");
		ASSERT_TRUE(Renamed) << Renamed.Error;
		EXPECT_EQ(Renamed.Value.UpdatedFiles, Users) << Case.File;
		// None of the rows puts its file inside Box, so it is still found at the same place after
		// the rename.
		EXPECT_EQ(FTempFolder::Read(Project.Get() / Case.File), After) << Case.File;
	}
}
} // namespace
