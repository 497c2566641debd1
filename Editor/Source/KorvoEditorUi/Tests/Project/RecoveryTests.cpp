/*
 * Checks how the editor keeps an autosaved copy of a scene, offers it after a crash and puts it
 * back, with temporary folders standing in as projects. A copy is two files in the recovery
 * folder, the scene text and a JSON record naming its scene and time, and most tests write, find,
 * apply or clear that pair through the public functions. Several plant symbolic links, damaged
 * files or write failures and then check that nothing else changed. The same program also serves
 * as the process to be killed: an environment variable turns it into an endless writer before any
 * test runs.
 */
#include "KorvoEditorUi/Project/Recovery.h"

#include "KorvoCore/FormatVersion.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Project/ProcessStart.h"
#include "KorvoGame/InstalledGame.h"
#include "KorvoTest/FileSizeLimit.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoTest/WaitForEvent.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

namespace
{
// Holds the project folder for the writer. Its mere presence turns a run of this program into a
// writer, so the kill test sets it just around starting the child.
constexpr const char* WriterVariable = "KORVO_RECOVERY_WRITER_PROJECT";

// The copy of scene Scene made at step Step: a scene file that says which scene it copies.
std::string MakeCopyText(const std::string& Scene, const std::string& Stamp)
{
	// The padding grows with the path, so the two scenes' copies differ in length: 21 characters
	// give 6300 spaces, 26 give 7800. The closing brackets come after the padding, so a copy cut
	// short does not parse as JSON.
	return "{\n\t\"format\": \"korvo-scene\",\n\t\"version\": 1,\n\t\"copyOf\": \"" + Scene + "\",\n\t\"step\": \"" +
	       Stamp + "\",\n\t\"entities\": [" + std::string(Scene.size() * 300, ' ') + "]\n}\n";
}

// Pads to 15 characters, the length of a stamp like 20240102-030405: step 42 becomes thirteen
// zeros and "42". Step must have at most 15 digits, because the subtraction is unsigned and would
// wrap.
std::string MakeStepStamp(long Step)
{
	std::string Digits = std::to_string(Step);
	return std::string(15 - Digits.size(), '0') + Digits;
}

// Started as a writer, this test program writes copies of two scenes in turn, as an editor
// switching scenes would, until it is killed; it never returns to the tests.
const bool bWriterChecked = []
{
	// Runs while the program's globals are initialised, so the child needs no arguments and starts
	// no test. An ordinary run finds no variable and gets false, which the kill test asserts.
	const char* Project = std::getenv(WriterVariable);
	if (!Project)
	{
		return false;
	}
	// Made before the first copy, so that a kill timed from this marker can land inside the very
	// first write.
	std::ofstream(std::filesystem::path(Project) / "Running") << "";
	for (long Step = 0;; ++Step)
	{
		// The order is A, B, B, A, B, B and so on: some copies replace one of the other scene,
		// some replace an earlier one of the same scene.
		const std::string Scene = Step % 3 == 0 ? "Content/Scenes/A.kmap" : "Content/Scenes/Long/B.kmap";
		const std::string Stamp = MakeStepStamp(Step);
		// The stamp goes both into the copy's text and into its record, which lets the parent tell
		// whether the two files belong together.
		WriteRecovery(Project, Scene, MakeCopyText(Scene, Stamp), Stamp);
		if (Step == 0)
		{
			// Made once WriteRecovery has returned for step 0, when a whole pair has been through
			// the disk once.
			std::ofstream(std::filesystem::path(Project) / "Written") << "";
		}
		// An editor pauses between copies; the kills should land in pauses as well as in writes.
		std::this_thread::sleep_for(std::chrono::microseconds(300));
	}
}();
} // namespace

