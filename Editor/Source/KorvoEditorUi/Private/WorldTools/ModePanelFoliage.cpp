// The foliage section of the mode panel.

#include "KorvoEditorUi/WorldTools/ModePanel.h"

#include "KorvoEditorUi/Session/ContentDragPayload.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/DragMerge.h"
#include "KorvoEditorUi/Shell/FieldLabels.h"
#include "KorvoEditorUi/WorldTools/EditorFoliage.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Foliage.h"
#include "KorvoCore/Log.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Upper limit handed to the content search each time the picker is opened.
constexpr std::uint64_t MaxPickerModels = 1000;
// Here it only supplies the number in the hint under Animate Within.
constexpr std::size_t MaxAnimatedCopies = 1000;
// Shared by the two buttons that open the picker and by BeginPopup. ImGui matches popups by id, so
// all of them must use this name at the same id level of the panel.
constexpr const char* PickerPopup = "##pickmodel";
constexpr ImGuiSliderFlags ClampFlags = ImGuiSliderFlags_AlwaysClamp;

// Every label of the foliage section that stands before a field: one column holds them all.
constexpr std::string_view FieldLabels[] = {
    "Brush Size",       "Paint Density", "Erase Density", "Density / 100 m2", "Radius (spacing)",
    "Scale Min",        "Scale Max",     "Z Offset Min",  "Z Offset Max",     "Max Angle",
    "Ground Slope Max", "Clip",          "Speed",         "Start Offsets",    "Animate Within",
    "Distant Wind",     "Radius",        "Height",        "Cull Distance",    "Fade Range"};
constexpr float FieldWidth = 180.0f;

// The label, then the cursor after the column for a field FieldWidth wide; returns the field's
// hidden id.
std::string BeginFieldRow(const char* Label)
{
	// Measures the whole label list, so every row gets the same column width whichever section it
	// is in. A label missing from the list would not be counted in that width.
	DrawFieldLabel(Label, MeasureLabelColumn(FieldLabels, FLT_MAX));
	ImGui::SameLine();
	ImGui::SetNextItemWidth(FieldWidth);
	return std::string("##") + Label;
}

// Finds Search anywhere in Text, so "tree" matches "Oak_Tree.glb". An empty search matches
// everything, which is how an unused filter box shows the full list.
bool ContainsIgnoreCase(std::string_view Text, const char* Search)
{
	const std::string_view Wanted(Search);
	if (Wanted.empty())
	{
		return true;
	}
	// Folds only A to Z. All other bytes, including those of accented UTF-8 letters, must match
	// exactly.
	const auto Fold = [](char Character)
	{
		return Character >= 'A' && Character <= 'Z' ? char(Character - 'A' + 'a') : Character;
	};
	const auto Found = std::search(Text.begin(), Text.end(), Wanted.begin(), Wanted.end(),
	                               [&Fold](char A, char B) { return Fold(A) == Fold(B); });
	return Found != Text.end();
}

// The checkbox works on a local copy, so the component changes only through SetField, and only on
// a click.
void EditFoliageBool(FEditorSession& Session, FEntity Entity, const char* Field, const char* Label, bool bValue)
{
	bool bEdited = bValue;
	if (ImGui::Checkbox(Label, &bEdited))
	{
		Session.SetField(Entity, "Foliage", Field, bEdited, false);
	}
}

// Draws one labelled drag field and stores the value when it changes. Speed is the change per
// pixel of mouse travel: at 0.1, dragging 50 pixels adds 5.
void EditFoliageFloat(FEditorSession& Session, FEntity Entity, const char* Field, const char* Label, float Value,
                      float Speed, float Minimum, float Maximum, const char* Format)
{
	float Edited = Value;
	const std::string Id = BeginFieldRow(Label);
	const bool bChanged = ImGui::DragFloat(Id.c_str(), &Edited, Speed, Minimum, Maximum, Format, ClampFlags);
	// Called on every frame, not just when the value changed, and before the write that needs its
	// answer.
	const bool bMerge = TakeDragMerge(bChanged);
	if (bChanged)
	{
		// Typed values are clamped here too: the stored value never leaves the control's range.
		Session.SetField(Entity, "Foliage", Field, std::clamp(Edited, Minimum, Maximum), bMerge);
	}
}

