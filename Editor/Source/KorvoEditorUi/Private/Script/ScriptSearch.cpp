/*
 * Searches script text, replaces matches, lists the functions a script defines and pairs brackets.
 * The next-match and replace functions both build on the one left-to-right scan in FindMatches, so
 * they share its rules: matches come in rising order and never overlap. The function list and the
 * bracket search read the tokens of TokenizeLua instead, so that strings and comments do not
 * mislead them. Offsets are byte offsets into the given text, and nothing is kept between calls.
 */
#include "KorvoEditorUi/Script/ScriptSearch.h"

#include "KorvoEditorUi/Script/ScriptTokenizer.h"
#include "Script/ScriptCharacters.h"

#include <algorithm>

namespace
{
// Has no bounds check of its own: the caller must make sure that At + Query.size() does not pass
// the end of Text, as the loop in FindMatches does.
bool MatchesAt(std::string_view Text, std::size_t At, std::string_view Query, bool bMatchCase)
{
	for (std::size_t Index = 0; Index < Query.size(); ++Index)
	{
		const char Left = Text[At + Index];
		const char Right = Query[Index];
		if (bMatchCase ? Left != Right : ToAsciiLower(Left) != ToAsciiLower(Right))
		{
			return false;
		}
	}
	return true;
}

// An edge of the match is glued when the bytes on both sides of it are name characters. For "(x"
// in "f(x)" the left edge is free although "f" is a letter, because "(" is no name character.
// Query must not be empty, since front() and back() are read.
bool IsGluedToWord(std::string_view Text, std::size_t At, std::string_view Query)
{
	const std::size_t End = At + Query.size();
	return (At > 0 && IsNameCharacter(Text[At - 1]) && IsNameCharacter(Query.front())) ||
	       (End < Text.size() && IsNameCharacter(Text[End]) && IsNameCharacter(Query.back()));
}

char PartnerOf(char Bracket)
{
	switch (Bracket)
	{
	case '(':
		return ')';
	case ')':
		return '(';
	case '[':
		return ']';
	case ']':
		return '[';
	case '{':
		return '}';
	// Reached for '}', but also for a byte that is no bracket, so callers test with IsBracket
	// first.
	default:
		return '{';
	}
}

bool IsBracket(char Byte)
{
	return Byte == '(' || Byte == ')' || Byte == '[' || Byte == ']' || Byte == '{' || Byte == '}';
}
} // namespace

std::vector<FTextMatch> FindMatches(std::string_view Text, std::string_view Query, const FSearchOptions& Options)
{
	std::vector<FTextMatch> Matches;
	// An empty query would match at each position without moving At, so the loop below would never
	// end.
	if (Query.empty() || Query.size() > Text.size())
	{
		return Matches;
	}
	std::size_t At = 0;
	while (At + Query.size() <= Text.size())
	{
		if (!MatchesAt(Text, At, Query, Options.MatchCase) || (Options.WholeWord && IsGluedToWord(Text, At, Query)))
		{
			++At;
			continue;
		}
		Matches.push_back(FTextMatch{At, Query.size()});
		// Stepping over the whole match keeps matches apart: "aa" in "aaaa" is found at 0 and 2,
		// not at 1. ReplaceAllMatches relies on this when it copies the gaps.
		At += Query.size();
	}
	return Matches;
}

std::optional<FTextMatch> FindNextMatch(std::string_view Text, std::string_view Query, const FSearchOptions& Options,
                                        std::uint64_t From, bool bBackward)
{
	const std::vector<FTextMatch> Matches = FindMatches(Text, Query, Options);
	if (Matches.empty())
	{
		return std::nullopt;
	}
	if (!bBackward)
	{
		// Forwards, a match that starts exactly at From counts; backwards it does not. With
		// matches at 3, 10 and 20 and From 10, forwards gives 10 and backwards gives 3. Past
		// either end the search wraps round.
		const auto Found = std::find_if(Matches.begin(), Matches.end(),
		                                [From](const FTextMatch& Match) { return Match.Offset >= From; });
		return Found != Matches.end() ? *Found : Matches.front();
	}
	const auto Found =
	    std::find_if(Matches.rbegin(), Matches.rend(), [From](const FTextMatch& Match) { return Match.Offset < From; });
	return Found != Matches.rend() ? *Found : Matches.back();
}

