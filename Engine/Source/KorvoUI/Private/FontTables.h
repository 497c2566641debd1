#pragma once

// The font rasteriser follows offsets inside a font's tables without bounds checks, so a
// font from game content or an import is walked here first: every structure it will read
// (metrics, the character map it picks, glyph locations and glyph outlines) must lie
// inside its table, and composite glyphs must not nest without end.

#include "KorvoCore/Result.h"

#include <cstdint>
#include <span>

// Runs after the directory check; the failure names the broken table.
FStatus CheckFontTables(std::span<const std::uint8_t> Bytes);
