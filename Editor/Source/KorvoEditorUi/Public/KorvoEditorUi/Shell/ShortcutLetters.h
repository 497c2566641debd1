#pragma once

// Letter shortcuts (Ctrl+Z, Ctrl+S, W for the move gizmo) follow the letter the keyboard's active
// layout puts on a key, not the key's place: GLFW key codes name a key's place on a US keyboard,
// so on a German one the key labelled Z is GLFW_KEY_Y. A letter goes with the key the layout
// names with it; a letter the layout puts on no key (a Cyrillic or Greek layout) stays at its US
// place, unless the layout gives that key another letter. Keys that act by their place (the fly
// camera's WASD) keep their GLFW key codes.

#include <functional>

struct FShortcutLetters
{
	// The GLFW key of each letter from A to Z; GLFW_KEY_UNKNOWN where no key gives it.
	int Keys[26] = {};
};

// Each letter at its US place.
FShortcutLetters MakeUsShortcutLetters();

// NameOfKey gives the layout's name of a GLFW key, as GLFW's key name for its scancode does:
// UTF-8, null or empty where the key has none.
FShortcutLetters MapShortcutLetters(const std::function<const char*(int GlfwKey)>& NameOfKey);

// The GLFW key of Letter ('A' to 'Z', either case); GLFW_KEY_UNKNOWN for anything else.
int FindShortcutLetterKey(const FShortcutLetters& Letters, char Letter);
