#pragma once

// The undo and redo history of the edited scene. The session makes each change through the
// scene commands first and records it here only once it succeeded, so the top of the undo
// stack always describes the latest change. Actions recorded while an edit group is open
// form one undo step; the depth limit counts undo steps, never single actions, so one user
// action (a paste of thousands of entities, a long stroke) always undoes whole. Actions are
// moved, never copied: one may hold a whole entity snapshot. Main thread only.

#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"
#include "KorvoCore/SceneCommands.h"
#include "KorvoEditorUi/Session/EntitySnapshot.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class EEditActionKind : std::uint8_t
{
	FieldChange = 0,
	EntityCreated = 1,
	EntityDestroyed = 2,
	ComponentAdded = 3,
	ComponentRemoved = 4,
};

// A field of the action's entity that an engine sync rewrote because of the action (the
// generated model of a brush or a terrain). Undo puts OldValue back before it reverts the
// action; redo writes NewValue after it has done the action again.
struct FDerivedEdit
{
	std::string Component;
	std::string Field;
	FFieldValue OldValue;
	FFieldValue NewValue;
};

struct FEditAction
{
	EEditActionKind Kind = EEditActionKind::FieldChange;
	// Rewritten when an undo or redo re-creates the entity under a new handle.
	FEntity Entity;
	std::string Component;
	std::string Field;
	FFieldValue OldValue;
	FFieldValue NewValue;
	// The outermost edit group open when the action was pushed; 0 for none.
	std::uint32_t Group = 0;
	// The whole entity for creations and destructions; the removed component alone for
	// a component removal.
	FEntitySnapshot Snapshot;
	// In the order the syncs wrote them; never the action's own field.
	std::vector<FDerivedEdit> Derived{};

	FEditAction() = default;
	FEditAction(FEditAction&&) = default;
	FEditAction& operator=(FEditAction&&) = default;
	FEditAction(const FEditAction&) = delete;
	FEditAction& operator=(const FEditAction&) = delete;
};

// One field change as the session observed it: the value before, the value read back, and
// what the engine's syncs rewrote on the entity because of it.
struct FFieldEdit
{
	FEntity Entity;
	std::string Component;
	std::string Field;
	FFieldValue OldValue;
	FFieldValue NewValue;
	std::vector<FDerivedEdit> Derived{};
};

// The entities of the step on top of Stack (the run of its top action's group, or that action
// alone when ungrouped), oldest action first.
std::vector<FEntity> ListTopStepEntities(const std::deque<FEditAction>& Stack);

class FEditHistory
{
public:
	// A depth of 0 is taken as 1.
	explicit FEditHistory(std::uint64_t InMaxDepth);

	// Groups nest; everything recorded until the outermost group closes shares its id.
	void BeginGroup();
	// Does nothing without an open group.
	void EndGroup();

	// Stamps the open group's id, empties the redo stack and drops the oldest undo step
	// beyond the depth.
	void Push(FEditAction Action);
	// With bMerge, an edit of the field the top action changed (same entity, component,
	// field and group) extends that action, and removes it when the field is back where it
	// started. Only an action Record itself made and nothing has stepped since takes merges:
	// after an undo or redo the next edit always starts a step of its own. An edit that
	// changes nothing records nothing.
	void Record(FFieldEdit Edit, bool bMerge);
	void RecordCreate(FEntity Entity, FEntitySnapshot Snapshot);
	void RecordDestroy(FEntity Entity, FEntitySnapshot Snapshot);
	void RecordAddComponent(FEntity Entity, std::string Type, std::vector<FDerivedEdit> Derived = {});
	void RecordRemoveComponent(FEntity Entity, FComponentSnapshot Snapshot, std::vector<FDerivedEdit> Derived = {});

