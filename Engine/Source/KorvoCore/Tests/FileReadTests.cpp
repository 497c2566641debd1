#include "KorvoCore/FileRead.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(FileReadTests, ReadsRegularFilesUpToTheLimitAndRefusesEverythingElse)
{
	FTempFolder Folder;
	const std::filesystem::path Exact = Folder.Write("Exact.json", std::string(64, 'x'));
	const std::filesystem::path Over = Folder.Write("Over.json", std::string(65, 'x'));
	const std::filesystem::path Empty = Folder.Write("Empty.json", "");
	std::filesystem::create_directories(Folder.Get() / "Folder.json");
	const std::filesystem::path Endless = Folder.Get() / "Endless.json";
	std::filesystem::create_symlink("/dev/zero", Endless);
	const std::filesystem::path Dangling = Folder.Get() / "Dangling.json";
	std::filesystem::create_symlink(Folder.Get() / "Nowhere.json", Dangling);

	struct FCase
	{
		std::filesystem::path File;
		EFileReadStep Step;
		std::size_t Size;
	};
	const FCase Cases[] = {
	    {Exact, EFileReadStep::None, 64},        {Empty, EFileReadStep::None, 0},
	    {Over, EFileReadStep::TooLarge, 0},      {Folder.Get() / "Missing.json", EFileReadStep::Missing, 0},
	    {Dangling, EFileReadStep::Missing, 0},   {Folder.Get() / "Folder.json", EFileReadStep::NotRegular, 0},
	    {Endless, EFileReadStep::NotRegular, 0},
	};
	for (const FCase& Case : Cases)
	{
		const FFileReadResult Read = ReadFileWithinLimit(Case.File, 64);
		EXPECT_EQ(Read.FailedStep, Case.Step) << Case.File;
		EXPECT_EQ(Read.Bytes.size(), Case.Size) << Case.File;
	}
	EXPECT_EQ(ReadFileWithinLimit(Exact, 64).Bytes, std::string(64, 'x'));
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
	EXPECT_TRUE(Read.Bytes.empty());
}
} // namespace
