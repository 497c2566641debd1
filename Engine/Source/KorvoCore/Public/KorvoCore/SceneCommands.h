#pragma once

// The string-addressed interface to a scene: entities, components by registered type
// name and single fields by component and field name. It only holds references to the two
// registries (both must outlive it), records no undo and sends no notification. Every
// failure is a returned message and leaves the registry untouched. Call from the thread
// that owns the registry, never from inside FRegistry::Each.

#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FSceneCommands
{
public:
	FSceneCommands(FRegistry& InRegistry, const FTypeRegistry& InTypes) : Registry(InRegistry), Types(InTypes) {}

	// Always succeeds; a non-empty name adds a Name component holding exactly that text.
	TResult<FEntity> CreateEntity(std::string Name);
	// As CreateEntity, at PreferredId when that Id is free (so an entity can come back where
	// it was), else at the Id CreateEntity would take.
	TResult<FEntity> CreateEntityAt(std::uint32_t PreferredId, std::string Name);
	FStatus DestroyEntity(FEntity Entity);
	FStatus AddComponent(FEntity Entity, std::string_view Type);
	FStatus RemoveComponent(FEntity Entity, std::string_view Type);

	// Ascending Id order.
	std::vector<FEntity> ListEntities() const;
	// The entity's component type names in registration order.
	TResult<std::vector<std::string>> ListComponents(FEntity Entity) const;
	std::vector<std::string> ListComponentTypes() const;

	TResult<FFieldValue> GetField(FEntity Entity, std::string_view Component, std::string_view Field) const;
	// The value must be of the field's own kind; no conversion is made.
	FStatus SetField(FEntity Entity, std::string_view Component, std::string_view Field, const FFieldValue& Value);

private:
	FRegistry& Registry;
	const FTypeRegistry& Types;
};
