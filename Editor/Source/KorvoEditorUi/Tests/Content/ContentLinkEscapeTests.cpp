/*
 * Checks that symbolic links inside a Content folder cannot carry an operation to files outside
 * it. Each test builds its links between temporary folders, runs content operations on them and
 * then looks at what is left on both sides. Operations that pass through a link leading out must
 * be refused, deleting a link must remove the link alone, and duplicating a folder must leave such
 * a link behind. The first two tests compare a snapshot of the outside folder taken before the
 * operations with one taken after them, so the snapshot has to come before the first operation.
 */
#include "KorvoEditorUi/Content/ContentBrowserModel.h"
#include "KorvoEditorUi/Content/ContentImport.h"
#include "KorvoEditorUi/Content/ContentOperations.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Every file below a folder with its bytes, links not followed.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& Folder)
{
	std::map<std::string, std::string> Files;
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
	{
		const std::string Relative = Entry.path().lexically_relative(Folder).generic_string();
		// Folders are recorded with a marker instead of bytes, so that an empty folder made or
		// removed also shows as a difference.
		Files[Relative] = Entry.is_regular_file() ? FTempFolder::Read(Entry.path()) : std::string("<folder>");
	}
	return Files;
}

// Content holds "Out", a link to a folder outside, and "OutFile", a link to a file outside.
TEST(ContentLinkEscape, EveryOperationThroughALinkThatLeadsOutIsRefused)
{
	FTempFolder Outside;
	Outside.Write("secret/key.png", "key");
	Outside.Write("secret/Sub/deep.png", "deep");
	Outside.Write("file.png", "file");
	FTempFolder Content;
	Content.Write("Mine.png", "mine");
	std::filesystem::create_directories(Content.Get() / "Models");
	std::filesystem::create_directory_symlink(Outside.Get() / "secret", Content.Get() / "Out");
	std::filesystem::create_symlink(Outside.Get() / "file.png", Content.Get() / "OutFile");
	const std::filesystem::path Root = Content.Get();
	FTempFolder Download;
	// The image path is chosen to match the link in Content: imported into the root,
	// Out/Sub/deep.png would be written through "Out" onto secret/Sub/deep.png outside.
	const std::filesystem::path Incoming = Download.Write("Model.gltf", R"({"images": [{"uri": "Out/Sub/deep.png"}]})");
	// The bytes differ from those of the file outside, so a write through the link would show in
	// the snapshot.
	Download.Write("Out/Sub/deep.png", "replaced?");
	const std::map<std::string, std::string> Before = Snapshot(Outside.Get());

	const auto Through = [](const std::string& Path)
	{
		return "'" + Path + "' leads outside the Content folder through a symbolic link.";
	};
	struct FCase
	{
		std::string Name;
		// Called later, in the loop below. The lambdas capture the folders by reference, which
		// holds because those outlive the table.
		std::function<std::string()> Run;
		std::string Error;
	};
	// The cases run in order on one Content folder. As each must be refused, the items they name
	// are still there for the next. Moving, renaming or duplicating a link itself is refused too,
	// not just reaching through it.
	const FCase Cases[] = {
	    {"move out of a linked folder", [&] { return MoveContent(Root, "Out/key.png", "Models").Error; },
	     Through("Out/key.png")},
	    {"move into a linked folder", [&] { return MoveContent(Root, "Mine.png", "Out").Error; }, Through("Out")},
	    {"move the link itself", [&] { return MoveContent(Root, "Out", "Models").Error; }, Through("Out")},
	    {"rename inside a linked folder", [&] { return RenameContent(Root, "Out/key.png", "k.png").Error; },
	     Through("Out/key.png")},
	    {"rename a file link", [&] { return RenameContent(Root, "OutFile", "x.png").Error; }, Through("OutFile")},
	    {"delete through a linked folder", [&] { return DeleteContent(Root, "Out/Sub").Error; }, Through("Out/Sub")},
	    {"duplicate through a linked folder", [&] { return DuplicateContent(Root, "Out/key.png").Error; },
	     Through("Out/key.png")},
	    {"duplicate a file link", [&] { return DuplicateContent(Root, "OutFile").Error; }, Through("OutFile")},
	    {"import into a linked folder",
	     [&]
	     {
		     // With no message at all this yields an empty string, which then fails the comparison
		     // instead of calling front() on an empty vector.
		     const FImportReport Report = ImportContentFiles(Root, "Out", {Incoming});
		     return Report.Messages.empty() ? std::string() : Report.Messages.front();
	     },
	     Through("Out")},
	    {"import a side file through a linked subfolder",
	     [&]
	     {
		     const FImportReport Report = ImportContentFiles(Root, "", {Incoming});
		     return Report.Messages.empty() ? std::string() : Report.Messages.front();
	     },
	     Through("Out/Sub/deep.png")},
	    {"navigate into the link",
	     [&]
	     {
		     // Navigation has its own wording: the browser model reports the folder as not inside
		     // Content rather than naming a link.
		     FContentBrowserModel Model(Root);
		     return Model.Navigate("Out/Sub").Error;
	     },
	     "'Out/Sub' is not inside the Content folder"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Case.Run(), Case.Error) << Case.Name;
	}
	EXPECT_EQ(Snapshot(Outside.Get()), Before) << "nothing outside changed";
	// The refused move of Mine.png must not have taken it from its place either.
	EXPECT_EQ(FTempFolder::Read(Root / "Mine.png"), "mine");
}

