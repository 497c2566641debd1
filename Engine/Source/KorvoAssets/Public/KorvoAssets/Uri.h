#pragma once

// Content-relative names and the "data:" URIs of glTF files. ResolveRelativeUri is the one
// resolver of relative asset names in the engine: it refuses anything that could point
// outside the base folder (decided on the normalised text; links are not followed). Pure;
// any thread. Messages carry no location: callers put theirs in front.

#include "KorvoCore/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct FDataUri
{
	std::string MimeType; // as written, parameters kept, without ";base64"; may be empty
	std::vector<std::uint8_t> Data;
};

// True when the text starts with "data:" in any letter case.
bool IsDataUri(std::string_view Uri);

// Only base64 payloads are accepted.
TResult<FDataUri> ParseDataUri(std::string_view Uri);

// Decodes %XX escapes; refuses incomplete or non-hex escapes and an encoded NUL.
TResult<std::string> PercentDecode(std::string_view Text);

// BaseDirectory joined with the normalised, percent-decoded relative path. The file is not
// opened and need not exist.
TResult<std::filesystem::path> ResolveRelativeUri(const std::filesystem::path& BaseDirectory, std::string_view Uri);
