// Registry costs at scene scale: creating a million entities, giving each two components (apart
// and together), walking them with Each, and TryGet lookups that read the component over a cached
// few and over all of them. The packed-array baseline is the same walk over two plain arrays, the
// bound Each is measured against. PerEntity is the time per entity or lookup.

#include "KorvoCore/Components.h"
#include "KorvoCore/Registry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr std::uint32_t EntityCount = 1000000;

void SetPerEntityTime(benchmark::State& State, std::uint64_t EntitiesPerIteration)
{
	State.counters["PerEntity"] =
	    benchmark::Counter(static_cast<double>(EntitiesPerIteration),
	                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void FillRegistry(FRegistry& Registry)
{
	for (std::uint32_t Index = 0; Index < EntityCount; ++Index)
	{
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FTransformComponent>(Entity).Position.x = static_cast<float>(Index);
		Registry.Add<FSpinComponent>(Entity).RadiansPerSecond = 1.0f;
	}
}

void CreateEntities(benchmark::State& State)
{
	for (auto _ : State)
	{
		auto Registry = std::make_unique<FRegistry>();
		for (std::uint32_t Index = 0; Index < EntityCount; ++Index)
		{
			benchmark::DoNotOptimize(Registry->CreateEntity());
		}
		State.PauseTiming();
		Registry.reset();
		State.ResumeTiming();
	}
	SetPerEntityTime(State, EntityCount);
}

void AddTwoComponents(benchmark::State& State)
{
	for (auto _ : State)
	{
		State.PauseTiming();
		auto Registry = std::make_unique<FRegistry>();
		std::vector<FEntity> Entities;
		Entities.reserve(EntityCount);
		for (std::uint32_t Index = 0; Index < EntityCount; ++Index)
		{
			Entities.push_back(Registry->CreateEntity());
		}
		State.ResumeTiming();
		for (const FEntity Entity : Entities)
		{
			Registry->Add<FTransformComponent>(Entity);
			Registry->Add<FSpinComponent>(Entity);
		}
		State.PauseTiming();
		Registry.reset();
		State.ResumeTiming();
	}
	SetPerEntityTime(State, EntityCount);
}

// Creating an entity and giving it two components, the way a scene load or a spawner does.
void CreateEntitiesWithTwoComponents(benchmark::State& State)
{
	for (auto _ : State)
	{
		auto Registry = std::make_unique<FRegistry>();
		FillRegistry(*Registry);
		State.PauseTiming();
		Registry.reset();
		State.ResumeTiming();
	}
	SetPerEntityTime(State, EntityCount);
}

void EachOverTwoTypes(benchmark::State& State)
{
	FRegistry Registry;
	FillRegistry(Registry);
	for (auto _ : State)
	{
		Registry.Each<FTransformComponent, FSpinComponent>(
		    [](FEntity, FTransformComponent& Transform, const FSpinComponent& Spin)
		    { Transform.Position.y += Spin.RadiansPerSecond; });
		benchmark::ClobberMemory();
	}
	SetPerEntityTime(State, EntityCount);
}

void PackedArraysBaseline(benchmark::State& State)
{
	std::vector<FTransformComponent> Transforms(EntityCount);
	std::vector<FSpinComponent> Spins(EntityCount);
	for (std::uint32_t Index = 0; Index < EntityCount; ++Index)
	{
		Transforms[Index].Position.x = static_cast<float>(Index);
		Spins[Index].RadiansPerSecond = 1.0f;
	}
	for (auto _ : State)
	{
		for (std::size_t Index = 0; Index < Transforms.size(); ++Index)
		{
			Transforms[Index].Position.y += Spins[Index].RadiansPerSecond;
		}
		benchmark::ClobberMemory();
	}
	SetPerEntityTime(State, EntityCount);
}

// Lookups drawn from a small set that stays in cache once warm.
void TryGetWarmEntities(benchmark::State& State)
{
	FRegistry Registry;
	FillRegistry(Registry);
	std::vector<FEntity> Lookups(4096);
	std::mt19937 Random(12345);
	std::uniform_int_distribution<std::uint32_t> PickId(0, EntityCount - 1);
	for (FEntity& Entity : Lookups)
	{
		Entity = FEntity{PickId(Random), 0};
	}
	for (auto _ : State)
	{
		for (const FEntity Entity : Lookups)
		{
			const FTransformComponent* Transform = Registry.TryGet<FTransformComponent>(Entity);
			const float X = Transform != nullptr ? Transform->Position.x : 0.0f;
			benchmark::DoNotOptimize(X);
		}
	}
	SetPerEntityTime(State, Lookups.size());
}

// Every entity once per iteration in shuffled order, so nearly every lookup misses the
// cache: the cost a gameplay system pays chasing handles across a large scene.
void TryGetEveryEntityInRandomOrder(benchmark::State& State)
{
	FRegistry Registry;
	FillRegistry(Registry);
	std::vector<FEntity> Lookups = Registry.GetAliveEntities();
	std::shuffle(Lookups.begin(), Lookups.end(), std::mt19937(12345));
	for (auto _ : State)
	{
		for (const FEntity Entity : Lookups)
		{
			const FTransformComponent* Transform = Registry.TryGet<FTransformComponent>(Entity);
			const float X = Transform != nullptr ? Transform->Position.x : 0.0f;
			benchmark::DoNotOptimize(X);
		}
	}
	SetPerEntityTime(State, Lookups.size());
}
} // namespace

BENCHMARK(CreateEntities)->Unit(benchmark::kMillisecond);
BENCHMARK(AddTwoComponents)->Unit(benchmark::kMillisecond);
BENCHMARK(CreateEntitiesWithTwoComponents)->Unit(benchmark::kMillisecond);
BENCHMARK(EachOverTwoTypes)->Unit(benchmark::kMillisecond);
BENCHMARK(PackedArraysBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(TryGetWarmEntities)->Unit(benchmark::kMicrosecond);
BENCHMARK(TryGetEveryEntityInRandomOrder)->Unit(benchmark::kMillisecond);
