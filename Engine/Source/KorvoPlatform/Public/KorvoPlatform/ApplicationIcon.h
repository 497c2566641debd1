#pragma once

// The application icon: six square PNG images compiled into the program, applied to every
// window FWindow::Create makes. Applying is per system (window icon through GLFW on Linux;
// a macOS build would set the Dock icon instead) and never fails towards the caller:
// problems are logged. Main thread only.

#include <cstdint>
#include <span>

struct GLFWwindow;

struct FApplicationIconImage
{
	std::int32_t Size = 0;             // width and height in pixels
	std::span<const std::uint8_t> Png; // the complete PNG file
};

// Sizes 16, 32, 48, 64, 128 and 256, smallest first; the data lives for the whole program.
std::span<const FApplicationIconImage> GetApplicationIconImages();

// A null window is ignored.
void ApplyApplicationIcon(GLFWwindow* Window);