// Refers to the last widget drawn, so it must come straight after the one it explains. The "%s"
// keeps per cent signs in the text or in a model path from being read as formats.
void Tooltip(const char* Text)
{
	if (ImGui::IsItemHovered())
	{
		ImGui::SetTooltip("%s", Text);
	}
}
} // namespace

// Settles which type is being edited, then draws the brush, the type list and the settings of that
// type. The brush and the paint targets live in Foliage and are not scene edits.
void FModePanel::DrawFoliage(FEditorSession& Session, const FFoliageModelQueries& Models,
                             const std::filesystem::path& ContentDir)
{
	if (Session.bPlaying)
	{
		ImGui::TextDisabled("Stop the game to paint foliage.");
		return;
	}
	FRegistry& Registry = Session.Registry;
	const FEntity Primary = Session.Selection.GetPrimary(Registry);
	// The active type follows the selection, but selecting something that is not foliage keeps the
	// last type, so the user can click elsewhere and go on painting.
	if (!Primary.IsNull() && Registry.Has<FFoliageComponent>(Primary))
	{
		Foliage.FoliageType = Primary;
	}
	// The remembered type may have been deleted or lost its component since the last frame.
	// Clearing it here keeps the rest of the panel from using a dead entity.
	if (Foliage.FoliageType.IsNull() || !Registry.Has<FFoliageComponent>(Foliage.FoliageType))
	{
		Foliage.FoliageType = FEntity();
	}
	if (ImGui::RadioButton("Paint", !Foliage.bErase))
	{
		Foliage.bErase = false;
	}
	ImGui::SameLine();
	if (ImGui::RadioButton("Erase", Foliage.bErase))
	{
		Foliage.bErase = true;
	}
	ImGui::SliderFloat(BeginFieldRow("Brush Size").c_str(), &Foliage.Brush.Radius, 0.5f, 100.0f, "%.1f m",
	                   ClampFlags | ImGuiSliderFlags_Logarithmic);
	ImGui::SliderFloat(BeginFieldRow("Paint Density").c_str(), &Foliage.Brush.PaintDensity, 0.0f, 1.0f, "%.2f",
	                   ClampFlags);
	ImGui::SliderFloat(BeginFieldRow("Erase Density").c_str(), &Foliage.Brush.EraseDensity, 0.0f, 1.0f, "%.2f",
	                   ClampFlags);
	// Applied after the sliders and before anything else reads the brush this frame.
	Foliage.Brush = SanitizeFoliageBrush(Foliage.Brush);
	ImGui::TextUnformatted("Paint on");
	ImGui::SameLine();
	ImGui::Checkbox("Landscape", &Foliage.bPaintOnLandscape);
	ImGui::SameLine();
	ImGui::Checkbox("Static Meshes", &Foliage.bPaintOnStaticMeshes);
	ImGui::Separator();
	DrawFoliageTypes(Session, ContentDir);
	if (!Foliage.FoliageType.IsNull())
	{
		ImGui::Separator();
		DrawFoliageSettings(Session, Models, Foliage.FoliageType, ContentDir);
	}
	ImGui::Separator();
	ImGui::TextDisabled("Left mouse: paint (Shift: erase). Right mouse: fly the camera.");
}

