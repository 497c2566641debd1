/*
 * Exercises the camera, input, pause and scene functions of the korvo table by running short Lua
 * snippets in the console. Eval returns a snippet's result as text, ErrorOf the message it raised,
 * and the tests then compare these with the registry, the linked FInputState or the engine's
 * pending scene request. Input and the content folder are optional links that a test sets itself,
 * so behaviour with and without them is covered. The scene path rules are tested through
 * korvo.scene.load and also directly through ValidateScriptScenePath, with symbolic links on disk.
 */
#include "ScriptInterfaceFixture.h"

#include "KorvoCore/Components.h"
#include "KorvoPlatform/PlatformInput.h"
#include "KorvoScripting/InputState.h"
#include "KorvoScripting/ScriptScenePath.h"
#include "KorvoTest/TempFolder.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>

namespace
{
class FGameFunctionTest : public FScriptInterfaceTest
{
protected:
	FEntity MakeCamera(bool bMain)
	{
		const FEntity Camera = Registry.CreateEntity();
		Registry.Add<FTransformComponent>(Camera);
		Registry.Add<FCameraComponent>(Camera).bMain = bMain;
		return Camera;
	}

	// Not linked to the engine until a test calls SetInput, so the unlinked case can be tested
	// from the same fixture.
	FInputState Input;
};
} // namespace

TEST_F(FGameFunctionTest, TheMainCameraIsChosenByFlagAndOnlyCameraEntitiesCanBecomeIt)
{
	EXPECT_EQ(Eval("return tostring(korvo.camera.main())"), "nil");
	const FEntity First = MakeCamera(false);
	const FEntity Second = MakeCamera(false);
	const FEntity Plain = Registry.CreateEntity();
	// Neither camera carries the flag, so the lookup falls back to the one created first instead
	// of giving nil.
	EXPECT_EQ(Eval("return korvo.camera.main()"), H(First));
	EXPECT_EQ(Eval("korvo.camera.set_main(" + H(Second) + ") return korvo.camera.main()"), H(Second));
	EXPECT_TRUE(Registry.Get<FCameraComponent>(Second).bMain);
	EXPECT_EQ(ErrorOf("korvo.camera.set_main(" + H(Plain) + ")"), "The entity has no Camera component");
	// A destroyed entity must be refused with the same message as a living one without a camera,
	// not cause a fault in the registry lookup.
	Registry.DestroyEntity(Plain);
	EXPECT_EQ(ErrorOf("korvo.camera.set_main(" + H(Plain) + ")"), "The entity has no Camera component");
	EXPECT_EQ(ErrorOf("korvo.camera.set_main()"),
	          "bad argument #1: expected an entity handle (a non-negative integer)");
	// The refused calls above must leave the earlier choice in place.
	EXPECT_EQ(Eval("return korvo.camera.main()"), H(Second));
}

TEST_F(FGameFunctionTest, InputReportsNothingHeldWithoutAnInputState)
{
	// The text also pins the Lua number types: axis gives the integer 0, while mouse movement and
	// analog values are floats and print as 0.0.
	EXPECT_EQ(
	    Eval("local x, y = korvo.input.mouse_delta() return table.concat({tostring(korvo.input.down('W')), "
	         "tostring(korvo.input.pressed('W')), korvo.input.axis('A', 'D'), x, y, korvo.input.analog('LeftStickX'), "
	         "tostring(korvo.input.cursor_locked())}, ' ')"),
	    "false false 0 0.0 0.0 0.0 false");
	// The call raises no error, but without an input state there is nowhere to keep the request,
	// so it reads back as false.
	EXPECT_EQ(Eval("korvo.input.set_cursor_locked(true) return tostring(korvo.input.cursor_locked())"), "false");
}

