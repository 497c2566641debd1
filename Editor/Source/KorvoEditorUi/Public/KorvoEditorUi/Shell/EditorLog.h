#pragma once

// The messages the editor shows its user: a bounded, append-only list of lines with a level
// each, plus a running count of every line ever added. The count lets a reader tell new lines
// from old ones after old ones were dropped: the line at position i has the stable index
// TotalCount - Lines.size() + i. Separate from the engine log; adding here writes nothing there.
// Main thread only; readers look at Lines and TotalCount and never change them.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

enum class EEditorLogLevel : std::uint8_t
{
	Info = 0,
	Warning = 1,
	Error = 2,
};

struct FEditorLogLine
{
	EEditorLogLevel Level = EEditorLogLevel::Info;
	std::string Text;
};

struct FEditorLog
{
	std::deque<FEditorLogLine> Lines;
	std::uint64_t MaxLines = 1;
	std::uint64_t TotalCount = 0;

	// A capacity of 0 keeps one line: the newest message is always visible.
	explicit FEditorLog(std::size_t InMaxLines);

	// Appends the text unchanged and drops the oldest lines beyond the capacity.
	void Add(EEditorLogLevel Level, std::string Text);

	// Removes every line; TotalCount keeps counting so remembered indices stay meaningful.
	void Clear();
};
