// Scene text throughput both ways for a 50,000-entity scene of named, placed models;
// bytes_per_second is the scene text's size over the wall-clock time of one save or one load
// (saving writes parts of the text on the shared workers). SnapshotScene is what the editor's
// frame pays for an autosave of such a scene: the registry copy the background write reads.

#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/SceneFile.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdlib>
#include <memory>

namespace
{
constexpr int EntityCount = 50000;

void FillScene(FRegistry& Registry)
{
	for (int Index = 0; Index < EntityCount; ++Index)
	{
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FNameComponent>(Entity, fmt::format("Crate {}", Index));
		FTransformComponent& Transform = Registry.Add<FTransformComponent>(Entity);
		Transform.Position =
		    glm::vec3(static_cast<float>(Index) * 0.37f, 1.25f, static_cast<float>(Index % 97) * -2.1f);
		Transform.Rotation = glm::normalize(glm::quat(0.9f, 0.1f, static_cast<float>(Index % 13) * 0.03f, 0.2f));
		Registry.Add<FModelComponent>(Entity).Asset = "Models/Crate.glb";
	}
}

class FSceneFixture : public benchmark::Fixture
{
public:
	// The fixture object is reused across runs, so it is filled only once.
	void SetUp(const benchmark::State&) override
	{
		if (!Text.empty())
		{
			return;
		}
		RegisterBuiltinComponents(Types);
		FillScene(Registry);
		TResult<std::string> Saved = SaveSceneToString(Registry, Types);
		if (!Saved)
		{
			std::abort();
		}
		Text = std::move(Saved.Value);
	}

	void TearDown(const benchmark::State&) override {}

	FTypeRegistry Types;
	FRegistry Registry;
	std::string Text;
};
} // namespace

BENCHMARK_DEFINE_F(FSceneFixture, SaveScene)(benchmark::State& State)
{
	for (auto _ : State)
	{
		TResult<std::string> Saved = SaveSceneToString(Registry, Types);
		benchmark::DoNotOptimize(Saved.Value.data());
	}
	State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * static_cast<std::int64_t>(Text.size()));
}

BENCHMARK_DEFINE_F(FSceneFixture, LoadScene)(benchmark::State& State)
{
	for (auto _ : State)
	{
		FRegistry Target;
		TResult<std::vector<FEntity>> Loaded = LoadSceneFromString(Target, Types, Text);
		if (!Loaded)
		{
			State.SkipWithError(Loaded.Error.c_str());
			break;
		}
		benchmark::DoNotOptimize(Loaded.Value.data());
	}
	State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * static_cast<std::int64_t>(Text.size()));
}

BENCHMARK_DEFINE_F(FSceneFixture, SnapshotScene)(benchmark::State& State)
{
	for (auto _ : State)
	{
		std::unique_ptr<FRegistry> Snapshot = Registry.Clone();
		benchmark::DoNotOptimize(Snapshot.get());
		State.PauseTiming();
		Snapshot.reset();
		State.ResumeTiming();
	}
}

BENCHMARK_REGISTER_F(FSceneFixture, SaveScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_REGISTER_F(FSceneFixture, LoadScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_REGISTER_F(FSceneFixture, SnapshotScene)->Unit(benchmark::kMillisecond)->UseRealTime();
