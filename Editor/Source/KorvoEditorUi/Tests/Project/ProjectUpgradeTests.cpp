#include "KorvoEditorUi/Project/ProjectUpgrade.h"

#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoAssets/MaterialAsset.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Project/ProjectFile.h"
#include "KorvoTest/CubeLevel.h"
#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/OrdinaryUser.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <regex>
#include <thread>
#include <tuple>

namespace
{
// A format one version ahead of its files, so the upgrade has a step to run.
FStatus AddColour(FOrderedJson& Document)
{
	Document["colour"] = "red";
	return FStatus::Success();
}
constexpr std::array<FFormatUpgradeStep, 1> ThingSteps = {FFormatUpgradeStep{1, &AddColour}};
const FFormatInfo ThingFormat = {"thing", ".kthing", "version", false, 2, ThingSteps, 2, ' '};
const std::array<const FFormatInfo*, 2> ThingFormats = {&ThingFormat, nullptr};

constexpr const char* OldThing = "{\"format\": \"thing\", \"version\": 1}";
constexpr const char* NewThing = "{\n  \"format\": \"thing\",\n  \"version\": 2,\n  \"colour\": \"red\"\n}\n";

std::string Scene(const std::string& Version)
{
	return "{\"format\": \"korvo-scene\", \"version\": " + Version + ", \"entities\": []}";
}
} // namespace

TEST(ProjectUpgradeTests, FormatsComeInTheirFixedOrder)
{
	std::vector<std::string> Names;
	for (const FFormatInfo* Format : GetProjectFormats())
	{
		Names.push_back(std::string(Format->Name) + Format->Extension);
	}
	EXPECT_EQ(Names, (std::vector<std::string>{"project.vandproj", "scene.kmap", "material.kmat", "animations.kanim",
	                                           "UI screen.kui"}));
}

TEST(ProjectUpgradeTests, ScanFindsOlderAndUnusableFilesAndSkipsBackupsAndHiddenFolders)
{
	FTempFolder Temp;
	Temp.Write("Content/Old.kmap", Scene("0"));
	Temp.Write("Content/Current.kmap", Scene("1"));
	Temp.Write("Content/Newer.kmap", Scene("2"));
	Temp.Write("Content/Fraction.kmap", Scene("1.0"));
	Temp.Write("Content/Text.kmap", Scene("\"1\""));
	Temp.Write("Content/NoVersion.kmap", "{\"format\": \"korvo-scene\"}");
	Temp.Write("Content/Empty.kui", "");
	Temp.Write("Content/List.kmat", "[]");
	Temp.Write("Content/Comment.kanim", "// note\n{}");
	Temp.Write("Content/Plain.kmat", "{}");
	Temp.Write("Content/Plain.kanim", "{}");
	Temp.Write("Content/.hidden.kmap", Scene("1"));
	Temp.Write("Content/backups/Walked.kmap", Scene("1"));
	Temp.Write("Content/Backups/Skipped.kmap", Scene("0"));
	Temp.Write("Backups/Skipped.kmap", Scene("0"));
	Temp.Write(".korvo/Recovery/Autosave.kmap", Scene("0"));
	Temp.Write("Content/Extra.kmapx", Scene("0"));
	Temp.Write("Content/Upper.KMAP", Scene("0"));
	const TResult<FProjectUpgradeScan> Scan = ScanProjectForUpgrade(Temp.Get(), GetProjectFormats());
	ASSERT_TRUE(Scan) << Scan.Error;
	ASSERT_EQ(Scan.Value.Files.size(), 1u);
	EXPECT_EQ(Scan.Value.Files[0].Path, "Content/Old.kmap");
	EXPECT_EQ(Scan.Value.Files[0].Format, "scene");
	EXPECT_EQ(Scan.Value.Files[0].FromVersion, 0);
	EXPECT_EQ(Scan.Value.Files[0].ToVersion, 1);
	EXPECT_EQ(Scan.Value.Unusable,
	          (std::vector<std::string>{
	              "Content/Comment.kanim: is not a JSON object",
	              "Content/Empty.kui: is not a JSON object",
	              "Content/Fraction.kmap: The \"version\" of the scene file must be a whole number",
	              "Content/List.kmat: is not a JSON object",
	              "Content/Newer.kmap: version 2 is newer than the version 1 that this KORVO reads (update KORVO)",
	              "Content/NoVersion.kmap: The scene file has no \"version\" (a whole number)",
	              "Content/Text.kmap: The \"version\" of the scene file must be a whole number",
	          }));
	EXPECT_EQ(Scan.Value.FileCount, 13);
	EXPECT_EQ(DescribeProjectUpgrade(Scan.Value), "1 file of this project was made by an older KORVO and can be "
	                                              "upgraded. 7 files cannot be used by this KORVO (a newer version, "
	                                              "or damaged).");

	EXPECT_EQ(ScanProjectForUpgrade(Temp.Get() / "missing", GetProjectFormats()).Error,
	          "The project folder " + (Temp.Get() / "missing").string() + " does not exist");
}

