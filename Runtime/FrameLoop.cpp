/*
 * Runs the player one iteration after another until the window closes or something fails. Each
 * iteration polls events and input, updates the screens and runs the scripts, then either changes
 * the scene and starts over, or advances the world, draws it and presents it. The helpers share
 * FPlayerLoop, whose counters carry over between frames, and those that can end the run return
 * EIteration::Fail, which RunFrameLoop turns into exit code 1. Quitting from a script or a
 * finished smoke test goes through RequestClose, so the check at the top of the loop is the one
 * place that returns 0.
 */
#include "FrameLoop.h"

#include "KorvoCore/Lighting.h"
#include "KorvoCore/Log.h"
#include "KorvoGame/DisplayPreference.h"
#include "KorvoGame/WorldFrame.h"
#include "KorvoPlatform/Window.h"
#include "KorvoPlatform/WindowDisplay.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoRHI/SceneRender.h"
#include "KorvoRHI/UiRenderer.h"
#include "KorvoRHI/VulkanRenderer.h"
#include "KorvoScripting/InputState.h"
#include "KorvoUI/UiSystem.h"
#include "PlayerInput.h"

#include <fmt/format.h>

namespace
{
enum class EIteration : std::uint8_t
{
	Continue = 0,
	Fail = 1,
};

void HandleDisplayToggle(FPlayerLoop& Loop)
{
	if (!Loop.Settings.bAllowDisplayToggle || !WasDisplayToggleRequested(Loop.Window->GetNativeHandle()))
	{
		return;
	}
	if (const FStatus Status = Loop.Display->Toggle(); !Status)
	{
		FLog::Write(ELogVerbosity::Warning, "Runtime", "Cannot change the window mode: " + Status.Error);
		return;
	}
	// The path is empty when no game was opened, and the choice then lasts for this run only. A
	// failed save is a warning too: the new mode stays.
	if (!Loop.DisplayPreferencePath.empty())
	{
		if (const FStatus Saved = SaveDisplayPreference(Loop.DisplayPreferencePath, Loop.Display->GetMode()); !Saved)
		{
			FLog::Write(ELogVerbosity::Warning, "Runtime", "Cannot keep the display choice: " + Saved.Error);
		}
	}
}

// Every iteration counts towards the limit, also those that end early with a scene change,
// so a script that asks for a scene every frame cannot keep the smoke test running.
EIteration CheckSmokeTest(FPlayerLoop& Loop)
{
	if (!Loop.bSmokeTest)
	{
		return EIteration::Continue;
	}
	// Tested before the tick limit, so a run that presents its 120th frame on tick 2000 still
	// passes, while one with 119 frames at that tick fails.
	if (Loop.PresentedFrames >= SmokeTestFrames)
	{
		Loop.Window->RequestClose();
		return EIteration::Continue;
	}
	if (Loop.Clock.GetFrameCount() >= SmokeTestMaxTicks)
	{
		FLog::Write(ELogVerbosity::Error, "Runtime",
		            fmt::format("Smoke test failed: only {} frames were presented", Loop.PresentedFrames));
		return EIteration::Fail;
	}
	return EIteration::Continue;
}

void LogGpuTimings(FPlayerLoop& Loop)
{
	const std::uint64_t Serial = Loop.Models->GetGpuTimingsSerial();
	// An unchanged serial means no new measurement; adding it again would count one result twice
	// in the smoother.
	if (Serial == Loop.LastGpuTimingSerial)
	{
		return;
	}
	Loop.LastGpuTimingSerial = Serial;
	Loop.Smoother.Add(Loop.Models->GetGpuTimings());
	const double Now = FWindow::GetTimeSeconds();
	// NextGpuLogTime starts at 0, so the first result is logged at once and later lines come at
	// least a second apart. Results in between still reach the smoother.
	if (Now >= Loop.NextGpuLogTime)
	{
		Loop.NextGpuLogTime = Now + 1.0;
		FLog::Write(ELogVerbosity::Info, "Runtime", "GPU: " + FormatGpuTimings(Loop.Smoother.Get()));
	}
}

EIteration CountPresent(FPlayerLoop& Loop, bool bPresented)
{
	if (Loop.FailedPresents.Add(bPresented, Loop.Vulkan->HasFailed()))
	{
		FLog::Write(ELogVerbosity::Error, "Runtime",
		            fmt::format("Presenting failed {} times in a row: the GPU device or the window surface was lost",
		                        Loop.FailedPresents.InARow));
		return EIteration::Fail;
	}
	return EIteration::Continue;
}

EIteration RenderFrame(FPlayerLoop& Loop, FRuntimeWorld& World)
{
	CollectModelInstances(World.Registry, *Loop.Models, Loop.DrawList, &Loop.Camera.Position);
	const FMainLight Light = FindMainLight(World.Registry);
	FEnvironmentSettings Environment = FindEnvironment(World.Registry);
	// Replaces the asset alone; the scene's other environment settings stay in force.
	if (!Loop.Environment.empty())
	{
		Environment.Asset = Loop.Environment;
	}
	FFrameTarget Target;
	if (!Loop.Vulkan->BeginFrame(Target))
	{
		// Without a target there is nothing to draw or end. Waiting up to 16 ms for events keeps
		// the loop from spinning, and the frame counts as a failed present.
		FWindow::WaitEventsTimeout(0.016);
		return CountPresent(Loop, false);
	}
	const bool bRendered =
	    Loop.Models->Render(Target, Loop.Camera, Loop.DrawList, Light, Environment, Loop.RenderSettings);
	if (bRendered && Loop.UiRenderer)
	{
		DrawUi(*Loop.Setup.Ui, *Loop.UiRenderer, Target);
	}
	// Ends the frame even when Render failed, so a begun frame is not left open; the failure is
	// reported further down.
	const bool bPresented = Loop.Vulkan->EndFrame();
	if (bPresented)
	{
		++Loop.PresentedFrames;
	}
	if (Loop.bTimings)
	{
		LogGpuTimings(Loop);
	}
	if (!bRendered)
	{
		FLog::Write(ELogVerbosity::Error, "Runtime", "Rendering failed");
		return EIteration::Fail;
	}
	return CountPresent(Loop, bPresented);
}
} // namespace

