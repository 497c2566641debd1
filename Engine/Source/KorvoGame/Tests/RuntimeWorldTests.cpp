/*
 * Builds playable worlds from scene files and scripts in a temporary content folder and then
 * switches scenes the way a running game does. A script leaves a load request in the world, and
 * ChangeScene takes it up, checks the path and answers Changed, Kept or Lost. Kept means that the
 * old world is still in place, while Lost means that there is no world any more. The log is
 * captured because its messages are the only place where the reason for a refusal shows.
 */
#include "KorvoGame/RuntimeWorld.h"

#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Components.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoScripting/InputState.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoScripting/ScriptScenePath.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using testing::ElementsAre;

constexpr const char* OneCube = R"({"format": "korvo-scene", "version": 1, "entities": [
	{"components": {"Name": {"Name": "Cube"}, "Script": {"Script": "Mover"}}}]})";
constexpr const char* TwoEntities = R"({"format": "korvo-scene", "version": 1, "entities": [
	{"components": {"Name": {"Name": "A"}}}, {"components": {"Name": {"Name": "B"}}}]})";

// Holds what a world is built from. Setup keeps pointers to the fixture's own Types, Input and Ui,
// so these must outlive the worlds; a world kept in a test's local variable is gone before the
// fixture's fields are.
class FRuntimeWorldTest : public testing::Test
{
protected:
	FRuntimeWorldTest()
	{
		RegisterBuiltinComponents(Types);
		RegisterScriptComponents(Types);
		RegisterPhysicsComponents(Types);
		RegisterAudioComponents(Types);
		Setup.Types = &Types;
		Setup.ContentFolder = Folder.Get() / "Content";
		Setup.ScriptsFolder = Setup.ContentFolder / "Scripts";
		Setup.Input = &Input;
		Setup.Ui = &Ui;
		Folder.Write("Content/Scenes/One.kmap", OneCube);
		Folder.Write("Content/Scenes/Two.kmap", TwoEntities);
	}

	std::string ScenePath(const char* Name) const { return (Setup.ContentFolder / "Scenes" / Name).native(); }

	// Reports a failed build without ending the test, since a function that returns a value cannot
	// use ASSERT_TRUE. A test that wants to stop there has to check the returned pointer itself.
	std::unique_ptr<FRuntimeWorld> Build(const std::vector<std::string>& Scenes, const std::string& Current = "")
	{
		TResult<std::unique_ptr<FRuntimeWorld>> World = BuildWorld(Setup, Scenes, Current);
		EXPECT_TRUE(World) << World.Error;
		return std::move(World.Value);
	}

	FTempFolder Folder;
	FTypeRegistry Types;
	FInputState Input;
	FUiSystem Ui;
	FWorldSetup Setup;
};

TEST_F(FRuntimeWorldTest, TwoScenesLoadIntoOneRegistry)
{
	Folder.Write("Content/Scripts/Mover.lua", "return {}");
	FLogCapture Log;
	const std::unique_ptr<FRuntimeWorld> World = Build({ScenePath("One.kmap"), ScenePath("Two.kmap")});
	ASSERT_TRUE(World);
	std::size_t Count = 0;
	World->Registry.Each<FNameComponent>([&Count](FEntity, FNameComponent&) { ++Count; });
	// One entity from One.kmap and two from Two.kmap share the registry.
	EXPECT_EQ(Count, 3u);
	// The whole log is compared in order: scenes as they were listed, then the scripts.
	EXPECT_THAT(Log.TakeMessages(), ElementsAre("Loaded scene '" + ScenePath("One.kmap") + "' with 1 entities",
	                                            "Loaded scene '" + ScenePath("Two.kmap") + "' with 2 entities",
	                                            "Loaded 1 scripts from '" + Setup.ScriptsFolder.native() + "'"));
	EXPECT_EQ(World->Scripts.GetUiSystem(), &Ui);
	EXPECT_EQ(World->Scripts.GetInput(), &Input);
	// Ui and input come from Setup and are shared with the caller, but the physics world must be
	// the one inside this very world.
	EXPECT_EQ(World->Scripts.GetPhysicsWorld(), &World->Physics);
}

TEST_F(FRuntimeWorldTest, GameWithoutScriptsFolderPlays)
{
	// Nothing has created the Scripts folder here. That must count as zero scripts, not as a
	// failed build.
	FLogCapture Log;
	const std::unique_ptr<FRuntimeWorld> World = Build({ScenePath("Two.kmap")});
	ASSERT_TRUE(World);
	EXPECT_EQ(Log.TakeMessages().back(), "Loaded 0 scripts from '" + Setup.ScriptsFolder.native() + "'");
}

