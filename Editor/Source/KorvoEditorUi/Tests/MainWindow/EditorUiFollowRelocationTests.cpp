/*
 * Opens a file in the material, screen, animation, collision or script editor, renames, moves or
 * deletes something in the content browser, and compares what the editor then shows, says and
 * saves with what is expected. A row chooses the editor, the operation and whether edits are
 * pending. Helpers that switch on the editor hide the differences between the panels, so one test
 * body serves all rows of its suite. Expected paths are computed from the paths shown before the
 * operation. A separate test covers a texture named through a directory link.
 */
#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoAssets/MaterialAsset.h"
#include "KorvoEditorUi/Control/PngEncoder.h"
#include "KorvoEditorUi/Session/UiFile.h"
#include "KorvoPhysics/CollisionFile.h"
#include "KorvoPhysics/CollisionSet.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoUI/UiDocument.h"
#include "KorvoUI/UiFile.h"
#include "MainWindow/EditorUiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

// Every editor that holds a file open, in the real window, while the content browser renames or
// moves its file, its folder, a file it names or that file's folder: the editor shows the new
// paths at once, keeps its unsaved edits (or stays clean), and its next save writes the new paths
// and never the old file again.
namespace
{
using FList = std::vector<std::string>;

// The values index the name tables in GetEditorName and in the deletion test, so a change of order
// here must be made there too.
enum class EEditor
{
	Material,
	Screen,
	Animation,
	Collision,
	Script,
};

// The order must match the table in GetRowName. The two Named operations act on a file that the
// open file refers to, the others on the open file itself or its folder. The deletion rows reuse
// RenameFile and RenameFolder to say whether the file or its folder is deleted.
enum class EOperation
{
	RenameFile,
	RenameFolder,
	MoveFolder,
	RenameNamedFile,
	RenameNamedFolder,
};

struct FFollowRow
{
	EEditor Editor = EEditor::Material;
	EOperation Operation = EOperation::RenameFile;
	// An index into GetNamedFiles of the editor; it stays 0 and unread for the other operations.
	std::size_t Named = 0; // which file it names, for the operations on one
	bool bUnsaved = false;
};

constexpr const char* MaterialFile = "Materials/RockMat.kmat";
constexpr const char* ScreenFile = "UI/Rock.kui";
constexpr const char* ModelFile = "Models/Legs.gltf";
constexpr const char* ScriptFile = "Scripts/AI/Patrol.lua";

const char* GetEditorName(EEditor Editor)
{
	constexpr const char* Names[] = {"Material", "Screen", "Animation", "Collision", "Script"};
	return Names[static_cast<int>(Editor)];
}

// Its own file: the model for the editors whose files stand beside a model and go where it goes.
std::string GetOwnFile(EEditor Editor)
{
	switch (Editor)
	{
	case EEditor::Material:
		return MaterialFile;
	case EEditor::Screen:
		return ScreenFile;
	case EEditor::Script:
		return ScriptFile;
	default:
		return ModelFile;
	}
}

// The content files its file names, in the order the editor shows them.
FList GetNamedFiles(EEditor Editor)
{
	// Shown and ReadSaved return their paths in this same order, and the test compares the lists
	// by position. For a material that is base colour, then emissive.
	if (Editor == EEditor::Material)
	{
		return {"importset/BigRock.png", "Glow/Rock Glow.png"};
	}
	if (Editor == EEditor::Screen)
	{
		return {"Textures/Art/BigGrad.png", "Fonts/Title.ttf"};
	}
	if (Editor == EEditor::Script)
	{
		return {"Tex/Base.png"};
	}
	// The animation and collision editors name no files, so MakeRows makes no Named rows for them.
	return {};
}

// The script as it names its texture.
std::string MakeScriptText(const std::string& Texture)
{
	// ReadSaved builds this text again to compare it with the saved script, so the saved file may
	// differ from it only by the texture path and the edit.
	return "-- walks the fence\nlocal Tex = \"" + Texture + "\"\n";
}

// The first text in double quotes, as the script names its texture.
std::string FindQuoted(const std::string& Text)
{
	// In the script text the first quote is at 31 and the second at 44, so 44 - 31 - 1 = 12
	// characters are taken: Tex/Base.png. When a quote is missing the result is "?", which matches
	// no path and so shows up in the failed comparison.
	const std::size_t Open = Text.find('"');
	const std::size_t Close = Open == std::string::npos ? Open : Text.find('"', Open + 1);
	return Close == std::string::npos ? "?" : Text.substr(Open + 1, Close - Open - 1);
}

// The file the editor's save writes.
std::string GetSavedFile(EEditor Editor, const std::string& OwnFile)
{
	if (Editor == EEditor::Animation)
	{
		return GetAnimationSidecarName(OwnFile);
	}
	if (Editor == EEditor::Collision)
	{
		return GetCollisionAssetName(OwnFile);
	}
	// Materials, screens and scripts are saved in place, unlike the two sidecars above, whose
	// names are derived from the model's.
	return OwnFile;
}

std::string ParentOf(const std::string& Path)
{
	// "Scripts/AI/Patrol.lua" gives "Scripts/AI"; a path without a slash gives an empty string.
	const std::size_t Slash = Path.rfind('/');
	return Slash == std::string::npos ? std::string() : Path.substr(0, Slash);
}

std::string NameOf(const std::string& Path)
{
	// Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole path is the name.
	return Path.substr(Path.rfind('/') + 1);
}

// An editor gets 2 x (3 + 2 x named files) rows: 14 each for material and screen, 6 each for
// animation and collision, and 10 for script, 50 in total.
std::vector<FFollowRow> MakeRows()
{
	std::vector<FFollowRow> Rows;
	for (const EEditor Editor :
	     {EEditor::Material, EEditor::Screen, EEditor::Animation, EEditor::Collision, EEditor::Script})
	{
		for (const bool bUnsaved : {false, true})
		{
			for (const EOperation Operation :
			     {EOperation::RenameFile, EOperation::RenameFolder, EOperation::MoveFolder})
			{
				Rows.push_back({Editor, Operation, 0, bUnsaved});
			}
			for (std::size_t Named = 0; Named < GetNamedFiles(Editor).size(); ++Named)
			{
				Rows.push_back({Editor, EOperation::RenameNamedFile, Named, bUnsaved});
				Rows.push_back({Editor, EOperation::RenameNamedFolder, Named, bUnsaved});
			}
		}
	}
	return Rows;
}

// GoogleTest needs names that are unique and made of letters, digits and underscores. The index
// keeps rows on different named files apart: a material's second texture renamed with edits
// pending is "MaterialNamedFileRenamed1WithUnsavedEdits".
std::string GetRowName(const testing::TestParamInfo<FFollowRow>& Info)
{
	constexpr const char* Operations[] = {"FileRenamed", "FolderRenamed", "FolderMoved", "NamedFileRenamed",
	                                      "NamedFolderRenamed"};
	const FFollowRow& Row = Info.param;
	std::string Name = std::string(GetEditorName(Row.Editor)) + Operations[static_cast<int>(Row.Operation)];
	if (Row.Operation == EOperation::RenameNamedFile || Row.Operation == EOperation::RenameNamedFolder)
	{
		Name += std::to_string(Row.Named);
	}
	return Name + (Row.bUnsaved ? "WithUnsavedEdits" : "Saved");
}

// What the saved file names and whether it holds the edit.
struct FSaved
{
	// Stays empty when the file can't be read, and also for animation and collision files, which
	// name nothing; for those bEdited alone tells that the save was found.
	FList Named;
	bool bEdited = false;
};

// The Legs project with a material of two textures, a screen with a picture and a font, and a
// script in a folder of its own.
class EditorUiFollowRelocation : public EditorUiLegsFixture, public testing::WithParamInterface<FFollowRow>
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(EditorUiLegsFixture::SetUp());
		// A skip in the base SetUp only returns from that function, so it has to be checked again
		// here before more files are written.
		if (IsSkipped())
		{
			return;
		}
		for (const std::string& Picture : {GetNamedFiles(EEditor::Material)[0], GetNamedFiles(EEditor::Material)[1],
		                                   GetNamedFiles(EEditor::Screen)[0], GetNamedFiles(EEditor::Script)[0]})
		{
			WritePicture(Picture);
		}
		FMaterialAsset Rock;
		// These paths repeat those of GetNamedFiles as literals. They must stay equal, since
		// Relocate renames the files that list gives.
		Rock.TexturePaths[static_cast<std::size_t>(EMaterialTexture::BaseColor)] = "importset/BigRock.png";
		Rock.TexturePaths[static_cast<std::size_t>(EMaterialTexture::Emissive)] = "Glow/Rock Glow.png";
		std::filesystem::create_directories(Content / "Materials");
		ASSERT_TRUE(SaveMaterialAssetFile(Content / MaterialFile, Rock));