// Draws the add button, the search box, the picker and the list of types, then accepts a model
// dropped on the list.
void FModePanel::DrawFoliageTypes(FEditorSession& Session, const std::filesystem::path& ContentDir)
{
	if (ImGui::Button("+ Add Foliage Type"))
	{
		// Tells the shared picker to create a new type instead of changing the model of the active
		// one.
		bPickForType = false;
		// The folder is searched on the click, not on every frame, so files added while the picker
		// is open appear the next time it opens.
		ModelPaths = FindContentModels(ContentDir, MaxPickerModels);
		ImGui::OpenPopup(PickerPopup);
	}
	ImGui::SameLine();
	ImGui::SetNextItemWidth(120.0f);
	ImGui::InputTextWithHint("##typesearch", "Search", TypeFilter, sizeof(TypeFilter));
	// The only call that draws the picker, for both buttons. It stands outside the child window so
	// that the popup id matches at BeginPopup.
	DrawModelPicker(Session);

	FRegistry& Registry = Session.Registry;
	// Collected first: rows edit the scene, which the pool walk does not allow.
	std::vector<FEntity> Types;
	Registry.Each<FFoliageComponent>([&Types](FEntity Entity, FFoliageComponent&) { Types.push_back(Entity); });
	ImGui::BeginChild("##foliagetypes", ImVec2(0.0f, 120.0f), true);
	bool bShownAny = false;
	for (const FEntity Type : Types)
	{
		// Fetched again for each row, because an edit made by an earlier row may have moved or
		// removed components.
		const FFoliageComponent* Component = Registry.TryGet<FFoliageComponent>(Type);
		if (Component == nullptr)
		{
			continue;
		}
		const std::string Label = Session.GetEntityLabel(Type);
		// A row stays if either its label or its model path matches, so a type can be found by
		// file name even after it was renamed.
		if (!ContainsIgnoreCase(Label, TypeFilter) && !ContainsIgnoreCase(Component->Mesh, TypeFilter))
		{
			continue;
		}
		bShownAny = true;
		// Copied before the checkbox, whose edit could leave Component pointing at stale data; the
		// tooltip below still needs the path.
		const std::string Mesh = Component->Mesh;
		const std::size_t Count = GetFoliageInstanceCount(Component->Instances);
		bool bVisible = Component->bVisible;
		// Keeps the rows apart in ImGui when two types share a label and a copy count.
		ImGui::PushID(int(Type.Id));
		if (ImGui::Checkbox("##visible", &bVisible))
		{
			Session.SetField(Type, "Foliage", "Visible", bVisible, false);
		}
		Tooltip("Show or hide this type");
		ImGui::SameLine();
		const std::string Row = fmt::format("{}  ({})", Label, Count);
		if (ImGui::Selectable(Row.c_str(), Type == Foliage.FoliageType))
		{
			// Changes only the scene selection. DrawFoliage reads it on the next frame and makes
			// this type the active one.
			Session.Selection.SelectOnly(Type);
		}
		Tooltip(Mesh.c_str());
		ImGui::PopID();
	}
	// Also shown when types exist but the search hides them all.
	if (!bShownAny)
	{
		ImGui::TextDisabled("No foliage types. Click \"+ Add Foliage Type\"\nor drop a model from the Content Browser "
		                    "here.");
	}
	ImGui::EndChild();
	// After EndChild the whole list counts as the last item, so a model can be dropped anywhere on
	// it.
	const std::string Dropped = AcceptContentDrop(ContentModelPayloadType).value_or(std::string());
	if (!Dropped.empty())
	{
		const TResult<FEntity> Created = CreateFoliageType(Session, Dropped);
		if (!Created)
		{
			FLog::Write(ELogVerbosity::Warning, "Editor",
			            fmt::format("Cannot add foliage type {}: {}", Dropped, Created.Error));
		}
	}
}

