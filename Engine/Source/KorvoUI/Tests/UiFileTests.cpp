/*
 * Checks the text form of a screen in both directions: writing must give exact bytes, and reading
 * must give back the same document or one exact error message. Most reading tests paste fragments
 * of JSON into a minimal valid file, so that one chosen detail is wrong or at a limit. Round trips
 * are compared as text, by writing what was read once more. Missing keys take the starting value
 * of the widget's type, which is why the writer can leave such values out.
 */
#include "KorvoUI/UiFile.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The file of a new document named Menu, byte for byte.
constexpr const char* MenuFile = "{\n"
                                 "\t\"Type\": \"UI\",\n"
                                 "\t\"Version\": 1,\n"
                                 "\t\"Name\": \"Menu\",\n"
                                 "\t\"ReferenceSize\": [\n"
                                 "\t\t1920.0,\n"
                                 "\t\t1080.0\n"
                                 "\t],\n"
                                 "\t\"ScaleMode\": \"ScaleWithScreen\",\n"
                                 "\t\"Match\": 0.5,\n"
                                 "\t\"Root\": {\n"
                                 "\t\t\"Name\": \"Root\",\n"
                                 "\t\t\"Type\": \"Panel\",\n"
                                 "\t\t\"AnchorMax\": [\n"
                                 "\t\t\t1.0,\n"
                                 "\t\t\t1.0\n"
                                 "\t\t],\n"
                                 "\t\t\"OffsetMax\": [\n"
                                 "\t\t\t0.0,\n"
                                 "\t\t\t0.0\n"
                                 "\t\t]\n"
                                 "\t}\n"
                                 "}\n";

// A screen file whose root holds the given children text (JSON array elements).
std::string MakeFile(const std::string& Children, const std::string& Extra = "")
{
	// Extra lands right after the value of Name, so it must begin with its own comma, and Children
	// must bring the commas between its elements. Neither is checked here, and an empty Children
	// gives an empty list.
	return R"({"Type": "UI", "Version": 1, "Name": "S")" + Extra +
	       R"(, "Root": {"Name": "Root", "Type": "Panel", "AnchorMax": [1, 1], "OffsetMax": [0, 0], "Children": [)" +
	       Children + "]}}";
}

// Builds from the inside out: the deepest widget first, then one wrapper for each level down to 1.
// Nested(2) gives W1 holding W2. Inside MakeFile the root adds one more level, so the file is
// Depth + 1 levels deep.
std::string Nested(int Depth)
{
	std::string Text = R"({"Name": "W)" + std::to_string(Depth) + R"("})";
	for (int Level = Depth - 1; Level >= 1; --Level)
	{
		Text = R"({"Name": "W)" + std::to_string(Level) + R"(", "Children": [)" + Text + "]}";
	}
	return Text;
}
} // namespace

TEST(UiFileTests, NewDocumentIsWrittenExactly)
{
	const std::string Text = SerializeUiDocument(MakeUiDocument("Menu"));
	// Comparing bytes fixes the key order, the tabs, the decimal point in whole floats and the
	// final newline. Any change to the writer that touches one of these fails here.
	EXPECT_EQ(Text, MenuFile);
	const TResult<FUiDocument> Read = ParseUiDocument(Text);
	ASSERT_TRUE(Read) << Read.Error;
	EXPECT_EQ(SerializeUiDocument(Read.Value), Text);
}

