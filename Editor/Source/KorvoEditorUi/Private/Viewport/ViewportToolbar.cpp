// The strip above the scene image: view, view-mode and show menus, gizmo and play buttons,
// and the right-aligned snap, camera-speed, maximise and frame-rate group.

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/EditorIcons.h"
#include "KorvoEditorUi/Shell/FieldLabels.h"
#include "KorvoEditorUi/Viewport/EditorViewport.h"
#include "KorvoRHI/RenderSettings.h"

#include <imgui.h>

#include <array>
#include <cmath>
#include <cstdio>

namespace
{
// Presets for the popup menus; the Custom field there also takes values in between.
constexpr std::array<float, 7> MoveSteps = {0.1f, 0.25f, 0.5f, 1.0f, 2.0f, 5.0f, 10.0f};
constexpr std::array<float, 6> TurnSteps = {5.0f, 10.0f, 15.0f, 30.0f, 45.0f, 90.0f};
constexpr std::array<float, 6> ScaleSteps = {0.01f, 0.05f, 0.1f, 0.25f, 0.5f, 1.0f};
constexpr std::array<float, 7> SpeedSteps = {0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f};

constexpr ImU32 White = IM_COL32(255, 255, 255, 255);
constexpr ImU32 PlayGreen = IM_COL32(110, 210, 130, 255);
constexpr ImU32 StopRed = IM_COL32(240, 100, 90, 255);

// Indexed by the DebugView value, and the icons from 41 upwards follow the same order, so a new
// mode must extend both.
constexpr std::array<const char*, 4> ViewModeNames = {"Lit", "Unlit", "Normals", "Wireframe"};

ImU32 TextColor()
{
	return ImGui::GetColorU32(ImGuiCol_Text);
}

EEditorIcon Icon(int Value)
{
	return static_cast<EEditorIcon>(Value);
}

std::string FormatStep(float Value)
{
	char Text[32];
	// %g drops trailing zeros, so 1.0 shows as 1 and 0.25 stays 0.25.
	std::snprintf(Text, sizeof(Text), "%g", static_cast<double>(Value));
	return Text;
}

// The width of one snap or speed control: the icon, the spacing and the value button.
float SnapControlWidth(float Value)
{
	const ImGuiStyle& Style = ImGui::GetStyle();
	// Must match what DrawSnapControl draws, because DrawToolbarRight adds these widths up before
	// drawing to align the group.
	return ImGui::GetFrameHeight() + Style.ItemSpacing.x + ImGui::CalcTextSize(FormatStep(Value).c_str()).x +
	       Style.FramePadding.x * 2.0f;
}
} // namespace

// Play from here only records the request for later code, so Session.bPlaying has not changed when
// that branch returns. The plain path starts the session at once.
void FEditorViewport::StartPlay(bool bFromHere)
{
	if (bFromHere)
	{
		bPlayRequested = true;
		bPlayFromViewCentre = true;
		return;
	}
	// Drags end first: their values must be recorded before the play snapshot is taken.
	EndInteractions();
	(void)Session.StartPlay();
}

