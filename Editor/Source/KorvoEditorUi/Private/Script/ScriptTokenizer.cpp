/*
 * Splits Lua text into highlighting tokens, each a byte offset, a length and a kind, in text
 * order. One left-to-right pass hands each position to a step that emits at most one token and
 * returns where to resume. Blanks, punctuation and names with no marking get no token, so the
 * result has gaps. Two flags carry context between steps: whether a dotted API name can go on, and
 * whether the next name is one being defined.
 */
#include "KorvoEditorUi/Script/ScriptTokenizer.h"

#include "KorvoEditorUi/Script/ScriptApi.h"
#include "Script/ScriptCharacters.h"
#include "Script/ScriptLexing.h"

#include <string>

namespace
{
// Takes null, so a failed lookup can be passed straight in.
bool IsMarkedChainRow(const FScriptApiEntry* Row)
{
	return Row != nullptr && (Row->Kind == EScriptApiKind::Constant || Row->Kind == EScriptApiKind::Module ||
	                          Row->Kind == EScriptApiKind::Function || Row->Kind == EScriptApiKind::Variable);
}

class FLuaScanner
{
public:
	explicit FLuaScanner(std::string_view InText) : Text(InText) {}

	std::vector<FScriptToken> Run()
	{
		// Game scripts hold about one token per eight bytes. Tokens are written into a sized
		// vector rather than appended: highlighting tokenizes the whole text on every keystroke.
		Tokens.resize(Text.size() / 8 + 16);
		std::size_t Cursor = 0;
		while (Cursor < Text.size())
		{
			Cursor = Step(Cursor);
		}
		// Cuts off the unused slots: empty text starts with 16 and ends with none.
		Tokens.resize(Count);
		return std::move(Tokens);
	}

private:
	void Emit(std::size_t Start, std::size_t End, EScriptTokenKind Kind)
	{
		// Doubling always gains room because the vector starts with at least 16 slots.
		if (Count == Tokens.size())
		{
			Tokens.resize(Tokens.size() * 2);
		}
		Tokens[Count++] = FScriptToken{Start, End - Start, Kind};
	}

	// Makes the token at Cursor (or passes one byte) and returns where scanning goes on.
	std::size_t Step(std::size_t Cursor)
	{
		const char Byte = Text[Cursor];
		// Blanks and names are most of a script and match no other rule: they go first.
		if (IsAsciiSpace(Byte))
		{
			do
			{
				++Cursor;
			} while (Cursor < Text.size() && IsAsciiSpace(Text[Cursor]));
			return Cursor;
		}
		if (IsNameStart(Byte))
		{
			return ScanName(Cursor);
		}
		const char Next = Cursor + 1 < Text.size() ? Text[Cursor + 1] : '\0';
		std::size_t BodyStart = 0;
		std::size_t Level = 0;
		if (Byte == '-' && Next == '-')
		{
			// The search for a long bracket starts past the two dashes. Without one the comment
			// stops before the line feed, which is then skipped as a blank.
			const std::size_t End = ScriptLexing::ReadLongBracketOpen(Text, Cursor + 2, BodyStart, Level)
			                            ? ScriptLexing::LongBracketEnd(Text, BodyStart, Level)
			                            : LineEnd(Cursor);
			Emit(Cursor, End, EScriptTokenKind::Comment);
			bChain = false;
			return End;
		}
		if (Byte == '"' || Byte == '\'')
		{
			const std::size_t End = ScriptLexing::QuotedStringEnd(Text, Cursor);
			Emit(Cursor, End, EScriptTokenKind::String);
			bChain = false;
			return End;
		}
		if (ScriptLexing::ReadLongBracketOpen(Text, Cursor, BodyStart, Level))
		{
			const std::size_t End = ScriptLexing::LongBracketEnd(Text, BodyStart, Level);
			Emit(Cursor, End, EScriptTokenKind::String);
			bChain = false;
			return End;
		}
		if (IsAsciiDigit(Byte) || (Byte == '.' && IsAsciiDigit(Next)))
		{
			const std::size_t End = ScriptLexing::NumberEnd(Text, Cursor);
			Emit(Cursor, End, EScriptTokenKind::Number);
			bChain = false;
			return End;
		}
		// Separators leave both flags alone, so the name that follows can still extend a chain or
		// a definition.
		if (Byte == '.' || Byte == ':')
		{
			return Cursor + 1;
		}
		// In "function(x)" the parenthesis clears the definition flag, so x is treated as an
		// ordinary name.
		bChain = false;
		bDefinition = false;
		return Cursor + 1;
	}

	std::size_t LineEnd(std::size_t From) const
	{
		const std::size_t Feed = Text.find('\n', From);
		return Feed == std::string_view::npos ? Text.size() : Feed;
	}

	std::size_t ScanName(std::size_t Start)
	{
		std::size_t End = Start + 1;
		while (End < Text.size() && IsNameCharacter(Text[End]))
		{
			++End;
		}
		const std::string_view Name = Text.substr(Start, End - Start);
		if (bDefinition)
		{
			Emit(Start, End, EScriptTokenKind::FunctionName);
			bChain = false;
			// For "function a.b:c(" the separators after a and b keep the flag set, and the
			// parenthesis after c clears it, so all three become function names.
			bDefinition = End < Text.size() && (Text[End] == '.' || Text[End] == ':');
			return End;
		}
		if (Name == "nil" || Name == "true" || Name == "false")
		{
			Emit(Start, End, EScriptTokenKind::Constant);
			bChain = false;
			bDefinition = false;
			return End;
		}
		const FScriptApiEntry* Row = FindScriptApi(Name);
		if (Row != nullptr && Row->Kind == EScriptApiKind::Keyword)
		{
			Emit(Start, End, EScriptTokenKind::Keyword);
			bChain = false;
			bDefinition = Name == "function";
			return End;
		}
		// ".." is concatenation, which starts no chain.
		const bool bAfterSingleDot = Start > 0 && Text[Start - 1] == '.' && !(Start > 1 && Text[Start - 2] == '.');
		if (!bAfterSingleDot)
		{
			ChainText.assign(Name);
		}
		else if (bChain)
		{
			ChainText.push_back('.');
			ChainText.append(Name);
			Row = FindScriptApi(ChainText);
		}
		else
		{
			// A member of something unmarked is not looked up, even if its bare name would match
			// an API entry.
			ChainText.clear();
			Row = nullptr;
		}
		if (IsMarkedChainRow(Row))
		{
			Emit(Start, End, EScriptTokenKind::ApiName);
			// Only modules and variables can have marked members; after a constant or function the
			// chain ends.
			bChain = Row->Kind == EScriptApiKind::Module || Row->Kind == EScriptApiKind::Variable;
		}
		else
		{
			bChain = false;
			bDefinition = false;
		}
		return End;
	}

	std::string_view Text;
	std::vector<FScriptToken> Tokens;
	std::size_t Count = 0;
	std::string ChainText;
	bool bChain = false;
	bool bDefinition = false;
};
} // namespace

std::vector<FScriptToken> TokenizeLua(std::string_view Text)
{
	return FLuaScanner(Text).Run();
}
