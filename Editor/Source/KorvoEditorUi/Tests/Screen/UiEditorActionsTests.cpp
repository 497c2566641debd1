#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/ShortcutLetters.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"
#include "Shell/TimedInput.h"
#include "Support/ImguiFixture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
constexpr int KeyZ = 90;
constexpr int KeyV = 86;
constexpr int KeyC = 67;
constexpr int KeyDelete = 261;
constexpr int KeyEscape = 256;
constexpr int KeyRight = 262;
constexpr int KeyGraveAccent = 96;

class UiEditorActionsTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FUiDocument Document = MakeUiDocument("Menu");
		FUiWidget Card = MakeUiWidget(EUiWidgetType::Panel, "Card");
		Card.Children.push_back(MakeUiWidget(EUiWidgetType::Text, "Title"));
		FUiWidget Row = MakeUiWidget(EUiWidgetType::Panel, "Row");
		Row.Layout = EUiLayout::Vertical;
		Row.Children.push_back(MakeUiWidget(EUiWidgetType::Slider, "Volume"));
		Document.Root.Children = {Card, MakeUiWidget(EUiWidgetType::Button, "Play"), Row};
		Project.Write("Content/UI/Menu.kui", SerializeUiDocument(Document));
		Panel.Open("UI/Menu.kui", Session);
	}

	std::vector<std::string> Children(const std::string& Name) const
	{
		std::vector<std::string> Names;
		for (const FUiWidget& Child : Panel.Model.Find(Name)->Children)
		{
			Names.push_back(Child.Name);
		}
		return Names;
	}

	void Queue(EPendingKind Kind, const std::string& Widget, const std::string& Target = {}, bool bAfter = false,
	           EUiWidgetType Type = EUiWidgetType::Panel)
	{
		Panel.Pending.push_back({Kind, Widget, Target, Type, bAfter});
	}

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
	EXPECT_FALSE(Panel.bStatusError) << Panel.StatusText;
	EXPECT_EQ(Children("Card"), (std::vector<std::string>{"Title", "Card 2", "Card 3", "Button"}))
	    << "after a leaf, then as a container's last children";
	EXPECT_EQ(Panel.Model.Find("Button")->Text, "Button");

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
	const FCase Cases[] = {
	    {"Card", "Row", true, "Root", {"Play", "Row", "Card"}},
	    {"Row", "Card", true, "Root", {"Card", "Row", "Play"}},
	    {"Play", "Card", false, "Card", {"Title", "Play"}},
	    {"Play", "Root", false, "Root", {"Card", "Row", "Play"}},
	};
	for (const FCase& Case : Cases)
	{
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
	const FCase Cases[] = {
	    {"Play", "Play", EUiEventType::Click}, {"Volume", "Volume", EUiEventType::Value},
	    {"Title", "", EUiEventType::Click},    {"", "", EUiEventType::Click},
	    {"Ghost", "", EUiEventType::Click},
	};
	for (const FCase& Case : Cases)
	{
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
	Ui.RunFrames(3, Draw);
	Panel.Model.Select("Play");
	const glm::vec2 Start = Panel.Model.Find("Play")->OffsetMin;
	Ui.SetModifiers(false, true);
	for (int Tap = 0; Tap < 10; ++Tap)
	{
		Ui.TapKey(KeyRight, Draw);
	}
	Ui.SetModifiers(false, false);
	EXPECT_EQ(Panel.Model.Find("Play")->OffsetMin, Start + glm::vec2(100.0f, 0.0f));
	EXPECT_EQ(Panel.Model.UndoSteps.size(), 1u) << "a run of nudges is one step";
	Ui.SetModifiers(true, false);
	Ui.TapKey(KeyZ, Draw);
	Ui.SetModifiers(false, false);
	EXPECT_EQ(Panel.Model.Find("Play")->OffsetMin, Start);

	Panel.Model.Select("Volume");
	Ui.TapKey(KeyRight, Draw);
	EXPECT_TRUE(Panel.Model.UndoSteps.empty()) << "a widget in a column is not nudged";

	Ui.TapKey(KeyEscape, Draw);
	EXPECT_TRUE(Panel.Model.Selection.empty());
	Ui.TapKey(KeyDelete, Draw);
	EXPECT_EQ(CountUiWidgets(Panel.Model.Document), 6) << "nothing selected, nothing deleted";

	Panel.Model.Select("Play");
	Ui.SetModifiers(true, false);
	Ui.TapKey(KeyC, Draw);
	Panel.Model.Selection.clear();
	Ui.TapKey(KeyV, Draw);
	Ui.SetModifiers(false, false);
	EXPECT_EQ(Children("Root"), (std::vector<std::string>{"Card", "Play", "Row", "Play 2"}))
	    << "with nothing selected, paste goes into the root";

	Panel.Model.Select("Play 2");
	Ui.TapKey(KeyDelete, Draw);
	EXPECT_EQ(Panel.Model.Find("Play 2"), nullptr);
	Ui.TapKey(KeyGraveAccent, Draw);
	EXPECT_TRUE(Panel.bHidePanels);
	EXPECT_TRUE(Panel.bShowTree) << "the pane's own switch stays";
}

// A keyboard layout by the keys it labels otherwise than a US keyboard does.
struct FKeyboardLayout
{
	const char* Name;
	std::vector<std::pair<int, const char*>> Labels;
	// A letter key whose label is no tool's letter, though its US place is.
	int KeyOfNoTool;

	FShortcutLetters GetLetters() const
	{
		return MapShortcutLetters(
		    [this](int GlfwKey) -> const char*
		    {
			    for (const auto& [Key, Label] : Labels)
			    {
				    if (Key == GlfwKey)
				    {
					    return Label;
				    }
			    }
			    return GlfwKey >= GLFW_KEY_A && GlfwKey <= GLFW_KEY_Z ? UsLabels[GlfwKey - GLFW_KEY_A] : nullptr;
		    });
	}

	// The key that carries Letter's label.
	int FindLabelled(char Letter) const
	{
		for (const auto& [Key, Label] : Labels)
		{
			if (Label[0] == Letter - 'A' + 'a')
			{
				return Key;
			}
		}
		return GLFW_KEY_A + (Letter - 'A');
	}

	static constexpr const char* UsLabels[26] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
	                                             "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
};

// Ctrl with the key the layout labels Z undoes, wherever that key sits on a US keyboard, and so
// on for every letter shortcut: redo, save, copy, paste and each tool's letter.
TEST_F(UiEditorActionsTest, ShortcutsAndToolLettersFollowTheLettersOfTheKeyboardsLayout)
{
	const FKeyboardLayout Layouts[] = {
	    {"QWERTY", {}, GLFW_KEY_Y},
	    {"QWERTZ", {{GLFW_KEY_Y, "z"}, {GLFW_KEY_Z, "y"}}, GLFW_KEY_Z},
	    {"AZERTY",
	     {{GLFW_KEY_A, "q"},
	      {GLFW_KEY_Q, "a"},
	      {GLFW_KEY_Z, "w"},
	      {GLFW_KEY_W, "z"},
	      {GLFW_KEY_SEMICOLON, "m"},
	      {GLFW_KEY_M, ","}},
	     GLFW_KEY_M},
	};
	constexpr std::pair<char, EUiTool> ToolLetters[] = {
	    {'V', EUiTool::Select},      {'H', EUiTool::Hand},     {'Z', EUiTool::Zoom},     {'M', EUiTool::Rectangle},
	    {'E', EUiTool::Ellipse},     {'G', EUiTool::Triangle}, {'D', EUiTool::Diamond},  {'L', EUiTool::Line},
	    {'R', EUiTool::Panel},       {'I', EUiTool::Image},    {'T', EUiTool::Text},     {'B', EUiTool::Button},
	    {'P', EUiTool::ProgressBar}, {'S', EUiTool::Slider},   {'C', EUiTool::Checkbox}, {'X', EUiTool::Crosshair},
	};
	for (const FKeyboardLayout& Layout : Layouts)
	{
		SCOPED_TRACE(Layout.Name);
		Panel.CloseNow();
		SetUp();
		FTimedInput Input(Ui, 0.1);
		Input.Queue.Letters = Layout.GetLetters();
		const auto Press = [&](std::initializer_list<int> Modifiers, char Letter)
		{
			Input.Chord(Modifiers, Layout.FindLabelled(Letter), Input.Now() + 0.01);
			Input.RunUntilDone(Draw);
		};
		Input.RunFrames(3, Draw);
		Panel.Model.Select("Play");
		Input.Tap(KeyDelete, Input.Now() + 0.01);
		Input.RunUntilDone(Draw);
		ASSERT_EQ(Panel.Model.Find("Play"), nullptr);
		Press({GLFW_KEY_LEFT_CONTROL}, 'Z');
		EXPECT_NE(Panel.Model.Find("Play"), nullptr) << "Ctrl and the key labelled Z undid the delete";
		Press({GLFW_KEY_LEFT_CONTROL}, 'Y');
		EXPECT_EQ(Panel.Model.Find("Play"), nullptr) << "Ctrl and the key labelled Y redid it";
		Press({GLFW_KEY_LEFT_CONTROL}, 'S');
		EXPECT_FALSE(Panel.HasUnsavedChanges()) << "Ctrl and the key labelled S saved";
		EXPECT_EQ(FTempFolder::Read(Project.Get() / "Content/UI/Menu.kui").find("\"Play\""), std::string::npos)
		    << "the saved screen is the one without Play";

		Panel.Model.Select("Card");
		Press({GLFW_KEY_LEFT_CONTROL}, 'C');
		Panel.Model.Selection.clear();
		Press({GLFW_KEY_LEFT_CONTROL}, 'V');
		EXPECT_EQ(Children("Root"), (std::vector<std::string>{"Card", "Row", "Card 2"})) << "copied and pasted";

		for (const auto& [Letter, LetterTool] : ToolLetters)
		{
			Press({}, Letter);
			EXPECT_EQ(static_cast<int>(Panel.Tool), static_cast<int>(LetterTool)) << "the key labelled " << Letter;
		}
		Input.Tap(Layout.KeyOfNoTool, Input.Now() + 0.01);
		Input.RunUntilDone(Draw);
		EXPECT_EQ(static_cast<int>(Panel.Tool), static_cast<int>(EUiTool::Crosshair))
		    << "a key labelled with no tool's letter chose none";
	}
}
} // namespace
