/*
 * Exercises FWindowDisplay against a real GLFW window, comparing the window's position, size and
 * attached monitor before and after mode switches. The fixture creates one window per test and
 * records the primary monitor's rectangle; test positions are offsets from it, so they hold
 * wherever that monitor sits on the desktop. A test places the window, builds the switcher on its
 * raw handle, switches, and reads the rectangle back from GLFW. The last test passes a null handle
 * instead and needs no display.
 */
#include "KorvoPlatform/WindowDisplay.h"

#include "KorvoPlatform/Window.h"
#include "KorvoTest/LogCapture.h"
#include "WindowTestFixture.h"

#include <GLFW/glfw3.h>

namespace
{
class FWindowDisplayTest : public FWindowTest
{
protected:
	void SetUp() override
	{
		FWindowTest::SetUp();
		// GTEST_SKIP in the base class returns only from the base SetUp, so without this check the
		// set-up would go on to create a window with no display.
		if (IsSkipped())
		{
			return;
		}
		Window = CreateTestWindow(FWindowDesc{"Display", 640, 480, true});
		ASSERT_NE(Window, nullptr);
		Handle = Window->GetNativeHandle();
		// Monitor queries need GLFW initialised, so they have to follow the creation of the
		// window.
		const GLFWvidmode* Mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
		ASSERT_NE(Mode, nullptr);
		Monitor = FIntRect{0, 0, Mode->width, Mode->height};
		glfwGetMonitorPos(glfwGetPrimaryMonitor(), &Monitor.X, &Monitor.Y);
	}

	FIntRect GetRect() const
	{
		FIntRect Rect;
		glfwGetWindowPos(Handle, &Rect.X, &Rect.Y);
		glfwGetWindowSize(Handle, &Rect.Width, &Rect.Height);
		return Rect;
	}

	void PlaceWindow(const FIntRect& Rect) const
	{
		glfwSetWindowPos(Handle, Rect.X, Rect.Y);
		glfwSetWindowSize(Handle, Rect.Width, Rect.Height);
		// A failed ASSERT leaves only this helper; the calling test records the failure and runs
		// on.
		ASSERT_EQ(GetRect(), Rect) << "Xvfb without a window manager places windows exactly";
	}

