/*
 * Runs renames, moves, duplicates, deletes, creates and saves on real files in temporary folders,
 * then reads the disk back to see what each one left. The fixture lays out one model with two side
 * files and three scenes that name it, and points the panel and the session at the same Content
 * folder. The first test walks a table of cases and lays the project out afresh before each, so no
 * case sees another's files. The other two tests add a few files to that layout and cover the
 * question asked before a partial move and the listing of a folder.
 */
#include "KorvoEditorUi/Content/ContentBrowserPanel.h"

#include "Content/ContentRelocationSeam.h"

#include "KorvoEditorUi/Content/ContentCreation.h"
#include "KorvoEditorUi/Content/ContentOperations.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/OrdinaryUser.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace
{
// Ways a content operation or a save used to lose, overwrite or detach a file: each row sets a
// project up, runs the operation the way the editor does, and checks that nothing was lost.
class ContentSafety : public testing::Test
{
protected:
	// The table test also calls this by hand between cases, so it has to work repeatedly on the
	// same Session and Panel: only the files are made anew, the objects live on.
	void SetUp() override
	{
		Project.Write("Content/Models/Oak.glb", "oak bytes");
		Project.Write("Content/Models/Oak.glb.collision", R"({"Version": 1})");
		Project.Write("Content/Models/Oak.glb.kanim", R"({"Version": 1})");
		Project.Write("Content/Scenes/A.kmap", R"({"Asset": "Models/Oak.glb"})");
		Project.Write("Content/Scenes/B.kmap", R"({"Asset": "Models/Oak.glb"})");
		Project.Write("Content/Locked/C.kmap", R"({"Asset": "Models/Oak.glb"})");
		std::filesystem::create_directories(Content() / "Props");
		Panel.Session = &Session;
		Session.SetContentDirectory(Content());
	}

	std::filesystem::path Content() const { return Project.Get() / "Content"; }
	std::string Read(const std::string& Path) const { return FTempFolder::Read(Content() / Path); }
	// Looks at the entry itself instead of following it, so a link counts as present even when its
	// target is gone.
	bool Exists(const std::string& Path) const
	{
		return std::filesystem::exists(std::filesystem::symlink_status(Content() / Path));
	}

	// Declared before Panel because members are built in declaration order and Panel's initialiser
	// reads this folder's path.
	FTempFolder Project;
	FTempFolder Outside;
	FEditorSession Session;
	FContentBrowserPanel Panel{Project.Get() / "Content"};
};

TEST_F(ContentSafety, NothingIsLostOverwrittenOrDetached)
{
	struct FCase
	{
		const char* Name;
		std::function<void()> Run;
	};
	const FCase Cases[] = {
	    {"renaming a link onto its target's name is refused",
	     [&]
	     {
		     // Were this rename carried out, the link would replace the picture and then point at
		     // its own name, so the bytes would be gone. The checks after it cover both ends:
		     // Real.png is still a plain file and Link.png still a link.
		     Project.Write("Content/Real.png", "picture");
		     std::filesystem::create_symlink("Real.png", Content() / "Link.png");
		     EXPECT_EQ(Panel.RunRename("Link.png", "Real.png").Error, "'Real.png' already exists in this folder.");
		     EXPECT_EQ(Read("Real.png"), "picture");
		     EXPECT_FALSE(std::filesystem::is_symlink(Content() / "Real.png"));
		     EXPECT_TRUE(std::filesystem::is_symlink(Content() / "Link.png"));
	     }},
	    {"a user's own '<name>.tmp' survives a create and a move that rewrites its neighbour",
	     [&]
	     {
		     // Both names are ones a writer using '<name>.tmp' as scratch space would hit:
		     // Menu.kmap is about to be created, and A.kmap is rewritten because it names the
		     // moved model.
		     Project.Write("Content/Scenes/Menu.kmap.tmp", "mine");
		     Project.Write("Content/Scenes/A.kmap.tmp", "mine too");
		     ASSERT_TRUE(CreateContentScene(Content(), "Scenes", "Menu"));
		     ASSERT_TRUE(Panel.RunMove("Models/Oak.glb", "Props"));
		     EXPECT_EQ(Read("Scenes/Menu.kmap.tmp"), "mine");
		     EXPECT_EQ(Read("Scenes/A.kmap.tmp"), "mine too");
		     EXPECT_EQ(Read("Scenes/A.kmap"), R"({"Asset": "Props/Oak.glb"})");
	     }},
	    {"a model's side files move, rename, duplicate and delete with it",
	     [&]
	     {
		     // Each step starts from the path the last one left: Models/Oak.glb, Props/Oak.glb,
		     // Props/Pine.glb, then Props/Pine Copy.glb.
		     ASSERT_TRUE(Panel.RunMove("Models/Oak.glb", "Props"));
		     EXPECT_EQ(Read("Props/Oak.glb.collision"), R"({"Version": 1})");
		     EXPECT_TRUE(Exists("Props/Oak.glb.kanim"));
		     EXPECT_FALSE(Exists("Models/Oak.glb.collision"));
		     ASSERT_TRUE(Panel.RunRename("Props/Oak.glb", "Pine.glb"));
		     EXPECT_TRUE(Exists("Props/Pine.glb.collision") && Exists("Props/Pine.glb.kanim"));
		     EXPECT_FALSE(Exists("Props/Oak.glb.kanim"));
		     ASSERT_TRUE(Panel.RunDuplicate("Props/Pine.glb"));
		     // The copy's side files are named after the whole new file name, giving 'Pine
		     // Copy.glb.kanim'.
		     EXPECT_TRUE(Exists("Props/Pine Copy.glb.collision") && Exists("Props/Pine Copy.glb.kanim"));
		     ASSERT_TRUE(Panel.RunDelete("Props/Pine Copy.glb"));
		     EXPECT_FALSE(Exists("Props/Pine Copy.glb.collision") || Exists("Props/Pine Copy.glb.kanim"));
		     // Deleting the copy must leave the side files of the model it was made from.
		     EXPECT_TRUE(Exists("Props/Pine.glb.kanim"));
	     }},
	    {"a move whose reference rewrite cannot be done is not done",
	     [&]
	     {
		     // The block runs in a child process, so the change of user does not reach the other
		     // cases. Permission bits do not bind root, hence that change before Locked loses its
		     // write bit. Expectations failing in a child would not be reported here, so the
		     // outcome travels over stderr as the error, a bar and 1 when everything stayed in
		     // place, and the pattern matches that text.
		     EXPECT_EXIT(
		         {
			         BecomeOrdinaryUser(Project.Get());
			         std::filesystem::permissions(Content() / "Locked", std::filesystem::perms::owner_read |
			                                                                std::filesystem::perms::owner_exec);
			         const FStatus Moved = Panel.RunMove("Models/Oak.glb", "Props");
			         const bool bKept = Exists("Models/Oak.glb") && Exists("Models/Oak.glb.kanim") &&
			                            !Exists("Props/Oak.glb") &&
			                            Read("Scenes/A.kmap") == R"({"Asset": "Models/Oak.glb"})";
			         std::fprintf(stderr, "%s|%d", Moved.Error.c_str(), bKept ? 1 : 0);
			         EndDeathTestChild(0);
		         },
		         testing::ExitedWithCode(0),
		         "^'Models/Oak.glb' was not moved: cannot write " + (Content() / "Locked").string() +
		             "/C.kmap: "
		             "Permission denied\\|1");
	     }},
	    {"a move whose text commit fails after the items moved puts them back and says so",
	     [&]
	     {
		     // Committed in name order: Locked/C.kmap, Scenes/A.kmap, then Scenes/B.kmap, a folder by then.
		     const TResult<FRelocationReport> Moved = ContentPaths::MoveContentAndReferences(
		         Panel.MakeScope(), "Models/Oak.glb", "Props", false,
		         [&]
		         {
			         // Runs once the items have moved but before any scene is written. Turning
			         // B.kmap into a folder makes the third write fail, after C.kmap and A.kmap
			         // have already been rewritten.
			         std::filesystem::remove(Content() / "Scenes/B.kmap");
			         Project.Write("Content/Scenes/B.kmap/inside", "a folder in the file's place");
		         });
		     // The system's part of the message is built from the error code, since its wording
		     // differs between platforms.
		     EXPECT_EQ(Moved.Error,
		               "'Models/Oak.glb' was not moved: cannot write " + (Content() / "Scenes/B.kmap").string() + ": " +
		                   std::make_error_code(std::errc::is_a_directory).message() + "; it was put back.");
		     EXPECT_TRUE(Exists("Models/Oak.glb") && Exists("Models/Oak.glb.collision") &&
		                 Exists("Models/Oak.glb.kanim"));
		     EXPECT_FALSE(Exists("Props/Oak.glb") || Exists("Props/Oak.glb.collision") ||
		                  Exists("Props/Oak.glb.kanim"));
		     // These two had already been given the new path, so finding the old one shows that
		     // the text is restored as well as the moved items.
		     EXPECT_EQ(Read("Scenes/A.kmap"), R"({"Asset": "Models/Oak.glb"})");
		     EXPECT_EQ(Read("Locked/C.kmap"), R"({"Asset": "Models/Oak.glb"})");
	     }},
	    {"a save never writes through a link beside the scene",
	     [&]
	     {
		     const std::filesystem::path Victim = Outside.Write("anything", "the user's file");
		     // A save that opened this name for writing would follow the link and overwrite a file
		     // outside the project.
		     std::filesystem::create_symlink(Victim, Content() / "Scenes/Showcase.kmap.tmp");
		     Session.SetSavePath(Content() / "Scenes/Showcase.kmap");
		     ASSERT_TRUE(Session.Save());
		     EXPECT_EQ(FTempFolder::Read(Victim), "the user's file");
		     EXPECT_FALSE(std::filesystem::is_symlink(Content() / "Scenes/Showcase.kmap"));
		     EXPECT_TRUE(std::filesystem::is_symlink(Content() / "Scenes/Showcase.kmap.tmp"));
	     }},
	    {"a glTF moved alone takes the files only it uses along",
	     [&]
	     {
		     // The uris are relative to the model's own folder, so both files must keep their
		     // place beside it: Textures/Crate.png ends up as Props/Textures/Crate.png. No other
		     // model names them, so the move goes ahead without asking.
		     Project.Write("Content/Models/Box.gltf",
		                   R"({"asset": {"version": "2.0"}, "buffers": [{"uri": "Crate.bin", "byteLength": 4}],)"
		                   R"( "images": [{"uri": "Textures/Crate.png"}]})");
		     Project.Write("Content/Models/Crate.bin", "data");
		     Project.Write("Content/Models/Textures/Crate.png", "png");
		     ASSERT_TRUE(Panel.RunMove("Models/Box.gltf", "Props"));
		     EXPECT_EQ(Read("Props/Crate.bin"), "data");
		     EXPECT_EQ(Read("Props/Textures/Crate.png"), "png");
		     EXPECT_FALSE(Exists("Models/Crate.bin"));
	     }},
	    {"a move through a link inside Content rewrites by the real path",
	     [&]
	     {
		     // The relative target is resolved from the link's own folder, so Linked/Oak.glb is
		     // Models/Oak.glb. The scenes hold only the Models path, and a search for the path as
		     // given would find nothing to rewrite.
		     std::filesystem::create_directory_symlink("Models", Content() / "Linked");
		     ASSERT_TRUE(Panel.RunMove("Linked/Oak.glb", "Props"));
		     EXPECT_EQ(Read("Props/Oak.glb"), "oak bytes");
		     EXPECT_EQ(Read("Scenes/A.kmap"), R"({"Asset": "Props/Oak.glb"})");
		     EXPECT_EQ(Read("Scenes/B.kmap"), R"({"Asset": "Props/Oak.glb"})");
	     }},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		TearDown();
		// Empties the project folder but keeps the folder itself, because Panel still holds a path
		// inside it.
		for (const auto& Entry : std::filesystem::directory_iterator(Project.Get()))
		{
			std::filesystem::remove_all(Entry.path());
		}
		SetUp();
		// A failed ASSERT inside a case returns from its lambda only, so the remaining cases still
		// run.
		Case.Run();
	}
}

TEST_F(ContentSafety, AModelThatWouldLeaveSharedFilesBehindAsksFirst)
{
	// Crate.bin is used by both models and Own.png by Box.gltf alone, which separates what must
	// stay from what may go along.
	Project.Write("Content/Models/Box.gltf", R"({"buffers": [{"uri": "Crate.bin"}], "images": [{"uri": "Own.png"}]})");
	Project.Write("Content/Models/Other.gltf", R"({"buffers": [{"uri": "Crate.bin"}]})");
	Project.Write("Content/Models/Crate.bin", "data");
	Project.Write("Content/Models/Own.png", "png");
	// The plain function has nobody to ask, so it refuses with an error; the panel turns the same
	// situation into a question.
	EXPECT_EQ(MoveContent(Content(), "Models/Box.gltf", "Props").Error,
	          "Moving 'Models/Box.gltf' alone would break the files it uses that other models use too "
	          "('Models/Crate.bin'); move the folder instead.");

	// Success here means the question was raised, not that anything moved: the request waits in
	// the panel's Action, ActionPath, MoveTarget and FilesLeftBehind.
	ASSERT_TRUE(Panel.RunMove("Models/Box.gltf", "Props"));
	EXPECT_EQ(Panel.Action, FContentBrowserPanel::EAction::MoveLeavingFiles);
	EXPECT_EQ(Panel.FilesLeftBehind, std::vector<std::string>{"Models/Crate.bin"});
	EXPECT_TRUE(Exists("Models/Box.gltf")) << "nothing moves before the answer";

	// Repeats the stored request; the last argument is the user's consent to leave the shared
	// files.
	ASSERT_TRUE(Panel.RunMove(Panel.ActionPath, Panel.MoveTarget, true));
	EXPECT_TRUE(Exists("Props/Box.gltf"));
	EXPECT_TRUE(Exists("Props/Own.png")) << "what only it uses goes along";
	EXPECT_TRUE(Exists("Models/Crate.bin")) << "what the other model needs stays";
}

TEST_F(ContentSafety, TemporaryFilesAreNeverListed)
{
	Project.Write("Content/Scenes/.A.kmap.0123456789abcdef.tmp", "cut short");
	ASSERT_TRUE(Panel.ContentModel.Navigate("Scenes"));
	// The text 'kmap' also occurs in the temporary file's name, so matching on the name alone
	// would list it.
	for (const std::string_view Filter : {"", "kmap"})
	{
		for (const FContentEntry& Entry : Panel.ContentModel.List(Filter))
		{
			EXPECT_NE(Entry.Name.front(), '.') << Entry.Name;
		}
	}
}
} // namespace
