#include "KorvoEditorUi/Session/EditorSession.h"

#include "KorvoAudio/AudioEngine.h"
#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/GeneratedModels.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Session/DerivedFields.h"
#include "KorvoEditorUi/Session/MissingContent.h"
#include "KorvoEditorUi/Shell/SceneNames.h"
#include "KorvoGame/RuntimeWorld.h"
#include "KorvoPhysics/CollisionLibrary.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>
#include <utility>

FEditorSession::FEditorSession() : Commands(Registry, TypeRegistry), History(EditorHistoryDepth), Log(EditorLogLines)
{
	RegisterBuiltinComponents(TypeRegistry);
}

FEditorSession::~FEditorSession() = default;

void FEditorSession::SetContentDirectory(std::filesystem::path Path)
{
	ContentDirectory = std::move(Path);
	CollisionLibrary = ContentDirectory.empty() ? nullptr : std::make_shared<FCollisionLibrary>(ContentDirectory);
}

FStatus FEditorSession::SetAudioEngine(FAudioEngine* Engine)
{
	if (bPlaying)
	{
		return FStatus::Failure("Cannot change the audio engine while playing");
	}
	AudioEngine = Engine;
	return FStatus::Success();
}

void FEditorSession::SetPaused(bool bInPaused)
{
	bPaused = bPlaying && bInPaused;
	if (AudioEngine != nullptr)
	{
		AudioEngine->SetPaused(bPaused);
	}
}

FStatus FEditorSession::Report(FStatus Status)
{
	if (!Status)
	{
		Log.Add(EEditorLogLevel::Error, Status.Error);
	}
	return Status;
}

TResult<FEntity> FEditorSession::ReportEntity(TResult<FEntity> Result)
{
	if (!Result)
	{
		Log.Add(EEditorLogLevel::Error, Result.Error);
		Result.Value = FEntity();
	}
	return Result;
}

void FEditorSession::MarkChanged(std::span<const FEntity> Entities)
{
	++ChangeCounter;
	NoteChangedEntities(ChangedEntities, ChangeCounter, SceneGeneration, Entities);
	TextMeasure.NoteChanged(ChangeCounter, SceneGeneration, Entities);
}

// ---- Creating entities ----

TResult<FEntity> FEditorSession::CreateWithComponents(std::string Name, const std::vector<std::string>& Types)
{
	TResult<FEntity> Created = Commands.CreateEntity(Name.empty() ? std::string("Entity") : std::move(Name));
	if (!Created)
	{
		return ReportEntity(std::move(Created));
	}
	for (const std::string& Type : Types)
	{
		if (FStatus Added = Commands.AddComponent(Created.Value, Type); !Added)
		{
			(void)Commands.DestroyEntity(Created.Value);
			return ReportEntity(TResult<FEntity>::Failure(std::move(Added.Error)));
		}
	}
	return Created;
}

void FEditorSession::FinishCreation(FEntity Entity)
{
	// The snapshot holds what the syncs make of the new entity, so redo needs no sync.
	(void)SyncDerivedFields(Registry, Entity);
	Selection.SelectOnly(Entity);
	MarkChanged(Entity);
	if (bPlaying)
	{
		return;
	}
	if (TResult<FEntitySnapshot> Snapshot = CaptureEntity(Commands, TypeRegistry, Entity))
	{
		History.RecordCreate(Entity, std::move(Snapshot.Value));
	}
}

TResult<FEntity> FEditorSession::CreateEmptyEntity(std::string Name)
{
	TResult<FEntity> Created = CreateWithComponents(std::move(Name), {});
	if (Created)
	{
		FinishCreation(Created.Value);
	}
	return Created;
}

TResult<FEntity> FEditorSession::CreateCube()
{
	TResult<FEntity> Created = CreateWithComponents("Cube", {"Transform", "Model"});
	if (!Created)
	{
		return Created;
	}
	if (FStatus Asset = Commands.SetField(Created.Value, "Model", "Asset", FFieldValue(std::string("builtin:cube")));
	    !Asset)
	{
		(void)Commands.DestroyEntity(Created.Value);
		Selection.Clear();
		return ReportEntity(TResult<FEntity>::Failure(std::move(Asset.Error)));
	}
	FinishCreation(Created.Value);
	return Created;
}

TResult<FEntity> FEditorSession::CreateDirectionalLight()
{
	TResult<FEntity> Created = CreateWithComponents("Directional Light", {"Transform", "DirectionalLight"});
	if (Created)
	{
		FinishCreation(Created.Value);
	}
	return Created;
}

// ---- Components and entities ----

