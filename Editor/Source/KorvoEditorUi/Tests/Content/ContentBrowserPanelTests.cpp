/*
 * Drives the content browser panel with simulated clicks, drags, keys and typed text, then
 * compares the result in several places: files in a temporary content folder, the panel's
 * selection and pending action, and the log lines. The fixture fills the folder and turns a tile's
 * index into a screen point, so a test names tiles by their place in the listing. Input takes
 * effect as frames run, which is why tests run frames between a step and its check. A file written
 * behind the panel's back needs the listing marked invalid, or a change of folder, before its tile
 * is clicked. Imports copy off the frame, so those tests wait for the job first.
 */
#include "KorvoEditorUi/Content/ContentBrowserPanel.h"

#include "Content/ContentBrowserDrawing.h"
#include "KorvoAssets/Uri.h"
#include "KorvoEditorUi/Content/ContentNames.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"
#include "Shell/TimedInput.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <GLFW/glfw3.h>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <optional>

namespace
{
using FList = std::vector<std::string>;
using EAction = FContentBrowserPanel::EAction;

// Content, Ui, Draw, Panel, Session and LogLines are inherited. The helpers here read ImGui's
// internal windows, so they give right points only after a frame has laid those windows out.
class ContentBrowserPanelDrawing : public ContentBrowserDrawing
{
protected:
	// The names fix the tile indices used by the tests: the folder comes first, then the files by
	// name, so Props is 0, Alpha.png 1, Oak.glb 2 and Pine.glb 3. A new name that sorts among them
	// shifts the later ones.
	void SetUp() override
	{
		std::filesystem::create_directories(Content.Get() / "Props");
		Content.Write("Alpha.png", "a");
		Content.Write("Oak.glb", "o");
		Content.Write("Pine.glb", "p");
		// Two frames: the window measures itself in the first and draws from the second.
		Ui.RunFrames(2, Draw);
	}

	// The centre of the tile at Index, from where the tile grid's child window starts.
	ImVec2 TileCentre(int Index) const
	{
		// ImGui names a child window after its parent, its own label and a hash, so the search
		// matches the middle of the name. If several match, the last one in the list is taken.
		ImGuiWindow* Tiles = nullptr;
		for (ImGuiWindow* Window : Ui.GetContext()->Windows)
		{
			if (std::string_view(Window->Name).find("/##tiles_") != std::string_view::npos)
			{
				Tiles = Window;
			}
		}
		EXPECT_NE(Tiles, nullptr);
		const ImGuiStyle& Style = ImGui::GetStyle();
		// This repeats the panel's own tile layout: a change to the tile height or spacing there
		// must be made here too, or clicks land on the wrong row.
		const float Height = ImGui::GetTextLineHeight() + FContentBrowserPanel::TileWidth + 10.0f;
		// N tiles need N widths but only N - 1 gaps, so one gap is added to the room before
		// dividing. With 450 px of room, tiles of 100 and gaps of 10, 460 / 110 gives 4 columns:
		// they take 430 px, and a fifth would need 540. The max keeps the divisor below from being
		// 0 in a very narrow panel.
		const int Columns = std::max(1, static_cast<int>((Tiles->ContentRegionRect.GetWidth() + Style.ItemSpacing.x) /
		                                                 (Style.ItemSpacing.x + FContentBrowserPanel::TileWidth)));
		// ImGui has already taken the scroll offset out of this position, so the result is a
		// screen point even in a scrolled grid.
		const ImVec2 Start = Tiles->DC.CursorStartPos;
		// The remainder picks the column and the quotient the row: with 4 columns, index 5 is
		// column 1 of row 1.
		return ImVec2(
		    Start.x + static_cast<float>(Index % Columns) * (FContentBrowserPanel::TileWidth + Style.ItemSpacing.x) +
		        48.0f,
		    Start.y + static_cast<float>(Index / Columns) * (Height + Style.ItemSpacing.y) + 48.0f);
	}

	// A point on the folder tree's root node ("Content").
	ImVec2 TreeRoot() const
	{
		for (ImGuiWindow* Window : Ui.GetContext()->Windows)
		{
			if (std::string_view(Window->Name).find("/##tree_") != std::string_view::npos)
			{
				// Half a frame height down from the start of the content falls inside the first
				// row, which is the root node.
				return ImVec2(Window->DC.CursorStartPos.x + 60.0f,
				              Window->DC.CursorStartPos.y + ImGui::GetFrameHeight() * 0.5f);
			}
		}
		// The function returns a value, so a fatal ASSERT cannot be used here; the failure is
		// recorded and the test goes on with a point at the origin.
		ADD_FAILURE() << "no folder tree";
		return ImVec2();
	}