TEST(ProjectUpgradeTests, DescriptionCountsInWholeSentences)
{
	FProjectUpgradeScan Scan;
	EXPECT_EQ(DescribeProjectUpgrade(Scan), "");
	Scan.Unusable = {"a"};
	EXPECT_EQ(DescribeProjectUpgrade(Scan), "1 file cannot be used by this KORVO (a newer version, or damaged).");
	Scan.Files.resize(2);
	Scan.Unusable = {"a", "b", "c"};
	EXPECT_EQ(DescribeProjectUpgrade(Scan), "2 files of this project were made by an older KORVO and can be upgraded. "
	                                        "3 files cannot be used by this KORVO (a newer version, or damaged).");
}

namespace
{
// What a scan says of one file: "older", "current", "unsettled" or its unusable message.
std::string DescribeScannedFile(const FProjectUpgradeScan& Scan, const std::string& Path)
{
	if (std::ranges::find(Scan.Files, Path, &FUpgradableFile::Path) != Scan.Files.end())
	{
		return "older";
	}
	if (std::ranges::find(Scan.Unsettled, Path) != Scan.Unsettled.end())
	{
		return "unsettled";
	}
	for (const std::string& Message : Scan.Unusable)
	{
		if (Message.starts_with(Path + ": "))
		{
			return Message.substr(Path.size() + 2);
		}
	}
	return "current";
}

// What the start says of a project's files: by a look at their heads, settled beside the frames
// where the head does not tell, and by a look at whole files.
struct FStartJudgement
{
	FProjectUpgradeScan Settled;
	FProjectUpgradeScan Whole;
};

FStartJudgement JudgeAtStart(const std::filesystem::path& Folder)
{
	TResult<FProjectUpgradeScan> Bounded = ScanProjectForUpgrade(Folder, GetProjectFormats(), EUpgradeScanReach::Head);
	TResult<FProjectUpgradeScan> Whole = ScanProjectForUpgrade(Folder, GetProjectFormats());
	EXPECT_TRUE(Bounded && Whole) << Bounded.Error << Whole.Error;
	MergeUpgradeScan(Bounded.Value, SettleUpgradeScan(Folder, GetProjectFormats(), Bounded.Value.Unsettled, nullptr));
	return {std::move(Bounded.Value), std::move(Whole.Value)};
}
} // namespace

