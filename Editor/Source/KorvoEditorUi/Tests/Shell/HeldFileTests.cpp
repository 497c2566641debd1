#include "KorvoEditorUi/Shell/HeldFile.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

namespace
{
constexpr const char* Shown = "Content/Materials/Floor.kmat";

class HeldFileTest : public testing::Test
{
protected:
	void SetUp() override
	{
		Content.Write("Materials/Floor.kmat", "mine");
		const TResult<FHeldFile> Read = ReadHeldFile(File, Shown, 1024);
		ASSERT_TRUE(Read) << Read.Error;
		Held = Read.Value;
	}

	FHeldFileSave Save(std::string_view Bytes, bool bReplace = false, std::function<void()> BeforeReplace = nullptr)
	{
		return SaveHeldFile({File, Shown, Bytes, bReplace, std::move(BeforeReplace)}, Held);
	}

	std::size_t CountEntries() const
	{
		std::size_t Count = 0;
		for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator(Content.Get() / "Materials"))
		{
			++Count;
		}
		return Count;
	}

	FTempFolder Content;
	std::filesystem::path File = Content.Get() / "Materials/Floor.kmat";
	FHeldFile Held;
};
} // namespace

// Another program's change is never replaced unless the user chose to: not when it came before
// the save, nor when it lands while the save runs, rewritten in place or renamed over the file.
TEST_F(HeldFileTest, ASaveNeverReplacesAnotherProgramsChangeUnasked)
{
	const std::string Refused = std::string(Shown) +
	                            " was changed on disk by another program, so nothing was written: replace that "
	                            "change or load the file as it is now.";
	const std::string RefusedWhileSaving = std::string(Shown) +
	                                       " was changed by another program while it was being saved, so nothing was "
	                                       "written: replace that change or load the file as it is now.";
	struct FCase
	{
		const char* Name;
		std::function<void()> Before;
		std::function<void()> During;
		std::string Message;
	};
	const auto WriteTheirs = [&]
	{
		Content.Write("Materials/Floor.kmat", "theirs");
	};
	const auto RenameTheirs = [&]
	{
		Content.Write("Materials/Theirs.new", "theirs");
		std::filesystem::rename(Content.Get() / "Materials/Theirs.new", File);
	};
	const FCase Cases[] = {
	    {"before the save", WriteTheirs, nullptr, Refused},
	    {"while it saves, in place", nullptr, WriteTheirs, RefusedWhileSaving},
	    {"while it saves, renamed over it", nullptr, RenameTheirs, RefusedWhileSaving},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Content.Write("Materials/Floor.kmat", "mine");
		Held = ReadHeldFile(File, Shown, 1024).Value;
		if (Case.Before)
		{
			Case.Before();
		}
		const FHeldFileSave Saved = Save("mine, edited", false, Case.During);
		EXPECT_EQ(Saved.Outcome, EHeldFileSave::Changed);
		EXPECT_EQ(Saved.Message, Case.Message);
		EXPECT_EQ(FTempFolder::Read(File), "theirs");
		EXPECT_EQ(CountEntries(), 1u) << "no temporary file stays";
		EXPECT_EQ(Held.Bytes, "mine") << "the editor still holds what it read";
	}

	// The user chose: the next save replaces it, and the file is the editor's again.
	const FHeldFileSave Replaced = Save("mine, edited", true);
	EXPECT_EQ(Replaced.Outcome, EHeldFileSave::Saved);
	EXPECT_EQ(Replaced.Message, "Saved Content/Materials/Floor.kmat");
	EXPECT_EQ(FTempFolder::Read(File), "mine, edited");
	EXPECT_EQ(Save("mine, edited twice").Outcome, EHeldFileSave::Saved);
}

// Each look says what became of the file; a save's own write is never taken for a change.
TEST_F(HeldFileTest, ALookTellsTheEditorsOwnWriteFromAnotherPrograms)
{
	EXPECT_EQ(LookAtHeldFile(File, Held, 1024).State, EHeldFileLook::Untouched);
	ASSERT_EQ(Save("saved").Outcome, EHeldFileSave::Saved);
	EXPECT_EQ(LookAtHeldFile(File, Held, 1024).State, EHeldFileLook::Holds);
	EXPECT_EQ(LookAtHeldFile(File, Held, 1024).State, EHeldFileLook::Untouched);

	Content.Write("Materials/Floor.kmat", "theirs, longer");
	const FHeldFileLook Look = LookAtHeldFile(File, Held, 1024);
	EXPECT_EQ(Look.State, EHeldFileLook::Changed);
	EXPECT_EQ(Look.Bytes, "theirs, longer");
	EXPECT_EQ(LookAtHeldFile(File, Held, 1024).State, EHeldFileLook::Untouched) << "told once";

	std::filesystem::remove(File);
	EXPECT_EQ(LookAtHeldFile(File, Held, 1024).State, EHeldFileLook::Missing);
}

// A deleted file is written again, its folder too, and the sentence says which; a new file is
// only saved; a write that cannot be made names its reason.
TEST_F(HeldFileTest, TheSentenceSaysWhatTheSaveDidOrWhyItCouldNot)
{
	std::filesystem::remove(File);
	EXPECT_EQ(DescribeMissingFile(File, Shown), "Content/Materials/Floor.kmat is gone: it was deleted or moved.");
	EXPECT_EQ(Save("again").Message, "Saved Content/Materials/Floor.kmat again, after it was deleted while open.");

	std::filesystem::remove_all(Content.Get() / "Materials");
	EXPECT_EQ(DescribeMissingFile(File, Shown),
	          "Content/Materials/Floor.kmat is gone: its folder Content/Materials was deleted.");
	EXPECT_EQ(DescribeMissingFileSave(File), "The file was deleted with its folder. Save writes both again.");
	EXPECT_EQ(Save("again").Message, "Saved Content/Materials/Floor.kmat again, after it was deleted while open, "
	                                 "and made its folder Content/Materials again.");
	EXPECT_EQ(FTempFolder::Read(File), "again");

	FHeldFile New;
	EXPECT_EQ(
	    SaveHeldFile(
	        {.File = Content.Get() / "Materials/New.kmat", .Shown = "Content/Materials/New.kmat", .Bytes = "new"}, New)
	        .Message,
	    "Saved Content/Materials/New.kmat");

	// The folder turned into a file: no folder can be made there.
	std::filesystem::remove_all(Content.Get() / "Materials");
	Content.Write("Materials", "a file");
	const FHeldFileSave Blocked = Save("blocked");
	EXPECT_EQ(Blocked.Outcome, EHeldFileSave::Failed);
	EXPECT_EQ(Blocked.Message, "Cannot write Content/Materials/Floor.kmat: Not a directory.");

	// A file its owner may not write is refused with the reason, and stays as it was.
	std::filesystem::remove(Content.Get() / "Materials");
	Content.Write("Materials/Floor.kmat", "again");
	Held = ReadHeldFile(File, Shown, 1024).Value;
	::chmod(File.c_str(), 0444);
	const FHeldFileSave ReadOnly = Save("refused");
	EXPECT_EQ(ReadOnly.Message, "Cannot write Content/Materials/Floor.kmat: Permission denied.");
	EXPECT_EQ(FTempFolder::Read(File), "again");
}