	// Clicks the rename popup's button Label, found down the column Across pixels into the popup,
	// and lets the popup answer.
	void ClickRenamePopupButton(const char* Label, float Across)
	{
		// ImGui builds a window's id from "###" onwards, so the title before it can change with
		// the action while the popup keeps one identity.
		ImGuiWindow* Popup = Ui.FindWindow("Rename###ContentAction");
		// A fatal failure returns from this helper alone, not from the test, so callers wrap the
		// call in ASSERT_NO_FATAL_FAILURE.
		ASSERT_NE(Popup, nullptr);
		// The id is hashed from the label within the popup, so the label must match the button's
		// text exactly. The search then runs over the popup's full height.
		const std::optional<ImVec2> Point = FindItemPoint(Ui, Draw, Popup->GetID(Label), Popup->Pos.x + Across,
		                                                  Popup->Pos.y, Popup->Pos.y + Popup->Size.y);
		ASSERT_TRUE(Point.has_value()) << "no button " << Label << " in the popup";
		Ui.Click(*Point, Draw);
		Ui.RunFrames(2, Draw);
	}
};

TEST_F(ContentBrowserPanelDrawing, ListsTheFolderAndSelectsByTheClickRules)
{
	ASSERT_EQ(Panel.Entries.size(), 4u); // Props, Alpha.png, Oak.glb, Pine.glb
	Ui.Click(TileCentre(1), Draw);
	EXPECT_EQ(Panel.Selection.Paths, (FList{"Alpha.png"}));
	// The first flag is the modifier that adds to the selection, and also the one held for the A
	// and D shortcuts; the second extends a range. They stay down until set back, so each use is
	// followed by a reset.
	Ui.SetModifiers(true, false);
	Ui.Click(TileCentre(3), Draw);
	Ui.SetModifiers(false, false);
	EXPECT_EQ(Panel.Selection.Paths, (FList{"Alpha.png", "Pine.glb"}));
	Ui.SetModifiers(false, true);
	Ui.Click(TileCentre(0), Draw);
	Ui.SetModifiers(false, false);
	// Oak.glb was never clicked, so it shows where the range began: from Pine.glb at 3 to Props at
	// 0 covers it, while a range from Alpha.png at 1 would not. The clicked Props comes last in
	// the selection although it is listed first.
	EXPECT_EQ(Panel.Selection.Paths, (FList{"Alpha.png", "Oak.glb", "Pine.glb", "Props"}))
	    << "the range from the primary";
}

TEST_F(ContentBrowserPanelDrawing, DraggingATileOntoAFolderMovesIt)
{
	// Oak.glb is dragged onto the Props folder, and the selection is expected to follow the file
	// to its new path.
	Ui.Click(TileCentre(2), Draw);
	Ui.Drag(TileCentre(2), TileCentre(0), Draw, 6);
	Ui.RunFrames(2, Draw);
	EXPECT_TRUE(std::filesystem::exists(Content.Get() / "Props/Oak.glb"));
	EXPECT_EQ(Panel.Selection.Paths, (FList{"Props/Oak.glb"}));
	EXPECT_EQ(LogLines().back(), "Moved Content/Oak.glb to Content/Props/Oak.glb. Undo does not move it back; to "
	                             "reverse it, move Content/Props/Oak.glb into Content.");
}

TEST_F(ContentBrowserPanelDrawing, TheFolderTreeNavigatesAndTakesDrops)
{
	Content.Write("Props/Inner.png", "i");
	// Moving through the model instead of by clicks leaves the tree untouched until the drop. The
	// listing then holds Inner.png alone, at index 0.
	ASSERT_TRUE(Panel.ContentModel.Navigate("Props"));
	Ui.RunFrames(2, Draw);
	ASSERT_EQ(Panel.Entries.size(), 1u);
	// A drop on the root node moves the file up and out of Props, the opposite direction to a drop
	// on a folder tile.
	Ui.Drag(TileCentre(0), TreeRoot(), Draw, 6);
	Ui.RunFrames(2, Draw);
	EXPECT_TRUE(std::filesystem::exists(Content.Get() / "Inner.png"));
	EXPECT_EQ(LogLines().back(), "Moved Content/Props/Inner.png to Content/Inner.png. Undo does not move it back; to "
	                             "reverse it, move Content/Inner.png into Content/Props.");
	Ui.Click(TreeRoot(), Draw);
	EXPECT_EQ(Panel.ContentModel.GetCurrent(), "");
}

TEST_F(ContentBrowserPanelDrawing, RenamesThroughThePopup)
{
	Ui.Click(TileCentre(1), Draw);
	Ui.TapKey(GLFW_KEY_F2, Draw);
	EXPECT_EQ(Panel.Action, EAction::Rename);
	// The field is filled with the full name, extension included; only the part before the
	// extension is selected, so typing "Beta" gives "Beta.png".
	EXPECT_STREQ(Panel.ActionText, "Alpha.png");
	// These frames let the popup open and its field take the keyboard before the text is typed.
	Ui.RunFrames(2, Draw);
	Ui.TypeText("Beta", Draw);
	Ui.TapKey(GLFW_KEY_ENTER, Draw);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Panel.Action, EAction::None);
	EXPECT_TRUE(std::filesystem::exists(Content.Get() / "Beta.png"));
	EXPECT_EQ(Panel.Selection.Paths, (FList{"Beta.png"}));
}

