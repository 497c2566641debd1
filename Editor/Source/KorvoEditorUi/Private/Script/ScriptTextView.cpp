/*
 * Draws one script tab: the buttons, the notices about the file, the code view with its gutter,
 * and the status line. An ImGui text box does the editing with invisible text, and the view paints
 * coloured text, matches, brackets and caret over it. Keys the view handles itself are hidden from
 * the box and become a pending edit, which EditCallback applies to the box's own copy. Afterwards
 * the caret and selection come back into the script and the change is recorded in its history.
 * Code that replaces the text from outside calls ReleaseTextInput first, because an active box
 * would write its copy back.
 */
#include "KorvoEditorUi/Script/ScriptEditorPanel.h"

#include "KorvoEditorUi/Shell/HeldFile.h"
#include "KorvoEditorUi/Shell/HeldFileQuestion.h"

#include "KorvoEditorUi/Script/ScriptEditCommands.h"
#include "KorvoEditorUi/Script/ScriptHighlight.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/ImguiCompat.h"
#include "KorvoEditorUi/Shell/ImguiInputQueue.h"
#include "Script/ScriptInputMask.h"

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Seconds from a change to the syntax check. Each new change sets the time afresh, so steady
// typing keeps putting the check off.
constexpr double CheckDelay = 0.4;
// The blink in seconds: the caret shows for the first BlinkVisible of each BlinkPeriod since
// CaretBlinkTime. At 2.0 seconds the remainder is 0.94, so it is hidden; right after a move it is
// 0 and the caret shows.
constexpr double BlinkPeriod = 1.06;
constexpr double BlinkVisible = 0.53;

// Carries data both ways through one call of the text box: the pending values go in, the caret,
// the selection and the applied flags come out. The callback clears a pending value once it has
// used it, so a second call in the same frame does not apply it again.
struct FEditCallbackState
{
	std::string* Text = nullptr;
	std::uint64_t Caret = 0;
	std::uint64_t SelectionStart = 0;
	std::uint64_t SelectionEnd = 0;
	std::uint64_t PendingCaret = ScriptNoOffset;
	std::optional<FTextEdit> PendingEdit;
	bool bEditApplied = false;
	// The final line feed a save added to the text, for the box's own copy.
	bool bAppendLineFeed = false;
	bool bLineFeedApplied = false;
};

ImU32 TokenColour(EScriptTokenKind Kind)
{
	switch (Kind)
	{
	case EScriptTokenKind::Keyword:
		return IM_COL32(86, 156, 214, 255);
	case EScriptTokenKind::Constant:
		return IM_COL32(190, 140, 220, 255);
	case EScriptTokenKind::String:
		return IM_COL32(214, 157, 133, 255);
	case EScriptTokenKind::Comment:
		return IM_COL32(106, 153, 85, 255);
	case EScriptTokenKind::Number:
		return IM_COL32(181, 206, 168, 255);
	case EScriptTokenKind::ApiName:
		return IM_COL32(78, 201, 176, 255);
	case EScriptTokenKind::FunctionName:
		return IM_COL32(220, 220, 170, 255);
	}
	return IM_COL32(212, 212, 212, 255);
}

int EditCallback(ImGuiInputTextCallbackData* Data)
{
	FEditCallbackState& State = *static_cast<FEditCallbackState*>(Data->UserData);
	// The box's text has a new length. Resizing may move the string's storage, so Buf has to be
	// pointed at it again. The caret fields are not filled in for this event, hence the early
	// return.
	if (Data->EventFlag == ImGuiInputTextFlags_CallbackResize)
	{
		State.Text->resize(static_cast<std::size_t>(Data->BufTextLen));
		Data->Buf = State.Text->data();
		return 0;
	}
	// First, so the box's text is the text the keys' edits below were made for.
	if (State.bAppendLineFeed)
	{
		State.bAppendLineFeed = false;
		if (Data->BufTextLen == 0 || Data->Buf[Data->BufTextLen - 1] != '\n')
		{
			// InsertChars shifts a caret at or after the insertion point and collapses the
			// selection. Putting the three values back keeps a caret at the very end before the
			// new line feed and leaves the selection as it was.
			const int Caret = Data->CursorPos;
			const int SelectionStart = Data->SelectionStart;
			const int SelectionEnd = Data->SelectionEnd;
			Data->InsertChars(Data->BufTextLen, "\n");
			Data->CursorPos = Caret;
			Data->SelectionStart = SelectionStart;
			Data->SelectionEnd = SelectionEnd;
			State.bLineFeedApplied = true;
		}
	}
	if (State.PendingEdit)
	{
		const FTextEdit& Edit = *State.PendingEdit;
		const int Length = Data->BufTextLen;
		// The offsets are brought into the box's text, and End is kept at or after Start, so that
		// the number of deleted bytes is never negative.
		const int Start = static_cast<int>(std::min<std::uint64_t>(Edit.Start, static_cast<std::uint64_t>(Length)));
		const int End = static_cast<int>(
		    std::clamp<std::uint64_t>(Edit.End, static_cast<std::uint64_t>(Start), static_cast<std::uint64_t>(Length)));
		Data->DeleteChars(Start, End - Start);
		Data->InsertChars(Start, Edit.Text.data(), Edit.Text.data() + Edit.Text.size());
		// Taken after the insertion, because the edit gives its selection in terms of the new
		// text.
		const std::uint64_t NewLength = static_cast<std::uint64_t>(Data->BufTextLen);
		Data->SelectionStart = static_cast<int>(std::min(Edit.SelectionStart, NewLength));
		Data->CursorPos = static_cast<int>(std::min(Edit.SelectionEnd, NewLength));
		Data->SelectionEnd = Data->CursorPos;
		State.PendingEdit.reset();
		State.bEditApplied = true;
	}
	else if (State.PendingCaret != ScriptNoOffset)
	{
		// Handled when no edit is pending, since an edit sets the caret itself.
		const int At = static_cast<int>(std::min<std::uint64_t>(State.PendingCaret, Data->BufTextLen));
		Data->CursorPos = Data->SelectionStart = Data->SelectionEnd = At;
		State.PendingCaret = ScriptNoOffset;
	}
	State.Caret = static_cast<std::uint64_t>(Data->CursorPos);
	// With nothing selected the text box leaves both selection ends where the last selection
	// was, not at the caret, so an empty selection is the caret.
	if (Data->SelectionStart == Data->SelectionEnd)
	{
		State.SelectionStart = State.SelectionEnd = State.Caret;
	}
	else
	{
		// The box keeps the end where the selection began as its start, so selecting backwards
		// gives 9 to 4; the view wants 4 to 9.
		State.SelectionStart = static_cast<std::uint64_t>(std::min(Data->SelectionStart, Data->SelectionEnd));
		State.SelectionEnd = static_cast<std::uint64_t>(std::max(Data->SelectionStart, Data->SelectionEnd));
	}
	return 0;
}

