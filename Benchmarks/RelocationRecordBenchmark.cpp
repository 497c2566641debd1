// Judging a relocation record a received project holds, from 1,000 move lines to 1,000,000
// (about 32 MB, the most a record may hold), as the next open does before it reads the project.
// Refused: the last line's path reaches a link once an earlier line moves its folder, so every
// line is checked before the verdict. Carried out: no item the lines name stands, so nothing
// moves and the record is undone and removed.

#include "KorvoEditorUi/Content/RelocationRecord.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace
{
std::filesystem::path MakeFolder(const char* Name)
{
	const std::filesystem::path Folder =
	    std::filesystem::temp_directory_path() / (std::string(Name) + "-" + std::to_string(std::random_device()()));
	std::filesystem::create_directories(Folder / "Content");
	return Folder;
}

// "move Old/<n>\tNew/<n>" for each line, then the lines that end it: a million lines fit the bound.
void WriteRecord(const std::filesystem::path& Content, std::int64_t Lines, const std::string& Ending)
{
	std::string Text = "korvo-relocation 2\nverb move\nitem Old\tNew\n";
	for (std::int64_t Line = 0; Line < Lines; ++Line)
	{
		const std::string Part = std::to_string(Line);
		Text += "move Old/" + Part + "\tNew/" + Part + "\n";
	}
	std::ofstream(GetRelocationRecordPath(Content), std::ios::binary) << Text << Ending;
}

void JudgeRefusedRecord(benchmark::State& State)
{
	const std::filesystem::path Project = MakeFolder("korvo-record-refused");
	const std::filesystem::path Content = Project / "Content";
	std::filesystem::create_directories(Content / "Crates");
	std::filesystem::create_directories(Project / "Elsewhere");
	std::filesystem::create_directory_symlink(Project / "Elsewhere", Content / "Crates/Sub");
	WriteRecord(Content, State.range(0) - 2, "move Box\tCrates\nmove Box/Sub\tKept\n");
	for (auto _ : State)
	{
		const TResult<std::string> Judged = RecoverRelocation(Content);
		if (Judged || Judged.Error.find("names at line") == std::string::npos)
		{
			State.SkipWithError("the record was not refused for the link");
			break;
		}
	}
	std::filesystem::remove_all(Project);
}
BENCHMARK(JudgeRefusedRecord)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

void JudgeCarriedOutRecord(benchmark::State& State)
{
	const std::filesystem::path Project = MakeFolder("korvo-record-carried");
	const std::filesystem::path Content = Project / "Content";
	for (auto _ : State)
	{
		State.PauseTiming();
		WriteRecord(Content, State.range(0), "");
		State.ResumeTiming();
		const TResult<std::string> Judged = RecoverRelocation(Content);
		if (!Judged || std::filesystem::exists(GetRelocationRecordPath(Content)))
		{
			State.SkipWithError("the record was not carried out");
			break;
		}
	}
	std::filesystem::remove_all(Project);
}
BENCHMARK(JudgeCarriedOutRecord)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
} // namespace
