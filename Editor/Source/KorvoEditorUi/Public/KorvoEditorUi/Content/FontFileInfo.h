#pragma once

// The family and style names of a TrueType or OpenType font (or of the first font of a
// collection), read straight from its naming table without loading the font. Files a game
// cannot use are refused with a sentence that names the file: larger than the game loads,
// not a font, cut off, without outlines, without a family name. No state; any thread.

#include "KorvoCore/Result.h"

#include <filesystem>
#include <string>

struct FFontFileInfo
{
	std::string Family; // never empty on success
	std::string Style;  // may be empty
};

TResult<FFontFileInfo> ReadFontFileInfo(const std::filesystem::path& FontFile);
