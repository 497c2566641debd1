#pragma once

// The open scene follows a moved or renamed content item: every string field of every entity
// that names the old path (or lies below it as a folder) takes the new path, and a script's
// module name follows in Script components. All changes are one undo step; a scene that had
// no unsaved changes is saved again so it matches its file. Main thread; refused while the
// game runs.

#include "KorvoCore/Result.h"

#include <cstdint>
#include <string_view>

class FEditorSession;

// The number of field values changed.
TResult<std::int32_t> RewriteSessionAssetReferences(FEditorSession& Session, std::string_view OldPath,
                                                    std::string_view NewPath);
