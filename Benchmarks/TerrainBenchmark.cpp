// Terrain costs at the largest size (513 x 513 samples, 100 units a side): one frame of a
// sculpt stroke with the default brush (radius 10, about 6,400 samples under it), starting a
// stroke, writing the heights back as text, reading them again, naming the terrain, the
// per-frame sync of an unchanged terrain, and building its mesh.

#include "KorvoAssets/TerrainModel.h"
#include "KorvoCore/GeneratedModels.h"
#include "KorvoCore/Terrain.h"
#include "KorvoCore/TerrainSculpt.h"
#include "KorvoCore/TerrainStore.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// Fills a grid of the largest resolution with waves of at most 6 units up or down, computed from
// the sample indices alone, so each benchmark here starts from the same heights.
FHeightGrid MakeHillyGrid()
{
	FTerrainComponent Component;
	Component.Resolution = TerrainMaxResolution;
	FHeightGrid Grid = MakeFlatHeightGrid(Component);
	for (std::int32_t Z = 0; Z < Grid.Resolution; ++Z)
	{
		for (std::int32_t X = 0; X < Grid.Resolution; ++X)
		{
			const float Height =
			    6.0f * std::sin(static_cast<float>(X) * 0.05f) * std::cos(static_cast<float>(Z) * 0.04f);
			// Samples lie row by row along X: at 513 a side, X = 2 and Z = 1 land at 1 * 513 + 2 =
			// 515. The cast makes the index arithmetic unsigned and as wide as the vector's own.
			Grid.Samples[static_cast<std::size_t>(Z) * Grid.Resolution + X] = HeightToSample(Height, Grid.HeightRange);
		}
	}
	return Grid;
}

// The resolution set here must match the grid's, since the text is encoded from that grid's
// samples.
FTerrainComponent MakeHillyComponent()
{
	FTerrainComponent Component;
	Component.Resolution = TerrainMaxResolution;
	Component.Heights = EncodeTerrainHeights(MakeHillyGrid().Samples);
	return Component;
}

void SculptStep(benchmark::State& State)
{
	// The argument is the tool's enumerator value, cast without a check, so a number registered
	// below must be one that ETerrainTool defines.
	const auto Tool = static_cast<ETerrainTool>(State.range(0));
	FTerrainStroke Stroke;
	// Begun once, outside the timing: each step works on the heights the earlier steps left.
	Stroke.Begin(MakeHillyGrid(), Tool, FTerrainBrush{}, {0.0f, 0.0f});
	float X = -30.0f;
	for (auto _ : State)
	{
		// A moving brush, as while dragging; 1/60 s per frame.
		benchmark::DoNotOptimize(Stroke.Apply({X, 5.0f}, 1.0f / 60.0f, false));
		// X runs from -30 to 30.5 in steps of 0.5 and then jumps back, which makes 122 brush
		// positions a sweep.
		X = X > 30.0f ? -30.0f : X + 0.5f;
	}
	State.SetLabel(std::string(GetTerrainToolName(Tool)));
}
BENCHMARK(SculptStep)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void SculptStepWithWriteBack(benchmark::State& State)
{
	FTerrainStroke Stroke;
	Stroke.Begin(MakeHillyGrid(), ETerrainTool::Raise, FTerrainBrush{}, {0.0f, 0.0f});
	FTerrainComponent Component;
	Component.Resolution = TerrainMaxResolution;
	for (auto _ : State)
	{
		// The heights are encoded only when the step reports true, while the naming below is timed
		// on every pass.
		if (Stroke.Apply({0.0f, 0.0f}, 1.0f / 60.0f, false))
		{
			Component.Heights = EncodeTerrainHeights(Stroke.Grid.Samples);
		}
		benchmark::DoNotOptimize(MakeTerrainAsset(Component));
	}
}
BENCHMARK(SculptStepWithWriteBack)->Unit(benchmark::kMicrosecond);

void BeginStroke(benchmark::State& State)
{
	const FHeightGrid Grid = MakeHillyGrid();
	for (auto _ : State)
	{
		// A new stroke per pass, so its construction and destruction are timed along with Begin.
		FTerrainStroke Stroke;
		Stroke.Begin(Grid, ETerrainTool::Raise, FTerrainBrush{}, {0.0f, 0.0f});
		benchmark::DoNotOptimize(Stroke.Heights.data());
	}
}
BENCHMARK(BeginStroke)->Unit(benchmark::kMicrosecond);

void EncodeHeights(benchmark::State& State)
{
	const FHeightGrid Grid = MakeHillyGrid();
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(EncodeTerrainHeights(Grid.Samples));
	}
}
BENCHMARK(EncodeHeights)->Unit(benchmark::kMicrosecond);

void DecodeHeights(benchmark::State& State)
{
	const FTerrainComponent Component = MakeHillyComponent();
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(MakeHeightGrid(Component));
	}
}
BENCHMARK(DecodeHeights)->Unit(benchmark::kMicrosecond);

void NameTerrain(benchmark::State& State)
{
	const FTerrainComponent Component = MakeHillyComponent();
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(MakeTerrainAsset(Component));
	}
}
BENCHMARK(NameTerrain)->Unit(benchmark::kMicrosecond);

void SyncUnchangedTerrain(benchmark::State& State)
{
	FRegistry Registry;
	const FEntity Entity = Registry.CreateEntity();
	Registry.Add<FTerrainComponent>(Entity, MakeHillyComponent());
	Registry.Add<FModelComponent>(Entity);
	// The first sync meets a terrain it has not seen yet; doing it before the loop keeps that cost
	// out of the timed calls.
	SyncGeneratedModels(Registry);
	for (auto _ : State)
	{
		SyncGeneratedModels(Registry);
	}
	ClearPublishedTerrains();
}
BENCHMARK(SyncUnchangedTerrain)->Unit(benchmark::kMicrosecond);

void GenerateMesh(benchmark::State& State)
{
	const FHeightGrid Grid = MakeHillyGrid();
	for (auto _ : State)
	{
		const FStaticMeshData Mesh = GenerateTerrainMesh(Grid);
		benchmark::DoNotOptimize(Mesh.Vertices.data());
	}
	// Counted from the grid's samples, 513 * 513 = 263,169, because each mesh is gone when its
	// pass ends.
	State.counters["Vertices"] = static_cast<double>(Grid.Samples.size());
}
BENCHMARK(GenerateMesh)->Unit(benchmark::kMillisecond);
} // namespace
