/*
 * Keeps entities in the order they were picked, the last living one being primary. Dead entries
 * stay listed and are skipped on reading.
 */
#include "KorvoEditorUi/Session/EditorSelection.h"

#include <algorithm>

// An entity already listed moves to the end: adding A to A, B, C gives B, C, A.
void FEditorSelection::Add(FEntity Entity)
{
	if (Entity.IsNull())
	{
		return;
	}
	Drop(Entity);
	Entities.push_back(Entity);
}

std::vector<FEntity> FEditorSelection::GetAll(const FRegistry& Registry) const
{
	std::vector<FEntity> Alive;
	Alive.reserve(Entities.size());
	for (const FEntity Entity : Entities)
	{
		if (Registry.IsAlive(Entity))
		{
			Alive.push_back(Entity);
		}
	}
	return Alive;
}

FEntity FEditorSelection::GetPrimary(const FRegistry& Registry) const
{
	for (auto Entry = Entities.rbegin(); Entry != Entities.rend(); ++Entry)
	{
		if (Registry.IsAlive(*Entry))
		{
			return *Entry;
		}
	}
	return FEntity();
}

void FEditorSelection::SelectOnly(FEntity Entity)
{
	Entities.clear();
	Add(Entity);
}

void FEditorSelection::Drop(FEntity Entity)
{
	Entities.erase(std::remove(Entities.begin(), Entities.end(), Entity), Entities.end());
}
