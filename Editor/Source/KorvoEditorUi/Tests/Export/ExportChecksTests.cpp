/*
 * Checks the findings that are shown before a game is exported: which problems are reported, how
 * severe they are, in what order and in what words. Some tests run the whole check through
 * CheckGameForExport on a project in a temporary folder; others call one part directly, such as
 * the script, screen, file name or comment handling. MessagesOf turns the findings into plain
 * strings, so a test can compare a complete list at once. The parts add findings in the order they
 * come upon them, and the whole check then puts errors first, so expected orders differ between
 * the two kinds of test.
 */
#include "KorvoEditorUi/Export/ExportChecks.h"

#include "Export/ExportTestProject.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"
#include "KorvoUI/UiSystem.h"

#include <gtest/gtest.h>

namespace
{
namespace fs = std::filesystem;

// Calls korvo.quit(), so a project with this script does not get the Note that the player can
// leave only by closing the window.
const char* QuittingScript = "local M = {}\nfunction M:OnUpdate() korvo.quit() end\nreturn M\n";

// Gives each finding as "Severity Category: Message" and keeps the order. Detail is not part of
// the text, so a test that cares about it has to read the issue itself.
std::vector<std::string> MessagesOf(const FExportCheckResult& Result)
{
	std::vector<std::string> Messages;
	for (const FExportIssue& Issue : Result.Issues)
	{
		Messages.push_back(std::string(GetExportSeverityName(Issue.Severity)) + " " + Issue.Category + ": " +
		                   Issue.Message);
	}
	return Messages;
}

// An input whose target is ready, so the platform adds no error of its own. It only names
// Scenes/Main.kmap; a test that wants a complete project has to write that scene.
FExportCheckInput ReadyInput(const fs::path& Content, EExportTarget Target = EExportTarget::Ubuntu)
{
	FExportCheckInput Input;
	Input.ContentDirectory = Content;
	Input.Manifest.Scenes = {"Scenes/Main.kmap"};
	Input.Target = Target;
	Input.TargetStatus.bReady = true;
	return Input;
}

// Puts the given controls directly under the root, in order; an empty list makes a screen the
// player cannot operate.
void WriteScreen(const FTempFolder& Content, const std::string& Path, const std::string& Name,
                 const std::vector<std::pair<EUiWidgetType, std::string>>& Controls)
{
	FUiDocument Document = MakeUiDocument(Name);
	for (const auto& [Type, WidgetName] : Controls)
	{
		Document.Root.Children.push_back(MakeUiWidget(Type, WidgetName));
	}
	Content.Write(Path, SerializeUiDocument(Document));
}
} // namespace

TEST(ExportChecks, AMissingContentFolderIsTheOnlyFinding)
{
	FTempFolder Root;
	// The Content folder is never created. The check has to stop there: going on would add
	// findings about the missing scene that only repeat the same cause.
	const FExportCheckResult Result = CheckGameForExport(ReadyInput(Root.Get() / "Content"));
	EXPECT_EQ(MessagesOf(Result), (std::vector<std::string>{"Error Project: The Content folder '" +
	                                                        (Root.Get() / "Content").string() + "' does not exist."}));
	EXPECT_TRUE(Result.Files.empty());
	EXPECT_EQ(Result.TotalBytes, 0u);
}

