#pragma once

// Which entities the scene's counted changes touched, so that a cache over many entities (the
// viewport's markers) updates the few an edit changed instead of rebuilding from the whole
// scene. The record covers an unbroken run of changes of one scene generation: a change counted
// without naming its entities breaks it, and the next named one starts it afresh, as does a
// change that touches more entities than the record keeps. A cache whose last look lies before
// the record's start rebuilds. Main thread only.

#include "KorvoCore/Registry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// An entity the change numbered Counter touched.
struct FChangedEntity
{
	std::uint64_t Counter = 0;
	FEntity Entity;
};

// Past this many, a rebuild costs no more than the updates would.
inline constexpr std::size_t ChangedEntitiesLimit = 65536;

struct FChangedEntities
{
	// Every entity the changes numbered FirstCounter + 1 up to LastCounter touched, in order.
	std::uint64_t FirstCounter = 0;
	std::uint64_t LastCounter = 0;
	std::uint64_t SceneGeneration = 0;
	// Past this many entries the record starts afresh; a reader that must follow every change,
	// however many it names, keeps them all.
	std::size_t Limit = ChangedEntitiesLimit;
	std::vector<FChangedEntity> Entries;
};

// Records that the change numbered Counter, of the scene generation Generation, touched Entities.
void NoteChangedEntities(FChangedEntities& Record, std::uint64_t Counter, std::uint64_t Generation,
                         std::span<const FEntity> Entities);

// The entities the changes after Since up to Counter touched, oldest first and repeats kept;
// none when the record does not hold all of them.
std::optional<std::span<const FChangedEntity>> FindChangedEntities(const FChangedEntities& Record, std::uint64_t Since,
                                                                   std::uint64_t Counter, std::uint64_t Generation);
