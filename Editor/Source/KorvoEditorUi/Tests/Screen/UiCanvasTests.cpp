/*
 * Drives the screen editor's canvas through simulated ImGui frames and checks the selection,
 * edits, view and drawing that result, beside table tests of the snapping, creation rectangle and
 * ruler functions. A screen is written into a temporary project, opened in a panel and drawn in a
 * window of fixed size. A mapping made from that window's canvas area turns layout points into
 * pixels for the mouse, and input shows its effect only once a draw function has run. The mapping
 * is a snapshot of the zoom and leaves out the pan, so it goes stale when the view moves.
 */
#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <gtest/gtest.h>

namespace
{
// A temporary project whose screen "UI/Canvas.kui" holds Document, open in a panel.
struct FCanvasProject
{
	// Members are built in this order, and Panel's constructor reads Project's folder, so Project
	// has to stay ahead of Panel.
	FTempFolder Project;
	FEditorSession Session;
	FUiEditorPanel Panel;

	explicit FCanvasProject(const FUiDocument& Document) : Panel(Project.Get() / "Content")
	{
		// The panel is built on the Content folder and opens the screen by a path relative to it,
		// so the file has to be on disk under Content before Open runs.
		Project.Write("Content/UI/Canvas.kui", SerializeUiDocument(Document));
		Panel.Open("UI/Canvas.kui", Session);
	}
};

// An 800 x 450 screen holding one Panel pinned to the top left corner.
FUiDocument MakeCanvasWithPanel(const char* Name, glm::vec2 OffsetMin, glm::vec2 OffsetMax)
{
	FUiDocument Document = MakeUiDocument("Canvas");
	Document.ReferenceSize = {800.0f, 450.0f};
	FUiWidget Widget = MakeUiWidget(EUiWidgetType::Panel, Name);
	// With both anchors on the top left corner the offsets are plain layout coordinates: {100,
	// 100} and {200, 150} give a box 100 wide and 50 high.
	Widget.AnchorMin = Widget.AnchorMax = {0.0f, 0.0f};
	Widget.OffsetMin = OffsetMin;
	Widget.OffsetMax = OffsetMax;
	Document.Root.Children.push_back(Widget);
	return Document;
}

// Opens the fixed 900 x 560 window the canvas is drawn in; Corner and Avail are where the
// canvas area starts and how much room it has above the status line.
void BeginCanvasWindow(ImVec2& Corner, ImVec2& Avail)
{
	// Position and size are set on each call, so the canvas area stays put from frame to frame and
	// a mapping made after one frame fits the next.
	ImGui::SetNextWindowPos(ImVec2(0, 0));
	ImGui::SetNextWindowSize(ImVec2(900, 560));
	// NoMove keeps a drag that starts in the window from moving the window itself.
	ImGui::Begin("Canvas", nullptr, ImGuiWindowFlags_NoMove);
	Corner = ImGui::GetCursorScreenPos();
	Avail = ImGui::GetContentRegionAvail();
	Avail.y -= ImGui::GetTextLineHeightWithSpacing();
}

// Screen position of an 800 x 450 layout point when the screen is centred in the area at
// CanvasMin of the given size.
struct FCanvasMapping
{
	ImVec2 Origin;
	float Zoom = 1.0f;

	ImVec2 operator()(float X, float Y) const { return ImVec2(Origin.x + X * Zoom, Origin.y + Y * Zoom); }
};

FCanvasMapping MapCanvas(ImVec2 CanvasMin, ImVec2 Size, float Zoom)
{
	// Half of the room the zoomed screen leaves free goes before it on each axis: at zoom 1 an
	// area of 900 x 500 puts the origin 50 pixels right of CanvasMin and 25 below it.
	return {ImVec2(CanvasMin.x + (Size.x - 800.0f * Zoom) * 0.5f, CanvasMin.y + (Size.y - 450.0f * Zoom) * 0.5f), Zoom};
}

// Document's canvas in a window that passes on its focus and the panel's keys, then runs the
// panel's pending changes as the editor does; drawn for three frames.
struct FCanvasView
{
	// Panel refers into Canvas and Draw captures this, so both belong to the object they were made
	// in; a copy would go on drawing the first one. Canvas also has to be declared before Panel,
	// which binds to it.
	FCanvasProject Canvas;
	FUiEditorPanel& Panel = Canvas.Panel;
	FImguiFixture Ui;
	ImVec2 CanvasMin;
	ImVec2 Avail;
	const FImguiFixture::FDrawFunction Draw = [this]
	{
		BeginCanvasWindow(CanvasMin, Avail);
		// The focus is read inside the window and ahead of DrawCanvas and HandleKeys, so both work
		// with this frame's value.
		Panel.bFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
		Panel.DrawCanvas();
		Panel.HandleKeys(Canvas.Session);
		ImGui::End();
		// Runs after End, so pending changes are applied once the canvas and the keys are through
		// with this frame.
		Panel.RunPending();
	};

