/*
 * Draws the editor's toolbar at the top of the main viewport and its status bar at the bottom.
 * Both open through BeginBar and must call ImGui::End whatever it returns. The toolbar reads the
 * play state from the session and passes clicks back to it, while a click on the settings button
 * is reported through the return value. Its groups are laid out from left to right, each starting
 * from where the cursor stands, so their order matters.
 */
#include "KorvoEditorUi/MainWindow/EditorBars.h"

#include "KorvoEditorUi/MainWindow/EditorLogColor.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/EditorIcons.h"
#include "KorvoEditorUi/Shell/EditorTheme.h"
#include "KorvoEditorUi/Shell/FieldLabels.h"

#include "KorvoAudio/AudioEngine.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>

namespace
{
// Indexed by the number of the EToolMode, so the order must follow that enum, and a mode numbered
// 6 or higher would need its own entry.
constexpr std::array<ImU32, 6> ModeColors = {
    IM_COL32(220, 224, 235, 255), IM_COL32(190, 150, 100, 255), IM_COL32(110, 200, 110, 255),
    IM_COL32(120, 170, 240, 255), IM_COL32(230, 130, 190, 255), IM_COL32(240, 200, 90, 255),
};

// The style changes are popped before returning: they shape the bar's window, and the widgets
// drawn into it afterwards get the normal style. The pop count has to match the pushes, 2 for a
// toolbar and 1 otherwise.
bool BeginBar(const char* Name, ImGuiDir Direction, float Height, ImVec2 Padding, bool bToolbar)
{
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, Padding);
	if (bToolbar)
	{
		ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6.0f, 0.0f));
	}
	ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyle().Colors[ImGuiCol_MenuBarBg]);
	const bool bVisible = ImGui::BeginViewportSideBar(Name, ImGui::GetMainViewport(), Direction, Height,
	                                                  ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings);
	ImGui::PopStyleColor();
	ImGui::PopStyleVar(bToolbar ? 2 : 1);
	return bVisible;
}
} // namespace

