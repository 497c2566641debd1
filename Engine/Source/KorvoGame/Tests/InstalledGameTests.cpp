/*
 * Tests opening an installed game, checking its content against the manifest and finding the
 * running program's own path. FGameFolder builds a matching manifest and Content folder; the tests
 * then damage the files and compare the report. OpenInstalledGame looks only for the manifest, the
 * Content folder and the start scenes, while VerifyGameContent reads the listed files and compares
 * them. The last two tests start a copy of this test program, so their outcome is the copy's exit
 * code.
 */
#include "KorvoGame/InstalledGame.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// A plain 64-bit FNV-1a over the whole text, kept apart from DescribeFile so that its result can
// be checked against a second calculation. Empty input returns the starting value.
std::uint64_t HashInOnePass(std::string_view Bytes)
{
	std::uint64_t Hash = 0xcbf29ce484222325ull;
	for (const char Byte : Bytes)
	{
		// Without the cast, a byte from 0x80 up would be negative where char is signed, and its
		// sign bits would spill into the upper part of the hash.
		Hash = (Hash ^ static_cast<std::uint8_t>(Byte)) * 0x100000001b3ull;
	}
	return Hash;
}

// A game folder with the given content files, listed with their true sizes and hashes.
class FGameFolder
{
public:
	using FFiles = std::vector<std::pair<std::string, std::string>>;

	explicit FGameFolder(const FFiles& ContentFiles)
	{
		Manifest.Name = "Test";
		for (const auto& [Path, Bytes] : ContentFiles)
		{
			Folder.Write(std::filesystem::path("Content") / Path, Bytes);
			Manifest.Files.push_back(FGameFile{Path, Bytes.size(), HashInOnePass(Bytes)});
			// At least one file must be under Scenes/, since a manifest without scenes is refused
			// on opening. A .kmap file elsewhere is listed as content but not as a start scene.
			if (Path.starts_with("Scenes/"))
			{
				Manifest.Scenes.push_back(Path);
			}
		}
		WriteManifest();
	}

	// A later change to Manifest reaches the disk only when this is called again.
	void WriteManifest() const { Folder.Write("Game.json", WriteGameManifest(Manifest)); }

	FTempFolder Folder;
	FGameManifest Manifest;
};

TEST(InstalledGame, OpensFolderOrManifestFile)
{
	const FGameFolder Game(FGameFolder::FFiles{{"Scenes/Main.kmap", "{}"}});
	for (const std::filesystem::path& Path : {Game.Folder.Get(), Game.Folder.Get() / "Game.json"})
	{
		const TResult<FInstalledGame> Opened = OpenInstalledGame(Path);
		ASSERT_TRUE(Opened) << Opened.Error;
		EXPECT_EQ(Opened.Value.Folder, Game.Folder.Get());
		EXPECT_EQ(Opened.Value.ContentFolder, Game.Folder.Get() / "Content");
		EXPECT_EQ(Opened.Value.Manifest.Scenes, std::vector<std::string>{"Scenes/Main.kmap"});
	}
}

TEST(InstalledGame, OpenFailures)
{
	const FTempFolder Empty;
	EXPECT_EQ(OpenInstalledGame(Empty.Get()).Error,
	          "Cannot read the game manifest '" + (Empty.Get() / "Game.json").string() + "'");

	FTempFolder ContentIsFile;
	FGameManifest Manifest;
	Manifest.Scenes = {"Scenes/A.kmap", "Scenes/B.kmap"};
	const std::filesystem::path ManifestFile = ContentIsFile.Write("Game.json", WriteGameManifest(Manifest));
	ContentIsFile.Write("Content", "not a folder");
	EXPECT_EQ(OpenInstalledGame(ContentIsFile.Get()).Error,
	          "The game has no Content folder next to " + ManifestFile.string());

	FTempFolder MissingScene;
	MissingScene.Write("Game.json", WriteGameManifest(Manifest));
	MissingScene.Write("Content/Scenes/A.kmap", "{}");
	// A folder with the scene's name does not count as the scene. A.kmap exists, so the error must
	// name the second one.
	std::filesystem::create_directories(MissingScene.Get() / "Content/Scenes/B.kmap");
	EXPECT_EQ(OpenInstalledGame(MissingScene.Get()).Error,
	          "The start scene 'Scenes/B.kmap' is missing from the game's Content folder");
}

