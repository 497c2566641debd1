#pragma once

// The one way panels and tools create ready-made entities: a create-palette id or a model
// file of the Content folder becomes an entity at a world position, made through the
// session's operations as one undo step, selected alone. A failure leaves no half-built
// entity and carries the null entity.

#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"

#include <glm/vec3.hpp>

#include <string_view>

class FEditorSession;

TResult<FEntity> SpawnPaletteItem(FEditorSession& Session, std::string_view Id, glm::vec3 Position);
// Path is relative to the Content folder and must be a safe content path naming a model
// file; the file itself is not looked at. The entity is named after the file's stem.
TResult<FEntity> SpawnModelAsset(FEditorSession& Session, std::string_view Path, glm::vec3 Position);
