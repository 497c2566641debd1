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

// Call right after every drag field with whether it changed: true when this change continues
// the field's current drag (merge it into the drag's undo step), false for a drag's first.
bool TakeDragMerge(bool bChanged);
