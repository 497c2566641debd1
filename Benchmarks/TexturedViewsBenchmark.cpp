// Whole frames of textured surfaces, GPU work included, on the headless Vulkan device (lavapipe
// under the test command): the sample's Hills terrain (Showcase without its sea) and a flat
// brush 400 m a side in its place, textured with noise of 256, 1024 or 4096 pixels a side that
// repeats every 0.25, 1 or 4 metres (the terrain's LayerSize0; the brush's material tiling, its
// UVs being metres), seen from a grazing, an ordinary and a top-down camera, at 1280x720 and
// 1920x1080, through the editor's camera (edit) and through the scene's camera (play). Each run
// also times the same view with a one-texel texture: the counter vs_one_texel, the textured
// frame over that one, is what must stay at 3 or below whatever the texture, tiling and view.
//
// The runs: every texture, repeat, surface and camera at 1280x720 in edit; and the heaviest
// (4096 pixels repeating every 0.25 m) for every surface and camera at 1280x720 in play and at
// 1920x1080 in edit and in play. So every value of every axis is covered without the whole
// cross product, which would take the better part of an hour on a software GPU.

#include "BenchmarkGpu.h"
#include "KorvoAssets/MaterialAsset.h"
#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/GeneratedModels.h"
#include "KorvoCore/Lighting.h"
#include "KorvoCore/SceneCamera.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoRHI/OffscreenTarget.h"
#include "KorvoRHI/SceneRender.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
const std::filesystem::path SampleContent = KORVO_SAMPLE_CONTENT;
constexpr int TextureSides[] = {256, 1024, 4096};
constexpr int RepeatCentimetres[] = {25, 100, 400};
constexpr int WarmFrames = 1;
constexpr int BaselineFrames = 3;

enum class ECameraView
{
	Grazing,
	Ordinary,
	TopDown,
};

// Noise of grey-browns, a different value in every texel, as a photograph of gravel has.
void WriteNoisePng(const std::filesystem::path& Path, int Side)
{
	std::vector<std::uint8_t> Pixels(std::size_t(Side) * std::size_t(Side) * 3);
	std::uint32_t State = 55;
	for (std::size_t Texel = 0; Texel < Pixels.size(); Texel += 3)
	{
		State = State * 1664525u + 1013904223u;
		const std::uint32_t Value = State >> 24;
		Pixels[Texel] = std::uint8_t(60 + Value * 150 / 255);
		Pixels[Texel + 1] = std::uint8_t(50 + Value * 110 / 255);
		Pixels[Texel + 2] = std::uint8_t(20 + Value * 60 / 255);
	}
	stbi_write_png(Path.string().c_str(), Side, Side, 3, Pixels.data(), Side * 3);
}

std::string GetTextureName(int Side)
{
	return Side == 1 ? "OneTexel" : fmt::format("Noise{}", Side);
}

std::string GetMaterialPath(int Side, int RepeatCm)
{
	return fmt::format("Materials/{}_{}cm.kmat", GetTextureName(Side), RepeatCm);
}

// The device, one renderer and the content folder (the sample's content plus the textures and
// materials above) for the whole program: the renderer keeps each decoded material texture,
// so the largest images are made and decoded once, not once a run.
struct FBenchmarkWorld
{
	std::filesystem::path Root;
	std::filesystem::path Content;
	std::unique_ptr<FHeadlessGpu> Gpu;
	std::unique_ptr<FModelRenderer> Renderer;
	std::map<std::pair<std::uint32_t, std::uint32_t>, FOffscreenTarget> Targets;
	std::string Error;

	FBenchmarkWorld()
	{
		Root = std::filesystem::temp_directory_path() / "korvo-textured-views-benchmark";
		std::filesystem::remove_all(Root);
		Content = Root / "Content";
		std::filesystem::create_directories(Root);
		std::filesystem::copy(SampleContent, Content, std::filesystem::copy_options::recursive);
		std::filesystem::create_directories(Content / "Textures");
		std::filesystem::create_directories(Content / "Materials");
		WriteNoisePng(Content / "Textures" / "OneTexel.png", 1);
		for (const int Side : TextureSides)
		{
			WriteNoisePng(Content / "Textures" / (GetTextureName(Side) + ".png"), Side);
		}
		for (const int Side : {1, 256, 1024, 4096})
		{
			for (const int RepeatCm : RepeatCentimetres)
			{
				FMaterialAsset Material;
				Material.BaseColor = {1.0f, 1.0f, 1.0f};
				Material.TexturePaths[static_cast<std::size_t>(EMaterialTexture::BaseColor)] =
				    "Textures/" + GetTextureName(Side) + ".png";
				const float Tiling = 100.0f / float(RepeatCm);
				Material.Tiling = {Tiling, Tiling};
				std::ofstream(Content / GetMaterialPath(Side, RepeatCm)) << SerializeMaterialAsset(Material);
			}
		}
		TResult<std::unique_ptr<FHeadlessGpu>> Made = CreateBenchmarkGpu();
		if (!Made)
		{
			Error = Made.Error;
			return;
		}
		Gpu = std::move(Made.Value);
		Renderer = FModelRenderer::Create(&Gpu->GetDevice(), Content);
		if (Renderer == nullptr)
		{
			Error = "The model renderer could not be created";
		}
	}

