/*
 * Checks the panel layout as plain data, with no ImGui frame running: which panel sits in which
 * slot, how the split fractions become rectangles, and how the model is saved and read back. Most
 * tests start from the default layout, change it through the layout functions and then query it.
 * Two pieces of state recur: ChangeCount, which rises when the layout changes, and a built mark,
 * which ConsumeLayoutBuilt reports and clears. The file tests add a temporary folder and a log
 * capture, because a missing file must stay silent while a damaged one must give exactly one
 * warning.
 */
#include "KorvoEditorUi/Shell/EditorLayout.h"

#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>

namespace
{
const ImVec2 Area(1000.0f, 600.0f);

// Compares the four edges with EXPECT, so that one wrong edge does not hide the others; What names
// the rectangle in the failure text.
void ExpectRect(const FLayoutRect& Rect, float X0, float Y0, float X1, float Y1, const char* What)
{
	EXPECT_FLOAT_EQ(Rect.Min.x, X0) << What;
	EXPECT_FLOAT_EQ(Rect.Min.y, Y0) << What;
	EXPECT_FLOAT_EQ(Rect.Max.x, X1) << What;
	EXPECT_FLOAT_EQ(Rect.Max.y, Y1) << What;
}

// The result refers into Geometry, which has to outlive it.
const FLayoutRect& SlotRect(const FLayoutGeometry& Geometry, ELayoutSlot Slot)
{
	return Geometry.Slots[static_cast<std::size_t>(Slot)];
}

float SplitOf(const FEditorLayout& Layout, ELayoutSplit Split)
{
	return Layout.Splits[static_cast<std::size_t>(Split)];
}
} // namespace

TEST(EditorLayout, DefaultPlacesTheSevenPanelsInTheirSlots)
{
	FEditorLayout Layout = MakeDefaultEditorLayout();
	const std::pair<const char*, ELayoutSlot> Expected[] = {
	    {"Place Actors", ELayoutSlot::Left},      {"Outliner", ELayoutSlot::RightTop},
	    {"Details", ELayoutSlot::RightBottom},    {"Render Settings", ELayoutSlot::RightBottom},
	    {"Content Browser", ELayoutSlot::Bottom}, {"Log", ELayoutSlot::Bottom},
	    {"Viewport", ELayoutSlot::Centre},
	};
	// Equal counts, together with the lookups below, rule out an extra panel as well as a missing
	// one.
	ASSERT_EQ(Layout.Panels.size(), std::size(Expected));
	for (const auto& [Name, Slot] : Expected)
	{
		const FLayoutPanel* Panel = FindLayoutPanel(Layout, Name);
		ASSERT_NE(Panel, nullptr) << Name;
		EXPECT_EQ(Panel->Slot, Slot) << Name;
		EXPECT_TRUE(Panel->bVisible) << Name;
	}
	// Where several panels share a slot, the one listed first starts in front: Content Browser
	// before Log, Details before Render Settings.
	EXPECT_EQ(GetFrontLayoutPanel(Layout, ELayoutSlot::Bottom), "Content Browser");
	EXPECT_EQ(GetFrontLayoutPanel(Layout, ELayoutSlot::RightBottom), "Details");
	EXPECT_TRUE(ConsumeLayoutBuilt(Layout));
	EXPECT_FALSE(ConsumeLayoutBuilt(Layout)) << "the rebuild is answered once";
}

TEST(EditorLayout, GeometrySplitsTheAreaByTheFractions)
{
	const FEditorLayout Layout = MakeDefaultEditorLayout();
	// The origin's y of 20 moves all edges down, so the bottom lies at 620 although the area is
	// 600 high.
	const FLayoutGeometry Geometry = ComputeLayoutGeometry(Layout, ImVec2(0, 20), Area);
	// Left 0.17 of 1000; right 0.24 of the 826 after it and its splitter; bottom 0.28 of 600
	// under the centre only; right top 0.38 of 600.
	ExpectRect(SlotRect(Geometry, ELayoutSlot::Left), 0, 20, 170, 620, "left");
	// 0.24 of 826 is 198.24, and the expected edges are whole pixels: the right column is 198 wide
	// and starts at 802, its splitter at 798.
	ExpectRect(SlotRect(Geometry, ELayoutSlot::Centre), 174, 20, 798, 448, "centre");
	// 0.28 of 600 is 168, so the slot starts at 620 - 168 = 452 with its splitter above it from
	// 448.
	ExpectRect(SlotRect(Geometry, ELayoutSlot::Bottom), 174, 452, 798, 620, "bottom");
	// 0.38 of 600 is 228, which ends at 248 after the shift by 20; 4 pixels of splitter follow.
	ExpectRect(SlotRect(Geometry, ELayoutSlot::RightTop), 802, 20, 1000, 248, "right top");
	ExpectRect(SlotRect(Geometry, ELayoutSlot::RightBottom), 802, 252, 1000, 620, "right bottom");
	ExpectRect(Geometry.Splitters[static_cast<std::size_t>(ELayoutSplit::Left)], 170, 20, 174, 620, "left splitter");
	ExpectRect(Geometry.Splitters[static_cast<std::size_t>(ELayoutSplit::Bottom)], 174, 448, 798, 452,
	           "bottom splitter");
}

