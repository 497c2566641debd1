#include "KorvoEditorUi/Script/ScriptTokenizer.h"

#include "KorvoEditorUi/Script/ScriptApi.h"
#include "Script/ScriptCharacters.h"

#include <string>

namespace
{
// Just past the closer "]" + Level "=" + "]" searched from From, or the text's end.
std::size_t LongBracketEnd(std::string_view Text, std::size_t From, std::size_t Level)
{
	for (std::size_t Close = Text.find(']', From); Close != std::string_view::npos; Close = Text.find(']', Close + 1))
	{
		std::size_t Cursor = Close + 1;
		std::size_t Equals = 0;
		while (Equals < Level && Cursor < Text.size() && Text[Cursor] == '=')
		{
			++Equals;
			++Cursor;
		}
		if (Equals == Level && Cursor < Text.size() && Text[Cursor] == ']')
		{
			return Cursor + 1;
		}
	}
	return Text.size();
}

// When an opening long bracket "[" "="* "[" starts at Open, the offset after it and its level.
bool ReadLongBracketOpen(std::string_view Text, std::size_t Open, std::size_t& OutBodyStart, std::size_t& OutLevel)
{
	if (Open >= Text.size() || Text[Open] != '[')
	{
		return false;
	}
	std::size_t Cursor = Open + 1;
	while (Cursor < Text.size() && Text[Cursor] == '=')
	{
		++Cursor;
	}
	if (Cursor >= Text.size() || Text[Cursor] != '[')
	{
		return false;
	}
	OutLevel = Cursor - Open - 1;
	OutBodyStart = Cursor + 1;
	return true;
}

std::size_t QuotedStringEnd(std::string_view Text, std::size_t Open)
{
	const char Quote = Text[Open];
	std::size_t Cursor = Open + 1;
	while (Cursor < Text.size())
	{
		const char Byte = Text[Cursor];
		if (Byte == Quote)
		{
			return Cursor + 1;
		}
		if (Byte == '\n')
		{
			return Cursor;
		}
		if (Byte == '\\')
		{
			// An escaped line break does not carry the string on: it ends before the break.
			if (Cursor + 1 >= Text.size() || Text[Cursor + 1] == '\n')
			{
				return Cursor + 1;
			}
			Cursor += 2;
			continue;
		}
		++Cursor;
	}
	return Text.size();
}

std::size_t NumberEnd(std::string_view Text, std::size_t Start)
{
	std::size_t Cursor = Start + 1;
	while (Cursor < Text.size())
	{
		const char Byte = Text[Cursor];
		const char Before = Text[Cursor - 1];
		const bool bExponentSign =
		    (Byte == '+' || Byte == '-') && (Before == 'e' || Before == 'E' || Before == 'p' || Before == 'P');
		if (!IsNameCharacter(Byte) && Byte != '.' && !bExponentSign)
		{
			break;
		}
		++Cursor;
	}
	return Cursor;
}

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
		Tokens.resize(Count);
		return std::move(Tokens);
	}

private:
	void Emit(std::size_t Start, std::size_t End, EScriptTokenKind Kind)
	{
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
			const std::size_t End = ReadLongBracketOpen(Text, Cursor + 2, BodyStart, Level)
			                            ? LongBracketEnd(Text, BodyStart, Level)
			                            : LineEnd(Cursor);
			Emit(Cursor, End, EScriptTokenKind::Comment);
			bChain = false;
			return End;
		}
		if (Byte == '"' || Byte == '\'')
		{
			const std::size_t End = QuotedStringEnd(Text, Cursor);
			Emit(Cursor, End, EScriptTokenKind::String);
			bChain = false;
			return End;
		}
		if (ReadLongBracketOpen(Text, Cursor, BodyStart, Level))
		{
			const std::size_t End = LongBracketEnd(Text, BodyStart, Level);
			Emit(Cursor, End, EScriptTokenKind::String);
			bChain = false;
			return End;
		}
		if (IsAsciiDigit(Byte) || (Byte == '.' && IsAsciiDigit(Next)))
		{
			const std::size_t End = NumberEnd(Text, Cursor);
			Emit(Cursor, End, EScriptTokenKind::Number);
			bChain = false;
			return End;
		}
		if (Byte == '.' || Byte == ':')
		{
			return Cursor + 1;
		}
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
			ChainText.clear();
			Row = nullptr;
		}
		if (IsMarkedChainRow(Row))
		{
			Emit(Start, End, EScriptTokenKind::ApiName);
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
