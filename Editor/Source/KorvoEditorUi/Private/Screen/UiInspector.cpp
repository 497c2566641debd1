/*
 * Draws the properties pane: the settings of the whole screen when nothing is selected, otherwise
 * the buttons and fields of the selected widget. DrawInspector works from copies of the widget and
 * its parent, and FFields turns a changed control into an edit of the model, addressed by widget
 * name. One-click controls pass an empty merge key, while drags and typing pass a key made of
 * field and widget, so that one activation forms one undo step. ImGui's item queries refer to the
 * control drawn last, so the order of calls matters throughout.
 */
#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Screen/UiEditorIcons.h"
#include "KorvoEditorUi/Session/ContentDragPayload.h"
#include "KorvoEditorUi/Shell/DragMerge.h"
#include "KorvoEditorUi/Shell/FieldLabels.h"
#include "KorvoEditorUi/Shell/ImguiCompat.h"
#include "KorvoGame/GameManifest.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace
{
using UiEditorIcons::EIcon;

// The lists from here to PreviewLooks are indexed by the number of an enum value or a state, so
// the place of a name carries meaning. A changed order in an enum has to be followed here, and the
// count passed along with a list must match its length.
const char* const AlignNames[] = {"Start", "Center", "End", "Stretch"};
const char* const LayoutNames[] = {"Free", "Horizontal", "Vertical"};
const char* const ShapeNames[] = {"Rectangle", "Ellipse", "Triangle", "Diamond", "Line"};
const char* const DirectionNames[] = {"Left to Right", "Right to Left", "Bottom to Top", "Top to Bottom"};
const char* const HAlignNames[] = {"Left", "Center", "Right"};
const char* const VAlignNames[] = {"Top", "Middle", "Bottom"};
const char* const ScreenScaleModeNames[] = {"Constant Pixel Size", "Scale With Screen"};
const char* const PreviewLooks[] = {"Normal", "Hover", "Pressed"};

// One button of the align row. DrawInspector loops over Aligns, so the order of the entries there
// is the order on the screen.
struct FAlignButton
{
	EUiAlignTo Align;
	EIcon Icon;
	// Passed to IconButton to tell the buttons apart, so it must differ from the other ids of the
	// row, "duplicate" and "delete" among them.
	const char* Id;
	const char* Tooltip;
};

constexpr FAlignButton Aligns[] = {
    {EUiAlignTo::Left, EIcon::AlignLeft, "alignleft", "Align left (to the left edge of the parent)"},
    {EUiAlignTo::CenterH, EIcon::AlignCenterH, "aligncenterh", "Align horizontal centres in the parent"},
    {EUiAlignTo::Right, EIcon::AlignRight, "alignright", "Align right (to the right edge of the parent)"},
    {EUiAlignTo::Top, EIcon::AlignTop, "aligntop", "Align top (to the top edge of the parent)"},
    {EUiAlignTo::CenterV, EIcon::AlignCenterV, "aligncenterv", "Align vertical centres in the parent"},
    {EUiAlignTo::Bottom, EIcon::AlignBottom, "alignbottom", "Align bottom (to the bottom edge of the parent)"},
};

// Every label of the properties pane that stands before a field: one column holds them all.
constexpr std::string_view FieldLabels[] = {"Name",          "Opacity",        "Size",           "Flex Weight",
                                            "Align",         "Anchor Preset",  "Anchor Min",     "Anchor Max",
                                            "Offset Min",    "Offset Max",     "Layout",         "Padding",
                                            "Spacing",       "Color",          "Corner Radius",  "Border Width",
                                            "Border Color",  "Image",          "Slice",          "Tint",
                                            "Text",          "Font",           "Font Size",      "Text Color",
                                            "Horizontal",    "Vertical",       "Action",         "Hover Color",
                                            "Pressed Color", "Disabled Color", "Transition (s)", "Hover Scale",
                                            "Pressed Scale", "Preview",        "Value",          "Min",
                                            "Max",           "Fill Color",     "Direction",      "Mark Color",
                                            "Gap",           "Length",         "Thickness",      "Shape",
                                            "Fill",          "Shadow Color",   "Shadow Offset",  "Shadow Blur",
                                            "Glow Color",    "Glow Size",      "Soft Edge",      "Reference Size",
                                            "Scale Mode",    "Match"};

// The hidden id of a labelled field: its label after "##".
std::string HiddenId(const char* Label)
{
	// ImGui hashes this text but does not draw it, so the label is not shown twice. Two fields
	// with one label in the same scope would share their state.
	return std::string("##") + Label;
}

void Section(const char* Title)
{
	ImGui::Spacing();
	ImguiCompat::SeparatorText(Title);
}

bool EndsWith(std::string_view Text, std::string_view End)
{
	// The length is tested first: "a" against ".png" would otherwise compute 1 - 4 in an unsigned
	// type, wrap to a huge position and make substr throw.
	return Text.size() >= End.size() && Text.substr(Text.size() - End.size()) == End;
}

// The field editors of the properties pane. Each reads its member from the drawn copy and
// writes a change to the document's widget as one transaction, reported in the status line;
// the changes of one activation of a continuous control merge into one step.
class FFields
{
public:
	// Made anew for each drawing of a selected widget. It keeps a reference, so it must not
	// outlive the panel.
	explicit FFields(FUiEditorPanel& InPanel) : Panel(InPanel) {}

	// Finds the target by W.Name, so W can be a copy that is older than the document. Set writes
	// just the member it is about, which leaves the rest of the stored widget as it is.
	void Edit(const FUiWidget& W, const std::string& Key, const std::function<void(FUiWidget&)>& Set)
	{
		Panel.Report(Panel.Model.EditWidget(
		    W.Name,
		    [&Set](FUiWidget& Target)
		    {
			    Set(Target);
			    return FStatus::Success();
		    },
		    Key));
	}

	// Call right after a continuous control: its first change in an activation never merges
	// into the step before, even one of the same field, and its release ends the run.
	void Continuous(const FUiWidget& W, const char* Label, bool bChanged, const std::function<void(FUiWidget&)>& Set)
	{
		// Runs on unchanged frames too. Nothing may be drawn between the control and this method,
		// since the release query below asks about the last item.
		const bool bContinues = TakeDragMerge(bChanged);
		if (bChanged)
		{
			// Two drags of Opacity on a widget "Title" both carry the key "field:Opacity:Title".
			// Clearing the remembered key at the start of the second one gives it an undo step of
			// its own.
			if (!bContinues)
			{
				Panel.Model.LastMergeKey.clear();
			}
			Edit(W, Panel.MakeKey(Label, W), Set);
		}
		if (ImGui::IsItemDeactivatedAfterEdit())
		{
			Panel.Model.LastMergeKey.clear();
		}
	}

	bool Bool(const FUiWidget& W, const char* Label, bool FUiWidget::*Member)
	{
		bool Value = W.*Member;
		if (!ImGui::Checkbox(Label, &Value))
		{
			return false;
		}
		// A checkbox changes in one click, so there is no run to merge and the key is empty.
		Edit(W, {}, [&](FUiWidget& T) { T.*Member = Value; });
		return true;
	}

	bool Float(const FUiWidget& W, const char* Label, float FUiWidget::*Member, float Speed, float Min, float Max)
	{
		float Value = W.*Member;
		BeginLabelledRow(Label, Panel.InspectorLabelWidth);
		// AlwaysClamp holds typed numbers to the range as well; without it Min and Max would bind
		// dragging alone.
		const bool bChanged =
		    ImGui::DragFloat(HiddenId(Label).c_str(), &Value, Speed, Min, Max, "%.3g", ImGuiSliderFlags_AlwaysClamp);
		Continuous(W, Label, bChanged, [&](FUiWidget& T) { T.*Member = Value; });
		return bChanged;
	}

	bool Vec2(const FUiWidget& W, const char* Label, glm::vec2 FUiWidget::*Member, float Speed)
	{
		glm::vec2 Value = W.*Member;
		BeginLabelledRow(Label, Panel.InspectorLabelWidth);
		// Limits of 0 and 0 mean no limit to ImGui, so offsets may be negative. The control writes
		// two floats starting at x, which relies on y lying right after it.
		const bool bChanged = ImGui::DragFloat2(HiddenId(Label).c_str(), &Value.x, Speed, 0.0f, 0.0f, "%.4g");
		Continuous(W, Label, bChanged, [&](FUiWidget& T) { T.*Member = Value; });
		return bChanged;
	}

	bool Vec4(const FUiWidget& W, const char* Label, glm::vec4 FUiWidget::*Member, float Speed)
	{
		glm::vec4 Value = W.*Member;
		BeginLabelledRow(Label, Panel.InspectorLabelWidth);
		// Unlimited like Vec2; four floats are written from x on, in the order x, y, z, w.
		const bool bChanged = ImGui::DragFloat4(HiddenId(Label).c_str(), &Value.x, Speed, 0.0f, 0.0f, "%.4g");
		Continuous(W, Label, bChanged, [&](FUiWidget& T) { T.*Member = Value; });
		return bChanged;
	}

	bool Color(const FUiWidget& W, const char* Label, glm::vec4 FUiWidget::*Member)
	{
		glm::vec4 Value = W.*Member;
		BeginLabelledRow(Label, Panel.InspectorLabelWidth);
		const bool bChanged = ImGui::ColorEdit4(HiddenId(Label).c_str(), &Value.x,
		                                        ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_Float);
		Continuous(W, Label, bChanged, [&](FUiWidget& T) { T.*Member = Value; });
		return bChanged;
	}

	// Any length: the text lives in a growing string, not a fixed buffer.
	bool Text(const FUiWidget& W, const char* Label, std::string FUiWidget::*Member, bool bMultiline)
	{
		std::string Value = W.*Member;
		BeginLabelledRow(Label, Panel.InspectorLabelWidth);
		const std::string Id = HiddenId(Label);
		const bool bChanged = bMultiline ? ImGui::InputTextMultiline(Id.c_str(), &Value, ImVec2(-FLT_MIN, 70.0f))
		                                 : ImGui::InputText(Id.c_str(), &Value);
		// Each typed letter arrives as a change, and the shared key joins them until the field is
		// left.
		Continuous(W, Label, bChanged, [&](FUiWidget& T) { T.*Member = Value; });
		return bChanged;
	}

	template <typename TEnum>
	bool Enum(const FUiWidget& W, const char* Label, TEnum FUiWidget::*Member, const char* const* Names, int Count)
	{
		// The enum's number doubles as the row in Names: with VAlignNames the value 1 shows
		// "Middle", and choosing the last row stores 2.
		int Value = static_cast<int>(W.*Member);
		BeginLabelledRow(Label, Panel.InspectorLabelWidth);
		if (!ImGui::Combo(HiddenId(Label).c_str(), &Value, Names, Count))
		{
			return false;
		}
		Edit(W, {}, [&](FUiWidget& T) { T.*Member = static_cast<TEnum>(Value); });
		return true;
	}

	// The picture's Content path, set by dropping a file of the content browser on it.
	bool Image(const FUiWidget& W, const char* Label)
	{
		DrawFieldLabel(Label, Panel.InspectorLabelWidth);
		ImGui::SameLine();
		// The ids "##path" and "Clear" are fixed, so the scope of the label keeps them apart from
		// those of another picture field.
		ImGui::PushID(Label);
		// A copy cut to 511 bytes for a read-only box; the path in the widget keeps its full
		// length.
		std::string Shown = W.Image.substr(0, 511);
		const float ClearWidth = ImGui::CalcTextSize("Clear").x + 2.0f * ImGui::GetStyle().FramePadding.x;
		// Leaves room for the Clear button and one gap. The floor of 1 matters in a narrow pane,
		// because ImGui gives a width of 0 or less another meaning.
		ImGui::SetNextItemWidth(
		    std::max(1.0f, ImGui::GetContentRegionAvail().x - ClearWidth - ImGui::GetStyle().ItemSpacing.x));
		ImGui::InputTextWithHint("##path", "drop a file of Content here", &Shown, ImGuiInputTextFlags_ReadOnly);
		bool bChanged = false;
		// The drop target is the item drawn last, so this has to follow the path box directly.
		if (const std::optional<std::string> Dropped = AcceptContentDrop(ContentItemPayloadType))
		{
			const FStatus Status = Panel.DropWidgetImage(W.Name, *Dropped);
			Panel.Report(Status);
			bChanged = static_cast<bool>(Status);
		}
		ImGui::SameLine();
		ImGui::BeginDisabled(W.Image.empty());
		if (ImGui::Button("Clear"))
		{
			Edit(W, {}, [](FUiWidget& T) { T.Image.clear(); });
			bChanged = true;
		}
		ImGui::EndDisabled();
		ImGui::PopID();
		return bChanged;
	}

	void Border(const FUiWidget& W)
	{
		// There is no separate flag: a width above 0 is the border. Switching on writes 2, so a
		// width of 5 that was switched off comes back as 2.
		bool bBorder = W.BorderWidth > 0.0f;
		if (ImGui::Checkbox("Border", &bBorder))
		{
			Edit(W, {}, [bBorder](FUiWidget& T) { T.BorderWidth = bBorder ? 2.0f : 0.0f; });
		}
		ImguiCompat::SetItemTooltip("Draws an outline inside the edge of the widget. Switch it off to remove it.");
		// Tests the copy, so the two fields appear a frame after the box is ticked.
		if (W.BorderWidth > 0.0f)
		{
			Float(W, "Border Width", &FUiWidget::BorderWidth, 0.1f, 0.0f, 1000.0f);
			Color(W, "Border Color", &FUiWidget::BorderColor);
		}
	}

	void Effects(const FUiWidget& W)
	{
		Section("Effects");
		Bool(W, "Drop Shadow", &FUiWidget::Shadow);
		if (W.Shadow)
		{
			Color(W, "Shadow Color", &FUiWidget::ShadowColor);
			Vec2(W, "Shadow Offset", &FUiWidget::ShadowOffset, 0.5f);
			Float(W, "Shadow Blur", &FUiWidget::ShadowBlur, 0.25f, 0.0f, 1000.0f);
		}
		Bool(W, "Glow", &FUiWidget::Glow);
		if (W.Glow)
		{
			Color(W, "Glow Color", &FUiWidget::GlowColor);
			Float(W, "Glow Size", &FUiWidget::GlowSize, 0.25f, 0.0f, 1000.0f);
		}
		if (W.Type != EUiWidgetType::Image)
		{
			Float(W, "Soft Edge", &FUiWidget::SoftEdge, 0.25f, 0.0f, 1000.0f);
			ImguiCompat::SetItemTooltip("Blurs the edge of the widget itself over this many units (it replaces the "
			                            "border).\nBlurring what is behind a widget needs a GPU pass and is not "
			                            "available yet.");
		}
	}

	void TextLook(const FUiWidget& W)
	{
		// A Text widget gets a box of several lines, a Button a single line.
		Text(W, "Text", &FUiWidget::Text, W.Type == EUiWidgetType::Text);
		Panel.FieldFont(W);
		Float(W, "Font Size", &FUiWidget::FontSize, 0.25f, 1.0f, 512.0f);
		Color(W, "Text Color", &FUiWidget::TextColor);
		Enum(W, "Horizontal", &FUiWidget::HAlign, HAlignNames, 3);
		Enum(W, "Vertical", &FUiWidget::VAlign, VAlignNames, 3);
		Bool(W, "Wrap", &FUiWidget::Wrap);
	}

	void Animation(const FUiWidget& W)
	{
		Section("Animation");
		Float(W, "Transition (s)", &FUiWidget::Transition, 0.01f, 0.0f, 10.0f);
		ImguiCompat::SetItemTooltip("Seconds that the colour and the size take to change between normal, hovered and "
		                            "pressed. 0 changes at once.");
		Float(W, "Hover Scale", &FUiWidget::HoverScale, 0.005f, 0.25f, 4.0f);
		ImguiCompat::SetItemTooltip("The size of the button while the pointer is on it (1 keeps the size). The "
		                            "widgets inside are not scaled.");
		Float(W, "Pressed Scale", &FUiWidget::PressedScale, 0.005f, 0.25f, 4.0f);
		// The preview state lives in the panel and not in the widget, so changing it leaves the
		// document alone and makes no undo step.
		int Look = Panel.ButtonPreview;
		BeginLabelledRow("Preview", Panel.InspectorLabelWidth);
		if (ImGui::Combo("##Preview", &Look, PreviewLooks, 3))
		{
			Panel.ButtonPreview = static_cast<std::uint8_t>(Look);
		}
		ImguiCompat::SetItemTooltip(
		    "Shows this button as it looks in a state, moving there over the Transition time. Only in the editor.");
	}

	// Color, Corner Radius, the border and the picture of a Panel or a Button.
	void BoxLook(const FUiWidget& W)
	{
		Color(W, "Color", &FUiWidget::Color);
		Float(W, "Corner Radius", &FUiWidget::CornerRadius, 0.25f, 0.0f, 1000.0f);
		Border(W);
		PictureLook(W);
	}

	void PictureLook(const FUiWidget& W)
	{
		Image(W, "Image");
		// The slice edges are measured on the picture, so the field waits until one is set.
		if (!W.Image.empty())
		{
			Vec4(W, "Slice", &FUiWidget::Slice, 0.5f);
			ImguiCompat::SetItemTooltip(
			    "Nine-patch edges of the picture in pixels: Left, Top, Right, Bottom. 0 stretches it whole.");
		}
	}

	void ValueLook(const FUiWidget& W)
	{
		Color(W, "Color", &FUiWidget::Color);
		// The drag speed is a two-hundredth of the range: 0 to 100 gives 0.5 per pixel. The floor
		// of 0.001 keeps the speed positive when Max is equal to Min or below it.
		Float(W, "Value", &FUiWidget::Value, std::max(0.001f, (W.Max - W.Min) / 200.0f), W.Min, W.Max);
		Float(W, "Min", &FUiWidget::Min, 0.01f, -1000000.0f, 1000000.0f);
		Float(W, "Max", &FUiWidget::Max, 0.01f, -1000000.0f, 1000000.0f);
		Color(W, "Fill Color", &FUiWidget::FillColor);
	}

	// Picks the fields by widget type, from groups that several types share. One member can appear
	// under different labels: FillColor is the fill of a ProgressBar and the mark of a Checkbox.
	void Look(const FUiWidget& W)
	{
		Section("Look");
		switch (W.Type)
		{
		case EUiWidgetType::Panel:
			BoxLook(W);
			Effects(W);
			break;
		case EUiWidgetType::Image:
			Color(W, "Tint", &FUiWidget::Color);
			PictureLook(W);
			Effects(W);
			break;
		case EUiWidgetType::Text:
			TextLook(W);
			break;
		case EUiWidgetType::Button:
			BoxLook(W);
			TextLook(W);
			Text(W, "Action", &FUiWidget::Action, false);
			ImguiCompat::SetItemTooltip("The name of the event that a click sends to scripts (OnUiEvent).");
			Color(W, "Hover Color", &FUiWidget::HoverColor);
			Color(W, "Pressed Color", &FUiWidget::PressedColor);
			Color(W, "Disabled Color", &FUiWidget::DisabledColor);
			Animation(W);
			Effects(W);
			break;
		case EUiWidgetType::ProgressBar:
			ValueLook(W);
			Enum(W, "Direction", &FUiWidget::Direction, DirectionNames, 4);
			break;
		case EUiWidgetType::Slider:
			ValueLook(W);
			break;
		case EUiWidgetType::Checkbox:
			Color(W, "Color", &FUiWidget::Color);
			Bool(W, "Checked", &FUiWidget::Checked);
			Color(W, "Mark Color", &FUiWidget::FillColor);
			break;
		case EUiWidgetType::Crosshair:
			Color(W, "Color", &FUiWidget::Color);
			Float(W, "Gap", &FUiWidget::Gap, 0.1f, 0.0f, 1000.0f);
			Float(W, "Length", &FUiWidget::Length, 0.1f, 0.0f, 1000.0f);
			Float(W, "Thickness", &FUiWidget::Thickness, 0.1f, 0.0f, 1000.0f);
			Bool(W, "Dot", &FUiWidget::Dot);
			break;
		case EUiWidgetType::Shape:
			ShapeLook(W);
			break;
		}
	}

	void ShapeLook(const FUiWidget& W)
	{
		Enum(W, "Shape", &FUiWidget::Shape, ShapeNames, 5);
		const bool bLine = W.Shape == EUiShape::Line;
		// Both labels edit the same member: a line has no inside to fill, so its colour is that of
		// the stroke.
		Color(W, bLine ? "Color" : "Fill", &FUiWidget::Color);
		if (W.Shape == EUiShape::Rectangle)
		{
			Float(W, "Corner Radius", &FUiWidget::CornerRadius, 0.25f, 0.0f, 1000.0f);
		}
		if (bLine)
		{
			Float(W, "Thickness", &FUiWidget::Thickness, 0.1f, 0.0f, 1000.0f);
		}
		else
		{
			Border(W);
		}
		// Flip is offered where it changes the picture: a triangle turns over and a line takes the
		// other diagonal. The remaining shapes look the same when mirrored.
		if (W.Shape == EUiShape::Triangle || bLine)
		{
			Bool(W, "Flip", &FUiWidget::Flip);
			ImguiCompat::SetItemTooltip(bLine ? "Go from the bottom left to the top right."
			                                  : "Point down instead of up.");
		}
		if (!bLine)
		{
			Effects(W);
		}
	}

	// The parent's layout decides which fields count. In a stack the parent sets the position, so
	// size, weight and alignment are shown; in a Free parent the anchors and offsets are.
	void Placement(const FUiWidget& W, const FUiWidget& Parent)
	{
		if (Parent.Layout != EUiLayout::Free)
		{
			Section("Place in the stack");
			// The size is not stored; it is the distance between the offsets. With OffsetMin (10,
			// 10) and OffsetMax (110, 40) it reads 100 x 30, and a drag to 120 x 30 moves
			// OffsetMax to (130, 40).
			glm::vec2 Size = W.OffsetMax - W.OffsetMin;
			BeginLabelledRow("Size", Panel.InspectorLabelWidth);
			const bool bSizeChanged = ImGui::DragFloat2("##Size", &Size.x, 1.0f, 0.0f, 0.0f, "%.0f");
			Continuous(W, "Size", bSizeChanged, [&](FUiWidget& T) { T.OffsetMax = T.OffsetMin + Size; });
			Float(W, "Flex Weight", &FUiWidget::FlexWeight, 0.05f, 0.0f, 1000.0f);
			ImguiCompat::SetItemTooltip("More than 0: shares the room that is left (by weight) instead of using the "
			                            "size.");
			Enum(W, "Align", &FUiWidget::Align, AlignNames, 4);
			return;
		}
		Section("Place");
		BeginLabelledRow("Anchor Preset", Panel.InspectorLabelWidth);
		// The box reads "Choose..." at all times, since a preset is applied once and not
		// remembered.
		if (ImGui::BeginCombo("##Anchor Preset", "Choose..."))
		{
			for (int Preset = 0; Preset < static_cast<int>(std::size(UiAnchorPresets)); ++Preset)
			{
				if (ImGui::Selectable(UiAnchorPresets[Preset].Label))
				{
					// This edits the document at once. W and Parent are copies, so the rest of the
					// pane can go on reading them.
					Panel.ApplyAnchorPreset(W.Name, Preset);
				}
			}
			ImGui::EndCombo();
		}
		ImguiCompat::SetItemTooltip("Where the widget sticks to its parent. The widget stays where it is on the "
		                            "screen.");
		Vec2(W, "Anchor Min", &FUiWidget::AnchorMin, 0.01f);
		Vec2(W, "Anchor Max", &FUiWidget::AnchorMax, 0.01f);
		Vec2(W, "Offset Min", &FUiWidget::OffsetMin, 1.0f);
		Vec2(W, "Offset Max", &FUiWidget::OffsetMax, 1.0f);
	}

	void Children(const FUiWidget& W)
	{
		Section("Children");
		Enum(W, "Layout", &FUiWidget::Layout, LayoutNames, 3);
		Vec4(W, "Padding", &FUiWidget::Padding, 0.5f);
		ImguiCompat::SetItemTooltip("Left, Top, Right, Bottom");
		// Spacing lies between stacked children, so a Free layout has no use for it.
		if (W.Layout != EUiLayout::Free)
		{
			Float(W, "Spacing", &FUiWidget::Spacing, 0.5f, 0.0f, 1000.0f);
		}
		Bool(W, "Clip Children", &FUiWidget::ClipChildren);
	}

private:
	FUiEditorPanel& Panel;
};
} // namespace

