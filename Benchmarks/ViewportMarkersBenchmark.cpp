// Walls of entities in view against the same entities with nothing to mark, at two window sizes.
// TimeEditorFrames: one whole editor frame as the editor's loop runs it (the editor window's ImGui
// frame, the scene collected and rendered into the viewport's target, the interface recorded,
// uploaded and drawn by the editor's ImGui renderer), on the headless Vulkan device (lavapipe
// under the test command) and waited for to the end. TimeViewportFrames: the viewport panel's
// ImGui frame alone with its draw data rendered the same way. Motion: still; moving (the camera
// shifts a little every frame, so what the view shows is gathered again each frame); or with
// one marker selected, as after a click. PeakMiB is the process's resident peak over the timed
// frames, after warm-up frames (run each benchmark in a process of its own to compare peaks: an
// earlier one's freed memory may stay resident), vertices the frame's draw data. The CPU column
// is the processor time of the whole process, so it holds what the software rasteriser's threads
// spend on each badge's and box edge's pixels, which the elapsed time, spread over those threads,
// understates. The marked
// frames should stay within 1.25x the time and 1.2x the memory of the plain ones: what markers
// cost follows the screen, not the scene.
// Walls: 200,000 sound sources; 200,000 plain entities with 20,000 reflection probes and
// light-probe volumes within 1.5 units of the eye, their boxes beside it (BoxesNearTheEye) or
// holding it (EyeInsideBoxes); and 200,000 reflection probes whose boxes all hold the eye, which
// looks away from their centres (ProbesRoundTheEye). Each against its plain twin.
// TimeEditAmong: one field of one entity (its position) set through the session and the editor
// frame that follows, among 1,000,000 entities, plain or sound sources: the marked edit should
// cost within 1.1x the plain one, since only the edited entity's marker is updated.

#include "BenchmarkGpu.h"
#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/Components.h"
#include "KorvoEditorUi/MainWindow/EditorProgram.h"
#include "KorvoEditorUi/MainWindow/EditorUi.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/ImguiRenderer.h"
#include "KorvoEditorUi/Viewport/EditorViewport.h"
#include "KorvoEditorUi/Viewport/MarkerBadges.h"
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
constexpr double MiB = 1024.0 * 1024.0;

enum class EWall : int
{
	Plain,
	Sounds,
	ProbesRoundTheEye,
	PlainWithNear,
	BoxesNearTheEye,
	EyeInsideBoxes,
};

enum class EMotion : int
{
	Still,
	Moving,
	Selected,
};

bool IsWallOfProbes(EWall Wall)
{
	return Wall == EWall::ProbesRoundTheEye;
}

