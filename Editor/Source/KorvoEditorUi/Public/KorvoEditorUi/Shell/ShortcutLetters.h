#pragma once

// Letter shortcuts (Ctrl+Z, Ctrl+S, W for the move gizmo) follow the letter the keyboard's active
// layout puts on a key, not the key's place: GLFW key codes name a key's place on a US keyboard,
// so on a German one the key labelled Z is GLFW_KEY_Y. A letter goes with the key the layout
// names with it; a letter the layout puts on no key (a Cyrillic or Greek layout) stays at its US
// place, unless the layout gives that key another letter. Sign shortcuts (Ctrl+/, Ctrl+=) follow
// the sign the same way, so on Dvorak Ctrl+/ is where '/' is typed, and the key at the US '/'
// place is Z's; a sign the layout types only with Shift or AltGr (German '/') stays at its US
// place unless a letter is there, since the letter shortcut wins. Keys that act by their place
// (the fly camera's WASD, the number row's digits, which French keys carry shifted) keep their
// GLFW key codes.

#include <functional>

// The signs shortcuts name.
inline constexpr char ShortcutSigns[] = "/.=-'`";

struct FShortcutLetters
{
	// The GLFW key of each letter from A to Z; GLFW_KEY_UNKNOWN where no key gives it.
	int Keys[26] = {};
	// The GLFW key of each of ShortcutSigns, in its order; GLFW_KEY_UNKNOWN where no key gives it.
	int SignKeys[sizeof(ShortcutSigns) - 1] = {};
};

// Each letter and sign at its US place.
FShortcutLetters MakeUsShortcutLetters();

// NameOfKey gives the layout's name of a GLFW key, as GLFW's key name for its scancode does:
// UTF-8, null or empty where the key has none.
FShortcutLetters MapShortcutLetters(const std::function<const char*(int GlfwKey)>& NameOfKey);

// The GLFW key of Letter ('A' to 'Z', either case); GLFW_KEY_UNKNOWN for anything else.
int FindShortcutLetterKey(const FShortcutLetters& Letters, char Letter);
// The GLFW key of Sign (one of ShortcutSigns); GLFW_KEY_UNKNOWN for anything else.
int FindShortcutSignKey(const FShortcutLetters& Letters, char Sign);
