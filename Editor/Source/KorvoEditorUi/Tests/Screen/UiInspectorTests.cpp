/*
 * Drives the UI editor's inspector with a simulated mouse and keyboard and checks what reaches the
 * document, the undo steps and the status text. Controls are found by hovering down the window and
 * comparing ImGui's hovered id with the id computed from the label, so the tests depend on labels
 * and id scopes but not on exact rows. Input counts only once frames are drawn, and
 * DrawInspectorWindow runs the panel's pending work after each one. Tests of presets and picture
 * drops call the panel directly and need no frames.
 */
#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Session/ContentDragPayload.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
// The panel's inspector in a 420 x 1600 window at the top-left corner, then its pending work.
void DrawInspectorWindow(FUiEditorPanel& Panel)
{
	// Position and size are forced in each frame, so a point found in one frame still hits the
	// same control in later ones while the rows stay the same.
	ImGui::SetNextWindowPos(ImVec2(0, 0));
	ImGui::SetNextWindowSize(ImVec2(420, 1600));
	ImGui::Begin("Inspector");
	Panel.DrawInspector();
	ImGui::End();
	// Runs after the window has ended, so work put off during drawing is done before a test looks
	// at the model.
	Panel.RunPending();
}

// Each test starts with a saved screen holding one selected button, an empty undo history and an
// inspector that has already been drawn.
class UiInspectorTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FUiDocument Document = MakeUiDocument("Menu");
		Document.Root.Children.push_back(MakeUiWidget(EUiWidgetType::Button, "Play"));
		Project.Write("Content/UI/Menu.kui", SerializeUiDocument(Document));
		Panel.Open("UI/Menu.kui", Session);
		Panel.Model.Select("Play");
		// FindWindow and FieldX need the Inspector window to exist, so it is drawn before the test
		// body starts.
		Ui.RunFrames(3, Draw);
	}

	// A point over the fields, just right of their labels' column.
	float FieldX() const { return Ui.FindWindow("Inspector")->DC.CursorStartPos.x + Panel.InspectorLabelWidth + 24.0f; }

	// The centre of the control labelled Label, found by hovering down the fields' column.
	std::optional<ImVec2> FindControl(const char* Label)
	{
		ImGuiWindow* Window = Ui.FindWindow("Inspector");
		// ImGui hashes a label with the window's id as seed, and a "##" prefix is hidden on screen
		// but still part of the hash. "Opacity" is therefore looked up as "##Opacity".
		const ImGuiID Id = Window->GetID((std::string("##") + Label).c_str());
		const float X = FieldX();
		// The 3-pixel step cannot jump over a control taller than that. The scan covers the
		// window's whole height and gives nullopt when no control has the id, so callers assert
		// before using the point.
		for (float Y = 20.0f; Y < 1600.0f; Y += 3.0f)
		{
			Ui.MoveMouse(ImVec2(X, Y));
			// HoveredId is worked out while the widgets are drawn, so each mouse position needs a
			// frame of its own.
			Ui.RunFrame(Draw);
			if (ImGui::GetCurrentContext()->HoveredId == Id)
			{
				return ImVec2(X, Y);
			}
		}
		return std::nullopt;
	}

	FImguiFixture Ui{ImVec2(800.0f, 1600.0f)};
	// Declared before Panel, whose initialiser reads the folder's path; members are built in the
	// order they are declared.
	FTempFolder Project;
	FEditorSession Session;
	FUiEditorPanel Panel{Project.Get() / "Content"};
	// A replaceable function, because FindControl draws through it too: a test that adds a second
	// window assigns its own version here.
	std::function<void()> Draw = [this]
	{
		DrawInspectorWindow(Panel);
	};
};