TEST_F(FGameFunctionTest, KeysAxesMouseAndTheCursorRequestReadTheLinkedInput)
{
	Engine->SetInput(&Input);
	// The first key counts as -1 and the second as +1, and the two are added: D alone gives 1,
	// both give 0, A alone gives -1. The lower-case 'a' shows that key names match whatever their
	// case.
	const char* Axis = "return korvo.input.axis('a', 'D')";
	EXPECT_EQ(Eval(Axis), "0");
	Input.SetDown(EInputKey::D, true);
	EXPECT_EQ(Eval(Axis), "1");
	Input.SetDown(EInputKey::A, true);
	EXPECT_EQ(Eval(Axis), "0");
	Input.SetDown(EInputKey::D, false);
	EXPECT_EQ(Eval(Axis), "-1");
	EXPECT_EQ(Eval("return tostring(korvo.input.down('a')) .. tostring(korvo.input.down('LEFTSHIFT'))"), "truefalse");

	EXPECT_EQ(Eval("return tostring(korvo.input.pressed('Space'))"), "false");
	Input.SetDown(EInputKey::Space, true);
	EXPECT_EQ(Eval("return tostring(korvo.input.pressed('space'))"), "true");
	// EndFrame ends the pressed state but keeps the key held, so from here pressed is false while
	// down stays true.
	Input.EndFrame();
	EXPECT_EQ(Eval("return tostring(korvo.input.pressed('space')) .. tostring(korvo.input.down('space'))"),
	          "falsetrue");

	Input.AddMouseMotion(3.5f, -2.0f);
	EXPECT_EQ(Eval("local x, y = korvo.input.mouse_delta() return x .. ' ' .. y"), "3.5 -2.0");
	FGamepadReading Pad;
	Pad.bConnected = true;
	Pad.RightTrigger = 1.0f;
	Input.SetGamepad(Pad);
	// The expected value is read from Input itself, so this checks that the script sees the
	// engine's value without fixing what a full pull maps to. The check below rules out that both
	// are merely zero.
	EXPECT_EQ(Eval("return korvo.input.analog('righttrigger')"),
	          fmt::format("{:.1f}", Input.GetAxis(EInputAxis::RightTrigger)));
	EXPECT_GT(Input.GetAxis(EInputAxis::RightTrigger), 0.5f);

	EXPECT_EQ(Eval("korvo.input.set_cursor_locked(true) return tostring(korvo.input.cursor_locked())"), "true");
	EXPECT_TRUE(Input.IsCursorLockRequested());
	Eval("korvo.input.set_cursor_locked(false)");
	EXPECT_FALSE(Input.IsCursorLockRequested());
}

TEST_F(FGameFunctionTest, KeyAxisAndSwitchArgumentsAreCheckedEvenWithoutInput)
{
	// SetInput is not called here, so a function that returned its neutral value before checking
	// its arguments would fail these rows.
	const std::string Keys = ListInputKeyNames();
	const std::string Axes = ListInputAxisNames();
	struct FCase
	{
		std::string Call;
		std::string Message;
	};
	// Arguments are checked from left to right: axis('Nope', 4) has two bad ones and reports the
	// first, while axis('A', 4) gets as far as the second. For set_paused, a missing argument and
	// nil give the same message.
	const FCase Cases[] = {
	    {"korvo.input.down(5)", "bad argument #1: a key name is expected (one of " + Keys + ")"},
	    {"korvo.input.pressed()", "bad argument #1: a key name is expected (one of " + Keys + ")"},
	    {"korvo.input.down('Jump')", "Unknown key 'Jump'. Keys: " + Keys},
	    {"korvo.input.axis('A', 4)", "bad argument #2: a key name is expected (one of " + Keys + ")"},
	    {"korvo.input.axis('Nope', 4)", "Unknown key 'Nope'. Keys: " + Keys},
	    {"korvo.input.analog(1)", "bad argument #1: an axis name is expected (one of " + Axes + ")"},
	    {"korvo.input.analog('Throttle')", "Unknown axis 'Throttle'. Axes: " + Axes},
	    {"korvo.input.set_cursor_locked(1)", "bad argument #1: true or false is expected"},
	    {"korvo.game.set_paused()", "bad argument #1: true or false is expected"},
	    {"korvo.game.set_paused(nil)", "bad argument #1: true or false is expected"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ErrorOf(Case.Call), Case.Message) << Case.Call;
	}
}

