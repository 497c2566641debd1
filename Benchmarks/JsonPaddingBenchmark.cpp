// The memory a check of a file's text takes, whatever padding the file holds: 512 MiB of blanks
// before the version, a string of 512 MiB before it, and 256 MiB of blanks at the bottom of a
// list nested as deep as a reader allows; 256 MiB of one token before it: the digits of a
// fraction, of a whole number too large (which the check refuses, as the parser does), a key,
// empty lists one after another, nulls, short lists and literals mixed, and nulls inside a list
// nested 400 deep; each read to its version as the look at an unopened
// project reads it; the open of the scene whose whole number is too large, refused with a
// sentence of one line; and the open of a scene of 1 GiB whose head already says version 2.
// AddedMiB is the resident peak of one call less what was resident before it.

#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/JsonTextCheck.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoTest/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace
{
constexpr double MiB = 1024.0 * 1024.0;
constexpr std::uint64_t Padding = 512ull << 20;
constexpr std::uint64_t TokenBytes = 256ull << 20;

// The padded files, written once for the whole run.
struct FPaddedFiles
{
	std::filesystem::path Folder = std::filesystem::temp_directory_path() / "korvo-json-padding-bench";
	std::filesystem::path Blanks = Folder / "Blanks.kmap";
	std::filesystem::path LongString = Folder / "LongString.kmap";
	std::filesystem::path DeepBlanks = Folder / "DeepBlanks.kmap";
	std::filesystem::path NewerHead = Folder / "NewerHead.kmap";
	std::filesystem::path LongFraction = Folder / "LongFraction.kmap";
	std::filesystem::path LongWholeNumber = Folder / "LongWholeNumber.kmap";
	std::filesystem::path LongKey = Folder / "LongKey.kmap";
	std::filesystem::path EmptyLists = Folder / "EmptyLists.kmap";
	std::filesystem::path Nulls = Folder / "Nulls.kmap";
	std::filesystem::path MixedRepeats = Folder / "MixedRepeats.kmap";
	std::filesystem::path DeepNulls = Folder / "DeepNulls.kmap";

	FPaddedFiles()
	{
		std::filesystem::create_directories(Folder);
		const std::string Tail = R"("format": "korvo-scene", "version": 1, "entities": []})";
		Write(Blanks, "{", " ", Padding, Tail);
		Write(LongString, "{\"note\": \"", "x", Padding, "\", " + Tail);
		Write(DeepBlanks, "{\"entities\": " + std::string(MaxJsonNestingDepth - 1, '['), " ", Padding / 2,
		      std::string(MaxJsonNestingDepth - 1, ']') + R"(, "format": "korvo-scene", "version": 1})");
		Write(NewerHead, R"({"format": "korvo-scene", "version": 2, "entities": [)", " ", 0, "");
		Write(LongFraction, "{\"x\": -0.", "0", TokenBytes, ", " + Tail);
		Write(LongWholeNumber, "{\"x\": 1", "0", TokenBytes, ", " + Tail);
		Write(LongKey, "{\"", "k", TokenBytes, "\": 1, " + Tail);
		Write(EmptyLists, "{\"x\": [", "[], ", TokenBytes / 4, "[]], " + Tail);
		Write(Nulls, "{\"x\": [", "null,", TokenBytes / 5, "null], " + Tail);
		const std::string Mixed = "true, [], {}, [null], false, {}, ";
		Write(MixedRepeats, "{\"x\": [", Mixed, TokenBytes / Mixed.size(), "null], " + Tail);
		Write(DeepNulls, "{\"entities\": " + std::string(400, '['), "null, ", TokenBytes / 6,
		      "null" + std::string(400, ']') + R"(, "format": "korvo-scene", "version": 1})");
		std::filesystem::resize_file(NewerHead, MaxSceneFileBytes);
	}
	~FPaddedFiles()
	{
		std::error_code Ignored;
		std::filesystem::remove_all(Folder, Ignored);
	}
	FPaddedFiles(const FPaddedFiles&) = delete;
	FPaddedFiles& operator=(const FPaddedFiles&) = delete;

	// Head, Count copies of Pattern, Tail.
	static void Write(const std::filesystem::path& File, const std::string& Head, const std::string& Pattern,
	                  std::uint64_t Count, const std::string& Tail)
	{
		std::ofstream Out(File, std::ios::binary);
		Out << Head;
		const std::uint64_t PerBlock = (1 << 20) / Pattern.size();
		std::string Block;
		for (std::uint64_t Index = 0; Index < PerBlock; ++Index)
		{
			Block += Pattern;
		}
		for (std::uint64_t Written = 0; Written < Count; Written += PerBlock)
		{
			const std::uint64_t Copies = std::min(PerBlock, Count - Written);
			Out.write(Block.data(), static_cast<std::streamsize>(Copies * Pattern.size()));
		}
		Out << Tail;
	}
};

FPaddedFiles& GetFiles()
{
	static FPaddedFiles Files;
	return Files;
}

void MeasurePeak(benchmark::State& State, const std::function<bool()>& Run)
{
	double Added = 0.0;
	for (auto _ : State)
	{
		State.PauseTiming();
		::malloc_trim(0);
		const bool bReset = ResetResidentPeak();
		const auto Before = static_cast<double>(ReadResidentBytes("VmRSS:"));
		State.ResumeTiming();
		if (!Run())
		{
			State.SkipWithError("the file was not judged as it should be");
			break;
		}
		State.PauseTiming();
		Added = std::max(Added, bReset ? static_cast<double>(ReadResidentPeakBytes()) - Before : -MiB);
		State.ResumeTiming();
	}
	State.counters["AddedMiB"] = Added / MiB;
}

// As the look at an unopened project reads a file: as far as its version.
void CheckToTheVersion(benchmark::State& State, const std::filesystem::path& File)
{
	MeasurePeak(State,
	            [&]
	            {
		            const FJsonCheck Check =
		                CheckJsonFile(File, MaxSceneFileBytes, {.Kept = {"version"}, .bStopAfterKept = true});
		            return Check.Parse && Check.Head["version"] == 1;
	            });
}

// Each padded file read to its version, as the look at an unopened project reads it.
const bool bCheckedFilesRegistered = []
{
	const std::pair<const char*, std::filesystem::path FPaddedFiles::*> Files[] = {
	    {"BlanksBeforeTheVersion", &FPaddedFiles::Blanks},
	    {"LongStringBeforeTheVersion", &FPaddedFiles::LongString},
	    {"BlanksDeepInANestedList", &FPaddedFiles::DeepBlanks},
	    {"FractionDigitsBeforeTheVersion", &FPaddedFiles::LongFraction},
	    {"LongKeyBeforeTheVersion", &FPaddedFiles::LongKey},
	    {"EmptyListsBeforeTheVersion", &FPaddedFiles::EmptyLists},
	    {"NullsBeforeTheVersion", &FPaddedFiles::Nulls},
	    {"MixedShortRepeatsBeforeTheVersion", &FPaddedFiles::MixedRepeats},
	    {"NullsDeepInANestedList", &FPaddedFiles::DeepNulls},
	};
	for (const auto& [Name, File] : Files)
	{
		benchmark::RegisterBenchmark(Name,
		                             [File](benchmark::State& State) { CheckToTheVersion(State, GetFiles().*File); })
		    ->Unit(benchmark::kMillisecond)
		    ->Iterations(2);
	}
	return true;
}();

// A whole number this long overflows a double: the parser refuses the text there.
void WholeNumberDigitsBeforeTheVersion(benchmark::State& State)
{
	MeasurePeak(State,
	            [&]
	            {
		            const FJsonCheck Check = CheckJsonFile(GetFiles().LongWholeNumber, MaxSceneFileBytes,
		                                                   {.Kept = {"version"}, .bStopAfterKept = true});
		            return !Check.Parse && Check.Parse.Detail.find("number overflow") != std::string::npos;
	            });
}
BENCHMARK(WholeNumberDigitsBeforeTheVersion)->Unit(benchmark::kMillisecond)->Iterations(2);

// The open of File, refused with a sentence that holds Cause.
void MeasureRefusedOpen(benchmark::State& State, const std::filesystem::path& File, std::string_view Cause)
{
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	MeasurePeak(State,
	            [&]
	            {
		            FRegistry Registry;
		            const TResult<std::vector<FEntity>> Loaded = LoadSceneFromFile(Registry, Types, File);
		            State.counters["SentenceBytes"] = Loaded ? 0.0 : static_cast<double>(Loaded.Error.size());
		            return !Loaded && Loaded.Error.find(Cause) != std::string::npos;
	            });
}

void OpenOfASceneWithAWholeNumberTooLarge(benchmark::State& State)
{
	MeasureRefusedOpen(State, GetFiles().LongWholeNumber, "number overflow");
}
BENCHMARK(OpenOfASceneWithAWholeNumberTooLarge)->Unit(benchmark::kMillisecond)->Iterations(2);

void OpenOfAGigabyteSceneWhoseHeadIsNewer(benchmark::State& State)
{
	MeasureRefusedOpen(State, GetFiles().NewerHead, "newer than the version");
}
BENCHMARK(OpenOfAGigabyteSceneWhoseHeadIsNewer)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace
