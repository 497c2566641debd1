// What the editor's start reads of files that may be as large as any scene: a recovery copy
// and the project's unopened scenes. The start asks and lists at once, from what a file's record
// and head say; what needs a file read whole is read beside the frames and shown when it is
// known, so nothing of it can have been said when the start returns.

#include "MainWindow/EditorUiFixture.h"

#include "KorvoEditorUi/Project/Recovery.h"
#include "KorvoTest/CubeLevel.h"
#include "KorvoTest/WaitForEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace
{
std::size_t CountLines(const FEditorSession& Session, const std::string& Text)
{
	return static_cast<std::size_t>(
	    std::ranges::count_if(Session.Log.Lines, [&](const FEditorLogLine& Line) { return Line.Text == Text; }));
}

// A file of Size bytes holding Head and Tail at its ends and a hole between, which reads as
// zeros: as large as a scene file may be, at no cost of the disk.
void WriteSparseFile(const std::filesystem::path& File, const std::string& Head, const std::string& Tail,
                     std::uint64_t Size)
{
	std::filesystem::create_directories(File.parent_path());
	std::ofstream(File, std::ios::binary) << Head;
	std::filesystem::resize_file(File, Size - Tail.size());
	std::ofstream(File, std::ios::binary | std::ios::app) << Tail;
}

// The project is made first; OpenWindow then starts the window on it as the program does.
class EditorUiStartChecks : public EditorUiFixture
{
protected:
	void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenDemoProject()); }
};
} // namespace

// Unopened scenes of the whole bound a scene file may have: one whose version stands at its head
// is judged at once, without reading the rest (the open refuses it, as one damaged after a
// version at its head); one whose version a writer with sorted keys put at its end, after a
// damaged middle, is read beside the frames, since another version may stand before it, and
// what it is comes after the start.
TEST_F(EditorUiStartChecks, TheStartLooksAtTheHeadsOfUnopenedScenesAndReadsTheRestBesideTheFrames)
{
	const std::string Blanks(128 * 1024, ' ');
	WriteSparseFile(Content / "Scenes/Head.kmap",
	                "{\"format\": \"korvo-scene\", \"version\": 0, \"entities\": [" + Blanks, Blanks + "]}",
	                MaxSceneFileBytes);
	WriteSparseFile(Content / "Scenes/Sorted.kmap", "{\"entities\": [" + Blanks,
	                Blanks + "], \"format\": \"korvo-scene\", \"version\": 0}", MaxSceneFileBytes);
	OpenWindow();
	const std::string Older =
	    "1 file of this project was made by an older KORVO and can be upgraded. See File > Upgrade Project Files.";
	const std::string Damaged =
	    "1 file cannot be used by this KORVO (a newer version, or damaged). See File > Upgrade Project Files.";
	EXPECT_EQ(CountLines(Session, Older), 1u) << "the scene is judged by its head, at once";
	EXPECT_EQ(CountLines(Session, Damaged), 0u) << "the start did not read the other one through";
	EXPECT_EQ(Window->UnsettledFiles, std::vector<std::string>{"Content/Scenes/Sorted.kmap"});

	ASSERT_TRUE(WaitForEvent(
	    [&]
	    {
		    Ui.RunFrame(Draw);
		    return !Window->UpgradeSettle.IsBusy();
	    }));
	EXPECT_EQ(CountLines(Session, Damaged), 1u) << "the scene read beside the frames is named once it is known";
	EXPECT_EQ(Session.Log.Lines.back().Level, EEditorLogLevel::Warning);

	// The upgrade window lists both, the second once it is read again, and offers no upgrade
	// while a file cannot be used.
	Window->OpenUpgradeWindow();
	ASSERT_TRUE(WaitForEvent(
	    [&]
	    {
		    Ui.RunFrame(Draw);
		    return Window->UnsettledFiles.empty();
	    }));
	ASSERT_EQ(Window->UpgradeFiles.size(), 1u);
	EXPECT_EQ(Window->UpgradeFiles[0].Path, "Content/Scenes/Head.kmap");
	EXPECT_EQ(Window->UnusableFiles, std::vector<std::string>{"Content/Scenes/Sorted.kmap: is not a JSON object"});
}

