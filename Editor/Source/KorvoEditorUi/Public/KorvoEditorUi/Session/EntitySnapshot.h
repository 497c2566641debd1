#pragma once

// Plain value copies of one component or of a whole entity, taken and replayed only through
// the string-addressed scene commands, so they work for every registered type without
// knowing its struct. A snapshot holds no handle or pointer: it stays valid after the entity
// or the whole registry is gone. Failures carry the scene commands' messages unchanged; a
// failed restore leaves the registry as it was. Nothing here logs.

#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"
#include "KorvoCore/SceneCommands.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct FComponentSnapshot
{
	std::string Type;
	// Every registered field of the type once, in registration order.
	std::vector<std::pair<std::string, FFieldValue>> Fields;
};

struct FEntitySnapshot
{
	// In the order the scene commands list the entity's components.
	std::vector<FComponentSnapshot> Components;
};

TResult<FComponentSnapshot> CaptureComponent(const FSceneCommands& Commands, const FTypeRegistry& Types, FEntity Entity,
                                             std::string_view Type);
TResult<FEntitySnapshot> CaptureEntity(const FSceneCommands& Commands, const FTypeRegistry& Types, FEntity Entity);

// Adds the component and writes its fields; a failed write removes the component again.
FStatus RestoreComponent(FSceneCommands& Commands, FEntity Entity, const FComponentSnapshot& Snapshot);
// Always a new entity (never the captured handle); destroyed again when any component fails.
// With a PreferredId that is free the entity takes that Id, so an undo puts an entity back
// where it stood in the scene's order; otherwise it takes the smallest free Id.
TResult<FEntity> RestoreEntity(FSceneCommands& Commands, const FEntitySnapshot& Snapshot,
                               std::uint32_t PreferredId = FEntity::InvalidId);
