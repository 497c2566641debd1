#pragma once

// What the timeline's drawing and its key editing share: the layout of the rows and the small
// text helpers.

#include <cstddef>
#include <string>

inline constexpr float TimelineLabelWidth = 190.0f;
inline constexpr float TimelineRowHeight = 18.0f;
inline constexpr float CurveGraphHeight = 120.0f;

// ASCII letters compared without case; an empty or null pattern matches everything.
bool ContainsNoCase(const std::string& Text, const char* Pattern);
// Copies at most Size - 1 bytes and always ends the buffer.
void CopyText(char* Buffer, std::size_t Size, const std::string& Text);
