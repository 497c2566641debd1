// One model-renderer frame for a grid of built-in cubes on the headless Vulkan device (lavapipe
// under the test command). RenderCubeGrid times the CPU side (scene box, shadow fit, culling,
// constants and command recording) and waits for the GPU outside the timed region;
// RenderCubeGridFrame times the whole frame, the GPU's work included. From 200,000 copies on,
// each frame uploads tens of megabytes of draw records, through staging memory the frames reuse.

#include "BenchmarkGpu.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoRHI/OffscreenTarget.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace
{
void RenderCubeGrid(benchmark::State& State, bool bTimeGpu)
{
	TResult<std::unique_ptr<FHeadlessGpu>> Gpu = CreateBenchmarkGpu();
	if (!Gpu)
	{
		State.SkipWithError(Gpu.Error.c_str());
		return;
	}
	FGpuDevice& Device = Gpu.Value->GetDevice();
	{
		std::unique_ptr<FModelRenderer> Renderer =
		    FModelRenderer::Create(&Device, std::filesystem::temp_directory_path());
		if (Renderer == nullptr)
		{
			State.SkipWithError("The model renderer could not be created");
			return;
		}
		FOffscreenTarget Offscreen;
		if (!ResizeOffscreenTarget(Device, Offscreen, 256, 256))
		{
			State.SkipWithError("The off-screen target could not be created");
			return;
		}
		const FFrameTarget Target = GetFrameTarget(Offscreen);

		const std::uint32_t Cube = Renderer->ResolveModel("builtin:cube");
		const int Side = static_cast<int>(State.range(0));
		std::vector<FModelInstance> Instances;
		for (int X = 0; X < Side; ++X)
		{
			for (int Z = 0; Z < Side; ++Z)
			{
				FModelInstance& Instance = Instances.emplace_back();
				Instance.ModelIndex = Cube;
				Instance.World = glm::translate(
				    glm::mat4(1.0f), glm::vec3(float(X - Side / 2) * 2.0f, 0.0f, float(Z - Side / 2) * 2.0f));
			}
		}
		FCamera Camera;
		Camera.Position = {0.0f, 40.0f, 120.0f};
		Camera.FarPlane = 400.0f;
		FMainLight Light;
		Light.Direction = glm::normalize(glm::vec3(0.4f, 1.0f, 0.3f));
		Light.Radiance = glm::vec3(3.0f);
		FEnvironmentSettings Environment;
		FRenderSettings Settings;
		Settings.ShadowDistance = 0.0f;
		// The first frame builds the sky, the targets and the pipelines; only later frames count.
		if (!Renderer->Render(Target, Camera, Instances, Light, Environment, Settings))
		{
			State.SkipWithError("The first frame failed");
			return;
		}
		Device.WaitForIdle();
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(Renderer->Render(Target, Camera, Instances, Light, Environment, Settings));
			if (bTimeGpu)
			{
				Device.WaitForIdle();
			}
			State.PauseTiming();
			Device.WaitForIdle();
			Device.RunGarbageCollection();
			State.ResumeTiming();
		}
		State.counters["instances"] = static_cast<double>(Instances.size());
		State.counters["draws"] = static_cast<double>(Renderer->AccessCpuTimings().ModelDraws);
		Device.WaitForIdle();
	}
}

void BenchmarkRenderCubeGrid(benchmark::State& State)
{
	RenderCubeGrid(State, false);
}

void BenchmarkRenderCubeGridFrame(benchmark::State& State)
{
	RenderCubeGrid(State, true);
}
} // namespace

// 224 by 224 is 50,176 copies of one model; 448 by 448 is 200,704, and 1000 by 1000 a million.
BENCHMARK(BenchmarkRenderCubeGrid)
    ->Arg(1)
    ->Arg(100)
    ->Arg(224)
    ->Arg(448)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BenchmarkRenderCubeGridFrame)
    ->Arg(1)
    ->Arg(100)
    ->Arg(224)
    ->Arg(448)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
