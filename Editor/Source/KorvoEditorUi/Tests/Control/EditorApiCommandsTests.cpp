/*
 * The tests here send editor commands as a name plus a JSON parameter text and compare the
 * replies, mostly word for word. Result hands back the reply of a request that succeeds, and Error
 * the refusal text, or "(succeeded)" when nothing was refused. Tests also reach into the Session
 * behind the commands, to start from a known history or saved state and to check what a request
 * left behind. Steps within a test build on one another, since handles, undo steps and the
 * selection carry over from one request to the next.
 */
#include "KorvoEditorUi/Control/EditorApiCommands.h"

#include "Control/ControlCommandFixture.h"

#include "KorvoCore/SceneFile.h"
#include "Session/SceneText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One request and the exact text Error must give for it; "(succeeded)" marks a request that has to
// go through.
struct FErrorCase
{
	std::string Command;
	std::string Params;
	std::string Error;
};

} // namespace

// The whole list is compared, order included, so a command that is added, removed or renamed must
// be changed here too, at its alphabetical place.
TEST_F(FControlCommandFixture, HelpListsTheCommandSetByName)
{
	std::vector<std::string> Names;
	for (const FApiCommandInfo& Info : Dispatcher.GetCommands())
	{
		Names.push_back(Info.Name);
	}
	const std::vector<std::string> Expected = {"add_component",
	                                           "advance",
	                                           "clear_scene",
	                                           "create_entity",
	                                           "destroy_entity",
	                                           "focus",
	                                           "get_audio_state",
	                                           "get_camera",
	                                           "get_entity",
	                                           "get_field",
	                                           "get_log",
	                                           "get_state",
	                                           "get_ui",
	                                           "help",
	                                           "list_component_types",
	                                           "list_entities",
	                                           "load_scene",
	                                           "pause",
	                                           "play",
	                                           "play_sound",
	                                           "redo",
	                                           "remove_component",
	                                           "save_scene",
	                                           "select",
	                                           "set_camera",
	                                           "set_field",
	                                           "set_fields",
	                                           "set_master_volume",
	                                           "stop",
	                                           "stop_sounds",
	                                           "undo"};
	EXPECT_EQ(Names, Expected);
	// The text promises that values are checked before anything is written;
	// RefusedSetFieldsChangesNothingAtAll holds the command to that.
	EXPECT_EQ(Dispatcher.Commands.at("set_fields").Description,
	          "params: entity, components: {Component: {Field: value}}. Several edits as one undo step; all values "
	          "are checked first.");
}

