/*
 * Checks that base64 text decodes to exact bytes and that malformed text is refused with a
 * particular sentence, first on short rows and then on long generated data.
 */
#include "KorvoAssets/Base64.h"

#include "GltfTestFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Base64Tests, DecodesWellFormedTextWithOrWithoutPadding)
{
	struct FCase
	{
		const char* Text;
		std::vector<std::uint8_t> Bytes;
	};
	// Two characters carry 12 bits: "QQ" gives the byte 0x41 and four spare zero bits. Padding may
	// be left out.
	const FCase Cases[] = {
	    {"", {}},
	    {"QQ==", {0x41}},
	    {"QQ", {0x41}},
	    {"QUI=", {0x41, 0x42}},
	    {"QUI", {0x41, 0x42}},
	    {"QUJD", {0x41, 0x42, 0x43}},
	    {"+/8=", {0xFB, 0xFF}},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<std::vector<std::uint8_t>> Result = DecodeBase64(Case.Text);
		ASSERT_TRUE(Result) << Case.Text << ": " << Result.Error;
		EXPECT_EQ(Result.Value, Case.Bytes) << Case.Text;
	}
}

TEST(Base64Tests, RefusesEverythingNotExactlyWellFormed)
{
	struct FCase
	{
		const char* Text;
		const char* Error;
	};
	// In "QR==" the spare bits are 0001 and not zero, so it is refused although it would also
	// yield 0x41. Five characters leave one over, whose 6 bits cannot fill a byte. Padding must be
	// complete if present, so "QQ=" fails.
	const FCase Cases[] = {
	    {"QQ=", "Invalid base64 padding"},
	    {"QR==", "Invalid base64 trailing bits"},
	    {"QUJDR", "Invalid base64 length"},
	    {"===", "Invalid base64 length"},
	    {"====", "Invalid character in base64 data"},
	    {"QU\nD", "Invalid character in base64 data"},
	    {"Q UD", "Invalid character in base64 data"},
	    {"QU-D", "Invalid character in base64 data"},
	    {"QU_D", "Invalid character in base64 data"},
	    {"Q=Q=", "Invalid character in base64 data"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<std::vector<std::uint8_t>> Result = DecodeBase64(Case.Text);
		EXPECT_FALSE(Result) << Case.Text;
		EXPECT_EQ(Result.Error, Case.Error) << Case.Text;
	}
}

TEST(Base64Tests, LongTextOfEveryTailLengthDecodesToItsBytes)
{
	// The lengths leave 0, 1 and 2 bytes after the last full group of three, giving no, two and
	// one padding characters.
	for (const std::size_t Length : {std::size_t(3000), std::size_t(3001), std::size_t(3002)})
	{
		std::vector<std::uint8_t> Bytes(Length);
		for (std::size_t Index = 0; Index < Length; ++Index)
		{
			Bytes[Index] = static_cast<std::uint8_t>(Index * 7919 % 251);
		}
		const std::string Padded = EncodeBase64ForTest(Bytes);
		const TResult<std::vector<std::uint8_t>> Decoded = DecodeBase64(Padded);
		ASSERT_TRUE(Decoded) << Length << ": " << Decoded.Error;
		EXPECT_EQ(Decoded.Value, Bytes) << Length;
		// Without padding, find returns npos and substr keeps the whole text.
		const std::string Unpadded = Padded.substr(0, Padded.find('='));
		EXPECT_EQ(DecodeBase64(Unpadded).Value, Bytes) << Length << " without padding";

		std::string Broken = Padded;
		// The bad character sits in the middle, so checking just the ends of a long text would
		// miss it.
		Broken[Broken.size() / 2] = '.';
		EXPECT_EQ(DecodeBase64(Broken).Error, "Invalid character in base64 data") << Length;
	}
}
