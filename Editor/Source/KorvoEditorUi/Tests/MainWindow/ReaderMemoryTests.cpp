// What the editor's start-up, its scene open and the player's scene open take in memory for a
// scene file of tens of megabytes they do not need, cannot take quickly, or must refuse. Each
// case runs its reader in a forked child and counts what the read adds to its memory at the
// peak, so neither the test program's own memory nor a busy machine changes the figure. The
// recovery copy of such a scene is measured the same way.

#include "MainWindow/EditorUiFixture.h"

#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Project/Recovery.h"
#include "KorvoEditorUi/Project/RecoveryWriter.h"
#include "KorvoGame/RuntimeWorld.h"
#include "KorvoTest/CubeLevel.h"
#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/ResidentMemory.h"
#include "Support/WideScene.h"

#include <fmt/format.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr std::uint64_t MiB = 1ull << 20;

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the resident size also holds the freed blocks its quarantine keeps, so
// there the growth of the live heap is counted instead, from the allocator's own hooks.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void*);

std::atomic<std::int64_t> HeapGrowth = 0;
std::atomic<std::int64_t> HeapGrowthPeak = 0;

void NoteAllocation(const volatile void*, std::size_t Size)
{
	const std::int64_t Now = HeapGrowth += static_cast<std::int64_t>(Size);
	for (std::int64_t Peak = HeapGrowthPeak; Now > Peak && !HeapGrowthPeak.compare_exchange_weak(Peak, Now);)
	{
	}
}

void NoteRelease(const volatile void* Block)
{
	HeapGrowth -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(Block));
}

// What Read added to the live heap at its peak.
std::uint64_t MeasureGrowth(const std::function<std::string()>& Read, std::string& OutSaid)
{
	__sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteRelease);
	OutSaid = Read();
	return static_cast<std::uint64_t>(HeapGrowthPeak.load());
}
#else
// What Read added to the resident size at its peak.
std::uint64_t MeasureGrowth(const std::function<std::string()>& Read, std::string& OutSaid)
{
	::malloc_trim(0);
	ResetResidentPeak();
	const std::uint64_t Before = ReadResidentBytes("VmRSS:");
	OutSaid = Read();
	const std::uint64_t Peak = ReadResidentPeakBytes();
	return Peak > Before ? Peak - Before : 0;
}
#endif

struct FChildRead
{
	std::uint64_t AddedBytes = 0; // what the read added to the child's memory at its peak
	std::string Said;             // the reader's failure, or empty
};

// A read begun in a fork of this program, its report to come through Pipe.
struct FChildJob
{
	pid_t Child = -1;
	int Pipe = -1;
};

FChildJob StartChildRead(const std::function<std::string()>& Read)
{
	int Pipe[2] = {-1, -1};
	if (::pipe(Pipe) != 0)
	{
		return {};
	}
	const pid_t Child = ::fork();
	if (Child == 0)
	{
		::close(Pipe[0]);
		std::string Said;
		const std::uint64_t Added = MeasureGrowth(Read, Said);
		const std::string Report = fmt::format("{}\n{}", Added, Said);
		const bool bSent = ::write(Pipe[1], Report.data(), Report.size()) == static_cast<ssize_t>(Report.size());
		EndDeathTestChild(bSent ? 0 : 1);
	}
	::close(Pipe[1]);
	return {Child, Pipe[0]};
}

// The child's report; nullopt when it did not report.
std::optional<FChildRead> FinishChildRead(const FChildJob& Job)
{
	if (Job.Pipe < 0)
	{
		return std::nullopt;
	}
	std::string Report;
	char Buffer[4096];
	for (ssize_t Count; (Count = ::read(Job.Pipe, Buffer, sizeof(Buffer))) > 0;)
	{
		Report.append(Buffer, static_cast<std::size_t>(Count));
	}
	::close(Job.Pipe);
	int Status = 0;
	if (Job.Child < 0 || ::waitpid(Job.Child, &Status, 0) != Job.Child || !WIFEXITED(Status) ||
	    WEXITSTATUS(Status) != 0)
	{
		return std::nullopt;
	}
	const std::size_t Break = Report.find('\n');
	if (Break == std::string::npos)
	{
		return std::nullopt;
	}
	return FChildRead{std::strtoull(Report.c_str(), nullptr, 10), Report.substr(Break + 1)};
}

