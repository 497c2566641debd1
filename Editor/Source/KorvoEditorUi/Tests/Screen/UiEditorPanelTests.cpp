/*
 * Drives the UI editor panel against real files in a temporary project and checks its model, its
 * status text, the session's log and what ends up on disk. Some tests call the panel's methods
 * directly; others draw it over many ImGui frames, because drawing is what looks at the open file
 * again, turns requests into dialogs and follows a running export. Screens are named relative to
 * Content, while messages put "Content/" before the name. Failed saves are provoked by putting a
 * folder where the file should be.
 */
#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Screen/UiExport.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/UiFile.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoTest/WaitForEvent.h"
#include "KorvoUI/UiFile.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
// Each test gets its own project folder, session and panel, since GoogleTest builds a new fixture
// object for every test.
class UiEditorPanelTest : public ::testing::Test
{
protected:
	// Runs after the members are built, so the panel is constructed before these files exist and
	// reads them only when a test opens one.
	void SetUp() override
	{
		Project.Write("Content/UI/Menu.kui", SerializeUiDocument(MakeUiDocument("Menu")));
		Project.Write("Content/UI/Hud.kui", SerializeUiDocument(MakeUiDocument("HUD")));
	}

	std::filesystem::path Content() const { return Project.Get() / "Content"; }

	// Compares whole lines, so a message with anything added or left out does not count.
	bool LogHas(const std::string& Text) const
	{
		for (const FEditorLogLine& Line : Session.Log.Lines)
		{
			if (Line.Text == Text)
			{
				return true;
			}
		}
		return false;
	}

	// Makes the open screen unsaved by adding a button under the root. It needs an open screen; on
	// failure ASSERT_TRUE leaves only this helper, and the calling test goes on.
	void Edit() { ASSERT_TRUE(Panel.Model.AddWidget(EUiWidgetType::Button, "Root", -1, nullptr, {})); }

	// Must stay declared before Panel, whose initialiser calls Project.Get().
	FTempFolder Project;
	FEditorSession Session;
	FUiEditorPanel Panel{Project.Get() / "Content"};
};

TEST_F(UiEditorPanelTest, OpeningEditingAndSavingKeepTheUnsavedStateRight)
{
	EXPECT_TRUE(Panel.Save(Session)) << "nothing open saves trivially";
	EXPECT_TRUE(Session.Log.Lines.empty());
	Panel.Open("UI/Menu.kui", Session);
	EXPECT_TRUE(Panel.bVisible);
	EXPECT_TRUE(Panel.Model.bOpen);
	EXPECT_TRUE(Panel.GetUnsavedPaths().empty());
	EXPECT_TRUE(Panel.SaveAll(Session));
	EXPECT_TRUE(Session.Log.Lines.empty()) << "a clean screen is not written";

	Edit();
	EXPECT_EQ(Panel.GetUnsavedPaths(), std::vector<std::string>{"UI/Menu.kui"});
	Panel.Open("UI/Menu.kui", Session);
	EXPECT_TRUE(Panel.HasUnsavedChanges()) << "opening the open screen again rereads nothing";
	ASSERT_TRUE(Panel.SaveAll(Session));
	EXPECT_TRUE(LogHas("Saved Content/UI/Menu.kui"));
	EXPECT_FALSE(Panel.HasUnsavedChanges());
	EXPECT_NE(FTempFolder::Read(Content() / "UI/Menu.kui").find("\"Button\""), std::string::npos);

	Edit();
	Panel.Revert(Session);
	EXPECT_FALSE(Panel.HasUnsavedChanges());
	// The root and the button saved above; the button from the second edit went with Revert.
	EXPECT_EQ(CountUiWidgets(Panel.Model.Document), 2);

	// The log line names only the file, without its folder.
	Panel.Load("UI/Missing.kui", Session);
	EXPECT_TRUE(LogHas("Cannot read 'Missing.kui'"));
	EXPECT_EQ(Panel.Model.Path, "UI/Menu.kui") << "a failed load keeps the open screen";

	std::filesystem::remove(Content() / "UI/Menu.kui");
	// A folder under the screen's name makes the write fail without relying on file permissions.
	std::filesystem::create_directories(Content() / "UI/Menu.kui");
	Edit();
	EXPECT_FALSE(Panel.Save(Session));
	EXPECT_TRUE(Panel.bStatusError);
	EXPECT_EQ(Panel.StatusText, "Cannot write Content/UI/Menu.kui: 'Content/UI/Menu.kui' is not a regular file (a "
	                            "folder, device or pipe).");
	// A failed save must not mark the screen as saved, or the edit could be lost without a
	// question.
	EXPECT_TRUE(Panel.HasUnsavedChanges());
}

