/*
 * Turns JSON requests into scene edits that go through the session, so that edits made outside
 * play mode can be undone. Requests with several values follow a fixed path: parse the
 * assignments, check them all, remember the change counter and selection, open an edit group, then
 * apply. If applying still fails, RollBack cancels the open group and restores what was
 * remembered. Single-step commands call the session directly and turn its status into the reply.
 * Handlers hold the session by reference, so it must outlive them.
 */
#include "Control/EditorApiRegistration.h"

#include "KorvoCore/FieldValueJson.h"
#include "KorvoCore/JsonObjectReader.h"
#include "KorvoEditorUi/Control/EditorApiCommands.h"
#include "KorvoEditorUi/Session/EditorSession.h"

#include <utility>

namespace
{
// Gives commands with nothing to report a {} result; a default-constructed value would be null
// instead.
FOrderedJson EmptyObject()
{
	return FOrderedJson::object();
}

// Takes back a half-made command step once writing failed after all checks passed: the scene,
// both undo stacks and the selection go back as they were, and the scene is exactly as unsaved
// as before. The change still counts, so views refresh the handles of re-created entities.
// While playing nothing is recorded, so the edits made before the failure stay.
void RollBack(FEditorSession& Session, std::uint64_t ChangeCounter, std::vector<FEntity> Selection)
{
	if (Session.bPlaying)
	{
		return;
	}
	// Needs the caller's edit group to be still open. Callers declare their FEditGroupScope as a
	// local and call this before returning, so the scope has not been destroyed yet. The selection
	// is passed by pointer, which lets CancelGroup adjust its handles before the list is put back.
	// If cancelling fails, the problem is reported to the session and the selection and counters
	// are left alone, while the caller still returns its original error.
	if (FStatus Cancelled = Session.History.CancelGroup(Session.Commands, &Selection); !Cancelled)
	{
		(void)Session.Report(std::move(Cancelled));
		return;
	}
	Session.Selection.Entities = std::move(Selection);
	// Compares the counter from before the edit, not the present one, which the failed edits may
	// have moved. With a saved counter of 7, a remembered 7 means the scene was saved and a
	// remembered 9 means it was not.
	const bool bWasSaved = ChangeCounter == Session.SavedChangeCounter;
	Session.MarkChanged();
	if (bWasSaved)
	{
		// Has to follow MarkChanged, because it copies the counter as that call leaves it. Copying
		// earlier would make a scene that was saved before the request show up as unsaved. A scene
		// that already had unsaved changes keeps its old saved counter and so stays unsaved.
		Session.SavedChangeCounter = Session.ChangeCounter;
	}
}

// Creates the entity and its components as one undo step. All parsing and checking comes before
// the group is opened, so a malformed request returns without touching the scene.
FApiResult CreateEntity(FEditorSession& Session, const FOrderedJson& Params)
{
	// This default is the entity's name when the request gives none.
	std::string Name = "Entity";
	if (FStatus Status = ReadJsonText(Params, "", "name", Name, "a string"); !Status)
	{
		return FApiResult::Failure(Status.Error);
	}
	std::vector<FComponentAssignment> List;
	// Leaving out components is valid: the list stays empty, and the check and apply steps below
	// run with nothing to assign.
	if (const auto It = Params.find("components"); It != Params.end())
	{
		TResult<std::vector<FComponentAssignment>> Parsed = ParseAssignments(Session.TypeRegistry, *It);
		if (!Parsed)
		{
			return FApiResult::Failure(Parsed.Error);
		}
		List = std::move(Parsed.Value);
	}
	// Values a field would refuse fail here, before an entity exists, so nothing needs
	// taking back (in play mode nothing could be).
	if (const FStatus Checked = CheckAssignments(Session, FEntity{}, List, true); !Checked)
	{
		return FApiResult::Failure(Checked.Error);
	}
	// Both values must be taken before CreateEmptyEntity, which changes the scene and the
	// selection. Taken later, RollBack would restore a selection that includes the entity it has
	// just removed.
	const std::uint64_t ChangeCounter = Session.ChangeCounter;
	std::vector<FEntity> Selection = Session.Selection.Entities;
	FEditGroupScope Group(Session);
	const TResult<FEntity> Created = Session.CreateEmptyEntity(std::move(Name));
	if (!Created)
	{
		return FApiResult::Failure(Created.Error);
	}
	// The final true matches the one given to CheckAssignments above, where a null entity stands
	// in because none exists yet. The new entity lacks the listed components, so they have to be
	// added here; SetFields passes false because there a missing component is an error. Keep the
	// flag equal in both calls, or the check no longer predicts what applying does.
	if (const FStatus Applied = ApplyAssignments(Session, Created.Value, List, true); !Applied)
	{
		RollBack(Session, ChangeCounter, std::move(Selection));
		return FApiResult::Failure(Applied.Error);
	}
	FOrderedJson Result = FOrderedJson::object();
	Result["entity"] = EntityToHandle(Created.Value);
	return FApiResult::Success(std::move(Result));
}

// Edits several fields of an existing entity as one undo step. Unlike in CreateEntity, the
// components parameter is required, since without it there would be nothing to do.
FApiResult SetFields(FEditorSession& Session, const FOrderedJson& Params)
{
	FEntity Entity;
	std::string Error;
	if (!GetEntity(Session, Params, Entity, Error))
	{
		return FApiResult::Failure(Error);
	}
	const auto Components = Params.find("components");
	if (Components == Params.end())
	{
		return FApiResult::Failure("Parameter 'components' is required");
	}
	const TResult<std::vector<FComponentAssignment>> Parsed = ParseAssignments(Session.TypeRegistry, *Components);
	if (!Parsed)
	{
		return FApiResult::Failure(Parsed.Error);
	}
	// Missing components and refused values are found before the first write, so a refused
	// request leaves no partial edit, no redo step and no unsaved change, in play mode too.
	if (const FStatus Checked = CheckAssignments(Session, Entity, Parsed.Value, false); !Checked)
	{
		return FApiResult::Failure(Checked.Error);
	}
	// Remembered ahead of the first write for RollBack, which needs the state from before the
	// request.
	const std::uint64_t ChangeCounter = Session.ChangeCounter;
	std::vector<FEntity> Selection = Session.Selection.Entities;
	FEditGroupScope Group(Session);
	if (const FStatus Applied = ApplyAssignments(Session, Entity, Parsed.Value, false); !Applied)
	{
		RollBack(Session, ChangeCounter, std::move(Selection));
		return FApiResult::Failure(Applied.Error);
	}
	return FApiResult::Success(EmptyObject());
}

// Writes one field by reusing the assignment parser that the bulk commands use. It opens no group
// of its own, as there is a single value to apply.
FApiResult SetField(FEditorSession& Session, const FOrderedJson& Params)
{
	FEntity Entity;
	std::string Component;
	std::string Field;
	std::string Error;
	// The || chain stops at the first failing parameter, so Error describes that one and the later
	// ones are not read.
	if (!GetEntity(Session, Params, Entity, Error) || !GetString(Params, "component", Component, Error) ||
	    !GetString(Params, "field", Field, Error))
	{
		return FApiResult::Failure(Error);
	}
	const auto Value = Params.find("value");
	if (Value == Params.end())
	{
		return FApiResult::Failure("Parameter 'value' is required");
	}
	// Wraps the three parameters in the map form ParseAssignments expects. Component "Light",
	// field "Range" and value 5 become {"Light": {"Range": 5}}.
	FOrderedJson Map = FOrderedJson::object();
	Map[Component] = FOrderedJson::object();
	Map[Component][Field] = *Value;
	const TResult<std::vector<FComponentAssignment>> Parsed = ParseAssignments(Session.TypeRegistry, Map);
	if (!Parsed)
	{
		return FApiResult::Failure(Parsed.Error);
	}
	if (const FStatus Applied = ApplyAssignments(Session, Entity, Parsed.Value, false); !Applied)
	{
		return FApiResult::Failure(Applied.Error);
	}
	FOrderedJson Result = FOrderedJson::object();
	// Replies with the value read back from the scene rather than the one sent, so the client sees
	// what was stored. If the read fails, the write has still happened, and the command succeeds
	// with an empty object.
	if (const TResult<FFieldValue> Stored = Session.Commands.GetField(Entity, Component, Field))
	{
		Result["value"] = FieldValueToJson(Stored.Value);
	}
	return FApiResult::Success(std::move(Result));
}

FApiResult ClearScene(FEditorSession& Session)
{
	const std::uint64_t ChangeCounter = Session.ChangeCounter;
	std::vector<FEntity> Selection = Session.Selection.Entities;
	// Joins the separate destroy calls below into one undo step, and gives RollBack a group to
	// cancel if one of them fails. On an empty scene the loop does nothing and the command
	// succeeds.
	FEditGroupScope Group(Session);
	for (const FEntity Entity : Session.Commands.ListEntities())
	{
		if (const FStatus Destroyed = Session.DestroyEntity(Entity); !Destroyed)
		{
			// Clearing is all or nothing: what was destroyed comes back.
			RollBack(Session, ChangeCounter, std::move(Selection));
			return FApiResult::Failure(Destroyed.Error);
		}
	}
	return FApiResult::Success(EmptyObject());
}

// entity plus a "component" string; the session operation's failure is the command's.
template <typename FOperation>
FApiResult WithEntityAndComponent(FEditorSession& Session, const FOrderedJson& Params, FOperation Operation)
{
	FEntity Entity;
	std::string Component;
	std::string Error;
	if (!GetEntity(Session, Params, Entity, Error) || !GetString(Params, "component", Component, Error))
	{
		return FApiResult::Failure(Error);
	}
	// The operation runs only after both parameters were read. Its status decides the reply: {} on
	// success, its error otherwise.
	return FromStatus(Operation(Entity, Component), EmptyObject());
}
} // namespace

