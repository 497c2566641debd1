// KorvoRuntime: finds the game (beside the program, or --game), optionally verifies it, opens
// the window in the remembered display mode, builds the services and the world, and runs the
// frame loop. Exit code 0 when the window closes, 1 on any failure.

#include "FrameLoop.h"
#include "PlayerInput.h"
#include "PlayerOptions.h"
#include "ScenePaths.h"

#include "KorvoAudio/AudioEngine.h"
#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Log.h"
#include "KorvoCore/Version.h"
#include "KorvoGame/DisplayPreference.h"
#include "KorvoGame/GameFileNames.h"
#include "KorvoGame/InstalledGame.h"
#include "KorvoGame/RuntimeWorld.h"
#include "KorvoGame/UserFolders.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoPlatform/Window.h"
#include "KorvoPlatform/WindowDisplay.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoRHI/UiRenderer.h"
#include "KorvoRHI/VulkanRenderer.h"
#include "KorvoScripting/InputState.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoUI/UiSystem.h"

#include <fmt/format.h>

#include <cstdio>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

namespace
{
// What the game lookup decides; the opened game itself is not kept.
struct FGameChoice
{
	// The development folders serve when no game is found; ChooseGame overwrites them with the
	// game's own.
	std::filesystem::path ContentFolder = KORVO_DEVELOPMENT_CONTENT;
	std::filesystem::path ScriptsFolder = std::filesystem::path(KORVO_DEVELOPMENT_CONTENT) / "Scripts";
	std::string WindowTitle = "KORVO";
	FGameSettings Settings;
	std::string GameName;
	std::vector<std::string> StartScreens;
	std::vector<std::string> Scenes;
	// Empty means that no game was opened; RunPlayer then neither loads nor keeps a display
	// choice.
	std::filesystem::path GamePath;
};

// LeakSanitizer reports at exit, after the renderer has unloaded the Vulkan driver, and then
// cannot name the driver's own leaks for the suppressions; sanitizer builds keep it loaded.
void KeepVulkanDriverLoaded()
{
#if defined(__SANITIZE_ADDRESS__)
	// RTLD_NOLOAD loads nothing: it only adds a reference to a library already in the process. So
	// this must run after the Vulkan renderer was created, and the handle is deliberately not
	// closed, as dlclose would drop the reference again.
	dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NOLOAD);
#endif
}

void LogError(const std::string& Message)
{
	FLog::Write(ELogVerbosity::Error, "Runtime", Message);
}

std::filesystem::path FindGameBesideProgram()
{
	const std::filesystem::path Candidate = GetExecutablePath().parent_path() / GameManifestFileName;
	std::error_code Error;
	// With an unknown program path the candidate has no parent folder and would be looked up in
	// the working folder, so it is refused. The error_code overload makes a failed lookup count as
	// "no file" instead of throwing.
	if (!Candidate.parent_path().empty() && std::filesystem::is_regular_file(Candidate, Error))
	{
		return Candidate;
	}
	return {};
}

std::vector<std::string> ResolveCommandLineScenes(const FPlayerOptions& Options,
                                                  const std::filesystem::path& ContentFolder)
{
	std::error_code Error;
	const std::filesystem::path WorkingFolder = std::filesystem::current_path(Error);
	std::vector<std::string> Scenes;
	for (const std::string& Scene : Options.Scenes)
	{
		Scenes.push_back(ResolveScenePath(Scene, WorkingFolder, ContentFolder));
	}
	return Scenes;
}

