/*
 * Draws the render settings, the log, the About popup and the shortcuts popup, rebuilding the
 * ImGui widgets on each call from state kept in FEditorUi and its session. The render settings
 * panel draws its own image and lighting rows, then passes through the Nimbra and performance
 * sections, which edit the same RenderSettings object in place. The Nimbra section ends in the
 * bake controls, which poll BakeController and report failures to the session log. The two popups
 * start from request flags that HandleMenuAction raises; each draw method turns its flag into one
 * OpenPopup call and clears it.
 */
#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoEditorUi/Bake/NimbraFit.h"
#include "KorvoEditorUi/MainWindow/EditorLogColor.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/EditorTheme.h"
#include "KorvoEditorUi/Shell/FieldLabels.h"
#include "KorvoEditorUi/Shell/ImguiCompat.h"
#include "KorvoEditorUi/Shell/ImguiRenderer.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"

#include "KorvoCore/Version.h"
#include "KorvoRHI/ModelRenderer.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <string_view>

namespace
{
// Shared by both popups: they resize to their contents, and ImGui stores no position or size for
// them in its settings file.
constexpr ImGuiWindowFlags InfoFlags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;

// Tests the hover state of the last submitted item, so the call has to follow its widget directly.
// Another item in between would take over the tooltip.
void DrawTooltipLines(const char* First, const char* Second)
{
	if (ImGui::IsItemHovered())
	{
		ImGui::BeginTooltip();
		ImGui::TextUnformatted(First);
		ImGui::TextUnformatted(Second);
		ImGui::EndTooltip();
	}
}

// Every label of the render settings that stands before a field: one column for all sections.
constexpr std::string_view SettingLabels[] = {"Exposure", "Shadow distance", "AO radius",       "AO strength",
                                              "Quality",  "Intensity",       "Bounce strength", "Camera speed"};

// Measures the whole SettingLabels list instead of the one label, which gives rows in separate
// sections the same column width. A new row's label belongs in that list too, or the column is
// sized without it.
void BeginSettingRow(std::string_view Label)
{
	BeginLabelledRow(Label, MeasureLabelColumn(SettingLabels, ImGui::GetContentRegionAvail().x));
}

// The button comes first in the condition so that it is submitted on each call; with the key test
// first, the short circuit would drop the button on the frame Escape is pressed.
bool CloseRequested()
{
	return ImGui::Button("Close", ImVec2(120.0f, 0.0f)) || ImguiCompat::IsKeyPressed(GLFW_KEY_ESCAPE, true);
}
} // namespace

// The rows are built on the first call and returned by reference, so callers may keep the
// reference. They are display text: editing a row changes the shortcuts popup and binds no key.
const std::vector<FShortcutRow>& GetEditorShortcutRows()
{
	static const std::vector<FShortcutRow> Rows = {
	    {"Ctrl/Cmd+S", "Save the scene (or the script in the Script Editor)"},
	    {"Ctrl/Cmd+Z", "Undo"},
	    {"Ctrl/Cmd+Shift+Z, Ctrl/Cmd+Y", "Redo"},
	    {"Ctrl/Cmd+P", "Play or stop"},
	    {"F11, Ctrl/Cmd+Shift+F", "Maximize the viewport"},
	    {"Ctrl/Cmd+C, Ctrl/Cmd+V", "Copy and paste the selection"},
	    {"Ctrl/Cmd+D", "Duplicate"},
	    {"Del", "Delete the selection"},
	    {"Right mouse + W A S D Q E", "Fly the camera"},
	    {"Middle mouse", "Pan the camera"},
	    {"Mouse wheel", "Zoom"},
	    {"F", "Focus the selection"},
	    {"W, E, R", "Move, rotate and scale tools"},
	};
	return Rows;
}

