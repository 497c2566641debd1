/*
 * Checks how a file name is sorted into a content kind, how kinds are named, and how the
 * lower-casing of text treats bytes outside A to Z.
 */
#include "KorvoEditorUi/Shell/ContentKind.h"

#include <gtest/gtest.h>

namespace
{
TEST(ContentKind, ClassifiesByTheLowerCasedExtensionOnly)
{
	struct FCase
	{
		std::string_view Name;
		EContentKind Kind = EContentKind::File;
	};
	// Only the part after the last dot counts: "Main.kmap.tmp" ends in tmp and is a plain File.
	// ".kui" is all extension and still counts, while "kui" has no dot and does not.
	const FCase Cases[] = {
	    {"Levels/Main.KMAP", EContentKind::Scene},
	    {"Main.kmap.tmp", EContentKind::File},
	    {"Main.kmapx", EContentKind::File},
	    {".kui", EContentKind::UiScreen},
	    {"kui", EContentKind::File},
	    {"", EContentKind::File},
	    {"Tree.GlTf", EContentKind::Model},
	    {"Tree.Glb", EContentKind::Model},
	    {"Tree.FBX", EContentKind::Model},
	    {"Tree.obj", EContentKind::Model},
	    {"Tree.mtl", EContentKind::File},
	    {"Walk.kanim", EContentKind::File},
	    {"Tree.collision", EContentKind::File},
	    {"Photo.JPEG", EContentKind::Image},
	    {"Photo.jpg", EContentKind::Image},
	    {"Rock.png", EContentKind::Image},
	    {"Sky.hdr", EContentKind::Environment},
	    {"Song.FLAC", EContentKind::Sound},
	    {"Hit.wav", EContentKind::Sound},
	    {"Hit.mp3", EContentKind::Sound},
	    {"Player.lua", EContentKind::Script},
	    {"Wood.kmat", EContentKind::Material},
	    {"Menu.kui", EContentKind::UiScreen},
	    {"Fonts/Roboto.ttf", EContentKind::File},
	    {"archive.png.zip", EContentKind::File},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ClassifyContentFile(Case.Name), Case.Kind) << "'" << Case.Name << "'";
	}
}

TEST(ContentKind, NamesEveryKindAndFallsBackToFile)
{
	EXPECT_STREQ(ContentKindName(EContentKind::Folder), "Folder");
	EXPECT_STREQ(ContentKindName(EContentKind::Environment), "Environment");
	// 8 is the last kind and 9 the first number past it, so a new kind moves this boundary.
	EXPECT_STREQ(ContentKindName(static_cast<EContentKind>(8)), "UI Screen");
	EXPECT_STREQ(ContentKindName(static_cast<EContentKind>(9)), "File");
	EXPECT_STREQ(ContentKindName(static_cast<EContentKind>(200)), "File");
}

TEST(ContentKind, LowerChangesOnlyAsciiLetters)
{
	// The first two bytes are one capital letter in UTF-8; changing either alone would corrupt the
	// text.
	EXPECT_EQ(Lower("\xC3\x84pfel-Baum.PNG"), "\xC3\x84pfel-baum.png");
	// '@' and '[' are the neighbours of A and Z, and '`' is the one before a, so a range test off
	// by one shows here.
	EXPECT_EQ(Lower("AZ[@`az"), "az[@`az");
	EXPECT_EQ(Lower(""), "");
}
} // namespace