// A bounded scan reads each file's head alone (a syntax error after a version there is left for
// the open to refuse). A file whose version stands past the head, even at the end where a
// writer's sorted keys put it, is left to be settled by reading it whole, which then judges it
// as the scan of whole files does.
TEST(ProjectUpgradeTests, ABoundedScanFindsTheVersionInTheHeadAndLeavesTheRestToBeSettled)
{
	const std::string Long(2 << 20, ' ');
	const std::string Broken = Long + "[1; 2]" + Long;
	struct FCase
	{
		const char* Path;
		std::string Text;
		const char* Bounded; // what the bounded scan says
		const char* Whole;   // what the scan of whole files says, and the settling
	};
	const std::vector<FCase> Cases = {
	    {"Content/Sorted.kmap", "{\"entities\": [" + Long + "], \"format\": \"korvo-scene\", \"version\": 0}",
	     "unsettled", "older"},
	    {"Content/SortedBroken.kmap", "{\"entities\": [" + Broken + "], \"format\": \"korvo-scene\", \"version\": 1}",
	     "unsettled", "is not a JSON object"},
	    {"Content/HeadBroken.kmap", "{\"format\": \"korvo-scene\", \"version\": 1, \"entities\": [" + Broken + "]}",
	     "current", "current"},
	    {"Content/Middle.kmap", "{\"entities\": [" + Long + "], \"version\": 0, \"zeta\": [" + Long + "]}", "unsettled",
	     "older"},
	    {"Content/MiddleNewer.kmap", "{\"entities\": [" + Long + "], \"version\": 3, \"zeta\": [" + Long + "]}",
	     "unsettled", "version 3 is newer than the version 1 that this KORVO reads (update KORVO)"},
	    {"Content/CutShort.kmap", "{\"entities\": [" + Long, "unsettled", "is not a JSON object"},
	    {"Content/Large.kmat", "{\"Textures\": [" + Long + "]}", "unsettled", "current"},
	};
	FTempFolder Temp;
	std::vector<std::string> Unsettled;
	for (const FCase& Case : Cases)
	{
		Temp.Write(Case.Path, Case.Text);
		if (std::string_view(Case.Bounded) == "unsettled")
		{
			Unsettled.push_back(Case.Path);
		}
	}
	std::ranges::sort(Unsettled);
	TResult<FProjectUpgradeScan> Bounded =
	    ScanProjectForUpgrade(Temp.Get(), GetProjectFormats(), EUpgradeScanReach::Head);
	const TResult<FProjectUpgradeScan> Whole = ScanProjectForUpgrade(Temp.Get(), GetProjectFormats());
	ASSERT_TRUE(Bounded && Whole);
	EXPECT_EQ(Bounded.Value.Unsettled, Unsettled) << "in path order";
	EXPECT_TRUE(Whole.Value.Unsettled.empty());
	FProjectUpgradeScan Settled = SettleUpgradeScan(Temp.Get(), GetProjectFormats(), Unsettled, nullptr);
	EXPECT_EQ(Settled.FileCount, static_cast<std::int32_t>(Unsettled.size()));
	EXPECT_TRUE(Settled.Unsettled.empty());
	FProjectUpgradeScan Merged = Bounded.Value;
	MergeUpgradeScan(Merged, std::move(Settled));
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Path);
		EXPECT_EQ(DescribeScannedFile(Bounded.Value, Case.Path), Case.Bounded);
		EXPECT_EQ(DescribeScannedFile(Whole.Value, Case.Path), Case.Whole);
		const bool bSettled = std::string_view(Case.Bounded) == "unsettled";
		EXPECT_EQ(DescribeScannedFile(Merged, Case.Path), bSettled ? Case.Whole : Case.Bounded);
	}
	EXPECT_TRUE(std::ranges::is_sorted(Merged.Files, {}, &FUpgradableFile::Path));
	EXPECT_TRUE(std::ranges::is_sorted(Merged.Unusable));
	EXPECT_EQ(Merged.FileCount, static_cast<std::int32_t>(Cases.size()));

	// A settling asked to stop ends at once, leaving what it did not read as unreadable.
	const std::atomic<bool> Stop = true;
	const FProjectUpgradeScan Stopped = SettleUpgradeScan(Temp.Get(), GetProjectFormats(), Unsettled, &Stop);
	EXPECT_EQ(Stopped.Unusable.size(), Unsettled.size());
}

