// The foliage brush as the editor runs it once per frame at most: one paint application of a
// 10 m brush with the densest type on the ground of a 257 x 257 terrain (up to 2000 ground
// rays), the same application beside a list near the 200,000-copy cap (the survey of every
// copy), one erase application over that list, and the mouse ray against the terrain and
// 1,000 model boxes.

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/WorldTools/EditorFoliage.h"
#include "KorvoEditorUi/WorldTools/FoliageBrush.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Terrain.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A rolling 257 x 257 terrain over 512 m.
FEditorSession& GetScene()
{
	// The lambda runs on the first call only. Later calls return the same session, so the
	// benchmarks share one terrain and must leave its registry unchanged.
	static const std::unique_ptr<FEditorSession> Session = []
	{
		auto Made = std::make_unique<FEditorSession>();
		const FEntity Ground = Made->CreateWithComponents("Ground", {"Transform", "Terrain"}).Value;
		FTerrainComponent& Terrain = Made->Registry.Get<FTerrainComponent>(Ground);
		Terrain.Resolution = 257;
		Terrain.Size = 512.0f;
		std::vector<std::uint16_t> Samples;
		// Rows run along Z with X innermost, so the sample at (X, Z) has index Z * 257 + X, and
		// 257 x 257 gives 66,049 samples. Resolution must be set before this loop, which reads it
		// for both bounds.
		for (int Z = 0; Z < Terrain.Resolution; ++Z)
		{
			for (int X = 0; X < Terrain.Resolution; ++X)
			{
				const float Height = 3.0f * std::sin(float(X) * 0.1f) * std::cos(float(Z) * 0.13f);
				Samples.push_back(HeightToSample(Height, Terrain.HeightRange));
			}
		}
		Terrain.Heights = EncodeTerrainHeights(Samples);
		return Made;
	}();
	return *Session;
}

std::vector<FFoliageSurfaceBox> MakeBoxes(int Count)
{
	std::vector<FFoliageSurfaceBox> Boxes;
	for (int Index = 0; Index < Count; ++Index)
	{
		FFoliageSurfaceBox Box;
		// Boxes stand 12 apart, 40 to a row. For 1,000 boxes the last index, 999, is column 39 of
		// row 24, at X 228 and Z 138.
		Box.World = glm::translate(
		    glm::mat4(1.0f), glm::vec3(float(Index % 40) * 12.0f - 240.0f, 1.0f, float(Index / 40) * 12.0f - 150.0f));
		Boxes.push_back(Box);
	}
	return Boxes;
}

FFoliageComponent MakeDenseType()
{
	FFoliageComponent Type;
	Type.Density = 10000.0f;
	Type.Radius = 0.0f;
	return Type;
}

std::vector<FFoliageInstance> MakeFarCopies(std::size_t Count)
{
	std::vector<FFoliageInstance> Copies(Count);
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		// Copies fill rows of 500, X from -250 to 249, with rows 0.5 apart from Z -100. 200,000
		// copies make 400 rows and end at Z 99.5, well short of the paint at Z 200 but around the
		// erase at the origin.
		Copies[Index].Position = glm::vec3(float(Index % 500) - 250.0f, 0.0f, float(Index / 500) * 0.5f - 100.0f);
	}
	return Copies;
}

void BM_PaintOnTerrain(benchmark::State& State)
{
	const FFoliageGroundRaycast Ground = MakeFoliageGroundRaycast(GetScene().Registry, true, {});
	const FFoliageComponent Type = MakeDenseType();
	std::uint32_t Random = 1;
	for (auto _ : State)
	{
		// A new empty list per iteration keeps one application's copies from piling up in the
		// next.
		std::vector<FFoliageInstance> Copies;
		benchmark::DoNotOptimize(PaintFoliage(Type, FFoliageBrush{10.0f, 1.0f, 0.5f}, glm::vec3(5.0f, 0.0f, 5.0f),
		                                      Ground, Random, Copies, std::nullopt));
	}
}
BENCHMARK(BM_PaintOnTerrain)->Unit(benchmark::kMillisecond);

void BM_PaintBesideNearlyFullList(benchmark::State& State)
{
	const FFoliageGroundRaycast Ground = MakeFoliageGroundRaycast(GetScene().Registry, true, {});
	FFoliageComponent Type = MakeDenseType();
	Type.Density = 10.0f;
	// Stopping 100 copies below the cap leaves a little room for the application to add to the
	// list.
	const std::vector<FFoliageInstance> Full = MakeFarCopies(FoliageMaxPaintedCopies - 100);
	std::uint32_t Random = 1;
	for (auto _ : State)
	{
		// Each iteration needs the unpainted list again. Copying it is kept out of the time, but
		// freeing it at the end of the loop body is counted, since the timer runs again by then.
		State.PauseTiming();
		std::vector<FFoliageInstance> Copies = Full;
		State.ResumeTiming();
		benchmark::DoNotOptimize(PaintFoliage(Type, FFoliageBrush{10.0f, 1.0f, 0.5f}, glm::vec3(200.0f, 0.0f, 200.0f),
		                                      Ground, Random, Copies, std::nullopt));
	}
}
BENCHMARK(BM_PaintBesideNearlyFullList)->Unit(benchmark::kMillisecond);

void BM_EraseFromFullList(benchmark::State& State)
{
	const std::vector<FFoliageInstance> Full = MakeFarCopies(FoliageMaxPaintedCopies);
	std::uint32_t Random = 1;
	for (auto _ : State)
	{
		// Erasing changes the list, so it is restored from Full, untimed, before each application.
		State.PauseTiming();
		std::vector<FFoliageInstance> Copies = Full;
		State.ResumeTiming();
		benchmark::DoNotOptimize(EraseFoliage(FFoliageBrush{20.0f, 0.5f, 0.5f}, glm::vec3(0.0f), Random, Copies));
	}
}
BENCHMARK(BM_EraseFromFullList)->Unit(benchmark::kMillisecond);

void BM_MouseRayOverTerrainAndBoxes(benchmark::State& State)
{
	const FFoliageGroundRaycast Ground = MakeFoliageGroundRaycast(GetScene().Registry, true, MakeBoxes(1000));
	const glm::vec3 Eye(0.0f, 80.0f, 120.0f);
	// The ray aims from the eye at the origin, about 144 units away, so it looks down across the
	// middle of the terrain and the boxes.
	const glm::vec3 Direction = glm::normalize(glm::vec3(0.0f) - Eye);
	for (auto _ : State)
	{
		glm::vec3 Point(0.0f);
		glm::vec3 Normal(0.0f);
		benchmark::DoNotOptimize(Ground(Eye, Direction, 100000.0f, Point, Normal));
	}
}
BENCHMARK(BM_MouseRayOverTerrainAndBoxes)->Unit(benchmark::kMicrosecond);
} // namespace