bool DrawEditorToolbar(FEditorSession& Session)
{
	bool bSettingsClicked = false;
	const float Button = ImGui::GetFrameHeight() * 1.45f;
	if (BeginBar("##Toolbar", ImGuiDir_Up, Button + 12.0f, ImVec2(10.0f, 6.0f), true))
	{
		// Taken before the buttons run, so the state text doesn't switch to "Playing" in the
		// middle of the frame in which Play is clicked.
		const bool bWasPlaying = Session.bPlaying;
		const float Top = ImGui::GetCursorPosY();
		const float Spacing = ImGui::GetStyle().ItemSpacing.x;

		ImGui::BeginDisabled(Session.bPlaying || Session.SavePath.empty());
		if (EditorIconButton("##save", EEditorIcon::Save, Button, false, IM_COL32(150, 190, 245, 255),
		                     "Save the scene (Ctrl/Cmd+S)"))
		{
			Session.RequestSave();
		}
		ImGui::EndDisabled();
		ImGui::SameLine(0.0f, 18.0f);

		// While playing, Select is highlighted but Session.ToolMode stays as it is, so the chosen
		// tool is marked again after Stop.
		const EToolMode Shown = Session.bPlaying ? EToolMode::Select : Session.ToolMode;
		for (int Index = 0; Index < ToolModeCount; ++Index)
		{
			const EToolMode Mode = GetToolModeFromIndex(Index);
			const std::string Id = std::string("##mode") + GetToolModeName(Mode);
			const std::string Tooltip = fmt::format("{}: {} ({})", GetToolModeName(Mode), GetToolModeDescription(Mode),
			                                        GetToolModeShortcut(Mode));
			const int Value = static_cast<int>(Mode);
			ImGui::BeginDisabled(Session.bPlaying || !IsToolModeAvailable(Mode));
			// The icons from EEditorIcon::Select on must stand in the same order as the tool
			// modes, as the mode's number is the offset.
			if (EditorIconButton(Id.c_str(), static_cast<EEditorIcon>(static_cast<int>(EEditorIcon::Select) + Value),
			                     Button, Mode == Shown, ModeColors[static_cast<std::size_t>(Value)], Tooltip.c_str()) &&
			    !Session.bPlaying && IsToolModeAvailable(Mode))
			{
				Session.ToolMode = Mode;
			}
			ImGui::EndDisabled();
			ImGui::SameLine();
		}

		// Centres the three buttons, but never lets them overlap the tool buttons on the left.
		// With Button = 30, Spacing = 6 and a width of 1000, the group is 102 wide and starts at
		// 449.
		const float PlayStart = std::max((ImGui::GetWindowWidth() - (3.0f * Button + 2.0f * Spacing)) * 0.5f,
		                                 ImGui::GetCursorPosX() + Spacing);
		ImGui::SetCursorPosX(PlayStart);
		ImGui::BeginDisabled(Session.bPlaying);
		if (EditorIconButton("##play", EEditorIcon::Play, Button, Session.bPlaying, IM_COL32(110, 220, 120, 255),
		                     "Play (Ctrl/Cmd+P)"))
		{
			Session.StartPlay();
		}
		ImGui::EndDisabled();
		ImGui::SameLine();
		ImGui::BeginDisabled(!Session.bPlaying);
		if (EditorIconButton("##pause", EEditorIcon::Pause, Button, Session.bPlaying && Session.bPaused,
		                     IM_COL32(240, 200, 90, 255), Session.bPaused ? "Resume" : "Pause"))
		{
			Session.SetPaused(!Session.bPaused);
		}
		ImGui::SameLine();
		if (EditorIconButton("##stop", EEditorIcon::Stop, Button, false, IM_COL32(240, 100, 100, 255),
		                     "Stop and restore the scene"))
		{
			Session.StopPlay();
		}
		ImGui::EndDisabled();

		const char* StateText = nullptr;
		ImVec4 StateColor = EditorAccentColor();
		if (bWasPlaying)
		{
			StateText = Session.bPaused ? "Paused" : "Playing";
		}
		else if (Session.IsDirty())
		{
			StateText = "Unsaved changes";
			StateColor = ImGui::GetStyle().Colors[ImGuiCol_TextDisabled];
		}
		// Left edge of the settings button, 10 from the window's right side: 1000 - 30 - 10 = 960.
		// A state text 80 wide then starts at 960 - 94 = 866.
		const float RightEdge = ImGui::GetWindowWidth() - Button - 10.0f;
		if (StateText != nullptr)
		{
			ImGui::SameLine(RightEdge - (ImGui::CalcTextSize(StateText).x + 14.0f));
			ImGui::SetCursorPosY(Top + (Button - ImGui::GetTextLineHeight()) * 0.5f);
			ImGui::TextColored(StateColor, "%s", StateText);
			ImGui::SameLine();
			ImGui::SetCursorPosY(Top);
		}
		else
		{
			ImGui::SameLine(RightEdge);
		}
		ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), RightEdge));
		if (EditorIconButton("##settings", EEditorIcon::Settings, Button, false, IM_COL32(190, 194, 206, 255),
		                     "Render settings"))
		{
			ImGui::SetWindowFocus("Render Settings");
			bSettingsClicked = true;
		}
	}
	ImGui::End();
	return bSettingsClicked;
}

// Without an audio engine the sound part is left out, unlike with a headless engine, which is
// shown as off.
std::string FormatStatusBarText(const FEditorSession& Session)
{
	const std::size_t Count = Session.Registry.GetAliveCount();
	std::string Text = Count == 1 ? std::string("1 entity") : fmt::format("{} entities", Count);
	if (Session.AudioEngine != nullptr)
	{
		Text += Session.AudioEngine->IsHeadless() ? "   Sound: off" : "   Sound: on";
	}
	return Text;
}

void DrawEditorStatusBar(FEditorSession& Session)
{
	if (BeginBar("##StatusBar", ImGuiDir_Down, ImGui::GetFrameHeight() + 6.0f, ImVec2(12.0f, 3.0f), false))
	{
		ImGui::AlignTextToFramePadding();
		const std::string Text = FormatStatusBarText(Session);
		// The counts are placed from the right: a width of 1000 and a text 200 wide give 786. The
		// log line before them gets what is left, less two spacings.
		const float CountsLeft = ImGui::GetWindowWidth() - ImGui::CalcTextSize(Text.c_str()).x - 14.0f;
		if (!Session.Log.Lines.empty())
		{
			// A long line stops short of the counts and shows whole in its tooltip.
			const FEditorLogLine& Newest = Session.Log.Lines.back();
			ImGui::PushStyleColor(ImGuiCol_Text,
			                      GetLogLevelColor(Newest.Level, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]));
			DrawFieldLabel(Newest.Text, CountsLeft - ImGui::GetCursorPosX() - ImGui::GetStyle().ItemSpacing.x * 2.0f);
			ImGui::PopStyleColor();
		}
		ImGui::SameLine(CountsLeft);
		ImGui::TextDisabled("%s", Text.c_str());
	}
	ImGui::End();
}
