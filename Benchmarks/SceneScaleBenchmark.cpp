// Saving a scene of a million entities to its file and opening it again, as the editor and the
// player do: the time of one save or one load, and the memory each takes. PeakMiB is the
// process's resident peak during the call (the peak is reset before it), AddedMiB that peak
// less what was resident before the call (-1 where the peak cannot be reset), FileMiB the scene
// file's size.

#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/SceneFile.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
constexpr int EntityCount = 1'000'000;
constexpr double MiB = 1024.0 * 1024.0;

// Named cubes on a grid, each turned and tinted its own way: what a large level holds.
void FillScene(FRegistry& Registry)
{
	for (int Index = 0; Index < EntityCount; ++Index)
	{
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FNameComponent>(Entity, fmt::format("Cube {}", Index));
		FTransformComponent& Transform = Registry.Add<FTransformComponent>(Entity);
		Transform.Position =
		    glm::vec3(static_cast<float>(Index % 1000) * 1.5f, 0.5f, static_cast<float>(Index / 1000) * -1.5f);
		Transform.Rotation = glm::normalize(glm::quat(0.9f, 0.1f, static_cast<float>(Index % 13) * 0.03f, 0.2f));
		Registry.Add<FModelComponent>(Entity).Tint = glm::vec3(0.5f, static_cast<float>(Index % 7) / 7.0f, 0.25f);
	}
}

// A "Vm...:" line of /proc/self/status in bytes; 0 when it cannot be read.
double ReadStatusBytes(const char* Key)
{
	std::ifstream Status("/proc/self/status");
	for (std::string Line; std::getline(Status, Line);)
	{
		if (Line.rfind(Key, 0) == 0)
		{
			return std::strtod(Line.c_str() + std::string(Key).size(), nullptr) * 1024.0;
		}
	}
	return 0.0;
}

// Resets the resident peak to what is resident now; false where the system does not allow it.
bool ResetPeak()
{
	std::ofstream ClearRefs("/proc/self/clear_refs");
	ClearRefs << "5";
	ClearRefs.flush();
	return static_cast<bool>(ClearRefs);
}

double ReadPeakBytes()
{
	const double Peak = ReadStatusBytes("VmHWM:");
	if (Peak > 0.0)
	{
		return Peak;
	}
	rusage Usage = {};
	::getrusage(RUSAGE_SELF, &Usage);
	return static_cast<double>(Usage.ru_maxrss) * 1024.0;
}

// Built once for both benchmarks: the scene, and its file for the load.
struct FScaleScene
{
	FTypeRegistry Types;
	FRegistry Registry;
	std::filesystem::path Folder;
	std::filesystem::path File;

	FScaleScene()
	{
		RegisterBuiltinComponents(Types);
		FillScene(Registry);
		Folder = std::filesystem::temp_directory_path() / fmt::format("korvo-scene-scale-{}", ::getpid());
		std::filesystem::create_directories(Folder);
		File = Folder / "Level.kmap";
		if (!SaveSceneToFile(Registry, Types, File))
		{
			std::abort();
		}
	}
	~FScaleScene()
	{
		std::error_code Ignored;
		std::filesystem::remove_all(Folder, Ignored);
	}
	FScaleScene(const FScaleScene&) = delete;
	FScaleScene& operator=(const FScaleScene&) = delete;
};

FScaleScene& GetScene()
{
	static FScaleScene Scene;
	return Scene;
}

// Times Run once an iteration and reports the largest peak any call reached.
template <typename FRun, typename FAfter>
void TimeWithPeak(benchmark::State& State, const FRun& Run, const FAfter& After)
{
	double Peak = 0.0;
	double Added = 0.0;
	bool bReset = true;
	for (auto _ : State)
	{
		State.PauseTiming();
		// What an earlier call freed goes back to the system first, so it is not counted as held.
		::malloc_trim(0);
		bReset = ResetPeak() && bReset;
		const double Before = ReadStatusBytes("VmRSS:");
		State.ResumeTiming();
		if (!Run())
		{
			State.SkipWithError("the scene could not be saved or opened");
			break;
		}
		State.PauseTiming();
		const double Reached = ReadPeakBytes();
		Peak = std::max(Peak, Reached);
		Added = std::max(Added, Reached - Before);
		After();
		State.ResumeTiming();
	}
	const double FileBytes = static_cast<double>(std::filesystem::file_size(GetScene().File));
	State.counters["PeakMiB"] = Peak / MiB;
	State.counters["AddedMiB"] = bReset ? Added / MiB : -1.0;
	State.counters["FileMiB"] = FileBytes / MiB;
	State.counters["Entities"] = EntityCount;
	State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * static_cast<std::int64_t>(FileBytes));
}
} // namespace

static void BM_SaveMillionEntityScene(benchmark::State& State)
{
	FScaleScene& Scene = GetScene();
	TimeWithPeak(
	    State, [&] { return static_cast<bool>(SaveSceneToFile(Scene.Registry, Scene.Types, Scene.File)); }, [] {});
}

static void BM_LoadMillionEntityScene(benchmark::State& State)
{
	FScaleScene& Scene = GetScene();
	auto Target = std::make_unique<FRegistry>();
	TimeWithPeak(
	    State,
	    [&]
	    {
		    const TResult<std::vector<FEntity>> Loaded = LoadSceneFromFile(*Target, Scene.Types, Scene.File);
		    return Loaded && Loaded.Value.size() == static_cast<std::size_t>(EntityCount);
	    },
	    [&] { Target = std::make_unique<FRegistry>(); });
}

BENCHMARK(BM_SaveMillionEntityScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadMillionEntityScene)->Unit(benchmark::kMillisecond)->UseRealTime();
