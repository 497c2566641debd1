// The engine's hull builder against qhull on the same 10,000-point clouds: points on a
// sphere (every point a vertex) and points filling a cube (few vertices, many points to
// drop). Both sides include turning the input into their own format and producing the
// triangle list, so the times compare whole calls. Run them interleaved with
// --benchmark_repetitions and compare the minima.

#include "KorvoPhysics/ConvexHull.h"

#include <benchmark/benchmark.h>

extern "C"
{
#include <libqhull_r/qhull_ra.h>
}

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
constexpr std::size_t PointCount = 10000;

std::vector<glm::vec3> MakeSphereCloud()
{
	std::mt19937 Random(42);
	std::normal_distribution<float> Normal(0.0f, 1.0f);
	std::vector<glm::vec3> Points;
	while (Points.size() < PointCount)
	{
		const glm::vec3 Direction(Normal(Random), Normal(Random), Normal(Random));
		const float Length =
		    std::sqrt(Direction.x * Direction.x + Direction.y * Direction.y + Direction.z * Direction.z);
		if (Length > 1e-3f)
		{
			Points.push_back(Direction / Length);
		}
	}
	return Points;
}

std::vector<glm::vec3> MakeCubeCloud()
{
	std::mt19937 Random(42);
	std::uniform_real_distribution<float> Coordinate(-1.0f, 1.0f);
	std::vector<glm::vec3> Points(PointCount);
	for (glm::vec3& Point : Points)
	{
		Point = glm::vec3(Coordinate(Random), Coordinate(Random), Coordinate(Random));
	}
	return Points;
}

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

void SetTriangleCount(benchmark::State& State, std::size_t Count)
{
	State.counters["Triangles"] = static_cast<double>(Count);
}

void BM_KorvoHullSphere10000(benchmark::State& State)
{
	const std::vector<glm::vec3> Points = MakeSphereCloud();
	std::size_t Triangles = 0;
	for (auto _ : State)
	{
		const FConvexHullMesh Mesh = BuildConvexHull(Points);
		Triangles = Mesh.Triangles.size();
		benchmark::DoNotOptimize(Mesh.Triangles.data());
	}
	SetTriangleCount(State, Triangles);
}

void BM_QhullSphere10000(benchmark::State& State)
{
	const std::vector<glm::vec3> Points = MakeSphereCloud();
	std::size_t Triangles = 0;
	for (auto _ : State)
	{
		const std::vector<std::array<std::uint32_t, 3>> Result = BuildQhullTriangles(Points);
		Triangles = Result.size();
		benchmark::DoNotOptimize(Result.data());
	}
	SetTriangleCount(State, Triangles);
}

void BM_KorvoHullCube10000(benchmark::State& State)
{
	const std::vector<glm::vec3> Points = MakeCubeCloud();
	std::size_t Triangles = 0;
	for (auto _ : State)
	{
		const FConvexHullMesh Mesh = BuildConvexHull(Points);
		Triangles = Mesh.Triangles.size();
		benchmark::DoNotOptimize(Mesh.Triangles.data());
	}
	SetTriangleCount(State, Triangles);
}

void BM_QhullCube10000(benchmark::State& State)
{
	const std::vector<glm::vec3> Points = MakeCubeCloud();
	std::size_t Triangles = 0;
	for (auto _ : State)
	{
		const std::vector<std::array<std::uint32_t, 3>> Result = BuildQhullTriangles(Points);
		Triangles = Result.size();
		benchmark::DoNotOptimize(Result.data());
	}
	SetTriangleCount(State, Triangles);
}
} // namespace

BENCHMARK(BM_KorvoHullSphere10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QhullSphere10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KorvoHullCube10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QhullCube10000)->Unit(benchmark::kMillisecond);