// A root that names its version twice is judged by its first at the start, whether the look
// is bounded (and settled beside the frames) or reads the whole file, and the open takes the
// same one: a scene the start calls unusable never opens, and one it passes is never refused
// for its version. The level is large enough that its last member stands past the head a
// bounded look reads, and that one in its middle stands past the head and before the tail.
TEST(ProjectUpgradeTests, TheStartAndTheOpenTakeTheFirstOfTwoRootVersions)
{
	const std::string Level = WriteCubeLevelText(3002);
	const std::string Head = "\t\"version\": 1,";
	const std::size_t EntitiesAt = Level.find("\t\"entities\"");
	ASSERT_NE(Level.find(Head), std::string::npos);
	ASSERT_NE(EntitiesAt, std::string::npos);
	ASSERT_TRUE(Level.ends_with("\n\t]\n}\n"));
	const std::string Entities = Level.substr(EntitiesAt, Level.size() - 3 - EntitiesAt);
	// The level with its version First, and Last added as the root's last member.
	const auto Twice = [&](int First, int Last)
	{
		std::string Text = Level;
		Text.replace(Text.find(Head), Head.size(), fmt::format("\t\"version\": {},", First));
		Text.insert(Text.size() - 3, fmt::format(",\n\t\"version\": {}", Last));
		return Text;
	};
	// Neither in the head: First after the entities, then the entities again and Last.
	const auto Past = [&](int First, int Last)
	{
		std::string Text = Level;
		Text.erase(Text.find(Head), Head.size() + 1);
		Text.insert(Text.size() - 3,
		            fmt::format(",\n\t\"version\": {},\n{},\n\t\"version\": {}", First, Entities, Last));
		return Text;
	};
	const std::string Newer = "version 2 is newer than the version 1 that this KORVO reads (update KORVO)";
	struct FCase
	{
		const char* Path;
		std::string Text;
		const char* Start;
		bool bOpens;
	};
	const std::vector<FCase> Cases = {
	    {"Content/NewerFirst.kmap", Twice(2, 1), Newer.c_str(), false},
	    {"Content/CurrentFirst.kmap", Twice(1, 2), "current", true},
	    {"Content/SmallNewerFirst.kmap", R"({"format": "korvo-scene", "version": 2, "entities": [], "version": 1})",
	     Newer.c_str(), false},
	    {"Content/SmallCurrentFirst.kmap", R"({"format": "korvo-scene", "version": 1, "entities": [], "version": 2})",
	     "current", true},
	    // As a text editor may save it, with a byte order mark.
	    {"Content/MarkedNewerFirst.kmap", "\xEF\xBB\xBF" + Twice(2, 1), Newer.c_str(), false},
	    {"Content/MarkedCurrentFirst.kmap", "\xEF\xBB\xBF" + Twice(1, 2), "current", true},
	    {"Content/PastNewerFirst.kmap", Past(2, 1), Newer.c_str(), false},
	    {"Content/PastCurrentFirst.kmap", Past(1, 2), "current", true},
	};
	FTempFolder Temp;
	for (const FCase& Case : Cases)
	{
		Temp.Write(Case.Path, Case.Text);
	}
	const FStartJudgement Start = JudgeAtStart(Temp.Get());
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Path);
		EXPECT_EQ(DescribeScannedFile(Start.Settled, Case.Path), Case.Start);
		EXPECT_EQ(DescribeScannedFile(Start.Whole, Case.Path), Case.Start);
		FRegistry Registry;
		const TResult<std::vector<FEntity>> Opened = LoadSceneFromFile(Registry, Types, Temp.Get() / Case.Path);
		EXPECT_EQ(static_cast<bool>(Opened), Case.bOpens) << Opened.Error;
		if (!Case.bOpens)
		{
			EXPECT_NE(Opened.Error.find("version 2"), std::string::npos) << Opened.Error;
		}
	}
}

