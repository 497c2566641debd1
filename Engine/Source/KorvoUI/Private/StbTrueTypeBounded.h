#pragma once

#include <stb_truetype.h>

#include <cstddef>

// Opens font 0 like stbtt_InitFont, but keeps every CFF read inside the CFF table (the
// library's own init lets them run 512 MiB past it). Call only after the table checks.
bool InitFontWithinBounds(stbtt_fontinfo& OutFont, const unsigned char* Data, std::size_t Size);
