// Exports the development content for this computer through the export job, then runs the
// player copied into the exported folder on it under the test display.

#include "KorvoEditorUi/Export/ExportJob.h"
#include "KorvoEditorUi/Export/ExportTargets.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace
{
struct FRun
{
	// Stays -1 when the program could not be started or did not exit normally, so neither can pass
	// for a success.
	int ExitCode = -1;
	std::string Output;
};

// Runs the program through the shell and collects its output and exit code. The quotes keep a name
// with a space, such as "Sample Game", one word, and 2>&1 puts error messages into the same text
// the tests search.
FRun RunProgram(const std::filesystem::path& Program, const std::string& Arguments)
{
	FRun Run;
	// The test display now and then refuses a connection; only that earns another run.
	for (int Attempt = 0; Attempt < 3; ++Attempt)
	{
		// Starts afresh on each attempt; output left from a refused one would trigger another run
		// even after a success.
		Run = FRun();
		const std::string Command = "'" + Program.string() + "' " + Arguments + " 2>&1";
		FILE* Pipe = popen(Command.c_str(), "r");
		if (!Pipe)
		{
			return Run;
		}
		std::array<char, 4096> Buffer{};
		std::size_t Read = 0;
		// Reads to the end of the output first: pclose closes the pipe and then waits for the exit
		// status.
		while ((Read = std::fread(Buffer.data(), 1, Buffer.size(), Pipe)) > 0)
		{
			Run.Output.append(Buffer.data(), Read);
		}
		const int Status = pclose(Pipe);
		Run.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
		if (Run.Output.find("Failed to open display") == std::string::npos)
		{
			break;
		}
	}
	return Run;
}

// Changes one bit of the first byte, so a second call restores the file. The size stays the same,
// so a check of sizes alone would not notice the damage.
void FlipFirstByte(const std::filesystem::path& File)
{
	std::fstream Stream(File, std::ios::in | std::ios::out | std::ios::binary);
	char Byte = 0;
	Stream.read(&Byte, 1);
	Byte = static_cast<char>(Byte ^ 0x01);
	// The seek is needed twice over: to return to the byte just read, and because a file stream
	// must be repositioned between reading and writing.
	Stream.seekp(0);
	Stream.write(&Byte, 1);
}
} // namespace

TEST(ExportedGame, TheSampleProjectRunsFromItsExportAndAChangedFileFailsVerification)
{
	const std::filesystem::path Content = std::filesystem::path(KORVO_SOURCE_DIR) / "Content";
	// The runtimes folder and the chosen program stay empty because the host uses only the built
	// player.
	const FExportTargetStatus Target = GetExportTargetStatus(GetHostExportTarget(), KORVO_RUNTIME_PROGRAM, {}, {});
	ASSERT_TRUE(Target.bReady) << Target.Message;

	FTempFolder Folder;
	FGameManifest Manifest;
	Manifest.Name = "Sample Game";
	Manifest.Scenes = {"Scenes/Showcase.kmap"};
	FExportOptions Options;
	Options.ContentFolder = Content;
	Options.RuntimeProgram = Target.RuntimeProgram;
	Options.OutputFolder = Folder.Get() / "Export" / GetExportTargetInfo(GetHostExportTarget()).FolderName;

	FExportJob Job;
	ASSERT_TRUE(Job.Start(Manifest, Options));
	Job.Wait();
	const auto Result = Job.TakeResult();
	// Two separate questions: whether the job handed out a result at all, and whether that result
	// is a success.
	ASSERT_TRUE(Result);
	ASSERT_TRUE(*Result) << Result->Error;
	const std::filesystem::path Program = Result->Value.ProgramPath;
	EXPECT_EQ(Program, Options.OutputFolder / "Sample Game");

	const FRun Played = RunProgram(Program, "--verify --smoke-test");
	// The untouched export has to pass first, or the failures below would prove nothing about the
	// damaged files.
	EXPECT_EQ(Played.ExitCode, 0) << Played.Output;

	const TResult<FGameManifest> Written = LoadGameManifest(Options.OutputFolder / "Game.json");
	ASSERT_TRUE(Written) << Written.Error;
	ASSERT_FALSE(Written.Value.Files.empty());
	// The first and the last file of the manifest, so a verification that stops early is caught.
	for (const std::string& Damaged : {Written.Value.Files.front().Path, Written.Value.Files.back().Path})
	{
		const std::filesystem::path File = Options.OutputFolder / "Content" / Damaged;
		FlipFirstByte(File);
		const FRun Checked = RunProgram(Program, "--verify --smoke-test");
		EXPECT_NE(Checked.ExitCode, 0) << Checked.Output;
		EXPECT_NE(Checked.Output.find("changed: " + Damaged), std::string::npos) << Checked.Output;
		// Restores the file, so the next round has exactly one damaged file.
		FlipFirstByte(File);
	}
}
