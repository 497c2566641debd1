/*
 * Takes entities into snapshots by value and builds new entities from them, for both paste and
 * duplicate. Capturing only reads through the scene commands, while building goes through the
 * session's own create, add and set calls, which record history and sync derived fields. PasteAll
 * and DuplicateSelection hold one edit group around the whole batch, remove what they made when an
 * entity fails, and select the new entities at the end. Duplicating works from local snapshots, so
 * it leaves the copied content alone.
 */
#include "KorvoEditorUi/Session/EditorClipboard.h"

#include "KorvoEditorUi/Session/EditorSession.h"

#include <algorithm>
#include <string>
#include <utility>

namespace
{
// A snapshot named "Lamp" gives "Lamp Copy", and a copy of that gives "Lamp Copy Copy". Without a
// Name component the result is "Entity Copy".
std::string GetCopyName(const FEntitySnapshot& Snapshot)
{
	std::string Name = "Entity";
	const auto NameComponent =
	    std::find_if(Snapshot.Components.begin(), Snapshot.Components.end(),
	                 [](const FComponentSnapshot& Component) { return Component.Type == "Name"; });
	if (NameComponent != Snapshot.Components.end())
	{
		for (const auto& [Field, Value] : NameComponent->Fields)
		{
			if (const std::string* Text = std::get_if<std::string>(&Value); Field == "Name" && Text != nullptr)
			{
				Name = *Text;
			}
		}
	}
	return Name + " Copy";
}

// A failed listing counts as not held, so FillFromSnapshot goes on to AddComponent and passes on
// its result.
bool HasComponent(const FEditorSession& Session, FEntity Entity, const std::string& Type)
{
	const TResult<std::vector<std::string>> Held = Session.Commands.ListComponents(Entity);
	return Held && std::find(Held.Value.begin(), Held.Value.end(), Type) != Held.Value.end();
}

// Target, when set, replaces the stored position; otherwise Offset is added to it, so (1, 0, 2)
// with offset (3, 0, 0) becomes (4, 0, 2). The first failure returns at once and leaves the entity
// half filled, which Instantiate cleans up.
FStatus FillFromSnapshot(FEditorSession& Session, FEntity Entity, const FEntitySnapshot& Snapshot,
                         const std::optional<glm::vec3>& Target, glm::vec3 Offset)
{
	for (const FComponentSnapshot& Component : Snapshot.Components)
	{
		// The name was given at creation.
		if (Component.Type == "Name")
		{
			continue;
		}
		// Asked of the live entity for each component, so a type it already holds only has its
		// fields written.
		if (!HasComponent(Session, Entity, Component.Type))
		{
			if (FStatus Added = Session.AddComponent(Entity, Component.Type); !Added)
			{
				return Added;
			}
		}
		for (const auto& [Field, Value] : Component.Fields)
		{
			FFieldValue Written = Value;
			if (const glm::vec3* Position = std::get_if<glm::vec3>(&Value);
			    Position != nullptr && Component.Type == "Transform" && Field == "Position")
			{
				Written = Target ? *Target : *Position + Offset;
			}
			if (FStatus Set = Session.SetField(Entity, Component.Type, Field, Written, false); !Set)
			{
				return Set;
			}
		}
	}
	return FStatus::Success();
}

// One new entity from one snapshot, as one undo step (or part of the caller's).
TResult<FEntity> Instantiate(FEditorSession& Session, const FEntitySnapshot& Snapshot,
                             const std::optional<glm::vec3>& Target, glm::vec3 Offset)
{
	// CreateEmptyEntity does work while playing but records no history then, so the refusal has to
	// stand here.
	if (Session.bPlaying)
	{
		return TResult<FEntity>::Failure("Stop playing before adding entities");
	}
	FEditGroupScope Group(Session);
	TResult<FEntity> Created = Session.CreateEmptyEntity(GetCopyName(Snapshot));
	if (!Created)
	{
		return Created;
	}
	// The half-filled entity is destroyed through the session, which also drops it from the
	// selection that its creation had set. The caller gets the error of the fill; a failed
	// clean-up is only logged.
	if (FStatus Filled = FillFromSnapshot(Session, Created.Value, Snapshot, Target, Offset); !Filled)
	{
		(void)Session.DestroyEntity(Created.Value);
		return TResult<FEntity>::Failure(std::move(Filled.Error));
	}
	return Created;
}

// Only snapshots with a Transform position count: x values 0 and 4 beside an entity without a
// Transform give 2. With no position at all the result is zero, which avoids dividing by zero.
glm::vec3 GetMeanPosition(const std::vector<FEntitySnapshot>& Snapshots)
{
	glm::vec3 Sum(0.0f);
	int Count = 0;
	for (const FEntitySnapshot& Snapshot : Snapshots)
	{
		const auto Transform =
		    std::find_if(Snapshot.Components.begin(), Snapshot.Components.end(),
		                 [](const FComponentSnapshot& Component) { return Component.Type == "Transform"; });
		if (Transform == Snapshot.Components.end())
		{
			continue;
		}
		for (const auto& [Field, Value] : Transform->Fields)
		{
			if (const glm::vec3* Position = std::get_if<glm::vec3>(&Value); Field == "Position" && Position != nullptr)
			{
				Sum += *Position;
				++Count;
			}
		}
	}
	return Count == 0 ? glm::vec3(0.0f) : Sum / float(Count);
}

// Goes on past an entity that cannot be destroyed; the session logs it. Callers run this while
// their edit group is still open.
void RemoveAll(FEditorSession& Session, const std::vector<FEntity>& Entities)
{
	for (const FEntity Entity : Entities)
	{
		(void)Session.DestroyEntity(Entity);
	}
}

// Needed because each creation selects only its own entity. The order is kept, so the last entity
// becomes the primary one.
void SelectAll(FEditorSession& Session, const std::vector<FEntity>& Entities)
{
	// The entities are new and distinct, so they can be listed as they are.
	Session.Selection.Clear();
	for (const FEntity Entity : Entities)
	{
		if (!Entity.IsNull())
		{
			Session.Selection.Entities.push_back(Entity);
		}
	}
}

// All or nothing, in the order of Entities: one failed capture discards the others, and the
// callers then keep their earlier snapshots.
TResult<std::vector<FEntitySnapshot>> CaptureAll(const FEditorSession& Session, const std::vector<FEntity>& Entities)
{
	std::vector<FEntitySnapshot> Snapshots;
	Snapshots.reserve(Entities.size());
	for (const FEntity Entity : Entities)
	{
		TResult<FEntitySnapshot> Snapshot = CaptureEntity(Session.Commands, Session.TypeRegistry, Entity);
		if (!Snapshot)
		{
			return TResult<std::vector<FEntitySnapshot>>::Failure(std::move(Snapshot.Error));
		}
		Snapshots.push_back(std::move(Snapshot.Value));
	}
	return TResult<std::vector<FEntitySnapshot>>::Success(std::move(Snapshots));
}
} // namespace

