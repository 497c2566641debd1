#pragma once

// What every editor that holds a file shows when another program changed it under unsaved
// edits: a line saying so with a button to load the file as it is now, and the question Save
// asks before it replaces that change. Inside an ImGui frame, in the editor's own window.

#include <functional>
#include <string_view>

inline constexpr const char* ChangedFilePopup = "File changed on disk";

// The line; true in the frame its "Load the disk version" button is pressed.
bool DrawChangedFileBanner();
// The question about the file named Shown; bOpenRequest opens it and is cleared. Replace or
// LoadDisk runs in the frame its button is pressed; Cancel only closes it.
void DrawChangedFileQuestion(std::string_view Shown, bool& bOpenRequest, const std::function<void()>& Replace,
                             const std::function<void()>& LoadDisk);