		std::filesystem::create_directories(Content / "Fonts");
		// Plain text stands here in place of a font, as these tests only follow its path.
		std::ofstream(Content / "Fonts/Title.ttf", std::ios::binary) << "a font the screen names";
		FUiDocument Screen = MakeUiDocument("Rock");
		FUiWidget Picture = MakeUiWidget(EUiWidgetType::Image, "Picture");
		Picture.Image = "Textures/Art/BigGrad.png";
		FUiWidget Title = MakeUiWidget(EUiWidgetType::Text, "Title");
		Title.Text = "Rock";
		Title.Font = "Fonts/Title.ttf";
		Screen.Root.Children = {Picture, Title};
		// Temp.Write takes a path below the temporary folder, where the project is "Demo", so this
		// is the same folder as Content.
		Temp.Write(std::filesystem::path("Demo/Content") / ScreenFile, SerializeUiDocument(Screen));

		Temp.Write("Demo/Content/Scripts/AI/Patrol.lua", MakeScriptText(GetNamedFiles(EEditor::Script)[0]));
	}

	void WritePicture(const std::string& Path)
	{
		// 64 x 64 pixels of 4 bytes make 16384 bytes, each 200.
		const std::vector<std::uint8_t> Pixels(64 * 64 * 4, 200);
		const std::vector<std::uint8_t> Png = EncodePngRgba8(64, 64, Pixels);
		std::filesystem::create_directories((Content / Path).parent_path());
		std::ofstream(Content / Path, std::ios::binary)
		    .write(reinterpret_cast<const char*>(Png.data()), static_cast<std::streamsize>(Png.size()));
	}

	// The panels are reached in different ways: the screen and script editors are opened by a
	// direct call, while the others get a request or a menu command and need frames drawn before
	// the check that they are open.
	void Open(EEditor Editor)
	{
		switch (Editor)
		{
		case EEditor::Material:
			Window->ContentBrowser.MaterialToOpen = MaterialFile;
			Ui.RunFrames(2, Draw);
			ASSERT_TRUE(Window->MaterialEditor->bOpen);
			break;
		case EEditor::Screen:
			Window->UiEditor.Open(ScreenFile, Session);
			ASSERT_TRUE(Window->UiEditor.Model.bOpen);
			break;
		case EEditor::Animation:
			// No model is passed with the command. The entity "Legs" is still selected from its
			// creation in SetUp, and the editor gets its model from there.
			Window->HandleMenuAction({EMenuCommand::ToggleAnimationEditor, 0});
			Ui.RunFrames(2, Draw);
			ASSERT_TRUE(Window->AnimationEditor.bModelReady);
			break;
		case EEditor::Collision:
			// The entity and the flag form one request; the frames that follow pick it up and load
			// the model's collision.
			Window->Viewport.CollisionToolEntity = Legs;
			Window->Viewport.bOpenCollisionToolRequested = true;
			Ui.RunFrames(2, Draw);
			ASSERT_EQ(Window->CollisionTool.Editor.ModelPath, ModelFile) << Window->CollisionTool.OpenError;
			break;
		case EEditor::Script:
			Window->ScriptEditor.Open(ScriptFile, Session);
			ASSERT_EQ(Window->ScriptEditor.OpenScripts.size(), 1u);
			break;
		}
		Ui.RunFrames(2, Draw);
	}

	// Leaves one mark per editor that ReadSaved looks for later: roughness 0.25, the text
	// "Changed", a clip "Idle", one sphere or a last line "-- changed". A mark changed here must
	// be changed there as well.
	void Edit(EEditor Editor)
	{
		switch (Editor)
		{
		case EEditor::Material:
		{
			FMaterialAsset Asset = Window->MaterialEditor->EditedAsset;
			// 0.25 has an exact binary form, so ReadSaved can compare the value with == after it
			// has been written and read back.
			Asset.Roughness = 0.25f;
			Window->MaterialEditor->Edit(Asset);
			break;
		}
		case EEditor::Screen:
			ASSERT_TRUE(Window->UiEditor.Model.EditWidget(
			    "Title",
			    [](FUiWidget& Widget)
			    {
				    Widget.Text = "Changed";
				    return FStatus::Success();
			    },
			    ""));
			break;
		case EEditor::Animation:
			ASSERT_TRUE(Window->AnimationEditor.EditModel.CreateClip("Idle", 1.0f).bOk);
			break;
		case EEditor::Collision:
			ASSERT_TRUE(Window->CollisionTool.Editor.AddSphere());
			break;
		case EEditor::Script:
			Window->ScriptEditor.OpenScripts.at(0).Text += "-- changed\n";
			break;
		}
		Ui.RunFrames(1, Draw);
	}

	bool IsUnsaved(EEditor Editor) const
	{
		switch (Editor)
		{
		case EEditor::Material:
			return Window->MaterialEditor->HasUnsavedEdits();
		case EEditor::Screen:
			return Window->UiEditor.HasUnsavedChanges();
		case EEditor::Animation:
			return Window->AnimationEditor.IsDirty();
		case EEditor::Collision:
			return Window->CollisionTool.HasUnsavedEdits();
		case EEditor::Script:
			return Window->ScriptEditor.HasUnsavedChanges();
		}
		return false;
	}

	// Its own file, then what it names, as the editor holds them now.
	FList Shown(EEditor Editor) const
	{
		// The first entry is the editor's own file and the rest follow GetNamedFiles; the test
		// relies on this when it splits the list into the file to read and the paths to find in
		// it.
		switch (Editor)
		{
		case EEditor::Material:
		{
			const FMaterialEditorPanel& Panel = *Window->MaterialEditor;
			return {Panel.MaterialPath,
			        Panel.EditedAsset.TexturePaths[static_cast<std::size_t>(EMaterialTexture::BaseColor)],
			        Panel.EditedAsset.TexturePaths[static_cast<std::size_t>(EMaterialTexture::Emissive)]};
		}
		case EEditor::Screen:
		{
			const FUiEditModel& Model = Window->UiEditor.Model;
			const FUiWidget* Picture = Model.Find("Picture");
			const FUiWidget* Title = Model.Find("Title");
			// A widget that is missing gives "?" instead of a null access, and the comparison then
			// fails with a readable value.
			return {Model.Path, Picture != nullptr ? Picture->Image : "?", Title != nullptr ? Title->Font : "?"};
		}
		case EEditor::Animation:
			return {Window->AnimationEditor.EditModel.ModelPath};
		case EEditor::Collision:
			return {Window->CollisionTool.Editor.ModelPath};
		case EEditor::Script:
		{
			if (Window->ScriptEditor.OpenScripts.empty())
			{
				return {"?"};
			}
			const FScriptEditorPanel::FOpenScript& Tab = Window->ScriptEditor.OpenScripts[0];
			return {Tab.Path, FindQuoted(Tab.Text)};
		}
		}
		return {};
	}

	// Reads the file back from disk, not from the panel, so it proves what was written. A file
	// that is missing or can't be parsed leaves the result empty and unedited, which the test
	// reports as a failed expectation.
	FSaved ReadSaved(EEditor Editor, const std::string& OwnFile) const
	{
		FSaved Saved;
		switch (Editor)
		{
		case EEditor::Material:
		{
			const TResult<FMaterialAsset> Read = LoadMaterialAsset(OwnFile, Content);
			if (Read)
			{
				Saved.Named = {Read.Value.TexturePaths[static_cast<std::size_t>(EMaterialTexture::BaseColor)],
				               Read.Value.TexturePaths[static_cast<std::size_t>(EMaterialTexture::Emissive)]};
				Saved.bEdited = Read.Value.Roughness == 0.25f;
			}
			break;
		}
		case EEditor::Screen:
		{
			const TResult<FUiDocument> Read = LoadUiDocumentFile(Content / OwnFile);
			const FUiWidget* Picture = Read ? FindUiWidget(Read.Value, "Picture") : nullptr;
			const FUiWidget* Title = Read ? FindUiWidget(Read.Value, "Title") : nullptr;
			if (Picture != nullptr && Title != nullptr)
			{
				Saved.Named = {Picture->Image, Title->Font};
				Saved.bEdited = Title->Text == "Changed";
			}
			break;
		}
		case EEditor::Animation:
		{
			// The clips are read against a rig, which is taken from the editor that still has the
			// model open.
			const TResult<FParsedAnimations> Read =
			    LoadAnimationSidecar(OwnFile, Content, Window->AnimationEditor.EditModel.Rig);
			Saved.bEdited = Read && std::any_of(Read.Value.Clips.begin(), Read.Value.Clips.end(),
			                                    [](const FAnimationClip& Clip) { return Clip.Name == "Idle"; });
			break;
		}
		case EEditor::Collision:
		{
			const std::filesystem::path File = Content / GetCollisionAssetName(OwnFile);
			// Before the first save a model may have no collision file, so its absence means "not
			// edited" and is no parse error.
			if (std::filesystem::exists(File))
			{
				const TResult<FCollisionSet> Read = ParseCollisionSet(FTempFolder::Read(File));
				Saved.bEdited = Read && Read.Value.Spheres.size() == 1;
			}
			break;
		}
		case EEditor::Script:
		{
			const std::string Text = FTempFolder::Read(Content / OwnFile);
			Saved.Named = {FindQuoted(Text)};
			// The expected text is built from the path just found, so this checks the rest of the
			// script; whether the path itself is right is checked through Named.
			Saved.bEdited = Text == MakeScriptText(Saved.Named[0]) + "-- changed\n";
			break;
		}
		}
		return Saved;
	}

	// Runs the row's operation in the content browser; OutOld and OutNew say what moved where.
	void Relocate(const FFollowRow& Row, std::string& OutOld, std::string& OutNew)
	{
		const std::string Own = GetOwnFile(Row.Editor);
		// Stays empty for the operations on the editor's own file. The at() call throws if a row's
		// index does not fit the list.
		const std::string Named =
		    Row.Operation == EOperation::RenameNamedFile || Row.Operation == EOperation::RenameNamedFolder
		        ? GetNamedFiles(Row.Editor).at(Row.Named)
		        : std::string();
		FContentBrowserPanel& Browser = Window->ContentBrowser;
		FStatus Status = FStatus::Success();
		switch (Row.Operation)
		{
		case EOperation::RenameFile:
		case EOperation::RenameNamedFile:
			OutOld = Row.Operation == EOperation::RenameFile ? Own : Named;
			// Renaming Models/Legs.gltf gives "Models/Final Legs.gltf". The files used here all
			// lie in a folder; for one without, ParentOf would be empty and the new path would
			// begin with a slash.
			OutNew = ParentOf(OutOld) + "/Final " + NameOf(OutOld);
			Status = Browser.RunRename(OutOld, "Final " + NameOf(OutOld));
			break;
		case EOperation::RenameFolder:
		case EOperation::RenameNamedFolder:
			// For a folder both results are folder paths: with Fonts/Title.ttf as the named file
			// they are "Fonts" and "Fonts 2". Moved then applies them to the files inside.
			OutOld = ParentOf(Row.Operation == EOperation::RenameFolder ? Own : Named);
			OutNew = OutOld + " 2";
			Status = Browser.RunRename(OutOld, NameOf(OutOld) + " 2");
			break;
		case EOperation::MoveFolder:
			OutOld = ParentOf(Own);
			// The folder keeps its name and changes its parent, so Scripts/AI becomes Library/AI.
			// The target folder is made first, as the move puts the folder into an existing one.
			OutNew = "Library/" + NameOf(OutOld);
			std::filesystem::create_directories(Content / "Library");
			Status = Browser.RunMove(OutOld, "Library");
			break;
		}
		ASSERT_TRUE(Status) << Status.Error;
		// Makes sure that the files really moved, so a later failure points at the editor and not
		// at the browser.
		ASSERT_TRUE(std::filesystem::exists(Content / OutNew)) << "the operation itself moved " << OutOld;
	}
};

