#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <functional>

namespace
{
const char* const LayoutLabels[] = {"Free", "Horizontal", "Vertical"};
const char* const AlignLabels[] = {"Start", "Center", "End", "Stretch"};
const char* const HAlignLabels[] = {"Left", "Center", "Right"};
const char* const VAlignLabels[] = {"Top", "Middle", "Bottom"};
const char* const DirectionLabels[] = {"Left to Right", "Right to Left", "Bottom to Top", "Top to Bottom"};
const char* const ShapeLabels[] = {"Rectangle", "Ellipse", "Triangle", "Diamond", "Line"};
const char* const ScaleModeLabels[] = {"Constant Pixel Size", "Scale With Screen"};

struct FAlignButton
{
	const char* Label;
	EUiAlignTo Align;
};
const FAlignButton Aligns[] = {{"Left", EUiAlignTo::Left},      {"Centre", EUiAlignTo::CenterH},
                               {"Right", EUiAlignTo::Right},    {"Top", EUiAlignTo::Top},
                               {"Middle", EUiAlignTo::CenterV}, {"Bottom", EUiAlignTo::Bottom}};

void Section(const char* Title)
{
	ImGui::Spacing();
	ImGui::TextDisabled("%s", Title);
	ImGui::Separator();
}
} // namespace

std::string FUiEditorPanel::MakeKey(const std::string& Label, const FUiWidget& Widget) const
{
	return "field:" + Label + ":" + Widget.Name;
}