	~FBenchmarkWorld()
	{
		if (Gpu != nullptr)
		{
			Gpu->GetDevice().WaitForIdle();
		}
		Targets.clear();
		Renderer.reset();
		Gpu.reset();
		std::error_code Ignored;
		std::filesystem::remove_all(Root, Ignored);
	}

	FOffscreenTarget* GetTarget(std::uint32_t Width, std::uint32_t Height)
	{
		FOffscreenTarget& Target = Targets[{Width, Height}];
		if (Target.Color == nullptr && !ResizeOffscreenTarget(Gpu->GetDevice(), Target, Width, Height))
		{
			return nullptr;
		}
		return &Target;
	}
};

FBenchmarkWorld& GetWorld()
{
	static FBenchmarkWorld World;
	return World;
}

FEntity FindNamed(FRegistry& Scene, std::string_view Name)
{
	for (const FEntity Entity : Scene.GetAliveEntities())
	{
		if (const FNameComponent* Found = Scene.TryGet<FNameComponent>(Entity); Found != nullptr && Found->Name == Name)
		{
			return Entity;
		}
	}
	return FEntity{};
}

// Showcase without its sea, with either its Hills or, in their place, a flat brush 400 m a side
// whose top is at height 0. Returns the textured entity, or the null entity when the scene
// cannot be read.
FEntity MakeScene(FRegistry& Scene, bool bPlane)
{
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	if (!LoadSceneFromFile(Scene, Types, GetWorld().Content / "Scenes" / "Showcase.kmap"))
	{
		return FEntity{};
	}
	if (const FEntity Sea = FindNamed(Scene, "Sea"); Scene.IsAlive(Sea))
	{
		Scene.DestroyEntity(Sea);
	}
	const FEntity Hills = FindNamed(Scene, "Hills");
	if (!bPlane)
	{
		return Hills;
	}
	for (const std::string_view Name : {"Hills", "Shrubs"})
	{
		if (const FEntity Entity = FindNamed(Scene, Name); Scene.IsAlive(Entity))
		{
			Scene.DestroyEntity(Entity);
		}
	}
	const FEntity Plane = Scene.CreateEntity();
	FTransformComponent Transform;
	Transform.Position = {32.0f, -0.1f, -14.0f};
	Scene.Add<FTransformComponent>(Plane, Transform);
	FBrushComponent Brush;
	Brush.Size = {400.0f, 0.2f, 400.0f};
	Scene.Add<FBrushComponent>(Plane, Brush);
	Scene.Add<FModelComponent>(Plane);
	return Plane;
}

void ApplyTexture(FRegistry& Scene, FEntity Surface, bool bPlane, int Side, int RepeatCm)
{
	if (bPlane)
	{
		Scene.Get<FModelComponent>(Surface).Material = GetMaterialPath(Side, RepeatCm);
		return;
	}
	FTerrainComponent& Terrain = Scene.Get<FTerrainComponent>(Surface);
	Terrain.LayerTexture0 = "Textures/" + GetTextureName(Side) + ".png";
	Terrain.LayerSize0 = float(RepeatCm) / 100.0f;
	Terrain.LayerTint0 = {1.0f, 1.0f, 1.0f};
}

// Over the Hills (centred at x 32, z -14, 40 m a side, about 3 m high, their edge about 1 m
// below 0) and the plane alike: the grazing camera stands on the Hills' near edge.
FCamera MakeCamera(ECameraView View)
{
	FCamera Camera;
	Camera.FarPlane = 1000.0f;
	switch (View)
	{
	case ECameraView::Grazing:
		Camera.Position = {32.0f, 0.3f, 5.0f};
		Camera.Target = {32.0f, 0.0f, -40.0f};
		break;
	case ECameraView::Ordinary:
		Camera.Position = {32.0f, 9.0f, 14.0f};
		Camera.Target = {32.0f, 0.0f, -20.0f};
		break;
	case ECameraView::TopDown:
		Camera.Position = {32.0f, 40.0f, -14.0f};
		Camera.Target = {32.0f, 0.0f, -14.0f};
		Camera.Up = {0.0f, 0.0f, -1.0f};
		break;
	}
	return Camera;
}

// Play draws through the scene's main camera, placed at the view.
void PlaceSceneCamera(FRegistry& Scene, const FCamera& View)
{
	const FEntity Camera = FindMainCameraEntity(Scene);
	if (!Scene.IsAlive(Camera))
	{
		return;
	}
	FTransformComponent& Transform = Scene.Get<FTransformComponent>(Camera);
	Transform.Position = View.Position;
	Transform.Rotation = glm::quatLookAt(glm::normalize(View.Target - View.Position), View.Up);
	Scene.Get<FCameraComponent>(Camera).FarPlane = View.FarPlane;
}