TEST_F(FGameFunctionTest, PausingTakesEffectAtOnceForTheEntitiesThatFollow)
{
	AddModule("Pauser", "return { OnUpdate = function() korvo.game.set_paused(true) end }");
	AddModule("Walker", TracingModule);
	// Creation order matters: Pauser must be updated before Walker. The pause then holds within
	// the same Update, and the empty trace shows that Walker got neither its start nor its update.
	MakeScripted("Pauser");
	const FEntity Walker = MakeScripted("Walker");
	Engine->Update(0.1f);
	EXPECT_TRUE(Engine->IsPaused());
	EXPECT_EQ(TakeTrace(), "");
	// The console still runs while the game is paused; otherwise the pause could not be lifted
	// from there.
	EXPECT_EQ(Eval("return tostring(korvo.game.is_paused())"), "true");
	EXPECT_EQ(Eval("korvo.game.set_paused(false) return tostring(korvo.game.is_paused())"), "false");
	static_cast<void>(Walker);
}

TEST_F(FGameFunctionTest, SceneRequestsAreRecordedAndTheCurrentSceneIsReadBack)
{
	EXPECT_EQ(Eval("return korvo.scene.current()"), "");
	// The name holds a zero byte: 10 characters, the zero and 5 more make 16. The length is passed
	// because construction from the literal alone would stop at 10, and Lua must see all 16.
	Engine->SetCurrentScene(std::string("Scenes/One\0.kmap", 16));
	EXPECT_EQ(Eval("return #korvo.scene.current()"), "16");
	Eval("korvo.scene.load('Scenes/Two.kmap')");
	EXPECT_EQ(Engine->TakeSceneLoadRequest(), std::optional<std::string>("Scenes/Two.kmap"));
	// Requests do not queue up. The second load replaces the first, so one take returns the last
	// path.
	Eval("korvo.scene.load('Scenes/Two.kmap') korvo.scene.load('Levels/Deep/Three.kmap')");
	EXPECT_EQ(Engine->TakeSceneLoadRequest(), std::optional<std::string>("Levels/Deep/Three.kmap"));
	Eval("korvo.scene.reload()");
	// A reload is recorded as a present but empty path, which differs from having no request.
	// Taking it clears it, as the next check shows.
	EXPECT_EQ(Engine->TakeSceneLoadRequest(), std::optional<std::string>(""));
	EXPECT_FALSE(Engine->HasSceneLoadRequest());
}

TEST_F(FGameFunctionTest, SceneLoadRefusesPathsOutsideTheContentFolderAndOtherFiles)
{
	const std::string Long = std::string(256, 'a') + ".kmap";
	ASSERT_EQ(Long.size(), 261u);
	// Fits comes to 260 bytes and Long to 261, so together they pin the longest accepted path at
	// 260.
	const std::string Fits = std::string(255, 'a') + ".kmap";
	const char* Outside = "is not a path below the content folder";
	const char* NotScene = "is not a scene file (.kmap)";
	struct FCase
	{
		std::string Path;
		const char* Problem;
	};
	// The empty path lacks the extension too but gets the first message, so the form is checked
	// before the file type. Two dots are refused even inside a name such as '..Level', and
	// backslashes and drive prefixes are refused on every platform. The extension is matched by
	// case and needs a name in front of it.
	const FCase Cases[] = {
	    {"", Outside},
	    {"/etc/Level.kmap", Outside},
	    {"\\server\\Level.kmap", Outside},
	    {"Scenes/../../Level.kmap", Outside},
	    {"Scenes/..Level.kmap", Outside},
	    {"C:Level.kmap", Outside},
	    {"Scenes\\Level.kmap", Outside},
	    {Long, Outside},
	    {"Scenes/Level.kmapx", NotScene},
	    {"Scenes/Level.KMAP", NotScene},
	    {"Scenes/Level.json", NotScene},
	    {".kmap", NotScene},
	};
	for (const FCase& Case : Cases)
	{
		// A long bracket string passes the bytes through without escapes.
		EXPECT_EQ(ErrorOf("korvo.scene.load([==[" + Case.Path + "]==])"),
		          "korvo.scene.load: '" + Case.Path + "' " + Case.Problem)
		    << Case.Path;
	}
	// The message is raised as zero-terminated text, so it ends at the zero byte.
	EXPECT_EQ(ErrorOf("korvo.scene.load('Scenes/Le\\0vel.kmap')"), "korvo.scene.load: 'Scenes/Le");
	EXPECT_EQ(ErrorOf("korvo.scene.load(5)"), "bad argument #1: expected a string, got number");
	// This has to come before the two accepted calls below, since those do record a request.
	EXPECT_FALSE(Engine->HasSceneLoadRequest());
	EXPECT_EQ(ErrorOf("korvo.scene.load('" + Fits + "')"), "no error");
	EXPECT_EQ(ErrorOf("korvo.scene.load('a.kmap')"), "no error");
}

