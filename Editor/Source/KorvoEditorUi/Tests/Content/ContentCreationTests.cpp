/*
 * Calls the functions that make folders, scenes, scripts, materials and UI screens against a
 * temporary content folder. Each returns either the new content path or the error text, and the
 * tests then read the file back and, for scenes, scripts and screens, load or run it with the
 * engine's own readers. The name rules run through the tests: taken names, the length limit and
 * names that need changing inside the file.
 */
#include "KorvoEditorUi/Content/ContentCreation.h"

#include "KorvoAssets/MaterialAsset.h"
#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Lighting.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Project/ProjectCreation.h"
#include "KorvoScripting/LuaState.h"
#include "KorvoTest/SceneFinderNeeds.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"

#include <gtest/gtest.h>

namespace
{
TEST(ContentCreation, MakesFoldersAndRefusesTakenOrInvalidNames)
{
	FTempFolder Content;
	// A plain file with no extension takes the name "Models" away from a new folder, because the
	// two would share one path.
	Content.Write("Models", "a file without extension");
	std::filesystem::create_directory(Content.Get() / "Scenes");
	struct FCase
	{
		std::string Folder;
		std::string Name;
		std::string Result; // the path, or the error when the call fails
	};
	const FCase Cases[] = {
	    {"", "Textures", "Textures"},
	    {"Scenes", "Old", "Scenes/Old"},
	    {"", "Models", "'Models' already exists in this folder."},
	    {"", "Scenes", "'Scenes' already exists in this folder."},
	    {"", "Trailing ", "The name cannot start with a dot or a space, or end with a dot or a space."},
	    {"Missing", "x", "The folder 'Missing' does not exist."},
	    {"../x", "x", "The folder '../x' does not exist."},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<std::string> Result = CreateContentFolder(Content.Get(), Case.Folder, Case.Name);
		// A success is compared by its path and a failure by its error, so one expected string
		// serves both kinds of case.
		EXPECT_EQ(Result ? Result.Value : Result.Error, Case.Result) << Case.Name;
	}
	EXPECT_TRUE(std::filesystem::is_directory(Content.Get() / "Scenes/Old"));
	// The refused folder did not replace or empty the file that held the name.
	EXPECT_EQ(FTempFolder::Read(Content.Get() / "Models"), "a file without extension");
}

TEST(ContentCreation, WritesTheBlankSceneUnderFreeNamesOnly)
{
	FTempFolder Content;
	const TResult<std::string> Made = CreateContentScene(Content.Get(), "", "Level 1");
	ASSERT_TRUE(Made) << Made.Error;
	EXPECT_EQ(Made.Value, "Level 1.kmap");
	const std::string Text = FTempFolder::Read(Content.Get() / "Level 1.kmap");
	EXPECT_EQ(Text, MakeBlankSceneText());
	// The text above is compared with its own generator, so a change to the blank scene would pass
	// there; the fixed size makes it show.
	EXPECT_EQ(Text.size(), 745u);
	EXPECT_EQ(CreateContentScene(Content.Get(), "", "Level 1").Error, "'Level 1.kmap' already exists in this folder.");
	// The limit counts the extension: 124 characters and the 5 of ".kmap" make 129, one more than
	// the 128 allowed.
	EXPECT_EQ(CreateContentScene(Content.Get(), "", std::string(124, 's')).Error,
	          "The name must be 1 to 128 characters.");
	Content.Write("Models", "");
	// The file "Models" is no obstacle here, since the scene's full name is "Models.kmap".
	EXPECT_EQ(CreateContentScene(Content.Get(), "", "Models").Value, "Models.kmap");
}

TEST(ContentCreation, TheBlankSceneLoads)
{
	FTempFolder Content;
	const std::filesystem::path File = Content.Write("Blank.kmap", MakeBlankSceneText());
	FTypeRegistry Types;
	// The component types have to be known before loading, since the scene's components are looked
	// up among them.
	RegisterBuiltinComponents(Types);
	FRegistry Registry;
	const TResult<std::vector<FEntity>> Loaded = LoadSceneFromFile(Registry, Types, File);
	ASSERT_TRUE(Loaded) << Loaded.Error;
	EXPECT_EQ(Loaded.Value.size(), 3u);
}

// The scene every new project and every new scene file starts from lights its floor: its sun
// carries what the light finder needs.
TEST(ContentCreation, TheBlankScenesSunIsFoundByTheRenderer)
{
	FTempFolder Content;
	const std::filesystem::path File = Content.Write("Blank.kmap", MakeBlankSceneText());
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	FRegistry Registry;
	ASSERT_TRUE(LoadSceneFromFile(Registry, Types, File));
	// An empty list means that no entity lacks a component the finders look for.
	EXPECT_TRUE(ListEntitiesTheFindersSkip(Registry).empty());
	// A radiance equal to the default would not show that the scene's own sun was picked, so the
	// two must differ.
	EXPECT_NE(FindMainLight(Registry).Radiance, GetDefaultMainLight().Radiance) << "the sun is the main light";
}

TEST(ContentCreation, WritesScriptsFromTheTemplate)
{
	FTempFolder Content;
	const TResult<std::string> Made = CreateContentScript(Content.Get(), "", "enemy-AI 2");
	ASSERT_TRUE(Made) << Made.Error;
	EXPECT_EQ(Made.Value, "enemy-AI 2.lua");
	// The file name and the Script field keep the name as typed, while the Lua table needs an
	// identifier: "enemy-AI 2" loses its hyphen and its space and becomes enemyAI2.
	EXPECT_EQ(FTempFolder::Read(Content.Get() / "enemy-AI 2.lua"),
	          "-- enemy-AI 2: a script for the Script component. Set the component's Script field to \"enemy-AI 2\" "
	          "to use it.\n"
	          "local enemyAI2 = {}\n"
	          "\n"
	          "function enemyAI2:OnStart()\n"
	          "end\n"
	          "\n"
	          "function enemyAI2:OnUpdate(DeltaSeconds)\n"
	          "end\n"
	          "\n"
	          "return enemyAI2\n");
	EXPECT_EQ(CreateContentScript(Content.Get(), "", "enemy-AI 2").Error,
	          "'enemy-AI 2.lua' already exists in this folder.");
}

TEST(ContentCreation, ScriptTemplatesCompileWhateverTheName)
{
	struct FCase
	{
		std::string Name;
		std::string Table;
	};
	// Characters that an identifier cannot hold are dropped. "Script" goes in front when the rest
	// starts with a digit, is empty or is a Lua keyword. "Local" stays as it is, because Lua
	// keywords are case sensitive and only "local" is one.
	const FCase Cases[] = {
	    {"My Player", "MyPlayer"}, {"2D Player", "Script2DPlayer"}, {"+++", "Script"},
	    {"end", "Scriptend"},      {"function", "Scriptfunction"},  {"Local", "Local"},
	};
	for (const FCase& Case : Cases)
	{
		const std::string Text = MakeScriptTemplate(Case.Name);
		EXPECT_NE(Text.find("return " + Case.Table + "\n"), std::string::npos) << Case.Name;
		const std::unique_ptr<FLuaState> Lua = FLuaState::Create(FLuaLimits());
		ASSERT_NE(Lua, nullptr);
		// Running the text catches syntax errors that the search for the return line would miss.
		// Each name gets a fresh Lua state, so nothing carries over.
		const FStatus Run = Lua->DoString(Text, Case.Name.c_str());
		EXPECT_TRUE(Run) << Case.Name << ": " << Run.Error;
	}
}

TEST(ContentCreation, WritesMaterialsAndScreens)
{
	FTempFolder Content;
	const TResult<std::string> Material = CreateContentMaterial(Content.Get(), "", "Wood");
	ASSERT_TRUE(Material) << Material.Error;
	EXPECT_EQ(FTempFolder::Read(Content.Get() / "Wood.kmat"), SerializeMaterialAsset(FMaterialAsset()));

	const TResult<std::string> Screen = CreateContentUiScreen(Content.Get(), "", "Menu (old)");
	ASSERT_TRUE(Screen) << Screen.Error;
	EXPECT_EQ(Screen.Value, "Menu (old).kui");
	const TResult<FUiDocument> Document = ParseUiDocument(FTempFolder::Read(Content.Get() / "Menu (old).kui"));
	ASSERT_TRUE(Document) << Document.Error;
	// The file keeps the name "Menu (old)", but the document inside falls back to "Screen"; "Main
	// Menu" below is kept in both places.
	EXPECT_EQ(Document.Value.Name, "Screen");
	ASSERT_TRUE(CreateContentUiScreen(Content.Get(), "", "Main Menu"));
	EXPECT_EQ(ParseUiDocument(FTempFolder::Read(Content.Get() / "Main Menu.kui")).Value.Name, "Main Menu");
	// Again 124 characters plus the 5 of ".kmat" come to 129.
	EXPECT_EQ(CreateContentMaterial(Content.Get(), "", std::string(124, 'm')).Error,
	          "The name must be 1 to 128 characters.");
	// The space at the end, refused for a folder, is accepted here: with the extension added the
	// full name is "Trailing .kmat", which no longer ends in a space.
	EXPECT_TRUE(CreateContentMaterial(Content.Get(), "", "Trailing "));
}
} // namespace
