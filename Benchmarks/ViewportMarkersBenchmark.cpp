// The scene viewport with 200,000 sound sources in view against the same 200,000 entities with
// nothing to mark: one whole frame each (the viewport's ImGui frame, its draw data recorded and
// uploaded by the editor's ImGui renderer and drawn to the end on the headless Vulkan device,
// lavapipe under the test command), with the camera still and with the camera moving a little
// every frame. PeakMiB is the process's resident peak over the frames (the peak is reset after
// the warm-up frames), AddedMiB that peak less what was resident before, vertices the frame's
// draw data. The marked frame should stay within 1.5x the time and 1.2x the memory of the plain
// one: what markers cost follows the screen, not the scene.

#include "BenchmarkGpu.h"
#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/ImguiRenderer.h"
#include "KorvoEditorUi/Viewport/EditorViewport.h"
#include "KorvoRHI/OffscreenTarget.h"
#include "KorvoTest/ResidentMemory.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <malloc.h>

#include <algorithm>
#include <memory>

namespace
{
constexpr int Columns = 500;
constexpr int Rows = 400; // 200,000 entities
constexpr double MiB = 1024.0 * 1024.0;

// A wall of entities 50 by 40 units, 60 units in front of the camera, all in view; each with a
// sound source when marked.
std::unique_ptr<FEditorSession> MakeScene(bool bSounds)
{
	auto Session = std::make_unique<FEditorSession>();
	RegisterAudioComponents(Session->TypeRegistry);
	FRegistry& Registry = Session->Registry;
	for (int Row = 0; Row < Rows; ++Row)
	{
		for (int Column = 0; Column < Columns; ++Column)
		{
			const FEntity Entity = Registry.CreateEntity();
			Registry.Add<FNameComponent>(Entity).Name = "Entity";
			Registry.Add<FTransformComponent>(Entity).Position =
			    glm::vec3(float(Column) * 0.1f - 25.0f, float(Row) * 0.1f - 20.0f, 0.0f);
			if (bSounds)
			{
				Registry.Add<FAudioSourceComponent>(Entity).bSpatial = true;
			}
		}
	}
	Session->MarkChanged();
	return Session;
}

bool NoBounds(std::string_view, glm::vec3&, glm::vec3&)
{
	return false;
}

void TimeViewportFrames(benchmark::State& State, bool bSounds, bool bCameraMoves)
{
	TResult<std::unique_ptr<FHeadlessGpu>> Gpu = CreateBenchmarkGpu();
	if (!Gpu)
	{
		State.SkipWithError(Gpu.Error.c_str());
		return;
	}
	FGpuDevice& Device = Gpu.Value->GetDevice();
	const std::unique_ptr<FEditorSession> Session = MakeScene(bSounds);
	FEditorCamera Camera;
	Camera.SetLookAt(glm::vec3(0, 0, 60), glm::vec3(0.0f));
	ImGuiContext* Context = ImGui::CreateContext();
	ImGuiIO& Io = ImGui::GetIO();
	Io.IniFilename = nullptr;
	Io.DisplaySize = ImVec2(1600, 900);
	Io.DeltaTime = 1.0f / 60.0f;
	// As the editor's renderer says: a draw list may pass 65,536 vertices.
	Io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
	Io.MousePos = ImVec2(700, 500);
	{
		std::unique_ptr<FImguiRenderer> Renderer = FImguiRenderer::Create(Gpu.Value->GetDeviceRef());
		FOffscreenTarget Target;
		if (Renderer == nullptr || !Renderer->BuildFonts() || !ResizeOffscreenTarget(Device, Target, 1600, 900))
		{
			State.SkipWithError("The ImGui renderer or its target could not be made");
			ImGui::DestroyContext(Context);
			return;
		}
		FEditorViewport Viewport(*Session, Camera, NoBounds);
		const FGpuColor Clear = {0.055f, 0.06f, 0.075f, 1.0f};
		int FrameCount = 0;
		bool bRendered = true;
		const auto Frame = [&]()
		{
			if (bCameraMoves)
			{
				const float Shift = float(FrameCount % 20) * 0.05f;
				Camera.SetLookAt(glm::vec3(Shift, 0, 60), glm::vec3(Shift, 0, 0));
			}
			++FrameCount;
			ImGui::NewFrame();
			ImGui::SetNextWindowPos(ImVec2(0, 0));
			ImGui::SetNextWindowSize(ImVec2(1600, 900));
			Viewport.Draw(ImTextureID{}, false);
			ImGui::Render();
			bRendered = Renderer->Render(ImGui::GetDrawData(), Target.Framebuffer.get(), &Clear) && bRendered;
			Device.WaitForIdle();
			Device.RunGarbageCollection();
		};
		for (int Warm = 0; Warm < 3; ++Warm)
		{
			Frame();
		}
		::malloc_trim(0);
		const bool bReset = ResetResidentPeak();
		const auto Before = static_cast<double>(ReadResidentBytes("VmRSS:"));
		for (auto _ : State)
		{
			Frame();
		}
		const auto Peak = static_cast<double>(ReadResidentPeakBytes());
		if (!bRendered)
		{
			State.SkipWithError("A frame was not rendered");
		}
		State.counters["PeakMiB"] = Peak / MiB;
		State.counters["AddedMiB"] = bReset ? (Peak - Before) / MiB : -1.0;
		State.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
		State.counters["entities"] = static_cast<double>(Session->Registry.GetAliveCount());
	}
	ImGui::DestroyContext(Context);
}

void FrameOf200000SoundSourcesInView(benchmark::State& State)
{
	TimeViewportFrames(State, true, false);
}

void FrameOf200000PlainEntitiesInView(benchmark::State& State)
{
	TimeViewportFrames(State, false, false);
}

void MovingFrameOf200000SoundSourcesInView(benchmark::State& State)
{
	TimeViewportFrames(State, true, true);
}

void MovingFrameOf200000PlainEntitiesInView(benchmark::State& State)
{
	TimeViewportFrames(State, false, true);
}
} // namespace

BENCHMARK(FrameOf200000PlainEntitiesInView)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(FrameOf200000SoundSourcesInView)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(MovingFrameOf200000PlainEntitiesInView)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(MovingFrameOf200000SoundSourcesInView)->Unit(benchmark::kMillisecond)->MinTime(1.0);
