/*
 * Checks moving, renaming, duplicating and deleting inside a Content folder, on a small tree that
 * the fixture builds anew for each test. Some tests call the operation directly, while others make
 * an FContentMovePlan, or fill one by hand and pass it to ApplyContentMovePlan, to reach failures
 * halfway through. The tables run their rows in order on one tree, so a later row may rely on what
 * an earlier one moved or left alone. After a refusal the tests read files back, since an
 * operation that fails must leave everything where it was.
 */
#include "KorvoEditorUi/Content/ContentOperations.h"

#include "Content/ContentCopy.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Folds success and failure into one string, so that a table needs a single column for both: the
// new path, or the message after "error: ".
std::string Describe(const TResult<std::string>& Result)
{
	return Result ? Result.Value : "error: " + Result.Error;
}

class ContentOperations : public testing::Test
{
protected:
	void SetUp() override
	{
		Content.Write("Oak.glb", "oak");
		Content.Write("Models/Trees/Pine.glb", "pine");
		Content.Write("Models/.cache/x", "hidden");
		Content.Write("Models/Readme.txt", "r");
		// Shares its first letters with Models/Trees, to catch a check for "inside itself" that
		// compares bare text.
		std::filesystem::create_directories(Content.Get() / "Models/TreesOld");
		std::filesystem::create_directories(Content.Get() / "Models/Trees/Old");
		// A folder, not a file, under the name of the Oak.glb in the root: it stands in the way
		// when that file is moved to Props.
		std::filesystem::create_directories(Content.Get() / "Props/Oak.glb");
	}

	const std::filesystem::path& Root() const { return Content.Get(); }

	FTempFolder Content;
};

TEST_F(ContentOperations, MovesWithItsRules)
{
	struct FCase
	{
		std::string Path;
		std::string Target;
		std::string Result;
	};
	// The refused rows come first and must change nothing. Moving Trees into TreesOld is allowed,
	// as the two only share a prefix, and the last row then takes Pine.glb from where that move
	// put it.
	const FCase Cases[] = {
	    {"Models/Trees", "Models/Trees/Old", "error: A folder cannot be moved into itself."},
	    {"Models/Trees", "Models/Trees", "error: A folder cannot be moved into itself."},
	    {"Oak.glb", "", "error: 'Oak.glb' is already in that folder."},
	    {"Oak.glb", "Props", "error: 'Oak.glb' already exists in the folder 'Props'."},
	    {"Oak.glb", "Missing", "error: The folder 'Missing' does not exist."},
	    {"Missing.glb", "Props", "error: 'Missing.glb' does not exist."},
	    {"", "Props", "error: That is the Content folder itself."},
	    {"../Oak.glb", "Props", "error: '../Oak.glb' is not a path inside the Content folder."},
	    {"Models/Trees", "Models/TreesOld", "Models/TreesOld/Trees"},
	    {"Models/TreesOld/Trees/Pine.glb", "", "Pine.glb"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Describe(MoveContent(Root(), Case.Path, Case.Target)), Case.Result) << Case.Path;
	}
	EXPECT_EQ(FTempFolder::Read(Root() / "Pine.glb"), "pine");
	EXPECT_TRUE(std::filesystem::is_directory(Root() / "Props/Oak.glb")) << "the folder in the way is untouched";
}

