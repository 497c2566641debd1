#pragma once

// Texts that reach the JSON writer unvalidated (user-typed names, paths from the file
// system) may hold bytes that are not UTF-8, and the JSON library throws on those.

#include <string>
#include <string_view>

// Text with every byte that does not start or continue a well-formed UTF-8 sequence
// replaced by U+FFFD; well-formed text comes back unchanged.
std::string ReplaceInvalidUtf8(std::string_view Text);
