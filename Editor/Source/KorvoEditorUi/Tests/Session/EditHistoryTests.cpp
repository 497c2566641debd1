/*
 * Checks how the history keeps its records: what becomes a new action, what merges, what is
 * dropped and how groups are numbered. Most tests push or record made-up actions and look at the
 * undo stack, without a scene. One test does build a scene, because it takes a real undo to get a
 * redo step. The depth limit and the step count both go by steps, where actions sharing a non-zero
 * group number are one step and an action in group 0 is a step of its own.
 */
#include "KorvoEditorUi/Session/EditHistory.h"

#include "KorvoCore/BuiltinComponents.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
FFieldEdit MakeEdit(FEntity Entity, const char* Field, float Old, float New)
{
	return FFieldEdit{Entity, "Light", Field, FFieldValue(Old), FFieldValue(New)};
}

// Has no snapshot, so it could not be redone into an entity. That is enough here, as these actions
// are only pushed, counted and rewritten.
FEditAction MakeCreate(FEntity Entity)
{
	FEditAction Action;
	Action.Kind = EEditActionKind::EntityCreated;
	Action.Entity = Entity;
	return Action;
}

std::vector<std::uint32_t> GetGroups(const std::deque<FEditAction>& Stack)
{
	std::vector<std::uint32_t> Groups;
	for (const FEditAction& Action : Stack)
	{
		Groups.push_back(Action.Group);
	}
	return Groups;
}
} // namespace

TEST(EditHistoryTests, DepthZeroKeepsOneAction)
{
	// A depth of 0 is raised to 1, so the latest action can still be undone; the second push then
	// drops the first.
	FEditHistory History(0);
	EXPECT_EQ(History.GetMaxDepth(), 1u);
	History.Push(MakeCreate(FEntity{1, 0}));
	History.Push(MakeCreate(FEntity{2, 0}));
	ASSERT_EQ(History.GetUndoStack().size(), 1u);
	EXPECT_EQ(History.GetUndoStack().back().Entity, (FEntity{2, 0}));
}

TEST(EditHistoryTests, DepthLimitDropsTheOldestUndoStep)
{
	FEditHistory History(256);
	// Ids 0 to 256 make 257 pushes, one more than the limit, so id 0 goes and id 1 becomes the
	// oldest.
	for (std::uint32_t Index = 0; Index < 257; ++Index)
	{
		History.Push(MakeCreate(FEntity{Index, 0}));
	}
	ASSERT_EQ(History.GetUndoStack().size(), 256u);
	EXPECT_EQ(History.GetUndoStack().front().Entity.Id, 1u) << "the first push was dropped";
	EXPECT_EQ(History.GetUndoStepCount(), 256u);
}

TEST(EditHistoryTests, DepthLimitCountsGroupsNotActions)
{
	// The limit is two steps. The group of 300 is one, and the push of 1000 makes two. The push of
	// 1001 would make three, so all 300 actions go together: dropping only some would leave a
	// group that undo reverts in part.
	FEditHistory History(2);
	History.BeginGroup();
	for (std::uint32_t Index = 0; Index < 300; ++Index)
	{
		History.Push(MakeCreate(FEntity{Index, 0}));
	}
	History.EndGroup();
	EXPECT_EQ(History.GetUndoStack().size(), 300u) << "one user action is kept whole, however large";
	EXPECT_EQ(History.GetUndoStepCount(), 1u);

	History.Push(MakeCreate(FEntity{1000, 0}));
	History.Push(MakeCreate(FEntity{1001, 0}));
	ASSERT_EQ(History.GetUndoStack().size(), 2u) << "the third step drops the whole group at once";
	EXPECT_EQ(History.GetUndoStack().front().Entity.Id, 1000u);
}

TEST(EditHistoryTests, MergedDragsFoldIntoOneAction)
{
	const FEntity Entity{4, 2};
	FEditHistory History(256);
	for (int Step = 0; Step < 100; ++Step)
	{
		// The edits run 0 to 1, 1 to 2, up to 99 to 100. Merging keeps the first old value and
		// takes the latest new one, leaving a single action from 0 to 100.
		History.Record(MakeEdit(Entity, "Intensity", float(Step), float(Step + 1)), true);
	}
	ASSERT_EQ(History.GetUndoStack().size(), 1u);
	EXPECT_EQ(History.GetUndoStack().back().OldValue, FFieldValue(0.0f)) << "the value before the first edit";
	EXPECT_EQ(History.GetUndoStack().back().NewValue, FFieldValue(100.0f));

	History.Push(MakeCreate(FEntity{9, 0}));
	FEditHistory Back(256);
	Back.Record(MakeEdit(Entity, "Intensity", 1.0f, 2.0f), true);
	// Merged with the edit before it, this one gives 1 to 1, so the action is removed instead of
	// staying as an undo that does nothing.
	Back.Record(MakeEdit(Entity, "Intensity", 2.0f, 1.0f), true);
	EXPECT_FALSE(Back.CanUndo()) << "a drag that ends where it started leaves no step";
	EXPECT_FALSE(Back.CanRedo());
	EXPECT_EQ(Back.GetUndoStepCount(), 0u);
}