void FUiEditorPanel::DrawInspector()
{
	const FUiWidget* Found = Model.Find(Model.Selection);
	// Fields draw from a copy: an edit replaces the document's widget under them.
	const std::optional<FUiWidget> Copy = Found != nullptr ? std::optional<FUiWidget>(*Found) : std::nullopt;

	// Sets one member through a transaction; merging fields end their run when released.
	const auto Edit =
	    [this](const FUiWidget& Widget, const std::string& Key, const std::function<void(FUiWidget&)>& Set)
	{
		Report(Model.EditWidget(
		    Widget.Name,
		    [&Set](FUiWidget& Target)
		    {
			    Set(Target);
			    return FStatus::Success();
		    },
		    Key));
	};
	const auto EndRun = [this]
	{
		if (ImGui::IsItemDeactivatedAfterEdit())
		{
			Model.LastMergeKey.clear();
		}
	};
	const auto FieldBool = [&](const FUiWidget& W, const char* Label, bool FUiWidget::*Member)
	{
		bool Value = W.*Member;
		if (ImGui::Checkbox(Label, &Value))
		{
			Edit(W, {}, [&](FUiWidget& T) { T.*Member = Value; });
		}
	};
	const auto FieldFloat =
	    [&](const FUiWidget& W, const char* Label, float FUiWidget::*Member, float Speed, float Min, float Max)
	{
		float Value = W.*Member;
		if (ImGui::DragFloat(Label, &Value, Speed, Min, Max, "%.3g", ImGuiSliderFlags_AlwaysClamp))
		{
			Edit(W, MakeKey(Label, W), [&](FUiWidget& T) { T.*Member = Value; });
		}
		EndRun();
	};
	const auto FieldVec2 = [&](const FUiWidget& W, const char* Label, glm::vec2 FUiWidget::*Member)
	{
		glm::vec2 Value = W.*Member;
		if (ImGui::DragFloat2(Label, &Value.x, 1.0f, 0.0f, 0.0f, "%.4g"))
		{
			Edit(W, MakeKey(Label, W), [&](FUiWidget& T) { T.*Member = Value; });
		}
		EndRun();
	};
	const auto FieldVec4 = [&](const FUiWidget& W, const char* Label, glm::vec4 FUiWidget::*Member)
	{
		glm::vec4 Value = W.*Member;
		if (ImGui::DragFloat4(Label, &Value.x, 1.0f, 0.0f, 0.0f, "%.4g"))
		{
			Edit(W, MakeKey(Label, W), [&](FUiWidget& T) { T.*Member = Value; });
		}
		EndRun();
	};
	const auto FieldColor = [&](const FUiWidget& W, const char* Label, glm::vec4 FUiWidget::*Member)
	{
		glm::vec4 Value = W.*Member;
		if (ImGui::ColorEdit4(Label, &Value.x, ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_Float))
		{
			Edit(W, MakeKey(Label, W), [&](FUiWidget& T) { T.*Member = Value; });
		}
		EndRun();
	};
	// Any length: the text lives in a growing string, not a fixed buffer.
	const auto FieldText = [&](const FUiWidget& W, const char* Label, std::string FUiWidget::*Member, bool bMultiline)
	{
		std::string Value = W.*Member;
		const bool bChanged = bMultiline ? ImGui::InputTextMultiline(Label, &Value, ImVec2(-FLT_MIN, 70.0f))
		                                 : ImGui::InputText(Label, &Value);
		if (bChanged)
		{
			Edit(W, MakeKey(Label, W), [&](FUiWidget& T) { T.*Member = Value; });
		}
		EndRun();
	};
	const auto FieldEnum =
	    [&](const FUiWidget& W, const char* Label, auto FUiWidget::*Member, const char* const* Names, int Count)
	{
		int Value = static_cast<int>(W.*Member);
		if (ImGui::Combo(Label, &Value, Names, Count))
		{
			using TEnum = std::remove_reference_t<decltype(W.*Member)>;
			Edit(W, {}, [&](FUiWidget& T) { T.*Member = static_cast<TEnum>(Value); });
		}
	};

	if (!Copy)
	{
		DrawScriptButton(nullptr);
		Section("Screen");
		if (ScreenNameEditSource != Model.Document.Name)
		{
			ScreenNameEditSource = Model.Document.Name;
			ScreenNameEdit = Model.Document.Name;
		}
		ImGui::InputText("Name##screen", &ScreenNameEdit);
		if (ImGui::IsItemDeactivated() && ScreenNameEdit != Model.Document.Name)
		{
			const std::string Name = ScreenNameEdit;
			const FStatus Renamed = Model.EditSettings([&Name](FUiDocument& Document) { Document.Name = Name; }, {});
			Report(Renamed);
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
		glm::vec2 Reference = Model.Document.ReferenceSize;
		if (ImGui::DragFloat2("Reference Size", &Reference.x, 1.0f, 0.0f, 0.0f, "%.0f"))
		{
			Report(Model.EditSettings([Reference](FUiDocument& Document) { Document.ReferenceSize = Reference; },
			                          "screen:reference"));
		}
		EndRun();
		int Mode = static_cast<int>(Model.Document.ScaleMode);
		if (ImGui::Combo("Scale Mode", &Mode, ScaleModeLabels, 2))
		{
			Report(Model.EditSettings(
			    [Mode](FUiDocument& Document) { Document.ScaleMode = static_cast<EUiScaleMode>(Mode); }, {}));
		}
		if (Model.Document.ScaleMode == EUiScaleMode::ScaleWithScreen)
		{
			float Match = Model.Document.Match;
			if (ImGui::SliderFloat("Match", &Match, 0.0f, 1.0f, "%.2f"))
			{
				Report(Model.EditSettings([Match](FUiDocument& Document) { Document.Match = Match; }, "screen:match"));
			}
			EndRun();
		}
		ImGui::TextDisabled("%d widgets", CountUiWidgets(Model.Document));
		return;
	}

	const FUiWidget& W = *Copy;
	const FUiWidget* Parent = Model.FindParent(W.Name);
	const bool bFreeParent = Parent != nullptr && Parent->Layout == EUiLayout::Free;
	if (Parent != nullptr)
	{
		ImGui::BeginDisabled(!bFreeParent);
		for (const FAlignButton& Align : Aligns)
		{
			if (ImGui::SmallButton(Align.Label))
			{
				Report(Model.AlignWidget(W.Name, Align.Align, ComputeUiLayout(Model.Document, GetPreviewSize())));
			}
			ImGui::SameLine();
		}
		ImGui::EndDisabled();
		if (ImGui::SmallButton("Duplicate"))
		{
			Pending.push_back({EPendingKind::Duplicate, W.Name, {}, EUiWidgetType::Panel, false});
		}
		ImGui::SameLine();
		if (ImGui::SmallButton("Delete"))
		{
			Pending.push_back({EPendingKind::Delete, W.Name, {}, EUiWidgetType::Panel, false});
		}
	}
	DrawScriptButton(&W);
	Section(GetUiWidgetTypeName(W.Type));
	if (NameEditWidget != W.Name)
	{
		NameEditWidget = W.Name;
		NameEdit = W.Name;
	}
	ImGui::BeginDisabled(Parent == nullptr);
	ImGui::InputText("Name", &NameEdit);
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
	if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
	{
		ImGui::SetTooltip("Scripts find the widget by this name. Letters, digits, space and . _ -");
	}
	FieldBool(W, "Visible", &FUiWidget::Visible);
	if (IsUiWidgetInteractive(W.Type))
	{
		FieldBool(W, "Enabled", &FUiWidget::Enabled);
	}
	FieldFloat(W, "Opacity", &FUiWidget::Opacity, 0.01f, 0.0f, 1.0f);

	if (Parent != nullptr && bFreeParent)
	{
		Section("Place");
		FieldVec2(W, "Anchor Min", &FUiWidget::AnchorMin);
		FieldVec2(W, "Anchor Max", &FUiWidget::AnchorMax);
		FieldVec2(W, "Offset Min", &FUiWidget::OffsetMin);
		FieldVec2(W, "Offset Max", &FUiWidget::OffsetMax);
	}
	else if (Parent != nullptr)
	{
		Section("Place in the stack");
		glm::vec2 Size = W.OffsetMax - W.OffsetMin;
		if (ImGui::DragFloat2("Size", &Size.x, 1.0f, 0.0f, 0.0f, "%.0f"))
		{
			Edit(W, MakeKey("Size", W), [&](FUiWidget& T) { T.OffsetMax = T.OffsetMin + Size; });
		}
		EndRun();
		FieldFloat(W, "Flex Weight", &FUiWidget::FlexWeight, 0.05f, 0.0f, 1000.0f);
		FieldEnum(W, "Align", &FUiWidget::Align, AlignLabels, 4);
	}
	if (UiWidgetTypeHasChildren(W.Type))
	{
		Section("Children");
		FieldEnum(W, "Layout", &FUiWidget::Layout, LayoutLabels, 3);
		FieldVec4(W, "Padding", &FUiWidget::Padding);
		FieldFloat(W, "Spacing", &FUiWidget::Spacing, 0.5f, 0.0f, 10000.0f);
		FieldBool(W, "Clip Children", &FUiWidget::ClipChildren);
	}

	Section("Look");
	if (W.Type != EUiWidgetType::Text && W.Type != EUiWidgetType::Crosshair)
	{
		FieldColor(W, "Color", &FUiWidget::Color);
	}
	if (W.Type == EUiWidgetType::Image || W.Type == EUiWidgetType::Panel || W.Type == EUiWidgetType::Button)
	{
		FieldText(W, "Image", &FUiWidget::Image, false);
		FieldVec4(W, "Slice", &FUiWidget::Slice);
	}
	if (W.Type == EUiWidgetType::Shape)
	{
		FieldEnum(W, "Shape", &FUiWidget::Shape, ShapeLabels, 5);
		FieldBool(W, "Flip", &FUiWidget::Flip);
	}
	if (W.Type == EUiWidgetType::Panel || W.Type == EUiWidgetType::Button || W.Type == EUiWidgetType::Shape)
	{
		FieldFloat(W, "Corner Radius", &FUiWidget::CornerRadius, 0.5f, 0.0f, 10000.0f);
		FieldFloat(W, "Border Width", &FUiWidget::BorderWidth, 0.25f, 0.0f, 1000.0f);
		FieldColor(W, "Border Color", &FUiWidget::BorderColor);
	}
	if (W.Type == EUiWidgetType::Text || W.Type == EUiWidgetType::Button)
	{
		Section("Text");
		FieldText(W, "Text", &FUiWidget::Text, true);
		FieldFont(W);
		FieldFloat(W, "Font Size", &FUiWidget::FontSize, 0.25f, 1.0f, 512.0f);
		FieldColor(W, "Text Color", &FUiWidget::TextColor);
		FieldEnum(W, "Horizontal", &FUiWidget::HAlign, HAlignLabels, 3);
		FieldEnum(W, "Vertical", &FUiWidget::VAlign, VAlignLabels, 3);
		FieldBool(W, "Wrap", &FUiWidget::Wrap);
	}
	if (W.Type == EUiWidgetType::Button)
	{
		Section("Button");
		const char* const Looks[] = {"Normal", "Hover", "Pressed"};
		int Look = ButtonPreview;
		if (ImGui::Combo("Preview", &Look, Looks, 3))
		{
			ButtonPreview = static_cast<std::uint8_t>(Look);
		}
		FieldText(W, "Action", &FUiWidget::Action, false);
		FieldColor(W, "Hover Color", &FUiWidget::HoverColor);
		FieldColor(W, "Pressed Color", &FUiWidget::PressedColor);
		FieldColor(W, "Disabled Color", &FUiWidget::DisabledColor);
		FieldFloat(W, "Transition", &FUiWidget::Transition, 0.01f, 0.0f, 10.0f);
	}
	if (W.Type == EUiWidgetType::ProgressBar || W.Type == EUiWidgetType::Slider)
	{
		Section("Value");
		FieldFloat(W, "Value", &FUiWidget::Value, 0.01f, -1.0e6f, 1.0e6f);
		FieldFloat(W, "Min", &FUiWidget::Min, 0.01f, -1.0e6f, 1.0e6f);
		FieldFloat(W, "Max", &FUiWidget::Max, 0.01f, -1.0e6f, 1.0e6f);
		FieldColor(W, "Fill Color", &FUiWidget::FillColor);
		FieldEnum(W, "Direction", &FUiWidget::Direction, DirectionLabels, 4);
	}
	if (W.Type == EUiWidgetType::Checkbox)
	{
		Section("Value");
		FieldBool(W, "Checked", &FUiWidget::Checked);
		FieldColor(W, "Fill Color", &FUiWidget::FillColor);
	}
	if (W.Type == EUiWidgetType::Crosshair)
	{
		Section("Crosshair");
		FieldColor(W, "Color", &FUiWidget::Color);
		FieldFloat(W, "Gap", &FUiWidget::Gap, 0.25f, 0.0f, 1000.0f);
		FieldFloat(W, "Length", &FUiWidget::Length, 0.25f, 0.0f, 1000.0f);
		FieldFloat(W, "Thickness", &FUiWidget::Thickness, 0.25f, 0.0f, 1000.0f);
		FieldBool(W, "Dot", &FUiWidget::Dot);
	}
}