TEST(UiFileTests, OnlyValuesThatDifferFromTheTypeStartAreWritten)
{
	FUiDocument Document = MakeUiDocument("Menu");
	FUiWidget Play = MakeUiWidget(EUiWidgetType::Button, "Play");
	FUiWidget White = MakeUiWidget(EUiWidgetType::Button, "White");
	White.Color = {1, 1, 1, 1};
	FUiWidget Grey = MakeUiWidget(EUiWidgetType::Panel, "Grey");
	Grey.Color = {0.2f, 0.2f, 0.2f, 1.0f};
	Document.Root.Children = {Play, White, Grey, MakeUiWidget(EUiWidgetType::Text, "Label")};
	const std::string Text = SerializeUiDocument(Document);
	// Cuts from the widget's name to the next closing brace, which is its own as long as it has no
	// children. The name must occur in the text, or substr throws.
	const auto Section = [&Text](const char* Name)
	{
		const std::size_t Start = Text.find(std::string("\"Name\": \"") + Name + "\"");
		return Text.substr(Start, Text.find('}', Start) - Start);
	};
	EXPECT_EQ(Section("Play").find("\"Color\""), std::string::npos) << "the Button's own starting colour";
	// The five tabs are the depth of a colour component: root, its keys, the child object, the
	// child's keys, then the array.
	EXPECT_NE(Section("White").find("\"Color\": [\n\t\t\t\t\t1.0,"), std::string::npos) << Section("White");
	// 0.2f is not exactly 0.2. Written as a double with all its digits it reads back to the same
	// float, which the exact round trip below needs.
	EXPECT_NE(Section("Grey").find("0.20000000298023224"), std::string::npos) << "floats are written exactly";
	// The colon is part of the search because the widget's Type value is also \"Text\"; only a key
	// is followed by a colon.
	EXPECT_EQ(Section("Label").find("\"Text\":"), std::string::npos);

	const TResult<FUiDocument> Read = ParseUiDocument(Text);
	ASSERT_TRUE(Read) << Read.Error;
	EXPECT_EQ(Read.Value.Root.Children[3].Text, "Text") << "a Text without a Text key reads as 'Text'";
	EXPECT_EQ(SerializeUiDocument(Read.Value), Text) << "the round trip is exact";
	EXPECT_EQ(Read.Value.Root.Children[1].Color, glm::vec4(1.0f));
}

TEST(UiFileTests, InvalidUtf8IsReplacedInsteadOfThrowing)
{
	FUiDocument Document = MakeUiDocument("Menu");
	FUiWidget Label = MakeUiWidget(EUiWidgetType::Text, "Label");
	// 0xC3 opens a two-byte sequence but a space follows, so only that byte is replaced and the
	// space survives. The space also ends the hex escape, which would otherwise swallow the 'b' as
	// a further digit.
	Label.Text = "bad \xC3 byte";
	Document.Root.Children.push_back(Label);
	const std::string Text = SerializeUiDocument(Document);
	EXPECT_NE(Text.find("bad \xEF\xBF\xBD byte"), std::string::npos);
	EXPECT_TRUE(ParseUiDocument(Text));
}