TEST(ExportChecks, FindingsComeErrorsFirstInTheOrderAdded)
{
	FTempFolder Content;
	Content.Write("Scenes/Main.kmap", EmptyScene);
	Content.Write("Scripts/Game.lua", "local M = {}\nfunction M:OnStart() korvo.entity.fnd('x') end\nreturn M\n");
	FExportCheckInput Input = ReadyInput(Content.Get(), EExportTarget::Xbox);
	Input.TargetStatus.bReady = false;
	Input.TargetStatus.Message = "Xbox needs the console maker's SDK.";
	Input.Manifest.StartScreens = {"Main"};
	const FExportCheckResult Result = CheckGameForExport(Input);
	// Platform and Scripts each appear in two groups, so the list is ordered by severity and not
	// by category; within one severity the findings keep the order in which they were added.
	EXPECT_EQ(MessagesOf(Result),
	          (std::vector<std::string>{
	              "Error Platform: Xbox needs the console maker's SDK.",
	              "Error Screens: The start screen 'Main' does not exist (the project has no screens).",
	              "Warning Scripts: Scripts/Game.lua line 2: 'korvo.entity.fnd' is not part of the engine's script "
	              "functions, so it will fail when it runs.",
	              "Warning Scenes: The scene Scenes/Main.kmap has no Camera, so the game shows a fixed default view.",
	              "Note Scripts: No script calls korvo.quit(), so the player can only leave the game by closing its "
	              "window.",
	              "Note Platform: The game runs the same scripts on Xbox, but its runtime has to be built with the "
	              "console SDK."}));
	EXPECT_EQ(Result.CountOf(EExportSeverity::Error), 2u);
	// Errors do not empty the result: the files and their total size are still reported.
	EXPECT_EQ(Result.Files, (std::vector<std::string>{"Scenes/Main.kmap", "Scripts/Game.lua"}));
	// 69 is the length of the script above: 13, 47 and 9 bytes for its three lines, with their
	// line breaks. Changing the script means changing this number.
	EXPECT_EQ(Result.TotalBytes, std::string(EmptyScene).size() + 69u);
}

TEST(ExportChecks, WindowsFileNameRules)
{
	// "Data/" and 195 letters make exactly 200 characters, the longest path still accepted; the
	// case with one more letter has 201 and is refused.
	const std::string Long200 = "Data/" + std::string(195, 'a');
	// Device names count in small letters and with an extension too, so con.kmap is refused. Each
	// part of the path is judged, not just the last: "Folder " fails because of its space. The
	// empty part in "Models//tree.glb" is no problem.
	const std::pair<std::string, std::string> Cases[] = {
	    {"Scenes/con.kmap", "'Scenes/con.kmap' uses a name that Windows keeps for devices (CON, NUL, COM1 ...)."},
	    {"Scenes/CON", "'Scenes/CON' uses a name that Windows keeps for devices (CON, NUL, COM1 ...)."},
	    {"Folder /a.png", "'Folder /a.png' has a name that ends in a dot or a space, which Windows does not allow."},
	    {"Scenes/a.", "'Scenes/a.' has a name that ends in a dot or a space, which Windows does not allow."},
	    {"Scenes/a?.kmap",
	     "'Scenes/a?.kmap' has a character that Windows does not allow in file names (< > : \" | ? * \\)."},
	    {Long200, ""},
	    {Long200 + "b", "The path '" + Long200 + "b' is too long for Windows (over 200 characters)."},
	    {"Models//tree.glb", ""},
	};
	for (const auto& [Path, Message] : Cases)
	{
		EXPECT_EQ(DescribeFileNameProblem(Path, EExportTarget::Windows), Message) << Path;
		// The same paths must pass for Mac, so these rules depend on the target and not on the
		// system the editor runs on.
		EXPECT_EQ(DescribeFileNameProblem(Path, EExportTarget::Mac), "") << Path;
	}
}

TEST(ExportChecks, CaseMismatchesNameTheFileOnDisk)
{
	FTempFolder Content;
	Content.Write("Models/Tree.glb", "glb");
	// Two names that differ only in case need a file system that tells them apart; elsewhere the
	// second write would replace the first file.
	Content.Write("Pics/tree.png", "a");
	Content.Write("Pics/Tree.png", "b");
	// The difference may lie in a folder, in the file name or in the extension; the answer is the
	// whole path as it is on disk.
	EXPECT_EQ(FindCaseMismatch(Content.Get(), "models/Tree.glb"), "Models/Tree.glb");
	EXPECT_EQ(FindCaseMismatch(Content.Get(), "Models/tree.GLB"), "Models/Tree.glb");
	EXPECT_EQ(FindCaseMismatch(Content.Get(), "Models/Tree.glb"), "");
	// An exact match wins, even with tree.png beside it.
	EXPECT_EQ(FindCaseMismatch(Content.Get(), "Pics/Tree.png"), "");
	// A file that does not exist in any spelling also gives an empty answer, so empty does not
	// mean that the file is there.
	EXPECT_EQ(FindCaseMismatch(Content.Get(), "Models/Gone.glb"), "");
}

