/*
 * Applies recorded edits to a real scene and checks that undo and redo move it between the same
 * states. Changes are made through the scene commands, recorded in the history, then reverted or
 * repeated by Undo, Redo and CancelGroup, with the saved scene text as the main measure. Two
 * themes run through the tests: an entity that is re-created gets a new handle, which the recorded
 * actions must follow, and a step that fails half way must be put back whole. Failures are
 * provoked by changing the scene through the commands without telling the history, or by pushing
 * actions that cannot be applied.
 */
#include "KorvoEditorUi/Session/EditHistory.h"

#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/SceneFile.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace
{
// A scene with a history recorded the way the session records: change first, then record.
struct FHistoryScene
{
	FTypeRegistry Types;
	FRegistry Registry;
	// Built from the two members above, which must stay declared before it because members are
	// initialised in declaration order.
	FSceneCommands Commands{Registry, Types};
	FEditHistory History{256};

	FHistoryScene() { RegisterBuiltinComponents(Types); }

	// The Transform is added before the capture, so the snapshot holds it and a redone creation
	// brings it back. Name and Transform thus arrive as one recorded action.
	FEntity Create(const char* Name)
	{
		const FEntity Entity = Commands.CreateEntity(Name).Value;
		EXPECT_TRUE(Commands.AddComponent(Entity, "Transform"));
		History.RecordCreate(Entity, CaptureEntity(Commands, Types, Entity).Value);
		return Entity;
	}

	void Move(FEntity Entity, glm::vec3 Position)
	{
		// The old value has to be read before the write, or undo would restore the new position.
		const FFieldValue Old = Commands.GetField(Entity, "Transform", "Position").Value;
		// On failure the ASSERT returns before recording, so the history never gets a move that
		// did not happen.
		ASSERT_TRUE(Commands.SetField(Entity, "Transform", "Position", Position));
		History.Record(FFieldEdit{Entity, "Transform", "Position", Old, Position}, false);
	}

	void Destroy(FEntity Entity)
	{
		// Captured while the entity still exists; after the destroy there would be nothing left to
		// read, and undo rebuilds the entity from this snapshot.
		FEntitySnapshot Snapshot = CaptureEntity(Commands, Types, Entity).Value;
		ASSERT_TRUE(Commands.DestroyEntity(Entity));
		History.RecordDestroy(Entity, std::move(Snapshot));
	}

	// Two texts can match although the handles differ, as when a creation is redone, which makes
	// this the way to compare scenes across undo and redo.
	std::string Text() const { return SaveSceneToString(Registry, Types).Value; }

	glm::vec3 PositionOf(FEntity Entity) const
	{
		// std::get throws if the field holds another type, so this works for an entity that has a
		// Transform with a vec3 position.
		return std::get<glm::vec3>(Commands.GetField(Entity, "Transform", "Position").Value);
	}
};
} // namespace

TEST(EditHistoryApplyTests, EmptyStacksReportNothingToDo)
{
	FHistoryScene Scene;
	// Starts as a non-null handle so that the check below proves Undo cleared it, even though it
	// had nothing to do.
	FEntity Select{1, 1};
	const FStatus Undone = Scene.History.Undo(Scene.Commands, &Select);
	EXPECT_EQ(Undone.Error, "Nothing to undo");
	EXPECT_TRUE(Select.IsNull());
	Scene.Create("A");
	EXPECT_EQ(Scene.History.Redo(Scene.Commands, &Select).Error, "Nothing to redo");
}

TEST(EditHistoryApplyTests, FieldChangeUndoesAndRedoesOnItsEntity)
{
	FHistoryScene Scene;
	// Created through the commands and not through Create, so the move is the one step on the
	// stack.
	const FEntity Entity = Scene.Commands.CreateEntity("A").Value;
	ASSERT_TRUE(Scene.Commands.AddComponent(Entity, "Transform"));
	Scene.Move(Entity, glm::vec3(5.0f, 0.0f, 0.0f));
	FEntity Select;
	ASSERT_TRUE(Scene.History.Undo(Scene.Commands, &Select));
	EXPECT_EQ(Scene.PositionOf(Entity), glm::vec3(0.0f));
	EXPECT_EQ(Select, Entity);
	ASSERT_TRUE(Scene.History.Redo(Scene.Commands, &Select));
	EXPECT_EQ(Scene.PositionOf(Entity), glm::vec3(5.0f, 0.0f, 0.0f));
	EXPECT_EQ(Select, Entity);
}