	explicit FCanvasView(const FUiDocument& Document) : Canvas(Document) { Ui.RunFrames(3, Draw); }

	// Uses the zoom of the last drawn frame and takes the pan as zero; once the view has been
	// panned, LayoutUnder is the one that matches.
	FCanvasMapping Map() const { return MapCanvas(CanvasMin, Avail, Panel.Zoom); }
};

TEST(UiCanvasTests, SnappingAndTheResizeRule)
{
	struct FCase
	{
		float Edge;
		float Delta;
		float Step;
		float Expected;
	};
	// Edge + Delta is rounded to a multiple of Step and handed back as a delta: 3 + 14 = 17 goes
	// to 20, which gives 17; 3 + 14.4 = 17.4 goes to 17, which gives 14; 100 - 4 = 96 is a
	// multiple of 8 already, so -4 stays.
	const FCase Cases[] = {
	    {3.0f, 14.0f, 10.0f, 17.0f}, // the edge lands on 20
	    {3.0f, 14.4f, 1.0f, 14.0f},  // whole units
	    {100.0f, -4.0f, 8.0f, -4.0f},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(SnapCanvasDelta(Case.Edge, Case.Delta, Case.Step), Case.Expected) << Case.Edge << "+" << Case.Delta;
	}

	FUiWidget Widget = MakeUiWidget(EUiWidgetType::Panel, "Box");
	Widget.AnchorMin = Widget.AnchorMax = {0.0f, 0.0f};
	FCanvasDrag Drag;
	Drag.Kind = 1;
	Drag.bResize = true;
	Drag.Handle = 7;
	Drag.StartOffsetMin = {10.0f, 10.0f};
	Drag.StartOffsetMax = {50.0f, 30.0f};
	// The left edge would go to 10 + 100 = 110, beyond the right edge at 50, so it is held at 49
	// and the right edge stays put.
	ApplyCanvasDrag(Drag, true, {100.0f, 0.0f}, Widget);
	EXPECT_EQ(Widget.OffsetMin.x, 49.0f) << "the left handle past the right edge stops at a width of 1";
	EXPECT_EQ(Widget.OffsetMax.x, 50.0f);
	Drag.Handle = 4;
	// The delta counts from the drag's start offsets, not from the widget as the last call left
	// it: OffsetMin.x is 49 here and comes back to 10, while the far corner goes to 50 + 5 = 55
	// and 30 + 6 = 36.
	ApplyCanvasDrag(Drag, false, {5.0f, 6.0f}, Widget);
	EXPECT_EQ(Widget.OffsetMin, glm::vec2(10.0f, 10.0f)) << "in a row only the far sides move";
	EXPECT_EQ(Widget.OffsetMax, glm::vec2(55.0f, 36.0f));
}

TEST(UiCanvasTests, SelectMoveAndResizeAreOneUndoStepPerGesture)
{
	FCanvasView View(MakeCanvasWithPanel("Box", {100.0f, 100.0f}, {200.0f, 150.0f}));
	FUiEditorPanel& Panel = View.Panel;
	FImguiFixture& Ui = View.Ui;
	const FImguiFixture::FDrawFunction& Draw = View.Draw;
	// Nothing below zooms or pans, so one mapping serves the whole test.
	const FCanvasMapping At = View.Map();

	Ui.Click(At(150, 125), Draw);
	EXPECT_EQ(Panel.Model.Selection, "Box");
	EXPECT_TRUE(Panel.Model.UndoSteps.empty()) << "a click selects without an edit";

	Panel.bSnap = true;
	Panel.GridSize = 10;
	// The pointer moves by (34, 16): the left edge goes from 100 to 134 and snaps to 130, the top
	// from 100 to 116 and snaps to 120. The size is kept, so the box now ends at (230, 170), which
	// is where the resize below takes hold.
	Ui.Drag(At(150, 125), At(184, 141), Draw, 6);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Panel.Model.Find("Box")->OffsetMin, glm::vec2(130.0f, 120.0f)) << "the left and top edges snap";
	EXPECT_EQ(Panel.Model.UndoSteps.size(), 1u);
	// With the key empty the next gesture cannot merge into this step, so the resize below makes a
	// second one.
	EXPECT_TRUE(Panel.Model.LastMergeKey.empty()) << "release ends the step";

