#pragma once

// Strict standard Base64 (RFC 4648 alphabet): no white space, no URL-safe digits, padding
// only where it completes the last group and no stray bits, so each byte sequence has
// exactly one accepted spelling per padding choice. Pure; any thread.

#include "KorvoCore/Result.h"

#include <cstdint>
#include <string_view>
#include <vector>

TResult<std::vector<std::uint8_t>> DecodeBase64(std::string_view Text);
