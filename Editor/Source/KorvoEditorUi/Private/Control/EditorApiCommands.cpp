/*
 * Wires up the editor's remote commands by passing one dispatcher to five registration functions,
 * and implements the group that answers questions about the scene. Each query handler captures the
 * session by reference and builds a new JSON reply from its live state on every call, so the
 * session has to outlive the dispatcher's use of the handlers. DescribeState and DescribeAudio
 * stand apart from the handlers as plain functions over a const session. DescribeState serves
 * get_state here and is also the reply of undo and redo among the edit commands, so a key changed
 * there changes all three replies.
 */
#include "KorvoEditorUi/Control/EditorApiCommands.h"

#include "Control/EditorApiRegistration.h"

#include "KorvoAudio/AudioEngine.h"
#include "KorvoCore/FieldValueJson.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/EntitySnapshot.h"

// Session and Camera are passed on by reference, so both must stay alive while commands can still
// be dispatched. The UI query group receives neither of them, and the camera goes to the audio,
// log and camera group alone.
void RegisterEditorApiCommands(FApiDispatcher& Dispatcher, FEditorSession& Session, FEditorCamera& Camera)
{
	RegisterSceneQueryCommands(Dispatcher, Session);
	RegisterEntityEditCommands(Dispatcher, Session);
	RegisterScenePlayCommands(Dispatcher, Session);
	RegisterAudioLogCameraCommands(Dispatcher, Session, Camera);
	RegisterUiQueryCommands(Dispatcher);
}

FOrderedJson DescribeState(const FEditorSession& Session)
{
	// The primary entity is resolved against the registry, so the selection is reported as one
	// handle even when several entities are selected.
	const FEntity Primary = Session.Selection.GetPrimary(Session.Registry);
	FOrderedJson State = FOrderedJson::object();
	State["mode"] = Session.bPlaying ? "play" : "edit";
	State["paused"] = Session.bPaused;
	State["play_time_seconds"] = Session.GetPlayTimeSeconds();
	State["dirty"] = Session.IsDirty();
	State["entity_count"] = Session.Registry.GetAliveCount();
	// A default-constructed JSON value is null, so with nothing selected the key is still present
	// and reads null. Both branches are wrapped in FOrderedJson to give the conditional a single
	// type.
	State["selection"] = Primary.IsNull() ? FOrderedJson() : FOrderedJson(EntityToHandle(Primary));
	State["save_path"] = Session.SavePath.string();
	// Play mode masks the history: with undoable steps recorded, can_undo is true in edit mode and
	// false while playing. The steps themselves are not touched, so the flag comes back when play
	// ends if the history still holds them.
	State["can_undo"] = Session.History.CanUndo() && !Session.bPlaying;
	State["can_redo"] = Session.History.CanRedo() && !Session.bPlaying;
	return State;
}

FOrderedJson DescribeAudio(const FEditorSession& Session)
{
	FOrderedJson Audio = FOrderedJson::object();
	// Without an engine the reply is just {"available": false}. Clients must test this key before
	// reading the others, which are added solely when the pointer is set.
	Audio["available"] = Session.AudioEngine != nullptr;
	if (Session.AudioEngine != nullptr)
	{
		Audio["silent"] = Session.AudioEngine->IsHeadless();
		Audio["master_volume"] = static_cast<double>(Session.AudioEngine->GetMasterVolume());
		Audio["playing"] = static_cast<std::uint64_t>(Session.AudioEngine->GetActiveSoundCount());
		Audio["paused"] = Session.AudioEngine->IsPaused();
	}
	return Audio;
}

