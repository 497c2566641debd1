/*
 * Builds the starting Lua text of a UI screen, and finds or adds the function that handles a
 * widget's event in such a text. EnsureUiHandler works on a copy: FindHandlerDefinition looks for
 * an existing definition first, and only when there is none does FindLastReturnLine pick the place
 * for a new one, just before the line that returns the table. The edit carries the text, a byte
 * offset for the cursor and flags for what happened. The starting text ends in a return line of
 * the form FindLastReturnLine accepts, so a new script can take a handler at once.
 */
#include "KorvoEditorUi/Script/UiScriptStub.h"

#include "KorvoEditorUi/Script/ScriptTokenizer.h"

namespace
{
const char* DescribeEvent(EUiEventType Event)
{
	switch (Event)
	{
	case EUiEventType::Value:
		return "moved (Event.value is the new value)";
	case EUiEventType::Toggle:
		return "switched (Event.checked is the new state)";
	default:
		return "clicked";
	}
}

// Fixed ASCII ranges, independent of the locale; the bytes of a non-ASCII UTF-8 letter do not
// count.
bool IsNameByte(char Byte)
{
	return (Byte >= 'a' && Byte <= 'z') || (Byte >= 'A' && Byte <= 'Z') || (Byte >= '0' && Byte <= '9') || Byte == '_';
}

bool IsNameStart(char Byte)
{
	return IsNameByte(Byte) && !(Byte >= '0' && Byte <= '9');
}

bool IsBlank(char Byte)
{
	return Byte == ' ' || Byte == '\t' || Byte == '\n' || Byte == '\r' || Byte == '\v' || Byte == '\f';
}

// Walks back from the dot or colon before the handler's name over a dotted name such as
// "Screen.Menu" and answers whether the keyword "function" stands before it.
bool IsFunctionHeader(std::string_view Text, std::size_t Separator)
{
	// End is one past the name part being read. For "function Screen.Menu.H(" the first pass reads
	// "Menu" and meets a dot, the second reads "Screen" and meets the keyword.
	std::size_t End = Separator;
	for (;;)
	{
		std::size_t Start = End;
		while (Start > 0 && IsNameByte(Text[Start - 1]))
		{
			--Start;
		}
		if (Start == End || !IsNameStart(Text[Start]))
		{
			return false;
		}
		std::size_t Before = Start;
		while (Before > 0 && IsBlank(Text[Before - 1]))
		{
			--Before;
		}
		if (Before > 0 && Text[Before - 1] == '.')
		{
			End = Before - 1;
			while (End > 0 && IsBlank(Text[End - 1]))
			{
				--End;
			}
			continue;
		}
		constexpr std::string_view Keyword = "function";
		// At least one blank must part keyword and name, and the byte before the keyword must not
		// belong to a name, so "myfunction T.H(" is no header.
		return Before < Start && Before >= Keyword.size() &&
		       Text.substr(Before - Keyword.size(), Keyword.size()) == Keyword &&
		       (Before == Keyword.size() || !IsNameByte(Text[Before - Keyword.size() - 1]));
	}
}

// The offset of the '.' or ':' of a real definition of the handler: a function header
// ("function T.H(" or "function T:H (") or an assignment ("T.H = ..."). Comments and strings
// are skipped, so a name that only appears there does not count. A linear scan: script texts
// reach a mebibyte and long blank runs must not cost stack.
std::size_t FindHandlerDefinition(std::string_view Text, std::string_view Handler)
{
	const std::vector<FScriptToken> Tokens = TokenizeLua(Text);
	std::size_t Token = 0;
	for (std::size_t Index = 0; Index < Text.size(); ++Index)
	{
		// Token only moves forward, which keeps the scan linear and relies on the tokens being in
		// order of offset.
		while (Token < Tokens.size() && Tokens[Token].Offset + Tokens[Token].Length <= Index)
		{
			++Token;
		}
		if (Token < Tokens.size() && Tokens[Token].Offset <= Index &&
		    (Tokens[Token].Kind == EScriptTokenKind::Comment || Tokens[Token].Kind == EScriptTokenKind::String))
		{
			// One short of the token's end, because the loop adds one: a string at offset 10 with
			// length 5 sets 14, and the scan goes on at 15.
			Index = static_cast<std::size_t>(Tokens[Token].Offset + Tokens[Token].Length) - 1;
			continue;
		}
		if ((Text[Index] != '.' && Text[Index] != ':') || Text.substr(Index + 1, Handler.size()) != Handler)
		{
			continue;
		}
		// The first byte after the name that is not blank decides. A longer name such as "H2"
		// fails here, as '2' is neither '=' nor '('.
		std::size_t After = Index + 1 + Handler.size();
		while (After < Text.size() && IsBlank(Text[After]))
		{
			++After;
		}
		if (After >= Text.size())
		{
			continue;
		}
		// A second '=' makes it a comparison. A '(' without a function header is just a call of
		// the handler.
		const bool bAssignment = Text[After] == '=' && (After + 1 == Text.size() || Text[After + 1] != '=');
		if (bAssignment || (Text[After] == '(' && IsFunctionHeader(Text, Index)))
		{
			return Index;
		}
	}
	return std::string_view::npos;
}

// Start stays npos when no line fits. Table is a view into the searched text and is valid only
// while that text is unchanged.
struct FReturnLine
{
	std::size_t Start = std::string_view::npos;
	std::string_view Table;
};

// The last line that holds only "return <name>" between spaces or tabs, ending at a line
// feed (optionally after a carriage return) or at the end of the text.
FReturnLine FindLastReturnLine(std::string_view Text)
{
	FReturnLine Found;
	std::size_t LineStart = 0;
	while (LineStart <= Text.size())
	{
		const std::size_t Feed = Text.find('\n', LineStart);
		const std::size_t LineEnd = Feed == std::string_view::npos ? Text.size() : Feed;
		std::string_view Line = Text.substr(LineStart, LineEnd - LineStart);
		if (!Line.empty() && Line.back() == '\r')
		{
			Line.remove_suffix(1);
		}
		std::size_t At = Line.find_first_not_of(" \t");
		constexpr std::string_view Keyword = "return";
		if (At != std::string_view::npos && Line.substr(At, Keyword.size()) == Keyword)
		{
			At += Keyword.size();
			const std::size_t Name = Line.find_first_not_of(" \t", At);
			// Name > At demands a blank after the keyword, which rules out "returned".
			if (Name != std::string_view::npos && Name > At && IsNameStart(Line[Name]))
			{
				std::size_t NameEnd = Name;
				while (NameEnd < Line.size() && IsNameByte(Line[NameEnd]))
				{
					++NameEnd;
				}
				if (Line.find_first_not_of(" \t", NameEnd) == std::string_view::npos)
				{
					// Later matches overwrite earlier ones, so the last one wins. Start is the
					// line's first byte, so an insert there also goes before any indentation.
					Found.Start = LineStart;
					Found.Table = Line.substr(Name, NameEnd - Name);
				}
			}
		}
		if (Feed == std::string_view::npos)
		{
			break;
		}
		LineStart = Feed + 1;
	}
	return Found;
}
} // namespace