TEST_F(UiInspectorTest, ADragOfOneFieldIsOneUndoStepUntilReleased)
{
	// The key names both the field and the widget, so changes to another field or another widget
	// cannot join the same undo step.
	EXPECT_EQ(Panel.MakeKey("Opacity", *Panel.Model.Find("Play")), "field:Opacity:Play");
	const std::optional<ImVec2> Opacity = FindControl("Opacity");
	ASSERT_TRUE(Opacity.has_value());
	Ui.Drag(*Opacity, ImVec2(Opacity->x - 40.0f, Opacity->y), Draw, 8);
	Ui.RunFrames(2, Draw);
	// The button starts at opacity 1, so only a drag to the left can change it.
	EXPECT_LT(Panel.Model.Find("Play")->Opacity, 1.0f);
	EXPECT_EQ(Panel.Model.UndoSteps.size(), 1u);
	EXPECT_TRUE(Panel.Model.LastMergeKey.empty()) << "the release ends the run";
	Ui.RunFrames(30, Draw); // past the double-click time, which would turn the drag into typing
	Ui.Drag(*Opacity, ImVec2(Opacity->x - 20.0f, Opacity->y), Draw, 4);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Panel.Model.UndoSteps.size(), 2u);
	// Two undos for two drags bring back exactly 1, so neither drag left a change outside its
	// step.
	ASSERT_TRUE(Panel.Model.Undo());
	ASSERT_TRUE(Panel.Model.Undo());
	EXPECT_EQ(Panel.Model.Find("Play")->Opacity, 1.0f);
}

// The inspector may not see a drag's release: its window went out of view with the button
// still down. The next drag of that field is still a step of its own, never merged into it.
TEST_F(UiInspectorTest, ADragReleasedOutOfViewIsStillAStepOfItsOwn)
{
	const std::optional<ImVec2> Opacity = FindControl("Opacity");
	ASSERT_TRUE(Opacity.has_value());
	// Runs the pending work without drawing the inspector, so the Opacity control is never
	// submitted while the button goes up.
	const std::function<void()> OutOfView = [this]
	{
		Panel.RunPending();
	};
	Ui.MoveMouse(*Opacity);
	Ui.RunFrame(Draw);
	Ui.SetMouseButton(0, true);
	Ui.RunFrame(Draw);
	// Moves to 10, 20, 30 and 40 pixels left of the start with a frame for each, so the value
	// changes several times within one press.
	for (float Moved = 10.0f; Moved <= 40.0f; Moved += 10.0f)
	{
		Ui.MoveMouse(ImVec2(Opacity->x - Moved, Opacity->y));
		Ui.RunFrame(Draw);
	}
	Ui.RunFrame(OutOfView);
	Ui.SetMouseButton(0, false);
	// Long enough that the next press is not taken for a double click, which would start typing
	// instead of a drag.
	Ui.RunFrames(30, OutOfView);
	Ui.RunFrames(2, Draw);
	const float AfterFirst = Panel.Model.Find("Play")->Opacity;
	ASSERT_LT(AfterFirst, 1.0f);
	ASSERT_EQ(Panel.Model.UndoSteps.size(), 1u);

	Ui.Drag(*Opacity, ImVec2(Opacity->x - 20.0f, Opacity->y), Draw, 4);
	Ui.RunFrames(2, Draw);
	// Makes sure the second drag changed the value at all; otherwise the step count below would
	// say nothing about merging.
	ASSERT_LT(Panel.Model.Find("Play")->Opacity, AfterFirst);
	EXPECT_EQ(Panel.Model.UndoSteps.size(), 2u) << "the second drag is a second step";
	ASSERT_TRUE(Panel.Model.Undo());
	EXPECT_EQ(Panel.Model.Find("Play")->Opacity, AfterFirst) << "one undo takes back the second drag only";
}

