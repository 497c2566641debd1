#pragma once

// Bakes the open scene's light-probe volumes and reflection probes in the background. Start
// (main thread) snapshots the scene into one bake scene and a list of jobs; one worker thread
// runs the jobs in order, volumes first, so every reflection probe sees the first volume that
// baked; Poll (main thread, once a frame) collects a finished bake: it writes the files below
// the Content folder and points each entity's Bake field at its file, as one undo step.
// Cancel stops the running job and skips the rest. Destroying the controller cancels and
// waits; nothing is written then. Reports go to the session's editor log.

#include "KorvoEditorUi/Bake/NimbraBaker.h"
#include "KorvoEditorUi/Bake/NimbraScene.h"
#include "KorvoEditorUi/Bake/ReflectionBaker.h"

#include "KorvoAssets/Cubemap.h"
#include "KorvoCore/NimbraGrid.h"
#include "KorvoCore/NimbraSettings.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FEditorSession;

class FNimbraBakeController
{
public:
	struct FJob
	{
		FEntity Entity;
		bool bReflection = false;
		FNimbraBakeInput ProbeInput;
		FReflectionBakeInput ReflectionInput;
		std::string BakeFile; // Content-relative, forward slashes, unique within the bake
		std::string Name;
	};

	struct FResultSlot
	{
		bool bDone = false;
		TResult<FNimbraProbeGrid> Probe = TResult<FNimbraProbeGrid>::Failure("not baked");
		TResult<FCubemap> Reflection = TResult<FCubemap>::Failure("not baked");
	};

	std::shared_ptr<FNimbraScene> Scene;
	std::vector<FJob> Jobs;
	std::vector<FResultSlot> Results;
	FNimbraBakeProgress Progress;
	std::atomic<std::uint32_t> CompletedJobs = 0;
	std::atomic<bool> bFinished = false;
	bool bRunning = false;
	std::thread Worker;
	std::mutex ResultsMutex;

	FNimbraBakeController() = default;
	~FNimbraBakeController();
	FNimbraBakeController(const FNimbraBakeController&) = delete;
	FNimbraBakeController& operator=(const FNimbraBakeController&) = delete;

	// Adds a fitted volume and probe where the scene has none, then starts the worker. Refused
	// while a bake runs or waits for Poll, and when nothing enabled is left to bake.
	FStatus Start(FEditorSession& Session, const std::filesystem::path& ContentDir, ENimbraQuality Quality,
	              const std::string& SceneName);
	// The worker thread's body.
	void Run();
	// True once, when it collected a finished bake; call CheckNimbraBakes again then.
	bool Poll(FEditorSession& Session, const std::filesystem::path& ContentDir);
	// 0..1 over all jobs; 0 when idle.
	float GetProgress() const;
	// "Baking '<name>' (<n> of <count>)"; empty when idle.
	std::string GetStatus() const;
	void Cancel() { Progress.Cancel.store(true); }
	void Join();
	bool IsRunning() const { return bRunning; }
};
