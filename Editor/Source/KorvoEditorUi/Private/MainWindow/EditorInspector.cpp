/*
 * Draws the details of the primary selected entity: a header with icon, name and add button, then
 * one collapsible section per component with a row per field. Each row reads its value through
 * Session.Commands, lets a widget edit a copy, and hands a change to Session.SetField.
 * DrawFieldEditor sets bMergeFieldEdit along with each change and DrawInspector reads it right
 * after, so an ongoing drag can be told from a separate edit. Half-typed text, Euler angles and
 * the script note have to outlast a frame and are kept in members.
 */
#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoEditorUi/Content/ContentNames.h"
#include "KorvoEditorUi/Session/ContentDragPayload.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/OutlinerRows.h"
#include "KorvoEditorUi/Shell/DragMerge.h"
#include "KorvoEditorUi/Shell/EditorIconLookups.h"
#include "KorvoEditorUi/Shell/EditorIcons.h"
#include "KorvoEditorUi/Shell/FieldLabels.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <cmath>
#include <string_view>
#include <vector>

namespace
{
// A picked entry is stored in the field word for word, so changing a string in these lists changes
// what is written to the scene.
const std::vector<std::string> BrushShapes = {"Box",         "Cylinder",    "Cone",       "Sphere",
                                              "LinearStair", "CurvedStair", "SpiralStair"};
const std::vector<std::string> BrushTypes = {"Additive", "Subtractive"};
const std::vector<std::string> ColliderShapes = {"Box", "Sphere", "Capsule"};

// Indexed by axis: X red, Y green, Z blue.
constexpr std::array<ImU32, 3> AxisColors = {IM_COL32(237, 76, 84, 255), IM_COL32(120, 214, 76, 255),
                                             IM_COL32(72, 140, 247, 255)};
constexpr ImU32 AxisLabelColor = IM_COL32(18, 18, 22, 255);

// Goes by the name alone and is case-sensitive: "Tint" and "SkyColor" match, "Colors" does not.
// DrawFieldEditor asks it for Vec3 fields.
bool IsColorField(const std::string& Name)
{
	return Name == "Color" || Name == "Tint" || Name.ends_with("Color");
}
} // namespace

// The result points at one of the lists above, so the caller does not own it. Null means that the
// field takes free text.
const std::vector<std::string>* GetFieldChoices(std::string_view Component, std::string_view Field)
{
	if (Component == "Brush" && Field == "Shape")
	{
		return &BrushShapes;
	}
	if (Component == "Brush" && Field == "Type")
	{
		return &BrushTypes;
	}
	if (Component == "Collider" && Field == "Shape")
	{
		return &ColliderShapes;
	}
	return nullptr;
}

// DrawInspector asks this both when it measures the labels and when it draws the rows, so a hidden
// name does not widen the label column.
bool IsHiddenInspectorField(std::string_view Component, std::string_view Field)
{
	return (Component == "Terrain" && (Field == "Heights" || Field == "Weights")) ||
	       (Component == "Foliage" && Field == "Instances");
}

// Turns values that would print as zero into a plain 0, which avoids "-0.000". With 3 decimals the
// limit is 0.0005: -0.0004 becomes 0, while 0.0006 comes back unchanged and unrounded.
float RoundShownNumber(float Value, int Decimals)
{
	const float Half = 0.5f * std::pow(10.0f, -static_cast<float>(Decimals));
	return std::fabs(Value) < Half ? 0.0f : Value;
}