// F2 and the new name at once, at a typist's pace, through the real input queue: the popup's
// field opens frames after the key, and the first letters come while it does.
TEST_F(ContentBrowserPanelDrawing, ANameTypedRightAfterF2AllGoesIn)
{
	struct FRow
	{
		// How long one simulated frame lasts, which decides how many key events fall into the same
		// frame.
		double FrameSeconds;
		std::string Old;
		std::string Stem;
		std::string New;
	};
	// At 0.5 s a frame, F2 and the first letter, 0.08 s apart, can reach the panel in one frame.
	// At 1/60 s nearly five frames lie between them, so the popup is partly open when the letter
	// comes. The two rows cover both ways of losing letters.
	const FRow Rows[] = {{0.5, "Alpha.png", "Beta", "Beta.png"}, {1.0 / 60.0, "Oak.glb", "Cedar", "Cedar.glb"}};
	for (const FRow& Row : Rows)
	{
		SCOPED_TRACE(Row.Old);
		// The tile is found by path, so the second row does not depend on where the first rename
		// put its file in the listing.
		const auto Tile = std::find_if(Panel.Entries.begin(), Panel.Entries.end(),
		                               [&](const FContentEntry& Entry) { return Entry.Path == Row.Old; });
		ASSERT_NE(Tile, Panel.Entries.end());
		FTimedInput Input(Ui, Row.FrameSeconds);
		Input.Click(TileCentre(static_cast<int>(Tile - Panel.Entries.begin())), Input.Now());
		Input.Tap(GLFW_KEY_F2, Input.Now() + 0.6);
		// The newline at the end acts as Enter and confirms the rename; no other step here closes
		// the popup. A letter lost at the start would leave a file such as "eta.png", which the
		// check on the new name catches.
		Input.Type(Row.Stem + "\n", Input.Now() + 0.68, 0.08);
		Input.RunUntilDone(Draw);
		EXPECT_EQ(Panel.Action, EAction::None) << Panel.ActionText << " " << Panel.ActionError;
		EXPECT_TRUE(std::filesystem::exists(Content.Get() / Row.New));
		EXPECT_FALSE(std::filesystem::exists(Content.Get() / Row.Old));
	}
}

TEST_F(ContentBrowserPanelDrawing, ARenameThatWouldBreakALinkAsksInThePopupFirst)
{
	// The link stores the bare text "Alpha.png" and finds its target by that name beside itself,
	// so renaming the file leaves the link pointing at nothing.
	std::filesystem::create_symlink("Alpha.png", Content.Get() / "Shortcut.png");
	// The link was made without the panel knowing, so the listing is marked stale. Shortcut.png
	// sorts last, and Alpha.png keeps index 1.
	Panel.bListValid = false;
	Ui.RunFrames(2, Draw);
	Ui.Click(TileCentre(1), Draw);
	Ui.TapKey(GLFW_KEY_F2, Draw);
	Ui.RunFrames(2, Draw);
	Ui.TypeText("Beta", Draw);
	Ui.TapKey(GLFW_KEY_ENTER, Draw);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Panel.Action, EAction::ConfirmRename) << "the popup stays for the question";
	EXPECT_EQ(Panel.LinksBroken, FList{"Shortcut.png"});
	// Until the question is answered the file keeps its old name.
	EXPECT_TRUE(std::filesystem::exists(Content.Get() / "Alpha.png"));
	ASSERT_NO_FATAL_FAILURE(ClickRenamePopupButton("Rename anyway", 40.0f));
	EXPECT_EQ(Panel.Action, EAction::None);
	EXPECT_TRUE(std::filesystem::exists(Content.Get() / "Beta.png"));
	// is_symlink looks at the link itself. exists would follow it to the missing Alpha.png and
	// report false even though the link is still there.
	EXPECT_TRUE(std::filesystem::is_symlink(Content.Get() / "Shortcut.png"));
}

// The rename field opens with the name selected without its extension, so typing a new name
// keeps what the file is; a name typed over the extension asks first in the same popup.
TEST_F(ContentBrowserPanelDrawing, TheRenameFieldSelectsTheNameWithoutItsExtension)
{
	Content.Write("BigChecker.kmat", "{}");
	// The level refers to the material by path, which lets the test see whether a rename rewrites
	// the reference.
	Content.Write("Levels/Main.kmap", R"({"Material": "BigChecker.kmat"})");
	Panel.bListValid = false;
	Ui.RunFrames(2, Draw); // Levels, Props, Alpha.png, BigChecker.kmat, Oak.glb, Pine.glb
	Ui.Click(TileCentre(3), Draw);
	ASSERT_EQ(Panel.Selection.Paths, (FList{"BigChecker.kmat"}));
	Ui.TapKey(GLFW_KEY_F2, Draw);
	Ui.RunFrames(2, Draw);
	// ImGui keeps one state for the text field being edited, so its id has to equal the active id
	// before the selection in it means anything.
	const ImGuiInputTextState& Field = Ui.GetContext()->InputTextState;
	ASSERT_EQ(Field.ID, Ui.GetContext()->ActiveId) << "the field has the keyboard";
	// The selection's two ends can be stored in either order, depending on which way it was made,
	// so the smaller and the larger are compared.
	EXPECT_EQ(std::min(Field.Stb.select_start, Field.Stb.select_end), 0);
	EXPECT_EQ(std::max(Field.Stb.select_start, Field.Stb.select_end), 10) << "'BigChecker' and not '.kmat'";
	Ui.TypeText("Checker4k", Draw);
	Ui.TapKey(GLFW_KEY_ENTER, Draw);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Panel.Action, EAction::None) << Panel.ActionError;
	EXPECT_TRUE(std::filesystem::exists(Content.Get() / "Checker4k.kmat"));
	// The rename also rewrote the path inside the level; without that the level would name a
	// material that no longer exists.
	EXPECT_EQ(FTempFolder::Read(Content.Get() / "Levels/Main.kmap"), R"({"Material": "Checker4k.kmat"})");

	// The whole name selected and typed over: the extension goes, so the popup asks.
	Ui.TapKey(GLFW_KEY_F2, Draw);
	Ui.RunFrames(2, Draw);
	Ui.SetModifiers(true, false);
	// With the modifier held, A selects the field's whole text, ".kmat" included, so what is typed
	// next replaces the extension as well.
	Ui.TapKey(GLFW_KEY_A, Draw);
	Ui.SetModifiers(false, false);
	Ui.TypeText("Checker4k", Draw);
	Ui.TapKey(GLFW_KEY_ENTER, Draw);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Panel.Action, EAction::ConfirmRename) << "the popup stays for the question";
	// The name under question is held here while the popup waits, and the disk is left alone.
	EXPECT_EQ(Panel.RenameTo, "Checker4k");
	EXPECT_TRUE(std::filesystem::exists(Content.Get() / "Checker4k.kmat")) << "nothing renamed before the answer";
	ASSERT_NO_FATAL_FAILURE(ClickRenamePopupButton("Cancel", 150.0f));
	EXPECT_EQ(Panel.Action, EAction::None);
	EXPECT_TRUE(std::filesystem::exists(Content.Get() / "Checker4k.kmat"));
	// After Cancel the level still names the file that exists, so the question came before
	// references were rewritten too.
	EXPECT_EQ(FTempFolder::Read(Content.Get() / "Levels/Main.kmap"), R"({"Material": "Checker4k.kmat"})");
}