TEST(EditHistoryTests, MergeNeedsTheSameFieldEntityKindAndGroup)
{
	const FEntity Entity{4, 2};
	struct FCase
	{
		const char* Name;
		// Runs between the two edits; left empty where nothing comes between, which the loop tests
		// before calling it.
		std::function<void(FEditHistory&)> Between;
		FFieldEdit Second;
		bool bMerge;
		std::size_t Expected;
	};
	// Each row changes one condition for merging. An expected size of 1 means the edits merged, 2
	// that they did not. The row with another generation keeps id 4, since a reused id is a
	// different entity.
	const FCase Cases[] = {
	    {"same field", nullptr, MakeEdit(Entity, "Intensity", 2, 3), true, 1},
	    {"no merge flag", nullptr, MakeEdit(Entity, "Intensity", 2, 3), false, 2},
	    {"another field", nullptr, MakeEdit(Entity, "Range", 2, 3), true, 2},
	    {"another entity", nullptr, MakeEdit(FEntity{5, 2}, "Intensity", 2, 3), true, 2},
	    {"another generation", nullptr, MakeEdit(FEntity{4, 3}, "Intensity", 2, 3), true, 2},
	    {"another component", nullptr, FFieldEdit{Entity, "Fog", "Intensity", 2.0f, 3.0f}, true, 2},
	    {"after another kind",
	     [](FEditHistory& History)
	     {
		     // Merging looks at the newest action alone, so this one separates two edits of the
		     // same field and the stack holds three.
		     FEditAction Added;
		     Added.Kind = EEditActionKind::ComponentAdded;
		     Added.Entity = FEntity{4, 2};
		     History.Push(std::move(Added));
	     },
	     MakeEdit(Entity, "Intensity", 2, 3), true, 3},
	    {"inside a new group", [](FEditHistory& History) { History.BeginGroup(); }, MakeEdit(Entity, "Intensity", 2, 3),
	     true, 2},
	};
	for (const FCase& Case : Cases)
	{
		FEditHistory History(256);
		History.Record(MakeEdit(Entity, "Intensity", 1, 2), true);
		if (Case.Between)
		{
			Case.Between(History);
		}
		FFieldEdit Second = Case.Second;
		History.Record(std::move(Second), Case.bMerge);
		EXPECT_EQ(History.GetUndoStack().size(), Case.Expected) << Case.Name;
	}

	// The three edits belong to group 1, group 2 and no group. Each continues the value before it
	// and asks to merge, so the group is all that keeps them apart.
	FEditHistory Grouped(256);
	Grouped.BeginGroup();
	Grouped.Record(MakeEdit(Entity, "Intensity", 1, 2), true);
	Grouped.EndGroup();
	Grouped.BeginGroup();
	Grouped.Record(MakeEdit(Entity, "Intensity", 2, 3), true);
	Grouped.EndGroup();
	Grouped.Record(MakeEdit(Entity, "Intensity", 3, 4), true);
	EXPECT_EQ(Grouped.GetUndoStack().size(), 3u)
	    << "an edit never extends an earlier group's action, nor one outside a group an action inside one";
}

TEST(EditHistoryTests, EditsThatChangeNothingRecordNothingButEmptyRedo)
{
	struct FCase
	{
		FFieldValue Old;
		FFieldValue New;
		bool bMerge;
	};
	// The second row counts as no change because 0 and -0 compare equal as floats. The third asks
	// to merge, with nothing on the undo stack to merge into.
	const FCase Cases[] = {
	    {FFieldValue(std::int32_t(1)), FFieldValue(std::int32_t(1)), false},
	    {FFieldValue(0.0f), FFieldValue(-0.0f), false},
	    {FFieldValue(std::string("a")), FFieldValue(std::string("a")), true},
	};
	for (const FCase& Case : Cases)
	{
		FTypeRegistry Types;
		RegisterBuiltinComponents(Types);
		FRegistry Registry;
		FSceneCommands Commands(Registry, Types);
		const FEntity Entity = Commands.CreateEntity("x").Value;
		FEditHistory History(256);
		History.Record(FFieldEdit{Entity, "Name", "Name", std::string("w"), std::string("x")}, false);
		// Undo writes the old name to the entity, so entity and component must exist. It leaves
		// one action to redo, which the next record has to clear.
		ASSERT_TRUE(History.Undo(Commands, nullptr));
		ASSERT_TRUE(History.CanRedo());
		History.Record(FFieldEdit{Entity, "Light", "Range", Case.Old, Case.New}, Case.bMerge);
		EXPECT_FALSE(History.CanUndo());
		EXPECT_FALSE(History.CanRedo());
	}
	EXPECT_NE(FFieldValue(std::int32_t(1)), FFieldValue(1.0f)) << "values of different kinds never compare equal";
	// NaN differs from itself, so an edit from NaN to NaN would not count as one that changes
	// nothing.
	EXPECT_NE(FFieldValue(std::numeric_limits<float>::quiet_NaN()),
	          FFieldValue(std::numeric_limits<float>::quiet_NaN()));
}

