/*
 * Cuts a script into parts with one forward scan over coarse lexical units, and builds the text
 * the compiler gets for a part. Every unit goes through Visit, which updates the open blocks, the
 * brackets and the outer locals, and tries a cut at each outer "function" or "local". Once
 * bStopped is set the scan ends, and everything left belongs to the last part. The scanner is made
 * for one Run, which moves the list of parts out.
 */
#include "Script/ScriptSyntaxParts.h"

#include "Script/ScriptCharacters.h"
#include "Script/ScriptLexing.h"

#include <algorithm>

namespace
{
// Lua's limit of active locals in one function.
constexpr std::size_t MaxOuterLocals = 200;

// Names, values and closing brackets matter because an expression can end with them; Less and
// Comma matter to the tracking of local statements alone.
enum class EUnit : std::uint8_t
{
	Keyword,
	Name,
	// Strings, numbers, nil, true, false and "...".
	Value,
	Open,
	Close,
	Label,
	Less,
	Comma,
	Other,
};

// What the cutting needs to know of a name: the keywords that open, close or end something,
// the other keywords, the constants, or a plain name.
enum class EWord : std::uint8_t
{
	Name,
	Constant,
	Keyword,
	Function,
	Local,
	// Words that take an "end" of their own. "while" and "for" are not among them, because the
	// "do" that follows opens the block; counting both would leave a block open after the loop's
	// one "end".
	Block,
	Repeat,
	End,
	Until,
	Return,
	Goto,
};

// Switching on the length first means a name is compared with at most a handful of keywords. A
// word that is not listed is a plain name.
EWord ClassifyWord(std::string_view Name)
{
	switch (Name.size())
	{
	case 2:
		return Name == "do" || Name == "if"   ? EWord::Block
		       : Name == "in" || Name == "or" ? EWord::Keyword
		                                      : EWord::Name;
	case 3:
		return Name == "end"                                     ? EWord::End
		       : Name == "nil"                                   ? EWord::Constant
		       : Name == "and" || Name == "for" || Name == "not" ? EWord::Keyword
		                                                         : EWord::Name;
	case 4:
		return Name == "goto"                     ? EWord::Goto
		       : Name == "true"                   ? EWord::Constant
		       : Name == "else" || Name == "then" ? EWord::Keyword
		                                          : EWord::Name;
	case 5:
		return Name == "local"                      ? EWord::Local
		       : Name == "until"                    ? EWord::Until
		       : Name == "false"                    ? EWord::Constant
		       : Name == "break" || Name == "while" ? EWord::Keyword
		                                            : EWord::Name;
	case 6:
		return Name == "repeat"   ? EWord::Repeat
		       : Name == "return" ? EWord::Return
		       : Name == "elseif" ? EWord::Keyword
		                          : EWord::Name;
	case 8:
		return Name == "function" ? EWord::Function : EWord::Name;
	default:
		return EWord::Name;
	}
}

class FPartScanner
{
public:
	FPartScanner(std::string_view InText, std::uint64_t InPartBytes) : Text(InText), PartBytes(InPartBytes) {}

