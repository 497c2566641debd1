#pragma once

// The binary glTF container: a 12-byte header and chunks, the first JSON, optionally a BIN
// chunk later. Parsing copies nothing: the views point into the caller's bytes, which must
// outlive the result. Pure; any thread.

#include "KorvoCore/Result.h"

#include <cstdint>
#include <span>
#include <string_view>

struct FGlbContents
{
	std::string_view Json;
	std::span<const std::uint8_t> BinaryChunk; // the first BIN chunk after the JSON one
	bool bHasBinaryChunk = false;              // also true for an empty BIN chunk
};

// At least 4 bytes starting with the "glTF" magic.
bool LooksLikeGlb(std::span<const std::uint8_t> Bytes);

TResult<FGlbContents> ParseGlbContainer(std::span<const std::uint8_t> Bytes);
