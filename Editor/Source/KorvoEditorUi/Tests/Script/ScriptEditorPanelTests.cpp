/*
 * Checks the script editor panel against real files in a temporary Content folder. Open and
 * OpenUiHandler add tabs to Panel.OpenScripts, CheckDisk compares a tab with its file, and Save
 * writes it back; results are read from the tabs, the files and Session.Log. Another program is
 * played by writing a file directly, or from the AfterScriptRead and BeforeReplace hooks when the
 * write has to land in the middle of a panel call. The last two tests also draw ImGui frames, in
 * which the panel shows its question and looks at the disk by itself.
 */
#include "KorvoEditorUi/Script/ScriptEditorPanel.h"

#include "KorvoEditorUi/Script/ScriptFile.h"
#include "KorvoEditorUi/Script/UiScriptStub.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/HeldFile.h"
#include "KorvoEditorUi/Shell/HeldFileQuestion.h"
#include "KorvoTest/TempFolder.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
class ScriptEditorPanelTests : public ::testing::Test
{
protected:
	ScriptEditorPanelTests() : Content(Folder.Get() / "Content"), Panel(Content)
	{
		std::filesystem::create_directories(Content / "Scripts");
	}

	// Path is relative to Content. The returned path is the one to use for reading or touching the
	// file directly.
	std::filesystem::path WriteScript(const std::string& Path, std::string_view Text)
	{
		return Folder.Write(std::filesystem::path("Content") / Path, Text);
	}

	std::vector<std::string> LogTexts() const
	{
		std::vector<std::string> Texts;
		for (const FEditorLogLine& Line : Session.Log.Lines)
		{
			Texts.push_back(Line.Text);
		}
		return Texts;
	}

	// Pushes a file's write time forward so a change is seen whatever the clock's resolution.
	static void TouchLater(const std::filesystem::path& Path, std::string_view Text)
	{
		// The old time is read before the write, so the file must already exist; last_write_time
		// throws otherwise.
		const auto Before = std::filesystem::last_write_time(Path);
		FTempFolder::Read(Path);
		// The temporary stream is closed at the end of this statement. The time has to be set
		// after that, because writing out the buffered text would move it again.
		std::ofstream(Path, std::ios::binary | std::ios::trunc)
		    .write(Text.data(), static_cast<std::streamsize>(Text.size()));
		std::filesystem::last_write_time(Path, Before + std::chrono::seconds(2));
	}

	// Members are built in the order they are declared: Content is made from Folder and Panel from
	// Content. Another order would use a member before it is built.
	FTempFolder Folder;
	std::filesystem::path Content;
	FEditorSession Session;
	FScriptEditorPanel Panel;
};

TEST_F(ScriptEditorPanelTests, OpeningSelectsAnOpenTabOrReadsTheFile)
{
	WriteScript("Scripts/Player.lua", "local x = 1\r\n");
	Panel.Open("Scripts/Player.lua", Session);
	ASSERT_EQ(Panel.OpenScripts.size(), 1u);
	FScriptEditorPanel::FOpenScript& Script = Panel.OpenScripts[0];
	// Line endings become plain line feeds on loading, and that alone does not make the tab
	// unsaved.
	EXPECT_EQ(Script.Text, "local x = 1\n");
	EXPECT_FALSE(Script.HasUnsavedChanges());
	EXPECT_FALSE(Script.Diagnostic.has_value());

	Script.Text += "x = 2\n";
	// Cleared so that the flag checked below can only come from the second Open.
	Script.bSelectRequest = false;
	Panel.Open("Scripts/Player.lua", Session);
	ASSERT_EQ(Panel.OpenScripts.size(), 1u);
	EXPECT_TRUE(Panel.OpenScripts[0].bSelectRequest);
	EXPECT_EQ(Panel.OpenScripts[0].Text, "local x = 1\nx = 2\n") << "the unsaved edits stay";
	EXPECT_EQ(Panel.GetUnsavedPaths(), std::vector<std::string>{"Scripts/Player.lua"});
}

