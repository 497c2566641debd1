#include "KorvoCore/FileWrite.h"

#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/OrdinaryUser.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
class FileWriteTests : public testing::Test
{
protected:
	// Every entry of the folder by name, links not followed.
	std::vector<std::string> ListNames() const
	{
		std::vector<std::string> Names;
		for (const auto& Entry : std::filesystem::directory_iterator(Folder.Get()))
		{
			Names.push_back(Entry.path().filename().string());
		}
		std::sort(Names.begin(), Names.end());
		return Names;
	}

	FTempFolder Folder;
	std::filesystem::path Target = Folder.Get() / "Level.kmap";
};

TEST_F(FileWriteTests, SuccessReplacesTheFileAndLeavesEveryOtherNameAlone)
{
	Folder.Write("Level.kmap", "old contents");
	Folder.Write("Level.kmap.tmp", "the user's own file");

	const FFileWriteResult Written = WriteFileThroughTemporary(Target, "new");
	EXPECT_TRUE(Written);
	EXPECT_EQ(Written.FailedStep, EFileWriteStep::None);
	EXPECT_EQ(FTempFolder::Read(Target), "new");
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Level.kmap.tmp"), "the user's own file") << "never consumed";
	EXPECT_EQ(ListNames(), (std::vector<std::string>{"Level.kmap", "Level.kmap.tmp"})) << "no temporary file stays";

	EXPECT_TRUE(WriteFileThroughTemporary(Target, ""));
	EXPECT_TRUE(std::filesystem::is_regular_file(Target));
	EXPECT_EQ(std::filesystem::file_size(Target), 0u) << "an empty save is a real, empty file";
}

// Whatever a received project puts at any name beside the target, a save writes only the target.
TEST_F(FileWriteTests, LinksBesideTheTargetAreNeverWrittenThrough)
{
	FTempFolder Outside;
	const std::filesystem::path Victim = Outside.Write("anything", "the user's file");
	std::filesystem::create_symlink(Victim, Folder.Get() / "Level.kmap.tmp");
	std::filesystem::create_symlink(Victim, Folder.Get() / ".Level.kmap.0000000000000000.tmp");
	Folder.Write("Level.kmap", "old");

	ASSERT_TRUE(WriteFileThroughTemporary(Target, "scene text"));
	EXPECT_EQ(FTempFolder::Read(Victim), "the user's file");
	EXPECT_FALSE(std::filesystem::is_symlink(Target)) << "the scene file stays a file of its own";
	EXPECT_EQ(FTempFolder::Read(Target), "scene text");

	// A link standing at the target itself is replaced, not written through.
	std::filesystem::remove(Target);
	std::filesystem::create_symlink(Victim, Target);
	ASSERT_TRUE(WriteFileThroughTemporary(Target, "scene text"));
	EXPECT_EQ(FTempFolder::Read(Victim), "the user's file");
	EXPECT_FALSE(std::filesystem::is_symlink(Target));
}

