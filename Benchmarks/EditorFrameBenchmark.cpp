// The CPU cost of building one frame of the editor window's interface (menu bar, toolbar,
// status bar, every dock and the prompts) with a large scene open: the ImGui frame from
// NewFrame to Render, with no waiting for a GPU. At 10,000 and at 50,000 entities: with
// nothing selected, with a primary selection shown in the Details dock and with every entity
// selected, and with each tool window open (the animation editor with and without a target and
// the viewport's animation strip over a headless GPU's renderer, the tool-mode panel in the
// foliage and terrain modes, the screen editor and the script editor). And one edit
// (rename, delete, add a component) through the session with its undo record, plus the
// outliner's next frame that shows it, at both sizes.

#include "BenchmarkGpu.h"
#include "KorvoEditorUi/MainWindow/EditorUi.h"
#include "KorvoEditorUi/MainWindow/OutlinerPanel.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"

#include "KorvoCore/Components.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoTest/TestDataFolder.h"
#include "KorvoUI/UiDocument.h"
#include "KorvoUI/UiFile.h"

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <glm/vec3.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
constexpr int TenThousand = 10'000;
constexpr int FiftyThousand = 50'000;

// A Content folder for the whole run: a skinned model (when the test data is on this machine),
// one script and one screen. Removed when the program ends.
struct FBenchmarkContent
{
	std::filesystem::path Root;
	std::filesystem::path Content;
	bool bHasSkinnedModel = false;

	FBenchmarkContent()
	{
		Root = std::filesystem::temp_directory_path() / "korvo-editor-frame-benchmark";
		std::filesystem::remove_all(Root);
		Content = Root / "Content";
		std::filesystem::create_directories(Content / "Models");
		std::filesystem::create_directories(Content / "Scripts");
		std::filesystem::create_directories(Content / "Screens");
		std::ofstream(Content / "Scripts/Player.lua") << "function OnUpdate(Self, DeltaSeconds)\nend\n";
		std::ofstream(Content / "Screens/Hud.kui") << SerializeUiDocument(MakeUiDocument("Hud"));
		std::error_code Error;
		std::filesystem::copy_file(GetTestDataFolder() / "gltf/RiggedSimple/RiggedSimple.gltf",
		                           Content / "Models/RiggedSimple.gltf", Error);
		bHasSkinnedModel = !Error;
	}

	~FBenchmarkContent()
	{
		std::error_code Error;
		std::filesystem::remove_all(Root, Error);
	}
};

const FBenchmarkContent& GetContent()
{
	static const FBenchmarkContent Content;
	return Content;
}

// An ImGui context over a 1600x900 display with its font atlas built.
ImGuiContext* CreateHeadlessContext()
{
	ImGuiContext* Context = ImGui::CreateContext();
	ImGuiIO& Io = ImGui::GetIO();
	Io.IniFilename = nullptr;
	Io.DisplaySize = ImVec2(1600.0f, 900.0f);
	Io.DeltaTime = 1.0f / 60.0f;
	// As the editor's renderer does: outlining thousands of selected entities passes 65,536
	// vertices in the viewport's draw list.
	Io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
	// Keyboard navigation wants every named key mapped; no key is ever pressed here.
	for (int Key = 0; Key < ImGuiKey_COUNT; ++Key)
	{
		Io.KeyMap[Key] = 256 + Key;
	}
	unsigned char* Pixels = nullptr;
	int Width = 0;
	int Height = 0;
	Io.Fonts->GetTexDataAsRGBA32(&Pixels, &Width, &Height);
	return Context;
}

void AddCubes(FEditorSession& Session, int Count)
{
	for (int Index = 0; Index < Count; ++Index)
	{
		Session.CreateCube();
	}
	Session.Selection.Clear();
	Session.History.Clear();
}

struct FEditorFrame
{
	ImGuiContext* Context = nullptr;
	FEditorSession Session;
	FEditorCamera Camera;
	FRenderSettings Settings;
	std::unique_ptr<FEditorUi> Window;

	FEditorFrame(int Entities, FModelRenderer* Renderer = nullptr,
	             std::filesystem::path Content = std::filesystem::temp_directory_path() / "korvo-benchmark-no-content")
	{
		Context = CreateHeadlessContext();
		AddCubes(Session, Entities);
		Session.SetContentDirectory(Content);
		Window = std::make_unique<FEditorUi>(Session, Camera, Renderer, Settings, Content);
		Warm();
	}