// A 1.86 text box keeps its own undo records, which know nothing of edits made through the
// callback; replaying them afterwards would write stale text. Undo stops at such an edit.
void ForgetUndoHistory(ImGuiID InputId)
{
	// Gives null unless the box with this id is the one whose state ImGui holds, and then there is
	// nothing to forget.
	if (ImGuiInputTextState* State = ImGui::GetInputTextState(InputId))
	{
		State->Stb.undostate.undo_point = 0;
		State->Stb.undostate.undo_char_point = 0;
		// Redo records fill their array from the top down, so a redo point at the full count means
		// there are none, as an undo point of 0 does for undo.
		State->Stb.undostate.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
		State->Stb.undostate.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
	}
}

// The width the text box gives the characters from Begin to End on one line: each one's font
// advance, unrounded, added up from the left. The box lays out, draws its caret and hit-tests
// clicks by this measure (tabs as the font's tab advance), so the view draws by it too; the
// rounded widths of CalcTextSize would drift a few pixels along a long line.
float MeasureLine(const char* Begin, const char* End)
{
	const ImFont* Font = ImGui::GetFont();
	// Character advances are given at the font's own size, so they are scaled to the size in use
	// now.
	const float Scale = ImGui::GetFontSize() / Font->FontSize;
	float Width = 0.0f;
	for (const char* At = Begin; At < End;)
	{
		unsigned int Character = 0;
		const int Length = ImTextCharFromUtf8(&Character, At, End);
		// Without this a character that takes no bytes would keep the loop in place for ever.
		if (Length <= 0)
		{
			break;
		}
		At += Length;
		if (Character != '\r')
		{
			Width += Font->GetCharAdvance(static_cast<ImWchar>(Character)) * Scale;
		}
	}
	return Width;
}

std::uint64_t HashText(std::string_view Text)
{
	return std::hash<std::string_view>{}(Text);
}
} // namespace

bool FScriptEditorPanel::HasTextInput(const FOpenScript& Script) const
{
	// TextInputId is 0 until the tab has been drawn once. ImGui also uses 0 for "no active item",
	// so without this test an undrawn tab would seem to hold the keyboard.
	return ImGui::GetCurrentContext() != nullptr && Script.TextInputId != 0 &&
	       ImGui::GetActiveID() == Script.TextInputId;
}

// To be called before Script.Text is replaced from outside the box. If the box had the keyboard it
// is made inactive, and a pending caret with bActivateText gives it the keyboard back later, when
// it loads the new text.
void FScriptEditorPanel::ReleaseTextInput(FOpenScript& Script) const
{
	if (ImGui::GetCurrentContext() == nullptr || Script.TextInputId == 0)
	{
		return;
	}
	// The text box keeps its undo records for the next activation, and they describe the old text.
	ForgetUndoHistory(Script.TextInputId);
	// The box will read Text afresh, line feed included, so nothing is left to add to its copy.
	Script.bLineFeedForTextBox = false;
	if (HasTextInput(Script))
	{
		ImGui::ClearActiveID();
		Script.PendingCaret = Script.Caret;
		Script.bActivateText = true;
	}
}

void FScriptEditorPanel::RecordCommandEdit(FOpenScript& Script, double Now) const
{
	// The selection before and after is the same here, and the edit happened at one moment, so
	// both times are Now.
	RecordScriptEdit(Script.History, FScriptTextState{Script.Text, Script.SelectionStart, Script.SelectionEnd},
	                 Script.SelectionStart, Script.SelectionEnd, EScriptEditKind::Command, FScriptEditTime{Now, Now});
}

// Moves nothing by itself: DrawScript carries the jump out when it next draws the tab.
void FScriptEditorPanel::JumpTo(FOpenScript& Script, std::uint64_t Offset) const
{
	Script.PendingCaret = std::min<std::uint64_t>(Offset, Script.Text.size());
	Script.bActivateText = true;
	// Makes DrawScript scroll to the caret even if it already stood at this offset.
	Script.ScrolledCaret = ScriptNoOffset;
}

void FScriptEditorPanel::RefreshTokens(FOpenScript& Script) const
{
	const std::uint64_t Hash = HashText(Script.Text);
	// DrawScript calls this twice a frame, so the text is tokenized again when its hash or size
	// has changed and not otherwise. Tokens and LineStarts are replaced together, so both describe
	// the same text.
	if (Hash == Script.TokensHash && Script.Text.size() == Script.TokensSize)
	{
		return;
	}
	Script.TokensHash = Hash;
	Script.TokensSize = Script.Text.size();
	Script.Tokens = TokenizeLua(Script.Text);
	Script.LineStarts = BuildLineStarts(Script.Text);
}

