/*
 * Keeps the current state of keys, mouse and gamepad, and translates keys and axes to and from
 * their names. Keys and gamepad buttons both go through SetDown, which also records presses; stick
 * and trigger values are cleaned and given a dead zone before they are stored. EndFrame drops what
 * belongs to one frame, while Clear drops everything. An enum value serves as the index into both
 * the state arrays and the name tables, so their orders must match.
 */
#include "KorvoScripting/InputState.h"

#include "KorvoPlatform/PlatformInput.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float StickDeadZone = 0.2f;
constexpr float TriggerDeadZone = 0.05f;

// ASCII only: lower-casing a plain char above 127 through the C library is undefined.
char LowerAscii(char Character)
{
	return Character >= 'A' && Character <= 'Z' ? static_cast<char>(Character - 'A' + 'a') : Character;
}

bool EqualsIgnoreCase(std::string_view Left, std::string_view Right)
{
	// The sizes are compared first because std::equal reads as many characters from Right as Left
	// has.
	return Left.size() == Right.size() && std::equal(Left.begin(), Left.end(), Right.begin(),
	                                                 [](char A, char B) { return LowerAscii(A) == LowerAscii(B); });
}

// Returns the position in the table, which the parse functions cast back to the enum.
template <std::size_t Count>
std::optional<std::size_t> FindName(const std::array<const char*, Count>& Names, std::string_view Name)
{
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		if (EqualsIgnoreCase(Names[Index], Name))
		{
			return Index;
		}
	}
	return std::nullopt;
}

template <std::size_t Count> std::string JoinNames(const std::array<const char*, Count>& Names)
{
	std::string Joined;
	for (const char* Name : Names)
	{
		if (!Joined.empty())
		{
			Joined += ", ";
		}
		Joined += Name;
	}
	return Joined;
}

// NaN would pass through std::clamp unchanged, so non-finite readings become 0 first.
float CleanAndClamp(float Value, float Low, float High)
{
	return std::isfinite(Value) ? std::clamp(Value, Low, High) : 0.0f;
}

// Radial dead zone: keeps the direction and remaps the length from 0.2..1 to 0..1, so the
// corners never read past length 1.
void ApplyStickDeadZone(float& InOutX, float& InOutY)
{
	const float Length = std::sqrt(InOutX * InOutX + InOutY * InOutY);
	if (Length < StickDeadZone)
	{
		InOutX = 0.0f;
		InOutY = 0.0f;
		return;
	}
	// Length is at least 0.2 here, so the division is safe from zero. (0.6, 0) gives (0.4 / 0.8) /
	// 0.6, which scales X to 0.5; (1, 1) has length 1.41 and is cut to about (0.71, 0.71).
	const float Scale = std::min(1.0f, (Length - StickDeadZone) / (1.0f - StickDeadZone)) / Length;
	InOutX *= Scale;
	InOutY *= Scale;
}

float ApplyTriggerDeadZone(float Value)
{
	// Rescaling avoids a jump at the threshold: 0.05 gives 0, 0.525 gives 0.5 and 1 stays 1.
	return Value < TriggerDeadZone ? 0.0f : (Value - TriggerDeadZone) / (1.0f - TriggerDeadZone);
}

std::size_t KeyIndex(EInputKey Key)
{
	return static_cast<std::size_t>(Key);
}
std::size_t AxisIndex(EInputAxis Axis)
{
	return static_cast<std::size_t>(Axis);
}
} // namespace

void FInputState::SetDown(EInputKey Key, bool bDown)
{
	const std::size_t Index = KeyIndex(Key);
	if (Index >= InputKeyCount)
	{
		return;
	}
	// Only the change from up to down counts as a press, so repeated down events add none. A
	// release does not clear it: a key tapped within one frame is up, yet still reads as pressed
	// until EndFrame.
	if (bDown && !Down[Index])
	{
		Pressed[Index] = true;
	}
	Down[Index] = bDown;
}

bool FInputState::IsDown(EInputKey Key) const
{
	return KeyIndex(Key) < InputKeyCount && Down[KeyIndex(Key)];
}

bool FInputState::WasPressed(EInputKey Key) const
{
	return KeyIndex(Key) < InputKeyCount && Pressed[KeyIndex(Key)];
}

