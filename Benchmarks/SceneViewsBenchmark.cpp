// Whole frames of the sample project's Showcase scene, GPU work included, through the editor's
// start-up camera (the edit view) and through the scene's own camera (the play view) at three
// view sizes, on the headless Vulkan device (lavapipe under the test command). The counter
// ns_per_pixel is what should stay flat across the sizes: a frame's cost follows its pixels.

#include "BenchmarkGpu.h"
#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/GeneratedModels.h"
#include "KorvoCore/Lighting.h"
#include "KorvoCore/SceneCamera.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoRHI/OffscreenTarget.h"
#include "KorvoRHI/SceneRender.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
const std::filesystem::path SampleContent = KORVO_SAMPLE_CONTENT;

enum class EView
{
	Edit,
	Play,
};

// The camera of the editor's start-up, or the scene's main camera as play mode uses it.
FCamera MakeViewCamera(FRegistry& Scene, EView View)
{
	FCamera Camera;
	Camera.Position = {0.0f, 3.5f, 7.0f};
	Camera.Target = {0.0f, 0.3f, -1.0f};
	if (View == EView::Play)
	{
		if (const std::optional<FSceneCamera> Found = FindSceneCamera(Scene))
		{
			ApplySceneCamera(*Found, Camera);
		}
	}
	return Camera;
}

void BenchmarkShowcaseFrame(benchmark::State& State)
{
	const EView View = State.range(0) == 0 ? EView::Edit : EView::Play;
	const auto Width = static_cast<std::uint32_t>(State.range(1));
	const auto Height = static_cast<std::uint32_t>(State.range(2));
	TResult<std::unique_ptr<FHeadlessGpu>> Gpu = CreateBenchmarkGpu();
	if (!Gpu)
	{
		State.SkipWithError(Gpu.Error.c_str());
		return;
	}
	FGpuDevice& Device = Gpu.Value->GetDevice();
	{
		FTypeRegistry Types;
		RegisterBuiltinComponents(Types);
		FRegistry Scene;
		if (!LoadSceneFromFile(Scene, Types, SampleContent / "Scenes" / "Showcase.kmap"))
		{
			State.SkipWithError("The Showcase scene could not be loaded");
			return;
		}
		SyncGeneratedModels(Scene);
		std::unique_ptr<FModelRenderer> Renderer = FModelRenderer::Create(&Device, SampleContent);
		FOffscreenTarget Offscreen;
		if (Renderer == nullptr || !ResizeOffscreenTarget(Device, Offscreen, Width, Height))
		{
			State.SkipWithError("The renderer or the off-screen target could not be created");
			return;
		}
		const FFrameTarget Target = GetFrameTarget(Offscreen);
		const FCamera Camera = MakeViewCamera(Scene, View);
		const FMainLight Light = FindMainLight(Scene);
		const FEnvironmentSettings Environment = FindEnvironment(Scene);
		FRenderSettings Settings;
		Settings.Exposure = 0.8f;
		std::vector<FModelInstance> Instances;
		// The first frames build the sky, the targets, the pipelines and the generated models.
		for (int Warm = 0; Warm < 2; ++Warm)
		{
			CollectModelInstances(Scene, *Renderer, Instances, &Camera.Position);
			if (!Renderer->Render(Target, Camera, Instances, Light, Environment, Settings))
			{
				State.SkipWithError("The first frame failed");
				return;
			}
			Device.WaitForIdle();
		}
		double Seconds = 0.0;
		for (auto _ : State)
		{
			const auto Start = std::chrono::steady_clock::now();
			CollectModelInstances(Scene, *Renderer, Instances, &Camera.Position);
			benchmark::DoNotOptimize(Renderer->Render(Target, Camera, Instances, Light, Environment, Settings));
			Device.WaitForIdle();
			Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
			State.PauseTiming();
			Device.RunGarbageCollection();
			State.ResumeTiming();
		}
		const double Pixels = double(Width) * double(Height);
		State.counters["pixels"] = Pixels;
		State.counters["ns_per_pixel"] = Seconds * 1.0e9 / (double(State.iterations()) * Pixels);
		Device.WaitForIdle();
	}
}

void ViewSizes(benchmark::internal::Benchmark* Benchmark)
{
	for (const int ViewIndex : {0, 1})
	{
		Benchmark->Args({ViewIndex, 1280, 720});
		Benchmark->Args({ViewIndex, 1600, 900});
		Benchmark->Args({ViewIndex, 1920, 1080});
	}
	Benchmark->ArgNames({"play", "width", "height"});
}
} // namespace

BENCHMARK(BenchmarkShowcaseFrame)->Apply(ViewSizes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
