#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Shell/HeldFile.h"
#include "KorvoEditorUi/Shell/HeldFileQuestion.h"
#include "KorvoUI/UiFile.h"
#include "MainWindow/EditorUiFixture.h"
#include "Support/ImguiQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
bool LogHas(const FEditorSession& Session, const std::string& Text)
{
	return std::any_of(Session.Log.Lines.begin(), Session.Log.Lines.end(),
	                   [&](const FEditorLogLine& Line) { return Line.Text == Text; });
}

std::size_t CountLogStarting(const FEditorSession& Session, const std::string& Start)
{
	return static_cast<std::size_t>(std::count_if(Session.Log.Lines.begin(), Session.Log.Lines.end(),
	                                              [&](const FEditorLogLine& Line)
	                                              { return Line.Text.starts_with(Start); }));
}

// The editor window over a software GPU's renderer, with a material, a screen and a script in
// the folder Props, each open in its editor.
class EditorUiHeldFiles : public EditorUiFixture
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(OpenDemoProject());
		ASSERT_NO_FATAL_FAILURE(OpenWindowOnGpu());
		if (IsSkipped())
		{
			return;
		}
		ASSERT_NE(Window->MaterialEditor, nullptr);
		Ui.RunFrames(2, Draw);
	}

	void OpenPropsFiles(bool bEdit)
	{
		Temp.Write("Demo/Content/Props/M1.kmat", SerializeMaterialAsset(FMaterialAsset()));
		Temp.Write("Demo/Content/Props/Hud.kui", SerializeUiDocument(MakeUiDocument("HUD")));
		Temp.Write("Demo/Content/Props/Spawn2.lua", "-- spawns\n");
		Window->ContentBrowser.MaterialToOpen = "Props/M1.kmat";
		Window->UiEditor.Open("Props/Hud.kui", Session);
		Window->ScriptEditor.Open("Props/Spawn2.lua", Session);
		Ui.RunFrames(2, Draw);
		ASSERT_TRUE(Window->MaterialEditor->bOpen);
		ASSERT_TRUE(Window->UiEditor.Model.bOpen);
		ASSERT_EQ(Window->ScriptEditor.OpenScripts.size(), 1u);
		if (!bEdit)
		{
			return;
		}
		FMaterialAsset Asset = Window->MaterialEditor->EditedAsset;
		Asset.Roughness = 0.25f;
		Window->MaterialEditor->Edit(Asset);
		ASSERT_TRUE(Window->UiEditor.Model.AddWidget(EUiWidgetType::Button, "Root", -1, nullptr, {}));
		Window->ScriptEditor.OpenScripts[0].Text += "-- edited\n";
	}

	bool RunUntil(const std::function<bool()>& Done) { return RunFramesUntil(Ui, Draw, Done); }
};
} // namespace

