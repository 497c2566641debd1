/*
 * Records scene edits on an undo stack, in steps made of one ungrouped action or a run of actions
 * with the same group number. Each new action enters through Push, which stamps the open group,
 * empties the redo stack, counts steps and drops the oldest ones beyond the depth. Record can
 * instead fold a field change into the top action while bTopTakesMerges holds. What an open group
 * pushes off either stack is set aside until the group ends, so code that rewrites the history has
 * four stacks to visit.
 */
#include "KorvoEditorUi/Session/EditHistory.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace
{
bool StartsNewStep(const std::deque<FEditAction>& Stack, std::uint32_t Group)
{
	return Group == 0 || Stack.empty() || Stack.back().Group != Group;
}

FEditAction MakeAction(EEditActionKind Kind, FEntity Entity)
{
	FEditAction Action;
	Action.Kind = Kind;
	Action.Entity = Entity;
	return Action;
}

// Later writes of a field replace the new value and keep the first old one; fields back where
// they started drop out.
void MergeDerived(std::vector<FDerivedEdit>& Into, std::vector<FDerivedEdit>&& Later)
{
	// A to B followed by B to C becomes A to C; a further C to A removes the entry.
	for (FDerivedEdit& Edit : Later)
	{
		const auto Same = std::find_if(Into.begin(), Into.end(),
		                               [&Edit](const FDerivedEdit& Earlier)
		                               { return Earlier.Component == Edit.Component && Earlier.Field == Edit.Field; });
		if (Same == Into.end())
		{
			Into.push_back(std::move(Edit));
		}
		else
		{
			Same->NewValue = std::move(Edit.NewValue);
		}
	}
	std::erase_if(Into, [](const FDerivedEdit& Edit) { return Edit.OldValue == Edit.NewValue; });
}
} // namespace

std::vector<FEntity> ListTopStepEntities(const std::deque<FEditAction>& Stack)
{
	std::size_t First = Stack.size();
	if (First > 0)
	{
		const std::uint32_t Group = Stack.back().Group;
		--First;
		// Walks back to the first action of the newest step; group 0 stays a step of one. Entities
		// come out oldest first, and one edited twice is listed twice.
		while (Group != 0 && First > 0 && Stack[First - 1].Group == Group)
		{
			--First;
		}
	}
	std::vector<FEntity> Entities;
	Entities.reserve(Stack.size() - First);
	for (std::size_t Action = First; Action < Stack.size(); ++Action)
	{
		Entities.push_back(Stack[Action].Entity);
	}
	return Entities;
}

FEditHistory::FEditHistory(std::uint64_t InMaxDepth) : MaxDepth(InMaxDepth == 0 ? 1 : InMaxDepth) {}

void FEditHistory::BeginGroup()
{
	// Only the outermost call takes a new number, so nested groups join the outer step.
	if (GroupDepth++ == 0)
	{
		// 0 means "no group", so a wrapped counter skips it.
		if (++LastGroup == 0)
		{
			LastGroup = 1;
		}
		CurrentGroup = LastGroup;
	}
}

void FEditHistory::EndGroup()
{
	// An EndGroup without a BeginGroup is ignored, so the unsigned depth cannot wrap.
	if (GroupDepth == 0)
	{
		return;
	}
	if (--GroupDepth == 0)
	{
		CurrentGroup = 0;
		GroupClearedRedo.clear();
		bGroupClearedRedo = false;
		GroupDroppedUndo.clear();
	}
}

void FEditHistory::ClearRedo()
{
	// Only the group's first clear saves the stack; a later one would overwrite the saved steps.
	if (GroupDepth > 0 && !bGroupClearedRedo)
	{
		GroupClearedRedo = std::move(RedoStack);
		bGroupClearedRedo = true;
	}
	// A moved-from deque has no promised content, so it is emptied here as well.
	RedoStack.clear();
}

void FEditHistory::Push(FEditAction Action)
{
	Action.Group = CurrentGroup;
	ClearRedo();
	// Must run before the push; afterwards the top would be this very action and its group would
	// match.
	if (StartsNewStep(UndoStack, Action.Group))
	{
		++UndoStepCount;
	}
	UndoStack.push_back(std::move(Action));
	// Record sets this again after its own push, so only field changes take merges.
	bTopTakesMerges = false;
	// The open group is the newest step and the depth is at least 1, so it is never dropped.
	while (UndoStepCount > MaxDepth)
	{
		DropOldestUndoStep();
	}
}

void FEditHistory::DropOldestUndoStep()
{
	// Inside a group only one step is ever dropped (the group is the one step it adds).
	const bool bKeep = GroupDepth > 0 && GroupDroppedUndo.empty();
	const std::uint32_t Group = UndoStack.front().Group;
	do
	{
		if (bKeep)
		{
			GroupDroppedUndo.push_back(std::move(UndoStack.front()));
		}
		UndoStack.pop_front();
	} while (Group != 0 && !UndoStack.empty() && UndoStack.front().Group == Group);
	--UndoStepCount;
}

