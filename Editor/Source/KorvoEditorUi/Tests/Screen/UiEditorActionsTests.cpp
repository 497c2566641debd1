/*
 * Drives FUiEditorPanel inside test ImGui frames, on a small screen saved in a temporary project.
 * Edits arrive in two ways: as entries in Panel.Pending that RunPending carries out, or as key
 * presses handled while the panel draws. Either way the tests read the result from Panel.Model,
 * the status text or the saved file. The last two tests replay timed key events under several
 * keyboard layouts, to show that shortcuts follow the labels on the keys and that AltGr signs
 * choose no tool.
 */
#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/ShortcutLetters.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"
#include "Shell/LayoutKeys.h"
#include "Shell/TimedInput.h"
#include "Support/ImguiFixture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// These are GLFW key codes, for example 90 for GLFW_KEY_Z and 261 for GLFW_KEY_DELETE.
constexpr int KeyZ = 90;
constexpr int KeyV = 86;
constexpr int KeyC = 67;
constexpr int KeyDelete = 261;
constexpr int KeyEscape = 256;
constexpr int KeyRight = 262;
constexpr int KeyGraveAccent = 96;

// The screen is Root > Card (Title), Play, Row (Volume), six widgets with the Root. It offers a
// container, a leaf inside a container, and a column that places its own child.
class UiEditorActionsTest : public ::testing::Test
{
protected:
	// Some tests also call this by hand after CloseNow to get the starting screen back. The file
	// has to be written before Panel.Open reads it.
	void SetUp() override
	{
		FUiDocument Document = MakeUiDocument("Menu");
		FUiWidget Card = MakeUiWidget(EUiWidgetType::Panel, "Card");
		Card.Children.push_back(MakeUiWidget(EUiWidgetType::Text, "Title"));
		FUiWidget Row = MakeUiWidget(EUiWidgetType::Panel, "Row");
		Row.Layout = EUiLayout::Vertical;
		Row.Children.push_back(MakeUiWidget(EUiWidgetType::Slider, "Volume"));
		// The braces copy Card and Row, so their children must have been added before this line.
		Document.Root.Children = {Card, MakeUiWidget(EUiWidgetType::Button, "Play"), Row};
		Project.Write("Content/UI/Menu.kui", SerializeUiDocument(Document));
		Panel.Open("UI/Menu.kui", Session);
	}

	// The widget must exist, because the result of Find is dereferenced without a check.
	std::vector<std::string> Children(const std::string& Name) const
	{
		std::vector<std::string> Names;
		for (const FUiWidget& Child : Panel.Model.Find(Name)->Children)
		{
			Names.push_back(Child.Name);
		}
		return Names;
	}

	// Only adds to the list; the model stays as it is until the pending changes are run. Note that
	// Type and bAfter stand in the opposite order in the entry.
	void Queue(EPendingKind Kind, const std::string& Widget, const std::string& Target = {}, bool bAfter = false,
	           EUiWidgetType Type = EUiWidgetType::Panel)
	{
		Panel.Pending.push_back({Kind, Widget, Target, Type, bAfter});
	}

	// The order of these members matters: Panel is built from Project's path, and being declared
	// after the others it is destroyed before them.
	FImguiFixture Ui;
	FTempFolder Project;
	FEditorSession Session;
	FUiEditorPanel Panel{Project.Get() / "Content"};
	std::function<void()> Draw = [this]
	{
		Panel.Draw(Session);
	};
};

TEST_F(UiEditorActionsTest, PendingChangesGoIntoContainersOrAfterLeavesAndUseTheClipboard)
{
	ImGui::SetClipboardText("");
	Ui.RunFrame(
	    [&]
	    {
		    Queue(EPendingKind::Paste, "Title");
		    Panel.RunPending();
	    });
	EXPECT_EQ(Panel.StatusText, "The clipboard is empty.");

	// The entries run in the order they were queued. Title is a leaf, so the first paste lands
	// after it as "Card 2"; Card is a container, so the second paste becomes its last child, "Card
	// 3", and the button follows.
	Ui.RunFrame(
	    [&]
	    {
		    Queue(EPendingKind::Copy, "Card");
		    Queue(EPendingKind::Paste, "Title");
		    Queue(EPendingKind::Paste, "Card");
		    Queue(EPendingKind::Add, "Card", {}, false, EUiWidgetType::Button);
		    Queue(EPendingKind::Delete, "Ghost");
		    Panel.RunPending();
	    });
	EXPECT_TRUE(Panel.Pending.empty());
	// Deleting the missing "Ghost" came last and still leaves no error, so a pending delete whose
	// widget is gone passes quietly.
	EXPECT_FALSE(Panel.bStatusError) << Panel.StatusText;
	EXPECT_EQ(Children("Card"), (std::vector<std::string>{"Title", "Card 2", "Card 3", "Button"}))
	    << "after a leaf, then as a container's last children";
	EXPECT_EQ(Panel.Model.Find("Button")->Text, "Button");

	// In contrast to a missing widget, the Root exists and cannot be deleted, so the model's
	// message reaches the status line.
	Ui.RunFrame(
	    [&]
	    {
		    Queue(EPendingKind::Delete, "Root");
		    Panel.RunPending();
	    });
	EXPECT_TRUE(Panel.bStatusError);
	EXPECT_EQ(Panel.StatusText, "The Root cannot be deleted");
}

