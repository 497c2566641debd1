#include "KorvoEditorUi/Control/EditorApiCommands.h"

#include "Control/ControlCommandFixture.h"

#include "KorvoCore/SceneFile.h"
#include "Session/SceneText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Writes that fail only once every check has passed are rare (a field that refuses what its
// check accepts, an entity that cannot be recorded); the fixture makes them happen on demand.
namespace
{
constexpr const char* RefusedName = "Refused";

FComponentInfo& FindInfo(FEditorSession& Session, const std::string& Name)
{
	for (const std::unique_ptr<FComponentInfo>& Info : Session.TypeRegistry.GetAll())
	{
		if (Info->Name == Name)
		{
			return *Info;
		}
	}
	ADD_FAILURE() << "no component " << Name;
	return *Session.TypeRegistry.GetAll().front();
}

struct FRollbackFixture : public FControlCommandFixture
{
	std::uint64_t Entity = 0;
	std::string Handle;

	FRollbackFixture()
	{
		// The name field's check passes every string, but its write refuses one of them.
		FFieldInfo& NameField = FindInfo(Session, "Name").Fields.at(0);
		auto Write = NameField.Set;
		NameField.Set = [Write](void* Component, const FFieldValue& Value)
		{
			const std::string* Text = std::get_if<std::string>(&Value);
			return (Text == nullptr || *Text != RefusedName) && Write(Component, Value);
		};
		Entity = Create(R"({"name":"A","components":["Transform"]})");
		Handle = std::to_string(Entity);
	}

	// One undone rename of the entity on the redo stack, the scene saved and the entity selected.
	void LeaveOneRedoStep()
	{
		Result("set_field", R"({"entity":)" + Handle + R"(,"component":"Name","field":"Name","value":"Renamed"})");
		Result("undo");
		Session.SavedChangeCounter = Session.ChangeCounter;
	}

	std::string NameOf(std::uint64_t Which)
	{
		return Result("get_field",
		              R"({"entity":)" + std::to_string(Which) + R"(,"component":"Name","field":"Name"})")["value"];
	}
};

struct FRollbackCase
{
	const char* Label;
	std::string Command;
	// Handle of the fixture's entity, then the rest of the params.
	std::string ParamsAfterEntity;
	bool bWithEntity = true;
};
} // namespace

