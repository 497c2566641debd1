#include "KorvoCore/FileWrite.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
class FileWriteTests : public testing::Test
{
protected:
	FTempFolder Folder;
	std::filesystem::path Target = Folder.Get() / "Level.kmap";
	std::filesystem::path Temporary = Folder.Get() / "Level.kmap.tmp";
};

TEST_F(FileWriteTests, SuccessReplacesTheFileAndLeavesNoTemporary)
{
	EXPECT_EQ(GetTemporaryFilePath(Target), Temporary);
	Folder.Write("Level.kmap", "old contents");
	Folder.Write("Level.kmap.tmp", "a longer stale temporary file from an earlier crash");

	const FFileWriteResult Written = WriteFileThroughTemporary(Target, "new");
	EXPECT_TRUE(Written);
	EXPECT_EQ(Written.FailedStep, EFileWriteStep::None);
	EXPECT_EQ(FTempFolder::Read(Target), "new") << "the stale temporary file is truncated, not appended to";
	EXPECT_FALSE(std::filesystem::exists(Temporary));

	EXPECT_TRUE(WriteFileThroughTemporary(Target, ""));
	EXPECT_TRUE(std::filesystem::is_regular_file(Target));
	EXPECT_EQ(std::filesystem::file_size(Target), 0u) << "an empty save is a real, empty file";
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
		EFileWriteStep ExpectedStep;
		bool bTemporaryStays;
		bool bTargetIsOldFile;
	};
	const std::filesystem::path FileInTheWay = Folder.Get() / "Blocked";
	const auto ArrangeFullDisk = [&]
	{
		Folder.Write("Level.kmap", "old contents");
		std::filesystem::create_symlink("/dev/full", Temporary);
	};
	const auto ArrangeFolderAtTemporary = [&]
	{
		Folder.Write("Level.kmap", "old contents");
		std::filesystem::create_directories(Temporary);
	};
	const std::vector<FCase> Cases = {
	    {"a file where the folder should be",
	     {.ParentFolder = EParentFolder::Create},
	     [&] { Folder.Write("Blocked", "not a folder"); },
	     EFileWriteStep::MakeFolder,
	     false,
	     false},
	    {"a full disk", {}, ArrangeFullDisk, EFileWriteStep::Write, false, true},
	    {"a full disk, removing any entry",
	     {.Cleanup = ETemporaryCleanup::AnyEntry},
	     ArrangeFullDisk,
	     EFileWriteStep::Write,
	     false,
	     true},
	    {"a folder with content at the target",
	     {},
	     [&] { std::filesystem::create_directories(Target / "Inside"); },
	     EFileWriteStep::Replace,
	     false,
	     false},
	    {"an empty folder at the temporary path, left as someone else's",
	     {},
	     ArrangeFolderAtTemporary,
	     EFileWriteStep::Open,
	     true,
	     true},
	    {"an empty folder at the temporary path, removed as any entry",
	     {.Cleanup = ETemporaryCleanup::AnyEntry},
	     ArrangeFolderAtTemporary,
	     EFileWriteStep::Open,
	     false,
	     true},
	};
	const bool bHasFullDevice = std::filesystem::exists("/dev/full");
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		if (Case.ExpectedStep == EFileWriteStep::Write && !bHasFullDevice)
		{
			continue;
		}
		std::filesystem::remove_all(Target);
		std::filesystem::remove_all(Temporary);
		std::filesystem::remove_all(FileInTheWay);
		Case.Arrange();
		const std::filesystem::path File =
		    Case.ExpectedStep == EFileWriteStep::MakeFolder ? FileInTheWay / "Level.kmap" : Target;

		const FFileWriteResult Written = WriteFileThroughTemporary(File, "new contents", Case.Options);
		EXPECT_FALSE(Written);
		EXPECT_EQ(Written.FailedStep, Case.ExpectedStep);
		EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(GetTemporaryFilePath(File))),
		          Case.bTemporaryStays);
		if (Case.bTargetIsOldFile)
		{
			EXPECT_EQ(FTempFolder::Read(Target), "old contents");
		}
		if (Case.ExpectedStep == EFileWriteStep::MakeFolder)
		{
			std::error_code Expected;
			std::filesystem::create_directories(FileInTheWay, Expected);
			EXPECT_EQ(Written.Error, Expected) << "the system's reason is handed on";
			EXPECT_EQ(FTempFolder::Read(FileInTheWay), "not a folder");
		}
		if (Case.ExpectedStep == EFileWriteStep::Replace)
		{
			EXPECT_TRUE(Written.Error) << "the system's reason is handed on";
			EXPECT_TRUE(std::filesystem::is_directory(Target / "Inside"));
		}
	}
	EXPECT_EQ(std::filesystem::exists("/dev/full"), bHasFullDevice) << "removing the link left the device alone";
}
} // namespace