// Returns true if an axis changed. Just the changed axis is written back, so the others keep their
// full precision even where the box shows 0. bMerge is likewise left alone when nothing changed.
bool DrawVec3Control(glm::vec3& Value, float Speed, int Decimals, bool& bMerge)
{
	const ImGuiStyle& Style = ImGui::GetStyle();
	const float Height = ImGui::GetFrameHeight();
	const float LabelWidth = 0.75f * Height;
	const float Available = ImGui::GetContentRegionAvail().x;
	// Three equal parts with two gaps. For 300 pixels, a spacing of 8 and a frame height of 20, a
	// part is about 94.7 wide: 15 for the letter and 79.7 for the number.
	const float Part = (Available - 2.0f * Style.ItemSpacing.x) / 3.0f;
	const std::string Format = fmt::format("%.{}f", Decimals);
	// A narrow panel puts the axes under each other rather than cut their numbers.
	float Needed = 0.0f;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		const std::string Text =
		    fmt::format(fmt::runtime("{:." + std::to_string(Decimals) + "f}"), RoundShownNumber(Value[Axis], Decimals));
		Needed = std::max(Needed, ImGui::CalcTextSize(Text.c_str()).x + 2.0f * Style.FramePadding.x);
	}
	// Compares the room left beside a letter with the widest of the three numbers, so all axes
	// switch layout together. The boxes keep at least 20 pixels in either layout.
	const bool bStacked = Part - LabelWidth < Needed;
	const float BoxWidth = std::max((bStacked ? Available : Part) - LabelWidth, 20.0f);
	constexpr const char* Letters[3] = {"X", "Y", "Z"};
	bool bChanged = false;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		// The three boxes share the label "##value"; the axis number in the ID stack keeps them
		// apart.
		ImGui::PushID(Axis);
		if (Axis > 0 && !bStacked)
		{
			ImGui::SameLine();
		}
		const ImVec2 Corner = ImGui::GetCursorScreenPos();
		ImDrawList* DrawList = ImGui::GetWindowDrawList();
		DrawList->AddRectFilled(Corner, ImVec2(Corner.x + LabelWidth, Corner.y + Height),
		                        AxisColors[static_cast<std::size_t>(Axis)], Style.FrameRounding,
		                        ImDrawFlags_RoundCornersLeft);
		const ImVec2 LetterSize = ImGui::CalcTextSize(Letters[Axis]);
		DrawList->AddText(
		    ImVec2(Corner.x + (LabelWidth - LetterSize.x) * 0.5f, Corner.y + (Height - LetterSize.y) * 0.5f),
		    AxisLabelColor, Letters[Axis]);
		// Draw list calls do not move the layout cursor, so the dummy reserves the space of the
		// painted letter. The zero spacing after it joins the box to the letter.
		ImGui::Dummy(ImVec2(LabelWidth, Height));
		ImGui::SameLine(0.0f, 0.0f);
		ImGui::SetNextItemWidth(BoxWidth);
		float Shown = RoundShownNumber(Value[Axis], Decimals);
		// Equal minimum and maximum mean no limits in ImGui, so the values are unbounded.
		const bool bBoxChanged = ImGui::DragFloat("##value", &Shown, Speed, 0.0f, 0.0f, Format.c_str());
		// Taken for each box, changed or not, but passed on just for a changed one, so an idle
		// axis drawn later cannot overwrite the answer.
		const bool bContinues = TakeDragMerge(bBoxChanged);
		if (bBoxChanged)
		{
			Value[Axis] = Shown;
			bMerge = bContinues;
			bChanged = true;
		}
		ImGui::PopID();
	}
	return bChanged;
}