TEST(EditorLayout, SlotsWithoutShownPanelsGiveTheirRoomAway)
{
	FEditorLayout Layout = MakeDefaultEditorLayout();
	SetLayoutPanelVisible(Layout, "Place Actors", false);
	// The bottom slot holds two panels, so both have to be hidden before it gives its room away.
	SetLayoutPanelVisible(Layout, "Content Browser", false);
	SetLayoutPanelVisible(Layout, "Log", false);
	SetLayoutPanelVisible(Layout, "Outliner", false);
	const FLayoutGeometry Geometry = ComputeLayoutGeometry(Layout, ImVec2(0, 0), Area);
	EXPECT_FALSE(Geometry.bSlotShown[static_cast<std::size_t>(ELayoutSlot::Left)]);
	EXPECT_FALSE(Geometry.bSplitterShown[static_cast<std::size_t>(ELayoutSplit::Left)]);
	// With no left column the right fraction applies to the full 1000: 240 pixels from 760, with
	// the splitter from 756.
	ExpectRect(SlotRect(Geometry, ELayoutSlot::Centre), 0, 0, 756, 600, "centre takes the left and bottom room");
	ExpectRect(SlotRect(Geometry, ELayoutSlot::RightBottom), 760, 0, 1000, 600, "right bottom fills its column");
	// A slot with no shown panel answers with an empty name.
	EXPECT_EQ(GetFrontLayoutPanel(Layout, ELayoutSlot::Bottom), "");
}

TEST(EditorLayout, DraggingASplitterMovesItsFractionWithinBounds)
{
	FEditorLayout Layout = MakeDefaultEditorLayout();
	// Computed once and used for all the drags, so the pixels that one fraction stands for stay
	// fixed: 1000 for Left, 826 for Right, 600 for Bottom and RightTop.
	const FLayoutGeometry Geometry = ComputeLayoutGeometry(Layout, ImVec2(0, 0), Area);
	// The cases run in order on one layout, each going on from the fraction the one before it
	// left. Right and Bottom lie after their splitters, so a positive distance shrinks them: 82.6
	// of 826 takes 0.24 down to 0.14, and -60 of 600 takes 0.28 up to 0.38. The huge distances
	// have to stop at the bounds.
	const struct
	{
		ELayoutSplit Split;
		float Delta;
		float Expected;
	} Cases[] = {
	    {ELayoutSplit::Left, 100.0f, 0.27f},   {ELayoutSplit::Left, 1e6f, MaxLayoutFraction},
	    {ELayoutSplit::Right, 82.6f, 0.14f},   {ELayoutSplit::Right, 1e6f, MinLayoutFraction},
	    {ELayoutSplit::Bottom, -60.0f, 0.38f}, {ELayoutSplit::RightTop, 60.0f, 0.48f},
	};
	for (const auto& Case : Cases)
	{
		const std::uint64_t Before = Layout.ChangeCount;
		DragLayoutSplit(Layout, Geometry, Case.Split, Case.Delta);
		EXPECT_NEAR(SplitOf(Layout, Case.Split), Case.Expected, 1e-5f) << static_cast<int>(Case.Split);
		EXPECT_GT(Layout.ChangeCount, Before);
	}
	const std::uint64_t Before = Layout.ChangeCount;
	// NaN compares false with both bounds, so a plain clamp would let it through into the stored
	// fraction.
	DragLayoutSplit(Layout, Geometry, ELayoutSplit::Left, std::numeric_limits<float>::quiet_NaN());
	// An empty area gives a split no length to divide the distance by.
	DragLayoutSplit(Layout, ComputeLayoutGeometry(Layout, ImVec2(0, 0), ImVec2(0, 0)), ELayoutSplit::Left, 10.0f);
	EXPECT_EQ(Layout.ChangeCount, Before) << "no span or no finite distance moves nothing";
}