TEST_F(FRuntimeWorldTest, BuildFailuresNameTheSceneOrTheScripts)
{
	FLogCapture Log;
	const std::string Missing = ScenePath("Missing.kmap");
	EXPECT_EQ(BuildWorld(Setup, {Missing}, "").Error,
	          "Failed to load the scene: Cannot open scene file '" + Missing + "'");
	// The unfinished expression is a Lua syntax error. The rest of the message comes from the
	// script loader, so the test compares its start alone.
	Folder.Write("Content/Scripts/Broken.lua", "return 1 +");
	EXPECT_EQ(BuildWorld(Setup, {ScenePath("Two.kmap")}, "").Error.rfind("Failed to load the scripts: ", 0), 0u);
}

TEST_F(FRuntimeWorldTest, ContentScenePath)
{
	const std::filesystem::path Content = Setup.ContentFolder;
	std::filesystem::create_directories(Content / "Scenes/Sub");
	// Level.kmap itself was never written, so the path is worked out without the file having to
	// exist.
	EXPECT_EQ(GetContentScenePath(Content, (Content / "Scenes/Sub/Level.kmap").native()), "Scenes/Sub/Level.kmap");
	EXPECT_EQ(GetContentScenePath(Content, (Content / "Scenes/../Scenes/One.kmap").native()), "Scenes/One.kmap");
	EXPECT_EQ(GetContentScenePath(Content, (Content / "..Level.kmap").native()), "..Level.kmap")
	    << "a name that begins with two dots is inside";
	EXPECT_EQ(GetContentScenePath(Content, (Folder.Get() / "Elsewhere.kmap").native()), "");
	// Relative to Content this is '../..Elsewhere.kmap'. Together with the case of '..Level.kmap'
	// it shows that a whole '..' step decides, not a name's first two characters.
	EXPECT_EQ(GetContentScenePath(Content, (Folder.Get() / "..Elsewhere.kmap").native()), "");
	EXPECT_EQ(GetContentScenePath(Content, Content.native()), ".")
	    << "the folder itself is no scene file, but not outside";
}

TEST_F(FRuntimeWorldTest, SceneChangeReplacesTheWorld)
{
	std::unique_ptr<FRuntimeWorld> World = Build({ScenePath("One.kmap")}, "Scenes/One.kmap");
	std::string Current = "Scenes/One.kmap";
	World->Scripts.RequestSceneLoad("Scenes/Two.kmap");
	FLogCapture Log;
	EXPECT_EQ(ChangeScene(Setup, World, Current), ESceneChangeResult::Changed);
	std::size_t Count = 0;
	World->Registry.Each<FNameComponent>([&Count](FEntity, FNameComponent&) { ++Count; });
	EXPECT_EQ(Count, 2u) << "only the new scene's entities";
	EXPECT_EQ(Current, "Scenes/Two.kmap");
	EXPECT_EQ(World->Scripts.GetCurrentScene(), "Scenes/Two.kmap");
	EXPECT_EQ(Log.TakeMessages().back(), "Playing scene 'Scenes/Two.kmap'");
	// An empty request stands for the scene named in Current, so the world is rebuilt and Current
	// stays the same.
	World->Scripts.RequestSceneLoad("");
	EXPECT_EQ(ChangeScene(Setup, World, Current), ESceneChangeResult::Changed) << "an empty request reloads";
	EXPECT_EQ(Current, "Scenes/Two.kmap");
}

