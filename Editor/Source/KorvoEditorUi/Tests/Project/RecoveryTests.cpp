#include "KorvoEditorUi/Project/Recovery.h"

#include "KorvoCore/FormatVersion.h"
#include "KorvoEditorUi/Project/ProcessStart.h"
#include "KorvoGame/InstalledGame.h"
#include "KorvoTest/FileSizeLimit.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

namespace
{
constexpr const char* WriterVariable = "KORVO_RECOVERY_WRITER_PROJECT";

// The copy of scene Scene made at step Step: a scene file that says which scene it copies.
std::string MakeCopyText(const std::string& Scene, const std::string& Stamp)
{
	return "{\n\t\"format\": \"korvo-scene\",\n\t\"version\": 1,\n\t\"copyOf\": \"" + Scene + "\",\n\t\"step\": \"" +
	       Stamp + "\",\n\t\"entities\": [" + std::string(Scene.size() * 300, ' ') + "]\n}\n";
}

std::string MakeStepStamp(long Step)
{
	std::string Digits = std::to_string(Step);
	return std::string(15 - Digits.size(), '0') + Digits;
}

// Started as a writer, this test program writes copies of two scenes in turn, as an editor
// switching scenes would, until it is killed; it never returns to the tests.
const bool bWriterChecked = []
{
	const char* Project = std::getenv(WriterVariable);
	if (!Project)
	{
		return false;
	}
	std::ofstream(std::filesystem::path(Project) / "Running") << "";
	for (long Step = 0;; ++Step)
	{
		const std::string Scene = Step % 3 == 0 ? "Content/Scenes/A.kmap" : "Content/Scenes/Long/B.kmap";
		const std::string Stamp = MakeStepStamp(Step);
		WriteRecovery(Project, Scene, MakeCopyText(Scene, Stamp), Stamp);
		// An editor pauses between copies; the kills should land in pauses as well as in writes.
		std::this_thread::sleep_for(std::chrono::microseconds(300));
	}
}();
} // namespace

TEST(RecoveryTests, AutosaveIsDueAfterTheIntervalForAChangeCounterWithoutACopy)
{
	FAutosavePolicy Policy;
	EXPECT_FALSE(Policy.ShouldSave(1000, false, false, 1));
	EXPECT_FALSE(Policy.ShouldSave(1000, true, true, 1));
	EXPECT_FALSE(Policy.ShouldSave(59.9, true, false, 1));
	EXPECT_TRUE(Policy.ShouldSave(60.0, true, false, 1));
	Policy.MarkSaved(100, 7);
	EXPECT_FALSE(Policy.ShouldSave(500, true, false, 7));
	EXPECT_FALSE(Policy.ShouldSave(159.9, true, false, 8));
	EXPECT_TRUE(Policy.ShouldSave(160, true, false, 8));
	Policy.Reset(300);
	EXPECT_FALSE(Policy.ShouldSave(359, true, false, 7));
	EXPECT_TRUE(Policy.ShouldSave(360, true, false, 7));
}

TEST(RecoveryTests, ScenePathsAndStampsFollowTheirRules)
{
	for (const char* Safe : {"Content/Scenes/Main.kmap", "a.kmap", "Content/.hidden.kmap"})
	{
		EXPECT_TRUE(IsSafeScenePath(Safe)) << Safe;
	}
	for (const char* Unsafe : {"", ".kmap", "/a.kmap", "a\\b.kmap", "C:a.kmap", "a//b.kmap", "./a.kmap", "a/./b.kmap",
	                           "../Outside.kmap", "a/../b.kmap", "Main.KMAP", "Main.kmap/", "Main.kmapx"})
	{
		EXPECT_FALSE(IsSafeScenePath(Unsafe)) << Unsafe;
	}
	const std::vector<std::pair<std::string, std::string>> Times = {
	    {"20240102-030405", "2024-01-02 03:04:05"},
	    {"2024010a-030405", "2024010a-030405"},
	    {"20240102-03040", "20240102-03040"},
	    {"202401020-30405", "202401020-30405"},
	    {"", ""},
	};
	for (const auto& [Stamp, Shown] : Times)
	{
		EXPECT_EQ(FormatRecoveryTime(Stamp), Shown) << Stamp;
	}
}