ImVec2 FScriptEditorPanel::GetCaretScreenPosition(const FOpenScript& Script, std::uint64_t Offset, ImVec2 Origin,
                                                  float ScrollX) const
{
	const std::uint64_t At = std::min<std::uint64_t>(Offset, Script.Text.size());
	const std::uint32_t Line = FindLineOfOffset(Script.LineStarts, At);
	// Capped at the offset, so the measured range never runs backwards.
	const std::uint64_t LineStart = Script.LineStarts.empty() ? 0 : std::min(Script.LineStarts[Line], At);
	const ImGuiStyle& Style = ImGui::GetStyle();
	const char* Begin = Script.Text.data() + LineStart;
	const float Width = MeasureLine(Begin, Script.Text.data() + At);
	return ImVec2(Origin.x + Style.FramePadding.x - ScrollX + Width,
	              Origin.y + Style.FramePadding.y + static_cast<float>(Line) * ImGui::GetTextLineHeight());
}

// Paints the lines from FirstLine to LastLine, both included. Tokens and LineStarts must belong to
// the current text, which is why DrawScript refreshes them just before.
void FScriptEditorPanel::DrawHighlight(FOpenScript& Script, ImVec2 ClipMin, ImVec2 ClipMax, float ScrollX,
                                       int FirstLine, int LastLine, bool bActive) const
{
	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	DrawList->PushClipRect(ClipMin, ClipMax, true);
	const ImGuiStyle& Style = ImGui::GetStyle();
	const float LineHeight = ImGui::GetTextLineHeight();
	const std::string_view Text = Script.Text;
	const int LineCount = static_cast<int>(Script.LineStarts.size());

	// Find highlights.
	if (Script.bFindOpen && !Script.FindResults.empty() && FirstLine < LineCount)
	{
		const std::uint64_t RangeStart = Script.LineStarts[static_cast<std::size_t>(std::max(0, FirstLine))];
		const std::uint64_t RangeEnd =
		    LastLine + 1 < LineCount ? Script.LineStarts[static_cast<std::size_t>(LastLine + 1)] : Text.size() + 1;
		// Finds the first match that ends after the start of the visible range, so one that begins
		// on a line above and reaches into view is included. The binary search needs the results
		// in rising order, as FindMatches gives them.
		auto Match = std::upper_bound(Script.FindResults.begin(), Script.FindResults.end(), RangeStart,
		                              [](std::uint64_t Offset, const FTextMatch& Candidate)
		                              { return Offset < Candidate.Offset + Candidate.Length; });
		for (; Match != Script.FindResults.end() && Match->Offset < RangeEnd; ++Match)
		{
			// The results may be older than this frame's edit, so a match that reaches past the
			// end of the text is left out.
			if (Match->Offset + Match->Length > Text.size())
			{
				continue;
			}
			const ImVec2 Start = GetCaretScreenPosition(Script, Match->Offset, ClipMin, ScrollX);
			const float Width = MeasureLine(Text.data() + Match->Offset, Text.data() + Match->Offset + Match->Length);
			const ImU32 Colour =
			    Match->Offset == Script.FindCurrent ? IM_COL32(255, 150, 0, 140) : IM_COL32(255, 200, 60, 64);
			DrawList->AddRectFilled(Start, ImVec2(Start.x + Width, Start.y + LineHeight), Colour, 2.0f);
		}
	}

	// Text.
	const ImU32 PlainColour = ImGui::GetColorU32(ImGuiCol_Text);
	std::vector<FHighlightPiece> Pieces;
	for (int Line = std::max(0, FirstLine); Line <= LastLine && Line < LineCount; ++Line)
	{
		CollectLinePieces(Text, Script.Tokens, Script.LineStarts, static_cast<std::uint32_t>(Line), Pieces);
		float X = ClipMin.x + Style.FramePadding.x - ScrollX;
		const float Y = ClipMin.y + Style.FramePadding.y + static_cast<float>(Line) * LineHeight;
		for (const FHighlightPiece& Piece : Pieces)
		{
			const char* Begin = Text.data() + Piece.Start;
			const char* End = Text.data() + Piece.End;
			const float Width = MeasureLine(Begin, End);
			if (X + Width >= ClipMin.x && X <= ClipMax.x)
			{
				DrawList->AddText(ImVec2(X, Y), Piece.bToken ? TokenColour(Piece.Kind) : PlainColour, Begin, End);
			}
			// X moves on for pieces outside the clip rectangle too, or the pieces after them would
			// be drawn too far left.
			X += Width;
		}
	}

	const bool bCaretOnly = bActive && Script.SelectionStart == Script.SelectionEnd;
	// Bracket pair.
	if (bCaretOnly)
	{
		// GetMatchingBracket tokenizes the whole text, so its answer is kept until the caret or
		// the text hash changes.
		if (Script.Caret != Script.BracketCaret || Script.TokensHash != Script.BracketTextHash)
		{
			Script.BracketCaret = Script.Caret;
			Script.BracketTextHash = Script.TokensHash;
			const std::optional<std::uint64_t> Match = GetMatchingBracket(Text, Script.Caret);
			Script.bHasBracketMatch = Match.has_value();
			Script.BracketMatch = Match.value_or(0);
		}
		if (Script.bHasBracketMatch)
		{
			const auto IsBracketByte = [](char Byte)
			{
				return std::string_view("()[]{}").find(Byte) != std::string_view::npos;
			};
			const std::uint64_t Caret = std::min<std::uint64_t>(Script.Caret, Text.size());
			std::uint64_t Beside = ScriptNoOffset;
			if (Caret > 0 && IsBracketByte(Text[Caret - 1]))
			{
				Beside = Caret - 1;
			}
			else if (Caret < Text.size())
			{
				Beside = Caret;
			}
			for (const std::uint64_t Offset : {Beside, Script.BracketMatch})
			{
				if (Offset >= Text.size())
				{
					continue;
				}
				const ImVec2 Start = GetCaretScreenPosition(Script, Offset, ClipMin, ScrollX);
				const float Width = MeasureLine(Text.data() + Offset, Text.data() + Offset + 1);
				DrawList->AddRect(Start, ImVec2(Start.x + Width, Start.y + LineHeight), IM_COL32(190, 190, 190, 170),
				                  2.0f, 0, 1.0f);
			}
		}
	}

	// Caret.
	if (bCaretOnly && std::fmod(ImGui::GetTime() - Script.CaretBlinkTime, BlinkPeriod) < BlinkVisible)
	{
		const ImVec2 At = GetCaretScreenPosition(Script, Script.Caret, ClipMin, ScrollX);
		DrawList->AddRectFilled(At, ImVec2(At.x + 1.5f, At.y + LineHeight), PlainColour);
	}
	DrawList->PopClipRect();
}