std::optional<FChildRead> ReadInChild(const std::function<std::string()>& Read)
{
	return FinishChildRead(StartChildRead(Read));
}

// Each read in a fork of its own, a few side by side: each child counts only its own memory,
// and on a busy machine the reads take their turns together rather than one after another.
std::vector<std::optional<FChildRead>> ReadInChildren(const std::vector<std::function<std::string()>>& Reads)
{
	constexpr std::size_t AtOnce = 4;
	std::vector<FChildJob> Jobs(Reads.size());
	std::vector<std::optional<FChildRead>> Results(Reads.size());
	for (std::size_t Started = 0, Finished = 0; Finished < Reads.size();)
	{
		if (Started < Reads.size() && Started - Finished < AtOnce)
		{
			Jobs[Started] = StartChildRead(Reads[Started]);
			++Started;
			continue;
		}
		Results[Finished] = FinishChildRead(Jobs[Finished]);
		++Finished;
	}
	return Results;
}

class ReaderMemory : public EditorUiFixture
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(OpenDemoProject());
		OpenWindow();
		Level = WriteCubeLevelText(60'000);
		ASSERT_GT(Level.size(), 24 * MiB);
	}

	std::string Level;
};
} // namespace

// Starting on a project costs what its opened scene needs: a large scene lying beside it is
// not read, a recovery copy is judged as it is read, and a scene that cannot be taken quickly
// costs no more than one that can, or is refused in memory that does not grow beyond its text.
TEST_F(ReaderMemory, EachReaderTakesWhatItNeedsOfAFileOfTensOfMegabytes)
{
	const auto StartEditor = [&](const std::filesystem::path& Project)
	{
		Window->SetProjectContext("Demo", Project.string(), {});
		return Window->Recovery ? std::string("a copy is offered") : std::string();
	};
	const auto OpenInEditor = [](const std::filesystem::path& Scene)
	{
		FEditorSession Opened;
		const FStatus Loaded = Opened.LoadScene(Scene);
		return Loaded ? std::string() : Loaded.Error;
	};
	const auto OpenInPlayer = [&](const std::filesystem::path& Scene)
	{
		FTypeRegistry Types;
		RegisterBuiltinComponents(Types);
		FWorldSetup Setup;
		Setup.Types = &Types;
		Setup.ContentFolder = Content;
		const auto World = BuildWorld(Setup, {Scene.string()}, Scene.string());
		return World ? std::string() : World.Error;
	};
	// A copy of the project that holds a large recovery copy of its scene, so the start that is
	// offered it reads beside the start that is not.
	const std::filesystem::path Recovered = ProjectFolder.parent_path() / "Recovered";
	std::filesystem::copy(ProjectFolder, Recovered, std::filesystem::copy_options::recursive);
	std::filesystem::create_directories(Recovered / ".korvo/Recovery");
	std::ofstream(Recovered / ".korvo/Recovery/Recovery.json")
	    << R"({"scene": "Content/Scenes/Main.kmap", "time": "20240102-030405"})";

	// The text the readers are given: the level, cut short, or with one separator gone bad.
	const std::string ByteOrderMark = "\xEF\xBB\xBF";
	const std::string CutShort = Level.substr(0, Level.size() * 3 / 5);
	std::string Misspelt = Level;
	Misspelt[Misspelt.find(",\n", Misspelt.size() * 7 / 10)] = ';';

	// The first two are the quick path, what the editor and the player take for the level itself:
	// the measure of the cases that are to cost no more.
	constexpr std::size_t EditorQuickPath = 0;
	constexpr std::size_t PlayerQuickPath = 1;
	enum class EReader
	{
		Start,
		Editor,
		Player
	};
	struct FCase
	{
		const char* Name;
		std::filesystem::path File;
		std::string Text;
		EReader Reader;
		// The reader fails saying that the file is not JSON, or says nothing.
		bool bNotJson = false;
		// What the read may add beyond a few megabytes: a share of the file's size, or what the
		// quick path added for the level itself when it is to cost no more than that.
		double TextShare = 0.0;
		std::optional<std::size_t> AsQuickPath = std::nullopt;
		bool bOffered = false; // the start offers the recovery copy
	};
	const std::filesystem::path Scenes = Content / "Scenes";
	const std::vector<FCase> Cases = {
	    {"the editor opens the level", Scenes / "Level.kmap", Level, EReader::Editor},
	    {"the player opens the level", Scenes / "Level-Player.kmap", Level, EReader::Player},
	    {"the editor starts on a project holding a large scene it does not open", Scenes / "Unopened.kmap", Level,
	     EReader::Start},
	    {"the editor starts on a project with a large recovery copy", Recovered / ".korvo/Recovery/Autosave.kmap",
	     Level, EReader::Start, false, 0.0, std::nullopt, true},
	    {"the editor opens a scene with a byte order mark", Scenes / "Marked.kmap", ByteOrderMark + Level,
	     EReader::Editor, false, 0.0, EditorQuickPath},
	    {"the player opens a scene with a byte order mark", Scenes / "Marked-Player.kmap", ByteOrderMark + Level,
	     EReader::Player, false, 0.0, PlayerQuickPath},
	    {"the editor opens a save cut short", Scenes / "Cut.kmap", CutShort, EReader::Editor, true, 1.0},
	    {"the player opens a save cut short", Scenes / "Cut-Player.kmap", CutShort, EReader::Player, true, 1.0},
	    {"the editor opens a scene with a syntax error", Scenes / "Misspelt.kmap", Misspelt, EReader::Editor, true,
	     1.0},
	    {"the player opens a scene with a syntax error", Scenes / "Misspelt-Player.kmap", Misspelt, EReader::Player,
	     true, 1.0},
	};
	std::vector<std::function<std::string()>> Reads;
	for (const FCase& Case : Cases)
	{
		std::ofstream(Case.File, std::ios::binary) << Case.Text;
		switch (Case.Reader)
		{
		case EReader::Start:
			Reads.emplace_back([&, Project = Case.bOffered ? Recovered : ProjectFolder]
			                   { return StartEditor(Project); });
			break;
		case EReader::Editor:
			Reads.emplace_back([&, File = Case.File] { return OpenInEditor(File); });
			break;
		case EReader::Player:
			Reads.emplace_back([&, File = Case.File] { return OpenInPlayer(File); });
			break;
		}
	}
	const std::vector<std::optional<FChildRead>> Results = ReadInChildren(Reads);
	for (const FCase& Case : Cases)
	{
		std::filesystem::remove(Case.File);
	}
	ASSERT_TRUE(Results[EditorQuickPath] && Results[PlayerQuickPath]);

	constexpr std::uint64_t Slack = 8 * MiB;
	for (std::size_t Index = 0; Index < Cases.size(); ++Index)
	{
		const FCase& Case = Cases[Index];
		const std::optional<FChildRead>& Read = Results[Index];
		SCOPED_TRACE(Case.Name);
		ASSERT_TRUE(Read) << "the child reports";
		if (Case.bNotJson)
		{
			const std::string NotJsonAtLine =
			    fmt::format("{}: Scene is not valid JSON: [json.exception.parse_error.101] parse error at line ",
			                Case.File.string());
			EXPECT_NE(Read->Said.find(NotJsonAtLine), std::string::npos) << Read->Said;
		}
		else
		{
			EXPECT_EQ(Read->Said, Case.bOffered ? "a copy is offered" : "");
		}
		if (Index == EditorQuickPath || Index == PlayerQuickPath)
		{
			continue;
		}
		const double Size = static_cast<double>(Case.Text.size());
		const std::uint64_t QuickPath = Case.AsQuickPath ? Results[*Case.AsQuickPath]->AddedBytes : 0;
		const std::uint64_t Allowed = Case.AsQuickPath ? QuickPath + QuickPath / 10 + Slack
		                                               : static_cast<std::uint64_t>(Case.TextShare * Size) + Slack;
		EXPECT_LE(Read->AddedBytes, Allowed)
		    << fmt::format("the read added {} MiB for a file of {} MiB, where {} MiB were allowed",
		                   Read->AddedBytes / MiB, Case.Text.size() / MiB, Allowed / MiB);
	}
}