TEST(RecoveryTests, WrittenCopyIsFoundWithItsDescriptionInTheExactText)
{
	FTempFolder Temp;
	EXPECT_EQ(WriteRecovery(Temp.Get(), "../Outside.kmap", "{}", "20240102-030405").Error,
	          "'../Outside.kmap' is not a scene in the project");
	EXPECT_FALSE(std::filesystem::exists(Temp.Get() / ".korvo"));
	ASSERT_TRUE(
	    WriteRecovery(Temp.Get(), "Content/Scènes/Main.kmap", "{\"format\": \"korvo-scene\"}", "20240102-030405"));
	const std::filesystem::path Folder = Temp.Get() / ".korvo" / "Recovery";
	EXPECT_EQ(GetRecoveryFolder(Temp.Get()), Folder);
	EXPECT_EQ(FTempFolder::Read(Folder / "Recovery.json"),
	          "{\n  \"scene\": \"Content/Scènes/Main.kmap\",\n  \"time\": \"20240102-030405\"\n}\n");
	EXPECT_EQ(FTempFolder::Read(Folder / "Autosave.kmap"), "{\"format\": \"korvo-scene\"}");
	const std::optional<FRecoveryInfo> Found = FindRecovery(Temp.Get());
	ASSERT_TRUE(Found);
	EXPECT_EQ(Found->Scene, "Content/Scènes/Main.kmap");
	EXPECT_EQ(Found->Time, "20240102-030405");
	EXPECT_EQ(Found->AutosaveFile, Folder / "Autosave.kmap");
}

TEST(RecoveryTests, NothingIsOfferedForMissingDamagedOrUnsafeFiles)
{
	const std::string Copy = "{\"format\": \"korvo-scene\"}";
	struct FCase
	{
		const char* What;
		std::string Info;
		std::string Copy;
	};
	const std::vector<FCase> Cases = {
	    {"time is a number", "{\"scene\": \"a.kmap\", \"time\": 5}", Copy},
	    {"scene is missing", "{\"time\": \"20240102-030405\"}", Copy},
	    {"description is not JSON", "scene=a.kmap", Copy},
	    {"copy is empty", "{\"scene\": \"a.kmap\", \"time\": \"t\"}", ""},
	    {"copy is a list", "{\"scene\": \"a.kmap\", \"time\": \"t\"}", "[]"},
	    {"scene leaves the project", "{\"scene\": \"../Outside.kmap\", \"time\": \"t\"}", Copy},
	    {"scene is absolute", "{\"scene\": \"/etc/x.kmap\", \"time\": \"t\"}", Copy},
	    {"scene goes through a link out", "{\"scene\": \"Out/x.kmap\", \"time\": \"t\"}", Copy},
	};
	FTempFolder Outside;
	for (const FCase& Case : Cases)
	{
		FTempFolder Temp;
		std::filesystem::create_directory_symlink(Outside.Get(), Temp.Get() / "Out");
		Temp.Write(".korvo/Recovery/Recovery.json", Case.Info);
		Temp.Write(".korvo/Recovery/Autosave.kmap", Case.Copy);
		EXPECT_FALSE(FindRecovery(Temp.Get())) << Case.What;
		EXPECT_EQ(ApplyRecovery(Temp.Get(),
		                        FRecoveryInfo{"Out/x.kmap", "t", Temp.Get() / ".korvo/Recovery/Autosave.kmap"}, "s")
		              .Error,
		          "'Out/x.kmap' is not a scene in the project");
	}
	EXPECT_TRUE(std::filesystem::is_empty(Outside.Get()));
	FTempFolder OnlyInfo;
	OnlyInfo.Write(".korvo/Recovery/Recovery.json", "{\"scene\": \"a.kmap\", \"time\": \"t\"}");
	EXPECT_FALSE(FindRecovery(OnlyInfo.Get()));
}