// The arguments of ShouldSave are the time, whether there are changes, a flag that holds saving
// back, and the change counter. A save is due when 60 units have passed and the counter is not the
// one last saved.
TEST(RecoveryTests, AutosaveIsDueAfterTheIntervalForAChangeCounterWithoutACopy)
{
	// A new policy counts from time 0, so 59.9 is too early and 60.0 is due.
	FAutosavePolicy Policy;
	EXPECT_FALSE(Policy.ShouldSave(1000, false, false, 1));
	EXPECT_FALSE(Policy.ShouldSave(1000, true, true, 1));
	EXPECT_FALSE(Policy.ShouldSave(59.9, true, false, 1));
	EXPECT_TRUE(Policy.ShouldSave(60.0, true, false, 1));
	Policy.MarkSaved(100, 7);
	// Long overdue, but counter 7 already has its copy. Counter 8 has none and becomes due at 100
	// + 60 = 160.
	EXPECT_FALSE(Policy.ShouldSave(500, true, false, 7));
	EXPECT_FALSE(Policy.ShouldSave(159.9, true, false, 8));
	EXPECT_TRUE(Policy.ShouldSave(160, true, false, 8));
	// Reset restarts the interval and also forgets the saved counter: 7 was refused at 500 above,
	// yet is due again at 300 + 60 = 360.
	Policy.Reset(300);
	EXPECT_FALSE(Policy.ShouldSave(359, true, false, 7));
	EXPECT_TRUE(Policy.ShouldSave(360, true, false, 7));
}

TEST(RecoveryTests, ScenePathsAndStampsFollowTheirRules)
{
	// Scenes made elsewhere are kept too: any letter case of the ending, a colon inside a name.
	for (const char* Safe : {"Content/Scenes/Main.kmap", "a.kmap", "Content/.hidden.kmap", "Main.KMAP",
	                         "Content/Scenes/Boss.KmAp", "Content/Scenes/Level:1.kmap", "Content/Old: Levels/a.kmap"})
	{
		EXPECT_TRUE(IsSafeScenePath(Safe)) << Safe;
	}
	// A colon is refused only where it makes a drive prefix: "C:a.kmap" fails while "Level:1.kmap"
	// passes above. The others are absolute, hold empty or dot segments, backslashes or control
	// characters, or lack a name before the ending or the ending itself.
	for (const char* Unsafe :
	     {"", ".kmap", "/a.kmap", "a\\b.kmap", "C:a.kmap", "c:/a.kmap", "a//b.kmap", "./a.kmap", "a/./b.kmap",
	      "../Outside.kmap", "a/../b.kmap", "Main.kmap/", "Main.kmapx", "Content/a\tb.kmap", "Content/a\x7f.kmap"})
	{
		EXPECT_FALSE(IsSafeScenePath(Unsafe)) << Unsafe;
	}
	// Only eight digits, a hyphen and six digits are reformatted; other text comes back unchanged.
	// The fourth stamp has the right length of 15 but its hyphen is one place late.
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
	// The path is judged before any folder is made, so a refused scene leaves no trace in the
	// project.
	EXPECT_FALSE(std::filesystem::exists(Temp.Get() / ".korvo"));
	ASSERT_TRUE(
	    WriteRecovery(Temp.Get(), "Content/Scènes/Main.kmap", "{\"format\": \"korvo-scene\"}", "20240102-030405"));
	const std::filesystem::path Folder = Temp.Get() / ".korvo" / "Recovery";
	EXPECT_EQ(GetRecoveryFolder(Temp.Get()), Folder);
	// Pins the record byte for byte: key order, two-space indent, final newline, and the accented
	// letter kept as UTF-8 rather than escaped.
	EXPECT_EQ(FTempFolder::Read(Folder / "Recovery.json"),
	          "{\n  \"scene\": \"Content/Scènes/Main.kmap\",\n  \"time\": \"20240102-030405\"\n}\n");
	EXPECT_EQ(FTempFolder::Read(Folder / "Autosave.kmap"), "{\"format\": \"korvo-scene\"}");
	const std::optional<FRecoveryInfo> Found = FindRecovery(Temp.Get());
	ASSERT_TRUE(Found);
	EXPECT_EQ(Found->Scene, "Content/Scènes/Main.kmap");
	EXPECT_EQ(Found->Time, "20240102-030405");
	EXPECT_EQ(Found->AutosaveFile, Folder / "Autosave.kmap");

	// A copy the scene reader would refuse is not kept: the earlier one stays.
	const std::string TooLarge(MaxSceneFileBytes + 1, ' ');
	// One byte over the limit. The message must equal the one from the shared size check, so
	// writer and reader agree on what is too large.
	EXPECT_EQ(WriteRecovery(Temp.Get(), "Content/Scenes/Big.kmap", TooLarge, "20240102-030406").Error,
	          CheckSceneFileSize(TooLarge.size()).Error);
	EXPECT_EQ(FTempFolder::Read(Folder / "Autosave.kmap"), "{\"format\": \"korvo-scene\"}");
}