std::string Moved(const std::string& Path, const std::string& Old, const std::string& New)
{
	// Covers a renamed file, whose path equals Old in full; paths below a renamed folder are
	// handled by the prefix test.
	if (Path == Old)
	{
		return New;
	}
	// The slash after Old keeps "Fonts" from matching a path such as "Fonts2/a.ttf". With Old
	// "Textures/Art" and New "Textures/Art 2", "Textures/Art/BigGrad.png" becomes "Textures/Art
	// 2/BigGrad.png". A path outside Old comes back unchanged.
	return Path.starts_with(Old + "/") ? New + Path.substr(Old.size()) : Path;
}
} // namespace

TEST_P(EditorUiFollowRelocation, TheOpenEditorShowsAndSavesTheNewPathsWithItsEditsKept)
{
	const FFollowRow& Row = GetParam();
	ASSERT_NO_FATAL_FAILURE(Open(Row.Editor));
	if (Row.bUnsaved)
	{
		ASSERT_NO_FATAL_FAILURE(Edit(Row.Editor));
		ASSERT_TRUE(IsUnsaved(Row.Editor));
	}
	// Taken before the operation, so the expected paths start from what the editor really held and
	// not from the constants.
	const FList Before = Shown(Row.Editor);
	std::string Old;
	std::string New;
	ASSERT_NO_FATAL_FAILURE(Relocate(Row, Old, New));
	Ui.RunFrames(2, Draw);

	FList Expected;
	for (const std::string& Path : Before)
	{
		Expected.push_back(Moved(Path, Old, New));
	}
	EXPECT_EQ(Shown(Row.Editor), Expected) << "the editor shows where its files are now";
	EXPECT_EQ(IsUnsaved(Row.Editor), Row.bUnsaved) << "the move neither loses nor makes unsaved edits";
	if (Row.Editor == EEditor::Script)
	{
		FScriptEditorPanel::FOpenScript& Tab = Window->ScriptEditor.OpenScripts.at(0);
		// The script names its texture, so a rename of that texture also rewrites the script on
		// disk. The disk check is run directly here, to see that the tab doesn't take that rewrite
		// for a change from outside.
		Window->ScriptEditor.CheckDisk(Tab);
		EXPECT_FALSE(Tab.bChangedOnDisk) << "the rewrite the move made on disk asks nothing";
		// The undo works on a copy, so the tab keeps its text and history for the save below.
		FScriptUndoHistory History = Tab.History;
		const std::optional<FScriptTextState> Undone = UndoScriptEdit(History);
		if (Row.bUnsaved)
		{
			ASSERT_TRUE(Undone.has_value());
			// The edit had only added a line, so undoing it must give the script as first written,
			// but with the new texture path at index 1 of Expected.
			EXPECT_EQ(Undone->Text, MakeScriptText(Expected.at(1))) << "an undo brings back no old path";
		}
	}

	// A row that began without edits gets its edit now, after the check that the operation made
	// none. All rows then have something to save, and the bEdited check holds for them alike.
	if (!Row.bUnsaved)
	{
		ASSERT_NO_FATAL_FAILURE(Edit(Row.Editor));
	}
	ASSERT_TRUE(Window->SaveDocuments());
	const std::string OwnFile = Expected.front();
	const FSaved Saved = ReadSaved(Row.Editor, OwnFile);
	// Everything after the own file. For animation and collision this is an empty list, equal to
	// the empty Named of ReadSaved.
	EXPECT_EQ(Saved.Named, FList(Expected.begin() + 1, Expected.end())) << "the save writes the new paths";
	EXPECT_TRUE(Saved.bEdited) << "the save at Content/" << OwnFile << " holds the edit";
	// When only a named file moved, the own file stays where it was and must still exist, so the
	// check applies only if its path changed. For a model editor it looks for the sidecar, not the
	// model.
	if (OwnFile != Before.front())
	{
		EXPECT_FALSE(std::filesystem::exists(Content / GetSavedFile(Row.Editor, Before.front())))
		    << "the old file is not written again";
	}
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorUiFollowRelocation, testing::ValuesIn(MakeRows()), GetRowName);

