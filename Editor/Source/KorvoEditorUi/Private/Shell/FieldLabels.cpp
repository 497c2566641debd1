/*
 * Draws labels, buttons and hints that must fit a limited width. Text that is too wide is cut at a
 * whole character, gets an ellipsis, and shows in full in a tooltip. Everything measures with the
 * current ImGui font, so calls belong inside a frame.
 */
#include "KorvoEditorUi/Shell/FieldLabels.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>

namespace
{
constexpr std::string_view Ellipsis = "...";

float MeasureText(std::string_view Text)
{
	return ImGui::CalcTextSize(Text.data(), Text.data() + Text.size()).x;
}

// Wrapped, so that a long line reads whole however narrow the display.
void ShowWholeInTooltip(std::string_view Label)
{
	ImGui::BeginTooltip();
	// The wrap width follows the font: at 13 units it is 520.
	ImGui::PushTextWrapPos(ImGui::GetFontSize() * 40.0f);
	ImGui::TextUnformatted(Label.data(), Label.data() + Label.size());
	ImGui::PopTextWrapPos();
	ImGui::EndTooltip();
}
} // namespace

// Returns the longest start of Label that leaves room for the ellipsis, which the caller adds.
// With Width 100 and an ellipsis 12 wide, the text may take 88. The result is empty when not even
// one character fits, and it points into Label's own memory.
std::string_view CutLabelToFit(std::string_view Label, float Width)
{
	const float Room = Width - MeasureText(Ellipsis);
	std::size_t Fits = 0;
	for (std::size_t End = 1; End <= Label.size(); ++End)
	{
		// A byte of the form 10xxxxxx continues a UTF-8 character, so a cut before it would split
		// that character. For "é" (C3 A9), End 1 is skipped and End 2 is measured.
		if (End < Label.size() && (static_cast<unsigned char>(Label[End]) & 0xC0) == 0x80)
		{
			continue;
		}
		if (MeasureText(Label.substr(0, End)) > Room)
		{
			break;
		}
		Fits = End;
	}
	return Label.substr(0, Fits);
}

// The column is as wide as its widest label, up to a share of the space: with 300 available and a
// share of 0.4, a label of 180 gives 120 and one of 90 gives 90. No labels, or negative space,
// give 0.
float MeasureLabelColumn(std::span<const std::string_view> Labels, float Available, float MaxShare)
{
	float Widest = 0.0f;
	for (const std::string_view Label : Labels)
	{
		Widest = std::max(Widest, MeasureText(Label));
	}
	return std::max(std::min(Widest, MaxShare * Available), 0.0f);
}

bool DrawFieldLabel(std::string_view Label, float Width)
{
	const ImVec2 Corner = ImGui::GetCursorScreenPos();
	const float Height = ImGui::GetFrameHeight();
	// The Dummy takes the column's full width whatever the text measures, so the widgets after it
	// line up from row to row.
	ImGui::Dummy(ImVec2(std::max(Width, 1.0f), Height));
	const ImVec2 At(Corner.x, Corner.y + ImGui::GetStyle().FramePadding.y);
	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	const ImU32 Colour = ImGui::GetColorU32(ImGuiCol_Text);
	const bool bCut = MeasureText(Label) > Width;
	if (!bCut)
	{
		DrawList->AddText(At, Colour, Label.data(), Label.data() + Label.size());
		return false;
	}
	const std::string Shown = std::string(CutLabelToFit(Label, Width)) + std::string(Ellipsis);
	DrawList->AddText(At, Colour, Shown.c_str());
	// Text added to the draw list is no item, so this still asks about the Dummy.
	if (ImGui::IsItemHovered())
	{
		ShowWholeInTooltip(Label);
	}
	return true;
}

void BeginLabelledRow(std::string_view Label, float ColumnWidth)
{
	DrawFieldLabel(Label, ColumnWidth);
	ImGui::SameLine();
	// A tiny negative width stretches the next widget to the right edge.
	ImGui::SetNextItemWidth(-FLT_MIN);
}

void DrawLabelBefore(std::string_view Label)
{
	ImGui::AlignTextToFramePadding();
	ImGui::TextUnformatted(Label.data(), Label.data() + Label.size());
	ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
}

// The full label gives the button its ID, so a cut that varies with the width does not change
// which button it is. A label of 60 with padding 8 wants 76; with only 50 available, the text gets
// 34.
bool DrawFittedButton(std::string_view Label)
{
	const ImGuiStyle& Style = ImGui::GetStyle();
	// InvisibleButton does not accept a zero width.
	const float Room = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
	const float Width = std::min(MeasureText(Label) + 2.0f * Style.FramePadding.x, Room);
	const bool bPressed = ImGui::InvisibleButton(std::string(Label).c_str(), ImVec2(Width, ImGui::GetFrameHeight()));
	// A held button is usually hovered too, so active is asked first.
	const ImGuiCol Fill = ImGui::IsItemActive()    ? ImGuiCol_ButtonActive
	                      : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
	                                               : ImGuiCol_Button;
	const ImVec2 Min = ImGui::GetItemRectMin();
	const ImVec2 Max = ImGui::GetItemRectMax();
	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	DrawList->AddRectFilled(Min, Max, ImGui::GetColorU32(Fill), Style.FrameRounding);
	const float TextRoom = Width - 2.0f * Style.FramePadding.x;
	const ImVec2 At(Min.x + Style.FramePadding.x, Min.y + Style.FramePadding.y);
	const ImU32 Colour = ImGui::GetColorU32(ImGuiCol_Text);
	if (MeasureText(Label) <= TextRoom)
	{
		DrawList->AddText(At, Colour, Label.data(), Label.data() + Label.size());
		return bPressed;
	}
	const std::string Shown = std::string(CutLabelToFit(Label, TextRoom)) + std::string(Ellipsis);
	DrawList->AddText(At, Colour, Shown.c_str());
	if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
	{
		ShowWholeInTooltip(Label);
	}
	return bPressed;
}

void DrawHint(std::string_view Text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
	ImGui::PushTextWrapPos(0.0f);
	ImGui::TextUnformatted(Text.data(), Text.data() + Text.size());
	ImGui::PopTextWrapPos();
	ImGui::PopStyleColor();
}
