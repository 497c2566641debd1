/*
 * Runs the edited scene as a game inside the editor and brings it back afterwards. Starting keeps
 * the scene as text, notes the selection and change counter, and builds a runtime world over the
 * session's own registry. An unpaused tick runs the scripts first, then obeys a request to quit or
 * to load another scene, and otherwise goes on to simulation and audio. Stopping loads the kept
 * text back. The world works on the registry's entities, so both stopping and a scene change drop
 * the world before they empty the registry.
 */
#include "KorvoEditorUi/Session/EditorSession.h"

#include "KorvoAudio/AudioEngine.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/GeneratedModels.h"
#include "KorvoCore/SceneCamera.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Session/UiFile.h"
#include "KorvoGame/RuntimeWorld.h"
#include "KorvoGame/WorldFrame.h"
#include "KorvoPhysics/CollisionLibrary.h"
#include "KorvoScripting/ScriptComponent.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

namespace
{
// Longest step the game takes at once: after a stall of 0.5 seconds it advances by 0.1, so it
// slows down instead of making one large jump.
constexpr double MaxPlayStepSeconds = 0.1;

bool IsFinite(glm::vec3 Value)
{
	return std::isfinite(Value.x) && std::isfinite(Value.y) && std::isfinite(Value.z);
}
} // namespace

FStatus FEditorSession::StartPlay()
{
	return StartPlayInternal(nullptr);
}

FStatus FEditorSession::StartPlayFrom(const FPlayStart& Start)
{
	return StartPlayInternal(&Start);
}

// Saving the text and making the world can fail, so both come before this method clears the
// history or moves an entity.
FStatus FEditorSession::StartPlayInternal(const FPlayStart* Start)
{
	if (bPlaying)
	{
		return Report(FStatus::Failure("Already playing"));
	}
	// The text is taken before the scripts run any code, so it is the scene as edited. A
	// scene that cannot be written as text could not be brought back, so it is not played.
	TResult<std::string> Text;
	{
		// The held values are in the registry only while the text is made. The scope ends before
		// the world is built, so the text carries them and the running scene does not get them
		// from here.
		const FHeldFieldScope Held(Commands, HeldFields);
		Text = SaveSceneToString(Registry, TypeRegistry);
	}
	if (!Text)
	{
		return Report(FStatus::Failure("Cannot start playing: " + Text.Error));
	}
	TResult<std::unique_ptr<FRuntimeWorld>> World = MakePlayWorld();
	if (!World)
	{
		return Report(FStatus::Failure("Cannot start playing: " + World.Error));
	}
	PlayStartScene = std::move(Text.Value);
	// The selection is kept as a place in the entity list, because the reload on stop makes new
	// entities: the third entity is stored as 2, and the third one restored is selected. -1 stands
	// for no selection.
	PlayStartSelection = -1;
	if (const FEntity Primary = Selection.GetPrimary(Registry); !Primary.IsNull())
	{
		const std::vector<FEntity> Entities = Commands.ListEntities();
		PlayStartSelection = std::find(Entities.begin(), Entities.end(), Primary) - Entities.begin();
	}
	PlayStartChangeCounter = ChangeCounter;
	History.Clear();
	ReportedScriptErrors.clear();
	if (Start != nullptr)
	{
		MoveSceneToPlayStart(*Start);
	}
	// Set before BuildPlayWorld, which gives it to the scripts as the current scene.
	PlayScenePath = GetSceneContentPath();
	StartPlayUi();
	BuildPlayWorld(std::move(World.Value));
	bPlaying = true;
	bPaused = false;
	Log.Add(EEditorLogLevel::Info, "Playing. Changes made now are discarded when you stop.");
	return FStatus::Success();
}

// Leaves PlayWorld alone: the caller owns the new world until BuildPlayWorld takes it, and a
// failed script load destroys it on return.
TResult<std::unique_ptr<FRuntimeWorld>> FEditorSession::MakePlayWorld()
{
	using FResult = TResult<std::unique_ptr<FRuntimeWorld>>;
	auto World =
	    std::make_unique<FRuntimeWorld>(Registry, TypeRegistry, AudioEngine, CollisionLibrary, ContentDirectory);
	// A project without a Scripts folder has no scripts; that does not stop it from playing.
	std::error_code Error;
	// A check that fails returns false and is treated like a missing folder.
	if (!ScriptsDirectory.empty() && std::filesystem::exists(ScriptsDirectory, Error))
	{
		const TResult<std::uint32_t> Loaded = World->Scripts.LoadScriptsFromDirectory(ScriptsDirectory);
		if (!Loaded)
		{
			return FResult::Failure(Loaded.Error);
		}
		Log.Add(EEditorLogLevel::Info,
		        fmt::format("Loaded {} scripts from '{}'", Loaded.Value, ScriptsDirectory.string()));
	}
	return FResult::Success(std::move(World));
}

