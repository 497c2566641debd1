#pragma once

#include <cstdint>
#include <span>

// The decoder grows its compressed-data buffer to each IDAT chunk's declared length before
// it reads the chunk, so a few damaged bytes that declare a gigabyte make it reserve one and
// only then find the data missing. Walks the chunks as the decoder will and answers whether
// every IDAT chunk's declared data lies within the file. True for files that are not PNGs.
bool HasPngDataWithinFile(std::span<const std::uint8_t> Bytes);
