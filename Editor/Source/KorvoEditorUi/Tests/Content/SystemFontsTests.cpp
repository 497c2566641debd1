/*
 * Checks how font files are recognised, scanned, listed and installed, against real folders on
 * disk and tiny fonts built in memory. The tests write into temporary folders, so the results
 * don't depend on the fonts a machine has; only the folder lookup reads the real system paths.
 * Scanning and installing look at the bytes of a font, while listing content goes by file name
 * alone.
 */
#include "KorvoEditorUi/Content/SystemFonts.h"

#include "Content/TestFonts.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Name id 1 carries the family and 2 the style. An empty style still adds its record, with zero
// bytes of text.
std::string MakeFontNamed(std::u16string_view Family, std::u16string_view Style)
{
	return MakeNamedFont({{3, 0x0409, 1, Utf16Be(Family)}, {3, 0x0409, 2, Utf16Be(Style)}});
}

TEST(SystemFonts, RecognisesFontFileNames)
{
	for (const char* Name : {"a.ttf", "A.TTF", "x.otf", "x.Ttc"})
	{
		EXPECT_TRUE(IsFontFileName(Name)) << Name;
	}
	// ".ttf" has no name before its extension and "ttf" has no dot. "x.otc" is refused although
	// the similar "x.Ttc" above is accepted.
	for (const char* Name : {".ttf", "x.otc", "x.woff2", "ttf", ""})
	{
		EXPECT_FALSE(IsFontFileName(Name)) << Name;
	}
}

TEST(SystemFonts, FindsOnlyExistingFolders)
{
	FTempFolder Home;
	std::filesystem::create_directories(Home.Get() / ".local/share/fonts");
	// A plain file where a font folder could be: a test for mere existence would list it.
	Home.Write(".fonts", "a plain file");
	const char* OldHome = std::getenv("HOME");
	// The text is copied because setenv may invalidate the pointer that getenv returned.
	const std::string Saved = OldHome != nullptr ? OldHome : "";
	::setenv("HOME", Home.Get().c_str(), 1);
	const std::vector<std::filesystem::path> Folders = GetSystemFontFolders();
	::setenv("HOME", "", 1);
	const std::vector<std::filesystem::path> Bare = GetSystemFontFolders();
	::setenv("HOME", Saved.c_str(), 1);
	// Checks start only after HOME has been set back, since a failing ASSERT leaves the function
	// at once and would carry the changed value into later tests.
	ASSERT_FALSE(Folders.empty());
	EXPECT_EQ(Folders.back(), Home.Get() / ".local/share/fonts");
	EXPECT_EQ(std::count(Folders.begin(), Folders.end(), Home.Get() / ".fonts"), 0);
	// Passes on an empty list too, as on a machine that has neither folder.
	for (const std::filesystem::path& Folder : Bare)
	{
		EXPECT_TRUE(Folder == "/usr/share/fonts" || Folder == "/usr/local/share/fonts") << Folder;
	}
}

TEST(SystemFonts, ScansByReadableNameInOrder)
{
	FTempFolder Fonts;
	Fonts.Write("b/Sans.ttf", MakeFontNamed(u"Sans", u"REGULAR"));
	// Shares the lower-case name "sans" with b/Sans.ttf, whose REGULAR style is left out of its
	// name. The expected tie order follows the paths, a/ before b/; plain byte order of the names
	// would put "Sans" first.
	Fonts.Write("a/Sans.ttf", MakeFontNamed(u"sans", u""));
	Fonts.Write("Bold.otf", MakeFontNamed(u"Sans", u"Bold"));
	// Passes the file name check but holds no readable font, so it must be skipped without ending
	// the scan.
	Fonts.Write("broken.ttf", "not a font at all");
	Fonts.Write("notes.txt", "x");
	const std::vector<FSystemFont> Found = ScanFontFolders({Fonts.Get()}, 5000);
	ASSERT_EQ(Found.size(), 3u);
	EXPECT_EQ(Found[0].Name, "sans");
	EXPECT_EQ(Found[0].Path, Fonts.Get() / "a/Sans.ttf");
	EXPECT_EQ(Found[1].Name, "Sans");
	EXPECT_EQ(Found[2].Name, "Sans Bold");
	EXPECT_EQ(Found[2].LowerName, "sans bold");
	EXPECT_EQ(ScanFontFolders({Fonts.Get()}, 1).size(), 1u);
}