TEST_F(FileWriteTests, TemporaryNamesAreUniqueHiddenAndRecognised)
{
	struct FCase
	{
		std::string Name;
		bool bTemporary;
	};
	const FCase Cases[] = {
	    {".Level.kmap.0123456789abcdef.tmp", true},
	    {".x.ffffffffffffffff.tmp", true},
	    {"Level.kmap.tmp", false},
	    {".Level.kmap.tmp", false},
	    {".Level.kmap.0123456789ABCDEF.tmp", false},
	    {".Level.kmap.0123456789abcde.tmp", false},
	    {"Level.kmap.0123456789abcdef.tmp", false},
	    {"..0123456789abcdef.tmp", false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(IsTemporaryFileName(Case.Name), Case.bTemporary) << Case.Name;
	}

	FPreparedFile First;
	FPreparedFile Second;
	ASSERT_TRUE(PrepareFileWrite(Target, "a", {}, First));
	ASSERT_TRUE(PrepareFileWrite(Target, "b", {}, Second));
	EXPECT_NE(First.GetTemporary(), Second.GetTemporary());
	EXPECT_TRUE(IsTemporaryFileName(First.GetTemporary().filename().string()));
	EXPECT_FALSE(std::filesystem::exists(Target)) << "nothing is in place before the commit";
	EXPECT_TRUE(Second.Commit());
	First.Discard();
	EXPECT_EQ(FTempFolder::Read(Target), "b");
	EXPECT_EQ(ListNames(), (std::vector<std::string>{"Level.kmap"}));

	const std::string LongName(250, 'n');
	EXPECT_TRUE(WriteFileThroughTemporary(Folder.Get() / LongName, "x")) << "a long name still finds a temporary name";
}

TEST_F(FileWriteTests, KeepingTheExistingFileRefusesATakenName)
{
	Folder.Write("Level.kmap", "old");
	const FFileWriteResult Refused = WriteFileThroughTemporary(Target, "new", {.Existing = EExistingFile::Keep});
	EXPECT_EQ(Refused.FailedStep, EFileWriteStep::Replace);
	EXPECT_EQ(Refused.Error, std::errc::file_exists);
	EXPECT_EQ(FTempFolder::Read(Target), "old");
	EXPECT_EQ(ListNames(), (std::vector<std::string>{"Level.kmap"}));
	EXPECT_TRUE(WriteFileThroughTemporary(Folder.Get() / "Fresh.kmap", "x", {.Existing = EExistingFile::Keep}));
}

TEST_F(FileWriteTests, CopiesBytesAndPermissions)
{
	FTempFolder Source;
	const std::filesystem::path Program = Source.Write("Runtime", std::string(200'000, 'p'));
	std::filesystem::permissions(Program, std::filesystem::perms::owner_all);
	ASSERT_TRUE(CopyFileThroughTemporary(Program, Target));
	EXPECT_EQ(FTempFolder::Read(Target), std::string(200'000, 'p'));
	EXPECT_NE(std::filesystem::status(Target).permissions() & std::filesystem::perms::owner_exec,
	          std::filesystem::perms::none);
	const FFileWriteResult Missing = CopyFileThroughTemporary(Source.Get() / "Missing", Folder.Get() / "x");
	EXPECT_EQ(Missing.FailedStep, EFileWriteStep::Read);
	EXPECT_FALSE(std::filesystem::exists(Folder.Get() / "x"));
}

TEST_F(FileWriteTests, ParentFoldersAreMadeOnlyWhenAsked)
{
	const std::filesystem::path Nested = Folder.Get() / "Baked" / "Level1" / "Probes.nimbra";
	const FFileWriteResult Refused = WriteFileThroughTemporary(Nested, "x");
	EXPECT_EQ(Refused.FailedStep, EFileWriteStep::Open);
	EXPECT_FALSE(std::filesystem::exists(Folder.Get() / "Baked")) << "nothing is made without asking";

	EXPECT_TRUE(WriteFileThroughTemporary(Nested, "x", {.ParentFolder = EParentFolder::Create}));
	EXPECT_EQ(FTempFolder::Read(Nested), "x");
}

TEST_F(FileWriteTests, BareFileNameIsWrittenIntoTheWorkingFolder)
{
	const std::filesystem::path Previous = std::filesystem::current_path();
	std::filesystem::current_path(Folder.Get());
	const FFileWriteResult Written =
	    WriteFileThroughTemporary("Recent.json", "[]", {.ParentFolder = EParentFolder::Create});
	std::filesystem::current_path(Previous);
	EXPECT_TRUE(Written) << "a file name without a folder needs no folder made: " << Written.Error.message();
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Recent.json"), "[]");
}

// Every failure leaves whatever stood at the target as it was, and no temporary file of ours.
TEST_F(FileWriteTests, FailuresKeepTheTargetAndLeaveNoTemporaryFile)
{
	struct FCase
	{
		const char* Name;
		FFileWriteOptions Options;
		std::function<void()> Arrange;
		FFileProducer Produce;
		EFileWriteStep ExpectedStep;
		std::vector<std::string> Left;
	};
	const FFileProducer Bytes = [](const FFileByteSink& Sink)
	{
		return Sink("new contents");
	};
	const std::vector<FCase> Cases = {
	    {"a file where the folder should be",
	     {.ParentFolder = EParentFolder::Create},
	     [&] { Folder.Write("Blocked", "not a folder"); },
	     Bytes,
	     EFileWriteStep::MakeFolder,
	     {"Blocked"}},
	    {"a producer that gives up",
	     {},
	     [&] { Folder.Write("Level.kmap", "old contents"); },
	     [](const FFileByteSink& Sink) { return Sink("half") && false; },
	     EFileWriteStep::Write,
	     {"Level.kmap"}},
	    {"a folder with content at the target",
	     {},
	     [&] { std::filesystem::create_directories(Target / "Inside"); },
	     Bytes,
	     EFileWriteStep::Replace,
	     {"Level.kmap"}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		for (const std::string& Name : ListNames())
		{
			std::filesystem::remove_all(Folder.Get() / Name);
		}
		Case.Arrange();
		const std::filesystem::path File =
		    Case.ExpectedStep == EFileWriteStep::MakeFolder ? Folder.Get() / "Blocked" / "Level.kmap" : Target;

		const FFileWriteResult Written = WriteFileThroughTemporary(File, Case.Produce, Case.Options);
		EXPECT_FALSE(Written);
		EXPECT_EQ(Written.FailedStep, Case.ExpectedStep);
		EXPECT_TRUE(Written.Error) << "the system's reason is handed on";
		EXPECT_EQ(ListNames(), Case.Left);
		if (Case.ExpectedStep == EFileWriteStep::Write)
		{
			EXPECT_EQ(FTempFolder::Read(Target), "old contents");
		}
	}
}

TEST_F(FileWriteTests, AReadOnlyFolderFailsAtTheOpen)
{
	Folder.Write("Level.kmap", "old contents");
	EXPECT_EXIT(
	    {
		    BecomeOrdinaryUser(Folder.Get());
		    std::filesystem::permissions(Folder.Get(),
		                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
		    const FFileWriteResult Written = WriteFileThroughTemporary(Target, "new");
		    std::fprintf(stderr, "step %d kept %d", static_cast<int>(Written.FailedStep),
		                 FTempFolder::Read(Target) == "old contents" ? 1 : 0);
		    EndDeathTestChild(0);
	    },
	    testing::ExitedWithCode(0), "^step 2 kept 1");
}

TEST_F(FileWriteTests, LeftoverTemporaryFilesAreRemovedAndNothingElse)
{
	FTempFolder Outside;
	const std::filesystem::path Victim = Outside.Write(".x.0123456789abcdef.tmp", "outside");
	Folder.Write("Content/Scenes/.Main.kmap.0123456789abcdef.tmp", "cut short");
	Folder.Write(".Project.vandproj.fedcba9876543210.tmp", "cut short");
	Folder.Write("Content/Scenes/Main.kmap.tmp", "the user's own");
	Folder.Write("Content/Scenes/Main.kmap", "scene");
	std::filesystem::create_symlink(Victim, Folder.Get() / "Content/.y.0123456789abcdef.tmp");
	std::filesystem::create_directory_symlink(Outside.Get(), Folder.Get() / "Content/Linked");

	EXPECT_EQ(RemoveLeftoverTemporaryFiles(Folder.Get()), 2u);
	EXPECT_FALSE(std::filesystem::exists(Folder.Get() / "Content/Scenes/.Main.kmap.0123456789abcdef.tmp"));
	EXPECT_FALSE(std::filesystem::exists(Folder.Get() / ".Project.vandproj.fedcba9876543210.tmp"));
	EXPECT_EQ(FTempFolder::Read(Folder.Get() / "Content/Scenes/Main.kmap.tmp"), "the user's own");
	EXPECT_TRUE(std::filesystem::is_symlink(Folder.Get() / "Content/.y.0123456789abcdef.tmp")) << "links stay";
	EXPECT_EQ(FTempFolder::Read(Victim), "outside") << "links are never followed";
}
} // namespace