TEST_F(FRuntimeWorldTest, RefusedAndFailedRequestsKeepTheWorld)
{
	Folder.Write("Outside.kmap", TwoEntities);
	// The link lies inside Content but leads to its parent. 'Link/Outside.kmap' has no '..' in it
	// and names a real scene, so it is refused only if links are followed.
	std::filesystem::create_symlink(Folder.Get(), Setup.ContentFolder / "Link");
	struct FCase
	{
		std::string Request;
		std::string Current;
		std::string Error;
	};
	const std::string Absolute = (Folder.Get() / "Outside.kmap").native();
	// The empty request fails here because Current is empty too: a world made of two scenes has no
	// single file to reload. The next three are refused for their path, and the last has a good
	// path but no file.
	const FCase Cases[] = {
	    {"", "", "korvo.scene.reload: the scene is not one file of the Content folder"},
	    {"../Outside.kmap", "", "korvo.scene.load: '../Outside.kmap' is not a path below the content folder"},
	    {Absolute, "", "korvo.scene.load: '" + Absolute + "' is not a path below the content folder"},
	    {"Link/Outside.kmap", "", "korvo.scene.load: 'Link/Outside.kmap' is not a path below the content folder"},
	    {"Scenes/Missing.kmap", "",
	     "korvo.scene.load: cannot load 'Scenes/Missing.kmap': Cannot open scene file '" +
	         (Setup.ContentFolder / "Scenes/Missing.kmap").native() + "'"},
	};
	for (const FCase& Case : Cases)
	{
		std::unique_ptr<FRuntimeWorld> World = Build({ScenePath("One.kmap"), ScenePath("Two.kmap")});
		// Kept for its address alone, to tell whether ChangeScene swapped the world for another.
		const FRuntimeWorld* Old = World.get();
		std::string Current = Case.Current;
		World->Scripts.RequestSceneLoad(Case.Request);
		FLogCapture Log;
		EXPECT_EQ(ChangeScene(Setup, World, Current), ESceneChangeResult::Kept) << Case.Request;
		EXPECT_EQ(World.get(), Old);
		EXPECT_FALSE(World->Scripts.HasSceneLoadRequest()) << "a failed request is not retried";
		EXPECT_THAT(Log.TakeMessages(), ElementsAre(Case.Error));
	}
}

TEST_F(FRuntimeWorldTest, TheCurrentSceneIsReloadedAndEnteredAgainWhateverItsName)
{
	// The path has 7 + 130 + 1 + 130 + 11 = 279 bytes. It is split over two folders because common
	// file systems allow at most 255 bytes in one name. The assertion below fails if the limit is
	// ever raised past this length, as the case would then prove nothing.
	const std::string Long = "Scenes/" + std::string(130, 'a') + "/" + std::string(130, 'b') + "/Level.kmap";
	ASSERT_GT(Long.size(), MaxScriptScenePathBytes);
	for (const std::string& Scene : {std::string("Scenes/Level..2.kmap"), Long})
	{
		SCOPED_TRACE(Scene);
		Folder.Write("Content/" + Scene, TwoEntities);
		const std::string Full = (Setup.ContentFolder / Scene).native();
		std::unique_ptr<FRuntimeWorld> World = Build({Full}, Scene);
		std::string Current = Scene;
		// Both spellings of a reload, the empty one and the scene's own name, must skip the path
		// rules that would refuse this name in a new request.
		for (const std::string& Request : {std::string(), Scene})
		{
			World->Scripts.RequestSceneLoad(Request);
			EXPECT_EQ(ChangeScene(Setup, World, Current), ESceneChangeResult::Changed) << "request '" << Request << "'";
			EXPECT_EQ(Current, Scene);
		}
		// A reload that fails says it was the reload.
		std::filesystem::remove(Full);
		World->Scripts.RequestSceneLoad("");
		FLogCapture Log;
		EXPECT_EQ(ChangeScene(Setup, World, Current), ESceneChangeResult::Kept);
		EXPECT_THAT(Log.TakeMessages(), ElementsAre("korvo.scene.reload: cannot load '" + Scene +
		                                            "': Cannot open scene file '" + Full + "'"));
		// Any other scene of such a name is still a new request, and refused.
		World->Scripts.RequestSceneLoad("Scenes/Other..3.kmap");
		// The file does not exist, yet the message is about the path: the name is refused before
		// anything is opened.
		EXPECT_EQ(ChangeScene(Setup, World, Current), ESceneChangeResult::Kept);
		EXPECT_THAT(Log.TakeMessages(),
		            ElementsAre("korvo.scene.load: 'Scenes/Other..3.kmap' is not a path below the content folder"));
	}
}

TEST_F(FRuntimeWorldTest, WorldLostWhenTheNewScriptsFail)
{
	std::unique_ptr<FRuntimeWorld> World = Build({ScenePath("Two.kmap")});
	std::string Current;
	// Written after the first build, so that one succeeds and the next fails on its scripts. The
	// scene file still loads, which is what sets this apart from the Kept cases: the caller is
	// left with a null world and must check for Lost before using it.
	Folder.Write("Content/Scripts/Broken.lua", "return 1 +");
	World->Scripts.RequestSceneLoad("Scenes/Two.kmap");
	FLogCapture Log;
	EXPECT_EQ(ChangeScene(Setup, World, Current), ESceneChangeResult::Lost);
	EXPECT_EQ(World, nullptr);
	const std::vector<std::string> Messages = Log.TakeMessages();
	ASSERT_FALSE(Messages.empty());
	EXPECT_EQ(Messages.back().rfind("Failed to load the scripts: ", 0), 0u);
}
} // namespace
