/*
 * Decodes UTF-8 text, breaks it into lines and places a glyph for each remaining code point.
 * LayoutUiText splits the text into runs of spaces, runs of other characters and line feeds, and
 * feeds them to FLineBreaker, which collects lines as index ranges into the decoded text. Only
 * when all lines are known does it fix the box width, align each line and emit glyphs.
 * MeasureUiText skips all of this and sums the advances.
 */
#include "KorvoUI/UiFontAtlas.h"

#include <algorithm>
#include <cmath>

namespace
{
struct FLine
{
	// The line covers the code points from Begin up to but not including End; Width is the sum of
	// their advances.
	std::size_t Begin = 0;
	std::size_t End = 0;
	float Width = 0.0f;
};

float AdvanceOf(const FUiFontAtlas& Atlas, char32_t CodePoint)
{
	// The atlas has to return a glyph for each code point passed in, since the pointer is used
	// directly.
	return Atlas.GetGlyph(CodePoint)->Advance;
}

class FLineBreaker
{
public:
	FLineBreaker(const FUiFontAtlas& InAtlas, const std::vector<char32_t>& InCodePoints)
	    : Atlas(InAtlas), CodePoints(InCodePoints)
	{
	}

	// Trailing spaces are cut so that they do not shift centred or right-aligned text, and the
	// width is then summed again over what is left. An empty line is stored too, so blank lines
	// keep their height.
	void EndLine(std::size_t NextBegin)
	{
		std::size_t End = Current.End;
		while (End > Current.Begin && CodePoints[End - 1] == U' ')
		{
			--End;
		}
		if (End != Current.End)
		{
			Current.End = End;
			Current.Width = 0.0f;
			for (std::size_t Index = Current.Begin; Index < End; ++Index)
			{
				Current.Width += AdvanceOf(Atlas, CodePoints[Index]);
			}
		}
		Lines.push_back(Current);
		Current = FLine{NextBegin, NextBegin, 0.0f};
	}

	void Add(std::size_t Index)
	{
		Current.Width += AdvanceOf(Atlas, CodePoints[Index]);
		Current.End = Index + 1;
	}

	const FUiFontAtlas& Atlas;
	const std::vector<char32_t>& CodePoints;
	std::vector<FLine> Lines;
	FLine Current;
};
} // namespace

std::vector<char32_t> DecodeUtf8(std::string_view Text)
{
	std::vector<char32_t> CodePoints;
	CodePoints.reserve(Text.size());
	std::size_t Position = 0;
	while (Position < Text.size())
	{
		const unsigned char Lead = static_cast<unsigned char>(Text[Position]);
		if (Lead < 0x80)
		{
			CodePoints.push_back(Lead);
			++Position;
			continue;
		}
		std::size_t Continuations = 0;
		char32_t Value = 0;
		char32_t Minimum = 0;
		if ((Lead & 0xE0) == 0xC0)
		{
			Continuations = 1;
			Value = Lead & 0x1F;
			Minimum = 0x80;
		}
		else if ((Lead & 0xF0) == 0xE0)
		{
			Continuations = 2;
			Value = Lead & 0x0F;
			Minimum = 0x800;
		}
		else if ((Lead & 0xF8) == 0xF0)
		{
			Continuations = 3;
			Value = Lead & 0x07;
			Minimum = 0x10000;
		}
		// A lead byte that fits no pattern leaves Continuations at 0 and is refused, as is a
		// sequence cut off by the end of the text.
		bool bAccepted = Continuations > 0 && Position + Continuations < Text.size();
		for (std::size_t Index = 1; bAccepted && Index <= Continuations; ++Index)
		{
			const unsigned char Byte = static_cast<unsigned char>(Text[Position + Index]);
			bAccepted = (Byte & 0xC0) == 0x80;
			Value = (Value << 6) | (Byte & 0x3F);
		}
		// Minimum refuses overlong forms; surrogates and values past 0x10FFFF are refused as well.
		// The bytes C3 A9 give 3, then 3 * 64 + 0x29 = 0xE9, which passes the minimum of 0x80.
		bAccepted = bAccepted && Value >= Minimum && Value < 0x110000 && !(Value >= 0xD800 && Value <= 0xDFFF);
		if (bAccepted)
		{
			CodePoints.push_back(Value);
			Position += Continuations + 1;
		}
		else
		{
			CodePoints.push_back(ReplacementCharacter);
			// Only one byte is skipped, so decoding can pick up again at a valid character right
			// after the bad byte.
			++Position;
		}
	}
	return CodePoints;
}