TEST_F(UiEditorPanelTest, TheQuestionGuardsUnsavedChanges)
{
	Panel.Open("UI/Menu.kui", Session);
	Edit();
	Panel.Open("UI/Hud.kui", Session);
	// Question is 2 when opening another screen raised it, and 1 when a request to close did.
	// Until it is answered, the edited screen stays open.
	EXPECT_EQ(Panel.Question, 2);
	EXPECT_TRUE(Panel.bAskQuestion);
	// True means that the question is settled, which holds for Cancel too: it drops the waiting
	// path and keeps the screen with its edits.
	EXPECT_TRUE(Panel.AnswerQuestion(EUiQuestionAnswer::Cancel, Session));
	EXPECT_EQ(Panel.Model.Path, "UI/Menu.kui");
	EXPECT_TRUE(Panel.QuestionPath.empty());

	Panel.Open("UI/Hud.kui", Session);
	// Discard carries on with the opening that raised the question, without writing Menu.kui.
	EXPECT_TRUE(Panel.AnswerQuestion(EUiQuestionAnswer::Discard, Session));
	EXPECT_EQ(Panel.Model.Path, "UI/Hud.kui");
	EXPECT_EQ(Panel.Model.Document.Name, "HUD");

	Edit();
	Panel.Open("UI/Menu.kui", Session);
	std::filesystem::remove(Content() / "UI/Hud.kui");
	std::filesystem::create_directories(Content() / "UI/Hud.kui");
	EXPECT_FALSE(Panel.AnswerQuestion(EUiQuestionAnswer::Save, Session)) << "a failed save keeps the question";
	EXPECT_EQ(Panel.Question, 2);
	// With the folder gone there is no file at all at this path. The same answer now succeeds: it
	// creates Hud.kui again and then opens the waiting Menu.kui.
	std::filesystem::remove(Content() / "UI/Hud.kui");
	EXPECT_TRUE(Panel.AnswerQuestion(EUiQuestionAnswer::Save, Session));
	EXPECT_EQ(Panel.Model.Path, "UI/Menu.kui");
	EXPECT_TRUE(std::filesystem::is_regular_file(Content() / "UI/Hud.kui"));
}

TEST_F(UiEditorPanelTest, PreviewSizesAndTheScreenList)
{
	Panel.Open("UI/Menu.kui", Session);
	Panel.Model.Document.ReferenceSize = {8.0f, 900.0f};
	// By default the preview takes the document's reference size, with each side at least 16: the
	// width 8 becomes 16 and 900 stays.
	EXPECT_EQ(Panel.GetPreviewSize(), glm::vec2(16.0f, 900.0f));
	Panel.PreviewSize = 6;
	EXPECT_EQ(Panel.GetPreviewSize(), glm::vec2(1080.0f, 1920.0f));

	Project.Write("Content/A/b.kui", "{}");
	Project.Write("Content/a.kui", "{}");
	Project.Write("Content/notes.txt", "");
	// Only .kui files are listed, without a look at their contents, and in byte order: capitals
	// sort before small letters, so "a.kui" comes after "UI/Menu.kui".
	EXPECT_EQ(ListUiScreens(Content(), 500),
	          (std::vector<std::string>{"A/b.kui", "UI/Hud.kui", "UI/Menu.kui", "a.kui"}));
	// The second argument limits how many screens are returned; four exist here.
	EXPECT_EQ(ListUiScreens(Content(), 2).size(), 2u);
}

TEST_F(UiEditorPanelTest, NewScreensTakeFreeNames)
{
	FImguiFixture Ui;
	// A name of nothing but spaces counts as no name, so the default "NewScreen" is used.
	Panel.NewScreenName = "   ";
	Ui.RunFrame([&] { Panel.CreateScreen(Session); });
	EXPECT_EQ(Panel.Model.Path, "UI/NewScreen.kui");
	Panel.CloseNow();
	Ui.RunFrame([&] { Panel.CreateScreen(Session); });
	// The first screen is closed but its file is still on disk, so the name is taken and gets a
	// number instead of overwriting it.
	EXPECT_EQ(Panel.Model.Path, "UI/NewScreen 2.kui");
	EXPECT_TRUE(std::filesystem::is_regular_file(Content() / "UI/NewScreen 2.kui"));
}