TEST(EditHistoryApplyTests, CreationRedoesUnderANewHandle)
{
	FHistoryScene Scene;
	const FEntity Entity = Scene.Create("A");
	const std::string Created = Scene.Text();
	FEntity Select;
	ASSERT_TRUE(Scene.History.Undo(Scene.Commands, &Select));
	EXPECT_FALSE(Scene.Registry.IsAlive(Entity));
	EXPECT_TRUE(Select.IsNull());
	ASSERT_TRUE(Scene.History.Redo(Scene.Commands, &Select));
	// The old handle stays dead after the redo. Callers have to take the entity from Select, not
	// from a handle they kept.
	EXPECT_NE(Select, Entity);
	EXPECT_TRUE(Scene.Registry.IsAlive(Select));
	EXPECT_EQ(Scene.Text(), Created);
	// This works only if the creation action was rewritten to the new handle; with the old one it
	// would look for an entity that is gone.
	ASSERT_TRUE(Scene.History.Undo(Scene.Commands, nullptr));
	EXPECT_FALSE(Scene.Registry.IsAlive(Select)) << "a further undo destroys the re-created entity";
}

TEST(EditHistoryApplyTests, GroupOfCreationAndEditsRewritesHandles)
{
	FHistoryScene Scene;
	const std::string Before = Scene.Text();
	// The group holds four actions: the creation and three moves. Undo runs them newest first, so
	// X goes 3, 2, 1, 0 before the entity is destroyed.
	Scene.History.BeginGroup();
	const FEntity Entity = Scene.Create("A");
	for (float X : {1.0f, 2.0f, 3.0f})
	{
		// Move records without merging, so each pass adds an action of its own.
		Scene.Move(Entity, glm::vec3(X, 0.0f, 0.0f));
	}
	Scene.History.EndGroup();
	const std::string After = Scene.Text();

	FEntity Select{5, 5};
	ASSERT_TRUE(Scene.History.Undo(Scene.Commands, &Select));
	EXPECT_EQ(Scene.Text(), Before);
	EXPECT_TRUE(Select.IsNull()) << "the group's oldest action destroyed its entity";
	// Redo takes from the top, so the creation has to come first: the moves need the entity it
	// makes.
	EXPECT_EQ(Scene.History.GetRedoStack().back().Kind, EEditActionKind::EntityCreated)
	    << "the oldest action ends on top of the redo stack";

	ASSERT_TRUE(Scene.History.Redo(Scene.Commands, &Select));
	EXPECT_EQ(Scene.Text(), After);
	EXPECT_EQ(Scene.PositionOf(Select), glm::vec3(3.0f, 0.0f, 0.0f)) << "the newest action reports its entity";
	// The redone creation yields a new handle while the three moves still wait on the redo stack.
	// They must be rewritten before they run, or they would address the dead entity.
	for (const FEditAction& Action : Scene.History.GetUndoStack())
	{
		EXPECT_EQ(Action.Entity, Select) << "every action names the re-created entity";
	}
	EXPECT_FALSE(Scene.History.CanRedo());
}

TEST(EditHistoryApplyTests, UndoingAGroupDeletionRestoresEveryEntity)
{
	FHistoryScene Scene;
	const FEntity First = Scene.Create("First");
	const FEntity Second = Scene.Create("Second");
	const FEntity Third = Scene.Create("Third");
	Scene.Move(First, glm::vec3(7.0f));
	const std::string Before = Scene.Text();
	Scene.History.BeginGroup();
	// Deleted in the order First, Second, Third, so undo restores Third, Second, First. The last
	// one restored is the one Select reports.
	for (const FEntity Entity : {First, Second, Third})
	{
		Scene.Destroy(Entity);
	}
	Scene.History.EndGroup();

	FEntity Select;
	ASSERT_TRUE(Scene.History.Undo(Scene.Commands, &Select));
	EXPECT_EQ(Scene.Text(), Before);
	EXPECT_EQ(std::get<std::string>(Scene.Commands.GetField(Select, "Name", "Name").Value), "First")
	    << "the entity deleted first is reported";
	// The older move of First must now reach the restored entity.
	ASSERT_TRUE(Scene.History.Undo(Scene.Commands, nullptr));
	// First was moved from 0 to 7 before the group. That older action lies outside the undone
	// step, yet it too must have followed First to its new handle.
	EXPECT_EQ(Scene.PositionOf(Select), glm::vec3(0.0f));
}