// Changes the anchors without moving the widget, by solving each offset from: edge = parent min +
// anchor x parent size + offset. For a parent from (0, 0) to (200, 100), a widget from (50, 20) to
// (150, 60) and anchors (0.5, 0) and (1, 1), OffsetMin becomes (50 - 100, 20 - 0) = (-50, 20) and
// OffsetMax (150 - 200, 60 - 100) = (-50, -40).
void SetUiAnchorsKeepingRect(FUiWidget& Widget, const FUiRect& Rect, const FUiRect& Parent, const glm::vec2& AnchorMin,
                             const glm::vec2& AnchorMax)
{
	const glm::vec2 Size = Parent.Max - Parent.Min;
	Widget.AnchorMin = AnchorMin;
	Widget.AnchorMax = AnchorMax;
	Widget.OffsetMin = Rect.Min - (Parent.Min + AnchorMin * Size);
	Widget.OffsetMax = Rect.Max - (Parent.Min + AnchorMax * Size);
}

// The widget's name is part of the key, so dragging one field on two widgets in turn gives two
// keys, "field:Opacity:A" and "field:Opacity:B".
std::string FUiEditorPanel::MakeKey(const std::string& Label, const FUiWidget& Widget) const
{
	return "field:" + Label + ":" + Widget.Name;
}