TEST_F(UiEditorActionsTest, DroppedRowsMoveInsideOrAfterTheirTarget)
{
	struct FCase
	{
		const char* Widget;
		const char* Target;
		bool bAfter;
		const char* Parent;
		std::vector<std::string> Expected;
	};
	// In the first case Row stands at index 2, but at 1 once Card is taken out, so "after Row"
	// means index 2 in the shortened list. In the last case Play is dropped on its own parent and
	// moves to the end.
	const FCase Cases[] = {
	    {"Card", "Row", true, "Root", {"Play", "Row", "Card"}},
	    {"Row", "Card", true, "Root", {"Card", "Row", "Play"}},
	    {"Play", "Card", false, "Card", {"Title", "Play"}},
	    {"Play", "Root", false, "Root", {"Card", "Row", "Play"}},
	};
	for (const FCase& Case : Cases)
	{
		// Writes and opens the screen afresh, so that no case starts from the result of the one
		// before.
		Panel.CloseNow();
		SetUp();
		Ui.RunFrame(
		    [&]
		    {
			    Queue(EPendingKind::Move, Case.Widget, Case.Target, Case.bAfter);
			    Panel.RunPending();
		    });
		EXPECT_EQ(Children(Case.Parent), Case.Expected) << Case.Widget << " on " << Case.Target;
	}
	// The parent of Title is Card, so dropping Card after Title would put Card into itself. The
	// refusal comes from the model and appears as the status text.
	Ui.RunFrame(
	    [&]
	    {
		    Queue(EPendingKind::Move, "Card", "Title", true);
		    Panel.RunPending();
	    });
	EXPECT_EQ(Panel.StatusText, "'Card' cannot go into itself");
}

TEST_F(UiEditorActionsTest, ScriptRequestsNameTheWidgetsEvent)
{
	struct FCase
	{
		std::string Name;
		std::string Widget;
		EUiEventType Event;
	};
	// A button asks for its click and a slider for its value. A Text, an empty name and an unknown
	// name still make a request for the screen, but with no widget and the click event.
	const FCase Cases[] = {
	    {"Play", "Play", EUiEventType::Click}, {"Volume", "Volume", EUiEventType::Value},
	    {"Title", "", EUiEventType::Click},    {"", "", EUiEventType::Click},
	    {"Ghost", "", EUiEventType::Click},
	};
	for (const FCase& Case : Cases)
	{
		// An earlier request for Play is put in place first, so the cases with an empty widget
		// prove that the old name is overwritten.
		Panel.RequestWidgetScript("Play");
		Panel.RequestWidgetScript(Case.Name);
		ASSERT_TRUE(Panel.ScriptRequest.has_value());
		EXPECT_EQ(Panel.ScriptRequest->Screen, "Menu");
		EXPECT_EQ(Panel.ScriptRequest->Widget, Case.Widget) << Case.Name << ": the last request wins";
		EXPECT_EQ(Panel.ScriptRequest->Event, Case.Event) << Case.Name;
	}
}

