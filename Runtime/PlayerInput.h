#pragma once

// The small steps between the window and the engine: keys, mouse and gamepad into the
// scripts' input state; the screens' own input and update; drawing the screens over the
// scene; the display-toggle shortcut; loading the game's screen files. Main thread only.

#include <filesystem>

class FInputState;
class FUiRenderer;
class FUiSystem;
class FWindow;
struct FFrameTarget;
struct FMouseMotionTracker;
struct GLFWwindow;

// The keyboard keys scripts can read.
void PollInput(GLFWwindow* Window, FInputState& Input);

void PollPointerAndGamepad(const FWindow& Window, FMouseMotionTracker& Tracker, FInputState& Input);

// Pointer in framebuffer pixels (none while the cursor is locked or outside the window);
// blends jump. Does nothing while the window or its framebuffer has no area.
void UpdateUi(const FWindow& Window, FUiSystem& Ui);

// A failure is logged once per run; the renderer's frame is always ended.
void DrawUi(const FUiSystem& Ui, FUiRenderer& Renderer, const FFrameTarget& Target);

// True once per press of F11, Alt+Enter or Control+Super+F; every key of the shortcut must
// be released before the next toggle.
bool WasDisplayToggleRequested(GLFWwindow* Window);

// Every ".kui" file below Content/UI in path order; bad files are logged and skipped.
// Returns how many screens were added.
int LoadUiScreens(FUiSystem& Ui, const std::filesystem::path& ContentFolder);