// One frame as the editor draws it, waiting for the GPU; the seconds it took, or a negative
// number when it failed.
double RenderFrame(FRegistry& Scene, const FFrameTarget& Target, FCamera Camera, bool bPlay)
{
	FModelRenderer& Renderer = *GetWorld().Renderer;
	FGpuDevice& Device = GetWorld().Gpu->GetDevice();
	const auto Start = std::chrono::steady_clock::now();
	SyncGeneratedModels(Scene);
	if (bPlay)
	{
		if (const std::optional<FSceneCamera> Found = FindSceneCamera(Scene))
		{
			ApplySceneCamera(*Found, Camera);
		}
	}
	std::vector<FModelInstance> Instances;
	CollectModelInstances(Scene, Renderer, Instances, &Camera.Position);
	FRenderSettings Settings;
	Settings.Exposure = 0.8f;
	const bool bRendered =
	    Renderer.Render(Target, Camera, Instances, FindMainLight(Scene), FindEnvironment(Scene), Settings);
	Device.WaitForIdle();
	const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
	Device.RunGarbageCollection();
	return bRendered ? Seconds : -1.0;
}

void BenchmarkTexturedView(benchmark::State& State)
{
	const int Side = static_cast<int>(State.range(0));
	const int RepeatCm = static_cast<int>(State.range(1));
	const bool bPlane = State.range(2) != 0;
	const auto View = static_cast<ECameraView>(State.range(3));
	const auto Width = static_cast<std::uint32_t>(State.range(4));
	const std::uint32_t Height = Width * 9 / 16;
	const bool bPlay = State.range(5) != 0;
	FBenchmarkWorld& World = GetWorld();
	if (!World.Error.empty())
	{
		State.SkipWithError(World.Error.c_str());
		return;
	}
	FOffscreenTarget* Offscreen = World.GetTarget(Width, Height);
	FRegistry Scene;
	const FEntity Surface = MakeScene(Scene, bPlane);
	if (Offscreen == nullptr || !Scene.IsAlive(Surface))
	{
		State.SkipWithError("The off-screen target or the scene could not be made");
		return;
	}
	const FFrameTarget Target = GetFrameTarget(*Offscreen);
	const FCamera Camera = MakeCamera(View);
	PlaceSceneCamera(Scene, Camera);

	// The first frames of each texture upload it; only later ones count.
	double Baseline = 0.0;
	ApplyTexture(Scene, Surface, bPlane, 1, RepeatCm);
	for (int Frame = 0; Frame < WarmFrames + BaselineFrames; ++Frame)
	{
		const double Seconds = RenderFrame(Scene, Target, Camera, bPlay);
		if (Seconds < 0.0)
		{
			State.SkipWithError("A frame with the one-texel texture failed");
			return;
		}
		Baseline += Frame < WarmFrames ? 0.0 : Seconds / BaselineFrames;
	}
	ApplyTexture(Scene, Surface, bPlane, Side, RepeatCm);
	for (int Frame = 0; Frame < WarmFrames; ++Frame)
	{
		if (RenderFrame(Scene, Target, Camera, bPlay) < 0.0)
		{
			State.SkipWithError("The first textured frame failed");
			return;
		}
	}
	double Textured = 0.0;
	for (auto _ : State)
	{
		const double Seconds = RenderFrame(Scene, Target, Camera, bPlay);
		if (Seconds < 0.0)
		{
			State.SkipWithError("A textured frame failed");
			return;
		}
		State.SetIterationTime(Seconds);
		Textured += Seconds;
	}
	Textured /= double(State.iterations());
	State.counters["one_texel_ms"] = Baseline * 1000.0;
	State.counters["vs_one_texel"] = Textured / Baseline;
}

void TexturedViews(benchmark::internal::Benchmark* Benchmark)
{
	for (const int bPlane : {0, 1})
	{
		for (const int View : {0, 1, 2})
		{
			for (const int Side : TextureSides)
			{
				for (const int RepeatCm : RepeatCentimetres)
				{
					Benchmark->Args({Side, RepeatCm, bPlane, View, 1280, 0});
				}
			}
			Benchmark->Args({4096, 25, bPlane, View, 1280, 1});
			Benchmark->Args({4096, 25, bPlane, View, 1920, 0});
			Benchmark->Args({4096, 25, bPlane, View, 1920, 1});
		}
	}
	// camera: 0 grazing, 1 ordinary, 2 top-down; plane: 0 the Hills terrain, 1 the flat brush.
	Benchmark->ArgNames({"side", "repeat_cm", "plane", "camera", "width", "play"});
}
} // namespace

BENCHMARK(BenchmarkTexturedView)->Apply(TexturedViews)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
