#pragma once

// The editor window's toolbar along the top of the main viewport (save, the six tool modes,
// play, pause and stop centred, the play or unsaved state, and a button that brings the
// render settings forward) and its status bar along the bottom (the newest editor log line,
// the entity count and the sound state). Both keep no state: they read and change the session
// directly, each click acting within the frame. Main thread, inside an ImGui frame, right
// after the menu bar.

#include <string>

class FEditorSession;

// True in the frame the render-settings button was clicked (the caller brings that dock forward).
bool DrawEditorToolbar(FEditorSession& Session);
void DrawEditorStatusBar(FEditorSession& Session);

// "1 entity", "0 entities", "12 entities   Sound: on".
std::string FormatStatusBarText(const FEditorSession& Session);
