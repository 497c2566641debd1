// The engine's hull builder against qhull on the same 10,000-point clouds: points on a
// sphere (every point a vertex) and points filling a cube (few vertices, many points to
// drop). Both sides include turning the input into their own format and producing the
// triangle list, so the times compare whole calls. Run them interleaved with
// --benchmark_repetitions and compare the minima.

#include "KorvoPhysics/ConvexHull.h"
#include "PointClouds.h"

#include <benchmark/benchmark.h>

extern "C"
{
#include <libqhull_r/qhull_ra.h>
}

#include <array>
#include <cstdio>
#include <vector>

namespace
{
constexpr std::size_t PointCount = 10000;

// Triangulated output ("Qt"), the same shape of result the engine returns.
std::vector<std::array<std::uint32_t, 3>> BuildQhullTriangles(const std::vector<glm::vec3>& Points)
{
	std::vector<coordT> Coordinates;
	Coordinates.reserve(Points.size() * 3);
	for (const glm::vec3& Point : Points)
	{
		Coordinates.insert(Coordinates.end(), {Point.x, Point.y, Point.z});
	}
	qhT State;
	qhT* qh = &State;
	qh_zero(qh, stderr);
	char Options[] = "qhull Qt";
	std::vector<std::array<std::uint32_t, 3>> Triangles;
	if (qh_new_qhull(qh, 3, static_cast<int>(Points.size()), Coordinates.data(), False, Options, nullptr, stderr) == 0)
	{
		facetT* facet = nullptr;
		FORALLfacets
		{
			std::array<std::uint32_t, 3> Triangle{};
			std::size_t Corner = 0;
			vertexT* vertex = nullptr;
			vertexT** vertexp = nullptr;
			FOREACHvertex_(facet->vertices)
			{
				if (Corner < 3)
				{
					Triangle[Corner++] = static_cast<std::uint32_t>(qh_pointid(qh, vertex->point));
				}
			}
			Triangles.push_back(Triangle);
		}
	}
	qh_freeqhull(qh, !qh_ALL);
	int CurrentLong = 0;
	int TotalLong = 0;
	qh_memfreeshort(qh, &CurrentLong, &TotalLong);
	return Triangles;
}

// Times Build over Points and reports how many triangles it made, so both sides are seen to agree.
template <typename TBuild> void TimeHull(benchmark::State& State, const std::vector<glm::vec3>& Points, TBuild Build)
{
	std::size_t Triangles = 0;
	for (auto _ : State)
	{
		const auto Result = Build(Points);
		Triangles = Result.size();
		benchmark::DoNotOptimize(Result.data());
	}
	State.counters["Triangles"] = static_cast<double>(Triangles);
}

std::vector<std::array<std::uint32_t, 3>> BuildKorvoTriangles(const std::vector<glm::vec3>& Points)
{
	return BuildConvexHull(Points).Triangles;
}

void BM_KorvoHullSphere10000(benchmark::State& State)
{
	TimeHull(State, MakeSphereCloud(PointCount), BuildKorvoTriangles);
}

void BM_QhullSphere10000(benchmark::State& State)
{
	TimeHull(State, MakeSphereCloud(PointCount), BuildQhullTriangles);
}

void BM_KorvoHullCube10000(benchmark::State& State)
{
	TimeHull(State, MakeCubeCloud(PointCount), BuildKorvoTriangles);
}

void BM_QhullCube10000(benchmark::State& State)
{
	TimeHull(State, MakeCubeCloud(PointCount), BuildQhullTriangles);
}
} // namespace

BENCHMARK(BM_KorvoHullSphere10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QhullSphere10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KorvoHullCube10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QhullCube10000)->Unit(benchmark::kMillisecond);