namespace
{
// What a format's own reader makes of Text: "opens", or its refusal.
std::string OpenAsItsFormat(const FFormatInfo& Format, const std::filesystem::path& File, const std::string& Text)
{
	const auto Answer = [](const auto& Result)
	{
		return Result ? std::string("opens") : Result.Error;
	};
	if (&Format == &GetSceneFormatInfo())
	{
		FTypeRegistry Types;
		RegisterBuiltinComponents(Types);
		FRegistry Registry;
		return Answer(LoadSceneFromFile(Registry, Types, File));
	}
	if (&Format == &GetMaterialFormatInfo())
	{
		return Answer(ParseMaterialAsset(Text));
	}
	if (&Format == &GetAnimationsFormatInfo())
	{
		return Answer(ParseAnimationAsset(Text, FAnimationRig{}));
	}
	if (&Format == &GetUiFormatInfo())
	{
		return Answer(ParseUiDocument(Text));
	}
	EXPECT_EQ(&Format, &GetProjectFormatInfo()) << "every format the start looks at has its reader here";
	return Answer(ParseProject(Text));
}

// The smallest file of the format that its reader opens, with Version written where the
// format's writer puts it and Again as the root's last member, under the same name.
std::string WriteVersionedTwice(const FFormatInfo& Format, std::int32_t Version, std::int32_t Again)
{
	const std::string Key = Format.VersionKey;
	const std::string First = fmt::format("\"{}\": {}", Key, Version);
	const std::string Last = fmt::format("\"{}\": {}", Key, Again);
	if (&Format == &GetSceneFormatInfo())
	{
		return fmt::format("{{\"format\": \"korvo-scene\", {}, \"entities\": [], {}}}", First, Last);
	}
	if (&Format == &GetMaterialFormatInfo())
	{
		return fmt::format("{{\"Type\": \"Material\", {}, \"Roughness\": 0.5, {}}}", First, Last);
	}
	if (&Format == &GetAnimationsFormatInfo())
	{
		return fmt::format("{{\"Type\": \"Animations\", {}, {}}}", First, Last);
	}
	if (&Format == &GetUiFormatInfo())
	{
		std::string Text = SerializeUiDocument(MakeUiDocument("Main Menu"));
		const std::string Written = fmt::format("\"{}\": {}", Key, Format.CurrentVersion);
		EXPECT_TRUE(Text.ends_with("\n}\n"));
		Text.replace(Text.find(Written), Written.size(), First);
		return Text.insert(Text.size() - 3, ",\n\t" + Last);
	}
	return fmt::format("{{\"format\": \"korvo-project\", {}, \"name\": \"Game\", {}}}", First, Last);
}
} // namespace

// Every format the start looks at is judged there by the first of two root versions, and its
// reader takes the same one: a file the start calls unusable never opens, and one it passes is
// never refused for its version, whichever of the two comes first.
TEST(ProjectUpgradeTests, EveryFormatIsOpenedAsTheStartJudgedItsRepeatedVersion)
{
	FTempFolder Temp;
	struct FCase
	{
		const FFormatInfo* Format;
		std::string Path;
		std::string Text;
		std::int32_t First;
	};
	std::vector<FCase> Cases;
	for (const FFormatInfo* Format : GetProjectFormats())
	{
		const std::int32_t Current = Format->CurrentVersion;
		for (const auto& [Order, First, Last] :
		     {std::tuple{"NewerFirst", Current + 1, Current}, std::tuple{"CurrentFirst", Current, Current + 1}})
		{
			FCase Case{Format, fmt::format("Content/{}{}", Order, Format->Extension),
			           WriteVersionedTwice(*Format, First, Last), First};
			Temp.Write(Case.Path, Case.Text);
			Cases.push_back(std::move(Case));
		}
	}
	const FStartJudgement Start = JudgeAtStart(Temp.Get());
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Path + ": " + Case.Text);
		const bool bNewer = Case.First > Case.Format->CurrentVersion;
		const std::string Judged =
		    bNewer ? fmt::format("version {} is newer than the version {} that this KORVO reads (update KORVO)",
		                         Case.First, Case.Format->CurrentVersion)
		           : "current";
		EXPECT_EQ(DescribeScannedFile(Start.Settled, Case.Path), Judged);
		EXPECT_EQ(DescribeScannedFile(Start.Whole, Case.Path), Judged);
		const std::string Opened = OpenAsItsFormat(*Case.Format, Temp.Get() / Case.Path, Case.Text);
		if (bNewer)
		{
			EXPECT_NE(Opened.find(fmt::format("version {}, newer", Case.First)), std::string::npos) << Opened;
		}
		else
		{
			EXPECT_EQ(Opened, "opens");
		}
	}
}

