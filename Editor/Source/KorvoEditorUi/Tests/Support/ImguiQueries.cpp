/*
 * Reads the last ImGui frame back from its draw lists, so tests judge the words a user would see
 * rather than the calls a widget made. Quads are matched to font glyphs, glyphs are gathered into
 * lines and words, and the label, form and tooltip queries work on those words. The words are
 * copies, so they stay valid while later frames overwrite the draw lists. Queries that take a draw
 * function run frames of their own and move the mouse or the scroll position, so that function
 * must submit the same windows each time.
 */
#include "Support/ImguiQueries.h"

#include "KorvoTest/WaitForEvent.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <utility>

bool IsTooltipShown()
{
	// ImGui keeps a window's object after the window closes, so finding it by name is not enough;
	// Active tells whether the tooltip was submitted in the last frame.
	const ImGuiWindow* Tooltip = ImGui::FindWindowByName("##Tooltip_00");
	return Tooltip != nullptr && Tooltip->Active;
}

bool DrawListHasColour(const ImDrawList& List, ImU32 Colour)
{
	// The packed colour includes alpha, so the same red, green and blue at another opacity do not
	// match.
	return std::any_of(List.VtxBuffer.begin(), List.VtxBuffer.end(),
	                   [&](const ImDrawVert& Vertex) { return Vertex.col == Colour; });
}

std::optional<ImVec2> FindItemPoint(FImguiFixture& Ui, const FImguiFixture::FDrawFunction& Draw, ImGuiID Id, float X,
                                    float Top, float Bottom)
{
	// Bottom is exclusive: from 10 to 20 the probes are at 10, 13, 16 and 19. An item less than
	// three pixels high can fall between two probes. On success the mouse stays on the item.
	for (float Y = Top; Y < Bottom; Y += 3.0f)
	{
		Ui.MoveMouse(ImVec2(X, Y));
		Ui.RunFrame(Draw);
		if (ImGui::GetCurrentContext()->HoveredId == Id)
		{
			return ImVec2(X, Y);
		}
	}
	return std::nullopt;
}

namespace
{
struct FDrawnGlyph
{
	const ImFontGlyph* Glyph = nullptr;
	ImRect Rect;
	ImRect Clip;
	// Where the pen stood before and after the glyph, and the top of its line.
	float PenStart = 0.0f;
	float PenEnd = 0.0f;
	float LineTop = 0.0f;
};

std::vector<FDrawnGlyph> ReadDrawnGlyphs(const ImDrawList& List)
{
	const ImFont* Font = ImGui::GetIO().Fonts->Fonts[0];
	// Glyphs are looked up by the upper left corner of their atlas rectangle. The exact float keys
	// work because text vertices carry the glyph's own texture coordinates.
	std::map<std::pair<float, float>, const ImFontGlyph*> ByCorner;
	for (const ImFontGlyph& Glyph : Font->Glyphs)
	{
		if (Glyph.Visible && Glyph.U0 != Glyph.U1)
		{
			ByCorner[{Glyph.U0, Glyph.V0}] = &Glyph;
		}
	}
	std::vector<FDrawnGlyph> Glyphs;
	for (const ImDrawCmd& Command : List.CmdBuffer)
	{
		if (Command.UserCallback != nullptr)
		{
			continue;
		}
		// A glyph is a quad of two triangles: indices 0 1 2, 0 2 3 over its four corners.
		for (unsigned int Element = 0; Element + 6 <= Command.ElemCount;)
		{
			const ImDrawIdx* Index = &List.IdxBuffer[static_cast<int>(Command.IdxOffset + Element)];
			const auto Corner = [&](int Which) -> const ImDrawVert&
			{
				// Indices count from the command's own vertex offset, not from the start of the
				// buffer.
				return List.VtxBuffer[static_cast<int>(Command.VtxOffset + Index[Which])];
			};
			const bool bQuad = Index[3] == Index[0] && Index[4] == Index[2];
			const auto Found = bQuad ? ByCorner.find({Corner(0).uv.x, Corner(0).uv.y}) : ByCorner.end();
			if (Found == ByCorner.end() || Corner(2).uv.x != Found->second->U1 || Corner(2).uv.y != Found->second->V1)
			{
				// Other shapes may have any number of triangles, so the search moves on by one
				// triangle, not by a quad. After a lone arrow triangle at indices 0 to 2, it thus
				// meets a glyph that begins at index 3.
				Element += 3;
				continue;
			}
			const ImFontGlyph& Glyph = *Found->second;
			const ImVec2 Min = Corner(0).pos;
			const ImVec2 Max = Corner(2).pos;
			// Glyph metrics are in the font's own size, while the quad is in screen pixels. A
			// glyph 5 wide drawn 10 wide gives a scale of 2, so an advance of 6 moves the pen by
			// 12.
			const float Scale = Glyph.X1 > Glyph.X0 ? (Max.x - Min.x) / (Glyph.X1 - Glyph.X0) : 1.0f;
			FDrawnGlyph Drawn;
			Drawn.Glyph = &Glyph;
			Drawn.Rect = ImRect(Min, Max);
			Drawn.Clip = ImRect(Command.ClipRect.x, Command.ClipRect.y, Command.ClipRect.z, Command.ClipRect.w);
			Drawn.PenStart = Min.x - Glyph.X0 * Scale;
			Drawn.PenEnd = Drawn.PenStart + Glyph.AdvanceX * Scale;
			// Taking off the glyph's own vertical offset gives low and tall letters of one line
			// the same top, which is what the grouping into lines relies on.
			Drawn.LineTop = Min.y - Glyph.Y0 * Scale;
			Glyphs.push_back(Drawn);
			Element += 6;
		}
	}
	return Glyphs;
}
} // namespace

