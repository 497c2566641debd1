#pragma once

// Search, replace, the function list and bracket matching over one script text. Bytes
// compare as bytes: only ASCII letters fold when case is ignored. Stateless; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FSearchOptions
{
	bool MatchCase = false;
	// Refuses a match glued to a word character on a side where the query starts or ends with one.
	bool WholeWord = false;
};

struct FTextMatch
{
	std::uint64_t Offset = 0;
	std::uint64_t Length = 0;
};

struct FReplaceResult
{
	std::string Text;
	std::int32_t Count = 0;
};

struct FScriptFunction
{
	// The defined name as written: "Update", "M.make", "Player:Jump".
	std::string Name;
	std::uint32_t Line = 0;
	std::uint64_t Offset = 0;
};

// Non-overlapping matches, left to right.
std::vector<FTextMatch> FindMatches(std::string_view Text, std::string_view Query, const FSearchOptions& Options);

// The match at or after From (or strictly before it, backwards), wrapping round the text.
std::optional<FTextMatch> FindNextMatch(std::string_view Text, std::string_view Query, const FSearchOptions& Options,
                                        std::uint64_t From, bool bBackward);

// The replacement is literal; matches are all found before any is replaced.
FReplaceResult ReplaceAllMatches(std::string_view Text, std::string_view Query, std::string_view Replacement,
                                 const FSearchOptions& Options);

std::vector<FScriptFunction> GetScriptFunctions(std::string_view Text);

// The offset of the bracket matching the one before (preferred) or at the caret; brackets in
// strings and comments never count.
std::optional<std::uint64_t> GetMatchingBracket(std::string_view Text, std::uint64_t Caret);
