// CPU skinning against the machine's memory bandwidth. The skinning cases count the bytes a
// call must move (each vertex, its joints and weights read, the skinned vertex written); the
// copy case moves a buffer far larger than the caches on the same number of threads, the
// bound skinning is measured against. 1M vertices spread over 8 parts (8 threads); 100k
// vertices show what a call costs when the work is small.

#include "KorvoAssets/Skinning.h"
#include "KorvoCore/WorkerPool.h"

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr std::size_t JointCount = 64;
constexpr std::size_t BytesPerSkinnedVertex = 2 * sizeof(FStaticVertex) + sizeof(glm::u16vec4) + sizeof(glm::vec4);

FSkinSource MakeFourInfluenceSource(std::size_t Count)
{
	std::mt19937 Random(7);
	std::uniform_real_distribution<float> Coordinate(-1.0f, 1.0f);
	std::uniform_int_distribution<int> PickJoint(0, JointCount - 1);
	FSkinSource Source;
	Source.Vertices.resize(Count);
	Source.Joints.resize(Count);
	Source.Weights.resize(Count);
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		FStaticVertex& Vertex = Source.Vertices[Index];
		Vertex.Position = glm::vec3(Coordinate(Random), Coordinate(Random), Coordinate(Random));
		Vertex.Normal = glm::normalize(glm::vec3(Coordinate(Random), Coordinate(Random), 2.0f));
		Vertex.Tangent = glm::vec4(glm::normalize(glm::vec3(2.0f, Coordinate(Random), Coordinate(Random))), 1.0f);
		const glm::vec4 Raw(1.0f + Coordinate(Random), 1.0f + Coordinate(Random), 1.0f + Coordinate(Random),
		                    1.0f + Coordinate(Random));
		Source.Weights[Index] = Raw / (Raw.x + Raw.y + Raw.z + Raw.w);
		Source.Joints[Index] = glm::u16vec4(PickJoint(Random), PickJoint(Random), PickJoint(Random), PickJoint(Random));
	}
	return Source;
}

std::vector<glm::mat4> MakePose()
{
	std::vector<glm::mat4> Joints;
	for (std::size_t Joint = 0; Joint < JointCount; ++Joint)
	{
		const float Angle = 0.05f * static_cast<float>(Joint);
		Joints.push_back(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, Angle, 0.0f)), Angle,
		                             glm::vec3(0.0f, 1.0f, 0.0f)));
	}
	return Joints;
}

void SkinOnSharedPool(benchmark::State& State)
{
	const std::size_t Count = static_cast<std::size_t>(State.range(0));
	const FSkinSource Source = MakeFourInfluenceSource(Count);
	const std::vector<glm::mat4> Joints = MakePose();
	std::vector<FStaticVertex> Out;
	SkinVertices(Source, Joints, Out);
	for (auto _ : State)
	{
		SkinVertices(Source, Joints, Out);
		benchmark::DoNotOptimize(Out.data());
		benchmark::ClobberMemory();
	}
	State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Count * BytesPerSkinnedVertex));
	State.counters["Parts"] = static_cast<double>(
	    GetSkinningPartCount(Count, 1 + static_cast<unsigned>(GetSharedWorkerPool().GetWorkerCount())));
}

// Eight threads each copying their slice of 256 MB: bytes read plus bytes written.
void CopyOnEightThreads(benchmark::State& State)
{
	constexpr std::size_t Size = std::size_t{256} << 20;
	constexpr std::size_t Threads = 8;
	std::vector<unsigned char> From(Size, 1);
	std::vector<unsigned char> To(Size, 2);
	FWorkerPool Pool(Threads - 1);
	for (auto _ : State)
	{
		Pool.ParallelFor(Threads,
		                 [&](std::size_t Slice)
		                 {
			                 const std::size_t Begin = Size / Threads * Slice;
			                 std::memcpy(To.data() + Begin, From.data() + Begin, Size / Threads);
		                 });
		benchmark::DoNotOptimize(To.data());
		benchmark::ClobberMemory();
	}
	State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * 2 * Size));
}
} // namespace

BENCHMARK(SkinOnSharedPool)
    ->Name("SkinFourInfluences/Vertices")
    ->Arg(1000000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CopyOnEightThreads)
    ->Name("MemoryBandwidth/Copy256MBOnEightThreads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