TEST(EditHistoryApplyTests, ComponentsComeBackWithTheirValues)
{
	FHistoryScene Scene;
	const FEntity Entity = Scene.Commands.CreateEntity("A").Value;
	ASSERT_TRUE(Scene.Commands.AddComponent(Entity, "Model"));
	// Three steps are recorded by hand: the addition, the asset change and the removal. The
	// entity's own creation is not recorded, so three undos empty the stack.
	Scene.History.RecordAddComponent(Entity, "Model");
	ASSERT_TRUE(Scene.Commands.SetField(Entity, "Model", "Asset", std::string("Models/A.glb")));
	Scene.History.Record(FFieldEdit{Entity, "Model", "Asset", std::string("builtin:cube"), std::string("Models/A.glb")},
	                     false);
	// The component is captured before its removal, since undo takes the values from this
	// snapshot.
	FComponentSnapshot Removed = CaptureComponent(Scene.Commands, Scene.Types, Entity, "Model").Value;
	ASSERT_TRUE(Scene.Commands.RemoveComponent(Entity, "Model"));
	Scene.History.RecordRemoveComponent(Entity, std::move(Removed));

	ASSERT_TRUE(Scene.History.Undo(Scene.Commands, nullptr));
	// The first undo reverts the removal, and the asset set earlier comes back from the snapshot
	// rather than the default.
	EXPECT_EQ(Scene.Commands.GetField(Entity, "Model", "Asset").Value, FFieldValue(std::string("Models/A.glb")));
	ASSERT_TRUE(Scene.History.Undo(Scene.Commands, nullptr));
	ASSERT_TRUE(Scene.History.Undo(Scene.Commands, nullptr));
	EXPECT_FALSE(Scene.Commands.GetField(Entity, "Model", "Asset")) << "undoing the addition removes it";
	// Recording an addition stores no field values, so its redo gives a component with defaults.
	// The asset returns with the next redo, which repeats the field change.
	ASSERT_TRUE(Scene.History.Redo(Scene.Commands, nullptr));
	EXPECT_NE(Scene.Commands.GetField(Entity, "Model", "Asset").Value, FFieldValue(std::string("Models/A.glb")))
	    << "the redone addition has default values";
	ASSERT_TRUE(Scene.History.Redo(Scene.Commands, nullptr));
	EXPECT_EQ(Scene.Commands.GetField(Entity, "Model", "Asset").Value, FFieldValue(std::string("Models/A.glb")));
}

TEST(EditHistoryApplyTests, UngroupedActionsTakeOneUndoEach)
{
	FHistoryScene Scene;
	Scene.Create("A");
	Scene.Create("B");
	ASSERT_TRUE(Scene.History.Undo(Scene.Commands, nullptr));
	// Both creations were pushed outside a group, so one undo removes B and leaves A.
	EXPECT_EQ(Scene.Commands.ListEntities().size(), 1u);
	EXPECT_EQ(Scene.History.GetUndoStack().size(), 1u);
}

TEST(EditHistoryApplyTests, FailureInsideAGroupPutsTheStepBack)
{
	FHistoryScene Scene;
	const FEntity Kept = Scene.Create("Kept");
	// The step holds three actions: move to 1, create Doomed, move to 2. Together with the
	// creation of Kept that makes four actions in two steps.
	Scene.History.BeginGroup();
	Scene.Move(Kept, glm::vec3(1.0f));
	const FEntity Doomed = Scene.Create("Doomed");
	Scene.Move(Kept, glm::vec3(2.0f));
	Scene.History.EndGroup();
	// Behind the history's back: the group's middle action can no longer be undone.
	ASSERT_TRUE(Scene.Commands.DestroyEntity(Doomed));
	const std::string Before = Scene.Text();

	FEntity Select{1, 1};
	// Undo first takes Kept from 2 back to 1, then fails on Doomed's creation. It has to redo the
	// move to 2 before returning, or the scene would be left between two steps.
	const FStatus Undone = Scene.History.Undo(Scene.Commands, &Select);
	EXPECT_EQ(Undone.Error, "Cannot undo the creation of the entity: Entity 1 does not exist");
	EXPECT_EQ(Scene.Text(), Before) << "the newest move was put back";
	EXPECT_EQ(Scene.History.GetUndoStack().size(), 4u) << "the whole step stays to undo";
	EXPECT_FALSE(Scene.History.CanRedo());
	// Select is null after a failure, so a caller cannot end up selecting an entity from a
	// half-undone step.
	EXPECT_TRUE(Select.IsNull());
	EXPECT_EQ(Scene.History.GetUndoStepCount(), 2u);
}