TEST_F(ScriptEditorPanelTests, FilesThatCannotBeOpenedOrPathsOutsideContentOpenNoTab)
{
	WriteScript("Scripts/Big.lua", std::string(MaxScriptBytes + 1, 'a'));
	// The length is given because a string built from the bare literal would end at the zero byte.
	WriteScript("Scripts/Nul.lua", std::string("a\0b", 3));
	Folder.Write("Secret.lua", "x = 1");
	// Besides the two files with bad contents, these are paths that climb out of Content, absolute
	// paths, a doubled slash, a drive letter, a backslash and an empty path.
	for (const char* Path : {"Scripts/Big.lua", "Scripts/Nul.lua", "../Secret.lua", "/etc/passwd",
	                         "Scripts/../../Secret.lua", "Scripts//Nul.lua", "C:/x.lua", "Scripts\\x.lua", ""})
	{
		Panel.Open(Path, Session);
	}
	EXPECT_TRUE(Panel.OpenScripts.empty());
	const std::vector<std::string> Log = LogTexts();
	// Nine paths give nine lines, so a refusal is logged once, and the log follows the order of
	// the paths.
	ASSERT_EQ(Log.size(), 9u);
	EXPECT_EQ(Log[0], "'Big.lua' is larger than 1 MiB, which the script editor does not open");
	EXPECT_EQ(Log[1], "'Nul.lua' is not a text file");
	EXPECT_EQ(Log[2], "'../Secret.lua' is not a path inside the Content folder");
	for (const FEditorLogLine& Line : Session.Log.Lines)
	{
		EXPECT_EQ(Line.Level, EEditorLogLevel::Error);
	}
}

TEST_F(ScriptEditorPanelTests, SavingAppendsTheFinalLineFeedLogsAndChecks)
{
	const std::filesystem::path File = WriteScript("Scripts/Enemy.lua", "");
	Panel.Open("Scripts/Enemy.lua", Session);
	FScriptEditorPanel::FOpenScript& Script = Panel.OpenScripts[0];
	Script.Text = "local a = 1\n\n\n\n\n\n\n\n\n\n\nlocal = 2";
	ASSERT_TRUE(Panel.Save(Script, Session));
	EXPECT_EQ(Script.Text, "local a = 1\n\n\n\n\n\n\n\n\n\n\nlocal = 2\n");
	EXPECT_FALSE(Script.HasUnsavedChanges());
	EXPECT_EQ(FTempFolder::Read(File), Script.Text);
	EXPECT_EQ(LogTexts(),
	          (std::vector<std::string>{"Saved Content/Scripts/Enemy.lua", "Enemy.lua:12: <name> expected near '='"}));
	EXPECT_EQ(Session.Log.Lines[1].Level, EEditorLogLevel::Warning);

	// An empty script stays empty: the final line feed is added only to text that has some.
	Script.Text.clear();
	ASSERT_TRUE(Panel.Save(Script, Session));
	EXPECT_EQ(FTempFolder::Read(File), "");
	EXPECT_TRUE(Script.Text.empty());
}

TEST_F(ScriptEditorPanelTests, AFailedSaveKeepsTheTabUnsaved)
{
	WriteScript("Scripts/Enemy.lua", "x = 1\n");
	Panel.Open("Scripts/Enemy.lua", Session);
	FScriptEditorPanel::FOpenScript& Script = Panel.OpenScripts[0];
	// The text is exactly as long as the limit, and the line feed that Save appends makes it one
	// byte too long.
	Script.Text = std::string(MaxScriptBytes, 'a');
	EXPECT_FALSE(Panel.Save(Script, Session));
	EXPECT_FALSE(Panel.SaveAll(Session));
	EXPECT_TRUE(Script.HasUnsavedChanges());
	EXPECT_EQ(Session.Log.Lines.back().Text, "The script is larger than 1 MiB, which is the most the editor saves");
	// The refused save leaves the old contents of the file in place.
	EXPECT_EQ(FTempFolder::Read(Content / "Scripts/Enemy.lua"), "x = 1\n");
}