std::string GetUiScreenScriptPath(std::string_view ScreenName)
{
	return "Scripts/" + GetUiScreenScriptName(ScreenName) + ".lua";
}

std::string MakeUiScreenScriptText(std::string_view ScreenName)
{
	std::string Text = "-- Script of the \"";
	Text.append(ScreenName);
	Text += "\" screen. A function named <Widget>_OnClick (Button), <Widget>_OnValue (Slider) or\n"
	        "-- <Widget>_OnToggle (Checkbox) gets the events of that widget: Event.widget, Event.value, "
	        "Event.checked ...\n"
	        "-- Double-click a widget in the UI Editor to add its function here.\n"
	        "local Screen = {}\n"
	        "\n"
	        "\n"
	        "return Screen\n";
	return Text;
}

FUiHandlerEdit EnsureUiHandler(std::string_view Text, std::string_view WidgetName, EUiEventType Event)
{
	const std::string Handler = MakeUiHandlerName(WidgetName, Event);
	FUiHandlerEdit Edit;
	Edit.Text = std::string(Text);

	const std::size_t Definition = FindHandlerDefinition(Edit.Text, Handler);
	if (Definition != std::string_view::npos)
	{
		// Searches back for the start of the definition's line. Offset 0 is handled apart because
		// 0 - 1 would wrap round and search the whole text.
		const std::size_t Feed = Definition == 0 ? std::string::npos : Edit.Text.rfind('\n', Definition - 1);
		Edit.Cursor = Feed == std::string::npos ? 0 : Feed + 1;
		Edit.bHasHandler = true;
		return Edit;
	}

	const FReturnLine Return = FindLastReturnLine(Edit.Text);
	// Without a return line there is no known table to attach to, so the text goes back unchanged.
	if (Return.Start == std::string_view::npos)
	{
		return Edit;
	}
	const std::size_t Insert = Return.Start;
	// Return.Table looks into Edit.Text, so it must be read before the insert below.
	const std::string Table(Return.Table);
	const std::string Head = "function " + Table + "." + Handler + "(Event)\n";
	const std::string Comment =
	    "\t-- \"" + std::string(WidgetName) + "\" was " + std::string(DescribeEvent(Event)) + ".\n";
	const std::string Block = Head + Comment + "\t\nend\n\n";
	// Adds a line feed only if no blank line precedes the return line; at the very start of the
	// text none is needed.
	const bool bNeedsSeparator = Insert >= 2 && !(Edit.Text[Insert - 1] == '\n' && Edit.Text[Insert - 2] == '\n');
	const std::string Separator = bNeedsSeparator ? "\n" : "";
	Edit.Text.insert(Insert, Separator + Block);
	// The last 1 steps over the tab, onto the empty body line. Insert 100, separator 1, head 36
	// and comment 20 give 158.
	Edit.Cursor = Insert + Separator.size() + Head.size() + Comment.size() + 1;
	Edit.bChanged = true;
	Edit.bHasHandler = true;
	return Edit;
}
