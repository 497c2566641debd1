#pragma once

// The editor's one scene-editing session. It owns the edited scene (registry, component
// types and the scene commands over both), the selection, the undo history, the editor log,
// the scene's file, the change counters behind the unsaved rule, the project folders play
// mode needs and, while play runs, the play world. Every panel, tool and control command
// edits the scene through these operations: each makes its change through the scene
// commands, records an undo step unless play runs, counts the change and logs its failure.
// Main thread only; neither copied nor moved. Destroying it does not stop play.

#include "KorvoCore/AnimationEvent.h"
#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"
#include "KorvoCore/SceneCommands.h"
#include "KorvoEditorUi/Session/ChangedEntities.h"
#include "KorvoEditorUi/Session/EditHistory.h"
#include "KorvoEditorUi/Session/EditorSelection.h"
#include "KorvoEditorUi/Session/GizmoTransform.h"
#include "KorvoEditorUi/Session/HeldFields.h"
#include "KorvoEditorUi/Session/SceneTextMeasure.h"
#include "KorvoEditorUi/Session/ToolMode.h"
#include "KorvoEditorUi/Shell/EditorLog.h"
#include "KorvoScripting/InputState.h"
#include "KorvoUI/UiSystem.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class FAudioEngine;
class FCollisionLibrary;
class FPhysicsWorld;
class FScriptEngine;
struct FRuntimeWorld;

inline constexpr std::uint64_t EditorHistoryDepth = 256;
inline constexpr std::size_t EditorLogLines = 500;

// Where StartPlayFrom puts the main camera and the entities named "Player".
struct FPlayStart
{
	glm::vec3 CameraPosition{0.0f};
	// Need not be unit length; a zero or non-finite direction leaves the camera in place.
	glm::vec3 CameraDirection{0.0f, 0.0f, -1.0f};
	bool bPlacePlayer = false;
	// The ground point; players stand 0.6 above it.
	glm::vec3 PlayerPosition{0.0f};
};

class FEditorSession
{
public:
	// Members in construction order; destroyed in reverse, so the play world goes first and
	// the registries last.
	FTypeRegistry TypeRegistry;
	FRegistry Registry;
	FSceneCommands Commands;
	FEditorSelection Selection;
	FEditHistory History;
	FEditorLog Log;
	std::filesystem::path SavePath;
	std::uint64_t ChangeCounter = 0;
	std::uint64_t SavedChangeCounter = 0;
	// Whether the scene's text, as the editor writes it, passes what a scene file may hold:
	// measured at its open and, for a scene too large, a few slices a frame after each change.
	FSceneTextMeasure TextMeasure;
	std::uint64_t SceneLoads = 0;
	// Moves whenever play starts or stops or swaps the scene: the entities then have new
	// handles while the change counter goes back, so whatever caches handles keys on both.
	std::uint64_t SceneGeneration = 0;
	// The entities the latest counted changes touched, where each named them.
	FChangedEntities ChangedEntities;
	std::filesystem::path ScriptsDirectory;
	std::filesystem::path ContentDirectory;
	std::vector<std::string> StartScreens;
	// Content-relative path of the scene being played; empty when it is not saved in Content.
	std::string PlayScenePath;
	bool bPlaying = false;
	EToolMode ToolMode = EToolMode::Select;
	bool bPaused = false;
	FAudioEngine* AudioEngine = nullptr;
	// Collision cache over the Content folder, shared with the play world's physics.
	std::shared_ptr<FCollisionLibrary> CollisionLibrary;
	// Input that play-mode scripts read.
	FInputState Input;
	FUiSystem PlayUi;
	// Written by the viewport every frame while playing.
	FUiInput PlayUiInput;
	glm::vec2 PlayViewportSize{0.0f, 0.0f};
	// Fills the list with the animation events of the last step; set by the start-up.
	std::function<void(FRegistry&, std::vector<FAnimationEvent>&)> AnimationEventSource;
	std::vector<FAnimationEvent> AnimationEvents;
	std::string PlayStartScene;
	std::int64_t PlayStartSelection = -1;
	std::uint64_t PlayStartChangeCounter = 0;
	std::vector<FEntity> ReportedScriptErrors;
	// Fields showing a passing value; saves, play starts and recovery copies store the kept ones.
	std::vector<FHeldField> HeldFields;
	// Only while playing: the scripts, physics and audio sources over Registry. Last, so it
	// goes first: its scripts may still reach the input and the screens while they close.
	std::unique_ptr<FRuntimeWorld> PlayWorld;

	// Registers the built-in component types; the scene starts empty and clean.
	FEditorSession();
	~FEditorSession();
	FEditorSession(const FEditorSession&) = delete;
	FEditorSession& operator=(const FEditorSession&) = delete;

	void SetSavePath(std::filesystem::path Path) { SavePath = std::move(Path); }
	void SetScriptsDirectory(std::filesystem::path Path) { ScriptsDirectory = std::move(Path); }
	// Also replaces the collision library (none for an empty path); holders of the old one keep it.
	void SetContentDirectory(std::filesystem::path Path);
	// Refused while playing, without a log line.
	FStatus SetAudioEngine(FAudioEngine* Engine);
	// Only while playing; pauses or resumes the audio engine to match.
	void SetPaused(bool bInPaused);