TEST(EditHistoryTests, GroupIdsNestAndNeverRepeat)
{
	FEditHistory History(256);
	History.BeginGroup();
	// A nested group keeps the outer one's number and only raises the depth, so the action pushed
	// after the inner EndGroup still belongs to group 1.
	History.BeginGroup();
	EXPECT_EQ(History.GetCurrentGroup(), 1u);
	EXPECT_EQ(History.GetGroupDepth(), 2);
	History.Push(MakeCreate(FEntity{1, 0}));
	History.EndGroup();
	History.Push(MakeCreate(FEntity{2, 0}));
	History.EndGroup();
	EXPECT_EQ(History.GetCurrentGroup(), 0u);
	// If this took the depth below 0, the next BeginGroup would not open a group properly.
	History.EndGroup();
	EXPECT_EQ(History.GetGroupDepth(), 0) << "an extra EndGroup does nothing";

	for (int Group = 0; Group < 2; ++Group)
	{
		History.BeginGroup();
		History.Push(MakeCreate(FEntity{3, 0}));
		History.EndGroup();
	}
	History.Push(MakeCreate(FEntity{4, 0}));
	// The two actions of group 1 are one step, groups 2 and 3 one each, and the ungrouped action
	// another: five actions, four steps.
	EXPECT_EQ(GetGroups(History.GetUndoStack()), (std::vector<std::uint32_t>{1, 1, 2, 3, 0}));
	EXPECT_EQ(History.GetUndoStepCount(), 4u);

	History.Clear();
	History.BeginGroup();
	// Ids 1 to 3 are used up, so the next is 4. Ids that go on counting cannot make a new group
	// pass for an earlier one.
	EXPECT_EQ(History.GetCurrentGroup(), 4u) << "Clear does not restart the ids";
	EXPECT_EQ(History.GetLastGroup(), 4u);
}

TEST(EditHistoryTests, RecordersFillTheirActions)
{
	FEditHistory History(256);
	const FEntity Entity{3, 1};
	FComponentSnapshot Removed{"Transform", {{"Position", FFieldValue(glm::vec3(1.0f))}}};
	// Passed as a copy, because the fields are compared with the original below.
	History.RecordRemoveComponent(Entity, Removed);
	const FEditAction& Action = History.GetUndoStack().back();
	EXPECT_EQ(Action.Kind, EEditActionKind::ComponentRemoved);
	EXPECT_EQ(Action.Component, "Transform");
	ASSERT_EQ(Action.Snapshot.Components.size(), 1u);
	EXPECT_EQ(Action.Snapshot.Components[0].Fields, Removed.Fields);

	History.RecordAddComponent(Entity, "Model");
	EXPECT_EQ(History.GetUndoStack().back().Kind, EEditActionKind::ComponentAdded);
	EXPECT_EQ(History.GetUndoStack().back().Component, "Model");
	// An addition keeps no snapshot: redoing it adds the component with its defaults.
	EXPECT_TRUE(History.GetUndoStack().back().Snapshot.Components.empty());
}

TEST(EditHistoryTests, ReplaceEntityMatchesIdAndGeneration)
{
	FEditHistory History(256);
	History.Push(MakeCreate(FEntity{3, 1}));
	History.Push(MakeCreate(FEntity{3, 2}));
	History.Push(MakeCreate(FEntity{3, 1}));
	// Id 3 is on the stack with generations 1 and 2. Only the two actions of generation 1 may
	// change, since the other names a different entity that had the same id.
	History.ReplaceEntity(FEntity{3, 1}, FEntity{8, 0});
	const std::deque<FEditAction>& Stack = History.GetUndoStack();
	EXPECT_EQ(Stack[0].Entity, (FEntity{8, 0}));
	EXPECT_EQ(Stack[1].Entity, (FEntity{3, 2}));
	EXPECT_EQ(Stack[2].Entity, (FEntity{8, 0}));
}