TEST(ExportChecks, CaseOnlyDuplicatesDependOnThePlatform)
{
	FTempFolder Content;
	Content.Write("Scenes/Main.kmap", EmptyScene);
	Content.Write("Scripts/Game.lua", QuittingScript);
	Content.Write("A.png", "a");
	Content.Write("a.png", "b");
	// The project is the same for both targets: the clash is an error for Windows, and only a
	// warning for Ubuntu, where both files can exist.
	for (const auto& [Target, Severity] : {std::pair{EExportTarget::Windows, EExportSeverity::Error},
	                                       std::pair{EExportTarget::Ubuntu, EExportSeverity::Warning}})
	{
		FExportCheckInput Input = ReadyInput(Content.Get(), Target);
		Input.Manifest.Include = {"A.png", "a.png"};
		const FExportCheckResult Result = CheckGameForExport(Input);
		const auto Found = std::find_if(Result.Issues.begin(), Result.Issues.end(),
		                                [](const FExportIssue& Issue) { return Issue.Category == "Platform"; });
		// Has to stop the test here, because the lines below read through Found, which must not be
		// the end of the list.
		ASSERT_NE(Found, Result.Issues.end());
		EXPECT_EQ(Found->Severity, Severity);
		// The plan holds A.png (0x41) before a.png (0x61). The clash is noticed at the later one,
		// so that name comes first in the message and is the Detail.
		EXPECT_EQ(Found->Message, "'a.png' and 'A.png' differ only by capital letters: they are the same file on macOS "
		                          "and Windows.");
		EXPECT_EQ(Found->Detail, "a.png");
	}
}

TEST(ExportChecks, ScriptsAreLoadedSandboxedAndSearchedOutsideComments)
{
	FTempFolder Content;
	FTempFolder Outside;
	// The file that e.lua would create if its system command ran; the test ends by checking that
	// it is not there.
	const fs::path Planted = Outside.Get() / "planted";
	Content.Write("Scripts/a.lua", "local M = {}\nfunction M:OnStart()\n"
	                               "--[==[ korvo.nope.one\n"
	                               "korvo.quit ]==]\n"
	                               "local s = [[ -- not a comment ]] korvo.entity.find('x')\n"
	                               "korvo.entity.fnd() korvo.entity.fnd()\n"
	                               "mykorvo.log() self.korvo.x() korvo.UI.show('Hud')\n"
	                               "korvo.ui.show(\"Pause\") korvo.ui.hide( 'Pause' ) korvo.ui.show(name)\n"
	                               "end\nreturn M\n");
	Content.Write("Scripts/b.lua", "local M = {}\nfunction M:OnStart() korvo.entity.fnd() end\nreturn M\n");
	// From here each script fails to load in its own way: empty, a syntax error, a call the
	// sandbox does not offer, and a loop without end, which the check must break off.
	Content.Write("Scripts/c.lua", "");
	Content.Write("Scripts/d.lua", "local x = \nreturn {}\n");
	Content.Write("Scripts/e.lua", "os.execute('touch " + Planted.string() + "')\nreturn {}\n");
	Content.Write("Scripts/f.lua", "while true do end\n");

	FExportCheckResult Result;
	CheckScripts(Content.Get(), {}, Result);
	std::vector<std::string> Messages = MessagesOf(Result);
	// The checks below use fixed positions, so a different count has to end the test first.
	ASSERT_EQ(Messages.size(), 10u) << ::testing::PrintToString(Messages);
	EXPECT_EQ(Messages[0],
	          "Warning Scripts: Scripts/a.lua line 6: 'korvo.entity.fnd' is not part of the engine's script "
	          "functions, so it will fail when it runs.");
	EXPECT_EQ(Messages[1], "Warning Scripts: Scripts/a.lua line 7: 'korvo.UI.show' is not part of the engine's script "
	                       "functions, so it will fail when it runs.");
	EXPECT_EQ(Messages[2], "Warning Scripts: Scripts/a.lua line 8 shows or hides the screen 'Pause', which does not "
	                       "exist.");
	// Each call with a missing screen is reported, so show and hide give two equal warnings, while
	// a wrong function name is reported once per script: fnd occurs twice in a.lua, but once in
	// the list.
	EXPECT_EQ(Messages[3], Messages[2]);
	EXPECT_EQ(Messages[4],
	          "Warning Scripts: Scripts/b.lua line 2: 'korvo.entity.fnd' is not part of the engine's script "
	          "functions, so it will fail when it runs.");
	// Positions 5 to 8 belong to c, d, e and f in that order, which is why the line number of
	// d.lua is looked for in Messages[6].
	for (int Index : {5, 6, 7, 8})
	{
		EXPECT_EQ(Messages[static_cast<std::size_t>(Index)].rfind("Error Scripts: The script Scripts/", 0), 0u)
		    << Messages[static_cast<std::size_t>(Index)];
	}
	EXPECT_NE(Messages[6].find("d.lua:2"), std::string::npos) << Messages[6];
	EXPECT_EQ(Messages[9],
	          "Note Scripts: No script calls korvo.quit(), so the player can only leave the game by closing "
	          "its window.");
	EXPECT_FALSE(fs::exists(Planted));

	FExportCheckResult None;
	CheckScripts(Content.Get() / "Nowhere", {}, None);
	// Without a scripts folder there is no finding at all, not even the Note about korvo.quit().
	EXPECT_TRUE(None.Issues.empty());
}

