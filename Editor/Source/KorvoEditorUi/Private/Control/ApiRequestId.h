#pragma once

// Where a request line writes its "id", so the reply can give the id back in its own text: the
// JSON library reads a number into a double or a 64-bit integer, which turns an id above 2^64
// into another number and refuses one past the double range (1e400) along with the request.

#include <cstddef>
#include <optional>
#include <string_view>

enum class EApiIdKind : unsigned char
{
	Number,
	String,
	Other, // true, false, null, an array or an object
};

struct FApiIdToken
{
	std::size_t Offset = 0;
	std::size_t Size = 0;
	EApiIdKind Kind = EApiIdKind::Other;
};

// The value of the last member of Line's object whose name reads "id" (escapes decoded), found in
// one pass without building a value; the parser keeps the last of repeated names too. A number is
// matched by JSON's grammar, so its text is a well-formed number of any size; everything else is
// left for the parser to judge. Empty when Line names no id or is not an object this scan can
// follow to its end. A UTF-8 byte order mark before the object is skipped, as the parser skips it.
std::optional<FApiIdToken> FindApiRequestId(std::string_view Line);