TEST_F(ContentBrowserPanelDrawing, KeysChangeNoFileWhileTheGameRuns)
{
	Ui.Click(TileCentre(1), Draw);
	// The flag is set by hand without starting a game, which is enough for the panel to refuse. It
	// is put back before the checks.
	Session.bPlaying = true;
	// The log is emptied after the click, so the count below covers the three keys alone.
	Session.Log.Clear();
	Ui.TapKey(GLFW_KEY_DELETE, Draw);
	Ui.TapKey(GLFW_KEY_F2, Draw);
	Ui.SetModifiers(true, false);
	Ui.TapKey(GLFW_KEY_D, Draw);
	Ui.SetModifiers(false, false);
	Session.bPlaying = false;
	// Three copies of the line, one for each key: Delete, F2 and the duplicate shortcut on D.
	EXPECT_EQ(LogLines(), (FList(3, "Stop the game before changing files in Content.")));
	EXPECT_EQ(Panel.Action, EAction::None);
	EXPECT_TRUE(std::filesystem::exists(Content.Get() / "Alpha.png"));
	EXPECT_FALSE(std::filesystem::exists(Content.Get() / "Alpha Copy.png"));
}

TEST_F(ContentBrowserPanelDrawing, DeleteAsksFirstAndEnterDoesNotConfirm)
{
	Ui.Click(TileCentre(3), Draw);
	// Backspace asks for the delete just as the Delete key does.
	Ui.TapKey(GLFW_KEY_BACKSPACE, Draw);
	EXPECT_EQ(Panel.Action, EAction::Delete);
	Ui.RunFrames(2, Draw);
	// The Enter that confirms the other popups must not delete: the file stays and the question
	// stays open.
	Ui.TapKey(GLFW_KEY_ENTER, Draw);
	EXPECT_TRUE(std::filesystem::exists(Content.Get() / "Pine.glb"));
	EXPECT_EQ(Panel.Action, EAction::Delete);
}

TEST_F(ContentBrowserPanelDrawing, DoubleClicksOpenFoldersAndEditableFilesOnly)
{
	Content.Write("Wood.kmat", "{}");
	Panel.bListValid = false;
	Ui.RunFrames(2, Draw); // Props, Alpha.png, Oak.glb, Pine.glb, Wood.kmat
	// Two clicks in a row on one tile make the double click. Oak.glb has nothing to open, so the
	// current folder is unchanged.
	Ui.Click(TileCentre(2), Draw);
	Ui.Click(TileCentre(2), Draw);
	EXPECT_EQ(Panel.ContentModel.GetCurrent(), "");
	Ui.Click(TileCentre(4), Draw);
	Ui.Click(TileCentre(4), Draw);
	// The panel only records which material to open; the path waits here for whoever opens it.
	EXPECT_EQ(Panel.MaterialToOpen, "Wood.kmat");
	// The folder goes last: opening it replaces the listing, and the indices used above would then
	// point at other tiles.
	Ui.Click(TileCentre(0), Draw);
	Ui.Click(TileCentre(0), Draw);
	Ui.RunFrame(Draw);
	EXPECT_EQ(Panel.ContentModel.GetCurrent(), "Props");
}

TEST_F(ContentBrowserPanelDrawing, SelectAllTakesEveryListedItem)
{
	Ui.Click(TileCentre(1), Draw);
	Ui.SetModifiers(true, false);
	Ui.TapKey(GLFW_KEY_A, Draw);
	Ui.SetModifiers(false, false);
	// Select all keeps the listing's order, folders first, unlike the range selection, which put
	// the clicked item last.
	EXPECT_EQ(Panel.Selection.Paths, (FList{"Props", "Alpha.png", "Oak.glb", "Pine.glb"}));
}

