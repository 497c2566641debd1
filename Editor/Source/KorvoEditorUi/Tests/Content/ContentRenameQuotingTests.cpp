// A folder renamed through the content browser's popup to a name with quotes and signs: every
// file that names it is rewritten in its own syntax, and the project then loads as the player
// loads it (scene, scripts run, material, screen) with every path reading as the new name.

#include "Content/ContentBrowserDrawing.h"
#include "KorvoAssets/MaterialAsset.h"
#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Components.h"
#include "KorvoGame/RuntimeWorld.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoUI/UiFile.h"

#include <GLFW/glfw3.h>
#include <algorithm>

namespace
{
using EAction = FContentBrowserPanel::EAction;

constexpr const char* SpawnerScript = R"(local Spawner = {}
Spawner.single = 'Crates/Crate.gltf'
Spawner.double = "Crates/Crate.gltf"
Spawner.long = [==[Crates/Crate.gltf]==]

function Spawner:OnStart()
	korvo.log(Spawner.single .. "|" .. Spawner.double .. "|" .. Spawner.long)
end

return Spawner
)";

constexpr const char* MainScene = R"({"format": "korvo-scene", "version": 1, "entities": [
	{"components": {"Name": {"Name": "Spawner"}, "Transform": {"Position": [0, 0, 0], "Rotation": [0, 0, 0, 1], "Scale": [1, 1, 1]},
		"Model": {"Asset": "Crates/Crate.gltf", "Tint": [1, 1, 1], "Material": "Crates/Crate.kmat", "Visible": true},
		"Script": {"Script": "Spawner"}}}]})";

class ContentRenameQuoting : public ContentBrowserDrawing
{
protected:
	void SetUp() override
	{
		Content.Write("Crates/Crate.gltf", "{}");
		Content.Write("Crates/Crate.png", "p");
		FMaterialAsset Material;
		Material.TexturePaths[0] = "Crates/Crate.png";
		Content.Write("Crates/Crate.kmat", SerializeMaterialAsset(Material));
		Content.Write("Scripts/Spawner.lua", SpawnerScript);
		Content.Write("Scenes/Main.kmap", MainScene);
		FUiDocument Screen = MakeUiDocument("Hud");
		FUiWidget& Picture = Screen.Root.Children.emplace_back();
		Picture.Name = "Picture";
		Picture.Type = EUiWidgetType::Image;
		Picture.Image = "Crates/Crate.png";
		Content.Write("UI/Hud.kui", SerializeUiDocument(Screen));
		Ui.RunFrames(2, Draw);
	}

	// Renames the top-level item Path to Name as a user does: F2's popup, the name typed, Enter.
	void RenameThroughThePopup(const std::string& Path, const std::string& Name)
	{
		Panel.BeginAction(EAction::Rename, Path);
		Ui.RunFrames(2, Draw);
		Ui.TypeText(Name, Draw);
		Ui.TapKey(GLFW_KEY_ENTER, Draw);
		Ui.RunFrames(2, Draw);
	}

	std::string ReadContent(const char* Path) const { return FTempFolder::Read(Content.Get() / Path); }

	// Loads the project as the player does, runs one frame of its scripts and checks that every
	// path reads as Folder's.
	void ExpectTheProjectLoadsFrom(const std::string& Folder)
	{
		FTypeRegistry Types;
		RegisterBuiltinComponents(Types);
		RegisterScriptComponents(Types);
		RegisterPhysicsComponents(Types);
		RegisterAudioComponents(Types);
		FWorldSetup Setup;
		Setup.Types = &Types;
		Setup.ContentFolder = Content.Get();
		Setup.ScriptsFolder = Content.Get() / "Scripts";
		FLogCapture Log;
		TResult<std::unique_ptr<FRuntimeWorld>> World =
		    BuildWorld(Setup, {(Content.Get() / "Scenes/Main.kmap").string()}, "Scenes/Main.kmap");
		ASSERT_TRUE(World) << World.Error;
		World.Value->Scripts.Update(1.0f / 60.0f);
		std::vector<std::string> Models;
		World.Value->Registry.Each<FModelComponent>(
		    [&](FEntity Entity, FModelComponent& Model)
		    {
			    Models.push_back(Model.Asset);
			    Models.push_back(Model.Material);
			    EXPECT_EQ(World.Value->Scripts.GetScriptError(Entity), "") << "the script runs";
		    });
		EXPECT_EQ(Models, (std::vector<std::string>{Folder + "/Crate.gltf", Folder + "/Crate.kmat"}));
		const std::vector<std::string> Lines = Log.TakeMessages();
		const std::string Path = Folder + "/Crate.gltf";
		EXPECT_NE(std::find(Lines.begin(), Lines.end(), Path + "|" + Path + "|" + Path), Lines.end())
		    << "both quotes and the long string read as the new path";

		const TResult<FMaterialAsset> Material = LoadMaterialAsset(Folder + "/Crate.kmat", Content.Get());
		ASSERT_TRUE(Material) << Material.Error;
		EXPECT_EQ(Material.Value.TexturePaths[0], Folder + "/Crate.png");
		const TResult<FUiDocument> Screen = ParseUiDocument(ReadContent("UI/Hud.kui"));
		ASSERT_TRUE(Screen) << Screen.Error;
		ASSERT_EQ(Screen.Value.Root.Children.size(), 1u);
		EXPECT_EQ(Screen.Value.Root.Children[0].Image, Folder + "/Crate.png");
	}
};