TEST_F(UiEditorPanelTest, TheWindowClosesAVanishedCleanScreenAndAsksBeforeClosingAnEditedOne)
{
	FImguiFixture Ui;
	const auto Draw = [&]
	{
		Panel.Draw(Session);
	};
	Panel.Open("UI/Menu.kui", Session);
	Ui.RunFrames(3, Draw);
	ASSERT_NE(Ui.FindWindow("UI Editor"), nullptr);
	std::filesystem::remove(Content() / "UI/Menu.kui");
	// Enough frames for the panel's regular look at its file to come round. A screen without edits
	// has nothing to lose, so it closes without a question.
	Ui.RunFrames(40, Draw);
	EXPECT_FALSE(Panel.Model.bOpen);
	EXPECT_TRUE(LogHas("Closed the UI Editor: Content/UI/Menu.kui is gone: it was deleted or moved."));

	Panel.Open("UI/Hud.kui", Session);
	Edit();
	// The request is only noted here; the next Draw sees the unsaved edit and asks instead of
	// closing.
	Panel.bCloseRequest = true;
	Ui.RunFrames(3, Draw);
	EXPECT_TRUE(Panel.Model.bOpen);
	EXPECT_EQ(Panel.Question, 1);
	EXPECT_NE(Ui.FindWindow("Unsaved UI changes"), nullptr);
}

// An edited screen whose file is deleted says so in the Log once, however long it stays open, and
// again only when it is deleted again after a save wrote it back.
TEST_F(UiEditorPanelTest, AnEditedScreenDeletedWhileOpenWarnsOnceInTheLog)
{
	FImguiFixture Ui;
	const auto Draw = [&]
	{
		Panel.Draw(Session);
	};
	const std::string Warning =
	    "Content/UI/Hud.kui is gone: it was deleted or moved. Its unsaved changes stay open until saved or discarded.";
	const auto CountWarnings = [&]
	{
		return std::count_if(Session.Log.Lines.begin(), Session.Log.Lines.end(),
		                     [&](const FEditorLogLine& Line) { return Line.Text == Warning; });
	};
	// The panel looks for its file twice a second of the editor's time; a few seconds cover many looks.
	const auto RunSeconds = [&](double Seconds)
	{
		// This is ImGui's clock, which moves only when a frame runs, so the loop depends on
		// RunFrame to reach its end.
		const double Until = ImGui::GetTime() + Seconds;
		while (ImGui::GetTime() < Until)
		{
			Ui.RunFrame(Draw);
		}
	};
	Panel.Open("UI/Hud.kui", Session);
	Ui.RunFrames(3, Draw);
	for (int Deletion = 1; Deletion <= 2; ++Deletion)
	{
		SCOPED_TRACE(Deletion);
		Edit();
		std::filesystem::remove(Content() / "UI/Hud.kui");
		RunSeconds(4.0);
		EXPECT_TRUE(Panel.Model.bOpen) << "the unsaved changes stay open";
		EXPECT_EQ(CountWarnings(), Deletion) << "one warning for each deletion, not one for each look";
		// A missing file does not count as another program's change, so this save needs no
		// confirmation and writes the file anew.
		ASSERT_TRUE(Panel.Save(Session));
		ASSERT_TRUE(std::filesystem::is_regular_file(Content() / "UI/Hud.kui"));
		// Long enough for the panel to see the file present again, so that the next deletion
		// counts as a new one.
		RunSeconds(1.0);
	}
}

TEST_F(UiEditorPanelTest, TheExportDialogProposesAFileAndExportsOnAWorker)
{
	FImguiFixture Ui;
	const auto Draw = [&]
	{
		Panel.Draw(Session);
	};
	Panel.Open("UI/Hud.kui", Session);
	Panel.bExportRequested = true;
	Ui.RunFrames(3, Draw);
	// The proposed name comes from the document's name, "HUD", and not from its file, Hud.kui.
	const std::filesystem::path Expected = GetDefaultUiExportFolder(Content()) / "HUD.png";
	EXPECT_EQ(Panel.ExportFile, Expected.string());
	ASSERT_NE(Ui.FindWindow("Export picture"), nullptr);

	Panel.StartExport();
	// The window keeps drawing while the worker runs.
	WaitForEvent(
	    [&]
	    {
		    Ui.RunFrame(Draw);
		    // Export is set while the work runs and null once it is over. A frame is drawn before
		    // each check so that the panel can take up the result.
		    return Panel.Export == nullptr;
	    });
	ASSERT_EQ(Panel.Export, nullptr) << "the export finished";
	EXPECT_FALSE(Panel.bExportFailed) << Panel.ExportStatus;
	EXPECT_EQ(Panel.ExportStatus, "Saved " + Expected.string());
	EXPECT_TRUE(std::filesystem::is_regular_file(Expected));
}
} // namespace