	// Logs a failure as an error line; returns the status unchanged.
	FStatus Report(FStatus Status);
	// Counts a change without naming what it touched: caches over the scene rebuild.
	void MarkChanged() { ++ChangeCounter; }
	// Counts a change that touched only Entities (live or not).
	void MarkChanged(std::span<const FEntity> Entities);
	void MarkChanged(FEntity Entity) { MarkChanged(std::span<const FEntity>(&Entity, 1)); }
	FSceneTextState GetTextState() const { return {ChangeCounter, SceneGeneration, SceneLoads}; }
	// Once a frame, Time in seconds: the measure of a scene too large to save follows its
	// changes, not while playing, and a save waiting for it is decided once it is in.
	void KeepTextMeasured(double Time);

	// A named entity ("Entity" when empty) with default components; records and selects nothing.
	TResult<FEntity> CreateWithComponents(std::string Name, const std::vector<std::string>& Types);
	// Selects only the entity, counts the change and records the creation.
	void FinishCreation(FEntity Entity);
	TResult<FEntity> CreateEmptyEntity(std::string Name);
	TResult<FEntity> CreateCube();
	TResult<FEntity> CreateDirectionalLight();

	FStatus AddComponent(FEntity Entity, std::string_view Type);
	// Refused, changing nothing, when the component cannot be recorded for undo.
	FStatus RemoveComponent(FEntity Entity, std::string_view Type);
	// Refused, changing nothing, when the entity cannot be recorded for undo.
	FStatus DestroyEntity(FEntity Entity);
	// One undo step; a failing entity does not stop the others; the first failure is returned.
	FStatus DestroySelection();
	// bMerge folds a continuing drag of one field into one undo step.
	FStatus SetField(FEntity Entity, std::string_view Component, std::string_view Field, const FFieldValue& Value,
	                 bool bMerge);

	// "Nothing to undo" / "Nothing to redo" are returned without a log line.
	FStatus Undo();
	FStatus Redo();

	// Saves now; a scene last measured too large and changed since is measured at once here.
	FStatus Save();
	// A save the user or a client asks for: at once, or, while the size of a scene last measured
	// too large is being measured again, by KeepTextMeasured once that measure is in, so no frame
	// waits for it. Decided is told the outcome either way; a save asked for while one waits
	// joins it and is told the same outcome.
	void RequestSave(std::function<void(const FStatus&)> Decided = {});
	bool IsSaveWaiting() const { return bSaveWaiting; }
	// Adds the file's entities beside the scene's. The save path is forgotten unless it is this
	// file and the scene was empty: a save must not write merged scenes over one file.
	FStatus LoadScene(const std::filesystem::path& Path);

	// False, leaving OutTransform untouched, unless all three Transform fields read.
	bool GetTransform(FEntity Entity, FGizmoTransform& OutTransform) const;
	// Registered types the entity lacks, in registration order; empty for a dead entity.
	std::vector<std::string> GetAddableComponents(FEntity Entity) const;
	// The Name, or "Entity " and the decimal handle.
	std::string GetEntityLabel(FEntity Entity) const;
	// SavePath relative to ContentDirectory with forward slashes; empty outside it.
	std::string GetSceneContentPath() const;
	bool IsDirty() const;

	// ---- Play mode: the scene runs with scripts, physics, animation, audio and screens on
	// this registry; the scene text saved at the start is loaded back at the stop, so nothing
	// done while playing survives. Undo, redo, save, load and a second start are refused.

	// Starts where the scene stands; fails, changing nothing, when the scripts do not compile.
	FStatus StartPlay();
	FStatus StartPlayFrom(const FPlayStart& Start);
	// Restores the scene, its unsaved state and the primary selection as they were at the start.
	FStatus StopPlay();
	// Once per editor frame: generated models always, audio while editing, a play step while
	// playing and not paused.
	void Tick(double DeltaSeconds);
	// One play frame of at most 0.1 s; also advances a paused game. Does nothing unless
	// playing with a positive finite step.
	void Step(double DeltaSeconds);
	// Loads a changed script into the running game; succeeds doing nothing while editing.
	FStatus ReloadPlayScript(const std::string& Name, std::string_view Source);
	// 0 when not playing.
	double GetPlayTimeSeconds() const;
	// Null when not playing.
	FScriptEngine* GetPlayScripts() const;
	FPhysicsWorld* GetPlayPhysics() const;

private:
	TResult<FEntity> ReportEntity(TResult<FEntity> Result);
	FStatus StartPlayInternal(const FPlayStart* Start);
	// A play world over Registry with the folder's scripts loaded.
	TResult<std::unique_ptr<FRuntimeWorld>> MakePlayWorld();
	void MoveSceneToPlayStart(const FPlayStart& Start);
	void StartPlayUi();
	void BuildPlayWorld(std::unique_ptr<FRuntimeWorld> World);
	void ApplyPlaySceneRequest();
	void ReportScriptErrors();
	void DestroyAllEntities();
	// Saves now and tells every waiter the outcome.
	void DecideWaitingSave();

	// A save asked for while the measure runs, and those to tell its outcome.
	bool bSaveWaiting = false;
	std::vector<std::function<void(const FStatus&)>> SaveWaiters;
};

// Opens an edit group for its lifetime: the undo steps recorded meanwhile become one.
class FEditGroupScope
{
public:
	explicit FEditGroupScope(FEditorSession& InSession) : Session(InSession) { Session.History.BeginGroup(); }
	~FEditGroupScope() { Session.History.EndGroup(); }
	FEditGroupScope(const FEditGroupScope&) = delete;
	FEditGroupScope& operator=(const FEditGroupScope&) = delete;

private:
	FEditorSession& Session;
};
