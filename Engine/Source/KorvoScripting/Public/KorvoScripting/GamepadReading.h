#pragma once

// One poll of the first connected gamepad, as the platform layer reads it; all zero when no
// gamepad is connected. Scripting only consumes it (FInputState::SetGamepad).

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
	// -1..1, x grows to the right, y grows upwards.
	float LeftStickX = 0.0f;
	float LeftStickY = 0.0f;
	float RightStickX = 0.0f;
	float RightStickY = 0.0f;
	// 0 released .. 1 fully pressed.
	float LeftTrigger = 0.0f;
	float RightTrigger = 0.0f;
};
