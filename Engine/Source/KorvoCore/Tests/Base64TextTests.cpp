#include "KorvoCore/Base64Text.h"

#include <gtest/gtest.h>

TEST(Base64TextTests, EncodesWithPaddingAndDecodesBack)
{
	struct FCase
	{
		std::vector<std::uint8_t> Bytes;
		const char* Text;
	};
	const FCase Cases[] = {
	    {{}, ""},
	    {{'f'}, "Zg=="},
	    {{'f', 'o'}, "Zm8="},
	    {{'f', 'o', 'o'}, "Zm9v"},
	    {{0xFF, 0xFE, 0xFD, 0x00}, "//79AA=="},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(EncodeBase64Text(Case.Bytes), Case.Text);
		std::vector<std::uint8_t> Decoded{1, 2, 3};
		EXPECT_TRUE(DecodeBase64Text(Case.Text, Decoded)) << Case.Text;
		EXPECT_EQ(Decoded, Case.Bytes) << Case.Text;
	}
}

TEST(Base64TextTests, RejectsMisplacedPaddingAndForeignCharacters)
{
	const char* const Texts[] = {
	    "Zg=",      // length not a multiple of 4
	    "=gAA",     // "=" in the first place
	    "Z=AA",     // "=" in the second place
	    "Zg==Zm9v", // "=" before the last group
	    "Zm=v",     // third-place "=" followed by a character
	    "Zm9-",     // URL-safe digit
	    "Zm 9",     // white space
	};
	for (const char* Text : Texts)
	{
		std::vector<std::uint8_t> Decoded;
		EXPECT_FALSE(DecodeBase64Text(Text, Decoded)) << Text;
	}
}
