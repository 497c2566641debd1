#pragma once

// Xvfb on the test machines now and then refuses a new client connection outright
// ("Failed to open display", the socket reset by the server), so GLFW cannot start. That is
// the test display, not the code under test: window tests try again a few times.

#include "KorvoPlatform/Window.h"
#include "KorvoTest/VulkanDriverPin.h"

#include <memory>

inline std::unique_ptr<FWindow> CreateTestWindow(const FWindowDesc& Desc)
{
	// Window tests go on to make a renderer on the window.
	PinVulkanDriverLibraries();
	constexpr int Attempts = 8;
	for (int Attempt = 0; Attempt < Attempts; ++Attempt)
	{
		if (std::unique_ptr<FWindow> Window = FWindow::Create(Desc))
		{
			return Window;
		}
	}
	return nullptr;
}
