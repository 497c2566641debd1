#pragma once

// The size of the scene's text as the editor writes it, kept for a scene measured too large for
// a scene file. Each entity's share is kept from the whole measure, and every counted change
// that names its entities is recorded here, however many it names, so it is followed by
// measuring those alone; after a change that names none the whole scene is measured again. Both
// read the scene itself, on the calling thread and the shared workers, a few slices a call: no
// copy of the scene is taken, nothing reads it between calls, and the changes named meanwhile
// are followed once the last slice is in. An answer is given only for the scene as it is now,
// never for one it was before a change. A scene never measured too large is not measured here:
// the writer's own measure guards it. Main thread.

#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Session/ChangedEntities.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The state of the scene a measure holds for: edits move the change counter, play moves the
// generation, and a scene load the count of loads.
struct FSceneTextState
{
	std::uint64_t ChangeCounter = 0;
	std::uint64_t SceneGeneration = 0;
	std::uint64_t Loads = 0;

	bool operator==(const FSceneTextState&) const = default;
};

enum class ESceneTextFit : std::uint8_t
{
	Fits,      // not measured too large
	TooLarge,  // measured too large as the scene is now
	Measuring, // measured too large before the last change, and not measured since
};

// A scene measured entity by entity: each alive entity's text by its Id, and their total.
struct FEntityTextSizes
{
	struct FSlot
	{
		FEntity Entity; // null where no alive entity is counted
		std::uint64_t Bytes = 0;
	};
	std::vector<FSlot> ById;
	std::size_t Count = 0;
	std::uint64_t EntityBytes = 0;
};

// Each alive entity of Registry measured, on the shared workers; fails as the writer would.
TResult<FEntityTextSizes> MeasureEntityTextSizes(const FRegistry& Registry, const FTypeRegistry& Types);

class FSceneTextMeasure
{
public:
	// The scene measured as it is now, by a save; Bytes within the bound count as fits.
	void SetMeasured(const FSceneTextState& Now, std::uint64_t Bytes);
	// The scene measured as it is now, entity by entity, on this thread and its workers (its
	// open); the size the writer would write, or why it cannot write it.
	TResult<std::uint64_t> MeasureWhole(const FSceneTextState& Now, const FRegistry& Registry,
	                                    const FTypeRegistry& Types);
	ESceneTextFit GetFit(const FSceneTextState& Now) const;
	// The size last measured too large; 0 when none was.
	std::uint64_t GetOversizeBytes() const { return Oversize.value_or(0); }
	// Records that the change numbered Counter, of the scene generation Generation, touched
	// Entities; kept only while a scene too large is followed.
	void NoteChanged(std::uint64_t Counter, std::uint64_t Generation, std::span<const FEntity> Entities);
	// Brings a scene measured too large up to Now at once, finishing the measure under way and
	// measuring again only the entities that the changes since named; false, with the rest left
	// to Update, when a change since named none.
	bool Follow(const FSceneTextState& Now, const FRegistry& Registry, const FTypeRegistry& Types);
	// Follows the named changes, and after one that names none measures the whole scene once it
	// has stayed as it is for QuietSeconds (Time is in seconds), starting again after another
	// change naming none; as many slices as SecondsPerUpdate allows, and at least one. A measure
	// that fails (a value no file can hold) counts as fits, so the writer that fails next says
	// why.
	void Update(const FSceneTextState& Now, double Time, const FRegistry& Registry, const FTypeRegistry& Types);
	// Nothing for Update to do: measured as the scene is now, or not followed at all.
	bool IsCurrent(const FSceneTextState& Now) const { return Measured == Now || (!Oversize && !Sizes); }
	bool IsMeasuring() const { return Pass.has_value(); }

	// A gesture that names no entities changes the scene every frame; a whole measure waits for
	// it to pause this long, so a drag through a scene too large to save does not start one
	// measure after another.
	double QuietSeconds = 1.0;
	// Slices the shared workers measure within a few milliseconds, so no frame waits for the
	// whole scene or for a change of many entities.
	std::size_t EntitiesPerSlice = 4096;
	double SecondsPerUpdate = 0.004;

private:
	// A measure under way, of the scene's entities as it started or of those its changes named,
	// and the sizes it keeps for its start.
	struct FPass
	{
		FSceneTextState Start;
		std::vector<FEntity> Entities;
		std::size_t Next = 0;
		FEntityTextSizes Sizes;
	};

	void Keep(const FSceneTextState& Now, TResult<FEntityTextSizes> Measure);
	void ForgetChanges(const FSceneTextState& Now);
	void DropStalePass(const FSceneTextState& Now);
	// A pass over the entities the changes since Measured named; false when one named none.
	bool StartFollow(const FSceneTextState& Now, const FRegistry& Registry);
	void MeasureSlice(const FSceneTextState& Now, const FRegistry& Registry, const FTypeRegistry& Types);

	std::optional<std::uint64_t> Oversize;
	std::optional<FEntityTextSizes> Sizes;
	FSceneTextState Measured;
	// The entities named by the changes after Measured, or after the start of the pass.
	FChangedEntities Changes{.Limit = SIZE_MAX, .Entries = {}};
	std::optional<FPass> Pass;
	FSceneTextState Seen;
	double SeenSince = 0.0;
};
