// 200,000 sound sources in view against the same 200,000 entities with nothing to mark.
// TimeEditorFrames: one whole editor frame as the editor's loop runs it (the editor window's ImGui
// frame, the scene collected and rendered into the viewport's target, the interface recorded,
// uploaded and drawn by the editor's ImGui renderer), on the headless Vulkan device (lavapipe
// under the test command) and waited for to the end. TimeViewportFrames: the viewport panel's
// ImGui frame alone with its draw data rendered the same way. Moving: the camera shifts a
// little every frame, so what the view shows is gathered again each frame. PeakMiB is the
// process's resident peak over the timed frames, after warm-up frames (run each benchmark in a
// process of its own to compare peaks: an earlier one's freed memory may stay resident),
// vertices the frame's draw data. The marked frames should stay within 1.5x the time and 1.2x
// the memory of the plain ones: what markers cost follows the screen, not the scene.
// ProbesRoundTheEye: the wall's entities are reflection probes whose boxes all hold the eye,
// which looks away from their centres.

#include "BenchmarkGpu.h"
#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/Components.h"
#include "KorvoEditorUi/MainWindow/EditorProgram.h"
#include "KorvoEditorUi/MainWindow/EditorUi.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/ImguiRenderer.h"
#include "KorvoEditorUi/Viewport/EditorViewport.h"
#include "KorvoEditorUi/Viewport/ViewportTarget.h"
#include "KorvoRHI/OffscreenTarget.h"
#include "KorvoRHI/SceneRender.h"
#include "KorvoTest/ResidentMemory.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <malloc.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace
{
constexpr int Columns = 500;
constexpr int Rows = 400; // 200,000 entities
constexpr double MiB = 1024.0 * 1024.0;
constexpr std::uint32_t Width = 1600;
constexpr std::uint32_t Height = 900;

enum class EWall
{
	Plain,
	Sounds,
	ProbesRoundTheEye,
};

// A wall of entities 50 by 40 units, 60 units in front of the camera, all in view; each with a
// sound source or a reflection probe when marked.
void AddWall(FEditorSession& Session, EWall Wall)
{
	RegisterAudioComponents(Session.TypeRegistry);
	FRegistry& Registry = Session.Registry;
	for (int Row = 0; Row < Rows; ++Row)
	{
		for (int Column = 0; Column < Columns; ++Column)
		{
			const FEntity Entity = Registry.CreateEntity();
			Registry.Add<FNameComponent>(Entity).Name = "Entity";
			Registry.Add<FTransformComponent>(Entity).Position =
			    glm::vec3(float(Column) * 0.1f - 25.0f, float(Row) * 0.1f - 20.0f, 0.0f);
			if (Wall == EWall::Sounds)
			{
				Registry.Add<FAudioSourceComponent>(Entity).bSpatial = true;
			}
			if (Wall == EWall::ProbesRoundTheEye)
			{
				Registry.Add<FReflectionProbeComponent>(Entity).Size = glm::vec3(60.0f);
			}
		}
	}
	Session.MarkChanged();
}

void PlaceCamera(FEditorCamera& Camera, EWall Wall, int Frame, bool bMoves)
{
	const float Shift = bMoves ? float(Frame % 20) * 0.05f : 0.0f;
	if (Wall == EWall::ProbesRoundTheEye)
	{
		Camera.SetLookAt(glm::vec3(Shift, 0, 5), glm::vec3(Shift, 0, 60));
		return;
	}
	Camera.SetLookAt(glm::vec3(Shift, 0, 60), glm::vec3(Shift, 0, 0));
}

// An ImGui context over the benchmark's display, as the editor's renderer sets it up.
ImGuiContext* CreateContext()
{
	ImGuiContext* Context = ImGui::CreateContext();
	ImGuiIO& Io = ImGui::GetIO();
	Io.IniFilename = nullptr;
	Io.DisplaySize = ImVec2(float(Width), float(Height));
	Io.DeltaTime = 1.0f / 60.0f;
	Io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
	Io.MousePos = ImVec2(700, 500);
	// Keyboard navigation wants every named key mapped; no key is ever pressed here.
	for (int Key = 0; Key < ImGuiKey_COUNT; ++Key)
	{
		Io.KeyMap[Key] = 256 + Key;
	}
	return Context;
}

// Times Frame after three warm-up frames, with the resident peak of the timed ones.
void TimeFrames(benchmark::State& State, FGpuDevice& Device, const std::function<bool()>& Frame)
{
	bool bRendered = true;
	const auto Whole = [&]()
	{
		bRendered = Frame() && bRendered;
		Device.WaitForIdle();
		Device.RunGarbageCollection();
	};
	for (int Warm = 0; Warm < 3; ++Warm)
	{
		Whole();
	}
	::malloc_trim(0);
	const bool bReset = ResetResidentPeak();
	const auto Before = static_cast<double>(ReadResidentBytes("VmRSS:"));
	for (auto _ : State)
	{
		Whole();
	}
	const auto Peak = static_cast<double>(ReadResidentPeakBytes());
	if (!bRendered)
	{
		State.SkipWithError("A frame was not rendered");
	}
	State.counters["PeakMiB"] = Peak / MiB;
	State.counters["AddedMiB"] = bReset ? (Peak - Before) / MiB : -1.0;
	State.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
}

// Calls Body with the headless GPU, the editor's ImGui renderer with its fonts and an interface
// target of the display's size, inside an ImGui context made for the benchmark.
void WithInterface(benchmark::State& State,
                   const std::function<void(FHeadlessGpu&, FImguiRenderer&, FOffscreenTarget&)>& Body)
{
	TResult<std::unique_ptr<FHeadlessGpu>> Gpu = CreateBenchmarkGpu();
	if (!Gpu)
	{
		State.SkipWithError(Gpu.Error.c_str());
		return;
	}
	ImGuiContext* Context = CreateContext();
	{
		std::unique_ptr<FImguiRenderer> Imgui = FImguiRenderer::Create(Gpu.Value->GetDeviceRef());
		FOffscreenTarget Interface;
		if (Imgui != nullptr && Imgui->BuildFonts() &&
		    ResizeOffscreenTarget(Gpu.Value->GetDevice(), Interface, Width, Height))
		{
			Body(*Gpu.Value, *Imgui, Interface);
		}
		else
		{
			State.SkipWithError("The ImGui renderer or its target could not be made");
		}
	}
	ImGui::DestroyContext(Context);
}

void TimeEditorFrames(benchmark::State& State, EWall Wall, bool bCameraMoves)
{
	WithInterface(
	    State,
	    [&](FHeadlessGpu& Gpu, FImguiRenderer& Imgui, FOffscreenTarget& Interface)
	    {
		    FGpuDevice& Device = Gpu.GetDevice();
		    const std::filesystem::path Content = std::filesystem::temp_directory_path() / "korvo-benchmark-no-content";
		    std::unique_ptr<FModelRenderer> Models = CreateEditorModelRenderer(&Device, Content);
		    if (Models == nullptr)
		    {
			    State.SkipWithError("The model renderer could not be made");
			    return;
		    }
		    FViewportTarget SceneTarget(&Device);
		    FEditorSession Session;
		    Session.SetContentDirectory(Content);
		    AddWall(Session, Wall);
		    FEditorCamera Camera;
		    FRenderSettings Settings;
		    FEditorUi Window(Session, Camera, Models.get(), Settings, Content);
		    std::vector<FModelInstance> Instances;
		    int FrameCount = 0;
		    const FGpuColor Clear = {0.055f, 0.06f, 0.075f, 1.0f};
		    TimeFrames(State, Gpu.GetDevice(),
		               [&]()
		               {
			               PlaceCamera(Camera, Wall, FrameCount++, bCameraMoves);
			               SceneTarget.Resize(Window.Viewport.RequestedWidth, Window.Viewport.RequestedHeight);
			               const bool bSceneValid = SceneTarget.GetColorTexture() != nullptr;
			               ImGui::NewFrame();
			               Window.Draw(FImguiRenderer::MakeTextureId(SceneTarget.GetColorTexture()), bSceneValid,
			                           nullptr, false, nullptr, false);
			               ImGui::Render();
			               FCamera View;
			               Camera.ApplyTo(View);
			               CollectModelInstances(Session.Registry, *Models, Instances, &View.Position);
			               bool bDrawn = true;
			               if (bSceneValid)
			               {
				               bDrawn = Models->Render(SceneTarget.GetFrameTarget(), View, Instances,
				                                       FindMainLight(Session.Registry),
				                                       FindEnvironment(Session.Registry), Settings);
			               }
			               return Imgui.Render(ImGui::GetDrawData(), Interface.Framebuffer.get(), &Clear) && bDrawn;
		               });
		    State.counters["entities"] = static_cast<double>(Session.Registry.GetAliveCount());
	    });
}

bool NoBounds(std::string_view, glm::vec3&, glm::vec3&)
{
	return false;
}

void TimeViewportFrames(benchmark::State& State, EWall Wall, bool bCameraMoves)
{
	WithInterface(State,
	              [&](FHeadlessGpu& Gpu, FImguiRenderer& Imgui, FOffscreenTarget& Interface)
	              {
		              FEditorSession Session;
		              AddWall(Session, Wall);
		              FEditorCamera Camera;
		              FEditorViewport Viewport(Session, Camera, NoBounds);
		              int FrameCount = 0;
		              const FGpuColor Clear = {0.055f, 0.06f, 0.075f, 1.0f};
		              TimeFrames(State, Gpu.GetDevice(),
		                         [&]()
		                         {
			                         PlaceCamera(Camera, Wall, FrameCount++, bCameraMoves);
			                         ImGui::NewFrame();
			                         ImGui::SetNextWindowPos(ImVec2(0, 0));
			                         ImGui::SetNextWindowSize(ImVec2(float(Width), float(Height)));
			                         Viewport.Draw(ImTextureID{}, false);
			                         ImGui::Render();
			                         return Imgui.Render(ImGui::GetDrawData(), Interface.Framebuffer.get(), &Clear);
		                         });
	              });
}

} // namespace

// Each scene in view, still and with the camera moving: the whole editor frame, then the viewport alone.
BENCHMARK_CAPTURE(TimeEditorFrames, PlainEntities, EWall::Plain, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(TimeEditorFrames, SoundSources, EWall::Sounds, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(TimeEditorFrames, MovingPlainEntities, EWall::Plain, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(TimeEditorFrames, MovingSoundSources, EWall::Sounds, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(TimeEditorFrames, ProbesRoundTheEye, EWall::ProbesRoundTheEye, false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(TimeViewportFrames, PlainEntities, EWall::Plain, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(TimeViewportFrames, SoundSources, EWall::Sounds, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(TimeViewportFrames, MovingPlainEntities, EWall::Plain, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(TimeViewportFrames, MovingSoundSources, EWall::Sounds, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(TimeViewportFrames, ProbesRoundTheEye, EWall::ProbesRoundTheEye, false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
