/*
 * Drives the editor window with one material, Brick, and checks that the Material Editor follows
 * moves and deletes, saves with the other editors and keeps unsaved edits. Tests put requests into
 * the content browser's MaterialToOpen and PathChanges, and the window takes them while it draws,
 * so frames have to run between a request and its checks. The last test has no renderer and
 * therefore no Material Editor, yet both requests must still be consumed.
 */
#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "MainWindow/EditorUiFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
using FList = std::vector<std::string>;

// Level and text must both match exactly, so a right message logged at the wrong level counts as
// absent.
bool LogHas(const FEditorSession& Session, EEditorLogLevel Level, const std::string& Text)
{
	for (const FEditorLogLine& Line : Session.Log.Lines)
	{
		if (Line.Level == Level && Line.Text == Text)
		{
			return true;
		}
	}
	return false;
}

// A project with one material and the editor window over a software GPU's model renderer.
class EditorUiMaterial : public EditorUiFixture
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(OpenDemoProject());
		std::filesystem::create_directories(Content / "Materials");
		FMaterialAsset Brick;
		Brick.BaseColor = glm::vec3(0.6f, 0.6f, 0.6f);
		ASSERT_TRUE(SaveMaterialAssetFile(Content / "Materials/Brick.kmat", Brick).bOk);
		ASSERT_NO_FATAL_FAILURE(OpenWindowOnGpu());
		// A skip raised inside OpenWindowOnGpu returns only from that helper, so SetUp has to
		// leave by itself before it uses the window.
		if (IsSkipped())
		{
			return;
		}
		ASSERT_NE(Window->MaterialEditor, nullptr);
		Ui.RunFrames(2, Draw);
	}

	// The browser asks for Brick and the window hands it over; then one change is made.
	void OpenAndChangeBrick()
	{
		Window->ContentBrowser.MaterialToOpen = "Materials/Brick.kmat";
		Ui.RunFrames(2, Draw);
		ASSERT_TRUE(Window->MaterialEditor->bOpen);
		// Edit takes a whole asset, so the change starts from a copy of the edited one: red goes
		// from 0.6 to 0.1 while green and blue stay 0.6.
		FMaterialAsset Asset = Window->MaterialEditor->EditedAsset;
		Asset.BaseColor.r = 0.1f;
		Window->MaterialEditor->Edit(Asset);
	}
};
} // namespace

TEST_F(EditorUiMaterial, TheBrowsersMaterialOpensAndFollowsMovesAndDeletes)
{
	Window->ContentBrowser.MaterialToOpen = "Materials/Brick.kmat";
	Ui.RunFrames(2, Draw);
	EXPECT_TRUE(Window->ContentBrowser.MaterialToOpen.empty()) << "the request is taken";
	ASSERT_TRUE(Window->MaterialEditor->bOpen);
	EXPECT_EQ(Window->MaterialEditor->MaterialPath, "Materials/Brick.kmat");
	EXPECT_NE(Ui.FindWindow("Material Editor"), nullptr);

	// A moved folder carries the open material with it.
	std::filesystem::rename(Content / "Materials", Content / "Walls");
	// An entry is an old path and a new one. The folder pair Materials, Walls has to turn
	// Materials/Brick.kmat into Walls/Brick.kmat, though the entry does not name the file.
	Window->ContentBrowser.PathChanges.push_back({"Materials", "Walls"});
	Ui.RunFrames(1, Draw);
	EXPECT_TRUE(Window->ContentBrowser.PathChanges.empty()) << "the queue is taken every frame";
	EXPECT_EQ(Window->MaterialEditor->MaterialPath, "Walls/Brick.kmat");

	// A deleted file with unsaved edits keeps them; without edits the editor closes.
	FMaterialAsset Asset = Window->MaterialEditor->EditedAsset;
	Asset.Metallic = 1.0f;
	Window->MaterialEditor->Edit(Asset);
	// An empty new path reports a deletion. The file itself is still on disk here, so the queue
	// entry alone carries the news.
	Window->ContentBrowser.PathChanges.push_back({"Walls/Brick.kmat", ""});
	Ui.RunFrames(1, Draw);
	EXPECT_TRUE(Window->MaterialEditor->bOpen);
	EXPECT_TRUE(Window->HasUnsavedWork());
	Window->MaterialEditor->Discard();
	EXPECT_FALSE(Window->HasUnsavedWork());
}

