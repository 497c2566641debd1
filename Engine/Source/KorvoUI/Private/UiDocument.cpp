/*
 * Supplies the widget-type queries, the starting values for new widgets and documents, and the
 * searches over a document's widget tree. The tree walks are recursive and go in pre-order, a
 * parent before its children and siblings in stored order, so counting, finding and collecting
 * agree on which widget comes first. The functions keep no state between calls; found and
 * collected widgets are pointers into the document itself, so they stay valid only while its tree
 * isn't restructured.
 */
#include "KorvoUI/UiDocument.h"

namespace
{
int CountSubtree(const FUiWidget& Widget)
{
	int Count = 1;
	for (const FUiWidget& Child : Widget.Children)
	{
		Count += CountSubtree(Child);
	}
	return Count;
}

// Names needn't be unique: the first match in pre-order wins, so a parent hides a descendant of
// the same name. Returns null when nothing matches.
const FUiWidget* FindInSubtree(const FUiWidget& Widget, std::string_view Name)
{
	if (Widget.Name == Name)
	{
		return &Widget;
	}
	for (const FUiWidget& Child : Widget.Children)
	{
		if (const FUiWidget* Found = FindInSubtree(Child, Name))
		{
			return Found;
		}
	}
	return nullptr;
}

void CollectSubtree(const FUiWidget& Widget, std::vector<const FUiWidget*>& OutWidgets)
{
	OutWidgets.push_back(&Widget);
	for (const FUiWidget& Child : Widget.Children)
	{
		CollectSubtree(Child, OutWidgets);
	}
}
} // namespace

const char* GetUiWidgetTypeName(EUiWidgetType Type)
{
	// The tables hold string literals, so data() is NUL-terminated.
	return WidgetTypeNames[static_cast<std::size_t>(Type)].data();
}

// The position in the name table is the enum value, so the two must keep the same order. Matching
// is exact, and OutType is left untouched on failure.
bool ParseUiWidgetType(std::string_view Text, EUiWidgetType& OutType)
{
	for (std::size_t Index = 0; Index < WidgetTypeNames.size(); ++Index)
	{
		if (WidgetTypeNames[Index] == Text)
		{
			OutType = static_cast<EUiWidgetType>(Index);
			return true;
		}
	}
	return false;
}

bool UiWidgetTypeHasChildren(EUiWidgetType Type)
{
	return Type == EUiWidgetType::Panel || Type == EUiWidgetType::Button;
}

bool IsUiWidgetInteractive(EUiWidgetType Type)
{
	return Type == EUiWidgetType::Button || Type == EUiWidgetType::Slider || Type == EUiWidgetType::Checkbox;
}

FUiWidget MakeUiWidget(EUiWidgetType Type, std::string Name)
{
	FUiWidget Widget;
	Widget.Name = std::move(Name);
	Widget.Type = Type;
	// Only values that differ from the struct's own defaults are set, so an Image keeps its
	// default colour.
	switch (Type)
	{
	case EUiWidgetType::Panel:
		Widget.Color = {0.0f, 0.0f, 0.0f, 0.0f};
		Widget.OffsetMax = {200.0f, 120.0f};
		break;
	case EUiWidgetType::Image:
		Widget.OffsetMax = {64.0f, 64.0f};
		break;
	case EUiWidgetType::Text:
		Widget.Color = {0.0f, 0.0f, 0.0f, 0.0f};
		Widget.Text = "Text";
		Widget.OffsetMax = {160.0f, 28.0f};
		break;
	case EUiWidgetType::Button:
		Widget.Color = {0.2f, 0.22f, 0.28f, 1.0f};
		Widget.HoverColor = {0.3f, 0.34f, 0.44f, 1.0f};
		Widget.PressedColor = {0.14f, 0.16f, 0.22f, 1.0f};
		Widget.DisabledColor = {0.15f, 0.15f, 0.15f, 0.6f};
		Widget.OffsetMax = {200.0f, 48.0f};
		Widget.HAlign = EUiHAlign::Center;
		Widget.VAlign = EUiVAlign::Middle;
		break;
	case EUiWidgetType::ProgressBar:
		Widget.Color = {0.05f, 0.05f, 0.07f, 0.8f};
		Widget.Value = 0.5f;
		Widget.OffsetMax = {240.0f, 20.0f};
		break;
	case EUiWidgetType::Slider:
		Widget.Color = {0.05f, 0.05f, 0.07f, 0.8f};
		Widget.Value = 0.5f;
		Widget.OffsetMax = {240.0f, 24.0f};
		break;
	case EUiWidgetType::Checkbox:
		Widget.Color = {0.05f, 0.05f, 0.07f, 0.8f};
		Widget.OffsetMax = {28.0f, 28.0f};
		break;
	case EUiWidgetType::Crosshair:
		Widget.Color = {1.0f, 1.0f, 1.0f, 1.0f};
		Widget.AnchorMin = {0.5f, 0.5f};
		Widget.AnchorMax = {0.5f, 0.5f};
		// Offsets run from -24 to 24 around the midpoint anchor, which gives a centred 48 by 48
		// box.
		Widget.OffsetMin = {-24.0f, -24.0f};
		Widget.OffsetMax = {24.0f, 24.0f};
		break;
	case EUiWidgetType::Shape:
		Widget.Color = {0.25f, 0.55f, 0.95f, 1.0f};
		Widget.OffsetMax = {120.0f, 120.0f};
		break;
	}
	return Widget;
}

FUiDocument MakeUiDocument(std::string Name)
{
	FUiDocument Document;
	Document.Name = std::move(Name);
	Document.Root = MakeUiWidget(EUiWidgetType::Panel, "Root");
	// Replaces the 200 by 120 panel default, so the root spans its whole parent area with no
	// margin.
	Document.Root.AnchorMin = {0.0f, 0.0f};
	Document.Root.AnchorMax = {1.0f, 1.0f};
	Document.Root.OffsetMin = {0.0f, 0.0f};
	Document.Root.OffsetMax = {0.0f, 0.0f};
	return Document;
}

int CountUiWidgets(const FUiDocument& Document)
{
	return CountSubtree(Document.Root);
}

FUiWidget* FindUiWidget(FUiDocument& Document, std::string_view Name)
{
	// Dropping const is sound because the caller passed a mutable document.
	return const_cast<FUiWidget*>(FindInSubtree(Document.Root, Name));
}

const FUiWidget* FindUiWidget(const FUiDocument& Document, std::string_view Name)
{
	return FindInSubtree(Document.Root, Name);
}

void CollectUiWidgets(const FUiDocument& Document, std::vector<const FUiWidget*>& OutWidgets)
{
	OutWidgets.clear();
	CollectSubtree(Document.Root, OutWidgets);
}