FReplaceResult ReplaceAllMatches(std::string_view Text, std::string_view Query, std::string_view Replacement,
                                 const FSearchOptions& Options)
{
	FReplaceResult Result;
	std::size_t Copied = 0;
	for (const FTextMatch& Match : FindMatches(Text, Query, Options))
	{
		Result.Text.append(Text.substr(Copied, static_cast<std::size_t>(Match.Offset) - Copied));
		Result.Text.append(Replacement);
		Copied = static_cast<std::size_t>(Match.Offset + Match.Length);
		++Result.Count;
	}
	// The rest after the last match. Without a match Copied is still 0, so the result is the
	// unchanged text with a count of 0.
	Result.Text.append(Text.substr(Copied));
	return Result;
}

std::vector<FScriptFunction> GetScriptFunctions(std::string_view Text)
{
	std::vector<FScriptFunction> Functions;
	std::uint64_t PreviousEnd = 0;
	// Lines are counted forwards as the tokens go, so a long script is walked once.
	std::uint64_t CountedTo = 0;
	// Zero-based: a function on the first line gets 0.
	std::uint32_t Line = 0;
	for (const FScriptToken& Token : TokenizeLua(Text))
	{
		if (Token.Kind != EScriptTokenKind::FunctionName)
		{
			continue;
		}
		const std::string_view Name =
		    Text.substr(static_cast<std::size_t>(Token.Offset), static_cast<std::size_t>(Token.Length));
		// A dotted name arrives as several tokens one byte apart. For "function A.B:C" the tokens
		// A, B and C are joined to "A.B:C", and the entry keeps the line and offset of A.
		if (!Functions.empty() && Token.Offset == PreviousEnd + 1 &&
		    (Text[static_cast<std::size_t>(PreviousEnd)] == '.' || Text[static_cast<std::size_t>(PreviousEnd)] == ':'))
		{
			Functions.back().Name.push_back(Text[static_cast<std::size_t>(PreviousEnd)]);
			Functions.back().Name.append(Name);
		}
		else
		{
			const std::string_view Between =
			    Text.substr(static_cast<std::size_t>(CountedTo), static_cast<std::size_t>(Token.Offset - CountedTo));
			Line += static_cast<std::uint32_t>(std::count(Between.begin(), Between.end(), '\n'));
			CountedTo = Token.Offset;
			Functions.push_back(FScriptFunction{std::string(Name), Line, Token.Offset});
		}
		PreviousEnd = Token.Offset + Token.Length;
	}
	return Functions;
}

std::optional<std::uint64_t> GetMatchingBracket(std::string_view Text, std::uint64_t Caret)
{
	// One flag for each byte, so a bracket inside a string or comment is neither picked at the
	// caret nor counted on the way.
	std::vector<bool> Masked(Text.size(), false);
	for (const FScriptToken& Token : TokenizeLua(Text))
	{
		if (Token.Kind == EScriptTokenKind::String || Token.Kind == EScriptTokenKind::Comment)
		{
			std::fill(Masked.begin() + static_cast<std::ptrdiff_t>(Token.Offset),
			          Masked.begin() + static_cast<std::ptrdiff_t>(Token.Offset + Token.Length), true);
		}
	}
	const std::size_t At = static_cast<std::size_t>(std::min<std::uint64_t>(Caret, Text.size()));
	const auto IsFreeBracket = [&](std::size_t Offset)
	{
		return !Masked[Offset] && IsBracket(Text[Offset]);
	};
	std::size_t Taken = 0;
	// The bracket just before the caret wins over the one after it.
	if (At > 0 && IsFreeBracket(At - 1))
	{
		Taken = At - 1;
	}
	else if (At < Text.size() && IsFreeBracket(At))
	{
		Taken = At;
	}
	else
	{
		return std::nullopt;
	}
	const char Bracket = Text[Taken];
	const char Partner = PartnerOf(Bracket);
	const bool bForward = Bracket == '(' || Bracket == '[' || Bracket == '{';
	int Depth = 0;
	for (std::size_t Offset = Taken;;)
	{
		if (!Masked[Offset])
		{
			// Counts one bracket kind and ignores the others. In "f(a(b))" with the caret at 2,
			// the scan starts at 1 with depth 1, rises to 2 at 3, falls to 1 at 5 and reaches 0 at
			// 6, which is returned.
			Depth += Text[Offset] == Bracket ? 1 : Text[Offset] == Partner ? -1 : 0;
			if (Depth == 0)
			{
				return Offset;
			}
		}
		if (bForward ? Offset + 1 >= Text.size() : Offset == 0)
		{
			return std::nullopt;
		}
		Offset = bForward ? Offset + 1 : Offset - 1;
	}
}