FStatus FEditorSession::AddComponent(FEntity Entity, std::string_view Type)
{
	if (FStatus Added = Commands.AddComponent(Entity, Type); !Added)
	{
		return Report(std::move(Added));
	}
	std::vector<FDerivedEdit> Derived = SyncDerivedFields(Registry, Entity);
	if (!bPlaying)
	{
		History.RecordAddComponent(Entity, std::string(Type), std::move(Derived));
	}
	MarkChanged(Entity);
	return FStatus::Success();
}

FStatus FEditorSession::RemoveComponent(FEntity Entity, std::string_view Type)
{
	// Play edits are not recorded, so only editing needs the snapshot. Without it the removal
	// would not be undoable, so it does not happen.
	TResult<FComponentSnapshot> Snapshot;
	if (!bPlaying)
	{
		Snapshot = CaptureComponent(Commands, TypeRegistry, Entity, Type);
		if (!Snapshot)
		{
			return Report(FStatus::Failure(std::move(Snapshot.Error)));
		}
	}
	if (FStatus Removed = Commands.RemoveComponent(Entity, Type); !Removed)
	{
		return Report(std::move(Removed));
	}
	std::vector<FDerivedEdit> Derived = SyncDerivedFields(Registry, Entity);
	if (!bPlaying)
	{
		History.RecordRemoveComponent(Entity, std::move(Snapshot.Value), std::move(Derived));
	}
	MarkChanged(Entity);
	return FStatus::Success();
}

FStatus FEditorSession::DestroyEntity(FEntity Entity)
{
	TResult<FEntitySnapshot> Snapshot;
	if (!bPlaying)
	{
		Snapshot = CaptureEntity(Commands, TypeRegistry, Entity);
		if (!Snapshot)
		{
			return Report(FStatus::Failure(std::move(Snapshot.Error)));
		}
	}
	if (FStatus Destroyed = Commands.DestroyEntity(Entity); !Destroyed)
	{
		return Report(std::move(Destroyed));
	}
	if (!bPlaying)
	{
		History.RecordDestroy(Entity, std::move(Snapshot.Value));
	}
	Selection.Drop(Entity);
	MarkChanged(Entity);
	return FStatus::Success();
}

FStatus FEditorSession::DestroySelection()
{
	const std::vector<FEntity> Targets = Selection.GetAll(Registry);
	// Dropping each destroyed entity from the list one by one would cost the square of the
	// selection; the list is set aside and its destroyed entries are left out once at the end.
	std::vector<FEntity> Listed;
	std::swap(Listed, Selection.Entities);
	std::vector<bool> WasAlive;
	WasAlive.reserve(Listed.size());
	for (const FEntity Entity : Listed)
	{
		WasAlive.push_back(Registry.IsAlive(Entity));
	}
	FStatus First = FStatus::Success();
	{
		FEditGroupScope Group(*this);
		for (const FEntity Entity : Targets)
		{
			FStatus Destroyed = DestroyEntity(Entity);
			if (!Destroyed && First)
			{
				First = std::move(Destroyed);
			}
		}
	}
	for (std::size_t Index = 0; Index < Listed.size(); ++Index)
	{
		// Stale entries stay, as do entities that could not be destroyed.
		if (!WasAlive[Index] || Registry.IsAlive(Listed[Index]))
		{
			Selection.Entities.push_back(Listed[Index]);
		}
	}
	return First;
}

// ---- Fields ----

FStatus FEditorSession::SetField(FEntity Entity, std::string_view Component, std::string_view Field,
                                 const FFieldValue& Value, bool bMerge)
{
	TResult<FFieldValue> Old = Commands.GetField(Entity, Component, Field);
	if (!Old)
	{
		return Report(Old.ToStatus());
	}
	if (FStatus Written = Commands.SetField(Entity, Component, Field, Value); !Written)
	{
		return Report(std::move(Written));
	}
	std::vector<FDerivedEdit> Derived = SyncDerivedFields(Registry, Entity);
	if (!bPlaying)
	{
		// A sync that rewrote the edited field itself (the asset of a brush's Model) has the
		// last word on it, and that is what the edit recorded.
		std::erase_if(Derived,
		              [&](const FDerivedEdit& Edit) { return Edit.Component == Component && Edit.Field == Field; });
		// The setter may have cleaned the value (a rotation is stored normalised): record what
		// is stored, so undo and redo land exactly on it.
		TResult<FFieldValue> Stored = Commands.GetField(Entity, Component, Field);
		History.Record(FFieldEdit{Entity, std::string(Component), std::string(Field), std::move(Old.Value),
		                          Stored ? std::move(Stored.Value) : Value, std::move(Derived)},
		               bMerge);
	}
	MarkChanged(Entity);
	return FStatus::Success();
}