// Lists the cube and the found models, and applies the choice according to bPickForType. The list
// itself was filled by whichever button opened the popup.
void FModePanel::DrawModelPicker(FEditorSession& Session)
{
	// EndPopup may be called only when BeginPopup returned true, so this early return must not
	// call it.
	if (!ImGui::BeginPopup(PickerPopup))
	{
		return;
	}
	ImGui::TextUnformatted(bPickForType ? "Choose the model of this type" : "Choose a model for the new type");
	ImGui::SetNextItemWidth(240.0f);
	ImGui::InputTextWithHint("##modelfilter", "Search", ModelFilter, sizeof(ModelFilter));
	// The choice is only noted while the list is drawn and acted on after EndChild, so no scene
	// edit happens in the middle of the list.
	std::string Picked;
	ImGui::BeginChild("##modellist", ImVec2(280.0f, 220.0f), true);
	// The cube is not part of ModelPaths, so it can be chosen even when the content folder holds
	// no models.
	if (ContainsIgnoreCase(BuiltinCubeModel, ModelFilter) && ImGui::Selectable("builtin:cube (a cube)"))
	{
		Picked = BuiltinCubeModel;
	}
	// The clipper needs the number of matching rows up front, so the matches are collected as
	// indices first. Only the rows scrolled into view are then submitted.
	std::vector<std::size_t> Shown;
	for (std::size_t Index = 0; Index < ModelPaths.size(); ++Index)
	{
		if (ContainsIgnoreCase(ModelPaths[Index], ModelFilter))
		{
			Shown.push_back(Index);
		}
	}
	ImGuiListClipper Clipper;
	Clipper.Begin(int(Shown.size()));
	while (Clipper.Step())
	{
		for (int Row = Clipper.DisplayStart; Row < Clipper.DisplayEnd; ++Row)
		{
			// Maps a visible row back to its model: if the filter leaves indices 4 and 9, row 1
			// shows ModelPaths[9].
			const std::string& Path = ModelPaths[Shown[std::size_t(Row)]];
			ImGui::PushID(Row);
			if (ImGui::Selectable(Path.c_str()))
			{
				Picked = Path;
			}
			ImGui::PopID();
		}
	}
	if (ModelPaths.empty())
	{
		// Wrapped inside the list, which is narrower than the message.
		ImGui::PushTextWrapPos(0.0f);
		ImGui::TextDisabled("No model files (.glb, .gltf, .fbx, .obj) in the Content folder.\nAdd some in the "
		                    "Content Browser.");
		ImGui::PopTextWrapPos();
	}
	ImGui::EndChild();
	if (!Picked.empty())
	{
		if (bPickForType)
		{
			// The active type can disappear while the popup is open; the choice is then dropped.
			if (Session.Registry.Has<FFoliageComponent>(Foliage.FoliageType))
			{
				Session.SetField(Foliage.FoliageType, "Foliage", "Mesh", Picked, false);
			}
		}
		else if (const TResult<FEntity> Created = CreateFoliageType(Session, Picked); !Created)
		{
			FLog::Write(ELogVerbosity::Warning, "Editor",
			            fmt::format("Cannot add foliage type {}: {}", Picked, Created.Error));
		}
		// The popup closes after any choice, even if creating the type failed; the reason is in
		// the log.
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

// Edits one foliage type. Each row shows a value from the copy taken below and writes a change
// straight to the scene, so the new value appears in the rows on the next frame.
void FModePanel::DrawFoliageSettings(FEditorSession& Session, const FFoliageModelQueries& Models, FEntity Type,
                                     const std::filesystem::path& ContentDir)
{
	const FFoliageComponent* Stored = Session.Registry.TryGet<FFoliageComponent>(Type);
	if (Stored == nullptr)
	{
		return;
	}
	// A copy: the rows below edit the component while they draw.
	const FFoliageComponent Component = *Stored;
	ImGui::Text("%s", Session.GetEntityLabel(Type).c_str());
	ImGui::AlignTextToFramePadding();
	ImGui::TextUnformatted("Mesh");
	ImGui::SameLine();
	const std::string MeshLabel = (Component.Mesh.empty() ? std::string("(none)") : Component.Mesh) + "##mesh";
	if (ImGui::Button(MeshLabel.c_str(), ImVec2(240.0f, 0.0f)))
	{
		// The popup was already handled earlier in this frame by DrawFoliageTypes, so the picker
		// appears on the next one.
		bPickForType = true;
		ModelPaths = FindContentModels(ContentDir, MaxPickerModels);
		ImGui::OpenPopup(PickerPopup);
	}
	// Belongs to the mesh button above, so a drop there replaces the model of this type, while a
	// drop on the type list creates a new type.
	const std::string Dropped = AcceptContentDrop(ContentModelPayloadType).value_or(std::string());
	if (!Dropped.empty())
	{
		// Only paths inside the Content folder may become the type's model.
		if (const FStatus Checked = CheckFoliageModelPath(Dropped); Checked)
		{
			Session.SetField(Type, "Foliage", "Mesh", Dropped, false);
		}
		else
		{
			FLog::Write(ELogVerbosity::Warning, "Editor",
			            fmt::format("Cannot use {} as the foliage model: {}", Dropped, Checked.Error));
		}
	}
	// An unset callable counts as a model that does not load. The settings below stay editable
	// either way, apart from the animation rows, which need clip names.
	const bool bLoads = Models.CanLoad && Models.CanLoad(Component.Mesh);
	if (!bLoads)
	{
		ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.35f, 1.0f), "This model cannot be loaded (see the Log).");
	}

	if (ImGui::CollapsingHeader("Painting", ImGuiTreeNodeFlags_DefaultOpen))
	{
		EditFoliageFloat(Session, Type, "Density", "Density / 100 m2", Component.Density, 0.1f, 0.0f, 10000.0f, "%.1f");
		EditFoliageFloat(Session, Type, "Radius", "Radius (spacing)", Component.Radius, 0.01f, 0.0f, 1000.0f, "%.2f m");
		EditFoliageFloat(Session, Type, "ScaleMin", "Scale Min", Component.ScaleMin, 0.005f, 0.01f, 100.0f, "%.2f");
		EditFoliageFloat(Session, Type, "ScaleMax", "Scale Max", Component.ScaleMax, 0.005f, 0.01f, 100.0f, "%.2f");
	}
	if (ImGui::CollapsingHeader("Placement", ImGuiTreeNodeFlags_DefaultOpen))
	{
		EditFoliageFloat(Session, Type, "ZOffsetMin", "Z Offset Min", Component.ZOffsetMin, 0.01f, -1000.0f, 1000.0f,
		                 "%.2f m");
		EditFoliageFloat(Session, Type, "ZOffsetMax", "Z Offset Max", Component.ZOffsetMax, 0.01f, -1000.0f, 1000.0f,
		                 "%.2f m");
		EditFoliageBool(Session, Type, "RandomYaw", "Random Yaw", Component.bRandomYaw);
		EditFoliageBool(Session, Type, "BaseOnGround", "Base on Ground", Component.bBaseOnGround);
		Tooltip("Puts the bottom centre of the model on the ground, wherever the model's own origin is.");
		EditFoliageBool(Session, Type, "AlignToNormal", "Align to Normal", Component.bAlignToNormal);
		Tooltip("Tilts each copy to follow the slope of the ground, up to Max Angle.");
		// The angle matters only while copies are tilted. Hiding the row leaves its stored value
		// alone, so it is back when the box is ticked again.
		if (Component.bAlignToNormal)
		{
			EditFoliageFloat(Session, Type, "AlignMaxAngle", "Max Angle", Component.AlignMaxAngle, 0.5f, 0.0f, 90.0f,
			                 "%.0f deg");
		}
		EditFoliageFloat(Session, Type, "SlopeMax", "Ground Slope Max", Component.SlopeMax, 0.5f, 0.0f, 90.0f,
		                 "%.0f deg");
	}
	if (ImGui::CollapsingHeader("Animation"))
	{
		// Clip names are requested only while the header is open and the model loads; in other
		// cases the list is empty and the hint is shown.
		const std::vector<std::string> Clips =
		    bLoads && Models.GetClipNames ? Models.GetClipNames(Component.Mesh) : std::vector<std::string>();
		if (Clips.empty())
		{
			ImGui::TextDisabled("This model has no animation.");
		}
		else
		{
			EditFoliageBool(Session, Type, "Animate", "Play Animation", Component.bAnimate);
			// The row label is drawn while the argument is evaluated, before the combo itself.
			// EndCombo is called only when BeginCombo returned true, as ImGui requires.
			if (ImGui::BeginCombo(BeginFieldRow("Clip").c_str(),
			                      Component.Clip.empty() ? "(first clip)" : Component.Clip.c_str()))
			{
				if (ImGui::Selectable("(first clip)", Component.Clip.empty()))
				{
					Session.SetField(Type, "Foliage", "Clip", std::string(), false);
				}
				for (std::size_t Index = 0; Index < Clips.size(); ++Index)
				{
					// A model may hold several clips with the same name, so the index makes each
					// id unique.
					ImGui::PushID(int(Index));
					if (ImGui::Selectable(Clips[Index].c_str(), Clips[Index] == Component.Clip))
					{
						Session.SetField(Type, "Foliage", "Clip", Clips[Index], false);
					}
					ImGui::PopID();
				}
				ImGui::EndCombo();
			}
			EditFoliageFloat(Session, Type, "AnimationSpeed", "Speed", Component.AnimationSpeed, 0.01f, 0.0f, 20.0f,
			                 "%.2f");
			// Follows the same steps as EditFoliageFloat, but with an integer slider: edit a local
			// copy, ask for the merge on every frame, then clamp and store on a change.
			std::int32_t Variants = Component.AnimationVariants;
			const bool bVariantsChanged =
			    ImGui::SliderInt(BeginFieldRow("Start Offsets").c_str(), &Variants, 1, 8, "%d", ClampFlags);
			const bool bVariantsMerge = TakeDragMerge(bVariantsChanged);
			if (bVariantsChanged)
			{
				Session.SetField(Type, "Foliage", "AnimationVariants", std::clamp(Variants, 1, 8), bVariantsMerge);
			}
			// Still refers to the slider, because no other widget was drawn in between.
			Tooltip("The copies start the clip at this many different times, so they do not all sway together.");
			EditFoliageFloat(Session, Type, "AnimationDistance", "Animate Within", Component.AnimationDistance, 1.0f,
			                 0.0f, 100000.0f, "%.0f m");
			ImGui::TextDisabled("Copies further away are not animated. 0 animates every copy near the camera (at most "
			                    "%zu).",
			                    MaxAnimatedCopies);
			// The value is stored in per cent, not as a fraction: 8 shows as "8.0 %" and means a
			// lean of 8 per cent of the height. The doubled sign in the format prints one.
			EditFoliageFloat(Session, Type, "WindStrength", "Distant Wind", Component.WindStrength, 0.1f, 0.0f, 51.0f,
			                 "%.1f %%");
			Tooltip("How far the top of the copies that are not animated leans in the wind, in per cent of their "
			        "height (made by the GPU): about 8 for trees, 20 for grass. 0 keeps them still.");
		}
	}
	if (ImGui::CollapsingHeader("Collision"))
	{
		EditFoliageBool(Session, Type, "Collision", "Enable Collision", Component.bCollision);
		// With collision off the two sizes are hidden but keep their stored values.
		if (Component.bCollision)
		{
			EditFoliageFloat(Session, Type, "CollisionRadius", "Radius", Component.CollisionRadius, 0.01f, 0.01f,
			                 1000.0f, "%.2f m");
			EditFoliageFloat(Session, Type, "CollisionHeight", "Height", Component.CollisionHeight, 0.01f, 0.02f,
			                 10000.0f, "%.2f m");
		}
	}
	if (ImGui::CollapsingHeader("Display"))
	{
		EditFoliageFloat(Session, Type, "CullDistance", "Cull Distance", Component.CullDistance, 1.0f, 0.0f, 100000.0f,
		                 "%.0f m");
		ImGui::TextDisabled("0 draws every copy at any distance.");
		EditFoliageFloat(Session, Type, "FadeRange", "Fade Range", Component.FadeRange, 0.5f, 0.0f, 100000.0f,
		                 "%.0f m");
		ImGui::TextDisabled("Copies shrink away over this many metres before the cull distance; 0 cuts them off.");
	}
	// Counted from the copy taken at the top, so an edit made in this frame shows in the next one.
	ImGui::TextDisabled("%zu copies", GetFoliageInstanceCount(Component.Instances));
	ImGui::SameLine();
	if (ImGui::SmallButton("Remove all copies"))
	{
		// Replaces the stored text without decoding it first, so it also works on data that
		// StartStroke refuses to paint on. It is a separate, unmerged edit.
		Session.SetField(Type, "Foliage", "Instances", std::string(), false);
	}
}
