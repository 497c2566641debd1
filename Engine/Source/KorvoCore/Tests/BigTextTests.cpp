/*
 * Tests IsSameBigText on strings of 300000 bytes, varying one byte or the length and looking for
 * the offset in a message that must stay short.
 */
#include "KorvoTest/BigText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

// The comparison the large scene tests rely on: a difference anywhere, or in length alone,
// is a failure that names where it starts.
TEST(BigTextTests, AnyDifferenceFailsAndNamesItsFirstOffset)
{
	const std::string Text(300000, 'a');
	struct FCase
	{
		const char* Name;
		std::string Other;
		const char* Message;
	};
	// The quoted excerpt starts eight bytes before the difference, so 150000 gives 149992, and it
	// starts at 0 when there is nothing before it. The last case is 299999 equal bytes, so the
	// first difference is where the shorter text ends.
	const FCase Cases[] = {
	    {"the first byte", "b" + Text.substr(1), "first at byte 0: from byte 0 it reads \"aaaa"},
	    {"a middle byte", Text.substr(0, 150000) + "\n" + Text.substr(150001),
	     "first at byte 150000: from byte 149992 it reads \"aaaaaaaaaaaaaaaaaaaaaaaa\" where \"aaaaaaaa\\x0Aaaaa"},
	    {"the last byte", Text.substr(0, 299999) + "z", "first at byte 299999"},
	    {"one byte more", Text + "a", "300000 bytes (hash"},
	    {"one byte less", Text.substr(1), "first at byte 299999: from byte 299991"},
	};
	EXPECT_TRUE(IsSameBigText(Text, std::string(Text)));
	for (const FCase& Case : Cases)
	{
		const testing::AssertionResult Result = IsSameBigText(Text, Case.Other);
		EXPECT_FALSE(Result) << Case.Name;
		EXPECT_THAT(Result.message(), testing::HasSubstr(Case.Message)) << Case.Name;
		EXPECT_LT(std::string(Result.message()).size(), 400u) << Case.Name << ": the texts are never printed whole";
	}
}
