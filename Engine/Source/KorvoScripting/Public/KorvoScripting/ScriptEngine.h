#pragma once

// Runs a game's Lua script modules against one scene registry. The engine owns the
// sandboxed Lua state (with the korvo interface and the prelude installed), the modules by
// name, the prefabs scripts define, and one instance table per entity whose "Script" component names a module; each
// update delivers collision, screen and animation events and then calls OnStart once and
// OnUpdate every frame. A failing callback disables only its own entity's instance. Links to
// physics, audio, input and screens are non-owning and may be null. Scripts leave quit,
// pause and scene-change requests that the host reads after Update. Game-loop thread only.

#include "KorvoCore/AnimationEvent.h"
#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"
#include "KorvoCore/SceneCommands.h"
#include "KorvoScripting/EntityTemplate.h"
#include "KorvoScripting/LuaState.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class FAudioEngine;
class FInputState;
class FPhysicsWorld;
class FUiSystem;
struct FUiEvent;
struct FScriptCollision;

inline constexpr std::uint64_t MaxScriptFileBytes = 4'194'304;
inline constexpr std::size_t MaxQueuedAnimationEvents = 4096;

class FScriptEngine
{
public:
	struct FModule
	{
		// Registry reference of the class table {__index = module table}.
		int ClassRef = 0;
	};

	struct FInstance
	{
		std::string ScriptName;
		// Registry reference of the instance table; 0 means none.
		int InstanceRef = 0;
		bool bStarted = false;
		bool bDisabled = false;
		std::string ErrorText;
	};

	// A state that cannot be built, or an interface or prelude that fails, is a fatal check.
	FScriptEngine(FRegistry& InRegistry, const FTypeRegistry& InTypes, const FLuaLimits& Limits);
	// Closes the Lua state first, so finalizers that call back into the engine still find it whole.
	~FScriptEngine();
	FScriptEngine(const FScriptEngine&) = delete;
	FScriptEngine& operator=(const FScriptEngine&) = delete;

	// Compiles and runs a module chunk, which must return a table, and replaces any module of
	// the same name (restarting its instances). On failure the old module stays untouched.
	FStatus AddScript(const std::string& Name, std::string_view Source);
	// Adds a file under its stem; files over MaxScriptFileBytes are refused before opening.
	FStatus AddScriptFromFile(const std::filesystem::path& Path);
	// Adds every regular "*.lua" file of the folder (not below it) in sorted path order; the
	// count, or every file's failure joined by newlines (the other files stay added).
	TResult<std::uint32_t> LoadScriptsFromDirectory(const std::filesystem::path& Folder);
	bool HasScript(std::string_view Name) const;

	// Runs console text in an environment shared by consoles, never by modules; returns
	// its first result as text.
	TResult<std::string> Execute(std::string_view Source);

	std::uint64_t GetMemoryUsed() const;
	// The message that disabled the entity's instance; empty while it runs or has none.
	std::string GetScriptError(FEntity Entity) const;

	void ReleaseInstance(FInstance& Instance);
	void ReleaseInstancesOf(std::string_view Name);
	void ReleaseDeadInstances();

	// One frame: events first (collisions and animation events only while not paused),
	// then OnStart and OnUpdate of every scripted entity.
	void Update(float DeltaSeconds);
	// Appends for the next update; beyond MaxQueuedAnimationEvents the newest are dropped.
	void QueueAnimationEvents(const std::vector<FAnimationEvent>& Events);

	void SetPhysicsWorld(FPhysicsWorld* World) { PhysicsWorld = World; }
	void SetAudioEngine(FAudioEngine* Engine) { AudioEngine = Engine; }
	void SetInput(FInputState* State) { Input = State; }
	void SetUiSystem(FUiSystem* System) { UiSystem = System; }
	FPhysicsWorld* GetPhysicsWorld() const { return PhysicsWorld; }
	FAudioEngine* GetAudioEngine() const { return AudioEngine; }
	FInputState* GetInput() const { return Input; }
	FUiSystem* GetUiSystem() const { return UiSystem; }