	std::vector<FSyntaxCheckPart> Run()
	{
		// The first part covers the text from its start with no prologue. TryCut reads
		// Parts.back(), so the list must not be empty when the scan begins.
		Parts.push_back(FSyntaxCheckPart{});
		// Lua counts a lone carriage return as a line break too; such texts are checked whole.
		if (Text.find('\r') != std::string_view::npos)
		{
			return std::move(Parts);
		}
		std::size_t Cursor = 0;
		while (Cursor < Text.size() && !bStopped)
		{
			const char Byte = Text[Cursor];
			if (IsAsciiSpace(Byte))
			{
				if (Byte == '\n')
				{
					++Line;
					LineStart = Cursor + 1;
				}
				++Cursor;
				continue;
			}
			const std::size_t End = ScanUnit(Cursor);
			// Set after the unit was visited, so that during Visit it still holds the end of the
			// unit before; TryCut needs that to see whether a keyword comes first on its line.
			LastEnd = End;
			Cursor = End;
		}
		return std::move(Parts);
	}

private:
	// Visits the unit at Cursor (a comment is passed over) and returns its end.
	std::size_t ScanUnit(std::size_t Cursor)
	{
		const char Byte = Text[Cursor];
		if (IsNameStart(Byte))
		{
			std::size_t End = Cursor + 1;
			while (End < Text.size() && IsNameCharacter(Text[End]))
			{
				++End;
			}
			const std::string_view Name = Text.substr(Cursor, End - Cursor);
			const EWord Word = ClassifyWord(Name);
			const EUnit Unit = Word == EWord::Name       ? EUnit::Name
			                   : Word == EWord::Constant ? EUnit::Value
			                                             : EUnit::Keyword;
			Visit(Unit, Word, Name);
			return End;
		}
		const std::string_view Rest = Text.substr(Cursor);
		std::size_t BodyStart = 0;
		std::size_t Level = 0;
		// A comment is not visited, so it changes neither the local statement being tracked nor
		// what the last unit was: a comment between "local" and the name does no harm.
		if (Rest.starts_with("--"))
		{
			if (!ScriptLexing::ReadLongBracketOpen(Text, Cursor + 2, BodyStart, Level))
			{
				// Ends at the line feed, not after it, so that Run still counts the line.
				const std::size_t Feed = Text.find('\n', Cursor);
				return Feed == std::string_view::npos ? Text.size() : Feed;
			}
			return PassLines(Cursor, ScriptLexing::LongBracketEnd(Text, BodyStart, Level));
		}
		if (Byte == '"' || Byte == '\'')
		{
			Visit(EUnit::Value, EWord::Constant, {});
			return ScriptLexing::QuotedStringEnd(Text, Cursor);
		}
		// Has to come before the single-byte switch, which would take the first "[" of a long
		// string for an opening bracket.
		if (ScriptLexing::ReadLongBracketOpen(Text, Cursor, BodyStart, Level))
		{
			Visit(EUnit::Value, EWord::Constant, {});
			return PassLines(Cursor, ScriptLexing::LongBracketEnd(Text, BodyStart, Level));
		}
		if (IsAsciiDigit(Byte) || (Rest.starts_with('.') && Rest.size() > 1 && IsAsciiDigit(Rest[1])))
		{
			Visit(EUnit::Value, EWord::Constant, {});
			return ScriptLexing::NumberEnd(Text, Cursor);
		}
		// The three dots are tried before the two of a concatenation; the other way round "..."
		// would fall apart into ".." and ".".
		if (Rest.starts_with("...") || Rest.starts_with("::"))
		{
			Visit(Byte == '.' ? EUnit::Value : EUnit::Label, EWord::Name, {});
			return Cursor + (Byte == '.' ? 3 : 2);
		}
		// "<=" and "<<" are taken whole, or their first byte would be reported as Less.
		if (Rest.starts_with("..") || Rest.starts_with("<=") || Rest.starts_with("<<"))
		{
			Visit(EUnit::Other, EWord::Name, {});
			return Cursor + 2;
		}
		EUnit Unit = EUnit::Other;
		switch (Byte)
		{
		case '(':
		case '[':
		case '{':
			Unit = EUnit::Open;
			break;
		case ')':
		case ']':
		case '}':
			Unit = EUnit::Close;
			break;
		case '<':
			Unit = EUnit::Less;
			break;
		case ',':
			Unit = EUnit::Comma;
			break;
		default:
			break;
		}
		Visit(Unit, EWord::Name, {});
		return Cursor + 1;
	}

	// Counts the line breaks inside a long string or comment.
	std::size_t PassLines(std::size_t From, std::size_t To)
	{
		// When no line feed is left, find returns npos, which is larger than To and ends the loop.
		for (std::size_t Feed = Text.find('\n', From); Feed < To; Feed = Text.find('\n', Feed + 1))
		{
			++Line;
			LineStart = Feed + 1;
		}
		return To;
	}

	void Visit(EUnit Unit, EWord Word, std::string_view Name)
	{
		// Runs before VisitKeyword, because it consumes the state the unit before left behind,
		// while VisitKeyword may set the state for the next one. In the other order "local" would
		// clear its own mark.
		TrackLocalStatement(Unit, Word, Name);
		if (Unit == EUnit::Keyword)
		{
			VisitKeyword(Word);
		}
		else if (Unit == EUnit::Open)
		{
			++Brackets;
		}
		else if (Unit == EUnit::Close)
		{
			bStopped = bStopped || Brackets == 0;
			// Brackets is unsigned, so a closing bracket too many must not count below 0.
			Brackets = Brackets == 0 ? 0 : Brackets - 1;
		}
		else if (Unit == EUnit::Label)
		{
			bStopped = bStopped || Functions == 0;
		}
		// Updated last, since a cut during this visit asks about the unit before. "end" counts
		// because a function expression ends with it.
		bAfterExpressionEnd = Unit == EUnit::Name || Unit == EUnit::Value || Unit == EUnit::Close || Word == EWord::End;
	}

