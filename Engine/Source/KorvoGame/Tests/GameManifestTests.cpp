/*
 * Pins down the game manifest: its JSON form, its validation rules and the exact sentence for each
 * way it can fail here. ParseGameManifest reads the text member by member and then applies the
 * same rules that ValidateGameManifest and ValidateGameName are tested for directly.
 * WriteGameManifest must produce text that the parser takes back unchanged, and LoadGameManifest
 * adds the file checks and puts the path in the error. The messages are compared whole, so
 * rewording one means changing the tests with it.
 */
#include "KorvoGame/GameManifest.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A valid manifest with the given extra top-level members (each starting with a comma).
std::string MakeText(const std::string& Extra = "", const std::string& Scenes = R"(["Scenes/Main.kmap"])")
{
	// Scenes is raw JSON, not a list of names, so a case can put a wrong type there: MakeText("",
	// "[]") ends in "scenes": []}.
	return R"({"format": "korvo-game", "version": 1, "name": "My Game", "scenes": )" + Scenes + Extra + "}";
}

TEST(GameManifest, ParsesAllMembers)
{
	// Repeated start screens are kept in order, and the unknown key 'extra' inside a file entry is
	// ignored, although an unknown key at the top level is an error. The 16 hex digits
	// 00000000000000ff become the number 255.
	const TResult<FGameManifest> Manifest = ParseGameManifest(MakeText(
	    R"(, "startScreens": ["Menu", "Menu"], "include": ["Extra/a.txt"], "game": {"windowTitle": "T"},
		"files": [{"path": "Scenes/Main.kmap", "size": 12, "hash": "00000000000000ff", "extra": true}])"));
	ASSERT_TRUE(Manifest) << Manifest.Error;
	EXPECT_EQ(Manifest.Value.Name, "My Game");
	EXPECT_EQ(Manifest.Value.Scenes, std::vector<std::string>{"Scenes/Main.kmap"});
	EXPECT_EQ(Manifest.Value.StartScreens, (std::vector<std::string>{"Menu", "Menu"}));
	EXPECT_EQ(Manifest.Value.Include, std::vector<std::string>{"Extra/a.txt"});
	EXPECT_EQ(Manifest.Value.Settings.WindowTitle, "T");
	ASSERT_EQ(Manifest.Value.Files.size(), 1u);
	EXPECT_EQ(Manifest.Value.Files[0].Path, "Scenes/Main.kmap");
	EXPECT_EQ(Manifest.Value.Files[0].Size, 12u);
	EXPECT_EQ(Manifest.Value.Files[0].Hash, 0xffu);
}

TEST(GameManifest, ParserRejectsWithExactMessages)
{
	struct FCase
	{
		std::string Text;
		const char* Error;
	};
	// The cases below hold c_str() pointers into this string, so it must outlive them and stay
	// unchanged.
	const std::string Entry =
	    R"(Each entry of 'files' needs a 'path' (text), a 'size' (number) and a 'hash' (16 hex digits))";
	const std::string ScenePath = "must be a path inside the Content folder that ends with .kmap";
	// Many cases have more than one problem and so fix the order of the checks: unknown keys come
	// before the format, the format before the version, and the name's rules before the empty
	// scene list. The version must be a JSON integer, so 1.0 and "1" both fail. A hash of 15
	// digits or with a capital A is refused, as is a negative or fractional size.
	const FCase Cases[] = {
	    {"", "The game manifest is not a JSON object"},
	    {"[1]", "The game manifest is not a JSON object"},
	    {"{\"format\": \"korvo-game\", // comment\n}", "The game manifest is not a JSON object"},
	    {R"({"format": "other", "title": 1})", "The game manifest has an unknown key 'title'"},
	    {R"({"version": 1, "name": "x", "scenes": []})", "The game manifest must have \"format\": \"korvo-game\""},
	    {R"({"format": "korvo-game", "version": 2})", "The game manifest must have \"version\": 1"},
	    {R"({"format": "korvo-game", "version": "1"})", "The game manifest must have \"version\": 1"},
	    {R"({"format": "korvo-game", "version": 1.0})", "The game manifest must have \"version\": 1"},
	    {R"({"format": "korvo-game", "version": 1, "name": 5})", "The game manifest needs a 'name' (text)"},
	    {MakeText("", R"("Scenes/Main.kmap")"), "'scenes' must be a list of text"},
	    {MakeText(R"(, "startScreens": [1])"), "'startScreens' must be a list of text"},
	    {MakeText(R"(, "include": {})"), "'include' must be a list of text"},
	    {MakeText(R"(, "game": {"windowMode": "Fullscreen"})"),
	     "'game.windowMode' must be \"windowed\" or \"fullscreen\""},
	    {MakeText(R"(, "files": {})"), "'files' must be a list"},
	    {MakeText(R"(, "files": [{"path": "a", "size": -1, "hash": "0000000000000000"}])"), Entry.c_str()},
	    {MakeText(R"(, "files": [{"path": "a", "size": 10.5, "hash": "0000000000000000"}])"), Entry.c_str()},
	    {MakeText(R"(, "files": [{"path": "a", "size": 1, "hash": "000000000000000"}])"), Entry.c_str()},
	    {MakeText(R"(, "files": [{"path": "a", "size": 1, "hash": "000000000000000A"}])"), Entry.c_str()},
	    {MakeText(R"(, "files": [{"size": 1, "hash": "0000000000000000"}])"), Entry.c_str()},
	    {MakeText(R"(, "files": [3])"), Entry.c_str()},
	    {MakeText("", "[]"), "The game has no scenes: list at least one in 'scenes'"},
	    // The name is judged by the validation at the end, after the file list.
	    {R"({"format": "korvo-game", "version": 1, "name": "!", "scenes": ["a.kmap"], "files": 1})",
	     "'files' must be a list"},
	    {R"({"format": "korvo-game", "version": 1, "name": "!", "scenes": []})",
	     "The game name '!' may only have letters, digits, spaces and . _ -"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<FGameManifest> Manifest = ParseGameManifest(Case.Text);
		EXPECT_FALSE(Manifest) << Case.Text;
		EXPECT_EQ(Manifest.Error, Case.Error) << Case.Text;
	}
}

TEST(GameManifest, ValidationRules)
{
	struct FCase
	{
		std::vector<std::string> Scenes;
		std::vector<std::string> StartScreens;
		std::vector<std::string> Include;
		std::vector<std::string> Files;
		std::string Error; // empty: valid
	};
	const std::vector<std::string> Main = {"Scenes/Main.kmap"};
	// Limits are tested on both sides: 8 start screens pass and 9 fail, a name of 64 characters
	// passes and 65 fail. Duplicates are an error among scenes and files but allowed among start
	// screens and includes. The .kmap ending is case-sensitive and needs a name before it.
	const FCase Cases[] = {
	    {Main, {}, {}, {}, ""},
	    {{"Scenes/Main.KMAP"},
	     {},
	     {},
	     {},
	     "Scene 'Scenes/Main.KMAP' must be a path inside the Content folder that ends with .kmap"},
	    {{".kmap"}, {}, {}, {}, "Scene '.kmap' must be a path inside the Content folder that ends with .kmap"},
	    {{"/Scenes/Main.kmap"},
	     {},
	     {},
	     {},
	     "Scene '/Scenes/Main.kmap' must be a path inside the Content folder that ends with .kmap"},
	    {{"Scenes//Main.kmap"},
	     {},
	     {},
	     {},
	     "Scene 'Scenes//Main.kmap' must be a path inside the Content folder that ends with .kmap"},
	    {{"../Main.kmap"},
	     {},
	     {},
	     {},
	     "Scene '../Main.kmap' must be a path inside the Content folder that ends with .kmap"},
	    {{"Scenes\\Main.kmap"},
	     {},
	     {},
	     {},
	     "Scene 'Scenes\\Main.kmap' must be a path inside the Content folder that ends with .kmap"},
	    {{"a.kmap", "b.kmap", "a.kmap"}, {}, {}, {}, "Scene 'a.kmap' is listed twice"},
	    {Main, std::vector<std::string>(8, "S"), {}, {}, ""},
	    {Main, std::vector<std::string>(9, "S"), {}, {}, "A game can show at most 8 start screens"},
	    {Main, {std::string(64, 's')}, {}, {}, ""},
	    {Main, {std::string(65, 's')}, {}, {}, "A start screen needs a name (up to 64 characters)"},
	    {Main, {""}, {}, {}, "A start screen needs a name (up to 64 characters)"},
	    {Main, {}, {"a/../b"}, {}, "'include' has 'a/../b', which is not a path inside the Content folder"},
	    {Main, {}, {"x", "x"}, {}, ""},
	    {Main, {}, {}, {"C:/a"}, "'files' has 'C:/a', which is not a path inside the Content folder"},
	    {Main, {}, {}, {"Scenes/Main.kmap", "b", "b"}, "File 'b' is listed twice"},
	};
	for (const FCase& Case : Cases)
	{
		FGameManifest Manifest;
		// The name and settings keep their defaults, which the first case shows to be valid, so
		// the lists alone decide each result.
		Manifest.Scenes = Case.Scenes;
		Manifest.StartScreens = Case.StartScreens;
		Manifest.Include = Case.Include;
		for (const std::string& Path : Case.Files)
		{
			// Size and hash stay zero because these cases are about the path.
			Manifest.Files.push_back(FGameFile{Path, 0, 0});
		}
		const FStatus Status = ValidateGameManifest(Manifest);
		EXPECT_EQ(Status.bOk, Case.Error.empty()) << Case.Error;
		EXPECT_EQ(Status.Error, Case.Error);
	}
}

TEST(GameManifest, GameNameRules)
{
	struct FCase
	{
		std::string Name;
		std::string Error;
	};
	// A name breaking two rules would get the message of whichever is checked first, so each case
	// here breaks one. Letters means ASCII letters, which is why the UTF-8 name fails. "Com1.x" is
	// reserved because Windows device names count in any letter case and with any extension.
	const FCase Cases[] = {
	    {"My Game 2", ""},
	    {"a.b_c-d", ""},
	    {"", "The game name must be 1 to 64 characters"},
	    {std::string(65, 'x'), "The game name must be 1 to 64 characters"},
	    {" Game", "The game name ' Game' cannot start or end with a space or a dot"},
	    {"Game.", "The game name 'Game.' cannot start or end with a space or a dot"},
	    {"Wow!", "The game name 'Wow!' may only have letters, digits, spaces and . _ -"},
	    {"Caf\xc3\xa9", "The game name 'Caf\xc3\xa9' may only have letters, digits, spaces and . _ -"},
	    {"nul", "The game name 'nul' is reserved by Windows"},
	    {"Com1.x", "The game name 'Com1.x' is reserved by Windows"},
	};
	for (const FCase& Case : Cases)
	{
		const FStatus Status = ValidateGameName(Case.Name);
		EXPECT_EQ(Status.bOk, Case.Error.empty()) << Case.Name;
		EXPECT_EQ(Status.Error, Case.Error);
	}
}

TEST(GameManifest, ReservedDeviceNames)
{
	// The part before the first dot is what counts: lpt1.tar.gz is judged as lpt1.
	for (const char* Name : {"con", "Con.txt", "lpt1.tar.gz", "PRN", "aux", "COM9"})
	{
		EXPECT_TRUE(IsReservedFileName(Name)) << Name;
	}
	// The device name has to match whole, with one digit other than 0, so COM0, LPT10 and CONSOLE
	// are ordinary names.
	for (const char* Name : {"COM0", "LPT10", "CONSOLE", "", "xcon"})
	{
		EXPECT_FALSE(IsReservedFileName(Name)) << Name;
	}
}

TEST(GameManifest, SafeContentPaths)
{
	// Dots matter only when they make up a whole path part: "..a/b.." and "a/.hidden" pass, while
	// "a/../b" and "./a" below do not. UTF-8 bytes are accepted here, unlike in a game name.
	for (const char* Path : {"a/b.kmap", "a", "Sc\xc3\xa8nes/\xe6\x97\xa5.kmap", "a/.hidden", "..a/b.."})
	{
		EXPECT_TRUE(IsSafeContentPath(Path)) << Path;
	}
	for (const char* Path : {"", "a/", "/a", "./a", "a/../b", "..", "a//b", "C:/a", "a\\b", "a?b", "a\tb", "a*b",
	                         "a\"b", "a<b", "a>b", "a|b", "a\x7f"})
	{
		EXPECT_FALSE(IsSafeContentPath(Path)) << Path;
	}
}

TEST(GameManifest, MinimalManifestWritesFourKeysAndReadsBack)
{
	FGameManifest Manifest;
	Manifest.Name = "Demo";
	Manifest.Scenes = {"Scenes/A.kmap"};
	// Members left at their defaults are not written, so only four keys appear. Their order, the
	// two-space indent and the final line break are part of the expected text.
	const std::string Text = WriteGameManifest(Manifest);
	EXPECT_EQ(Text, "{\n  \"format\": \"korvo-game\",\n  \"version\": 1,\n  \"name\": \"Demo\",\n  \"scenes\": [\n"
	                "    \"Scenes/A.kmap\"\n  ]\n}\n");
	const TResult<FGameManifest> Read = ParseGameManifest(Text);
	ASSERT_TRUE(Read) << Read.Error;
	EXPECT_EQ(Read.Value.Name, "Demo");
	EXPECT_EQ(Read.Value.Scenes, Manifest.Scenes);
}

TEST(GameManifest, FullManifestRoundTrips)
{
	FGameManifest Manifest;
	Manifest.Name = "Full";
	Manifest.Scenes = {"S/\xc3\xa9.kmap"};
	Manifest.StartScreens = {"Menu"};
	Manifest.Include = {"Data/x.bin"};
	Manifest.Settings.bAllowDisplayToggle = false;
	// The second size is the largest 64-bit value; reading it through a signed integer or a double
	// would change it. The first hash is 0 to check the zero padding, since the parser accepts
	// only 16 digits.
	Manifest.Files = {{"S/\xc3\xa9.kmap", 5, 0}, {"Data/x.bin", 18446744073709551615ull, 0xcbf29ce484222325ull}};
	const std::string Text = WriteGameManifest(Manifest);
	EXPECT_NE(Text.find("\"hash\": \"0000000000000000\""), std::string::npos);
	EXPECT_NE(Text.find("\"S/\xc3\xa9.kmap\""), std::string::npos) << "UTF-8 is written unescaped";
	const TResult<FGameManifest> Read = ParseGameManifest(Text);
	ASSERT_TRUE(Read) << Read.Error;
	EXPECT_EQ(Read.Value.StartScreens, Manifest.StartScreens);
	EXPECT_EQ(Read.Value.Include, Manifest.Include);
	EXPECT_EQ(Read.Value.Settings, Manifest.Settings);
	ASSERT_EQ(Read.Value.Files.size(), 2u);
	EXPECT_EQ(Read.Value.Files[1].Size, Manifest.Files[1].Size);
	EXPECT_EQ(Read.Value.Files[1].Hash, Manifest.Files[1].Hash);
}

TEST(GameManifest, WriterReplacesInvalidUtf8InsteadOfThrowing)
{
	FGameManifest Manifest;
	Manifest.Name = "Bad\xff";
	Manifest.Scenes = {"\xc3"};
	Manifest.Files = {{"\xfe", 0, 0}};
	std::string Text;
	// The JSON library throws when it dumps invalid UTF-8, so the writer has to replace the bad
	// bytes first. The lone \xff comes out as ef bf bd, the UTF-8 form of the replacement
	// character U+FFFD.
	EXPECT_NO_THROW(Text = WriteGameManifest(Manifest));
	EXPECT_NE(Text.find("\"name\": \"Bad\xef\xbf\xbd\""), std::string::npos) << Text;
}

TEST(GameManifest, LoadNamesTheFile)
{
	const FTempFolder Folder;
	const std::filesystem::path Missing = Folder.Get() / "Game.json";
	// This must run before the next Write, which creates a file at this same path.
	EXPECT_EQ(LoadGameManifest(Missing).Error, "Cannot read the game manifest '" + Missing.string() + "'");
	const std::filesystem::path Empty = Folder.Write("Game.json", MakeText("", "[]"));
	// A file that was read but refused gets its path in front of the parser's message, while a
	// read failure has the path inside its own sentence.
	EXPECT_EQ(LoadGameManifest(Empty).Error,
	          Empty.string() + ": The game has no scenes: list at least one in 'scenes'");
}
TEST(GameManifest, HostileFilesAreAnsweredWithTheirSentence)
{
	const FTempFolder Folder;
	std::string ManyKeys = "{";
	for (int Index = 0; Index < 100000; ++Index)
	{
		ManyKeys += "\"name\":\"n\",";
	}
	// Both texts share 100000 copies of the key 'name', 11 bytes each or about 1.1 MB, and differ
	// only in the last member, so the reader must get to the end to find the problem.
	std::string ManyUnknown = ManyKeys + "\"k\":0}";
	ManyKeys += "\"format\":\"other\"}";
	struct FCase
	{
		const char* Name;
		std::string Text;
		std::string Message;
	};
	// The 100000 open brackets check that deep nesting ends in an ordinary error instead of
	// exhausting the stack.
	const FCase Cases[] = {
	    {"Duplicates.json", ManyKeys, "The game manifest must have \"format\": \"korvo-game\""},
	    {"Unknown.json", ManyUnknown, "The game manifest has an unknown key 'k'"},
	    {"Deep.json", std::string(100000, '['), "The game manifest is not a JSON object"},
	};
	for (const FCase& Case : Cases)
	{
		const std::filesystem::path File = Folder.Write(Case.Name, Case.Text);
		const std::string Error = LoadGameManifest(File).Error;
		EXPECT_EQ(Error, File.string() + ": " + Case.Message) << Case.Name;
	}
	const std::filesystem::path Huge = Folder.Write("Huge.json", "");
	// Resizing makes the file one byte over the limit without building that much text in memory.
	std::filesystem::resize_file(Huge, MaxGameManifestBytes + 1);
	EXPECT_EQ(LoadGameManifest(Huge).Error, "The game manifest '" + Huge.string() + "' is larger than the limit of " +
	                                            std::to_string(MaxGameManifestBytes) + " bytes");
	const std::filesystem::path Endless = Folder.Get() / "Endless.json";
	// The link leads to a device that never reaches an end of file, so the kind of file must be
	// checked before reading, and on the link's target.
	std::filesystem::create_symlink("/dev/zero", Endless);
	EXPECT_EQ(LoadGameManifest(Endless).Error, "The game manifest '" + Endless.string() + "' is not a regular file");
}
} // namespace