TEST_F(ContentBrowserPanelDrawing, ImportsATypedPathFromTheHomeFolder)
{
	FTempFolder Home;
	Home.Write("x.png", "x");
	const char* OldHome = std::getenv("HOME");
	// The value is copied before setenv runs, since setenv may invalidate the pointer that getenv
	// returned.
	const std::string Saved = OldHome != nullptr ? OldHome : "";
	::setenv("HOME", Home.Get().c_str(), 1);
	Panel.BeginAction(EAction::Import, "");
	Ui.RunFrames(2, Draw);
	// The "~" has to be expanded from HOME while the temporary value is set, which is why HOME is
	// put back only after Enter has been handled.
	Ui.TypeText("~/x.png", Draw);
	Ui.TapKey(GLFW_KEY_ENTER, Draw);
	::setenv("HOME", Saved.c_str(), 1);
	// An action of None says the path was accepted and the popup closed; the copy itself may still
	// be running.
	EXPECT_EQ(Panel.Action, EAction::None) << Panel.ActionError;
	// The copy runs off the frame; the next frame after it ends reports it.
	Panel.ImportJob->Wait();
	Ui.RunFrames(1, Draw);
	EXPECT_EQ(FTempFolder::Read(Content.Get() / "x.png"), "x");
	EXPECT_EQ(LogLines().back(), "Imported 1 item into Content/");
}

TEST_F(ContentBrowserPanelDrawing, AFailedActionKeepsThePopupWithItsError)
{
	Panel.BeginAction(EAction::NewFolder, "");
	Ui.RunFrames(2, Draw);
	// The slash makes the name invalid. The popup stays open with the typed text, so the user can
	// correct it instead of starting over.
	Ui.TypeText("a/b", Draw);
	Ui.TapKey(GLFW_KEY_ENTER, Draw);
	EXPECT_EQ(Panel.Action, EAction::NewFolder);
	EXPECT_EQ(Panel.ActionError, "The name cannot have a '/': it separates the folders of a content path.");
	EXPECT_STREQ(Panel.ActionText, "a/b");
	Ui.TapKey(GLFW_KEY_ESCAPE, Draw);
}