TEST(ProjectUpgradeTests, StampIsFifteenCharactersOfLocalTime)
{
	EXPECT_TRUE(std::regex_match(MakeUpgradeStamp(), std::regex("[0-9]{8}-[0-9]{6}")));
}

TEST(ProjectUpgradeTests, ToDaysFormatsCannotUpgradeAVersionZeroFileAndChangeNothing)
{
	FTempFolder Temp;
	Temp.Write("Content/Old.kmap", Scene("0"));
	EXPECT_EQ(UpgradeProjectFiles(Temp.Get(), "20240102-030405", GetProjectFormats()).Error,
	          "The project is not upgraded, nothing was changed: Content/Old.kmap: The scene file has version 0 and "
	          "this KORVO cannot upgrade it (no step from version 0)");
	EXPECT_FALSE(std::filesystem::exists(Temp.Get() / "Backups"));
	EXPECT_EQ(FTempFolder::Read(Temp.Get() / "Content/Old.kmap"), Scene("0"));

	Temp.Write("Content/Newer.kmap", Scene("2"));
	EXPECT_EQ(UpgradeProjectFiles(Temp.Get(), "s", GetProjectFormats()).Error,
	          "The project is not upgraded, nothing was changed: Content/Newer.kmap: version 2 is newer than the "
	          "version 1 that this KORVO reads (update KORVO)");

	FTempFolder Current;
	Current.Write("Content/Main.kmap", Scene("1"));
	const TResult<FProjectUpgradeReport> Nothing = UpgradeProjectFiles(Current.Get(), "s", GetProjectFormats());
	ASSERT_TRUE(Nothing) << Nothing.Error;
	EXPECT_TRUE(Nothing.Value.Files.empty());
	EXPECT_TRUE(Nothing.Value.BackupFolder.empty());
	EXPECT_FALSE(std::filesystem::exists(Current.Get() / "Backups"));
}

TEST(ProjectUpgradeTests, UpgradeBacksUpThenRewritesAndPicksAFreeBackupName)
{
	FTempFolder Temp;
	Temp.Write("A.kthing", OldThing);
	Temp.Write("Sub/B.kthing", OldThing);
	Temp.Write("Backups/Upgrade-20240102-030405", "a file in the way");
	std::filesystem::create_directories(Temp.Get() / "Backups" / "Upgrade-20240102-030405-2");
	const TResult<FProjectUpgradeReport> Report = UpgradeProjectFiles(Temp.Get(), "20240102-030405", ThingFormats);
	ASSERT_TRUE(Report) << Report.Error;
	const std::filesystem::path Backup = Temp.Get() / "Backups" / "Upgrade-20240102-030405-3";
	EXPECT_EQ(Report.Value.BackupFolder, Backup);
	ASSERT_EQ(Report.Value.Files.size(), 2u);
	EXPECT_EQ(Report.Value.Files[1].Path, "Sub/B.kthing");
	EXPECT_EQ(Report.Value.Files[1].FromVersion, 1);
	EXPECT_EQ(Report.Value.Files[1].ToVersion, 2);
	EXPECT_EQ(FTempFolder::Read(Temp.Get() / "Sub/B.kthing"), NewThing);
	EXPECT_EQ(FTempFolder::Read(Backup / "Sub/B.kthing"), OldThing);
	EXPECT_EQ(FTempFolder::Read(Backup / "A.kthing"), OldThing);
	EXPECT_TRUE(ScanProjectForUpgrade(Temp.Get(), ThingFormats).Value.Files.empty());
}

