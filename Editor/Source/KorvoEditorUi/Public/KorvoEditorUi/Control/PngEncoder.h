#pragma once

// Screenshot bytes for the control endpoint: an uncompressed PNG of 8-bit RGBA pixels (one
// IDAT chunk holding a zlib stream of stored deflate blocks) and padded Base64 text for a JSON
// reply. Pure functions; any thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr std::uint32_t PngMaxSide = 16384;

// Pixels are Width x Height x 4 bytes, rows first row first, nothing between rows. Empty for a
// side of 0 or above PngMaxSide, or a span of any other size.
std::vector<std::uint8_t> EncodePngRgba8(std::uint32_t Width, std::uint32_t Height,
                                         std::span<const std::uint8_t> Pixels);

// RFC 4648 with "=" padding and no line breaks; empty for no bytes.
std::string EncodeBase64(std::span<const std::uint8_t> Bytes);