void FEditorSession::MoveSceneToPlayStart(const FPlayStart& Start)
{
	const FEntity Camera = FindMainCameraEntity(Registry);
	const float Length = glm::length(Start.CameraDirection);
	// A direction that is zero or not finite cannot be normalised, so the camera then stays where
	// the scene has it.
	if (!Camera.IsNull() && std::isfinite(Length) && Length > 1e-6f && IsFinite(Start.CameraPosition))
	{
		const glm::vec3 Forward = Start.CameraDirection / Length;
		// When the view is almost straight up or down, the Y axis is nearly parallel to it and
		// gives no usable sideways direction. Forward (0, -1, 0) therefore takes -Z as its up.
		const glm::vec3 Up = std::abs(Forward.y) > 0.999f ? glm::vec3(0.0f, 0.0f, -1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
		FTransformComponent& Transform = Registry.Get<FTransformComponent>(Camera);
		Transform.Position = Start.CameraPosition;
		Transform.Rotation = glm::quatLookAtRH(Forward, Up);
	}
	if (Start.bPlacePlayer && IsFinite(Start.PlayerPosition))
	{
		Registry.Each<FTransformComponent, FNameComponent>(
		    [&Start](FEntity, FTransformComponent& Transform, FNameComponent& Name)
		    {
			    // Moves each entity with exactly this name, not just the first. It is placed 0.6
			    // above the chosen point, so height 2 becomes 2.6.
			    if (Name.Name == "Player")
			    {
				    Transform.Position = Start.PlayerPosition + glm::vec3(0.0f, 0.6f, 0.0f);
			    }
		    });
		Log.Add(EEditorLogLevel::Info, "Playing from the chosen place");
	}
}

void FEditorSession::StartPlayUi()
{
	// New objects, so no screen or input state carries over from an earlier run.
	PlayUi = FUiSystem();
	PlayUiInput = FUiInput();
	if (ContentDirectory.empty())
	{
		return;
	}
	// The screen editor's loader, so an unreadable subfolder or a file cut short while it is read is
	// named in the log instead of the screen silently missing from play.
	std::vector<std::string> Errors;
	// Errors here and in the start screens below are only logged; play begins without the screens
	// concerned.
	const std::uint32_t Loaded = LoadUiScreenFolder(PlayUi, ContentDirectory / "UI", &Errors);
	for (const std::string& Error : Errors)
	{
		Log.Add(EEditorLogLevel::Error, Error);
	}
	// Comes after the load, since a screen is shown by its name.
	for (const std::string& Name : StartScreens)
	{
		if (const FStatus Shown = PlayUi.Show(Name); !Shown)
		{
			Log.Add(EEditorLogLevel::Error, "Start screen: " + Shown.Error);
		}
	}
	if (Loaded > 0)
	{
		Log.Add(EEditorLogLevel::Info, fmt::format("Loaded {} UI screens", Loaded));
	}
}

// Takes over the world and connects it to the session's input, audio and UI. PlayUi and
// PlayScenePath must be set up before the call.
void FEditorSession::BuildPlayWorld(std::unique_ptr<FRuntimeWorld> World)
{
	if (CollisionLibrary)
	{
		// Collision files edited since the last run are read again.
		CollisionLibrary->InvalidateAll();
	}
	FScriptEngine& Scripts = World->Scripts;
	Scripts.SetPhysicsWorld(&World->Physics);
	Input.Clear();
	Scripts.SetInput(&Input);
	if (AudioEngine != nullptr)
	{
		// Must come before the sources are updated below, or it would silence those that have just
		// started.
		AudioEngine->StopAll();
		AudioEngine->SetPaused(false);
		Scripts.SetAudioEngine(AudioEngine);
		if (World->AudioSources)
		{
			// Starts the sources that play on start.
			World->AudioSources->Update();
		}
	}
	Scripts.SetUiSystem(&PlayUi);
	Scripts.SetCurrentScene(PlayScenePath);
	// Moving the pointer does not move the world itself, so the physics address given to the
	// scripts above stays valid.
	PlayWorld = std::move(World);
}

void FEditorSession::Tick(double DeltaSeconds)
{
	// Runs while editing and while paused too, not only in a running game.
	SyncGeneratedModels(Registry);
	if (!bPlaying)
	{
		if (AudioEngine != nullptr && DeltaSeconds > 0.0 && std::isfinite(DeltaSeconds))
		{
			AudioEngine->Update(float(std::min(DeltaSeconds, MaxPlayStepSeconds)));
		}
		return;
	}
	if (!bPaused)
	{
		Step(DeltaSeconds);
	}
}

void FEditorSession::Step(double DeltaSeconds)
{
	// Written as a negated comparison so that NaN is refused along with zero and negative steps.
	// The pause flag is not tested, so a direct call advances a paused game by one step.
	if (!bPlaying || !PlayWorld || !(DeltaSeconds > 0.0) || !std::isfinite(DeltaSeconds))
	{
		return;
	}
	if (PlayViewportSize.x > 0.0f && PlayViewportSize.y > 0.0f)
	{
		// A negative step makes the screens' blends jump to their targets.
		PlayUi.Update(PlayUiInput, PlayViewportSize, -1.0f);
	}
	const float Dt = float(std::min(DeltaSeconds, MaxPlayStepSeconds));
	UpdateWorldScripts(*PlayWorld, &Input, Dt);
	// StopPlay destroys PlayWorld, so the step has to end here. A quit request wins over a scene
	// load made in the same step.
	if (PlayWorld->Scripts.IsQuitRequested())
	{
		(void)StopPlay();
		return;
	}
	// The world may have been replaced or dropped after this call, so nothing more of this step is
	// run.
	if (PlayWorld->Scripts.HasSceneLoadRequest())
	{
		ApplyPlaySceneRequest();
		return;
	}
	FWorldAnimation Animation;
	Animation.CollectEvents = AnimationEventSource;
	SimulateWorld(*PlayWorld, Dt, Animation, AnimationEvents);
	if (AudioEngine != nullptr)
	{
		UpdateWorldAudio(*PlayWorld, *AudioEngine, Dt);
	}
	ReportScriptErrors();
}

// Logs a stopped script once per entity; ReportedScriptErrors remembers who was named until play
// starts again or another scene is loaded.
void FEditorSession::ReportScriptErrors()
{
	// Only scripted entities can have a stopped script; the scene's size does not matter.
	std::vector<std::pair<FEntity, std::string>> Stopped;
	const FScriptEngine& Scripts = PlayWorld->Scripts;
	Registry.Each<FScriptComponent>(
	    [&](FEntity Entity, FScriptComponent&)
	    {
		    std::string Error = Scripts.GetScriptError(Entity);
		    if (!Error.empty() && std::find(ReportedScriptErrors.begin(), ReportedScriptErrors.end(), Entity) ==
		                              ReportedScriptErrors.end())
		    {
			    Stopped.emplace_back(Entity, std::move(Error));
		    }
	    });
	// Orders errors found in the same step by entity Id, whatever order the registry visits them
	// in.
	std::sort(Stopped.begin(), Stopped.end(), [](const auto& A, const auto& B) { return A.first.Id < B.first.Id; });
	for (const auto& [Entity, Error] : Stopped)
	{
		ReportedScriptErrors.push_back(Entity);
		Log.Add(EEditorLogLevel::Error, "Script of " + GetEntityLabel(Entity) + " stopped: " + Error);
	}
}

void FEditorSession::ApplyPlaySceneRequest()
{
	const std::optional<std::string> Request = PlayWorld->Scripts.TakeSceneLoadRequest();
	if (!Request)
	{
		return;
	}
	// An empty request means loading the current scene again.
	const std::string Target = Request->empty() ? PlayScenePath : *Request;
	if (Target.empty())
	{
		Log.Add(EEditorLogLevel::Error,
		        "korvo.scene.reload: this scene is not saved in the content folder, so it cannot be loaded again");
		return;
	}
	// The path comes from a game script: it must name a file inside Content, as in the player.
	if (const FStatus Safe = CheckRequestedScenePath(Target, ContentDirectory); !Safe)
	{
		Log.Add(EEditorLogLevel::Error, Safe.Error);
		return;
	}
	const std::filesystem::path File = ContentDirectory / Target;
	{
		// A trial load into a separate registry. Emptying the real one cannot be taken back, so a
		// file that does not load is refused here and the running game goes on.
		FRegistry Scratch;
		const TResult<std::vector<FEntity>> Check = LoadSceneFromFile(Scratch, TypeRegistry, File);
		if (!Check)
		{
			Log.Add(EEditorLogLevel::Error, fmt::format("korvo.scene.load: cannot load '{}': {}", Target, Check.Error));
			return;
		}
	}
	// PlayStartScene and the noted selection are left alone, so stopping later returns to the
	// scene that was edited, not to the one loaded here.
	PlayWorld.reset();
	Input.Clear();
	DestroyAllEntities();
	ReportedScriptErrors.clear();
	const TResult<std::vector<FEntity>> Loaded = LoadSceneFromFile(Registry, TypeRegistry, File);
	TResult<std::unique_ptr<FRuntimeWorld>> World =
	    Loaded ? MakePlayWorld() : TResult<std::unique_ptr<FRuntimeWorld>>::Failure(Loaded.Error);
	// The previous scene is already gone at this point, so play cannot continue and stopping
	// brings the edited scene back.
	if (!World)
	{
		Log.Add(EEditorLogLevel::Error, fmt::format("Cannot play '{}': {}", Target, World.Error));
		(void)StopPlay();
		return;
	}
	PlayScenePath = Target;
	BuildPlayWorld(std::move(World.Value));
	Log.Add(EEditorLogLevel::Info, fmt::format("Playing scene '{}'", Target));
}

FStatus FEditorSession::StopPlay()
{
	if (!bPlaying)
	{
		return FStatus::Failure("Not playing");
	}
	PlayWorld.reset();
	Input.Clear();
	PlayUi = FUiSystem();
	PlayUiInput = FUiInput();
	if (AudioEngine != nullptr)
	{
		AudioEngine->StopAll();
		AudioEngine->SetPaused(false);
	}
	bPlaying = false;
	bPaused = false;
	DestroyAllEntities();
	Selection.Clear();
	History.Clear();
	// Puts back the count from before play, so what happened during the run does not mark the
	// scene as changed.
	ChangeCounter = PlayStartChangeCounter;
	const TResult<std::vector<FEntity>> Restored = LoadSceneFromString(Registry, TypeRegistry, PlayStartScene);
	if (!Restored)
	{
		// The scene is empty now: it must not look saved, or the quit prompt and the autosave
		// would let an empty scene pass for the one on disk.
		ChangeCounter = std::max(ChangeCounter, SavedChangeCounter) + 1;
		return Report(FStatus::Failure("Cannot restore the scene after playing: " + Restored.Error));
	}
	// Reached only after a successful restore; when it fails, the text is kept.
	PlayStartScene.clear();
	// The upper bound also drops a place past the end, which the search at the start gives for an
	// entity that was not in the list.
	if (PlayStartSelection >= 0 && std::uint64_t(PlayStartSelection) < Restored.Value.size())
	{
		Selection.SelectOnly(Restored.Value[std::size_t(PlayStartSelection)]);
	}
	Log.Add(EEditorLogLevel::Info, "Stopped. The scene is as it was before playing.");
	return FStatus::Success();
}

// A destroy that fails is ignored and the loop goes on with the next entity.
void FEditorSession::DestroyAllEntities()
{
	for (const FEntity Entity : Commands.ListEntities())
	{
		(void)Commands.DestroyEntity(Entity);
	}
}

// Does nothing and succeeds when no game is running. A script that cannot be added is reported,
// and play is not stopped for it.
FStatus FEditorSession::ReloadPlayScript(const std::string& Name, std::string_view Source)
{
	if (!bPlaying || !PlayWorld)
	{
		return FStatus::Success();
	}
	if (const FStatus Added = PlayWorld->Scripts.AddScript(Name, Source); !Added)
	{
		return Report(FStatus::Failure("Cannot load script '" + Name + "': " + Added.Error));
	}
	Log.Add(EEditorLogLevel::Info, "Loaded script '" + Name + "' into the running game");
	return FStatus::Success();
}

double FEditorSession::GetPlayTimeSeconds() const
{
	return PlayWorld ? PlayWorld->Scripts.GetTimeSeconds() : 0.0;
}

// Null without a world. The pointer belongs to PlayWorld and dangles once play stops or another
// scene is loaded, so fetch it anew instead of keeping it.
FScriptEngine* FEditorSession::GetPlayScripts() const
{
	return PlayWorld ? &PlayWorld->Scripts : nullptr;
}

// Has the same lifetime as the pointer from GetPlayScripts.
FPhysicsWorld* FEditorSession::GetPlayPhysics() const
{
	return PlayWorld ? &PlayWorld->Physics : nullptr;
}