TEST_F(FRollbackFixture, WriteRefusedPartWayLeavesSceneHistoryAndSelectionAsBefore)
{
	const std::string Refused = std::string(R"("Name":{"Name":")") + RefusedName + R"("}})";
	const std::vector<FRollbackCase> Cases = {
	    {"set_fields", "set_fields", R"(,"components":{"Transform":{"Position":[5,5,5]},)" + Refused + "}"},
	    // Writing a value a field already holds records nothing, yet it must not drop the redo step.
	    {"set_fields, nothing recorded", "set_fields",
	     R"(,"components":{"Transform":{"Position":[0,0,0]},)" + Refused + "}"},
	    {"create_entity", "create_entity", R"({"components":{"Transform":{"Position":[1,2,3]},)" + Refused + "}",
	     false},
	};
	for (const FRollbackCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		LeaveOneRedoStep();
		const std::string Before = SceneText(Session);
		const std::size_t UndoActions = Session.History.GetUndoStack().size();
		const std::uint64_t UndoSteps = Session.History.GetUndoStepCount();
		const std::vector<FEntity> Selected = Session.Selection.Entities;
		const std::string Params =
		    Case.bWithEntity ? R"({"entity":)" + Handle + Case.ParamsAfterEntity : Case.ParamsAfterEntity;

		EXPECT_EQ(Error(Case.Command, Params),
		          "The value is not valid for field 'Name.Name' (it must be finite, and rotations must be non-zero)");
		EXPECT_EQ(SceneText(Session), Before);
		EXPECT_EQ(Session.History.GetUndoStack().size(), UndoActions);
		EXPECT_EQ(Session.History.GetUndoStepCount(), UndoSteps);
		EXPECT_EQ(Session.History.GetRedoStack().size(), 1u) << "only the earlier undone rename";
		EXPECT_EQ(Session.Selection.Entities, Selected);
		EXPECT_FALSE(Result("get_state")["dirty"].get<bool>());

		// The redo step is the earlier rename, not the refused request.
		Result("redo");
		EXPECT_EQ(NameOf(Entity), "Renamed");
		EXPECT_EQ(SceneText(Session).find("[5,5,5]"), std::string::npos);
		EXPECT_EQ(Error("redo"), "Nothing to redo");
		Result("undo");
	}
}

TEST_F(FRollbackFixture, RolledBackRequestAtTheDepthLimitKeepsTheOldestUndoStep)
{
	const std::string Position = R"({"entity":)" + Handle + R"(,"component":"Transform","field":"Position","value":)";
	for (std::uint64_t Step = Session.History.GetUndoStepCount(); Step < Session.History.GetMaxDepth(); ++Step)
	{
		Result("set_field", Position + "[" + std::to_string(Step + 1) + ",0,0]}");
	}
	ASSERT_EQ(Session.History.GetUndoStepCount(), Session.History.GetMaxDepth());
	const EEditActionKind OldestKind = Session.History.GetUndoStack().front().Kind;
	const std::size_t UndoActions = Session.History.GetUndoStack().size();

	EXPECT_NE(Error("set_fields", R"({"entity":)" + Handle + R"(,"components":{"Transform":{"Position":[9,9,9]},)" +
	                                  R"("Name":{"Name":")" + RefusedName + R"("}}})"),
	          "(succeeded)");
	EXPECT_EQ(Session.History.GetUndoStepCount(), Session.History.GetMaxDepth());
	ASSERT_EQ(Session.History.GetUndoStack().size(), UndoActions);
	EXPECT_EQ(Session.History.GetUndoStack().front().Kind, OldestKind) << "the creation is still the oldest step";
	EXPECT_FALSE(Session.History.CanRedo());
}

TEST_F(FRollbackFixture, ClearSceneThatFailsPartWayBringsEntitiesBackUnderFollowedHandles)
{
	const std::uint64_t Stuck = Create(R"({"name":"B"})");
	Create(R"({"name":"C"})");
	Result("select", R"({"entity":)" + Handle + "}");
	LeaveOneRedoStep();
	const std::string Before = SceneText(Session);
	const std::size_t UndoActions = Session.History.GetUndoStack().size();

	// B cannot be recorded for undo, so clearing stops after destroying A.
	FComponentInfo& NameInfo = FindInfo(Session, "Name");
	const auto Read = NameInfo.GetConst;
	const FEntity StuckEntity = EntityFromHandle(Stuck);
	NameInfo.GetConst = [Read, StuckEntity](const FRegistry& Registry, FEntity Which) -> const void*
	{
		return Which == StuckEntity ? nullptr : Read(Registry, Which);
	};
	const std::string Refusal = Error("clear_scene");
	NameInfo.GetConst = Read;
	EXPECT_NE(Refusal.find("has no component 'Name'"), std::string::npos) << Refusal;

	EXPECT_EQ(SceneText(Session), Before);
	EXPECT_EQ(Session.History.GetUndoStack().size(), UndoActions);
	ASSERT_EQ(Session.History.GetRedoStack().size(), 1u);
	EXPECT_FALSE(Result("get_state")["dirty"].get<bool>());

	// A came back under a new handle; the selection and the redo step follow it.
	const FOrderedJson Selection = Result("get_state")["selection"];
	ASSERT_TRUE(Selection.is_number_unsigned());
	const std::uint64_t Restored = Selection.get<std::uint64_t>();
	EXPECT_NE(Restored, Entity);
	EXPECT_EQ(NameOf(Restored), "A");
	Result("redo");
	EXPECT_EQ(NameOf(Restored), "Renamed");
}
