#pragma once

// Compares texts too large to print: the framework's own string comparison diffs them line by
// line, which for two multi-megabyte scene texts takes gigabytes before it fails. A mismatch is
// told by both sizes, both hashes and the first differing offset with a few bytes on each side.
//   EXPECT_TRUE(IsSameBigText(Saved, Expected)) << "the scene text";

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace BigTextDetail
{
// At most 24 bytes from Offset, control and non-ASCII bytes as \xNN, so the message stays one line.
inline std::string Excerpt(std::string_view Text, std::size_t Offset)
{
	std::string Shown = "\"";
	for (const char Byte : Text.substr(std::min(Offset, Text.size()), 24))
	{
		const unsigned char Code = static_cast<unsigned char>(Byte);
		if (Code >= 0x20 && Code < 0x7F && Byte != '"' && Byte != '\\')
		{
			Shown += Byte;
			continue;
		}
		char Escaped[8];
		std::snprintf(Escaped, sizeof(Escaped), "\\x%02X", Code);
		Shown += Escaped;
	}
	return Shown + "\"";
}
} // namespace BigTextDetail

inline testing::AssertionResult IsSameBigText(std::string_view Actual, std::string_view Expected)
{
	const std::size_t Common = std::min(Actual.size(), Expected.size());
	const std::size_t Differs = static_cast<std::size_t>(
	    std::mismatch(Actual.begin(), Actual.begin() + static_cast<std::ptrdiff_t>(Common), Expected.begin()).first -
	    Actual.begin());
	if (Differs == Common && Actual.size() == Expected.size())
	{
		return testing::AssertionSuccess();
	}
	const std::size_t From = Differs - std::min<std::size_t>(Differs, 8);
	const std::hash<std::string_view> Hash;
	return testing::AssertionFailure() << "the texts differ: " << Actual.size() << " bytes (hash " << Hash(Actual)
	                                   << ") against " << Expected.size() << " bytes expected (hash " << Hash(Expected)
	                                   << "), first at byte " << Differs << ": from byte " << From << " it reads "
	                                   << BigTextDetail::Excerpt(Actual, From) << " where "
	                                   << BigTextDetail::Excerpt(Expected, From) << " was expected";
}
