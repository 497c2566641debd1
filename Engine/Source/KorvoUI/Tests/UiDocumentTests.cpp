/*
 * Pins down what MakeUiDocument and MakeUiWidget hand out, the exact type names, and the pre-order
 * numbering that indices and name lookups rely on. Each test builds its own values in memory, so
 * no state is shared and order does not matter. Expected numbers are written out as literals, so a
 * changed starting value fails here.
 */
#include "KorvoUI/UiDocument.h"

#include <gtest/gtest.h>

TEST(UiDocumentTests, NewDocumentHasAFullScreenTransparentRoot)
{
	const FUiDocument Document = MakeUiDocument("Menu");
	EXPECT_EQ(Document.Name, "Menu");
	EXPECT_EQ(Document.Root.Name, "Root");
	EXPECT_EQ(Document.Root.Type, EUiWidgetType::Panel);
	EXPECT_EQ(Document.Root.AnchorMin, glm::vec2(0.0f, 0.0f));
	EXPECT_EQ(Document.Root.AnchorMax, glm::vec2(1.0f, 1.0f));
	EXPECT_EQ(Document.Root.OffsetMin, glm::vec2(0.0f, 0.0f));
	// The plain struct default is (100, 40), so this holds only if MakeUiDocument resets it.
	EXPECT_EQ(Document.Root.OffsetMax, glm::vec2(0.0f, 0.0f));
	EXPECT_EQ(Document.Root.Color, glm::vec4(0.0f));
	EXPECT_EQ(CountUiWidgets(Document), 1);
	EXPECT_EQ(Document.ReferenceSize, glm::vec2(1920.0f, 1080.0f));
	EXPECT_EQ(Document.ScaleMode, EUiScaleMode::ScaleWithScreen);
	EXPECT_EQ(Document.Match, 0.5f);
}

TEST(UiDocumentTests, StartingValuesDependOnTheType)
{
	const FUiWidget Crosshair = MakeUiWidget(EUiWidgetType::Crosshair, "Aim");
	EXPECT_EQ(Crosshair.AnchorMin, glm::vec2(0.5f, 0.5f));
	EXPECT_EQ(Crosshair.AnchorMax, glm::vec2(0.5f, 0.5f));
	// Symmetric around the centre anchor: -24 to 24 gives a 48 by 48 box.
	EXPECT_EQ(Crosshair.OffsetMin, glm::vec2(-24.0f, -24.0f));
	EXPECT_EQ(Crosshair.OffsetMax, glm::vec2(24.0f, 24.0f));
	EXPECT_EQ(Crosshair.Color, glm::vec4(1.0f));

	const FUiWidget Text = MakeUiWidget(EUiWidgetType::Text, "Label");
	EXPECT_EQ(Text.Text, "Text");
	EXPECT_EQ(Text.OffsetMax, glm::vec2(160.0f, 28.0f));

	// A bare FUiWidget is also of type Panel, yet it is white and 100 by 40; only MakeUiWidget
	// applies the type's own starting values.
	const FUiWidget Default;
	const FUiWidget Panel = MakeUiWidget(EUiWidgetType::Panel, "");
	EXPECT_EQ(Default.Color, glm::vec4(1.0f));
	EXPECT_EQ(Default.OffsetMax, glm::vec2(100.0f, 40.0f));
	EXPECT_EQ(Panel.Color, glm::vec4(0.0f));
	EXPECT_EQ(Panel.OffsetMax, glm::vec2(200.0f, 120.0f));
}

TEST(UiDocumentTests, TypeNamesAreCaseSensitive)
{
	// Starts at a non-zero enumerator, so a failed parse that reset the value to Panel would be
	// noticed.
	EUiWidgetType Type = EUiWidgetType::Shape;
	EXPECT_FALSE(ParseUiWidgetType("button", Type));
	EXPECT_EQ(Type, EUiWidgetType::Shape) << "a failed parse leaves the value unchanged";
	EXPECT_TRUE(ParseUiWidgetType("Button", Type));
	EXPECT_EQ(static_cast<int>(Type), 3);
	EXPECT_STREQ(GetUiWidgetTypeName(EUiWidgetType::ProgressBar), "ProgressBar");
	EXPECT_TRUE(UiWidgetTypeHasChildren(EUiWidgetType::Button));
	EXPECT_FALSE(UiWidgetTypeHasChildren(EUiWidgetType::Text));
	EXPECT_TRUE(IsUiWidgetInteractive(EUiWidgetType::Checkbox));
	EXPECT_FALSE(IsUiWidgetInteractive(EUiWidgetType::Panel));
}

TEST(UiDocumentTests, WidgetsAreIndexedInPreOrder)
{
	FUiDocument Document = MakeUiDocument("Tree");
	FUiWidget A = MakeUiWidget(EUiWidgetType::Panel, "A");
	A.Children.push_back(MakeUiWidget(EUiWidgetType::Button, "A1"));
	A.Children.push_back(MakeUiWidget(EUiWidgetType::Button, "A2"));
	// Stores a copy, so A needs its children before this line.
	Document.Root.Children.push_back(A);
	Document.Root.Children.push_back(MakeUiWidget(EUiWidgetType::Text, "B"));
	Document.Root.Children.push_back(MakeUiWidget(EUiWidgetType::Text, "A1"));

	std::vector<const FUiWidget*> Widgets;
	// A stale entry: unless CollectUiWidgets empties the vector first, the loop below dereferences
	// null.
	Widgets.push_back(nullptr);
	CollectUiWidgets(Document, Widgets);
	std::vector<std::string> Names;
	for (const FUiWidget* Widget : Widgets)
	{
		Names.push_back(Widget->Name);
	}
	EXPECT_EQ(Names, (std::vector<std::string>{"Root", "A", "A1", "A2", "B", "A1"}));
	EXPECT_EQ(CountUiWidgets(Document), 6);
	// Pointer equality: both calls must return the node inside Document, here Root 0, A 1, A1 2,
	// A2 3.
	EXPECT_EQ(FindUiWidget(Document, "A2"), Widgets[3]);
	EXPECT_EQ(FindUiWidget(Document, "A1"), Widgets[2]) << "the first in pre-order wins";
	EXPECT_EQ(FindUiWidget(Document, "Root"), &Document.Root);
	EXPECT_EQ(FindUiWidget(Document, "Missing"), nullptr);
}