// The upgrade reads a repeated version by its first value, as the start listed the file.
TEST(ProjectUpgradeTests, UpgradeTakesTheFirstOfTwoRootVersionsAsTheStartDid)
{
	FTempFolder Temp;
	const std::string OlderFirst = R"({"format": "thing", "version": 1, "version": 2})";
	const std::string CurrentFirst = R"({"format": "thing", "version": 2, "version": 1})";
	Temp.Write("OlderFirst.kthing", OlderFirst);
	Temp.Write("CurrentFirst.kthing", CurrentFirst);
	const TResult<FProjectUpgradeReport> Report = UpgradeProjectFiles(Temp.Get(), "s", ThingFormats);
	ASSERT_TRUE(Report) << Report.Error;
	ASSERT_EQ(Report.Value.Files.size(), 1u);
	EXPECT_EQ(Report.Value.Files[0].Path, "OlderFirst.kthing");
	EXPECT_EQ(FTempFolder::Read(Temp.Get() / "OlderFirst.kthing"), NewThing);
	EXPECT_EQ(FTempFolder::Read(Temp.Get() / "CurrentFirst.kthing"), CurrentFirst);
}

TEST(ProjectUpgradeTests, AWriteFailureHalfWayPutsBackEveryFileAlreadyRewritten)
{
	FTempFolder Temp;
	Temp.Write("A.kthing", OldThing);
	Temp.Write("Sub/B.kthing", OldThing);
	const std::filesystem::path Backup = Temp.Get() / "Backups" / "Upgrade-20240102-030405";
	// B's folder cannot be written, so its write fails after A was rewritten.
	EXPECT_EXIT(
	    {
		    BecomeOrdinaryUser(Temp.Get());
		    std::filesystem::permissions(Temp.Get() / "Sub",
		                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
		    const TResult<FProjectUpgradeReport> Report =
		        UpgradeProjectFiles(Temp.Get(), "20240102-030405", ThingFormats);
		    const bool bBack = FTempFolder::Read(Temp.Get() / "A.kthing") == OldThing &&
		                       FTempFolder::Read(Temp.Get() / "Sub/B.kthing") == OldThing &&
		                       FTempFolder::Read(Backup / "A.kthing") == OldThing;
		    std::fprintf(stderr, "%s|%d", Report.Error.c_str(), bBack ? 1 : 0);
		    EndDeathTestChild(0);
	    },
	    testing::ExitedWithCode(0),
	    "^Upgrading Sub/B.kthing failed \\(Cannot write " + (Temp.Get() / "Sub/B.kthing").string() +
	        "\\)\\. The project was put back as it was; the files from before are also in " + Backup.string() + "\\|1");
}

TEST(ProjectUpgradeTests, LinkedFilesAndFoldersLeadingOutOfTheProjectAreNeverReadOrWritten)
{
	FTempFolder Outside;
	Outside.Write("Secret.kthing", OldThing);
	Outside.Write("Folder/C.kthing", OldThing);
	FTempFolder Project;
	Project.Write("Own.kthing", OldThing);
	std::filesystem::create_symlink(Outside.Get() / "Secret.kthing", Project.Get() / "Linked.kthing");
	std::filesystem::create_directory_symlink(Outside.Get() / "Folder", Project.Get() / "LinkedFolder");
	const TResult<FProjectUpgradeReport> Report = UpgradeProjectFiles(Project.Get(), "s", ThingFormats);
	ASSERT_TRUE(Report) << Report.Error;
	ASSERT_EQ(Report.Value.Files.size(), 1u);
	EXPECT_EQ(Report.Value.Files[0].Path, "Own.kthing");
	EXPECT_EQ(FTempFolder::Read(Outside.Get() / "Secret.kthing"), OldThing);
	EXPECT_EQ(FTempFolder::Read(Outside.Get() / "Folder/C.kthing"), OldThing);
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Outside.Get()), {}), 2);
}

