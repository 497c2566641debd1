#pragma once

// Pure arithmetic for placing a window on a desktop of several monitors, and the stored
// text of the window mode. No window system calls; safe from any thread.

#include <cstdint>
#include <span>
#include <string_view>

enum class EWindowMode : std::uint8_t
{
	Windowed = 0,
	Fullscreen = 1,
};

// Right and bottom edges (X + Width, Y + Height) are exclusive.
struct FIntRect
{
	std::int32_t X = 0;
	std::int32_t Y = 0;
	std::int32_t Width = 0;
	std::int32_t Height = 0;

	friend bool operator==(const FIntRect&, const FIntRect&) = default;
};

// "fullscreen" for Fullscreen, "windowed" for every other value.
const char* GetWindowModeName(EWindowMode Mode);

// Exactly "windowed" or "fullscreen"; otherwise false and OutMode untouched.
bool ParseWindowMode(std::string_view Text, EWindowMode& OutMode);

// The monitor the window overlaps most, else the one whose centre is nearest; lower
// index on ties; -1 without monitors.
std::int32_t PickMonitorIndex(std::span<const FIntRect> Monitors, const FIntRect& Window);

// The window moved and shrunk to lie inside its picked monitor; unchanged without monitors.
FIntRect FitWindowToMonitors(std::span<const FIntRect> Monitors, FIntRect Window);

// A window of the requested size (clamped to 1..monitor size) centred on the monitor.
FIntRect CenterWindow(const FIntRect& Monitor, std::int32_t Width, std::int32_t Height);
