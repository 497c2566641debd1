/*
 * Drags several selected entities through one gizmo and checks both the live transforms and the
 * undo history. Begin captures the starting transforms, Update applies the primary's current gizmo
 * transform to the session, and End records the result. Each Update works from the captured start
 * and not from the previous frame, so rounding and offsets do not build up. The tests run against
 * a real editor session and read results back through it.
 */
#include "KorvoEditorUi/Viewport/SelectionTransformDrag.h"

#include "KorvoEditorUi/Session/EditorSession.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <vector>

namespace
{
// The Transform has to be added first because an empty entity is created without one, which is
// also what the "No transform" entity below relies on.
FEntity AddMovable(FEditorSession& Session, const glm::vec3& Position)
{
	const FEntity Entity = Session.CreateEmptyEntity("Movable").Value;
	EXPECT_TRUE(Session.AddComponent(Entity, "Transform"));
	EXPECT_TRUE(Session.SetField(Entity, "Transform", "Position", FFieldValue(Position), false));
	return Entity;
}

FGizmoTransform Read(const FEditorSession& Session, FEntity Entity)
{
	FGizmoTransform Transform;
	EXPECT_TRUE(Session.GetTransform(Entity, Transform));
	return Transform;
}

void ExpectNear(const glm::vec3& Actual, const glm::vec3& Expected, const char* What)
{
	EXPECT_NEAR(Actual.x, Expected.x, 1e-5f) << What;
	EXPECT_NEAR(Actual.y, Expected.y, 1e-5f) << What;
	EXPECT_NEAR(Actual.z, Expected.z, 1e-5f) << What;
}
} // namespace

TEST(SelectionTransformDragTests, MoveCarriesEveryEntityAndUndoesInOneStep)
{
	FEditorSession Session;
	const FEntity First = AddMovable(Session, {0, 0, 0});
	const FEntity Second = AddMovable(Session, {1, 0, 0});
	const FEntity Bare = Session.CreateEmptyEntity("No transform").Value;
	const std::vector<FEntity> Selection = {Second, Bare, First};
	// Read after the entities are set up, so the later differences count the drag alone.
	const std::uint64_t StepsBefore = Session.History.GetUndoStepCount();

	FSelectionTransformDrag Drag;
	ASSERT_TRUE(Drag.Begin(Session, Selection, First));
	EXPECT_EQ(Drag.Items.size(), 2u) << "the entity without a transform takes no part";
	FGizmoTransform Now = Drag.PrimaryStart;
	// The steps are positions measured from the start, not increments: the last one leaves the
	// primary at x = 2, where adding them up would give 3.5.
	for (float Step : {0.5f, 1.0f, 2.0f})
	{
		Now.Position = glm::vec3(Step, 0, 0);
		Drag.Update(Session, EGizmoMode::Move, Now);
		ExpectNear(Read(Session, Second).Position, {1 + Step, 0, 0}, "the other entity follows live");
	}
	EXPECT_EQ(Session.History.GetUndoStepCount(), StepsBefore) << "nothing is recorded while the mouse is held";
	Drag.End(Session);
	EXPECT_FALSE(Drag.IsActive());
	EXPECT_EQ(Session.History.GetUndoStepCount(), StepsBefore + 1);
	ExpectNear(Read(Session, First).Position, {2, 0, 0}, "the primary ends where the gizmo is");
	ExpectNear(Read(Session, Second).Position, {3, 0, 0}, "the other one by the same offset");

	ASSERT_TRUE(Session.Undo());
	ExpectNear(Read(Session, First).Position, {0, 0, 0}, "one undo brings back the primary");
	ExpectNear(Read(Session, Second).Position, {1, 0, 0}, "and the other entity");
}

