/*
 * Keeps six PNG application icons, from 16 to 256 pixels, in a constant table and returns a span
 * over it that stays valid throughout the program.
 */
#include "KorvoPlatform/ApplicationIcon.h"

#include <array>

namespace
{
#include "ApplicationIconPngs.inc"

constexpr std::array<FApplicationIconImage, 6> GApplicationIconImages = {{
    {16, ApplicationIcon16Png},
    {32, ApplicationIcon32Png},
    {48, ApplicationIcon48Png},
    {64, ApplicationIcon64Png},
    {128, ApplicationIcon128Png},
    {256, ApplicationIcon256Png},
}};
} // namespace

std::span<const FApplicationIconImage> GetApplicationIconImages()
{
	return GApplicationIconImages;
}
