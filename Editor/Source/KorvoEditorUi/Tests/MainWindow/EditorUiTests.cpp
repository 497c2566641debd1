/*
 * Drives the editor window over a real project in a temporary folder and checks leaving, export,
 * upgrade, autosave, recovery and shortcuts. A test changes the session or the window directly,
 * runs frames so the window can react, then clicks or presses keys and reads back the window's
 * state, the log or the files. A popup's button can be clicked only after frames have drawn it, so
 * frames come between a request and its answer. Work done beside the frames is waited for by
 * running more frames until its result shows. The inspector tests need no project and build what
 * they use themselves.
 */
#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoEditorUi/Project/ProjectCreation.h"
#include "MainWindow/EditorUiFixture.h"
#include "Shell/TimedInput.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoTest/WaitForEvent.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using FList = std::vector<std::string>;

// A project on disk with the editor window over it, drawn by a headless ImGui frame.
class EditorUiDrawing : public EditorUiFixture
{
protected:
	void SetUp() override
	{
		// A fatal failure inside a helper returns only from that helper; the macro ends SetUp as
		// well, before a window is opened on a project that was not made.
		ASSERT_NO_FATAL_FAILURE(OpenDemoProject());
		OpenWindow();
		Window->ProgramPath = "/opt/korvo/KorvoEditor";
		// Records the command line instead of starting a process: the program first, then its
		// arguments in order, in one flat list that a test can compare at once.
		Window->StartProcess = [this](const std::filesystem::path& Program, const FList& Arguments)
		{
			Started.push_back(Program.string());
			for (const std::string& Argument : Arguments)
			{
				Started.push_back(Argument);
			}
			return FStatus::Success();
		};
		// ImGui needs a first frame to measure and place new windows, so tests begin with a layout
		// that has been drawn twice.
		Ui.RunFrames(2, Draw);
	}

	// An open script whose text differs from the file.
	void ChangeScript(const std::string& Path)
	{
		// A script the project already has keeps its text; only a missing one is written, so that
		// there is a file to open.
		if (!std::filesystem::exists(Content / Path))
		{
			Temp.Write(std::filesystem::relative(Content / Path, Temp.Get()), "-- the game\n");
		}
		Window->ScriptEditor.Open(Path, Session);
		ASSERT_FALSE(Window->ScriptEditor.OpenScripts.empty());
		// Only the text in memory changes. The script just opened is taken to be the last of the
		// list, and the file keeps its old text until something saves it.
		Window->ScriptEditor.OpenScripts.back().Text += "\n-- changed\n";
	}

	// Filled by the StartProcess set in SetUp; empty means that no process was asked for.
	FList Started;
};

// Reads the bytes as they are, without translating line ends. A file that cannot be opened gives
// an empty string, not a failure.
std::string ReadFile(const std::filesystem::path& Path)
{
	std::ifstream Stream(Path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(Stream), {});
}
} // namespace

TEST_F(EditorUiDrawing, LeavingAsksOnlyWithUnsavedWorkAndCancelForgetsTheSwitch)
{
	Window->RequestOpenProject("/elsewhere");
	EXPECT_TRUE(Window->bExitConfirmed) << "nothing unsaved: the switch goes ahead at once";
	EXPECT_EQ(Window->ExitKind, EEditorExit::OpenProject);

	// The first request has already confirmed the exit, so the flag is put back by hand; otherwise
	// the next check could not tell whether the second request had waited.
	Window->bExitConfirmed = false;
	ASSERT_TRUE(Session.CreateCube());
	Window->RequestProjectBrowser(true);
	EXPECT_FALSE(Window->bExitConfirmed);
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(IsPopupOpen("Unsaved changes"));
	// The labels are those of the popup's button row and the index picks one of them: 0 saves, 1
	// goes on without saving, 2 cancels.
	const FList Labels = {"Save and switch", "Switch without saving", "Cancel"};
	Ui.Click(LastRowButton("Unsaved changes", Labels, 2), Draw);
	Ui.RunFrame(Draw);
	EXPECT_FALSE(IsPopupOpen("Unsaved changes"));
	EXPECT_FALSE(Window->bExitConfirmed);
	EXPECT_EQ(Window->ExitKind, EEditorExit::Quit) << "a later plain close must not start the project browser";
	EXPECT_FALSE(Window->bExitNewProject);
}

TEST_F(EditorUiDrawing, QuitWhilePlayingStopsPlayOnlyOnceConfirmed)
{
	ASSERT_TRUE(Session.CreateCube());
	// The scene is saved before play starts, so the script changed below is the only unsaved work
	// when the quit is requested.
	ASSERT_TRUE(Session.Save());
	ASSERT_TRUE(Session.StartPlay());
	ChangeScript("Scripts/Game.lua");
	Window->RequestQuit();
	EXPECT_TRUE(Session.bPlaying) << "the prompt is still to be answered";
	Ui.RunFrames(2, Draw);
	const FList Labels = {"Save and quit", "Quit without saving", "Cancel"};
	Ui.Click(LastRowButton("Unsaved changes", Labels, 2), Draw);
	EXPECT_TRUE(Session.bPlaying) << "Cancel keeps the game running";
	// Cancel dropped the first request, so the quit is requested again; this time the answer is
	// index 1, and only then may play stop.
	Window->RequestQuit();
	Ui.RunFrames(2, Draw);
	Ui.Click(LastRowButton("Unsaved changes", Labels, 1), Draw);
	EXPECT_TRUE(Window->bExitConfirmed);
	EXPECT_FALSE(Session.bPlaying);
}