TEST(SelectionTransformDragTests, RotationSwingsAboutThePrimaryAndRecordsOnlyWhatChanged)
{
	FEditorSession Session;
	const FEntity Primary = AddMovable(Session, {0, 0, 0});
	const FEntity Other = AddMovable(Session, {1, 0, 0});
	const FEntity OnAxis = AddMovable(Session, {0, 3, 0});
	// The primary is listed last here, and Begin is told separately which entity it is, so its
	// place in the selection does not decide the pivot.
	const std::vector<FEntity> Selection = {Other, OnAxis, Primary};
	FSelectionTransformDrag Drag;
	ASSERT_TRUE(Drag.Begin(Session, Selection, Primary));
	FGizmoTransform Now = Drag.PrimaryStart;
	Now.Rotation = glm::angleAxis(1.5707964f, glm::vec3(0, 1, 0));
	Drag.Update(Session, EGizmoMode::Rotate, Now);
	// Taken between Update and End, so the difference below counts the actions that End adds. This
	// is the number of recorded field changes, unlike GetUndoStepCount, which counts whole undo
	// steps.
	const std::size_t ActionsBefore = Session.History.GetUndoStack().size();
	Drag.End(Session);
	ExpectNear(Read(Session, Other).Position, {0, 0, -1}, "a quarter turn about +y swings +x to -z");
	const glm::vec3 Turned = Read(Session, Other).Rotation * glm::vec3(1, 0, 0);
	ExpectNear(Turned, {0, 0, -1}, "and turns the entity by the same quarter");
	ExpectNear(Read(Session, OnAxis).Position, {0, 3, 0}, "an entity on the axis stays in place");
	// Other: Position and Rotation; OnAxis: Rotation; Primary: Rotation.
	EXPECT_EQ(Session.History.GetUndoStack().size() - ActionsBefore, 4u);
}

TEST(SelectionTransformDragTests, ScaleAboutThePrimaryAndAZeroStartScaleKeepsTheAxis)
{
	FEditorSession Session;
	const FEntity Primary = AddMovable(Session, {1, 0, 0});
	const FEntity Other = AddMovable(Session, {3, 0, 0});
	// A y scale of 0 makes the ratio to the new scale of 5 undefined, which is the case this test
	// is after.
	ASSERT_TRUE(Session.SetField(Primary, "Transform", "Scale", FFieldValue(glm::vec3(1, 0, 1)), false));
	const std::vector<FEntity> Selection = {Other, Primary};
	FSelectionTransformDrag Drag;
	ASSERT_TRUE(Drag.Begin(Session, Selection, Primary));
	FGizmoTransform Now = Drag.PrimaryStart;
	Now.Scale = glm::vec3(2, 5, 1);
	Drag.Update(Session, EGizmoMode::Scale, Now);
	Drag.End(Session);
	// The pivot is at x = 1 and the x ratio is 2 / 1, so the offset of 2 becomes 4 and the entity
	// lands at 1 + 4 = 5.
	ExpectNear(Read(Session, Other).Position, {5, 0, 0}, "distance from the primary doubles on x");
	ExpectNear(Read(Session, Other).Scale, {2, 1, 1}, "y keeps its scale: the primary started at 0 there");
}

TEST(SelectionTransformDragTests, ADragThatEndsWhereItStartedRecordsNothing)
{
	FEditorSession Session;
	const FEntity First = AddMovable(Session, {0, 0, 0});
	const FEntity Second = AddMovable(Session, {1, 0, 0});
	const std::vector<FEntity> Selection = {First, Second};
	FSelectionTransformDrag Drag;
	ASSERT_TRUE(Drag.Begin(Session, Selection, Second));
	const std::uint64_t Steps = Session.History.GetUndoStepCount();
	const std::uint64_t Changes = Session.ChangeCounter;
	FGizmoTransform Now = Drag.PrimaryStart;
	Now.Position.x += 4.0f;
	Drag.Update(Session, EGizmoMode::Move, Now);
	// Passing the start transform again undoes the 4 unit move. End must compare the final values
	// with the starting ones, since an Update having run is not enough reason to record a step.
	Drag.Update(Session, EGizmoMode::Move, Drag.PrimaryStart);
	Drag.End(Session);
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps);
	// The counter must end at its value from before the move, so the round trip does not show up
	// as a change to the scene.
	EXPECT_EQ(Session.ChangeCounter, Changes);

	FSelectionTransformDrag Unreadable;
	// A default entity has no transform to act as the pivot, so Begin fails and the drag stays
	// inactive even though the selection itself is usable.
	EXPECT_FALSE(Unreadable.Begin(Session, Selection, FEntity{}));
	EXPECT_FALSE(Unreadable.IsActive());
}
