/*
 * Runs tables of path texts through CheckPathText, MakePathFromText and LeavesItsFolder. The first
 * two must agree on each text, down to the wording of the error, and a path that is made must hold
 * the bytes it was given. LeavesItsFolder is tested apart, on relative texts with and without a
 * way out of the folder.
 */
#include "KorvoCore/PathText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(PathTextTests, ControlCharactersAreRefusedWhereverTheyStand)
{
	struct FCase
	{
		std::string Text;
		std::string Error; // empty: accepted
	};
	// The length of 16 keeps the zero byte at offset 10 inside the string; a plain literal would
	// end there. Two-byte controls are reported at their second byte: C2 80 to C2 9F are refused,
	// C2 A0 just above them is accepted.
	const std::vector<FCase> Cases = {
	    {"Scenes/Level.kmap", ""},
	    {"/home/u/My Game/Shot 1.png", ""},
	    {"Models/Caf\xC3\xA9.glb", ""},
	    {"\xC2\xA0nbsp.png", ""},
	    {"", ""},
	    {std::string("victim.txt\0.kmap", 16),
	     "'path' holds a control character (byte 10 is 0x00); a path cannot hold one"},
	    {"a\nb.png", "'path' holds a control character (byte 1 is 0x0A); a path cannot hold one"},
	    {"\tx.png", "'path' holds a control character (byte 0 is 0x09); a path cannot hold one"},
	    {"x\x7F.png", "'path' holds a control character (byte 1 is 0x7F); a path cannot hold one"},
	    {"x\xC2\x80.png", "'path' holds a control character (byte 2 is 0x80); a path cannot hold one"},
	    {"x\xC2\x85.png", "'path' holds a control character (byte 2 is 0x85); a path cannot hold one"},
	    {"x\xC2\x9F.png", "'path' holds a control character (byte 2 is 0x9F); a path cannot hold one"},
	    {"x.png\r", "'path' holds a control character (byte 5 is 0x0D); a path cannot hold one"},
	};
	for (const FCase& Case : Cases)
	{
		const FStatus Checked = CheckPathText(Case.Text, "'path'");
		const TResult<std::filesystem::path> Made = MakePathFromText(Case.Text, "'path'");
		EXPECT_EQ(Checked.bOk, Case.Error.empty()) << Case.Text;
		EXPECT_EQ(Checked.Error, Case.Error) << Case.Text;
		EXPECT_EQ(Made.Error, Case.Error) << Case.Text;
		if (Made)
		{
			EXPECT_EQ(Made.Value.native(), Case.Text);
		}
	}
}

TEST(PathTextTests, OnlyAFirstElementOfTwoDotsLeavesTheFolder)
{
	struct FCase
	{
		const char* Relative;
		bool bLeaves;
	};
	// What counts is where the whole path ends up: "Scenes/../../Level.kmap" goes down one, up
	// two, and so leaves, while "Scenes/.." ends in the folder itself. An absolute path leaves
	// too.
	const FCase Cases[] = {
	    {"..Level.kmap", false},
	    {"...", false},
	    {"..Scenes/Level.kmap", false},
	    {"Scenes/..Level.kmap", false},
	    {"Level.kmap", false},
	    {".", false},
	    {"", false},
	    {"Scenes/..", false},
	    {"..", true},
	    {"../Level.kmap", true},
	    {"Scenes/../../Level.kmap", true},
	    {"./../Level.kmap", true},
	    {"/etc/passwd", true},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(LeavesItsFolder(Case.Relative), Case.bLeaves) << Case.Relative;
	}
}
