/*
 * Draws the tool panel over the top left of the viewport and turns its widgets into brush settings
 * or scene edits. Draw opens the window and hands over to the section for the current mode. The
 * terrain section works on the primary selection, or offers ways to get a terrain when that is not
 * one. Brush and tool choices stay in Sculpt between frames, while layer colours, textures, tile
 * sizes and whole-terrain actions are written to the component through SetField.
 */
#include "KorvoEditorUi/WorldTools/ModePanel.h"

#include "KorvoEditorUi/Session/ContentDragPayload.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/PaletteSpawn.h"
#include "KorvoEditorUi/Shell/DragMerge.h"
#include "KorvoEditorUi/Shell/FieldLabels.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Log.h"
#include "KorvoCore/Terrain.h"
#include "KorvoCore/TerrainPaint.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr ImGuiSliderFlags SliderFlags = ImGuiSliderFlags_AlwaysClamp;
// The order here is the order of the radio buttons.
constexpr std::array<ETerrainTool, 4> Tools = {ETerrainTool::Raise, ETerrainTool::Lower, ETerrainTool::Smooth,
                                               ETerrainTool::Flatten};
} // namespace

void FModePanel::Draw(FEditorSession& Session, EToolMode Mode, const glm::vec2& Corner, const glm::vec2& AreaSize,
                      const FFoliageModelQueries& Models, const std::filesystem::path& ContentDir)
{
	if (Mode == EToolMode::Select)
	{
		return;
	}
	ImGui::SetNextWindowPos(ImVec2(Corner.x + 12.0f, Corner.y + 12.0f), ImGuiCond_Always, ImVec2(0.0f, 0.0f));
	ImGui::SetNextWindowBgAlpha(0.88f);
	ImGuiWindowFlags Flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
	                         ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
	                         ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
	                         ImGuiWindowFlags_NoBringToFrontOnFocus;
	// The tools stay inside the viewport image: taller than it, they scroll.
	const float MaxHeight = std::max(AreaSize.y - 24.0f, 160.0f);
	// An image 600 high allows a panel of 576. Below 184 the limit stays at 160, so a tiny
	// viewport still leaves room for some rows.
	ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(FLT_MAX, MaxHeight));
	if (!ImGui::Begin("##modepanel", nullptr, Flags))
	{
		// ImGui needs End after every Begin, even one that returned false.
		ImGui::End();
		return;
	}
	// The window sizes itself to its content, so wrapped text needs a fixed edge of its own. With
	// a padding of 8 the text wraps after 324 pixels.
	ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 340.0f - 2.0f * ImGui::GetStyle().WindowPadding.x);
	ImGui::TextUnformatted(GetToolModeName(Mode));
	ImGui::SameLine();
	ImGui::TextDisabled("(%s)", GetToolModeShortcut(Mode));
	ImGui::Separator();
	if (Mode == EToolMode::Terrain)
	{
		DrawTerrain(Session);
	}
	else if (Mode == EToolMode::Foliage)
	{
		DrawFoliage(Session, Models, ContentDir);
	}
	else
	{
		ImGui::TextWrapped("%s", GetToolModeDescription(Mode));
		if (Mode == EToolMode::Animation && ImGui::Button("Open Animation Editor"))
		{
			bOpenAnimationEditor = true;
		}
	}
	ImGui::PopTextWrapPos();
	ImGui::End();
}

