// A pile of 1,000 boxes dropped onto a floor and stepped for 600 fixed steps (ten seconds of
// simulation); the "StepTime" counter is the time of one step. Also rays of unbounded length
// over a 10,000-copy foliage field, through the world and straight through the grid.

#include "KorvoPhysics/PhysicsWorld.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Foliage.h"
#include "KorvoCore/Registry.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr int PileSide = 10;
constexpr int PileLevels = 10;
constexpr int StepCount = 600;

void AddPile(FRegistry& Registry)
{
	const FEntity Floor = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Floor).Position = glm::vec3(0.0f, -0.5f, 0.0f);
	Registry.Add<FColliderComponent>(Floor).Size = glm::vec3(100.0f, 1.0f, 100.0f);
	for (int Level = 0; Level < PileLevels; ++Level)
	{
		for (int Row = 0; Row < PileSide; ++Row)
		{
			for (int Column = 0; Column < PileSide; ++Column)
			{
				const FEntity Box = Registry.CreateEntity();
				// Alternate levels shift by half a box so the pile interlocks and settles unevenly.
				const float Shift = (Level % 2 == 0) ? 0.0f : 0.5f;
				Registry.Add<FTransformComponent>(Box).Position =
				    glm::vec3(static_cast<float>(Column) * 1.05f + Shift, 0.6f + static_cast<float>(Level) * 1.1f,
				              static_cast<float>(Row) * 1.05f + Shift);
				Registry.Add<FColliderComponent>(Box);
				Registry.Add<FRigidBodyComponent>(Box);
			}
		}
	}
}

void BM_PileOfBoxes(benchmark::State& State)
{
	for (auto _ : State)
	{
		State.PauseTiming();
		auto Registry = std::make_unique<FRegistry>();
		AddPile(*Registry);
		auto World = std::make_unique<FPhysicsWorld>(*Registry);
		State.ResumeTiming();
		for (int Step = 0; Step < StepCount; ++Step)
		{
			World->Step(1.0f / 60.0f);
		}
		State.PauseTiming();
		World.reset();
		Registry.reset();
		State.ResumeTiming();
	}
	State.counters["StepTime"] =
	    benchmark::Counter(StepCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

FFoliageComponent MakeFoliageField()
{
	std::vector<FFoliageInstance> Instances;
	for (int Row = 0; Row < 100; ++Row)
	{
		for (int Column = 0; Column < 100; ++Column)
		{
			FFoliageInstance Instance;
			Instance.Position = glm::vec3(static_cast<float>(Column) * 2.0f, 0.0f, static_cast<float>(Row) * 2.0f);
			Instances.push_back(Instance);
		}
	}
	FFoliageComponent Foliage;
	Foliage.bCollision = true;
	Foliage.Instances = EncodeFoliageInstances(Instances);
	return Foliage;
}

// Passes between two rows of copies and leaves the field: only the crossing is sampled.
void BM_UnboundedRayOverFoliage(benchmark::State& State)
{
	FRegistry Registry;
	const FEntity Field = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Field);
	Registry.Add<FFoliageComponent>(Field, MakeFoliageField());
	const FPhysicsWorld World(Registry);
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(World.Raycast(glm::vec3(-10.0f, 1.0f, 1.0f), glm::vec3(1.0f, 0.0f, 0.0f),
		                                       std::numeric_limits<float>::infinity()));
	}
}

// The same ray handed to the grid whole: what each ray cost before the world clipped it.
void BM_UnclippedGridRay(benchmark::State& State)
{
	const FFoliageComponent Foliage = SanitizeFoliage(MakeFoliageField());
	const FFoliageCollisionGrid Grid(AcquireFoliageInstances(Foliage), Foliage);
	std::vector<std::uint32_t> Candidates;
	for (auto _ : State)
	{
		Candidates.clear();
		Grid.QueryRay(glm::vec3(-10.0f, 1.0f, 1.0f), glm::vec3(1.0f, 0.0f, 0.0f),
		              std::numeric_limits<float>::infinity(), Candidates);
		benchmark::DoNotOptimize(Candidates.data());
	}
}
} // namespace

BENCHMARK(BM_UnboundedRayOverFoliage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnclippedGridRay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PileOfBoxes)->Unit(benchmark::kMillisecond)->Iterations(3);