void FEditorViewport::DrawToolbar()
{
	const float StartY = ImGui::GetCursorPosY();
	ImGui::SetCursorPos(ImVec2(8.0f, StartY + 8.0f));
	// SnapControlWidth reads this spacing from the style, so the right-hand group has to be drawn
	// before the pop for its measured width to be right.
	ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4.0f, 0.0f));
	ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 5.0f);
	const float Side = ImGui::GetFrameHeight();
	DrawViewMenus();
	// Read once, so a click on Play or Stop does not swap the set of buttons halfway through the
	// row.
	const bool bPlaying = Session.bPlaying;
	// While playing, the gizmo buttons show whatever tool is chosen; while editing, they belong to
	// the Select tool.
	if (bPlaying || Session.ToolMode == EToolMode::Select)
	{
		ImGui::SameLine(0.0f, 14.0f);
		const auto ModeButton = [&](const char* Id, int IconValue, EGizmoMode Mode, const char* Tooltip)
		{
			const bool bSelected = Gizmo.Mode == Mode;
			if (EditorIconButton(Id, Icon(IconValue), Side, bSelected, bSelected ? White : TextColor(), Tooltip))
			{
				Gizmo.Mode = Mode;
			}
		};
		ModeButton("##move", 35, EGizmoMode::Move, "Move (W)");
		ImGui::SameLine();
		ModeButton("##rotate", 36, EGizmoMode::Rotate, "Rotate (E)");
		ImGui::SameLine();
		ModeButton("##scale", 37, EGizmoMode::Scale, "Scale (R). Always along the object's own axes.");
		ImGui::SameLine(0.0f, 14.0f);
		const char* SpaceTip = Gizmo.bLocal ? "Handle axes: the object's own. Click for the world's."
		                                    : "Handle axes: the world's. Click for the object's own axes.";
		// The id stays the same while the icon changes between 38 and 39, so ImGui sees one button
		// across the switch.
		if (EditorIconButton("##space", Icon(Gizmo.bLocal ? 39 : 38), Side, false, TextColor(), SpaceTip))
		{
			Gizmo.bLocal = !Gizmo.bLocal;
		}
	}
	ImGui::SameLine(0.0f, 14.0f);
	if (!bPlaying)
	{
		if (EditorIconButton("##play", Icon(0), Side, false, PlayGreen,
		                     "Play: run the scripts on this scene. The scene is restored when you stop (Ctrl/Cmd+P)."))
		{
			StartPlay(false);
		}
		// Reads the session again, not the copy: if the Play button above has just started it, the
		// second start button is left out for this frame.
		if (!Session.bPlaying)
		{
			ImGui::SameLine();
			if (EditorIconButton("##playfromhere", Icon(1), Side, false, PlayGreen,
			                     "Play from here: the game starts at the view of this viewport, with the Player on "
			                     "the ground where the middle of the view points. The scene is restored when you "
			                     "stop."))
			{
				StartPlay(true);
			}
		}
	}
	else
	{
		const bool bPaused = Session.bPaused;
		if (EditorIconButton("##pause", Icon(2), Side, bPaused, bPaused ? White : TextColor(),
		                     bPaused ? "Resume the scripts" : "Pause the scripts"))
		{
			Session.SetPaused(!bPaused);
		}
		ImGui::SameLine();
		if (EditorIconButton("##stop", Icon(3), Side, false, StopRed, "Stop and restore the scene (Ctrl/Cmd+P)"))
		{
			(void)Session.StopPlay();
		}
	}
	DrawToolbarRight(8.0f);
	ImGui::PopStyleVar(2);
	// Leaves the cursor below the strip: 8 above the buttons, their height and 8 below. Buttons 20
	// high end it 36 under StartY.
	ImGui::SetCursorPos(ImVec2(0.0f, StartY + Side + 16.0f));
}