TEST_F(EditorUiDrawing, SaveAndQuitSavesTheScriptsListed)
{
	ChangeScript("Scripts/Game.lua");
	// ChangeScript leaves the file alone, so this is the saved text, and a successful save must
	// give exactly this text plus the appended lines.
	const std::string Before = ReadFile(Content / "Scripts/Game.lua");
	Window->RequestQuit();
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(IsPopupOpen("Unsaved changes")) << "an unsaved script alone asks";
	EXPECT_EQ(Window->ScriptEditor.GetUnsavedPaths(), (FList{"Scripts/Game.lua"}));
	Ui.Click(LastRowButton("Unsaved changes", {"Save and quit", "Quit without saving", "Cancel"}, 0), Draw);
	EXPECT_TRUE(Window->bExitConfirmed);
	EXPECT_EQ(ReadFile(Content / "Scripts/Game.lua"), Before + "\n-- changed\n");
}

// The question's Save, asked while a scene last measured too large is measured again, waits
// beside the frames with the question open, and quits once the measure has let it save.
TEST_F(EditorUiDrawing, SaveAndQuitWaitsForTheScenesSizeWithTheQuestionOpen)
{
	ASSERT_TRUE(Session.CreateCube());
	// The current state is recorded as one byte over the limit, and MarkChanged then makes the
	// scene newer than that measure. With a quiet time of 1e9 seconds no new measure comes while
	// the button is clicked, so the save can be neither made nor refused yet.
	Session.TextMeasure.SetMeasured(Session.GetTextState(), MaxSceneFileBytes + 1);
	Session.TextMeasure.QuietSeconds = 1e9;
	Session.MarkChanged();
	const std::string Before = ReadFile(Session.SavePath);
	Window->RequestQuit();
	Ui.RunFrames(2, Draw);
	const FList Labels = {"Save and quit", "Quit without saving", "Cancel"};
	Ui.Click(LastRowButton("Unsaved changes", Labels, 0), Draw);
	EXPECT_TRUE(Session.IsSaveWaiting());
	EXPECT_FALSE(Window->bExitConfirmed) << "the save waits for the scene's size";
	EXPECT_TRUE(IsPopupOpen("Unsaved changes"));
	EXPECT_EQ(ReadFile(Session.SavePath), Before);

	// Without a quiet time the scene can be measured again. It is in truth small, so the waiting
	// save goes through and the quit follows without a second click.
	Session.TextMeasure.QuietSeconds = 0.0;
	ASSERT_TRUE(WaitForEvent(
	    [&]
	    {
		    Ui.RunFrame(Draw);
		    return Window->bExitConfirmed;
	    }))
	    << "the save is decided once the scene is measured, and the quit follows";
	EXPECT_FALSE(Session.IsDirty());
	EXPECT_NE(ReadFile(Session.SavePath), Before);
}

TEST_F(EditorUiDrawing, SaveAndQuitIsDisabledForASceneWithNowhereToGo)
{
	// An empty save path leaves the scene without a file to go to. Saving cannot be offered then,
	// but leaving without saving must still work.
	Session.SetSavePath({});
	ASSERT_TRUE(Session.CreateCube());
	Window->RequestQuit();
	Ui.RunFrames(2, Draw);
	const FList Labels = {"Save and quit", "Quit without saving", "Cancel"};
	Ui.Click(LastRowButton("Unsaved changes", Labels, 0), Draw);
	EXPECT_FALSE(Window->bExitConfirmed) << "the disabled button does nothing";
	Ui.Click(LastRowButton("Unsaved changes", Labels, 1), Draw);
	EXPECT_TRUE(Window->bExitConfirmed);
}

TEST_F(EditorUiDrawing, ExportAsksFirstWhenWorkIsUnsaved)
{
	// Nothing is unsaved yet, so the exporter is started within the call, before any frame is
	// drawn.
	Window->RequestExport(2);
	EXPECT_EQ(Started, (FList{"/opt/korvo/KorvoEditor", "--exporter", "--project", ProjectFolder.string(),
	                          "--export-target", "2"}));
	// Emptied so that the next checks see only what the requests below start.
	Started.clear();

	ChangeScript("Scripts/Game.lua");
	Window->RequestExport(1);
	// The question is still unanswered when the second request comes, and that request replaces
	// the first: target 4 is exported, not 1.
	Window->RequestExport(4);
	EXPECT_TRUE(Started.empty());
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(IsPopupOpen("Export the game"));
	Ui.Click(LastRowButton("Export the game", {"Save and Export", "Export Without Saving", "Cancel"}, 1), Draw);
	ASSERT_FALSE(Started.empty());
	EXPECT_EQ(Started.back(), "4") << "the later request's target";
	// Exporting without saving must not mark the script as saved.
	EXPECT_TRUE(Window->ScriptEditor.HasUnsavedChanges());
}

TEST_F(EditorUiDrawing, ToolProcessesNeedAProjectAndTheProgram)
{
	// Five calls fail in three ways: two without a project, two without a program path, and one
	// whose process does not start. Each logs one error, so the expected list follows the order of
	// the calls.
	Window->SetProjectContext("", "", {});
	Window->RequestExport(4);
	Window->LaunchProjectSettings();
	Window->SetProjectContext("Demo", ProjectFolder.string(), {});
	Window->ProgramPath.clear();
	// Calls the launch itself, without the question about unsaved work that RequestExport may ask
	// first.
	Window->LaunchExporter(4);
	Window->LaunchProjectSettings();
	Window->ProgramPath = "/opt/korvo/KorvoEditor";
	// Replaces the function that records. The reason it returns must appear in the Log after the
	// window's own words about what could not be started.
	Window->StartProcess = [](const std::filesystem::path&, const FList&)
	{
		return FStatus::Failure("Cannot start /opt/korvo/KorvoEditor: No such file or directory");
	};
	Window->LaunchProjectSettings();
	FList Lines;
	// Only errors are gathered, so a notice or a warning logged while the project was opened does
	// not disturb the comparison.
	for (const FEditorLogLine& Line : Session.Log.Lines)
	{
		if (Line.Level == EEditorLogLevel::Error)
		{
			Lines.push_back(Line.Text);
		}
	}
	EXPECT_EQ(Lines, (FList{"Open a project to export its game (File > Open Project).",
	                        "Open a project to edit its settings (File > Open Project).",
	                        "Cannot find the editor program to start the exporter.",
	                        "Cannot find the editor program to start Project Settings.",
	                        "Cannot start Project Settings: Cannot start /opt/korvo/KorvoEditor: No such file or "
	                        "directory"}));
	EXPECT_TRUE(Started.empty());
}

