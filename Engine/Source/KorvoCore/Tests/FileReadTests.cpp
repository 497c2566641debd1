/*
 * These tests pin how files are read under a byte limit and which step is reported when a read is
 * refused. Real files, links, a folder, a pipe and system files are put through
 * ReadFileWithinLimit, which yields either the whole contents or a failed step with no bytes. The
 * open-file class is then used directly, to show how reads in sequence and reads at an offset
 * share one file.
 */
#include "KorvoCore/FileRead.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace
{
TEST(FileReadTests, ReadsRegularFilesUpToTheLimitAndRefusesEverythingElse)
{
	FTempFolder Folder;
	// 64 and 65 bytes sit on either side of the limit of 64 used below, so an off-by-one in the
	// comparison fails one of them.
	const std::filesystem::path Exact = Folder.Write("Exact.json", std::string(64, 'x'));
	const std::filesystem::path Over = Folder.Write("Over.json", std::string(65, 'x'));
	const std::filesystem::path Empty = Folder.Write("Empty.json", "");
	std::filesystem::create_directories(Folder.Get() / "Folder.json");
	const std::filesystem::path Endless = Folder.Get() / "Endless.json";
	std::filesystem::create_symlink("/dev/zero", Endless);
	const std::filesystem::path Dangling = Folder.Get() / "Dangling.json";
	std::filesystem::create_symlink(Folder.Get() / "Nowhere.json", Dangling);
	// Opens as a regular file of size 0, then refuses every read.
	const std::filesystem::path Memory = Folder.Get() / "Memory.json";
	std::filesystem::create_symlink("/proc/self/mem", Memory);
	// Opening it to read would wait for a writer.
	const std::filesystem::path Pipe = Folder.Get() / "Pipe.json";
	ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);

	struct FCase
	{
		std::filesystem::path File;
		EFileReadStep Step;
		std::size_t Size;
	};
	// Links are followed before judging: one to nowhere counts as missing and one to a device as
	// not regular. An empty file succeeds with 0 bytes, so callers must look at the step, not the
	// size, to tell failure.
	const FCase Cases[] = {
	    {Exact, EFileReadStep::None, 64},        {Empty, EFileReadStep::None, 0},
	    {Over, EFileReadStep::TooLarge, 0},      {Folder.Get() / "Missing.json", EFileReadStep::Missing, 0},
	    {Dangling, EFileReadStep::Missing, 0},   {Folder.Get() / "Folder.json", EFileReadStep::NotRegular, 0},
	    {Endless, EFileReadStep::NotRegular, 0}, {Memory, EFileReadStep::Read, 0},
	    {Pipe, EFileReadStep::NotRegular, 0},
	};
	for (const FCase& Case : Cases)
	{
		// A reader that opened the pipe in blocking mode would hang here instead of failing, as no
		// writer ever comes.
		const FFileReadResult Read = ReadFileWithinLimit(Case.File, 64);
		EXPECT_EQ(Read.FailedStep, Case.Step) << Case.File;
		EXPECT_EQ(Read.Bytes.size(), Case.Size) << Case.File;
	}
	EXPECT_EQ(ReadFileWithinLimit(Exact, 64).Bytes, std::string(64, 'x'));

	EXPECT_EQ(DescribeFileReadFailure(EFileReadStep::Read, Memory, 64), "'" + Memory.string() + "' cannot be read");
	EXPECT_EQ(DescribeFileReadFailure(EFileReadStep::NotRegular, Pipe, 64),
	          "'" + Pipe.string() + "' is not a regular file (a folder, device or pipe)");
	EXPECT_EQ(DescribeFileReadFailure(EFileReadStep::TooLarge, Over, 64),
	          "'" + Over.string() + "' is larger than the limit of 64 bytes");
	EXPECT_EQ(DescribeFileReadFailure(EFileReadStep::Missing, Dangling, 64),
	          "'" + Dangling.string() + "' does not exist");
}