TEST(EditorLayout, VisibilityFrontTabsAndResetWork)
{
	FEditorLayout Layout = MakeDefaultEditorLayout();
	// Drops the mark of the initial build, so that the last check can be answered by the reset
	// alone.
	ConsumeLayoutBuilt(Layout);
	SetLayoutPanelVisible(Layout, "Content Browser", false);
	EXPECT_EQ(GetFrontLayoutPanel(Layout, ELayoutSlot::Bottom), "Log") << "the next shown tab takes over";
	// Bringing a hidden panel to the front also shows it again.
	BringLayoutPanelToFront(Layout, "Content Browser");
	EXPECT_TRUE(IsLayoutPanelVisible(Layout, "Content Browser"));
	EXPECT_EQ(GetFrontLayoutPanel(Layout, ELayoutSlot::Bottom), "Content Browser");
	BringLayoutPanelToFront(Layout, "Log");
	EXPECT_EQ(GetFrontLayoutPanel(Layout, ELayoutSlot::Bottom), "Log");

	// Unknown names are accepted and ignored: neither call may add a panel, and the query answers
	// false.
	BringLayoutPanelToFront(Layout, "No Such Panel");
	SetLayoutPanelVisible(Layout, "No Such Panel", false);
	EXPECT_FALSE(IsLayoutPanelVisible(Layout, "No Such Panel"));

	SetLayoutPanelVisible(Layout, "Outliner", false);
	// Index 0 is the Left split. The direct write bypasses the layout functions, and the count is
	// read after it, so any rise comes from the reset.
	Layout.Splits[0] = 0.5f;
	const std::uint64_t Before = Layout.ChangeCount;
	ResetEditorLayout(Layout);
	EXPECT_TRUE(IsLayoutPanelVisible(Layout, "Outliner"));
	EXPECT_FLOAT_EQ(Layout.Splits[0], 0.17f);
	EXPECT_EQ(GetFrontLayoutPanel(Layout, ELayoutSlot::Bottom), "Content Browser");
	EXPECT_GT(Layout.ChangeCount, Before);
	EXPECT_TRUE(ConsumeLayoutBuilt(Layout));
}

TEST(EditorLayoutFile, SavedLayoutComesBackAsItWas)
{
	const FTempFolder Temp;
	const std::filesystem::path File = Temp.Get() / "EditorLayout.ini";
	FEditorLayout Layout = MakeDefaultEditorLayout();
	Layout.Splits = {0.2f, 0.3125f, 0.1f, 0.5f};
	SetLayoutPanelVisible(Layout, "Place Actors", false);
	SetLayoutPanelVisible(Layout, "Render Settings", false);
	BringLayoutPanelToFront(Layout, "Log");
	// The places cover a name with a space, a name made of ImGui's "###" ID form and a negative
	// position, all of which the text form must carry.
	Layout.ToolPlaces = {{"Script Editor", ImVec2(120, 80), ImVec2(640, 460)},
	                     {"###CollisionEditor", ImVec2(-10, 300), ImVec2(900, 500)}};
	ASSERT_TRUE(SaveEditorLayout(Layout, File));
	// Counts the folder's entries; the layout file itself is the one expected.
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Temp.Get()), std::filesystem::directory_iterator()), 1)
	    << "no temporary file stays beside the layout";

	// Starts capturing after the save, so the check concerns what loading logs.
	FLogCapture Log;
	FEditorLayout Loaded = LoadEditorLayout(File);
	EXPECT_TRUE(Log.Take().empty());
	EXPECT_FALSE(ConsumeLayoutBuilt(Loaded)) << "a saved layout is no rebuild";
	// Exact comparison: the text has to keep enough digits to give back the very same floats.
	EXPECT_EQ(Loaded.Splits, Layout.Splits);
	EXPECT_FALSE(IsLayoutPanelVisible(Loaded, "Place Actors"));
	EXPECT_FALSE(IsLayoutPanelVisible(Loaded, "Render Settings"));
	EXPECT_TRUE(IsLayoutPanelVisible(Loaded, "Details"));
	EXPECT_EQ(GetFrontLayoutPanel(Loaded, ELayoutSlot::Bottom), "Log");
	ASSERT_EQ(Loaded.ToolPlaces.size(), 2u);
	EXPECT_EQ(Loaded.ToolPlaces[0].Name, "Script Editor");
	EXPECT_EQ(Loaded.ToolPlaces[1].Pos.x, -10.0f);
	EXPECT_EQ(Loaded.ToolPlaces[1].Size.y, 500.0f);
	// Writing the loaded layout again compares everything the file holds at once, including parts
	// not checked one by one above.
	EXPECT_EQ(WriteEditorLayoutText(Loaded), WriteEditorLayoutText(Layout));
}

