/*
 * Turns scene edits and queries into registry calls, and reports bad input as a failed status or
 * result with a readable message. Operations that take an entity first confirm it is alive, then
 * look up the component type by name, and only then touch component data through the type's own
 * accessors. The entities and components live in the registry, while the type registry supplies
 * the names, fields and accessors. The checks run before the change they guard, so a request they
 * refuse leaves the registry as it was.
 */
#include "KorvoCore/SceneCommands.h"

#include "KorvoCore/Components.h"

#include <fmt/format.h>

namespace
{
// Does not look at the registry, so it can also name an entity that no longer exists, as the
// message in RequireAlive needs.
std::string Describe(FEntity Entity)
{
	return fmt::format("Entity {}", EntityToHandle(Entity));
}

FStatus RequireAlive(const FRegistry& Registry, FEntity Entity)
{
	if (!Registry.IsAlive(Entity))
	{
		return FStatus::Failure(fmt::format("{} does not exist", Describe(Entity)));
	}
	return FStatus::Success();
}

// On success the pointer is never null, so callers dereference it after testing only the result.
TResult<const FComponentInfo*> RequireComponentType(const FTypeRegistry& Types, std::string_view Type)
{
	const FComponentInfo* Info = Types.Find(Type);
	if (Info == nullptr)
	{
		return TResult<const FComponentInfo*>::Failure(fmt::format("Unknown component '{}'", Type));
	}
	return TResult<const FComponentInfo*>::Success(Info);
}

// The entity is alive and the component type and its field exist.
TResult<const FFieldInfo*> RequireField(const FRegistry& Registry, const FTypeRegistry& Types, FEntity Entity,
                                        std::string_view Component, std::string_view Field,
                                        const FComponentInfo*& OutInfo)
{
	// The checks run from entity to component type to field, and the first to fail is reported: a
	// dead entity with a misspelled component gives "does not exist", not "Unknown component".
	if (const FStatus Alive = RequireAlive(Registry, Entity); !Alive)
	{
		return TResult<const FFieldInfo*>::Failure(Alive.Error);
	}
	const TResult<const FComponentInfo*> Info = RequireComponentType(Types, Component);
	if (!Info)
	{
		return TResult<const FFieldInfo*>::Failure(Info.Error);
	}
	const FFieldInfo* Found = Info.Value->FindField(Field);
	if (Found == nullptr)
	{
		return TResult<const FFieldInfo*>::Failure(fmt::format("Component '{}' has no field '{}'", Component, Field));
	}
	// Set only on success, so a caller must test the result before using it. The entity may still
	// lack this component: only the type and field are known to exist here.
	OutInfo = Info.Value;
	return TResult<const FFieldInfo*>::Success(Found);
}
} // namespace

TResult<FEntity> FSceneCommands::CreateEntity(std::string Name)
{
	const FEntity Entity = Registry.CreateEntity();
	// An empty name adds no name component at all, rather than one holding an empty string.
	if (!Name.empty())
	{
		Registry.Add<FNameComponent>(Entity, std::move(Name));
	}
	return TResult<FEntity>::Success(Entity);
}

TResult<FEntity> FSceneCommands::CreateEntityAt(std::uint32_t PreferredId, std::string Name)
{
	// The id is a preference, not a demand: if 7 is asked for and taken, the entity gets another
	// id and the call still succeeds. Callers must go on with the returned entity.
	const FEntity Entity =
	    Registry.IsIdFree(PreferredId) ? Registry.CreateEntityAt(PreferredId) : Registry.CreateEntity();
	if (!Name.empty())
	{
		Registry.Add<FNameComponent>(Entity, std::move(Name));
	}
	return TResult<FEntity>::Success(Entity);
}

FStatus FSceneCommands::DestroyEntity(FEntity Entity)
{
	if (FStatus Alive = RequireAlive(Registry, Entity); !Alive)
	{
		return Alive;
	}
	Registry.DestroyEntity(Entity);
	return FStatus::Success();
}

