/*
 * Stores prefabs by name and builds entities from them or from a live entity. SpawnPrefab creates
 * an entity and applies the prefab's components, then the overrides; CloneEntity copies registered
 * fields one at a time. Changes go through Commands, and if a step fails the new entity is
 * destroyed, so callers get a complete entity or an error.
 */
#include "KorvoScripting/ScriptEngine.h"

#include <fmt/format.h>

#include <utility>

FStatus FScriptEngine::DefinePrefab(std::string Name, std::vector<FTemplateComponent> Components)
{
	if (Name.empty())
	{
		return FStatus::Failure("A prefab needs a name");
	}
	// Replaces an earlier prefab of the same name as a whole, without merging. The component names
	// are not checked here; an unknown one shows up when the prefab is spawned.
	Prefabs.insert_or_assign(std::move(Name), std::move(Components));
	return FStatus::Success();
}

bool FScriptEngine::HasPrefab(std::string_view Name) const
{
	return Prefabs.find(Name) != Prefabs.end();
}

// Stops at the first failure and leaves the earlier changes on the entity, so the caller has to
// discard it.
FStatus FScriptEngine::ApplyTemplate(FEntity Entity, const std::vector<FTemplateComponent>& Components)
{
	for (const FTemplateComponent& Component : Components)
	{
		const FComponentInfo* Info = Types.Find(Component.Name);
		if (Info == nullptr)
		{
			return FStatus::Failure(fmt::format("Unknown component '{}'", Component.Name));
		}
		// Lets a second template adjust a component the first one added. If the prefab sets A to 1
		// and B to 2 and the overrides set B to 5, the component ends with A 1 and B 5.
		if (!Info->Has(Registry, Entity))
		{
			const FStatus Added = Commands.AddComponent(Entity, Component.Name);
			if (!Added)
			{
				return Added;
			}
		}
		for (const auto& [Field, Value] : Component.Fields)
		{
			const FStatus Set = Commands.SetField(Entity, Component.Name, Field, Value);
			if (!Set)
			{
				return Set;
			}
		}
	}
	return FStatus::Success();
}

TResult<FEntity> FScriptEngine::SpawnPrefab(std::string_view Name, const std::vector<FTemplateComponent>& Overrides)
{
	const auto Prefab = Prefabs.find(Name);
	if (Prefab == Prefabs.end())
	{
		return TResult<FEntity>::Failure(fmt::format("Unknown prefab '{}'", Name));
	}
	const TResult<FEntity> Created = Commands.CreateEntity(std::string());
	if (!Created)
	{
		return Created;
	}
	FStatus Applied = ApplyTemplate(Created.Value, Prefab->second);
	if (Applied)
	{
		// Applied second so that its values win over those of the prefab.
		Applied = ApplyTemplate(Created.Value, Overrides);
	}
	if (Applied)
	{
		return Created;
	}
	// The result is dropped because the error worth reporting is the one that stopped the spawn.
	static_cast<void>(Commands.DestroyEntity(Created.Value));
	return TResult<FEntity>::Failure(fmt::format("Cannot spawn prefab '{}': {}", Name, Applied.Error));
}

TResult<FEntity> FScriptEngine::CloneEntity(FEntity Source)
{
	// Listed before anything is created, so a source that cannot be read leaves no entity behind.
	const TResult<std::vector<std::string>> Names = Commands.ListComponents(Source);
	if (!Names)
	{
		return TResult<FEntity>::Failure(Names.Error);
	}
	const TResult<FEntity> Created = Commands.CreateEntity(std::string());
	if (!Created)
	{
		return Created;
	}
	const FEntity Clone = Created.Value;
	FStatus Status;
	for (const std::string& Name : Names.Value)
	{
		const FComponentInfo* Info = Types.Find(Name);
		if (Info == nullptr)
		{
			Status = FStatus::Failure(fmt::format("Unknown component '{}'", Name));
			break;
		}
		Status = Commands.AddComponent(Clone, Name);
		// Status is part of the condition, so a failed AddComponent skips the fields and a failed
		// field ends the copy. Only fields registered with the type are carried over.
		for (std::size_t Index = 0; Status && Index < Info->Fields.size(); ++Index)
		{
			const std::string& Field = Info->Fields[Index].Name;
			const TResult<FFieldValue> Value = Commands.GetField(Source, Name, Field);
			// A failed read becomes the status itself, and nothing is written to the clone.
			Status = Value ? Commands.SetField(Clone, Name, Field, Value.Value) : Value.ToStatus();
		}
		if (!Status)
		{
			break;
		}
	}
	if (Status)
	{
		return TResult<FEntity>::Success(Clone);
	}
	static_cast<void>(Commands.DestroyEntity(Clone));
	return TResult<FEntity>::Failure(fmt::format("Cannot clone the entity: {}", Status.Error));
}
