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

// Read in a fork of this program; nullopt when the child did not report.
std::optional<FChildRead> ReadInChild(const std::function<std::string()>& Read)
{
	int Pipe[2] = {-1, -1};
	if (::pipe(Pipe) != 0)
	{
		return std::nullopt;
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
	std::string Report;
	char Buffer[4096];
	for (ssize_t Count; (Count = ::read(Pipe[0], Buffer, sizeof(Buffer))) > 0;)
	{
		Report.append(Buffer, static_cast<std::size_t>(Count));
	}
	::close(Pipe[0]);
	int Status = 0;
	if (Child < 0 || ::waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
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
	const std::filesystem::path Scene = Content / "Scenes/Level.kmap";
	const auto StartEditor = [&]
	{
		Window->SetProjectContext("Demo", ProjectFolder.string(), {});
		return Window->Recovery ? std::string("a copy is offered") : std::string();
	};
	const auto OpenInEditor = [&]
	{
		FEditorSession Opened;
		const FStatus Loaded = Opened.LoadScene(Scene);
		return Loaded ? std::string() : Loaded.Error;
	};
	const auto OpenInPlayer = [&]
	{
		FTypeRegistry Types;
		RegisterBuiltinComponents(Types);
		FWorldSetup Setup;
		Setup.Types = &Types;
		Setup.ContentFolder = Content;
		const auto World = BuildWorld(Setup, {Scene.string()}, Scene.string());
		return World ? std::string() : World.Error;
	};
	// What the quick path takes for the level as the editor and the player open it.
	std::filesystem::create_directories(Scene.parent_path());
	std::ofstream(Scene, std::ios::binary) << Level;
	const std::optional<FChildRead> EditorOpen = ReadInChild(OpenInEditor);
	const std::optional<FChildRead> PlayerOpen = ReadInChild(OpenInPlayer);
	ASSERT_TRUE(EditorOpen && PlayerOpen);
	ASSERT_EQ(EditorOpen->Said, "");
	ASSERT_EQ(PlayerOpen->Said, "");
	std::filesystem::remove(Scene);

	// The text the readers are given: the level, cut short, or with one separator gone bad.
	const std::string ByteOrderMark = "\xEF\xBB\xBF";
	const std::string CutShort = Level.substr(0, Level.size() * 3 / 5);
	std::string Misspelt = Level;
	Misspelt[Misspelt.find(",\n", Misspelt.size() * 7 / 10)] = ';';

	const std::string NotJsonAtLine = fmt::format(
	    "{}: Scene is not valid JSON: [json.exception.parse_error.101] parse error at line ", Scene.string());
	struct FCase
	{
		const char* Name;
		const char* File; // in the project
		std::string Text;
		std::function<std::string()> Read;
		std::string Said; // a part of what the reader said, or empty when it was to say nothing
		// What the read may add beyond a few megabytes: a share of the file's size, and what the
		// quick path added for the level itself, when it is to cost no more than that.
		double TextShare = 0.0;
		std::optional<std::uint64_t> AsQuickPath = std::nullopt;
	};
	const std::vector<FCase> Cases = {
	    {"the editor starts on a project holding a large scene it does not open", "Content/Scenes/Level.kmap", Level,
	     StartEditor, "", 0.0},
	    {"the editor starts on a project with a large recovery copy", ".korvo/Recovery/Autosave.kmap", Level,
	     [&]
	     {
		     std::ofstream(ProjectFolder / ".korvo/Recovery/Recovery.json")
		         << R"({"scene": "Content/Scenes/Main.kmap", "time": "20240102-030405"})";
		     return StartEditor();
	     },
	     "a copy is offered", 0.0},
	    {"the editor opens a scene with a byte order mark", "Content/Scenes/Level.kmap", ByteOrderMark + Level,
	     OpenInEditor, "", 0.0, EditorOpen->AddedBytes},
	    {"the player opens a scene with a byte order mark", "Content/Scenes/Level.kmap", ByteOrderMark + Level,
	     OpenInPlayer, "", 0.0, PlayerOpen->AddedBytes},
	    {"the editor opens a save cut short", "Content/Scenes/Level.kmap", CutShort, OpenInEditor, NotJsonAtLine, 1.0},
	    {"the player opens a save cut short", "Content/Scenes/Level.kmap", CutShort, OpenInPlayer, NotJsonAtLine, 1.0},
	    {"the editor opens a scene with a syntax error", "Content/Scenes/Level.kmap", Misspelt, OpenInEditor,
	     NotJsonAtLine, 1.0},
	    {"the player opens a scene with a syntax error", "Content/Scenes/Level.kmap", Misspelt, OpenInPlayer,
	     NotJsonAtLine, 1.0},
	};
	constexpr std::uint64_t Slack = 8 * MiB;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const std::filesystem::path File = ProjectFolder / Case.File;
		std::filesystem::create_directories(File.parent_path());
		std::ofstream(File, std::ios::binary) << Case.Text;
		const std::optional<FChildRead> Read = ReadInChild(Case.Read);
		std::filesystem::remove(File);
		std::filesystem::remove(ProjectFolder / ".korvo/Recovery/Recovery.json");
		ASSERT_TRUE(Read) << "the child reports";
		if (Case.Said.empty())
		{
			EXPECT_EQ(Read->Said, "");
		}
		else
		{
			EXPECT_NE(Read->Said.find(Case.Said), std::string::npos) << Read->Said;
		}
		const double Size = static_cast<double>(Case.Text.size());
		const std::uint64_t Allowed = Case.AsQuickPath ? *Case.AsQuickPath + *Case.AsQuickPath / 10 + Slack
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