void FEditorViewport::DrawViewMenus()
{
	const float Side = ImGui::GetFrameHeight();
	char Tooltip[160];
	std::snprintf(Tooltip, sizeof(Tooltip), "View: %s. Look along an axis at the selection, or fly freely.",
	              GetViewPresetName(ViewPreset));
	if (EditorIconButton("##view", Icon(40), Side, false, TextColor(), Tooltip))
	{
		ImGui::OpenPopup("##viewmenu");
	}
	// Marks a view other than Perspective with the first letter of its name in the button's
	// corner.
	if (ViewPreset != EViewPreset::Perspective)
	{
		const char Letter[2] = {GetViewPresetName(ViewPreset)[0], '\0'};
		const float FontSize = ImGui::GetFontSize() * 0.8f;
		const ImVec2 LetterSize = ImGui::CalcTextSize(Letter);
		// The rectangle of the last item, so no other widget may come between the view button and
		// this line.
		const ImVec2 Corner = ImGui::GetItemRectMax();
		// The letter was measured at full font size, hence the factor 0.8 on its size here. A
		// letter measured 10 wide starts 11 left of the corner.
		ImGui::GetWindowDrawList()->AddText(
		    ImGui::GetFont(), FontSize,
		    ImVec2(Corner.x - 0.8f * LetterSize.x - 3.0f, Corner.y - 0.8f * ImGui::GetFontSize() - 2.0f),
		    IM_COL32(255, 200, 70, 255), Letter);
	}
	if (ImGui::BeginPopup("##viewmenu"))
	{
		for (int Index = 0; Index < ViewPresetCount; ++Index)
		{
			const EViewPreset Preset = static_cast<EViewPreset>(Index);
			if (ImGui::MenuItem(GetViewPresetName(Preset), nullptr, Preset == ViewPreset))
			{
				ApplyView(Preset);
			}
			// Sets the first preset apart from the rest.
			if (Index == 0)
			{
				ImGui::Separator();
			}
		}
		ImGui::EndPopup();
	}
	ImGui::SameLine();
	// The cap keeps the index inside ViewModeNames: a DebugView of 7 is shown as Wireframe.
	// Without settings the button falls back to Lit and is disabled.
	const int Mode = RenderSettings != nullptr ? std::min<int>(RenderSettings->DebugView, 3) : 0;
	std::snprintf(Tooltip, sizeof(Tooltip),
	              "View mode: %s. The lit image, the colours alone, the normals, or the wireframe.",
	              ViewModeNames[std::size_t(Mode)]);
	ImGui::BeginDisabled(RenderSettings == nullptr);
	if (EditorIconButton("##viewmode", Icon(41 + Mode), Side, false, TextColor(), Tooltip))
	{
		ImGui::OpenPopup("##viewmodemenu");
	}
	ImGui::EndDisabled();
	// Checked again because disabling the button does not close a popup that is already open, and
	// the menu writes through the pointer.
	if (RenderSettings != nullptr && ImGui::BeginPopup("##viewmodemenu"))
	{
		for (int Index = 0; Index < 4; ++Index)
		{
			if (ImGui::MenuItem(ViewModeNames[std::size_t(Index)], nullptr, Index == Mode))
			{
				RenderSettings->DebugView = static_cast<std::uint8_t>(Index);
			}
		}
		ImGui::EndPopup();
	}
	ImGui::SameLine();
	DrawShowMenu(Show);
}

// Draws an icon and a value button that share one popup of presets. Switch may be null for a value
// with no on/off state, as for the camera speed; the icon then opens the popup too.
void FEditorViewport::DrawSnapControl(const char* Name, int IconValue, const char* Tooltip, bool* Switch, float& Value,
                                      const float* Steps, int StepCount, float Minimum, float Maximum,
                                      bool bIconToggles)
{
	// Name goes into the ids because several of these controls sit in the same window.
	const std::string Popup = std::string("##snap") + Name;
	const bool bOn = Switch != nullptr && *Switch;
	const std::string IconId = std::string("##icon") + Name;
	if (EditorIconButton(IconId.c_str(), Icon(IconValue), ImGui::GetFrameHeight(), bOn, bOn ? White : TextColor(),
	                     Tooltip))
	{
		if (bIconToggles && Switch != nullptr)
		{
			*Switch = !*Switch;
		}
		else
		{
			ImGui::OpenPopup(Popup.c_str());
		}
	}
	ImGui::SameLine();
	// ImGui hides the text after ## but hashes it, so two controls that both show 0.5 remain
	// separate buttons.
	const std::string ValueLabel = FormatStep(Value) + "##value" + Name;
	if (ImGui::Button(ValueLabel.c_str()))
	{
		ImGui::OpenPopup(Popup.c_str());
	}
	if (ImGui::BeginPopup(Popup.c_str()))
	{
		for (int Index = 0; Index < StepCount; ++Index)
		{
			const std::string Label = FormatStep(Steps[Index]);
			// The tolerance absorbs float error from dragging, yet is far below the smallest gap
			// between presets, 0.04, so at most one item is ticked.
			if (ImGui::MenuItem(Label.c_str(), nullptr, std::abs(Value - Steps[Index]) < 0.0001f))
			{
				Value = Steps[Index];
				// Choosing a preset also turns snapping on, while dragging the custom value leaves
				// the switch as it was.
				if (Switch != nullptr)
				{
					*Switch = true;
				}
			}
		}
		ImGui::Separator();
		DrawLabelBefore("Custom");
		ImGui::SetNextItemWidth(110.0f);
		if (ImGui::DragFloat("##Custom", &Value, 0.01f, Minimum, Maximum, "%g"))
		{
			// DragFloat limits dragging but not typed input: 500 typed for the move step comes
			// back as 100.
			Value = std::clamp(Value, Minimum, Maximum);
		}
		ImGui::EndPopup();
	}
}