// The copy the editor keeps of a large unsaved scene goes to its file block by block: it never
// holds the scene's text twice, so a scene near the size limit, or one too large to keep, does
// not double what the editor takes about once a minute.
TEST_F(ReaderMemory, TheRecoveryCopyOfALargeSceneHoldsItsTextOnce)
{
	FEditorSession Opened;
	const std::filesystem::path Scene = Content / "Scenes/Level.kmap";
	std::filesystem::create_directories(Scene.parent_path());
	std::ofstream(Scene, std::ios::binary) << Level;
	ASSERT_TRUE(Opened.LoadScene(Scene));
	std::unique_ptr<FRegistry> Snapshot = Opened.Registry.Clone();
	const auto KeepCopy = [&]
	{
		FRecoveryWriter Writer;
		Writer.Start(std::move(Snapshot), Opened.TypeRegistry, ProjectFolder, "Content/Scenes/Level.kmap",
		             "20240102-030405");
		const std::optional<FStatus> Written = Writer.Wait();
		return !Written ? std::string("no outcome") : Written->Error;
	};
	const std::optional<FChildRead> Kept = ReadInChild(KeepCopy);
	ASSERT_TRUE(Kept) << "the child reports";
	EXPECT_EQ(Kept->Said, "");
	const std::uint64_t Allowed = Level.size() + Level.size() / 4 + 8 * MiB;
	EXPECT_LE(Kept->AddedBytes, Allowed) << fmt::format(
	    "keeping the copy added {} MiB for a text of {} MiB, where {} MiB were allowed", Kept->AddedBytes / MiB,
	    Level.size() / MiB, Allowed / MiB);
	const std::optional<FRecoveryInfo> Found = FindRecovery(ProjectFolder);
	ASSERT_TRUE(Found.has_value());
	EXPECT_EQ(FTempFolder::Read(Found->AutosaveFile), Level);
}

