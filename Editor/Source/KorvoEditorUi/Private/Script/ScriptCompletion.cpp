/*
 * Works out what the script editor suggests at the caret. GetCompletionContext turns the text and
 * caret into a context, GetCompletions turns that into a ranked list, and MakeCompletionEdit turns
 * the chosen entry into a text change. Candidates come from the script API table, the snippets,
 * the words of the script itself or, inside a string argument, the key and axis names. The offsets
 * in a context are byte positions in the text it was made from, so a context is of no use once
 * that text has changed.
 */
#include "KorvoEditorUi/Script/ScriptCompletion.h"

#include "KorvoEditorUi/Script/ScriptSignature.h"
#include "KorvoEditorUi/Script/ScriptTokenizer.h"
#include "KorvoScripting/InputState.h"
#include "Script/ScriptCharacters.h"

#include <algorithm>
#include <array>
#include <set>

namespace
{
// The first field is what the typed prefix is matched against. In a body, $0 marks where the caret
// lands and is not inserted. Bodies are written as if at column zero; MakeSnippetCompletion adds
// the indentation of the current line.
constexpr std::array Snippets = {
    FScriptSnippet{"script", "A new script: the table, OnStart and OnUpdate",
                   "local Script = {}\n\nfunction Script:OnStart()\n\t$0\nend\n\nfunction Script:OnUpdate(dt)\nend\n\n"
                   "return Script"},
    FScriptSnippet{"onstart", "function Script:OnStart()", "function Script:OnStart()\n\t$0\nend"},
    FScriptSnippet{"onupdate", "function Script:OnUpdate(dt)", "function Script:OnUpdate(dt)\n\t$0\nend"},
    FScriptSnippet{"oncollision", "function Script:OnCollision(other)",
                   "function Script:OnCollision(other)\n\t$0\nend"},
    FScriptSnippet{"ontrigger", "function Script:OnTriggerEnter(other)",
                   "function Script:OnTriggerEnter(other)\n\t$0\nend"},
    FScriptSnippet{"onanimation", "function Script:OnAnimationEvent(name)",
                   "function Script:OnAnimationEvent(name)\n\t$0\nend"},
    FScriptSnippet{"onui", "function Script:OnUiEvent(event)",
                   "function Script:OnUiEvent(event)\n\tif event.type == \"click\" then\n\t\t$0\n\tend\nend"},
    FScriptSnippet{"ifthen", "if ... then ... end", "if $0 then\n\t\nend"},
    FScriptSnippet{"ifelse", "if ... then ... else ... end", "if $0 then\n\t\nelse\n\t\nend"},
    FScriptSnippet{"fornum", "for i = 1, n do ... end", "for i = 1, $0 do\n\t\nend"},
    FScriptSnippet{"forpairs", "for key, value in pairs(t) do ... end", "for key, value in pairs($0) do\n\t\nend"},
    FScriptSnippet{"foripairs", "for i, value in ipairs(t) do ... end", "for i, value in ipairs($0) do\n\t\nend"},
    FScriptSnippet{"whiledo", "while ... do ... end", "while $0 do\n\t\nend"},
    FScriptSnippet{"repeatuntil", "repeat ... until ...", "repeat\n\t$0\nuntil "},
    FScriptSnippet{"func", "function name(...) ... end", "function $0()\n\t\nend"},
    FScriptSnippet{"lfunc", "local function name(...) ... end", "local function $0()\n\t\nend"},
    FScriptSnippet{"movewasd", "Move an entity with W A S D",
                   "local x = korvo.input.axis(\"A\", \"D\")\nlocal z = korvo.input.axis(\"S\", \"W\")\n$0"},
};

// Second sort key after the score, lower first. The default takes the remaining API kinds, such as
// modules, functions and constants, so they come ahead of script words, keywords and snippets with
// an equal score.
int GroupOf(ECompletionKind Kind)
{
	switch (Kind)
	{
	case ECompletionKind::StringValue:
		return 0;
	case ECompletionKind::ScriptWord:
		return 2;
	case ECompletionKind::Keyword:
	case ECompletionKind::Callback:
		return 3;
	case ECompletionKind::Snippet:
		return 4;
	default:
		return 1;
	}
}

bool StartsWithIgnoreCase(std::string_view Text, std::string_view Prefix)
{
	// The size test has to come first: std::equal is bounded by Prefix alone and would read past
	// the end of a shorter Text.
	return Text.size() >= Prefix.size() && std::equal(Prefix.begin(), Prefix.end(), Text.begin(),
	                                                  [](char A, char B) { return EqualsIgnoreCase(A, B); });
}

bool ContainsIgnoreCase(std::string_view Text, std::string_view Part)
{
	return std::search(Text.begin(), Text.end(), Part.begin(), Part.end(),
	                   [](char A, char B) { return EqualsIgnoreCase(A, B); }) != Text.end();
}

// Ranks a label against the prefix, with 0 meaning it is dropped. For the prefix "on", "onstart"
// gets 3, "OnStart" gets 2 for the differing case, "function" gets 1 for holding it further in,
// and "while" gets 0.
int Score(std::string_view Candidate, std::string_view Prefix)
{
	if (Prefix.empty())
	{
		// With nothing typed each candidate scores the same, so group and label alone decide the
		// order.
		return 2;
	}
	// substr cuts the length to what is there, so a candidate shorter than the prefix just
	// compares unequal.
	if (Candidate.substr(0, Prefix.size()) == Prefix)
	{
		return 3;
	}
	if (StartsWithIgnoreCase(Candidate, Prefix))
	{
		return 2;
	}
	return ContainsIgnoreCase(Candidate, Prefix) ? 1 : 0;
}

// Label is the part of the row's name to show and insert, since the name itself may be qualified.
// After is the text that follows the replaced range; its first byte decides whether brackets are
// added.
FCompletion FromEntry(const FScriptApiEntry& Row, std::string_view Label, std::string_view After)
{
	FCompletion Completion;
	Completion.Label = std::string(Label);
	// The cast carries the number over unchanged, so the API kinds must have the same values in
	// both enums.
	Completion.Kind = static_cast<ECompletionKind>(Row.Kind);
	Completion.Detail = std::string(Row.Signature);
	Completion.Doc = std::string(Row.Doc);
	Completion.InsertText = Completion.Label;
	if (Row.Kind == EScriptApiKind::Module)
	{
		// The dot leaves the caret where GetCompletionContext finds a '.' separator, so the
		// module's members can be offered next.
		Completion.InsertText.push_back('.');
	}
	else if ((Row.Kind == EScriptApiKind::Function || Row.Kind == EScriptApiKind::Method) &&
	         (After.empty() || After.front() != '('))
	{
		// Brackets are added only where none follow, or completing a name in an existing call
		// would give "name()()". The caret goes between them when the signature has arguments and
		// behind them when it has none: "print()" is 7 bytes long, so the offset is 6 or 7.
		Completion.InsertText.append("()");
		Completion.CursorOffset = GetSignatureArguments(Row.Signature).empty() ? Completion.InsertText.size()
		                                                                       : Completion.InsertText.size() - 1;
		return Completion;
	}
	Completion.CursorOffset = Completion.InsertText.size();
	return Completion;
}

// Copies the body byte by byte, dropping the caret marker and putting Indentation after each
// newline, so that a snippet used inside a block lines up with it.
FCompletion MakeSnippetCompletion(const FScriptSnippet& Snippet, std::string_view Indentation)
{
	FCompletion Completion;
	Completion.Label = std::string(Snippet.Trigger);
	Completion.Detail = std::string(Snippet.Description);
	Completion.Kind = ECompletionKind::Snippet;
	bool bCaretPlaced = false;
	for (std::size_t Index = 0; Index < Snippet.Body.size(); ++Index)
	{
		if (Snippet.Body.substr(Index, 2) == "$0")
		{
			// Measured in the text built so far, added indentation included. For "onstart" on a
			// line indented by one tab, the caret comes after 25 bytes of header, the newline, the
			// added tab and the body's own tab, at 28.
			Completion.CursorOffset = Completion.InsertText.size();
			bCaretPlaced = true;
			// Skips the '$'; the loop's own increment skips the '0'.
			++Index;
			continue;
		}
		Completion.InsertText.push_back(Snippet.Body[Index]);
		if (Snippet.Body[Index] == '\n')
		{
			Completion.InsertText.append(Indentation);
		}
	}
	if (!bCaretPlaced)
	{
		Completion.CursorOffset = Completion.InsertText.size();
	}
	return Completion;
}

FCompletion MakePlainCompletion(std::string_view Label, ECompletionKind Kind, std::string_view Detail)
{
	FCompletion Completion;
	Completion.Label = std::string(Label);
	Completion.InsertText = Completion.Label;
	Completion.CursorOffset = Completion.InsertText.size();
	Completion.Kind = Kind;
	Completion.Detail = std::string(Detail);
	return Completion;
}

// Returns the leading spaces and tabs of the line that holds Offset, as a view into Text.
std::string_view LineIndentation(std::string_view Text, std::uint64_t Offset)
{
	const std::size_t Start = static_cast<std::size_t>(LineStartOf(Text, Offset));
	std::size_t End = Start;
	while (End < Text.size() && (Text[End] == ' ' || Text[End] == '\t'))
	{
		++End;
	}
	return Text.substr(Start, End - Start);
}

// Keeps the score next to the completion so that sorting does not match the label again at each
// comparison.
struct FScoredCompletion
{
	FCompletion Completion;
	int Score = 0;
};

// Filters candidates as they are gathered. Prefix is only a view, so the string it was made from
// must outlive the list.
class FCandidateList
{
public:
	explicit FCandidateList(std::string_view InPrefix) : Prefix(InPrefix) {}