TEST_F(ScriptEditorPanelTests, TheDiskCheckReloadsCleanTabsAndFlagsEditedOnes)
{
	const std::filesystem::path Clean = WriteScript("Scripts/Clean.lua", "a = 1\n");
	const std::filesystem::path Edited = WriteScript("Scripts/Edited.lua", "b = 1\n");
	Panel.Open("Scripts/Clean.lua", Session);
	Panel.Open("Scripts/Edited.lua", Session);
	// The edit makes this tab unsaved, so the disk check has to flag it where it reloads the other
	// one.
	Panel.OpenScripts[1].Text = "b = 2\n";

	TouchLater(Clean, "a = 3\n");
	TouchLater(Edited, "b = 3\n");
	for (FScriptEditorPanel::FOpenScript& Script : Panel.OpenScripts)
	{
		Panel.CheckDisk(Script);
	}
	EXPECT_EQ(Panel.OpenScripts[0].Text, "a = 3\n");
	EXPECT_FALSE(Panel.OpenScripts[0].bChangedOnDisk);
	// An edit after the reload is the user's, not a change on disk.
	Panel.OpenScripts[0].Text = "a = 4\n";
	Panel.CheckDisk(Panel.OpenScripts[0]);
	EXPECT_EQ(Panel.OpenScripts[0].Text, "a = 4\n");
	EXPECT_FALSE(Panel.OpenScripts[0].bChangedOnDisk) << "the reload took the file's new stamp";
	EXPECT_EQ(Panel.OpenScripts[1].Text, "b = 2\n");
	EXPECT_TRUE(Panel.OpenScripts[1].bChangedOnDisk);

	Panel.OpenScripts[1].bChangedOnDisk = false; // "Keep mine"
	Panel.CheckDisk(Panel.OpenScripts[1]);
	EXPECT_FALSE(Panel.OpenScripts[1].bChangedOnDisk) << "one outside change is reported once";

	std::filesystem::remove(Edited);
	// The missing file is flagged but the tab and its text stay, which lets the Save below write
	// the file again.
	Panel.CheckDisk(Panel.OpenScripts[1]);
	EXPECT_TRUE(Panel.OpenScripts[1].bMissingOnDisk);
	ASSERT_TRUE(Panel.Save(Panel.OpenScripts[1], Session));
	EXPECT_FALSE(Panel.OpenScripts[1].bMissingOnDisk);
	EXPECT_EQ(FTempFolder::Read(Edited), "b = 2\n");
}

// Another program touches a script or writes the same text again (a build tool, version
// control, an editor that saves CRLF lines): nothing changed, so an edited tab shows no change
// on disk and a clean one keeps its undo steps.
TEST_F(ScriptEditorPanelTests, AWriteOfTheSameTextIsNoChangeOnDisk)
{
	// The second round writes CRLF line endings, which differ in bytes but not in the text a tab
	// would hold.
	for (const std::string_view Written : {"a = 1\n", "a = 1\r\n"})
	{
		const std::filesystem::path Clean = WriteScript("Scripts/Clean.lua", "a = 1\n");
		const std::filesystem::path Edited = WriteScript("Scripts/Edited.lua", "a = 1\n");
		// Without this the second round would only select the tabs that are open, with their edits
		// and undo steps from the first.
		Panel.OpenScripts.clear();
		Panel.Open("Scripts/Clean.lua", Session);
		Panel.Open("Scripts/Edited.lua", Session);
		ASSERT_EQ(Panel.OpenScripts.size(), 2u);
		// The planted undo step shows whether the tab was loaded again; its text would look the
		// same either way.
		Panel.OpenScripts[0].History.Undo.push_back(FScriptTextState{"a = 0\n"});
		Panel.OpenScripts[1].Text = "a = 2\n";

		TouchLater(Clean, Written);
		TouchLater(Edited, Written);
		for (FScriptEditorPanel::FOpenScript& Script : Panel.OpenScripts)
		{
			Panel.CheckDisk(Script);
		}
		EXPECT_EQ(Panel.OpenScripts[0].History.Undo.size(), 1u) << "the clean tab was not loaded again";
		EXPECT_FALSE(Panel.OpenScripts[1].bChangedOnDisk) << "no change on disk under edits";
		EXPECT_EQ(Panel.OpenScripts[1].Text, "a = 2\n");

		// A real change after it is still seen.
		TouchLater(Edited, "a = 3\n");
		Panel.CheckDisk(Panel.OpenScripts[1]);
		EXPECT_TRUE(Panel.OpenScripts[1].bChangedOnDisk);
	}
}

TEST_F(ScriptEditorPanelTests, TextsTheTextBoxWouldChangeOpenReadOnly)
{
	struct FCase
	{
		std::string Text;
		bool bReadOnly;
	};
	// The accented letter and the euro sign lie within U+FFFF and stay editable. The others are a
	// byte that UTF-8 never uses, a four-byte character, a sequence cut short, an encoded
	// surrogate (U+D800) and an overlong form of the slash.
	const std::vector<FCase> Cases = {
	    {"plain", false},   {"caf\xC3\xA9 \xE2\x82\xAC", false},
	    {"a\n\xFF", true},  {"\xF0\x9F\x98\x80", true},
	    {"\xC3", true},     {"\xED\xA0\x80", true},
	    {"\xC0\xAF", true},
	};
	for (const FCase& Case : Cases)
	{
		// An empty reason means that the text can be edited.
		EXPECT_EQ(!FindUneditableText(Case.Text).empty(), Case.bReadOnly) << Case.Text;
	}
	EXPECT_EQ(FindUneditableText("ok\nok\n\xFF"),
	          "Shown read-only: line 3 holds bytes that are not valid UTF-8, which this editor would change.");
	EXPECT_EQ(FindUneditableText("\xF0\x9F\x98\x80"),
	          "Shown read-only: line 1 holds a character beyond U+FFFF, which this editor cannot keep.");

	// In Latin-1 the byte E9 is a whole letter, but in UTF-8 it starts a three-byte sequence that
	// does not follow here.
	WriteScript("Scripts/Latin1.lua", "-- caf\xE9\n");
	Panel.Open("Scripts/Latin1.lua", Session);
	ASSERT_EQ(Panel.OpenScripts.size(), 1u);
	EXPECT_FALSE(Panel.OpenScripts[0].ReadOnlyReason.empty());
	EXPECT_EQ(Panel.OpenScripts[0].Text, "-- caf\xE9\n") << "the bytes are kept as they were";
}

