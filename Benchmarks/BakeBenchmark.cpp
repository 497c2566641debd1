// The light bake's ray scene over 100,000 triangles (a rolling terrain of 250 x 200 quads):
// rays per second of nearest-hit queries from above the ground in scattered directions and of
// any-hit shadow queries towards the sun from the ground, and the probe bake of a 16 x 4 x 16
// volume on 1, 2, 4 and 8 threads (the speed-up is the ratio of the real times).

#include "KorvoEditorUi/Bake/NimbraBaker.h"
#include "KorvoEditorUi/Bake/NimbraScene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int QuadsX = 250;
constexpr int QuadsZ = 200;
constexpr int RaysPerBatch = 4096;

// The mesh vertices and the shadow ray origins both take their height from here, so the two stay
// in step. The result stays within -2.5 and 2.5, which keeps the nearest-hit origins at height 4
// above the ground.
float GroundHeight(float X, float Z)
{
	return 2.0f * std::sin(X * 0.13f) * std::cos(Z * 0.11f) + 0.5f * std::sin(X * 0.7f + Z * 0.5f);
}

const FNimbraScene& GetTerrainScene()
{
	// Built on the first call and shared by the benchmarks below. Each one fetches it before its
	// timed loop, so the build is not measured.
	static const FNimbraScene Scene = []
	{
		FNimbraScene Built;
		std::vector<glm::vec3> Positions;
		for (int Z = 0; Z <= QuadsZ; ++Z)
		{
			for (int X = 0; X <= QuadsX; ++X)
			{
				Positions.emplace_back(float(X), GroundHeight(float(X), float(Z)), float(Z));
			}
		}
		std::vector<std::uint32_t> Indices;
		for (int Z = 0; Z < QuadsZ; ++Z)
		{
			for (int X = 0; X < QuadsX; ++X)
			{
				// Corners are stored row by row, 251 to a row because 250 quads need one more
				// corner. For X = 3, Z = 2 this is 505 and the corner one row on is 756, giving
				// triangles (505, 756, 506) and (506, 756, 757), both wound counter-clockwise seen
				// from above.
				const std::uint32_t Corner = std::uint32_t(Z * (QuadsX + 1) + X);
				const std::uint32_t Below = Corner + QuadsX + 1;
				Indices.insert(Indices.end(), {Corner, Below, Corner + 1, Corner + 1, Below, Below + 1});
			}
		}
		Built.AddMesh(Positions, Indices, glm::mat4(1.0f), glm::vec3(0.5f), glm::vec3(0.0f));
		Built.Build();
		return Built;
	}();
	return Scene;
}

struct FRay
{
	glm::vec3 Origin;
	glm::vec3 Direction;
};

// Fixed pseudo-random rays so every run traces the same work.
std::vector<FRay> MakeRays(bool bShadow)
{
	std::uint32_t State = 12345;
	const auto Next = [&State]()
	{
		State = State * 1664525u + 1013904223u;
		// Dropping the low 8 bits leaves 24, which a float holds exactly, so the quotient is at
		// least 0 and always below 1.
		return float(State >> 8) / 16777216.0f;
	};
	std::vector<FRay> Rays;
	for (int Index = 0; Index < RaysPerBatch; ++Index)
	{
		const float X = Next() * QuadsX;
		const float Z = Next() * QuadsZ;
		if (bShadow)
		{
			Rays.push_back({glm::vec3(X, GroundHeight(X, Z) + 0.01f, Z), glm::normalize(glm::vec3(0.6f, 0.35f, 0.2f))});
		}
		else
		{
			// Y runs from -1.2 to 0.8, so more rays head down to the terrain than up to the sky.
			const glm::vec3 Direction(Next() * 2.0f - 1.0f, Next() * 2.0f - 1.2f, Next() * 2.0f - 1.0f);
			Rays.push_back({glm::vec3(X, 4.0f, Z), glm::normalize(Direction)});
		}
	}
	return Rays;
}

void BM_ClosestHit(benchmark::State& State)
{
	const FNimbraScene& Scene = GetTerrainScene();
	const std::vector<FRay> Rays = MakeRays(false);
	for (auto _ : State)
	{
		for (const FRay& Ray : Rays)
		{
			FNimbraHit Hit;
			benchmark::DoNotOptimize(Scene.Raycast(Ray.Origin, Ray.Direction, 100000.0f, Hit));
			benchmark::DoNotOptimize(Hit);
		}
	}
	State.SetItemsProcessed(State.iterations() * RaysPerBatch);
	State.counters["triangles"] = double(Scene.Triangles.size());
}
BENCHMARK(BM_ClosestHit)->Unit(benchmark::kMillisecond);

void BM_AnyHit(benchmark::State& State)
{
	const FNimbraScene& Scene = GetTerrainScene();
	const std::vector<FRay> Rays = MakeRays(true);
	for (auto _ : State)
	{
		for (const FRay& Ray : Rays)
		{
			benchmark::DoNotOptimize(Scene.IsOccluded(Ray.Origin, Ray.Direction, 100000.0f));
		}
	}
	State.SetItemsProcessed(State.iterations() * RaysPerBatch);
}
BENCHMARK(BM_AnyHit)->Unit(benchmark::kMillisecond);

void BM_ProbeBake(benchmark::State& State)
{
	FNimbraBakeInput Input;
	Input.Scene = &GetTerrainScene();
	Input.Layout.Counts = glm::ivec3(16, 4, 16);
	Input.Layout.Origin = glm::vec3(20.0f, 3.0f, 20.0f);
	Input.Layout.Spacing = 8.0f;
	Input.Sun.Direction = glm::normalize(glm::vec3(0.6f, 0.35f, 0.2f));
	Input.Sun.Radiance = glm::vec3(3.0f);
	Input.Sky = MakeConstantCubemap(8, glm::vec3(0.4f, 0.6f, 1.0f));
	Input.RaysPerProbe = 256;
	Input.Bounces = 2;
	Input.Threads = std::uint32_t(State.range(0));
	for (auto _ : State)
	{
		TResult<FNimbraProbeGrid> Result = BakeNimbraProbes(Input, nullptr);
		benchmark::DoNotOptimize(Result);
	}
	// 1024 is the 16 x 4 x 16 probe count and 2 equals Bounces. Both are literals, so a change to
	// either setting above has to be repeated here.
	State.SetItemsProcessed(State.iterations() * 1024 * 2);
}
// Real time is needed because the default CPU time covers the main thread alone and would miss
// work done on other threads.
BENCHMARK(BM_ProbeBake)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
