/*
 * Reads an entity's components into plain values and writes them back through the scene commands.
 * The type registry decides which fields are captured and in what order, and restoring replays
 * them in that order. A failed capture returns no partial snapshot, and a failed restore tries to
 * take back what it had added.
 */
#include "KorvoEditorUi/Session/EntitySnapshot.h"

#include <fmt/format.h>

TResult<FComponentSnapshot> CaptureComponent(const FSceneCommands& Commands, const FTypeRegistry& Types, FEntity Entity,
                                             std::string_view Type)
{
	const FComponentInfo* Info = Types.Find(Type);
	if (Info == nullptr)
	{
		return TResult<FComponentSnapshot>::Failure(fmt::format("Unknown component '{}'", Type));
	}
	FComponentSnapshot Snapshot;
	Snapshot.Type = std::string(Type);
	Snapshot.Fields.reserve(Info->Fields.size());
	for (const FFieldInfo& Field : Info->Fields)
	{
		TResult<FFieldValue> Value = Commands.GetField(Entity, Type, Field.Name);
		if (!Value)
		{
			return TResult<FComponentSnapshot>::Failure(std::move(Value.Error));
		}
		Snapshot.Fields.emplace_back(Field.Name, std::move(Value.Value));
	}
	return TResult<FComponentSnapshot>::Success(std::move(Snapshot));
}

TResult<FEntitySnapshot> CaptureEntity(const FSceneCommands& Commands, const FTypeRegistry& Types, FEntity Entity)
{
	TResult<std::vector<std::string>> Names = Commands.ListComponents(Entity);
	if (!Names)
	{
		return TResult<FEntitySnapshot>::Failure(std::move(Names.Error));
	}
	FEntitySnapshot Snapshot;
	Snapshot.Components.reserve(Names.Value.size());
	for (const std::string& Name : Names.Value)
	{
		TResult<FComponentSnapshot> Component = CaptureComponent(Commands, Types, Entity, Name);
		if (!Component)
		{
			return TResult<FEntitySnapshot>::Failure(std::move(Component.Error));
		}
		Snapshot.Components.push_back(std::move(Component.Value));
	}
	return TResult<FEntitySnapshot>::Success(std::move(Snapshot));
}

// The component is added first, since its fields are written to it by name. This goes past the
// session, so no history is recorded and no derived fields are synced here; the snapshot's values
// are written as they are.
FStatus RestoreComponent(FSceneCommands& Commands, FEntity Entity, const FComponentSnapshot& Snapshot)
{
	if (FStatus Added = Commands.AddComponent(Entity, Snapshot.Type); !Added)
	{
		return Added;
	}
	for (const auto& [Name, Value] : Snapshot.Fields)
	{
		if (FStatus Written = Commands.SetField(Entity, Snapshot.Type, Name, Value); !Written)
		{
			(void)Commands.RemoveComponent(Entity, Snapshot.Type);
			return Written;
		}
	}
	return FStatus::Success();
}

// PreferredId is only handed on to CreateEntityAt, so go by the returned entity. If a component
// fails, destroying the entity also takes away the ones restored before it, and the error of that
// component is returned.
TResult<FEntity> RestoreEntity(FSceneCommands& Commands, const FEntitySnapshot& Snapshot, std::uint32_t PreferredId)
{
	// No name at creation: a Name component comes back from the snapshot like any other.
	TResult<FEntity> Created = Commands.CreateEntityAt(PreferredId, std::string());
	if (!Created)
	{
		return Created;
	}
	for (const FComponentSnapshot& Component : Snapshot.Components)
	{
		if (FStatus Restored = RestoreComponent(Commands, Created.Value, Component); !Restored)
		{
			(void)Commands.DestroyEntity(Created.Value);
			return TResult<FEntity>::Failure(std::move(Restored.Error));
		}
	}
	return Created;
}
