#pragma once

// What every editor that holds a file shows when another program changed it under unsaved
// edits: a line saying so with a button to load the file as it is now, and the question Save
// asks before it replaces that change. Inside an ImGui frame, in the editor's own window.

#include <cstdint>
#include <string_view>

enum class EHeldFileAnswer : std::uint8_t
{
	None, // not asked, or waiting for the answer
	Replace,
	LoadDisk,
	Cancel,
};

inline constexpr const char* ChangedFilePopup = "File changed on disk";

// The line; true in the frame its "Load the disk version" button is pressed.
bool DrawChangedFileBanner();
// The question about the file named Shown; bOpenRequest opens it and is cleared.
EHeldFileAnswer DrawChangedFileQuestion(std::string_view Shown, bool& bOpenRequest);