TEST_F(EditorUiDrawing, UpgradeWindowOffersOlderFilesAndRefusesUnusableOnes)
{
	Window->OpenUpgradeWindow();
	EXPECT_TRUE(Window->UpgradeFiles.empty());
	// An empty upgrade list alone would also come from a scan that found nothing, so the count
	// shows that files were looked at.
	EXPECT_GT(Window->ScannedFileCount, 0) << "a fresh project is all current";
	Ui.RunFrames(2, Draw);
	EXPECT_TRUE(IsPopupOpen("Upgrade Project Files"));
	const ImVec2 CloseAt = LastRowButton("Upgrade Project Files", {"Upgrade", "Close"}, 1);
	Ui.Click(CloseAt, Draw);
	Ui.RunFrame(Draw);
	EXPECT_FALSE(IsPopupOpen("Upgrade Project Files"));

	// Version 0 counts as older and 99 as newer than this KORVO can read: one file is offered for
	// the upgrade, the other is listed as unusable.
	Temp.Write(std::filesystem::relative(Content / "Scenes/Old.kmap", Temp.Get()),
	           "{\"format\": \"korvo-scene\", \"version\": 0, \"entities\": []}");
	Temp.Write(std::filesystem::relative(Content / "Scenes/Newer.kmap", Temp.Get()),
	           "{\"format\": \"korvo-scene\", \"version\": 99, \"entities\": []}");
	Window->OpenUpgradeWindow();
	ASSERT_EQ(Window->UpgradeFiles.size(), 1u);
	EXPECT_EQ(Window->UnusableFiles.size(), 1u);
	Ui.RunFrames(2, Draw);
	// One file could be upgraded here, yet the click must do nothing. The message stays empty
	// because no upgrade was run.
	Ui.Click(LastRowButton("Upgrade Project Files", {"Upgrade", "Close"}, 0), Draw);
	EXPECT_TRUE(Window->UpgradeMessage.empty()) << "an unusable file disables Upgrade";
	Ui.Click(LastRowButton("Upgrade Project Files", {"Upgrade", "Close"}, 1), Draw);

	// This KORVO has no step from version 0: the failure is shown, logged, and the list stays.
	std::filesystem::remove(Content / "Scenes/Newer.kmap");
	// Opening the window scans the project again, so the file just removed no longer holds Upgrade
	// back.
	Window->OpenUpgradeWindow();
	Ui.RunFrames(2, Draw);
	Ui.Click(LastRowButton("Upgrade Project Files", {"Upgrade", "Close"}, 0), Draw);
	// The upgrade runs beside the frames, which go on until it has ended.
	ASSERT_TRUE(WaitForEvent(
	    [&]
	    {
		    Ui.RunFrame(Draw);
		    // The message is set when the upgrade has ended, whether it worked or not, which makes
		    // it the event to wait for.
		    return !Window->UpgradeMessage.empty();
	    }));
	EXPECT_TRUE(Window->bUpgradeMessageIsError);
	EXPECT_TRUE(Window->UpgradeMessage.starts_with("The project is not upgraded")) << Window->UpgradeMessage;
	ASSERT_FALSE(Session.Log.Lines.empty());
	EXPECT_EQ(Session.Log.Lines.back().Level, EEditorLogLevel::Error);
	EXPECT_EQ(Session.Log.Lines.back().Text, Window->UpgradeMessage);
	EXPECT_EQ(Window->UpgradeFiles.size(), 1u) << "Upgrade can be pressed again";
	// The failed upgrade must leave the scene on disk with its old version.
	EXPECT_NE(ReadFile(Content / "Scenes/Old.kmap").find("\"version\": 0"), std::string::npos);
}

TEST_F(EditorUiDrawing, AutosaveKeepsACopyUntilTheSceneIsSaved)
{
	// An interval this short has passed within the ten frames run below.
	Window->Autosave.Interval = 0.05;
	ASSERT_TRUE(Session.CreateCube());
	Ui.RunFrames(10, Draw);
	EXPECT_TRUE(Window->bRecoveryWritten);
	const std::optional<FRecoveryInfo> Found = FindRecovery(ProjectFolder);
	ASSERT_TRUE(Found.has_value());
	EXPECT_EQ(Found->Scene, "Content/Scenes/Main.kmap");
	ASSERT_TRUE(Session.Save());
	// Gives the window a frame in which to notice the save and remove the copy.
	Ui.RunFrame(Draw);
	EXPECT_FALSE(FindRecovery(ProjectFolder).has_value()) << "a saved scene needs no copy";
	EXPECT_FALSE(Window->bRecoveryWritten);
}

TEST_F(EditorUiDrawing, AnEndWithoutConfirmedQuitKeepsTheCopy)
{
	ASSERT_TRUE(Session.CreateCube());
	// Writes the copy within the call: no frame is run and the autosave interval need not pass.
	Window->KeepUnsavedWork();
	EXPECT_TRUE(Window->bRecoveryWritten) << "a copy is written at once";
	// The window is destroyed while no exit was confirmed, and its end must not clear the recovery
	// folder.
	Window.reset();
	EXPECT_TRUE(FindRecovery(ProjectFolder).has_value());
}

