/*
 * Turns GLFW's gamepad, cursor-mode and cursor-position calls into plain input values for the
 * player. A gamepad poll runs through the slot scan, which converts the first state it obtains;
 * only the lambda in PollGamepad touches real joysticks. The mouse tracker is split the same way:
 * Update queries the window, and UpdateFromCursor does the arithmetic on plain numbers. Nothing is
 * remembered here between calls; the tracker's last position lives in the caller's object.
 */
#include "KorvoPlatform/PlatformInput.h"

#include "GamepadMapping.h"
#include "KorvoPlatform/Window.h"

#include <algorithm>

namespace
{
bool IsPressed(const GLFWgamepadstate& State, int Button)
{
	return State.buttons[Button] == GLFW_PRESS;
}

// GLFW reports a trigger from -1 (released) to +1 (pressed).
float ToTrigger(float Axis)
{
	// An axis of 0 gives 0.5, so a zero-filled state reads as half-pressed triggers; -3 gives -1
	// and is clamped to 0.
	return std::clamp((Axis + 1.0f) * 0.5f, 0.0f, 1.0f);
}
} // namespace

FGamepadReading MakeGamepadReading(const GLFWgamepadstate& State)
{
	FGamepadReading Reading;
	Reading.bConnected = true;
	Reading.bA = IsPressed(State, GLFW_GAMEPAD_BUTTON_A);
	Reading.bB = IsPressed(State, GLFW_GAMEPAD_BUTTON_B);
	Reading.bX = IsPressed(State, GLFW_GAMEPAD_BUTTON_X);
	Reading.bY = IsPressed(State, GLFW_GAMEPAD_BUTTON_Y);
	Reading.bLeftBumper = IsPressed(State, GLFW_GAMEPAD_BUTTON_LEFT_BUMPER);
	Reading.bRightBumper = IsPressed(State, GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER);
	Reading.bStart = IsPressed(State, GLFW_GAMEPAD_BUTTON_START);
	// GLFW's Y axes grow downwards; the reading's grow upwards.
	Reading.LeftStickX = State.axes[GLFW_GAMEPAD_AXIS_LEFT_X];
	Reading.LeftStickY = -State.axes[GLFW_GAMEPAD_AXIS_LEFT_Y];
	Reading.RightStickX = State.axes[GLFW_GAMEPAD_AXIS_RIGHT_X];
	Reading.RightStickY = -State.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y];
	Reading.LeftTrigger = ToTrigger(State.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER]);
	Reading.RightTrigger = ToTrigger(State.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER]);
	return Reading;
}

bool ReadFirstGamepad(const std::function<bool(int Slot, GLFWgamepadstate& OutState)>& ReadSlot,
                      FGamepadReading& Reading)
{
	Reading = FGamepadReading{};
	for (int Slot = GLFW_JOYSTICK_1; Slot <= GLFW_JOYSTICK_LAST; ++Slot)
	{
		GLFWgamepadstate State{};
		if (ReadSlot(Slot, State))
		{
			Reading = MakeGamepadReading(State);
			return true;
		}
	}
	return false;
}

bool PollGamepad(FGamepadReading& Reading)
{
	return ReadFirstGamepad(
	    [](int Slot, GLFWgamepadstate& OutState)
	    { return glfwJoystickIsGamepad(Slot) == GLFW_TRUE && glfwGetGamepadState(Slot, &OutState) == GLFW_TRUE; },
	    Reading);
}

bool IsCursorLocked(const FWindow& Window)
{
	GLFWwindow* Handle = Window.GetNativeHandle();
	return Handle != nullptr && glfwGetInputMode(Handle, GLFW_CURSOR) == GLFW_CURSOR_DISABLED;
}

void SetCursorLocked(const FWindow& Window, bool bLocked)
{
	GLFWwindow* Handle = Window.GetNativeHandle();
	if (Handle == nullptr || bLocked == IsCursorLocked(Window))
	{
		return;
	}
	if (bLocked)
	{
		glfwSetInputMode(Handle, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
		if (glfwRawMouseMotionSupported() == GLFW_TRUE)
		{
			glfwSetInputMode(Handle, GLFW_RAW_MOUSE_MOTION, GLFW_TRUE);
		}
		return;
	}
	// Raw motion is an input mode separate from the cursor mode, so freeing the cursor would not
	// switch it off.
	if (glfwRawMouseMotionSupported() == GLFW_TRUE)
	{
		glfwSetInputMode(Handle, GLFW_RAW_MOUSE_MOTION, GLFW_FALSE);
	}
	glfwSetInputMode(Handle, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

void FMouseMotionTracker::Update(const FWindow& Window, float& OutDeltaX, float& OutDeltaY)
{
	OutDeltaX = 0.0f;
	OutDeltaY = 0.0f;
	GLFWwindow* Handle = Window.GetNativeHandle();
	if (Handle == nullptr)
	{
		return;
	}
	const bool bLocked = IsCursorLocked(Window);
	double X = 0.0;
	double Y = 0.0;
	glfwGetCursorPos(Handle, &X, &Y);
	UpdateFromCursor(X, Y, bLocked, OutDeltaX, OutDeltaY);
}

void FMouseMotionTracker::UpdateFromCursor(double X, double Y, bool bLocked, float& OutDeltaX, float& OutDeltaY)
{
	OutDeltaX = 0.0f;
	OutDeltaY = 0.0f;
	if (bHasLast && bLocked == bWasLocked)
	{
		// The subtraction is done in double and only the difference is narrowed: near 1e9 a float
		// moves in steps of 64, which would swallow a movement of 3.
		OutDeltaX = static_cast<float>(X - LastX);
		OutDeltaY = static_cast<float>(Y - LastY);
	}
	// Stored even when no movement was reported, so the next update measures from the position
	// after the jump.
	LastX = X;
	LastY = Y;
	bHasLast = true;
	bWasLocked = bLocked;
}
