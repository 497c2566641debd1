#pragma once

// The selected entities, oldest first; the last entry is the primary selection. Entries may
// name entities that died since: readers ask GetAll, which filters them.

#include "KorvoCore/Registry.h"

#include <vector>

struct FEditorSelection
{
	std::vector<FEntity> Entities;

	// Moves the entity to the end (it becomes the primary selection); the null entity is
	// ignored.
	void Add(FEntity Entity);
	// The entries alive in the registry, in list order.
	std::vector<FEntity> GetAll(const FRegistry& Registry) const;
	// The newest entry that is still alive, or the null entity.
	FEntity GetPrimary(const FRegistry& Registry) const;
	void Clear() { Entities.clear(); }
	// Clears the list, then adds the entity.
	void SelectOnly(FEntity Entity);
	// Removes every entry equal to the entity.
	void Drop(FEntity Entity);
};
