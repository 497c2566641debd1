/*
 * Runs the export window without a display, through ImGui frames, against a small project on disk.
 * The tests open the window, draw frames so that its checks run, start an export, wait for it and
 * read the state the user would see. Most use the real exporter, so the files in the output folder
 * are checked too; the one that closes during an export passes in its own function to hold the
 * export open.
 */
#include "KorvoEditorUi/Export/ExportWindow.h"

#include "Export/ExportTestProject.h"
#include "KorvoTest/TempFolder.h"
#include "Shell/EditorLook.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace
{
namespace fs = std::filesystem;

// Members are destroyed in reverse order, so the window goes first, while the ImGui context and
// the project folder it works with still exist.
struct FExporterFixture
{
	FTempFolder Folder;
	FImguiFixture Imgui;
	FExportWindow Window;
	fs::path Runtime;

	// The real exporter is the default; a test that needs to control how long an export takes
	// passes its own function.
	explicit FExporterFixture(FExportFunction Export = ExportGame) : Window(std::move(Export))
	{
		WriteRacerProject(Folder);
		Runtime = Folder.Write("Build/KorvoRuntime", "program");
		// The Runtimes folder is named but not created, so a platform other than the host has no
		// runtime unless a test adds one.
		Window.Configure("Racer", Folder.Get(), Folder.Get() / "Content", Runtime, Folder.Get() / "Runtimes");
	}

	void Frames(int Count = 2)
	{
		// The checks run while the window is drawn: after Open, CanExport stays false until frames
		// have passed.
		Imgui.RunFrames(Count, [this] { Window.Draw(); });
	}

	std::vector<std::string> Messages() const
	{
		std::vector<std::string> Texts;
		for (const FExportIssue& Issue : Window.GetChecks().Issues)
		{
			// Puts severity and text into one string, so a test can compare the whole list and see
			// a wrong severity as well.
			Texts.push_back(std::string(GetExportSeverityName(Issue.Severity)) + ": " + Issue.Message);
		}
		return Texts;
	}
};
} // namespace

