// Starting the editor on a project as it does at launch: its default scene of ten entities
// opened in a session and the window given the project (the recovery check and the search for
// files to upgrade), alone, beside an unopened scene of a million entities, and beside one of
// exactly the 1 GiB a scene file may have. Each reports the time of one start, PeakMiB, the
// resident peak during it, and AddedMiB, that peak less what was resident before.

#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/MainWindow/EditorUi.h"
#include "KorvoEditorUi/Project/ProjectCreation.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoTest/CubeLevel.h"
#include "KorvoTest/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <imgui.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
constexpr double MiB = 1024.0 * 1024.0;

enum class EBeside : int
{
	Nothing = 0,
	MillionEntityScene = 1,
	SceneOfTheWholeBound = 2,
};

// Three projects made once: each has its default scene of ten cubes, two also an unopened level.
struct FStartProjects
{
	std::filesystem::path Root;
	std::filesystem::path Folders[3];

	FStartProjects()
	{
		Root = std::filesystem::temp_directory_path() / fmt::format("korvo-project-start-{}", ::getpid());
		std::filesystem::create_directories(Root);
		FTypeRegistry Types;
		RegisterBuiltinComponents(Types);
		FRegistry Level;
		FillWithCubes(Level, 1'000'000);
		const char* Names[3] = {"Alone", "BesideAMillion", "BesideAGiB"};
		for (int Index = 0; Index < 3; ++Index)
		{
			FNewProjectOptions Options;
			Options.ParentDirectory = Root;
			Options.Name = Names[Index];
			const TResult<FProject> Created = CreateProject(Options);
			if (!Created)
			{
				std::abort();
			}
			Folders[Index] = Created.Value.Directory;
			const std::filesystem::path Content = Created.Value.GetContentDirectory();
			FRegistry Default;
			FillWithCubes(Default, 10);
			if (!SaveSceneToFile(Default, Types, Content / BlankSceneFile))
			{
				std::abort();
			}
			if (Index == 0)
			{
				continue;
			}
			const std::filesystem::path Unopened = Content / "Scenes/Level.kmap";
			if (!SaveSceneToFile(Level, Types, Unopened))
			{
				std::abort();
			}
			// Blanks after the text keep it a valid scene of the full bound.
			if (Index == 2)
			{
				std::ofstream(Unopened, std::ios::binary | std::ios::app)
				    << std::string(MaxSceneFileBytes - std::filesystem::file_size(Unopened), ' ');
			}
		}
	}
	~FStartProjects()
	{
		std::error_code Ignored;
		std::filesystem::remove_all(Root, Ignored);
	}
	FStartProjects(const FStartProjects&) = delete;
	FStartProjects& operator=(const FStartProjects&) = delete;
};

const FStartProjects& GetProjects()
{
	static const FStartProjects Projects;
	return Projects;
}
} // namespace

static void BM_StartProject(benchmark::State& State)
{
	const std::filesystem::path& Folder = GetProjects().Folders[State.range(0)];
	const std::filesystem::path Content = Folder / "Content";
	ImGuiContext* Context = ImGui::CreateContext();
	double Peak = 0.0;
	double Added = 0.0;
	for (auto _ : State)
	{
		State.PauseTiming();
		::malloc_trim(0);
		ResetResidentPeak();
		const auto Before = static_cast<double>(ReadResidentBytes("VmRSS:"));
		State.ResumeTiming();
		{
			FEditorSession Session;
			FEditorCamera Camera;
			FRenderSettings Settings;
			Session.SetContentDirectory(Content);
			if (!Session.LoadScene(Content / BlankSceneFile))
			{
				State.SkipWithError("the default scene did not open");
				break;
			}
			FEditorUi Window(Session, Camera, nullptr, Settings, Content);
			Window.SetProjectContext("Start", Folder.string(), {});
			const auto Reached = static_cast<double>(ReadResidentPeakBytes());
			Peak = std::max(Peak, Reached);
			Added = std::max(Added, Reached - Before);
		}
	}
	ImGui::DestroyContext(Context);
	State.counters["PeakMiB"] = Peak / MiB;
	State.counters["AddedMiB"] = Added / MiB;
}

BENCHMARK(BM_StartProject)
    ->ArgName("beside")
    ->Arg(static_cast<int>(EBeside::Nothing))
    ->Arg(static_cast<int>(EBeside::MillionEntityScene))
    ->Arg(static_cast<int>(EBeside::SceneOfTheWholeBound))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