TEST_F(ContentOperations, RenamesWithoutReplacing)
{
	Content.Write("Taken.glb", "taken");
	struct FCase
	{
		std::string Path;
		std::string Name;
		std::string Result;
	};
	// Renaming to the same name succeeds instead of finding itself in the way. The three refusals
	// leave Oak.glb in place for the row that renames it to Pine, which also shows that an
	// extension may be dropped. The result is the whole new path, as in Models/Forest, not just
	// the name.
	const FCase Cases[] = {
	    {"Oak.glb", "Oak.glb", "Oak.glb"},
	    {"Oak.glb", "Taken.glb", "error: 'Taken.glb' already exists in this folder."},
	    {"Oak.glb", "Models", "error: 'Models' already exists in this folder."},
	    {"Oak.glb", "a/b", "error: The name cannot have a '/': it separates the folders of a content path."},
	    {"Oak.glb", "Pine", "Pine"},
	    {"Models/Trees", "Forest", "Models/Forest"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Describe(RenameContent(Root(), Case.Path, Case.Name)), Case.Result) << Case.Name;
	}
	EXPECT_EQ(FTempFolder::Read(Root() / "Taken.glb"), "taken");
	EXPECT_EQ(FTempFolder::Read(Root() / "Pine"), "oak");
	EXPECT_EQ(FTempFolder::Read(Root() / "Models/Forest/Pine.glb"), "pine");
}

// A link inside Content that leads to a file a model takes along (its sidecar, a buffer its
// glTF names) breaks when the model moves or is renamed: the plan asks first, naming the link,
// whichever of the plan's files it leads to. A link to what stays asks nothing.
TEST_F(ContentOperations, ALinkToAnyFileAModelTakesAlongIsNamedBeforeItBreaks)
{
	Content.Write("Models/Tree.gltf", R"({"buffers": [{"uri": "Tree.bin"}]})");
	Content.Write("Models/Tree.bin", "bin");
	// The sidecar carries the model's full name, so it goes along with both a move and a rename.
	Content.Write("Models/Tree.gltf.kanim", R"({"Clips": []})");
	std::filesystem::create_directories(Root() / "Links");
	struct FCase
	{
		const char* Link;
		const char* Leads; // relative to the link's folder
		// The link as the message quotes it; empty when the plan must succeed without asking.
		std::string Refusal;
	};
	const FCase Cases[] = {
	    {"Links/Tree.gltf", "../Models/Tree.gltf", "'Links/Tree.gltf'"},
	    {"Links/Tree.kanim", "../Models/Tree.gltf.kanim", "'Links/Tree.kanim'"},
	    {"Links/Tree.bin", "../Models/Tree.bin", "'Links/Tree.bin'"},
	    {"Links/Readme.txt", "../Models/Readme.txt", ""},
	};
	for (const FCase& Case : Cases)
	{
		std::filesystem::create_symlink(Case.Leads, Root() / Case.Link);
		// Planning moves nothing, so every row can use the same model in the same place.
		const TResult<FContentMovePlan> Move = PlanMoveContent(Root(), "Models/Tree.gltf", "Props");
		const TResult<FContentMovePlan> Rename = PlanRenameContent(Root(), "Models/Tree.gltf", "Oak.gltf");
		if (Case.Refusal.empty())
		{
			EXPECT_TRUE(Move) << Case.Link << ": " << Move.Error;
			EXPECT_TRUE(Rename) << Case.Link << ": " << Rename.Error;
		}
		else
		{
			EXPECT_EQ(Move.Error,
			          "Moving 'Models/Tree.gltf' would break these links inside Content: " + Case.Refusal + ".");
			// Tree.bin keeps its name when the model is renamed, because the glTF goes on naming
			// it, so a link to it still works. The model and its sidecar do change names.
			const bool bRenameBreaks = std::string_view(Case.Link) != "Links/Tree.bin";
			EXPECT_EQ(Rename.Error, bRenameBreaks ? "Renaming 'Models/Tree.gltf' would break these links inside "
			                                        "Content: " +
			                                            Case.Refusal + "."
			                                      : std::string())
			    << "a rename leaves the files the model names where they are";
			// The last argument agrees to break the links: the plan then succeeds and lists them
			// in BrokenLinks instead of refusing.
			const TResult<FContentMovePlan> Agreed = PlanMoveContent(Root(), "Models/Tree.gltf", "Props", true);
			ASSERT_TRUE(Agreed) << Agreed.Error;
			EXPECT_EQ(Agreed.Value.BrokenLinks, std::vector<std::string>{Case.Link});
		}
		// Taken away before the next row, or its message would name this link too.
		std::filesystem::remove(Root() / Case.Link);
	}
}