// Model, material, texture and font paths are read as URIs: a name holding "%" would not load
// ("100%") or would load another file ("A%20B" from "A B"), and the engine refuses a path with a
// colon, a Windows sign or a control character. Whatever name the browser takes, through each
// way it makes one and inside every imported folder, is found again under that very name; the
// names it refuses are refused where they are typed, with the engine's reason.
TEST_F(ContentBrowserPanelDrawing, EveryNameTheBrowserTakesLoadsAsThatName)
{
	// Names with characters that a URI reader could change, such as "#", which begins a fragment,
	// or a space, along with bytes outside ASCII. These must come back unchanged.
	const FList Kept = {
	    "Caf\xC3\xA9.png", "\xE6\x97\xA5\xE6\x9C\xAC.png", "A#B.png", "x+y.png", "-dash.png", "sp ace.png",
	    "Bob's.png"};
	// The sources to import. Most of the refused folders break one rule each, and some hold a good
	// file beside the bad one, to show that the whole folder is refused and not just the one file.
	FTempFolder Outside;
	Outside.Write("Rock 50%.png", "r");
	Outside.Write("Pics/Rock 50%.png", "r");
	Outside.Write("Pics/Fine.png", "f");
	Outside.Write("Shelf/Fine.png", "f");
	// On a file system where the backslash is an ordinary character this is one file inside Shelf,
	// not a file in a folder named Wood.
	Outside.Write("Shelf/Wood\\Dark.png", "w");
	Outside.Write("Scripts/a:b.lua", "return {}");
	Outside.Write("Asks/What?.png", "w");
	Outside.Write("Angles/a<b>.png", "a");
	Outside.Write("ColonModel/Cr:ate.gltf", "{}");
	Outside.Write("Tabs/Fine.png", "f");
	// The bad name sits one folder deeper, so the check has to go down into subfolders.
	Outside.Write("Tabs/Sub/a\tb.png", "t");
	for (const std::string& Name : Kept)
	{
		Outside.Write("Kept/" + Name, "k");
	}
	const std::string Percent = ContentNamePercentError;
	const auto Windows = [](char Character)
	{
		return std::string("The name cannot have a '") + Character +
		       "': Windows refuses it in file names, so no content path may hold it and a file named so would never "
		       "load.";
	};
	const std::string Colon = "The name cannot have a ':': the engine reads it as a drive or as a scheme such as "
	                          "builtin:, so a file named so would never load.";
	// Builds the line for a folder refused for something in it: "Pics" and "Rock 50%.png" give
	// "'Pics' cannot be imported, for the name of 'Pics/Rock 50%.png' inside it: " and then the
	// reason.
	const auto Inside = [](const char* Folder, const char* Inner, const std::string& Why)
	{
		return "'" + std::string(Folder) + "' cannot be imported, for the name of '" + Folder + "/" + Inner +
		       "' inside it: " + Why;
	};
	struct FCase
	{
		EAction Action;
		std::string Typed; // the new name, or the source an import copies
		std::string Made;  // the content path the action would make
		std::string Why;   // the popup's error or the import's log line; empty when the name is taken
	};
	const std::string Source = Outside.Get().string() + "/";
	// The typed name and the made path differ where the action adds an extension: "Level 100%" as
	// a scene would become "Level 100%.kmap". A refused name must leave nothing at that path.
	const FCase Cases[] = {
	    {EAction::Rename, "My Box 100%", "My Box 100%", Percent},
	    {EAction::Rename, "A%20B", "A%20B", Percent},
	    {EAction::Rename, "Cr:ates", "Cr:ates", Colon},
	    {EAction::Rename, "My Box", "My Box", ""},
	    {EAction::NewFolder, "100%", "100%", Percent},
	    {EAction::NewFolder, "What?", "What?", Windows('?')},
	    {EAction::NewScene, "Level 100%", "Level 100%.kmap", Percent},
	    {EAction::NewMaterial, "Rock%20Dark", "Rock%20Dark.kmat", Percent},
	    {EAction::NewScript, "Half%", "Half%.lua", Percent},
	    {EAction::NewScript, "a<b>", "a<b>.lua", Windows('<')},
	    {EAction::NewUiScreen, "Menu 100%", "Menu 100%.kui", Percent},
	    {EAction::NewMaterial, "Rock Dark", "Rock Dark.kmat", ""},
	    {EAction::Import, "Rock 50%.png", "Rock 50%.png", "'Rock 50%.png' cannot be imported: " + Percent},
	    {EAction::Import, "Pics", "Pics", Inside("Pics", "Rock 50%.png", Percent)},
	    {EAction::Import, "Shelf", "Shelf",
	     Inside("Shelf", "Wood\\Dark.png",
	            "The name cannot have a '\\': it separates folders on Windows, so no content path may hold it.")},
	    {EAction::Import, "Scripts", "Scripts", Inside("Scripts", "a:b.lua", Colon)},
	    {EAction::Import, "Asks", "Asks", Inside("Asks", "What?.png", Windows('?'))},
	    {EAction::Import, "Angles", "Angles", Inside("Angles", "a<b>.png", Windows('<'))},
	    {EAction::Import, "ColonModel", "ColonModel", Inside("ColonModel", "Cr:ate.gltf", Colon)},
	    {EAction::Import, "Tabs", "Tabs",
	     Inside("Tabs", "Sub/a\tb.png",
	            "The name holds a control character (byte 1 is 0x09); a path cannot hold one, so a file named so "
	            "would never load.")},
	    {EAction::Import, "Kept", "Kept", ""},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Typed);
		// Emptied for each case, because the import check compares the whole log with a single
		// line.
		Session.Log.Lines.clear();
		// A rename starts from Props in each of its cases, so Props has to exist again after one
		// that succeeds.
		const std::string Before = Case.Action == EAction::Rename ? "Props" : "";
		Panel.BeginAction(Case.Action, Before);
		Ui.RunFrames(2, Draw);
		Ui.TypeText(Case.Action == EAction::Import ? Source + Case.Typed : Case.Typed, Draw);
		Ui.TapKey(GLFW_KEY_ENTER, Draw);
		if (Case.Action == EAction::Import)
		{
			// The copy runs on another thread. Waiting here lets the next frame pick up its
			// outcome, whether it succeeded or was refused.
			Panel.ImportJob->Wait();
		}
		Ui.RunFrames(2, Draw);
		const std::filesystem::path Made = Content.Get() / Case.Made;
		if (Case.Why.empty())
		{
			ASSERT_EQ(Panel.Action, EAction::None) << Panel.ActionError;
			// For Kept this list grows to eight paths, the folder and its seven files; for the
			// other accepted names it holds just the path made.
			FList Loadable = {Case.Made};
			for (const std::string& Name : Case.Typed == "Kept" ? Kept : FList{})
			{
				Loadable.push_back(Case.Made + "/" + Name);
			}
			for (const std::string& Path : Loadable)
			{
				// The name is read here the way asset paths are, with percent escapes decoded. The
				// comparison below with the plainly joined path fails if even one character was
				// read as something else.
				const TResult<std::filesystem::path> Loaded = ResolveRelativeUri(Content.Get(), Path);
				ASSERT_TRUE(Loaded) << Loaded.Error;
				EXPECT_EQ(Loaded.Value, Content.Get() / Path) << "the name loads as itself";
				EXPECT_TRUE(std::filesystem::exists(Loaded.Value)) << Path;
			}
			if (Case.Action == EAction::Rename)
			{
				// Puts the folder back under its old name, since later cases check that Props is
				// still there.
				ASSERT_TRUE(Panel.RunRename(Case.Made, "Props"));
			}
			continue;
		}
		EXPECT_FALSE(std::filesystem::exists(Made)) << "nothing is made under a name the engine would not load";
		if (Case.Action == EAction::Import)
		{
			// The import's popup does not hold the reason; it arrives as the one line in the log.
			EXPECT_EQ(LogLines(), FList{Case.Why});
			continue;
		}
		EXPECT_EQ(Panel.ActionError, Case.Why);
		EXPECT_TRUE(std::filesystem::is_directory(Content.Get() / "Props")) << "the rename changed nothing";
		// A refused name leaves its popup open, so it is closed before the next case begins its
		// own action.
		Ui.TapKey(GLFW_KEY_ESCAPE, Draw);
		Ui.RunFrames(2, Draw);
	}
}