// Deleting an item that is itself a link removes the link alone, wherever it leads: out of
// Content to a folder or a file, or to a folder inside; what it leads to keeps every file. The
// question before says so, and a folder's warning is never given for a link.
TEST(ContentLinkEscape, DeletingALinkRemovesTheLinkAloneWhereverItLeads)
{
	FTempFolder Outside;
	Outside.Write("secret/key.png", "key");
	Outside.Write("file.png", "file");
	FTempFolder Content;
	Content.Write("Models/Oak.glb", "oak");
	std::filesystem::create_directory_symlink(Outside.Get() / "secret", Content.Get() / "Out");
	std::filesystem::create_symlink(Outside.Get() / "file.png", Content.Get() / "OutFile");
	// This link leads to a folder inside Content, so being inside must not make the deletion
	// follow it.
	std::filesystem::create_directory_symlink(Content.Get() / "Models", Content.Get() / "Trees");
	const std::filesystem::path Root = Content.Get();
	const std::map<std::string, std::string> Before = Snapshot(Outside.Get());

	const std::string Link = "It is a link: only the link will be deleted, never what it leads to.";
	// Targets and the expected question. Folders and links mixed get a combined text, and a plain
	// file gets none.
	const std::pair<std::vector<std::string>, std::string> Warnings[] = {
	    {{"Out"}, Link},
	    {{"OutFile"}, Link},
	    {{"Models"}, "The folder and everything in it will be deleted."},
	    {{"Models", "Out"},
	     "Folders and everything in them will be deleted. A link among them is deleted alone, never what it leads to."},
	    {{"Models/Oak.glb"}, ""},
	};
	for (const auto& [Targets, Warning] : Warnings)
	{
		EXPECT_EQ(DescribeDeleteWarning(Root, Targets), Warning) << Targets.back();
	}
	for (const char* Path : {"Out", "OutFile", "Trees"})
	{
		EXPECT_TRUE(DeleteContent(Root, Path)) << Path;
		// symlink_status looks at the link itself. A plain exists() would follow it, and so could
		// not tell a removed link from one whose target was lost.
		EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Root / Path))) << Path;
	}
	EXPECT_EQ(Snapshot(Outside.Get()), Before) << "nothing outside changed";
	// Trees led to Models, so a deletion that followed the link would have taken Oak.glb with it.
	EXPECT_EQ(FTempFolder::Read(Root / "Models/Oak.glb"), "oak");
}

TEST(ContentLinkEscape, ADuplicatedFolderNeverCopiesFromALinkThatLeadsOut)
{
	FTempFolder Outside;
	Outside.Write("secret/key.png", "key");
	FTempFolder Content;
	Content.Write("Models/Oak.glb", "oak");
	std::filesystem::create_directory_symlink(Outside.Get() / "secret", Content.Get() / "Models/Out");
	// Leaving a link out is not a failure: the duplicate must still succeed.
	ASSERT_TRUE(DuplicateContent(Content.Get(), "Models"));
	EXPECT_TRUE(std::filesystem::exists(Content.Get() / "Models Copy/Oak.glb"));
	// The target outside still exists, so this catches both a copied link and a copied folder.
	EXPECT_FALSE(std::filesystem::exists(Content.Get() / "Models Copy/Out"));
}
} // namespace