TEST(EditHistoryApplyTests, FailuresNameTheActionKind)
{
	struct FCase
	{
		EEditActionKind Kind;
		const char* Expected;
	};
	// One row for each kind, plus a value that matches none of them and must end in an error
	// rather than be taken for another kind.
	const FCase Cases[] = {
	    {EEditActionKind::FieldChange, "Cannot undo the field change: Entity 9 does not exist"},
	    {EEditActionKind::EntityCreated, "Cannot undo the creation of the entity: Entity 9 does not exist"},
	    {EEditActionKind::EntityDestroyed, "Cannot undo the removal of the entity: Unknown component 'Gone'"},
	    {EEditActionKind::ComponentAdded, "Cannot undo adding the component: Entity 9 does not exist"},
	    {EEditActionKind::ComponentRemoved,
	     "Cannot undo removing the component: The removed component was not recorded"},
	    {EEditActionKind(7), "Cannot undo the change: Unknown edit"},
	};
	for (const FCase& Case : Cases)
	{
		FHistoryScene Scene;
		FEditAction Action;
		Action.Kind = Case.Kind;
		// The scene is new and empty, so this handle names no entity and the actions that look one
		// up fail.
		Action.Entity = FEntity{9, 0};
		// The component and field values are filled in for every kind, but no snapshot is. That is
		// why undoing ComponentRemoved fails on the missing record.
		Action.Component = "Transform";
		Action.Field = "Position";
		Action.OldValue = glm::vec3(1.0f);
		Action.NewValue = glm::vec3(2.0f);
		if (Case.Kind == EEditActionKind::EntityDestroyed)
		{
			// Undoing a removal first creates an entity and then adds its components. The unknown
			// one makes it fail after the entity exists, so the check for an empty scene below
			// proves that the entity is taken away again.
			Action.Snapshot.Components.push_back(FComponentSnapshot{"Gone", {}});
		}
		Scene.History.Push(std::move(Action));
		const FStatus Status = Scene.History.Undo(Scene.Commands, nullptr);
		EXPECT_EQ(Status.Error, Case.Expected);
		EXPECT_EQ(Scene.History.GetUndoStack().size(), 1u) << "the failed action stays on its stack";
		EXPECT_TRUE(Scene.Commands.ListEntities().empty()) << "a failed re-creation leaves no entity";
	}

	FHistoryScene Scene;
	const FEntity Entity = Scene.Create("A");
	Scene.Destroy(Entity);
	FEntity Restored;
	ASSERT_TRUE(Scene.History.Undo(Scene.Commands, &Restored));
	ASSERT_TRUE(Scene.Commands.DestroyEntity(Restored));
	// The message names the restored handle, not the first one, which shows that undo rewrote the
	// action on its way to the redo stack. The number is computed because a re-created entity gets
	// a new handle.
	EXPECT_EQ(Scene.History.Redo(Scene.Commands, nullptr).Error, "Cannot redo the removal of the entity: Entity " +
	                                                                 std::to_string(EntityToHandle(Restored)) +
	                                                                 " does not exist");
	EXPECT_EQ(Scene.History.GetRedoStack().size(), 1u);
}