TEST_F(UiEditorActionsTest, KeysEditTheSelectionWhileTheWindowHasFocus)
{
	// The keys count only while the window has focus, so a few frames run first to let it open.
	Ui.RunFrames(3, Draw);
	Panel.Model.Select("Play");
	const glm::vec2 Start = Panel.Model.Find("Play")->OffsetMin;
	// With this modifier held each tap moves the widget by 10, so ten taps give the 100 checked
	// below.
	Ui.SetModifiers(false, true);
	for (int Tap = 0; Tap < 10; ++Tap)
	{
		Ui.TapKey(KeyRight, Draw);
	}
	Ui.SetModifiers(false, false);
	EXPECT_EQ(Panel.Model.Find("Play")->OffsetMin, Start + glm::vec2(100.0f, 0.0f));
	EXPECT_EQ(Panel.Model.UndoSteps.size(), 1u) << "a run of nudges is one step";
	// Since the ten nudges form one step, a single undo brings back the starting offset.
	Ui.SetModifiers(true, false);
	Ui.TapKey(KeyZ, Draw);
	Ui.SetModifiers(false, false);
	EXPECT_EQ(Panel.Model.Find("Play")->OffsetMin, Start);

	// Volume is placed by its column. The undo above emptied the list of steps, so even one
	// recorded nudge would show here.
	Panel.Model.Select("Volume");
	Ui.TapKey(KeyRight, Draw);
	EXPECT_TRUE(Panel.Model.UndoSteps.empty()) << "a widget in a column is not nudged";

	Ui.TapKey(KeyEscape, Draw);
	EXPECT_TRUE(Panel.Model.Selection.empty());
	// Escape has cleared the selection, so Delete has no target and all six widgets, the Root
	// included, remain.
	Ui.TapKey(KeyDelete, Draw);
	EXPECT_EQ(CountUiWidgets(Panel.Model.Document), 6) << "nothing selected, nothing deleted";

	Panel.Model.Select("Play");
	Ui.SetModifiers(true, false);
	Ui.TapKey(KeyC, Draw);
	// Cleared between copy and paste: with Play still selected, the paste would have a target and
	// would not show the fallback to the root.
	Panel.Model.Selection.clear();
	Ui.TapKey(KeyV, Draw);
	Ui.SetModifiers(false, false);
	EXPECT_EQ(Children("Root"), (std::vector<std::string>{"Card", "Play", "Row", "Play 2"}))
	    << "with nothing selected, paste goes into the root";

	Panel.Model.Select("Play 2");
	Ui.TapKey(KeyDelete, Draw);
	EXPECT_EQ(Panel.Model.Find("Play 2"), nullptr);
	// The key hides the panes through a separate flag, so the tree pane's own setting is still
	// there when they are shown again.
	Ui.TapKey(KeyGraveAccent, Draw);
	EXPECT_TRUE(Panel.bHidePanels);
	EXPECT_TRUE(Panel.bShowTree) << "the pane's own switch stays";
}