TEST_F(ScriptEditorPanelTests, HandlerRequestsOpenOrStartTheScreensScriptInMemory)
{
	Panel.OpenUiHandler("Menu", "Play", EUiEventType::Click, Session);
	ASSERT_EQ(Panel.OpenScripts.size(), 1u);
	// The reference stays good through the later requests because they find this tab and add no
	// other, as the size check below confirms.
	FScriptEditorPanel::FOpenScript& Script = Panel.OpenScripts[0];
	EXPECT_EQ(Script.Path, "Scripts/Menu.lua");
	EXPECT_TRUE(Script.bNewFile);
	EXPECT_TRUE(Script.HasUnsavedChanges());
	EXPECT_NE(Script.Text.find("function Screen.Play_OnClick(Event)"), std::string::npos);
	// The search finds the tab on the empty body line, and one byte further is the place to type.
	EXPECT_EQ(Script.PendingCaret, Script.Text.find("\t\nend") + 1);
	EXPECT_TRUE(Script.bActivateText);
	EXPECT_TRUE(Panel.bFocusRequest);
	EXPECT_FALSE(std::filesystem::exists(Content / "Scripts/Menu.lua")) << "nothing is written";

	Panel.CheckDisk(Script);
	EXPECT_FALSE(Script.bMissingOnDisk) << "a script never saved is not missing";

	Panel.OpenUiHandler("Menu", "Quit", EUiEventType::Click, Session);
	ASSERT_EQ(Panel.OpenScripts.size(), 1u);
	const std::size_t Play = Script.Text.find("Play_OnClick");
	const std::size_t Quit = Script.Text.find("Quit_OnClick");
	EXPECT_LT(Play, Quit) << "handlers are added in the order asked for";
	EXPECT_LT(Quit, Script.Text.find("return Screen"));

	Panel.OpenUiHandler("Menu", "Play", EUiEventType::Click, Session);
	// From the handler's name, rfind goes back to the line feed before it, so the caret is
	// expected on the first byte of the function line. Asking twice adds no second function.
	EXPECT_EQ(Script.PendingCaret, Script.Text.rfind('\n', Play) + 1) << "an existing handler's line start";

	ASSERT_TRUE(Panel.Save(Script, Session));
	EXPECT_FALSE(Script.bNewFile);
	EXPECT_EQ(FTempFolder::Read(Content / "Scripts/Menu.lua"), Script.Text);
	EXPECT_TRUE(Session.Log.Lines.empty() || Session.Log.Lines.back().Level == EEditorLogLevel::Info);
}

TEST_F(ScriptEditorPanelTests, AHandlerRequestWithoutAReturnLineWarnsWithTheHandlersName)
{
	// The file returns a table constructor and not a named table, so there is no name to hang the
	// function on and the text stays as it is.
	WriteScript("Scripts/Hud.lua", "return {}\n");
	Panel.OpenUiHandler("Hud", "2 Play", EUiEventType::Toggle, Session);
	ASSERT_EQ(Panel.OpenScripts.size(), 1u);
	EXPECT_EQ(Panel.OpenScripts[0].Text, "return {}\n");
	EXPECT_EQ(Panel.OpenScripts[0].PendingCaret, 0u);
	ASSERT_EQ(Session.Log.Lines.size(), 1u);
	EXPECT_EQ(Session.Log.Lines[0].Level, EEditorLogLevel::Warning);
	// A Lua name cannot start with a digit or hold a space, so "2 Play" becomes _2_Play before the
	// event's suffix is added.
	EXPECT_EQ(Session.Log.Lines[0].Text,
	          "Content/Scripts/Hud.lua has no 'return <table>' line, so the function for '2 Play' was not added. "
	          "Write it by hand: _2_Play_OnToggle(Event).");

	Panel.OpenUiHandler("Hud", "", EUiEventType::Click, Session);
	EXPECT_EQ(Session.Log.Lines.size(), 1u) << "an empty widget only opens the script";

	WriteScript("Scripts/Big.lua", std::string(MaxScriptBytes + 1, 'a'));
	Panel.OpenUiHandler("Big", "Play", EUiEventType::Click, Session);
	// The file is refused, so the count stays at the Hud tab alone and the only new log line is
	// the refusal.
	EXPECT_EQ(Panel.OpenScripts.size(), 1u);
	EXPECT_EQ(Session.Log.Lines.back().Text, "'Big.lua' is larger than 1 MiB, which the script editor does not open");
}