// The game loads scripts only from Content/Scripts. New Script in another folder says so in its
// popup while the name is typed and offers that folder; a script made where it stands is named
// in the Log, and Play names the rule for it; the one made through the offer runs.
TEST_F(ContentBrowserPanelDrawing, NewScriptOutsideTheScriptsFolderSaysSoAndOffersIt)
{
	// The Script component type must be registered before an entity can be made with it.
	RegisterScriptComponents(Session.TypeRegistry);
	Session.SetContentDirectory(Content.Get());
	Session.SetScriptsDirectory(Content.Get() / "Scripts");
	std::filesystem::create_directories(Content.Get() / "Art");
	ASSERT_TRUE(Panel.ContentModel.Navigate("Art"));
	const TResult<FEntity> Wanderer = Session.CreateWithComponents("Wanderer", {"Transform", "Script"});
	ASSERT_TRUE(Wanderer);
	// The field holds the script's name without folder or extension. No such script exists yet;
	// the name is looked up once the game plays.
	ASSERT_TRUE(Session.SetField(Wanderer.Value, "Script", "Script", std::string("Wander"), false));
	// Plays one step and returns what was logged. StartPlay is expected to succeed even with the
	// script missing: the failure shows up as a line in the log.
	const auto Play = [this]
	{
		const FLogCapture Quiet;
		Session.Log.Lines.clear();
		EXPECT_TRUE(Session.StartPlay());
		Session.Step(1.0 / 60.0);
		EXPECT_TRUE(Session.StopPlay());
		return LogLines();
	};
	// Types the name but does not press Enter, so the caller can look at the popup while nothing
	// has been made yet.
	const auto TypeNewScript = [this]
	{
		Panel.BeginAction(EAction::NewScript, "");
		Ui.RunFrames(2, Draw);
		Ui.TypeText("Wander", Draw);
		Ui.RunFrames(2, Draw);
		ImGuiWindow* Popup = Ui.FindWindow("New Script###ContentAction");
		EXPECT_NE(Popup, nullptr);
		return Popup;
	};

	ImGuiWindow* Popup = TypeNewScript();
	ASSERT_NE(Popup, nullptr);
	// The hint is only drawn, not kept in a field of the panel, so it is read back from the
	// window's draw list.
	const auto Lines = ReadDrawnLines(*Popup->DrawList);
	EXPECT_NE(FindDrawnLine(Lines, "The game loads scripts only from Content/Scripts,"), nullptr)
	    << "said at once, before anything is made";
	Ui.TapKey(GLFW_KEY_ENTER, Draw);
	ASSERT_EQ(Panel.Action, EAction::None) << Panel.ActionError;
	ASSERT_TRUE(std::filesystem::exists(Content.Get() / "Art/Wander.lua")) << "made where the user asked";
	EXPECT_EQ(LogLines(), (FList{"Made Content/Art/Wander.lua",
	                             "The game loads scripts only from Content/Scripts, so Content/Art/Wander.lua never "
	                             "runs: make it in, or move it into, Content/Scripts."}));
	// The second line is a warning and not an error: the file was made as asked, and only its
	// place is wrong.
	EXPECT_EQ(Session.Log.Lines.back().Level, EEditorLogLevel::Warning);
	const FList Failed = Play();
	EXPECT_NE(std::find(Failed.begin(), Failed.end(),
	                    "Script of Wanderer stopped: Unknown script 'Wander': scripts load only from Content/Scripts, "
	                    "which holds no Wander.lua"),
	          Failed.end())
	    << "Play names the rule";

	FTempFolder Outside;
	Outside.Write("Walk.lua", "return {}");
	Session.Log.Lines.clear();
	Panel.BeginAction(EAction::Import, "");
	Ui.RunFrames(2, Draw);
	Ui.TypeText((Outside.Get() / "Walk.lua").string(), Draw);
	Ui.TapKey(GLFW_KEY_ENTER, Draw);
	Panel.ImportJob->Wait();
	Ui.RunFrames(2, Draw);
	// The warning comes before the line that reports the import, the reverse of New Script, where
	// the line about the made file is first.
	EXPECT_EQ(LogLines(), (FList{"The game loads scripts only from Content/Scripts, so Content/Art/Walk.lua never "
	                             "runs: make it in, or move it into, Content/Scripts.",
	                             "Imported 1 item into Content/Art"}))
	    << "an imported script says it too";

	// The browser is still in Art, which already holds a Wander.lua. The same name works because
	// the offer makes the script in Scripts instead.
	Popup = TypeNewScript();
	ASSERT_NE(Popup, nullptr);
	// The column searched lies 60 px in from the popup's right edge; only the height of the button
	// is looked for.
	const std::optional<ImVec2> Offer =
	    FindItemPoint(Ui, Draw, Popup->GetID("Create in Scripts"), Popup->Pos.x + Popup->Size.x - 60.0f, Popup->Pos.y,
	                  Popup->Pos.y + Popup->Size.y);
	ASSERT_TRUE(Offer.has_value()) << "the popup offers the Scripts folder";
	Ui.Click(*Offer, Draw);
	Ui.RunFrames(2, Draw);
	ASSERT_EQ(Panel.Action, EAction::None) << Panel.ActionError;
	EXPECT_TRUE(std::filesystem::is_regular_file(Content.Get() / "Scripts/Wander.lua"));
	EXPECT_EQ(Panel.ContentModel.GetCurrent(), "Scripts") << "the browser shows where the script went";
	EXPECT_EQ(Panel.ScriptToOpen, "Scripts/Wander.lua");
	// The entity was not touched since the first run. Its field still says "Wander", which now
	// matches Scripts/Wander.lua, so no line may report a stopped script.
	for (const std::string& Line : Play())
	{
		EXPECT_EQ(Line.find("stopped"), std::string::npos) << Line;
	}
}

