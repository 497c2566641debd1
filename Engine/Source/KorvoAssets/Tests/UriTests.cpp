/*
 * Pins down how URIs are read: base64 data URIs become a type and bytes, percent escapes become
 * text, and relative URIs become paths below a base folder. The refusal tests compare exact
 * messages, so rewording an error means changing these tables too.
 */
#include "KorvoAssets/Uri.h"

#include <gtest/gtest.h>

TEST(UriTests, ParsesBase64DataUris)
{
	EXPECT_TRUE(IsDataUri("DaTa:x"));
	EXPECT_FALSE(IsDataUri("dat"));

	// The scheme and the base64 marker match in any case, but the type keeps the case it was
	// written in. Three base64 digits carry 18 bits, of which the first 16 are the two bytes
	// expected here.
	const TResult<FDataUri> Upper = ParseDataUri("DATA:Image/PNG;BASE64,QUI=");
	ASSERT_TRUE(Upper) << Upper.Error;
	EXPECT_EQ(Upper.Value.MimeType, "Image/PNG");
	EXPECT_EQ(Upper.Value.Data, (std::vector<std::uint8_t>{0x41, 0x42}));

	const TResult<FDataUri> Untyped = ParseDataUri("data:;base64,QQ==");
	ASSERT_TRUE(Untyped) << Untyped.Error;
	EXPECT_EQ(Untyped.Value.MimeType, "");

	// Just the closing ";base64" is taken off; other parameters stay part of the type.
	const TResult<FDataUri> WithParameters = ParseDataUri("data:text/plain;charset=utf-8;base64,QQ==");
	ASSERT_TRUE(WithParameters) << WithParameters.Error;
	EXPECT_EQ(WithParameters.Value.MimeType, "text/plain;charset=utf-8");
}

TEST(UriTests, RefusesDataUrisItCannotDecode)
{
	struct FCase
	{
		const char* Uri;
		const char* Error;
	};
	// The base64 marker counts only directly before the comma, so a charset after it is refused.
	// The last case has three characters where padded base64 needs a multiple of four.
	const FCase Cases[] = {
	    {"file:a.bin", "Not a data URI"},
	    {"data:application/octet-stream;base64QQ==", "A data URI needs a comma before its data"},
	    {"data:text/plain,hello", "Only base64 data URIs are supported"},
	    {"data:text/plain;base64;charset=utf-8,QQ==", "Only base64 data URIs are supported"},
	    {"data:;base64,QQ=", "Invalid base64 padding"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<FDataUri> Result = ParseDataUri(Case.Uri);
		EXPECT_FALSE(Result) << Case.Uri;
		EXPECT_EQ(Result.Error, Case.Error) << Case.Uri;
	}
}

TEST(UriTests, PercentDecodingIsStrict)
{
	struct FCase
	{
		const char* Text;
		bool bOk;
		const char* Expected; // the decoded text, or the message
	};
	// Hex digits may be in either case, and '+' stays a plus sign rather than becoming a space.
	const FCase Cases[] = {
	    {"a%20b", true, "a b"},
	    {"%41+", true, "A+"},
	    {"%2F%5c", true, "/\\"},
	    {"ab%4", false, "Incomplete %-escape in a URI"},
	    {"%", false, "Incomplete %-escape in a URI"},
	    {"%G0", false, "Invalid %-escape in a URI"},
	    {"%00", false, "A URI cannot contain an encoded NUL"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<std::string> Result = PercentDecode(Case.Text);
		EXPECT_EQ(bool(Result), Case.bOk) << Case.Text;
		EXPECT_EQ(Case.bOk ? Result.Value : Result.Error, Case.Expected) << Case.Text;
	}
}

TEST(UriTests, ResolvesOnlyPathsThatStayInsideTheirFolder)
{
	const std::filesystem::path Base = "/content/models";
	struct FCase
	{
		const char* Uri;
		const char* Expected; // relative to Base, or the message when it starts with '!'
	};
	// The escaped slash, backslash and dots get the same messages as the plain ones, so the checks
	// must see decoded text. A colon is refused in the first segment but allowed later, as in
	// "dir/a:b.png". Going up is fine while the depth stays at 0 or more: "a/../b.png" goes 1, 0,
	// whereas "a/../../b.png" would reach -1. A URI that ends at the folder itself, like "a/..",
	// names no file and is refused.
	const FCase Cases[] = {
	    {"textures/wood%20dark.png", "textures/wood dark.png"},
	    {"./a.png", "a.png"},
	    {"a//b.png", "a/b.png"},
	    {"a/../b.png", "b.png"},
	    {"dir/a:b.png", "dir/a:b.png"},
	    {"", "!The URI is empty"},
	    {"a%2", "!Incomplete %-escape in a URI"},
	    {"a\\b.png", "!A URI must use '/' and not '\\'"},
	    {"a%5Cb.png", "!A URI must use '/' and not '\\'"},
	    {"/a.png", "!A URI must be relative, not absolute"},
	    {"%2Fa.png", "!A URI must be relative, not absolute"},
	    {"C:/a.png", "!A URI must be a relative path, not a URL or a drive path"},
	    {"C:a.png", "!A URI must be a relative path, not a URL or a drive path"},
	    {"https://example.com/a.png", "!A URI must be a relative path, not a URL or a drive path"},
	    {"a/..", "!A URI must be a relative path"},
	    {"./", "!A URI must be a relative path"},
	    {"../a.png", "!A URI cannot leave its folder"},
	    {"a/%2E%2E/%2E%2E/b", "!A URI cannot leave its folder"},
	    {"a/../../b.png", "!A URI cannot leave its folder"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<std::filesystem::path> Result = ResolveRelativeUri(Base, Case.Uri);
		if (Case.Expected[0] == '!')
		{
			EXPECT_FALSE(Result) << Case.Uri;
			// The + 1 skips the '!' marker, which is not part of the message.
			EXPECT_EQ(Result.Error, Case.Expected + 1) << Case.Uri;
		}
		else
		{
			ASSERT_TRUE(Result) << Case.Uri << ": " << Result.Error;
			EXPECT_EQ(Result.Value, Base / Case.Expected) << Case.Uri;
		}
	}
}