void RegisterSceneQueryCommands(FApiDispatcher& Dispatcher, FEditorSession& Session)
{
	Dispatcher.RegisterSync(
	    "get_state", "The editor's state: mode (edit or play), paused, unsaved changes, entity count, selection, undo.",
	    [&Session](const FOrderedJson&) { return FApiResult::Success(DescribeState(Session)); });

	Dispatcher.RegisterSync("list_component_types", "Every component type with its fields and their types.",
	                        [&Session](const FOrderedJson&)
	                        {
		                        // Starting from array() rather than a default value makes an empty
		                        // registry answer [] instead of null. The same holds below for a
		                        // type without fields.
		                        FOrderedJson Types = FOrderedJson::array();
		                        for (const auto& Info : Session.TypeRegistry.GetAll())
		                        {
			                        FOrderedJson Fields = FOrderedJson::array();
			                        for (const FFieldInfo& Field : Info->Fields)
			                        {
				                        FOrderedJson Entry = FOrderedJson::object();
				                        Entry["name"] = Field.Name;
				                        Entry["type"] = FieldTypeToString(Field.Type);
				                        Fields.push_back(std::move(Entry));
			                        }
			                        FOrderedJson Type = FOrderedJson::object();
			                        Type["name"] = Info->Name;
			                        // Fields is moved, not copied, which is fine because a new
			                        // array is made for each type.
			                        Type["fields"] = std::move(Fields);
			                        Types.push_back(std::move(Type));
		                        }
		                        FOrderedJson Result = FOrderedJson::object();
		                        Result["types"] = std::move(Types);
		                        return FApiResult::Success(std::move(Result));
	                        });

	Dispatcher.RegisterSync("list_entities", "Every entity: handle, label and component names.",
	                        [&Session](const FOrderedJson&)
	                        {
		                        FOrderedJson Entities = FOrderedJson::array();
		                        for (const FEntity Entity : Session.Commands.ListEntities())
		                        {
			                        const TResult<std::vector<std::string>> Names =
			                            Session.Commands.ListComponents(Entity);
			                        FOrderedJson Summary = FOrderedJson::object();
			                        Summary["entity"] = EntityToHandle(Entity);
			                        Summary["label"] = Session.GetEntityLabel(Entity);
			                        // A failed component listing does not fail the command: the
			                        // entity stays in the list with an empty array, so one bad
			                        // entity cannot hide the rest.
			                        Summary["components"] = Names ? FOrderedJson(Names.Value) : FOrderedJson::array();
			                        Entities.push_back(std::move(Summary));
		                        }
		                        FOrderedJson Result = FOrderedJson::object();
		                        Result["entities"] = std::move(Entities);
		                        return FApiResult::Success(std::move(Result));
	                        });

	Dispatcher.RegisterSync("get_entity", "params: entity. All components of an entity with every field value.",
	                        [&Session](const FOrderedJson& Params)
	                        {
		                        FEntity Entity;
		                        std::string Error;
		                        if (!GetEntity(Session, Params, Entity, Error))
		                        {
			                        return FApiResult::Failure(Error);
		                        }
		                        // Unlike list_entities, a failure here ends the command, since the
		                        // reply is about this one entity. The snapshot is complete before
		                        // any JSON is built, so no half-filled reply is sent.
		                        const TResult<FEntitySnapshot> Snapshot =
		                            CaptureEntity(Session.Commands, Session.TypeRegistry, Entity);
		                        if (!Snapshot)
		                        {
			                        return FApiResult::Failure(Snapshot.Error);
		                        }
		                        FOrderedJson Components = FOrderedJson::object();
		                        for (const FComponentSnapshot& Component : Snapshot.Value.Components)
		                        {
			                        FOrderedJson Fields = FOrderedJson::object();
			                        for (const auto& [Name, Value] : Component.Fields)
			                        {
				                        // Values are keyed by field name inside an object keyed by
				                        // component type, giving {Component: {Field: value}}. That
				                        // is the shape set_fields accepts for its components
				                        // parameter, so a client can read, change and send back
				                        // the same structure.
				                        Fields[Name] = FieldValueToJson(Value);
			                        }
			                        Components[Component.Type] = std::move(Fields);
		                        }
		                        FOrderedJson Result = FOrderedJson::object();
		                        Result["entity"] = EntityToHandle(Entity);
		                        Result["label"] = Session.GetEntityLabel(Entity);
		                        Result["components"] = std::move(Components);
		                        return FApiResult::Success(std::move(Result));
	                        });
}
