#pragma once

// Window tests need a display; CI runs them under Xvfb. Without one they skip with a reason
// instead of failing on the first GLFW call.

#include "KorvoPlatform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

class FWindowTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
		{
			GTEST_SKIP() << "No display: run the window tests under xvfb-run.";
		}
	}
};

// Xvfb on the test machines now and then refuses a new client connection outright
// ("Failed to open display", the socket reset by the server), so GLFW cannot start. That is
// the test display, not the code under test: try again a few times before giving up.
inline std::unique_ptr<FWindow> CreateTestWindow(const FWindowDesc& Desc)
{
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
