/*
 * Checks how a UI document becomes rectangles on a surface and how a point is mapped back to a
 * widget. The tests build a document by value, run ComputeUiLayout for a surface size and compare
 * entries of Layout.Rects. Those entries follow the widget tree depth first, parent before
 * children, and HitTestUi answers with the same indexes. Widgets are copied into their parent, so
 * a child is completed before it is added.
 */
#include "KorvoUI/UiLayout.h"

#include <gtest/gtest.h>

namespace
{
void ExpectRect(const FUiRect& Rect, glm::vec2 Min, glm::vec2 Max, const char* What)
{
	EXPECT_FLOAT_EQ(Rect.Min.x, Min.x) << What;
	EXPECT_FLOAT_EQ(Rect.Min.y, Min.y) << What;
	EXPECT_FLOAT_EQ(Rect.Max.x, Max.x) << What;
	EXPECT_FLOAT_EQ(Rect.Max.y, Max.y) << What;
}

// OffsetMax equals the size here because these widgets start with their anchors and OffsetMin at
// zero. A test that moves the widget must write both offsets, since OffsetMax is the far corner
// and not a size.
FUiWidget MakeSized(EUiWidgetType Type, const char* Name, glm::vec2 Size)
{
	FUiWidget Widget = MakeUiWidget(Type, Name);
	Widget.OffsetMax = Size;
	return Widget;
}
} // namespace

// ScaleWithScreen blends the width and height ratios to the 1920x1080 reference by Match, and the
// blend is geometric. For 1920x540 the ratios are 1 and 0.5, so Match 0.5 gives sqrt(1 * 0.5) =
// 0.7071, where a plain average would give 0.75. A zero or negative side falls back to scale 1.
TEST(UiLayoutTests, ScaleFollowsTheSurface)
{
	struct FCase
	{
		EUiScaleMode Mode;
		float Match;
		glm::vec2 Surface;
		float Scale;
	};
	const FCase Cases[] = {
	    {EUiScaleMode::ScaleWithScreen, 0.0f, {3840, 2160}, 2.0f},
	    {EUiScaleMode::ScaleWithScreen, 0.7f, {3840, 2160}, 2.0f},
	    {EUiScaleMode::ScaleWithScreen, 0.0f, {1920, 540}, 1.0f},
	    {EUiScaleMode::ScaleWithScreen, 1.0f, {1920, 540}, 0.5f},
	    {EUiScaleMode::ScaleWithScreen, 0.5f, {1920, 540}, 0.70710677f},
	    {EUiScaleMode::ConstantPixelSize, 0.5f, {3840, 2160}, 1.0f},
	    {EUiScaleMode::ScaleWithScreen, 0.5f, {0, 1080}, 1.0f},
	    {EUiScaleMode::ScaleWithScreen, 0.5f, {-5, 1080}, 1.0f},
	};
	for (const FCase& Case : Cases)
	{
		FUiDocument Document = MakeUiDocument("S");
		Document.ScaleMode = Case.Mode;
		Document.Match = Case.Match;
		EXPECT_NEAR(ComputeUiScale(Document, Case.Surface), Case.Scale, 1e-6f)
		    << Case.Surface.x << "x" << Case.Surface.y << " match " << Case.Match;
	}
	FUiDocument Document = MakeUiDocument("S");
	// Layout.Size is in document units, the surface divided by the scale: 3840 / 2 = 1920.
	const FUiLayout Layout = ComputeUiLayout(Document, {3840, 2160});
	EXPECT_NEAR(Layout.Size.x, 1920.0f, 1e-3f);
	EXPECT_NEAR(Layout.Size.y, 1080.0f, 1e-3f);
	EXPECT_EQ(ComputeUiLayout(Document, {-5, 600}).Size, glm::vec2(0, 600));
}