	Panel.bSnap = false;
	Ui.Drag(At(230, 170), At(250, 180), Draw, 5);
	Ui.RunFrames(2, Draw);
	// Unsnapped moves are whole units of a mouse that ImGui keeps on whole pixels.
	EXPECT_NEAR(Panel.Model.Find("Box")->OffsetMax.x, 250.0f, 1.0f) << "the bottom-right handle resizes";
	EXPECT_NEAR(Panel.Model.Find("Box")->OffsetMax.y, 180.0f, 1.0f);
	EXPECT_EQ(Panel.Model.Find("Box")->OffsetMin, glm::vec2(130.0f, 120.0f));
	EXPECT_EQ(Panel.Model.UndoSteps.size(), 2u);

	Ui.Click(At(600, 400), Draw);
	EXPECT_TRUE(Panel.Model.Selection.empty()) << "empty space clears the selection";
	// The box now covers about (130, 120) to (250, 180), so this point is on it, while (600, 400)
	// was not.
	Ui.DoubleClick(At(150, 140), Draw);
	// ASSERT ends the test if no request was made, since the lines below read through the
	// optional.
	ASSERT_TRUE(Panel.ScriptRequest.has_value());
	EXPECT_EQ(Panel.ScriptRequest->Screen, "Canvas");
	EXPECT_TRUE(Panel.ScriptRequest->Widget.empty()) << "a Panel has no handler of its own";
	EXPECT_EQ(Panel.Model.Selection, "Box");
}
TEST(UiCanvasTests, CreationRectanglesFollowTheModifiers)
{
	struct FCase
	{
		const char* Label;
		glm::vec2 End;
		EUiTool Tool;
		float Step;
		bool bShift;
		bool bAlt;
		FCreateRect Expected;
	};
	const glm::vec2 Start(100.0f, 100.0f);
	// A movement of (2, 1) counts as a click and gives an empty rectangle at the start. With a
	// step of 10, 163 and 128 snap to 160 and 130. Shift takes the longer side, 60, for both. Alt
	// mirrors the distance (20, 10) about the start. A panel only 1 high grows to 4, but a line
	// keeps its height of 1. A line drawn upwards ends at y 60, above its start at 100; Min and
	// Max cannot hold that direction, so bFlip does.
	const FCase Cases[] = {
	    {"a click", {102, 101}, EUiTool::Panel, 10.0f, false, false, {{100, 100}, {100, 100}, true, false}},
	    {"a drag snapped", {163, 128}, EUiTool::Panel, 10.0f, false, false, {{100, 100}, {160, 130}, false, false}},
	    {"Shift makes a square",
	     {160, 120},
	     EUiTool::Ellipse,
	     1.0f,
	     true,
	     false,
	     {{100, 100}, {160, 160}, false, false}},
	    {"Alt grows from the centre",
	     {120, 110},
	     EUiTool::Panel,
	     1.0f,
	     false,
	     true,
	     {{80, 90}, {120, 110}, false, false}},
	    {"at least 4 x 4", {150, 101}, EUiTool::Panel, 1.0f, false, false, {{100, 100}, {150, 104}, false, false}},
	    {"a rising line flips", {150, 60}, EUiTool::Line, 1.0f, false, false, {{100, 60}, {150, 100}, false, true}},
	    {"a flat line stays flat",
	     {150, 101},
	     EUiTool::Line,
	     1.0f,
	     false,
	     false,
	     {{100, 100}, {150, 101}, false, false}},
	};
	for (const FCase& Case : Cases)
	{
		const FCreateRect Rect = MakeCreateRect(Start, Case.End, Case.Tool, Case.Step, Case.bShift, Case.bAlt);
		EXPECT_EQ(Rect.Min, Case.Expected.Min) << Case.Label;
		EXPECT_EQ(Rect.Max, Case.Expected.Max) << Case.Label;
		EXPECT_EQ(Rect.bClick, Case.Expected.bClick) << Case.Label;
		EXPECT_EQ(Rect.bFlip, Case.Expected.bFlip) << Case.Label;
	}
}