	~FEditorFrame()
	{
		Window.reset();
		ImGui::DestroyContext(Context);
	}

	void Warm()
	{
		for (int Frame = 0; Frame < 3; ++Frame)
		{
			this->Frame();
		}
	}

	void Frame()
	{
		ImGui::NewFrame();
		Window->Draw(nullptr, false, nullptr, false, nullptr, false);
		ImGui::Render();
	}
};

void TimeFrames(benchmark::State& State, FEditorFrame& Editor)
{
	Editor.Warm();
	for (auto _ : State)
	{
		Editor.Frame();
		benchmark::DoNotOptimize(ImGui::GetDrawData());
	}
	State.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
	State.counters["windows"] = static_cast<double>(ImGui::GetDrawData()->CmdListsCount);
	State.counters["entities"] = static_cast<double>(Editor.Session.Registry.GetAliveCount());
}

void BuildFrame(benchmark::State& State, int Entities, int Selected)
{
	FEditorFrame Editor(Entities);
	const std::vector<FEntity> All = Editor.Session.Commands.ListEntities();
	for (int Index = 0; Index < Selected; ++Index)
	{
		Editor.Session.Selection.Entities.push_back(All[static_cast<std::size_t>(Index)]);
	}
	TimeFrames(State, Editor);
}

void FrameNothingSelected(benchmark::State& State)
{
	BuildFrame(State, TenThousand, 0);
}

void FrameOneSelected(benchmark::State& State)
{
	BuildFrame(State, TenThousand, 1);
}

void FrameAllSelected(benchmark::State& State)
{
	BuildFrame(State, TenThousand, TenThousand);
}

void FrameNothingSelectedFiftyThousandEntities(benchmark::State& State)
{
	BuildFrame(State, FiftyThousand, 0);
}

void FrameOneSelectedFiftyThousandEntities(benchmark::State& State)
{
	BuildFrame(State, FiftyThousand, 1);
}

void FrameAllSelectedFiftyThousandEntities(benchmark::State& State)
{
	BuildFrame(State, FiftyThousand, FiftyThousand);
}

// ---- Tool windows open over the 50,000-entity scene.

void FrameInToolMode(benchmark::State& State, int Entities, EToolMode Mode)
{
	FEditorFrame Editor(Entities, nullptr, GetContent().Content);
	Editor.Session.ToolMode = Mode;
	TimeFrames(State, Editor);
}

void FrameScreenEditor(benchmark::State& State, int Entities)
{
	FEditorFrame Editor(Entities, nullptr, GetContent().Content);
	Editor.Window->UiEditor.Open("Screens/Hud.kui", Editor.Session);
	TimeFrames(State, Editor);
	if (!Editor.Window->UiEditor.Model.bOpen)
	{
		State.SkipWithError("The screen did not open");
	}
}

void FrameScriptEditor(benchmark::State& State, int Entities)
{
	FEditorFrame Editor(Entities, nullptr, GetContent().Content);
	Editor.Window->ScriptEditor.Open("Scripts/Player.lua", Editor.Session);
	TimeFrames(State, Editor);
	if (Editor.Window->ScriptEditor.OpenScripts.empty())
	{
		State.SkipWithError("The script did not open");
	}
}

bool IsWindowShown(const char* Name)
{
	const ImGuiWindow* Window = ImGui::FindWindowByName(Name);
	return Window != nullptr && Window->Active;
}

enum class EAnimationCase
{
	EditorWithoutTarget,
	EditorWithTarget,
	Strip,
};

// Calls Body with a model renderer of the benchmark's Content on a headless GPU. The GPU is
// never waited for inside the frames and draws nothing, since no scene frame is rendered.
template <typename FBody> void WithRenderer(benchmark::State& State, FBody&& Body)
{
	TResult<std::unique_ptr<FHeadlessGpu>> Gpu = CreateBenchmarkGpu();
	if (!Gpu)
	{
		State.SkipWithError(Gpu.Error.c_str());
		return;
	}
	FGpuDevice& Device = Gpu.Value->GetDevice();
	{
		std::unique_ptr<FModelRenderer> Renderer = FModelRenderer::Create(&Device, GetContent().Content);
		if (Renderer == nullptr)
		{
			State.SkipWithError("The model renderer could not be created");
			return;
		}
		Body(*Renderer);
		Device.WaitForIdle();
	}
}