void FUiEditorPanel::ApplyAnchorPreset(const std::string& Widget, int Preset)
{
	const FUiWidget* Parent = Model.FindParent(Widget);
	// The root has no parent to be anchored to, so it is left alone, as it is for a preset number
	// outside the table.
	if (Preset < 0 || Preset >= static_cast<int>(std::size(UiAnchorPresets)) || Parent == nullptr)
	{
		return;
	}
	// The layout is computed at the preview size, so the widget keeps its place at that size; at
	// another size the new anchors may move it.
	const FUiLayout Layout = ComputeUiLayout(Model.Document, GetPreviewSize());
	std::vector<const FUiWidget*> Widgets;
	// The rectangles are looked up by position. The flat widget list is walked to find the two
	// positions, which relies on both listing the widgets in the same order.
	CollectUiWidgets(Model.Document, Widgets);
	// Starting at the size of the list marks "not found": with one rectangle per widget, the check
	// below then returns without an edit.
	std::size_t Own = Widgets.size();
	std::size_t Above = Widgets.size();
	for (std::size_t Index = 0; Index < Widgets.size(); ++Index)
	{
		Own = Widgets[Index]->Name == Widget ? Index : Own;
		Above = Widgets[Index]->Name == Parent->Name ? Index : Above;
	}
	if (Own >= Layout.Rects.size() || Above >= Layout.Rects.size())
	{
		return;
	}
	// Both come from one layout pass and are copied out before the edit, so the offsets are solved
	// from matching positions.
	const FUiRect Rect = Layout.Rects[Own];
	const FUiRect ParentRect = Layout.Rects[Above];
	const FUiAnchorPreset& Chosen = UiAnchorPresets[Preset];
	Report(Model.EditWidget(Widget,
	                        [&](FUiWidget& Target)
	                        {
		                        SetUiAnchorsKeepingRect(Target, Rect, ParentRect, Chosen.AnchorMin, Chosen.AnchorMax);
		                        return FStatus::Success();
	                        },
	                        {}));
}

