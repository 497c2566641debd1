/*
 * Builds the world that scenes are played in and swaps it for a new one when a scene change is
 * run. BuildWorld fills a fresh registry from the scene files, connects the script engine to the
 * other systems and then loads the scripts. ChangeScene takes the scripts' request, checks its
 * path, tries the scene on the side, and only then destroys the old world and calls BuildWorld.
 * The path helpers keep scene names relative to the content folder.
 */
#include "KorvoGame/RuntimeWorld.h"

#include "KorvoAudio/AudioEngine.h"
#include "KorvoCore/Log.h"
#include "KorvoCore/PathText.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoGame/GameManifest.h"
#include "KorvoScripting/ScriptScenePath.h"

#include <fmt/format.h>

// Registry is bound to *OwnedRegistry, and Physics and Scripts are built from Registry, so the
// declaration order of these members in the struct must not change.
FRuntimeWorld::FRuntimeWorld(const FTypeRegistry& Types, FAudioEngine* Audio,
                             const std::filesystem::path& ContentFolder)
    : OwnedRegistry(std::make_unique<FRegistry>()), Registry(*OwnedRegistry), Physics(Registry),
      Scripts(Registry, Types, FLuaLimits())
{
	if (Audio)
	{
		AudioSources = std::make_unique<FAudioSourceSystem>(Registry, *Audio);
	}
	Physics.SetCollisionLibrary(std::make_shared<FCollisionLibrary>(ContentFolder));
	Scripts.SetContentFolder(ContentFolder);
}

FRuntimeWorld::FRuntimeWorld(FRegistry& CallerRegistry, const FTypeRegistry& Types, FAudioEngine* Audio,
                             std::shared_ptr<FCollisionLibrary> Collision, const std::filesystem::path& ContentFolder)
    : Registry(CallerRegistry), Physics(Registry), Scripts(Registry, Types, FLuaLimits())
{
	if (Audio)
	{
		AudioSources = std::make_unique<FAudioSourceSystem>(Registry, *Audio);
	}
	if (Collision)
	{
		Physics.SetCollisionLibrary(std::move(Collision));
	}
	Scripts.SetContentFolder(ContentFolder);
}

TResult<std::unique_ptr<FRuntimeWorld>> BuildWorld(const FWorldSetup& Setup, const std::vector<std::string>& Scenes,
                                                   const std::string& CurrentScene)
{
	using FResult = TResult<std::unique_ptr<FRuntimeWorld>>;
	// Setup.Types must be set by the caller: it is dereferenced here, and its default is null.
	auto World = std::make_unique<FRuntimeWorld>(*Setup.Types, Setup.Audio, Setup.ContentFolder);
	for (const std::string& Scene : Scenes)
	{
		const TResult<std::vector<FEntity>> Loaded = LoadSceneFromFile(World->Registry, *Setup.Types, Scene);
		if (!Loaded)
		{
			return FResult::Failure("Failed to load the scene: " + Loaded.Error);
		}
		FLog::Write(ELogVerbosity::Info, "Runtime",
		            fmt::format("Loaded scene '{}' with {} entities", Scene, Loaded.Value.size()));
	}
	// The address of Physics stays valid after the world is returned, because moving the
	// unique_ptr does not move the world it points to.
	World->Scripts.SetPhysicsWorld(&World->Physics);
	World->Scripts.SetAudioEngine(Setup.Audio);
	World->Scripts.SetInput(Setup.Input);
	World->Scripts.SetCurrentScene(CurrentScene);
	// A game without scripts has no Scripts folder at all; that is not a failure.
	std::error_code Error;
	std::uint32_t ScriptCount = 0;
	if (std::filesystem::exists(Setup.ScriptsFolder, Error))
	{
		const TResult<std::uint32_t> Scripts = World->Scripts.LoadScriptsFromDirectory(Setup.ScriptsFolder);
		if (!Scripts)
		{
			return FResult::Failure("Failed to load the scripts: " + Scripts.Error);
		}
		ScriptCount = Scripts.Value;
	}
	FLog::Write(ELogVerbosity::Info, "Runtime",
	            fmt::format("Loaded {} scripts from '{}'", ScriptCount, Setup.ScriptsFolder.native()));
	World->Scripts.SetUiSystem(Setup.Ui);
	return FResult::Success(std::move(World));
}