TEST_F(FGameFunctionTest, TheCurrentSceneCanBeEnteredAgainWhateverItsName)
{
	// As new scenes both names would be refused, one for its two dots and one for its 305 bytes.
	// An exact match with the current scene lets them through.
	for (const std::string& Current : {std::string("Scenes/Level..2.kmap"), std::string(300, 'a') + ".kmap"})
	{
		Engine->SetCurrentScene(Current);
		EXPECT_EQ(ErrorOf("korvo.scene.load([==[" + Current + "]==])"), "no error") << Current;
		EXPECT_EQ(Engine->TakeSceneLoadRequest(), std::optional<std::string>(Current));
		EXPECT_EQ(ErrorOf("korvo.scene.load('Scenes/Other..2.kmap')"),
		          "korvo.scene.load: 'Scenes/Other..2.kmap' is not a path below the content folder")
		    << "a new scene still follows the rules";
	}
}

TEST(FScriptScenePathTest, AContentFolderKeepsPathsInsideItThroughSymbolicLinks)
{
	FTempFolder Temp;
	const std::filesystem::path Content = Temp.Get() / "Content";
	Temp.Write("Content/Scenes/Inside.kmap", "{}");
	Temp.Write("Secret/Outside.kmap", "{}");
	// Escape and Link.kmap lead out to Secret, one as a folder and one as a file, while Alias is a
	// link that stays inside Content.
	std::filesystem::create_directory_symlink(Temp.Get() / "Secret", Content / "Escape");
	std::filesystem::create_symlink(Temp.Get() / "Secret/Outside.kmap", Content / "Scenes/Link.kmap");
	std::filesystem::create_directory_symlink(Content / "Scenes", Content / "Alias");

	EXPECT_TRUE(ValidateScriptScenePath("Scenes/Inside.kmap", Content));
	// A missing file passes, because the check is about where the path leads and not whether the
	// scene exists.
	EXPECT_TRUE(ValidateScriptScenePath("Scenes/NotYetThere.kmap", Content));
	EXPECT_TRUE(ValidateScriptScenePath("Alias/Inside.kmap", Content));
	// As text these paths look like ordinary relative ones. Only resolving the links shows that
	// they end in Secret, beside the content folder.
	EXPECT_EQ(ValidateScriptScenePath("Escape/Outside.kmap", Content).Error,
	          "korvo.scene.load: 'Escape/Outside.kmap' is not a path below the content folder");
	EXPECT_EQ(ValidateScriptScenePath("Scenes/Link.kmap", Content).Error,
	          "korvo.scene.load: 'Scenes/Link.kmap' is not a path below the content folder");
	// Without a content folder only the form is checked.
	EXPECT_TRUE(ValidateScriptScenePath("Escape/Outside.kmap", {}));
}

TEST_F(FGameFunctionTest, SceneLoadFollowsLinksWhenTheEngineKnowsTheContentFolder)
{
	FTempFolder Temp;
	Temp.Write("Secret/Outside.kmap", "{}");
	std::filesystem::create_directories(Temp.Get() / "Content");
	std::filesystem::create_directory_symlink(Temp.Get() / "Secret", Temp.Get() / "Content/Escape");
	// The path is well formed, so it is refused only because the engine now has a folder to
	// resolve it against.
	Engine->SetContentFolder(Temp.Get() / "Content");
	EXPECT_EQ(ErrorOf("korvo.scene.load('Escape/Outside.kmap')"),
	          "korvo.scene.load: 'Escape/Outside.kmap' is not a path below the content folder");
	EXPECT_FALSE(Engine->HasSceneLoadRequest());
}