	void Offer(FCompletion Completion)
	{
		// The label is scored, not the inserted text, so added dots, brackets and snippet bodies
		// cannot cause a match.
		const int CandidateScore = Score(Completion.Label, Prefix);
		if (CandidateScore > 0)
		{
			Kept.push_back(FScoredCompletion{std::move(Completion), CandidateScore});
		}
	}

	std::vector<FScoredCompletion> Kept;

private:
	std::string_view Prefix;
};

// Offers the direct members of the qualifier. With "korvo" typed before the dot, a row named
// "korvo.input" is offered as "input", while "korvo.input.down" is left out because its rest still
// holds a dot.
void GatherAfterDot(FCandidateList& List, const FCompletionContext& Context, std::string_view After)
{
	const std::string Start = Context.Qualifier + ".";
	for (const FScriptApiEntry& Row : GetScriptApi())
	{
		if (Row.Kind == EScriptApiKind::Keyword || Row.Kind == EScriptApiKind::Method ||
		    Row.Kind == EScriptApiKind::Callback || Row.Name.substr(0, Start.size()) != Start)
		{
			continue;
		}
		const std::string_view Rest = Row.Name.substr(Start.size());
		if (!Rest.empty() && Rest.find('.') == std::string_view::npos)
		{
			List.Offer(FromEntry(Row, Rest, After));
		}
	}
}

// The type of the value before the colon is not known, so the methods of all types are offered,
// each name once. The string functions follow because Lua lets a string call them with a colon, as
// in s:upper(). Methods go first, so a shared name keeps the method's row.
void GatherAfterColon(FCandidateList& List, std::string_view After)
{
	std::set<std::string_view> Taken;
	for (const FScriptApiEntry& Row : GetScriptApi())
	{
		if (Row.Kind == EScriptApiKind::Method)
		{
			// For a name without a colon, npos + 1 wraps to 0 and the whole name is taken.
			const std::string_view Label = Row.Name.substr(Row.Name.find(':') + 1);
			if (Taken.insert(Label).second)
			{
				List.Offer(FromEntry(Row, Label, After));
			}
		}
	}
	constexpr std::string_view StringModule = "string.";
	for (const FScriptApiEntry& Row : GetScriptApi())
	{
		if (Row.Kind != EScriptApiKind::Function || Row.Name.substr(0, StringModule.size()) != StringModule)
		{
			continue;
		}
		const std::string_view Label = Row.Name.substr(StringModule.size());
		if (Label.find('.') == std::string_view::npos && Taken.insert(Label).second)
		{
			List.Offer(FromEntry(Row, Label, After));
		}
	}
}

// Offers undotted API names, then snippets, then words found in the script. Taken collects the
// first two so that a script word never repeats one of them, or itself.
void GatherPlain(FCandidateList& List, std::string_view Text, const FCompletionContext& Context, std::string_view After)
{
	// The transparent comparison lets contains look up a string_view without building a string for
	// each word.
	std::set<std::string, std::less<>> Taken;
	for (const FScriptApiEntry& Row : GetScriptApi())
	{
		if (Row.Kind != EScriptApiKind::Method && Row.Name.find('.') == std::string_view::npos)
		{
			Taken.insert(std::string(Row.Name));
			List.Offer(FromEntry(Row, Row.Name, After));
		}
	}
	const std::string_view Indentation = LineIndentation(Text, Context.ReplaceStart);
	for (const FScriptSnippet& Snippet : Snippets)
	{
		List.Offer(MakeSnippetCompletion(Snippet, Indentation));
		Taken.insert(std::string(Snippet.Trigger));
	}
	std::size_t Cursor = 0;
	while (Cursor < Text.size())
	{
		// A word starts only where no name character comes before it, so the "abc" of "2abc" is
		// not picked up as a name.
		if (!IsNameStart(Text[Cursor]) || (Cursor > 0 && IsNameCharacter(Text[Cursor - 1])))
		{
			++Cursor;
			continue;
		}
		std::size_t End = Cursor + 1;
		while (End < Text.size() && IsNameCharacter(Text[End]))
		{
			++End;
		}
		const std::string_view Name = Text.substr(Cursor, End - Cursor);
		const bool bAfterMember = Cursor > 0 && (Text[Cursor - 1] == '.' || Text[Cursor - 1] == ':');
		// Words of one or two bytes are not worth offering, and members after '.' or ':' make no
		// sense on their own. The word being typed is recognised by its offset, not its spelling,
		// so another occurrence of the same word still counts.
		if (Name.size() >= 3 && !bAfterMember && Cursor != Context.ReplaceStart && !Taken.contains(Name))
		{
			Taken.insert(std::string(Name));
			List.Offer(MakePlainCompletion(Name, ECompletionKind::ScriptWord, "in this script"));
		}
		Cursor = End;
	}
}
} // namespace