// The content browser deletes the folder of open files. Clean editors close, each saying why in
// the Log; edited ones say that Save writes the file and its folder again, and Save does so and
// says so, in every editor alike.
TEST_F(EditorUiHeldFiles, ADeletedFolderTellsTheSameStoryInEveryEditorAndSaveDoesIt)
{
	ASSERT_NO_FATAL_FAILURE(OpenPropsFiles(false));
	ASSERT_TRUE(Window->ContentBrowser.RunDelete("Props"));
	ASSERT_TRUE(RunUntil(
	    [&]
	    {
		    return !Window->MaterialEditor->bOpen && !Window->UiEditor.Model.bOpen &&
		           Window->ScriptEditor.OpenScripts.empty();
	    }));
	for (const char* Line :
	     {"Closed the Material Editor: Content/Props/M1.kmat is gone: its folder Content/Props was deleted.",
	      "Closed the UI Editor: Content/Props/Hud.kui is gone: its folder Content/Props was deleted.",
	      "Closed a Script Editor tab: Content/Props/Spawn2.lua is gone: its folder Content/Props was deleted."})
	{
		EXPECT_TRUE(LogHas(Session, Line)) << Line;
	}

	ASSERT_NO_FATAL_FAILURE(OpenPropsFiles(true));
	ASSERT_TRUE(Window->ContentBrowser.RunDelete("Props"));
	ASSERT_TRUE(RunUntil(
	    [&]
	    {
		    return Window->MaterialEditor->bFileMissing && Window->UiEditor.bFileMissing &&
		           !Window->ScriptEditor.OpenScripts.empty() && Window->ScriptEditor.OpenScripts[0].bMissingOnDisk;
	    }));
	EXPECT_EQ(DescribeMissingFileSave(Content / "Props/M1.kmat"),
	          "The file was deleted with its folder. Save writes both again.")
	    << "what each editor's banner says";
	Session.Log.Lines.clear();
	ASSERT_TRUE(Window->SaveDocuments());
	for (const char* File : {"Props/M1.kmat", "Props/Hud.kui", "Props/Spawn2.lua"})
	{
		EXPECT_EQ(
		    CountLogStarting(Session, std::string("Saved Content/") + File + " again, after it was deleted while open"),
		    1u)
		    << File;
		EXPECT_TRUE(std::filesystem::is_regular_file(Content / File)) << File;
	}
	EXPECT_EQ(CountLogStarting(Session, "Saved Content/Props/"), 3u);
	EXPECT_EQ(std::count_if(Session.Log.Lines.begin(), Session.Log.Lines.end(),
	                        [](const FEditorLogLine& Line)
	                        { return Line.Text.ends_with(", and made its folder Content/Props again."); }),
	          1)
	    << "the save that made the folder says so";
	EXPECT_EQ(FTempFolder::Read(Content / "Props/Spawn2.lua"), "-- spawns\n-- edited\n");
	EXPECT_FALSE(Window->HasUnsavedWork());
}

// Another program changes each open file under edits, then the folder is renamed in a shell.
// Every editor then tells one story, that Save writes the file and its folder again, with no
// question about the earlier change left standing; Save does so and leaves the renamed folder
// as the other program left it.
TEST_F(EditorUiHeldFiles, AFolderRenamedInAShellAfterAChangeTellsOnlyThatSaveWritesItAgain)
{
	ASSERT_NO_FATAL_FAILURE(OpenPropsFiles(true));
	for (const char* File : {"Props/M1.kmat", "Props/Hud.kui", "Props/Spawn2.lua"})
	{
		const std::string Theirs = FTempFolder::Read(Content / File);
		Temp.Write(std::string("Demo/Content/") + File,
		           std::string(File).ends_with(".lua") ? Theirs + "-- theirs\n" : Theirs + "\n");
	}
	ASSERT_TRUE(RunUntil(
	    [&]
	    {
		    return Window->MaterialEditor->bChangedOnDisk && Window->UiEditor.bChangedOnDisk &&
		           Window->ScriptEditor.OpenScripts[0].bChangedOnDisk;
	    }));
	std::filesystem::rename(Content / "Props", Content / "Props2");
	ASSERT_TRUE(RunUntil(
	    [&]
	    {
		    return Window->MaterialEditor->bFileMissing && Window->UiEditor.bFileMissing &&
		           Window->ScriptEditor.OpenScripts[0].bMissingOnDisk;
	    }));
	EXPECT_FALSE(Window->MaterialEditor->bChangedOnDisk);
	EXPECT_FALSE(Window->UiEditor.bChangedOnDisk);
	EXPECT_FALSE(Window->ScriptEditor.OpenScripts[0].bChangedOnDisk);
	ASSERT_TRUE(Window->SaveDocuments());
	EXPECT_EQ(FTempFolder::Read(Content / "Props2/Spawn2.lua"), "-- spawns\n-- theirs\n");
	EXPECT_EQ(FTempFolder::Read(Content / "Props/Spawn2.lua"), "-- spawns\n-- edited\n");
}