// Ctrl with the key the layout labels Z undoes, wherever that key sits on a US keyboard, and so
// on for every letter shortcut: redo, save, copy, paste and each tool's letter; the zoom, grid
// and pane keys go with the layout's signs, or stay where the layout types the sign only with
// Shift or AltGr (German '=' and '\'').
TEST_F(UiEditorActionsTest, ShortcutsAndToolLettersFollowTheLettersAndSignsOfTheKeyboardsLayout)
{
	struct FLayoutCase
	{
		const FLayoutKeys& Layout;
		// A letter key whose label is no tool's letter, though its US place is.
		int KeyOfNoTool;
		// The keys a user of the layout presses for '-', '=', the apostrophe and the grave accent.
		int Minus;
		int Equal;
		int Apostrophe;
		int Grave;
	};
	// The codes name places on a US keyboard. German swaps Y and Z, so its key at the US Z place
	// is labelled Y, which is no tool's letter, and its minus sits at the US slash place. On
	// Dvorak the apostrophe is at the US Q place.
	const FLayoutCase Layouts[] = {
	    {UsLayoutKeys, GLFW_KEY_Y, GLFW_KEY_MINUS, GLFW_KEY_EQUAL, GLFW_KEY_APOSTROPHE, GLFW_KEY_GRAVE_ACCENT},
	    {GermanLayoutKeys, GLFW_KEY_Z, GLFW_KEY_SLASH, GLFW_KEY_EQUAL, GLFW_KEY_APOSTROPHE, GLFW_KEY_GRAVE_ACCENT},
	    {FrenchLayoutKeys, GLFW_KEY_M, GLFW_KEY_6, GLFW_KEY_EQUAL, GLFW_KEY_4, GLFW_KEY_GRAVE_ACCENT},
	    {DvorakLayoutKeys, GLFW_KEY_V, GLFW_KEY_APOSTROPHE, GLFW_KEY_RIGHT_BRACKET, GLFW_KEY_Q, GLFW_KEY_GRAVE_ACCENT},
	};
	// Several of these letters, such as z, c, v and s, are shortcuts when Ctrl is held, so the
	// same key has to do different things with and without it. Crosshair must stay last, as the
	// check after the loop expects that tool to be still chosen.
	constexpr std::pair<char, EUiTool> ToolLetters[] = {
	    {'v', EUiTool::Select},      {'h', EUiTool::Hand},     {'z', EUiTool::Zoom},     {'m', EUiTool::Rectangle},
	    {'e', EUiTool::Ellipse},     {'g', EUiTool::Triangle}, {'d', EUiTool::Diamond},  {'l', EUiTool::Line},
	    {'r', EUiTool::Panel},       {'i', EUiTool::Image},    {'t', EUiTool::Text},     {'b', EUiTool::Button},
	    {'p', EUiTool::ProgressBar}, {'s', EUiTool::Slider},   {'c', EUiTool::Checkbox}, {'x', EUiTool::Crosshair},
	};
	for (const FLayoutCase& Case : Layouts)
	{
		const FLayoutKeys& Layout = Case.Layout;
		SCOPED_TRACE(Layout.Name);
		Panel.CloseNow();
		SetUp();
		FTimedInput Input(Ui, 0.1);
		// Hands the simulated keyboard the labels of this layout, by which the letters pressed
		// below are found.
		Input.Queue.Letters = Layout.GetLetters();
		// Presses a key by its place. The event is stamped slightly after the current time, and
		// frames then run until the queue has been worked off.
		const auto PressKey = [&](std::initializer_list<int> Modifiers, int Key)
		{
			Input.Chord(Modifiers, Key, Input.Now() + 0.01);
			Input.RunUntilDone(Draw);
		};
		// Presses a key by its label. For 'z' the German layout gives the key at the US Y place,
		// so code that went by the US place would redo instead of undo.
		const auto Press = [&](std::initializer_list<int> Modifiers, char Letter)
		{
			PressKey(Modifiers, Layout.FindKey(std::string(1, Letter)));
		};
		Input.RunFrames(3, Draw);
		Panel.Model.Select("Play");
		Input.Tap(KeyDelete, Input.Now() + 0.01);
		Input.RunUntilDone(Draw);
		ASSERT_EQ(Panel.Model.Find("Play"), nullptr);
		// The order of undo, redo and save is deliberate: the redo removes Play again, so the file
		// on disk can be told apart from the one SetUp wrote.
		Press({GLFW_KEY_LEFT_CONTROL}, 'z');
		EXPECT_NE(Panel.Model.Find("Play"), nullptr) << "Ctrl and the key labelled Z undid the delete";
		Press({GLFW_KEY_LEFT_CONTROL}, 'y');
		EXPECT_EQ(Panel.Model.Find("Play"), nullptr) << "Ctrl and the key labelled Y redid it";
		Press({GLFW_KEY_LEFT_CONTROL}, 's');
		EXPECT_FALSE(Panel.HasUnsavedChanges()) << "Ctrl and the key labelled S saved";
		EXPECT_EQ(FTempFolder::Read(Project.Get() / "Content/UI/Menu.kui").find("\"Play\""), std::string::npos)
		    << "the saved screen is the one without Play";

		Panel.Model.Select("Card");
		Press({GLFW_KEY_LEFT_CONTROL}, 'c');
		// With nothing selected the paste goes to the end of the root, whatever the layout.
		Panel.Model.Selection.clear();
		Press({GLFW_KEY_LEFT_CONTROL}, 'v');
		EXPECT_EQ(Children("Root"), (std::vector<std::string>{"Card", "Row", "Card 2"})) << "copied and pasted";

		const float Zoom = Panel.Zoom;
		PressKey({GLFW_KEY_LEFT_CONTROL}, Case.Equal);
		EXPECT_GT(Panel.Zoom, Zoom) << "Ctrl and the layout's = zoomed in";
		// Pressed twice, because one step out might only cancel the step in; two have to end below
		// the starting zoom.
		PressKey({GLFW_KEY_LEFT_CONTROL}, Case.Minus);
		PressKey({GLFW_KEY_LEFT_CONTROL}, Case.Minus);
		EXPECT_LT(Panel.Zoom, Zoom) << "Ctrl and the layout's - zoomed out";
		const bool bShowGrid = Panel.bShowGrid;
		PressKey({GLFW_KEY_LEFT_CONTROL}, Case.Apostrophe);
		EXPECT_NE(Panel.bShowGrid, bShowGrid) << "Ctrl and the layout's apostrophe toggled the grid";
		const bool bHidePanels = Panel.bHidePanels;
		PressKey({}, Case.Grave);
		EXPECT_NE(Panel.bHidePanels, bHidePanels) << "the layout's grave accent toggled the panes";
		// The second press brings the panes back to how they were before the tool keys are tried.
		PressKey({}, Case.Grave);
		// Some signs sit where a US keyboard has a letter, so the unchanged list shows that none
		// of those presses also pasted, deleted or undid something.
		EXPECT_EQ(Children("Root"), (std::vector<std::string>{"Card", "Row", "Card 2"}))
		    << "no sign's key made a letter's edit";

		for (const auto& [Letter, LetterTool] : ToolLetters)
		{
			Press({}, Letter);
			// Both sides are cast to int so that a failure prints readable numbers.
			EXPECT_EQ(static_cast<int>(Panel.Tool), static_cast<int>(LetterTool)) << "the key labelled " << Letter;
		}
		// Crosshair is left over from the loop, so any tool chosen by this key would show.
		Input.Tap(Case.KeyOfNoTool, Input.Now() + 0.01);
		Input.RunUntilDone(Draw);
		EXPECT_EQ(static_cast<int>(Panel.Tool), static_cast<int>(EUiTool::Crosshair))
		    << "a key labelled with no tool's letter chose none";
	}
}

