#include "KorvoEditorUi/Session/EditHistory.h"

#include <fmt/format.h>

#include <utility>

namespace
{
const char* DescribeKind(EEditActionKind Kind)
{
	switch (Kind)
	{
	case EEditActionKind::FieldChange:
		return "the field change";
	case EEditActionKind::EntityCreated:
		return "the creation of the entity";
	case EEditActionKind::EntityDestroyed:
		return "the removal of the entity";
	case EEditActionKind::ComponentAdded:
		return "adding the component";
	case EEditActionKind::ComponentRemoved:
		return "removing the component";
	}
	return "the change";
}

// Undo writes the old values newest first, redo the new ones in order. A failed write puts
// back those this call made, so the action's fields stay as one.
FStatus WriteDerived(FSceneCommands& Commands, const FEditAction& Action, bool bUndo)
{
	const std::size_t Count = Action.Derived.size();
	for (std::size_t Done = 0; Done < Count; ++Done)
	{
		const FDerivedEdit& Edit = Action.Derived[bUndo ? Count - 1 - Done : Done];
		FStatus Written =
		    Commands.SetField(Action.Entity, Edit.Component, Edit.Field, bUndo ? Edit.OldValue : Edit.NewValue);
		if (!Written)
		{
			for (; Done > 0; --Done)
			{
				const FDerivedEdit& Back = Action.Derived[bUndo ? Count - Done : Done - 1];
				(void)Commands.SetField(Action.Entity, Back.Component, Back.Field,
				                        bUndo ? Back.NewValue : Back.OldValue);
			}
			return Written;
		}
	}
	return FStatus::Success();
}
} // namespace

FStatus FEditHistory::Undo(FSceneCommands& Commands, FEntity* OutSelect)
{
	return Step(Commands, UndoStack, RedoStack, true, OutSelect);
}

FStatus FEditHistory::Redo(FSceneCommands& Commands, FEntity* OutSelect)
{
	return Step(Commands, RedoStack, UndoStack, false, OutSelect);
}

FStatus FEditHistory::CancelGroup(FSceneCommands& Commands, std::vector<FEntity>* Followed)
{
	if (CurrentGroup == 0)
	{
		return FStatus::Success();
	}
	bTopTakesMerges = false;
	if (!UndoStack.empty() && UndoStack.back().Group == CurrentGroup)
	{
		FollowedHandles = Followed;
		FStatus Undone = Step(Commands, UndoStack, RedoStack, true, nullptr);
		FollowedHandles = nullptr;
		if (!Undone)
		{
			return Undone;
		}
	}
	if (bGroupClearedRedo)
	{
		// Everything on the redo stack now is the reverted step: nothing else could land there
		// after the group's first record emptied it.
		RedoStack = std::move(GroupClearedRedo);
		GroupClearedRedo.clear();
		bGroupClearedRedo = false;
	}
	if (!GroupDroppedUndo.empty())
	{
		for (; !GroupDroppedUndo.empty(); GroupDroppedUndo.pop_back())
		{
			UndoStack.push_front(std::move(GroupDroppedUndo.back()));
		}
		++UndoStepCount;
	}
	return FStatus::Success();
}

FStatus FEditHistory::Step(FSceneCommands& Commands, std::deque<FEditAction>& Source, std::deque<FEditAction>& Target,
                           bool bUndo, FEntity* OutSelect)
{
	if (OutSelect != nullptr)
	{
		*OutSelect = FEntity();
	}
	if (Source.empty())
	{
		return FStatus::Failure(bUndo ? "Nothing to undo" : "Nothing to redo");
	}
	bTopTakesMerges = false;
	const std::uint32_t Group = Source.back().Group;
	std::size_t Applied = 0;
	FEntity Select;
	do
	{
		// Off both stacks while it runs; it reaches the target only once it has applied.
		FEditAction Action = std::move(Source.back());
		Source.pop_back();
		Action.Entity = ResolveReplaced(Action.Entity);
		FEntity Reported;
		const FStatus Status = Apply(Commands, Action, bUndo, Reported);
		if (!Status)
		{
			std::string Message =
			    fmt::format("Cannot {} {}: {}", bUndo ? "undo" : "redo", DescribeKind(Action.Kind), Status.Error);
			Source.push_back(std::move(Action));
			// Put back, newest first, what this step already applied, so the step stays whole.
			for (; Applied > 0; --Applied)
			{
				FEditAction Back = std::move(Target.back());
				Target.pop_back();
				Back.Entity = ResolveReplaced(Back.Entity);
				FEntity Ignored;
				const FStatus Restored = Apply(Commands, Back, !bUndo, Ignored);
				Source.push_back(std::move(Back));
				if (!Restored)
				{
					// The scene now matches neither side of the step: no history beats a wrong one.
					Replacements.clear();
					Clear();
					return FStatus::Failure(
					    fmt::format("{}; putting the step back failed too, so the undo history was cleared: {}",
					                Message, Restored.Error));
				}
			}
			FlushReplacements();
			return FStatus::Failure(std::move(Message));
		}
		Select = Reported;
		Target.push_back(std::move(Action));
		++Applied;
	} while (Group != 0 && !Source.empty() && Source.back().Group == Group);
	FlushReplacements();
	if (bUndo)
	{
		--UndoStepCount;
	}
	else
	{
		++UndoStepCount;
	}
	if (OutSelect != nullptr)
	{
		*OutSelect = Select;
	}
	return FStatus::Success();
}

