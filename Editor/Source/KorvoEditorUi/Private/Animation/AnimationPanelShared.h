#pragma once

// What the timeline's drawing and its key editing share: the layout of the rows and the small
// text helpers.

#include <cstddef>
#include <string>

inline constexpr float TimelineLabelWidth = 190.0f;
inline constexpr float TimelineRowHeight = 18.0f;
// The curve graph's height when there is room; it gives way down to the smallest, so the rows
// above it always show at least the first few of them.
inline constexpr float CurveGraphHeight = 120.0f;
inline constexpr float SmallestCurveGraphHeight = 56.0f;
inline constexpr float SmallestTrackRowsShown = 4.0f;
// Room between the graph's edges and its value labels, and between the labels.
inline constexpr float GraphLabelGap = 2.0f;

// ASCII letters compared without case; an empty or null pattern matches everything.
bool ContainsNoCase(const std::string& Text, const char* Pattern);
// Copies at most Size - 1 bytes and always ends the buffer.
void CopyText(char* Buffer, std::size_t Size, const std::string& Text);