// Whatever the kind of control, two drags of it are two undo steps and a value typed into it
// is one more; one undo takes back only the last of them.
TEST_F(UiInspectorTest, EachDragAndEachTypedValueOfAControlIsAStepOfItsOwn)
{
	// The first number box of each: a lone box carries the label's id; the boxes of a vector
	// live under it by their index, those of a colour by their "##X" to "##W".
	ImGuiWindow* Window = Ui.FindWindow("Inspector");
	// ImGui's integer ids are hashes of the int's bytes, so the address and size of this zero give
	// the id of a vector's first box.
	const int First = 0;
	// Each is dragged the way its value can go from the button's defaults.
	struct FControl
	{
		const char* Label;
		ImGuiID Id;
		float Direction;
	};
	// Ids depend only on the window and the labels, so they can be computed once before anything
	// is dragged. Opacity goes down because it already stands at its upper end of 1.
	const std::vector<FControl> Controls = {
	    {"Opacity", Window->GetID("##Opacity"), -1.0f},
	    {"Offset Min", ImHashData(&First, sizeof(First), Window->GetID("##Offset Min")), 1.0f},
	    {"Padding", ImHashData(&First, sizeof(First), Window->GetID("##Padding")), 1.0f},
	    {"Color", ImHashStr("##X", 0, Window->GetID("##Color")), -1.0f},
	};
	for (const auto& [Label, Id, Direction] : Controls)
	{
		SCOPED_TRACE(Label);
		const std::optional<ImVec2> Control = FindItemPoint(Ui, Draw, Id, FieldX(), 20.0f, 1600.0f);
		ASSERT_TRUE(Control.has_value());
		const std::size_t Before = Panel.Model.UndoSteps.size();
		// Comparing the whole document as text works the same for a number, a vector and a colour,
		// and also catches a change to some other field.
		const std::string Original = SerializeUiDocument(Panel.Model.Document);
		const auto DragBy = [&](float Pixels)
		{
			Ui.Drag(*Control, ImVec2(Control->x + Direction * Pixels, Control->y), Draw, 8);
			// Waits out the double-click time, so the next press starts a new drag.
			Ui.RunFrames(30, Draw);
		};
		DragBy(40.0f);
		const std::string AfterFirst = SerializeUiDocument(Panel.Model.Document);
		ASSERT_NE(AfterFirst, Original) << "the first drag changed the widget";
		DragBy(20.0f);
		ASSERT_NE(SerializeUiDocument(Panel.Model.Document), AfterFirst);
		EXPECT_EQ(Panel.Model.UndoSteps.size(), Before + 2) << "a second drag is a second step";

		// Ctrl and a click turn an ImGui drag box into a text box. The modifier is let go before
		// typing so that the keys arrive as plain text.
		Ui.SetModifiers(true, false);
		Ui.Click(*Control, Draw);
		Ui.SetModifiers(false, false);
		// Typed key by key, so the box passes through 0 and 0.2 on its way to 0.25; whatever is
		// applied on the way has to end up in one step.
		for (const char* Key : {"0", ".", "2", "5"})
		{
			Ui.TypeText(Key, Draw);
		}
		Ui.TapKey(GLFW_KEY_ENTER, Draw);
		Ui.RunFrames(30, Draw);
		EXPECT_EQ(Panel.Model.UndoSteps.size(), Before + 3) << "a typed value is one step";
		// From Before + 3 steps, the first undo takes back the typed value and the second the
		// 20-pixel drag, which leaves the text of AfterFirst. The third restores Original, so the
		// next control starts from an unchanged document.
		ASSERT_TRUE(Panel.Model.Undo());
		ASSERT_TRUE(Panel.Model.Undo());
		EXPECT_EQ(SerializeUiDocument(Panel.Model.Document), AfterFirst) << "one undo takes back one drag";
		ASSERT_TRUE(Panel.Model.Undo());
		EXPECT_EQ(SerializeUiDocument(Panel.Model.Document), Original);
	}
}

TEST_F(UiInspectorTest, TextFieldsTakeTextOfAnyLength)
{
	const std::optional<ImVec2> Text = FindControl("Text");
	ASSERT_TRUE(Text.has_value());
	Ui.Click(*Text, Draw);
	// Up to the screen format's own limit of 4096 bytes, nothing is cut by the field.
	const std::string Long(4000, 'a');
	Ui.TypeText(Long, Draw);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Panel.Model.Find("Play")->Text, Long);
	EXPECT_FALSE(Panel.bStatusError) << Panel.StatusText;
	// 4000 + 200 = 4200 bytes is past the limit of 4096. The model has to keep the 4000 letters,
	// not a text filled up to the limit.
	Ui.TypeText(std::string(200, 'b'), Draw);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Panel.Model.Find("Play")->Text, Long) << "a text past the format's limit is refused whole";
	EXPECT_TRUE(Panel.bStatusError);
}

