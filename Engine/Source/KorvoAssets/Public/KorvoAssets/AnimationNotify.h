#pragma once

// Named points on a clip's timeline that fire for scripts while the clip plays. The
// operations keep no state; the window search never fails (bad arguments find nothing).

#include "KorvoCore/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t MaxAnimationNotifyNameLength = 128;

struct FAnimationNotify
{
	float Time = 0.0f; // seconds from the start of the clip
	std::string Name;
};

// Success or the first broken rule (name, time within 0..Duration); names no event.
FStatus ValidateAnimationNotify(const FAnimationNotify& Notify, float Duration);

// Stable by ascending Time.
void SortAnimationNotifies(std::vector<FAnimationNotify>& Notifies);

bool AreAnimationNotifiesEqual(const std::vector<FAnimationNotify>& A, const std::vector<FAnimationNotify>& B);

// Indices of the events that playback passed going from From to To (unwrapped times), in
// playback order: open at From, closed at To. Looping windows are cut to 8 clip lengths, so
// an event is reported at most 8 times.
std::vector<std::uint64_t> FindNotifiesInWindow(const std::vector<FAnimationNotify>& Notifies, float Duration,
                                                float From, float To, bool bLoop);
