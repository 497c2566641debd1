// Saving a scene of a million entities to its file and opening it again, as the editor and the
// player do, also with a byte order mark before it, and refusing a save of it cut short at
// 400 MB; measuring its text as a save does first, and as autosave does for a scene too large
// to save: the time of one save, load, refusal or measure, and the memory each takes. PeakMiB is the
// process's resident peak during the call (the peak is reset before it), AddedMiB that peak
// less what was resident before the call (-1 where the peak cannot be reset), FileMiB the scene
// file's size.

#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoTest/CubeLevel.h"
#include "KorvoTest/ResidentMemory.h"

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

// Built once for every benchmark: the scene, its file for the load, the same text after a byte
// order mark, and its first 400 MB.
struct FScaleScene
{
	FTypeRegistry Types;
	FRegistry Registry;
	std::filesystem::path Folder;
	std::filesystem::path File;
	std::filesystem::path MarkedFile;
	std::filesystem::path CutFile;

	FScaleScene()
	{
		RegisterBuiltinComponents(Types);
		FillWithCubes(Registry, EntityCount);
		Folder = std::filesystem::temp_directory_path() / fmt::format("korvo-scene-scale-{}", ::getpid());
		std::filesystem::create_directories(Folder);
		File = Folder / "Level.kmap";
		if (!SaveSceneToFile(Registry, Types, File))
		{
			std::abort();
		}
		MarkedFile = Folder / "Marked.kmap";
		CutFile = Folder / "Cut.kmap";
		std::ifstream Saved(File, std::ios::binary);
		std::ofstream Marked(MarkedFile, std::ios::binary);
		Marked << "\xEF\xBB\xBF" << Saved.rdbuf();
		Marked.close();
		std::filesystem::copy_file(File, CutFile);
		std::filesystem::resize_file(CutFile,
		                             std::min<std::uint64_t>(400'000'000, std::filesystem::file_size(File) - 1));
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
void TimeWithPeak(benchmark::State& State, const std::filesystem::path& File, const FRun& Run, const FAfter& After)
{
	double Peak = 0.0;
	double Added = 0.0;
	bool bReset = true;
	for (auto _ : State)
	{
		State.PauseTiming();
		// What an earlier call freed goes back to the system first, so it is not counted as held.
		::malloc_trim(0);
		bReset = ResetResidentPeak() && bReset;
		const auto Before = static_cast<double>(ReadResidentBytes("VmRSS:"));
		State.ResumeTiming();
		if (!Run())
		{
			State.SkipWithError("the scene was not saved, opened or refused as it should be");
			break;
		}
		State.PauseTiming();
		const auto Reached = static_cast<double>(ReadResidentPeakBytes());
		Peak = std::max(Peak, Reached);
		Added = std::max(Added, Reached - Before);
		After();
		State.ResumeTiming();
	}
	const auto FileBytes = static_cast<double>(std::filesystem::file_size(File));
	State.counters["PeakMiB"] = Peak / MiB;
	State.counters["AddedMiB"] = bReset ? Added / MiB : -1.0;
	State.counters["FileMiB"] = FileBytes / MiB;
	State.counters["Entities"] = EntityCount;
	State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * static_cast<std::int64_t>(FileBytes));
}

void TimeLoad(benchmark::State& State, const std::filesystem::path& File)
{
	FScaleScene& Scene = GetScene();
	auto Target = std::make_unique<FRegistry>();
	TimeWithPeak(
	    State, File,
	    [&]
	    {
		    const TResult<std::vector<FEntity>> Loaded = LoadSceneFromFile(*Target, Scene.Types, File);
		    return Loaded && Loaded.Value.size() == static_cast<std::size_t>(EntityCount);
	    },
	    [&] { Target = std::make_unique<FRegistry>(); });
}
} // namespace

static void BM_SaveMillionEntityScene(benchmark::State& State)
{
	FScaleScene& Scene = GetScene();
	TimeWithPeak(
	    State, Scene.File, [&] { return static_cast<bool>(SaveSceneToFile(Scene.Registry, Scene.Types, Scene.File)); },
	    [] {});
}

static void BM_MeasureMillionEntityScene(benchmark::State& State)
{
	FScaleScene& Scene = GetScene();
	TimeWithPeak(
	    State, Scene.File, [&] { return static_cast<bool>(MeasureSceneText(Scene.Registry, Scene.Types)); }, [] {});
}

static void BM_LoadMillionEntityScene(benchmark::State& State)
{
	TimeLoad(State, GetScene().File);
}

static void BM_LoadMillionEntitySceneAfterAByteOrderMark(benchmark::State& State)
{
	TimeLoad(State, GetScene().MarkedFile);
}

static void BM_RefuseMillionEntitySceneCutShortAt400MB(benchmark::State& State)
{
	FScaleScene& Scene = GetScene();
	FRegistry Target;
	TimeWithPeak(
	    State, Scene.CutFile,
	    [&]
	    {
		    const TResult<std::vector<FEntity>> Loaded = LoadSceneFromFile(Target, Scene.Types, Scene.CutFile);
		    return !Loaded && Loaded.Error.find("Scene is not valid JSON") != std::string::npos &&
		           Target.GetAliveCount() == 0;
	    },
	    [] {});
}

BENCHMARK(BM_SaveMillionEntityScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MeasureMillionEntityScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadMillionEntityScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadMillionEntitySceneAfterAByteOrderMark)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefuseMillionEntitySceneCutShortAt400MB)->Unit(benchmark::kMillisecond)->UseRealTime();
