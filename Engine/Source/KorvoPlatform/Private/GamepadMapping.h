#pragma once

// GLFW gamepad state to FGamepadReading, apart from the joystick calls so it can be fed
// made-up states.

#include "KorvoPlatform/PlatformInput.h"

#include <GLFW/glfw3.h>

#include <functional>

FGamepadReading MakeGamepadReading(const GLFWgamepadstate& State);

// ReadSlot(Slot, OutState) is true when the slot holds a mapped gamepad and was read. Slots
// 0..15 are tried in order; the first that reads wins.
bool ReadFirstGamepad(const std::function<bool(int Slot, GLFWgamepadstate& OutState)>& ReadSlot,
                      FGamepadReading& Reading);