// Shows one of three states: brush controls for a selected terrain, a list of terrains to choose
// from, or a button that creates one. Nothing can be edited during play.
void FModePanel::DrawTerrain(FEditorSession& Session)
{
	if (Session.bPlaying)
	{
		ImGui::TextDisabled("Stop the game to sculpt.");
		return;
	}
	FRegistry& Registry = Session.Registry;
	std::vector<FEntity> Terrains;
	Registry.Each<FTerrainComponent>([&Terrains](FEntity Entity, FTerrainComponent&) { Terrains.push_back(Entity); });
	const FEntity Primary = Session.Selection.GetPrimary(Registry);
	if (Primary != FEntity() && Registry.Has<FTerrainComponent>(Primary))
	{
		ImGui::Text("Sculpting: %s", Session.GetEntityLabel(Primary).c_str());
		if (ImGui::RadioButton("Sculpt", !Sculpt.bPaint))
		{
			Sculpt.bPaint = false;
		}
		ImGui::SameLine();
		if (ImGui::RadioButton("Paint", Sculpt.bPaint))
		{
			Sculpt.bPaint = true;
		}
		if (Sculpt.bPaint)
		{
			DrawTerrainLayers(Session, Primary);
		}
		else
		{
			for (std::size_t Index = 0; Index < Tools.size(); ++Index)
			{
				if (Index > 0)
				{
					ImGui::SameLine();
				}
				const std::string Name(GetTerrainToolName(Tools[Index]));
				if (ImGui::RadioButton(Name.c_str(), Sculpt.Tool == Tools[Index]))
				{
					Sculpt.Tool = Tools[Index];
				}
			}
		}
		// The brush's labels in a column before their sliders.
		constexpr std::string_view BrushLabels[] = {"Brush Size", "Brush Falloff", "Tool Strength"};
		const float LabelWidth = MeasureLabelColumn(BrushLabels, FLT_MAX);
		// Draws the label and places the cursor, then returns an id such as "##Brush Size", which
		// ImGui keeps but does not show.
		const auto BeginSliderRow = [LabelWidth](std::string_view Label)
		{
			DrawFieldLabel(Label, LabelWidth);
			ImGui::SameLine();
			ImGui::SetNextItemWidth(180.0f);
			return "##" + std::string(Label);
		};
		// The argument is evaluated before the call, so the label is drawn first. The temporary
		// string lives until SliderFloat returns, which keeps c_str() valid.
		ImGui::SliderFloat(BeginSliderRow(BrushLabels[0]).c_str(), &Sculpt.Brush.Radius, 0.5f, 200.0f, "%.1f m",
		                   SliderFlags | ImGuiSliderFlags_Logarithmic);
		ImGui::SliderFloat(BeginSliderRow(BrushLabels[1]).c_str(), &Sculpt.Brush.Falloff, 0.0f, 1.0f, "%.2f",
		                   SliderFlags);
		ImGui::SliderFloat(BeginSliderRow(BrushLabels[2]).c_str(), &Sculpt.Brush.Strength, 0.0f, 1.0f, "%.2f",
		                   SliderFlags);
		// Runs after all three sliders, so the brush that leaves this panel has passed the same
		// check whichever value was edited.
		Sculpt.Brush = SanitizeTerrainBrush(Sculpt.Brush);
		ImGui::Separator();
		if (Sculpt.bPaint)
		{
			if (ImGui::Button("Fill with this layer"))
			{
				if (const FTerrainComponent* Terrain = Registry.TryGet<FTerrainComponent>(Primary))
				{
					// Builds the weights for the whole terrain and stores them in a single
					// unmerged edit.
					const std::string Text = EncodeTerrainWeights(MakeFilledWeightGrid(*Terrain, Sculpt.Layer));
					Session.SetField(Primary, "Terrain", "Weights", Text, false);
				}
			}
			ImGui::TextDisabled("Left mouse: paint the layer. Shift: erase it. Right mouse: fly the camera.");
		}
		else
		{
			if (ImGui::Button("Flatten the whole terrain"))
			{
				Session.SetField(Primary, "Terrain", "Heights", std::string(), false);
			}
			ImGui::TextDisabled("Left mouse: sculpt. Shift: swap Raise and Lower. Right mouse: fly the camera.");
		}
		return;
	}
	if (!Terrains.empty())
	{
		ImGui::TextWrapped("Click a terrain in the viewport, or choose one:");
		for (const FEntity Terrain : Terrains)
		{
			// The entity id keeps buttons apart when labels repeat: terrain 7 named Hill becomes
			// "Hill##terrain7" and shows as Hill.
			const std::string Label = Session.GetEntityLabel(Terrain) + "##terrain" + std::to_string(Terrain.Id);
			if (ImGui::Button(Label.c_str()))
			{
				Session.Selection.SelectOnly(Terrain);
			}
		}
		return;
	}
	ImGui::TextWrapped("There is no terrain in this scene.");
	if (ImGui::Button("Create a terrain"))
	{
		const TResult<FEntity> Created = SpawnPaletteItem(Session, "terrain", glm::vec3(0.0f));
		if (!Created)
		{
			FLog::Write(ELogVerbosity::Warning, "Editor", fmt::format("Could not create a terrain: {}", Created.Error));
		}
	}
}