TEST(RecoveryTests, NothingIsOfferedForMissingDamagedOrUnsafeFilesAndTheProblemIsNamed)
{
	const std::string Copy = "{\"format\": \"korvo-scene\"}";
	const std::string NotARecord =
	    "'{i}' is not a recovery record (a JSON object with the texts \"scene\" and \"time\")";
	const std::string NotAScene = "'{c}' is not a scene file (not a JSON object)";
	// The doubled braces come out of fmt as a plain {i}, which the loop below later replaces with
	// the record's path.
	const auto Outside = [](const char* Scene)
	{
		return fmt::format("'{{i}}' names '{}', which is not a scene inside the project", Scene);
	};
	struct FCase
	{
		const char* What;
		// Ignored when PlaceInfo is set.
		std::string Info;
		std::optional<std::string> Copy; // none: there is no copy
		// The sentence FindRecovery gives; {i} and {c} stand for the record's and the copy's paths.
		std::string Problem;
		// Puts something else than a file of Info's text at the record's place.
		std::function<void(const std::filesystem::path&)> PlaceInfo;
	};
	// Each case breaks one thing and keeps the rest valid, so the expected sentence can have one
	// cause. The 65 KiB record, for instance, is good JSON followed by spaces, which leaves its
	// size as the sole reason to refuse it.
	const std::vector<FCase> Cases = {
	    {"time is a number", "{\"scene\": \"a.kmap\", \"time\": 5}", Copy, NotARecord, nullptr},
	    {"scene is missing", "{\"time\": \"20240102-030405\"}", Copy, NotARecord, nullptr},
	    {"description is not JSON", "scene=a.kmap", Copy, NotARecord, nullptr},
	    {"copy is empty", "{\"scene\": \"a.kmap\", \"time\": \"t\"}", "", NotAScene, nullptr},
	    {"copy is a list", "{\"scene\": \"a.kmap\", \"time\": \"t\"}", "[]", NotAScene, nullptr},
	    {"scene leaves the project", "{\"scene\": \"../Outside.kmap\", \"time\": \"t\"}", Copy,
	     Outside("../Outside.kmap"), nullptr},
	    {"scene is absolute", "{\"scene\": \"/etc/x.kmap\", \"time\": \"t\"}", Copy, Outside("/etc/x.kmap"), nullptr},
	    {"scene goes through a link out", "{\"scene\": \"Out/x.kmap\", \"time\": \"t\"}", Copy, Outside("Out/x.kmap"),
	     nullptr},
	    {"description of 65 KiB", "{\"scene\": \"a.kmap\", \"time\": \"t\"}" + std::string(65 * 1024, ' '), Copy,
	     "'{i}' is larger than the limit of 65536 bytes", nullptr},
	    {"description is a pipe", "", Copy, "'{i}' is not a regular file (a folder, device or pipe)",
	     [](const std::filesystem::path& Info)
	     {
		     // Opening a pipe that has no writer blocks, so the kind of file has to be checked
		     // before it is opened; otherwise this case would hang.
		     ASSERT_EQ(::mkfifo(Info.c_str(), 0600), 0);
	     }},
	    {"description the system refuses to read", "", Copy, "'{i}' cannot be read",
	     [](const std::filesystem::path& Info)
	     {
		     // This Linux file counts as a regular file and opens, but reading at its start fails
		     // because nothing is mapped at address 0. It therefore gets past the file-kind check
		     // and reaches the read error.
		     std::filesystem::create_symlink("/proc/self/mem", Info);
	     }},
	    {"copy is missing", "{\"scene\": \"a.kmap\", \"time\": \"t\"}", std::nullopt, "'{c}' does not exist", nullptr},
	};
	FTempFolder Outer;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		FTempFolder Temp;
		// "Out/x.kmap" looks like a path inside the project as text; only following the link shows
		// that it leaves it.
		std::filesystem::create_directory_symlink(Outer.Get(), Temp.Get() / "Out");
		const std::filesystem::path Folder = Temp.Get() / ".korvo/Recovery";
		std::filesystem::create_directories(Folder);
		if (Case.PlaceInfo)
		{
			Case.PlaceInfo(Folder / "Recovery.json");
		}
		else
		{
			Temp.Write(".korvo/Recovery/Recovery.json", Case.Info);
		}
		if (Case.Copy)
		{
			Temp.Write(".korvo/Recovery/Autosave.kmap", *Case.Copy);
		}
		std::string Problem;
		EXPECT_FALSE(FindRecovery(Temp.Get(), &Problem));
		std::string Expected = Case.Problem;
		for (const auto& [Mark, File] :
		     {std::pair<std::string, std::string>{"{i}", (Folder / "Recovery.json").string()},
		      std::pair<std::string, std::string>{"{c}", (Folder / "Autosave.kmap").string()}})
		{
			// A sentence without the mark stays as it is; one with it gets the real path, which
			// differs for each case's temporary folder.
			if (const std::size_t At = Expected.find(Mark); At != std::string::npos)
			{
				Expected.replace(At, Mark.size(), File);
			}
		}
		EXPECT_EQ(Problem, Expected);
		// What the copy holds is judged apart, beside the editor's frames; the rest at once.
		const bool bJudgedApart = Case.Problem == NotAScene;
		std::string RecordProblem;
		// FindRecoveryRecord does not look at the copy's content, so an empty copy or a list still
		// yields a record here. A missing copy is refused already at this stage.
		EXPECT_EQ(FindRecoveryRecord(Temp.Get(), &RecordProblem).has_value(), bJudgedApart);
		EXPECT_EQ(RecordProblem, bJudgedApart ? "" : Expected);
		// The info is built by hand, so ApplyRecovery has to judge the scene path itself instead
		// of relying on FindRecovery having done so.
		EXPECT_EQ(ApplyRecovery(Temp.Get(), FRecoveryInfo{"Out/x.kmap", "t", Folder / "Autosave.kmap"}, "s").Error,
		          "'Out/x.kmap' is not a scene in the project");
	}
	EXPECT_TRUE(std::filesystem::is_empty(Outer.Get()));

	// Without a record there is nothing to offer and nothing to say: no recovery folder, or the
	// copy an interrupted clearing left behind.
	FTempFolder Nothing;
	FTempFolder OnlyCopy;
	OnlyCopy.Write(".korvo/Recovery/Autosave.kmap", Copy);
	for (const FTempFolder* Project : {&Nothing, &OnlyCopy})
	{
		std::string Problem;
		EXPECT_FALSE(FindRecovery(Project->Get(), &Problem));
		EXPECT_EQ(Problem, "");
	}
	FTempFolder Offered;
	// A time of "t" is enough: the record must hold a text there, not a well-formed stamp.
	Offered.Write(".korvo/Recovery/Recovery.json", "{\"scene\": \"a.kmap\", \"time\": \"t\"}");
	Offered.Write(".korvo/Recovery/Autosave.kmap", Copy);
	std::string Problem;
	EXPECT_TRUE(FindRecovery(Offered.Get(), &Problem));
	EXPECT_EQ(Problem, "");
}

