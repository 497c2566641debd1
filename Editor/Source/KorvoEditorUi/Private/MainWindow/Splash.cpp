/*
 * Draws a full-window loading screen with the product name, optional version and project lines, a
 * moving progress block and a status text. PresentSplashFrame runs one complete frame: it polls
 * events, builds the ImGui frame through DrawSplash and then hands it to the renderer. The motion
 * depends on the clock alone and nothing is stored between frames, so frames may come at irregular
 * intervals.
 */
#include "KorvoEditorUi/MainWindow/Splash.h"

#include "KorvoEditorUi/Shell/EditorTheme.h"
#include "KorvoEditorUi/Shell/ImguiPlatform.h"
#include "KorvoEditorUi/Shell/ImguiRenderer.h"

#include "KorvoPlatform/Window.h"
#include "KorvoRHI/FrameTarget.h"
#include "KorvoRHI/VulkanRenderer.h"

#include <imgui.h>

#include <cmath>
#include <numbers>

namespace
{
const ImVec4 Background(0.055f, 0.06f, 0.075f, 1.0f);
constexpr ImU32 ProductColor = IM_COL32(190, 196, 210, 255);
constexpr ImU32 VersionColor = IM_COL32(120, 126, 140, 255);
constexpr ImU32 ProjectColor = IM_COL32(235, 238, 245, 255);
constexpr ImU32 TrackColor = IM_COL32(40, 44, 56, 255);
constexpr ImU32 StatusColor = IM_COL32(150, 156, 170, 255);
// Holds the same values as Background in the renderer's own type. Change both together, or the
// cleared frame and the splash window differ in colour.
const FGpuColor ClearColor = {0.055f, 0.06f, 0.075f, 1.0f};

// The scale is set before the text is measured, because CalcTextSize uses the current font size. A
// text 200 wide in a window of 800 starts at 300. The scale goes back to 1 so that it does not
// leak into later text.
void CentredLine(const char* Text, float Scale, ImU32 Color)
{
	ImGui::SetWindowFontScale(Scale);
	ImGui::SetCursorPosX((ImGui::GetWindowWidth() - ImGui::CalcTextSize(Text).x) * 0.5f);
	ImGui::PushStyleColor(ImGuiCol_Text, Color);
	ImGui::TextUnformatted(Text);
	ImGui::PopStyleColor();
	ImGui::SetWindowFontScale(1.0f);
}
} // namespace

// One sweep there and back takes 1.25 seconds, and the cosine slows the block at both ends. The
// block is 0.28 of the track wide, so its left edge travels the remaining 0.72. For a track of 100
// starting at 0 the result is 0 at 0 s, 72 at 0.625 s and 0 again at 1.25 s.
float GetSplashBlockLeft(float TrackLeft, float TrackWidth, double TimeSeconds)
{
	const double Phase = TimeSeconds * 0.8 - std::floor(TimeSeconds * 0.8);
	const float Sweep = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * Phase));
	return TrackLeft + Sweep * (TrackWidth - 0.28f * TrackWidth);
}

// Needs a started ImGui frame, since it opens a window and reads the main viewport.
void DrawSplash(const FSplashInfo& Info, double TimeSeconds)
{
	const ImGuiViewport* Main = ImGui::GetMainViewport();
	ImGui::SetNextWindowPos(Main->WorkPos, ImGuiCond_Always, ImVec2(0.0f, 0.0f));
	ImGui::SetNextWindowSize(Main->WorkSize, ImGuiCond_Always);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
	ImGui::PushStyleColor(ImGuiCol_WindowBg, Background);
	constexpr ImGuiWindowFlags Flags =
	    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
	    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
	    ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav;
	if (ImGui::Begin("##Splash", nullptr, Flags))
	{
		const float Height = ImGui::GetWindowHeight();
		const float Width = ImGui::GetWindowWidth();
		const ImVec2 Corner = ImGui::GetWindowPos();
		const ImU32 Accent = ImGui::ColorConvertFloat4ToU32(EditorAccentColor());
		ImGui::SetCursorPosY(0.34f * Height);
		CentredLine("KORVO", 4.2f, Accent);
		CentredLine("Game Engine and Editor", 1.1f, ProductColor);
		// A missing version or project name drops its line. The track and the status text do not
		// move, as they are placed from the window height.
		if (!Info.Version.empty())
		{
			CentredLine(("Version " + Info.Version).c_str(), 0.9f, VersionColor);
		}
		ImGui::Spacing();
		ImGui::Spacing();
		if (!Info.ProjectName.empty())
		{
			CentredLine(Info.ProjectName.c_str(), 1.4f, ProjectColor);
		}
		const float Track = 0.32f * Width;
		// Draw list coordinates are screen positions, hence the added window corner; SetCursorPosY
		// further down counts from the window. In a window 1000 wide the track is 320 long and
		// starts 340 from its left edge.
		const float Left = Corner.x + (Width - Track) * 0.5f;
		const float Top = Corner.y + 0.74f * Height;
		ImDrawList* DrawList = ImGui::GetWindowDrawList();
		DrawList->AddRectFilled(ImVec2(Left, Top), ImVec2(Left + Track, Top + 3.0f), TrackColor, 1.5f);
		const float BlockLeft = GetSplashBlockLeft(Left, Track, TimeSeconds);
		// The 0.28 must match the share used in GetSplashBlockLeft, or the block stops short of
		// the track's end or runs past it.
		DrawList->AddRectFilled(ImVec2(BlockLeft, Top), ImVec2(BlockLeft + 0.28f * Track, Top + 3.0f), Accent, 1.5f);
		ImGui::SetCursorPosY(0.74f * Height + 18.0f);
		CentredLine(Info.Status.c_str(), 0.95f, StatusColor);
	}
	ImGui::End();
	ImGui::PopStyleColor();
	ImGui::PopStyleVar();
}

void PresentSplashFrame(FVulkanRenderer& Vulkan, FImguiRenderer& Imgui, const FSplashInfo& Info)
{
	FWindow::PollEvents();
	BeginImguiPlatformFrame();
	ImGui::NewFrame();
	DrawSplash(Info, FWindow::GetTimeSeconds());
	// The ImGui frame is finished before the renderer is asked for a target, so it is closed even
	// when no target is available.
	ImGui::Render();
	FFrameTarget Target;
	// Without a target this frame is skipped: nothing is drawn and EndFrame is not called.
	if (!Vulkan.BeginFrame(Target))
	{
		return;
	}
	Imgui.Render(ImGui::GetDrawData(), Target.Framebuffer, &ClearColor);
	Vulkan.EndFrame();
}
