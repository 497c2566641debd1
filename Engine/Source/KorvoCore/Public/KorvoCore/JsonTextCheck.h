#pragma once

// Judging JSON text without building its value: whether it is JSON at all (with the JSON
// library's own sentence, line and column, when it is not), whether its root is an object, its
// first unknown root key, and the values of a few named root members. Memory does not grow with
// the text: nothing is kept but those members and the one token being read, and of a long run of
// blanks, a long string or a long number only its start (the rest is checked as it passes),
// and of an empty list given again and again only the first. A file is read in pieces, and a
// reader that needs only the head of a file stops as soon as it has it, or at a bound it sets.
// The answers agree with ParseOrderedJsonText (nesting deeper than MaxJsonNestingDepth and a
// NUL byte are refused alike). Nothing here throws.

#include "KorvoCore/FileRead.h"
#include "KorvoCore/FormatVersion.h"
#include "KorvoCore/JsonObjectReader.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

struct FJsonCheckRequest
{
	// Root members whose values are kept; an array or object among them is kept as an empty
	// object, which no head check takes for text or a number.
	std::initializer_list<std::string_view> Kept = {};
	// Root keys a reader knows; the first other one is named. Empty: every key is known.
	std::initializer_list<std::string_view> Known = {};
	// Stop at the last kept member's value instead of reading to the end of the text. Then a
	// duplicate kept key gives its first value, not its last as the parser would.
	bool bStopAfterKept = false;
	// Files only: read no more than this many bytes of a file that is larger (0: no bound). A
	// text that goes on past them is judged as far as they go, and bPartial says so.
	std::uint64_t HeadBytes = 0;
	// Files only: set from another thread to end the reading; a check so ended reads as failed.
	const std::atomic<bool>* Stop = nullptr;
};

struct FJsonCheck
{
	FJsonParseResult Parse;
	bool bObject = false;
	FOrderedJson Head = FOrderedJson::object();
	std::optional<std::string> FirstUnknown;
	EFileReadStep FailedRead = EFileReadStep::None; // files only
	// The head bound came first: Parse and bObject hold for the head, Head holds nothing, since
	// the bound may cut a kept value short.
	bool bPartial = false;
};

FJsonCheck CheckJsonText(std::string_view Text, const FJsonCheckRequest& Request);

// The file read 64 KiB at a time, no more than MaxBytes of it.
FJsonCheck CheckJsonFile(const std::filesystem::path& File, std::uint64_t MaxBytes, const FJsonCheckRequest& Request);