TEST_F(EditorUiDrawing, RecoverPutsTheCopyInPlaceAndReopensTheProject)
{
	ASSERT_TRUE(Session.CreateCube());
	Window->KeepUnsavedWork();
	// Copy and Saved are read before anything is recovered. In the end Copy must be the scene
	// file's content, and Saved must be found in the backup.
	const std::string Copy = ReadFile(FindRecovery(ProjectFolder)->AutosaveFile);
	const std::string RecoveredScene = FindRecovery(ProjectFolder)->Scene;
	const std::string Saved = ReadFile(Content / BlankSceneFile);
	Window.reset();

	FEditorSession Next;
	FEditorUi Reopened(Next, Camera, nullptr, Settings, Content);
	// A second session and window stand for the next start of the editor. The recovery must be
	// known as soon as the project is set, before a frame is drawn.
	Reopened.SetProjectContext("Demo", ProjectFolder.string(), {});
	ASSERT_TRUE(Reopened.Recovery.has_value());
	// The fixture's Draw belongs to the window that was just destroyed, so the reopened one needs
	// a draw function of its own.
	FImguiFixture::FDrawFunction DrawReopened = [&]
	{
		Reopened.Draw(nullptr, false, nullptr, false, nullptr, false);
	};
	Ui.RunFrames(2, DrawReopened);
	ASSERT_TRUE(IsPopupOpen("Recover unsaved work"));
	Ui.Click(LastRowButton("Recover unsaved work", {"Recover", "Discard"}, 0), DrawReopened);
	// Recover waits for the copy's check, which runs beside the frames.
	EXPECT_TRUE(WaitForEvent(
	    [&]
	    {
		    Ui.RunFrame(DrawReopened);
		    return !Reopened.Recovery.has_value();
	    }));
	EXPECT_TRUE(Reopened.bExitConfirmed);
	EXPECT_EQ(Reopened.ExitKind, EEditorExit::OpenProject);
	EXPECT_EQ(Reopened.ExitProjectFolder, ProjectFolder.string());
	EXPECT_EQ(Reopened.ExitScene, (ProjectFolder / RecoveredScene).string()) << "the project opens on it again";
	EXPECT_EQ(ReadFile(Content / BlankSceneFile), Copy);
	bool bBackedUp = false;
	// The test does not depend on how the backup is named or nested: it searches the whole tree
	// for a file with the old scene's bytes.
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(ProjectFolder / "Backups"))
	{
		bBackedUp = bBackedUp || (Entry.is_regular_file() && ReadFile(Entry.path()) == Saved);
	}
	EXPECT_TRUE(bBackedUp) << "the old scene is kept under Backups";
}

TEST_F(EditorUiDrawing, MenuActionsOnRecentProjectsAndTheLayout)
{
	// Index 0 is the project that is already open, since its folder equals ProjectFolder set
	// below, and 5 is past the end of this list of two. Only index 1 names a project to switch to.
	Window->RecentProjects = {{"Demo", ProjectFolder.string()}, {"Other", "/projects/Other"}};
	Window->ProjectFolder = ProjectFolder.string();
	Window->HandleMenuAction({EMenuCommand::OpenRecentProject, 0});
	Window->HandleMenuAction({EMenuCommand::OpenRecentProject, 5});
	EXPECT_FALSE(Window->bExitConfirmed) << "the open project and a bad index do nothing";
	Window->HandleMenuAction({EMenuCommand::OpenRecentProject, 1});
	EXPECT_TRUE(Window->bExitConfirmed);
	EXPECT_EQ(Window->ExitProjectFolder, "/projects/Other");

	Window->HandleMenuAction({EMenuCommand::TogglePanel, static_cast<std::int32_t>(EEditorPanel::Outliner)});
	Window->HandleMenuAction({EMenuCommand::ToggleMaximizeViewport, 0});
	Ui.RunFrame(Draw);
	// Index 1 is the Outliner's place in PanelVisible: hidden by the toggle above, and shown again
	// after the layout reset.
	EXPECT_FALSE(Window->MakeMenuState().PanelVisible[1]);
	EXPECT_TRUE(Window->MakeMenuState().bViewportMaximized);
	Window->HandleMenuAction({EMenuCommand::ResetLayout, 0});
	Ui.RunFrame(Draw);
	EXPECT_TRUE(Window->MakeMenuState().PanelVisible[1]);
	EXPECT_FALSE(Window->Viewport.bMaximized);
	EXPECT_FALSE(Window->bResetLayoutRequested) << "the dock space took the reset in the same frame";
}

TEST_F(EditorUiDrawing, ShortcutsLeaveTextFieldsAndTheScriptEditorAlone)
{
	ASSERT_TRUE(Session.CreateCube());
	// The two arguments are Ctrl and Shift. They are cleared after the key, or they would still be
	// held for the next one.
	Ui.SetModifiers(true, false);
	Ui.TapKey(GLFW_KEY_S, Draw);
	Ui.SetModifiers(false, false);
	EXPECT_FALSE(Session.IsDirty()) << "Ctrl+S saves the scene";
	// Counted with the first cube only. The second cube makes it Count + 1, and the undo further
	// down must bring it back to Count.
	const std::uint32_t Count = Session.Registry.GetAliveCount();
	ASSERT_TRUE(Session.CreateCube());
	Window->ScriptEditor.bFocused = true;
	Ui.SetModifiers(true, false);
	// The focus mark is set before each draw because the window sets it anew while drawing. The
	// plain Draw used for the second Ctrl+Z shows this: the mark is gone and the scene takes the
	// key.
	Ui.TapKey(GLFW_KEY_Z,
	          [this]
	          {
		          Window->ScriptEditor.bFocused = true;
		          Draw();
	          });
	Ui.SetModifiers(false, false);
	EXPECT_EQ(Session.Registry.GetAliveCount(), Count + 1) << "Ctrl+Z is the script editor's while it has the keyboard";
	Ui.SetModifiers(true, false);
	Ui.TapKey(GLFW_KEY_Z, Draw);
	Ui.SetModifiers(false, false);
	EXPECT_EQ(Session.Registry.GetAliveCount(), Count) << "Ctrl+Z undoes in the scene";
	Ui.TapKey(GLFW_KEY_F11, Draw);
	EXPECT_TRUE(Window->Viewport.bMaximized);
	Ui.TapKey(GLFW_KEY_F11, Draw);
	EXPECT_FALSE(Window->Viewport.bMaximized);
}

