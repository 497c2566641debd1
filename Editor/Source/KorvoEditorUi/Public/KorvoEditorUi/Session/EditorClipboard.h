#pragma once

// Copy, paste and duplicate of scene entities by value. A copy keeps field-value snapshots,
// not references, so a paste re-creates the entities even after the originals changed or
// died. In memory only: the system clipboard is never touched. Every re-creation goes
// through the session, so a paste or a duplicate is one undo step. Failures carry the
// session's, capture's or scene commands' message unchanged. Main thread only.

#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Session/EntitySnapshot.h"

#include <glm/vec3.hpp>

#include <optional>
#include <vector>

class FEditorSession;

struct FEditorClipboard
{
	// In the order the entities were copied; a copy replaces the whole list.
	std::vector<FEntitySnapshot> Snapshots;

	// On failure the clipboard keeps what it held.
	FStatus Copy(const FEditorSession& Session, FEntity Entity);
	FStatus CopySelection(const FEditorSession& Session);

	// The new entities in clipboard order, all selected, the last one primary. One copied
	// entity lands exactly on Target; several keep their layout with their mean on Target.
	// A failed paste removes what it made.
	TResult<std::vector<FEntity>> PasteAll(FEditorSession& Session, std::optional<glm::vec3> Target) const;
	// The last pasted entity.
	TResult<FEntity> Paste(FEditorSession& Session, std::optional<glm::vec3> Target) const;
};

// A copy named after the source with " Copy" appended, moved by Offset, selected alone.
TResult<FEntity> DuplicateEntity(FEditorSession& Session, FEntity Entity, glm::vec3 Offset);
// One undo step; a failure removes the copies already made.
TResult<std::vector<FEntity>> DuplicateSelection(FEditorSession& Session, glm::vec3 Offset);
