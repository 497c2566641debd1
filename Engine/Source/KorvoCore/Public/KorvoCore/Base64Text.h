#pragma once

// Standard base64 text (alphabet A-Z a-z 0-9 + /, "=" padding, no line breaks) for the byte
// payloads that components keep in string fields: terrain heights and weights, foliage
// copies. Pure functions; any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

std::string EncodeBase64Text(std::span<const std::uint8_t> Bytes);

// Clears OutBytes, then decodes. False for a length that is not a multiple of 4, a character
// outside the alphabet, or "=" anywhere but the third or fourth place of the last group (a
// third-place "=" must be followed by "="). On false OutBytes holds a partial result that
// callers discard.
bool DecodeBase64Text(std::string_view Text, std::vector<std::uint8_t>& OutBytes);