TEST_F(ContentBrowserPanelDrawing, TheFolderAnImportCopiesIntoCannotBeRenamedFromItsMenu)
{
	FTempFolder Outside;
	const std::filesystem::path Source = Outside.Write("New.png", "new");
	// Holds the copy at its start for as long as the test needs the import to be running. If an
	// ASSERT leaves the test early, destroying the unset promise also ends the wait, so the worker
	// is not stuck.
	std::promise<void> Release;
	// The lambda below captures the future by value, which needs one that can be copied; a plain
	// std::future can only be moved.
	std::shared_future<void> Released = Release.get_future().share();
	// The job is replaced before the import starts. After the wait it calls the real import
	// function, so the copy still happens.
	Panel.ImportJob = std::make_unique<FContentImportJob>(
	    [Released](const std::filesystem::path& Root, std::string_view Target,
	               const std::vector<std::filesystem::path>& Sources, FImportProgress* Progress)
	    {
		    Released.wait();
		    return ImportContentFiles(Root, Target, Sources, Progress);
	    });
	// The import goes into the current folder, so the test enters Props to start it and then
	// leaves again, to have the Props tile in view.
	ASSERT_TRUE(Panel.ContentModel.Navigate("Props"));
	ASSERT_TRUE(Panel.RunImport({Source}));
	ASSERT_TRUE(Panel.ContentModel.Navigate(""));
	Ui.RunFrames(2, Draw);
	Ui.Click(TileCentre(0), Draw, 1); // the menu of the folder Props
	Ui.RunFrames(2, Draw);
	const ImGuiWindow* Menu = nullptr;
	for (ImGuiWindow* Window : Ui.GetContext()->Windows)
	{
		// Closed windows stay in ImGui's list, so the popup also has to be active in this frame.
		if (Window->Active && (Window->Flags & ImGuiWindowFlags_Popup) != 0)
		{
			Menu = Window;
		}
	}
	ASSERT_NE(Menu, nullptr);
	// Down the menu until an item explains itself: Rename, the first one the import holds.
	std::optional<ImVec2> Rename;
	// Steps of 3 px are small enough not to jump over an item. Each step needs a frame, because
	// hovering is worked out while drawing.
	for (float Y = Menu->Pos.y; Y < Menu->Pos.y + Menu->Size.y && !Rename; Y += 3.0f)
	{
		Ui.MoveMouse(ImVec2(Menu->Pos.x + 20.0f, Y));
		Ui.RunFrame(Draw);
		if (IsTooltipShown())
		{
			Rename = ImVec2(Menu->Pos.x + 20.0f, Y);
		}
	}
	ASSERT_TRUE(Rename.has_value()) << "a held item says why";
	Session.Log.Clear();
	// A disabled item does not react and the menu stays open, so the same point can be clicked
	// again after the import.
	Ui.Click(*Rename, Draw);
	EXPECT_EQ(Panel.Action, EAction::None);
	EXPECT_EQ(LogLines(), FList{}) << "the item is disabled, not refused after a click";

	// The release has to come first: until the promise is set the copy cannot go on, and there is
	// no result for FinishImport to take in.
	Release.set_value();
	Panel.FinishImport(true);
	Ui.RunFrames(2, Draw);
	Ui.Click(*Rename, Draw);
	EXPECT_EQ(Panel.Action, EAction::Rename) << "the same item, free once the import is done";
	EXPECT_EQ(Panel.ActionPath, "Props");
}

TEST_F(ContentBrowserPanelDrawing, DrawsOnlyTheTilesInView)
{
	// The vertex count for the four starting tiles and the panel around them serves as the measure
	// for the large folder.
	const int Few = FImguiFixture::CountVertices(Ui.RunFrames(2, Draw));
	for (int Index = 0; Index < 3000; ++Index)
	{
		Content.Write("Many/f" + std::to_string(Index) + ".png", "");
	}
	ASSERT_TRUE(Panel.ContentModel.Navigate("Many"));
	const int Many = FImguiFixture::CountVertices(Ui.RunFrames(3, Draw));
	EXPECT_EQ(Panel.Entries.size(), 3000u);
	// 3000 entries are 750 times the starting four. Twenty times the vertices leaves room for a
	// window full of tiles but is far from one set for each file.
	EXPECT_LT(Many, Few * 20) << "a folder of 3000 files draws about one screen of tiles";
}
} // namespace

TEST_F(ContentBrowserPanelDrawing, InAShortPanelARowOfTilesWithTheirNamesFitsAndTheCountShows)
{
	// At 120 the tiles get the 50 px that a 1280x720 main window's layout leaves them.
	for (const float Height : {150.0f, 120.0f, 105.0f})
	{
		SCOPED_TRACE(Height);
		// Replaces the usual draw function. ImGui applies these calls to the next window that
		// begins, so they are repeated each frame right before the panel draws.
		const auto Short = [this, Height]
		{
			ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
			ImGui::SetNextWindowSize(ImVec2(1000.0f, Height));
			Panel.Draw(Session);
		};
		Ui.RunFrames(3, Short);
		ImGuiWindow* Tiles = nullptr;
		for (ImGuiWindow* Window : Ui.GetContext()->Windows)
		{
			// The frames at the previous height may have left an inactive window of the same kind
			// in the list, so only an active one counts.
			if (Window->Active && std::string_view(Window->Name).find("/##tiles_") != std::string_view::npos)
			{
				Tiles = Window;
			}
		}
		ASSERT_NE(Tiles, nullptr);
		// CursorMaxPos is the lowest point the contents reached. If it is not below the inner
		// rectangle, nothing is cut off and no scrolling is needed.
		EXPECT_LE(Tiles->DC.CursorMaxPos.y, Tiles->InnerRect.Max.y) << "the names under the pictures are in view";
		const ImGuiWindow* Browser = Ui.FindWindow("Content Browser");
		ASSERT_NE(Browser, nullptr);
		EXPECT_LE(Browser->DC.CursorMaxPos.y, Browser->InnerRect.Max.y) << "the item count under the tiles shows";
	}
}