TEST_F(UiInspectorTest, AnAnchorPresetIsOneUndoStepThatKeepsTheWidgetInPlace)
{
	// A copy, because the offsets from before the change are needed after the preset has rewritten
	// the widget.
	const FUiWidget Start = *Panel.Model.Find("Play"); // pinned to the top left of a 1920 x 1080 screen
	const std::optional<ImVec2> Preset = FindControl("Anchor Preset");
	ASSERT_TRUE(Preset.has_value());
	Ui.Click(*Preset, Draw);
	Ui.RunFrame(Draw);
	const ImGuiContext& Context = *ImGui::GetCurrentContext();
	ASSERT_FALSE(Context.OpenPopupStack.empty());
	// The preset list is a popup window of its own, and the one opened last is at the back of the
	// stack. Its rows take their ids from this window, not from the Inspector.
	ImGuiWindow* List = Context.OpenPopupStack.back().Window;
	// The list shows its first rows without scrolling.
	const ImGuiID Center = List->GetID("Center");
	bool bChosen = false;
	// Stops as soon as the row is clicked; going on would move the mouse over a list that may have
	// closed.
	for (float Y = List->Pos.y + 2.0f; Y < List->Pos.y + List->Size.y && !bChosen; Y += 2.0f)
	{
		Ui.MoveMouse(ImVec2(List->Pos.x + 30.0f, Y));
		Ui.RunFrame(Draw);
		if (ImGui::GetCurrentContext()->HoveredId == Center)
		{
			Ui.Click(ImVec2(List->Pos.x + 30.0f, Y), Draw);
			bChosen = true;
		}
	}
	ASSERT_TRUE(bChosen);
	const FUiWidget& Play = *Panel.Model.Find("Play");
	EXPECT_EQ(Play.AnchorMin, glm::vec2(0.5f, 0.5f));
	EXPECT_EQ(Play.AnchorMax, glm::vec2(0.5f, 0.5f));
	// The centre anchor lies at half of 1920 x 1080, which is (960, 540). Offsets count from the
	// anchor, so both corners lose that much to stay at the same place on the screen.
	EXPECT_EQ(Play.OffsetMin, Start.OffsetMin - glm::vec2(960.0f, 540.0f)) << "the button stays where it was";
	EXPECT_EQ(Play.OffsetMax, Start.OffsetMax - glm::vec2(960.0f, 540.0f));
	EXPECT_EQ(Panel.Model.UndoSteps.size(), 1u);
}

TEST(UiInspectorPresetTests, EachPresetSetsItsAnchorsAndKeepsTheRectangle)
{
	// A widget at (10, 10)-(110, 60) in a 400 x 300 screen.
	FUiDocument Document = MakeUiDocument("Place");
	Document.ReferenceSize = {400.0f, 300.0f};
	Document.ScaleMode = EUiScaleMode::ConstantPixelSize;
	FUiWidget Box = MakeUiWidget(EUiWidgetType::Panel, "Box");
	Box.AnchorMin = Box.AnchorMax = {0.0f, 0.0f};
	Box.OffsetMin = {10.0f, 10.0f};
	Box.OffsetMax = {110.0f, 60.0f};
	Document.Root.Children.push_back(Box);
	FUiEditorPanel Panel(std::filesystem::temp_directory_path());
	// The document goes straight into the model, so no file is needed; the panel only gets a
	// folder that exists.
	Panel.Model.Open("UI/Place.kui", Document);

	// One preset by its index in UiAnchorPresets, with the anchors and offsets it must leave
	// behind.
	struct FCase
	{
		int Preset;
		glm::vec2 AnchorMin;
		glm::vec2 AnchorMax;
		glm::vec2 OffsetMin;
		glm::vec2 OffsetMax;
	};
	// An offset is the corner's position minus its anchor's position. For Fill the far anchor is
	// at (400, 300), so the corner (110, 60) becomes (-290, -240). For Center the anchor is at
	// (200, 150), giving (10 - 200, 10 - 150) = (-190, -140) and (-90, -90). The cases run on the
	// same box, each starting from the anchors the one before left, and the last returns to the
	// first offsets.
	const FCase Cases[] = {
	    {11, {0, 0}, {1, 1}, {10, 10}, {-290, -240}},              // Fill
	    {4, {0.5f, 0.5f}, {0.5f, 0.5f}, {-190, -140}, {-90, -90}}, // Center
	    {8, {1, 1}, {1, 1}, {-390, -290}, {-290, -240}},           // Bottom Right
	    {9, {0, 0}, {1, 0}, {10, 10}, {-290, 60}},                 // Stretch Horizontal
	    {0, {0, 0}, {0, 0}, {10, 10}, {110, 60}},                  // Top Left again
	};
	std::size_t Steps = Panel.Model.UndoSteps.size();
	for (const FCase& Case : Cases)
	{
		Panel.ApplyAnchorPreset("Box", Case.Preset);
		const FUiWidget& Placed = *Panel.Model.Find("Box");
		const char* Label = UiAnchorPresets[Case.Preset].Label;
		EXPECT_EQ(Placed.AnchorMin, Case.AnchorMin) << Label;
		EXPECT_EQ(Placed.AnchorMax, Case.AnchorMax) << Label;
		EXPECT_EQ(Placed.OffsetMin, Case.OffsetMin) << Label;
		EXPECT_EQ(Placed.OffsetMax, Case.OffsetMax) << Label;
		EXPECT_EQ(Panel.Model.UndoSteps.size(), ++Steps) << Label << ": one step each";
		const FUiLayout Layout = ComputeUiLayout(Panel.Model.Document, {400.0f, 300.0f});
		// Index 0 is the root and 1 its only child. The offsets above are checked as numbers; this
		// checks that the layout still puts the box on the same pixels.
		EXPECT_EQ(Layout.Rects[1].Min, glm::vec2(10.0f, 10.0f)) << Label;
		EXPECT_EQ(Layout.Rects[1].Max, glm::vec2(110.0f, 60.0f)) << Label;
	}
	Panel.ApplyAnchorPreset("Root", 11);
	Panel.ApplyAnchorPreset("Missing", 11);
	EXPECT_EQ(Panel.Model.UndoSteps.size(), Steps) << "the root and an unknown widget are left alone";
	EXPECT_FALSE(Panel.bStatusError);
}