void RegisterEntityEditCommands(FApiDispatcher& Dispatcher, FEditorSession& Session)
{
	Dispatcher.RegisterSync("create_entity",
	                        "params: name (optional), components (optional): {Component: {Field: value}} or "
	                        "[Component, ...]. Creates and selects an entity. One undo step.",
	                        [&Session](const FOrderedJson& Params) { return CreateEntity(Session, Params); });

	Dispatcher.RegisterSync("destroy_entity", "params: entity.",
	                        [&Session](const FOrderedJson& Params)
	                        {
		                        FEntity Entity;
		                        std::string Error;
		                        if (!GetEntity(Session, Params, Entity, Error))
		                        {
			                        return FApiResult::Failure(Error);
		                        }
		                        // One session call is the whole edit, so there is no group and
		                        // nothing to roll back here.
		                        return FromStatus(Session.DestroyEntity(Entity), EmptyObject());
	                        });

	Dispatcher.RegisterSync("add_component", "params: entity, component. Adds the component with default values.",
	                        [&Session](const FOrderedJson& Params)
	                        {
		                        // The helper does the parameter handling shared with
		                        // remove_component; the lambda supplies just the session call that
		                        // differs.
		                        return WithEntityAndComponent(Session, Params,
		                                                      [&Session](FEntity Entity, const std::string& Component)
		                                                      { return Session.AddComponent(Entity, Component); });
	                        });

	Dispatcher.RegisterSync("remove_component", "params: entity, component.",
	                        [&Session](const FOrderedJson& Params)
	                        {
		                        return WithEntityAndComponent(Session, Params,
		                                                      [&Session](FEntity Entity, const std::string& Component)
		                                                      { return Session.RemoveComponent(Entity, Component); });
	                        });

	Dispatcher.RegisterSync("get_field", "params: entity, component, field.",
	                        [&Session](const FOrderedJson& Params)
	                        {
		                        FEntity Entity;
		                        std::string Component;
		                        std::string Field;
		                        std::string Error;
		                        if (!GetEntity(Session, Params, Entity, Error) ||
		                            !GetString(Params, "component", Component, Error) ||
		                            !GetString(Params, "field", Field, Error))
		                        {
			                        return FApiResult::Failure(Error);
		                        }
		                        const TResult<FFieldValue> Value = Session.Commands.GetField(Entity, Component, Field);
		                        if (!Value)
		                        {
			                        return FApiResult::Failure(Value.Error);
		                        }
		                        FOrderedJson Result = FOrderedJson::object();
		                        Result["value"] = FieldValueToJson(Value.Value);
		                        return FApiResult::Success(std::move(Result));
	                        });

	Dispatcher.RegisterSync("set_field",
	                        "params: entity, component, field, value. Validated like the Inspector; undoable.",
	                        [&Session](const FOrderedJson& Params) { return SetField(Session, Params); });

	Dispatcher.RegisterSync("set_fields",
	                        "params: entity, components: {Component: {Field: value}}. Several edits as one undo step; "
	                        "all values are checked first.",
	                        [&Session](const FOrderedJson& Params) { return SetFields(Session, Params); });

	Dispatcher.RegisterSync("select", "params: entity (a handle, or null to clear the selection).",
	                        [&Session](const FOrderedJson& Params)
	                        {
		                        // An explicit null clears the selection, while a missing entity
		                        // key falls through to GetEntity and is handled there like any
		                        // other bad parameter. Testing for null first keeps the two cases
		                        // apart.
		                        if (const auto It = Params.find("entity"); It != Params.end() && It->is_null())
		                        {
			                        Session.Selection.Clear();
			                        return FApiResult::Success(EmptyObject());
		                        }
		                        FEntity Entity;
		                        std::string Error;
		                        if (!GetEntity(Session, Params, Entity, Error))
		                        {
			                        return FApiResult::Failure(Error);
		                        }
		                        // Replaces the whole selection, so selecting a second entity drops
		                        // the first.
		                        Session.Selection.SelectOnly(Entity);
		                        return FApiResult::Success(EmptyObject());
	                        });

	Dispatcher.RegisterSync("undo", "Undoes the last edit (or group of edits).",
	                        [&Session](const FOrderedJson&)
	                        {
		                        const FStatus Undone = Session.Undo();
		                        // Returns the full state, because a step can change the selection,
		                        // the unsaved flag and both undo flags at once; the client needs
		                        // no get_state call afterwards.
		                        return Undone ? FApiResult::Success(DescribeState(Session))
		                                      : FApiResult::Failure(Undone.Error);
	                        });

	Dispatcher.RegisterSync("redo", "Redoes the last undone edit.",
	                        [&Session](const FOrderedJson&)
	                        {
		                        const FStatus Redone = Session.Redo();
		                        return Redone ? FApiResult::Success(DescribeState(Session))
		                                      : FApiResult::Failure(Redone.Error);
	                        });

	Dispatcher.RegisterSync("clear_scene", "Destroys every entity (one undo step).",
	                        [&Session](const FOrderedJson&) { return ClearScene(Session); });
}
