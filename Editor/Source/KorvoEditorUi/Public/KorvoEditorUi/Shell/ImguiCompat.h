#pragma once

// The few widgets and queries the editor uses that this Dear ImGui (1.86) does not have yet.
// Keys are GLFW key codes: 1.86 indexes io.KeysDown by the platform's own codes. Every call
// needs a current ImGui context and runs on its thread, inside a frame.

#include <imgui.h>

namespace ImguiCompat
{
// A label followed by a horizontal line filling the rest of the row.
void SeparatorText(const char* Label);

// Shows Text as a tooltip while the last item is hovered (also when it is disabled).
void SetItemTooltip(const char* Text);

// True in the frame the key went down; bRepeat adds the keyboard's repeats while held.
bool IsKeyPressed(int GlfwKey, bool bRepeat = false);
bool IsKeyDown(int GlfwKey);
// The key of a letter shortcut ('A' to 'Z') under the keyboard's active layout, as the frame's
// input queue knows it; the letter's US place when the frame came through no queue.
int GetLetterKey(char Letter);
// IsKeyPressed for the key of a letter shortcut.
bool IsLetterPressed(char Letter, bool bRepeat = false);
// IsLetterPressed with neither Ctrl, Alt nor Super held, for a shortcut that is the letter alone
// (W, E and R for the gizmo, F to focus). A key that AltGr makes a dead key (Colemak's R) types
// no character, so it comes as that key pressed with Alt held.
bool IsPlainLetterPressed(char Letter);
// The key of a sign shortcut (one of ShortcutSigns) under the active layout, as GetLetterKey;
// GLFW_KEY_UNKNOWN where the layout leaves it no key.
int GetSignKey(char Sign);
// IsKeyPressed for the key of a sign shortcut.
bool IsSignPressed(char Sign, bool bRepeat = false);

// True when Ctrl (or Super, the macOS Command key) is held.
bool IsShortcutModifierDown();
} // namespace ImguiCompat