TEST(UiInspectorPresetTests, OnlyPngAndJpegFilesInsideContentBecomeTheImage)
{
	FUiDocument Document = MakeUiDocument("Pictures");
	Document.Root.Children.push_back(MakeUiWidget(EUiWidgetType::Image, "Logo"));
	FUiEditorPanel Panel(std::filesystem::temp_directory_path());
	Panel.Model.Open("UI/Pictures.kui", Document);
	// One path to drop and the exact message it must be refused with.
	struct FCase
	{
		const char* Path;
		const char* Error; // null: taken
	};
	// The ending counts whatever its case, and "Textures/png" is refused because it has no dot
	// before the ending. The last three are refused for the path itself: one climbs out, one is
	// absolute, and one holds a "." part although it would lead back inside.
	const FCase Cases[] = {
	    {"Textures/Logo.png", nullptr},
	    {"Textures/Photo.JPEG", nullptr},
	    {"Textures/Photo.jpg", nullptr},
	    {"Textures/Logo.bmp", "Only PNG and JPEG images can be used here."},
	    {"Textures/png", "Only PNG and JPEG images can be used here."},
	    {"../Secret.png", "Only pictures inside the Content folder can be used here."},
	    {"/etc/Secret.png", "Only pictures inside the Content folder can be used here."},
	    {"Textures/./Logo.png", "Only pictures inside the Content folder can be used here."},
	};
	// Follows the last picture that was taken. After Photo.jpg the five refused paths must all
	// leave "Textures/Photo.jpg" in place.
	std::string Expected = MakeUiWidget(EUiWidgetType::Image, "Logo").Image;
	for (const FCase& Case : Cases)
	{
		const FStatus Status = Panel.DropWidgetImage("Logo", Case.Path);
		if (Case.Error == nullptr)
		{
			EXPECT_TRUE(Status) << Case.Path << ": " << Status.Error;
			Expected = Case.Path;
		}
		else
		{
			EXPECT_FALSE(Status) << Case.Path;
			EXPECT_EQ(Status.Error, Case.Error) << Case.Path;
		}
		EXPECT_EQ(Panel.Model.Find("Logo")->Image, Expected) << Case.Path;
	}
}