// Gives no value after logging the reason, so the caller only has to return 1. Scenes from the
// command line win over the game's list, and that list or the two demo scenes fill in when there
// are none.
std::optional<FGameChoice> ChooseGame(const FPlayerOptions& Options)
{
	FGameChoice Choice;
	// A path given with --game is final: if it cannot be opened, the program fails and does not
	// fall back to the game beside it.
	Choice.GamePath = Options.Game.empty() ? FindGameBesideProgram() : std::filesystem::path(Options.Game);
	if (Choice.GamePath.empty())
	{
		if (Options.bVerify)
		{
			LogError("--verify needs a game: there is no Game.json next to the program, and no --game was given");
			return std::nullopt;
		}
		Choice.Scenes = ResolveCommandLineScenes(Options, Choice.ContentFolder);
		if (Choice.Scenes.empty())
		{
			Choice.Scenes = {(Choice.ContentFolder / "Scenes/DemoGrid.kmap").native(),
			                 (Choice.ContentFolder / "Scenes/Showcase.kmap").native()};
		}
		return Choice;
	}
	const TResult<FInstalledGame> Game = OpenInstalledGame(Choice.GamePath);
	if (!Game)
	{
		LogError("Cannot open the game: " + Game.Error);
		return std::nullopt;
	}
	// The content check runs only on request and before a window exists; damage ends the start
	// here.
	if (Options.bVerify)
	{
		if (const FStatus Verified = VerifyGameContent(Game.Value); !Verified)
		{
			LogError("The game is damaged: " + Verified.Error);
			return std::nullopt;
		}
		FLog::Write(ELogVerbosity::Info, "Runtime",
		            fmt::format("Checked {} files of the game", Game.Value.Manifest.Files.size()));
	}
	// Refers into Game, which ends with this function, so everything needed later is copied into
	// Choice.
	const FGameManifest& Manifest = Game.Value.Manifest;
	// Must be set before the scenes are resolved below, since both the command line's and the
	// manifest's scenes are looked up with it.
	Choice.ContentFolder = Game.Value.ContentFolder;
	Choice.ScriptsFolder = Choice.ContentFolder / "Scripts";
	Choice.Settings = Manifest.Settings;
	Choice.WindowTitle = Manifest.Settings.WindowTitle.empty() ? Manifest.Name : Manifest.Settings.WindowTitle;
	Choice.GameName = Manifest.Name;
	Choice.StartScreens = Manifest.StartScreens;
	Choice.Scenes = ResolveCommandLineScenes(Options, Choice.ContentFolder);
	if (Choice.Scenes.empty())
	{
		for (const std::string& Scene : Manifest.Scenes)
		{
			Choice.Scenes.push_back((Choice.ContentFolder / Scene).native());
		}
	}
	return Choice;
}

// Screens named on the command line replace the game's start screens. A bad name there ends the
// program, while a start screen that cannot be shown is logged and the next one is tried.
bool ShowFirstScreens(FUiSystem& Ui, const FPlayerOptions& Options, const FGameChoice& Game)
{
	if (!Options.Screens.empty())
	{
		for (const std::string& Name : Options.Screens)
		{
			if (const FStatus Shown = Ui.Show(Name); !Shown)
			{
				LogError("--ui: " + Shown.Error);
				return false;
			}
		}
		return true;
	}
	for (const std::string& Name : Game.StartScreens)
	{
		if (const FStatus Shown = Ui.Show(Name); !Shown)
		{
			LogError("Start screen: " + Shown.Error);
		}
	}
	return true;
}