// A wall of Columns x Rows entities a tenth of a unit apart on the plane z = 0, all in view of a
// camera 60 units in front; each with a sound source or a reflection probe when marked.
// Returns the entity in the wall's middle.
FEntity AddWall(FEditorSession& Session, EWall Wall, int Columns, int Rows)
{
	FEntity Middle;
	RegisterAudioComponents(Session.TypeRegistry);
	FRegistry& Registry = Session.Registry;
	const float Spacing = 50.0f / float(Columns);
	for (int Row = 0; Row < Rows; ++Row)
	{
		for (int Column = 0; Column < Columns; ++Column)
		{
			const FEntity Entity = Registry.CreateEntity();
			if (Row == Rows / 2 && Column == Columns / 2)
			{
				Middle = Entity;
			}
			Registry.Add<FNameComponent>(Entity).Name = "Entity";
			Registry.Add<FTransformComponent>(Entity).Position =
			    glm::vec3(float(Column) * Spacing - 25.0f, float(Row) * Spacing - 20.0f, 0.0f);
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
	return Middle;
}

constexpr glm::vec3 WallEye(0.0f, 0.0f, 60.0f);

// 20,000 entities scattered within 1.5 units of the eye, half reflection probes and half
// light-probe volumes when marked, their boxes a quarter unit a side or four units (holding it).
void AddNearTheEye(FRegistry& Registry, EWall Wall)
{
	std::uint32_t Seed = 12345;
	const auto Next = [&Seed]()
	{
		Seed = Seed * 1664525u + 1013904223u;
		return float(Seed >> 8) / float(1u << 24) * 2.0f - 1.0f;
	};
	const float Side = Wall == EWall::EyeInsideBoxes ? 4.0f : 0.25f;
	for (int Index = 0; Index < 20000; ++Index)
	{
		glm::vec3 Offset(Next(), Next(), Next());
		while (glm::length(Offset) > 1.0f || glm::length(Offset) < 0.2f)
		{
			Offset = glm::vec3(Next(), Next(), Next());
		}
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FNameComponent>(Entity).Name = "Near";
		Registry.Add<FTransformComponent>(Entity).Position = WallEye + Offset * 1.5f;
		if (Wall == EWall::PlainWithNear)
		{
			continue;
		}
		if (Index % 2 == 0)
		{
			Registry.Add<FReflectionProbeComponent>(Entity).Size = glm::vec3(Side);
		}
		else
		{
			Registry.Add<FNimbraVolumeComponent>(Entity).Size = glm::vec3(Side);
		}
	}
}

// The scene of a wall: 200,000 entities, and for the walls round the eye 20,000 more. Returns
// the wall's middle entity.
FEntity AddScene(FEditorSession& Session, EWall Wall)
{
	const FEntity Middle =
	    AddWall(Session, Wall == EWall::Sounds || IsWallOfProbes(Wall) ? Wall : EWall::Plain, 500, 400);
	if (Wall == EWall::PlainWithNear || Wall == EWall::BoxesNearTheEye || Wall == EWall::EyeInsideBoxes)
	{
		AddNearTheEye(Session.Registry, Wall);
	}
	Session.MarkChanged();
	return Middle;
}

void PlaceCamera(FEditorCamera& Camera, EWall Wall, int Frame, bool bMoves)
{
	const float Shift = bMoves ? float(Frame % 20) * 0.05f : 0.0f;
	if (IsWallOfProbes(Wall))
	{
		Camera.SetLookAt(glm::vec3(Shift, 0, 5), glm::vec3(Shift, 0, 60));
		return;
	}
	Camera.SetLookAt(WallEye + glm::vec3(Shift, 0, 0), glm::vec3(Shift, 0, 0));
}

// An ImGui context over a display of Width x Height, as the editor's renderer sets it up.
ImGuiContext* CreateContext(int Width, int Height)
{
	ImGuiContext* Context = ImGui::CreateContext();
	ImGuiIO& Io = ImGui::GetIO();
	Io.IniFilename = nullptr;
	Io.DisplaySize = ImVec2(float(Width), float(Height));
	Io.DeltaTime = 1.0f / 60.0f;
	Io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
	Io.MousePos = ImVec2(float(Width) * 0.4f, float(Height) * 0.55f);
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
void WithInterface(benchmark::State& State, int Width, int Height,
                   const std::function<void(FHeadlessGpu&, FImguiRenderer&, FOffscreenTarget&)>& Body)
{
	TResult<std::unique_ptr<FHeadlessGpu>> Gpu = CreateBenchmarkGpu();
	if (!Gpu)
	{
		State.SkipWithError(Gpu.Error.c_str());
		return;
	}
	ImGuiContext* Context = CreateContext(Width, Height);
	{
		std::unique_ptr<FImguiRenderer> Imgui = FImguiRenderer::Create(Gpu.Value->GetDeviceRef());
		FOffscreenTarget Interface;
		if (Imgui != nullptr && AddMarkerBadges(*ImGui::GetIO().Fonts) && Imgui->BuildFonts() &&
		    ResizeOffscreenTarget(Gpu.Value->GetDevice(), Interface, std::uint32_t(Width), std::uint32_t(Height)))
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

// The whole editor over Session, each frame after Before(frame) has run.
void TimeEditorOver(benchmark::State& State, int Width, int Height, FEditorSession& Session,
                    const std::function<void(FEditorCamera&, int)>& Before)
{
	WithInterface(
	    State, Width, Height,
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
		    Session.SetContentDirectory(Content);
		    FEditorCamera Camera;
		    FRenderSettings Settings;
		    FEditorUi Window(Session, Camera, Models.get(), Settings, Content);
		    std::vector<FModelInstance> Instances;
		    int FrameCount = 0;
		    const FGpuColor Clear = {0.055f, 0.06f, 0.075f, 1.0f};
		    TimeFrames(State, Gpu.GetDevice(),
		               [&]()
		               {
			               Before(Camera, FrameCount++);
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

void TimeEditorFrames(benchmark::State& State)
{
	const auto Wall = static_cast<EWall>(State.range(0));
	const auto Motion = static_cast<EMotion>(State.range(2));
	FEditorSession Session;
	const FEntity Middle = AddScene(Session, Wall);
	// As after a click on the wall's middle: its marker, or the plain entity there, is selected.
	if (Motion == EMotion::Selected)
	{
		Session.Selection.SelectOnly(Middle);
	}
	TimeEditorOver(State, int(State.range(1)), int(State.range(1)) * 9 / 16, Session,
	               [&](FEditorCamera& Camera, int Frame)
	               { PlaceCamera(Camera, Wall, Frame, Motion == EMotion::Moving); });
}

bool NoBounds(std::string_view, glm::vec3&, glm::vec3&)
{
	return false;
}

void TimeViewportFrames(benchmark::State& State)
{
	const auto Wall = static_cast<EWall>(State.range(0));
	const int Width = int(State.range(1));
	const int Height = Width * 9 / 16;
	const auto Motion = static_cast<EMotion>(State.range(2));
	WithInterface(State, Width, Height,
	              [&](FHeadlessGpu& Gpu, FImguiRenderer& Imgui, FOffscreenTarget& Interface)
	              {
		              FEditorSession Session;
		              const FEntity Middle = AddScene(Session, Wall);
		              if (Motion == EMotion::Selected)
		              {
			              Session.Selection.SelectOnly(Middle);
		              }
		              FEditorCamera Camera;
		              FEditorViewport Viewport(Session, Camera, NoBounds);
		              int FrameCount = 0;
		              const FGpuColor Clear = {0.055f, 0.06f, 0.075f, 1.0f};
		              TimeFrames(State, Gpu.GetDevice(),
		                         [&]()
		                         {
			                         PlaceCamera(Camera, Wall, FrameCount++, Motion == EMotion::Moving);
			                         ImGui::NewFrame();
			                         ImGui::SetNextWindowPos(ImVec2(0, 0));
			                         ImGui::SetNextWindowSize(ImVec2(float(Width), float(Height)));
			                         Viewport.Draw(ImTextureID{}, false);
			                         ImGui::Render();
			                         return Imgui.Render(ImGui::GetDrawData(), Interface.Framebuffer.get(), &Clear);
		                         });
	              });
}

// Each frame first moves one entity of the wall's middle a little through the session, as the
// details panel does, then draws the editor; the camera stays.
void TimeEditAmong(benchmark::State& State)
{
	const auto Wall = static_cast<EWall>(State.range(0));
	FEditorSession Session;
	const FEntity Edited = AddWall(Session, Wall, 1000, 1000);
	Session.MarkChanged();
	const glm::vec3 Start = Session.Registry.Get<FTransformComponent>(Edited).Position;
	TimeEditorOver(State, 1600, 900, Session,
	               [&](FEditorCamera& Camera, int Frame)
	               {
		               PlaceCamera(Camera, Wall, 0, false);
		               const glm::vec3 Moved = Start + glm::vec3(0.01f * float(Frame % 2), 0.0f, 0.0f);
		               (void)Session.SetField(Edited, "Transform", "Position", FFieldValue(Moved), false);
	               });
}

void ForEachWallAndSize(benchmark::internal::Benchmark* Run, std::initializer_list<EWall> Walls,
                        std::initializer_list<EMotion> Motions)
{
	for (const EWall Wall : Walls)
	{
		for (const int Width : {1920, 1280})
		{
			for (const EMotion Motion : Motions)
			{
				Run->Args({int(Wall), Width, int(Motion)});
			}
		}
	}
}

void WallsAndMotions(benchmark::internal::Benchmark* Run)
{
	Run->ArgNames({"wall", "width", "motion"});
	ForEachWallAndSize(Run, {EWall::Plain, EWall::Sounds}, {EMotion::Still, EMotion::Moving, EMotion::Selected});
	ForEachWallAndSize(Run, {EWall::PlainWithNear, EWall::BoxesNearTheEye, EWall::EyeInsideBoxes},
	                   {EMotion::Still, EMotion::Moving, EMotion::Selected});
	ForEachWallAndSize(Run, {EWall::ProbesRoundTheEye}, {EMotion::Still});
}
} // namespace

// wall: 0 plain, 1 sound sources, 2 probes round the eye, 3 plain with entities near the eye,
// 4 boxes near the eye, 5 the eye inside boxes; motion: 0 still, 1 moving, 2 one selected.
BENCHMARK(TimeEditorFrames)
    ->Apply(WallsAndMotions)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(TimeViewportFrames)
    ->Apply(WallsAndMotions)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(TimeEditAmong)
    ->ArgName("wall")
    ->Arg(int(EWall::Plain))
    ->Arg(int(EWall::Sounds))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