TEST_F(UiInspectorTest, AFileDroppedFromTheContentBrowserSetsThePicture)
{
	// Captured by reference below, so each drag carries whatever the test has stored here by then.
	std::string Payload;
	// Keeps the fixture's own drawing. Draw is replaced below, so calling it by name from inside
	// the new function would never end.
	const std::function<void()> DrawInspector = Draw;
	const auto DrawWithSource = [&]
	{
		DrawInspector();
		ImGui::SetNextWindowPos(ImVec2(500, 0));
		ImGui::SetNextWindowSize(ImVec2(200, 100));
		ImGui::Begin("Browser");
		ImGui::Button("Picture");
		// Applies to the item drawn just before it, so it has to follow the button directly.
		if (ImGui::BeginDragDropSource())
		{
			// The extra byte carries the terminating null, so the receiver can read the payload as
			// a C string.
			ImGui::SetDragDropPayload(ContentItemPayloadType, Payload.c_str(), Payload.size() + 1);
			ImGui::EndDragDropSource();
		}
		ImGui::End();
	};
	Draw = DrawWithSource;
	Ui.RunFrames(2, Draw);
	ImGuiWindow* Window = Ui.FindWindow("Inspector");
	// The path box sits inside the "Image" id scope, so its id is hashed in two steps, and
	// FindControl, which looks directly under the window, would not find it.
	const ImGuiID Field = ImHashStr("##path", 0, Window->GetID("Image"));
	std::optional<ImVec2> Target;
	const float X = FieldX();
	for (float Y = 20.0f; Y < 1600.0f && !Target; Y += 3.0f)
	{
		Ui.MoveMouse(ImVec2(X, Y));
		Ui.RunFrame(Draw);
		Target = ImGui::GetCurrentContext()->HoveredId == Field ? std::optional<ImVec2>(ImVec2(X, Y)) : Target;
	}
	ASSERT_TRUE(Target.has_value());
	ImGuiWindow* Browser = Ui.FindWindow("Browser");
	// A little inside the start of the window's content, which is where the Picture button is
	// drawn.
	const ImVec2 Source(Browser->DC.CursorStartPos.x + 20.0f, Browser->DC.CursorStartPos.y + 8.0f);

	Payload = "Textures/Logo.bmp";
	Ui.Drag(Source, *Target, Draw, 8);
	Ui.RunFrames(2, Draw);
	EXPECT_TRUE(Panel.Model.Find("Play")->Image.empty());
	EXPECT_TRUE(Panel.bStatusError);
	EXPECT_EQ(Panel.StatusText, "Only PNG and JPEG images can be used here.");

	// Several paths are separated by line breaks. The upper-case ending also shows that case does
	// not matter on this route.
	Payload = "Textures/Logo.PNG\nTextures/Other.png";
	Ui.Drag(Source, *Target, Draw, 8);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Panel.Model.Find("Play")->Image, "Textures/Logo.PNG") << "the first path of the payload";
	EXPECT_FALSE(Panel.bStatusError);
	// The refused bitmap added no step, so the accepted drop is the only one.
	EXPECT_EQ(Panel.Model.UndoSteps.size(), 1u);
}

