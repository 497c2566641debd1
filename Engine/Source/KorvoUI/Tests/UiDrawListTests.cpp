/*
 * Builds small screens in memory, turns them into draw lists and checks the exact vertices,
 * indices and commands that come out. Most tests go through one helper that computes the layout
 * and passes it on with fake resources; the last two drive a whole system of screens instead.
 * Expected numbers depend on two shared facts: a widget is addressed by its position in a
 * depth-first walk with the root at 0, and a plain quad takes four vertices and six indices. Tests
 * that place text need the system font and skip themselves without it.
 */
#include "KorvoUI/UiDrawList.h"

#include "KorvoUI/UiFontAtlas.h"
#include "KorvoUI/UiSystem.h"

#include <glm/common.hpp>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>

namespace
{
constexpr std::uint32_t PictureTexture = 7;
constexpr std::uint32_t FontTexture = 9;

// Pictures by path; the built-in font is the system Roboto (skipped where it is absent).
class FFakeResources final : public IUiResources
{
public:
	FUiImageInfo GetImage(const std::string& Path) override
	{
		++ImageRequests;
		return Path == "ui/panel.png" ? FUiImageInfo{PictureTexture, 64, 32} : FUiImageInfo{};
	}

	// Only an empty file name yields a font. Any other name gets an empty reference, so a test
	// screen must leave its font file unset to have text drawn.
	FUiFontRef GetFont(const std::string& File, int PixelSize) override
	{
		if (!File.empty())
		{
			return {};
		}
		// Indexing the map inserts a null entry for a new size. If baking fails the entry stays
		// null, so the next request for that size tries again instead of returning a bad atlas.
		auto& Atlas = Atlases[PixelSize];
		if (!Atlas)
		{
			std::ifstream Stream("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf",
			                     std::ios::binary);
			const std::vector<std::uint8_t> Bytes{std::istreambuf_iterator<char>(Stream),
			                                      std::istreambuf_iterator<char>()};
			TResult<std::shared_ptr<const FUiFontAtlas>> Created = FUiFontAtlas::Create(Bytes, PixelSize);
			if (!Created)
			{
				return {};
			}
			Atlas = Created.Value;
		}
		// The reference carries a raw pointer while the map keeps ownership, so this object must
		// outlive every use of the returned font.
		return {Atlas.get(), FontTexture};
	}

	int ImageRequests = 0;
	std::map<int, std::shared_ptr<const FUiFontAtlas>> Atlases;
};

bool HasSystemFont()
{
	return std::filesystem::exists("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf");
}

// A new document scales with the screen against a 1920 by 1080 reference. Constant pixel size
// makes one offset unit one surface pixel, which the expected positions in these tests rely on.
FUiDocument MakeScreen()
{
	FUiDocument Document = MakeUiDocument("Test");
	Document.ScaleMode = EUiScaleMode::ConstantPixelSize;
	return Document;
}

// Only the offsets are set; the anchors keep the starting values of the type. Where those are the
// parent's top-left corner, Min and Max are simply the corners of the widget in parent pixels.
FUiWidget MakeAt(EUiWidgetType Type, const char* Name, glm::vec2 Min, glm::vec2 Max)
{
	FUiWidget Widget = MakeUiWidget(Type, Name);
	Widget.OffsetMin = Min;
	Widget.OffsetMax = Max;
	return Widget;
}

// Layout and drawing must see the same document, because the rectangles are matched to widgets by
// index. The resources live for this one call, so a screen with text bakes its atlas again on each
// build.
FUiDrawList Build(const FUiDocument& Document, glm::vec2 Surface = {800, 600}, const FUiInteraction& Interaction = {})
{
	FFakeResources Resources;
	return BuildUiDrawList(Document, ComputeUiLayout(Document, Surface), Interaction, Resources);
}

// Unpacks with red in the lowest byte: 0xFF0080FF gives {255, 128, 0, 255}.
std::array<std::uint8_t, 4> Bytes(std::uint32_t Packed)
{
	return {static_cast<std::uint8_t>(Packed), static_cast<std::uint8_t>(Packed >> 8),
	        static_cast<std::uint8_t>(Packed >> 16), static_cast<std::uint8_t>(Packed >> 24)};
}

// The axis-aligned box of the vertices of one command.
FUiRect BoundsOf(const FUiDrawList& List, std::size_t FirstIndex, std::size_t Count)
{
	// The box starts inside out so that the first vertex sets both corners. With a count of zero
	// it is returned still inverted.
	FUiRect Box{glm::vec2(1e9f), glm::vec2(-1e9f)};
	for (std::size_t Index = FirstIndex; Index < FirstIndex + Count; ++Index)
	{
		// The range counts indices, not vertices, so quad N of a list of plain quads is the range
		// that starts at 6 * N with length 6.
		const glm::vec2 Position = List.Vertices[List.Indices[Index]].Position;
		Box.Min = glm::min(Box.Min, Position);
		Box.Max = glm::max(Box.Max, Position);
	}
	return Box;
}
} // namespace

