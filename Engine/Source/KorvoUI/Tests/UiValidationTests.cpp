/*
 * Feeds documents to ValidateUiDocument and compares the exact error text, so rewording a message
 * means changing it here too. Most rules are covered by one table, whose cases start from a valid
 * screen and change what the rule looks at. Separate tests handle rules that need a larger tree:
 * unique names, nesting depth and widget count. The path and control character helpers are checked
 * directly at the end.
 */
#include "KorvoUI/UiValidation.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{

// A valid screen with one child "Item" that each case changes.
FUiDocument MakeScreenWithItem(EUiWidgetType Type = EUiWidgetType::Panel)
{
	// Item must stay the first child of the root, because ItemLabel spells out that position.
	FUiDocument Document = MakeUiDocument("Menu");
	Document.Root.Children.push_back(MakeUiWidget(Type, "Item"));
	return Document;
}

struct FValidationCase
{
	const char* Description;
	// A std::function can hold both the plain lambdas that change the document and the capturing
	// ones that Item returns.
	std::function<void(FUiDocument&)> Change;
	std::string Expected; // empty: passes
};

constexpr const char* ItemLabel = "Widget 'Item' (Root/Children[0]): ";
} // namespace

TEST(UiValidationTests, EachRuleHasItsMessage)
{
	// Turns a change to the widget into a change to its document. The returned lambda outlives
	// this call, so it captures Change by value; a reference would dangle by the time the case
	// runs.
	const auto Item = [](std::function<void(FUiWidget&)> Change)
	{
		return [Change](FUiDocument& Document)
		{
			Change(Document.Root.Children[0]);
		};
	};
	// Puts the label in front of a rule that the validator reports for Item.
	const auto I = [](const char* Rule)
	{
		return std::string(ItemLabel) + Rule;
	};
	// Many rules are tested in pairs, a value on the bound that passes and one just past it that
	// fails. The NaN cases matter because comparisons such as NaN < 0 and NaN > 1 are both false,
	// so a check written as two rejections would let NaN through.
	const FValidationCase Cases[] = {
	    {"valid document", [](FUiDocument&) {}, ""},
	    {"empty screen name", [](FUiDocument& D) { D.Name.clear(); },
	     "The screen name must be 1 to 64 letters, digits, spaces and . _ -"},
	    {"64-character name", [](FUiDocument& D) { D.Name = std::string(64, 'a'); }, ""},
	    {"65-character name", [](FUiDocument& D) { D.Name = std::string(65, 'a'); },
	     "The screen name must be 1 to 64 letters, digits, spaces and . _ -"},
	    {"accented name", [](FUiDocument& D) { D.Name = "Men\xC3\xBC"; },
	     "The screen name must be 1 to 64 letters, digits, spaces and . _ -"},
	    {"reference size bounds",
	     [](FUiDocument& D) {
		     // Both ends are allowed: 16 in one direction and 16384 in the other.
		     D.ReferenceSize = {16.0f, 16384.0f};
	     },
	     ""},
	    {"reference size small",
	     [](FUiDocument& D) {
		     D.ReferenceSize = {15.99f, 1080.0f};
	     },
	     "The reference size must be from 16 to 16384 in both directions"},
	    {"reference size NaN",
	     [](FUiDocument& D) {
		     D.ReferenceSize = {1920.0f, NaN};
	     },
	     "The reference size must be from 16 to 16384 in both directions"},
	    {"match 1", [](FUiDocument& D) { D.Match = 1.0f; }, ""},
	    {"match 1.01", [](FUiDocument& D) { D.Match = 1.01f; }, "Match must be from 0 to 1"},
	    {"root is a button", [](FUiDocument& D) { D.Root.Type = EUiWidgetType::Button; },
	     "Widget 'Root' (Root): the root must be a Panel"},
	    {"text with a child",
	     Item(
	         [](FUiWidget& W)
	         {
		         W.Type = EUiWidgetType::Text;
		         W.Children.push_back(MakeUiWidget(EUiWidgetType::Image, "Child"));
	         }),
	     "Widget 'Item' (Root/Children[0]): a Text cannot have children"},
	    {"button with a child",
	     Item(
	         [](FUiWidget& W)
	         {
		         W.Type = EUiWidgetType::Button;
		         W.Children.push_back(MakeUiWidget(EUiWidgetType::Image, "Child"));
	         }),
	     ""},
	    {"bad widget name", Item([](FUiWidget& W) { W.Name = "a/b"; }),
	     "Widget 'a/b' (Root/Children[0]): the name must be 1 to 64 letters, digits, spaces and . _ -"},
	    {"opacity NaN", Item([](FUiWidget& W) { W.Opacity = NaN; }), I("Opacity must be from 0 to 1")},
	    {"anchors past",
	     Item(
	         [](FUiWidget& W)
	         {
		         W.AnchorMin = {0.6f, 0.0f};
		         W.AnchorMax = {0.5f, 1.0f};
	         }),
	     I("AnchorMin is past AnchorMax")},
	    {"equal anchors",
	     Item(
	         [](FUiWidget& W)
	         {
		         // Equal anchors are valid: the widget hangs on one point and its size comes from
		         // the offsets.
		         W.AnchorMin = {0.5f, 0.5f};
		         W.AnchorMax = {0.5f, 0.5f};
	         }),
	     ""},
	    {"anchor above 1",
	     Item(
	         [](FUiWidget& W) {
		         // AnchorMin stays at its default and is not past AnchorMax, so the range rule is
		         // the one that answers.
		         W.AnchorMax = {1.5f, 1.0f};
	         }),
	     I("anchors must be from 0 to 1")},
	    {"offset at bound",
	     Item(
	         [](FUiWidget& W) {
		         W.OffsetMin = {-100000.0f, 0.0f};
	         }),
	     ""},
	    {"offset past bound",
	     Item(
	         [](FUiWidget& W) {
		         // Floats near 100000 are 0.0078125 apart, so this literal is stored as about
		         // -100000.0078 and lies past the bound. A smaller excess such as 0.001 would
		         // round to the bound itself and pass.
		         W.OffsetMin = {-100000.01f, 0.0f};
	         }),
	     I("offsets must be numbers within 1e+05")},
	    {"offset NaN",
	     Item(
	         [](FUiWidget& W) {
		         W.OffsetMax = {NaN, 0.0f};
	         }),
	     I("offsets must be numbers within 1e+05")},
	    {"flex weight", Item([](FUiWidget& W) { W.FlexWeight = 1000.5f; }), I("FlexWeight must be from 0 to 1000")},
	    {"spacing", Item([](FUiWidget& W) { W.Spacing = -1.0f; }), I("Spacing must not be negative")},
	    {"slice before later padding",
	     Item(
	         [](FUiWidget& W)
	         {
		         // Slice and Padding both hold a negative number here, and the message must name
		         // Slice.
		         W.Padding = {0.0f, -1.0f, 0.0f, 0.0f};
		         W.Slice = {-1.0f, 0.0f, 0.0f, 0.0f};
	         }),
	     I("Slice must not be negative")},
	    {"padding",
	     Item(
	         [](FUiWidget& W) {
		         W.Padding = {0.0f, 0.0f, -2.0f, 0.0f};
	         }),
	     I("Padding must not be negative")},
	    {"glow colour", Item([](FUiWidget& W) { W.GlowColor.r = 1.0001f; }),
	     I("colours need four numbers from 0 to 1")},
	    {"text colour NaN", Item([](FUiWidget& W) { W.TextColor.a = NaN; }),
	     I("colours need four numbers from 0 to 1")},
	    {"image path", Item([](FUiWidget& W) { W.Image = "ui/icons/star.png"; }), ""},
	    {"font path dots", Item([](FUiWidget& W) { W.Font = "../a.ttf"; }),
	     I("Image and Font must be files inside Content (no '..', drive or backslash)")},
	    {"text with tab and line feed", Item([](FUiWidget& W) { W.Text = "a\tb\nc"; }), ""},
	    {"text with carriage return", Item([](FUiWidget& W) { W.Text = "a\rb"; }),
	     I("Text is too long or holds control characters")},
	    {"text 4096", Item([](FUiWidget& W) { W.Text = std::string(4096, 'x'); }), ""},
	    {"text 4097", Item([](FUiWidget& W) { W.Text = std::string(4097, 'x'); }),
	     I("Text is too long or holds control characters")},
	    {"action with tab", Item([](FUiWidget& W) { W.Action = "a\tb"; }),
	     I("Action is too long or holds control characters")},
	    {"action 64", Item([](FUiWidget& W) { W.Action = std::string(64, 'x'); }), ""},
	    {"action 65", Item([](FUiWidget& W) { W.Action = std::string(65, 'x'); }),
	     I("Action is too long or holds control characters")},
	    {"font size 512", Item([](FUiWidget& W) { W.FontSize = 512.0f; }), ""},
	    {"font size 0.5", Item([](FUiWidget& W) { W.FontSize = 0.5f; }), I("FontSize must be from 1 to 512")},
	    {"font size 512.5", Item([](FUiWidget& W) { W.FontSize = 512.5f; }), I("FontSize must be from 1 to 512")},
	    {"min equals max", Item([](FUiWidget& W) { W.Max = 0.0f; }),
	     I("Min must be less than Max, with Value between them")},
	    {"value at max", Item([](FUiWidget& W) { W.Value = 1.0f; }), ""},
	    {"value past max", Item([](FUiWidget& W) { W.Value = 1.5f; }),
	     I("Min must be less than Max, with Value between them")},
	    {"max infinite", Item([](FUiWidget& W) { W.Max = Infinity; }),
	     I("Min must be less than Max, with Value between them")},
	    {"crosshair gap", Item([](FUiWidget& W) { W.Gap = -1.0f; }),
	     I("Gap, Length and Thickness must not be negative")},
	    {"border width", Item([](FUiWidget& W) { W.BorderWidth = -1.0f; }),
	     I("CornerRadius and BorderWidth must not be negative")},
	    {"transition 10", Item([](FUiWidget& W) { W.Transition = 10.0f; }), ""},
	    {"transition 10.5", Item([](FUiWidget& W) { W.Transition = 10.5f; }),
	     I("Transition must be from 0 to 10 seconds and HoverScale and PressedScale from 0.25 to 4")},
	    {"hover scale 0.2", Item([](FUiWidget& W) { W.HoverScale = 0.2f; }),
	     I("Transition must be from 0 to 10 seconds and HoverScale and PressedScale from 0.25 to 4")},
	    {"shadow offset bound",
	     Item(
	         [](FUiWidget& W) {
		         // Unlike blur and glow sizes, a shadow offset may be negative, down to the bound
		         // of 100000.
		         W.ShadowOffset = {0.0f, -100000.0f};
	         }),
	     ""},
	    {"soft edge", Item([](FUiWidget& W) { W.SoftEdge = -0.5f; }),
	     I("ShadowBlur, GlowSize and SoftEdge must not be negative and ShadowOffset must be a sensible number")},
	};
	for (const FValidationCase& Case : Cases)
	{
		// A new document per case keeps one change from leaking into the next.
		FUiDocument Document = MakeScreenWithItem();
		Case.Change(Document);
		const FStatus Status = ValidateUiDocument(Document);
		if (Case.Expected.empty())
		{
			EXPECT_TRUE(Status) << Case.Description << ": " << Status.Error;
		}
		else
		{
			EXPECT_FALSE(Status) << Case.Description;
			EXPECT_EQ(Status.Error, Case.Expected) << Case.Description;
		}
	}
}