TEST(UiCanvasTests, ACreationToolDrawsOneWidgetIntoTheContainerUnderThePointer)
{
	FCanvasView View(MakeCanvasWithPanel("Card", {400.0f, 100.0f}, {700.0f, 400.0f}));
	FUiEditorPanel& Panel = View.Panel;
	FImguiFixture& Ui = View.Ui;
	const FImguiFixture::FDrawFunction& Draw = View.Draw;
	const FCanvasMapping At = View.Map();

	Panel.bSnap = true;
	Panel.GridSize = 10;
	Ui.TapKey('M', Draw);
	EXPECT_EQ(Panel.Tool, EUiTool::Rectangle);
	// The corners snap to (450, 150) and (550, 230). The card starts at (400, 100), so the stored
	// offsets are (50, 50) and (150, 130).
	Ui.Drag(At(451, 149), At(549, 231), Draw, 5);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Panel.Tool, EUiTool::Select) << "the tool goes back to Select";
	const FUiWidget* Shape = Panel.Model.Find("Shape");
	ASSERT_NE(Shape, nullptr);
	EXPECT_EQ(Panel.Model.FindParent("Shape")->Name, "Card");
	EXPECT_EQ(Shape->Shape, EUiShape::Rectangle);
	EXPECT_EQ(Shape->OffsetMin, glm::vec2(50.0f, 50.0f)) << "snapped and relative to the card";
	EXPECT_EQ(Shape->OffsetMax, glm::vec2(150.0f, 130.0f));
	EXPECT_EQ(Panel.Model.UndoSteps.size(), 1u);

	Ui.TapKey('B', Draw);
	// This point is outside the card, which starts at (400, 100), so the button goes to Root.
	Ui.Click(At(100, 100), Draw);
	Ui.RunFrames(2, Draw);
	const FUiWidget* Button = Panel.Model.Find("Button");
	ASSERT_NE(Button, nullptr) << "a click makes a widget of its default size";
	EXPECT_EQ(Button->Text, "Button");
	EXPECT_EQ(Panel.Model.FindParent("Button")->Name, "Root");
	EXPECT_EQ(Panel.Model.UndoSteps.size(), 2u);

	Ui.TapKey('E', Draw);
	// Escape takes back one thing at a time: with a tool active it returns to Select and leaves
	// the selection, and the next press clears the selection.
	Ui.TapKey(256, Draw);
	EXPECT_EQ(Panel.Tool, EUiTool::Select) << "Escape drops the tool first";
	EXPECT_EQ(Panel.Model.Selection, "Button");
	Ui.TapKey(256, Draw);
	EXPECT_TRUE(Panel.Model.Selection.empty());
}
TEST(UiCanvasTests, GuidesAttractEdgesAndRulersStepOneTwoFive)
{
	struct FCase
	{
		float Edge;
		float Extent;
		float Delta;
		float Snapped;
		std::vector<float> Guides;
		float Expected;
	};
	// The result is a delta. A guide at 121 needs 21, which replaces the grid's 20 and need not
	// lie on the grid. The guide at 200 is much farther than the reach of 6 from the moved edges
	// near 118 and 168, so Snapped comes back as it is. Guides at 122 and 119 would need 22 and
	// 19, and 19 is closer to the pointer's 18.
	const FCase Cases[] = {
	    {100.0f, 50.0f, 18.0f, 20.0f, {121.0f}, 21.0f},         // the near edge meets the guide
	    {100.0f, 50.0f, 18.0f, 20.0f, {170.0f}, 20.0f},         // the far edge meets it: 150 + 20
	    {100.0f, 50.0f, 18.0f, 20.0f, {200.0f}, 20.0f},         // too far: the grid stays
	    {100.0f, 50.0f, 18.0f, 20.0f, {122.0f, 119.0f}, 19.0f}, // the nearer one wins
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(SnapCanvasToGuides(Case.Edge, Case.Extent, Case.Delta, Case.Snapped, Case.Guides, 6.0f),
		          Case.Expected);
	}
	struct FStepCase
	{
		float PixelsPerUnit;
		float Minor;
		int LabelEvery;
		int MiddleEvery;
	};
	// The major step is the smallest of 1, 2 or 5 times a power of ten that covers at least 70
	// pixels, and Minor times LabelEvery gives it. At 0.3 pixels a unit, 200 units cover 60 pixels
	// and 500 cover 150, so 500 is taken, in five parts of 100. Tenths and quarters have a mark in
	// the middle; fifths have none, so MiddleEvery is 0. When no step is wide enough the result is
	// that of a major of 1.
	const FStepCase Steps[] = {
	    {1.0f, 10.0f, 10, 5},       // major 100
	    {0.3f, 100.0f, 5, 0},       // major 500 in fifths
	    {30.0f, 1.0f, 5, 0},        // major 5
	    {60.0f, 0.5f, 4, 2},        // major 2 in quarters
	    {70.0f, 0.1f, 10, 5},       // exactly 70 pixels: major 1
	    {70000.0f, 0.0001f, 10, 5}, // the finest major, 0.001
	    {1.0e-6f, 0.1f, 10, 5},     // nothing reaches 70 pixels
	};
	for (const FStepCase& Case : Steps)
	{
		const FUiRulerSteps Picked = PickUiRulerSteps(Case.PixelsPerUnit);
		EXPECT_FLOAT_EQ(Picked.Minor, Case.Minor) << Case.PixelsPerUnit;
		EXPECT_EQ(Picked.LabelEvery, Case.LabelEvery) << Case.PixelsPerUnit;
		EXPECT_EQ(Picked.MiddleEvery, Case.MiddleEvery) << Case.PixelsPerUnit;
	}
}

