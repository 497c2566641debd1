#pragma once

// One way for every part of the editor to bring a floating editor window forward: to the front
// of the main window with the keyboard, as a click on it would. Main thread, with the editor's
// ImGui context current; works between frames too.

// Name is the window's ImGui name ("Script Editor", "###CollisionEditor"). False when ImGui has
// not drawn that window yet: its first frame will put it in front anyway.
bool BringToolWindowForward(const char* Name);

// True when Name is shown and no other window that overlaps it lies in front of it (popups,
// menus and the main menu bar aside): a menu entry that opens and closes the window then closes
// it, and otherwise brings it forward.
bool IsToolWindowInFront(const char* Name);
