#pragma once

// The size of the scene's text as the editor writes it, kept for a scene measured too large for
// a scene file: after each change it is measured again from a snapshot on a thread of its own,
// beside the frames, so neither the autosave nor a Save waits for a measure of the whole scene,
// and an answer is given only for the scene as it is now, never for one it was before a change.
// A scene never measured too large is not measured here: the writer's own measure guards it.
// Main thread.

#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Shell/BackgroundWork.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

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

class FSceneTextMeasure
{
public:
	// The scene measured as it is now, by its open or a save; Bytes within the bound count as fits.
	void SetMeasured(const FSceneTextState& Now, std::uint64_t Bytes);
	ESceneTextFit GetFit(const FSceneTextState& Now) const;
	// The size last measured too large; 0 when none was.
	std::uint64_t GetOversizeBytes() const { return Oversize.value_or(0); }
	// Takes in a finished measure, then starts one from TakeSnapshot() when the scene has
	// changed since it was measured too large, has stayed as it is for QuietSeconds (Time is
	// in seconds) and no measure runs. A measure that fails (a value no file can hold) counts as
	// fits, so the writer that fails next says why.
	void Update(const FSceneTextState& Now, double Time,
	            const std::function<std::unique_ptr<FRegistry>()>& TakeSnapshot, const FTypeRegistry& Types);
	bool IsMeasuring() const { return Work.IsBusy(); }

	// A gesture changes the scene every frame; its snapshots wait for it to pause this long,
	// so a drag through a scene too large to save is not cut by one snapshot after another.
	double QuietSeconds = 1.0;

private:
	std::optional<std::uint64_t> Oversize;
	FSceneTextState Measured;
	FSceneTextState Running;
	FSceneTextState Seen;
	double SeenSince = 0.0;
	TBackgroundWork<TResult<std::uint64_t>> Work;
};