std::span<const FScriptSnippet> GetScriptSnippets()
{
	return Snippets;
}

// An empty result means the argument has no known set of values; GetCompletionContext uses that to
// leave the context inactive. For korvo.input.axis only the first two arguments are key names.
std::vector<std::string_view> GetStringValues(std::string_view Function, std::int32_t ArgumentIndex)
{
	std::vector<std::string_view> Values;
	if (Function == "korvo.input.down" || Function == "korvo.input.pressed" ||
	    (Function == "korvo.input.axis" && (ArgumentIndex == 0 || ArgumentIndex == 1)))
	{
		for (std::size_t Key = 0; Key < InputKeyCount; ++Key)
		{
			Values.push_back(GetInputKeyName(static_cast<EInputKey>(Key)));
		}
	}
	else if (Function == "korvo.input.analog")
	{
		for (std::size_t Axis = 0; Axis < InputAxisCount; ++Axis)
		{
			Values.push_back(GetInputAxisName(static_cast<EInputAxis>(Axis)));
		}
	}
	return Values;
}

// Looks first for a token that rules out name completion or makes it a string completion, and only
// then reads the word around the caret from the raw text.
FCompletionContext GetCompletionContext(std::string_view Text, std::uint64_t Caret)
{
	const std::size_t At = static_cast<std::size_t>(std::min<std::uint64_t>(Caret, Text.size()));
	for (const FScriptToken& Token : TokenizeLua(Text))
	{
		// A token that starts at the caret does not contain it, and with tokens in text order none
		// of the later ones can either.
		if (Token.Offset >= At)
		{
			break;
		}
		const std::size_t End = static_cast<std::size_t>(Token.Offset + Token.Length);
		// Name-like tokens are skipped because the word scan below handles them. The test is End <
		// At, so a token ending exactly at the caret still counts: right behind a number there is
		// nothing to suggest.
		if (Token.Kind == EScriptTokenKind::Keyword || Token.Kind == EScriptTokenKind::Constant ||
		    Token.Kind == EScriptTokenKind::ApiName || Token.Kind == EScriptTokenKind::FunctionName || End < At)
		{
			continue;
		}
		if (Token.Kind != EScriptTokenKind::String)
		{
			return {};
		}
		const std::size_t Start = static_cast<std::size_t>(Token.Offset);
		const char Quote = Text[Start];
		// Long bracket strings start with '[' and get no suggestions.
		if (Quote != '"' && Quote != '\'')
		{
			return {};
		}
		// The length test keeps a lone opening quote from being taken for its own closing quote.
		const bool bClosed = Token.Length > 1 && Text[End - 1] == Quote;
		if (bClosed && At == End)
		{
			return {};
		}
		FOpenBracket Open;
		if (!FindOpenCall(Text, Start, Open))
		{
			return {};
		}
		FCompletionContext Context;
		Context.bInString = true;
		Context.Function = Open.Function;
		Context.ArgumentIndex = Open.ArgumentIndex;
		Context.ReplaceStart = Start + 1;
		// The range covers all that stands between the quotes, not just the part before the caret.
		// With "Sp" in quotes and the caret after the S, the prefix is "S" but both letters are
		// replaced.
		Context.ReplaceEnd = bClosed ? End - 1 : End;
		Context.Prefix = std::string(Text.substr(Start + 1, At - (Start + 1)));
		Context.bActive = !GetStringValues(Context.Function, Context.ArgumentIndex).empty();
		return Context;
	}

	std::size_t WordStart = At;
	while (WordStart > 0 && IsNameCharacter(Text[WordStart - 1]))
	{
		--WordStart;
	}
	// The word is followed to both sides, so accepting a suggestion in the middle of "print"
	// replaces all of it while only the part before the caret filters.
	std::size_t WordEnd = At;
	while (WordEnd < Text.size() && IsNameCharacter(Text[WordEnd]))
	{
		++WordEnd;
	}
	if (WordStart < At && IsAsciiDigit(Text[WordStart]))
	{
		return {};
	}
	FCompletionContext Context;
	Context.ReplaceStart = WordStart;
	Context.ReplaceEnd = WordEnd;
	Context.Prefix = std::string(Text.substr(WordStart, At - WordStart));
	if (WordStart > 0)
	{
		const char Before = Text[WordStart - 1];
		// Two dots are Lua's concatenation operator, so the word after them is a plain name and
		// not a member.
		const bool bSecondDot = Before == '.' && WordStart > 1 && Text[WordStart - 2] == '.';
		if ((Before == '.' || Before == ':') && !bSecondDot)
		{
			Context.Separator = Before;
			std::size_t QualifierStart = WordStart - 1;
			// Walks back over names and dots alike: "korvo.input.do" gives the qualifier
			// "korvo.input" and the prefix "do".
			while (QualifierStart > 0 && (IsNameCharacter(Text[QualifierStart - 1]) || Text[QualifierStart - 1] == '.'))
			{
				--QualifierStart;
			}
			Context.Qualifier = std::string(Text.substr(QualifierStart, WordStart - 1 - QualifierStart));
		}
	}
	// On blank space the context stays inactive, and suggestions appear there only on explicit
	// request.
	Context.bActive = !Context.Prefix.empty() || Context.Separator != 0;
	return Context;
}