int RunPlayer(const FPlayerOptions& Options)
{
	for (const std::string& Argument : Options.Ignored)
	{
		FLog::Write(ELogVerbosity::Warning, "Runtime", DescribeIgnoredArgument(Argument));
	}
	const std::optional<FGameChoice> Game = ChooseGame(Options);
	if (!Game)
	{
		return 1;
	}
	FLog::Write(ELogVerbosity::Info, "Runtime", "KORVO " + FKorvoVersion::Current().ToString());

	FWindowDesc Desc;
	Desc.Title = Game->WindowTitle;
	// The size counts only as a pair: 1280 x 0 leaves both defaults of the window description in
	// place.
	if (Game->Settings.WindowWidth > 0 && Game->Settings.WindowHeight > 0)
	{
		Desc.Width = Game->Settings.WindowWidth;
		Desc.Height = Game->Settings.WindowHeight;
	}
	Desc.bResizable = Game->Settings.bResizable;
	std::unique_ptr<FWindow> Window = FWindow::Create(Desc);
	if (!Window)
	{
		LogError("Failed to create window");
		return 1;
	}

	// Works on the window's native handle, so it is created after the window and, as a later
	// local, goes before it.
	FWindowDisplay Display(Window->GetNativeHandle());
	std::filesystem::path PreferencePath;
	if (!Game->GamePath.empty())
	{
		PreferencePath = GetDisplayPreferencePath(GetUserSettingsDirectory(), Game->GameName);
	}
	const std::optional<EWindowMode> Stored =
	    PreferencePath.empty() ? std::nullopt : LoadDisplayPreference(PreferencePath);
	const EWindowMode StartMode =
	    ChooseStartupWindowMode(Game->Settings.WindowMode, Game->Settings.bAllowDisplayToggle, Stored);
	// A refused mode is not fatal: the player starts anyway, after a warning.
	if (const FStatus Mode = Display.SetMode(StartMode); !Mode)
	{
		FLog::Write(ELogVerbosity::Warning, "Runtime", "Cannot change the window mode: " + Mode.Error);
	}

	std::unique_ptr<FVulkanRenderer> Vulkan = FVulkanRenderer::Create(*Window);
	if (!Vulkan)
	{
		LogError("Failed to create Vulkan renderer");
		return 1;
	}
	KeepVulkanDriverLoaded();
	std::unique_ptr<FModelRenderer> Models = FModelRenderer::Create(Vulkan->GetDevice(), Game->ContentFolder);
	if (!Models)
	{
		LogError("Failed to create the model renderer");
		return 1;
	}

	// All component types are registered before BuildWorld gets the registry through Setup.
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	RegisterScriptComponents(Types);
	RegisterPhysicsComponents(Types);
	RegisterAudioComponents(Types);

	FAudioInit AudioOptions;
	// A smoke test runs the audio engine headless, just as --no-audio style options do through
	// bNoAudio.
	AudioOptions.bHeadless = Options.bSmokeTest || Options.bNoAudio;
	AudioOptions.ContentDirectory = Game->ContentFolder;
	std::unique_ptr<FAudioEngine> Audio = CreateAudioEngineWithFallback(AudioOptions);

	FInputState Input;
	FMouseMotionTracker Tracker;
	FUiSystem Ui;
	const int ScreenCount = LoadUiScreens(Ui, Game->ContentFolder);
	FLog::Write(ELogVerbosity::Info, "Runtime",
	            fmt::format("Loaded {} UI screens from '{}'", ScreenCount, (Game->ContentFolder / "UI").native()));
	if (!ShowFirstScreens(Ui, Options, *Game))
	{
		return 1;
	}

	// Holds plain pointers to the locals above. The copy in Loop.Setup points to the same objects,
	// so the input the loop polls is the input given to the world here.
	FWorldSetup Setup;
	Setup.Types = &Types;
	Setup.Audio = Audio.get();
	Setup.ContentFolder = Game->ContentFolder;
	Setup.ScriptsFolder = Game->ScriptsFolder;
	Setup.Input = &Input;
	Setup.Ui = &Ui;
	// Only a single scene gives the world a current scene. With several, such as the two demo
	// scenes, the name starts empty; the loop later hands this same string to ChangeScene.
	std::string CurrentScene =
	    Game->Scenes.size() == 1 ? GetContentScenePath(Game->ContentFolder, Game->Scenes.front()) : std::string();
	TResult<std::unique_ptr<FRuntimeWorld>> Built = BuildWorld(Setup, Game->Scenes, CurrentScene);
	if (!Built)
	{
		LogError(Built.Error);
		return 1;
	}
	std::unique_ptr<FRuntimeWorld> World = std::move(Built.Value);

	std::unique_ptr<FUiRenderer> UiRenderer = FUiRenderer::Create(Vulkan->GetDevice()->GetRef(), Game->ContentFolder);
	// Not fatal: the null pointer makes RenderFrame skip drawing the screens, which are still
	// updated.
	if (!UiRenderer)
	{
		LogError("Failed to create the user interface renderer: the screens will not be drawn");
	}

	FPlayerLoop Loop;
	Loop.Window = Window.get();
	Loop.Display = &Display;
	Loop.DisplayPreferencePath = PreferencePath;
	Loop.Settings = Game->Settings;
	Loop.Vulkan = Vulkan.get();
	Loop.Models = Models.get();
	Loop.UiRenderer = UiRenderer.get();
	Loop.Tracker = &Tracker;
	Loop.Setup = Setup;
	// The address of the owning pointer, not of the world: a scene change can replace the world
	// while this function stays its owner and destroys it in the right order.
	Loop.World = &World;
	Loop.CurrentScene = &CurrentScene;
	Loop.Environment = Options.Environment;
	Loop.bSmokeTest = Options.bSmokeTest;
	// The option is needed twice: here it makes the loop log timings, and in RenderSettings below
	// it is passed to the model renderer.
	Loop.bTimings = Options.bTimings;
	Loop.Camera.Position = glm::vec3(0.0f, 3.5f, 7.0f);
	Loop.Camera.Target = glm::vec3(0.0f, 0.3f, -1.0f);
	Loop.RenderSettings.Nimbra = SanitizeNimbraSettings(Options.Nimbra);
	Loop.RenderSettings.bGpuTimings = Options.bTimings;
	// Locals go in reverse order: the world before the screen system, audio and types it
	// borrows, both GPU renderers before the Vulkan renderer.
	return RunFrameLoop(Loop);
}
} // namespace

int main(int ArgumentCount, char** Arguments)
{
	// Leaves out the first argument, the program's name.
	const std::vector<std::string> Texts(Arguments + 1, Arguments + ArgumentCount);
	const TResult<FPlayerOptions> Options = ParsePlayerOptions(Texts);
	if (!Options)
	{
		// Option errors go straight to stderr, before anything is written through FLog.
		std::fputs(Options.Error.c_str(), stderr);
		return 1;
	}
	return RunPlayer(Options.Value);
}
