/*
 * Adds small ImGui helpers and reads keys by their GLFW codes. Letters and signs are first looked
 * up in the keyboard layout that the input queue publishes for the frame, then tested as keys.
 */
#include "KorvoEditorUi/Shell/ImguiCompat.h"

#include "KorvoEditorUi/Shell/ImguiInputQueue.h"

namespace ImguiCompat
{
void SeparatorText(const char* Label)
{
	ImGui::TextUnformatted(Label);
	ImGui::SameLine();
	const ImVec2 Cursor = ImGui::GetCursorScreenPos();
	const float Right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
	const float MiddleY = Cursor.y + ImGui::GetTextLineHeight() * 0.5f;
	if (Right > Cursor.x)
	{
		ImGui::GetWindowDrawList()->AddLine(ImVec2(Cursor.x, MiddleY), ImVec2(Right, MiddleY),
		                                    ImGui::GetColorU32(ImGuiCol_Separator));
	}
	// The SameLine above left the cursor on the label's line; this ends that line even when no
	// rule was drawn.
	ImGui::NewLine();
}

void SetItemTooltip(const char* Text)
{
	if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
	{
		ImGui::SetTooltip("%s", Text);
	}
}

bool IsKeyPressed(int GlfwKey, bool bRepeat)
{
	// The range check comes first because the code indexes KeysDown: GLFW's unknown key, -1,
	// simply counts as not pressed.
	return GlfwKey >= 0 && GlfwKey < IM_ARRAYSIZE(ImGui::GetIO().KeysDown) && ImGui::IsKeyPressed(GlfwKey, bRepeat);
}

bool IsKeyDown(int GlfwKey)
{
	return GlfwKey >= 0 && GlfwKey < IM_ARRAYSIZE(ImGui::GetIO().KeysDown) && ImGui::IsKeyDown(GlfwKey);
}

int GetLetterKey(char Letter)
{
	const FImguiInputTimes* Times = FindImguiInputTimes();
	// Without input times for the current frame, the US layout stands in.
	return FindShortcutLetterKey(Times != nullptr ? Times->Letters : MakeUsShortcutLetters(), Letter);
}

bool IsLetterPressed(char Letter, bool bRepeat)
{
	return IsKeyPressed(GetLetterKey(Letter), bRepeat);
}

bool IsPlainLetterPressed(char Letter)
{
	const ImGuiIO& Io = ImGui::GetIO();
	// Shift is not tested, so Shift with the letter counts as well.
	return !Io.KeyCtrl && !Io.KeyAlt && !Io.KeySuper && IsLetterPressed(Letter);
}

int GetSignKey(char Sign)
{
	const FImguiInputTimes* Times = FindImguiInputTimes();
	return FindShortcutSignKey(Times != nullptr ? Times->Letters : MakeUsShortcutLetters(), Sign);
}

bool IsSignPressed(char Sign, bool bRepeat)
{
	return IsKeyPressed(GetSignKey(Sign), bRepeat);
}

bool IsShortcutModifierDown()
{
	const ImGuiIO& Io = ImGui::GetIO();
	return Io.KeyCtrl || Io.KeySuper;
}
} // namespace ImguiCompat
