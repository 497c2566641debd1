#pragma once

// The per-frame input snapshot that scripts read: 27 held keys and buttons with their press
// edges, the frame's summed mouse motion, six gamepad axes with dead zones applied, and the
// scripts' cursor-lock request. The host fills it, runs the scripts, then calls EndFrame.
// Key and axis names match without regard to ASCII letter case. Game-loop thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct FGamepadReading;

enum class EInputKey : std::uint8_t
{
	Up,
	Down,
	Left,
	Right,
	W,
	A,
	S,
	D,
	Q,
	E,
	R,
	F,
	Space,
	LeftShift,
	LeftControl,
	Enter,
	Escape,
	MouseLeft,
	MouseRight,
	MouseMiddle,
	GamepadA,
	GamepadB,
	GamepadX,
	GamepadY,
	GamepadLeftBumper,
	GamepadRightBumper,
	GamepadStart,
};

enum class EInputAxis : std::uint8_t
{
	LeftStickX,
	LeftStickY,
	RightStickX,
	RightStickY,
	LeftTrigger,
	RightTrigger,
};

inline constexpr std::size_t InputKeyCount = 27;
inline constexpr std::size_t InputAxisCount = 6;

inline constexpr std::array<const char*, InputKeyCount> KeyNames = {
    "Up",
    "Down",
    "Left",
    "Right",
    "W",
    "A",
    "S",
    "D",
    "Q",
    "E",
    "R",
    "F",
    "Space",
    "LeftShift",
    "LeftControl",
    "Enter",
    "Escape",
    "MouseLeft",
    "MouseRight",
    "MouseMiddle",
    "GamepadA",
    "GamepadB",
    "GamepadX",
    "GamepadY",
    "GamepadLeftBumper",
    "GamepadRightBumper",
    "GamepadStart",
};

inline constexpr std::array<const char*, InputAxisCount> AxisNames = {
    "LeftStickX", "LeftStickY", "RightStickX", "RightStickY", "LeftTrigger", "RightTrigger",
};

struct FMouseMotion
{
	float DeltaX = 0.0f;
	float DeltaY = 0.0f;
};

class FInputState
{
public:
	// Out-of-range keys are ignored; a release never clears the press edge of the frame.
	void SetDown(EInputKey Key, bool bDown);
	// False for out-of-range keys.
	bool IsDown(EInputKey Key) const;
	bool WasPressed(EInputKey Key) const;

	// Adds nothing unless both deltas are finite.
	void AddMouseMotion(float DeltaX, float DeltaY);
	FMouseMotion GetMouseMotion() const { return MouseMotion; }

	// Sets the seven gamepad keys and rewrites all six axes; a disconnected reading releases
	// and zeroes them whatever it carries.
	void SetGamepad(const FGamepadReading& Reading);
	// 0 for out-of-range axes.
	float GetAxis(EInputAxis Axis) const;
	bool IsGamepadConnected() const { return bGamepadConnected; }

	void RequestCursorLock(bool bLocked) { bCursorLockRequested = bLocked; }
	bool IsCursorLockRequested() const { return bCursorLockRequested; }

	// Clears the press edges and the mouse motion; held keys, axes and flags persist.
	void EndFrame();
	// Back to the state of a new object (play starts or stops).
	void Clear();

private:
	std::array<bool, InputKeyCount> Down{};
	std::array<bool, InputKeyCount> Pressed{};
	std::array<float, InputAxisCount> Axes{};
	FMouseMotion MouseMotion;
	bool bGamepadConnected = false;
	bool bCursorLockRequested = false;
};

// The script name; empty for out-of-range values.
std::string_view GetInputKeyName(EInputKey Key);
// The first key whose name matches without regard to ASCII case; no trimming.
std::optional<EInputKey> ParseInputKey(std::string_view Name);
// All names in value order, joined by ", ".
std::string ListInputKeyNames();

std::string_view GetInputAxisName(EInputAxis Axis);
std::optional<EInputAxis> ParseInputAxis(std::string_view Name);
std::string ListInputAxisNames();
