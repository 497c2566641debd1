/*
 * Fills and draws the suggestion list below the caret and draws the signature hint above it.
 * RefreshCompletions rebuilds the list for the current caret, and DrawCompletionPopup then shows
 * it frame by frame, keeping the highlight in view and recording where each row landed.
 * DrawSignatureHint works on its own and looks the call up again only when caret or text changed.
 * All state lives in the FOpenScript passed in, which is why the panel methods can be const.
 */
#include "KorvoEditorUi/Script/ScriptEditorPanel.h"

#include "KorvoEditorUi/Script/ScriptSignature.h"

#include <imgui_internal.h>

#include <algorithm>
#include <limits>

namespace
{
constexpr int MaxVisibleRows = 10;
constexpr float PopupWidth = 440.0f;

// Neither window may disturb typing: they take no focus when they appear and let the mouse through
// to what lies beneath. ImGui therefore reports no hover for them, and the popup tests the pointer
// against its rows itself.
constexpr ImGuiWindowFlags OverlayFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMouseInputs |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;

struct FBadge
{
	const char* Letter;
	ImU32 Colour;
};

// There is no default case, so a compiler can warn when a new kind has no badge; the final return
// covers values outside the enum.
FBadge BadgeOf(ECompletionKind Kind)
{
	switch (Kind)
	{
	case ECompletionKind::Keyword:
		return {"k", IM_COL32(86, 156, 214, 255)};
	case ECompletionKind::Constant:
		return {"c", IM_COL32(190, 140, 220, 255)};
	case ECompletionKind::Module:
		return {"n", IM_COL32(78, 201, 176, 255)};
	case ECompletionKind::Function:
		return {"f", IM_COL32(220, 220, 170, 255)};
	case ECompletionKind::Method:
		return {"m", IM_COL32(220, 220, 170, 255)};
	case ECompletionKind::Callback:
		return {"e", IM_COL32(240, 160, 90, 255)};
	case ECompletionKind::Variable:
		return {"v", IM_COL32(156, 220, 254, 255)};
	case ECompletionKind::ScriptWord:
		return {"l", IM_COL32(150, 150, 160, 255)};
	case ECompletionKind::Snippet:
		return {"s", IM_COL32(120, 200, 120, 255)};
	case ECompletionKind::StringValue:
		return {"\"", IM_COL32(214, 157, 133, 255)};
	}
	return {"?", IM_COL32(150, 150, 160, 255)};
}
} // namespace

void FScriptEditorPanel::RefreshCompletions(FOpenScript& Script, bool bExplicit) const
{
	// The old list is dropped before any early return, so each way out leaves the popup closed
	// unless new suggestions were found.
	Script.bCompletionOpen = false;
	Script.Completions.clear();
	Script.CompletionIndex = 0;
	Script.CompletionCaret = Script.Caret;
	// A negative frame means this list has not been visible yet. Infinity is later than any clock
	// time, so the list does not count as seen until a real time is stored.
	Script.CompletionDrawnFrame = -1;
	Script.CompletionSeenTime = std::numeric_limits<double>::infinity();
	if (Script.SelectionStart != Script.SelectionEnd)
	{
		return;
	}
	Script.CompletionContext = GetCompletionContext(Script.Text, Script.Caret);
	if (!Script.CompletionContext.bActive)
	{
		if (!bExplicit)
		{
			return;
		}
		// An explicit request where no word can be completed inserts at the caret. Without this
		// the offsets of the inactive context would decide what gets replaced.
		Script.CompletionContext.ReplaceStart = Script.Caret;
		Script.CompletionContext.ReplaceEnd = Script.Caret;
	}
	Script.Completions = GetCompletions(Script.Text, Script.CompletionContext, bExplicit, MaxScriptCompletions);
	Script.bCompletionOpen = !Script.Completions.empty();
}