bool FEditorSession::GetTransform(FEntity Entity, FGizmoTransform& OutTransform) const
{
	// Read straight from the pool: the viewport asks this for every selected entity each frame,
	// and the field-by-name path costs three lookups and three variant copies.
	const FTransformComponent* Transform = Registry.TryGet<FTransformComponent>(Entity);
	if (Transform == nullptr)
	{
		return false;
	}
	OutTransform.Position = Transform->Position;
	OutTransform.Rotation = Transform->Rotation;
	OutTransform.Scale = Transform->Scale;
	return true;
}

std::vector<std::string> FEditorSession::GetAddableComponents(FEntity Entity) const
{
	const TResult<std::vector<std::string>> Held = Commands.ListComponents(Entity);
	if (!Held)
	{
		return {};
	}
	std::vector<std::string> Addable;
	for (std::string& Type : Commands.ListComponentTypes())
	{
		if (std::find(Held.Value.begin(), Held.Value.end(), Type) == Held.Value.end())
		{
			Addable.push_back(std::move(Type));
		}
	}
	return Addable;
}

std::string FEditorSession::GetEntityLabel(FEntity Entity) const
{
	const FNameComponent* Name = Registry.TryGet<FNameComponent>(Entity);
	if (Name != nullptr && !Name->Name.empty())
	{
		return Name->Name;
	}
	return fmt::format("Entity {}", EntityToHandle(Entity));
}

// ---- History ----

namespace
{
using FHistoryStep = FStatus (FEditHistory::*)(FSceneCommands&, FEntity*);

// Refused while playing; a failure is logged unless there was no step to take. The step taken
// lands on top of Taken.
FStatus StepHistory(FEditorSession& Session, const char* Action, bool bHasStep, FHistoryStep Step,
                    const std::deque<FEditAction>& Taken)
{
	if (Session.bPlaying)
	{
		return Session.Report(FStatus::Failure(fmt::format("{} is not available while playing", Action)));
	}
	FEntity Select;
	FStatus Status = (Session.History.*Step)(Session.Commands, &Select);
	if (!Status)
	{
		return bHasStep ? Session.Report(std::move(Status)) : Status;
	}
	if (!Select.IsNull())
	{
		Session.Selection.SelectOnly(Select);
	}
	Session.MarkChanged(ListTopStepEntities(Taken));
	return Status;
}
} // namespace

FStatus FEditorSession::Undo()
{
	return StepHistory(*this, "Undo", History.CanUndo(), &FEditHistory::Undo, History.GetRedoStack());
}

FStatus FEditorSession::Redo()
{
	return StepHistory(*this, "Redo", History.CanRedo(), &FEditHistory::Redo, History.GetUndoStack());
}

// ---- Files ----

FStatus FEditorSession::Save()
{
	if (bPlaying)
	{
		return Report(FStatus::Failure("Stop playing before saving: the scene is being played, not edited"));
	}
	if (SavePath.empty())
	{
		return Report(FStatus::Failure("There is no file to save to"));
	}
	// A scene is saved only under names that crash recovery can keep a copy of; a file that is
	// already there keeps its name, a new one takes the rule for names the editor makes.
	const std::filesystem::path Content =
	    ContentDirectory.has_filename() ? ContentDirectory : ContentDirectory.parent_path();
	std::error_code StatusError;
	const ESceneSaveTarget Target =
	    std::filesystem::is_regular_file(SavePath, StatusError) ? ESceneSaveTarget::Existing : ESceneSaveTarget::New;
	if (const FStatus Named = CheckSceneSaveNames(SavePath, Content.parent_path(), Target); !Named)
	{
		return Report(FStatus::Failure(fmt::format("Cannot save '{}': {}", SavePath.string(), Named.Error)));
	}
	std::error_code LinkError;
	const bool bReplacesLink = std::filesystem::is_symlink(SavePath, LinkError);
	// The file's other names keep the text it had: the save gives this name a file of its own.
	const std::uintmax_t Names = std::filesystem::hard_link_count(SavePath, LinkError);
	const bool bSplitsNames = !bReplacesLink && !LinkError && Names > 1;
	const FHeldFieldScope Held(Commands, HeldFields);
	// Measured too large as the scene is now, by the entities its edits named or beside the
	// frames: refused without measuring the whole scene again.
	(void)TextMeasure.Follow(GetTextState(), Registry, TypeRegistry);
	FStatus Written = TextMeasure.GetFit(GetTextState()) == ESceneTextFit::TooLarge
	                      ? CheckSceneFileSize(TextMeasure.GetOversizeBytes())
	                      : FStatus::Success();
	if (Written)
	{
		Written = SaveSceneToFile(Registry, TypeRegistry, SavePath);
	}
	if (!Written)
	{
		return Report(FStatus::Failure(fmt::format("Cannot save '{}': {}", SavePath.string(), Written.Error)));
	}
	TextMeasure.SetMeasured(GetTextState(), 0);
	SavedChangeCounter = ChangeCounter;
	Log.Add(EEditorLogLevel::Info, fmt::format("Saved '{}'", SavePath.string()));
	if (const std::vector<std::string> Missing = FindMissingContentPaths(Registry, TypeRegistry, ContentDirectory);
	    !Missing.empty())
	{
		Log.Add(EEditorLogLevel::Warning, DescribeMissingContent(SavePath, Missing));
	}
	if (bReplacesLink)
	{
		Log.Add(EEditorLogLevel::Warning,
		        fmt::format("'{}' was a link: the save replaced the link by a file of its own, and left the file it "
		                    "led to as it was",
		                    SavePath.string()));
	}
	if (bSplitsNames)
	{
		Log.Add(EEditorLogLevel::Warning,
		        fmt::format("'{}' was one of {} names of the same file (hard links): the save gave this name a file "
		                    "of its own, and the other names keep the scene as it was",
		                    SavePath.string(), Names));
	}
	return FStatus::Success();
}