// The animation tools need the model renderer.
void FrameAnimation(benchmark::State& State, int Entities, EAnimationCase Case)
{
	if (Case != EAnimationCase::EditorWithoutTarget && !GetContent().bHasSkinnedModel)
	{
		State.SkipWithError("The skinned test model is not on this machine");
		return;
	}
	WithRenderer(State,
	             [&](FModelRenderer& Renderer)
	             {
		             FEditorFrame Editor(Entities, &Renderer, GetContent().Content);
		             FEditorSession& Session = Editor.Session;
		             if (Case != EAnimationCase::EditorWithoutTarget)
		             {
			             const TResult<FEntity> Rigged =
			                 Session.CreateWithComponents("Rigged", {"Transform", "Model", "Animation"});
			             Session.Registry.Get<FModelComponent>(Rigged.Value).Asset = "Models/RiggedSimple.gltf";
			             Session.FinishCreation(Rigged.Value);
		             }
		             if (Case == EAnimationCase::Strip)
		             {
			             Session.ToolMode = EToolMode::Animation;
		             }
		             else
		             {
			             Editor.Window->AnimationEditor.SetOpen(Session, true);
		             }
		             TimeFrames(State, Editor);
		             if (Case == EAnimationCase::EditorWithTarget && !Editor.Window->AnimationEditor.bModelReady)
		             {
			             State.SkipWithError("The animation editor did not open the skinned model");
		             }
		             if (Case == EAnimationCase::Strip && !IsWindowShown("##animationtimeline"))
		             {
			             State.SkipWithError("The animation strip was not drawn");
		             }
	             });
}

// With a renderer the viewport knows the models' bounds, so it outlines every selected entity:
// with the cubes all at the origin every outline is in view; spread over a 500 by 400 metre
// grid ahead of the camera, most lie outside it.
void FrameAllSelectedOverRenderer(benchmark::State& State, int Entities, bool bSpread)
{
	WithRenderer(
	    State,
	    [&](FModelRenderer& Renderer)
	    {
		    FEditorFrame Editor(Entities, &Renderer, GetContent().Content);
		    FEditorSession& Session = Editor.Session;
		    Session.Selection.Entities = Session.Commands.ListEntities();
		    for (std::size_t Index = 0; bSpread && Index < Session.Selection.Entities.size(); ++Index)
		    {
			    const glm::vec3 Position(float(int(Index % 250) - 125) * 2.0f, 0.0f, -float(Index / 250) * 2.0f);
			    (void)Session.Commands.SetField(Session.Selection.Entities[Index], "Transform", "Position", Position);
		    }
		    TimeFrames(State, Editor);
	    });
}

// ---- One edit through the session, its undo record and the outliner's next frame.

struct FOutlinerFrame
{
	ImGuiContext* Context = nullptr;
	FEditorSession Session;
	FEditorCamera Camera;
	FOutlinerPanel Outliner;

	explicit FOutlinerFrame(int Entities)
	{
		Context = CreateHeadlessContext();
		AddCubes(Session, Entities);
		for (int Frame = 0; Frame < 3; ++Frame)
		{
			this->Frame();
		}
	}

	~FOutlinerFrame() { ImGui::DestroyContext(Context); }

	void Frame()
	{
		ImGui::NewFrame();
		ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
		ImGui::SetNextWindowSize(ImVec2(400.0f, 800.0f));
		Outliner.Draw(Session, Camera, nullptr);
		ImGui::Render();
	}
};

enum class EEditCase
{
	Rename,
	Delete,
	AddComponent,
};