TEST(UiCanvasTests, GuidesArePulledFromTheRulersAndCatchMovedWidgets)
{
	// FCanvasView does not fit here: its constructor draws before the rulers can be turned on, and
	// its mapping covers the area without them.
	FCanvasProject Canvas(MakeCanvasWithPanel("Box", {100.0f, 100.0f}, {200.0f, 150.0f}));
	FUiEditorPanel& Panel = Canvas.Panel;
	Panel.bShowRulers = true;
	FImguiFixture Ui;
	ImVec2 Corner;
	ImVec2 Avail;
	// There is no HandleKeys or RunPending in this function, so the guide and box drags below take
	// effect within DrawCanvas.
	const auto Draw = [&]
	{
		BeginCanvasWindow(Corner, Avail);
		Panel.DrawCanvas();
		ImGui::End();
	};
	Ui.RunFrames(3, Draw);
	// The rulers take 22 pixels along the top and the left.
	const FCanvasMapping At =
	    MapCanvas(ImVec2(Corner.x + 22.0f, Corner.y + 22.0f), ImVec2(Avail.x - 22.0f, Avail.y - 22.0f), Panel.Zoom);

	// The press is 10 pixels into the 22 pixel strip of the top ruler, and the guide takes only
	// the y of the drop point, 200.
	Ui.Drag(ImVec2(At(0, 0).x, Corner.y + 10.0f), At(300, 200), Draw, 6);
	ASSERT_EQ(Panel.GuidesY.size(), 1u) << "a guide from the top ruler is horizontal";
	EXPECT_NEAR(Panel.GuidesY[0], 200.0f, 1.0f);
	// Set to a whole value, since the drop is only exact to about a pixel and the box edge below
	// is compared exactly.
	Panel.GuidesY[0] = 200.0f;

	// The box's bottom edge (150) is dragged to about 197: the guide at 200 takes it.
	Ui.Click(At(150, 125), Draw);
	Ui.Drag(At(150, 125), At(150, 172), Draw, 6);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Panel.Model.Find("Box")->OffsetMax.y, 200.0f);

	// At x 400 the guide is clear of the box, whose bottom edge now lies on the same line, so the
	// press takes hold of the guide.
	Ui.Drag(At(400, 200), ImVec2(At(400, 0).x, Corner.y + 10.0f), Draw, 6);
	EXPECT_TRUE(Panel.GuidesY.empty()) << "a guide dropped on its ruler is removed";
}
TEST(UiCanvasTests, ASelectedButtonBlendsTowardItsPreviewLook)
{
	FUiDocument Document = MakeUiDocument("Canvas");
	FUiWidget Slow = MakeUiWidget(EUiWidgetType::Button, "Slow");
	Slow.Transition = 0.5f;
	// The widget order starts at the root: Root 0, Slow 1, Quick 2, Label 3. The blend arrays
	// checked below have four entries and use these indices.
	Document.Root.Children = {Slow, MakeUiWidget(EUiWidgetType::Button, "Quick"),
	                          MakeUiWidget(EUiWidgetType::Text, "Label")};
	FCanvasProject Canvas(Document);
	FUiEditorPanel& Panel = Canvas.Panel;
	FImguiFixture Ui;
	FUiInteraction Interaction;
	const auto Draw = [&]
	{
		Interaction = Panel.MakePreviewInteraction();
	};

	Panel.Model.Select("Slow");
	// This frame lets the panel notice the new selection. A newly selected button gets its preview
	// set to 0, so a value set before the frame would be lost.
	Ui.RunFrame(Draw);
	Panel.ButtonPreview = 2;
	// Fifteen frames make a quarter of a second at 60 frames a second, half of the 0.5 s
	// transition. Twenty more bring the time to 35/60 s, past the end, where the blend stays at 1.
	Ui.RunFrames(15, Draw);
	EXPECT_NEAR(Panel.ButtonPressBlend, 0.5f, 0.05f) << "half way after a quarter of a second";
	Ui.RunFrames(20, Draw);
	// The pressed look raises the hover blend along with the press blend.
	EXPECT_EQ(Panel.ButtonHoverBlend, 1.0f);
	EXPECT_EQ(Panel.ButtonPressBlend, 1.0f);
	ASSERT_EQ(Interaction.PressBlends.size(), 4u);
	EXPECT_EQ(Interaction.PressBlends[1], 1.0f) << "the button's own place in the widget order";
	EXPECT_EQ(Interaction.PressBlends[2], 0.0f);

	Panel.Model.Select("Quick");
	Ui.RunFrame(Draw);
	EXPECT_EQ(Panel.ButtonPreview, 0) << "another button starts in its normal look";
	Panel.ButtonPreview = 1;
	Ui.RunFrame(Draw);
	EXPECT_EQ(Panel.ButtonHoverBlend, 1.0f) << "no transition jumps at once";

	Panel.Model.Select("Label");
	Ui.RunFrame(Draw);
	// With a Text selected the hover array is empty, not filled with zeros.
	EXPECT_TRUE(Interaction.HoverBlends.empty());
	EXPECT_EQ(Panel.ButtonPreview, 0);
}