// Undo and redo for frames in which the text box does not take the keys. DrawScript handles the
// same keys itself while the box has the keyboard, because the step must then go through the
// callback.
void FScriptEditorPanel::HandleUndoKeys(FOpenScript& Script, double Now) const
{
	const ImGuiIO& Io = ImGui::GetIO();
	if (!Io.KeyCtrl && !Io.KeySuper)
	{
		return;
	}
	const bool bUndo = !Io.KeyShift && ImguiCompat::IsLetterPressed('Z', true);
	// Redo is Y, or Z with Shift. Undo asks for Z without Shift, so one key press cannot mean
	// both.
	const bool bRedo =
	    !bUndo && (ImguiCompat::IsLetterPressed('Y', true) || (Io.KeyShift && ImguiCompat::IsLetterPressed('Z', true)));
	if (!bUndo && !bRedo)
	{
		return;
	}
	const std::optional<FScriptTextState> Shown =
	    bUndo ? UndoScriptEdit(Script.History) : RedoScriptEdit(Script.History);
	if (!Shown)
	{
		return;
	}
	// Before the text is replaced: a box that stayed active would put its old copy back over the
	// restored text.
	ReleaseTextInput(Script);
	Script.Text = Shown->Text;
	Script.CheckTime = Now + CheckDelay;
	Script.bCompletionOpen = false;
	// The text takes the keyboard with the caret where the step was, so the change is in view.
	JumpTo(Script, Shown->SelectionEnd);
}

// ---- The text view of one tab ----