	void SetCurrentScene(std::string Scene) { CurrentScene = std::move(Scene); }
	const std::string& GetCurrentScene() const { return CurrentScene; }
	// An empty path asks to reload the current scene; a later request replaces a pending one.
	void RequestSceneLoad(std::string Path) { SceneLoadRequest = std::move(Path); }
	bool HasSceneLoadRequest() const { return SceneLoadRequest.has_value(); }
	std::optional<std::string> TakeSceneLoadRequest();
	void RequestQuit() { bQuitRequested = true; }
	bool IsQuitRequested() const { return bQuitRequested; }
	void SetPaused(bool bInPaused) { bPaused = bInPaused; }
	bool IsPaused() const { return bPaused; }
	double GetTimeSeconds() const { return TimeSeconds; }
	// Where scene paths that scripts ask for must stay, also through symbolic links; while it
	// is empty only the form of a path is checked.
	void SetContentFolder(std::filesystem::path Folder) { ContentFolder = std::move(Folder); }
	const std::filesystem::path& GetContentFolder() const { return ContentFolder; }

	// Prefabs live as long as the engine; defining a name again replaces its template.
	FStatus DefinePrefab(std::string Name, std::vector<FTemplateComponent> Components);
	bool HasPrefab(std::string_view Name) const;
	// Adds the missing components, then sets the listed fields; work done before a failure stays.
	FStatus ApplyTemplate(FEntity Entity, const std::vector<FTemplateComponent>& Components);
	// A new entity from the prefab and then the overrides; on failure no entity is left behind.
	TResult<FEntity> SpawnPrefab(std::string_view Name, const std::vector<FTemplateComponent>& Overrides);
	// A new entity with every component and reflected field of the source; none left on failure.
	TResult<FEntity> CloneEntity(FEntity Source);

	FRegistry& GetRegistry() { return Registry; }
	const FTypeRegistry& GetTypes() const { return Types; }
	FSceneCommands& GetCommands() { return Commands; }

private:
	friend struct FScriptEngineTestAccess;

	void DispatchCollisionEvents(const std::vector<FScriptCollision>& Events);
	void DeliverCollision(FEntity Self, FEntity Other, const char* Method);
	void DispatchUiEvents();
	void DeliverUiScreenHandler(const FUiEvent& Event);
	void DispatchAnimationEvents();
	void UpdateEntity(FEntity Entity, const std::string& ModuleName, float DeltaSeconds);
	// Inside a host step: calls the instance's method when it has one.
	FStatus CallMethod(lua_State* L, const FInstance& Instance, const char* Method, std::optional<float> Argument);
	// Runs Call(instance table) for a started, running instance of a live entity, inside one
	// host step; a failure of the step or of the call disables the instance.
	void CallStartedInstance(FEntity Entity, const std::function<FStatus(lua_State*, const FInstance&)>& Call);
	void Disable(FEntity Entity, FInstance& Instance, const std::string& Message);
	FInstance* FindInstance(FEntity Entity);
	void CreateInstance(lua_State* L, FEntity Entity, const std::string& ModuleName);
	void ReleaseInstancesIn(lua_State* L, std::string_view Name);

	FRegistry& Registry;
	const FTypeRegistry& Types;
	FSceneCommands Commands;
	std::unique_ptr<FLuaState> Lua;
	std::map<std::string, FModule, std::less<>> Modules;
	std::map<std::string, std::vector<FTemplateComponent>, std::less<>> Prefabs;
	std::unordered_map<std::uint64_t, FInstance> Instances;
	std::vector<FEntity> Entities;
	std::vector<FAnimationEvent> AnimationEvents;
	int ConsoleEnvironment = 0;
	double TimeSeconds = 0.0;
	FPhysicsWorld* PhysicsWorld = nullptr;
	FAudioEngine* AudioEngine = nullptr;
	FInputState* Input = nullptr;
	FUiSystem* UiSystem = nullptr;
	bool bQuitRequested = false;
	bool bPaused = false;
	std::optional<std::string> SceneLoadRequest;
	std::string CurrentScene;
	std::filesystem::path ContentFolder;
};