FStatus FEditorSession::LoadScene(const std::filesystem::path& Path)
{
	if (bPlaying)
	{
		return Report(FStatus::Failure("Stop playing before loading a scene"));
	}
	// The save path stays only while it still names exactly what the scene holds: the file
	// itself, loaded into an empty scene. A save must never write merged scenes, or another
	// file's entities, over it.
	std::error_code Error;
	const bool bKeepSavePath = Registry.GetAliveCount() == 0 && !SavePath.empty() &&
	                           std::filesystem::equivalent(SavePath, Path, Error) && !Error;
	const TResult<std::vector<FEntity>> Loaded = LoadSceneFromFile(Registry, TypeRegistry, Path);
	if (!Loaded)
	{
		return Report(FStatus::Failure(fmt::format("Cannot load '{}': {}", Path.string(), Loaded.Error)));
	}
	History.Clear();
	// Settled now, so the first edit's undo step starts from what the user sees.
	SyncGeneratedModels(Registry);
	if (!bKeepSavePath)
	{
		SavePath.clear();
	}
	Log.Add(EEditorLogLevel::Info, fmt::format("Loaded {} entities from '{}'", Loaded.Value.size(), Path.string()));
	// The editor writes every field in its own layout, which can take several times the text a
	// compact file holds; a scene that could never be saved is named now, not at the first save.
	++SceneLoads;
	const TResult<std::uint64_t> Bytes = TextMeasure.MeasureWhole(GetTextState(), Registry, TypeRegistry);
	if (TextMeasure.GetFit(GetTextState()) == ESceneTextFit::TooLarge)
	{
		Log.Add(EEditorLogLevel::Warning,
		        fmt::format("This scene cannot be saved: written as the editor writes scenes it would have {} bytes, "
		                    "more than the limit of {} bytes (1 GiB) a scene file may have, so no edit of it can be "
		                    "kept",
		                    Bytes.Value, MaxSceneFileBytes));
	}
	return FStatus::Success();
}

void FEditorSession::RequestSave(std::function<void(const FStatus&)> Decided)
{
	if (Decided)
	{
		SaveWaiters.push_back(std::move(Decided));
	}
	if (bSaveWaiting)
	{
		return;
	}
	if (bPlaying || TextMeasure.GetFit(GetTextState()) != ESceneTextFit::Measuring)
	{
		DecideWaitingSave();
		return;
	}
	bSaveWaiting = true;
	Log.Add(EEditorLogLevel::Info, "The save waits for the scene's size: it was too large to save before the last "
	                               "change, and is being measured again");
}

void FEditorSession::DecideWaitingSave()
{
	bSaveWaiting = false;
	const FStatus Saved = Save();
	// Taken first: a waiter may ask for another save.
	const std::vector<std::function<void(const FStatus&)>> Waiters = std::move(SaveWaiters);
	SaveWaiters.clear();
	for (const std::function<void(const FStatus&)>& Waiter : Waiters)
	{
		Waiter(Saved);
	}
}

void FEditorSession::KeepTextMeasured(double Time)
{
	if (!bPlaying && !TextMeasure.IsCurrent(GetTextState()))
	{
		const FHeldFieldScope Held(Commands, HeldFields);
		TextMeasure.Update(GetTextState(), Time, Registry, TypeRegistry);
	}
	// Decided as a save now would be: refused while playing, and otherwise by the measure.
	if (bSaveWaiting && (bPlaying || TextMeasure.GetFit(GetTextState()) != ESceneTextFit::Measuring))
	{
		DecideWaitingSave();
	}
}

std::string FEditorSession::GetSceneContentPath() const
{
	if (SavePath.empty() || ContentDirectory.empty())
	{
		return {};
	}
	return GetContentScenePath(ContentDirectory, SavePath.string());
}

bool FEditorSession::IsDirty() const
{
	return (bPlaying ? PlayStartChangeCounter : ChangeCounter) != SavedChangeCounter;
}
