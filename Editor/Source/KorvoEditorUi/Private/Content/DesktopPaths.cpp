/*
 * Turns typed text into a path by peeling it in a fixed order: outer white space, one matching
 * pair of quotes, then the tilde.
 */
#include "Content/DesktopPaths.h"

namespace ContentPaths
{
namespace
{
std::string_view TrimSpace(std::string_view Text)
{
	constexpr std::string_view Space = " \t\n\v\f\r";
	const std::size_t First = Text.find_first_not_of(Space);
	if (First == std::string_view::npos)
	{
		return {};
	}
	return Text.substr(First, Text.find_last_not_of(Space) - First + 1);
}
} // namespace

std::string ExpandTypedPath(std::string_view Text, std::string_view Home)
{
	std::string_view Path = TrimSpace(Text);
	// The size check keeps a lone quote, its own front and back, from counting as a pair.
	if (Path.size() >= 2 && (Path.front() == '"' || Path.front() == '\'') && Path.back() == Path.front())
	{
		Path = TrimSpace(Path.substr(1, Path.size() - 2));
	}
	if (!Path.empty() && Path.front() == '~' && (Path.size() == 1 || Path[1] == '/' || Path[1] == '\\'))
	{
		return std::string(Home) + std::string(Path.substr(1));
	}
	return std::string(Path);
}
} // namespace ContentPaths