FUiTextLayout LayoutUiText(const FUiFontAtlas& Atlas, std::string_view Text, float MaxWidth, bool bWrap,
                           EUiHAlign Align)
{
	std::vector<char32_t> CodePoints = DecodeUtf8(Text);
	// Dropping carriage returns makes a CR LF pair count as a single line break.
	CodePoints.erase(std::remove(CodePoints.begin(), CodePoints.end(), U'\r'), CodePoints.end());
	const bool bWrapping = bWrap && MaxWidth > 0.0f;

	FLineBreaker Breaker(Atlas, CodePoints);
	std::size_t Position = 0;
	while (Position < CodePoints.size())
	{
		if (CodePoints[Position] == U'\n')
		{
			Breaker.EndLine(Position + 1);
			++Position;
			continue;
		}
		const bool bSpaces = CodePoints[Position] == U' ';
		std::size_t RunEnd = Position;
		float RunWidth = 0.0f;
		while (RunEnd < CodePoints.size() && CodePoints[RunEnd] != U'\n' && (CodePoints[RunEnd] == U' ') == bSpaces)
		{
			RunWidth += AdvanceOf(Atlas, CodePoints[RunEnd]);
			++RunEnd;
		}
		if (bSpaces)
		{
			// Spaces never start a new line themselves; they may run past MaxWidth and are trimmed
			// if the line ends there.
			Breaker.Current.Width += RunWidth;
			Breaker.Current.End = RunEnd;
		}
		else
		{
			const bool bLineHasText = Breaker.Current.End > Breaker.Current.Begin;
			// With advances of 10 and MaxWidth 50, "abc def" reaches 40 after the space; "def"
			// would make it 70, so it starts a new line.
			if (bWrapping && bLineHasText && Breaker.Current.Width + RunWidth > MaxWidth)
			{
				Breaker.EndLine(Position);
			}
			if (bWrapping && RunWidth > MaxWidth)
			{
				// A word wider than a whole line is split between characters. The check for a
				// non-empty line puts at least one character on each line, even if that character
				// alone is too wide.
				for (std::size_t Index = Position; Index < RunEnd; ++Index)
				{
					const float Advance = AdvanceOf(Atlas, CodePoints[Index]);
					if (Breaker.Current.Width + Advance > MaxWidth && Breaker.Current.End > Breaker.Current.Begin)
					{
						Breaker.EndLine(Index);
					}
					Breaker.Add(Index);
				}
			}
			else
			{
				Breaker.Current.Width += RunWidth;
				Breaker.Current.End = RunEnd;
			}
		}
		Position = RunEnd;
	}
	// The last line has no line feed to close it. Empty text therefore still gives one line, and a
	// trailing line feed adds an empty one.
	Breaker.EndLine(CodePoints.size());

	float BoxWidth = MaxWidth;
	if (!(MaxWidth > 0.0f))
	{
		BoxWidth = 0.0f;
		for (const FLine& Line : Breaker.Lines)
		{
			BoxWidth = std::max(BoxWidth, Line.Width);
		}
	}
	FUiTextLayout Layout;
	Layout.LineCount = static_cast<int>(Breaker.Lines.size());
	Layout.Size = {BoxWidth, static_cast<float>(Layout.LineCount) * Atlas.GetLineHeight()};
	for (std::size_t LineIndex = 0; LineIndex < Breaker.Lines.size(); ++LineIndex)
	{
		const FLine& Line = Breaker.Lines[LineIndex];
		// Without wrapping a line can be wider than the box, which makes Free negative: a line of
		// 120 in a box of 100 starts at -20 when right-aligned.
		const float Free = BoxWidth - Line.Width;
		float X = 0.0f;
		if (Align == EUiHAlign::Center)
		{
			X = std::round(Free * 0.5f);
		}
		else if (Align == EUiHAlign::Right)
		{
			X = std::round(Free);
		}
		// Y is the baseline: with a line height of 20 and an ascent of 15 the lines sit at 15, 35
		// and so on.
		const float Y = std::fma(static_cast<float>(LineIndex), Atlas.GetLineHeight(), Atlas.GetAscent());
		for (std::size_t Index = Line.Begin; Index < Line.End; ++Index)
		{
			const FUiGlyph* Glyph = Atlas.GetGlyph(CodePoints[Index]);
			Layout.Glyphs.push_back(FUiPlacedGlyph{Glyph, {X, Y}});
			X += Glyph->Advance;
		}
	}
	return Layout;
}

float MeasureUiText(const FUiFontAtlas& Atlas, std::string_view Text)
{
	float Width = 0.0f;
	// The text is taken as a single run: line feeds count with their glyph's advance and trailing
	// spaces are included.
	for (const char32_t CodePoint : DecodeUtf8(Text))
	{
		Width += AdvanceOf(Atlas, CodePoint);
	}
	return Width;
}