std::vector<std::vector<FDrawnWord>> ReadDrawnLines(const ImDrawList& List)
{
	const ImFont* Font = ImGui::GetIO().Fonts->Fonts[0];
	const float Space = Font->FindGlyph(' ')->AdvanceX;
	// Each line keeps its top and the glyphs on it; glyphs of one line share a top.
	std::vector<std::pair<float, std::vector<FDrawnGlyph>>> Rows;
	for (const FDrawnGlyph& Glyph : ReadDrawnGlyphs(List))
	{
		// The tolerance of one pixel is measured from the first glyph of the row. Text of
		// neighbouring columns at the same height therefore ends up in one line.
		auto Row = std::find_if(Rows.begin(), Rows.end(),
		                        [&](const auto& Line) { return std::fabs(Line.first - Glyph.LineTop) < 1.0f; });
		if (Row == Rows.end())
		{
			Rows.emplace_back(Glyph.LineTop, std::vector<FDrawnGlyph>());
			Row = Rows.end() - 1;
		}
		Row->second.push_back(Glyph);
	}
	std::sort(Rows.begin(), Rows.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
	std::vector<std::vector<FDrawnWord>> Lines;
	for (auto& [Top, Glyphs] : Rows)
	{
		// Widgets need not draw from left to right, so draw order cannot serve as reading order.
		std::stable_sort(Glyphs.begin(), Glyphs.end(),
		                 [](const FDrawnGlyph& A, const FDrawnGlyph& B) { return A.PenStart < B.PenStart; });
		std::vector<FDrawnWord> Words;
		float PenEnd = 0.0f;
		for (const FDrawnGlyph& Glyph : Glyphs)
		{
			const float Gap = Glyph.PenStart - PenEnd;
			// With a space of 4, a word ending at 50 goes on with a glyph at 51 but a glyph at 52
			// starts a new word. A step back of more than one pixel means overlapping text, which
			// is also kept apart.
			if (Words.empty() || Gap >= 0.5f * Space || Gap < -1.0f)
			{
				Words.push_back(FDrawnWord{std::string(), Glyph.Rect, Glyph.Clip, true});
			}
			FDrawnWord& Word = Words.back();
			char Letter[5] = {};
			Word.Text += ImTextCharToUtf8(Letter, Glyph.Glyph->Codepoint);
			Word.Rect.Add(Glyph.Rect);
			// Half a pixel of tolerance keeps rounding at the clip edge from marking a word as
			// cut.
			constexpr float Slack = 0.5f;
			Word.bWhole = Word.bWhole && Glyph.Rect.Min.x >= Glyph.Clip.Min.x - Slack &&
			              Glyph.Rect.Max.x <= Glyph.Clip.Max.x + Slack &&
			              Glyph.Rect.Min.y >= Glyph.Clip.Min.y - Slack && Glyph.Rect.Max.y <= Glyph.Clip.Max.y + Slack;
			PenEnd = Glyph.PenEnd;
		}
		Lines.push_back(std::move(Words));
	}
	return Lines;
}

const std::vector<FDrawnWord>* FindDrawnLine(const std::vector<std::vector<FDrawnWord>>& Lines,
                                             const std::string& Words, std::size_t* OutFirst)
{
	std::vector<std::string> Wanted;
	for (std::size_t Start = 0; Start < Words.size();)
	{
		// Without a further space, find returns npos and the minimum turns it into the end of the
		// text. Repeated spaces give empty pieces, which are dropped.
		const std::size_t End = std::min(Words.find(' ', Start), Words.size());
		if (End > Start)
		{
			Wanted.push_back(Words.substr(Start, End - Start));
		}
		Start = End + 1;
	}
	for (const std::vector<FDrawnWord>& Line : Lines)
	{
		// No wanted words match no line. Adding to First, instead of subtracting from the line's
		// size, avoids unsigned wraparound on lines shorter than the search.
		for (std::size_t First = 0; !Wanted.empty() && First + Wanted.size() <= Line.size(); ++First)
		{
			bool bMatch = true;
			for (std::size_t Index = 0; bMatch && Index < Wanted.size(); ++Index)
			{
				bMatch = Line[First + Index].Text == Wanted[Index];
			}
			if (bMatch)
			{
				if (OutFirst != nullptr)
				{
					*OutFirst = First;
				}
				return &Line;
			}
		}
	}
	return nullptr;
}

std::string GetTooltipText()
{
	const ImGuiWindow* Tooltip = ImGui::FindWindowByName("##Tooltip_00");
	if (Tooltip == nullptr || !Tooltip->Active)
	{
		return std::string();
	}
	std::string Text;
	for (const std::vector<FDrawnWord>& Line : ReadDrawnLines(*Tooltip->DrawList))
	{
		// Line breaks become single spaces too, so a wrapped tooltip reads the same as an
		// unwrapped one.
		for (const FDrawnWord& Word : Line)
		{
			Text += Text.empty() ? "" : " ";
			Text += Word.Text;
		}
	}
	return Text;
}

void ForEachLineTopToBottom(FImguiFixture& Ui, const FImguiFixture::FDrawFunction& Draw, ImGuiWindow* Window,
                            const FDrawnLineVisitor& Visit)
{
	// Half steps overlap, so a line cut at the bottom edge comes again further up, and Visit may
	// see a line more than once. With a height of 200 and a scroll range of 250, the steps are 0,
	// 100, 200 and 300, the last clamped by ImGui to 250. The height must be above zero for the
	// scroll to advance.
	for (float Scroll = 0.0f;; Scroll += 0.5f * Window->InnerRect.GetHeight())
	{
		const FImguiFixture::FDrawFunction Place = [&]
		{
			// Set before Draw because the window takes up its scroll target in Begin.
			ImGui::SetScrollY(Window, Scroll);
			Draw();
		};
		Ui.RunFrames(2, Place);
		for (const std::vector<FDrawnWord>& Line : ReadDrawnLines(*Window->DrawList))
		{
			Visit(Line, Place);
		}
		if (Scroll >= Window->ScrollMax.y)
		{
			return;
		}
	}
}

std::string ReadLineLabel(FImguiFixture& Ui, const FImguiFixture::FDrawFunction& Place,
                          const std::vector<FDrawnWord>& Line, const std::vector<std::string>& Labels)
{
	// The longest label the line begins with wins: "Emissive Intensity" over "Emissive".
	std::string Found;
	std::string Start;
	for (std::size_t Word = 0; Word < Line.size() && Line[Word].bWhole; ++Word)
	{
		Start += (Word == 0 ? "" : " ") + Line[Word].Text;
		if (!Line[Word].Text.ends_with("..."))
		{
			if (std::find(Labels.begin(), Labels.end(), Start) != Labels.end())
			{
				Found = Start;
			}
			continue;
		}
		// For "Emissive Inten..." this is "Emissive Inten". If the tooltip shows the label
		// "Emissive Intensity", that is the answer; otherwise the result falls back to "Emissive",
		// if that is a label.
		const std::string Kept = Start.substr(0, Start.size() - 3);
		const ImVec2 Away = ImGui::GetIO().MousePos;
		Ui.MoveMouse(Line[Word].Rect.GetCenter());
		// A new tooltip only measures itself in its first frame, so its text can be read after the
		// second.
		Ui.RunFrames(2, Place);
		const std::string Shown = GetTooltipText();
		Ui.MoveMouse(Away);
		Ui.RunFrames(2, Place);
		const bool bLabel = std::find(Labels.begin(), Labels.end(), Shown) != Labels.end();
		// A word that is only "..." keeps no letters and would fit every tooltip, hence the test
		// for empty.
		return !Kept.empty() && bLabel && Shown.starts_with(Kept) ? Shown : Found;
	}
	return Found;
}

namespace
{
std::vector<std::string> SplitWords(const std::string& Text)
{
	std::vector<std::string> Words;
	for (std::size_t Start = 0; Start < Text.size();)
	{
		const std::size_t End = std::min(Text.find(' ', Start), Text.size());
		if (End > Start)
		{
			Words.push_back(Text.substr(Start, End - Start));
		}
		Start = End + 1;
	}
	return Words;
}

// How many words of Line from First on read as Label: all of its words whole, or its start up to
// a word cut with "..." whose tooltip shows Label whole. 0 when they do not.
std::size_t MatchLabel(FImguiFixture& Ui, const FImguiFixture::FDrawFunction& Place,
                       const std::vector<FDrawnWord>& Line, std::size_t First, const std::string& Label)
{
	const std::vector<std::string> Words = SplitWords(Label);
	std::string Start;
	for (std::size_t Index = 0; Index < Words.size(); ++Index)
	{
		if (First + Index >= Line.size() || !Line[First + Index].bWhole)
		{
			return 0;
		}
		const FDrawnWord& Word = Line[First + Index];
		if (Word.Text == Words[Index])
		{
			Start += (Index == 0 ? "" : " ") + Word.Text;
			continue;
		}
		if (!Word.Text.ends_with("..."))
		{
			return 0;
		}
		const std::string Kept = Start + (Index == 0 ? "" : " ") + Word.Text.substr(0, Word.Text.size() - 3);
		// Tested before the hover, so that frames are run only for a word that can be the start of
		// this label.
		if (Kept.empty() || !Label.starts_with(Kept))
		{
			return 0;
		}
		const ImVec2 Away = ImGui::GetIO().MousePos;
		Ui.MoveMouse(Word.Rect.GetCenter());
		Ui.RunFrames(2, Place);
		const std::string Shown = GetTooltipText();
		Ui.MoveMouse(Away);
		Ui.RunFrames(2, Place);
		// Counts the words on the line, not those of the label: "Base Colour Tint" drawn as "Base
		// Col..." gives 2, and the value is expected right after them.
		return Shown == Label ? Index + 1 : 0;
	}
	return Words.size();
}

void ReadFormLine(FImguiFixture& Ui, const FImguiFixture::FDrawFunction& Place, const std::vector<FDrawnWord>& Line,
                  const std::vector<FLabelledField>& Fields, FFormReading& Reading)
{
	for (const FDrawnWord& Word : Line)
	{
		if (Word.IsCutAtTheSide())
		{
			Reading.CutWords.insert(Word.Text);
		}
	}
	for (const FLabelledField& Field : Fields)
	{
		// Overlapping scroll steps bring lines again, and each hover costs four frames, so a label
		// once found is not looked for again.
		if (Reading.LabelsBeforeFields.contains(Field.Label))
		{
			continue;
		}
		// An empty value splits into no words, so the label alone is then enough.
		const std::vector<std::string> Value = SplitWords(Field.Value);
		for (std::size_t First = 0; First < Line.size(); ++First)
		{
			const std::size_t Taken = MatchLabel(Ui, Place, Line, First, Field.Label);
			bool bValueFollows = Taken > 0 && First + Taken + Value.size() <= Line.size();
			for (std::size_t Index = 0; bValueFollows && Index < Value.size(); ++Index)
			{
				bValueFollows = Line[First + Taken + Index].Text == Value[Index];
			}
			if (bValueFollows)
			{
				Reading.LabelsBeforeFields.insert(Field.Label);
				break;
			}
		}
	}
}
} // namespace

FFormReading ReadForm(FImguiFixture& Ui, const FImguiFixture::FDrawFunction& Draw, ImGuiWindow* Window,
                      const std::vector<FLabelledField>& Fields)
{
	FFormReading Reading;
	ForEachLineTopToBottom(Ui, Draw, Window,
	                       [&](const std::vector<FDrawnWord>& Line, const FImguiFixture::FDrawFunction& Place)
	                       { ReadFormLine(Ui, Place, Line, Fields, Reading); });
	return Reading;
}

FFormReading ReadFormInView(FImguiFixture& Ui, const FImguiFixture::FDrawFunction& Place, const ImGuiWindow& Window,
                            const std::vector<FLabelledField>& Fields)
{
	FFormReading Reading;
	// The lines are read once, before any hover draws new frames.
	for (const std::vector<FDrawnWord>& Line : ReadDrawnLines(*Window.DrawList))
	{
		ReadFormLine(Ui, Place, Line, Fields, Reading);
	}
	return Reading;
}

ImVec2 FindLastRowButton(const FImguiFixture& Ui, const char* Name, const std::vector<std::string>& Labels,
                         std::size_t Index)
{
	ImGuiWindow* Popup = nullptr;
	for (ImGuiWindow* Candidate : Ui.GetContext()->Windows)
	{
		if (Candidate->Active && std::string_view(Candidate->Name) == Name)
		{
			Popup = Candidate;
		}
	}
	if (Popup == nullptr)
	{
		// ADD_FAILURE does not end the test, so the caller goes on with the point (0, 0).
		ADD_FAILURE() << "no popup " << Name;
		return ImVec2();
	}
	const ImGuiStyle& Style = ImGui::GetStyle();
	// Assumes a row starting at the left of the content, with default spacing between buttons. For
	// text widths 40 and 60, padding 4 and spacing 8, button 1 starts at 56, is 68 wide and has
	// its centre at 90. Index must be below the number of labels.
	float X = Popup->DC.CursorStartPos.x;
	for (std::size_t Button = 0; Button < Index; ++Button)
	{
		X += ImGui::CalcTextSize(Labels[Button].c_str()).x + 2.0f * Style.FramePadding.x + Style.ItemSpacing.x;
	}
	const float Width = ImGui::CalcTextSize(Labels[Index].c_str()).x + 2.0f * Style.FramePadding.x;
	// The content's lowest point is the bottom of the last row, so half a frame height above it is
	// the row's middle.
	return ImVec2(X + Width * 0.5f, Popup->DC.CursorMaxPos.y - ImGui::GetFrameHeight() * 0.5f);
}

bool RunFramesUntil(FImguiFixture& Ui, const FImguiFixture::FDrawFunction& Draw, const std::function<bool()>& Done)
{
	return WaitForEvent(
	    [&]
	    {
		    // The frame is part of the polled condition, so Done judges a fresh frame each time.
		    Ui.RunFrame(Draw);
		    return Done();
	    });
}
