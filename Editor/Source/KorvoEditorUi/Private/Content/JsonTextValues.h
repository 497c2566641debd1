#pragma once

// Finding the text values of a JSON file together with the member names that hold them, so a
// rewrite can change one value in place and leave every other byte of the file as it was. One
// pass over the text, no recursion and no tree, whatever the size of the file.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ContentPaths
{
struct FJsonTextValue
{
	std::string_view Member;    // the member the value belongs to (an array's element: the array's member)
	std::string_view Enclosing; // the member of the object that holds Member; empty at the root
	std::size_t Begin = 0;      // the value's first byte after its opening quote
	std::size_t End = 0;        // its closing quote
};

// Calls Visit for every text value (member names are no values), in the order of the text.
// False when the text is no JSON the walk can follow (unbalanced brackets, an unfinished text).
bool VisitJsonTextValues(std::string_view Text, const std::function<void(const FJsonTextValue&)>& Visit);

// The text between the quotes with its escapes resolved.
std::string DecodeJsonText(std::string_view Raw);

// The text written for between the quotes.
std::string EncodeJsonText(std::string_view Text);
} // namespace ContentPaths
