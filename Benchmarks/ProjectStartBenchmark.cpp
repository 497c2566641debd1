// Starting the editor on a project as it does at launch: its default scene of ten entities
// opened in a session and the window given the project (the recovery check and the search for
// files to upgrade), alone, beside an unopened scene of a million entities, beside one of
// exactly the 1 GiB a scene file may have, beside the million written with sorted keys (its
// version at the end), and with a recovery copy of the million waiting. Each reports the time
// of one start, PeakMiB, the resident peak during it, and AddedMiB, that peak less what was
// resident before.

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
#include <iterator>
#include <string>

namespace
{
constexpr double MiB = 1024.0 * 1024.0;

enum class EBeside : int
{
	Nothing = 0,
	MillionEntityScene = 1,
	SceneOfTheWholeBound = 2,
	SortedMillionEntityScene = 3,
	MillionEntityRecoveryCopy = 4,
};

constexpr int ProjectCount = 5;

// The scene's text with its root keys sorted, as a script's writer may leave them: the
// entities first, the version last.
std::string SortRootKeys(const std::string& Text)
{
	const std::string Entities = "\"entities\": ";
	const std::size_t From = Text.find(Entities) + Entities.size();
	const std::size_t To = Text.rfind(']') + 1;
	return "{\n\t\"entities\": " + Text.substr(From, To - From) +
	       ",\n\t\"format\": \"korvo-scene\",\n\t\"version\": 1\n}\n";
}

// The projects made once: each has its default scene of ten cubes, the others also an unopened
// level or a recovery copy of one.
struct FStartProjects
{
	std::filesystem::path Root;
	std::filesystem::path Folders[ProjectCount];

	FStartProjects()
	{
		Root = std::filesystem::temp_directory_path() / fmt::format("korvo-project-start-{}", ::getpid());
		std::filesystem::create_directories(Root);
		FTypeRegistry Types;
		RegisterBuiltinComponents(Types);
		FRegistry Level;
		FillWithCubes(Level, 1'000'000);
		const char* Names[ProjectCount] = {"Alone", "BesideAMillion", "BesideAGiB", "BesideASortedMillion",
		                                   "RecoveringAMillion"};
		for (int Index = 0; Index < ProjectCount; ++Index)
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
			const bool bRecovery = Index == static_cast<int>(EBeside::MillionEntityRecoveryCopy);
			const std::filesystem::path Unopened =
			    bRecovery ? Created.Value.Directory / ".korvo/Recovery/Autosave.kmap" : Content / "Scenes/Level.kmap";
			std::filesystem::create_directories(Unopened.parent_path());
			if (!SaveSceneToFile(Level, Types, Unopened))
			{
				std::abort();
			}
			// Blanks after the text keep it a valid scene of the full bound.
			if (Index == static_cast<int>(EBeside::SceneOfTheWholeBound))
			{
				std::ofstream(Unopened, std::ios::binary | std::ios::app)
				    << std::string(MaxSceneFileBytes - std::filesystem::file_size(Unopened), ' ');
			}
			if (Index == static_cast<int>(EBeside::SortedMillionEntityScene))
			{
				std::ifstream Saved(Unopened, std::ios::binary);
				const std::string Text((std::istreambuf_iterator<char>(Saved)), std::istreambuf_iterator<char>());
				std::ofstream(Unopened, std::ios::binary | std::ios::trunc) << SortRootKeys(Text);
			}
			if (bRecovery)
			{
				std::ofstream(Unopened.parent_path() / "Recovery.json")
				    << R"({"scene": "Content/Scenes/Main.kmap", "time": "20240102-030405"})";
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
			if (State.range(0) == static_cast<int>(EBeside::MillionEntityRecoveryCopy) && !Window.Recovery)
			{
				State.SkipWithError("the recovery copy was not offered");
				break;
			}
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
    ->Arg(static_cast<int>(EBeside::SortedMillionEntityScene))
    ->Arg(static_cast<int>(EBeside::MillionEntityRecoveryCopy))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