// The same calls run on an ordinary project and on two linked ones. The ordinary case shows that
// the refusals come from the link and not from the way the files were set up.
TEST(RecoveryTests, ALinkedRecoveryFolderIsNeitherReadNorWrittenNorEmptied)
{
	struct FCase
	{
		const char* What;
		// Below the project folder: what is a link to the folder elsewhere, or empty for none.
		const char* Link;
	};
	const FCase Cases[] = {
	    {"an ordinary project", ""},
	    {"a linked .korvo", ".korvo"},
	    {"a linked .korvo/Recovery", ".korvo/Recovery"},
	};
	const std::string Record = "{\"scene\": \"Content/Scenes/Main.kmap\", \"time\": \"20240102-030405\"}";
	const std::string Earlier = "{\"format\": \"korvo-scene\", \"copy\": \"elsewhere\"}";
	const std::string Saved = "{\"format\": \"korvo-scene\", \"saved\": 1}";
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		FTempFolder Project;
		FTempFolder Elsewhere;
		Project.Write("Content/Scenes/Main.kmap", Saved);
		const std::string Link = Case.Link;
		// The files a link leads to: another project's recovery files, or anything of the user's.
		const std::filesystem::path Files = Link == ".korvo" ? Elsewhere.Get() / "Recovery" : Elsewhere.Get();
		// A linked .korvo needs a Recovery folder below its target, while a linked Recovery has
		// the files directly in the target.
		std::filesystem::create_directories(Files);
		// Write takes a path below its own folder, hence the relative form, which is
		// "Recovery/Recovery.json" when .korvo is the link.
		Elsewhere.Write(std::filesystem::relative(Files / "Recovery.json", Elsewhere.Get()), Record);
		Elsewhere.Write(std::filesystem::relative(Files / "Autosave.kmap", Elsewhere.Get()), Earlier);
		if (Link.empty())
		{
			// The copy below creates the Recovery folder but not its parent, so .korvo must exist
			// first.
			std::filesystem::create_directories(Project.Get() / ".korvo");
			std::filesystem::copy(Elsewhere.Get(), GetRecoveryFolder(Project.Get()));
		}
		else
		{
			std::filesystem::create_directories((Project.Get() / Link).parent_path());
			std::filesystem::create_directory_symlink(Elsewhere.Get(), Project.Get() / Link);
		}
		const std::string Refusal =
		    "Cannot use the recovery folder '" + (Project.Get() / Link).string() + "': it is a symbolic link";

		std::string Problem;
		const std::optional<FRecoveryInfo> Found = FindRecovery(Project.Get(), &Problem);
		EXPECT_EQ(Found.has_value(), Link.empty());
		EXPECT_EQ(Problem.substr(0, Link.empty() ? 0 : Refusal.size()), Link.empty() ? "" : Refusal) << Problem;

		const FStatus Written = WriteRecovery(Project.Get(), "Content/Scenes/Main.kmap", "{\"copy\": 2}", "s");
		const FStatus Applied = ApplyRecovery(
		    Project.Get(),
		    FRecoveryInfo{"Content/Scenes/Main.kmap", "s", GetRecoveryFolder(Project.Get()) / "Autosave.kmap"},
		    "20240102-030406");
		// In the ordinary project, applying has already emptied the folder, so this also shows
		// that clearing an empty one succeeds.
		const FStatus Cleared = ClearRecovery(Project.Get());
		if (Link.empty())
		{
			EXPECT_TRUE(Written) << Written.Error;
			EXPECT_TRUE(Applied) << Applied.Error;
			EXPECT_TRUE(Cleared) << Cleared.Error;
			// The text from the write just above, not the earlier copy: the write replaced the
			// pair that was there.
			EXPECT_EQ(FTempFolder::Read(Project.Get() / "Content/Scenes/Main.kmap"), "{\"copy\": 2}");
			EXPECT_TRUE(std::filesystem::is_empty(GetRecoveryFolder(Project.Get())));
			continue;
		}
		for (const FStatus* Refused : {&Written, &Applied, &Cleared})
		{
			// Only the start of the message is pinned, up to the reason; text after it may vary.
			EXPECT_EQ(Refused->Error.substr(0, Refusal.size()), Refusal) << Refused->Error;
		}
		EXPECT_EQ(FTempFolder::Read(Project.Get() / "Content/Scenes/Main.kmap"), Saved);
		EXPECT_FALSE(std::filesystem::exists(Project.Get() / "Backups"));
		EXPECT_EQ(FTempFolder::Read(Files / "Recovery.json"), Record) << "nothing removed or written through the link";
		EXPECT_EQ(FTempFolder::Read(Files / "Autosave.kmap"), Earlier);
		// Exactly the two planted files, so no temporary file was left on the far side of the link
		// either.
		EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Files), std::filesystem::directory_iterator()), 2);
	}
}

