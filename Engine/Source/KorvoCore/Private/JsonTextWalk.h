#pragma once

// Reading JSON text piece by piece instead of as one value: the members of one object and
// the elements of one array, each as the text of its value, so a reader can judge a huge
// file part by part and stop at its first problem. The walks are for text that the strict
// scan accepted and check nothing themselves.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <forward_list>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The four characters JSON allows between its tokens.
inline bool IsJsonSpace(char Character)
{
	return Character == ' ' || Character == '\t' || Character == '\n' || Character == '\r';
}

// True when Text is one JSON object that ParseOrderedJsonText accepts; false also where the
// scan leaves the answer to the parser (a byte order mark, say). OutUnknown gets the first
// root key, in document order, that is not in Known.
bool ScanStrictJsonObject(std::string_view Text, std::initializer_list<std::string_view> Known,
                          std::optional<std::string>& OutUnknown);

// Appends the text of a scanned string (without its quotes) to Out with escapes resolved.
void DecodeJsonString(std::string_view Raw, std::string& Out);

struct FJsonTextMember
{
	std::string_view Key;        // escapes resolved
	std::string_view Value;      // the text of the value
	std::string_view FirstValue; // the text of the name's first value, where it is named twice
};

// The members of an object whose names a reader knows, as the parser keeps them: in the
// order each name first appears, with the value it last has. Members of other names are left
// out; the first of them, and how many known members come before it, are kept for the
// reader's message. Readers know few names, so no table of every key in a huge object is built.
// An unknown name that no known member precedes is the reader's answer, so the walk ends there.
struct FJsonTextObject
{
	std::vector<FJsonTextMember> Members;
	std::optional<std::string_view> FirstUnknown;
	std::size_t MembersBeforeUnknown = 0;
	std::forward_list<std::string> DecodedKeys; // where names written with escapes live

	const FJsonTextMember* Find(std::string_view Key) const;
};

// Object is the text of a scanned object.
FJsonTextObject ListJsonTextMembers(std::string_view Object, const std::function<bool(std::string_view)>& IsKnown);

// The elements of a scanned array, one at a time, so a list of millions is never held whole.
class FJsonTextElements
{
public:
	explicit FJsonTextElements(std::string_view InArray);

	// The next element's text; false after the last.
	bool Next(std::string_view& OutElement);

private:
	std::string_view Array;
	std::size_t Position = 0;
};

// Builds a scanned value quickly where that is simple: text without escapes, a number, true,
// false, null, or a list of up to four numbers, typed exactly as the parser types them.
// False for anything else (and for a number too small for a double), which the caller parses.
bool ReadSimpleJsonTextValue(std::string_view Value, nlohmann::ordered_json& Out);

// How many elements the scanned array has, counting no further than Limit + 1.
std::size_t CountJsonTextElements(std::string_view Array, std::size_t Limit);