// Channels are clamped to 0..1 before scaling and then rounded: 0.5 * 255 = 127.5 must give 128
// and 0.25 * 255 = 63.75 must give 64, so plain truncation would fail both.
TEST(UiDrawListTests, PackedColoursSaturate)
{
	EXPECT_EQ(Bytes(PackUiColor({1.0f, 0.5f, 0.0f, 1.0f})), (std::array<std::uint8_t, 4>{255, 128, 0, 255}));
	EXPECT_EQ(Bytes(PackUiColor({2.0f, -1.0f, 0.25f, 0.5f})), (std::array<std::uint8_t, 4>{255, 0, 64, 128}));
}

TEST(UiDrawListTests, RedRootIsOneQuad)
{
	FUiDocument Document = MakeScreen();
	Document.Root.Color = {1, 0, 0, 1};
	const FUiDrawList List = Build(Document, {200, 120});
	ASSERT_EQ(List.Vertices.size(), 4u);
	// Corners run clockwise on screen from the top left, with y pointing down. The index pattern
	// below depends on this order: both triangles share the diagonal from corner 0 to corner 2.
	const glm::vec2 Positions[] = {{0, 0}, {200, 0}, {200, 120}, {0, 120}};
	const glm::vec2 Uvs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	for (std::size_t Index = 0; Index < 4; ++Index)
	{
		EXPECT_EQ(List.Vertices[Index].Position, Positions[Index]);
		EXPECT_EQ(List.Vertices[Index].Uv, Uvs[Index]);
		EXPECT_EQ(Bytes(List.Vertices[Index].Color), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
	}
	EXPECT_EQ(List.Indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
	ASSERT_EQ(List.Commands.size(), 1u);
	// Texture 0 marks solid colour without a picture.
	EXPECT_EQ(List.Commands[0].Texture, 0u);
	EXPECT_EQ(List.Commands[0].Clip.Max, glm::vec2(200, 120));
	EXPECT_EQ(List.Commands[0].IndexCount, 6u);
}

TEST(UiDrawListTests, MismatchedLayoutAndTransparentPanelsDrawNothing)
{
	FUiDocument Document = MakeScreen();
	// The root is opaque, so the empty result below can only come from the layout not matching the
	// document, not from a transparent colour.
	Document.Root.Color = {1, 1, 1, 1};
	FUiLayout Layout = ComputeUiLayout(Document, {100, 100});
	// One widget now faces zero rectangles. The builder has to notice the difference and return an
	// empty list, since reading a rectangle by widget index would run past the end.
	Layout.Rects.clear();
	FFakeResources Resources;
	const FUiDrawList Empty = BuildUiDrawList(Document, Layout, {}, Resources);
	EXPECT_TRUE(Empty.Vertices.empty() && Empty.Indices.empty() && Empty.Commands.empty());

	FUiDocument Tinted = MakeScreen();
	FUiWidget Panel = MakeAt(EUiWidgetType::Panel, "P", {0, 0}, {64, 32});
	Panel.Image = "ui/panel.png";
	Tinted.Root.Children.push_back(Panel);
	EXPECT_TRUE(Build(Tinted).Vertices.empty()) << "the picture is tinted by the transparent starting colour";
	Tinted.Root.Children[0].Color = {1, 1, 1, 1};
	const FUiDrawList Shown = Build(Tinted);
	ASSERT_EQ(Shown.Commands.size(), 1u);
	EXPECT_EQ(Shown.Commands[0].Texture, PictureTexture);
}

TEST(UiDrawListTests, BatchingSplitsOnTextureChanges)
{
	if (!HasSystemFont())
	{
		GTEST_SKIP() << "The Roboto font package is not installed.";
	}
	FUiDocument Document = MakeScreen();
	FUiWidget A = MakeAt(EUiWidgetType::Panel, "A", {0, 0}, {50, 50});
	A.Color = {1, 0, 0, 1};
	FUiWidget B = MakeAt(EUiWidgetType::Panel, "B", {60, 0}, {110, 50});
	B.Color = {0, 1, 0, 1};
	Document.Root.Children = {A, B};
	EXPECT_EQ(Build(Document).Commands.size(), 1u) << "two solid siblings share one command";
	EXPECT_EQ(Build(Document).Commands[0].IndexCount, 12u);

	FUiWidget Label = MakeAt(EUiWidgetType::Text, "Label", {0, 60}, {200, 90});
	Label.Text = "Hi";
	// Inserting between A and B makes the drawing order A, Label, B. B has the same texture as A
	// but may not join its command, because it would then be drawn before the label.
	Document.Root.Children.insert(Document.Root.Children.begin() + 1, Label);
	const FUiDrawList List = Build(Document);
	ASSERT_EQ(List.Commands.size(), 3u);
	EXPECT_EQ(List.Commands[1].Texture, FontTexture);
	EXPECT_EQ(List.Commands[1].IndexCount, 12u) << "two glyph quads";
	// Commands must cover the index buffer without gaps or overlap. Here they start at 0, 6 and
	// 18, with 6, 12 and 6 indices.
	for (std::size_t Index = 1; Index < List.Commands.size(); ++Index)
	{
		EXPECT_EQ(List.Commands[Index].FirstIndex,
		          List.Commands[Index - 1].FirstIndex + List.Commands[Index - 1].IndexCount);
	}
}

TEST(UiDrawListTests, HiddenSubtreesConsumeTheirIndices)
{
	FUiDocument Document = MakeScreen();
	FUiWidget Hidden = MakeAt(EUiWidgetType::Panel, "Hidden", {0, 0}, {10, 10});
	Hidden.Visible = false;
	Hidden.Children = {MakeUiWidget(EUiWidgetType::Image, "C1"), MakeUiWidget(EUiWidgetType::Image, "C2")};
	FUiWidget Checkbox = MakeAt(EUiWidgetType::Checkbox, "Box", {100, 100}, {128, 128});
	Checkbox.Checked = true;
	Document.Root.Children = {Hidden, Checkbox};
	FUiInteraction Interaction;
	// Indices follow the depth-first walk: root 0, Hidden 1, C1 2, C2 3, Box 4. If the walk
	// skipped hidden children without counting them, the checkbox would get a lower index and lose
	// its focus bars.
	Interaction.Focused = 4;
	const FUiDrawList List = Build(Document, {800, 600}, Interaction);
	ASSERT_EQ(List.Commands.size(), 1u);
	// Box, mark, then the four focus bars: the focus index 4 reached the checkbox.
	ASSERT_EQ(List.Indices.size(), 6u * 6u);
	EXPECT_EQ(BoundsOf(List, 0, 6).Min, glm::vec2(100, 100));
	const FUiRect Mark = BoundsOf(List, 6, 6);
	EXPECT_EQ(Mark.Min, glm::vec2(107, 107)) << "a 28x28 box has a 14x14 mark inset by 7";
	EXPECT_EQ(Mark.Max, glm::vec2(121, 121));
}

TEST(UiDrawListTests, FillsHandlesAndCrosshairArms)
{
	struct FCase
	{
		const char* Name;
		FUiWidget Widget;
		// Position of the checked quad in drawing order. It shifts with the value: a slider at 0
		// has no fill quad, so its handle is quad 1 after the track, while at 1 the fill comes
		// between and the handle is quad 2.
		std::size_t QuadIndex;
		FUiRect Expected;
	};
	FUiWidget Bar = MakeAt(EUiWidgetType::ProgressBar, "Bar", {0, 0}, {240, 20});
	// The value is left at its start, which fills half: 240 * 0.5 = 120, so filling from the right
	// covers x from 120 to 240.
	Bar.Direction = EUiFillDirection::RightToLeft;
	FUiWidget SliderMin = MakeAt(EUiWidgetType::Slider, "S0", {0, 0}, {240, 24});
	SliderMin.Value = 0.0f;
	FUiWidget SliderMax = SliderMin;
	SliderMax.Value = 1.0f;
	FUiWidget Cross = MakeAt(EUiWidgetType::Crosshair, "X", {100, 100}, {148, 148});
	// Moves the anchors to the parent's corner so that the offsets are plain surface pixels. The
	// box is then 48 wide with its centre at 124; a thickness of 3 is drawn as 4, giving y from
	// 122 to 126.
	Cross.AnchorMin = Cross.AnchorMax = {0, 0};
	Cross.Thickness = 3.0f;
	const FCase Cases[] = {
	    {"right-to-left fill", Bar, 1, {{120, 0}, {240, 20}}},
	    {"slider handle at the left end", SliderMin, 1, {{0, 0}, {8, 24}}},
	    {"slider handle at the right end", SliderMax, 2, {{232, 0}, {240, 24}}},
	    {"crosshair left arm is 4 pixels thick", Cross, 0, {{112, 122}, {120, 126}}},
	};
	for (const FCase& Case : Cases)
	{
		FUiDocument Document = MakeScreen();
		Document.Root.Children.push_back(Case.Widget);
		const FUiDrawList List = Build(Document);
		// Guards the index reads in BoundsOf. A failure here ends the whole test, so later cases
		// do not run.
		ASSERT_GE(List.Indices.size(), 6 * (Case.QuadIndex + 1)) << Case.Name;
		const FUiRect Box = BoundsOf(List, 6 * Case.QuadIndex, 6);
		EXPECT_EQ(Box.Min, Case.Expected.Min) << Case.Name;
		EXPECT_EQ(Box.Max, Case.Expected.Max) << Case.Name;
	}
}

// The steps change one shared widget in turn, so each keeps what the earlier ones set; the border
// width of 2 still applies in the last two.
TEST(UiDrawListTests, ShapesUseRingsWithFringes)
{
	FUiDocument Document = MakeScreen();
	Document.Root.Children.push_back(MakeAt(EUiWidgetType::Shape, "Ellipse", {0, 0}, {120, 120}));
	Document.Root.Children[0].Shape = EUiShape::Ellipse;
	FUiDrawList List = Build(Document);
	EXPECT_EQ(List.Vertices.size(), 1u + 48u + 48u) << "centre, 12 segments a quarter, fringe";
	// The fan has 48 triangles, one for each ring point, and the fringe has two for each point,
	// 96. That makes 144 triangles or 432 indices.
	EXPECT_EQ(List.Indices.size(), 3u * (48u + 96u));

	Document.Root.Children[0].Shape = EUiShape::Rectangle;
	Document.Root.Children[0].BorderWidth = 2.0f;
	List = Build(Document);
	EXPECT_EQ(List.Indices.size(), 5u * 6u) << "a sharp bordered rectangle is one fill and four border quads";

	Document.Root.Children[0].CornerRadius = 10.0f;
	List = Build(Document);
	// ArcSegments(10) = 5, so each ring has 4 * 6 = 24 points: fan, band, two fringes.
	EXPECT_EQ(List.Indices.size(), 3u * 24u + 3u * (6u * 24u));

	Document.Root.Children[0].CornerRadius = 0.0f;
	// The sides are 120 long, so the soft edge of 200 has to be cut to 60.
	Document.Root.Children[0].SoftEdge = 200.0f;
	List = Build(Document);
	EXPECT_FALSE(List.Indices.empty()) << "soft edge is limited to half the side, not dropped";
}

TEST(UiDrawListTests, ClipChildrenUsesTheUnscaledRectangle)
{
	FUiDocument Document = MakeScreen();
	FUiWidget Button = MakeAt(EUiWidgetType::Button, "B", {100, 100}, {200, 200});
	Button.HoverScale = 1.1f;
	Button.ClipChildren = true;
	// Offsets are relative to the button, so this child lies at x 250 to 300 on the surface,
	// wholly right of the clip that ends at 200, and produces no command.
	FUiWidget Outside = MakeAt(EUiWidgetType::Panel, "Outside", {150, 0}, {200, 50});
	Outside.Color = {1, 1, 1, 1};
	FUiWidget Inside = MakeAt(EUiWidgetType::Panel, "Inside", {0, 0}, {50, 50});
	Inside.Color = {1, 1, 1, 1};
	Button.Children = {Outside, Inside};
	Document.Root.Children.push_back(Button);
	FUiInteraction Interaction;
	// Index 1 is the button, since the root is 0. Scaling about the centre 150 turns the half size
	// 50 into 55, hence 95 to 205, while the clip keeps the unscaled 100 to 200.
	Interaction.Hovered = 1;
	const FUiDrawList List = Build(Document, {800, 600}, Interaction);
	ASSERT_EQ(List.Commands.size(), 2u) << "button, then the one child inside the clip";
	const FUiRect Body = BoundsOf(List, 0, 6);
	EXPECT_EQ(Body.Min, glm::vec2(95, 95)) << "hovered 10% larger about its centre";
	EXPECT_EQ(Body.Max, glm::vec2(205, 205));
	EXPECT_EQ(List.Commands[1].Clip.Min, glm::vec2(100, 100));
	EXPECT_EQ(List.Commands[1].Clip.Max, glm::vec2(200, 200));
}

TEST(UiDrawListTests, ScreensAppendInStackingOrder)
{
	FUiSystem System;
	FUiDocument Bottom = MakeScreen();
	Bottom.Name = "Bottom";
	Bottom.Root.Color = {1, 0, 0, 1};
	FUiDocument Top = MakeScreen();
	Top.Name = "Top";
	Top.Root.Color = {0, 0, 1, 1};
	ASSERT_TRUE(System.AddScreen(Bottom));
	ASSERT_TRUE(System.AddScreen(Top));
	FFakeResources Resources;
	// Adding a screen does not show it; each one needs its own Show call, and the order of those
	// calls matches the stacking checked below.
	EXPECT_TRUE(System.BuildDrawList({100, 100}, Resources).Commands.empty()) << "nothing shown";
	ASSERT_TRUE(System.Show("Bottom"));
	ASSERT_TRUE(System.Show("Top"));
	const FUiDrawList List = System.BuildDrawList({100, 100}, Resources);
	ASSERT_EQ(List.Commands.size(), 2u) << "commands are never merged across screens";
	EXPECT_EQ(List.Commands[1].FirstIndex, 6u);
	// The second screen's indices are shifted by the four vertices already in the list. Without
	// the shift its quad would point back at the first screen's corners.
	EXPECT_EQ(List.Indices[6], 4u);
	EXPECT_EQ(Bytes(List.Vertices[4].Color)[2], 255) << "the top screen comes last";
}

TEST(UiDrawListTests, HoverBlendsFollowTheTransition)
{
	FUiSystem System;
	FUiDocument Document = MakeScreen();
	FUiWidget Button = MakeAt(EUiWidgetType::Button, "Play", {0, 0}, {100, 40});
	Button.Transition = 0.25f;
	Document.Root.Children.push_back(Button);
	ASSERT_TRUE(System.AddScreen(Document));
	ASSERT_TRUE(System.Show("Test"));
	FUiInput Pointer;
	Pointer.HasPointer = true;
	Pointer.Pointer = {50, 20};
	FFakeResources Resources;
	// Builds a fresh list on each call, so it sees the blend left by the latest Update. Vertex 0
	// belongs to the button because the transparent root adds no vertices.
	const auto RedOfButton = [&]
	{
		return Bytes(System.BuildDrawList({800, 600}, Resources).Vertices[0].Color)[0];
	};

	// A step of 0.1 over a transition of 0.25 gives a blend of 0.4, so red is 0.2 + 0.4 * 0.1 =
	// 0.24, and 0.24 * 255 = 61.2 packs as 61.
	System.Update(Pointer, {800, 600}, 0.1f);
	EXPECT_EQ(RedOfButton(), 61) << "blend 0.4 between red 0.2 and the hover red 0.3";
	System.Update(Pointer, {800, 600}, 0.1f);
	// Three steps add up to 0.3, more than the transition of 0.25, so the blend must stop at 1:
	// 0.3 * 255 = 76.5 packs as 77.
	System.Update(Pointer, {800, 600}, 0.1f);
	EXPECT_EQ(RedOfButton(), 77) << "settled at the hover colour";
	// Input without a pointer ends the hover. A positive step of 0.1 would only fade part of the
	// way back; the negative one must land on 0.2 * 255 = 51 directly.
	System.Update(FUiInput(), {800, 600}, -1.0f);
	EXPECT_EQ(RedOfButton(), 51) << "a negative step jumps back at once";
}