// Edits the name in NameBuffer and writes it to the scene once, when the edit ends. An entity
// without a readable Name gets a disabled box with its label instead.
void FDetailsHeader::Draw(FEditorSession& Session, FEntity Entity)
{
	const std::string Type = GetEntityType(Session, Entity);
	const float Height = ImGui::GetFrameHeight();
	const ImVec2 Corner = ImGui::GetCursorScreenPos();
	ImGui::Dummy(ImVec2(Height, Height));
	DrawEditorIcon(ImGui::GetWindowDrawList(), IconForEntityType(Type),
	               ImVec2(Corner.x + Height * 0.5f, Corner.y + Height * 0.5f), 0.85f * Height,
	               ColorForEntityType(Type));
	ImGui::SameLine();
	const ImGuiStyle& Style = ImGui::GetStyle();
	// The button is measured before it is drawn, because the name box to its left takes the width
	// that remains.
	const float ButtonWidth = ImGui::CalcTextSize("+ Add").x + 2.0f * Style.FramePadding.x + 6.0f;
	ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - ButtonWidth - Style.ItemSpacing.x);

	const TResult<FFieldValue> Name = Session.Commands.GetField(Entity, "Name", "Name");
	const std::string* Current = Name ? std::get_if<std::string>(&Name.Value) : nullptr;
	if (Current != nullptr)
	{
		// The buffer follows the scene except while this entity's name is being typed; reloading
		// it then would discard the typed characters. Another entity fails the second test and
		// loads its own name.
		if (!(bEditingName && NameEntity == Entity))
		{
			NameBuffer = *Current;
			NameEntity = Entity;
		}
		ImGui::InputText("##name", &NameBuffer, ImGuiInputTextFlags_AutoSelectAll);
		bEditingName = ImGui::IsItemActive();
		// True on the single frame the box is left after an edit, so a rename makes one SetField
		// call instead of one per key. An empty name is dropped, and the buffer reloads the old
		// one on the next draw.
		if (ImGui::IsItemDeactivatedAfterEdit() && !NameBuffer.empty() && NameBuffer != *Current)
		{
			Session.SetField(Entity, "Name", "Name", FFieldValue(NameBuffer), false);
		}
	}
	else
	{
		bEditingName = false;
		std::string Label = Session.GetEntityLabel(Entity);
		ImGui::BeginDisabled();
		ImGui::InputText("##name", &Label, ImGuiInputTextFlags_ReadOnly);
		ImGui::EndDisabled();
		if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
		{
			ImGui::SetTooltip("This entity has no Name component. Add one with + Add to name it.");
		}
	}
	ImGui::SameLine();
	if (ImGui::Button("+ Add", ImVec2(ButtonWidth, 0.0f)))
	{
		ImGui::OpenPopup("##addcomponent");
	}
	if (ImGui::BeginPopup("##addcomponent"))
	{
		// Fetched while the popup is open. The loop runs over this local list, so adding a
		// component does not disturb it.
		const std::vector<std::string> Addable = Session.GetAddableComponents(Entity);
		if (Addable.empty())
		{
			ImGui::TextDisabled("Every component is already added");
		}
		for (const std::string& Component : Addable)
		{
			if (ImGui::MenuItem(Component.c_str()))
			{
				Session.AddComponent(Entity, Component);
			}
		}
		ImGui::EndPopup();
	}
	// The entity's number, as the scene and the outliner count it: its handle also holds the
	// generation, which play and undo move on.
	ImGui::TextDisabled("%s   #%u", Type.c_str(), static_cast<unsigned int>(Entity.Id));
	ImGui::Separator();
	ImGui::Spacing();
}

// Runs in three steps: the header, one pass to measure the labels, and one to draw the sections.
// With nothing selected it stops at once, and if the components cannot be listed it stops after
// the header.
void FEditorUi::DrawInspector()
{
	const FEntity Entity = Session.Selection.GetPrimary(Session.Registry);
	if (Entity.IsNull())
	{
		ImGui::TextDisabled("Nothing selected");
		return;
	}
	// Widget IDs are built from component and field names, so the same field of two entities has
	// the same ID. Clearing the active text ID keeps text typed for the former entity out of the
	// new one's field.
	if (!(Entity == InspectedEntity))
	{
		InspectedEntity = Entity;
		EulerCaches.clear();
		ActiveTextFieldId = 0;
	}
	DetailsHeader.Draw(Session, Entity);
	const TResult<std::vector<std::string>> Components = Session.Commands.ListComponents(Entity);
	if (!Components)
	{
		return;
	}
	// One label column for every section, as wide as the widest field name shown.
	std::vector<std::string_view> Labels;
	for (const std::string& Component : Components.Value)
	{
		if (const FComponentInfo* Info = Session.TypeRegistry.Find(Component))
		{
			for (const FFieldInfo& Field : Info->Fields)
			{
				if (!IsHiddenInspectorField(Component, Field.Name))
				{
					Labels.push_back(Field.Name);
				}
			}
		}
	}
	const float LabelWidth = MeasureLabelColumn(Labels, ImGui::GetContentRegionAvail().x);
	for (const std::string& Component : Components.Value)
	{
		const FComponentInfo* Info = Session.TypeRegistry.Find(Component);
		// Pushed around the header alone, to make it taller than the field rows.
		ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.0f, 6.0f));
		const bool bOpen = ImGui::CollapsingHeader(Component.c_str(), ImGuiTreeNodeFlags_DefaultOpen);
		ImGui::PopStyleVar();
		bool bRemove = false;
		// Attaches to the last item, so it has to follow the header directly. It works on a closed
		// section too.
		if (ImGui::BeginPopupContextItem())
		{
			bRemove = ImGui::MenuItem("Remove Component");
			ImGui::EndPopup();
		}
		// A component without type information still gets a header and can be removed, but shows
		// no fields.
		if (Info != nullptr && bOpen)
		{
			// Keeps fields of the same name in two components from sharing an ID.
			ImGui::PushID(Component.c_str());
			if (ImGui::BeginTable("##fields", 2))
			{
				ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthFixed, LabelWidth);
				ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthStretch);
				for (const FFieldInfo& Field : Info->Fields)
				{
					if (IsHiddenInspectorField(Component, Field.Name))
					{
						continue;
					}
					// A field whose value cannot be read is skipped before its row begins, so no
					// empty row is left.
					const TResult<FFieldValue> Value = Session.Commands.GetField(Entity, Component, Field.Name);
					if (!Value)
					{
						continue;
					}
					ImGui::TableNextRow();
					ImGui::TableSetColumnIndex(0);
					DrawFieldLabel(Field.Name, ImGui::GetContentRegionAvail().x);
					ImGui::TableSetColumnIndex(1);
					ImGui::PushID(Field.Name.c_str());
					FFieldValue Changed;
					if (DrawFieldEditor(Entity, Component, Field, Value.Value, Changed))
					{
						Session.SetField(Entity, Component, Field.Name, Changed, bMergeFieldEdit);
					}
					ImGui::PopID();
				}
				ImGui::EndTable();
			}
			ImGui::PopID();
		}
		// Removal waits until the table and the ID scope are closed. The component list is out of
		// date after it, so the loop ends and the remaining sections are drawn again on the next
		// call.
		if (bRemove)
		{
			Session.RemoveComponent(Entity, Component);
			break;
		}
	}
}