TEST_F(ContentOperations, APlanWhoseSecondRenameFailsLeavesTheFirstItemWhereItWas)
{
	// The second change meets the folder that stands at Props/Oak.glb.
	FContentMovePlan Plan;
	// Filled by hand to reach a failure while the plan is being applied. The first change is
	// possible by itself; only the second is blocked.
	Plan.Changes = {{"Oak.glb", "Models/Oak.glb"}, {"Models/Readme.txt", "Props/Oak.glb"}};
	EXPECT_EQ(ApplyContentMovePlan(Root(), Plan, "move").Error, "'Oak.glb' already exists there.");
	// A plan is carried out as a whole or not at all, so the first item must be back in its old
	// place and absent from the new one.
	EXPECT_EQ(FTempFolder::Read(Root() / "Oak.glb"), "oak");
	EXPECT_FALSE(std::filesystem::exists(Root() / "Models/Oak.glb"));
	EXPECT_EQ(FTempFolder::Read(Root() / "Models/Readme.txt"), "r");
	EXPECT_TRUE(std::filesystem::is_directory(Root() / "Props/Oak.glb"));
}

// A plan's moves never pass through a link among a path's folders, wherever the link leads: in
// from outside, out of Content, or into a folder that would be made behind it. The first item,
// already moved, is put back.
TEST_F(ContentOperations, APlanThatWouldMoveThroughALinkIsRefused)
{
	const FTempFolder Outside;
	Outside.Write("secret.txt", "the user's");
	std::filesystem::create_directory_symlink(Outside.Get(), Root() / "L");
	// Leads to a folder inside Content and is refused all the same: what counts is that a link is
	// on the way, not where it leads.
	std::filesystem::create_directory_symlink(Root() / "Models", Root() / "Short");
	Content.Write("planted.txt", "planted");
	struct FCase
	{
		FContentPathChange Change;
		const char* Link;
	};
	const FCase Cases[] = {
	    {{"L/secret.txt", "grabbed.txt"}, "L"},
	    {{"planted.txt", "L/planted.txt"}, "L"},
	    {{"planted.txt", "L/made/planted.txt"}, "L"},
	    {{"Short/Readme.txt", "Readme.txt"}, "Short"},
	};
	for (const FCase& Case : Cases)
	{
		FContentMovePlan Plan;
		// The first change is valid, as Props/Oak.glb is a folder that can take the file. It puts
		// a move before the refused one, and if it were not undone, the next row would find no
		// Oak.glb.
		Plan.Changes = {{"Oak.glb", "Props/Oak.glb/Oak.glb"}, Case.Change};
		EXPECT_EQ(ApplyContentMovePlan(Root(), Plan, "move").Error,
		          "Cannot move '" + Case.Change.OldPath + "' to '" + Case.Change.NewPath + "': '" + Case.Link +
		              "' on the way is a symbolic link, which the editor never moves anything through.")
		    << Case.Change.OldPath;
		EXPECT_EQ(FTempFolder::Read(Root() / "Oak.glb"), "oak");
		EXPECT_EQ(FTempFolder::Read(Root() / "planted.txt"), "planted");
		EXPECT_EQ(FTempFolder::Read(Root() / "Models/Readme.txt"), "r");
	}
	EXPECT_EQ(FTempFolder::Read(Outside.Get() / "secret.txt"), "the user's");
	// The empty braces are the end iterator. The single entry is secret.txt, so neither
	// planted.txt nor the folder "made" was created.
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Outside.Get()), {}), 1) << "nothing made outside";
}

