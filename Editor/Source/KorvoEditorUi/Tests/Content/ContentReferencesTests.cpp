#include "KorvoEditorUi/Content/ContentReferences.h"

#include "Content/ContentRelocationSeam.h"
#include "Content/ReferenceRewrite.h"
#include "KorvoCore/FileWrite.h"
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
	const FTextRewrite Folder = MakeRewrite("Models", "Props/Models");
	struct FCase
	{
		std::string Text;
		std::string Expected;
	};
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
		bool bScriptKeys = true;
		std::string Expected;
	};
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
	const FSceneContentFields Fields = ListSceneContentFields();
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
	const std::string Long = "\"Script\": \"" + std::string(4'000'000, 'x');
	EXPECT_EQ(ApplyRewrite(Long, MakeRewrite("Scripts/x.lua", "Scripts/y.lua"), true), Long);
}

class ContentReferences : public testing::Test
{
protected:
	void SetUp() override
	{
		Scope.ContentDirectory = Project.Get() / "Content";
		Scope.ExtraFiles = {Project.Get() / "Project.vandproj", Project.Get() / "Game.json",
		                    Project.Get() / "Missing.json"};
		Project.Write("Project.vandproj", R"({"StartScene": "Levels/Main.kmap", "Script": "Player"})");
		Project.Write("Game.json", R"({"scenes": ["Levels/Main.kmap"]})");
		Project.Write("Content/Levels/Main.kmap", R"({"Asset": "Models/Oak.glb", "Script": "Player"})");
		Project.Write("Content/Levels/Other.KMAP", R"({"Asset": "Models/OakTree.glb"})");
		Project.Write("Content/Scripts/Player.lua", R"(local M = require("Scripts/Player.lua") -- "Player")");
		Project.Write("Content/Wood.kmat", R"({"BaseColorTexture": "Models/bark.png"})");
		Project.Write("Content/Menu.kui", R"({"Image": "Models/bark.png"})");
		Project.Write("Content/Walk.kanim", R"({"Model": "Models/Oak.glb"})");
		Project.Write("Content/Models/Oak.glb.collision", R"({"Model": "Models/Oak.glb"})");
		Project.Write("Content/.git/old.kmap", R"({"Asset": "Models/Oak.glb"})");
		Project.Write("Content/.gitkeep.kmap", R"({"Asset": "Models/Oak.glb"})");
		Project.Write("Content/Notes.txt", R"("Models/Oak.glb")");
	}

	std::string Read(const std::string& Path) const { return FTempFolder::Read(Project.Get() / Path); }

	FTempFolder Project;
	FReferenceScope Scope;
};

TEST_F(ContentReferences, FindsEveryFileKindThatNamesAPath)
{
	EXPECT_EQ(FindContentReferences(Scope, "Models/Oak.glb"),
	          (std::vector<std::string>{"Levels/Main.kmap", "Models/Oak.glb.collision", "Walk.kanim"}));
	EXPECT_EQ(FindContentReferences(Scope, "Models"),
	          (std::vector<std::string>{"Levels/Main.kmap", "Levels/Other.KMAP", "Menu.kui", "Models/Oak.glb.collision",
	                                    "Walk.kanim", "Wood.kmat"}));
	EXPECT_EQ(FindContentReferences(Scope, "Scripts/Player.lua"),
	          (std::vector<std::string>{"Levels/Main.kmap", "Project.vandproj", "Scripts/Player.lua"}));
	EXPECT_TRUE(FindContentReferences(Scope, "").empty());
	EXPECT_TRUE(FindContentReferences(Scope, "Models/Oak").empty());
}