// Deleting other files in the content browser, beside the material or named like it, leaves
// the open material as it is, with or without unsaved edits.
TEST_F(EditorUiMaterial, DeletingOtherFilesLeavesTheOpenMaterialAlone)
{
	for (const bool bEdited : {false, true})
	{
		SCOPED_TRACE(bEdited ? "with unsaved edits" : "saved");
		// Brick.kmat.txt begins with the open material's whole name, so matching by bare prefix
		// would wrongly take its deletion for Brick's. The files are written anew in both passes
		// because the first pass deletes them.
		for (const char* Other : {"Materials/Stone.kmat", "Materials/Brick.kmat.txt", "Notes.txt"})
		{
			std::ofstream(Content / Other) << "another file";
		}
		Window->ContentBrowser.MaterialToOpen = "Materials/Brick.kmat";
		Ui.RunFrames(2, Draw);
		ASSERT_TRUE(Window->MaterialEditor->bOpen);
		if (bEdited)
		{
			OpenAndChangeBrick();
		}
		Session.Log.Lines.clear();
		for (const char* Other : {"Materials/Stone.kmat", "Materials/Brick.kmat.txt", "Notes.txt"})
		{
			const FStatus Deleted = Window->ContentBrowser.RunDelete(Other);
			ASSERT_TRUE(Deleted) << Deleted.Error;
			Ui.RunFrames(2, Draw);
			EXPECT_TRUE(Window->MaterialEditor->bOpen) << "deleting " << Other << " keeps the material open";
			EXPECT_FALSE(Window->MaterialEditor->bFileMissing) << Other;
			EXPECT_EQ(Window->MaterialEditor->HasUnsavedEdits(), bEdited) << Other;
		}
		for (const FEditorLogLine& Line : Session.Log.Lines)
		{
			// The space after the name matters: a line about Brick.kmat.txt has a dot there and is
			// allowed, while a line saying that Brick.kmat is gone would be caught.
			EXPECT_EQ(Line.Text.find("Content/Materials/Brick.kmat "), std::string::npos)
			    << "no word of the material going: " << Line.Text;
		}
		Window->MaterialEditor->Discard();
	}
}

TEST_F(EditorUiMaterial, AnUnsavedMaterialAsksBeforeLeavingAndIsSavedWithEverything)
{
	OpenAndChangeBrick();
	ASSERT_NO_FATAL_FAILURE(ExpectQuitToAskFirst({"Materials/Brick.kmat"}));
	EXPECT_EQ(Window->SaveEverything(), true);
	EXPECT_FALSE(Window->HasUnsavedWork());
	EXPECT_TRUE(Window->GetUnsavedDocuments().empty());
	EXPECT_TRUE(LogHas(Session, EEditorLogLevel::Info, "Saved Content/Materials/Brick.kmat"));
	const TResult<FMaterialAsset> Read = LoadMaterialAsset("Materials/Brick.kmat", Content);
	ASSERT_TRUE(Read.bOk) << Read.Error;
	EXPECT_FLOAT_EQ(Read.Value.BaseColor.r, 0.1f);
}

TEST_F(EditorUiMaterial, AFailedMaterialSaveDoesNotStopTheOtherEditorsSaving)
{
	OpenAndChangeBrick();
	Temp.Write("Demo/Content/Scripts/Game.lua", "-- the game\n");
	Window->ScriptEditor.Open("Scripts/Game.lua", Session);
	ASSERT_FALSE(Window->ScriptEditor.OpenScripts.empty());
	Window->ScriptEditor.OpenScripts.back().Text += "-- changed\n";
	EXPECT_EQ(Window->GetUnsavedDocuments(), (FList{"Scripts/Game.lua", "Materials/Brick.kmat"}));

	// The material's folder becomes a file, so its save cannot succeed.
	std::filesystem::remove_all(Content / "Materials");
	// The folder has to be removed first, since a plain file cannot take the name of an existing
	// directory.
	Temp.Write("Demo/Content/Materials", "not a folder");
	EXPECT_FALSE(Window->SaveDocuments());
	EXPECT_EQ(Window->GetUnsavedDocuments(), (FList{"Materials/Brick.kmat"})) << "the script was saved all the same";
}

TEST(EditorUiWithoutRenderer, AMaterialRequestIsReportedNotLost)
{
	FTempFolder Content;
	FEditorSession Session;
	FEditorCamera Camera;
	FRenderSettings Settings;
	FImguiFixture Ui;
	FEditorUi Window(Session, Camera, nullptr, Settings, Content.Get());
	EXPECT_EQ(Window.MaterialEditor, nullptr);
	Window.ContentBrowser.MaterialToOpen = "Materials/Brick.kmat";
	// The queued move reaches a window whose MaterialEditor is null, so taking the queue must not
	// depend on that editor.
	Window.ContentBrowser.PathChanges.push_back({"Materials", "Walls"});
	Ui.RunFrames(2, [&] { Window.Draw(nullptr, false, nullptr, false, nullptr, false); });
	EXPECT_TRUE(Window.ContentBrowser.MaterialToOpen.empty());
	EXPECT_TRUE(Window.ContentBrowser.PathChanges.empty());
	EXPECT_TRUE(LogHas(Session, EEditorLogLevel::Warning,
	                   "Cannot open Content/Materials/Brick.kmat: the material editor needs the renderer."));
}
