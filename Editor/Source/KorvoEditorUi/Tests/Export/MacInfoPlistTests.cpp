/*
 * Checks the property list text that MakeMacInfoPlist builds from an FGameManifest. The first test
 * compares the whole document for a manifest with only a name, then sets a maker and a version and
 * looks at what changes. The second feeds in awkward names to pin down the identifier's last word
 * and the XML escaping.
 */
#include "KorvoEditorUi/Export/MacInfoPlist.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(MacInfoPlist, NamesTheGameAndEscapesTheMaker)
{
	FGameManifest Manifest;
	Manifest.Name = "Space Ranger 2";
	const std::string Plain = MakeMacInfoPlist(Manifest);
	EXPECT_EQ(Plain, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
	                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
	                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
	                 "<plist version=\"1.0\">\n"
	                 "<dict>\n"
	                 "\t<key>CFBundleName</key>\n\t<string>Space Ranger 2</string>\n"
	                 "\t<key>CFBundleDisplayName</key>\n\t<string>Space Ranger 2</string>\n"
	                 "\t<key>CFBundleExecutable</key>\n\t<string>Space Ranger 2</string>\n"
	                 "\t<key>CFBundleIdentifier</key>\n\t<string>org.korvoengine.game.spaceranger2</string>\n"
	                 "\t<key>CFBundlePackageType</key>\n\t<string>APPL</string>\n"
	                 "\t<key>CFBundleVersion</key>\n\t<string>1.0</string>\n"
	                 "\t<key>CFBundleShortVersionString</key>\n\t<string>1.0</string>\n"
	                 "\t<key>LSMinimumSystemVersion</key>\n\t<string>11.0</string>\n"
	                 "\t<key>NSHighResolutionCapable</key>\n\t<true/>\n"
	                 "\t<key>NSPrincipalClass</key>\n\t<string>NSApplication</string>\n"
	                 "</dict>\n"
	                 "</plist>\n");
	// Four opening lines, two for each of the ten keys and two closing lines make 26, the base for
	// the count below.
	EXPECT_EQ(std::count(Plain.begin(), Plain.end(), '\n'), 26);

	Manifest.Settings.Company = "Fox & Hound <Games>";
	Manifest.Settings.Version = "2.0 beta";
	const std::string WithMaker = MakeMacInfoPlist(Manifest);
	EXPECT_EQ(std::count(WithMaker.begin(), WithMaker.end(), '\n'), 28);
	EXPECT_NE(WithMaker.find("\t<key>NSHumanReadableCopyright</key>\n\t<string>Fox &amp; Hound &lt;Games&gt;</string>\n"
	                         "</dict>\n"),
	          std::string::npos);
	EXPECT_NE(WithMaker.find("<key>CFBundleShortVersionString</key>\n\t<string>2.0 beta</string>"), std::string::npos);
}

TEST(MacInfoPlist, IdentifierWordKeepsOnlyLettersAndDigits)
{
	// Letters are lowered and other characters dropped, so "Zone_51-X" gives zone51x. "--" leaves
	// nothing and falls back to game.
	const std::pair<const char*, const char*> Cases[] = {{"Zone_51-X", "zone51x"}, {"--", "game"}, {"a<b>'c\"", "abc"}};
	for (const auto& [Name, Word] : Cases)
	{
		FGameManifest Manifest;
		Manifest.Name = Name;
		// The closing tag in the search text makes the word match to its end; a longer word
		// starting with the same letters would fail.
		EXPECT_NE(MakeMacInfoPlist(Manifest).find(std::string("org.korvoengine.game.") + Word + "</string>"),
		          std::string::npos)
		    << Name;
	}
	FGameManifest Quoted;
	Quoted.Name = "a<b>'c\"&";
	EXPECT_NE(MakeMacInfoPlist(Quoted).find("<string>a&lt;b&gt;&apos;c&quot;&amp;</string>"), std::string::npos);
}