std::vector<FCompletion> GetCompletions(std::string_view Text, const FCompletionContext& Context, bool bExplicit,
                                        std::size_t MaxCount)
{
	if (!Context.bActive && !bExplicit)
	{
		return {};
	}
	// The end is clamped because substr throws for a start beyond the text.
	const std::string_view After =
	    Text.substr(static_cast<std::size_t>(std::min<std::uint64_t>(Context.ReplaceEnd, Text.size())));
	FCandidateList List(Context.Prefix);
	if (Context.bInString)
	{
		const std::string_view Detail = Context.Function.find("analog") != std::string::npos ? "gamepad axis" : "key";
		for (std::string_view Value : GetStringValues(Context.Function, Context.ArgumentIndex))
		{
			List.Offer(MakePlainCompletion(Value, ECompletionKind::StringValue, Detail));
		}
	}
	else if (Context.Separator == '.')
	{
		GatherAfterDot(List, Context, After);
	}
	else if (Context.Separator == ':')
	{
		GatherAfterColon(List, After);
	}
	else
	{
		GatherPlain(List, Text, Context, After);
	}

	std::vector<FScoredCompletion>& Kept = List.Kept;
	// Best score first, then group, then label in byte order. Entries equal in all three keep the
	// order they were gathered in.
	std::stable_sort(Kept.begin(), Kept.end(),
	                 [](const FScoredCompletion& Left, const FScoredCompletion& Right)
	                 {
		                 if (Left.Score != Right.Score)
		                 {
			                 return Left.Score > Right.Score;
		                 }
		                 const int LeftGroup = GroupOf(Left.Completion.Kind);
		                 const int RightGroup = GroupOf(Right.Completion.Kind);
		                 if (LeftGroup != RightGroup)
		                 {
			                 return LeftGroup < RightGroup;
		                 }
		                 return Left.Completion.Label < Right.Completion.Label;
	                 });
	std::vector<FCompletion> Result;
	// Cut only after sorting, so that MaxCount drops the weakest matches.
	for (std::size_t Index = 0; Index < Kept.size() && Index < MaxCount; ++Index)
	{
		Result.push_back(std::move(Kept[Index].Completion));
	}
	// A single suggestion that is already fully typed would only be in the way. Modules, functions
	// and methods stay because accepting them can still add a dot or brackets.
	if (Result.size() == 1 && Result.front().Label == Context.Prefix)
	{
		const ECompletionKind Kind = Result.front().Kind;
		if (Kind != ECompletionKind::Module && Kind != ECompletionKind::Function && Kind != ECompletionKind::Method)
		{
			return {};
		}
	}
	return Result;
}

// CursorOffset counts from the start of the inserted text: with ReplaceStart 10 and an offset of 6
// the caret ends at 16. Start and end of the selection are equal, so nothing is left selected.
FTextEdit MakeCompletionEdit(std::string_view, const FCompletionContext& Context, const FCompletion& Completion)
{
	FTextEdit Edit;
	Edit.Start = Context.ReplaceStart;
	Edit.End = Context.ReplaceEnd;
	Edit.Text = Completion.InsertText;
	Edit.SelectionStart = Context.ReplaceStart + Completion.CursorOffset;
	Edit.SelectionEnd = Edit.SelectionStart;
	return Edit;
}