FStatus FEditorClipboard::Copy(const FEditorSession& Session, FEntity Entity)
{
	TResult<std::vector<FEntitySnapshot>> Captured = CaptureAll(Session, {Entity});
	if (!Captured)
	{
		return Captured.ToStatus();
	}
	Snapshots = std::move(Captured.Value);
	return FStatus::Success();
}

// Dead entries are left out by GetAll, so a selection holding nothing else counts as empty and the
// earlier copy stays.
FStatus FEditorClipboard::CopySelection(const FEditorSession& Session)
{
	const std::vector<FEntity> Selected = Session.Selection.GetAll(Session.Registry);
	if (Selected.empty())
	{
		return FStatus::Failure("Nothing is selected to copy");
	}
	TResult<std::vector<FEntitySnapshot>> Captured = CaptureAll(Session, Selected);
	if (!Captured)
	{
		return Captured.ToStatus();
	}
	Snapshots = std::move(Captured.Value);
	return FStatus::Success();
}

// A single snapshot lands on Target itself. Without a Target the offset stays zero, and the copies
// take the positions that were captured. The snapshots are not used up, so the same copy can be
// pasted again.
TResult<std::vector<FEntity>> FEditorClipboard::PasteAll(FEditorSession& Session, std::optional<glm::vec3> Target) const
{
	using FResult = TResult<std::vector<FEntity>>;
	if (Snapshots.empty())
	{
		return FResult::Failure("Nothing is copied");
	}
	glm::vec3 Offset(0.0f);
	// With x positions 0 and 4 and a target of 10, the mean is 2 and the offset 8, so the copies
	// land at 8 and 12.
	if (Target && Snapshots.size() > 1)
	{
		// Several copies keep their layout: their mean lands on the target.
		Offset = *Target - GetMeanPosition(Snapshots);
		// FillFromSnapshot prefers a set target to the offset, which would put all copies on one
		// point.
		Target.reset();
	}
	FEditGroupScope Group(Session);
	std::vector<FEntity> Pasted;
	Pasted.reserve(Snapshots.size());
	for (const FEntitySnapshot& Snapshot : Snapshots)
	{
		TResult<FEntity> Created = Instantiate(Session, Snapshot, Target, Offset);
		if (!Created)
		{
			RemoveAll(Session, Pasted);
			return FResult::Failure(std::move(Created.Error));
		}
		Pasted.push_back(Created.Value);
	}
	SelectAll(Session, Pasted);
	return FResult::Success(std::move(Pasted));
}

// Pastes all snapshots but returns only the last entity, the primary one of the new selection. An
// empty clipboard already fails in PasteAll, so back() has an element here.
TResult<FEntity> FEditorClipboard::Paste(FEditorSession& Session, std::optional<glm::vec3> Target) const
{
	TResult<std::vector<FEntity>> Pasted = PasteAll(Session, Target);
	if (!Pasted)
	{
		return TResult<FEntity>::Failure(std::move(Pasted.Error));
	}
	return TResult<FEntity>::Success(Pasted.Value.back());
}

TResult<FEntity> DuplicateEntity(FEditorSession& Session, FEntity Entity, glm::vec3 Offset)
{
	TResult<FEntitySnapshot> Snapshot = CaptureEntity(Session.Commands, Session.TypeRegistry, Entity);
	if (!Snapshot)
	{
		return TResult<FEntity>::Failure(std::move(Snapshot.Error));
	}
	return Instantiate(Session, Snapshot.Value, std::nullopt, Offset);
}

TResult<std::vector<FEntity>> DuplicateSelection(FEditorSession& Session, glm::vec3 Offset)
{
	using FResult = TResult<std::vector<FEntity>>;
	// A list of its own, because the first copy made replaces the session's selection.
	const std::vector<FEntity> Selected = Session.Selection.GetAll(Session.Registry);
	if (Selected.empty())
	{
		return FResult::Failure("Nothing is selected to duplicate");
	}
	FEditGroupScope Group(Session);
	std::vector<FEntity> Copies;
	Copies.reserve(Selected.size());
	for (const FEntity Entity : Selected)
	{
		TResult<FEntity> Copy = DuplicateEntity(Session, Entity, Offset);
		if (!Copy)
		{
			// Like a failed paste: no half of the duplicate stays behind.
			RemoveAll(Session, Copies);
			Session.Selection.Clear();
			return FResult::Failure(std::move(Copy.Error));
		}
		Copies.push_back(Copy.Value);
	}
	SelectAll(Session, Copies);
	return FResult::Success(std::move(Copies));
}