TEST(InstalledGame, DescribesFilesAcrossBlockBoundaries)
{
	const FTempFolder Folder;
	const TResult<FGameFile> Empty = DescribeFile(Folder.Write("empty", ""), "empty");
	ASSERT_TRUE(Empty);
	EXPECT_EQ(Empty.Value.Size, 0u);
	EXPECT_EQ(Empty.Value.Hash, 0xcbf29ce484222325ull);
	// One byte less than 64 KiB, exactly that, one more, and three times that plus 3392 bytes, to
	// catch a lost or repeated piece at the edge of a read.
	for (const std::size_t Size : {65535u, 65536u, 65537u, 200000u})
	{
		std::string Bytes(Size, '\0');
		for (std::size_t Index = 0; Index < Size; ++Index)
		{
			// The shift makes neighbouring 64 KiB stretches differ: byte 0 is 0, but byte 65536 is
			// 128. With a plain repeating pattern, reading one stretch twice could go unnoticed.
			Bytes[Index] = static_cast<char>((Index * 131) ^ (Index >> 9));
		}
		// The recorded path is the one passed in, not the file's place on disk.
		const TResult<FGameFile> Described = DescribeFile(Folder.Write("f", Bytes), "Sub/f");
		ASSERT_TRUE(Described) << Size;
		EXPECT_EQ(Described.Value.Path, "Sub/f");
		EXPECT_EQ(Described.Value.Size, Size);
		EXPECT_EQ(Described.Value.Hash, HashInOnePass(Bytes)) << Size;
	}
	const std::filesystem::path Missing = Folder.Get() / "missing";
	EXPECT_EQ(DescribeFile(Missing, "missing").Error,
	          "Cannot read a game file: '" + Missing.string() + "' does not exist");
	const std::filesystem::path Folded = Folder.Get() / "folder";
	std::filesystem::create_directories(Folded);
	EXPECT_EQ(DescribeFile(Folded, "folder").Error,
	          "Cannot read a game file: '" + Folded.string() + "' is not a regular file (a folder, device or pipe)");
}

TEST(InstalledGame, VerificationOfAnIntactGamePasses)
{
	const FGameFolder Game(FGameFolder::FFiles{{"Scenes/Main.kmap", "{}"}, {"Scripts/a.lua", "print(1)"}});
	const TResult<FInstalledGame> Opened = OpenInstalledGame(Game.Folder.Get());
	ASSERT_TRUE(Opened) << Opened.Error;
	const FStatus Status = VerifyGameContent(Opened.Value);
	EXPECT_TRUE(Status) << Status.Error;
}

TEST(InstalledGame, VerificationWithoutFileListFails)
{
	FInstalledGame Game;
	// An empty list is an error, so a game that was never exported cannot pass as verified.
	EXPECT_EQ(VerifyGameContent(Game).Error,
	          "The manifest lists no files, so there is nothing to check (it is not an exported game)");
}

TEST(InstalledGame, VerificationReportsProblemsInManifestOrder)
{
	FGameFolder Game(FGameFolder::FFiles{{"Scenes/Main.kmap", "{}"},
	                                     {"a.png", "png"},
	                                     {"b.kmap", "b"},
	                                     {"c.lua", "c"},
	                                     {"d.wav", "d"},
	                                     {"e.kmat", "e"},
	                                     {"f", "f"}});
	const std::filesystem::path Content = Game.Folder.Get() / "Content";
	Game.Folder.Write("Content/a.png", "pnG"); // same size, other bytes
	// This can be removed and the game still opens below, because b.kmap is not under Scenes/ and
	// so is no start scene.
	std::filesystem::remove(Content / "b.kmap");
	std::filesystem::remove(Content / "c.lua");
	std::filesystem::create_directories(Content / "c.lua"); // a folder counts as missing
	Game.Folder.Write("Content/d.wav", "dd");
	FInstalledGame Opened = OpenInstalledGame(Game.Folder.Get()).Value;
	EXPECT_EQ(VerifyGameContent(Opened).Error,
	          "4 of 7 files are damaged or missing (changed: a.png, missing: b.kmap, missing: c.lua, changed: d.wav)");
	// The game is not opened again: each verification reads the files anew against the manifest
	// already in memory.
	Game.Folder.Write("Content/e.kmat", "E");
	EXPECT_EQ(VerifyGameContent(Opened).Error, "5 of 7 files are damaged or missing (changed: a.png, missing: b.kmap, "
	                                           "missing: c.lua, changed: d.wav, changed: e.kmat)");
	// With a sixth problem the count goes on, but only the first five are named and "..." stands
	// for the rest.
	Game.Folder.Write("Content/f", "F");
	EXPECT_EQ(VerifyGameContent(Opened).Error, "6 of 7 files are damaged or missing (changed: a.png, missing: b.kmap, "
	                                           "missing: c.lua, changed: d.wav, changed: e.kmat, ...)");
}

