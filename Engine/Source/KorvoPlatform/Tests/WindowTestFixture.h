#pragma once

// Window tests need a display; CI runs them under Xvfb. Without one they skip with a reason
// instead of failing on the first GLFW call.

#include "KorvoPlatform/Window.h"
#include "KorvoTest/TestWindow.h"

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
