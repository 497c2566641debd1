/*
 * Works out which call the caret stands in and which of its arguments is being written.
 * FindOpenCall walks the text from its start with a stack of open brackets, GetSignatureHint looks
 * the called name up in the script API, and GetSignatureArguments cuts the found signature into
 * ranges for the hint. The out parameters are written on success alone, so a false result leaves
 * the caller's values as they were.
 */
#include "KorvoEditorUi/Script/ScriptSignature.h"

#include "KorvoEditorUi/Script/ScriptEditCommands.h"
#include "KorvoEditorUi/Script/ScriptTokenizer.h"
#include "Script/ScriptCharacters.h"

#include <algorithm>

namespace
{
bool IsBlank(char Byte)
{
	return Byte == ' ' || Byte == '\t';
}

// The name written before the "(" at Open, or empty when the bracket opens a definition.
std::string CalledName(std::string_view Text, std::size_t Open)
{
	std::size_t NameEnd = Open;
	while (NameEnd > 0 && IsBlank(Text[NameEnd - 1]))
	{
		--NameEnd;
	}
	std::size_t NameStart = NameEnd;
	// Dots and colons belong to the name, so "a.b:c (" gives "a.b:c" whole, without the blank
	// before the bracket.
	while (NameStart > 0 &&
	       (IsNameCharacter(Text[NameStart - 1]) || Text[NameStart - 1] == '.' || Text[NameStart - 1] == ':'))
	{
		--NameStart;
	}
	std::size_t Before = NameStart;
	while (Before > 0 && IsBlank(Text[Before - 1]))
	{
		--Before;
	}
	if (EndsWithWord(Text.substr(0, Before), "function"))
	{
		return {};
	}
	return std::string(Text.substr(NameStart, NameEnd - NameStart));
}

const FScriptApiEntry* FindCalledRow(std::string_view Function)
{
	const std::size_t Colon = Function.find(':');
	if (Colon == std::string_view::npos)
	{
		return FindScriptApi(Function);
	}
	// The type of the object before the colon is not known here, so the method name alone decides
	// and the first row that has it wins. With no such row the name is tried as a string function:
	// "s:upper" looks up "string.upper".
	const std::string_view Method = Function.substr(Colon + 1);
	for (const FScriptApiEntry& Entry : GetScriptApi())
	{
		if (Entry.Kind == EScriptApiKind::Method && Entry.Name.substr(Entry.Name.find(':') + 1) == Method)
		{
			return &Entry;
		}
	}
	return FindScriptApi("string." + std::string(Method));
}
} // namespace

bool FindOpenCall(std::string_view Text, std::uint64_t End, FOpenBracket& OutBracket)
{
	const std::size_t Limit = static_cast<std::size_t>(std::min<std::uint64_t>(End, Text.size()));
	if (Limit == 0)
	{
		return false;
	}
	const std::vector<FScriptToken> Tokens = TokenizeLua(Text);
	std::vector<FOpenBracket> Stack;
	std::size_t NextToken = 0;
	std::size_t Cursor = 0;
	while (Cursor < Limit)
	{
		// Tokens and cursor both move forwards, so the token list is walked once for the whole
		// text.
		while (NextToken < Tokens.size() && Tokens[NextToken].Offset + Tokens[NextToken].Length <= Cursor)
		{
			++NextToken;
		}
		if (NextToken < Tokens.size() && Tokens[NextToken].Offset <= Cursor &&
		    (Tokens[NextToken].Kind == EScriptTokenKind::String || Tokens[NextToken].Kind == EScriptTokenKind::Comment))
		{
			// May land beyond Limit when the caret is inside a string or comment; the loop then
			// ends, and the commas in there are not counted.
			Cursor = static_cast<std::size_t>(Tokens[NextToken].Offset + Tokens[NextToken].Length);
			continue;
		}
		const char Byte = Text[Cursor];
		if (Byte == '(')
		{
			Stack.push_back(FOpenBracket{'(', CalledName(Text, Cursor), 0});
		}
		else if (Byte == '[' || Byte == '{')
		{
			Stack.push_back(FOpenBracket{Byte, {}, 0});
		}
		else if ((Byte == ')' || Byte == ']' || Byte == '}') && !Stack.empty())
		{
			Stack.pop_back();
		}
		else if (Byte == ',' && !Stack.empty())
		{
			// A comma belongs to the innermost open bracket. In "f(a, {1, 2}, " the comma between
			// 1 and 2 counts for the brace, so f ends at argument index 2.
			++Stack.back().ArgumentIndex;
		}
		++Cursor;
	}
	// With the caret inside a table or an index within the call, the innermost bracket is not "("
	// and there is no hint.
	if (Stack.empty() || Stack.back().Bracket != '(')
	{
		return false;
	}
	OutBracket = std::move(Stack.back());
	return true;
}

bool GetSignatureHint(std::string_view Text, std::uint64_t Caret, FSignatureHint& OutHint)
{
	FOpenBracket Open;
	if (!FindOpenCall(Text, Caret, Open) || Open.Function.empty())
	{
		return false;
	}
	const FScriptApiEntry* Row = FindCalledRow(Open.Function);
	if (Row == nullptr || Row->Signature.empty())
	{
		return false;
	}
	OutHint.Entry = Row;
	OutHint.ArgumentIndex = Open.ArgumentIndex;
	OutHint.Arguments = GetSignatureArguments(Row->Signature);
	return true;
}

// Gives half-open byte ranges into Signature, without surrounding spaces: "f(a, b)" yields 2 to 3
// and 5 to 6. Commas inside nested brackets do not split, and text after the closing bracket is
// not read.
std::vector<std::pair<std::uint64_t, std::uint64_t>> GetSignatureArguments(std::string_view Signature)
{
	std::vector<std::pair<std::uint64_t, std::uint64_t>> Arguments;
	const std::size_t Open = Signature.find('(');
	if (Open == std::string_view::npos)
	{
		return Arguments;
	}
	int Depth = 0;
	std::size_t ArgumentStart = Open + 1;
	for (std::size_t Cursor = Open + 1; Cursor < Signature.size(); ++Cursor)
	{
		const char Byte = Signature[Cursor];
		if (Byte == '(' || Byte == '[' || Byte == '{')
		{
			++Depth;
			continue;
		}
		if (Depth > 0)
		{
			if (Byte == ')' || Byte == ']' || Byte == '}')
			{
				--Depth;
			}
			continue;
		}
		if (Byte != ',' && Byte != ')')
		{
			continue;
		}
		std::size_t Start = ArgumentStart;
		std::size_t End = Cursor;
		while (Start < End && Signature[Start] == ' ')
		{
			++Start;
		}
		while (End > Start && Signature[End - 1] == ' ')
		{
			--End;
		}
		// Drops the empty range that "f()" would otherwise produce.
		if (End > Start)
		{
			Arguments.emplace_back(Start, End);
		}
		if (Byte == ')')
		{
			return Arguments;
		}
		ArgumentStart = Cursor + 1;
	}
	return Arguments;
}
