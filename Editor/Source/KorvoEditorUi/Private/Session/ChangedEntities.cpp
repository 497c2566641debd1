/*
 * Keeps a bounded log of changed entities in counter order, so that a reader can ask what changed
 * since a counter it has already seen, or learn that the log cannot tell.
 */
#include "KorvoEditorUi/Session/ChangedEntities.h"

#include <algorithm>

void NoteChangedEntities(FChangedEntities& Record, std::uint64_t Counter, std::uint64_t Generation,
                         std::span<const FEntity> Entities)
{
	const bool bFollows = Record.SceneGeneration == Generation && Record.LastCounter + 1 == Counter;
	if (!bFollows || Record.Entries.size() + Entities.size() > Record.Limit)
	{
		Record.Entries.clear();
		// The oldest Since that can be answered: after a restart at 8, asking since 7 works and
		// since 6 gives nullopt.
		Record.FirstCounter = Counter - 1;
		Record.SceneGeneration = Generation;
	}
	Record.LastCounter = Counter;
	if (Entities.size() > Record.Limit)
	{
		// An oversized batch is not stored, so queries from before it must fail.
		Record.FirstCounter = Counter;
		return;
	}
	for (const FEntity Entity : Entities)
	{
		Record.Entries.push_back({Counter, Entity});
	}
}

std::optional<std::span<const FChangedEntity>> FindChangedEntities(const FChangedEntities& Record, std::uint64_t Since,
                                                                   std::uint64_t Counter, std::uint64_t Generation)
{
	if (Record.SceneGeneration != Generation || Record.LastCounter != Counter || Since < Record.FirstCounter ||
	    Since > Counter)
	{
		return std::nullopt;
	}
	const auto First =
	    std::upper_bound(Record.Entries.begin(), Record.Entries.end(), Since,
	                     [](std::uint64_t Value, const FChangedEntity& Entry) { return Value < Entry.Counter; });
	return std::span<const FChangedEntity>(First, Record.Entries.end());
}