// Names must be unique in the whole tree, not just among siblings. The walk goes depth first, so
// the Title inside Left is met first and the one directly under the root gets the error.
TEST(UiValidationTests, DuplicateNameIsReportedAtTheLaterWidget)
{
	FUiDocument Document = MakeUiDocument("Menu");
	FUiWidget Left = MakeUiWidget(EUiWidgetType::Panel, "Left");
	Left.Children.push_back(MakeUiWidget(EUiWidgetType::Text, "Title"));
	Document.Root.Children.push_back(Left);
	Document.Root.Children.push_back(MakeUiWidget(EUiWidgetType::Text, "Title"));
	EXPECT_EQ(ValidateUiDocument(Document).Error, "Widget 'Title' (Root/Children[1]): another widget has this name");
}

TEST(UiValidationTests, DepthAndCountLimits)
{
	// Builds a single line of nested panels, W1 under the root, W2 under W1 and so on. Parent
	// stays valid because a Children vector receives one push and its element is not moved
	// afterwards. The root is not counted as a level, so a chain of 16 passes and 17 fails at W17.
	const auto MakeChain = [](int Depth)
	{
		FUiDocument Document = MakeUiDocument("Deep");
		FUiWidget* Parent = &Document.Root;
		for (int Level = 1; Level <= Depth; ++Level)
		{
			Parent->Children.push_back(MakeUiWidget(EUiWidgetType::Panel, "W" + std::to_string(Level)));
			Parent = &Parent->Children.back();
		}
		return Document;
	};
	EXPECT_TRUE(ValidateUiDocument(MakeChain(16)));
	const FStatus TooDeep = ValidateUiDocument(MakeChain(17));
	// The 13 characters are "Widget 'W17' ". The long path that follows is skipped, and the end of
	// the message is searched for separately.
	EXPECT_EQ(TooDeep.Error.substr(0, 13), "Widget 'W17' ");
	EXPECT_NE(TooDeep.Error.find("): widgets are nested deeper than 16"), std::string::npos) << TooDeep.Error;

	// The root counts as a widget, so 2047 children reach the limit of 2048 exactly.
	FUiDocument Wide = MakeUiDocument("Wide");
	for (int Index = 1; Index < 2048; ++Index)
	{
		Wide.Root.Children.push_back(MakeUiWidget(EUiWidgetType::Image, "I" + std::to_string(Index)));
	}
	EXPECT_TRUE(ValidateUiDocument(Wide));
	// The 2049th widget also breaks the opacity rule; the count message wins, without a label.
	FUiWidget Extra = MakeUiWidget(EUiWidgetType::Image, "Extra");
	Extra.Opacity = 5.0f;
	Wide.Root.Children.push_back(Extra);
	EXPECT_EQ(ValidateUiDocument(Wide).Error, "A UI screen may have at most 2048 widgets");
}

