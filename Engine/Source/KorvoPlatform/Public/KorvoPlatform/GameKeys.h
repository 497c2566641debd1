#pragma once

// The keyboard keys a game reads, as GLFW key codes, in the order of the game's input keys:
// Up, Down, Left, Right, W, A, S, D, Q, E, R, F, Space, LeftShift, LeftControl, Enter,
// Escape. Mouse buttons 0, 1 and 2 follow them in that list. The right-hand modifier keys
// and the keypad are not game keys. The player reads these from its window and the editor
// from its user-interface input, so a game plays the same in both.

#include <array>
#include <cstddef>

inline constexpr std::size_t GameKeyboardKeyCount = 17;

extern const std::array<int, GameKeyboardKeyCount> GameKeyCodes;
