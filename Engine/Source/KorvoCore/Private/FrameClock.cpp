/*
 * Measures the seconds between ticks: 0 for the first, later ones held between 0 and
 * MaxDeltaSeconds.
 */
#include "KorvoCore/FrameClock.h"

double FFrameClock::Tick(double NowSeconds)
{
	if (bStarted)
	{
		const double Step = NowSeconds - LastTimeSeconds;
		DeltaSeconds = Step < 0.0 ? 0.0 : (Step > MaxDeltaSeconds ? MaxDeltaSeconds : Step);
	}
	else
	{
		DeltaSeconds = 0.0;
		bStarted = true;
	}
	LastTimeSeconds = NowSeconds;
	++FrameCount;
	return DeltaSeconds;
}