TEST(ExportChecks, ScreensReportDuplicatesStartScreensAndHandlers)
{
	FTempFolder Content;
	WriteScreen(Content, "UI/A.kui", "Menu", {{EUiWidgetType::Button, "Start Game"}});
	WriteScreen(Content, "UI/Sub/B.kui", "Menu", {});
	WriteScreen(Content, "UI/Hud.kui", "Hud", {{EUiWidgetType::Button, "Play"}});
	// Pause has no script either, but also no controls, so unlike Hud it gets no Note.
	WriteScreen(Content, "UI/Pause.kui", "Pause", {});
	Content.Write("UI/Bad.kui", "{");
	// The control "Start Game" sends Start_Game_OnClick, with an underscore for the space, so that
	// handler is in use. Volume_OnValue is defined twice but reported once. The handler in the
	// comment and the loose function, which does not belong to the returned table, are not
	// reported.
	Content.Write("Scripts/" + GetUiScreenScriptName("Menu") + ".lua", "local MainMenu = {}\n"
	                                                                   "function MainMenu.Start_Game_OnClick() end\n"
	                                                                   "function MainMenu:Volume_OnValue() end\n"
	                                                                   "function MainMenu:Volume_OnValue() end\n"
	                                                                   "-- function MainMenu.Old_OnClick() end\n"
	                                                                   "function Loose_OnToggle() end\n"
	                                                                   "return MainMenu\n");
	FGameManifest Manifest;
	Manifest.StartScreens = {"Main", "Hud"};
	FScreenMap Screens;
	FExportCheckResult Result;
	CheckScreens(Content.Get(), Manifest, Screens, Result);
	const std::vector<std::string> Messages = MessagesOf(Result);
	ASSERT_EQ(Messages.size(), 5u) << ::testing::PrintToString(Messages);
	EXPECT_EQ(Messages[0].rfind("Error Screens: The screen UI/Bad.kui cannot be read: ", 0), 0u) << Messages[0];
	EXPECT_EQ(Messages[1], "Error Screens: Two screens are named 'Menu' (UI/A.kui and UI/Sub/B.kui).");
	EXPECT_EQ(Messages[2],
	          "Error Screens: The start screen 'Main' does not exist (the screens are: Hud, Menu, Pause).");
	// The Note stands before the Warning because CheckScreens is called directly here and its
	// findings are not sorted by severity.
	EXPECT_EQ(Messages[3], "Note Screens: The screen 'Hud' has buttons or other controls but no script (Scripts/" +
	                           GetUiScreenScriptName("Hud") + ".lua), so nothing happens when the player uses them.");
	EXPECT_EQ(Messages[4], "Warning Screens: Scripts/" + GetUiScreenScriptName("Menu") +
	                           ".lua defines 'Volume_OnValue', but no control of the screen 'Menu' sends it, so it is "
	                           "never called.");
	// Holds Menu, Hud and Pause. The unreadable file is left out, and of the two screens named
	// Menu the first path, UI/A.kui, is kept.
	EXPECT_EQ(Screens.size(), 3u);
	EXPECT_EQ(Screens.at("Menu").Path, "UI/A.kui");
}

