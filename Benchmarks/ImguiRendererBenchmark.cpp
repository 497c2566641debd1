// CPU cost of recording one Dear ImGui frame on the GPU layer: gathering and uploading 200,000
// vertices and recording 500 clipped draw commands, on the headless Vulkan device (lavapipe under
// the test command). The GPU work of each frame is waited for outside the timed region.

#include "BenchmarkGpu.h"
#include "KorvoEditorUi/Shell/ImguiRenderer.h"
#include "KorvoRHI/OffscreenTarget.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int CommandCount = 500;
constexpr int RectanglesPerCommand = 100; // 4 vertices each: 200,000 vertices in all

// Every command gets its own clip rectangle, so ImGui keeps them apart.
void BuildFrame()
{
	ImGui::NewFrame();
	ImDrawList* List = ImGui::GetBackgroundDrawList();
	for (int Command = 0; Command < CommandCount; ++Command)
	{
		const float X = static_cast<float>(Command % 25) * 40.0f;
		const float Y = static_cast<float>(Command / 25) * 30.0f;
		List->PushClipRect(ImVec2(X, Y), ImVec2(X + 39.0f + static_cast<float>(Command % 3), Y + 29.0f));
		for (int Rectangle = 0; Rectangle < RectanglesPerCommand; ++Rectangle)
		{
			const float Offset = static_cast<float>(Rectangle % 10) * 4.0f;
			List->AddRectFilled(ImVec2(X + Offset, Y + Offset * 0.5f), ImVec2(X + Offset + 3.0f, Y + Offset + 3.0f),
			                    IM_COL32(40 + Rectangle, 120, 200, 255));
		}
		List->PopClipRect();
	}
	ImGui::Render();
}

void BenchmarkRecordImguiFrame(benchmark::State& State)
{
	TResult<std::unique_ptr<FHeadlessGpu>> Gpu = CreateBenchmarkGpu();
	if (!Gpu)
	{
		State.SkipWithError(Gpu.Error.c_str());
		return;
	}
	FGpuDevice& Device = Gpu.Value->GetDevice();
	ImGuiContext* Context = ImGui::CreateContext();
	{
		ImGuiIO& Io = ImGui::GetIO();
		Io.IniFilename = nullptr;
		Io.DisplaySize = ImVec2(1000, 600);
		Io.DeltaTime = 1.0f / 60.0f;
		std::unique_ptr<FImguiRenderer> Renderer = FImguiRenderer::Create(Gpu.Value->GetDeviceRef());
		FOffscreenTarget Target;
		if (Renderer == nullptr || !Renderer->BuildFonts() || !ResizeOffscreenTarget(Device, Target, 1000, 600))
		{
			State.SkipWithError("The ImGui renderer or its target could not be made");
			ImGui::DestroyContext(Context);
			return;
		}
		BuildFrame();
		const ImDrawData* DrawData = ImGui::GetDrawData();
		const FGpuColor Clear = {0.055f, 0.06f, 0.075f, 1.0f};
		// The first frame makes the pipeline and the buffers; only later frames count.
		if (!Renderer->Render(DrawData, Target.Framebuffer.get(), &Clear))
		{
			State.SkipWithError("The first frame failed");
			ImGui::DestroyContext(Context);
			return;
		}
		Device.WaitForIdle();
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(Renderer->Render(DrawData, Target.Framebuffer.get(), &Clear));
			State.PauseTiming();
			Device.WaitForIdle();
			Device.RunGarbageCollection();
			State.ResumeTiming();
		}
		State.counters["vertices"] = static_cast<double>(DrawData->TotalVtxCount);
		int Commands = 0;
		for (int List = 0; List < DrawData->CmdListsCount; ++List)
		{
			Commands += DrawData->CmdLists[List]->CmdBuffer.Size;
		}
		State.counters["commands"] = static_cast<double>(Commands);
		Device.WaitForIdle();
	}
	ImGui::DestroyContext(Context);
}
} // namespace

BENCHMARK(BenchmarkRecordImguiFrame)->Unit(benchmark::kMillisecond)->Iterations(50);