FStatus FSceneCommands::AddComponent(FEntity Entity, std::string_view Type)
{
	if (FStatus Alive = RequireAlive(Registry, Entity); !Alive)
	{
		return Alive;
	}
	const TResult<const FComponentInfo*> Info = RequireComponentType(Types, Type);
	if (!Info)
	{
		return Info.ToStatus();
	}
	// A second add is refused before it reaches the registry, so the values of the existing
	// component stay as they are.
	if (Info.Value->Has(Registry, Entity))
	{
		return FStatus::Failure(fmt::format("{} already has component '{}'", Describe(Entity), Type));
	}
	Info.Value->Add(Registry, Entity);
	return FStatus::Success();
}

FStatus FSceneCommands::RemoveComponent(FEntity Entity, std::string_view Type)
{
	if (FStatus Alive = RequireAlive(Registry, Entity); !Alive)
	{
		return Alive;
	}
	const TResult<const FComponentInfo*> Info = RequireComponentType(Types, Type);
	if (!Info)
	{
		return Info.ToStatus();
	}
	// Removing an absent component is an error, not a silent success.
	if (!Info.Value->Has(Registry, Entity))
	{
		return FStatus::Failure(fmt::format("{} has no component '{}'", Describe(Entity), Type));
	}
	Info.Value->Remove(Registry, Entity);
	return FStatus::Success();
}

std::vector<FEntity> FSceneCommands::ListEntities() const
{
	return Registry.GetAliveEntities();
}

TResult<std::vector<std::string>> FSceneCommands::ListComponents(FEntity Entity) const
{
	if (const FStatus Alive = RequireAlive(Registry, Entity); !Alive)
	{
		return TResult<std::vector<std::string>>::Failure(Alive.Error);
	}
	std::vector<std::string> Names;
	// Asks every registered type in turn, so names come in type registry order, not the order of
	// adding. A live entity without components gives an empty list and success.
	for (const std::unique_ptr<FComponentInfo>& Info : Types.GetAll())
	{
		if (Info->Has(Registry, Entity))
		{
			Names.push_back(Info->Name);
		}
	}
	return TResult<std::vector<std::string>>::Success(std::move(Names));
}

std::vector<std::string> FSceneCommands::ListComponentTypes() const
{
	std::vector<std::string> Names;
	Names.reserve(Types.GetAll().size());
	for (const std::unique_ptr<FComponentInfo>& Info : Types.GetAll())
	{
		Names.push_back(Info->Name);
	}
	return Names;
}

TResult<FFieldValue> FSceneCommands::GetField(FEntity Entity, std::string_view Component, std::string_view Field) const
{
	const FComponentInfo* Info = nullptr;
	const TResult<const FFieldInfo*> Found = RequireField(Registry, Types, Entity, Component, Field, Info);
	if (!Found)
	{
		return TResult<FFieldValue>::Failure(Found.Error);
	}
	// Null here means the entity lacks the component, which RequireField does not check.
	const void* Target = Info->GetConst(Registry, Entity);
	if (Target == nullptr)
	{
		return TResult<FFieldValue>::Failure(fmt::format("{} has no component '{}'", Describe(Entity), Component));
	}
	return TResult<FFieldValue>::Success(Found.Value->Get(Target));
}

FStatus FSceneCommands::SetField(FEntity Entity, std::string_view Component, std::string_view Field,
                                 const FFieldValue& Value)
{
	const FComponentInfo* Info = nullptr;
	const TResult<const FFieldInfo*> Found = RequireField(Registry, Types, Entity, Component, Field, Info);
	if (!Found)
	{
		return Found.ToStatus();
	}
	void* Target = Info->Get(Registry, Entity);
	if (Target == nullptr)
	{
		return FStatus::Failure(fmt::format("{} has no component '{}'", Describe(Entity), Component));
	}
	// Compared before writing, with no conversion between types, so a mismatch gets a message
	// naming both types.
	const EFieldType ValueType = GetFieldValueType(Value);
	if (ValueType != Found.Value->Type)
	{
		return FStatus::Failure(fmt::format("Field '{}.{}' is a {}, but the value is a {}", Component, Field,
		                                    FieldTypeToString(Found.Value->Type), FieldTypeToString(ValueType)));
	}
	// The type already matches, so a refusal here is about the value itself.
	if (!Found.Value->Set(Target, Value))
	{
		return FStatus::Failure(
		    fmt::format("The value is not valid for field '{}.{}' (it must be finite, and rotations must be non-zero)",
		                Component, Field));
	}
	return FStatus::Success();
}