// Draws one row group per layer, with a radio button that picks the layer to paint and widgets
// that edit its tint, texture and tile size.
void FModePanel::DrawTerrainLayers(FEditorSession& Session, FEntity Terrain)
{
	const FTerrainComponent* Component = Session.Registry.TryGet<FTerrainComponent>(Terrain);
	if (Component == nullptr)
	{
		return;
	}
	Sculpt.Layer = std::clamp(Sculpt.Layer, 0, 3);
	// A copy, because SetField below edits the component while the loop is still reading layers
	// from it.
	const FTerrainComponent Current = *Component;
	for (std::int32_t Index = 0; Index < 4; ++Index)
	{
		// The rows use the same widget names, so the index has to be part of their ids.
		ImGui::PushID(Index);
		const FTerrainLayer Layer = GetTerrainLayer(Current, Index);
		if (ImGui::RadioButton("##layer", Sculpt.Layer == Index))
		{
			Sculpt.Layer = Index;
		}
		ImGui::SameLine();
		glm::vec3 Tint = Layer.Tint;
		ImGui::SetNextItemWidth(90.0f);
		const bool bTintChanged = ImGui::ColorEdit3("##tint", &Tint.x, ImGuiColorEditFlags_NoInputs);
		// The initialiser runs before the condition is tested, so TakeDragMerge is called every
		// frame, also when the tint did not change. Its result decides whether this edit joins the
		// previous one.
		if (const bool bMerge = TakeDragMerge(bTintChanged); bTintChanged)
		{
			Session.SetField(Terrain, "Terrain", GetTerrainLayerFieldName("LayerTint", Index), Tint, bMerge);
		}
		ImGui::SameLine();
		ImGui::Text("Layer %d%s", Index + 1, Index == 0 ? " (base)" : "");

		char Path[256] = {};
		// Copies at most 255 characters, and the zeroed buffer keeps the end marked. The box is
		// read-only, so a longer path is cut on screen but not in the component.
		std::strncpy(Path, Layer.Texture.c_str(), sizeof(Path) - 1);
		ImGui::SetNextItemWidth(130.0f);
		ImGui::InputTextWithHint("##texture", "drop an image here", Path, sizeof(Path), ImGuiInputTextFlags_ReadOnly);
		// Has to follow the text box directly, as an ImGui drop target belongs to the last item
		// drawn.
		const std::optional<std::string> Dropped = AcceptContentDrop(ContentItemPayloadType);
		// Other content items are ignored without a message, and the layer keeps its texture.
		if (Dropped && IsImageDragPath(*Dropped))
		{
			Session.SetField(Terrain, "Terrain", GetTerrainLayerFieldName("LayerTexture", Index), *Dropped, false);
		}
		ImGui::SameLine();
		ImGui::BeginDisabled(Layer.Texture.empty());
		if (ImGui::Button("Clear"))
		{
			Session.SetField(Terrain, "Terrain", GetTerrainLayerFieldName("LayerTexture", Index), std::string(), false);
		}
		ImGui::EndDisabled();

		float Tile = Layer.Size;
		ImGui::SetNextItemWidth(180.0f);
		// The slider is logarithmic, so small tile sizes stay easy to set in a range from 0.1 to
		// 50 m.
		const bool bTileChanged =
		    ImGui::SliderFloat("##tile", &Tile, 0.1f, 50.0f, "Tile %.1f m", SliderFlags | ImGuiSliderFlags_Logarithmic);
		if (const bool bMerge = TakeDragMerge(bTileChanged); bTileChanged)
		{
			Session.SetField(Terrain, "Terrain", GetTerrainLayerFieldName("LayerSize", Index), Tile, bMerge);
		}
		ImGui::PopID();
	}
	ImGui::Separator();
}
