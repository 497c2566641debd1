/*
 * Draws the script editor's navigation row and find bar and carries out their searches, jumps and
 * replacements. All state lives in the open script that is passed in: the field buffers, the match
 * list and the current match, which is held as a byte offset or ScriptNoOffset. The match list is
 * a cache keyed by a hash of its inputs, so drawing can refresh it on each call at the cost of
 * hashing. Buttons and keys change that state, and the scroll to a match is only requested here
 * through a flag.
 */
#include "KorvoEditorUi/Script/ScriptEditorPanel.h"

#include "KorvoEditorUi/Script/ScriptFile.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace
{
constexpr double CheckDelay = 0.4;

std::string_view FieldText(const std::array<char, 256>& Field)
{
	// The buffer is cut at its first NUL, since bytes left from longer, earlier input may follow
	// it.
	return std::string_view(Field.data(), std::find(Field.begin(), Field.end(), '\0') - Field.begin());
}

void SelectMatch(FScriptEditorPanel::FOpenScript& Script, const FTextMatch& Match)
{
	Script.FindCurrent = Match.Offset;
	Script.bScrollToFind = true;
}

// Gives the place of the current match counted from 1, for "2 of 7". 0 means that no listed match
// starts at the current offset.
std::size_t MatchNumber(const FScriptEditorPanel::FOpenScript& Script)
{
	for (std::size_t Index = 0; Index < Script.FindResults.size(); ++Index)
	{
		if (Script.FindResults[Index].Offset == Script.FindCurrent)
		{
			return Index + 1;
		}
	}
	return 0;
}
} // namespace

void FScriptEditorPanel::RefreshFindResults(FOpenScript& Script) const
{
	const std::hash<std::string_view> Hash;
	// The key covers everything the search depends on: the text, the query and both options. A
	// change to one of them leads to a new search, while an unchanged frame returns early.
	std::uint64_t Key = Hash(Script.Text) ^ (Hash(FieldText(Script.FindText)) * 31u);
	Key ^= Script.FindOptions.MatchCase ? 0x9E3779B9ull : 0;
	Key ^= Script.FindOptions.WholeWord ? 0x85EBCA6Bull : 0;
	if (Key == Script.FindHash)
	{
		return;
	}
	Script.FindHash = Key;
	Script.FindResults = FindMatches(Script.Text, FieldText(Script.FindText), Script.FindOptions);
	// An edit can move or remove matches, so a current offset that no longer begins one is
	// dropped.
	if (MatchNumber(Script) == 0)
	{
		Script.FindCurrent = ScriptNoOffset;
	}
}

void FScriptEditorPanel::StepFind(FOpenScript& Script, bool bBackward) const
{
	if (Script.FindResults.empty())
	{
		Script.FindCurrent = ScriptNoOffset;
		return;
	}
	// With no current match the search starts at the caret. A forward step starts one byte past
	// the current match, as it would otherwise find it again: from a match at 10 it searches from
	// 11.
	const std::uint64_t From = Script.FindCurrent == ScriptNoOffset ? Script.Caret
	                           : bBackward                          ? Script.FindCurrent
	                                                                : Script.FindCurrent + 1;
	if (const std::optional<FTextMatch> Match =
	        FindNextMatch(Script.Text, FieldText(Script.FindText), Script.FindOptions, From, bBackward))
	{
		SelectMatch(Script, *Match);
	}
}

void FScriptEditorPanel::GoToLine(FOpenScript& Script) const
{
	const long Typed = std::strtol(Script.GoToLineText.data(), nullptr, 10);
	const long Line = std::clamp<long>(Typed, 1, static_cast<long>(CountScriptLines(Script.Text)));
	JumpTo(Script, GetLineStartOffset(Script.Text, static_cast<std::uint32_t>(Line - 1)));
	std::snprintf(Script.GoToLineText.data(), Script.GoToLineText.size(), "%ld", Line);
}

