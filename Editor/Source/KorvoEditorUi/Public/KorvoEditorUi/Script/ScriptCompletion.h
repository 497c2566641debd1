#pragma once

// Completion of script text: what the caret is completing, the candidates for it (interface
// names, module members, methods, input key and axis names inside the input functions' string
// arguments, snippets and names already in the script), scored, ordered and capped, and the
// edit that inserts one. Pure functions of the text; any thread.

#include "KorvoEditorUi/Script/ScriptApi.h"
#include "KorvoEditorUi/Script/ScriptEditCommands.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FCompletionContext
{
	// Something to complete without an explicit request.
	bool bActive = false;
	std::uint64_t ReplaceStart = 0;
	std::uint64_t ReplaceEnd = 0;
	// The text from ReplaceStart to the caret.
	std::string Prefix;
	// The name before the separator, dots included.
	std::string Qualifier;
	// "." or ":" right before the word, or 0.
	char Separator = 0;
	// The caret is inside a quoted string argument of a call.
	bool bInString = false;
	std::string Function;
	std::int32_t ArgumentIndex = 0;
};

// The first seven follow EScriptApiKind.
enum class ECompletionKind : std::uint8_t
{
	Keyword,
	Constant,
	Module,
	Function,
	Method,
	Callback,
	Variable,
	ScriptWord,
	Snippet,
	StringValue,
};

struct FCompletion
{
	std::string Label;
	std::string InsertText;
	// The caret inside InsertText after insertion.
	std::uint64_t CursorOffset = 0;
	ECompletionKind Kind = ECompletionKind::Keyword;
	std::string Detail;
	std::string Doc;
};

struct FScriptSnippet
{
	std::string_view Trigger;
	std::string_view Description;
	// "$0" marks the caret.
	std::string_view Body;
};

std::span<const FScriptSnippet> GetScriptSnippets();

FCompletionContext GetCompletionContext(std::string_view Text, std::uint64_t Caret);

// At most MaxCount candidates in display order; none for an inactive context unless explicit.
std::vector<FCompletion> GetCompletions(std::string_view Text, const FCompletionContext& Context, bool bExplicit,
                                        std::size_t MaxCount);

// Replaces the context's range; the range is clamped when the edit is applied.
FTextEdit MakeCompletionEdit(std::string_view Text, const FCompletionContext& Context, const FCompletion& Completion);

// The string values offered for an argument of a call: key names or gamepad axis names.
std::vector<std::string_view> GetStringValues(std::string_view Function, std::int32_t ArgumentIndex);