// A received project may bring its Backups folder, or one below it, as a link to a folder
// elsewhere: Recover keeps nothing there, changes nothing and keeps the copy for another try.
TEST(RecoveryTests, ALinkOnTheBackupsWayStopsRecoverBeforeAnythingChanges)
{
	const std::string Stamp = "20240102-030405";
	// The link sits at each depth in turn: the Backups folder, the stamped folder, and a folder of
	// the scene's own path below that.
	for (const std::string& Link :
	     std::vector<std::string>{"Backups", "Backups/Recovery-" + Stamp, "Backups/Recovery-" + Stamp + "/Content"})
	{
		SCOPED_TRACE(Link);
		FTempFolder Project;
		FTempFolder Elsewhere;
		Elsewhere.Write("notes.txt", "mine");
		Project.Write("Content/Scenes/Main.kmap", "saved");
		// The parents are real folders, so Link is the one symbolic link on the way to the backup.
		std::filesystem::create_directories((Project.Get() / Link).parent_path());
		std::filesystem::create_directory_symlink(Elsewhere.Get(), Project.Get() / Link);
		ASSERT_TRUE(WriteRecovery(Project.Get(), "Content/Scenes/Main.kmap", "{\"copy\": 1}", "s"));
		const std::optional<FRecoveryInfo> Found = FindRecovery(Project.Get());
		ASSERT_TRUE(Found);
		const std::filesystem::path Backup =
		    Project.Get() / "Backups" / ("Recovery-" + Stamp) / "Content/Scenes/Main.kmap";
		// The message names two paths: the backup that was to be written and the link that stopped
		// it.
		EXPECT_EQ(ApplyRecovery(Project.Get(), *Found, Stamp).Error,
		          "Cannot keep the scene as it is now (" + Backup.string() + "): '" + (Project.Get() / Link).string() +
		              "' is a symbolic link, which may lead out of the project; nothing was changed");
		EXPECT_EQ(FTempFolder::Read(Project.Get() / "Content/Scenes/Main.kmap"), "saved");
		EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Elsewhere.Get()), {}), 1);
		EXPECT_TRUE(FindRecovery(Project.Get()));
	}
}

