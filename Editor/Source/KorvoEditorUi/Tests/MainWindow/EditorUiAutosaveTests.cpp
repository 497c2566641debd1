// The autosave of a scene whose copy cannot be kept: a failed copy is warned about once and tried
// again at the next interval, changed or not, and a scene measured too large for any scene file
// is not copied at all, so it never pays for a snapshot of itself once a minute.

#include "MainWindow/EditorUiFixture.h"

#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Project/Recovery.h"
#include "KorvoTest/WaitForEvent.h"
#include "Support/WideScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>

namespace
{
constexpr const char* CopyWarning = "Cannot keep a copy of the unsaved scene: ";

std::size_t CountLines(const FEditorSession& Session, const std::string& Start)
{
	return static_cast<std::size_t>(std::ranges::count_if(Session.Log.Lines, [&](const FEditorLogLine& Line)
	                                                      { return Line.Text.starts_with(Start); }));
}

class EditorUiAutosave : public EditorUiFixture
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(OpenDemoProject());
		OpenWindow();
	}

	// Frames over Intervals of the policy's intervals; false when a copy was being written in one.
	bool RunIntervals(FEditorUi& Ui_, const FImguiFixture::FDrawFunction& DrawFrame, int Intervals)
	{
		bool bQuiet = true;
		const double Until = ImGui::GetTime() + Ui_.Autosave.Interval * Intervals;
		while (ImGui::GetTime() < Until)
		{
			Ui.RunFrame(DrawFrame);
			bQuiet = bQuiet && !Ui_.RecoveryWriter.IsBusy();
		}
		return bQuiet;
	}
};
} // namespace

// A copy that fails (here the recovery folder is a link the editor does not write through) is
// warned about once for those edits, and tried again at every interval with no change needed: once
// the cause is gone the copy is written, since the edits since the last copy stay unguarded until
// then. A small scene copied within the frame and a large one copied from a snapshot alike.
TEST_F(EditorUiAutosave, AFailedCopyIsTriedAgainAtTheNextIntervalAndWarnedOnce)
{
	const FTempFolder Elsewhere;
	std::filesystem::create_directories(ProjectFolder / ".korvo");
	Window->Autosave.Interval = 0.05;
	for (const int Entities : {0, 3000})
	{
		SCOPED_TRACE(Entities == 0 ? "copied within the frame" : "copied from a snapshot");
		std::filesystem::remove_all(GetRecoveryFolder(ProjectFolder));
		std::filesystem::create_directory_symlink(Elsewhere.Get(), GetRecoveryFolder(ProjectFolder));
		for (int Index = 0; Index < Entities; ++Index)
		{
			Session.Registry.Add<FNameComponent>(Session.Registry.CreateEntity(), "Crate " + std::to_string(Index));
		}
		const std::size_t Before = CountLines(Session, CopyWarning);
		ASSERT_TRUE(Session.CreateCube());
		ASSERT_TRUE(WaitForEvent(
		    [&]
		    {
			    Ui.RunFrame(Draw);
			    return CountLines(Session, CopyWarning) > Before && !Window->RecoveryWriter.IsBusy();
		    }))
		    << "the first copy is tried and fails";
		(void)RunIntervals(*Window, Draw, 4);
		EXPECT_EQ(CountLines(Session, CopyWarning), Before + 1) << "the same edits are warned about once";
		std::filesystem::remove(GetRecoveryFolder(ProjectFolder));
		EXPECT_TRUE(WaitForEvent(
		    [&]
		    {
			    Ui.RunFrame(Draw);
			    return Window->bRecoveryWritten && !Window->RecoveryWriter.IsBusy();
		    }))
		    << "once the cause is gone the next interval writes the copy, though nothing changed";
		EXPECT_EQ(CountLines(Session, CopyWarning), Before + 1);
		Window->bRecoveryWritten = false;
	}
	EXPECT_TRUE(std::filesystem::is_empty(Elsewhere.Get()));
}

// A scene whose text in the editor's layout would pass the bound of a scene file is named at
// its open, and its edits are not copied: each is measured beside the frames, no snapshot is
// taken for a copy, nothing is written and the warning is not repeated, interval after interval.
TEST_F(EditorUiAutosave, ACopyTheScenesMeasuredSizeRulesOutIsNotAttempted)
{
	const FOversizeWideScene Oversize = FindOversizeWideScene();
	const std::filesystem::path Scene = Content / "Scenes/Large.kmap";
	std::filesystem::create_directories(Scene.parent_path());
	std::ofstream(Scene, std::ios::binary) << WriteCompactWideScene(Oversize.Count);
	FEditorSession Large;
	RegisterWideComponent(Large.TypeRegistry);
	std::atomic<std::uint64_t> FrameReads = 0;
	CountWideReadsOn(Large.TypeRegistry, std::this_thread::get_id(), FrameReads);
	Large.SetContentDirectory(Content);
	ASSERT_TRUE(Large.LoadScene(Scene));
	FrameReads = 0;
	Large.SetSavePath(Scene);
	const std::string Named = "This scene cannot be saved";
	ASSERT_EQ(CountLines(Large, Named), 1u);
	FEditorUi LargeWindow(Large, Camera, nullptr, Settings, Content);
	LargeWindow.SetProjectContext("Demo", ProjectFolder.string(), {});
	LargeWindow.Autosave.Interval = 0.05;
	const FImguiFixture::FDrawFunction DrawLarge = [&]
	{
		LargeWindow.Draw(nullptr, false, nullptr, false, nullptr, false);
	};
	for (int Edit = 0; Edit < 2; ++Edit)
	{
		SCOPED_TRACE(Edit == 0 ? "the first edit" : "a later edit");
		ASSERT_TRUE(Large.CreateCube());
		const std::uint64_t Counter = Large.ChangeCounter;
		bool bQuiet = true;
		ASSERT_TRUE(WaitForEvent(
		    [&]
		    {
			    Ui.RunFrame(DrawLarge);
			    bQuiet = bQuiet && !LargeWindow.RecoveryWriter.IsBusy();
			    return LargeWindow.Autosave.bHasSaved && LargeWindow.Autosave.SavedChangeCount == Counter;
		    }))
		    << "the copy falls due";
		EXPECT_TRUE(bQuiet && RunIntervals(LargeWindow, DrawLarge, 3)) << "no snapshot is taken for a copy";
	}
	EXPECT_EQ(FrameReads, 0u) << "the edits were measured beside the frames";
	EXPECT_EQ(CountLines(Large, CopyWarning), 0u);
	EXPECT_EQ(CountLines(Large, Named), 1u) << "the warning of the open is said once";
	EXPECT_FALSE(std::filesystem::exists(GetRecoveryFolder(ProjectFolder) / AutosaveFileName));
}
