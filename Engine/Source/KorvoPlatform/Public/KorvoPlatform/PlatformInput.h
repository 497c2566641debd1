#pragma once

// The per-frame platform input the player reads besides keys and buttons: one gamepad
// through GLFW's standard mapping, the mouse movement since the last frame, and locking the
// cursor for mouse-look. Main thread only.

class FWindow;

// One poll of one gamepad; all zero means not connected. Sticks run -1..1 with X to the
// right and Y upwards; triggers run 0 (released) .. 1 (fully pressed). No dead zone.
struct FGamepadReading
{
	bool bConnected = false;
	bool bA = false;
	bool bB = false;
	bool bX = false;
	bool bY = false;
	bool bLeftBumper = false;
	bool bRightBumper = false;
	bool bStart = false;
	float LeftStickX = 0.0f;
	float LeftStickY = 0.0f;
	float RightStickX = 0.0f;
	float RightStickY = 0.0f;
	float LeftTrigger = 0.0f;
	float RightTrigger = 0.0f;
};

// Reads the first joystick slot that GLFW maps as a gamepad. Reading is reset first, so on
// false it reads as not connected.
bool PollGamepad(FGamepadReading& Reading);

// True when the cursor is hidden and captured (GLFW's disabled cursor mode).
bool IsCursorLocked(const FWindow& Window);

// Uses raw mouse motion while locked where the system offers it. Setting the current
// state again does nothing.
void SetCursorLocked(const FWindow& Window, bool bLocked);

// Kept by the caller for the life of the window. The first update, and the first one after
// the cursor was locked or released, report no movement: the jump GLFW makes when it
// captures or frees the cursor never reaches mouse-look.
struct FMouseMotionTracker
{
	double LastX = 0.0;
	double LastY = 0.0;
	bool bHasLast = false;
	bool bWasLocked = false;

	// Movement in screen coordinates since the previous call, Y growing downwards.
	void Update(const FWindow& Window, float& OutDeltaX, float& OutDeltaY);

	// The same from a cursor position and lock state already read.
	void UpdateFromCursor(double X, double Y, bool bLocked, float& OutDeltaX, float& OutDeltaY);
};