// The layout point under a pixel with the panel's current view of an 800 x 450 screen.
glm::vec2 LayoutUnder(const FCanvasView& View, ImVec2 Pixel)
{
	// The inverse of FCanvasMapping, with the pan included. The pan is in pixels, so it is added
	// to the origin unscaled; dividing by the zoom then turns the distance from the origin into
	// layout units: 20 pixels at zoom 2 are 10 units.
	const glm::vec2 Origin =
	    glm::vec2(View.CanvasMin.x, View.CanvasMin.y) +
	    (glm::vec2(View.Avail.x, View.Avail.y) - glm::vec2(800.0f, 450.0f) * View.Panel.Zoom) * 0.5f + View.Panel.Pan;
	return (glm::vec2(Pixel.x, Pixel.y) - Origin) / View.Panel.Zoom;
}

TEST(UiCanvasTests, TheViewPansWithTheHandToolSpaceAndTheMiddleButton)
{
	FCanvasView View(MakeCanvasWithPanel("Box", {100.0f, 100.0f}, {200.0f, 150.0f}));
	FUiEditorPanel& Panel = View.Panel;
	FImguiFixture& Ui = View.Ui;
	const FImguiFixture::FDrawFunction& Draw = View.Draw;
	const FCanvasMapping At = View.Map();
	const glm::vec2 BoxStart = Panel.Model.Find("Box")->OffsetMin;

	struct FCase
	{
		const char* Label;
		EUiTool Tool;
		bool bSpace;
		int Button;
	};
	const FCase Cases[] = {
	    {"the Hand tool", EUiTool::Hand, false, 0},
	    {"Space with the Select tool", EUiTool::Select, true, 0},
	    {"the middle button with the Rectangle tool", EUiTool::Rectangle, false, 2},
	};
	// The pan is not reset between cases, so the expected value adds up: (30, 20), then (60, 40),
	// then (90, 60) from the start. It counts pixels, so the zoom does not enter.
	glm::vec2 Expected = Panel.Pan;
	for (const FCase& Case : Cases)
	{
		Ui.Click(At(700, 400), Draw); // focus the window, clear the selection
		Panel.Tool = Case.Tool;
		Ui.SetKey(32, Case.bSpace);
		// The press starts on the box, which would move or make a widget without panning.
		Ui.Drag(At(150, 125), ImVec2(At(150, 125).x + 30.0f, At(150, 125).y + 20.0f), Draw, 5, Case.Button);
		// Let go in the cases without Space too, so no key is still held when the next one starts.
		Ui.SetKey(32, false);
		Ui.RunFrames(2, Draw);
		Expected += glm::vec2(30.0f, 20.0f);
		EXPECT_EQ(Panel.Pan, Expected) << Case.Label;
		// Fitting the view puts the pan back to zero, so a pan has to turn fitting off to last.
		EXPECT_FALSE(Panel.bFitView) << Case.Label;
		EXPECT_FALSE(Panel.bPanning) << Case.Label << ": the release ends the pan";
		EXPECT_EQ(Panel.Model.Find("Box")->OffsetMin, BoxStart) << Case.Label;
		EXPECT_TRUE(Panel.Model.UndoSteps.empty()) << Case.Label;
		// Root and Box: the Rectangle tool made nothing while the middle button panned.
		EXPECT_EQ(CountUiWidgets(Panel.Model.Document), 2) << Case.Label;
	}

	Panel.Tool = EUiTool::Select;
	Ui.SetModifiers(false, true);
	Ui.Scroll(At(400, 200), 1.0f, Draw);
	Ui.SetModifiers(false, false);
	EXPECT_EQ(Panel.Pan.x, Expected.x + 48.0f) << "Shift and the wheel pan sideways";
}

