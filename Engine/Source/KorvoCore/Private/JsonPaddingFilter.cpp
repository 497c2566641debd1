#include "JsonPaddingFilter.h"

#include "KorvoCore/HexDigit.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace
{
bool IsBlank(int Character)
{
	return Character == ' ' || Character == '\t' || Character == '\n' || Character == '\r';
}

bool IsIn(int Byte, int Low, int High)
{
	return Byte >= Low && Byte <= High;
}
} // namespace

int FJsonPaddingFilter::ReadSource()
{
	const int_type Read = Source.sbumpc();
	return traits_type::eq_int_type(Read, traits_type::eof()) ? -1 : static_cast<unsigned char>(Read);
}

void FJsonPaddingFilter::Count(char Character, bool bHandedOut)
{
	// As the lexer counts: a newline starts the next line at column 0.
	++Now.SourceColumn;
	if (Character == '\n')
	{
		++Now.SourceLines;
		Now.SourceColumn = 0;
	}
	if (bHandedOut)
	{
		HandOut(Character);
	}
}

void FJsonPaddingFilter::HandOut(char Character)
{
	++Now.Column;
	if (Character == '\n')
	{
		++Now.Lines;
		Now.Column = 0;
	}
	Chunk[Produced] = Character;
	Places[++Produced] = Now;
}

void FJsonPaddingFilter::FilterStringUnit(int First)
{
	std::array<char, LongestUnit> Unit{};
	std::size_t Length = 0;
	bool bValid = true;
	const auto Take = [&]() -> int
	{
		const int Next = ReadSource();
		if (Next >= 0)
		{
			Unit[Length++] = static_cast<char>(Next);
		}
		return Next;
	};
	Unit[Length++] = static_cast<char>(First);
	const auto TakeHex = [&](std::uint32_t& OutValue)
	{
		OutValue = 0;
		for (int Digit = 0; Digit < 4; ++Digit)
		{
			const int Next = Take();
			const int Value = Next < 0 ? -1 : ParseHexDigit(static_cast<char>(Next));
			if (Value < 0)
			{
				return false;
			}
			OutValue = OutValue * 16 + static_cast<std::uint32_t>(Value);
		}
		return true;
	};
	const auto TakeContinuation = [&](int Low, int High)
	{
		return IsIn(Take(), Low, High);
	};
	if (First == '\\')
	{
		const int Escape = Take();
		std::uint32_t Code = 0;
		if (Escape == 'u')
		{
			bValid = TakeHex(Code) && !IsIn(static_cast<int>(Code), 0xDC00, 0xDFFF);
			if (bValid && IsIn(static_cast<int>(Code), 0xD800, 0xDBFF))
			{
				std::uint32_t Low = 0;
				bValid = Take() == '\\' && Take() == 'u' && TakeHex(Low) && IsIn(static_cast<int>(Low), 0xDC00, 0xDFFF);
			}
		}
		else
		{
			bValid =
			    Escape >= 0 && std::string_view("\"\\/bfnrt").find(static_cast<char>(Escape)) != std::string_view::npos;
		}
	}
	else if (First < 0x20)
	{
		bValid = false;
	}
	else if (First >= 0x80)
	{
		// The lexer's own table of well-formed UTF-8.
		if (IsIn(First, 0xC2, 0xDF))
		{
			bValid = TakeContinuation(0x80, 0xBF);
		}
		else if (First == 0xE0)
		{
			bValid = TakeContinuation(0xA0, 0xBF) && TakeContinuation(0x80, 0xBF);
		}
		else if (IsIn(First, 0xE1, 0xEC) || IsIn(First, 0xEE, 0xEF))
		{
			bValid = TakeContinuation(0x80, 0xBF) && TakeContinuation(0x80, 0xBF);
		}
		else if (First == 0xED)
		{
			bValid = TakeContinuation(0x80, 0x9F) && TakeContinuation(0x80, 0xBF);
		}
		else if (First == 0xF0)
		{
			bValid = TakeContinuation(0x90, 0xBF) && TakeContinuation(0x80, 0xBF) && TakeContinuation(0x80, 0xBF);
		}
		else if (IsIn(First, 0xF1, 0xF3))
		{
			bValid = TakeContinuation(0x80, 0xBF) && TakeContinuation(0x80, 0xBF) && TakeContinuation(0x80, 0xBF);
		}
		else if (First == 0xF4)
		{
			bValid = TakeContinuation(0x80, 0x8F) && TakeContinuation(0x80, 0xBF) && TakeContinuation(0x80, 0xBF);
		}
		else
		{
			bValid = false;
		}
	}
	if (!bValid)
	{
		bPassThrough = true;
	}
	const bool bKept = !bValid || StringBytes < KeptStringBytes;
	StringBytes += Length;
	for (std::size_t Index = 0; Index < Length; ++Index)
	{
		Count(Unit[Index], bKept);
	}
}