// The fields a sync rewrote come back before the action is undone and go again after it is
// redone; when one of them cannot be written, the action stays whole on its stack.
TEST(EditHistoryApplyTests, DerivedFieldsFollowTheirActionOrNothingChanges)
{
	FHistoryScene Scene;
	const FEntity Cube = Scene.Create("Cube");
	ASSERT_TRUE(Scene.Commands.AddComponent(Cube, "Model"));
	ASSERT_TRUE(Scene.Commands.AddComponent(Cube, "Brush"));
	ASSERT_TRUE(Scene.Commands.SetField(Cube, "Model", "Asset", std::string("brush:Box;Size=1,1,1")));
	// Each entry gives component, field, old value and new value. The scene is set to the new
	// values by hand, as a sync would leave it, before the action is recorded with them.
	const std::vector<FDerivedEdit> Derived = {
	    {"Model", "Asset", std::string("builtin:cube"), std::string("brush:Box;Size=1,1,1")},
	    {"Model", "Material", std::string(), std::string("Brush.kmat")}};
	ASSERT_TRUE(Scene.Commands.SetField(Cube, "Model", "Material", std::string("Brush.kmat")));
	Scene.History.RecordAddComponent(Cube, "Brush", Derived);
	const std::string Added = Scene.Text();

	ASSERT_TRUE(Scene.History.Undo(Scene.Commands, nullptr));
	EXPECT_EQ(Scene.Commands.GetField(Cube, "Model", "Asset").Value, FFieldValue(std::string("builtin:cube")));
	EXPECT_EQ(Scene.Commands.GetField(Cube, "Model", "Material").Value, FFieldValue(std::string()));
	// The lookup fails because undo removed the Brush, after the Model's fields had been written
	// back.
	EXPECT_FALSE(Scene.Commands.GetField(Cube, "Brush", "Shape"));
	ASSERT_TRUE(Scene.History.Redo(Scene.Commands, nullptr));
	EXPECT_EQ(Scene.Text(), Added);

	// Behind the history's back the Model goes: its fields cannot be put back, so the Brush stays.
	ASSERT_TRUE(Scene.Commands.RemoveComponent(Cube, "Model"));
	const std::string Before = Scene.Text();
	// The write that fails is to the Model, yet the message speaks of adding the component,
	// because it names the recorded action the derived fields belong to.
	EXPECT_EQ(Scene.History.Undo(Scene.Commands, nullptr).Error, "Cannot undo adding the component: Entity " +
	                                                                 std::to_string(EntityToHandle(Cube)) +
	                                                                 " has no component 'Model'");
	EXPECT_EQ(Scene.Text(), Before);
	EXPECT_TRUE(Scene.History.CanUndo());

	// On redo the action's own change is done first; a derived field that cannot be written
	// then takes it back.
	FHistoryScene Shaped;
	const FEntity Brush = Shaped.Create("Brush");
	ASSERT_TRUE(Shaped.Commands.AddComponent(Brush, "Model"));
	ASSERT_TRUE(Shaped.Commands.AddComponent(Brush, "Brush"));
	ASSERT_TRUE(Shaped.Commands.SetField(Brush, "Brush", "Shape", std::string("Cylinder")));
	ASSERT_TRUE(Shaped.Commands.SetField(Brush, "Model", "Asset", std::string("brush:Cylinder")));
	// The last member carries the derived edits, so the change of shape and the asset that follows
	// from it are one action.
	Shaped.History.Record(FFieldEdit{Brush,
	                                 "Brush",
	                                 "Shape",
	                                 std::string("Box"),
	                                 std::string("Cylinder"),
	                                 {{"Model", "Asset", std::string("brush:Box"), std::string("brush:Cylinder")}}},
	                      false);
	ASSERT_TRUE(Shaped.History.Undo(Shaped.Commands, nullptr));
	EXPECT_EQ(Shaped.Commands.GetField(Brush, "Model", "Asset").Value, FFieldValue(std::string("brush:Box")));
	// Removed between undo and redo, so the shape can still be written but the asset cannot.
	ASSERT_TRUE(Shaped.Commands.RemoveComponent(Brush, "Model"));
	const std::string Undone = Shaped.Text();
	// Redo sets the shape to Cylinder, fails on Model.Asset and puts the shape back to Box. The
	// action stays on the redo stack.
	EXPECT_EQ(Shaped.History.Redo(Shaped.Commands, nullptr).Error, "Cannot redo the field change: Entity " +
	                                                                   std::to_string(EntityToHandle(Brush)) +
	                                                                   " has no component 'Model'");
	EXPECT_EQ(Shaped.Commands.GetField(Brush, "Brush", "Shape").Value, FFieldValue(std::string("Box")))
	    << "the action's field keeps its old value";
	EXPECT_EQ(Shaped.Text(), Undone);
	EXPECT_TRUE(Shaped.History.CanRedo());
}