TEST(UiLayoutTests, FreePlacementUsesAnchorsAndOffsets)
{
	FUiDocument Document = MakeUiDocument("S");
	Document.ScaleMode = EUiScaleMode::ConstantPixelSize;
	FUiWidget Panel = MakeSized(EUiWidgetType::Panel, "Panel", {400, 200});
	Panel.OffsetMin = {100, 50};
	Panel.OffsetMax = {500, 250};
	Panel.Padding = {10, 20, 30, 40};
	FUiWidget Centered = MakeUiWidget(EUiWidgetType::Crosshair, "Aim");
	// AnchorMin.x lies at 110 + 0.5 * 360 = 290 and AnchorMax.x at 110 + 0.25 * 360 = 200, so Max
	// would fall left of Min. Zero offsets leave the edges to the anchors alone.
	FUiWidget Inverted = MakeUiWidget(EUiWidgetType::Image, "Inverted");
	Inverted.AnchorMin = {0.5f, 0.0f};
	Inverted.AnchorMax = {0.25f, 0.0f};
	Inverted.OffsetMax = {0, 0};
	Panel.Children = {Centered, Inverted};
	Document.Root.Children.push_back(Panel);

	const FUiLayout Layout = ComputeUiLayout(Document, {800, 600});
	ASSERT_EQ(Layout.Rects.size(), 4u);
	ExpectRect(Layout.Rects[0], {0, 0}, {800, 600}, "root");
	ExpectRect(Layout.Rects[1], {100, 50}, {500, 250}, "panel");
	// Inner rectangle is (110,70)-(470,210): its centre is (290,140).
	ExpectRect(Layout.Rects[2], {266, 116}, {314, 164}, "crosshair centred in the padded panel");
	ExpectRect(Layout.Rects[3], {290, 70}, {290, 70}, "inverted anchors collapse onto the Min edge");
}

// Padding of 10 on both sides of a panel 15 wide would put the inner left edge at 10 and the right
// edge at 5. Both move to the midpoint 7.5, so the width is 0 and not negative.
TEST(UiLayoutTests, PaddingWiderThanTheRectangleCollapsesAtTheMiddle)
{
	FUiDocument Document = MakeUiDocument("S");
	Document.ScaleMode = EUiScaleMode::ConstantPixelSize;
	FUiWidget Panel = MakeSized(EUiWidgetType::Panel, "Panel", {15, 100});
	Panel.Padding = {10, 10, 10, 10};
	FUiWidget Fill = MakeUiWidget(EUiWidgetType::Image, "Fill");
	Fill.AnchorMax = {1, 1};
	Fill.OffsetMax = {0, 0};
	Panel.Children.push_back(Fill);
	Document.Root.Children.push_back(Panel);
	const FUiLayout Layout = ComputeUiLayout(Document, {800, 600});
	ExpectRect(Layout.Rects[2], {7.5f, 10}, {7.5f, 90}, "inner width 0 at the midpoint");
}

TEST(UiLayoutTests, RowsAndColumns)
{
	struct FCase
	{
		const char* Name;
		EUiLayout Layout;
		float Spacing;
		std::vector<FUiWidget> Children;
		std::vector<std::pair<glm::vec2, glm::vec2>> Expected; // rects of the children, in order
	};
	// A flex child's own width is not a base for its share: the 400 units split 1 to 3 into 100
	// and 300. Counting the fixed 10 first would give 105 and 295.
	FUiWidget Flex1 = MakeSized(EUiWidgetType::Image, "F1", {10, 20});
	Flex1.FlexWeight = 1;
	FUiWidget Flex3 = MakeSized(EUiWidgetType::Image, "F3", {10, 30});
	Flex3.FlexWeight = 3;
	// A hidden child keeps an empty entry in Rects, so later siblings keep their indexes. One gap
	// remains between A and B: 40 + 10 = 50.
	FUiWidget Hidden = MakeSized(EUiWidgetType::Image, "Hidden", {50, 50});
	Hidden.Visible = false;
	// In a column 400 wide, Center starts at (400 - 40) / 2 = 180, End at 400 - 40 = 360, and
	// Stretch gives up its width of 40 for the full 400.
	FUiWidget Centered = MakeSized(EUiWidgetType::Image, "Centered", {40, 20});
	Centered.Align = EUiAlign::Center;
	FUiWidget End = MakeSized(EUiWidgetType::Image, "End", {40, 20});
	End.Align = EUiAlign::End;
	FUiWidget Stretch = MakeSized(EUiWidgetType::Image, "Stretch", {40, 20});
	Stretch.Align = EUiAlign::Stretch;

	const FCase Cases[] = {
	    {"flex shares", EUiLayout::Horizontal, 0, {Flex1, Flex3}, {{{0, 0}, {100, 20}}, {{100, 0}, {400, 30}}}},
	    {"column with one child has no gap",
	     EUiLayout::Vertical,
	     10,
	     {MakeSized(EUiWidgetType::Image, "A", {30, 40})},
	     {{{0, 0}, {30, 40}}}},
	    {"hidden child takes no space and no gap",
	     EUiLayout::Vertical,
	     10,
	     {MakeSized(EUiWidgetType::Image, "A", {30, 40}), Hidden, MakeSized(EUiWidgetType::Image, "B", {30, 40})},
	     {{{0, 0}, {30, 40}}, {{0, 0}, {0, 0}}, {{0, 50}, {30, 90}}}},
	    {"cross alignment",
	     EUiLayout::Vertical,
	     0,
	     {Centered, End, Stretch},
	     {{{180, 0}, {220, 20}}, {{360, 20}, {400, 40}}, {{0, 40}, {400, 60}}}},
	    {"fixed sizes past the edge leave flex at 0",
	     EUiLayout::Horizontal,
	     0,
	     {MakeSized(EUiWidgetType::Image, "Wide", {500, 10}), Flex1},
	     {{{0, 0}, {500, 10}}, {{500, 0}, {500, 20}}}},
	};
	for (const FCase& Case : Cases)
	{
		FUiDocument Document = MakeUiDocument("S");
		Document.ScaleMode = EUiScaleMode::ConstantPixelSize;
		FUiWidget Row = MakeSized(EUiWidgetType::Panel, "Row", {400, 300});
		Row.Layout = Case.Layout;
		Row.Spacing = Case.Spacing;
		Row.Children = Case.Children;
		Document.Root.Children.push_back(Row);
		const FUiLayout Layout = ComputeUiLayout(Document, {1000, 1000});
		// Root and Row take the first two entries. A wrong count ends the test before the loop can
		// read past the end.
		ASSERT_EQ(Layout.Rects.size(), 2 + Case.Children.size()) << Case.Name;
		for (std::size_t Index = 0; Index < Case.Expected.size(); ++Index)
		{
			ExpectRect(Layout.Rects[2 + Index], Case.Expected[Index].first, Case.Expected[Index].second, Case.Name);
		}
	}
}