// Paths are relative, with forward slashes and no empty, '.' or '..' parts. A trailing slash
// leaves an empty last part, so "ui/" fails. The length limit is 260 characters, and spaces are
// allowed.
TEST(UiValidationTests, ContentPaths)
{
	const std::pair<std::string, bool> Cases[] = {
	    {"", true},
	    {"ui/icons/star.png", true},
	    {"my file.png", true},
	    {"/ui/a.png", false},
	    {"../a.png", false},
	    {"ui/./a.png", false},
	    {"ui//a.png", false},
	    {"ui/", false},
	    {"C:/a.png", false},
	    {"ui\\a.png", false},
	    {"..", false},
	    {std::string(260, 'a'), true},
	    {std::string(261, 'a'), false},
	};
	for (const auto& [Path, bValid] : Cases)
	{
		EXPECT_EQ(IsValidContentPath(Path), bValid) << "'" << Path << "'";
	}
}

// The second argument permits tab and line feed. A carriage return and a zero byte are refused
// even then.
TEST(UiValidationTests, ControlCharacters)
{
	EXPECT_FALSE(HasControlCharacter("a\tb\n", true));
	EXPECT_TRUE(HasControlCharacter("a\tb", false));
	EXPECT_TRUE(HasControlCharacter("a\rb", true));
	// The explicit length keeps the zero byte inside the view. A plain literal would end at it and
	// leave just "a", which has no control character.
	EXPECT_TRUE(HasControlCharacter(std::string_view("a\0b", 3), true));
	// Byte 0x7F and the UTF-8 bytes of accented letters do not count. Where char is signed, bytes
	// from 0x80 up are negative, so comparing them with 0x20 without a cast would report them by
	// mistake.
	EXPECT_FALSE(HasControlCharacter("\x7F\xC3\xA9", false));
}