TEST(UiCanvasTests, TheZoomToolAndTheKeysZoomAboutTheirPoint)
{
	FCanvasView View(MakeCanvasWithPanel("Box", {100.0f, 100.0f}, {200.0f, 150.0f}));
	FUiEditorPanel& Panel = View.Panel;
	FImguiFixture& Ui = View.Ui;
	const FImguiFixture::FDrawFunction& Draw = View.Draw;
	// The yardstick for the checks below: one click doubles it, Alt+click halves it back, and Ctrl
	// with 0 returns to it.
	const float Fit = Panel.Zoom;
	const FCanvasMapping At = View.Map();

	Ui.TapKey('Z', Draw);
	ASSERT_EQ(Panel.Tool, EUiTool::Zoom);
	// ImGui keeps the mouse on whole pixels.
	const ImVec2 Point(std::floor(At(200, 100).x), std::floor(At(200, 100).y));
	// Taken before the click, because LayoutUnder reads the panel's current zoom and pan.
	const glm::vec2 Before = LayoutUnder(View, Point);
	Ui.Click(Point, Draw);
	EXPECT_FLOAT_EQ(Panel.Zoom, 2.0f * Fit);
	const glm::vec2 Under = LayoutUnder(View, Point);
	EXPECT_NEAR(Under.x, Before.x, 0.01f) << "the clicked point stays under the pointer";
	EXPECT_NEAR(Under.y, Before.y, 0.01f);
	EXPECT_EQ(Panel.Model.Selection, "") << "the Zoom tool does not select";
	Ui.SetModifiers(false, false, true);
	Ui.Click(Point, Draw);
	Ui.SetModifiers(false, false);
	EXPECT_FLOAT_EQ(Panel.Zoom, Fit) << "Alt+click zooms out";

	struct FKeyCase
	{
		int Key;
		bool bCtrl;
		float Zoom; // 0: the fitted zoom
	};
	// Each key starts from the zoom the one before it left, so the order counts: 1, then times
	// 1.25 to 1.25 and 1.5625, then down by the same factor to 1.25 and 1.
	const FKeyCase Keys[] = {
	    {'1', true, 1.0f},  {'=', true, 1.25f}, {334, false, 1.5625f},
	    {'-', true, 1.25f}, {333, false, 1.0f}, {'0', true, 0.0f},
	};
	for (const FKeyCase& Case : Keys)
	{
		Ui.SetModifiers(Case.bCtrl, false);
		Ui.TapKey(Case.Key, Draw);
		Ui.SetModifiers(false, false);
		// HandleKeys runs after DrawCanvas, so a request made by a key waits for the DrawCanvas of
		// a later frame.
		Ui.RunFrame(Draw);
		EXPECT_FLOAT_EQ(Panel.Zoom, Case.Zoom > 0.0f ? Case.Zoom : Fit) << "key " << Case.Key;
		EXPECT_EQ(Panel.bFitView, Case.Zoom == 0.0f) << "key " << Case.Key;
		EXPECT_EQ(Panel.ZoomRequest, 0) << "the canvas takes the request";
	}
	const glm::vec2 Centre(View.CanvasMin.x + View.Avail.x * 0.5f, View.CanvasMin.y + View.Avail.y * 0.5f);
	Panel.ZoomRequest = 4;
	Panel.ZoomRequestValue = 64.0f;
	Ui.RunFrame(Draw);
	EXPECT_EQ(Panel.Zoom, MaxUiZoom) << "requests are clamped like the wheel";
	// The last key fitted the view, which centres the screen, so the point in the middle is half
	// of 800 x 450 and has to stay there through the zoom.
	const glm::vec2 Middle = LayoutUnder(View, ImVec2(Centre.x, Centre.y));
	EXPECT_NEAR(Middle.x, 400.0f, 0.01f) << "a request zooms about the canvas centre";
	EXPECT_NEAR(Middle.y, 225.0f, 0.01f);

	// A pan other than zero, so the check below can tell that the fit resets it.
	Panel.Pan = glm::vec2(40.0f, 10.0f);
	Panel.PreviewSize = 4; // 1280 x 720
	Ui.RunFrame(Draw);
	EXPECT_TRUE(Panel.bFitView) << "another preview size fits the view again";
	EXPECT_EQ(Panel.Pan, glm::vec2(0.0f));
	// 1280 x 720 is 1.6 times 800 x 450 on both sides and has to fit into the same area.
	EXPECT_LT(Panel.Zoom, Fit);
}