void FScriptEditorPanel::DrawScript(FOpenScript& Script, FEditorSession& Session)
{
	const ImGuiStyle& Style = ImGui::GetStyle();
	const ImGuiIO& Io = ImGui::GetIO();
	const double Now = ImGui::GetTime();
	const bool bReadOnly = !Script.ReadOnlyReason.empty();

	// 1. Buttons.
	if (ImGui::Button("Save") && Script.HasUnsavedChanges())
	{
		Save(Script, Session);
	}
	ImGui::SameLine();
	ImGui::BeginDisabled(!Script.HasUnsavedChanges());
	if (ImGui::Button("Revert"))
	{
		RequestRevert(Script);
	}
	ImGui::EndDisabled();
	ImGui::SameLine();
	if (Session.bPlaying)
	{
		ImGui::TextDisabled("Playing: saving loads the script into the game");
	}
	else
	{
		ImGui::TextDisabled("Content/%s", Script.Path.c_str());
	}

	// 2. Navigation, find bar and the disk state.
	DrawNavigation(Script);
	DrawFindBar(Script);
	if (bReadOnly)
	{
		ImGui::TextColored(ImVec4(1.0f, 0.6f, 0.3f, 1.0f), "%s", Script.ReadOnlyReason.c_str());
	}
	if (Script.bNewFile)
	{
		ImGui::TextColored(ImVec4(0.6f, 0.8f, 1.0f, 1.0f), "A new script for this screen. Save creates Content/%s.",
		                   Script.Path.c_str());
	}
	if (Script.bMissingOnDisk)
	{
		ImGui::TextColored(ImVec4(1.0f, 0.6f, 0.3f, 1.0f), "%s", DescribeMissingFileSave(FullPath(Script)).c_str());
	}
	if (Script.bChangedOnDisk)
	{
		ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.3f, 1.0f), "The file changed on disk.");
		ImGui::SameLine();
		if (ImGui::SmallButton("Load the disk version"))
		{
			Reload(Script);
		}
		ImGui::SameLine();
		if (ImGui::SmallButton("Keep mine"))
		{
			Script.bChangedOnDisk = false;
			Script.bReplaceChange = true;
		}
	}
	DrawChangedFileQuestion(
	    "Content/" + Script.Path, Script.bAskReplace,
	    [&]
	    {
		    Script.bReplaceChange = true;
		    Save(Script, Session);
	    },
	    [&] { Reload(Script); });

	// An edit made outside the text box since the last frame is a step of its own.
	if (Script.Text != Script.History.Current.Text)
	{
		// Brings the history level with the text before the box runs. Otherwise the next change in
		// the box would be recorded together with this one.
		RecordCommandEdit(Script, Now);
	}

	// 3. The code view.
	ImGui::BeginChild("##code", ImVec2(0.0f, -(ImGui::GetFrameHeightWithSpacing() + 2.0f)), true);
	// Read inside the child window, so it contains the vertical scroll; gutter numbers drawn from
	// it move along with the text.
	const ImVec2 Origin = ImGui::GetCursorScreenPos();
	RefreshTokens(Script);
	const std::uint32_t LineCount = static_cast<std::uint32_t>(Script.LineStarts.size());
	const float LineHeight = ImGui::GetTextLineHeight();
	const float ChildHeight = ImGui::GetWindowHeight();
	char CountText[16];
	std::snprintf(CountText, sizeof(CountText), "%u", LineCount);
	// As wide as the highest line number plus 18 pixels of room, so the text shifts right when the
	// line count gains a digit.
	const float GutterWidth = 18.0f + ImGui::CalcTextSize(CountText).x;
	// The box is as high as the whole text, or as the child window if that is higher. So the child
	// does the vertical scrolling, and the box is left with the horizontal.
	const float ContentHeight = std::max(ChildHeight - 2.0f * Style.FramePadding.y,
	                                     static_cast<float>(LineCount) * LineHeight + 2.0f * Style.FramePadding.y);
	const float TextWidth = std::max(80.0f, ImGui::GetContentRegionAvail().x - GutterWidth);
	ImGui::SetCursorPosX(ImGui::GetCursorPosX() + GutterWidth);
	const ImVec2 InputMin = ImGui::GetCursorScreenPos();
	// The box is drawn with a transparent background further down, so its frame colour is laid
	// here first, under the text.
	ImGui::GetWindowDrawList()->AddRectFilled(InputMin, ImVec2(InputMin.x + TextWidth, InputMin.y + ContentHeight),
	                                          ImGui::GetColorU32(ImGuiCol_FrameBg), Style.FrameRounding);

	// A list drawn in an earlier frame (the popup comes later in this one) has been in view
	// since this frame started.
	if (Script.bCompletionOpen && Script.CompletionDrawnFrame >= 0 &&
	    Script.CompletionSeenTime == std::numeric_limits<double>::infinity())
	{
		const FImguiInputTimes* Times = FindImguiInputTimes();
		// Infinity stands for a list not seen yet. When no input times are available, minus
		// infinity makes no key press count as earlier than the list.
		Script.CompletionSeenTime = Times != nullptr ? Times->FrameTime : -std::numeric_limits<double>::infinity();
	}

	// 4. The callback state, a pending jump, and the keys.
	const ImGuiID InputId = ImGui::GetID("##text");
	// Taken inside the child window, because an ImGui id depends on the windows around it. It is
	// stored so that HasTextInput and ReleaseTextInput can find the box from elsewhere.
	Script.TextInputId = InputId;
	FEditCallbackState State;
	State.Text = &Script.Text;
	FScopedInputMask Mask;
	bool bEditKey = false;
	bool bExplicitCompletion = false;
	bool bAcceptedCompletion = false;
	const bool bWasActive = ImGui::GetActiveID() == InputId;
	// While a jump is pending the key handling below is skipped, so undo keys go to HandleUndoKeys
	// at the end of the frame.
	const bool bTextTakesKeys = bWasActive && Script.PendingCaret == ScriptNoOffset;
	// A box that lost the keyboard meanwhile takes Text, line feed and all, when it gets it back.
	State.bAppendLineFeed = Script.bLineFeedForTextBox && bWasActive;
	// Cleared whether or not the box could use it, so the line feed is not added in some later
	// frame.
	Script.bLineFeedForTextBox = false;
	if (Script.PendingCaret != ScriptNoOffset)
	{
		State.PendingCaret = Script.PendingCaret;
		if (Script.bActivateText)
		{
			Script.bActivateText = false;
			if (bWasActive)
			{
				// A box that is still active would go on with its own copy of the text; made
				// inactive, it reads Script.Text again when the keyboard comes back.
				ImGui::ClearActiveID();
			}
			ImGui::SetKeyboardFocusHere(0);
		}
	}
	else if (bWasActive)
	{
		// Tests a key and hides it from the box in one go. Conditions on modifiers or the
		// selection must therefore stand before the call, or a key the box should get is lost.
		const auto TakeKey = [&](int Key)
		{
			if (!ImGui::IsKeyPressed(Key, true))
			{
				return false;
			}
			Mask.HideKey(Key, Key == GLFW_KEY_ENTER || Key == GLFW_KEY_KP_ENTER);
			return true;
		};
		bool bKeysDone = false;
		// Undo and redo are the tab's own: the text box's records know nothing of the commands.
		if (Io.KeyCtrl || Io.KeySuper)
		{
			const bool bUndo = !Io.KeyShift && TakeKey(ImguiCompat::GetLetterKey('Z'));
			const bool bRedo = !bUndo && (TakeKey(ImguiCompat::GetLetterKey('Y')) ||
			                              (Io.KeyShift && TakeKey(ImguiCompat::GetLetterKey('Z'))));
			// In a read-only script the keys have been taken from the box by now, but they change
			// nothing.
			if ((bUndo || bRedo) && !bReadOnly)
			{
				if (const std::optional<FScriptTextState> Shown =
				        bUndo ? UndoScriptEdit(Script.History) : RedoScriptEdit(Script.History))
				{
					// The box is active and holds its own copy, so the step is applied as an edit
					// that replaces the whole text, from 0 to its size, along with the selection
					// of that step.
					State.PendingEdit =
					    FTextEdit{0, Script.Text.size(), Shown->Text, Shown->SelectionStart, Shown->SelectionEnd};
					bEditKey = true;
				}
				Script.bCompletionOpen = false;
				bKeysDone = true;
			}
		}
		// A key pressed before the list came into view (at a few frames a second it comes after
		// a fast typist's keys) means what it means without the list.
		if (!bKeysDone && Script.bCompletionOpen)
		{
			for (const int Key :
			     {GLFW_KEY_DOWN, GLFW_KEY_UP, GLFW_KEY_ENTER, GLFW_KEY_KP_ENTER, GLFW_KEY_TAB, GLFW_KEY_ESCAPE})
			{
				const std::optional<double> Pressed = FindImguiKeyPressTime(Key);
				if (ImGui::IsKeyPressed(Key, true) && Pressed && *Pressed < Script.CompletionSeenTime)
				{
					Script.bCompletionOpen = false;
				}
			}
		}
		if (!bKeysDone && Script.bCompletionOpen && ImGui::IsMouseClicked(0))
		{
			for (std::size_t Row = 0; Row < Script.CompletionRowRects.size(); ++Row)
			{
				const FRowRect& Rect = Script.CompletionRowRects[Row];
				if (ImRect(Rect.Min, Rect.Max).Contains(Io.MousePos))
				{
					// The popup takes no mouse input, so the click would also reach the text box.
					Mask.HideLeftClick();
					// The rectangles cover the rows in view, so the first visible row is added:
					// with the list scrolled to row 5, a click on rectangle 2 picks entry 7.
					Script.CompletionIndex = Script.CompletionFirstRow + static_cast<std::int32_t>(Row);
					bAcceptedCompletion = true;
					bKeysDone = true;
					break;
				}
			}
		}
		if (!bKeysDone && Script.bCompletionOpen && !Script.Completions.empty())
		{
			// While the list is open it keeps the editing keys below from running. The branch for
			// a fully typed word takes this back, so that Enter can break the line.
			bKeysDone = true;
			const std::int32_t Count = static_cast<std::int32_t>(Script.Completions.size());
			if (ImGui::IsKeyPressed(GLFW_KEY_DOWN, true))
			{
				Mask.HideKey(GLFW_KEY_DOWN);
				Script.CompletionIndex = (Script.CompletionIndex + 1) % Count;
			}
			if (ImGui::IsKeyPressed(GLFW_KEY_UP, true))
			{
				Mask.HideKey(GLFW_KEY_UP);
				// Adding Count first keeps the sum from going negative: from row 0 of 8, up leads
				// to 7.
				Script.CompletionIndex = (Script.CompletionIndex + Count - 1) % Count;
			}
			const FCompletion& Chosen =
			    Script.Completions[static_cast<std::size_t>(std::clamp(Script.CompletionIndex, 0, Count - 1))];
			const FCompletionContext& Context = Script.CompletionContext;
			// The range is checked against the text before it is cut out, as substr throws for a
			// start beyond the end.
			const bool bNothingToAdd =
			    Context.ReplaceStart <= Context.ReplaceEnd && Context.ReplaceEnd <= Script.Text.size() &&
			    std::string_view(Script.Text).substr(Context.ReplaceStart, Context.ReplaceEnd - Context.ReplaceStart) ==
			        Chosen.InsertText;
			if (bNothingToAdd &&
			    (ImGui::IsKeyPressed(GLFW_KEY_ENTER, true) || ImGui::IsKeyPressed(GLFW_KEY_KP_ENTER, true)))
			{
				// A word typed out in full: Enter breaks the line, as with no list.
				Script.bCompletionOpen = false;
				bKeysDone = false;
			}
			else if (TakeKey(GLFW_KEY_ENTER) || TakeKey(GLFW_KEY_KP_ENTER) || TakeKey(GLFW_KEY_TAB))
			{
				bAcceptedCompletion = true;
			}
			else if (TakeKey(GLFW_KEY_ESCAPE))
			{
				Script.bCompletionOpen = false;
			}
		}
		if (bAcceptedCompletion)
		{
			Script.CompletionIndex =
			    std::clamp(Script.CompletionIndex, 0, static_cast<std::int32_t>(Script.Completions.size()) - 1);
			if (!Script.Completions.empty() && !bReadOnly)
			{
				State.PendingEdit =
				    MakeCompletionEdit(Script.Text, Script.CompletionContext,
				                       Script.Completions[static_cast<std::size_t>(Script.CompletionIndex)]);
			}
			Script.bCompletionOpen = false;
		}
		if (!bKeysDone && !bReadOnly)
		{
			const bool bCommand = Io.KeyCtrl || Io.KeySuper;
			if (bCommand)
			{
				if (TakeKey(ImguiCompat::GetSignKey('/')))
				{
					State.PendingEdit = MakeToggleCommentEdit(Script.Text, Script.SelectionStart, Script.SelectionEnd);
					bEditKey = true;
				}
				else if (TakeKey(GLFW_KEY_SPACE) || TakeKey(ImguiCompat::GetSignKey('.')))
				{
					// The list is not built yet; that waits until the box has run and the caret is
					// up to date.
					bExplicitCompletion = true;
				}
			}
			else if (!Io.KeyAlt && !Io.KeyShift && (TakeKey(GLFW_KEY_ENTER) || TakeKey(GLFW_KEY_KP_ENTER)))
			{
				// Enter was hidden from the box, so this edit is the one line break, not a second
				// one beside the box's own.
				State.PendingEdit = MakeNewLineEdit(Script.Text, Script.SelectionStart, Script.SelectionEnd);
				bEditKey = true;
			}
			else if (Io.KeyShift && TakeKey(GLFW_KEY_TAB))
			{
				State.PendingEdit = MakeIndentEdit(Script.Text, Script.SelectionStart, Script.SelectionEnd, true);
				bEditKey = true;
			}
			else if (!Io.KeyShift)
			{
				// Tab indents lines when the selection contains a line feed. Otherwise the key is
				// not taken and the box inserts a tab itself. The test for the line feed must come
				// before TakeKey, which would hide the key.
				const std::size_t Feed = Script.Text.find(
				    '\n', static_cast<std::size_t>(std::min<std::uint64_t>(Script.SelectionStart, Script.Text.size())));
				if (Feed != std::string::npos && Feed < Script.SelectionEnd && TakeKey(GLFW_KEY_TAB))
				{
					State.PendingEdit = MakeIndentEdit(Script.Text, Script.SelectionStart, Script.SelectionEnd, false);
					bEditKey = true;
				}
			}
		}
	}

	// 6. The text input, with its own text and background invisible. Escape in this text box
	// would put back the text it had when it got the keyboard, dropping every edit since, so
	// it never sees that key: the view's own Escape handling is all there is.
	Mask.HideKey(GLFW_KEY_ESCAPE);
	// Enter left to the text box (with Shift or Alt) breaks the line there; as navigation input
	// it would make the box give up the keyboard.
	Mask.HideNavInput(ImGuiNavInput_Input);
	// This also hides the box's caret, which uses the text colour. The selection has a colour of
	// its own and stays visible beneath the painted text.
	ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
	ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
	// CallbackAlways makes EditCallback run in each frame the box is active, which is how pending
	// edits get in and the caret gets out. CallbackResize lets the box grow the string.
	ImGuiInputTextFlags Flags =
	    ImGuiInputTextFlags_AllowTabInput | ImGuiInputTextFlags_CallbackAlways | ImGuiInputTextFlags_CallbackResize;
	if (bReadOnly)
	{
		Flags |= ImGuiInputTextFlags_ReadOnly;
	}
	// A change the box makes in a frame without characters (a paste, a cut) is a command's.
	const bool bCharactersTyped = bWasActive && !Io.InputQueueCharacters.empty();
	// The box reports a change only where its text came out other than Text: the line feed a save
	// added to both is none, a paste in the frame that line feed reaches the box is one.
	const bool bChanged = ImGui::InputTextMultiline("##text", Script.Text.data(), Script.Text.capacity() + 1,
	                                                ImVec2(TextWidth, ContentHeight), Flags, EditCallback, &State);
	ImGui::PopStyleColor(2);
	// The keys come back as soon as the box has run, since the shortcuts further down read them
	// too.
	Mask.Restore();
	// This and the two rectangle calls ask about the last item drawn, so no other item may come
	// between them and the box.
	const bool bActive = ImGui::IsItemActive();
	const ImVec2 ItemMin = ImGui::GetItemRectMin();
	const ImVec2 ItemMax = ImGui::GetItemRectMax();
	if (State.bEditApplied || State.bLineFeedApplied)
	{
		ForgetUndoHistory(InputId);
	}
	if (bChanged || State.bEditApplied)
	{
		// A change counts as typed if characters arrived in this frame or the text became shorter,
		// as with Backspace. A paste lengthens it without characters and is a command, as is an
		// edit made through the callback.
		const bool bTyped =
		    !State.bEditApplied && (bCharactersTyped || Script.Text.size() < Script.History.Current.Text.size());
		// This frame's input was made after the frame before took its own.
		const double FrameBefore = Now - static_cast<double>(Io.DeltaTime);
		// Script still holds the selection from before the change and State the one after it. So
		// this has to run before the selection is copied over further down.
		RecordScriptEdit(Script.History, FScriptTextState{Script.Text, State.SelectionStart, State.SelectionEnd},
		                 Script.SelectionStart, Script.SelectionEnd,
		                 bTyped ? EScriptEditKind::Typed : EScriptEditKind::Command, FScriptEditTime{FrameBefore, Now});
	}
	else if (bActive && State.Caret != Script.Caret)
	{
		// The caret moved without a change to the text, so what is typed next does not continue
		// the run from before.
		EndScriptTypingRun(Script.History);
	}

	// 7. After the input.
	if (State.PendingCaret == ScriptNoOffset)
	{
		// The callback clears its copy once it has placed the caret. Until then the jump stays
		// pending, because the box may become active a frame or more after it was asked to.
		Script.PendingCaret = ScriptNoOffset;
	}
	if (bChanged)
	{
		Script.CheckTime = Now + CheckDelay;
		Script.CaretBlinkTime = Now;
	}
	if (bActive)
	{
		if (State.Caret != Script.Caret)
		{
			Script.CaretBlinkTime = Now;
		}
		Script.Caret = State.Caret;
		Script.SelectionStart = State.SelectionStart;
		Script.SelectionEnd = State.SelectionEnd;
		if (bExplicitCompletion)
		{
			RefreshCompletions(Script, true);
		}
		else if (bChanged && !bEditKey)
		{
			// Follows a change the box made itself or an accepted completion, which does not set
			// bEditKey. Edits from the view's own keys, such as a line break, open no list.
			RefreshCompletions(Script, false);
		}
		else if (Script.bCompletionOpen && (Script.Caret != Script.CompletionCaret || (bEditKey && bChanged)))
		{
			// The list belongs to the caret position it was built for, so it closes when the caret
			// has left that place or an edit key has changed the text.
			Script.bCompletionOpen = false;
		}
	}
	else
	{
		Script.bCompletionOpen = false;
	}
	// The box may have changed the text since the first call, and the painting below indexes the
	// text through Tokens and LineStarts.
	RefreshTokens(Script);

	// 8. Painting over the input.
	float ScrollX = 0.0f;
	// ImGui keeps such a state for one text box at a time, so a box that does not own it is
	// painted unscrolled.
	if (const ImGuiInputTextState* InputState = ImGui::GetInputTextState(InputId))
	{
		ScrollX = InputState->ScrollX;
	}
	const float ScrollY = ImGui::GetScrollY();
	// With ScrollY 100, a padding of 3 and a line height of 16, the first line is 97 / 16 rounded
	// down, 6. With a child height of 400 the last is 497 / 16 rounded up, 32, so lines cut at
	// either edge are drawn.
	const int FirstLine = std::max(0, static_cast<int>(std::floor((ScrollY - Style.FramePadding.y) / LineHeight)));
	// LineCount is from before the box ran. DrawHighlight checks against the refreshed line starts
	// as well, so lines deleted in this frame are not read.
	const int LastLine =
	    std::min(static_cast<int>(LineCount) - 1,
	             static_cast<int>(std::ceil((ChildHeight + ScrollY - Style.FramePadding.y) / LineHeight)));
	DrawHighlight(Script, ItemMin, ItemMax, ScrollX, FirstLine, LastLine, bActive);
	if (bActive)
	{
		// Comes after DrawHighlight and uses the caret taken from the box in this frame, so the
		// popup or hint sits at the new position.
		const ImVec2 CaretPosition = GetCaretScreenPosition(Script, Script.Caret, ItemMin, ScrollX);
		if (Script.bCompletionOpen)
		{
			DrawCompletionPopup(Script, CaretPosition);
		}
		else
		{
			DrawSignatureHint(Script, CaretPosition);
		}
	}

	// 9. Gutter.
	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	for (int Line = FirstLine; Line <= LastLine; ++Line)
	{
		char Number[16];
		std::snprintf(Number, sizeof(Number), "%d", Line + 1);
		const float NumberWidth = ImGui::CalcTextSize(Number).x;
		const float Y = Origin.y + Style.FramePadding.y + static_cast<float>(Line) * LineHeight;
		ImU32 Colour = ImGui::GetColorU32(ImGuiCol_TextDisabled);
		// The diagnostic counts lines from 1 and the loop from 0.
		if (Script.Diagnostic && Script.Diagnostic->Line == Line + 1)
		{
			DrawList->AddRectFilled(ImVec2(Origin.x, Y), ImVec2(Origin.x + GutterWidth + TextWidth, Y + LineHeight),
			                        IM_COL32(240, 60, 60, 38));
			Colour = IM_COL32(240, 90, 90, 255);
		}
		// Numbers are aligned to the right, ending 10 pixels before the text.
		DrawList->AddText(ImVec2(Origin.x + GutterWidth - 10.0f - NumberWidth, Y), Colour, Number);
	}

	// 10. and 11. Scrolling to the current match and to the caret.
	const float ScrollbarSize = Style.ScrollbarSize;
	if (Script.bScrollToFind)
	{
		Script.bScrollToFind = false;
		if (Script.FindCurrent != ScriptNoOffset)
		{
			const float Y = static_cast<float>(FindLineOfOffset(Script.LineStarts, Script.FindCurrent)) * LineHeight +
			                Style.FramePadding.y;
			if (Y < ScrollY || Y + LineHeight > ScrollY + ChildHeight - ScrollbarSize)
			{
				// Scrolls when the match's line is out of view, and then puts it a third of the
				// way down: in a child 300 high, 100 below the top. A match already in view leaves
				// the scroll position alone.
				ImGui::SetScrollY(std::max(0.0f, Y - ChildHeight / 3.0f));
			}
		}
	}
	// Follows the caret when it has moved since the last time, so that scrolling away from a
	// resting caret is not undone in the next frame.
	if (bActive && Script.Caret != Script.ScrolledCaret)
	{
		const float Y =
		    static_cast<float>(FindLineOfOffset(Script.LineStarts, Script.Caret)) * LineHeight + Style.FramePadding.y;
		if (Y < ScrollY)
		{
			ImGui::SetScrollY(Y);
		}
		else if (Style.FramePadding.y + Y + LineHeight > ScrollY + ChildHeight - ScrollbarSize)
		{
			// Brings the caret's line just above the bottom edge, with room left for a horizontal
			// scrollbar.
			ImGui::SetScrollY(2.0f * Style.FramePadding.y + Y + LineHeight - ChildHeight + ScrollbarSize);
		}
		Script.ScrolledCaret = Script.Caret;
	}
	ImGui::EndChild();

	// 13. Window shortcuts.
	if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows))
	{
		// If the box took the keys, undo has been handled in this frame and would otherwise run
		// twice. WantTextInput leaves the keys to another text field, such as the find bar.
		if (!bTextTakesKeys && !Io.WantTextInput)
		{
			HandleUndoKeys(Script, Now);
		}
		const bool bCommand = Io.KeyCtrl || Io.KeySuper;
		bool bFired = false;
		if (bCommand && ImguiCompat::IsLetterPressed('F', false))
		{
			bFired = true;
			Script.bFindOpen = true;
			Script.bFocusFind = true;
			const std::uint64_t Length = Script.SelectionEnd - Script.SelectionStart;
			const std::string_view Selected =
			    std::string_view(Script.Text)
			        .substr(std::min<std::size_t>(Script.SelectionStart, Script.Text.size()),
			                static_cast<std::size_t>(Length));
			// A selection fills the find field if it is at most 255 bytes long and on one line.
			// The comparison of sizes fails when the selection reaches past the end of the text,
			// as substr then returns less.
			if (Length > 0 && Length <= 255 && Selected.size() == Length && Selected.find('\n') == std::string::npos)
			{
				// Cleared first, so that a shorter query does not keep the tail of the longer one
				// before it.
				Script.FindText.fill('\0');
				std::copy(Selected.begin(), Selected.end(), Script.FindText.begin());
				Script.FindCurrent = ScriptNoOffset;
			}
		}
		else if (bCommand && ImguiCompat::IsLetterPressed('G', false))
		{
			bFired = true;
			Script.bFocusGoToLine = true;
		}
		if (!bFired && Script.bFindOpen && ImGui::IsKeyPressed(GLFW_KEY_F3, true))
		{
			// The text may have changed since the last search, so the results are renewed before
			// stepping through them; Shift steps backwards.
			RefreshFindResults(Script);
			StepFind(Script, Io.KeyShift);
		}
		if (Io.KeyCtrl && ImguiCompat::IsLetterPressed('S', false) && Script.HasUnsavedChanges())
		{
			Save(Script, Session);
		}
	}

	// 14. The deferred syntax check.
	if (Script.CheckTime >= 0.0 && Now >= Script.CheckTime)
	{
		// Runs once the time set by the last change has come; a negative CheckTime means that no
		// check is waiting.
		Check(Script);
	}

	// 15. Status line.
	if (Script.Diagnostic)
	{
		ImGui::TextColored(ImVec4(0.95f, 0.45f, 0.45f, 1.0f), "Line %d: %s", Script.Diagnostic->Line,
		                   Script.Diagnostic->Message.c_str());
	}
	else
	{
		const std::uint64_t Caret = std::min<std::uint64_t>(Script.Caret, Script.Text.size());
		const std::uint32_t Line = FindLineOfOffset(Script.LineStarts, Caret);
		// The column counts bytes from the line start and is shown one-based: a caret at 125 on a
		// line that starts at 120 reads as column 6.
		const std::uint64_t Column = Caret - (Script.LineStarts.empty() ? 0 : Script.LineStarts[Line]);
		ImGui::TextDisabled("No syntax errors   |   Ln %u, Col %u   |   %u lines", Line + 1,
		                    static_cast<std::uint32_t>(Column) + 1,
		                    static_cast<std::uint32_t>(Script.LineStarts.size()));
	}
}