// The rows run in order against one scene whose only undo step is the creation of the entity. A
// refused request must add no step, or the undo and redo rows at the end would give other answers.
TEST_F(FControlCommandFixture, ParametersAreCheckedInOrderWithExactMessages)
{
	const std::uint64_t Entity = Create(R"({"components":["Transform"]})");
	const std::string E = std::to_string(Entity);
	const std::string Required = "Parameter 'entity' (the entity's handle, a non-negative integer) is required";
	// A handle must be written as an integer: 1.0 and 1e0 are refused though their value is whole,
	// because JSON parsing makes both floating point. 4000000000 has the right form, so it passes
	// that check and fails on the lookup instead. The get_field row names a component the entity
	// lacks and a field that component lacks; the error is about the field, so field names are
	// checked before the entity's own components.
	const std::vector<FErrorCase> Cases = {
	    {"get_entity", "{}", Required},
	    {"get_entity", R"({"entity":-1})", Required},
	    {"get_entity", R"({"entity":1.0})", Required},
	    {"get_entity", R"({"entity":1e0})", Required},
	    {"get_entity", R"({"entity":"0"})", Required},
	    {"get_entity", R"({"entity":null})", Required},
	    {"get_entity", R"({"entity":4000000000})", "Entity 4000000000 does not exist"},
	    {"add_component", R"({"entity":)" + E + "}", "Parameter 'component' (a string) is required"},
	    {"add_component", R"({"entity":)" + E + R"(,"component":"Nope"})", "Unknown component 'Nope'"},
	    {"add_component", R"({"entity":)" + E + R"(,"component":"Transform"})",
	     "Entity " + E + " already has component 'Transform'"},
	    {"remove_component", R"({"entity":)" + E + R"(,"component":"Model"})",
	     "Entity " + E + " has no component 'Model'"},
	    {"get_field", R"({"entity":)" + E + R"(,"component":"Model","field":"Nope"})",
	     "Component 'Model' has no field 'Nope'"},
	    {"set_field", R"({"entity":)" + E + R"(,"component":"Transform","field":"Position"})",
	     "Parameter 'value' is required"},
	    {"set_field", R"({"entity":)" + E + R"(,"component":"Transform","field":"Position","value":null})",
	     "Transform.Position: expected an array of 3 finite numbers [x, y, z] for a Vec3 field"},
	    {"set_field", R"({"entity":)" + E + R"(,"component":"Model","field":"Asset","value":"a"})",
	     "The entity has no component 'Model' (use add_component first)"},
	    {"set_fields", R"({"entity":)" + E + "}", "Parameter 'components' is required"},
	    {"set_fields", R"({"entity":)" + E + R"(,"components":"Transform"})",
	     "'components' must be an object {Component: {Field: value}} or an array of component names"},
	    {"set_fields", R"({"entity":)" + E + R"(,"components":["Transform",3]})",
	     "'components' lists unknown component 3"},
	    {"set_fields", R"({"entity":)" + E + R"(,"components":["Nope"]})",
	     "'components' lists unknown component \"Nope\""},
	    {"set_fields", R"({"entity":)" + E + R"(,"components":{"Nope":{}}})", "Unknown component 'Nope'"},
	    {"set_fields", R"({"entity":)" + E + R"(,"components":{"Transform":[1]}})",
	     "The fields of 'Transform' must be an object {Field: value}"},
	    {"set_fields", R"({"entity":)" + E + R"(,"components":{"Transform":{"Size":1}}})",
	     "Component 'Transform' has no field 'Size'"},
	    {"set_fields", R"({"entity":)" + E + R"(,"components":{"Transform":{"Scale":[1,2]}}})",
	     "Transform.Scale: expected an array of 3 finite numbers [x, y, z] for a Vec3 field"},
	    {"set_fields",
	     R"({"entity":)" + E + R"(,"components":{"Transform":{"Rotation":{"euler_degrees":[0,90,0],"w":1}}}})",
	     "Transform.Rotation: A rotation is [x, y, z, w] or {\"euler_degrees\": [x, y, z]}"},
	    {"set_fields", R"({"entity":)" + E + R"(,"components":{"Transform":{"Rotation":[0,0,0,0]}}})",
	     "The value is not valid for field 'Transform.Rotation' (it must be finite, and rotations must be non-zero)"},
	    {"create_entity", R"({"name":5})", "'name' must be a string"},
	    {"create_entity", R"({"components":{"Transform":{"Rotation":[0,0,0,0]}}})",
	     "The value is not valid for field 'Transform.Rotation' (it must be finite, and rotations must be non-zero)"},
	    {"select", "{}", Required},
	    {"undo", "{}", "(succeeded)"},
	    {"undo", "{}", "Nothing to undo"},
	    {"redo", "{}", "(succeeded)"},
	    {"redo", "{}", "Nothing to redo"},
	};
	for (const FErrorCase& Case : Cases)
	{
		// All rows share this line, so the command and parameters are printed to tell which one
		// failed.
		EXPECT_EQ(Error(Case.Command, Case.Params), Case.Error) << Case.Command << " " << Case.Params;
	}
	// The undo row removed the entity and the redo row brought it back, so it is the one alive.
	// The two create_entity rows, refused for a numeric name and a zero rotation, must have added
	// none.
	EXPECT_EQ(Session.Registry.GetAliveCount(), 1u) << "refused creations leave nothing behind";
}

// A handle holds the entity's id in its low 32 bits and the generation above them, so a handle
// kept from a destroyed entity no longer matches once the id is used again.
TEST_F(FControlCommandFixture, CreateEntityIsOneUndoStepAndHandlesRenewAfterReuse)
{
	const std::uint64_t First = Create();
	EXPECT_EQ(First, 0u);
	// No name was passed, yet the entity has a Name component holding "Entity", which also serves
	// as its label.
	EXPECT_EQ(Result("get_entity", R"({"entity":0})").dump(),
	          R"({"entity":0,"label":"Entity","components":{"Name":{"Name":"Entity"}}})");
	// Frees id 0, which the next creation takes again.
	Result("destroy_entity", R"({"entity":0})");
	const std::uint64_t Placed = Create(R"({"name":"Box","components":{"Transform":{"Position":[1,2,3],)"
	                                    R"("Rotation":{"euler_degrees":[0,90,0]}}}})");
	EXPECT_EQ(Placed, 4294967296u) << "id 0 comes back with generation 1";
	EXPECT_EQ(Error("get_entity", R"({"entity":0})"), "Entity 0 does not exist");
	const FOrderedJson Transform = Result("get_entity", R"({"entity":4294967296})")["components"]["Transform"];
	EXPECT_EQ(Transform["Position"].dump(), "[1,2,3]");
	// A rotation is given as [x, y, z, w]. Turning 90 degrees about Y makes y = sin(45) and w =
	// cos(45), both about 0.7071068, at indices 1 and 3.
	EXPECT_NEAR(Transform["Rotation"][1].get<double>(), 0.7071068, 1e-6);
	EXPECT_NEAR(Transform["Rotation"][3].get<double>(), 0.7071068, 1e-6);

	const FOrderedJson State = Result("get_state");
	// Creating an entity also selects it; undoing the creation below leaves the selection null.
	EXPECT_EQ(State["selection"], Placed);
	EXPECT_EQ(State["entity_count"], 1);
	const FOrderedJson Undone = Result("undo");
	EXPECT_EQ(Undone["entity_count"], 0) << "one undo removes the entity with its components and fields";
	// can_undo stays true because the first creation and the destruction are still on the stack
	// beneath the undone step.
	EXPECT_EQ(Undone.dump(), R"({"mode":"edit","paused":false,"play_time_seconds":0.0,"dirty":true,"entity_count":0,)"
	                         R"("selection":null,"save_path":"","can_undo":true,"can_redo":true})");
}