	// Declared before Window and so destroyed after it.
	FLogCapture Log;
	std::unique_ptr<FWindow> Window;
	GLFWwindow* Handle = nullptr;
	FIntRect Monitor;
};

void ExpectRect(const FIntRect& Actual, const FIntRect& Expected, const char* When)
{
	EXPECT_EQ(Actual.X, Expected.X) << When;
	EXPECT_EQ(Actual.Y, Expected.Y) << When;
	EXPECT_EQ(Actual.Width, Expected.Width) << When;
	EXPECT_EQ(Actual.Height, Expected.Height) << When;
}

TEST_F(FWindowDisplayTest, FullScreenAndBackRestoresTheWindowedRectangle)
{
	const FIntRect Windowed{Monitor.X + 100, Monitor.Y + 100, 320, 240};
	PlaceWindow(Windowed);
	FWindowDisplay Display(Handle);
	EXPECT_EQ(Display.GetMode(), EWindowMode::Windowed);

	const FStatus ToFullscreen = Display.SetMode(EWindowMode::Fullscreen);
	ASSERT_TRUE(ToFullscreen) << ToFullscreen.Error;
	EXPECT_EQ(Display.GetMode(), EWindowMode::Fullscreen);
	EXPECT_EQ(glfwGetWindowMonitor(Handle), glfwGetPrimaryMonitor());
	ExpectRect(GetRect(), Monitor, "full screen covers the monitor at its current mode");

	const FStatus ToWindowed = Display.SetMode(EWindowMode::Windowed);
	ASSERT_TRUE(ToWindowed) << ToWindowed.Error;
	EXPECT_EQ(Display.GetMode(), EWindowMode::Windowed);
	EXPECT_EQ(glfwGetWindowMonitor(Handle), nullptr);
	ExpectRect(GetRect(), Windowed, "back in a window");
}

TEST_F(FWindowDisplayTest, WindowLargerThanTheMonitorComesBackAtTheMonitorsSizeAndOrigin)
{
	PlaceWindow(FIntRect{Monitor.X + 10, Monitor.Y + 20, Monitor.Width + 400, Monitor.Height + 300});
	FWindowDisplay Display(Handle);
	ASSERT_TRUE(Display.Toggle());
	ASSERT_TRUE(Display.Toggle());
	EXPECT_EQ(Display.GetMode(), EWindowMode::Windowed);
	ExpectRect(GetRect(), Monitor, "clamped onto the monitor");
}

TEST_F(FWindowDisplayTest, WindowMovedOffEveryMonitorComesBackOnTheNearestInside)
{
	// The window's rectangle is taken at the switch to full screen; a window far off to the
	// right and below comes back at the monitor's far corner.
	PlaceWindow(FIntRect{Monitor.X + Monitor.Width + 500, Monitor.Y + Monitor.Height + 500, 200, 100});
	FWindowDisplay Display(Handle);
	ASSERT_TRUE(Display.SetMode(EWindowMode::Fullscreen));
	EXPECT_EQ(glfwGetWindowMonitor(Handle), glfwGetPrimaryMonitor());
	ASSERT_TRUE(Display.SetMode(EWindowMode::Windowed));
	// With a 1280x1024 monitor at 0,0 the 200x100 window is placed at 1780,1524 and must return at
	// 1080,924 with its size kept.
	ExpectRect(GetRect(), FIntRect{Monitor.X + Monitor.Width - 200, Monitor.Y + Monitor.Height - 100, 200, 100},
	           "moved inside the monitor");
}

TEST_F(FWindowDisplayTest, MovesMadeWhileWindowedArePickedUpAtTheNextSwitch)
{
	PlaceWindow(FIntRect{Monitor.X + 50, Monitor.Y + 60, 300, 200});
	// Built before the move on purpose: a rectangle saved by the constructor would be 300x200 and
	// fail the final comparison.
	FWindowDisplay Display(Handle);
	const FIntRect Moved{Monitor.X + 120, Monitor.Y + 130, 250, 150};
	PlaceWindow(Moved);
	ASSERT_TRUE(Display.Toggle());
	ASSERT_TRUE(Display.Toggle());
	ExpectRect(GetRect(), Moved, "the rectangle at the switch, not at construction");
}

TEST_F(FWindowDisplayTest, SwitchingToTheCurrentModeChangesNothing)
{
	const FIntRect Windowed{Monitor.X + 30, Monitor.Y + 40, 300, 200};
	PlaceWindow(Windowed);
	FWindowDisplay Display(Handle);
	ASSERT_TRUE(Display.SetMode(EWindowMode::Windowed));
	EXPECT_EQ(glfwGetWindowMonitor(Handle), nullptr);
	ExpectRect(GetRect(), Windowed, "no switch");

	ASSERT_TRUE(Display.SetMode(EWindowMode::Fullscreen));
	// The window covers the monitor by now, so saving its rectangle again would lose the 300x200
	// one.
	ASSERT_TRUE(Display.SetMode(EWindowMode::Fullscreen));
	EXPECT_EQ(Display.GetMode(), EWindowMode::Fullscreen);
	ASSERT_TRUE(Display.SetMode(EWindowMode::Windowed));
	ExpectRect(GetRect(), Windowed, "a repeated full-screen request must not overwrite the saved rectangle");
}

TEST_F(FWindowDisplayTest, SwitcherMadeForAFullScreenWindowStartsInFullScreen)
{
	// Goes through GLFW directly, so the switcher can learn the mode only from the window itself.
	glfwSetWindowMonitor(Handle, glfwGetPrimaryMonitor(), 0, 0, Monitor.Width, Monitor.Height, GLFW_DONT_CARE);
	FWindowDisplay Display(Handle);
	EXPECT_EQ(Display.GetMode(), EWindowMode::Fullscreen);
	ASSERT_TRUE(Display.Toggle());
	EXPECT_EQ(glfwGetWindowMonitor(Handle), nullptr);
}

TEST(WindowDisplay, WithoutAWindowEverySwitchFailsAndNothingChanges)
{
	FWindowDisplay Display(nullptr);
	EXPECT_EQ(Display.GetMode(), EWindowMode::Windowed);
	// Windowed is already the reported mode, yet asking for it must fail too: the missing window
	// counts before the nothing-to-do case.
	for (const EWindowMode Target : {EWindowMode::Windowed, EWindowMode::Fullscreen})
	{
		const FStatus SwitchStatus = Display.SetMode(Target);
		EXPECT_FALSE(SwitchStatus);
		EXPECT_EQ(SwitchStatus.Error, "There is no window");
	}
	EXPECT_EQ(Display.Toggle().Error, "There is no window");
	EXPECT_EQ(Display.GetMode(), EWindowMode::Windowed);
}
} // namespace