void FScriptEditorPanel::ReplaceCurrentMatch(FOpenScript& Script, double Now) const
{
	const std::uint64_t At = Script.FindCurrent;
	const std::string_view Query = FieldText(Script.FindText);
	const std::string_view Replacement = FieldText(Script.ReplaceText);
	// The stored offset may lie too near the end of a text that has since become shorter, so the
	// range is checked before the replacement.
	if (At == ScriptNoOffset || At + Query.size() > Script.Text.size())
	{
		Script.FindCurrent = ScriptNoOffset;
		return;
	}
	// The text input lets go of the text before it is changed, because an active ImGui text field
	// edits a buffer of its own.
	ReleaseTextInput(Script);
	Script.Text.replace(static_cast<std::size_t>(At), Query.size(), Replacement);
	Script.CheckTime = Now + CheckDelay;
	// A zero key makes the refresh below search the changed text again.
	Script.FindHash = 0;
	RefreshTokens(Script);
	RefreshFindResults(Script);
	Script.FindCurrent = ScriptNoOffset;
	// The search goes on behind the inserted text, so a replacement that contains the query is not
	// replaced again: putting "aa" for "a" at 5 continues from 7.
	if (const std::optional<FTextMatch> Next =
	        FindNextMatch(Script.Text, Query, Script.FindOptions, At + Replacement.size(), false))
	{
		SelectMatch(Script, *Next);
	}
}

void FScriptEditorPanel::ReplaceAllFound(FOpenScript& Script, double Now) const
{
	// The new text is built in full from the old one before the assignment below. The match list
	// is left for the next draw, whose key differs once the text has changed.
	FReplaceResult Result =
	    ReplaceAllMatches(Script.Text, FieldText(Script.FindText), FieldText(Script.ReplaceText), Script.FindOptions);
	ReleaseTextInput(Script);
	Script.Text = std::move(Result.Text);
	Script.FindCurrent = ScriptNoOffset;
	Script.CheckTime = Now + CheckDelay;
	Script.ReplaceStatus = std::to_string(Result.Count) + (Result.Count == 1 ? " replacement" : " replacements");
	Script.ScrolledCaret = ScriptNoOffset;
	RefreshTokens(Script);
}

void FScriptEditorPanel::DrawNavigation(FOpenScript& Script)
{
	if (ImGui::SmallButton(Script.bFindOpen ? "Close Find" : "Find..."))
	{
		Script.bFindOpen = !Script.bFindOpen;
		Script.bFocusFind = Script.bFindOpen;
	}
	if (ImGui::IsItemHovered())
	{
		ImGui::SetTooltip("%s", "Find and replace (Ctrl/Cmd+F)");
	}
	ImGui::SameLine();
	ImGui::SetNextItemWidth(190.0f);
	if (ImGui::BeginCombo("##functions", "Functions"))
	{
		const std::vector<FScriptFunction> Functions = GetScriptFunctions(Script.Text);
		if (Functions.empty())
		{
			ImGui::TextDisabled("No functions");
		}
		for (std::size_t Index = 0; Index < Functions.size(); ++Index)
		{
			char Label[320];
			std::snprintf(Label, sizeof(Label), "%s  (line %u)", Functions[Index].Name.c_str(),
			              Functions[Index].Line + 1);
			// The index serves as the ID, since two functions can have the same label and ImGui
			// tells widgets apart by ID.
			ImGui::PushID(static_cast<int>(Index));
			if (ImGui::Selectable(Label))
			{
				JumpTo(Script, Functions[Index].Offset);
			}
			ImGui::PopID();
		}
		ImGui::EndCombo();
	}
	ImGui::SameLine();
	ImGui::TextDisabled("Go to line");
	ImGui::SameLine();
	ImGui::SetNextItemWidth(70.0f);
	// The focus call applies to the next widget, so it must stand directly before the field.
	// Clearing the flag makes it a single request.
	if (Script.bFocusGoToLine)
	{
		ImGui::SetKeyboardFocusHere();
		Script.bFocusGoToLine = false;
	}
	if (ImGui::InputText("##gotoline", Script.GoToLineText.data(), Script.GoToLineText.size(),
	                     ImGuiInputTextFlags_CharsDecimal | ImGuiInputTextFlags_EnterReturnsTrue))
	{
		GoToLine(Script);
	}
}

