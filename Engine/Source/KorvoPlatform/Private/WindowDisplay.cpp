/*
 * Moves a window onto a monitor and back through glfwSetWindowMonitor, remembering the rectangle
 * to return to. SetMode gathers the monitors, lets the layout functions pick one or fit the saved
 * rectangle, and records the new mode last, after every early failure return. Toggle only chooses
 * the opposite mode and leaves the work to SetMode.
 */
#include "KorvoPlatform/WindowDisplay.h"

#include <GLFW/glfw3.h>

#include <vector>

namespace
{
// Built fresh for every switch, so monitors plugged in or out in between are seen.
// Monitors without a current video mode are left out; the order is GLFW's (primary first).
struct FMonitorList
{
	// The three vectors run in parallel: one index means the same monitor in each, so a monitor is
	// added to all of them or to none.
	std::vector<GLFWmonitor*> Handles;
	std::vector<FIntRect> Rects;
	std::vector<int> RefreshRates;
};

FMonitorList MakeMonitorList()
{
	FMonitorList List;
	int Count = 0;
	GLFWmonitor** Monitors = glfwGetMonitors(&Count);
	for (int Index = 0; Monitors != nullptr && Index < Count; ++Index)
	{
		const GLFWvidmode* VideoMode = glfwGetVideoMode(Monitors[Index]);
		if (VideoMode == nullptr)
		{
			continue;
		}
		FIntRect Rect;
		glfwGetMonitorPos(Monitors[Index], &Rect.X, &Rect.Y);
		Rect.Width = VideoMode->width;
		Rect.Height = VideoMode->height;
		List.Handles.push_back(Monitors[Index]);
		List.Rects.push_back(Rect);
		List.RefreshRates.push_back(VideoMode->refreshRate);
	}
	return List;
}

FIntRect GetWindowRect(GLFWwindow* Window)
{
	FIntRect Rect;
	glfwGetWindowPos(Window, &Rect.X, &Rect.Y);
	glfwGetWindowSize(Window, &Rect.Width, &Rect.Height);
	return Rect;
}
} // namespace

FWindowDisplay::FWindowDisplay(GLFWwindow* InWindow) : Window(InWindow)
{
	if (Window == nullptr)
	{
		return;
	}
	// For a window that starts in full screen this is the full-screen rectangle, and the first
	// switch back starts from it.
	WindowedRect = GetWindowRect(Window);
	if (glfwGetWindowMonitor(Window) != nullptr)
	{
		Mode = EWindowMode::Fullscreen;
	}
}

FStatus FWindowDisplay::SetMode(EWindowMode Target)
{
	if (Window == nullptr)
	{
		return FStatus::Failure("There is no window");
	}
	if (Target == Mode)
	{
		return FStatus::Success();
	}
	const FMonitorList Monitors = MakeMonitorList();
	if (Monitors.Handles.empty())
	{
		return FStatus::Failure("No monitor was found");
	}
	if (Target == EWindowMode::Fullscreen)
	{
		const FIntRect Current = GetWindowRect(Window);
		const std::size_t Index = static_cast<std::size_t>(PickMonitorIndex(Monitors.Rects, Current));
		// Saved before the window moves, while its rectangle is still the windowed one.
		WindowedRect = Current;
		const FIntRect& Monitor = Monitors.Rects[Index];
		glfwSetWindowMonitor(Window, Monitors.Handles[Index], 0, 0, Monitor.Width, Monitor.Height,
		                     Monitors.RefreshRates[Index]);
	}
	else
	{
		const FIntRect Fitted = FitWindowToMonitors(Monitors.Rects, WindowedRect);
		// A null monitor selects windowed mode, where GLFW ignores the refresh rate.
		glfwSetWindowMonitor(Window, nullptr, Fitted.X, Fitted.Y, Fitted.Width, Fitted.Height, GLFW_DONT_CARE);
	}
	Mode = Target;
	return FStatus::Success();
}

FStatus FWindowDisplay::Toggle()
{
	return SetMode(Mode == EWindowMode::Fullscreen ? EWindowMode::Windowed : EWindowMode::Fullscreen);
}