// Keeps the last answer for one module and asks DescribeScriptNotLoaded again when the module
// changes or ScriptNoteSeconds have passed, instead of on each draw. The last test covers a clock
// that reads earlier than the stored time. Without a content directory the note is empty and
// nothing is drawn.
void FEditorUi::DrawScriptNote(const std::string& Module)
{
	const double Now = ImGui::GetTime();
	if (Module != ScriptNoteModule || Now - ScriptNoteCheckedAt >= ScriptNoteSeconds || Now < ScriptNoteCheckedAt)
	{
		ScriptNoteModule = Module;
		ScriptNote = Session.ContentDirectory.empty() ? std::string()
		                                              : DescribeScriptNotLoaded(Session.ContentDirectory, Module);
		ScriptNoteCheckedAt = Now;
	}
	if (!ScriptNote.empty())
	{
		ImGui::PushTextWrapPos(0.0f);
		ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.3f, 1.0f), "%s", ScriptNote.c_str());
		ImGui::PopTextWrapPos();
	}
}

// Returns true just when Out holds a new value, with bMergeFieldEdit set to match. The variant's
// index picks the case, so EFieldType has to list the types in the order of FFieldValue's
// alternatives.
bool FEditorUi::DrawFieldEditor(FEntity Entity, const std::string& Component, const FFieldInfo& Field,
                                const FFieldValue& Current, FFieldValue& Out)
{
	// A tiny negative width stretches the widget to the right edge of the cell.
	ImGui::SetNextItemWidth(-FLT_MIN);
	switch (static_cast<EFieldType>(Current.index()))
	{
	case EFieldType::Bool:
	{
		bool bValue = std::get<bool>(Current);
		if (ImGui::Checkbox("##value", &bValue))
		{
			Out = bValue;
			bMergeFieldEdit = false;
			return true;
		}
		return false;
	}
	case EFieldType::Int32:
	{
		std::int32_t Value = std::get<std::int32_t>(Current);
		// At 0.2 per pixel, dragging five pixels changes the value by one.
		const bool bChanged = ImGui::DragInt("##value", &Value, 0.2f, 0, 0, "%d");
		const bool bContinues = TakeDragMerge(bChanged);
		if (bChanged)
		{
			Out = Value;
			bMergeFieldEdit = bContinues;
		}
		return bChanged;
	}
	case EFieldType::Float:
	{
		float Value = std::get<float>(Current);
		const bool bChanged = ImGui::DragFloat("##value", &Value, 0.01f, 0.0f, 0.0f, "%.3f");
		const bool bContinues = TakeDragMerge(bChanged);
		if (bChanged)
		{
			Out = Value;
			bMergeFieldEdit = bContinues;
		}
		return bChanged;
	}
	case EFieldType::String:
	{
		const std::string& Text = std::get<std::string>(Current);
		if (const std::vector<std::string>* Choices = GetFieldChoices(Component, Field.Name))
		{
			bool bChanged = false;
			if (ImGui::BeginCombo("##value", Text.c_str()))
			{
				for (const std::string& Choice : *Choices)
				{
					// Picking the entry that is already set closes the list without reporting a
					// change.
					if (ImGui::Selectable(Choice.c_str(), Choice == Text) && Choice != Text)
					{
						Out = Choice;
						bMergeFieldEdit = false;
						bChanged = true;
					}
				}
				ImGui::EndCombo();
			}
			return bChanged;
		}
		// The scene keeps the old text until the edit ends, so the typed text lives here meanwhile.
		const ImGuiID Id = ImGui::GetID("##value");
		// One buffer serves all text fields because a single one can be active at a time; the ID
		// tells whose text it holds.
		std::string Edited = Id == ActiveTextFieldId ? ActiveTextFieldText : Text;
		ImGui::InputText("##value", &Edited);
		bool bChanged = false;
		if (ImGui::IsItemActive())
		{
			ActiveTextFieldId = Id;
			ActiveTextFieldText = Edited;
		}
		else if (ActiveTextFieldId == Id)
		{
			ActiveTextFieldId = 0;
		}
		// Edited was filled from the buffer before the ID was cleared, so on the frame the field
		// is left it still has the typed text.
		if (ImGui::IsItemDeactivatedAfterEdit() && Edited != Text)
		{
			Out = Edited;
			bMergeFieldEdit = false;
			bChanged = true;
		}
		const bool bModelField =
		    (Component == "Model" && Field.Name == "Asset") || (Component == "Foliage" && Field.Name == "Mesh");
		if (bModelField)
		{
			if (std::string Path = AcceptContentDrop(ContentModelPayloadType).value_or(std::string()); !Path.empty())
			{
				Out = std::move(Path);
				bMergeFieldEdit = false;
				bChanged = true;
			}
		}
		else if (Field.Name == "Material")
		{
			std::string Path = AcceptContentDrop(ContentItemPayloadType).value_or(std::string());
			// ".kmat" has five characters, so a bare extension is refused and "a.kmat" is
			// accepted. Other dropped items leave the field as it was.
			if (Path.size() > 5 && Path.ends_with(".kmat"))
			{
				Out = std::move(Path);
				bMergeFieldEdit = false;
				bChanged = true;
			}
		}
		else if (Component == "Script" && Field.Name == "Script")
		{
			// Gets the text in the box, not the stored one, so the note follows the typing.
			DrawScriptNote(Edited);
		}
		return bChanged;
	}
	case EFieldType::Vec3:
	{
		glm::vec3 Value = std::get<glm::vec3>(Current);
		if (IsColorField(Field.Name))
		{
			// The HDR flag allows components above 1. The widget writes three floats starting at
			// x, which relies on the vector's components lying side by side.
			const bool bChanged =
			    ImGui::ColorEdit3("##value", &Value.x, ImGuiColorEditFlags_Float | ImGuiColorEditFlags_HDR);
			const bool bContinues = TakeDragMerge(bChanged);
			if (bChanged)
			{
				Out = Value;
				bMergeFieldEdit = bContinues;
			}
			return bChanged;
		}
		if (DrawVec3Control(Value, 0.01f, 3, bMergeFieldEdit))
		{
			Out = Value;
			return true;
		}
		return false;
	}
	case EFieldType::Quat:
	{
		const glm::quat Rotation = std::get<glm::quat>(Current);
		// Many angles describe one rotation: 190 and -170 degrees about an axis are the same. The
		// cache stores the edited degrees next to the quaternion made from them, under a key
		// unique to entity, component and field.
		const std::string Key = fmt::format("{}/{}/{}", EntityToHandle(Entity), Component, Field.Name);
		FEulerCache& Cache = EulerCaches[Key];
		glm::vec3 Degrees = Cache.Get(Rotation);
		// A quarter of a degree per pixel: a drag of 40 pixels turns by 10 degrees.
		if (DrawVec3Control(Degrees, 0.25f, 1, bMergeFieldEdit))
		{
			const glm::quat Changed = EulerDegreesToQuaternion(Degrees);
			Cache.Set(Degrees, Changed);
			Out = Changed;
			return true;
		}
		return false;
	}
	}
	return false;
}