TEST_F(ScriptEditorPanelTests, SavingAScriptOfTheScriptsFolderLoadsItIntoTheRunningGame)
{
	WriteScript("Scripts/Enemy.lua", "local E = {}\nreturn E\n");
	WriteScript("Scripts/AI/Enemy.lua", "local E = {}\nreturn E\n");
	// Both folders are set before play starts; the scripts folder is the one whose files are
	// loaded on saving.
	Session.SetContentDirectory(Content);
	Session.SetScriptsDirectory(Content / "Scripts");
	const FStatus Started = Session.StartPlay();
	ASSERT_TRUE(Started.bOk) << Started.Error;
	Panel.Open("Scripts/Enemy.lua", Session);
	Panel.Open("Scripts/AI/Enemy.lua", Session);
	// Drops what starting play and opening the tabs may have logged, so the list below holds only
	// the lines of the two saves.
	Session.Log.Clear();

	Panel.OpenScripts[0].Text = "local E = {}\nE.Speed = 2\nreturn E\n";
	ASSERT_TRUE(Panel.Save(Panel.OpenScripts[0], Session));
	// This file is also called Enemy but lies in a subfolder. It is saved without being loaded, so
	// it does not take the place of the Enemy script in the running game.
	Panel.OpenScripts[1].Text = "local E = {}\nE.Speed = 3\nreturn E\n";
	ASSERT_TRUE(Panel.Save(Panel.OpenScripts[1], Session));
	EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Saved Content/Scripts/Enemy.lua",
	                                                "Loaded script 'Enemy' into the running game",
	                                                "Saved Content/Scripts/AI/Enemy.lua"}));
	Session.StopPlay();
}
} // namespace

TEST_F(ScriptEditorPanelTests, TabsFollowFilesAndFoldersTheContentBrowserMoves)
{
	WriteScript("Scripts/Edited.lua", "a = 1\n");
	WriteScript("Scripts/Clean.lua", "b = 1\n");
	WriteScript("Scripts/Ai/Enemy.lua", "c = 1\n");
	WriteScript("Scripts/Bolt.lua", "d = 1\n");
	for (const char* Path : {"Scripts/Edited.lua", "Scripts/Clean.lua", "Scripts/Ai/Enemy.lua", "Scripts/Bolt.lua"})
	{
		Panel.Open(Path, Session);
	}
	ASSERT_EQ(Panel.OpenScripts.size(), 4u);
	Panel.OpenScripts[0].Text = "a = 2\n";
	// Questions asked about two tabs wait for their answers meanwhile.
	Panel.PendingClosePath = "Scripts/Edited.lua";
	// One question names a file that is moved itself and the other a file whose folder is moved,
	// so both ways of following a path are covered.
	Panel.PendingRevertPath = "Scripts/Ai/Enemy.lua";

	struct FMove
	{
		const char* OldPath;
		const char* NewPath;
	};
	for (const FMove& Move : {FMove{"Scripts/Edited.lua", "Scripts/Renamed.lua"}, FMove{"Scripts/Ai", "Scripts/Brains"},
	                          FMove{"Scripts/Bo", "Scripts/Other"}})
	{
		std::error_code Ignored;
		// Nothing is called Scripts/Bo, so the third rename fails. The error code overload keeps
		// that from throwing, and the panel is still told of the move.
		std::filesystem::rename(Content / Move.OldPath, Content / Move.NewPath, Ignored);
		Panel.FollowPathChange(Move.OldPath, Move.NewPath);
	}
	// An empty new path reports a deletion. The tab keeps its old path, since there is no new one
	// to follow.
	Panel.FollowPathChange("Scripts/Clean.lua", "");
	std::vector<std::string> Paths;
	for (FScriptEditorPanel::FOpenScript& Script : Panel.OpenScripts)
	{
		// Looking at the disk after the moves shows whether the tabs now point at the files' new
		// places; a tab left on its old path would be flagged as missing.
		Panel.CheckDisk(Script);
		Paths.push_back(Script.Path);
	}
	EXPECT_EQ(Paths, (std::vector<std::string>{"Scripts/Renamed.lua", "Scripts/Clean.lua", "Scripts/Brains/Enemy.lua",
	                                           "Scripts/Bolt.lua"}))
	    << "a deletion and a name that only shares a prefix leave tabs where they are";
	EXPECT_EQ(Panel.PendingClosePath, "Scripts/Renamed.lua");
	EXPECT_EQ(Panel.PendingRevertPath, "Scripts/Brains/Enemy.lua");

	FScriptEditorPanel::FOpenScript& Renamed = Panel.OpenScripts[0];
	EXPECT_EQ(Renamed.Text, "a = 2\n") << "the unsaved edit stays";
	EXPECT_TRUE(Renamed.HasUnsavedChanges());
	EXPECT_FALSE(Renamed.bMissingOnDisk);
	EXPECT_FALSE(Renamed.bChangedOnDisk) << "a rename keeps the file's write time";
	EXPECT_FALSE(Panel.OpenScripts[2].bMissingOnDisk);
	EXPECT_EQ(Panel.GetUnsavedPaths(), std::vector<std::string>{"Scripts/Renamed.lua"});

	ASSERT_TRUE(Panel.Save(Renamed, Session));
	EXPECT_EQ(FTempFolder::Read(Content / "Scripts/Renamed.lua"), "a = 2\n");
	EXPECT_FALSE(std::filesystem::exists(Content / "Scripts/Edited.lua")) << "the old name is not written again";
}