FStatus FUiEditorPanel::DropWidgetImage(const std::string& Widget, std::string_view Path)
{
	// The lower-case copy serves the extension test alone. The path is stored as it was dropped,
	// so "Icons/Gem.PNG" passes this test and keeps its spelling.
	std::string Lower(Path);
	// The letter is taken as unsigned because tolower is undefined for most negative values, which
	// a plain char can hold in UTF-8 text.
	std::transform(Lower.begin(), Lower.end(), Lower.begin(),
	               [](unsigned char Letter) { return static_cast<char>(std::tolower(Letter)); });
	if (!EndsWith(Lower, ".png") && !EndsWith(Lower, ".jpg") && !EndsWith(Lower, ".jpeg"))
	{
		return FStatus::Failure("Only PNG and JPEG images can be used here.");
	}
	if (!IsSafeContentPath(Path))
	{
		return FStatus::Failure("Only pictures inside the Content folder can be used here.");
	}
	const std::string Image(Path);
	return Model.EditWidget(Widget,
	                        [&Image](FUiWidget& Target)
	                        {
		                        Target.Image = Image;
		                        return FStatus::Success();
	                        },
	                        {});
}

void FUiEditorPanel::DrawInspector()
{
	// Measured before the rows are drawn, since they take their label width from it.
	InspectorLabelWidth = MeasureLabelColumn(FieldLabels, ImGui::GetContentRegionAvail().x, 0.4f);
	const FUiWidget* Found = Model.Find(Model.Selection);
	if (Found == nullptr)
	{
		DrawScriptButton(nullptr);
		Section("Screen");
		DrawHint("Nothing is selected: these are the settings of the whole screen.");
		// Typing goes to a buffer, not to the document. The buffer is refilled when the document's
		// name differs from the one it was taken from, as after an undo or a change of screen, but
		// not while the user types.
		if (ScreenNameEditSource != Model.Document.Name)
		{
			ScreenNameEditSource = Model.Document.Name;
			ScreenNameEdit = Model.Document.Name;
		}
		BeginLabelledRow("Name", InspectorLabelWidth);
		ImGui::InputText("##screen name", &ScreenNameEdit, ImGuiInputTextFlags_EnterReturnsTrue);
		// Applied once when the box loses focus, which Enter also causes. An unchanged name makes
		// no edit.
		if (ImGui::IsItemDeactivated() && ScreenNameEdit != Model.Document.Name)
		{
			const std::string Name = ScreenNameEdit;
			const FStatus Renamed = Model.EditSettings([&Name](FUiDocument& Document) { Document.Name = Name; }, {});
			Report(Renamed);
			if (!Renamed)
			{
				ScreenNameEdit = Model.Document.Name;
			}
			ScreenNameEditSource.clear();
		}
		if (ImGui::IsItemHovered())
		{
			ImGui::SetTooltip("The name scripts use: korvo.ui.show(\"%s\"). Press Enter or click away to apply.",
			                  Model.Document.Name.c_str());
		}
		if (ImGui::Button("Make Responsive"))
		{
			Report(Model.MakeResponsive(GetPreviewSize(), nullptr));
		}
		ImguiCompat::SetItemTooltip("Sets the anchors of every widget from where it is now: a widget that fills its "
		                            "parent stretches with it, one in the middle stays in the middle, the others "
		                            "stick to the nearer edge. Nothing moves at the preview size. Undo with "
		                            "Ctrl/Cmd+Z.");
		glm::vec2 Reference = Model.Document.ReferenceSize;
		BeginLabelledRow("Reference Size", InspectorLabelWidth);
		const bool bReferenceChanged = ImGui::DragFloat2("##Reference Size", &Reference.x, 1.0f, 0.0f, 0.0f, "%.0f");
		// The same merging as in FFields::Continuous, written out because this edits the
		// document's settings and not a widget. The key needs no widget name for that reason.
		if (const bool bContinues = TakeDragMerge(bReferenceChanged); bReferenceChanged)
		{
			if (!bContinues)
			{
				Model.LastMergeKey.clear();
			}
			Report(Model.EditSettings([Reference](FUiDocument& Document) { Document.ReferenceSize = Reference; },
			                          "screen:reference"));
		}
		if (ImGui::IsItemDeactivatedAfterEdit())
		{
			Model.LastMergeKey.clear();
		}
		int Mode = static_cast<int>(Model.Document.ScaleMode);
		BeginLabelledRow("Scale Mode", InspectorLabelWidth);
		if (ImGui::Combo("##Scale Mode", &Mode, ScreenScaleModeNames, 2))
		{
			Report(Model.EditSettings(
			    [Mode](FUiDocument& Document) { Document.ScaleMode = static_cast<EUiScaleMode>(Mode); }, {}));
		}
		// Reads the document again, so the Match row follows a mode chosen just above in the same
		// frame.
		if (Model.Document.ScaleMode == EUiScaleMode::ScaleWithScreen)
		{
			float Match = Model.Document.Match;
			BeginLabelledRow("Match", InspectorLabelWidth);
			const bool bMatchChanged = ImGui::SliderFloat("##Match", &Match, 0.0f, 1.0f, "%.2f");
			if (const bool bContinues = TakeDragMerge(bMatchChanged); bMatchChanged)
			{
				if (!bContinues)
				{
					Model.LastMergeKey.clear();
				}
				Report(Model.EditSettings([Match](FUiDocument& Document) { Document.Match = Match; }, "screen:match"));
			}
			if (ImGui::IsItemDeactivatedAfterEdit())
			{
				Model.LastMergeKey.clear();
			}
			ImguiCompat::SetItemTooltip("0 scales the canvas with the width of the window, 1 with the height.");
		}
		ImGui::TextDisabled("%d widgets", CountUiWidgets(Model.Document));
		return;
	}

	// Fields draw from a copy: an edit replaces the document's widget under them.
	const FUiWidget W = *Found;
	const FUiWidget* ParentFound = Model.FindParent(W.Name);
	// Copied for the same reason as the widget. No value means that the root is selected.
	const std::optional<FUiWidget> Parent =
	    ParentFound != nullptr ? std::optional<FUiWidget>(*ParentFound) : std::nullopt;
	if (Parent)
	{
		const bool bFree = Parent->Layout == EUiLayout::Free;
		// The place among the siblings is also the drawing order, with 0 the rearmost. The
		// backward and forward buttons step it by one and are off at the ends, so the index they
		// pass stays between 0 and the count minus 1.
		const int Index = Model.IndexInParent(W.Name);
		// Must be popped at the end of the row, or the tight spacing would carry over to what is
		// drawn next.
		ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2.0f, 4.0f));
		for (const FAlignButton& Align : Aligns)
		{
			if (UiEditorIcons::IconButton(Align.Id, Align.Icon, Align.Tooltip, false, bFree, 20.0f))
			{
				// The layout is computed on a click, not for each frame.
				Report(Model.AlignWidget(W.Name, Align.Align, ComputeUiLayout(Model.Document, GetPreviewSize())));
			}
			ImGui::SameLine();
		}
		// Replaces the spacing of the call at the end of the loop, which sets the align buttons
		// apart from the others.
		ImGui::SameLine(0.0f, 14.0f);
		if (UiEditorIcons::IconButton("duplicate", EIcon::Duplicate, "Duplicate (Ctrl/Cmd+D)", false, true, 20.0f))
		{
			// Queued instead of done here, like the deletion below, because the rest of this frame
			// still draws fields that edit the widget by its name.
			Pending.push_back({EPendingKind::Duplicate, W.Name, {}, EUiWidgetType::Panel, false});
		}
		ImGui::SameLine();
		if (UiEditorIcons::IconButton("delete", EIcon::Delete, "Delete (Delete)", false, true, 20.0f))
		{
			Pending.push_back({EPendingKind::Delete, W.Name, {}, EUiWidgetType::Panel, false});
		}
		ImGui::SameLine();
		if (UiEditorIcons::IconButton("backward", EIcon::Backward, "Send backward: drawn behind its neighbour", false,
		                              Index > 0, 20.0f))
		{
			Report(Model.MoveWidget(W.Name, Parent->Name, Index - 1));
		}
		ImGui::SameLine();
		if (UiEditorIcons::IconButton("forward", EIcon::Forward, "Bring forward: drawn in front of its neighbour",
		                              false, Index + 1 < static_cast<int>(Parent->Children.size()), 20.0f))
		{
			Report(Model.MoveWidget(W.Name, Parent->Name, Index + 1));
		}
		if (!bFree)
		{
			DrawHint("Align needs a parent with a Free layout.");
		}
		ImGui::PopStyleVar();
		ImGui::Separator();
	}
	DrawScriptButton(&W);

	FFields Fields(*this);
	Section(GetUiWidgetTypeName(W.Type));
	// Refills the name buffer when another widget is selected, or after a finished rename has
	// cleared NameEditWidget.
	if (NameEditWidget != W.Name)
	{
		NameEditWidget = W.Name;
		NameEdit = W.Name;
	}
	// The name of the root is locked. EndDisabled has to follow in either case.
	ImGui::BeginDisabled(!Parent);
	BeginLabelledRow("Name", InspectorLabelWidth);
	ImGui::InputText("##Name", &NameEdit);
	// Renaming waits until the box is left. A rename per letter would keep changing the name by
	// which edits find the widget, and half-typed names could be refused.
	if (ImGui::IsItemDeactivated() && NameEdit != W.Name)
	{
		const FStatus Renamed = Model.RenameWidget(W.Name, NameEdit);
		Report(Renamed);
		if (!Renamed)
		{
			NameEdit = W.Name;
		}
		NameEditWidget.clear();
	}
	ImGui::EndDisabled();
	ImguiCompat::SetItemTooltip("Scripts find the widget by this name. Letters, digits, space and . _ -");
	Fields.Bool(W, "Visible", &FUiWidget::Visible);
	// A widget that takes no input has nothing to disable.
	if (IsUiWidgetInteractive(W.Type))
	{
		Fields.Bool(W, "Enabled", &FUiWidget::Enabled);
	}
	Fields.Float(W, "Opacity", &FUiWidget::Opacity, 0.01f, 0.0f, 1.0f);
	// Without a parent there is nothing to be placed in, so the root gets no such fields.
	if (Parent)
	{
		Fields.Placement(W, *Parent);
	}
	// Goes by the type and not by whether children exist, so an empty panel can be given its
	// layout in advance.
	if (UiWidgetTypeHasChildren(W.Type))
	{
		Fields.Children(W);
	}
	Fields.Look(W);
}
