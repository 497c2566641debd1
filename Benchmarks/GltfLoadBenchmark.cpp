// Load time of every shared glTF sample model from memory (the file read is left out):
// each model is loaded 20 times, once per repetition, and the median is its figure. Models
// the loader refuses are timed as well, since a refusal must be cheap too. Missing test
// data registers nothing.

#include "KorvoAssets/GltfLoader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& Path)
{
	std::ifstream Stream(Path, std::ios::binary);
	return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

void LoadModel(benchmark::State& State, const std::filesystem::path& Path)
{
	const std::vector<std::uint8_t> Bytes = ReadAll(Path);
	const std::filesystem::path Folder = Path.parent_path();
	for (auto _ : State)
	{
		TResult<FImportedModel> Model = LoadGltfFromMemory(Bytes, Folder);
		benchmark::DoNotOptimize(Model);
	}
	State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Bytes.size()));
}

const bool bRegistered = []
{
	const std::filesystem::path Root = std::filesystem::path(KORVO_TESTDATA_DIR) / "gltf";
	std::error_code Error;
	std::vector<std::filesystem::path> Folders;
	for (const std::filesystem::directory_entry& Entry : std::filesystem::directory_iterator(Root, Error))
	{
		Folders.push_back(Entry.path());
	}
	std::sort(Folders.begin(), Folders.end());
	for (const std::filesystem::path& Folder : Folders)
	{
		const std::filesystem::path Model = Folder / (Folder.filename().string() + ".gltf");
		if (std::filesystem::exists(Model))
		{
			benchmark::RegisterBenchmark(("GltfLoad/" + Folder.filename().string()).c_str(), LoadModel, Model)
			    ->Iterations(1)
			    ->Repetitions(20)
			    ->ReportAggregatesOnly(true)
			    ->Unit(benchmark::kMicrosecond);
		}
	}
	return true;
}();
} // namespace