TEST_F(EditorUiDrawing, ToolWindowsWithAHistoryOfTheirOwnKeepTheUndoKeys)
{
	struct FCase
	{
		const char* Name;
		// Run before each draw, to give the tool the keyboard again after the last draw has
		// updated the focus marks.
		std::function<void()> Focus;
		// True when the tool takes Ctrl+S for its own file, which leaves the scene unsaved; false
		// when the key still saves the scene.
		bool bSavesItself;
	};
	const FCase Cases[] = {
	    {"the UI editor", [this] { Window->UiEditor.bFocused = true; }, true},
	    {"the script editor", [this] { Window->ScriptEditor.bFocused = true; }, true},
	    {"the collision editor",
	     [this]
	     {
		     // Focus runs with each frame, so the model is opened only when none is open rather
		     // than anew each time.
		     if (Window->CollisionTool.Editor.ModelPath.empty())
		     {
			     Window->CollisionTool.Editor.Open("Models/Crate.glb", FCollisionSet(), FModelGeometry());
		     }
		     Window->CollisionTool.bWindowFocused = true;
	     },
	     false},
	};
	for (const FCase& Case : Cases)
	{
		// Gives the scene a step that a stray Ctrl+Z would take back, which would lower the entity
		// count by one.
		ASSERT_TRUE(Session.CreateCube());
		const std::uint32_t Entities = Session.Registry.GetAliveCount();
		const auto FocusedDraw = [&]
		{
			Case.Focus();
			Draw();
		};
		const auto Tap = [&](int Key, bool bShift)
		{
			Ui.SetModifiers(true, bShift);
			Ui.TapKey(Key, FocusedDraw);
			Ui.SetModifiers(false, false);
		};
		Tap(GLFW_KEY_Z, false);
		EXPECT_EQ(Session.Registry.GetAliveCount(), Entities) << Case.Name << " keeps Ctrl+Z";
		// Undone through the session, not by a key, so that there is something to redo. The count
		// is now Entities - 1 and stays there only if neither redo key reaches the scene.
		ASSERT_TRUE(Session.Undo());
		Tap(GLFW_KEY_Y, false);
		Tap(GLFW_KEY_Z, true);
		EXPECT_EQ(Session.Registry.GetAliveCount(), Entities - 1) << Case.Name << " keeps Ctrl+Y and Ctrl+Shift+Z";
		// Brings the cube back, so the scene has unsaved changes when Ctrl+S is pressed.
		ASSERT_TRUE(Session.Redo());
		Ui.SetModifiers(true, false);
		Ui.TapKey(GLFW_KEY_S, FocusedDraw);
		Ui.SetModifiers(false, false);
		EXPECT_EQ(Session.IsDirty(), Case.bSavesItself)
		    << Case.Name << (Case.bSavesItself ? " keeps" : " leaves") << " Ctrl+S";
		ASSERT_TRUE(Session.Save());
	}
}