void FEditHistory::Record(FFieldEdit Edit, bool bMerge)
{
	if (bMerge && bTopTakesMerges && !UndoStack.empty())
	{
		FEditAction& Top = UndoStack.back();
		// The group must match too, so a drag never extends a change from outside the open group.
		// Writes of 1 to 2 and 2 to 3 leave one action, 1 to 3.
		if (Top.Kind == EEditActionKind::FieldChange && Top.Entity == Edit.Entity && Top.Component == Edit.Component &&
		    Top.Field == Edit.Field && Top.Group == CurrentGroup)
		{
			ClearRedo();
			Top.NewValue = std::move(Edit.NewValue);
			MergeDerived(Top.Derived, std::move(Edit.Derived));
			if (Top.OldValue == Top.NewValue && Top.Derived.empty())
			{
				// Back where the drag started: the change leaves no step, and what lies below
				// belongs to an earlier edit that the rest of the drag must not extend.
				const std::uint32_t Group = Top.Group;
				UndoStack.pop_back();
				// The count falls only if the removed action was its step's only one; if the new
				// top has the same group, the step lives on.
				if (StartsNewStep(UndoStack, Group))
				{
					--UndoStepCount;
				}
				bTopTakesMerges = false;
			}
			return;
		}
	}
	// A write that changes nothing leaves no action but still ends the chance to redo.
	if (Edit.OldValue == Edit.NewValue && Edit.Derived.empty())
	{
		ClearRedo();
		return;
	}
	FEditAction Action = MakeAction(EEditActionKind::FieldChange, Edit.Entity);
	Action.Component = std::move(Edit.Component);
	Action.Field = std::move(Edit.Field);
	Action.OldValue = std::move(Edit.OldValue);
	Action.NewValue = std::move(Edit.NewValue);
	Action.Derived = std::move(Edit.Derived);
	Push(std::move(Action));
	bTopTakesMerges = true;
}

void FEditHistory::RecordCreate(FEntity Entity, FEntitySnapshot Snapshot)
{
	FEditAction Action = MakeAction(EEditActionKind::EntityCreated, Entity);
	Action.Snapshot = std::move(Snapshot);
	Push(std::move(Action));
}

void FEditHistory::RecordDestroy(FEntity Entity, FEntitySnapshot Snapshot)
{
	FEditAction Action = MakeAction(EEditActionKind::EntityDestroyed, Entity);
	Action.Snapshot = std::move(Snapshot);
	Push(std::move(Action));
}

void FEditHistory::RecordAddComponent(FEntity Entity, std::string Type, std::vector<FDerivedEdit> Derived)
{
	FEditAction Action = MakeAction(EEditActionKind::ComponentAdded, Entity);
	Action.Component = std::move(Type);
	Action.Derived = std::move(Derived);
	Push(std::move(Action));
}

void FEditHistory::RecordRemoveComponent(FEntity Entity, FComponentSnapshot Snapshot, std::vector<FDerivedEdit> Derived)
{
	FEditAction Action = MakeAction(EEditActionKind::ComponentRemoved, Entity);
	// Copied before the next line moves the snapshot away.
	Action.Component = Snapshot.Type;
	Action.Snapshot.Components.push_back(std::move(Snapshot));
	Action.Derived = std::move(Derived);
	Push(std::move(Action));
}

void FEditHistory::ReplaceEntity(FEntity Old, FEntity New)
{
	// The stacks set aside count as well: CancelGroup can bring them back, and their actions must
	// then name the new entity.
	for (std::deque<FEditAction>* Stack : {&UndoStack, &RedoStack, &GroupClearedRedo, &GroupDroppedUndo})
	{
		for (FEditAction& Action : *Stack)
		{
			if (Action.Entity == Old)
			{
				Action.Entity = New;
			}
		}
	}
}

void FEditHistory::RewriteTexts(const FTextRewriter& Rewrite)
{
	const auto RewriteValue = [&Rewrite](std::string_view Component, std::string_view Field, FFieldValue& Value)
	{
		// Values that hold no string are passed over.
		if (std::string* Text = std::get_if<std::string>(&Value))
		{
			Rewrite(Component, Field, *Text);
		}
	};
	for (std::deque<FEditAction>* Stack : {&UndoStack, &RedoStack, &GroupClearedRedo, &GroupDroppedUndo})
	{
		for (FEditAction& Action : *Stack)
		{
			RewriteValue(Action.Component, Action.Field, Action.OldValue);
			RewriteValue(Action.Component, Action.Field, Action.NewValue);
			for (FDerivedEdit& Edit : Action.Derived)
			{
				RewriteValue(Edit.Component, Edit.Field, Edit.OldValue);
				RewriteValue(Edit.Component, Edit.Field, Edit.NewValue);
			}
			for (FComponentSnapshot& Component : Action.Snapshot.Components)
			{
				for (auto& [Field, Value] : Component.Fields)
				{
					RewriteValue(Component.Type, Field, Value);
				}
			}
		}
	}
	// The next field change starts an action of its own instead of merging into rewritten values.
	bTopTakesMerges = false;
}

void FEditHistory::Clear()
{
	// GroupDepth and CurrentGroup stay as they are, so an open group remains open and later
	// actions still carry its number.
	UndoStack.clear();
	RedoStack.clear();
	UndoStepCount = 0;
	bTopTakesMerges = false;
	GroupClearedRedo.clear();
	bGroupClearedRedo = false;
	GroupDroppedUndo.clear();
}
