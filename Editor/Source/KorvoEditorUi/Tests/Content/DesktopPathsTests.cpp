/*
 * Checks that a typed path loses its outer blanks, then one matching pair of quotes, then the
 * blanks inside them, and that a leading ~ becomes the home folder only when alone or before a
 * slash or backslash.
 */
#include "Content/DesktopPaths.h"

#include <gtest/gtest.h>

namespace
{
TEST(DesktopPaths, ExpandsTypedPaths)
{
	struct FCase
	{
		std::string Typed;
		std::string Expanded;
	};
	const FCase Cases[] = {
	    {"  ~/x.png ", "/home/me/x.png"},
	    {"\"~/My Files/x.png\"", "/home/me/My Files/x.png"},
	    {"' /tmp/a b.png '", "/tmp/a b.png"},
	    {"~", "/home/me"},
	    {"~\\x", "/home/me\\x"},
	    {"~other/x", "~other/x"},
	    {"\"unbalanced'", "\"unbalanced'"},
	    {"/abs/~/x", "/abs/~/x"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ContentPaths::ExpandTypedPath(Case.Typed, "/home/me"), Case.Expanded) << Case.Typed;
	}
}

} // namespace