TEST_F(ContentOperations, DuplicatesUnderCopyNames)
{
	// " Copy" goes before the extension, and a number follows only when that name is taken. A copy
	// of a copy gets a second " Copy" instead of a higher number, as the third call shows.
	EXPECT_EQ(Describe(DuplicateContent(Root(), "Oak.glb")), "Oak Copy.glb");
	EXPECT_EQ(Describe(DuplicateContent(Root(), "Oak.glb")), "Oak Copy 2.glb");
	EXPECT_EQ(Describe(DuplicateContent(Root(), "Oak Copy.glb")), "Oak Copy Copy.glb");
	EXPECT_EQ(FTempFolder::Read(Root() / "Oak Copy 2.glb"), "oak");
	EXPECT_EQ(Describe(DuplicateContent(Root(), "Models")), "Models Copy");
	EXPECT_EQ(FTempFolder::Read(Root() / "Models Copy/Trees/Pine.glb"), "pine");
	// TreesOld is empty, so folders have to be copied for themselves and not just as the parents
	// of files.
	EXPECT_TRUE(std::filesystem::is_directory(Root() / "Models Copy/TreesOld"));
	EXPECT_FALSE(std::filesystem::exists(Root() / "Models Copy/.cache")) << "hidden entries are not copied";
	EXPECT_EQ(Describe(DuplicateContent(Root(), "")), "error: That is the Content folder itself.");
}

TEST_F(ContentOperations, ADuplicateNeverFollowsALinkBackIntoItself)
{
	// The link leads back to a folder above it, so a copy that followed it would never reach an
	// end.
	std::filesystem::create_directory_symlink(Root() / "Models", Root() / "Models/Trees/Loop");
	ASSERT_EQ(Describe(DuplicateContent(Root(), "Models")), "Models Copy");
	EXPECT_TRUE(std::filesystem::exists(Root() / "Models Copy/Trees/Pine.glb"));
	// The link is left out and the rest of the folder is still copied.
	EXPECT_FALSE(std::filesystem::exists(Root() / "Models Copy/Trees/Loop"));
}

TEST_F(ContentOperations, AFailedFolderCopyRemovesOnlyWhatItMade)
{
	// A pipe cannot be copied as a file, for any user.
	ASSERT_EQ(::mkfifo((Root() / "Models/Trees/pipe").c_str(), 0644), 0);
	const TResult<std::string> Copy = DuplicateContent(Root(), "Models");
	// rfind from position 0 tests for a prefix. The text after the colon is the system's own
	// reason and may differ, so it is not compared.
	EXPECT_EQ(Copy.Error.rfind("Cannot copy " + (Root() / "Models/Trees/pipe").string() + ": ", 0), 0u) << Copy.Error;
	// The copy had already begun when it met the pipe, so what was made of it has to be removed
	// again.
	EXPECT_FALSE(std::filesystem::exists(Root() / "Models Copy"));

	std::filesystem::create_directories(Root() / "Existing");
	Content.Write("Existing/mine.txt", "mine");
	// The target already exists, so making it fails. Cleaning up after a failure must cover only
	// folders the copy itself made, or this would delete the user's file.
	const FStatus Merged = ContentPaths::CopyTree(Root() / "Props", Root() / "Existing", {});
	EXPECT_EQ(Merged.Error.rfind("Cannot make " + (Root() / "Existing").string() + ": ", 0), 0u) << Merged.Error;
	EXPECT_EQ(FTempFolder::Read(Root() / "Existing/mine.txt"), "mine") << "never merged into, never removed";
}

TEST_F(ContentOperations, DeletesTreesAndOnlyWhatExists)
{
	// A missing item is an error, not a deletion with nothing to do.
	EXPECT_EQ(DeleteContent(Root(), "Missing").Error, "'Missing' does not exist.");
	EXPECT_EQ(DeleteContent(Root(), "").Error, "That is the Content folder itself.");
	// Models holds nested folders and a hidden one, and they must all go in one call.
	ASSERT_TRUE(DeleteContent(Root(), "Models"));
	EXPECT_FALSE(std::filesystem::exists(Root() / "Models"));
	EXPECT_TRUE(std::filesystem::exists(Root() / "Oak.glb"));
}
} // namespace