TEST_F(FControlCommandFixture, RefusedSetFieldsChangesNothingAtAll)
{
	const std::uint64_t Entity = Create(R"({"components":["Transform"]})");
	const std::uint64_t Other = Create();
	Result("set_field", R"({"entity":)" + std::to_string(Other) + R"(,"component":"Name","field":"Name","value":"B"})");
	Result("undo");
	// The session counts as saved while these two counters are equal, so a later change would show
	// as dirty. No file has to be written for this.
	Session.SavedChangeCounter = Session.ChangeCounter;
	const std::string Before = SceneText(Session);
	// Position and Scale are valid and stand before the missing Model, so a command that wrote as
	// it read would have moved the entity by the time it met the error.
	const std::string Missing = R"({"entity":)" + std::to_string(Entity) +
	                            R"(,"components":{"Transform":{"Position":[5,5,5],"Scale":[2,2,2]},"Model":{}}})";
	// Here a valid Position stands before the bad value; four zeros make a quaternion of no
	// length, which describes no rotation.
	const std::string BadValue = R"({"entity":)" + std::to_string(Entity) +
	                             R"(,"components":{"Transform":{"Position":[5,5,5],"Rotation":[0,0,0,0]}}})";
	// The first pass runs in edit mode and the second in play. Play starts inside the loop and
	// lasts until StopPlay after it, so the two passes cannot change places.
	for (const bool bPlaying : {false, true})
	{
		if (bPlaying)
		{
			ASSERT_TRUE(Session.StartPlay());
		}
		EXPECT_EQ(Error("set_fields", Missing), "The entity has no component 'Model' (use add_component first)");
		EXPECT_EQ(Error("set_fields", BadValue), "The value is not valid for field 'Transform.Rotation' (it must be "
		                                         "finite, and rotations must be non-zero)");
		EXPECT_EQ(SceneText(Session), Before) << "playing " << bPlaying;
		EXPECT_FALSE(Result("get_state")["dirty"].get<bool>());
	}
	ASSERT_TRUE(Session.StopPlay());
	EXPECT_EQ(SceneText(Session), Before);

	// Outside play the history is also untouched: the earlier redo step still redoes, and the
	// selection stays where it was. Stopping play reloaded the scene under new handles.
	const std::string Restored = std::to_string(EntityToHandle(Session.Commands.ListEntities().at(0)));
	// Entities are listed in the order they were created, so index 1 is the entity that was Other.
	const std::string Second = std::to_string(EntityToHandle(Session.Commands.ListEntities().at(1)));
	// Makes a new redo step for this half of the test, with a value the earlier rename did not
	// use.
	Result("set_field", R"({"entity":)" + Second + R"(,"component":"Name","field":"Name","value":"C"})");
	Result("undo");
	// The selected entity is not the one the refused request names, so a request that moved the
	// selection to its own target would be caught.
	Result("select", R"({"entity":)" + Second + "}");
	const std::vector<FEntity> Selected = Session.Selection.Entities;
	EXPECT_EQ(Error("set_fields",
	                R"({"entity":)" + Restored + R"(,"components":{"Transform":{"Position":[5,5,5]},"Model":{}}})"),
	          "The entity has no component 'Model' (use add_component first)");
	EXPECT_EQ(Session.Selection.Entities, Selected);
	// This works only if the refused request left the redo step alone.
	Result("redo");
	EXPECT_EQ(Result("get_field", R"({"entity":)" + Second + R"(,"component":"Name","field":"Name"})").dump(),
	          R"({"value":"C"})");
}