TEST_F(ContentReferences, RewritesEveryFileThatNamesAMovedFolder)
{
	const TResult<std::vector<std::string>> Changed = RewriteContentReferences(Scope, "Models", "Props/Models");
	ASSERT_TRUE(Changed) << Changed.Error;
	EXPECT_EQ(Changed.Value, (std::vector<std::string>{"Levels/Main.kmap", "Levels/Other.KMAP", "Menu.kui",
	                                                   "Models/Oak.glb.collision", "Walk.kanim", "Wood.kmat"}));
	EXPECT_EQ(Read("Content/Wood.kmat"), R"({"BaseColorTexture": "Props/Models/bark.png"})");
	EXPECT_EQ(Read("Content/Menu.kui"), R"({"Image": "Props/Models/bark.png"})");
	EXPECT_EQ(Read("Content/.git/old.kmap"), R"({"Asset": "Models/Oak.glb"})");
	EXPECT_EQ(Read("Content/Notes.txt"), R"("Models/Oak.glb")");
	EXPECT_FALSE(std::filesystem::exists(Project.Get() / "Content/Wood.kmat.tmp"));
}

TEST_F(ContentReferences, RenamesScriptModulesInScenesAndProjectFiles)
{
	const TResult<std::vector<std::string>> Changed =
	    RewriteContentReferences(Scope, "Scripts/Player.lua", "Scripts/Hero.lua");
	ASSERT_TRUE(Changed) << Changed.Error;
	EXPECT_EQ(Read("Project.vandproj"), R"({"StartScene": "Levels/Main.kmap", "Script": "Hero"})");
	EXPECT_EQ(Read("Content/Levels/Main.kmap"), R"({"Asset": "Models/Oak.glb", "Script": "Hero"})");
	EXPECT_EQ(Read("Content/Scripts/Player.lua"), R"(local M = require("Scripts/Hero.lua") -- "Player")");
	EXPECT_TRUE(RewriteContentReferences(Scope, "Same", "Same").Value.empty());
}

TEST_F(ContentReferences, ARewriteWhoseThirdCommitFailsGivesTheFirstTwoTheirOldText)
{
	std::map<std::string, std::string> Before;
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Project.Get()))
	{
		if (Entry.is_regular_file())
		{
			Before[Entry.path().string()] = FTempFolder::Read(Entry.path());
		}
	}
	// Six files name Models, committed in name order; the third, Menu.kui, is a folder by then.
	const std::filesystem::path Menu = Scope.ContentDirectory / "Menu.kui";
	const TResult<std::vector<std::string>> Changed = ContentPaths::RewriteContentReferences(
	    Scope, "Models", "Props/Models",
	    [&]
	    {
		    std::filesystem::remove(Menu);
		    Project.Write("Content/Menu.kui/inside", "a folder in the file's place");
	    });
	EXPECT_EQ(Changed.Error, "Cannot write " + Menu.string());
	Before.erase(Menu.string());
	for (const auto& [Path, Text] : Before)
	{
		EXPECT_EQ(FTempFolder::Read(Path), Text) << Path;
	}
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Project.Get()))
	{
		EXPECT_FALSE(IsTemporaryFileName(Entry.path().filename().string())) << Entry.path();
	}
}

TEST_F(ContentReferences, ARewriteThatCannotWriteOneFileChangesNothing)
{
	// Six files name Models; the folder of two of them cannot be written.
	std::vector<std::pair<std::string, std::string>> Before;
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Project.Get()))
	{
		if (Entry.is_regular_file())
		{
			Before.emplace_back(Entry.path().string(), FTempFolder::Read(Entry.path()));
		}
	}
	const std::filesystem::path Levels = Project.Get() / "Content/Levels";
	EXPECT_EXIT(
	    {
		    BecomeOrdinaryUser(Project.Get());
		    std::filesystem::permissions(Levels,
		                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
		    const TResult<std::vector<std::string>> Changed = RewriteContentReferences(Scope, "Models", "Props/Models");
		    bool bSame = true;
		    for (const auto& [Path, Text] : Before)
		    {
			    bSame = bSame && FTempFolder::Read(Path) == Text;
		    }
		    std::size_t Entries = 0;
		    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Project.Get()))
		    {
			    Entries += Entry.is_regular_file() ? 1 : 0;
		    }
		    std::fprintf(stderr, "%s|%d|%d", Changed.Error.c_str(), bSame ? 1 : 0, Entries == Before.size() ? 1 : 0);
		    EndDeathTestChild(0);
	    },
	    testing::ExitedWithCode(0), "^Cannot write " + (Levels / "Main.kmap").string() + "\\|1\\|1");
}
} // namespace
