/*
 * Pins down which names and paths the editor accepts for content, and how it splits, numbers and
 * remaps them. Most tests are tables of inputs with the exact expected result or error text, so
 * changing a message means changing it here as well. The last three tests cover the ContentPaths
 * helpers, which check a content path, turn it into a path on disk, read files and cut path
 * strings. Tests that need a disk make their own temporary folder, and none depends on another.
 */
#include "KorvoEditorUi/Content/ContentNames.h"

#include "Content/ContentPaths.h"
#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/OrdinaryUser.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
TEST(ContentNames, ValidatesNames)
{
	const std::string Slash = "The name cannot have a '/': it separates the folders of a content path.";
	// Where carries the position, counted in bytes from zero, and the value: the tab in "a\tb" is
	// "byte 1 is 0x09".
	const auto Control = [](const char* Where)
	{
		return std::string("The name holds a control character (") + Where +
		       "); a path cannot hold one, so a file named so would never load.";
	};
	const auto Windows = [](char Character)
	{
		return std::string("The name cannot have a '") + Character +
		       "': Windows refuses it in file names, so no content path may hold it and a file named so would never "
		       "load.";
	};
	const std::string Ends = "The name cannot start with a dot or a space, or end with a dot or a space.";
	const std::string Length = "The name must be 1 to 128 characters.";
	struct FCase
	{
		std::string Name;
		// Empty when the name is valid.
		std::string Error;
	};
	// Some rows pin which rule wins: "a%/b" breaks two and must report the slash. The bytes C2 85
	// are one UTF-8 control character, reported at its second byte, yet the Japanese name holds
	// 0x97 and 0x9C and is valid, so such bytes cannot be judged alone. Reserved names are matched
	// without case and up to the first dot, as in "lpt9.tar.gz", while COM0, LPT10 and "console"
	// are ordinary names.
	const FCase Cases[] = {
	    {std::string(128, 'a'), ""},
	    {std::string(129, 'a'), Length},
	    {"", Length},
	    {"a\tb", Control("byte 1 is 0x09")},
	    {"a\xC2\x85"
	     "b",
	     Control("byte 2 is 0x85")},
	    {"a/b", Slash},
	    {"a\x7F", Control("byte 1 is 0x7F")},
	    {"a\\b", "The name cannot have a '\\': it separates folders on Windows, so no content path may hold it."},
	    {"Cr:ate.gltf",
	     "The name cannot have a ':': the engine reads it as a drive or as a scheme such as builtin:, so "
	     "a file named so would never load."},
	    {"What?.png", Windows('?')},
	    {"a<b>.png", Windows('<')},
	    {"Say \"Hi\"", Windows('"')},
	    {"a|b", Windows('|')},
	    {"a*b", Windows('*')},
	    {"Bob's", ""},
	    {"A#B x+y -dash", ""},
	    {"\xE6\x97\xA5\xE6\x9C\xAC", ""},
	    {"100%", ContentNamePercentError},
	    {"a%20b.png", ContentNamePercentError},
	    {"a%/b", Slash},
	    {"Caf\xC3\xA9.png", ""},
	    {" a", Ends},
	    {"a ", Ends},
	    {".a", Ends},
	    {"a.", Ends},
	    {"a b.c", ""},
	    {"con", "'con' is a name that Windows reserves."},
	    {"Con.txt", "'Con.txt' is a name that Windows reserves."},
	    {"lpt9.tar.gz", "'lpt9.tar.gz' is a name that Windows reserves."},
	    {"COM0", ""},
	    {"LPT10", ""},
	    {"console", ""},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ValidateContentName(Case.Name).Error, Case.Error) << Case.Name;
	}
}

TEST(ContentNames, SplitsAtTheLastDotThatIsNotTheFirstByte)
{
	struct FCase
	{
		std::string Name;
		std::string Stem;
		std::string Extension;
	};
	// Stem and extension put together give the name back, which is why "end." keeps its dot as the
	// extension.
	const FCase Cases[] = {
	    {"archive.tar.gz", "archive.tar", ".gz"},
	    {"end.", "end", "."},
	    {".gitignore", ".gitignore", ""},
	    {"Model", "Model", ""},
	    {"Oak.glb", "Oak", ".glb"},
	};
	for (const FCase& Case : Cases)
	{
		// Filled beforehand, so that a split which leaves an output untouched when there is no
		// extension is caught.
		std::string Stem = "old";
		std::string Extension = "old";
		SplitContentName(Case.Name, Stem, Extension);
		EXPECT_EQ(Stem, Case.Stem) << Case.Name;
		EXPECT_EQ(Extension, Case.Extension) << Case.Name;
	}
}

TEST(ContentNames, FindsTheFirstFreeNumberedName)
{
	FTempFolder Folder;
	Folder.Write("Oak.glb", "");
	Folder.Write("Oak 2.glb", "");
	std::filesystem::create_directory(Folder.Get() / "Models");
	// Its target does not exist, so a check that follows links would take the name for free.
	std::filesystem::create_symlink(Folder.Get() / "nowhere", Folder.Get() / "Dangling");
	// Numbering starts at 2: Oak.glb and Oak 2.glb are taken, so 3 is the first free one.
	EXPECT_EQ(MakeUniqueContentName(Folder.Get(), "Oak", ".glb"), "Oak 3.glb");
	EXPECT_EQ(MakeUniqueContentName(Folder.Get(), "Models", ""), "Models 2");
	EXPECT_EQ(MakeUniqueContentName(Folder.Get(), "Pine", ".glb"), "Pine.glb");
	EXPECT_EQ(MakeUniqueContentName(Folder.Get(), "Dangling", ""), "Dangling 2") << "a dangling link takes its name";
}