	// Gives every recorded action of Old (same id and generation) the handle New.
	void ReplaceEntity(FEntity Old, FEntity New);
	// Passes every text value the history holds (both values of a field change, what the syncs
	// rewrote, each field of a snapshot) to Rewrite with its component type and field, which may
	// change it. For a change made outside the history, such as files that moved on disk: no
	// later undo or redo may bring back what that change replaced. The next edit starts a step.
	using FTextRewriter = std::function<void(std::string_view Component, std::string_view Field, std::string& Text)>;
	void RewriteTexts(const FTextRewriter& Rewrite);
	// Empties both stacks; open groups stay open and group ids are never reused.
	void Clear();

	// Reverts (re-applies) the newest undo (redo) step. OutSelect, when given, receives the
	// entity to select afterwards, or the null entity. When an action of the step fails, the
	// actions of the step already applied are put back, the step stays where it was and the
	// failure names the action: scene and history never disagree.
	FStatus Undo(FSceneCommands& Commands, FEntity* OutSelect);
	FStatus Redo(FSceneCommands& Commands, FEntity* OutSelect);
	// Takes back what the open group recorded as if it had never run: its step is reverted and
	// forgotten, and the redo steps and the oldest undo step its recording pushed out come
	// back, so both stacks are as they were when the outermost group opened. A step that
	// cannot be reverted stays on the undo stack and the failure is returned, as with Undo.
	// Followed, when given, holds handles the caller keeps (a selection): those of entities
	// the revert re-creates are rewritten to the new handles.
	FStatus CancelGroup(FSceneCommands& Commands, std::vector<FEntity>* Followed);

	bool CanUndo() const { return !UndoStack.empty(); }
	bool CanRedo() const { return !RedoStack.empty(); }
	// Oldest first; the back is the top.
	const std::deque<FEditAction>& GetUndoStack() const { return UndoStack; }
	const std::deque<FEditAction>& GetRedoStack() const { return RedoStack; }
	std::uint64_t GetUndoStepCount() const { return UndoStepCount; }
	std::uint64_t GetMaxDepth() const { return MaxDepth; }
	std::int32_t GetGroupDepth() const { return GroupDepth; }
	std::uint32_t GetCurrentGroup() const { return CurrentGroup; }
	std::uint32_t GetLastGroup() const { return LastGroup; }

private:
	FStatus Step(FSceneCommands& Commands, std::deque<FEditAction>& Source, std::deque<FEditAction>& Target, bool bUndo,
	             FEntity* OutSelect);
	FStatus Apply(FSceneCommands& Commands, FEditAction& Action, bool bUndo, FEntity& OutSelect);
	FStatus ApplyOwn(FSceneCommands& Commands, FEditAction& Action, bool bUndo, FEntity& OutSelect);
	FStatus Recreate(FSceneCommands& Commands, FEditAction& Action, FEntity& OutSelect);
	FEntity ResolveReplaced(FEntity Entity) const;
	void FlushReplacements();
	void DropOldestUndoStep();
	void ClearRedo();

	std::deque<FEditAction> UndoStack;
	std::deque<FEditAction> RedoStack;
	std::uint64_t MaxDepth = 1;
	std::int32_t GroupDepth = 0;
	std::uint32_t CurrentGroup = 0;
	std::uint32_t LastGroup = 0;
	// Undo steps on UndoStack: runs of one group id, and each ungrouped action alone.
	std::uint64_t UndoStepCount = 0;
	// The top of UndoStack is a field change that Record made and may still extend: set by
	// Record, cleared by every other record, by stepping and by clearing.
	bool bTopTakesMerges = false;
	// Handles re-created during the running step, old to new. The stacks are rewritten once
	// when the step ends, so redoing a paste of n entities costs one walk, not n.
	std::unordered_map<std::uint64_t, FEntity> Replacements;
	// While a group is open: what its recording pushed off the stacks, kept so CancelGroup can
	// bring it back. Emptied when the outermost group closes.
	std::deque<FEditAction> GroupClearedRedo;
	bool bGroupClearedRedo = false;
	std::deque<FEditAction> GroupDroppedUndo;
	// Only while CancelGroup runs: the caller's handles that re-creations rewrite.
	std::vector<FEntity>* FollowedHandles = nullptr;
};
