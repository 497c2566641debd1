#pragma once

// The one place where the allowed range of every screen field is written down. A document
// that passes can be laid out and drawn without further checks. Validation stops at the
// first problem, names the widget by name and tree path, and never changes the document.

#include "KorvoCore/Result.h"
#include "KorvoUI/UiDocument.h"

#include <cstddef>
#include <string_view>

inline constexpr std::size_t MaxUiNameLength = 64;
inline constexpr int MaxUiWidgets = 2048;
inline constexpr int MaxUiDepth = 16;
inline constexpr float MaxUiOffset = 100000.0f;
inline constexpr float MaxUiFontSize = 512.0f;
inline constexpr float MaxUiTransition = 10.0f;
inline constexpr float MinUiButtonScale = 0.25f;
inline constexpr float MaxUiButtonScale = 4.0f;

FStatus ValidateUiDocument(const FUiDocument& Document);

// 1 to MaxUiNameLength bytes of ASCII letters, digits, spaces, '.', '_' or '-'.
bool IsValidName(std::string_view Name);
bool IsFiniteVec(const glm::vec2& Value);
bool IsColor(const glm::vec4& Value);
// Empty, or a relative '/'-separated path inside Content: no '..', '.', empty piece, drive or backslash.
bool IsValidContentPath(std::string_view Path);
bool HasControlCharacter(std::string_view Text, bool bAllowTabAndLineFeed);