// The widgets write straight into RenderSettings, so there is no apply step. Rows that depend on a
// checkbox are left out while it is off, but their values stay as they were and return with it.
void FEditorUi::DrawRenderSettings()
{
	FRenderSettings& Settings = RenderSettings;
	ImguiCompat::SeparatorText("Image");
	BeginSettingRow("Exposure");
	ImGui::DragFloat("##Exposure", &Settings.Exposure, 0.01f, 0.0f, 16.0f, "%.2f");

	ImguiCompat::SeparatorText("Lighting");
	ImGui::Checkbox("Shadows", &Settings.bShadows);
	ImGui::Checkbox("Frustum culling", &Settings.bFrustumCulling);
	if (Settings.bShadows)
	{
		BeginSettingRow("Shadow distance");
		// A distance of 0 is shown as words: the format then holds no number specifier, so ImGui
		// prints it as it stands. A value of 250 reads "250".
		ImGui::DragFloat("##Shadow distance", &Settings.ShadowDistance, 1.0f, 0.0f, 5000.0f,
		                 Settings.ShadowDistance > 0.0f ? "%.0f" : "Whole scene");
	}
	ImGui::Checkbox("Back-face culling", &Settings.bBackFaceCulling);
	ImGui::Checkbox("Ambient occlusion", &Settings.bAmbientOcclusion);
	if (Settings.bAmbientOcclusion)
	{
		BeginSettingRow("AO radius");
		ImGui::DragFloat("##AO radius", &Settings.AmbientOcclusionRadius, 0.01f, 0.05f, 8.0f, "%.2f");
		BeginSettingRow("AO strength");
		ImGui::SliderFloat("##AO strength", &Settings.AmbientOcclusionStrength, 0.0f, 1.0f, "%.3f");
	}
	DrawNimbraSettings();
	DrawPerformanceSettings();

	ImguiCompat::SeparatorText("Camera");
	float Speed = Camera.MoveSpeed;
	BeginSettingRow("Camera speed");
	// The logarithmic scale gives the low speeds more room: the middle of the slider is about 3.2,
	// where a linear one would have about 50. The slider edits a copy, so a new speed reaches the
	// camera through SetMoveSpeed.
	if (ImGui::SliderFloat("##Camera speed", &Speed, 0.1f, 100.0f, "%.1f", ImGuiSliderFlags_Logarithmic))
	{
		Camera.SetMoveSpeed(Speed);
	}
}