TEST(UiInspectorSectionTests, TheFieldsFollowTheWidgetAndItsParent)
{
	FUiDocument Document = MakeUiDocument("Menu");
	// Volume sits inside a vertical panel while the other widgets hang on the root, so both kinds
	// of parent are covered.
	FUiWidget Column = MakeUiWidget(EUiWidgetType::Panel, "Column");
	Column.Layout = EUiLayout::Vertical;
	Column.Children.push_back(MakeUiWidget(EUiWidgetType::Slider, "Volume"));
	FUiWidget Bar = MakeUiWidget(EUiWidgetType::ProgressBar, "Bar");
	Bar.Value = 0.0f;
	Bar.Max = 0.19f; // a narrow range drags at the slowest speed
	Document.Root.Children = {MakeUiWidget(EUiWidgetType::Panel, "Box"), Column, Bar};
	FTempFolder Project;
	FEditorSession Session;
	Project.Write("Content/UI/Menu.kui", SerializeUiDocument(Document));
	FUiEditorPanel Panel(Project.Get() / "Content");
	Panel.Open("UI/Menu.kui", Session);
	ASSERT_TRUE(Panel.Model.bOpen) << (Session.Log.Lines.empty() ? "" : Session.Log.Lines.back().Text);
	FImguiFixture Ui(ImVec2(800.0f, 1600.0f));
	const auto Draw = [&]
	{
		DrawInspectorWindow(Panel);
	};
	// Where the control with the id of Label (inside Scope when given) is, found by hovering.
	const auto Find = [&](const char* Label, const char* Scope = nullptr) -> std::optional<ImVec2>
	{
		// The selection may have changed since the last frame, so one is drawn first to bring the
		// window up to date.
		Ui.RunFrame(Draw);
		ImGuiWindow* Window = Ui.FindWindow("Inspector");
		const ImGuiID Id = Scope != nullptr ? ImHashStr(Label, 0, Window->GetID(Scope)) : Window->GetID(Label);
		for (float Y = 4.0f; Y < 1600.0f; Y += 3.0f)
		{
			// Tries three columns in each row: two near the left edge for controls such as the
			// Border toggle and icon buttons, and one over the fields.
			for (const float X : {12.0f, 60.0f, Window->DC.CursorStartPos.x + Panel.InspectorLabelWidth + 24.0f})
			{
				Ui.MoveMouse(ImVec2(X, Y));
				Ui.RunFrame(Draw);
				if (ImGui::GetCurrentContext()->HoveredId == Id)
				{
					return ImVec2(X, Y);
				}
			}
		}
		return std::nullopt;
	};

	struct FCase
	{
		const char* Widget;
		const char* Label;
		const char* Scope;
		bool bShown;
	};
	// A child of a vertical panel shows a flex weight instead of anchors, the root shows neither
	// alignment nor anchors, and an empty widget name selects the screen itself.
	const FCase Cases[] = {
	    {"Box", "##icon", "alignleft", true},
	    {"Box", "##Anchor Preset", nullptr, true},
	    {"Box", "##Size", nullptr, false},
	    {"Box", "##Spacing", nullptr, false},
	    {"Box", "##Border Width", nullptr, false},
	    {"Volume", "##Flex Weight", nullptr, true},
	    {"Volume", "##Anchor Preset", nullptr, false},
	    {"Column", "##Spacing", nullptr, true},
	    {"Root", "##icon", "alignleft", false},
	    {"Root", "##Anchor Preset", nullptr, false},
	    {"", "##Scale Mode", nullptr, true},
	    {"", "##Match", nullptr, true},
	};
	for (const FCase& Case : Cases)
	{
		Panel.Model.Selection = Case.Widget;
		EXPECT_EQ(Find(Case.Label, Case.Scope).has_value(), Case.bShown)
		    << Case.Widget << ": " << (Case.Scope != nullptr ? Case.Scope : Case.Label);
	}

	Panel.Model.Selection = "Root";
	const std::optional<ImVec2> RootName = Find("##Name");
	ASSERT_TRUE(RootName.has_value());
	Ui.Click(*RootName, Draw);
	Ui.TypeText("Renamed", Draw);
	// A click elsewhere takes the focus away, so a field that did accept typing would have applied
	// its text by now.
	Ui.Click(ImVec2(300.0f, 1500.0f), Draw);
	EXPECT_EQ(Panel.Model.Document.Root.Name, "Root") << "the root's name field takes no typing";

	Panel.Model.Selection.clear();
	Panel.Model.Document.ScaleMode = EUiScaleMode::ConstantPixelSize;
	EXPECT_FALSE(Find("##Match").has_value()) << "no Match for a constant pixel size";

	Panel.Model.Select("Box");
	const std::optional<ImVec2> Border = Find("Border");
	ASSERT_TRUE(Border.has_value());
	Ui.Click(*Border, Draw);
	EXPECT_EQ(Panel.Model.Find("Box")->BorderWidth, 2.0f);
	EXPECT_TRUE(Find("##Border Width").has_value());
	// Uses the point found before the Border Width row appeared, so the toggle must not move when
	// that row is added.
	Ui.Click(*Border, Draw);
	EXPECT_EQ(Panel.Model.Find("Box")->BorderWidth, 0.0f);
	// Only the two toggles are counted: selections and the scale mode were written straight to the
	// model, and the root's name did not change.
	EXPECT_EQ(Panel.Model.UndoSteps.size(), 2u) << "each toggle is a step";

	// 100 pixels at the slowest speed of 0.001 a pixel.
	Panel.Model.Select("Bar");
	const std::optional<ImVec2> Value = Find("##Value");
	ASSERT_TRUE(Value.has_value());
	Ui.RunFrames(30, Draw);
	// 100 pixels at 0.001 each give 0.1, well below the maximum of 0.19, so the result comes from
	// the speed and not from clamping. The tolerance of 0.02 allows for 20 pixels.
	Ui.Drag(*Value, ImVec2(Value->x + 100.0f, Value->y), Draw, 5);
	EXPECT_NEAR(Panel.Model.Find("Bar")->Value, 0.1f, 0.02f);
}
} // namespace