// Each case lets another program write once, right after the panel has read the file, for each way
// in which a tab takes a file's contents. The tab must not pair the text it read with the stamp of
// the newer file, or the next disk check would see no difference.
TEST_F(ScriptEditorPanelTests, AWriteThatLandsWhileTheTabReadsIsAlwaysNoticed)
{
	enum class EWay
	{
		Open,
		Reload,
		Save,
		Handler,
	};
	struct FCase
	{
		const char* Name;
		EWay Way;
		// The other program has cut the file to nothing when the tab looks again, and writes
		// the rest within the same tick of the file clock.
		bool bCutFirst;
	};
	const FCase Cases[] = {
	    {"opening", EWay::Open, false},
	    {"opening, the file cut short", EWay::Open, true},
	    {"reloading", EWay::Reload, false},
	    {"reloading, the file cut short", EWay::Reload, true},
	    {"saving", EWay::Save, false},
	    {"saving, the file cut short", EWay::Save, true},
	    {"a handler request", EWay::Handler, false},
	};
	const std::string Theirs = "-- written by another program\nlocal speed = 4\nreturn speed\n";
	for (const FCase& Case : Cases)
	{
		Panel.OpenScripts.clear();
		// The hook of the last round refers to that round's local variables, and the Open below
		// would call it after they are gone.
		Panel.AfterScriptRead = {};
		// The handler request picks its file from the screen's name, so the file has to be written
		// at that path.
		const std::string Path = Case.Way == EWay::Handler ? GetUiScreenScriptPath("Menu") : "Scripts/Door.lua";
		const std::filesystem::path File = WriteScript(Path, "x = 1\n");
		// Reloading and saving need a tab that is already open. It is opened before the hook is
		// set, so that the hook's one write falls into the call under test.
		if (Case.Way == EWay::Reload || Case.Way == EWay::Save)
		{
			Panel.Open(Path, Session);
		}
		bool bWritten = false;
		Panel.AfterScriptRead = [&](const std::filesystem::path& Read)
		{
			// One write per round is enough. If the hook wrote on each read, a read made again
			// would be overtaken again.
			if (bWritten)
			{
				return;
			}
			bWritten = true;
			// In place, as editors and generators do: open, truncate, write. The time moves on
			// however coarse the file clock.
			const auto Before = std::filesystem::last_write_time(Read);
			std::ofstream(Read, std::ios::binary | std::ios::trunc) << (Case.bCutFirst ? "" : Theirs);
			std::filesystem::last_write_time(Read, Before + std::chrono::seconds(2));
		};
		switch (Case.Way)
		{
		case EWay::Open:
			Panel.Open(Path, Session);
			break;
		case EWay::Reload:
			// The first change makes CheckDisk read the file again, and the hook's write lands
			// during that read.
			TouchLater(File, "x = 2\n");
			Panel.CheckDisk(Panel.OpenScripts.front());
			break;
		case EWay::Save:
			Panel.OpenScripts.front().Text = "x = 3\n";
			ASSERT_TRUE(Panel.Save(Panel.OpenScripts.front(), Session)) << Case.Name;
			break;
		case EWay::Handler:
			// With no widget named, the request only opens the script and adds no function, so the
			// text can equal the other program's.
			Panel.OpenUiHandler("Menu", "", EUiEventType::Click, Session);
			break;
		}
		// If the hook had not run, the checks below would pass or fail without testing an
		// overtaken read.
		ASSERT_TRUE(bWritten) << Case.Name << ": the other program wrote while the tab read";
		if (Case.bCutFirst)
		{
			// The full text is written under the time of the cut file, so a look at the time alone
			// would miss this second write.
			const auto Cut = std::filesystem::last_write_time(File);
			std::ofstream(File, std::ios::binary | std::ios::trunc) << Theirs;
			std::filesystem::last_write_time(File, Cut);
		}
		ASSERT_EQ(Panel.OpenScripts.size(), 1u) << Case.Name;
		FScriptEditorPanel::FOpenScript& Script = Panel.OpenScripts.front();
		// After a cut the repeated read finds an empty file, and after a save the tab still holds
		// its own text. Both get the other program's text only from the disk check below.
		if (!Case.bCutFirst && Case.Way != EWay::Save)
		{
			EXPECT_EQ(Script.Text, Theirs) << Case.Name << ": a read that a write overtook is made again at once";
		}
		Panel.CheckDisk(Script);
		EXPECT_EQ(Script.Text, Theirs) << Case.Name << ": the next disk check shows what the file holds";
		EXPECT_FALSE(Script.HasUnsavedChanges()) << Case.Name;
		EXPECT_FALSE(Script.bChangedOnDisk) << Case.Name;
	}
}

