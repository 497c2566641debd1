#pragma once

// Everything that belongs to the scenes being played: the entity registry, the audio-source
// system, the physics world and the script engine. The player builds a world once at
// start-up and replaces it whole on a scene change; the editor's play mode builds one over
// the registry it edits. The services a world borrows (types, audio, input, screens) belong
// to the caller and outlive every world. Main thread only.

#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"
#include "KorvoPhysics/CollisionLibrary.h"
#include "KorvoPhysics/PhysicsWorld.h"
#include "KorvoScripting/ScriptEngine.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <vector>

class FAudioEngine;
class FInputState;
class FUiSystem;

// Non-owning references to objects of the caller.
struct FWorldSetup
{
	const FTypeRegistry* Types = nullptr;
	FAudioEngine* Audio = nullptr; // null: no sound
	std::filesystem::path ContentFolder;
	std::filesystem::path ScriptsFolder;
	FInputState* Input = nullptr;
	FUiSystem* Ui = nullptr;
};

// Members in construction order; destroyed in reverse, so the scripts go while the registry
// they refer to still exists.
struct FRuntimeWorld
{
	// A world with a registry of its own and a new collision library over the content folder.
	FRuntimeWorld(const FTypeRegistry& Types, FAudioEngine* Audio, const std::filesystem::path& ContentFolder);
	// A world over a registry the caller keeps alive longer than the world; nothing here
	// touches its entities. A null collision library leaves the physics world without one.
	FRuntimeWorld(FRegistry& CallerRegistry, const FTypeRegistry& Types, FAudioEngine* Audio,
	              std::shared_ptr<FCollisionLibrary> Collision, const std::filesystem::path& ContentFolder);

	FRuntimeWorld(const FRuntimeWorld&) = delete;
	FRuntimeWorld& operator=(const FRuntimeWorld&) = delete;

	std::unique_ptr<FRegistry> OwnedRegistry; // null over a caller's registry
	FRegistry& Registry;
	std::unique_ptr<FAudioSourceSystem> AudioSources; // null without an audio engine
	FPhysicsWorld Physics;                            // holds the world's reference to its collision library
	FScriptEngine Scripts;
};

// Loads every scene into one registry, then the scripts of the scripts folder (a game
// without that folder has no scripts). The message names the scene or the scripts.
TResult<std::unique_ptr<FRuntimeWorld>> BuildWorld(const FWorldSetup& Setup, const std::vector<std::string>& Scenes,
                                                   const std::string& CurrentScene);

// The scene's path relative to the content folder with forward slashes, or empty when it
// does not lie inside it.
std::string GetContentScenePath(const std::filesystem::path& ContentFolder, const std::string& ScenePath);

// A scene path that came from a script may only name a file inside the content folder, also
// through symbolic links. The message starts with "korvo.scene.load: ".
FStatus CheckRequestedScenePath(const std::string& Scene, const std::filesystem::path& ContentFolder);

// A script's request for Scene while CurrentScene plays. The current scene again (a reload or a
// re-entry) was accepted when it started, so only a new scene must pass CheckRequestedScenePath.
FStatus CheckSceneRequest(const std::string& Scene, const std::string& CurrentScene,
                          const std::filesystem::path& ContentFolder);

// The script call a taken scene request came from, for its messages: an empty request is
// korvo.scene.reload, any other korvo.scene.load.
const char* GetSceneRequestCall(const std::optional<std::string>& Request);

enum class ESceneChangeResult : std::uint8_t
{
	Kept = 0, // the request was refused or its scene did not load: the old world plays on
	Changed = 1,
	Lost = 2, // the old world is gone and the new one could not be built
};

// Runs the scripts' pending scene request: the scene is proved loadable in a scratch
// registry before the old world is destroyed. Requested paths must stay inside the content
// folder. Logs every outcome.
ESceneChangeResult ChangeScene(const FWorldSetup& Setup, std::unique_ptr<FRuntimeWorld>& World,
                               std::string& CurrentScene);