void FScriptEditorPanel::DrawCompletionPopup(FOpenScript& Script, ImVec2 CaretPosition) const
{
	// Cleared ahead of the early return, so that a closed popup leaves no stale row rectangles
	// behind.
	Script.CompletionRowRects.clear();
	if (!Script.bCompletionOpen || Script.Completions.empty())
	{
		return;
	}
	const int Count = static_cast<int>(Script.Completions.size());
	const int Rows = std::min(Count, MaxVisibleRows);
	// Keeps the highlighted row near the middle and stops at both ends. With 30 entries and 10
	// rows, index 12 shows rows 7 to 16, and index 28 would start at 23 but is held at 20.
	Script.CompletionFirstRow = std::clamp(Script.CompletionIndex - Rows / 2, 0, Count - Rows);
	const float LineHeight = ImGui::GetTextLineHeight();

	ImGui::SetNextWindowPos(ImVec2(CaretPosition.x, CaretPosition.y + LineHeight + 3.0f), ImGuiCond_Always,
	                        ImVec2(0.0f, 0.0f));
	ImGui::SetNextWindowBgAlpha(0.97f);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4.0f, 4.0f));
	// Without spacing the rows touch, so there is no gap between them where the pointer would hit
	// nothing.
	ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
	if (ImGui::Begin("##script_suggestions", nullptr, OverlayFlags))
	{
		// The window never gets focus, which would otherwise raise it, so it is brought to the
		// front in each frame.
		ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
		// A new window measures itself in a hidden frame first.
		if (Script.CompletionDrawnFrame < 0 && !ImGui::GetCurrentWindow()->Hidden)
		{
			Script.CompletionDrawnFrame = ImGui::GetFrameCount();
		}
		const ImGuiIO& Io = ImGui::GetIO();
		// A resting pointer must not take the highlight back from the arrow keys.
		const bool bTrackHover = Io.MouseDelta.x != 0.0f || Io.MouseDelta.y != 0.0f;
		const float RowHeight = LineHeight + 4.0f;
		const float BadgeSide = RowHeight - 6.0f;
		ImDrawList* DrawList = ImGui::GetWindowDrawList();
		for (int Index = Script.CompletionFirstRow; Index < Script.CompletionFirstRow + Rows; ++Index)
		{
			const FCompletion& Completion = Script.Completions[static_cast<std::size_t>(Index)];
			// The dummy reserves the row in the layout. Badge, label and detail are then painted
			// over it through the draw list and do not move the layout cursor.
			ImGui::Dummy(ImVec2(PopupWidth, RowHeight));
			const ImVec2 Min = ImGui::GetItemRectMin();
			const ImVec2 Max = ImGui::GetItemRectMax();
			Script.CompletionRowRects.push_back(FRowRect{Min, Max});
			if (bTrackHover && ImRect(Min, Max).Contains(Io.MousePos))
			{
				// The first row was fixed before the loop, so a changed index does not shift the
				// rows under the pointer within this frame.
				Script.CompletionIndex = Index;
			}
			if (Index == Script.CompletionIndex)
			{
				DrawList->AddRectFilled(Min, Max, IM_COL32(52, 92, 150, 255), 3.0f);
			}
			const FBadge Badge = BadgeOf(Completion.Kind);
			const ImVec2 BadgeMin(Min.x + 3.0f, Min.y + 3.0f);
			DrawList->AddRectFilled(BadgeMin, ImVec2(BadgeMin.x + BadgeSide, BadgeMin.y + BadgeSide),
			                        IM_COL32(40, 42, 50, 255), 3.0f);
			const float LetterWidth = ImGui::CalcTextSize(Badge.Letter).x;
			DrawList->AddText(ImVec2(BadgeMin.x + (BadgeSide - LetterWidth) * 0.5f, Min.y + 3.0f), Badge.Colour,
			                  Badge.Letter);
			const float LabelX = Min.x + BadgeSide + 10.0f;
			const float LabelY = Min.y + (RowHeight - LineHeight) * 0.5f;
			DrawList->AddText(ImVec2(LabelX, LabelY), ImGui::GetColorU32(ImGuiCol_Text), Completion.Label.c_str());
			std::string_view Detail = Completion.Detail;
			if (Completion.Kind == ECompletionKind::Function || Completion.Kind == ECompletionKind::Method)
			{
				// The label already shows the name, so a signature such as f(a, b) is shortened to
				// (a, b). One without a bracket shows nothing.
				const std::size_t Open = Detail.find('(');
				Detail = Open == std::string_view::npos ? std::string_view() : Detail.substr(Open);
			}
			// Details line up in a column 150 pixels from the label; a longer label pushes its own
			// detail further right.
			const float DetailX = LabelX + std::max(150.0f, ImGui::CalcTextSize(Completion.Label.c_str()).x + 12.0f);
			if (DetailX < Max.x - 8.0f && !Detail.empty())
			{
				// Clipping cuts a long signature off at the row's edge.
				DrawList->PushClipRect(ImVec2(DetailX, Min.y), ImVec2(Max.x - 4.0f, Max.y), true);
				DrawList->AddText(ImVec2(DetailX, LabelY), ImGui::GetColorU32(ImGuiCol_TextDisabled), Detail.data(),
				                  Detail.data() + Detail.size());
				DrawList->PopClipRect();
			}
		}
		// Read after the loop, so the documentation already follows a highlight the pointer has
		// just moved.
		const FCompletion& Highlighted =
		    Script.Completions[static_cast<std::size_t>(std::clamp(Script.CompletionIndex, 0, Count - 1))];
		if (!Highlighted.Doc.empty())
		{
			ImGui::Dummy(ImVec2(0.0f, 3.0f));
			ImGui::Separator();
			ImGui::Dummy(ImVec2(0.0f, 3.0f));
			ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + PopupWidth);
			// Passed through "%s" because a percent sign in the text would otherwise be read as a
			// format.
			ImGui::TextDisabled("%s", Highlighted.Doc.c_str());
			ImGui::PopTextWrapPos();
		}
		if (Rows < Count)
		{
			ImGui::TextDisabled("%d of %d", Script.CompletionIndex + 1, Count);
		}
	}
	// ImGui needs End even when Begin returned false, and the two style variables pushed above
	// must be popped on that path too.
	ImGui::End();
	ImGui::PopStyleVar(2);
}