// Permissions do not stop the superuser, who runs the tests in CI; this program's own memory
// file is a regular file whose first page cannot be read by anyone.
TEST(InstalledGame, UnreadableFileIsReported)
{
	FGameFolder Game(FGameFolder::FFiles{{"Scenes/Main.kmap", "{}"}, {"secret", "s"}});
	std::filesystem::remove(Game.Folder.Get() / "Content/secret");
	// The link is followed to a file that exists, so the failure comes from reading it and is
	// reported as unreadable, not missing or changed.
	std::filesystem::create_symlink("/proc/self/mem", Game.Folder.Get() / "Content/secret");
	EXPECT_EQ(VerifyGameContent(OpenInstalledGame(Game.Folder.Get()).Value).Error,
	          "1 of 2 files are damaged or missing (unreadable: secret)");
}

TEST(InstalledGame, ExecutablePathIsThisProgram)
{
	const std::filesystem::path Path = GetExecutablePath();
	// The name must match the test program's file name, and the copies made below have to keep it.
	EXPECT_EQ(Path.filename(), "KorvoGameTests");
	EXPECT_TRUE(std::filesystem::is_regular_file(Path));
}

TEST(InstalledGame, ExecutablePathLongerThanTheFirstBuffer)
{
	const FTempFolder Folder;
	std::filesystem::path Long = Folder.Get();
	for (int Index = 0; Index < 12; ++Index)
	{
		// Twelve folders of 60 letters and a separator add 732 characters, well past the 512
		// checked below, while each name stays within the usual limit of 255.
		Long /= std::string(60, static_cast<char>('a' + Index));
	}
	std::filesystem::create_directories(Long);
	const std::filesystem::path Copy = Long / "KorvoGameTests";
	std::filesystem::copy_file(GetExecutablePath(), Copy);
	ASSERT_GT(Copy.string().size(), 512u);
	// The filter has to follow any rename of the test above: by default GoogleTest exits with 0
	// when no test matches.
	const std::string Command =
	    "'" + Copy.string() + "' --gtest_filter=InstalledGame.ExecutablePathIsThisProgram >/dev/null";
	EXPECT_EQ(std::system(Command.c_str()), 0) << "the copy found its own long path";
}

// A program whose file is replaced while it runs, as a rebuild or an upgrade does, still names
// the place it was started from, where its replacement now is: the editor starts itself again
// from there. Run in a copy of this program, which replaces its own file.
TEST(InstalledGame, ExecutablePathOfAReplacedProgramIsWhereItWasStarted)
{
	// Only the copy started below has this variable. It does its part and returns, so it does not
	// start a further copy.
	if (std::getenv("KORVO_TEST_REPLACE_OWN_FILE") != nullptr)
	{
		const std::filesystem::path Started = GetExecutablePath();
		const std::filesystem::path Replacement = Started.string() + ".new";
		// Linux refuses to write into the file of a running program, but a rename can put another
		// file in its place. The new file is made beside the old one because a rename cannot cross
		// file systems.
		std::filesystem::copy_file(Started, Replacement);
		std::filesystem::rename(Replacement, Started);
		EXPECT_EQ(GetExecutablePath(), Started);
		return;
	}
	const FTempFolder Folder;
	const std::filesystem::path Copy = Folder.Get() / "KorvoGameTests";
	std::filesystem::copy_file(GetExecutablePath(), Copy);
	// Setting the variable inside the command gives it to the copy alone and leaves this process's
	// environment as it was.
	const std::string Command = "KORVO_TEST_REPLACE_OWN_FILE=1 '" + Copy.string() +
	                            "' --gtest_filter=InstalledGame.ExecutablePathOfAReplacedProgramIsWhereItWasStarted "
	                            ">/dev/null";
	EXPECT_EQ(std::system(Command.c_str()), 0) << "the replaced copy named another path";
}
} // namespace
