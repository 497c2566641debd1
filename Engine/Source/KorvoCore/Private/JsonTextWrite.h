#pragma once

// Appends JSON values to a text exactly as the JSON library's dump writes them (no ASCII
// escaping, invalid UTF-8 replaced), so a file can be written straight from its data without
// building a document first.

#include "KorvoCore/Reflection.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// A quoted, escaped string.
void AppendJsonString(std::string& Out, std::string_view Text);

void AppendJsonInteger(std::string& Out, std::int64_t Value);

// The number a finite float is stored as: its shortest text read back, a whole number when that
// text has neither fraction nor exponent, so 1.0 is written "1".
std::variant<std::int64_t, double> EncodeJsonFloat(float Value);

// A finite float as FieldValueToJson encodes it (EncodeJsonFloat).
void AppendJsonFloat(std::string& Out, float Value);

// A field value as FieldValueToJson encodes it; vectors and rotations are indented lists whose
// items sit one tab deeper than Depth tabs.
void AppendJsonFieldValue(std::string& Out, const FFieldValue& Value, std::size_t Depth);