FStatus FEditHistory::Apply(FSceneCommands& Commands, FEditAction& Action, bool bUndo, FEntity& OutSelect)
{
	if (Action.Derived.empty())
	{
		return ApplyOwn(Commands, Action, bUndo, OutSelect);
	}
	// The derived fields are written while the action's own change stands: before undoing it,
	// after redoing it.
	if (bUndo)
	{
		if (FStatus Derived = WriteDerived(Commands, Action, true); !Derived)
		{
			return Derived;
		}
		FStatus Own = ApplyOwn(Commands, Action, true, OutSelect);
		if (!Own)
		{
			(void)WriteDerived(Commands, Action, false);
		}
		return Own;
	}
	FStatus Own = ApplyOwn(Commands, Action, false, OutSelect);
	if (!Own)
	{
		return Own;
	}
	if (FStatus Derived = WriteDerived(Commands, Action, false); !Derived)
	{
		FEntity Ignored;
		(void)ApplyOwn(Commands, Action, true, Ignored);
		return Derived;
	}
	return Own;
}

FStatus FEditHistory::ApplyOwn(FSceneCommands& Commands, FEditAction& Action, bool bUndo, FEntity& OutSelect)
{
	OutSelect = Action.Entity;
	switch (Action.Kind)
	{
	case EEditActionKind::FieldChange:
		return Commands.SetField(Action.Entity, Action.Component, Action.Field,
		                         bUndo ? Action.OldValue : Action.NewValue);
	case EEditActionKind::EntityCreated:
	case EEditActionKind::EntityDestroyed:
		if (bUndo == (Action.Kind == EEditActionKind::EntityDestroyed))
		{
			return Recreate(Commands, Action, OutSelect);
		}
		OutSelect = FEntity();
		return Commands.DestroyEntity(Action.Entity);
	case EEditActionKind::ComponentAdded:
		return bUndo ? Commands.RemoveComponent(Action.Entity, Action.Component)
		             : Commands.AddComponent(Action.Entity, Action.Component);
	case EEditActionKind::ComponentRemoved:
		if (!bUndo)
		{
			return Commands.RemoveComponent(Action.Entity, Action.Component);
		}
		if (Action.Snapshot.Components.empty())
		{
			return FStatus::Failure("The removed component was not recorded");
		}
		return RestoreComponent(Commands, Action.Entity, Action.Snapshot.Components.front());
	}
	return FStatus::Failure("Unknown edit");
}

FStatus FEditHistory::Recreate(FSceneCommands& Commands, FEditAction& Action, FEntity& OutSelect)
{
	// Back at its old Id when that is free, so undoing and redoing keep the scene's order.
	TResult<FEntity> Restored = RestoreEntity(Commands, Action.Snapshot, Action.Entity.Id);
	if (!Restored)
	{
		return Restored.ToStatus();
	}
	Replacements[EntityToHandle(Action.Entity)] = Restored.Value;
	Action.Entity = Restored.Value;
	OutSelect = Restored.Value;
	return FStatus::Success();
}

FEntity FEditHistory::ResolveReplaced(FEntity Entity) const
{
	// A step can re-create one entity twice (undone, then put back), so follow the chain;
	// re-created handles are always new, so it ends.
	for (auto Found = Replacements.find(EntityToHandle(Entity)); Found != Replacements.end();
	     Found = Replacements.find(EntityToHandle(Entity)))
	{
		Entity = Found->second;
	}
	return Entity;
}

void FEditHistory::FlushReplacements()
{
	if (Replacements.empty())
	{
		return;
	}
	const bool bSingle = Replacements.size() == 1;
	const FEntity Old = EntityFromHandle(Replacements.begin()->first);
	const FEntity New = Replacements.begin()->second;
	for (std::deque<FEditAction>* Stack : {&UndoStack, &RedoStack, &GroupClearedRedo, &GroupDroppedUndo})
	{
		for (FEditAction& Action : *Stack)
		{
			if (bSingle)
			{
				Action.Entity = Action.Entity == Old ? New : Action.Entity;
			}
			else
			{
				Action.Entity = ResolveReplaced(Action.Entity);
			}
		}
	}
	if (FollowedHandles != nullptr)
	{
		for (FEntity& Entity : *FollowedHandles)
		{
			Entity = ResolveReplaced(Entity);
		}
	}
	Replacements.clear();
}
