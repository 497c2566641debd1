#pragma once

// The picture the editor shows in its window while it starts: the engine's name, the product,
// the version, the project being opened, a moving progress block and the step about to run.
// Drawn with the editor's own ImGui context and renderer before each slow start-up step; it
// keeps no state and never enters a settings file. Main thread.

#include <string>

class FVulkanRenderer;
class FImguiRenderer;

struct FSplashInfo
{
	std::string Version;
	// Empty without a project: the line is left out, the rest keeps its place.
	std::string ProjectName;
	std::string Status;
};

// Into the current ImGui frame, at TimeSeconds for the moving block.
void DrawSplash(const FSplashInfo& Info, double TimeSeconds);

// The left edge of the moving block inside a track starting at TrackLeft of width TrackWidth.
float GetSplashBlockLeft(float TrackLeft, float TrackWidth, double TimeSeconds);

// One whole frame showing the splash; a frame that cannot be drawn is dropped.
void PresentSplashFrame(FVulkanRenderer& Vulkan, FImguiRenderer& Imgui, const FSplashInfo& Info);
