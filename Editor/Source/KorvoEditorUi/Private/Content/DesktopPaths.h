#pragma once

// The path a user types for an import, as the desktop's shells would read it.

#include <string>
#include <string_view>

namespace ContentPaths
{
// Trims white space, removes one pair of enclosing quotes, trims again, and puts Home in place
// of a leading "~" that stands alone or before '/' or '\'.
std::string ExpandTypedPath(std::string_view Text, std::string_view Home);
} // namespace ContentPaths