// AltGr types signs on the keys of tool letters (German € on E, µ on M, @ on Q): such a key
// types its sign and chooses no tool, whether AltGr came as Right Alt or as Ctrl and Alt, and
// whether the frames saw it held before the key or not. The key without AltGr chooses the tool.
TEST_F(UiEditorActionsTest, AKeyTypedWithAltGrChoosesNoTool)
{
	struct FCase
	{
		const char* Name;
		std::initializer_list<int> Modifiers;
		// Seconds AltGr is held before the key.
		double HeldBefore;
	};
	const FCase Cases[] = {
	    {"AltGr as Right Alt, with the key", {GLFW_KEY_RIGHT_ALT}, 0.0},
	    {"AltGr as Right Alt, held over frames first", {GLFW_KEY_RIGHT_ALT}, 0.5},
	    {"AltGr as Ctrl and Alt", {GLFW_KEY_LEFT_CONTROL, GLFW_KEY_LEFT_ALT}, 0.0},
	};
	// Each pair is a key and the Unicode code point it types. Pressed alone, E and M would choose
	// the Ellipse and the Rectangle.
	constexpr std::pair<int, unsigned int> Signs[] = {{GLFW_KEY_E, 0x20AC}, {GLFW_KEY_M, 0xB5}, {GLFW_KEY_Q, '@'}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Panel.CloseNow();
		SetUp();
		// The same panel serves all cases, and each one ends with the Ellipse chosen, so the tool
		// has to be set back.
		Panel.Tool = EUiTool::Select;
		FTimedInput Input(Ui, 0.1);
		Input.Queue.Letters = GermanLayoutKeys.GetLetters();
		Input.RunFrames(3, Draw);
		for (const auto& [Key, Sign] : Signs)
		{
			// AltGr goes down at Time, the key follows after HeldBefore, and AltGr is released
			// 0.005 seconds later. With 0.0 the modifier and the key carry the same time, so no
			// frame sees AltGr held beforehand; with 0.5 frames pass in between.
			const double Time = Input.Now() + 0.01;
			for (const int Modifier : Case.Modifiers)
			{
				Input.Key(Modifier, true, Time);
			}
			// The modifier list is empty because AltGr is pressed and released by the loops around
			// this call.
			Input.TypeWith({}, Key, Sign, Time + Case.HeldBefore);
			for (const int Modifier : Case.Modifiers)
			{
				Input.Key(Modifier, false, Time + Case.HeldBefore + 0.005);
			}
			Input.RunUntilDone(Draw);
			EXPECT_EQ(static_cast<int>(Panel.Tool), static_cast<int>(EUiTool::Select)) << "the sign on " << Key;
		}
		// Shows that the earlier presses were ignored because of AltGr and not because the key had
		// no effect, and that no modifier stayed down after its release.
		Input.Tap(GLFW_KEY_E, Input.Now() + 0.01);
		Input.RunUntilDone(Draw);
		EXPECT_EQ(static_cast<int>(Panel.Tool), static_cast<int>(EUiTool::Ellipse)) << "E alone chose the Ellipse";
	}
}
} // namespace