bool FJsonPaddingFilter::KeepsDigit(char Character)
{
	if (Character < '0' || Character > '9')
	{
		// Outside strings, digits follow one another only in a number, where an exponent's mark
		// follows a digit (the e of true does not) and may be followed by a sign.
		const bool bMark = (Character == 'e' || Character == 'E') && Digits > 0;
		bExponentLead = bMark || (bAfterExponentMark && (Character == '+' || Character == '-'));
		bAfterExponentMark = bMark;
		bExponentZero = false;
		Digits = 0;
		bStickyDigit = false;
		return true;
	}
	bAfterExponentMark = false;
	if (bExponentLead)
	{
		if (Character == '0')
		{
			const bool bFirst = !bExponentZero;
			bExponentZero = true;
			return bFirst;
		}
		bExponentLead = false;
	}
	if (++Digits <= KeptDigits)
	{
		return true;
	}
	if (Character != '0' && !bStickyDigit)
	{
		bStickyDigit = true;
		return true;
	}
	return false;
}

bool FJsonPaddingFilter::IsListElementPlace() const
{
	return Depth > 0 && Depth <= TrackedDepth && InList[Depth - 1] &&
	       (LastSignificant == '[' || LastSignificant == ',');
}

void FJsonPaddingFilter::EndWord(int Next)
{
	const std::string_view Letters(Word.data(), WordLength);
	const bool bLiteral = Letters == "null" || Letters == "true" || Letters == "false";
	const bool bEnded = Next < 0 || IsBlank(Next) || Next == ',' || Next == ']' || Next == '}';
	WordLength = 0;
	if (!bLiteral || !bEnded)
	{
		for (const char Letter : Letters)
		{
			Count(Letter, KeepsDigit(Letter));
		}
		return;
	}
	// In a list, a literal's value is kept by no reader here, while the lexer keeps every
	// character since its last number: a number of one digit means the same to the readers
	// and lets the lexer forget.
	for (const char Letter : Letters)
	{
		Count(Letter, false);
	}
	KeepsDigit('0');
	HandOut('0');
	LastSignificant = '0';
}

void FJsonPaddingFilter::FilterOutside(char Character)
{
	if (WordLength > 0)
	{
		if (Character >= 'a' && Character <= 'z' && WordLength < Word.size())
		{
			Word[WordLength++] = Character;
			return;
		}
		EndWord(static_cast<unsigned char>(Character));
	}
	else if ((Character == 'n' || Character == 't' || Character == 'f') && IsListElementPlace())
	{
		Word[WordLength++] = Character;
		return;
	}
	if (IsBlank(Character))
	{
		KeepsDigit(Character);
		Count(Character, ++Blanks <= KeptBlanks);
		return;
	}
	Blanks = 0;
	bInString = Character == '"';
	StringBytes = 0;
	const bool bKept = KeepsDigit(Character);
	Count(Character, bKept);
	LastSignificant = Character;
	if (Character == '[' || Character == '{')
	{
		if (Depth < TrackedDepth)
		{
			InList[Depth] = Character == '[';
		}
		++Depth;
	}
	else if ((Character == ']' || Character == '}') && Depth > 0)
	{
		--Depth;
	}
	// The lexer stops after a number's last digit it was handed, which is in the text after
	// all of the number's digits.
	if (!bKept)
	{
		Places[Produced] = Now;
	}
}

