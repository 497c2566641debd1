// Runs the player program itself on small games and on the development content, under a
// real display with software Vulkan, and checks its exit code and log lines.

#include "KorvoGame/InstalledGame.h"
#include "KorvoTest/TempFolder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
// The exit code stays -1 when the program could not be started or did not exit normally, which no
// expected code in these tests matches.
struct FRun
{
	int ExitCode = -1;
	std::string Output;
};

FRun RunOnce(const std::string& Arguments)
{
	FRun Run;
	// The shell runs this line, so callers quote their own paths. Standard error is merged into
	// the pipe because some expected messages are printed there.
	const std::string Command = fmt::format("'{}' {} 2>&1", KORVO_RUNTIME_PROGRAM, Arguments);
	FILE* Pipe = popen(Command.c_str(), "r");
	if (!Pipe)
	{
		return Run;
	}
	std::array<char, 4096> Buffer{};
	std::size_t Read = 0;
	// Reads to the end of the stream before closing the pipe, so the player can write as much as
	// it likes without blocking on a full pipe or losing its reader.
	while ((Read = std::fread(Buffer.data(), 1, Buffer.size(), Pipe)) > 0)
	{
		Run.Output.append(Buffer.data(), Read);
	}
	const int Status = pclose(Pipe);
	// The status from pclose is a wait status, not an exit code; a run ended by a signal has no
	// exit code and is reported as -1.
	Run.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
	return Run;
}

// The test display now and then refuses a new connection outright; that is the display,
// not the player, so only that failure earns another run.
FRun RunPlayer(const std::string& Arguments)
{
	FRun Run;
	// After a third refusal the last run is returned as it is, so the caller's checks fail and
	// show its output.
	for (int Attempt = 0; Attempt < 3; ++Attempt)
	{
		Run = RunOnce(Arguments);
		if (Run.Output.find("Failed to open display") == std::string::npos)
		{
			break;
		}
	}
	return Run;
}

// Keeps the shell from splitting a path at spaces.
std::string Quote(const std::filesystem::path& Path)
{
	return "'" + Path.string() + "'";
}

// Each line must appear after the one before it.
void ExpectLinesInOrder(const std::string& Output, const std::vector<std::string>& Lines)
{
	std::size_t From = 0;
	for (const std::string& Line : Lines)
	{
		// The search starts behind the previous match, so a line that occurs only earlier in the
		// output counts as missing. The assertion ends this helper alone; the calling test goes
		// on.
		const std::size_t Found = Output.find(Line, From);
		ASSERT_NE(Found, std::string::npos) << "missing, or out of order: " << Line << "\n" << Output;
		From = Found + Line.size();
	}
}

// Its four entities are counted in a log line that a test expects. The cube names the script
// "Game", which WriteGame stores as Scripts/Game.lua, so the tests' Lua code runs on that one
// entity.
constexpr const char* TestScene = R"({"format": "korvo-scene", "version": 1, "entities": [
	{"components": {"Name": {"Name": "Camera"}, "Transform": {"Position": [0, 2, 6], "Rotation": [0, 0, 0, 1], "Scale": [1, 1, 1]},
		"Camera": {"FieldOfView": 60, "NearPlane": 0.1, "FarPlane": 100, "Main": true}}},
	{"components": {"Name": {"Name": "Sun"}, "Transform": {"Position": [0, 5, 0], "Rotation": [-0.38, 0, 0, 0.92], "Scale": [1, 1, 1]},
		"DirectionalLight": {"Color": [1, 1, 1], "Intensity": 3, "CastShadows": true, "ShadowSoftness": 0.02}}},
	{"components": {"Name": {"Name": "Floor"}, "Transform": {"Position": [0, -0.5, 0], "Rotation": [0, 0, 0, 1], "Scale": [10, 1, 10]},
		"Model": {"Asset": "builtin:cube", "Tint": [0.5, 0.5, 0.5], "Material": "", "Visible": true},
		"Collider": {"Shape": "Box"}}},
	{"components": {"Name": {"Name": "Cube"}, "Transform": {"Position": [0, 3, 0], "Rotation": [0, 0, 0, 1], "Scale": [1, 1, 1]},
		"Model": {"Asset": "builtin:cube", "Tint": [1, 0.3, 0.2], "Material": "", "Visible": true}, "Script": {"Script": "Game"},
		"RigidBody": {"Mass": 1}, "Collider": {"Shape": "Box"}}}]})";

// The name "Hud" is what the manifest's start screens and the Lua code refer to.
constexpr const char* TestScreen = R"({"Type": "UI", "Version": 1, "Name": "Hud",
	"Root": {"Name": "Root", "Type": "Panel", "AnchorMax": [1, 1], "OffsetMax": [0, 0]}})";

// A small exported game: a manifest whose file list describes every content file.
class FPlayerRunTest : public testing::Test
{
protected:
	// A skip in SetUp keeps the test body from running, so no player is started.
	void SetUp() override
	{
		if (std::getenv("DISPLAY") == nullptr)
		{
			GTEST_SKIP() << "No display: run the player tests under xvfb-run.";
		}
	}