// The material names its texture through "Linked", a link inside Content to the folder
// importset. The texture is renamed where it lies: the open material shows the path the rename
// wrote into its file, and its next save keeps it.
class EditorUiFollowLink : public EditorUiFixture
{
};

TEST_F(EditorUiFollowLink, AnOpenMaterialFollowsATextureItNamesThroughALink)
{
	ASSERT_NO_FATAL_FAILURE(OpenDemoProject());
	ASSERT_NO_FATAL_FAILURE(OpenWindowOnGpu());
	if (IsSkipped())
	{
		return;
	}
	// 4 x 4 pixels of 4 bytes are the 64 bytes passed in.
	const std::vector<std::uint8_t> Png = EncodePngRgba8(4, 4, std::vector<std::uint8_t>(64, 90));
	std::filesystem::create_directories(Content / "importset");
	std::ofstream(Content / "importset/BigRock.png", std::ios::binary)
	    .write(reinterpret_cast<const char*>(Png.data()), static_cast<std::streamsize>(Png.size()));
	// A relative link target is resolved from the folder that holds the link, so "importset" leads
	// to Content/importset.
	std::filesystem::create_directory_symlink("importset", Content / "Linked");
	FMaterialAsset Rock;
	Rock.TexturePaths[static_cast<std::size_t>(EMaterialTexture::BaseColor)] = "Linked/BigRock.png";
	ASSERT_TRUE(SaveMaterialAssetFile(Content / "RockMat.kmat", Rock));
	Window->ContentBrowser.MaterialToOpen = "RockMat.kmat";
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(Window->MaterialEditor->bOpen);

	const FStatus Renamed = Window->ContentBrowser.RunRename("importset/BigRock.png", "Boulder.png", true);
	ASSERT_TRUE(Renamed) << Renamed.Error;
	Ui.RunFrames(2, Draw);
	const TResult<FMaterialAsset> Rewritten = LoadMaterialAsset("RockMat.kmat", Content);
	ASSERT_TRUE(Rewritten) << Rewritten.Error;
	const std::string Written = Rewritten.Value.TexturePaths[static_cast<std::size_t>(EMaterialTexture::BaseColor)];
	// Without this check the next one would prove little: if the file still held the old path, a
	// panel that had followed nothing would match it.
	ASSERT_NE(Written, "Linked/BigRock.png") << "the rename rewrote the file";
	EXPECT_EQ(Window->MaterialEditor->EditedAsset.TexturePaths[0], Written);

	// Another edit gives the save something to write. A stale path left in the panel would now
	// replace the one the rename put into the file.
	FMaterialAsset Asset = Window->MaterialEditor->EditedAsset;
	Asset.Roughness = 0.25f;
	Window->MaterialEditor->Edit(Asset);
	ASSERT_TRUE(Window->SaveDocuments());
	const TResult<FMaterialAsset> Saved = LoadMaterialAsset("RockMat.kmat", Content);
	ASSERT_TRUE(Saved) << Saved.Error;
	EXPECT_EQ(Saved.Value.TexturePaths[0], Written) << "the save keeps the path the rename wrote";
}