// Another program changes an edited script: the tab's Save writes nothing over it until the
// user chooses to (the question's Replace, or Keep mine), even when the change lands while the
// Save runs; Load the disk version takes it.
TEST_F(ScriptEditorPanelTests, ASaveNeverWritesOverAnotherProgramsChangeUnasked)
{
	const std::filesystem::path File = WriteScript("Scripts/Spawner.lua", "Spawner.count = 1\n");
	Panel.Open("Scripts/Spawner.lua", Session);
	FScriptEditorPanel::FOpenScript& Script = Panel.OpenScripts[0];
	const std::string Theirs = "Spawner.count = 1\r\nSpawner.single = 'Crates/Crate.gltf'\r\n";
	const std::string Refused = "Content/Scripts/Spawner.lua was changed on disk by another program, so nothing was "
	                            "written: replace that change or load the file as it is now.";
	Script.Text = "Spawner.count = 2\n";
	WriteScript("Scripts/Spawner.lua", Theirs);
	// No CheckDisk comes before this, so Save itself has to compare the file with what the tab
	// last read.
	EXPECT_FALSE(Panel.Save(Script, Session)) << "saved before any look at the disk";
	EXPECT_EQ(FTempFolder::Read(File), Theirs);
	EXPECT_EQ(LogTexts().back(), Refused);
	EXPECT_TRUE(Script.bChangedOnDisk);

	// The question is shown and its Replace is the user's choice.
	FImguiFixture Ui;
	const auto Draw = [&]
	{
		Panel.Draw(Session);
	};
	// Save only raises the question; the popup appears when the panel is drawn.
	Ui.RunFrames(3, Draw);
	ASSERT_NE(Ui.FindWindow(ChangedFilePopup), nullptr) << "Save asks";
	const std::vector<std::string> Buttons = {"Replace it", "Load the disk version", "Cancel"};
	// The last argument is the index into Buttons: 0 for "Replace it" here, 1 for "Load the disk
	// version" further down.
	Ui.Click(FindLastRowButton(Ui, ChangedFilePopup, Buttons, 0), Draw);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(FTempFolder::Read(File), "Spawner.count = 2\n");
	EXPECT_FALSE(Panel.OpenScripts[0].HasUnsavedChanges());

	// A change that lands while the Save runs stands too; Load the disk version then takes it.
	Panel.OpenScripts[0].Text = "Spawner.count = 3\n";
	// The hook runs inside Save, so the file still matches the tab when Save is called and differs
	// before the new text takes its place.
	Panel.BeforeReplace = [&]
	{
		WriteScript("Scripts/Spawner.lua", Theirs);
	};
	EXPECT_FALSE(Panel.Save(Panel.OpenScripts[0], Session));
	// Taken off again so that no later save brings the other program's text back.
	Panel.BeforeReplace = nullptr;
	EXPECT_EQ(FTempFolder::Read(File), Theirs);
	EXPECT_TRUE(Panel.OpenScripts[0].HasUnsavedChanges());
	Ui.RunFrames(3, Draw);
	Ui.Click(FindLastRowButton(Ui, ChangedFilePopup, Buttons, 1), Draw);
	Ui.RunFrames(2, Draw);
	// The file holds CRLF line endings, so the tab is compared with the normalised text.
	EXPECT_EQ(Panel.OpenScripts[0].Text, NormaliseScriptText(Theirs));
	EXPECT_FALSE(Panel.OpenScripts[0].HasUnsavedChanges());

	// Keep mine, chosen on the banner, lets the next Save replace it.
	Panel.OpenScripts[0].Text = "Spawner.count = 4\n";
	WriteScript("Scripts/Spawner.lua", "Spawner.count = 5\n");
	Panel.CheckDisk(Panel.OpenScripts[0]);
	ASSERT_TRUE(Panel.OpenScripts[0].bChangedOnDisk);
	// Sets the field directly in place of a click on the banner.
	Panel.OpenScripts[0].bReplaceChange = true;
	EXPECT_TRUE(Panel.Save(Panel.OpenScripts[0], Session));
	EXPECT_EQ(FTempFolder::Read(File), "Spawner.count = 4\n");

	// A later change is asked about anew.
	Panel.OpenScripts[0].bChangedOnDisk = false;
	// This is the state after an earlier "Keep mine". The permission covers only the change it was
	// given for, so finding a newer one has to withdraw it and make Save refuse.
	Panel.OpenScripts[0].bReplaceChange = true;
	Panel.OpenScripts[0].Text = "Spawner.count = 6\n";
	TouchLater(File, "Spawner.count = 7\n");
	Panel.CheckDisk(Panel.OpenScripts[0]);
	EXPECT_FALSE(Panel.Save(Panel.OpenScripts[0], Session));
	EXPECT_EQ(FTempFolder::Read(File), "Spawner.count = 7\n");
}

