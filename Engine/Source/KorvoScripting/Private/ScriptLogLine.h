#pragma once

// Script text on its way into the log. A line holds at most MaxScriptLogLineBytes of it
// (the rest is cut and marked), because print and the log functions copy script strings
// outside the Lua memory cap; and control characters other than tab become '?', so a
// script can neither forge further log lines nor send terminal escape sequences.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t MaxScriptLogLineBytes = 8192;
inline constexpr std::string_view ScriptLogCutMarker = " [cut: longer than 8192 bytes]";

struct FScriptLogLine
{
	std::string Text;
	bool bCut = false;
};

// Appends as much of the text as still fits; false once text had to be cut (later text is dropped).
bool AppendScriptLogText(FScriptLogLine& Line, std::string_view Text);

// The text to log: control characters replaced, and the marker appended when text was cut.
std::string FinishScriptLogLine(FScriptLogLine Line);

// One whole piece of script text as a log line.
std::string MakeScriptLogLine(std::string_view Text);