TEST(UiCanvasTests, TheCheckerboardAndCreationPreviewsDrawInTheirColours)
{
	FCanvasView View(MakeCanvasWithPanel("Box", {100.0f, 100.0f}, {200.0f, 150.0f}));
	FUiEditorPanel& Panel = View.Panel;
	FImguiFixture& Ui = View.Ui;
	const FImguiFixture::FDrawFunction& Draw = View.Draw;
	EXPECT_TRUE(DrawListHasColour(*Ui.FindWindowDrawList("Canvas"), IM_COL32(36, 38, 45, 255)));
	const FCanvasMapping At = View.Map();
	Panel.Tool = EUiTool::Ellipse;
	// The pointer gets a frame at the start point before the button goes down, so the press is
	// seen there. The button stays down while the draw list is read, since the preview belongs to
	// the unfinished drag.
	Ui.MoveMouse(At(300, 200));
	Ui.RunFrame(Draw);
	Ui.SetMouseButton(0, true);
	Ui.RunFrame(Draw);
	Ui.MoveMouse(At(400, 300));
	Ui.RunFrames(2, Draw);
	// This is the window's list of the last frame, which ImGui fills anew on the next one, so it
	// is read before more frames run.
	const ImDrawList& List = *Ui.FindWindowDrawList("Canvas");
	EXPECT_TRUE(DrawListHasColour(List, IM_COL32(80, 190, 255, 40))) << "the creation fill";
	// An ellipse is many points, not a rectangle's four.
	int Filled = 0;
	for (const ImDrawVert& Vertex : List.VtxBuffer)
	{
		// The whole colour is compared, alpha included, so edge vertices that ImGui fades to zero
		// alpha for smoothing do not count.
		Filled += Vertex.col == IM_COL32(80, 190, 255, 40) ? 1 : 0;
	}
	EXPECT_GT(Filled, 12);
	Ui.SetMouseButton(0, false);
	Ui.RunFrames(2, Draw);
	EXPECT_NE(Panel.Model.Find("Shape"), nullptr);
	EXPECT_EQ(Panel.Model.Find("Shape")->Shape, EUiShape::Ellipse);
}
} // namespace