TEST(EditHistoryApplyTests, StepThatCannotBePutBackClearsTheHistory)
{
	FHistoryScene Scene;
	const FEntity Entity = Scene.Commands.CreateEntity("A").Value;
	ASSERT_TRUE(Scene.Commands.AddComponent(Entity, "Transform"));
	Scene.History.BeginGroup();
	FEditAction Missing;
	Missing.Kind = EEditActionKind::ComponentAdded;
	Missing.Entity = FEntity{9, 0};
	Missing.Component = "Model";
	// Pushed first, so it is undone last: by the time it fails, the rotation edit above it on the
	// stack has already been undone and needs to be put back.
	Scene.History.Push(std::move(Missing));
	// Its undo succeeds, but its redo (putting it back) writes a rotation the field refuses.
	FEditAction Broken;
	// The kind is left at its default, which the test relies on being a field change.
	Broken.Entity = Entity;
	Broken.Component = "Transform";
	Broken.Field = "Rotation";
	// The old value is the identity rotation, which undo can write. The new one has zero length,
	// which the field refuses when the step is put back.
	Broken.OldValue = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
	Broken.NewValue = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
	Scene.History.Push(std::move(Broken));
	Scene.History.EndGroup();

	const FStatus Status = Scene.History.Undo(Scene.Commands, nullptr);
	EXPECT_EQ(Status.Error,
	          "Cannot undo adding the component: Entity 9 does not exist; putting the step back failed too, so the "
	          "undo history was cleared: The value is not valid for field 'Transform.Rotation' (it must be finite, "
	          "and rotations must be non-zero)");
	// With the step half undone and no way back, neither stack matches the scene any more, so both
	// are emptied rather than kept with actions that may not apply.
	EXPECT_FALSE(Scene.History.CanUndo());
	EXPECT_FALSE(Scene.History.CanRedo());
}

TEST(EditHistoryApplyTests, CancelledGroupLeavesBothStacksAsWhenItOpened)
{
	FHistoryScene Scene;
	const FEntity A = Scene.Create("A");
	Scene.Move(A, glm::vec3(1.0f));
	// Leaves one step on each stack, the creation to undo and the move to redo, so that the cancel
	// has a redo step to bring back.
	ASSERT_TRUE(Scene.History.Undo(Scene.Commands, nullptr));
	const std::string Before = Scene.Text();

	// Nested groups are one step; the cancel takes back all of it and the redo step returns.
	Scene.History.BeginGroup();
	Scene.History.BeginGroup();
	// Recording a new edit empties the redo stack, even inside a group. The history has to hold on
	// to the lost redo actions until the group ends, in case it is cancelled.
	Scene.Move(A, glm::vec3(5.0f));
	Scene.History.EndGroup();
	Scene.Move(A, glm::vec3(6.0f));
	EXPECT_FALSE(Scene.History.CanRedo());
	// Has to run before the outermost EndGroup, because with no group open it does nothing. It
	// reverts the move to 6 and the one to 5, although the inner group is already closed.
	ASSERT_TRUE(Scene.History.CancelGroup(Scene.Commands, nullptr));
	Scene.History.EndGroup();
	EXPECT_EQ(Scene.Text(), Before);
	EXPECT_EQ(Scene.History.GetUndoStepCount(), 1u);
	ASSERT_EQ(Scene.History.GetRedoStack().size(), 1u);
	ASSERT_TRUE(Scene.History.Redo(Scene.Commands, nullptr));
	EXPECT_EQ(Scene.PositionOf(A), glm::vec3(1.0f));

	// A step that cannot be reverted stays; once its group closes, an ordinary edit's redo
	// clearing is not undone by anything left over.
	ASSERT_TRUE(Scene.History.Undo(Scene.Commands, nullptr));
	Scene.History.BeginGroup();
	Scene.Move(A, glm::vec3(7.0f));
	// Without the Transform the move to 7 cannot be reverted, so the cancel fails and the move
	// stays as a second step after the creation.
	ASSERT_TRUE(Scene.Commands.RemoveComponent(A, "Transform"));
	EXPECT_FALSE(Scene.History.CancelGroup(Scene.Commands, nullptr));
	Scene.History.EndGroup();
	EXPECT_EQ(Scene.History.GetUndoStepCount(), 2u) << "the failed step is still on the undo stack";
	EXPECT_FALSE(Scene.History.CanRedo());
	// Returns success and leaves the closed group's step alone: cancelling reaches no further back
	// than a group that is still open.
	EXPECT_TRUE(Scene.History.CancelGroup(Scene.Commands, nullptr)) << "no open group: nothing to do";
	EXPECT_EQ(Scene.History.GetUndoStepCount(), 2u);
}
