#pragma once

// Questions tests ask of the last ImGui frame.

#include "Support/ImguiFixture.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

// True while ImGui's first tooltip window is open.
bool IsTooltipShown();
// True when any vertex in List has exactly Colour.
bool DrawListHasColour(const ImDrawList& List, ImU32 Colour);
// A point over the item Id: the mouse moves down the column X from Top to Bottom in steps of
// three pixels, one frame a step, until the item is hovered; none when it never is.
std::optional<ImVec2> FindItemPoint(FImguiFixture& Ui, const FImguiFixture::FDrawFunction& Draw, ImGuiID Id, float X,
                                    float Top, float Bottom);

// A word as a draw list draws it: its letters, its box, the rectangle its first glyph's draw
// command clips to, and whether every glyph lies inside its command's clip rectangle (a word cut
// at a panel's edge is not whole).
struct FDrawnWord
{
	std::string Text;
	ImRect Rect;
	ImRect Clip;
	bool bWhole = true;

	// Cut at the left or right of its clip rectangle, while all of its height is inside it (so
	// not merely scrolled half out of view).
	bool IsCutAtTheSide() const { return !bWhole && Rect.Min.y >= Clip.Min.y && Rect.Max.y <= Clip.Max.y; }
};

// The words List draws with the default font, in lines from the top, each line's words from
// the left. Glyphs are told from other quads by the font atlas's texture corners; a space draws
// nothing, so a gap of half a space or more parts two words.
std::vector<std::vector<FDrawnWord>> ReadDrawnLines(const ImDrawList& List);
// The words of the line on which Words (several words, split at spaces) stand in a row, with
// those words first; null when no line holds them.
const std::vector<FDrawnWord>* FindDrawnLine(const std::vector<std::vector<FDrawnWord>>& Lines,
                                             const std::string& Words, std::size_t* OutFirst = nullptr);
// The line points into Lines, so they must outlive it.
const std::vector<FDrawnWord>* FindDrawnLine(std::vector<std::vector<FDrawnWord>>&& Lines, const std::string& Words,
                                             std::size_t* OutFirst = nullptr) = delete;
// The text of the shown tooltip's words, spaces between them, or empty without a tooltip.
std::string GetTooltipText();

// Scrolls Window from its top to its bottom, half its height a step, and hands each line it
// draws at each step to Visit, with a draw function that keeps the window there (for a hover).
using FDrawnLineVisitor =
    std::function<void(const std::vector<FDrawnWord>& Line, const FImguiFixture::FDrawFunction& Place)>;
void ForEachLineTopToBottom(FImguiFixture& Ui, const FImguiFixture::FDrawFunction& Draw, ImGuiWindow* Window,
                            const FDrawnLineVisitor& Visit);
// The one of Labels that Line begins with, read as people read it: whole, or cut with "..." and
// whole in the tooltip that resting the pointer on it shows (drawing with Place). Empty when
// the line begins with none of them.
std::string ReadLineLabel(FImguiFixture& Ui, const FImguiFixture::FDrawFunction& Place,
                          const std::vector<FDrawnWord>& Line, const std::vector<std::string>& Labels);

// A field of a form as people read it: its label, then the first words its field shows.
struct FLabelledField
{
	std::string Label;
	std::string Value;
};
// What a reader finds in a window read from its top to its bottom: the labels of Fields that
// stand right before their fields' values on a line, each whole or cut with "..." and whole in
// the tooltip that resting on it shows, and every word cut at the side of its clip rectangle.
struct FFormReading
{
	std::set<std::string> LabelsBeforeFields;
	std::set<std::string> CutWords;
};
FFormReading ReadForm(FImguiFixture& Ui, const FImguiFixture::FDrawFunction& Draw, ImGuiWindow* Window,
                      const std::vector<FLabelledField>& Fields);
// The same for the lines Window drew in the last frame, without scrolling it; Place draws a frame
// that keeps the window as it is, for the hover over a cut label.
FFormReading ReadFormInView(FImguiFixture& Ui, const FImguiFixture::FDrawFunction& Place, const ImGuiWindow& Window,
                            const std::vector<FLabelledField>& Fields);
// The centre of button Index of the row of Labels that ends the window or popup Name of the last
// frame; a failure of the test when no such window is open.
ImVec2 FindLastRowButton(const FImguiFixture& Ui, const char* Name, const std::vector<std::string>& Labels,
                         std::size_t Index);
// Frames of Draw, one after another, until Done holds after one; false when the deadline of a test
// event passed first.
bool RunFramesUntil(FImguiFixture& Ui, const FImguiFixture::FDrawFunction& Draw, const std::function<bool()>& Done);