void EditAndRefreshOutliner(benchmark::State& State, int Entities, EEditCase Case)
{
	FOutlinerFrame Editor(Entities);
	FEditorSession& Session = Editor.Session;
	const std::vector<FEntity> All = Session.Commands.ListEntities();
	std::size_t Next = 0;
	for (auto _ : State)
	{
		const FEntity Entity = All[(Next++ * 7919) % All.size()];
		FStatus Edited;
		switch (Case)
		{
		case EEditCase::Rename:
			Edited = Session.SetField(Entity, "Name", "Name", FFieldValue("Renamed " + std::to_string(Next)), false);
			break;
		case EEditCase::Delete:
			Edited = Session.DestroyEntity(Entity);
			break;
		case EEditCase::AddComponent:
			Edited = Session.AddComponent(Entity, "PointLight");
			break;
		}
		Editor.Frame();
		benchmark::DoNotOptimize(ImGui::GetDrawData());
		if (!Edited)
		{
			State.SkipWithError(Edited.Error.c_str());
			break;
		}
		if (Case != EEditCase::Rename)
		{
			State.PauseTiming();
			(void)Session.Undo();
			Editor.Frame();
			State.ResumeTiming();
		}
	}
	State.counters["rows"] = static_cast<double>(Editor.Outliner.Rows.size());
}

void RenameAndRefreshOutliner(benchmark::State& State)
{
	EditAndRefreshOutliner(State, TenThousand, EEditCase::Rename);
}

void DeleteAndRefreshOutliner(benchmark::State& State)
{
	EditAndRefreshOutliner(State, TenThousand, EEditCase::Delete);
}

void AddComponentAndRefreshOutliner(benchmark::State& State)
{
	EditAndRefreshOutliner(State, TenThousand, EEditCase::AddComponent);
}

void RenameAndRefreshOutlinerFiftyThousandEntities(benchmark::State& State)
{
	EditAndRefreshOutliner(State, FiftyThousand, EEditCase::Rename);
}

void DeleteAndRefreshOutlinerFiftyThousandEntities(benchmark::State& State)
{
	EditAndRefreshOutliner(State, FiftyThousand, EEditCase::Delete);
}

void AddComponentAndRefreshOutlinerFiftyThousandEntities(benchmark::State& State)
{
	EditAndRefreshOutliner(State, FiftyThousand, EEditCase::AddComponent);
}
} // namespace

BENCHMARK(FrameNothingSelected)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameOneSelected)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameAllSelected)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameNothingSelectedFiftyThousandEntities)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameOneSelectedFiftyThousandEntities)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameAllSelectedFiftyThousandEntities)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameInToolMode, FoliageTenThousandEntities, TenThousand, EToolMode::Foliage)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameInToolMode, FoliageFiftyThousandEntities, FiftyThousand, EToolMode::Foliage)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameInToolMode, TerrainTenThousandEntities, TenThousand, EToolMode::Terrain)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameInToolMode, TerrainFiftyThousandEntities, FiftyThousand, EToolMode::Terrain)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameScreenEditor, TenThousandEntities, TenThousand)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameScreenEditor, FiftyThousandEntities, FiftyThousand)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameScriptEditor, TenThousandEntities, TenThousand)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameScriptEditor, FiftyThousandEntities, FiftyThousand)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameAnimation, EditorWithoutTargetTenThousandEntities, TenThousand,
                  EAnimationCase::EditorWithoutTarget)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameAnimation, EditorWithoutTargetFiftyThousandEntities, FiftyThousand,
                  EAnimationCase::EditorWithoutTarget)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameAnimation, EditorWithTargetTenThousandEntities, TenThousand, EAnimationCase::EditorWithTarget)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameAnimation, EditorWithTargetFiftyThousandEntities, FiftyThousand,
                  EAnimationCase::EditorWithTarget)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameAnimation, StripTenThousandEntities, TenThousand, EAnimationCase::Strip)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameAnimation, StripFiftyThousandEntities, FiftyThousand, EAnimationCase::Strip)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameAllSelectedOverRenderer, InViewTenThousandEntities, TenThousand, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameAllSelectedOverRenderer, InViewFiftyThousandEntities, FiftyThousand, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameAllSelectedOverRenderer, SpreadTenThousandEntities, TenThousand, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameAllSelectedOverRenderer, SpreadFiftyThousandEntities, FiftyThousand, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RenameAndRefreshOutliner)->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteAndRefreshOutliner)->Unit(benchmark::kMillisecond);
BENCHMARK(AddComponentAndRefreshOutliner)->Unit(benchmark::kMillisecond);
BENCHMARK(RenameAndRefreshOutlinerFiftyThousandEntities)->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteAndRefreshOutlinerFiftyThousandEntities)->Unit(benchmark::kMillisecond);
BENCHMARK(AddComponentAndRefreshOutlinerFiftyThousandEntities)->Unit(benchmark::kMillisecond);