TEST_F(FControlCommandFixture, FieldEditsSelectionAndClearingFollowTheUndoRules)
{
	// Name is listed although a new entity gets that component anyway; naming it again is not an
	// error.
	const std::uint64_t Entity = Create(R"({"components":["Transform","Name"]})");
	const std::string E = std::to_string(Entity);
	const std::string Position = R"({"entity":)" + E + R"(,"component":"Transform","field":"Position","value":)";
	// Drops the creation step so that the counts below start at 0.
	Session.History.Clear();
	EXPECT_EQ(Result("set_field", Position + "[0,0,0]}").dump(), R"({"value":[0,0,0]})");
	EXPECT_EQ(Session.History.GetUndoStepCount(), 0u) << "an unchanged value records nothing";
	EXPECT_EQ(Result("set_field", Position + "[0.1,2,3]}").dump(), R"({"value":[0.1,2,3]})");
	Result("set_field", Position + "[0.1,2,4]}");
	// Two edits of the same field in a row stay two steps, so each can be undone alone.
	EXPECT_EQ(Session.History.GetUndoStepCount(), 2u) << "set_field never merges";
	// In its array form, components names types and carries no field values. The request is
	// accepted with nothing to write, so the count stays at 2.
	EXPECT_EQ(Result("set_fields", R"({"entity":)" + E + R"(,"components":["Transform"]})").dump(), "{}");
	EXPECT_EQ(Session.History.GetUndoStepCount(), 2u);

	// A null entity clears the selection, while leaving the parameter out is refused.
	Result("select", R"({"entity":null})");
	EXPECT_TRUE(Result("get_state")["selection"].is_null());
	Result("select", R"({"entity":)" + E + "}");
	EXPECT_EQ(Result("get_state")["selection"], Entity);
	EXPECT_EQ(Error("select", R"({"entity":77})"), "Entity 77 does not exist");
	EXPECT_EQ(Result("get_state")["selection"], Entity);

	Create(R"({"name":"Second"})");
	Create(R"({"name":"Third"})");
	// Removes the creation steps, so the single step counted below can only come from clear_scene.
	Session.History.Clear();
	EXPECT_EQ(Result("clear_scene").dump(), "{}");
	EXPECT_EQ(Result("get_state")["entity_count"], 0);
	EXPECT_EQ(Result("clear_scene").dump(), "{}");
	EXPECT_EQ(Session.History.GetUndoStepCount(), 1u) << "clearing an empty scene records nothing";
	// One undo brings back all three entities, since clear_scene records their destruction as one
	// step.
	EXPECT_EQ(Result("undo")["entity_count"], 3);
	std::vector<std::string> Labels;
	const FOrderedJson Listed = Result("list_entities");
	for (const FOrderedJson& Summary : Listed["entities"])
	{
		Labels.push_back(Summary["label"]);
	}
	// The order of creation must survive the clearing and its undo.
	EXPECT_EQ(Labels, (std::vector<std::string>{"Entity", "Second", "Third"}));
}

TEST_F(FControlCommandFixture, QueriesDescribeTypesEntitiesAndValues)
{
	const FOrderedJson Types = Result("list_component_types")["types"];
	ASSERT_FALSE(Types.empty());
	EXPECT_EQ(Types[0]["name"], Session.TypeRegistry.GetAll()[0]->Name);
	// The loop checks nothing if no type is called Transform; the flag turns that into a failure.
	bool bSawTransform = false;
	for (const FOrderedJson& Type : Types)
	{
		if (Type["name"] == "Transform")
		{
			bSawTransform = true;
			EXPECT_EQ(Type["fields"].dump(), R"([{"name":"Position","type":"Vec3"},{"name":"Rotation","type":"Quat"},)"
			                                 R"({"name":"Scale","type":"Vec3"}])");
		}
	}
	EXPECT_TRUE(bSawTransform);
	EXPECT_EQ(Result("list_entities").dump(), R"({"entities":[]})");

	// An empty name is accepted, and the entity is labelled "Entity" as if none had been given.
	const std::uint64_t Named = Create(R"({"name":"","components":["Transform"]})");
	// This call goes past the command layer and makes an entity with no components, not even Name.
	// Its label then falls back to its number, "Entity 1".
	const TResult<FEntity> Bare = Session.Commands.CreateEntity("");
	ASSERT_TRUE(Bare);
	EXPECT_EQ(Result("list_entities").dump(),
	          R"({"entities":[{"entity":0,"label":"Entity","components":["Name","Transform"]},)"
	          R"({"entity":1,"label":"Entity 1","components":[]}]})");
	EXPECT_EQ(Result("get_entity", R"({"entity":1})").dump(), R"({"entity":1,"label":"Entity 1","components":{}})");
	// A new Transform holds the identity rotation, with w = 1 in last place.
	EXPECT_EQ(
	    Result("get_field", R"({"entity":)" + std::to_string(Named) + R"(,"component":"Transform","field":"Rotation"})")
	        .dump(),
	    R"({"value":[0,0,0,1]})");
	// Parameters that get_state has no use for are ignored, not refused.
	EXPECT_EQ(Result("get_state", R"({"anything":[1,2]})")["entity_count"], 2);
}