	void VisitKeyword(EWord Word)
	{
		// "local function" is not cut in the middle: at "function" the unit before is the keyword
		// "local", which ends no expression.
		if ((Word == EWord::Function || Word == EWord::Local) && IsAtOuterLevel())
		{
			TryCut();
			if (Word == EWord::Local)
			{
				LocalState = ELocalState::AfterLocal;
			}
		}
		switch (Word)
		{
		case EWord::Function:
			Blocks.push_back('f');
			++Functions;
			break;
		case EWord::Block:
			Blocks.push_back('b');
			break;
		case EWord::Repeat:
			Blocks.push_back('r');
			break;
		case EWord::End:
		case EWord::Until:
		{
			// "until" closes a repeat and nothing else; "end" closes any block but a repeat.
			const bool bMatches = !Blocks.empty() && (Word == EWord::End ? Blocks.back() != 'r' : Blocks.back() == 'r');
			if (!bMatches)
			{
				bStopped = true;
				break;
			}
			Functions -= Blocks.back() == 'f' ? 1 : 0;
			Blocks.pop_back();
			break;
		}
		case EWord::Return:
			// A return inside a block, as in "if x then return end", does not stop the cutting.
			bStopped = bStopped || Blocks.empty();
			break;
		case EWord::Goto:
			bStopped = bStopped || Functions == 0;
			break;
		default:
			break;
		}
	}

	bool IsAtOuterLevel() const { return Blocks.empty() && Brackets == 0; }

	// Collects the names an outer "local" statement declares; attributes end the cutting.
	void TrackLocalStatement(EUnit Unit, EWord Word, std::string_view Name)
	{
		// The state is taken and cleared first, so a unit that does not fit ends the tracking. For
		// "local a, b = 1" it goes AfterLocal, AfterName, AfterComma, AfterName, and the "="
		// leaves None, with a and b collected.
		const ELocalState State = LocalState;
		LocalState = ELocalState::None;
		const bool bName = Unit == EUnit::Name;
		switch (State)
		{
		case ELocalState::None:
			break;
		case ELocalState::AfterLocal:
			if (Word == EWord::Function)
			{
				LocalState = ELocalState::AfterLocalFunction;
			}
			else if (bName)
			{
				AddOuterLocal(Name);
				LocalState = ELocalState::AfterName;
			}
			break;
		case ELocalState::AfterLocalFunction:
			if (bName)
			{
				// The state stays None, so the function's parameters are not taken for outer
				// locals.
				AddOuterLocal(Name);
			}
			break;
		case ELocalState::AfterName:
			bStopped = bStopped || Unit == EUnit::Less;
			LocalState = Unit == EUnit::Comma ? ELocalState::AfterComma : ELocalState::None;
			break;
		case ELocalState::AfterComma:
			if (bName)
			{
				AddOuterLocal(Name);
				LocalState = ELocalState::AfterName;
			}
			break;
		}
	}

	void AddOuterLocal(std::string_view Name)
	{
		if (OuterLocals.size() == MaxOuterLocals)
		{
			bStopped = true;
			return;
		}
		OuterLocals.push_back(Name);
	}

	void TryCut()
	{
		const bool bFirstOnLine = LastEnd <= LineStart;
		if (bStopped || !bAfterExpressionEnd || !bFirstOnLine || LineStart < Parts.back().Offset + PartBytes)
		{
			return;
		}
		// Starts at the line start, indentation included. The local that the keyword is about to
		// declare is not in the prologue yet, as its name has not been read.
		FSyntaxCheckPart Part{LineStart, Line, {}};
		for (std::size_t Index = 0; Index < OuterLocals.size(); ++Index)
		{
			Part.Prologue += Index == 0 ? "local " : ",";
			Part.Prologue += OuterLocals[Index];
		}
		Parts.push_back(std::move(Part));
	}

	enum class ELocalState : std::uint8_t
	{
		None,
		AfterLocal,
		AfterLocalFunction,
		AfterName,
		AfterComma,
	};

	std::string_view Text;
	std::uint64_t PartBytes = 0;
	std::vector<FSyntaxCheckPart> Parts;
	// 'f' function, 'b' do or if, 'r' repeat.
	std::vector<char> Blocks;
	// The number of 'f' entries in Blocks; zero means the scan is in the main chunk, even if
	// inside an if or a loop.
	std::size_t Functions = 0;
	std::size_t Brackets = 0;
	// In order of declaration and with repeats kept, since a redeclared local takes up a place of
	// its own. The views point into Text.
	std::vector<std::string_view> OuterLocals;
	ELocalState LocalState = ELocalState::None;
	std::uint32_t Line = 1;
	std::size_t LineStart = 0;
	std::size_t LastEnd = 0;
	bool bAfterExpressionEnd = false;
	bool bStopped = false;
};
} // namespace

std::vector<FSyntaxCheckPart> SplitScriptForSyntaxCheck(std::string_view Text, std::uint64_t PartBytes)
{
	return FPartScanner(Text, std::max<std::uint64_t>(PartBytes, 1)).Run();
}

std::string MakeSyntaxCheckSource(std::string_view Text, const FSyntaxCheckPart& Part, std::uint64_t End)
{
	std::string Source;
	Source.reserve(Part.Prologue.size() + Part.Line + (End - Part.Offset));
	Source += Part.Prologue;
	Source.append(Part.Line - 1, '\n');
	Source.append(Text.substr(Part.Offset, End - Part.Offset));
	return Source;
}