TEST_F(EditorUiDrawing, UndoKeysInTheScriptEditorTakeBackTheScriptNeverTheScene)
{
	Temp.Write(std::filesystem::relative(Content / "Scripts/Door.lua", Temp.Get()), "local speed = 1\n");
	// At 2 frames a second a frame lasts 0.5 s, so a whole word typed at 0.03 s a letter can fall
	// between two frames. At 60 a frame lasts about 0.017 s and the same input is spread over
	// several.
	for (const double Rate : {2.0, 60.0})
	{
		FTimedInput Input(Ui, 1.0 / Rate);
		const auto Press = [&](std::initializer_list<int> Modifiers, int Key)
		{
			// The chord is set a little ahead of the input's clock, and frames then run until it
			// has been played.
			Input.Chord(Modifiers, Key, Input.Now() + 0.01);
			Input.RunUntilDone(Draw);
		};
		ASSERT_TRUE(Session.CreateCube());
		const std::uint32_t Entities = Session.Registry.GetAliveCount();
		Window->ScriptEditor.Open("Scripts/Door.lua", Session);
		Input.RunFrames(3, Draw);
		ImGuiWindow* Editor = FindShownWindow("Script Editor");
		ASSERT_NE(Editor, nullptr);
		// A reference into the list of open scripts: it holds only while no script is opened or
		// closed, which is why the list is cleared last in each round.
		FScriptEditorPanel::FOpenScript& Script = Window->ScriptEditor.OpenScripts.front();

		// A click into the text and a word typed; then a Replace all, and a click on the status
		// line below the text, so the window keeps the keyboard and no text box has it.
		Input.Click(ImVec2(Editor->Pos.x + Editor->Size.x * 0.5f, Editor->Pos.y + Editor->Size.y * 0.5f),
		            Input.Now() + 0.01);
		Input.RunUntilDone(Draw);
		Input.Type("fast ", Input.Now() + 0.01, 0.03);
		Input.RunUntilDone(Draw);
		const std::string Typed = Script.Text;
		ASSERT_NE(Typed, "local speed = 1\n");
		// Both texts are fixed buffers; snprintf keeps within their size and ends them with a
		// zero.
		std::snprintf(Script.FindText.data(), Script.FindText.size(), "speed");
		std::snprintf(Script.ReplaceText.data(), Script.ReplaceText.size(), "pace");
		// Called directly instead of through the panel's button. Typed and Replaced are the two
		// texts between which the undo and redo keys must move.
		Window->ScriptEditor.ReplaceAllFound(Script, ImGui::GetTime());
		const std::string Replaced = Script.Text;
		// Measured up from the window's lower edge, past its padding and 4 pixels more, to land on
		// the status line.
		const float StatusY = Editor->Pos.y + Editor->Size.y - ImGui::GetStyle().WindowPadding.y - 4.0f;
		Input.Click(ImVec2(Editor->Pos.x + 40.0f, StatusY), Input.Now() + 0.01);
		Input.RunUntilDone(Draw);
		ASSERT_TRUE(Window->ScriptEditor.bFocused);
		// A text box holding the keyboard could undo its own typing. This makes sure that the keys
		// below are handled by the script editor's window.
		ASSERT_FALSE(ImGui::GetIO().WantTextInput);

		Press({GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_Z);
		EXPECT_EQ(Script.Text, Typed) << "Ctrl+Z takes back the Replace all, at " << Rate << " frames a second";
		EXPECT_EQ(Session.Registry.GetAliveCount(), Entities) << "the scene keeps its new entity";
		Press({GLFW_KEY_LEFT_CONTROL, GLFW_KEY_LEFT_SHIFT}, GLFW_KEY_Z);
		EXPECT_EQ(Script.Text, Replaced) << "Ctrl+Shift+Z redoes it";
		// Takes the replacement back once more, so that Ctrl+Y has a step to redo.
		Press({GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_Z);
		Press({GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_Y);
		EXPECT_EQ(Script.Text, Replaced) << "and so does Ctrl+Y";
		EXPECT_EQ(Session.Registry.GetAliveCount(), Entities);

		// Elsewhere the keys are the scene's again.
		ImGuiWindow* Outliner = FindShownWindow("##Slot.RightTop");
		ASSERT_NE(Outliner, nullptr);
		// The click near the window's lower edge only has to move the focus out of the Script
		// Editor.
		Input.Click(ImVec2(Outliner->Pos.x + 20.0f, Outliner->Pos.y + Outliner->Size.y - 4.0f), Input.Now() + 0.01);
		Input.RunUntilDone(Draw);
		ASSERT_FALSE(Window->ScriptEditor.bFocused);
		Press({GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_Z);
		EXPECT_EQ(Session.Registry.GetAliveCount(), Entities - 1) << "Ctrl+Z undoes in the scene";
		EXPECT_EQ(Script.Text, Replaced);

		// Drops the changed script without saving it, so the next frame rate starts from Door.lua
		// as it is on disk. Script must not be used after this.
		Window->ScriptEditor.OpenScripts.clear();
		Input.RunFrames(2, Draw);
	}
}

TEST(EditorInspectorTest, ShownNumbersDropTinyValuesAndTheirSign)
{
	// A value that would be shown as zero becomes zero, and others come back unrounded. With 3
	// decimals -0.00004 gives 0 but 0.0006 stays; with 1 decimal -0.04 gives 0 but -0.06 stays.
	EXPECT_EQ(RoundShownNumber(-0.00004f, 3), 0.0f);
	// Comparing floats treats -0.0 and 0.0 as equal, so the sign bit has to be asked for itself.
	EXPECT_FALSE(std::signbit(RoundShownNumber(-0.0f, 3)));
	EXPECT_EQ(RoundShownNumber(0.0006f, 3), 0.0006f);
	EXPECT_EQ(RoundShownNumber(-0.04f, 1), 0.0f);
	EXPECT_EQ(RoundShownNumber(-0.06f, 1), -0.06f);
	// Choices are looked up by component and field together: Shape has them in Brush but not in
	// Model.
	EXPECT_NE(GetFieldChoices("Brush", "Shape"), nullptr);
	EXPECT_EQ(GetFieldChoices("Model", "Shape"), nullptr);
	EXPECT_TRUE(IsHiddenInspectorField("Terrain", "Heights"));
	EXPECT_FALSE(IsHiddenInspectorField("Terrain", "Size"));
	EXPECT_EQ(GetEditorShortcutRows().size(), 13u);
}

TEST(EditorInspectorTest, OneDragOfAFieldIsOneUndoStep)
{
	FEditorSession Session;
	FEditorCamera Camera;
	FRenderSettings Settings;
	FEditorUi Window(Session, Camera, nullptr, Settings, {});
	const FEntity Cube = Session.CreateCube().Value;
	FImguiFixture Ui;
	const FComponentInfo* Transform = Session.TypeRegistry.Find("Transform");
	ASSERT_NE(Transform, nullptr);
	const FFieldInfo* Position = Transform->FindField("Position");
	ASSERT_NE(Position, nullptr);
	FImguiFixture::FDrawFunction Draw = [&]
	{
		ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
		ImGui::SetNextWindowSize(ImVec2(600.0f, 200.0f));
		ImGui::Begin("Inspect");
		// Read again in each frame, so the editor starts from the value that the previous frame's
		// edit wrote.
		const FFieldValue Current = Session.Commands.GetField(Cube, "Transform", "Position").Value;
		FFieldValue Changed;
		if (Window.DrawFieldEditor(Cube, "Transform", *Position, Current, Changed))
		{
			// The merge flag is passed on after the field was drawn. It lets the frames of one
			// drag join into a single undo step; without it each changed frame would be a step of
			// its own.
			Session.SetField(Cube, "Transform", "Position", Changed, Window.bMergeFieldEdit);
		}
		ImGui::End();
	};
	Ui.RunFrames(2, Draw);
	ImGuiWindow* Inspect = Ui.FindWindow("Inspect");
	ASSERT_NE(Inspect, nullptr);
	const ImVec2 Start = Inspect->DC.CursorStartPos;
	// A point inside the X box, the first of the row, at half the row's height. The offsets follow
	// the frame height, so they move with the font size.
	const ImVec2 XBox(Start.x + 0.75f * ImGui::GetFrameHeight() + 30.0f, Start.y + ImGui::GetFrameHeight() * 0.5f);
	const std::uint64_t Before = Session.ChangeCounter;
	// The drag is spread over several frames. The change counter must rise by more than one, or
	// the single undo checked below would prove nothing about merging.
	Ui.Drag(XBox, ImVec2(XBox.x + 80.0f, XBox.y), Draw, 8);
	const float Moved = std::get<glm::vec3>(Session.Commands.GetField(Cube, "Transform", "Position").Value).x;
	EXPECT_GT(Moved, 0.1f) << "the drag moved x";
	EXPECT_GT(Session.ChangeCounter, Before + 1) << "several frames of the drag changed the field";
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(std::get<glm::vec3>(Session.Commands.GetField(Cube, "Transform", "Position").Value).x, 0.0f)
	    << "one undo takes the whole drag back";
	ASSERT_TRUE(Session.Undo()) << "the cube's creation is the step before";
}

TEST(EditorInspectorTest, RenameWritesOnceAndRefusesAnEmptyName)
{
	FEditorSession Session;
	const FEntity Cube = Session.CreateCube().Value;
	FDetailsHeader Header;
	FImguiFixture Ui;
	FImguiFixture::FDrawFunction Draw = [&]
	{
		ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
		ImGui::SetNextWindowSize(ImVec2(600.0f, 200.0f));
		ImGui::Begin("Header");
		Header.Draw(Session, Cube);
		ImGui::End();
	};
	Ui.RunFrames(2, Draw);
	ImGuiWindow* Window = Ui.FindWindow("Header");
	ASSERT_NE(Window, nullptr);
	// A point in the name field: one frame height and 60 pixels from the left, in the middle of
	// the first row.
	const ImVec2 Field(Window->DC.CursorStartPos.x + ImGui::GetFrameHeight() + 60.0f,
	                   Window->DC.CursorStartPos.y + ImGui::GetFrameHeight() * 0.5f);
	const std::uint64_t Before = Session.ChangeCounter;
	Ui.Click(Field, Draw);
	Ui.TapKey(GLFW_KEY_ENTER, Draw);
	EXPECT_EQ(Session.ChangeCounter, Before) << "Enter on the unchanged name writes nothing";
	Ui.Click(Field, Draw);
	// The label must equal this text exactly, so the click has to select the old name for the
	// typing to replace it.
	Ui.TypeText("A very long name that is longer than any fixed buffer would hold, far beyond one hundred and "
	            "twenty-seven characters, so nothing may cut it short",
	            Draw);
	Ui.TapKey(GLFW_KEY_ENTER, Draw);
	EXPECT_EQ(Session.GetEntityLabel(Cube),
	          "A very long name that is longer than any fixed buffer would hold, far beyond one "
	          "hundred and twenty-seven characters, so nothing may cut it short");
	// The whole text is one change, not one for each letter typed.
	EXPECT_EQ(Session.ChangeCounter, Before + 1);
	Ui.Click(Field, Draw);
	// One Backspace is enough to empty the field, since the click selected the whole name.
	Ui.TapKey(GLFW_KEY_BACKSPACE, Draw);
	Ui.TapKey(GLFW_KEY_ENTER, Draw);
	EXPECT_EQ(Session.ChangeCounter, Before + 1) << "an empty name is not written";
}

TEST_F(EditorUiDrawing, AnUnsavedScreenAloneAsksBeforeLeaving)
{
	FUiEditModel& Screen = Window->UiEditor.Model;
	// The screen is made unsaved by hand, without a file: a change count one above the saved count
	// is what marks it as changed.
	Screen.bOpen = true;
	Screen.Path = "UI/Menu.kui";
	Screen.ChangeCount = Screen.SavedChangeCount + 1;
	EXPECT_TRUE(Window->HasUnsavedWork());
	Window->RequestOpenProject("/elsewhere");
	EXPECT_FALSE(Window->bExitConfirmed);
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(IsPopupOpen("Unsaved changes"));
	Ui.Click(LastRowButton("Unsaved changes", {"Save and switch", "Switch without saving", "Cancel"}, 1), Draw);
	EXPECT_TRUE(Window->bExitConfirmed);
	EXPECT_EQ(Window->ExitProjectFolder, "/elsewhere");
}

TEST_F(EditorUiDrawing, AutosaveWaitsForPlayAndNeedsTheSceneInsideTheProject)
{
	Window->Autosave.Interval = 0.05;
	ASSERT_TRUE(Session.CreateCube());
	ASSERT_TRUE(Session.Save());
	ASSERT_TRUE(Session.StartPlay());
	// An edit made during play, which the short interval would have copied if the autosave did not
	// wait.
	ASSERT_TRUE(Session.CreateCube());
	Ui.RunFrames(10, Draw);
	EXPECT_FALSE(Window->bRecoveryWritten) << "nothing is copied while the game plays";
	ASSERT_TRUE(Session.StopPlay());

	// The temporary folder lies above the project, so this scene has no path below the project
	// folder, as a recovery record names it.
	Session.SetSavePath(Temp.Get() / "Outside.kmap");
	ASSERT_TRUE(Session.CreateCube());
	Ui.RunFrames(10, Draw);
	EXPECT_FALSE(Window->bRecoveryWritten) << "a scene outside the project gets no copy";

	Window->SetProjectContext("", "", {});
	// The scene is back at a path that can be copied and still has unsaved changes, so the lack of
	// a project is the only reason left for writing nothing.
	Session.SetSavePath(Content / BlankSceneFile);
	Ui.RunFrames(10, Draw);
	EXPECT_FALSE(Window->bRecoveryWritten) << "without a project nothing is copied";
	EXPECT_FALSE(FindRecovery(ProjectFolder).has_value());
}

TEST_F(EditorUiDrawing, TheViewportsCollisionRequestOpensTheCollisionEditor)
{
	const TResult<FEntity> Empty = Session.CreateEmptyEntity("Empty");
	ASSERT_TRUE(Empty);
	// The entity and the flag together are the viewport's request; the window takes them while it
	// draws the next frames.
	Window->Viewport.CollisionToolEntity = Empty.Value;
	Window->Viewport.bOpenCollisionToolRequested = true;
	Ui.RunFrames(2, Draw);
	EXPECT_FALSE(Window->Viewport.bOpenCollisionToolRequested) << "the request is taken";
	EXPECT_TRUE(Window->CollisionTool.Editor.ModelPath.empty());
	EXPECT_FALSE(Window->CollisionTool.OpenError.empty()) << "an entity without a model is refused with a reason";
	EXPECT_NE(Ui.FindWindow("Collision Editor##Error"), nullptr);
}

TEST_F(EditorUiDrawing, AnUnsavedCollisionSetAloneAsksBeforeLeaving)
{
	// Opened with an empty set and no geometry, so no model file is needed. The sphere added next
	// is the only unsaved edit.
	Window->CollisionTool.Editor.Open("Models/Crate.glb", FCollisionSet(), FModelGeometry());
	ASSERT_TRUE(Window->CollisionTool.Editor.AddSphere());
	ASSERT_NO_FATAL_FAILURE(ExpectQuitToAskFirst({"Models/Crate.glb"}));
	Ui.Click(LastRowButton("Unsaved changes", {"Save and quit", "Quit without saving", "Cancel"}, 2), Draw);
	EXPECT_FALSE(Window->bExitConfirmed);
	EXPECT_TRUE(Window->CollisionTool.HasUnsavedEdits()) << "Cancel keeps the edits";
}

TEST_F(EditorUiDrawing, AutosaveOfALargeSceneCopiesItAsItWasWhenTheCopyStarted)
{
	Window->Autosave.Interval = 0.05;
	// Made through the session, this cube gives the scene its unsaved change; the entities below
	// go straight into the registry and only make the scene large.
	ASSERT_TRUE(Session.CreateCube());
	for (int Index = 0; Index < 3000; ++Index)
	{
		const FEntity Entity = Session.Registry.CreateEntity();
		Session.Registry.Add<FNameComponent>(Entity, "Crate " + std::to_string(Index));
	}
	// Stops at the first frame that finds the writer busy, so that the scene can be changed while
	// the copy is under way. The bound of 30 ends the loop if no copy starts.
	for (int Frame = 0; Frame < 30 && !Window->RecoveryWriter.IsBusy(); ++Frame)
	{
		Ui.RunFrame(Draw);
	}
	ASSERT_TRUE(Window->RecoveryWriter.IsBusy()) << "the copy has started";
	EXPECT_FALSE(Window->bRecoveryWritten) << "the frame that started the copy did not wait for it";
	// No frame runs between the start of the copy and this line, so the text is the scene as the
	// writer must have taken it. Taken any later, it would hold the changed names.
	const std::string AtStart = SaveSceneToString(Session.Registry, Session.TypeRegistry).Value;
	// Edits made while the copy is written do not reach it.
	const std::vector<FEntity> Entities = Session.Registry.GetAliveEntities();
	for (std::size_t Index = 0; Index < 50; ++Index)
	{
		// Written into the live components while the writer is at work: a copy that read them now
		// would hold "Changed" and differ from AtStart.
		Session.Registry.Get<FNameComponent>(Entities[Index]).Name = "Changed";
	}
	WaitForEvent(
	    [&]
	    {
		    Ui.RunFrame(Draw);
		    return Window->bRecoveryWritten;
	    });
	ASSERT_TRUE(Window->bRecoveryWritten);
	const std::optional<FRecoveryInfo> Found = FindRecovery(ProjectFolder);
	ASSERT_TRUE(Found.has_value());
	EXPECT_EQ(ReadFile(Found->AutosaveFile), AtStart);
}

TEST(EditorInspectorTest, AVectorRowTooNarrowForItsNumbersPutsTheAxesUnderEachOther)
{
	struct FCase
	{
		// The window's width in pixels: 520 has room for three boxes side by side, 200 has not.
		float Width;
		bool bStacked;
	};
	for (const FCase& Case : {FCase{520.0f, false}, FCase{200.0f, true}})
	{
		FImguiFixture Ui;
		glm::vec3 Value(-23.0f, 1.5f, -3.0f);
		bool bMerge = false;
		float LastBoxWidth = 0.0f;
		const auto Draw = [&]
		{
			ImGui::SetNextWindowPos(ImVec2(0, 0));
			ImGui::SetNextWindowSize(ImVec2(Case.Width, 200));
			ImGui::Begin("Details");
			DrawVec3Control(Value, 0.1f, 3, bMerge);
			// Has to follow the control directly, because ImGui reports the size of the last item
			// drawn.
			LastBoxWidth = ImGui::GetItemRectSize().x;
			ImGui::End();
		};
		Ui.RunFrames(2, Draw);
		const ImGuiWindow* Details = Ui.FindWindow("Details");
		ASSERT_NE(Details, nullptr);
		// Rows of height h with gaps s between them take n*h + (n-1)*s. Adding one more gap and
		// dividing by h + s gives n: for three stacked rows, (3h + 2s + s) / (h + s) = 3.
		const float Rows =
		    (Details->DC.CursorMaxPos.y - Details->DC.CursorStartPos.y + ImGui::GetStyle().ItemSpacing.y) /
		    (ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y);
		EXPECT_NEAR(Rows, Case.bStacked ? 3.0f : 1.0f, 0.1f) << Case.Width;
		// The last box drawn (Z) is as wide as its number.
		EXPECT_GE(LastBoxWidth, ImGui::CalcTextSize("-3.000").x + 2.0f * ImGui::GetStyle().FramePadding.x)
		    << Case.Width;
	}
}