	// The content is written before DescribeFile reads it, so the manifest describes the files as
	// they are on disk. A test that wants a damaged game changes a file after this call.
	void WriteGame(const std::string& Script = "return { OnUpdate = function(self, dt) end }",
	               const std::string& Scene = "Scenes/Main.kmap")
	{
		Folder.Write("Content/" + Scene, TestScene);
		Folder.Write("Content/Scripts/Game.lua", Script);
		Folder.Write("Content/UI/Hud.kui", TestScreen);
		FGameManifest Manifest;
		Manifest.Name = "Player Test";
		Manifest.Scenes = {Scene};
		Manifest.StartScreens = {"Hud"};
		for (const std::string& Path : {Scene, std::string("Scripts/Game.lua"), std::string("UI/Hud.kui")})
		{
			Manifest.Files.push_back(DescribeFile(Folder.Get() / "Content" / Path, Path).Value);
		}
		Folder.Write("Game.json", WriteGameManifest(Manifest));
	}

	std::string GameArguments() const { return "--game " + Quote(Folder.Get()); }

	FTempFolder Folder;
};

// The order of the lines matters as well as their presence: the file check is reported before the
// version line, and the frame count comes last.
TEST_F(FPlayerRunTest, VerifiedGamePassesTheSmokeTest)
{
	WriteGame();
	const FRun Run = RunPlayer(GameArguments() + " --verify --smoke-test --timings");
	EXPECT_EQ(Run.ExitCode, 0) << Run.Output;
	ExpectLinesInOrder(Run.Output,
	                   {"Checked 3 files of the game", "KORVO 0.1.0",
	                    "Loaded scene '" + (Folder.Get() / "Content/Scenes/Main.kmap").native() + "' with 4 entities",
	                    "Loaded 1 scripts from '" + (Folder.Get() / "Content/Scripts").native() + "'",
	                    "[Info] Runtime: GPU: shadows ", "Exited after presenting 120 frames"});
}

TEST_F(FPlayerRunTest, FailuresExitWithOne)
{
	WriteGame();
	// Character 10 is the space after the first colon, so the text now begins {"format":X and is
	// no longer JSON. The length stays the same, so the damage can be told from the contents but
	// not from the size.
	Folder.Write("Content/Scenes/Main.kmap", std::string(TestScene).replace(10, 1, "X"));
	struct FCase
	{
		std::string Arguments;
		std::string Line;
	};
	// The same damaged game gives different errors: with "--verify" the file check reports it,
	// without it the scene loader does. The bad "--nimbra" value is expected to be reported
	// although the scene is damaged too. The two cases without "--game" rely on there being no
	// Game.json next to the program.
	const FCase Cases[] = {
	    {GameArguments() + " --verify --smoke-test",
	     "[Error] Runtime: The game is damaged: 1 of 3 files are damaged or missing (changed: Scenes/Main.kmap)"},
	    {GameArguments() + " --smoke-test --nimbra max",
	     "--nimbra must be off, low, medium, high or ultra (not 'max')\n"},
	    {"--verify --smoke-test",
	     "[Error] Runtime: --verify needs a game: there is no Game.json next to the program, and no --game was given"},
	    {"--smoke-test --ui Nope", "[Error] Runtime: --ui: There is no screen named 'Nope'\n"},
	    {GameArguments() + " --smoke-test",
	     "[Error] Runtime: Failed to load the scene: " + (Folder.Get() / "Content/Scenes/Main.kmap").native() +
	         ": Scene is not valid JSON: "},
	};
	for (const FCase& Case : Cases)
	{
		const FRun Run = RunPlayer(Case.Arguments);
		EXPECT_EQ(Run.ExitCode, 1) << Case.Arguments << "\n" << Run.Output;
		EXPECT_NE(Run.Output.find(Case.Line), std::string::npos) << Case.Arguments << "\n" << Run.Output;
	}
}

TEST_F(FPlayerRunTest, SceneOptionFindsContentScenesAndWarnsOfUnknownOptions)
{
	WriteGame();
	// "my.kmap" gets a warning of its own because the mistyped option does not consume it. The
	// scene is named relative to the content folder and must still be found.
	const FRun Run = RunPlayer(GameArguments() + " --sceen my.kmap --scene Scenes/Main.kmap --smoke-test");
	EXPECT_EQ(Run.ExitCode, 0) << Run.Output;
	ExpectLinesInOrder(Run.Output, {"[Warning] Runtime: Ignored '--sceen': the player has no such option",
	                                "[Warning] Runtime: Ignored 'my.kmap': the player has no such option",
	                                "Loaded scene '" + (Folder.Get() / "Content/Scenes/Main.kmap").native() + "'"});

	const FRun Missing = RunPlayer(GameArguments() + " --scene Scenes/Missing.kmap --smoke-test");
	EXPECT_EQ(Missing.ExitCode, 1) << Missing.Output;
	// The player inherits this process's working folder, and a scene found in neither folder is
	// reported by its working-folder path.
	const std::filesystem::path Tried = std::filesystem::current_path() / "Scenes/Missing.kmap";
	EXPECT_NE(Missing.Output.find("Failed to load the scene: Cannot open scene file '" + Tried.native() + "'"),
	          std::string::npos)
	    << Missing.Output;
}