// The steps build on each other in one project: each apply starts from the scene and backups the
// previous one left.
TEST(RecoveryTests, ApplyingKeepsTheSavedSceneInBackupsAndClearsTheRecoveryFiles)
{
	FTempFolder Temp;
	Temp.Write("Content/Scenes/Main.kmap", "saved");
	ASSERT_TRUE(WriteRecovery(Temp.Get(), "Content/Scenes/Main.kmap", "{\"copy\": 1}", "20240102-030405"));
	std::optional<FRecoveryInfo> Found = FindRecovery(Temp.Get());
	ASSERT_TRUE(Found);
	// The last argument names the backup folder, below which the scene keeps its whole project
	// path.
	ASSERT_TRUE(ApplyRecovery(Temp.Get(), *Found, "20240102-030405"));
	EXPECT_EQ(FTempFolder::Read(Temp.Get() / "Content/Scenes/Main.kmap"), "{\"copy\": 1}");
	const std::filesystem::path Backup = Temp.Get() / "Backups/Recovery-20240102-030405/Content/Scenes/Main.kmap";
	EXPECT_EQ(FTempFolder::Read(Backup), "saved");
	EXPECT_FALSE(FindRecovery(Temp.Get()));
	EXPECT_TRUE(std::filesystem::is_empty(Temp.Get() / ".korvo" / "Recovery"));

	// Again with the same stamp: the backup is overwritten.
	ASSERT_TRUE(WriteRecovery(Temp.Get(), "Content/Scenes/Main.kmap", "{\"copy\": 2}", "s"));
	// The scene now holds copy 1 from the first apply, so that text replaces "saved" in the
	// backup. The folder name comes from the argument here, not from the record's time, which is
	// "s".
	ASSERT_TRUE(ApplyRecovery(Temp.Get(), *FindRecovery(Temp.Get()), "20240102-030405"));
	EXPECT_EQ(FTempFolder::Read(Backup), "{\"copy\": 1}");

	// A scene that is gone is written where it was, without a backup.
	ASSERT_TRUE(WriteRecovery(Temp.Get(), "Content/New/Gone.kmap", "{\"copy\": 3}", "s"));
	// Content/New does not exist yet, so applying has to create the folder as well.
	ASSERT_TRUE(ApplyRecovery(Temp.Get(), *FindRecovery(Temp.Get()), "later"));
	EXPECT_EQ(FTempFolder::Read(Temp.Get() / "Content/New/Gone.kmap"), "{\"copy\": 3}");
	EXPECT_FALSE(std::filesystem::exists(Temp.Get() / "Backups/Recovery-later"));

	// Scenes made elsewhere under names the editor would not give a new scene come back too.
	for (const char* Scene : {"Content/Scenes/Boss.KMAP", "Content/Scenes/Level:1.kmap"})
	{
		Temp.Write(Scene, "saved");
		ASSERT_TRUE(WriteRecovery(Temp.Get(), Scene, "{\"copy\": 4}", "s")) << Scene;
		const std::optional<FRecoveryInfo> Kept = FindRecovery(Temp.Get());
		ASSERT_TRUE(Kept) << Scene;
		EXPECT_EQ(Kept->Scene, Scene);
		ASSERT_TRUE(ApplyRecovery(Temp.Get(), *Kept, "made-elsewhere"));
		EXPECT_EQ(FTempFolder::Read(Temp.Get() / Scene), "{\"copy\": 4}");
		EXPECT_EQ(FTempFolder::Read(Temp.Get() / "Backups/Recovery-made-elsewhere" / Scene), "saved");
	}

	// Found still names a valid scene from the first apply, so the missing file is what makes this
	// fail.
	Found->AutosaveFile = Temp.Get() / "missing.kmap";
	EXPECT_EQ(ApplyRecovery(Temp.Get(), *Found, "s").Error, "The recovered copy cannot be read");

	FTempFolder Clean;
	EXPECT_TRUE(ClearRecovery(Clean.Get()));
	// Clearing a project that never had a recovery folder succeeds without creating one.
	EXPECT_TRUE(std::filesystem::is_empty(Clean.Get()));
}

