#pragma once

// A gizmo drag that carries every selected entity with the primary one: the same offset, a
// rotation about the primary's start position, or a scale about it. While the mouse is held
// the entities' "Transform" fields are written straight through the scene commands, without
// undo, so the scene follows live; End puts the start values back and writes the final ones
// through the session in one edit group, so the whole drag is one undo step holding only the
// fields that changed. End must run before play starts, or the unrecorded values would pass
// into the play snapshot (the viewport ends its drags when it sees play, and owners that start
// play end them first). Main thread only.

#include "KorvoCore/Registry.h"
#include "KorvoEditorUi/Session/GizmoTransform.h"

#include <span>
#include <vector>

class FEditorSession;

struct FSelectionTransformDrag
{
	struct FItem
	{
		FEntity Entity;
		FGizmoTransform Start;
	};

	// In selection order; empty while no drag runs.
	std::vector<FItem> Items;
	FGizmoTransform PrimaryStart;

	// False, with no items, when the primary's transform cannot be read or no selected entity
	// has one. Entities without a readable transform take no part.
	bool Begin(FEditorSession& Session, std::span<const FEntity> Selection, FEntity Primary);
	// Every item from its start value; failing writes are skipped.
	void Update(FEditorSession& Session, EGizmoMode Mode, const FGizmoTransform& PrimaryNow);
	// Always leaves the drag idle; a drag that changed nothing records nothing.
	void End(FEditorSession& Session);
	bool IsActive() const { return !Items.empty(); }
};