// A recovery copy of a large scene, cut short inside its object: the question comes with the
// start, before the copy is read, and Recover pressed at once waits for the copy's check, which
// finds it would not load: nothing is put in place of the saved scene, and the Log says why.
TEST_F(EditorUiStartChecks, ARecoveryCopyIsAskedAboutAtOnceAndRecoveredOnlyWhenItWouldLoad)
{
	const std::string Level = WriteCubeLevelText(60'000);
	const std::filesystem::path Folder = GetRecoveryFolder(ProjectFolder);
	std::filesystem::create_directories(Folder);
	std::ofstream(Folder / InfoFileName) << R"({"scene": "Content/Scenes/Main.kmap", "time": "20240102-030405"})";
	std::ofstream(Folder / AutosaveFileName, std::ios::binary) << Level.substr(0, Level.size() * 3 / 5);
	const std::string Saved = FTempFolder::Read(Content / "Scenes/Main.kmap");
	OpenWindow();
	EXPECT_TRUE(Window->bRecoveryPromptRequested) << "the question comes before the copy is read";
	const std::string Refused = "No unsaved work of an earlier run is offered: '" +
	                            (Folder / AutosaveFileName).string() + "' is not a scene file (not a JSON object)";
	EXPECT_EQ(CountLines(Session, Refused), 0u);

	// Pressed once the question has been drawn twice, so its buttons stand where they stay.
	bool bPressed = false;
	int FramesShown = 0;
	ASSERT_TRUE(WaitForEvent(
	    [&]
	    {
		    Ui.RunFrame(Draw);
		    FramesShown = IsPopupOpen("Recover unsaved work") ? FramesShown + 1 : 0;
		    if (!bPressed && FramesShown >= 2)
		    {
			    Ui.Click(LastRowButton("Recover unsaved work", {"Recover", "Discard"}, 0), Draw);
			    bPressed = true;
		    }
		    return !Window->Recovery.has_value();
	    }));
	EXPECT_EQ(CountLines(Session, Refused), 1u);
	const std::string Scene = FTempFolder::Read(Content / "Scenes/Main.kmap");
	EXPECT_TRUE(Scene == Saved) << "the saved scene stays: it has " << Scene.size() << " bytes, not its "
	                            << Saved.size();
	EXPECT_FALSE(std::filesystem::exists(ProjectFolder / "Backups"));
	EXPECT_FALSE(Window->bExitConfirmed) << "the editor stays on the project";
	EXPECT_TRUE(std::filesystem::exists(Folder / AutosaveFileName)) << "the files are left as they are";
}

// The question's buttons stand where they stood while the copy was checked: a Recover aimed
// while the check ran lands on Recover once it is done, and the copy is put in place.
TEST_F(EditorUiStartChecks, TheRecoveryButtonsStayPutWhenTheCheckEnds)
{
	const std::filesystem::path Folder = GetRecoveryFolder(ProjectFolder);
	std::filesystem::create_directories(Folder);
	std::ofstream(Folder / InfoFileName) << R"({"scene": "Content/Scenes/Main.kmap", "time": "20240102-030405"})";
	std::ofstream(Folder / AutosaveFileName, std::ios::binary) << WriteCubeLevelText(60'000);
	OpenWindow();
	std::optional<ImVec2> AimedWhileChecking;
	int FramesShown = 0;
	ASSERT_TRUE(WaitForEvent(
	    [&]
	    {
		    Ui.RunFrame(Draw);
		    FramesShown = IsPopupOpen("Recover unsaved work") ? FramesShown + 1 : 0;
		    if (FramesShown >= 2 && !AimedWhileChecking && !Window->bRecoveryChecked)
		    {
			    AimedWhileChecking = LastRowButton("Recover unsaved work", {"Recover", "Discard"}, 0);
		    }
		    return Window->bRecoveryChecked && FramesShown >= 2;
	    }));
	ASSERT_TRUE(AimedWhileChecking.has_value()) << "the question was drawn while the copy was checked";
	const ImVec2 Aimed = LastRowButton("Recover unsaved work", {"Recover", "Discard"}, 0);
	EXPECT_EQ(Aimed.x, AimedWhileChecking->x);
	EXPECT_EQ(Aimed.y, AimedWhileChecking->y);
	Ui.Click(*AimedWhileChecking, Draw);
	EXPECT_FALSE(Window->Recovery.has_value()) << "the click aimed while checking recovered the copy";
	EXPECT_TRUE(Window->bExitConfirmed);
}
