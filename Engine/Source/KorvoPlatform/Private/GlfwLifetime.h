#pragma once

// The process-wide GLFW state behind FWindow: the count of live windows that keep GLFW
// initialised, and the error report that logs each distinct GLFW error once.

#include <cstdint>

// Installs the error callback and initialises GLFW when no window holds it yet; false
// (count unchanged) when glfwInit fails.
bool AcquireGlfw();

// Terminates GLFW when the last holder lets go; releasing more than was acquired is fatal.
void ReleaseGlfw();

std::int32_t GetGlfwUserCount();

// GLFW's error callback. A null description is reported as "unknown".
void ReportGlfwError(int Code, const char* Description);