TEST(ExportWindow, FormatsSizesAndResults)
{
	// The unit is chosen from the byte count before rounding: 1048575 bytes stay in KB and round
	// up to 1024.0, one byte more gives 1.0 MB. MB is the largest unit, so 5 GiB read as 5120.0
	// MB.
	const std::pair<std::uint64_t, const char*> Cases[] = {
	    {0, "0.0 KB"}, {1536, "1.5 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {5ull << 30, "5120.0 MB"}};
	for (const auto& [Bytes, Text] : Cases)
	{
		EXPECT_EQ(FormatBytes(Bytes), Text);
	}
	FExportReport Report;
	Report.FilesCopied = 12;
	Report.BytesCopied = 2048;
	// Three warnings, of which the result line shows the number and only the first text.
	Report.Warnings = {"first", "second", "third"};
	EXPECT_EQ(FormatExportResult(Report, "Out"), "Exported 12 files (2.0 KB) to Out\n3 warning(s): first");
}

TEST(ExportWindow, ChecksOnOpenAndSwitchesTargetsWithTheirFolders)
{
	FExporterFixture Fixture;
	Fixture.Window.Open(EExportTarget::Ubuntu);
	EXPECT_FALSE(Fixture.Window.CanExport());
	Fixture.Frames();
	EXPECT_EQ(Fixture.Window.GetOutputFolderText(), (Fixture.Folder.Get() / "Export/Ubuntu").string());
	// The project's scene has no entities and so no camera. That is a warning, which does not
	// block the export.
	EXPECT_EQ(Fixture.Messages(),
	          (std::vector<std::string>{
	              "Warning: The scene Scenes/Main.kmap has no Camera, so the game shows a fixed default view."}));
	EXPECT_TRUE(Fixture.Window.CanExport());

	// Clicking the Windows button chooses it: no runtime there, so the check reports it.
	Fixture.Imgui.Click(Fixture.Window.GetTargetButtonCentre(EExportTarget::Windows), [&] { Fixture.Window.Draw(); });
	Fixture.Frames();
	EXPECT_EQ(Fixture.Window.GetTarget(), EExportTarget::Windows);
	// The default output folder follows the target, so exports for two platforms do not land in
	// one folder.
	EXPECT_EQ(Fixture.Window.GetOutputFolderText(), (Fixture.Folder.Get() / "Export/Windows-x64").string());
	ASSERT_FALSE(Fixture.Messages().empty());
	// rfind from position 0 matches only at the start: the rest of the message holds a path that
	// differs from run to run.
	EXPECT_EQ(Fixture.Messages().front().rfind("Error: This computer has no Windows x64 runtime.", 0), 0u)
	    << Fixture.Messages().front();
	EXPECT_FALSE(Fixture.Window.CanExport());

	// A console button cannot be clicked.
	Fixture.Imgui.Click(Fixture.Window.GetTargetButtonCentre(EExportTarget::Xbox), [&] { Fixture.Window.Draw(); });
	EXPECT_EQ(Fixture.Window.GetTarget(), EExportTarget::Windows);
}

TEST(ExportWindow, ExportsForThisComputerAndOffersTheGameOnlyForThatExport)
{
	FExporterFixture Fixture;
	Fixture.Window.Open(EExportTarget::Ubuntu);
	Fixture.Frames();
	Fixture.Window.StartExport();
	Fixture.Window.WaitForExport();
	Fixture.Frames();
	ASSERT_TRUE(Fixture.Window.HasResult());
	EXPECT_TRUE(Fixture.Window.IsResultOk()) << Fixture.Window.GetResultMessage();
	// Only the scene counts as a copied file; the program and Game.json are not in the number.
	EXPECT_EQ(Fixture.Window.GetResultMessage().rfind("Exported 1 files (", 0), 0u)
	    << Fixture.Window.GetResultMessage();
	// The program takes the project's name, and no extension because the runtime here has none.
	EXPECT_TRUE(fs::is_regular_file(Fixture.Folder.Get() / "Export/Ubuntu/Racer"));
	EXPECT_TRUE(Fixture.Window.OffersRunTheGame());

	Fixture.Window.SelectTarget(EExportTarget::Mac);
	Fixture.Frames();
	// The offer belongs to the target that was exported, not to the result: the message stays
	// while another target is selected, but the run button does not.
	EXPECT_FALSE(Fixture.Window.OffersRunTheGame());
	EXPECT_TRUE(Fixture.Window.HasResult());

	// The existing folder now holds an earlier export, so a second export replaces it.
	Fixture.Window.SelectTarget(EExportTarget::Ubuntu);
	Fixture.Frames();
	Fixture.Window.StartExport();
	Fixture.Window.WaitForExport();
	Fixture.Frames();
	EXPECT_TRUE(Fixture.Window.IsResultOk()) << Fixture.Window.GetResultMessage();

	// As the window says: a file of the user's beside the earlier export stops the next one.
	const fs::path Output = Fixture.Folder.Get() / "Export/Ubuntu";
	Fixture.Folder.Write("Export/Ubuntu/notes.txt", "mine");
	Fixture.Window.StartExport();
	Fixture.Window.WaitForExport();
	Fixture.Frames();
	EXPECT_FALSE(Fixture.Window.IsResultOk());
	EXPECT_EQ(
	    Fixture.Window.GetResultMessage(),
	    "'" + Output.string() +
	        "' holds an earlier export and 'notes.txt', which the earlier export did not make: move it out of the "
	        "folder or choose another folder");
	// The refusal comes before anything is removed, so both the user's file and the earlier
	// program are still there.
	EXPECT_EQ(FTempFolder::Read(Output / "notes.txt"), "mine");
	EXPECT_TRUE(fs::is_regular_file(Output / "Racer"));
}

TEST(ExportWindow, AForeignOutputFolderStopsTheExportWithItsMessage)
{
	FExporterFixture Fixture;
	const fs::path Output = Fixture.Folder.Get() / "Export/Ubuntu";
	// The same file as in the test above, but with no export beside it, which leads to a different
	// refusal.
	Fixture.Folder.Write("Export/Ubuntu/notes.txt", "mine");
	Fixture.Window.Open(EExportTarget::Ubuntu);
	Fixture.Frames();
	Fixture.Window.StartExport();
	Fixture.Window.WaitForExport();
	Fixture.Frames();
	EXPECT_FALSE(Fixture.Window.IsResultOk());
	EXPECT_EQ(Fixture.Window.GetResultMessage(),
	          "'" + Output.string() +
	              "' is not empty and is not an earlier export (it has no Game.json or .app): choose another folder");
	EXPECT_TRUE(fs::exists(Output / "notes.txt"));
}

TEST(ExportWindow, AProjectThatBrokeSinceTheLastCheckIsCheckedAgainBeforeExporting)
{
	FExporterFixture Fixture;
	Fixture.Window.Open(EExportTarget::Ubuntu);
	Fixture.Frames();
	// Makes sure the refusal below comes from a new check, since the last one allowed the export.
	ASSERT_TRUE(Fixture.Window.CanExport());
	FProject Changed = LoadProject(Fixture.Folder.Get()).Value;
	// Names a file that does not exist. The project is saved behind the window's back and no frame
	// is drawn before the start, so the window still holds the old, good check.
	Changed.Include = {"Gone.txt"};
	ASSERT_TRUE(SaveProject(Changed));
	Fixture.Window.StartExport();
	Fixture.Window.WaitForExport();
	EXPECT_FALSE(Fixture.Window.IsResultOk());
	EXPECT_EQ(Fixture.Window.GetResultMessage(),
	          "The project changed since the last check and now has errors; nothing was exported.");
	// Stopped before the exporter ran, so not even the output folder was made.
	EXPECT_FALSE(fs::exists(Fixture.Folder.Get() / "Export/Ubuntu"));
}

TEST(ExportWindow, ClosingWithoutAnExportEndsAtOnce)
{
	FExporterFixture Fixture;
	Fixture.Window.Open(EExportTarget::Ubuntu);
	Fixture.Frames();
	// An open window does not report that it can close until a close has been requested.
	EXPECT_FALSE(Fixture.Window.CanClose());
	Fixture.Window.RequestClose();
	EXPECT_TRUE(Fixture.Window.CanClose());
}

TEST(ExportWindow, ClosingDuringAnExportAsksThenStopsItAndCloses)
{
	// Declared before the fixture, so it outlives the window whose export writes to it.
	std::atomic<bool> bStarted{false};
	FExporterFixture Fixture(
	    [&bStarted](const FGameManifest&, const FExportOptions& Options)
	    {
		    bStarted = true;
		    // Ends only through the cancel flag; if confirming the close did not set it,
		    // WaitForExport below would never return.
		    while (!Options.CancelRequested->load())
		    {
			    std::this_thread::yield();
		    }
		    return TResult<FExportReport>::Failure("The export was cancelled");
	    });
	Fixture.Window.Open(EExportTarget::Ubuntu);
	Fixture.Frames();
	Fixture.Window.StartExport();
	// Waits until the export function is really running, so the close request meets an export at
	// work.
	while (!bStarted)
	{
		std::this_thread::yield();
	}
	Fixture.Window.RequestClose();
	Fixture.Frames();
	EXPECT_NE(Fixture.Imgui.FindWindow("Export running"), nullptr);
	EXPECT_FALSE(Fixture.Window.CanClose());
	// Asking alone must not stop the export; the user may still choose to let it go on.
	EXPECT_TRUE(Fixture.Window.IsExporting());

	Fixture.Window.ConfirmClose();
	Fixture.Window.WaitForExport();
	EXPECT_TRUE(Fixture.Window.CanClose());
	Fixture.Frames();
	EXPECT_EQ(Fixture.Window.GetResultMessage(), "The export was cancelled");
}

// In the editor's font on the smallest main window and the default one, the game's name and a
// foreign platform's runtime field each read with their label before them, and no word is cut.
TEST(ExportWindow, TheNameAndTheRuntimeReadWithTheirLabelsBeforeTheirFields)
{
	FExporterFixture Fixture;
	ASSERT_NO_FATAL_FAILURE(UseEditorLook(Fixture.Imgui));
	// A skip inside the helper ends only the helper and is no fatal failure, so the macro above
	// lets it through and the test has to return by itself.
	if (testing::Test::IsSkipped())
	{
		return;
	}
	// The runtime field is for foreign platforms; the host takes no typed program.
	Fixture.Window.SelectTarget(EExportTarget::Windows);
	const std::vector<FLabelledField> Fields = {{"Name", "Racer"}, {"Runtime", "Runtime program built on this"}};
	const FImguiFixture::FDrawFunction Draw = [&]
	{
		Fixture.Window.Draw();
	};
	for (const ImVec2 MainWindow : {ImVec2(1280.0f, 720.0f), ImVec2(1600.0f, 900.0f)})
	{
		SCOPED_TRACE(testing::Message() << MainWindow.x << "x" << MainWindow.y);
		Fixture.Imgui.GetIo().DisplaySize = MainWindow;
		// Outside the display, so nothing is hovered and no highlight or tooltip gets into the
		// reading.
		Fixture.Imgui.MoveMouse(ImVec2(-100.0f, -100.0f));
		// More frames than usual, because the layout has to settle after the change of display
		// size.
		Fixture.Frames(3);
		ImGuiWindow* Window = Fixture.Imgui.FindWindow("Export");
		ASSERT_NE(Window, nullptr);
		const FFormReading Read = ReadFormInView(Fixture.Imgui, Draw, *Window, Fields);
		for (const FLabelledField& Field : Fields)
		{
			EXPECT_TRUE(Read.LabelsBeforeFields.contains(Field.Label))
			    << Field.Label << " does not stand readably before " << Field.Value;
		}
		for (const std::string& Word : Read.CutWords)
		{
			ADD_FAILURE() << "the word " << Word << " is cut";
		}
	}
}
