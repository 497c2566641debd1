#pragma once

// Screen files (".kui"): one JSON object per screen. A widget lists only the properties
// that differ from its type's starting values, so files stay small and diff well.
// Reading is strict about types and names, ignores unknown keys, and validates the result.

#include "KorvoCore/FormatVersion.h"
#include "KorvoCore/Result.h"
#include "KorvoUI/UiDocument.h"

#include <string>
#include <string_view>

inline constexpr int UiFileVersion = 1;

// Never fails; text that is not valid UTF-8 is written with replacement characters.
std::string SerializeUiDocument(const FUiDocument& Document);
// A successful result is always a valid document.
TResult<FUiDocument> ParseUiDocument(std::string_view Text);
const FFormatInfo& GetUiFormatInfo();
