/*
 * Formats the version as dotted text, such as 1.2.3.
 */
#include "KorvoCore/Version.h"

#include <fmt/format.h>

std::string FKorvoVersion::ToString() const
{
	return fmt::format("{}.{}.{}", Major, Minor, Patch);
}