TEST(RecoveryTests, ApplyingKeepsTheSavedSceneInBackupsAndClearsTheRecoveryFiles)
{
	FTempFolder Temp;
	Temp.Write("Content/Scenes/Main.kmap", "saved");
	ASSERT_TRUE(WriteRecovery(Temp.Get(), "Content/Scenes/Main.kmap", "{\"copy\": 1}", "20240102-030405"));
	std::optional<FRecoveryInfo> Found = FindRecovery(Temp.Get());
	ASSERT_TRUE(Found);
	ASSERT_TRUE(ApplyRecovery(Temp.Get(), *Found, "20240102-030405"));
	EXPECT_EQ(FTempFolder::Read(Temp.Get() / "Content/Scenes/Main.kmap"), "{\"copy\": 1}");
	const std::filesystem::path Backup = Temp.Get() / "Backups/Recovery-20240102-030405/Content/Scenes/Main.kmap";
	EXPECT_EQ(FTempFolder::Read(Backup), "saved");
	EXPECT_FALSE(FindRecovery(Temp.Get()));
	EXPECT_TRUE(std::filesystem::is_empty(Temp.Get() / ".korvo" / "Recovery"));

	// Again with the same stamp: the backup is overwritten.
	ASSERT_TRUE(WriteRecovery(Temp.Get(), "Content/Scenes/Main.kmap", "{\"copy\": 2}", "s"));
	ASSERT_TRUE(ApplyRecovery(Temp.Get(), *FindRecovery(Temp.Get()), "20240102-030405"));
	EXPECT_EQ(FTempFolder::Read(Backup), "{\"copy\": 1}");

	// A scene that is gone is written where it was, without a backup.
	ASSERT_TRUE(WriteRecovery(Temp.Get(), "Content/New/Gone.kmap", "{\"copy\": 3}", "s"));
	ASSERT_TRUE(ApplyRecovery(Temp.Get(), *FindRecovery(Temp.Get()), "later"));
	EXPECT_EQ(FTempFolder::Read(Temp.Get() / "Content/New/Gone.kmap"), "{\"copy\": 3}");
	EXPECT_FALSE(std::filesystem::exists(Temp.Get() / "Backups/Recovery-later"));

	Found->AutosaveFile = Temp.Get() / "missing.kmap";
	EXPECT_EQ(ApplyRecovery(Temp.Get(), *Found, "s").Error, "The recovered copy cannot be read");

	FTempFolder Clean;
	EXPECT_TRUE(ClearRecovery(Clean.Get()));
	EXPECT_TRUE(std::filesystem::is_empty(Clean.Get()));
}

TEST(RecoveryTests, AFailedDescriptionWriteNeverLeavesAnotherScenesDescriptionBesideTheNewCopy)
{
	FTempFolder Temp;
	Temp.Write("Content/A.kmap", "A as saved");
	Temp.Write("Content/B.kmap", "B as saved");
	ASSERT_TRUE(WriteRecovery(Temp.Get(), "Content/A.kmap", "{\"copyOf\": \"A\"}", "s"));
	{
		// The copy is short and still fits; the description after it does not.
		FFileSizeLimit Full(40);
		EXPECT_EQ(WriteRecovery(Temp.Get(), "Content/B.kmap", "{\"copyOf\": \"B\"}", "s").Error,
		          "Cannot write " + (Temp.Get() / ".korvo/Recovery/Recovery.json").string());
	}
	EXPECT_FALSE(FindRecovery(Temp.Get())) << "the description of A's copy must not describe B's copy";
	EXPECT_EQ(FTempFolder::Read(Temp.Get() / "Content/A.kmap"), "A as saved");
}

TEST(RecoveryTests, AWriterKilledAtAnyMomentLeavesNoCopyOrACopyThatMatchesItsDescription)
{
	ASSERT_FALSE(bWriterChecked);
	FTempFolder Temp;
	const std::string SavedA = "{\"format\": \"korvo-scene\", \"saved\": \"A\"}";
	const std::string SavedB = "{\"format\": \"korvo-scene\", \"saved\": \"B\"}";
	Temp.Write("Content/Scenes/A.kmap", SavedA);
	Temp.Write("Content/Scenes/Long/B.kmap", SavedB);
	std::mt19937 Random(12345);
	std::uniform_int_distribution<int> Delay(0, 20000);
	int Offered = 0;
	for (int Kill = 0; Kill < 40; ++Kill)
	{
		std::filesystem::remove(Temp.Get() / "Running");
		::setenv(WriterVariable, Temp.Get().c_str(), 1);
		const TResult<FChildProcess> Writer = StartChildProcess(GetExecutablePath(), {});
		::unsetenv(WriterVariable);
		ASSERT_TRUE(Writer) << Writer.Error;
		for (int Try = 0; Try < 5000 && !std::filesystem::exists(Temp.Get() / "Running"); ++Try)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		std::this_thread::sleep_for(std::chrono::microseconds(Delay(Random)));
		::kill(Writer.Value.Id, SIGKILL);
		std::optional<FChildExit> End;
		while (!(End = PollChildExit(Writer.Value)))
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}

		if (const std::optional<FRecoveryInfo> Found = FindRecovery(Temp.Get()))
		{
			++Offered;
			const FOrderedJson Copy = FOrderedJson::parse(FTempFolder::Read(Found->AutosaveFile), nullptr, false);
			ASSERT_TRUE(Copy.is_object());
			EXPECT_EQ(Copy["copyOf"], Found->Scene) << "kill " << Kill;
			EXPECT_EQ(Copy["step"], Found->Time) << "kill " << Kill;
		}
		EXPECT_EQ(FTempFolder::Read(Temp.Get() / "Content/Scenes/A.kmap"), SavedA);
		EXPECT_EQ(FTempFolder::Read(Temp.Get() / "Content/Scenes/Long/B.kmap"), SavedB);
	}
	EXPECT_GT(Offered, 0) << "the writer never got a copy written before it was killed";
}