TEST(SystemFonts, ListsFontsAnywhereBelowContent)
{
	FTempFolder Content;
	// The content "x" is no font, yet the file is expected in the list.
	Content.Write("Fonts/Roboto.ttf", "x");
	Content.Write("UI/Menu/Title.OTF", "x");
	Content.Write("UI/readme.txt", "x");
	EXPECT_EQ(ListContentFonts(Content.Get()), (std::vector<std::string>{"Fonts/Roboto.ttf", "UI/Menu/Title.OTF"}));
}

TEST(SystemFonts, InstallsOnceUnderSafeUniqueNames)
{
	FTempFolder Content;
	FTempFolder Source;
	// Each byte outside the kept set becomes one underscore, so the two UTF-8 bytes of the
	// accented letter give two: ")+&" and that letter end as five.
	const std::filesystem::path Font = Source.Write("My Font-1_a.b(c)+&\xC3\xA9.ttf", MakeFontNamed(u"Mine", u"Bold"));
	const TResult<std::string> First = InstallFontIntoContent(Content.Get(), Font);
	ASSERT_TRUE(First) << First.Error;
	EXPECT_EQ(First.Value, "Fonts/My Font-1_a.b_c_____.ttf");
	EXPECT_EQ(InstallFontIntoContent(Content.Get(), Font).Value, First.Value) << "the same bytes are reused";

	const std::filesystem::path Other =
	    Source.Write("other/My Font-1_a.b(c)+&\xC3\xA9.ttf", MakeFontNamed(u"Other", u""));
	EXPECT_EQ(InstallFontIntoContent(Content.Get(), Other).Value, "Fonts/My Font-1_a.b_c_____ 2.ttf");
	// Both the plain name and " 2" are taken by different bytes, so the search must go on to " 3".
	const std::filesystem::path Third =
	    Source.Write("third/My Font-1_a.b(c)+&\xC3\xA9.ttf", MakeFontNamed(u"Third", u""));
	EXPECT_EQ(InstallFontIntoContent(Content.Get(), Third).Value, "Fonts/My Font-1_a.b_c_____ 3.ttf");

	const std::filesystem::path Bad = Source.Write("bad.ttf", "nope");
	EXPECT_EQ(InstallFontIntoContent(Content.Get(), Bad).Error, "bad.ttf is not a font.");
}

TEST(SystemFonts, InstalledNamesAreNamesTheBrowserLists)
{
	FTempFolder Content;
	FTempFolder Source;
	struct FCase
	{
		std::string Source;
		std::string Installed;
	};
	const FCase Cases[] = {
	    {".hidden.ttf", "Fonts/_hidden.ttf"},
	    {"CON.ttf", "Fonts/_CON.ttf"},
	    {std::string(140, 'a') + ".ttf", "Fonts/" + std::string(120, 'a') + ".ttf"},
	};
	for (const FCase& Case : Cases)
	{
		// The bytes are the same in each case, yet each gets its own file: reuse needs the same
		// target name as well as the same bytes.
		const std::filesystem::path Font = Source.Write(Case.Source, MakeFontNamed(u"F", u""));
		EXPECT_EQ(InstallFontIntoContent(Content.Get(), Font).Value, Case.Installed) << Case.Source;
	}
	// An unrelated ".tmp" beside the chosen name is never touched, and stands in no one's way.
	Content.Write("Fonts/Keep.ttf.tmp", "mine");
	const std::filesystem::path Keep = Source.Write("Keep.ttf", MakeFontNamed(u"K", u""));
	EXPECT_EQ(InstallFontIntoContent(Content.Get(), Keep).Value, "Fonts/Keep.ttf");
	EXPECT_EQ(FTempFolder::Read(Content.Get() / "Fonts/Keep.ttf.tmp"), "mine");
}
} // namespace