// A link met on the backups' way once some are copied (planted while the first copy waits on its
// flush) refuses the upgrade as changing nothing, and nothing is left: no backup, no Backups
// folder, nothing removed through the link.
TEST(ProjectUpgradeTests, ALinkMetAmongTheBackupsLeavesNoBackupBehind)
{
	FTempFolder Outside;
	Outside.Write("notes.txt", "mine");
	FTempFolder Project;
	Project.Write("One/A.kthing", OldThing);
	Project.Write("Two/B.kthing", OldThing);
	const std::filesystem::path Hold = Project.Get() / "hold";
	const std::filesystem::path BackupFolder = Project.Get() / "Backups/Upgrade-s";
	Project.Write("hold", "");
	::setenv("KORVO_TEST_HOLD_FLUSH_WHILE", Hold.c_str(), 1);
	std::jthread Planter(
	    [&]
	    {
		    // The first copy has made its folder and waits; the other file's folder gets the link.
		    std::error_code Error;
		    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
		    while (!std::filesystem::exists(BackupFolder / "One", Error) &&
		           !std::filesystem::exists(BackupFolder / "Two", Error) && std::chrono::steady_clock::now() < Deadline)
		    {
			    std::this_thread::yield();
		    }
		    const char* Other = std::filesystem::exists(BackupFolder / "One", Error) ? "Two" : "One";
		    std::filesystem::create_directory_symlink(Outside.Get(), BackupFolder / Other, Error);
		    std::filesystem::remove(Hold, Error);
	    });
	const TResult<FProjectUpgradeReport> Report = UpgradeProjectFiles(Project.Get(), "s", ThingFormats);
	Planter.join();
	::unsetenv("KORVO_TEST_HOLD_FLUSH_WHILE");
	EXPECT_TRUE(Report.Error.starts_with("The project is not upgraded, nothing was changed: cannot back up "))
	    << Report.Error;
	EXPECT_FALSE(std::filesystem::exists(Project.Get() / "Backups")) << "the backups copied before stay";
	EXPECT_EQ(FTempFolder::Read(Project.Get() / "One/A.kthing"), OldThing);
	EXPECT_EQ(FTempFolder::Read(Project.Get() / "Two/B.kthing"), OldThing);
	EXPECT_EQ(FTempFolder::Read(Outside.Get() / "notes.txt"), "mine");
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Outside.Get()), {}), 1);
}

TEST(ProjectUpgradeTests, ALinkedBackupsFolderStopsTheUpgradeBeforeAnythingChanges)
{
	FTempFolder Outside;
	Outside.Write("notes.txt", "mine");
	FTempFolder Project;
	Project.Write("Own.kthing", OldThing);
	std::filesystem::create_directory_symlink(Outside.Get(), Project.Get() / "Backups");
	EXPECT_EQ(UpgradeProjectFiles(Project.Get(), "s", ThingFormats).Error,
	          "The project is not upgraded, nothing was changed: cannot back up Own.kthing: '" +
	              (Project.Get() / "Backups").string() + "' is a symbolic link, which may lead out of the project");
	EXPECT_EQ(FTempFolder::Read(Project.Get() / "Own.kthing"), OldThing);
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Outside.Get()), {}), 1);
}
