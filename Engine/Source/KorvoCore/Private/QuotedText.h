#pragma once

// A piece of a user's file quoted in a sentence is cut short, so the sentence stays one line of
// the log however long the token in the file runs.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t MostQuotedBytes = 64;

// Text as a sentence quotes it: its first MostQuotedBytes bytes, never half a UTF-8 character,
// and "…" when more followed.
std::string CutForQuote(std::string_view Text);

// The JSON library's sentence with the token it quotes ("last read: '…'", "parsing '…'") cut
// as CutForQuote cuts it.
std::string CutJsonLibraryQuote(std::string_view Sentence);