void FJsonPaddingFilter::Hold(char Character)
{
	const bool bOpen = Character == '[' || Character == '{';
	const bool bClose = Character == ']' || Character == '}';
	const bool bFits = HeldCount == 0 ? Character == ','
	                                  : IsBlank(Character) || bOpen || (HeldDepth > 0 && (bClose || Character == ','));
	if (!bFits || HeldCount == Held.size())
	{
		Release();
		if (Character == ',')
		{
			Hold(Character);
		}
		else
		{
			FilterOutside(Character);
		}
		return;
	}
	Held[HeldCount++] = Character;
	HeldDepth += bOpen ? 1 : (bClose ? -1 : 0);
	if (!bClose || HeldDepth > 0)
	{
		return;
	}
	std::string Element;
	for (std::size_t Index = 1; Index < HeldCount; ++Index)
	{
		if (!IsBlank(Held[Index]))
		{
			Element += Held[Index];
		}
	}
	// The lexer took the same element earlier in this run of them, so it stands in the same list,
	// as deep as that one did: it means the same to every reader here, once or a million times.
	if (!bAfterHeld)
	{
		GivenInRun.clear();
	}
	const bool bRepeat = std::find(GivenInRun.begin(), GivenInRun.end(), Element) != GivenInRun.end();
	for (std::size_t Index = 0; Index < HeldCount; ++Index)
	{
		if (bRepeat)
		{
			Count(Held[Index], false);
		}
		else
		{
			FilterOutside(Held[Index]);
		}
	}
	HeldCount = 0;
	if (!bRepeat && GivenInRun.size() < MostRemembered)
	{
		GivenInRun.push_back(std::move(Element));
	}
	bAfterHeld = true;
}

void FJsonPaddingFilter::Release()
{
	const std::size_t Waiting = HeldCount;
	HeldCount = 0;
	HeldDepth = 0;
	bAfterHeld = false;
	for (std::size_t Index = 0; Index < Waiting; ++Index)
	{
		FilterOutside(Held[Index]);
	}
}

FJsonPaddingFilter::int_type FJsonPaddingFilter::underflow()
{
	if (gptr() < egptr())
	{
		return traits_type::to_int_type(*gptr());
	}
	ChunkStart += Produced;
	Places[0] = Places[Produced];
	Produced = 0;
	while (Produced < ChunkChars)
	{
		const int Next = ReadSource();
		if (Next < 0)
		{
			Release();
			if (WordLength > 0)
			{
				EndWord(-1);
			}
			break;
		}
		const char Character = static_cast<char>(Next);
		if (bPassThrough)
		{
			Count(Character, true);
		}
		else if (bInString)
		{
			if (Character == '"')
			{
				bInString = false;
				Count(Character, true);
			}
			else
			{
				FilterStringUnit(Next);
			}
		}
		else if (HeldCount > 0 || Character == ',')
		{
			Hold(Character);
		}
		else
		{
			bAfterHeld = bAfterHeld && IsBlank(Next);
			FilterOutside(Character);
		}
	}
	if (Produced == 0)
	{
		bReadPastSource = true;
		return traits_type::eof();
	}
	setg(Chunk.data(), Chunk.data(), Chunk.data() + Produced);
	return traits_type::to_int_type(*gptr());
}

void FJsonPaddingFilter::MoveToSourcePosition(std::string& Detail, std::size_t Position) const
{
	const std::size_t LineAt = Detail.find(" at line ");
	const std::size_t ColumnAt = LineAt == std::string::npos ? LineAt : Detail.find(", column ", LineAt);
	const std::size_t End = ColumnAt == std::string::npos ? ColumnAt : Detail.find(':', ColumnAt);
	if (End == std::string::npos)
	{
		return;
	}
	// The lexer's count stands within what it was last handed, or one past it at the text's end.
	if (Position < ChunkStart)
	{
		return;
	}
	const std::string_view ColumnLabel = ", column ";
	std::uint64_t Column = 0;
	std::from_chars(Detail.data() + ColumnAt + ColumnLabel.size(), Detail.data() + End, Column);
	const std::size_t Handed = ChunkStart + Produced;
	const std::size_t Index = std::min(Position, Handed) - ChunkStart;
	const std::size_t Past = Position - std::min(Position, Handed);
	// Past the end, the lexer has read what was cut from the end of the text too.
	const FPlace& Place = Past > 0 ? Now : Places[Index];
	std::uint64_t SourceColumn = Place.SourceColumn + Past;
	// A newline the lexer stepped back over leaves it at column 0 of the line before.
	if (Past == 0 && Column != Place.Column)
	{
		SourceColumn = Column;
	}
	Detail.replace(LineAt, End - LineAt,
	               " at line " + std::to_string(Place.SourceLines + 1) + ", column " + std::to_string(SourceColumn));
}