int RunFrameLoop(FPlayerLoop& Loop)
{
	FInputState& Input = *Loop.Setup.Input;
	FUiSystem& Ui = *Loop.Setup.Ui;
	FModelRenderer& Models = *Loop.Models;
	FWorldAnimation Animation;
	Animation.SampleCurves = [&Models](FRegistry& Registry)
	{
		CollectAnimationCurves(Registry, Models);
	};
	Animation.CollectEvents = [&Models](FRegistry& Registry, std::vector<FAnimationEvent>& Events)
	{
		CollectAnimationEvents(Registry, Models, Events);
	};
	for (;;)
	{
		if (Loop.Window->ShouldClose())
		{
			FLog::Write(ELogVerbosity::Info, "Runtime",
			            fmt::format("Exited after presenting {} frames", Loop.PresentedFrames));
			return 0;
		}
		FWindow::PollEvents();
		const float DeltaSeconds = static_cast<float>(Loop.Clock.Tick(FWindow::GetTimeSeconds()));
		HandleDisplayToggle(Loop);
		PollInput(Loop.Window->GetNativeHandle(), Input);
		PollPointerAndGamepad(*Loop.Window, *Loop.Tracker, Input);
		UpdateUi(*Loop.Window, Ui);

		// Fetched anew in each iteration, because ChangeScene receives the owning pointer and may
		// put another world in it.
		FRuntimeWorld* World = Loop.World->get();
		UpdateWorldScripts(*World, &Input, DeltaSeconds);
		// A script's wish to lock the cursor gives way while a screen wants the pointer.
		SetCursorLocked(*Loop.Window, Input.IsCursorLockRequested() && !Ui.WantsPointer());
		if (World->Scripts.IsQuitRequested())
		{
			// Only asks for the close: the rest of this iteration still runs, and the loop ends at
			// its next start.
			Loop.Window->RequestClose();
		}

		if (World->Scripts.HasSceneLoadRequest())
		{
			if (ChangeScene(Loop.Setup, *Loop.World, *Loop.CurrentScene) == ESceneChangeResult::Lost ||
			    CheckSmokeTest(Loop) == EIteration::Fail)
			{
				return 1;
			}
			// World may point to a replaced world by now, so nothing below may use it.
			continue;
		}

		AdvanceWorld(*World, DeltaSeconds, Animation, Loop.AnimationEvents, Loop.Camera, Loop.Setup.Audio);
		if (RenderFrame(Loop, *World) == EIteration::Fail || CheckSmokeTest(Loop) == EIteration::Fail)
		{
			return 1;
		}
	}
}