// A's record must be gone before B's copy takes the file's place. If it stayed, a failure between
// the two writes would pair A's name with B's text, and recovering would overwrite scene A with
// scene B.
TEST(RecoveryTests, AFailedDescriptionWriteNeverLeavesAnotherScenesDescriptionBesideTheNewCopy)
{
	FTempFolder Temp;
	Temp.Write("Content/A.kmap", "A as saved");
	Temp.Write("Content/B.kmap", "B as saved");
	ASSERT_TRUE(WriteRecovery(Temp.Get(), "Content/A.kmap", "{\"copyOf\": \"A\"}", "s"));
	{
		// The copy is short and still fits; the description after it does not.
		FFileSizeLimit Full(40);
		// The limit of 40 bytes falls between the two files: the copy has 15 bytes, its record 47.
		EXPECT_EQ(WriteRecovery(Temp.Get(), "Content/B.kmap", "{\"copyOf\": \"B\"}", "s").Error,
		          "Cannot write " + (Temp.Get() / ".korvo/Recovery/Recovery.json").string());
	}
	EXPECT_FALSE(FindRecovery(Temp.Get())) << "the description of A's copy must not describe B's copy";
	EXPECT_EQ(FTempFolder::Read(Temp.Get() / "Content/A.kmap"), "A as saved");
}