// A hidden root keeps its own rectangle, but its child gets an empty one and cannot be hit.
TEST(UiLayoutTests, HiddenRootHidesEverything)
{
	FUiDocument Document = MakeUiDocument("S");
	Document.Root.Visible = false;
	FUiWidget Button = MakeSized(EUiWidgetType::Button, "Play", {100, 100});
	Button.OffsetMin = {50, 50};
	Button.OffsetMax = {150, 150};
	Document.Root.Children.push_back(Button);
	const FUiLayout Layout = ComputeUiLayout(Document, {1920, 1080});
	ExpectRect(Layout.Rects[0], {0, 0}, {1920, 1080}, "root");
	ExpectRect(Layout.Rects[1], {0, 0}, {0, 0}, "child of hidden root");
	EXPECT_EQ(HitTestUi(Document, Layout, {60, 60}), -1);
}

// The indexes are 0 root, 1 Below, 2 Above, 3 Clip, 4 Sticking. A plain panel is not a hit, so a
// miss on the buttons gives -1 although the root covers the surface.
TEST(UiLayoutTests, HitTestPicksTheTopUsableWidget)
{
	FUiDocument Document = MakeUiDocument("S");
	Document.ScaleMode = EUiScaleMode::ConstantPixelSize;
	FUiWidget Below = MakeSized(EUiWidgetType::Button, "Below", {100, 100});
	FUiWidget Above = MakeSized(EUiWidgetType::Button, "Above", {100, 100});
	FUiWidget Clip = MakeSized(EUiWidgetType::Panel, "Clip", {50, 50});
	Clip.OffsetMin = {200, 0};
	Clip.OffsetMax = {250, 50};
	Clip.ClipChildren = true;
	// Sticking spans x 200 to 300 while its panel ends at 250, so x 270 is inside the button but
	// outside the clip.
	FUiWidget Sticking = MakeSized(EUiWidgetType::Button, "Sticking", {100, 100});
	Clip.Children.push_back(Sticking);
	Document.Root.Children = {Below, Above, Clip};

	FUiLayout Layout = ComputeUiLayout(Document, {800, 600});
	EXPECT_EQ(HitTestUi(Document, Layout, {50, 50}), 2) << "the later sibling wins";
	EXPECT_EQ(HitTestUi(Document, Layout, {100, 50}), -1) << "the right edge is outside";
	EXPECT_EQ(HitTestUi(Document, Layout, {99, 50}), 2);
	EXPECT_EQ(HitTestUi(Document, Layout, {220, 20}), 4);
	EXPECT_EQ(HitTestUi(Document, Layout, {270, 20}), -1) << "clipped outside its panel";

	// Enabled is read from the document at hit time, so the layout computed earlier still serves.
	Document.Root.Children[1].Enabled = false;
	EXPECT_EQ(HitTestUi(Document, Layout, {50, 50}), 1) << "a disabled button lets the one below be hit";

	// Other has one widget and Layout five rectangles, so an index from the old tree would mean
	// nothing in Other.
	FUiDocument Other = MakeUiDocument("Other");
	EXPECT_EQ(HitTestUi(Other, Layout, {50, 50}), -1) << "a layout of another document";
}