// The open editor's file, or the model it describes, or their folder, deleted in the content
// browser (the operation of a row says which: the file or its folder): the editor says so at once, closes when it has nothing unsaved, keeps its unsaved
// edits otherwise, and a save then writes no sidecar beside a model that is gone and rewrites a
// deleted screen or material only with a word of where and why.
namespace
{
// Inherits the project, the parameter type and the helpers, but is a suite of its own, so it runs
// with the deletion rows and not with those of MakeRows.
class EditorUiFollowDeletion : public EditorUiFollowRelocation
{
};

// Four editors, with and without edits, file or folder: 16 rows. Scripts are left out, and the
// test's table of panel names has no entry for them, so a script row would read past its end.
std::vector<FFollowRow> MakeDeletionRows()
{
	std::vector<FFollowRow> Rows;
	for (const EEditor Editor : {EEditor::Material, EEditor::Screen, EEditor::Animation, EEditor::Collision})
	{
		for (const bool bUnsaved : {false, true})
		{
			Rows.push_back({Editor, EOperation::RenameFile, 0, bUnsaved});
			Rows.push_back({Editor, EOperation::RenameFolder, 0, bUnsaved});
		}
	}
	return Rows;
}

// A saved collision whose folder is deleted is named "CollisionFolderDeletedSaved".
std::string GetDeletionRowName(const testing::TestParamInfo<FFollowRow>& Info)
{
	return std::string(GetEditorName(Info.param.Editor)) +
	       (Info.param.Operation == EOperation::RenameFile ? "FileDeleted" : "FolderDeleted") +
	       (Info.param.bUnsaved ? "WithUnsavedEdits" : "Saved");
}
} // namespace

