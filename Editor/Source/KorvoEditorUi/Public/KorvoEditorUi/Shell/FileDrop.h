#pragma once

// Files and folders dropped on the editor's main window by the desktop's file manager. GLFW
// reports them during event polling; they wait in one process-wide queue until the frame loop
// takes them, once a frame, for the content browser's import. A name holding a control
// character is refused here, with a sentence the frame loop logs; nothing else is examined.
// Main thread only (GLFW calls the callback there, inside event polling).

#include <filesystem>
#include <string>
#include <vector>

struct GLFWwindow;

// Makes OnFileDrop the window's drop callback.
void InstallFileDrop(GLFWwindow* Window);

// The drop callback: queues the Count UTF-8 paths in order, as they came.
void OnFileDrop(GLFWwindow* Window, int Count, const char** Paths);

// Everything queued since the last call, first drop first; empty when nothing was dropped.
std::vector<std::filesystem::path> TakeDroppedFiles();

// The sentences of the drops refused since the last call.
std::vector<std::string> TakeRefusedDrops();