TEST(UiFileTests, ReadingReportsTheFirstProblem)
{
	// The expected texts also fix the order of the checks. A wrong Match is reported although Root
	// is missing too, and a wrong Name comes before a wrong Type in the same widget. A path quotes
	// the widget's name only once Name and Type have both been read, so the unknown Type of 'D' is
	// reported without it. Version 1.0 is refused because JSON stores it as a float, even though
	// its value is whole.
	const std::pair<std::string, std::string> Cases[] = {
	    {"{", "The UI file is not valid JSON"},
	    {"[1]", "The UI file is not valid JSON"},
	    {"// note\n{}", "The UI file is not valid JSON"},
	    {R"({"Type": "ui"})", "The file is not a UI screen (its Type is not \"UI\")"},
	    {R"({"Type": 5})", "The file is not a UI screen (its Type is not \"UI\")"},
	    {R"({"Type": "UI"})", "The UI screen file has no \"Version\" (a whole number)"},
	    {R"({"Type": "UI", "Version": 1.0})", "The \"Version\" of the UI screen file must be a whole number"},
	    {R"({"Type": "UI", "Version": 2})",
	     "The UI screen file has version 2, newer than the version 1 that this KORVO reads: update KORVO to open it"},
	    {R"({"Type": "UI", "Version": 1, "Match": "half"})", "The screen: Match must be a number"},
	    {R"({"Type": "UI", "Version": 1})", "The UI file has no Root"},
	    {R"({"Type": "UI", "Version": 1, "Root": 3})", "Root: a widget must be an object"},
	    {MakeFile(R"({"Name": "A"}, {"Name": "Title", "FontSize": "big"})"),
	     "Root/Children[1] 'Title': FontSize must be a number"},
	    {MakeFile(R"({"Name": "A"}, {"Name": "B"}, {"Name": "C"}, {"Name": "D", "Type": "Label"})"),
	     "Root/Children[3]: the Type 'Label' is not one of Panel, Image, Text, Button, ProgressBar, Slider, Checkbox, "
	     "Crosshair, Shape"},
	    {MakeFile(R"({"Name": 4, "Type": "Label"})"), "Root/Children[0]: Name must be text"},
	    {MakeFile(R"({"Name": "A", "Opacity": "1"})"), "Root/Children[0] 'A': Opacity must be a number"},
	    {MakeFile(R"({"Name": "A", "AnchorMin": [0, 0, 0]})"), "Root/Children[0] 'A': AnchorMin must be 2 numbers"},
	    {MakeFile(R"({"Name": "A", "Align": "center"})"),
	     "Root/Children[0] 'A': Align must be one of Start, Center, End, Stretch"},
	    {MakeFile(R"({"Name": "A", "Visible": 1})"), "Root/Children[0] 'A': Visible must be true or false"},
	    {R"({"Type": "UI", "Version": 1, "Root": {"Name": "Root", "Children": {}}})",
	     "Root 'Root': Children must be a list"},
	    {MakeFile(R"({"Name": "S1", "Type": "Slider", "Min": 1, "Max": 1})"),
	     "Widget 'S1' (Root/Children[0]): Min must be less than Max, with Value between them"},
	    {MakeFile(Nested(17)),
	     "Root/Children[0]/Children[0]/Children[0]/Children[0]/Children[0]/Children[0]/Children[0]/"
	     "Children[0]/Children[0]/Children[0]/Children[0]/Children[0]/Children[0]/Children[0]/"
	     "Children[0]/Children[0]/Children[0]: the screen has too many widgets or is nested too deep"},
	};
	for (const auto& [Text, Expected] : Cases)
	{
		const TResult<FUiDocument> Result = ParseUiDocument(Text);
		EXPECT_FALSE(Result) << Text;
		EXPECT_EQ(Result.Error, Expected) << Text;
	}
}

TEST(UiFileTests, LimitsAndLenientKeys)
{
	// Sixteen nested widgets plus the root make 17 levels, the deepest that is read; the case with
	// Nested(17) in the test above is one level too many.
	EXPECT_TRUE(ParseUiDocument(MakeFile(Nested(16)))) << "17 nested levels are read";
	// Unknown keys are skipped both on the screen (Unknown) and on a widget (Colour), so neither
	// may cause an error.
	const TResult<FUiDocument> Lenient =
	    ParseUiDocument(MakeFile(R"({"Name": "A", "FontSize": 24, "Colour": [1, 1, 1, 1]})", R"(, "Unknown": true)"));
	ASSERT_TRUE(Lenient) << Lenient.Error;
	EXPECT_EQ(Lenient.Value.Root.Children[0].FontSize, 24.0f) << "an integer is a number";

	std::string Many;
	// Starting at 1 gives 2047 children, which together with the root make exactly 2048 widgets.
	for (int Index = 1; Index < 2048; ++Index)
	{
		Many += (Index > 1 ? ", " : "") + std::string(R"({"Name": "I)") + std::to_string(Index) + R"("})";
	}
	EXPECT_TRUE(ParseUiDocument(MakeFile(Many))) << "2048 widgets are read";
	const TResult<FUiDocument> TooMany = ParseUiDocument(MakeFile(Many + R"(, {"Name": "Last"})"));
	// The extra child has index 2047 counted from zero and is widget 2049, the first one past the
	// limit.
	EXPECT_EQ(TooMany.Error, "Root/Children[2047]: the screen has too many widgets or is nested too deep");

	const TResult<FUiDocument> EmptyChildren = ParseUiDocument(MakeFile(""));
	ASSERT_TRUE(EmptyChildren);
	// An empty list reads like no list at all, so the key is not written back.
	EXPECT_EQ(SerializeUiDocument(EmptyChildren.Value).find("Children"), std::string::npos);
}