// The floor: the Material Editor is open on FloorMat.kmat; another program adds a base
// colour texture and sets the tiling; the user nudges Roughness and saves everything. Nothing is
// written over the other program's change until the user answers the question with Replace.
TEST_F(EditorUiHeldFiles, AnotherProgramsMaterialChangeIsNeverSavedOverUnasked)
{
	FMaterialAsset Theirs;
	Theirs.TexturePaths[0] = "Textures/Floor.png";
	Theirs.Tiling = glm::vec2(30.0f, 30.0f);
	Temp.Write("Demo/Content/Materials/FloorMat.kmat", SerializeMaterialAsset(FMaterialAsset()));
	const std::filesystem::path Written = Temp.Write("Theirs.kmat", SerializeMaterialAsset(Theirs));
	Window->ContentBrowser.MaterialToOpen = "Materials/FloorMat.kmat";
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(Window->MaterialEditor->bOpen);

	// Another program, which writes the file in place.
	const std::filesystem::path File = Content / "Materials/FloorMat.kmat";
	const std::string Copy = "cp '" + Written.string() + "' '" + File.string() + "'";
	ASSERT_EQ(std::system(Copy.c_str()), 0);
	FMaterialAsset Mine = Window->MaterialEditor->EditedAsset;
	Mine.Roughness = 0.7f;
	Window->MaterialEditor->Edit(Mine);
	EXPECT_FALSE(Window->SaveDocuments());
	EXPECT_EQ(FTempFolder::Read(File), SerializeMaterialAsset(Theirs)) << "the texture and the tiling stand";
	EXPECT_TRUE(Window->HasUnsavedWork());

	Ui.RunFrames(3, Draw);
	ASSERT_TRUE(IsPopupOpen(ChangedFilePopup)) << "Save asks";
	Ui.Click(LastRowButton(ChangedFilePopup, {"Replace it", "Load the disk version", "Cancel"}, 0), Draw);
	ASSERT_TRUE(RunUntil([&] { return !Window->HasUnsavedWork(); }));
	EXPECT_EQ(FTempFolder::Read(File), SerializeMaterialAsset(Window->MaterialEditor->EditedAsset));
	EXPECT_EQ(Window->MaterialEditor->EditedAsset.Roughness, 0.7f);
}

namespace
{
// The Legs model's Collision and Animation editors, each with an unsaved edit.
class EditorUiHeldModelFiles : public EditorUiLegsFixture
{
};
} // namespace

// The content browser deletes the model's folder: the Collision and Animation editors keep their
// edits and refuse to save them, each naming the reason.
TEST_F(EditorUiHeldModelFiles, ADeletedModelFolderIsRefusedWithItsReason)
{
	Window->Viewport.CollisionToolEntity = Legs;
	Window->Viewport.bOpenCollisionToolRequested = true;
	Window->HandleMenuAction({EMenuCommand::ToggleAnimationEditor, 0});
	Ui.RunFrames(2, Draw);
	ASSERT_EQ(Window->CollisionTool.Editor.ModelPath, "Models/Legs.gltf") << Window->CollisionTool.OpenError;
	ASSERT_TRUE(Window->AnimationEditor.bModelReady);
	ASSERT_TRUE(Window->CollisionTool.Editor.AddSphere());
	ASSERT_TRUE(Window->AnimationEditor.EditModel.CreateClip("Idle", 1.0f).bOk);

	ASSERT_TRUE(Window->ContentBrowser.RunDelete("Models"));
	Ui.RunFrames(2, Draw);
	EXPECT_FALSE(Window->SaveDocuments());
	EXPECT_EQ(Window->CollisionTool.StatusText,
	          "Content/Models/Legs.gltf no longer exists, so its collision is not saved: discard the changes or close "
	          "the Collision Editor.");
	EXPECT_EQ(Window->AnimationEditor.StatusText,
	          "Could not save: Content/Models/Legs.gltf no longer exists, and its animation file belongs beside it.");
	EXPECT_TRUE(Window->HasUnsavedWork()) << "the edits stay";
	EXPECT_FALSE(std::filesystem::exists(Content / "Models")) << "nothing was written";
}