// Each character of a comment becomes a space and line breaks stay, so a position or line number
// found in the blanked text is also right for the script. For example, the 7 characters of "--
// note" and the space before them give 8 spaces. A ]] does not end a comment opened with --[==[.
TEST(ExportChecks, BlankingCommentsKeepsStringsAndLines)
{
	const std::pair<std::string, std::string> Cases[] = {
	    {"a = '--x' -- note\nb", "a = '--x'        \nb"},
	    {"--[[ one\ntwo ]] c", "        \n       c"},
	    {"--[==[ x ]] y\n]==] z", "             \n     z"},
	    {"s = [[ -- kept ]]", "s = [[ -- kept ]]"},
	    {"x = a - b", "x = a - b"},
	};
	for (const auto& [Source, Blanked] : Cases)
	{
		EXPECT_EQ(BlankLuaComments(Source), Blanked) << Source;
	}
}

TEST(ExportChecks, HugeScriptTextsAreCheckedWithoutTrouble)
{
	FTempFolder Content;
	Content.Write("Scenes/Main.kmap", EmptyScene);
	std::string Chain = "korvo";
	for (int Index = 0; Index < 100'000; ++Index)
	{
		// After 100,000 rounds this is a single name of 200,005 characters, which must be read as
		// one missing function.
		Chain += ".a";
	}
	std::string Calls;
	for (int Index = 0; Index < 20'000; ++Index)
	{
		// 20,000 calls, but only the names nope0, nope1 and nope2 in turn.
		Calls += "korvo.nope" + std::to_string(Index % 3) + "()\n";
	}
	// The calls stand inside OnStart, which loading defines but does not run, so they give
	// warnings and not a load error.
	Content.Write("Scripts/Big.lua", "local M = {}\nlocal Path = '" + std::string(1'000'000, 'p') +
	                                     ".kmap'\nfunction M:OnStart()\n" + Calls + "local x = " + Chain +
	                                     "\nkorvo.quit()\nend\nreturn M\n");
	const FExportCheckResult Result = CheckGameForExport(ReadyInput(Content.Get()));
	const std::vector<std::string> Messages = MessagesOf(Result);
	// Three missing names, each once at its first line; the chain is one more; the long quoted
	// scene name is only a warning of the plan.
	EXPECT_EQ(Result.CountOf(EExportSeverity::Error), 0u) << ::testing::PrintToString(Messages);
	// Three names from the calls and one from the chain.
	EXPECT_EQ(std::count_if(Messages.begin(), Messages.end(),
	                        [](const std::string& Message)
	                        { return Message.find("is not part of") != std::string::npos; }),
	          4);
	EXPECT_NE(std::find(Messages.begin(), Messages.end(),
	                    "Warning Scripts: Scripts/Big.lua line 6: 'korvo.nope2' is not part of the engine's script "
	                    "functions, so it will fail when it runs."),
	          Messages.end());
}
