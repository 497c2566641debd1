// Exporting 1 GiB of content in 64 files on a warm cache: the plan, the copy with its proof
// against the source's hash, the manifest and the final verification, as one export does.

#include "KorvoEditorUi/Export/GameExport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int FileCount = 64;
constexpr std::size_t FileSize = std::size_t(16) << 20; // 64 files of 16 MiB make 1 GiB

const char* EmptyScene = "{\n\t\"format\": \"korvo-scene\",\n\t\"version\": 1,\n\t\"entities\": []\n}\n";

void WriteFile(const std::filesystem::path& Path, const char* Bytes, std::size_t Size)
{
	// An output stream does not create missing folders, so they have to exist before it opens.
	std::filesystem::create_directories(Path.parent_path());
	std::ofstream Stream(Path, std::ios::binary);
	Stream.write(Bytes, static_cast<std::streamsize>(Size));
}

void ExportOneGibibyte(benchmark::State& State)
{
	// The random suffix keeps the folders of two runs apart.
	const std::filesystem::path Root =
	    std::filesystem::temp_directory_path() / ("korvo-export-bench-" + std::to_string(std::random_device()()));
	const std::filesystem::path Content = Root / "Content";
	std::vector<char> Bytes(FileSize);
	// One buffer serves all the files. The fixed seed gives the same content in every run.
	std::mt19937_64 Random(7);
	for (char& Byte : Bytes)
	{
		Byte = static_cast<char>(Random());
	}
	for (int Index = 0; Index < FileCount; ++Index)
	{
		// Changing the first byte, 0 to 63, makes each file's content differ, so no two chunks are
		// duplicates.
		Bytes[0] = static_cast<char>(Index);
		WriteFile(Content / "Data" / ("Chunk" + std::to_string(Index) + ".bin"), Bytes.data(), Bytes.size());
	}
	WriteFile(Content / "Scenes/Main.kmap", EmptyScene, std::char_traits<char>::length(EmptyScene));
	WriteFile(Root / "KorvoRuntime", "program", 7);

	FGameManifest Manifest;
	Manifest.Scenes = {"Scenes/Main.kmap"};
	Manifest.Include = {"Data"};
	FExportOptions Options;
	Options.ContentFolder = Content;
	Options.RuntimeProgram = Root / "KorvoRuntime";
	// The output lies under Root, so the one removal at the end clears it along with the source.
	Options.OutputFolder = Root / "Export";

	for (auto _ : State)
	{
		const TResult<FExportReport> Report = ExportGame(Manifest, Options);
		if (!Report)
		{
			State.SkipWithError(Report.Error.c_str());
			// Leaving the loop rather than returning lets the removal below run after a failed
			// export too.
			break;
		}
		benchmark::DoNotOptimize(Report.Value.BytesCopied);
	}
	// Only the chunks count: 64 x 16,777,216 is 1,073,741,824 bytes per iteration. The scene,
	// program and manifest are left out.
	State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * FileCount *
	                        static_cast<std::int64_t>(FileSize));
	std::error_code Ignored;
	// With an error code passed in, a failed removal does not throw.
	std::filesystem::remove_all(Root, Ignored);
}
BENCHMARK(ExportOneGibibyte)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
} // namespace
