#pragma once

// Script files as the editor holds them: one byte string whose lines end at a single line
// feed, with no carriage return, no NUL byte and no leading byte-order mark. Files are read
// whole, and made whole for the panel's save, at most MaxScriptBytes on disk either way, so a
// script the editor saves always opens again. Offsets and columns count bytes; positions clamp instead of failing.
// Main thread; no state.

#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Shell/HeldFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

inline constexpr std::uint64_t MaxScriptBytes = 1'048'576;

struct FTextPosition
{
	std::uint32_t Line = 0;
	std::uint32_t Column = 0;
};

// The text normalised to line feeds, or a sentence naming the file.
TResult<std::string> ReadScriptFile(const std::filesystem::path& Path);

// A file's bytes as the editor holds them: no byte-order mark, line feeds only.
std::string NormaliseScriptText(std::string_view Raw);

struct FScriptFileRead
{
	std::string Text;
	FFileStamp Stamp;
};

// The text with the stamp of the file it came from, never a newer one: the stamp is taken
// before the text and again after it, and the file is read again while another program writes
// it meanwhile. When the writes go on, the text comes with the stamp from before it, so the next
// look at the file sees the change. AfterRead (may be empty) runs between each read and the
// stamp after it.
TResult<FScriptFileRead> ReadScriptFileWithStamp(const std::filesystem::path& Path,
                                                 const std::function<void(const std::filesystem::path&)>& AfterRead);

// The text and a final line feed (unless empty or already there), or a sentence when that
// passes the limit.
TResult<std::string> MakeScriptFileBytes(std::string_view Text);

// Line feeds plus one; an empty text has one line.
std::uint32_t CountScriptLines(std::string_view Text);

FTextPosition GetTextPosition(std::string_view Text, std::uint64_t Offset);

// The start of the line; lines past the last give the last line's start.
std::uint64_t GetLineStartOffset(std::string_view Text, std::uint32_t Line);