void FInputState::AddMouseMotion(float DeltaX, float DeltaY)
{
	// One bad delta drops the whole motion, since adding a NaN would spoil the sum for the rest of
	// the frame.
	if (std::isfinite(DeltaX) && std::isfinite(DeltaY))
	{
		MouseMotion.DeltaX += DeltaX;
		MouseMotion.DeltaY += DeltaY;
	}
}

// A disconnected gamepad reads as all buttons up and all axes 0, so nothing stays held when it is
// unplugged.
void FInputState::SetGamepad(const FGamepadReading& Reading)
{
	const bool bConnected = Reading.bConnected;
	bGamepadConnected = bConnected;
	SetDown(EInputKey::GamepadA, bConnected && Reading.bA);
	SetDown(EInputKey::GamepadB, bConnected && Reading.bB);
	SetDown(EInputKey::GamepadX, bConnected && Reading.bX);
	SetDown(EInputKey::GamepadY, bConnected && Reading.bY);
	SetDown(EInputKey::GamepadLeftBumper, bConnected && Reading.bLeftBumper);
	SetDown(EInputKey::GamepadRightBumper, bConnected && Reading.bRightBumper);
	SetDown(EInputKey::GamepadStart, bConnected && Reading.bStart);

	const auto Stick = [bConnected](float X, float Y, float& OutX, float& OutY)
	{
		// Cleaning comes before the dead zone, which needs a finite length to compare.
		OutX = bConnected ? CleanAndClamp(X, -1.0f, 1.0f) : 0.0f;
		OutY = bConnected ? CleanAndClamp(Y, -1.0f, 1.0f) : 0.0f;
		ApplyStickDeadZone(OutX, OutY);
	};
	Stick(Reading.LeftStickX, Reading.LeftStickY, Axes[AxisIndex(EInputAxis::LeftStickX)],
	      Axes[AxisIndex(EInputAxis::LeftStickY)]);
	Stick(Reading.RightStickX, Reading.RightStickY, Axes[AxisIndex(EInputAxis::RightStickX)],
	      Axes[AxisIndex(EInputAxis::RightStickY)]);

	const auto Trigger = [bConnected](float Value)
	{
		return bConnected ? ApplyTriggerDeadZone(CleanAndClamp(Value, 0.0f, 1.0f)) : 0.0f;
	};
	Axes[AxisIndex(EInputAxis::LeftTrigger)] = Trigger(Reading.LeftTrigger);
	Axes[AxisIndex(EInputAxis::RightTrigger)] = Trigger(Reading.RightTrigger);
}

float FInputState::GetAxis(EInputAxis Axis) const
{
	return AxisIndex(Axis) < InputAxisCount ? Axes[AxisIndex(Axis)] : 0.0f;
}

// Call once the frame's readers are done. Held keys and axes stay, so a key kept down is still
// down in the next frame but no longer pressed.
void FInputState::EndFrame()
{
	Pressed.fill(false);
	MouseMotion = FMouseMotion();
}

// Forgets held keys too, so the next down event for one of them counts as a new press.
void FInputState::Clear()
{
	*this = FInputState();
}

std::string_view GetInputKeyName(EInputKey Key)
{
	return KeyIndex(Key) < InputKeyCount ? KeyNames[KeyIndex(Key)] : std::string_view();
}

// Ignores ASCII case; a name not in the table gives nullopt.
std::optional<EInputKey> ParseInputKey(std::string_view Name)
{
	const std::optional<std::size_t> Index = FindName(KeyNames, Name);
	return Index ? std::optional(static_cast<EInputKey>(*Index)) : std::nullopt;
}

std::string ListInputKeyNames()
{
	return JoinNames(KeyNames);
}

// A value outside the enum gives an empty name instead of reading past the table.
std::string_view GetInputAxisName(EInputAxis Axis)
{
	return AxisIndex(Axis) < InputAxisCount ? AxisNames[AxisIndex(Axis)] : std::string_view();
}

std::optional<EInputAxis> ParseInputAxis(std::string_view Name)
{
	const std::optional<std::size_t> Index = FindName(AxisNames, Name);
	return Index ? std::optional(static_cast<EInputAxis>(*Index)) : std::nullopt;
}

std::string ListInputAxisNames()
{
	return JoinNames(AxisNames);
}
