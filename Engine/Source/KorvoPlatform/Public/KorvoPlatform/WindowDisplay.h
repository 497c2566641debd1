#pragma once

// Switches one window between windowed and full-screen mode. Full screen takes the monitor
// that holds most of the window, at that monitor's current video mode; going back restores
// the rectangle the window had before, moved and shrunk onto a monitor that still exists.
// The switcher only knows about its own switches. Main thread only.

#include "KorvoCore/DisplayLayout.h"
#include "KorvoCore/Result.h"

struct GLFWwindow;

class FWindowDisplay
{
public:
	// Window is not owned and may be null (every switch then fails). Takes the window's
	// current rectangle, and full-screen mode when the window already has a monitor.
	explicit FWindowDisplay(GLFWwindow* InWindow);

	// Switching to the current mode succeeds without asking for monitors. On failure
	// ("There is no window", "No monitor was found") nothing changes.
	FStatus SetMode(EWindowMode Target);

	FStatus Toggle();

	EWindowMode GetMode() const { return Mode; }

private:
	GLFWwindow* Window = nullptr;
	EWindowMode Mode = EWindowMode::Windowed;
	FIntRect WindowedRect;
};