// Renamed and renamed back: the way there writes each quote's escapes, the way back finds them.
TEST_F(ContentRenameQuoting, EveryFileNamingARenamedFolderLoadsWithTheNewName)
{
	struct FCase
	{
		std::string Name;
		std::string SingleQuoted; // how the script's single-quoted path reads after the rename
	};
	const FCase Cases[] = {
	    {"Al's", R"('Al\'s/Crate.gltf')"},
	    {"A !#$&'()+,-.;=@[]^_`{}~Z\xC3\xA9", "'A !#$&\\'()+,-.;=@[]^_`{}~Z\xC3\xA9/Crate.gltf'"},
	    {"Caf\xC3\xA9 x+y", "'Caf\xC3\xA9 x+y/Crate.gltf'"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		RenameThroughThePopup("Crates", Case.Name);
		ASSERT_EQ(Panel.Action, EAction::None) << Panel.ActionError;
		ASSERT_TRUE(std::filesystem::is_directory(Content.Get() / Case.Name));
		const std::string Script = ReadContent("Scripts/Spawner.lua");
		EXPECT_NE(Script.find("Spawner.single = " + Case.SingleQuoted), std::string::npos) << Script;
		EXPECT_NE(Script.find("Spawner.double = \"" + Case.Name + "/Crate.gltf\""), std::string::npos) << Script;
		ASSERT_NO_FATAL_FAILURE(ExpectTheProjectLoadsFrom(Case.Name));

		RenameThroughThePopup(Case.Name, "Crates");
		ASSERT_EQ(Panel.Action, EAction::None) << Panel.ActionError;
		EXPECT_EQ(ReadContent("Scripts/Spawner.lua"), SpawnerScript) << "the escaped paths were found again";
		ASSERT_NO_FATAL_FAILURE(ExpectTheProjectLoadsFrom("Crates"));
	}
}

// A name holding "]]" ends a long string early, whether the string holds the path or a quoted
// path stands inside it: the rename is refused before anything moves, naming the script.
TEST_F(ContentRenameQuoting, ARenameThatWouldBreakAScriptIsRefusedNamingIt)
{
	struct FCase
	{
		std::string Name;
		std::string Notes; // a second script, when not empty
		std::string Error;
	};
	const FCase Cases[] = {
	    {"a]]b", "local Notes = [[Crates live in 'Crates/Crate.gltf']]\nreturn {}\n",
	     "'Crates' was not renamed: the new path cannot stand where Scripts/Notes.lua holds the old one: rewritten, "
	     "the script would not load (Scripts/Notes.lua:1:"},
	    {"a]==]b", "",
	     "'Crates' was not renamed: Scripts/Spawner.lua holds 'Crates/Crate.gltf' in a long string ([[ ]]), which the "
	     "new name would end early. Write the path there in quotes, or choose another name."},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		std::filesystem::remove(Content.Get() / "Scripts/Notes.lua");
		if (!Case.Notes.empty())
		{
			Content.Write("Scripts/Notes.lua", Case.Notes);
		}
		RenameThroughThePopup("Crates", Case.Name);
		EXPECT_EQ(Panel.Action, EAction::Rename) << "the popup stays with the reason";
		EXPECT_EQ(Panel.ActionError.substr(0, Case.Error.size()), Case.Error);
		EXPECT_TRUE(std::filesystem::is_directory(Content.Get() / "Crates")) << "nothing moved";
		EXPECT_FALSE(std::filesystem::exists(Content.Get() / Case.Name));
		EXPECT_EQ(ReadContent("Scripts/Spawner.lua"), SpawnerScript) << "no file was written";
		if (!Case.Notes.empty())
		{
			EXPECT_EQ(ReadContent("Scripts/Notes.lua"), Case.Notes);
		}
		Ui.TapKey(GLFW_KEY_ESCAPE, Draw);
		Ui.RunFrames(2, Draw);
		ASSERT_NO_FATAL_FAILURE(ExpectTheProjectLoadsFrom("Crates"));
	}
}
} // namespace
