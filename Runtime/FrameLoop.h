#pragma once

// The player's frame loop: events, display toggle, input and screens, scripts and their
// requests, scene change, simulation, audio, drawing and presenting, and the smoke test.
// Returns the program's exit code. Main thread only.

#include "KorvoCore/AnimationEvent.h"
#include "KorvoCore/Camera.h"
#include "KorvoCore/FrameClock.h"
#include "KorvoCore/GpuTimings.h"
#include "KorvoGame/GameSettings.h"
#include "KorvoGame/RuntimeWorld.h"
#include "KorvoPlatform/PlatformInput.h"
#include "KorvoRHI/RenderSettings.h"
#include "PresentFailures.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class FModelRenderer;
class FUiRenderer;
class FVulkanRenderer;
class FWindow;
class FWindowDisplay;

inline constexpr std::uint64_t SmokeTestFrames = 120;
inline constexpr std::uint64_t SmokeTestMaxTicks = 2000;

// What the loop works on: objects of main, borrowed, plus the per-run loop state.
struct FPlayerLoop
{
	FWindow* Window = nullptr;
	FWindowDisplay* Display = nullptr;
	std::filesystem::path DisplayPreferencePath;
	FGameSettings Settings;
	FVulkanRenderer* Vulkan = nullptr;
	FModelRenderer* Models = nullptr;
	FUiRenderer* UiRenderer = nullptr; // null: screens run but are not drawn
	FMouseMotionTracker* Tracker = nullptr;
	FWorldSetup Setup;
	std::unique_ptr<FRuntimeWorld>* World = nullptr;
	std::string* CurrentScene = nullptr;
	std::string Environment; // "--environment", replaces the scene's when not empty
	bool bSmokeTest = false;
	bool bTimings = false;

	FCamera Camera;
	FRenderSettings RenderSettings;
	FGpuTimingSmoother Smoother;
	std::uint64_t LastGpuTimingSerial = 0;
	double NextGpuLogTime = 0.0;
	FFrameClock Clock;
	std::uint64_t PresentedFrames = 0;
	FPresentFailures FailedPresents;
	std::vector<FModelInstance> DrawList;
	std::vector<FAnimationEvent> AnimationEvents;
};

int RunFrameLoop(FPlayerLoop& Loop);
