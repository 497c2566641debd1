// The CPU cost of building one frame of the editor window's interface (menu bar, toolbar,
// status bar, every dock and the prompts) with a 10,000-entity scene open: the ImGui frame
// from NewFrame to Render, with no GPU and no waiting for one. Once with nothing selected,
// once with a primary selection shown in the Details dock, once with every entity selected.

#include "KorvoEditorUi/MainWindow/EditorUi.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <filesystem>
#include <memory>

namespace
{
constexpr int SceneEntities = 10'000;

struct FEditorFrame
{
	ImGuiContext* Context = nullptr;
	FEditorSession Session;
	FEditorCamera Camera;
	FRenderSettings Settings;
	std::unique_ptr<FEditorUi> Window;

	FEditorFrame()
	{
		Context = ImGui::CreateContext();
		ImGuiIO& Io = ImGui::GetIO();
		Io.IniFilename = nullptr;
		Io.DisplaySize = ImVec2(1600.0f, 900.0f);
		Io.DeltaTime = 1.0f / 60.0f;
		// Keyboard navigation wants every named key mapped; no key is ever pressed here.
		for (int Key = 0; Key < ImGuiKey_COUNT; ++Key)
		{
			Io.KeyMap[Key] = 256 + Key;
		}
		unsigned char* Pixels = nullptr;
		int Width = 0;
		int Height = 0;
		Io.Fonts->GetTexDataAsRGBA32(&Pixels, &Width, &Height);
		for (int Index = 0; Index < SceneEntities; ++Index)
		{
			Session.CreateCube();
		}
		Session.Selection.Clear();
		Window = std::make_unique<FEditorUi>(Session, Camera, nullptr, Settings,
		                                     std::filesystem::temp_directory_path() / "korvo-benchmark-no-content");
		for (int Warm = 0; Warm < 3; ++Warm)
		{
			Frame();
		}
	}

	~FEditorFrame()
	{
		Window.reset();
		ImGui::DestroyContext(Context);
	}

	void Frame()
	{
		ImGui::NewFrame();
		Window->Draw(nullptr, false, nullptr, false, nullptr, false);
		ImGui::Render();
	}
};

void BuildFrame(benchmark::State& State, int Selected)
{
	FEditorFrame Editor;
	const std::vector<FEntity> Entities = Editor.Session.Commands.ListEntities();
	for (int Index = 0; Index < Selected; ++Index)
	{
		Editor.Session.Selection.Entities.push_back(Entities[static_cast<std::size_t>(Index)]);
	}
	Editor.Frame();
	for (auto _ : State)
	{
		Editor.Frame();
		benchmark::DoNotOptimize(ImGui::GetDrawData());
	}
	State.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
	State.counters["windows"] = static_cast<double>(ImGui::GetDrawData()->CmdListsCount);
}

void FrameNothingSelected(benchmark::State& State)
{
	BuildFrame(State, 0);
}

void FrameOneSelected(benchmark::State& State)
{
	BuildFrame(State, 1);
}

void FrameAllSelected(benchmark::State& State)
{
	BuildFrame(State, SceneEntities);
}
} // namespace

BENCHMARK(FrameNothingSelected)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameOneSelected)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameAllSelected)->Unit(benchmark::kMillisecond);