// Measures the whole group first, then moves the cursor so that the group ends at the right edge.
// Any control added here must be counted in Width as well.
void FEditorViewport::DrawToolbarRight(float Margin)
{
	const bool bSnaps = Session.bPlaying || Session.ToolMode == EToolMode::Select;
	char Fps[32];
	std::snprintf(Fps, sizeof(Fps), "%.0f fps", static_cast<double>(ImGui::GetIO().Framerate));
	float Speed = EditorCamera.MoveSpeed;
	float Width = SnapControlWidth(Speed) + 10.0f + ImGui::GetFrameHeight() + 10.0f + ImGui::CalcTextSize(Fps).x;
	if (bSnaps)
	{
		// The 30 is the three gaps of 10 that follow the snap controls below.
		Width += SnapControlWidth(Gizmo.MoveStep) + SnapControlWidth(Gizmo.RotateStep) +
		         SnapControlWidth(Gizmo.ScaleStep) + 30.0f;
	}
	ImGui::SameLine();
	// A window 1000 wide with a group of 400 and a margin of 8 starts the group at 584.
	const float Start = ImGui::GetWindowWidth() - Width - 2.0f * Margin;
	// In a narrow window the group simply follows the left-hand buttons and is not drawn over
	// them.
	if (Start > ImGui::GetCursorPosX() + 10.0f)
	{
		ImGui::SetCursorPosX(Start);
	}
	if (bSnaps)
	{
		DrawSnapControl("move", 46, "Snap moving to the grid step on the right. Click to switch.", &Gizmo.bSnapMove,
		                Gizmo.MoveStep, MoveSteps.data(), int(MoveSteps.size()), 0.01f, 100.0f, true);
		ImGui::SameLine(0.0f, 10.0f);
		DrawSnapControl("turn", 47, "Snap turning to this many degrees. Click to switch.", &Gizmo.bSnapRotate,
		                Gizmo.RotateStep, TurnSteps.data(), int(TurnSteps.size()), 0.5f, 180.0f, true);
		ImGui::SameLine(0.0f, 10.0f);
		DrawSnapControl("scale", 48, "Snap scaling to this step. Click to switch.", &Gizmo.bSnapScale, Gizmo.ScaleStep,
		                ScaleSteps.data(), int(ScaleSteps.size()), 0.01f, 10.0f, true);
		ImGui::SameLine(0.0f, 10.0f);
	}
	DrawSnapControl("speed", 49, "How fast the camera flies (RMB + WASD). Click for the usual speeds.", nullptr, Speed,
	                SpeedSteps.data(), int(SpeedSteps.size()), 0.1f, 100.0f, false);
	// DrawSnapControl edits a local copy, so the camera gets the speed through its setter.
	EditorCamera.SetMoveSpeed(Speed);
	ImGui::SameLine(0.0f, 10.0f);
	if (EditorIconButton("##maximize", Icon(bMaximized ? 51 : 50), ImGui::GetFrameHeight(), bMaximized,
	                     bMaximized ? White : TextColor(),
	                     "Fill the whole editor with the viewport, or bring the panels back (F11, Ctrl/Cmd+Shift+F)"))
	{
		bMaximized = !bMaximized;
	}
	ImGui::SameLine(0.0f, 10.0f);
	// Lowers the plain text to the baseline of the framed buttons beside it.
	ImGui::AlignTextToFramePadding();
	ImGui::TextDisabled("%s", Fps);
}