// Offers fitting, baking and checking. Fitting and starting a bake both return a status whose
// error text goes to the log as a warning, so a refused request leaves the panel usable.
void FEditorUi::DrawNimbraBakeControls()
{
	// Fitting works on the primary entity alone, even when several are selected.
	const FEntity Primary = Session.Selection.GetPrimary(Session.Registry);
	const bool bVolumeSelected = Session.Registry.Has<FNimbraVolumeComponent>(Primary);
	ImGui::BeginDisabled(!bVolumeSelected);
	if (DrawFittedButton("Fit selected volume to scene"))
	{
		if (const FStatus Fitted = FitNimbraVolumeToScene(Session, ContentDirectory, Primary); Fitted)
		{
			Session.Log.Add(EEditorLogLevel::Info, "Nimbra: the volume now covers the scene; bake it again");
		}
		else
		{
			Session.Log.Add(EEditorLogLevel::Warning, Fitted.Error);
		}
	}
	ImGui::EndDisabled();
	// ImGui reports no hover for a disabled item unless this flag is given, and the hint matters
	// just when the button is disabled.
	if (!bVolumeSelected && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
	{
		ImGui::SetTooltip("Select a Nimbra Volume in the Outliner first.");
	}

	if (BakeController.IsRunning())
	{
		ImGui::ProgressBar(BakeController.GetProgress(), ImVec2(-1.0f, 0.0f));
		// The status goes through "%s" because TextWrapped takes a format string; a percent sign
		// in the text would otherwise be read as a specifier.
		ImGui::TextWrapped("%s", BakeController.GetStatus().c_str());
		if (DrawFittedButton("Cancel bake"))
		{
			BakeController.Cancel();
		}
	}
	else if (DrawFittedButton("Bake Nimbra (volumes and reflections)"))
	{
		// The stem drops folder and extension: a save path of "Levels/Harbor.scene" gives
		// "Harbor". A scene with no save path gives an empty name.
		const std::string SceneName = Session.SavePath.stem().string();
		if (const FStatus Started =
		        BakeController.Start(Session, ContentDirectory, RenderSettings.Nimbra.Quality, SceneName);
		    !Started)
		{
			Session.Log.Add(EEditorLogLevel::Warning, Started.Error);
		}
	}

	// Asks again instead of reusing the answer from above, since the buttons there can start or
	// cancel a bake within this same call.
	if (!BakeController.IsRunning())
	{
		if (DrawFittedButton("Check bakes"))
		{
			// The reports are a snapshot taken on the click. They live in a member so that the
			// list below can be drawn on later frames, until the next check replaces them.
			BakeReports = CheckNimbraBakes(Session, ContentDirectory);
			if (BakeReports.empty())
			{
				Session.Log.Add(EEditorLogLevel::Info, "Nimbra: the scene has no enabled Nimbra Volume");
			}
		}
		if (ImGui::IsItemHovered())
		{
			ImGui::SetTooltip("Tells whether each volume's bake still matches its box and the models of the scene.");
		}
	}
	for (const FNimbraBakeReport& Report : BakeReports)
	{
		// Green stands for UpToDate alone; every other state is amber.
		const ImVec4 Color = Report.State == ENimbraBakeState::UpToDate ? ImVec4(0.45f, 0.85f, 0.45f, 1.0f)
		                                                                : ImVec4(0.95f, 0.75f, 0.3f, 1.0f);
		ImGui::TextColored(Color, "%s: %s", Report.Name.c_str(), GetNimbraBakeStateLabel(Report.State));
		if (!Report.Message.empty() && ImGui::IsItemHovered())
		{
			ImGui::SetTooltip("%s", Report.Message.c_str());
		}
	}
}

// With Nimbra off, the early return leaves out the quality, debug and bounce rows and the bake
// controls, while the stored values stay untouched.
void FEditorUi::DrawNimbraSettings()
{
	FNimbraSettings& Nimbra = RenderSettings.Nimbra;
	ImguiCompat::SeparatorText("Nimbra");
	ImGui::Checkbox("Nimbra lighting", &Nimbra.bEnabled);
	DrawTooltipLines("Indirect light from baked probes. Off uses the classic low end lighting only:",
	                 "sky light, ambient occlusion and shadows.");
	if (!Nimbra.bEnabled)
	{
		ImGui::TextDisabled("Classic lighting (low end mode)");
		return;
	}
	// The position in this array is cast to and from ENimbraQuality, so the names have to follow
	// the enum's values: picking "High" stores 2. The count passed to Combo has to match the
	// array's length.
	constexpr const char* Qualities[] = {"Low", "Medium", "High", "Ultra"};
	int Quality = static_cast<int>(Nimbra.Quality);
	BeginSettingRow("Quality");
	if (ImGui::Combo("##Quality", &Quality, Qualities, 4))
	{
		Nimbra.Quality = static_cast<ENimbraQuality>(Quality);
	}
	BeginSettingRow("Intensity");
	ImGui::SliderFloat("##Intensity", &Nimbra.Intensity, 0.0f, 4.0f, "%.2f");
	ImGui::Checkbox("Show probe light", &Nimbra.bDebug);
	ImGui::Checkbox("Screen bounce", &Nimbra.bScreen);
	DrawTooltipLines("Nimbra Screen: light that bounces between the surfaces on screen (colour bleeding).",
	                 "Needs ambient occlusion, and is left out at Low quality.");
	if (Nimbra.bScreen)
	{
		BeginSettingRow("Bounce strength");
		ImGui::SliderFloat("##Bounce strength", &Nimbra.ScreenStrength, 0.0f, 4.0f, "%.2f");
	}
	DrawNimbraBakeControls();
}

// Shows smoothed CPU and GPU times while measuring is on. The CPU rows appear as soon as there is
// a renderer; the GPU rows wait for a valid result.
void FEditorUi::DrawPerformanceSettings()
{
	ImguiCompat::SeparatorText("Performance");
	ImGui::Checkbox("Measure GPU time", &RenderSettings.bGpuTimings);
	DrawTooltipLines("Times the shadow, occlusion, scene and tonemap passes on the GPU.",
	                 "The numbers are averaged over the last frames. Costs a little, so leave it off otherwise.");
	if (!RenderSettings.bGpuTimings)
	{
		// Runs on each call while measuring is off, so switching it on again starts from an empty
		// GPU average. With the serial back at 0, the next nonzero serial counts as new.
		GpuTimings.Reset();
		LastGpuTimingsSerial = 0;
		return;
	}
	if (Renderer == nullptr)
	{
		DrawHint("Waiting for the first measured frame (the device may not support timing)");
		return;
	}
	const FCpuTimings& Cpu = Renderer->AccessCpuTimings();
	// Each call moves the average a tenth of the way to the latest sample, which keeps the digits
	// readable. From 2.0 ms, a sample of 4.0 gives 2.2, and a second one gives 2.38.
	CpuCollectMs += (Cpu.CollectMilliseconds - CpuCollectMs) * 0.1f;
	CpuSkinMs += (Cpu.SkinMilliseconds - CpuSkinMs) * 0.1f;
	CpuRenderMs += (Cpu.RenderMilliseconds - CpuRenderMs) * 0.1f;
	ImGui::Text("%-10s %6.2f ms", "cpu collect", static_cast<double>(CpuCollectMs));
	ImGui::Text("%-10s %6.2f ms", "cpu skin", static_cast<double>(CpuSkinMs));
	ImGui::Text("%-10s %6.2f ms", "cpu render", static_cast<double>(CpuRenderMs));
	// A result can still be the current one over several frames. Comparing serials adds each to
	// the average once, so a slow readback does not weigh the same measurement repeatedly.
	if (Renderer->GetGpuTimingsSerial() != LastGpuTimingsSerial)
	{
		LastGpuTimingsSerial = Renderer->GetGpuTimingsSerial();
		GpuTimings.Add(Renderer->GetGpuTimings());
	}
	const FGpuTimings& Smoothed = GpuTimings.Get();
	if (!Smoothed.bValid)
	{
		DrawHint("Waiting for the first measured frame (the device may not support timing)");
		return;
	}
	for (std::size_t Pass = 0; Pass < GpuPassCount; ++Pass)
	{
		ImGui::Text("%-10s %6.2f ms", GetGpuPassName(static_cast<EGpuPass>(Pass)),
		            static_cast<double>(Smoothed.Milliseconds[Pass]));
	}
	ImGui::Text("%-10s %6.2f ms", "total", static_cast<double>(Smoothed.GetTotal()));
	ImGui::Text("GPU limit ~%.0f fps", static_cast<double>(GetGpuFrameRateLimit(Smoothed)));
}

// Submits just the rows in view through a list clipper, so a long log costs little to draw. The
// clipper relies on rows of equal height, which is why lines are left unwrapped and the child
// window scrolls sideways.
void FEditorUi::DrawLog()
{
	if (ImGui::Button("Clear"))
	{
		Session.Log.Clear();
	}
	ImGui::Separator();
	ImGui::BeginChild("##lines", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_HorizontalScrollbar);
	const std::deque<FEditorLogLine>& Lines = Session.Log.Lines;
	ImGuiListClipper Clipper;
	Clipper.Begin(static_cast<int>(Lines.size()));
	while (Clipper.Step())
	{
		for (int Index = Clipper.DisplayStart; Index < Clipper.DisplayEnd; ++Index)
		{
			const FEditorLogLine& Line = Lines[static_cast<std::size_t>(Index)];
			ImGui::PushStyleColor(ImGuiCol_Text, GetLogLevelColor(Line.Level, ImVec4(0.85f, 0.85f, 0.85f, 1.0f)));
			ImGui::TextUnformatted(Line.Text.c_str());
			ImGui::PopStyleColor();
		}
	}
	// Jumps to the end just when the total has changed, so a user who has scrolled up stays there
	// while nothing new arrives. It has to come after the clipper loop, when the cursor is below
	// the last row, and before EndChild, because it scrolls the current window.
	if (Session.Log.TotalCount != LastLogTotal)
	{
		LastLogTotal = Session.Log.TotalCount;
		ImGui::SetScrollHereY(1.0f);
	}
	ImGui::EndChild();
}

// OpenPopup and BeginPopupModal find each other by an ID made from the title, so both strings have
// to match. EndPopup is called just when the begin call returned true.
void FEditorUi::DrawAboutWindow()
{
	if (bAboutRequested)
	{
		ImGui::OpenPopup("About KORVO");
		bAboutRequested = false;
	}
	// Centres the popup on the frame it appears; afterwards the user can move it.
	ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
	if (!ImGui::BeginPopupModal("About KORVO", nullptr, InfoFlags))
	{
		return;
	}
	// The text goes beside the logo if DrawLogo returns true, and otherwise starts at the left
	// edge.
	if (FImguiRenderer::DrawLogo(96.0f))
	{
		ImGui::SameLine();
	}
	ImGui::BeginGroup();
	ImGui::Dummy(ImVec2(0.0f, 14.0f));
	ImGui::TextColored(EditorAccentColor(), "KORVO");
	ImGui::TextUnformatted("Game Engine and Editor");
	ImGui::TextDisabled("Version %s", FKorvoVersion::Current().ToString().c_str());
	ImGui::EndGroup();
	ImGui::Separator();
	ImGui::TextUnformatted("A cross-platform 3D game engine and editor.");
	ImGui::TextUnformatted("Rendering: Vulkan through the engine's own GPU layer.");
	ImGui::TextUnformatted("Interface: Dear ImGui. Windowing: GLFW. Scripting: Lua.");
	ImGui::Spacing();
	if (CloseRequested())
	{
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

// Follows the same request, open and begin order as the About popup, with the table filled from
// GetEditorShortcutRows.
void FEditorUi::DrawShortcutsWindow()
{
	if (bShortcutsRequested)
	{
		ImGui::OpenPopup("Keyboard Shortcuts");
		bShortcutsRequested = false;
	}
	ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
	if (!ImGui::BeginPopupModal("Keyboard Shortcuts", nullptr, InfoFlags))
	{
		return;
	}
	// BeginTable can return false, for instance when the table is clipped, and EndTable must then
	// not be called.
	if (ImGui::BeginTable("##shortcuts", 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg))
	{
		for (const FShortcutRow& Row : GetEditorShortcutRows())
		{
			ImGui::TableNextRow();
			ImGui::TableSetColumnIndex(0);
			ImGui::TextColored(EditorAccentColor(), "%s", Row.Keys);
			ImGui::TableSetColumnIndex(1);
			ImGui::TextUnformatted(Row.Meaning);
		}
		ImGui::EndTable();
	}
	ImGui::Spacing();
	if (CloseRequested())
	{
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}