// Another program (a text editor, version control) adds a label to the HUD. A clean screen takes
// that; under edits, Save never writes over it unasked, whether the change came before the Save,
// was seen first, or landed while the Save ran.
TEST_F(UiEditorPanelTest, AnotherProgramsChangeIsTakenWhenCleanAndNeverSavedOverUnasked)
{
	FImguiFixture Ui;
	const auto Draw = [&]
	{
		Panel.Draw(Session);
	};
	FUiDocument Theirs = MakeUiDocument("HUD");
	Theirs.Root.Children.push_back(MakeUiWidget(EUiWidgetType::Text, "Their Label"));
	const std::string TheirText = SerializeUiDocument(Theirs);
	const std::filesystem::path File = Content() / "UI/Hud.kui";
	const auto RunUntil = [&](const std::function<bool()>& Done)
	{
		return RunFramesUntil(Ui, Draw, Done);
	};
	const auto OpenHud = [&]
	{
		// Opening the screen that is already open rereads nothing, so it is closed first. CloseNow
		// asks no question, which also drops the edits of the step before.
		Panel.CloseNow();
		Project.Write("Content/UI/Hud.kui", SerializeUiDocument(MakeUiDocument("HUD")));
		Panel.Open("UI/Hud.kui", Session);
		ASSERT_TRUE(Panel.Model.bOpen);
		Ui.RunFrames(2, Draw);
	};

	// Clean: the editor shows the file as the other program left it.
	OpenHud();
	Project.Write("Content/UI/Hud.kui", TheirText);
	ASSERT_TRUE(RunUntil([&] { return Panel.Model.Find("Their Label") != nullptr; }));
	EXPECT_FALSE(Panel.HasUnsavedChanges());
	EXPECT_TRUE(LogHas("Loaded Content/UI/Hud.kui again: another program changed it."));

	// The change comes and the user saves an edit before the editor looked.
	OpenHud();
	Project.Write("Content/UI/Hud.kui", TheirText);
	Edit();
	// No frame ran since the write, so the panel has not noticed it yet; Save itself has to
	// compare the file with what was loaded.
	EXPECT_FALSE(Panel.Save(Session));
	EXPECT_EQ(FTempFolder::Read(File), TheirText) << "the other program's change stands";
	EXPECT_EQ(Panel.StatusText, "Content/UI/Hud.kui was changed on disk by another program, so nothing was "
	                            "written: replace that change or load the file as it is now.");
	EXPECT_TRUE(Panel.HasUnsavedChanges());
	Ui.RunFrames(2, Draw);
	EXPECT_NE(Ui.FindWindow("File changed on disk"), nullptr) << "Save asks";
	// Revert reads the disk again, so it drops the user's button and brings in the other program's
	// label.
	Panel.Revert(Session);
	EXPECT_NE(Panel.Model.Find("Their Label"), nullptr) << "the disk version is loaded";

	// Seen first: the window says so; replacing it is the user's choice.
	OpenHud();
	Edit();
	Project.Write("Content/UI/Hud.kui", TheirText);
	ASSERT_TRUE(RunUntil([&] { return Panel.bChangedOnDisk; }));
	EXPECT_TRUE(LogHas("Content/UI/Hud.kui was changed on disk by another program; Save asks before it replaces "
	                   "that change."));
	EXPECT_TRUE(Panel.HasUnsavedChanges()) << "the edits stay";
	EXPECT_FALSE(Panel.Save(Session));
	// The second argument is the user's consent to replace the changed file. Without it the save
	// is refused, as the line above shows.
	ASSERT_TRUE(Panel.Save(Session, true));
	EXPECT_EQ(FTempFolder::Read(File), SerializeUiDocument(Panel.Model.Document));

	// The other program writes while the Save runs.
	OpenHud();
	Edit();
	// Called from inside Save before the file is replaced. The write here lands after the save has
	// begun, so the save can only refuse by checking the file again after this call.
	Panel.BeforeReplace = [&]
	{
		Project.Write("Content/UI/Hud.kui", TheirText);
	};
	EXPECT_FALSE(Panel.Save(Session));
	// The callback refers to this test's local variables, while the panel belongs to the fixture
	// and outlives them.
	Panel.BeforeReplace = nullptr;
	EXPECT_EQ(FTempFolder::Read(File), TheirText);
	EXPECT_TRUE(Panel.bAskReplace);
}