void FScriptEditorPanel::DrawSignatureHint(FOpenScript& Script, ImVec2 CaretPosition) const
{
	// The lookup is repeated only when the caret or the text hash differs from the last one. This
	// relies on TokensHash being up to date with Text before the hint is drawn.
	if (Script.Caret != Script.SignatureCaret || Script.TokensHash != Script.SignatureTextHash)
	{
		Script.SignatureCaret = Script.Caret;
		Script.SignatureTextHash = Script.TokensHash;
		Script.Signature = FSignatureHint();
		Script.bHasSignature = GetSignatureHint(Script.Text, Script.Caret, Script.Signature);
	}
	if (!Script.bHasSignature)
	{
		return;
	}
	const FSignatureHint& Hint = Script.Signature;
	// The pivot puts the bottom left corner at the given point, so the window grows upwards and
	// leaves the caret's line visible whatever its height.
	ImGui::SetNextWindowPos(ImVec2(CaretPosition.x, CaretPosition.y - 4.0f), ImGuiCond_Always, ImVec2(0.0f, 1.0f));
	ImGui::SetNextWindowBgAlpha(0.97f);
	if (ImGui::Begin("##script_hint", nullptr, OverlayFlags))
	{
		ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
		const std::string_view Signature = Hint.Entry->Signature;
		const ImVec4 Dim = ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled);
		const ImVec4 Current(1.0f, 0.82f, 0.35f, 1.0f);
		// Each piece ends with SameLine without spacing, so the next one joins it directly. The
		// NewLine after the last piece ends that line before the documentation.
		const auto Piece = [](std::string_view Text, const ImVec4& Colour)
		{
			ImGui::PushStyleColor(ImGuiCol_Text, Colour);
			ImGui::TextUnformatted(Text.data(), Text.data() + Text.size());
			ImGui::PopStyleColor();
			ImGui::SameLine(0.0f, 0.0f);
		};
		// Signed: a signature without arguments has no current one.
		const std::int64_t ArgumentCount = static_cast<std::int64_t>(Hint.Arguments.size());
		const std::int64_t CurrentArgument = std::min<std::int64_t>(Hint.ArgumentIndex, ArgumentCount - 1);
		// An index beyond the last argument highlights nothing: with 2 arguments, typing a third
		// one gives index 2 and leaves the whole signature dim.
		const bool bHighlight = Hint.ArgumentIndex < ArgumentCount;
		std::size_t Printed = 0;
		for (std::int64_t Index = 0; Index < ArgumentCount; ++Index)
		{
			const auto [Start, End] = Hint.Arguments[static_cast<std::size_t>(Index)];
			// Prints what lies between the previous argument and this one. For f(a, b) the pieces
			// are "f(", "a", ", ", "b" and, after the loop, ")". The ranges must be ascending and
			// must not overlap, or the unsigned length would wrap.
			Piece(Signature.substr(Printed, static_cast<std::size_t>(Start) - Printed), Dim);
			Piece(Signature.substr(static_cast<std::size_t>(Start), static_cast<std::size_t>(End - Start)),
			      bHighlight && Index == CurrentArgument ? Current : Dim);
			Printed = static_cast<std::size_t>(End);
		}
		Piece(Signature.substr(Printed), Dim);
		ImGui::NewLine();
		ImGui::TextUnformatted(Hint.Entry->Doc.data(), Hint.Entry->Doc.data() + Hint.Entry->Doc.size());
	}
	ImGui::End();
}