TEST_P(EditorUiFollowDeletion, TheOpenEditorSaysItsFileIsGoneAndSavesNoSidecarOfAMissingModel)
{
	const FFollowRow& Row = GetParam();
	FLogCapture Log; // the Animation Editor's word also goes to the log
	ASSERT_NO_FATAL_FAILURE(Open(Row.Editor));
	if (Row.bUnsaved)
	{
		ASSERT_NO_FATAL_FAILURE(Edit(Row.Editor));
	}
	const std::string Own = GetOwnFile(Row.Editor);
	const std::string Folder = ParentOf(Own);
	const bool bFolder = Row.Operation == EOperation::RenameFolder;
	// Cleared so that the lines searched afterwards come from the deletion and the frame after it,
	// not from opening or editing.
	Session.Log.Lines.clear();
	const FStatus Deleted = Window->ContentBrowser.RunDelete(bFolder ? Folder : Own);
	ASSERT_TRUE(Deleted) << Deleted.Error;
	Ui.RunFrames(1, Draw);

	const std::string Gone = "Content/" + Own;
	// The animation editor gives its message in its own status text, the others in the session's
	// log. Either way the whole text must match, so a changed wording fails the test.
	const auto Said = [&](const std::string& Text)
	{
		if (Row.Editor == EEditor::Animation)
		{
			return Window->AnimationEditor.StatusText == Text;
		}
		return std::any_of(Session.Log.Lines.begin(), Session.Log.Lines.end(),
		                   [&](const FEditorLogLine& Line) { return Line.Text == Text; });
	};
	// For a material whose folder was deleted this is "Content/Materials/RockMat.kmat is gone: its
	// folder Content/Materials was deleted."
	const std::string Why =
	    Gone + " is gone: " + (bFolder ? "its folder Content/" + Folder + " was deleted." : "it was deleted or moved.");
	// A collision gets its own wording, because its edits can't be saved without the model; a
	// screen or a material can still be written again.
	const std::string Kept = Row.Editor == EEditor::Collision
	                             ? Gone + " was deleted: its unsaved collision stays open, and cannot be saved "
	                                      "without the model."
	                             : Why + " Its unsaved changes stay open until saved or discarded.";
	// Indexed by EEditor. The animation entry is empty because that editor is handled by the first
	// branch below and never reaches the table.
	const char* Names[] = {"Material Editor", "UI Editor", "", "Collision Editor"};
	// The animation editor is expected to say the same with or without pending edits, so this case
	// comes before the split on bUnsaved.
	if (Row.Editor == EEditor::Animation)
	{
		EXPECT_TRUE(Said(Gone + " was deleted: its animations cannot be saved without the model."))
		    << Window->AnimationEditor.StatusText;
	}
	else if (Row.bUnsaved)
	{
		EXPECT_TRUE(Said(Kept)) << "the editor says at once that its file is gone";
	}
	else
	{
		EXPECT_TRUE(Said("Closed the " + std::string(Names[static_cast<int>(Row.Editor)]) + ": " + Why))
		    << "the editor says at once that it closed";
	}
	EXPECT_EQ(IsUnsaved(Row.Editor), Row.bUnsaved) << "unsaved edits stay open";
	// Without edits there is nothing left to save, so the rest concerns the unsaved rows alone.
	if (!Row.bUnsaved)
	{
		return;
	}

	// Cleared again, so the message about the save can't be mistaken for one from the deletion.
	Session.Log.Lines.clear();
	const bool bSaved = Window->SaveDocuments();
	const bool bModelSidecar = Row.Editor == EEditor::Animation || Row.Editor == EEditor::Collision;
	if (bModelSidecar)
	{
		EXPECT_FALSE(bSaved) << "nothing is saved for a model that is gone";
		EXPECT_FALSE(std::filesystem::exists(Content / GetSavedFile(Row.Editor, Own))) << "no sidecar of no model";
		// When only the model was deleted its folder is still there; when the folder was deleted,
		// the refused save must not bring it back.
		EXPECT_EQ(std::filesystem::exists(Content / Folder), !bFolder) << "no folder is made again for a sidecar";
		EXPECT_TRUE(IsUnsaved(Row.Editor)) << "the edits stay until discarded";
		return;
	}
	EXPECT_TRUE(bSaved);
	// A screen or a material is held whole in its editor, so the save can make the file anew, and
	// its folder too if that was deleted.
	EXPECT_TRUE(std::filesystem::is_regular_file(Content / Own));
	// For a screen deleted with its folder the line reads "Saved Content/UI/Rock.kui again, after
	// it was deleted while open, and made its folder Content/UI again."
	EXPECT_TRUE(Said("Saved " + Gone + " again, after it was deleted while open" +
	                 (bFolder ? ", and made its folder Content/" + Folder + " again." : ".")))
	    << "the save says where it wrote and why";
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorUiFollowDeletion, testing::ValuesIn(MakeDeletionRows()),
                         GetDeletionRowName);