TEST(ContentNames, AnUnreadableFolderHasNoFreeName)
{
	FTempFolder Folder;
	std::filesystem::create_directory(Folder.Get() / "Locked");
	// The block runs in a child process, so the change of user and permissions does not reach the
	// other tests. An ordinary user is needed because root may read a folder whatever its
	// permissions. The child prints the name to stderr, where the pattern expects it to be empty:
	// a folder that cannot be searched gives no name, rather than one that may be taken.
	EXPECT_EXIT(
	    {
		    BecomeOrdinaryUser(Folder.Get());
		    std::filesystem::permissions(Folder.Get() / "Locked", std::filesystem::perms::none);
		    const std::string Name = MakeUniqueContentName(Folder.Get() / "Locked", "Oak", ".glb");
		    std::fprintf(stderr, "name '%s'", Name.c_str());
		    EndDeathTestChild(0);
	    },
	    testing::ExitedWithCode(0), "^name ''");
}

TEST(ContentNames, GivesModuleNamesOnlyDirectlyInsideScripts)
{
	EXPECT_EQ(GetScriptName("Scripts/Player.lua"), "Player");
	// In turn: a subfolder, the wrong case in the folder, the wrong case in the extension, no
	// stem, no Scripts folder, and an empty path.
	for (const char* Path :
	     {"Scripts/AI/Enemy.lua", "scripts/Player.lua", "Scripts/Player.LUA", "Scripts/.lua", "Player.lua", ""})
	{
		EXPECT_EQ(GetScriptName(Path), "") << Path;
	}
}

TEST(ContentNames, MapsPathsBelowAMovedItem)
{
	// Only the leading "Models" is replaced; "/Trees/Oak.glb" is kept as it is.
	EXPECT_EQ(MapContentPath("Models/Trees/Oak.glb", "Models", "Props/Models"), "Props/Models/Trees/Oak.glb");
	EXPECT_EQ(MapContentPath("Models", "Models", "Props/Models"), "Props/Models");
	// A match must end at a slash or at the end of the path. ModelsOld only begins with the same
	// letters, so it stays.
	EXPECT_EQ(MapContentPath("ModelsOld/Oak.glb", "Models", "Props"), "ModelsOld/Oak.glb");
	EXPECT_EQ(MapContentPath("Models2", "Models", "Props"), "Models2");
	// An empty old path matches an empty path alone; it does not act as a root above everything,
	// as the next line shows.
	EXPECT_EQ(MapContentPath("", "", "X"), "X");
	EXPECT_EQ(MapContentPath("a/b", "", "X"), "a/b");
}

TEST(ContentPaths, ResolvesOnlySafePathsThatStayInside)
{
	FTempFolder Outside;
	FTempFolder Content;
	std::filesystem::create_directory_symlink(Outside.Get(), Content.Get() / "Link");
	for (const char* Path : {"../x", "/x", "a//b", "a/./b", "a\\b", "a/"})
	{
		EXPECT_EQ(ContentPaths::Resolve(Content.Get(), Path, true).Error,
		          "'" + std::string(Path) + "' is not a path inside the Content folder.");
	}
	// The last argument says whether the Content folder itself, the empty path, is accepted.
	EXPECT_EQ(ContentPaths::Resolve(Content.Get(), "", true).Value, Content.Get());
	EXPECT_EQ(ContentPaths::Resolve(Content.Get(), "", false).Error, "That is the Content folder itself.");
	// x.png does not exist behind the link, so the refusal cannot depend on the last part being
	// there.
	EXPECT_EQ(ContentPaths::Resolve(Content.Get(), "Link/x.png", false).Error,
	          "'Link/x.png' leads outside the Content folder through a symbolic link.");
	// Neither Models nor New.png exists: a path for something yet to be made must resolve as well.
	EXPECT_EQ(ContentPaths::Resolve(Content.Get(), "Models/New.png", false).Value, Content.Get() / "Models/New.png");
}

TEST(ContentPaths, ReadsWholeFilesAsTheyAre)
{
	FTempFolder Folder;
	// The length is passed because a string built from the bare literal would end at the zero
	// byte. The zero and the line ending must both come back unchanged.
	const std::filesystem::path File = Folder.Write("Main.kmap", std::string("a\0b\r\n", 5));
	bool bOpened = false;
	EXPECT_EQ(ContentPaths::ReadText(File, bOpened), std::string("a\0b\r\n", 5));
	EXPECT_TRUE(bOpened);
	// A missing file and an empty one give the same text, so only bOpened tells them apart. It is
	// still true from the call before and has to be reset.
	EXPECT_EQ(ContentPaths::ReadText(Folder.Get() / "missing", bOpened), "");
	EXPECT_FALSE(bOpened);
}

TEST(ContentPaths, StringHelpers)
{
	EXPECT_EQ(ContentPaths::Join("", "a"), "a");
	EXPECT_EQ(ContentPaths::Join("x/y", "a"), "x/y/a");
	EXPECT_EQ(ContentPaths::ParentOf("x/y/a"), "x/y");
	EXPECT_EQ(ContentPaths::ParentOf("a"), "");
	EXPECT_EQ(ContentPaths::NameOf("x/y/a"), "a");
	EXPECT_EQ(ContentPaths::NameOf("a"), "a");
	// Only ASCII letters change; the two bytes of the accented capital stay as they are.
	EXPECT_EQ(ContentPaths::ToLower("AbC\xC3\x89"), "abc\xC3\x89");
	// A suffix or prefix longer than the text is simply no match.
	EXPECT_FALSE(ContentPaths::EndsWith("a", "ab"));
	EXPECT_FALSE(ContentPaths::StartsWith("a", "ab"));
}
} // namespace