// The limit is any number, the largest included: a file is read whole exactly when it fits.
TEST(FileReadTests, EveryLimitReadsWhatFitsAndRefusesWhatDoesNot)
{
	FTempFolder Folder;
	// More than one piece of the reader's, so the room left is counted across pieces.
	const std::uint64_t Large = 70'000;
	const std::filesystem::path LargeFile = Folder.Write("Large.bin", std::string(Large, 'x'));
	const std::filesystem::path Empty = Folder.Write("Empty.bin", "");
	struct FCase
	{
		std::filesystem::path File;
		std::uint64_t Limit;
		EFileReadStep Step;
	};
	// The two largest limits guard the arithmetic: a reader that looks for one byte past the limit
	// would wrap UINT64_MAX + 1 to 0 and refuse everything.
	const FCase Cases[] = {
	    {Empty, 0, EFileReadStep::None},
	    {LargeFile, 0, EFileReadStep::TooLarge},
	    {LargeFile, Large - 1, EFileReadStep::TooLarge},
	    {LargeFile, Large, EFileReadStep::None},
	    {LargeFile, UINT64_MAX - 1, EFileReadStep::None},
	    {LargeFile, UINT64_MAX, EFileReadStep::None},
	    {LargeFile, UnlimitedFileBytes, EFileReadStep::None},
	};
	for (const FCase& Case : Cases)
	{
		const FFileReadResult Read = ReadFileWithinLimit(Case.File, Case.Limit);
		EXPECT_EQ(Read.FailedStep, Case.Step) << Case.File << " within " << Case.Limit;
		// A refused read must hand over nothing, not the part that fitted.
		const std::uint64_t Expected = Case.Step == EFileReadStep::None ? std::filesystem::file_size(Case.File) : 0;
		EXPECT_EQ(Read.Bytes.size(), Expected) << Case.File << " within " << Case.Limit;
	}
}

TEST(FileReadTests, AnOpenFileReadsInPiecesAndAtOffsets)
{
	FTempFolder Folder;
	const std::filesystem::path File = Folder.Write("Data.bin", "0123456789");
	// Starts as a failure so that the check for None proves that a successful open writes the
	// step.
	EFileReadStep Step = EFileReadStep::Read;
	FReadableFile Opened = FReadableFile::Open(File, Step);
	ASSERT_TRUE(Opened.IsOpen());
	EXPECT_EQ(Step, EFileReadStep::None);
	EXPECT_EQ(Opened.GetSize(), 10u);
	char Piece[4] = {};
	EXPECT_EQ(Opened.Read(Piece, sizeof(Piece)), 4);
	EXPECT_EQ(std::string(Piece, 4), "0123");
	// An offset read leaves the sequential position alone: the first Read consumed 0 to 3, and the
	// next one, further down, goes on with 4567.
	EXPECT_TRUE(Opened.ReadAt(6, Piece, 4));
	EXPECT_EQ(std::string(Piece, 4), "6789");
	// Offset 8 plus 4 bytes ends at 12, past the 10 the file has; a partial read counts as
	// failure.
	EXPECT_FALSE(Opened.ReadAt(8, Piece, 4)) << "the file ends before";
	FReadableFile Moved = std::move(Opened);
	// Moving hands over the open file together with its position and leaves the source closed.
	EXPECT_FALSE(Opened.IsOpen());
	EXPECT_EQ(Moved.Read(Piece, sizeof(Piece)), 4);
	EXPECT_EQ(std::string(Piece, 4), "4567");

	FReadableFile Folder2 = FReadableFile::Open(Folder.Get(), Step);
	EXPECT_FALSE(Folder2.IsOpen());
	EXPECT_EQ(Step, EFileReadStep::NotRegular);
}

TEST(FileReadTests, AnEndlessRegularLookingSourceIsCutAtTheLimit)
{
	// /proc files report a size of 0 and then yield more: the read must stop one byte past the limit.
	const FFileReadResult Read = ReadFileWithinLimit("/proc/self/maps", 8);
	if (Read.FailedStep == EFileReadStep::Missing)
	{
		GTEST_SKIP() << "this system has no /proc";
	}
	EXPECT_EQ(Read.FailedStep, EFileReadStep::TooLarge);
	// The bytes already read when the limit was passed are dropped.
	EXPECT_TRUE(Read.Bytes.empty());
}
} // namespace
