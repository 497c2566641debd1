#include "KorvoAssets/Atmosphere.h"
#include "KorvoAssets/Environment.h"

#include <benchmark/benchmark.h>

namespace
{
// The sky the renderer builds for the built-in environment.
void BM_MakeAtmosphereSky128(benchmark::State& State)
{
	const FSkyParameters Sky;
	for (auto _ : State)
	{
		FCubemap Cube = MakeAtmosphereSky(128, Sky);
		benchmark::DoNotOptimize(Cube.Faces[0].data());
	}
	State.SetLabel("98304 texels, six face threads");
}
BENCHMARK(BM_MakeAtmosphereSky128)->Unit(benchmark::kMillisecond)->UseRealTime();

// Default settings from a 128 sky and from a 512 environment (the size panoramas are converted to).
void BM_BuildIblData(benchmark::State& State)
{
	const FCubemap Source = MakeProceduralSky(static_cast<std::uint32_t>(State.range(0)));
	const FIblSettings Settings;
	for (auto _ : State)
	{
		FIblData Data = BuildIblData(Source, Settings);
		benchmark::DoNotOptimize(Data.Specular.Levels.data());
	}
}
BENCHMARK(BM_BuildIblData)->Arg(128)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