// The scripts' folder is deleted: the clean tab closes saying why, the edited one says what its
// Save does, and its Save does that and says so.
TEST_F(ScriptEditorPanelTests, ADeletedFolderClosesCleanTabsWithAWordAndSaveWritesItAgain)
{
	WriteScript("Scripts/AI/Patrol.lua", "-- walks\n");
	WriteScript("Scripts/AI/Guard.lua", "-- stands\n");
	Panel.Open("Scripts/AI/Patrol.lua", Session);
	Panel.Open("Scripts/AI/Guard.lua", Session);
	Panel.OpenScripts[1].Text = "-- stands still\n";
	FImguiFixture Ui;
	const auto Draw = [&]
	{
		Panel.Draw(Session);
	};
	// The panel is drawn while the folder still exists, so the deletion happens under tabs that
	// are already on screen.
	Ui.RunFrames(2, Draw);
	std::filesystem::remove_all(Content / "Scripts/AI");
	// No CheckDisk is called here. Drawing looks at the disk by itself, though not necessarily on
	// the next frame, so frames run until the clean tab has closed.
	ASSERT_TRUE(RunFramesUntil(Ui, Draw, [&] { return Panel.OpenScripts.size() == 1; }));
	EXPECT_EQ(LogTexts().back(),
	          "Closed a Script Editor tab: Content/Scripts/AI/Patrol.lua is gone: its folder Content/Scripts/AI was "
	          "deleted.");
	// Guard was the second tab and moved to index 0 when Patrol closed.
	ASSERT_TRUE(Panel.OpenScripts[0].bMissingOnDisk);
	// Asked before saving, because the answer depends on the folder being gone and Save makes it
	// again.
	EXPECT_EQ(DescribeMissingFileSave(Panel.FullPath(Panel.OpenScripts[0])),
	          "The file was deleted with its folder. Save writes both again.");
	ASSERT_TRUE(Panel.Save(Panel.OpenScripts[0], Session));
	EXPECT_EQ(LogTexts()[LogTexts().size() - 1], "Saved Content/Scripts/AI/Guard.lua again, after it was deleted "
	                                             "while open, and made its folder Content/Scripts/AI again.");
	EXPECT_EQ(FTempFolder::Read(Content / "Scripts/AI/Guard.lua"), "-- stands still\n");
}