// A scene too large for its file in the editor's layout is refused by its measured size before
// any of its text is built: Save answers in the memory the scene already takes, and the file
// keeps what it held.
TEST_F(ReaderMemory, ASaveTooLargeForItsFileIsRefusedBeforeItsTextIsBuilt)
{
	const FOversizeWideScene Oversize = FindOversizeWideScene();
	const std::string Compact = WriteCompactWideScene(Oversize.Count);
	const std::filesystem::path Scene = Content / "Scenes/Large.kmap";
	std::filesystem::create_directories(Scene.parent_path());
	std::ofstream(Scene, std::ios::binary) << Compact;
	FEditorSession Opened;
	RegisterWideComponent(Opened.TypeRegistry);
	Opened.SetContentDirectory(Content);
	ASSERT_TRUE(Opened.LoadScene(Scene));
	Opened.SetSavePath(Scene);
	const std::optional<FChildRead> Saved = ReadInChild(
	    [&]
	    {
		    const FStatus Written = Opened.Save();
		    return Written ? std::string("saved") : Written.Error;
	    });
	ASSERT_TRUE(Saved) << "the child reports";
	EXPECT_EQ(Saved->Said, fmt::format("Cannot save '{}': The scene would have {} bytes, more than the limit of {} "
	                                   "bytes (1 GiB) a scene file may have, so nothing was written",
	                                   Scene.string(), Oversize.SavedBytes, MaxSceneFileBytes));
	constexpr std::uint64_t Allowed = 64 * MiB;
	EXPECT_LE(Saved->AddedBytes, Allowed)
	    << fmt::format("the refused save added {} MiB for a text of {} MiB, where {} MiB were allowed",
	                   Saved->AddedBytes / MiB, Oversize.SavedBytes / MiB, Allowed / MiB);
	EXPECT_EQ(FTempFolder::Read(Scene), Compact);
}