// Recovery files are deliberately carried from one round to the next, so each new writer starts
// over whatever the last killed one left. Finding no copy is allowed; finding a mismatched pair is
// not.
TEST(RecoveryTests, AWriterKilledAtAnyMomentLeavesNoCopyOrACopyThatMatchesItsDescription)
{
	// True would mean that this process is itself a writer, which never gets as far as the tests.
	ASSERT_FALSE(bWriterChecked);
	FTempFolder Temp;
	const std::string SavedA = "{\"format\": \"korvo-scene\", \"saved\": \"A\"}";
	const std::string SavedB = "{\"format\": \"korvo-scene\", \"saved\": \"B\"}";
	Temp.Write("Content/Scenes/A.kmap", SavedA);
	Temp.Write("Content/Scenes/Long/B.kmap", SavedB);
	// The fixed seed repeats the same delays on each run, though where a kill lands still depends
	// on the machine.
	std::mt19937 Random(12345);
	// Microseconds, so up to 20 ms, which is at most some 66 of the writer's 300 microsecond
	// pauses.
	std::uniform_int_distribution<int> Delay(0, 20000);
	int Offered = 0;
	for (int Kill = 0; Kill < 40; ++Kill)
	{
		// Markers from the previous round would end the wait below at once, before the new writer
		// has done anything.
		std::filesystem::remove(Temp.Get() / "Running");
		std::filesystem::remove(Temp.Get() / "Written");
		::setenv(WriterVariable, Temp.Get().c_str(), 1);
		// The child takes its environment from this process at the start, so the variable can be
		// removed again right after.
		const TResult<FChildProcess> Writer = StartChildProcess(GetExecutablePath(), {});
		::unsetenv(WriterVariable);
		ASSERT_TRUE(Writer) << Writer.Error;
		// Every other kill waits for a first whole copy, so that however slowly a loaded machine
		// runs the writer, some kills land among later copies and not only before the first.
		const char* Marker = Kill % 2 == 0 ? "Running" : "Written";
		ASSERT_TRUE(WaitForEvent([&] { return std::filesystem::exists(Temp.Get() / Marker); }))
		    << "the writer did not reach '" << Marker << "'";
		std::this_thread::sleep_for(std::chrono::microseconds(Delay(Random)));
		::kill(Writer.Value.Id, SIGKILL);
		std::optional<FChildExit> End;
		// Waits until the writer has really ended, since its files may still change until then and
		// must be read at rest.
		while (!(End = PollChildExit(Writer.Value)))
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}

		if (const std::optional<FRecoveryInfo> Found = FindRecovery(Temp.Get()))
		{
			++Offered;
			// With exceptions turned off, broken JSON gives a discarded value, which is not an
			// object and so fails the next check.
			const FOrderedJson Copy = FOrderedJson::parse(FTempFolder::Read(Found->AutosaveFile), nullptr, false);
			ASSERT_TRUE(Copy.is_object());
			EXPECT_EQ(Copy["copyOf"], Found->Scene) << "kill " << Kill;
			// The scene alone is not enough: steps 1 and 2 both copy B, and only the step tells a
			// new copy beside an old record.
			EXPECT_EQ(Copy["step"], Found->Time) << "kill " << Kill;
		}
		// Autosaving writes to the recovery folder alone, so the saved scenes keep their text
		// through every kill.
		EXPECT_EQ(FTempFolder::Read(Temp.Get() / "Content/Scenes/A.kmap"), SavedA);
		EXPECT_EQ(FTempFolder::Read(Temp.Get() / "Content/Scenes/Long/B.kmap"), SavedB);
	}
	// Without this the test would also pass if no round ever found a copy, having compared
	// nothing.
	EXPECT_GT(Offered, 0) << "the writer never got a copy written before it was killed";
}
