/*
 * Places windows on monitors using plain rectangles, and converts window modes to and from text.
 * FitWindowToMonitors picks the monitor a window belongs to, then limits its size and lastly its
 * position. CenterWindow does the same sizing for a monitor the caller has already chosen. Edges
 * are computed in 64 bits, since a 32-bit position plus a size could overflow.
 */
#include "KorvoCore/DisplayLayout.h"

#include <algorithm>

namespace
{
std::int64_t OverlapArea(const FIntRect& A, const FIntRect& B)
{
	const std::int64_t Left = std::max<std::int64_t>(A.X, B.X);
	const std::int64_t Top = std::max<std::int64_t>(A.Y, B.Y);
	const std::int64_t Right =
	    std::min(static_cast<std::int64_t>(A.X) + A.Width, static_cast<std::int64_t>(B.X) + B.Width);
	const std::int64_t Bottom =
	    std::min(static_cast<std::int64_t>(A.Y) + A.Height, static_cast<std::int64_t>(B.Y) + B.Height);
	// Rectangles that merely touch, or lie apart, count as no overlap. Without the test, two
	// negative extents would multiply to a positive area.
	return Right > Left && Bottom > Top ? (Right - Left) * (Bottom - Top) : 0;
}

// Four times the squared centre distance, on doubled coordinates so centres stay whole.
std::int64_t CentreDistance(const FIntRect& A, const FIntRect& B)
{
	// An X of 0 and a width of 5 put the centre at 2.5, which is held here as 5.
	const std::int64_t Dx =
	    (2 * static_cast<std::int64_t>(A.X) + A.Width) - (2 * static_cast<std::int64_t>(B.X) + B.Width);
	const std::int64_t Dy =
	    (2 * static_cast<std::int64_t>(A.Y) + A.Height) - (2 * static_cast<std::int64_t>(B.Y) + B.Height);
	return Dx * Dx + Dy * Dy;
}

std::int32_t ClampSize(std::int32_t Size, std::int32_t MonitorSize)
{
	// Keeps the upper bound at 1 or more, so a monitor with no size still yields a window of one
	// pixel.
	const std::int32_t Upper = std::max(MonitorSize, 1);
	if (Size < 1)
	{
		return 1;
	}
	return Size > Upper ? Upper : Size;
}

// A monitor of size 0 or less would put the upper bound below the lower one; the window
// then sits at the monitor's edge instead of outside it.
std::int32_t ClampPosition(std::int32_t Position, std::int32_t MonitorStart, std::int32_t MonitorSize,
                           std::int32_t Size)
{
	const std::int64_t Lower = MonitorStart;
	// On a monitor from 0 to 1920 an 800 wide window may start at 1120 at most, so a position of
	// 1500 becomes 1120.
	const std::int64_t Upper = std::max(Lower, Lower + MonitorSize - Size);
	if (Position < Lower)
	{
		return static_cast<std::int32_t>(Lower);
	}
	return static_cast<std::int32_t>(Position > Upper ? Upper : Position);
}
} // namespace

const char* GetWindowModeName(EWindowMode Mode)
{
	return Mode == EWindowMode::Fullscreen ? "fullscreen" : "windowed";
}

bool ParseWindowMode(std::string_view Text, EWindowMode& OutMode)
{
	// The match is exact and case-sensitive, and OutMode is untouched when neither name fits.
	if (Text == "windowed")
	{
		OutMode = EWindowMode::Windowed;
		return true;
	}
	if (Text == "fullscreen")
	{
		OutMode = EWindowMode::Fullscreen;
		return true;
	}
	return false;
}

std::int32_t PickMonitorIndex(std::span<const FIntRect> Monitors, const FIntRect& Window)
{
	if (Monitors.empty())
	{
		return -1;
	}
	std::size_t Best = 0;
	std::int64_t BestArea = OverlapArea(Monitors[0], Window);
	for (std::size_t Index = 1; Index < Monitors.size(); ++Index)
	{
		const std::int64_t Area = OverlapArea(Monitors[Index], Window);
		// The strict comparison keeps the earliest monitor on a tie.
		if (Area > BestArea)
		{
			Best = Index;
			BestArea = Area;
		}
	}
	if (BestArea > 0)
	{
		return static_cast<std::int32_t>(Best);
	}
	// The window overlaps no monitor, so the one with the nearest centre is taken.
	Best = 0;
	std::int64_t BestDistance = CentreDistance(Monitors[0], Window);
	for (std::size_t Index = 1; Index < Monitors.size(); ++Index)
	{
		const std::int64_t Distance = CentreDistance(Monitors[Index], Window);
		if (Distance < BestDistance)
		{
			Best = Index;
			BestDistance = Distance;
		}
	}
	return static_cast<std::int32_t>(Best);
}

FIntRect FitWindowToMonitors(std::span<const FIntRect> Monitors, FIntRect Window)
{
	const std::int32_t Index = PickMonitorIndex(Monitors, Window);
	if (Index < 0)
	{
		// With no monitors there is nothing to fit to, and the window is returned unchanged.
		return Window;
	}
	const FIntRect& Monitor = Monitors[static_cast<std::size_t>(Index)];
	FIntRect Fitted;
	Fitted.Width = ClampSize(Window.Width, Monitor.Width);
	Fitted.Height = ClampSize(Window.Height, Monitor.Height);
	// Uses the fitted size, so the sizes must be set before the positions.
	Fitted.X = ClampPosition(Window.X, Monitor.X, Monitor.Width, Fitted.Width);
	Fitted.Y = ClampPosition(Window.Y, Monitor.Y, Monitor.Height, Fitted.Height);
	return Fitted;
}

FIntRect CenterWindow(const FIntRect& Monitor, std::int32_t Width, std::int32_t Height)
{
	FIntRect Centred;
	Centred.Width = ClampSize(Width, Monitor.Width);
	Centred.Height = ClampSize(Height, Monitor.Height);
	// An 800 wide window on a 1920 wide monitor starts 560 from its left edge.
	Centred.X = static_cast<std::int32_t>(Monitor.X + (static_cast<std::int64_t>(Monitor.Width) - Centred.Width) / 2);
	Centred.Y = static_cast<std::int32_t>(Monitor.Y + (static_cast<std::int64_t>(Monitor.Height) - Centred.Height) / 2);
	return Centred;
}