void FScriptEditorPanel::DrawFindBar(FOpenScript& Script)
{
	if (!Script.bFindOpen)
	{
		// A closed bar holds no matches, and the zero key makes reopening search again even if
		// nothing was edited.
		Script.FindResults.clear();
		Script.FindHash = 0;
		return;
	}
	// Escape closes the bar only while no completion list is open, so that one press does not act
	// on both.
	if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && ImGui::IsKeyPressed(GLFW_KEY_ESCAPE, false) &&
	    !Script.bCompletionOpen)
	{
		Script.bFindOpen = false;
		return;
	}
	RefreshFindResults(Script);

	ImGui::SetNextItemWidth(220.0f);
	if (Script.bFocusFind)
	{
		ImGui::SetKeyboardFocusHere();
		Script.bFocusFind = false;
	}
	const std::string BeforeEdit(FieldText(Script.FindText));
	const bool bEnter = ImGui::InputTextWithHint("##find", "Find", Script.FindText.data(), Script.FindText.size(),
	                                             ImGuiInputTextFlags_EnterReturnsTrue);
	// With EnterReturnsTrue the field reports its edits only on Enter, so a change is seen by comparing.
	if (FieldText(Script.FindText) != BeforeEdit)
	{
		// A changed query starts over from the caret, not from the old match, so the selection
		// follows the typing.
		Script.FindCurrent = ScriptNoOffset;
		Script.ReplaceStatus.clear();
		RefreshFindResults(Script);
		if (const std::optional<FTextMatch> Match =
		        FindNextMatch(Script.Text, FieldText(Script.FindText), Script.FindOptions, Script.Caret, false))
		{
			SelectMatch(Script, *Match);
		}
	}
	else if (bEnter)
	{
		StepFind(Script, ImGui::GetIO().KeyShift);
		// Enter ends the editing of an ImGui field, so focus is requested again for the next draw
		// and repeated Enter keeps stepping.
		Script.bFocusFind = true;
	}
	const bool bHasMatches = !Script.FindResults.empty();
	ImGui::SameLine();
	if (ImGui::SmallButton("Previous"))
	{
		StepFind(Script, true);
	}
	ImGui::SameLine();
	if (ImGui::SmallButton("Next"))
	{
		StepFind(Script, false);
	}
	ImGui::SameLine();
	// Option changes reach the match list at the next draw's refresh; the count beside them still
	// shows the list made before.
	ImGui::Checkbox("Match case", &Script.FindOptions.MatchCase);
	ImGui::SameLine();
	ImGui::Checkbox("Whole word", &Script.FindOptions.WholeWord);
	ImGui::SameLine();
	if (FieldText(Script.FindText).empty())
	{
		ImGui::TextDisabled("Type to search");
	}
	else if (!bHasMatches)
	{
		ImGui::TextColored(ImVec4(0.95f, 0.55f, 0.45f, 1.0f), "No matches");
	}
	else if (const std::size_t Number = MatchNumber(Script); Number > 0)
	{
		ImGui::TextDisabled("%zu of %zu", Number, Script.FindResults.size());
	}
	else
	{
		ImGui::TextDisabled("%zu matches", Script.FindResults.size());
	}

	ImGui::SetNextItemWidth(220.0f);
	ImGui::InputTextWithHint("##replace", "Replace with", Script.ReplaceText.data(), Script.ReplaceText.size());
	const bool bReadOnly = !Script.ReadOnlyReason.empty();
	ImGui::SameLine();
	// A single replacement needs a current match, whereas replacing all needs only a match
	// somewhere. A read-only script allows neither.
	ImGui::BeginDisabled(!bHasMatches || Script.FindCurrent == ScriptNoOffset || bReadOnly);
	if (ImGui::SmallButton("Replace"))
	{
		ReplaceCurrentMatch(Script, ImGui::GetTime());
	}
	ImGui::EndDisabled();
	ImGui::SameLine();
	ImGui::BeginDisabled(!bHasMatches || bReadOnly);
	if (ImGui::SmallButton("Replace all"))
	{
		ReplaceAllFound(Script, ImGui::GetTime());
	}
	ImGui::EndDisabled();
	if (!Script.ReplaceStatus.empty())
	{
		ImGui::SameLine();
		ImGui::TextDisabled("%s", Script.ReplaceStatus.c_str());
	}
	ImGui::Separator();
}
