// Hull construction over large clouds and convex decomposition of a 5,000-triangle mesh.

#include "KorvoPhysics/ConvexDecomposition.h"
#include "KorvoPhysics/ConvexHull.h"
#include "PointClouds.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// A torus of 50 x 50 quads: 5,000 triangles and not convex, so decomposition has to split.
void MakeTorus(std::vector<glm::vec3>& OutVertices, std::vector<std::uint32_t>& OutIndices)
{
	constexpr int Major = 50;
	constexpr int Minor = 50;
	for (int I = 0; I < Major; ++I)
	{
		// U goes round the main ring and V round the tube. Neither loop emits the closing point at
		// a full turn, so no vertex is stored twice along the seams.
		const float U = 6.2831853f * static_cast<float>(I) / Major;
		for (int J = 0; J < Minor; ++J)
		{
			const float V = 6.2831853f * static_cast<float>(J) / Minor;
			// Distance from the Y axis, from 0.65 on the inside to 1.35 on the outside, so the
			// hole stays open.
			const float Ring = 1.0f + 0.35f * std::cos(V);
			OutVertices.emplace_back(Ring * std::cos(U), 0.35f * std::sin(V), Ring * std::sin(U));
		}
	}
	const auto At = [](int I, int J)
	{
		// The modulo joins the last row and column back to the first: At(50, 3) gives 3, and At(2,
		// 50) gives 100, the same vertex as At(2, 0).
		return static_cast<std::uint32_t>((I % Major) * Minor + (J % Minor));
	};
	for (int I = 0; I < Major; ++I)
	{
		for (int J = 0; J < Minor; ++J)
		{
			OutIndices.insert(OutIndices.end(), {At(I, J), At(I + 1, J), At(I, J + 1)});
			OutIndices.insert(OutIndices.end(), {At(I, J + 1), At(I + 1, J), At(I + 1, J + 1)});
		}
	}
}

void BM_BuildConvexHullCube10000(benchmark::State& State)
{
	const std::vector<glm::vec3> Points = MakeCubeCloud(10000);
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(BuildConvexHull(Points));
	}
}
BENCHMARK(BM_BuildConvexHullCube10000)->Unit(benchmark::kMillisecond);

void BM_BuildConvexHullSphere10000(benchmark::State& State)
{
	const std::vector<glm::vec3> Points = MakeSphereCloud(10000);
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(BuildConvexHull(Points));
	}
}
BENCHMARK(BM_BuildConvexHullSphere10000)->Unit(benchmark::kMillisecond);

void BM_BuildLimitedConvexHullSphere10000(benchmark::State& State)
{
	const std::vector<glm::vec3> Points = MakeSphereCloud(10000);
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(BuildLimitedConvexHull(Points, 256));
	}
}
BENCHMARK(BM_BuildLimitedConvexHullSphere10000)->Unit(benchmark::kMillisecond);

void BM_DecomposeConvexTorus5000(benchmark::State& State)
{
	std::vector<glm::vec3> Vertices;
	std::vector<std::uint32_t> Indices;
	MakeTorus(Vertices, Indices);
	// The fields are filled by position. Only the first varies, 8 or 64 from the Arg calls below;
	// the other two stay fixed so the runs differ in one setting.
	const FDecomposeSettings Settings{static_cast<std::int32_t>(State.range(0)), 32, 0.5f};
	// Declared outside the loop so that the count from the last iteration is still there for the
	// counter.
	std::size_t Hulls = 0;
	for (auto _ : State)
	{
		const std::vector<FCollisionConvex> Convexes = DecomposeConvex(Vertices, Indices, Settings);
		Hulls = Convexes.size();
		benchmark::DoNotOptimize(Convexes.data());
	}
	State.counters["Hulls"] = static_cast<double>(Hulls);
}
BENCHMARK(BM_DecomposeConvexTorus5000)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);
} // namespace