TEST_F(FPlayerRunTest, ScriptQuitEndsThePlayerWithZero)
{
	// Counts updates in the script's own table and quits on the fifth. The run has no
	// "--smoke-test", so the script's request is what ends it.
	WriteGame(R"(return { OnUpdate = function(self, dt)
		self.n = (self.n or 0) + 1
		if self.n == 5 then korvo.quit() end
	end })");
	const FRun Run = RunPlayer(GameArguments() + " --no-audio");
	EXPECT_EQ(Run.ExitCode, 0) << Run.Output;
	EXPECT_NE(Run.Output.find("Exited after presenting"), std::string::npos) << Run.Output;
}

TEST_F(FPlayerRunTest, MissingRequestedSceneIsLoggedOnce)
{
	// The counter keeps rising, so the load is requested in the third update alone. The failed
	// request must leave the current world running until the smoke test ends with zero.
	WriteGame(R"(return { OnUpdate = function(self, dt)
		self.n = (self.n or 0) + 1
		if self.n == 3 then korvo.scene.load("Scenes/Missing.kmap") end
	end })");
	const FRun Run = RunPlayer(GameArguments() + " --smoke-test");
	EXPECT_EQ(Run.ExitCode, 0) << Run.Output;
	const std::string Line = "korvo.scene.load: cannot load 'Scenes/Missing.kmap'";
	const std::size_t First = Run.Output.find(Line);
	ASSERT_NE(First, std::string::npos) << Run.Output;
	// Searching again from just behind the first match finds a repeat if the failure were logged
	// on later frames.
	EXPECT_EQ(Run.Output.find(Line, First + 1), std::string::npos) << Run.Output;
}

// The key that reloads is offered for a start scene of one Content file, whatever its name.
TEST_F(FPlayerRunTest, StartScenesOfAnyContentNameReload)
{
	// The second name starts with two dots but is a plain file name, not a step to the parent
	// folder. In the script, the first world hides the screen and reloads on its third update; the
	// new world counts from one again, finds the screen hidden on its third update and quits.
	// Reaching six means that the reload did not come, and quitting then keeps the run from going
	// on for ever.
	for (const std::string Scene : {"Scenes/Main.kmap", "..Level.kmap"})
	{
		// The shown screens outlive the world, so the reloaded scene's script knows it came back.
		WriteGame(R"(return { OnUpdate = function(self, dt)
			self.n = (self.n or 0) + 1
			if self.n == 3 and korvo.ui.is_shown("Hud") then
				korvo.ui.hide("Hud")
				korvo.scene.reload()
			elseif self.n == 3 or self.n == 6 then
				korvo.quit()
			end
		end })",
		          Scene);
		const FRun Run = RunPlayer(GameArguments() + " --no-audio");
		EXPECT_EQ(Run.ExitCode, 0) << Scene << "\n" << Run.Output;
		EXPECT_NE(Run.Output.find("Playing scene '" + Scene + "'"), std::string::npos) << Scene << "\n" << Run.Output;
		// The next round writes its scene into the same folder, so this one is removed to leave a
		// single scene there.
		std::filesystem::remove(Folder.Get() / "Content" / Scene);
	}
}

TEST_F(FPlayerRunTest, SceneChangeEveryFrameStillEndsTheSmokeTest)
{
	// A reload on every update leaves no frame to present, so the smoke test must end by itself
	// and report failure instead of waiting for its 120 frames.
	WriteGame(R"(return { OnUpdate = function(self, dt) korvo.scene.reload() end })");
	const FRun Run = RunPlayer(GameArguments() + " --smoke-test");
	EXPECT_EQ(Run.ExitCode, 1) << Run.Output;
	EXPECT_NE(Run.Output.find("Smoke test failed: only 0 frames were presented"), std::string::npos) << Run.Output;
}

TEST(PlayerRun, DevelopmentContentRunsCleanly)
{
	// This test does not use the fixture, so it needs its own display check.
	if (std::getenv("DISPLAY") == nullptr)
	{
		GTEST_SKIP() << "No display: run the player tests under xvfb-run.";
	}
	const FRun Run = RunPlayer("--smoke-test");
	EXPECT_EQ(Run.ExitCode, 0) << Run.Output;
	EXPECT_NE(Run.Output.find("Exited after presenting 120 frames"), std::string::npos) << Run.Output;
	// An exit code of zero does not rule out logged problems, so a single warning or error in the
	// output fails the test as well.
	EXPECT_EQ(Run.Output.find("[Warning]"), std::string::npos) << Run.Output;
	EXPECT_EQ(Run.Output.find("[Error]"), std::string::npos) << Run.Output;
}
} // namespace
