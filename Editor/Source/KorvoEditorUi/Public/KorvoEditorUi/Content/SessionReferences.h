#pragma once

// The open scene follows a moved or renamed content item: every field that holds a content
// path (as its component type marks it) and names the old path, or lies below it as a folder,
// takes the new path, and a script's module name follows in Script components; names, shapes
// and every other text stay as they are. The change is no undo step, since no undo moves the
// files back: the values the undo history holds follow as well, so undoing an earlier edit never
// brings back a path that is gone. A scene that had no unsaved changes is saved again so it
// matches its file. Main thread; refused while the game runs.

#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Content/ContentOperations.h"

#include <cstdint>
#include <string_view>
#include <vector>

class FEditorSession;

// The number of field values changed.
TResult<std::int32_t> RewriteSessionAssetReferences(FEditorSession& Session, std::string_view OldPath,
                                                    std::string_view NewPath);

// Several paths at once (an item and its side files, and the paths through links that reach
// them); a value takes the first change that reaches it.
TResult<std::int32_t> RewriteSessionAssetReferences(FEditorSession& Session,
                                                    const std::vector<FContentPathChange>& Changes);