std::string GetContentScenePath(const std::filesystem::path& ContentFolder, const std::string& ScenePath)
{
	std::error_code Error;
	const std::filesystem::path Base =
	    std::filesystem::weakly_canonical(std::filesystem::absolute(ContentFolder, Error), Error);
	if (Error)
	{
		return {};
	}
	const std::filesystem::path Scene =
	    std::filesystem::weakly_canonical(std::filesystem::absolute(ScenePath, Error), Error);
	if (Error)
	{
		return {};
	}
	const std::filesystem::path Relative = std::filesystem::relative(Scene, Base, Error);
	const std::string Text = Relative.generic_string();
	if (Error || Text.empty() || LeavesItsFolder(Relative))
	{
		return {};
	}
	return Text;
}

FStatus CheckRequestedScenePath(const std::string& Scene, const std::filesystem::path& ContentFolder)
{
	// Absolute paths and ".." parts are refused by their text alone, before the path is checked
	// against the content folder.
	if (!IsSafeContentPath(Scene))
	{
		return FStatus::Failure(fmt::format("korvo.scene.load: '{}' is not a path below the content folder", Scene));
	}
	return ValidateScriptScenePath(Scene, ContentFolder);
}

FStatus CheckSceneRequest(const std::string& Scene, const std::string& CurrentScene,
                          const std::filesystem::path& ContentFolder)
{
	// The emptiness test keeps an empty Scene from being accepted merely because no current scene
	// is set.
	if (!CurrentScene.empty() && Scene == CurrentScene)
	{
		return FStatus::Success();
	}
	return CheckRequestedScenePath(Scene, ContentFolder);
}

const char* GetSceneRequestCall(const std::optional<std::string>& Request)
{
	return Request && !Request->empty() ? "korvo.scene.load" : "korvo.scene.reload";
}

// World must not be null on entry. After Lost it is null, and CurrentScene still holds the name of
// the scene that was playing.
ESceneChangeResult ChangeScene(const FWorldSetup& Setup, std::unique_ptr<FRuntimeWorld>& World,
                               std::string& CurrentScene)
{
	const std::optional<std::string> Request = World->Scripts.TakeSceneLoadRequest();
	// A missing request is handled like an empty one: both reload CurrentScene. While a.kmap
	// plays, a request for b.kmap selects b.kmap, and an empty one selects a.kmap again.
	const std::string Scene = Request && !Request->empty() ? *Request : CurrentScene;
	if (Scene.empty())
	{
		FLog::Write(ELogVerbosity::Error, "Runtime",
		            "korvo.scene.reload: the scene is not one file of the Content folder");
		return ESceneChangeResult::Kept;
	}
	if (const FStatus Safe = CheckSceneRequest(Scene, CurrentScene, Setup.ContentFolder); !Safe)
	{
		FLog::Write(ELogVerbosity::Error, "Runtime", Safe.Error);
		return ESceneChangeResult::Kept;
	}
	const std::string FullPath = (Setup.ContentFolder / Scene).native();
	{
		// Scratch is gone before the real world is built. Only the scene is tried here, not the
		// scripts, so BuildWorld can still fail later.
		FRegistry Scratch;
		const TResult<std::vector<FEntity>> Check = LoadSceneFromFile(Scratch, *Setup.Types, FullPath);
		if (!Check)
		{
			FLog::Write(ELogVerbosity::Error, "Runtime",
			            fmt::format("{}: cannot load '{}': {}", GetSceneRequestCall(Request), Scene, Check.Error));
			return ESceneChangeResult::Kept;
		}
	}
	// The point of no return: the old world is destroyed before its successor exists, so the two
	// never overlap, but a failure from here on can only be Lost. Sounds are stopped after the old
	// world and its audio sources are gone.
	World.reset();
	if (Setup.Audio)
	{
		Setup.Audio->StopAll();
	}
	TResult<std::unique_ptr<FRuntimeWorld>> Built = BuildWorld(Setup, {FullPath}, Scene);
	if (!Built)
	{
		FLog::Write(ELogVerbosity::Error, "Runtime", Built.Error);
		return ESceneChangeResult::Lost;
	}
	World = std::move(Built.Value);
	// Updated only after a successful build, so the name never refers to a scene that failed to
	// load.
	CurrentScene = Scene;
	FLog::Write(ELogVerbosity::Info, "Runtime", fmt::format("Playing scene '{}'", Scene));
	return ESceneChangeResult::Changed;
}