TEST(EditorLayoutFile, MissingFileBuildsTheDefaultSilently)
{
	const FTempFolder Temp;
	FLogCapture Log;
	FEditorLayout Layout = LoadEditorLayout(Temp.Get() / "EditorLayout.ini");
	EXPECT_TRUE(Log.Take().empty());
	// No file means a fresh default, which is marked as built, unlike a layout read from a file.
	EXPECT_TRUE(ConsumeLayoutBuilt(Layout));
	EXPECT_FALSE(ConsumeLayoutBuilt(Layout));
}

TEST(EditorLayoutFile, DamagedFilesFallBackToTheDefaultOnceWithAWarning)
{
	const struct
	{
		const char* Text;
		const char* Problem;
	} Cases[] = {
	    {"", "It is empty."},
	    {"[Window][Debug]\nPos=60,60\n", "It does not start with \"KorvoEditorLayout 1\"."},
	    {"KorvoEditorLayout 1\nSplit Left 2\n", "Line 2 is not a known split with a fraction between 0.05 and 0.9."},
	    {"KorvoEditorLayout 1\nSplit Left nan\n", "Line 2 is not a known split with a fraction between 0.05 and 0.9."},
	    {"KorvoEditorLayout 1\nSplit Middle 0.2\n",
	     "Line 2 is not a known split with a fraction between 0.05 and 0.9."},
	    {"KorvoEditorLayout 1\n\nFront Top Log\n", "Line 3 names no panel slot."},
	    {"KorvoEditorLayout 1\nDock Log\n", "Line 2 has the unknown key 'Dock'."},
	    {"KorvoEditorLayout 1\nTool 1 2 3 Script Editor\n",
	     "Line 2 is not a tool window place: four whole numbers and a name."},
	    {"KorvoEditorLayout 1\nTool 1 2 0 4 Script Editor\n",
	     "Line 2 is not a tool window place: four whole numbers and a name."},
	    {"KorvoEditorLayout 1\nTool 1 2 3 4\n", "Line 2 is not a tool window place: four whole numbers and a name."},
	};
	const FTempFolder Temp;
	for (const auto& Case : Cases)
	{
		// Writes to the same name in each round, so the case's text replaces the one before.
		const std::filesystem::path File = Temp.Write("EditorLayout.ini", Case.Text);
		FLogCapture Log;
		FEditorLayout Layout = LoadEditorLayout(File);
		const std::vector<FCapturedLine> Lines = Log.Take();
		// Stops here on any other count, since the checks below read Lines[0].
		ASSERT_EQ(Lines.size(), 1u) << Case.Text;
		EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
		EXPECT_EQ(Lines[0].Message, "The panel layout '" + File.string() +
		                                "' is not usable, so the default layout is used: " + Case.Problem);
		// Shows that the layout is the built default and not the part of the file read before the
		// bad line.
		EXPECT_TRUE(ConsumeLayoutBuilt(Layout)) << Case.Text;
		EXPECT_FLOAT_EQ(Layout.Splits[0], 0.17f);
	}
}

TEST(EditorLayoutFile, UnknownPanelsAndForeignFrontsArePassedOver)
{
	// Windows line ends must not become part of a name: with a trailing return character, "Log"
	// would not be found. Panel names may contain spaces, so the name runs to the end of the line.
	const TResult<FEditorLayout> Parsed =
	    ParseEditorLayoutText("KorvoEditorLayout 1\r\nHidden Old Panel\r\nFront Left Log\r\nFront Bottom Log\r\n");
	ASSERT_TRUE(Parsed) << Parsed.Error;
	EXPECT_EQ(GetFrontLayoutPanel(Parsed.Value, ELayoutSlot::Left), "Place Actors") << "Log is not a left panel";
	EXPECT_EQ(GetFrontLayoutPanel(Parsed.Value, ELayoutSlot::Bottom), "Log");
	// Applying what a file says does not count as a change.
	EXPECT_EQ(Parsed.Value.ChangeCount, 0u);
}

TEST(EditorLayoutFile, SaveNamesTheFileItCouldNotWrite)
{
	const FTempFolder Temp;
	// The parent folder does not exist, so the file cannot be created.
	const std::filesystem::path File = Temp.Get() / "missing" / "EditorLayout.ini";
	const FStatus Saved = SaveEditorLayout(MakeDefaultEditorLayout(), File);
	EXPECT_FALSE(Saved);
	// rfind with position 0 can match at the start alone, so this tests a prefix and leaves the
	// reason after it open.
	EXPECT_EQ(Saved.Error.rfind("Cannot save the panel layout to '" + File.string() + "'", 0), 0u) << Saved.Error;
}
