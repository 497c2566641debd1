#include "KorvoEditorUi/Shell/ImguiInputQueue.h"

#include "Shell/TimedInput.h"
#include "Support/ImguiFixture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Two frames a second: every gesture below is over long before the next frame starts.
constexpr float SlowFrame = 0.5f;
const ImVec2 ButtonCentre = ImVec2(10 + 8 + 40, 10 + 8 + 15 + 19);

FImguiInputEvent Button(bool bDown, double Time, ImVec2 Position = ButtonCentre)
{
	return FImguiInputEvent{EImguiInputKind::MouseButton, 0, bDown, Time, Position};
}

// Event as the platform reports it: at the poll at its Time, after the poll at Earliest.
FImguiInputEvent Polled(FImguiInputEvent Event, double Earliest)
{
	Event.EarliestTime = Earliest;
	return Event;
}

FImguiInputEvent Key(int GlfwKey, bool bDown)
{
	return FImguiInputEvent{EImguiInputKind::Key, static_cast<unsigned int>(GlfwKey), bDown, 0.0, ImVec2(0, 0)};
}

FImguiInputEvent Character(char Letter)
{
	return FImguiInputEvent{EImguiInputKind::Character, static_cast<unsigned int>(Letter), true, 0.0, ImVec2(0, 0)};
}

struct FButtonCounts
{
	int Clicks = 0;
	int DoubleClicks = 0;
};

void DrawButton(FButtonCounts& Counts)
{
	ImGui::SetNextWindowPos(ImVec2(10, 10));
	ImGui::SetNextWindowSize(ImVec2(200, 100));
	ImGui::Begin("Buttons");
	if (ImGui::Button("Press", ImVec2(80, 30)))
	{
		++Counts.Clicks;
	}
	if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
	{
		++Counts.DoubleClicks;
	}
	ImGui::End();
}

void RunQueuedFrames(FImguiFixture& Fixture, FImguiInputQueue& Queue, float FrameSeconds, int Frames,
                     const FImguiFixture::FDrawFunction& Draw)
{
	for (int Frame = 0; Frame < Frames; ++Frame)
	{
		Fixture.GetIo().DeltaTime = FrameSeconds;
		ApplyQueuedImguiInput(Queue, Fixture.GetIo(), static_cast<double>(Frame) * static_cast<double>(FrameSeconds));
		Fixture.RunFrame(Draw);
	}
}
} // namespace

TEST(ImguiInputQueue, ClicksBetweenFramesReachTheButtonWithDoubleClicksJudgedByEventTimes)
{
	struct FCase
	{
		const char* Name;
		float FrameSeconds;
		std::vector<FImguiInputEvent> Events;
		int Clicks;
		int DoubleClicks;
	};
	const FCase Cases[] = {
	    {"one short click at 2 fps", SlowFrame, {Button(true, 1.00), Button(false, 1.05)}, 1, 0},
	    {"a quick double click at 2 fps",
	     SlowFrame,
	     {Button(true, 1.00), Button(false, 1.05), Button(true, 1.15), Button(false, 1.20)},
	     2,
	     1},
	    {"two slow clicks delivered in quick frames",
	     1.0f / 60.0f,
	     {Button(true, 1.00), Button(false, 1.05), Button(true, 1.80), Button(false, 1.85)},
	     2,
	     0},
	    {"a quick triple click at 2 fps: the third press starts a new click",
	     SlowFrame,
	     {Button(true, 1.00), Button(false, 1.05), Button(true, 1.15), Button(false, 1.20), Button(true, 1.30),
	      Button(false, 1.35)},
	     3,
	     1},
	    {"a quick triple click in quick frames",
	     1.0f / 60.0f,
	     {Button(true, 1.00), Button(false, 1.05), Button(true, 1.15), Button(false, 1.20), Button(true, 1.30),
	      Button(false, 1.35)},
	     3,
	     1},
	    {"four quick presses at 2 fps: two double clicks",
	     SlowFrame,
	     {Button(true, 1.00), Button(false, 1.05), Button(true, 1.15), Button(false, 1.20), Button(true, 1.30),
	      Button(false, 1.35), Button(true, 1.45), Button(false, 1.50)},
	     4,
	     2},
	    {"a double click whose presses two polls of slow frames reported",
	     SlowFrame,
	     {Button(true, 1.00), Button(false, 1.00), Polled(Button(true, 1.50), 1.00), Polled(Button(false, 1.50), 1.00)},
	     2,
	     1},
	    {"two clicks that polls a frame apart reported",
	     SlowFrame,
	     {Button(true, 1.00), Button(false, 1.00), Polled(Button(true, 2.00), 1.50), Polled(Button(false, 2.00), 1.50)},
	     2,
	     0},
	    {"a quick second press far away",
	     SlowFrame,
	     {Button(true, 1.00), Button(false, 1.05), Button(true, 1.15, ImVec2(300, 300)), Button(false, 1.20)},
	     1,
	     0},
	};
	for (const FCase& Case : Cases)
	{
		FImguiFixture Fixture;
		FImguiInputQueue Queue;
		FButtonCounts Counts;
		const auto Draw = [&]
		{
			DrawButton(Counts);
		};
		Fixture.MoveMouse(ButtonCentre);
		Fixture.RunFrames(2, Draw);
		for (const FImguiInputEvent& Event : Case.Events)
		{
			QueueImguiInput(Queue, Event);
		}
		RunQueuedFrames(Fixture, Queue, Case.FrameSeconds, 12, Draw);
		EXPECT_EQ(Counts.Clicks, Case.Clicks) << Case.Name;
		EXPECT_EQ(Counts.DoubleClicks, Case.DoubleClicks) << Case.Name;
		EXPECT_TRUE(Queue.Pending.empty()) << Case.Name;
	}
}

TEST(ImguiInputQueue, AShortcutTappedBetweenFramesIsSeenOnce)
{
	FImguiFixture Fixture;
	FImguiInputQueue Queue;
	int Undos = 0;
	const auto Draw = [&]
	{
		if (ImGui::GetIO().KeyCtrl && ImGui::IsKeyPressed(GLFW_KEY_Z, false))
		{
			++Undos;
		}
	};
	for (const FImguiInputEvent& Event : {Key(GLFW_KEY_LEFT_CONTROL, true), Key(GLFW_KEY_Z, true),
	                                      Key(GLFW_KEY_Z, false), Key(GLFW_KEY_LEFT_CONTROL, false)})
	{
		QueueImguiInput(Queue, Event);
	}
	RunQueuedFrames(Fixture, Queue, SlowFrame, 4, Draw);
	EXPECT_EQ(Undos, 1);
	EXPECT_FALSE(Fixture.GetIo().KeysDown[GLFW_KEY_Z]);
	EXPECT_FALSE(Fixture.GetIo().KeyCtrl);
}

TEST(ImguiInputQueue, TextAndKeysTypedBetweenFramesArriveInTheirOrder)
{
	FImguiFixture Fixture;
	FImguiInputQueue Queue;
	std::string Text;
	bool bFocused = false;
	const auto Draw = [&]
	{
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(400, 300));
		ImGui::Begin("Editor");
		if (!bFocused)
		{
			ImGui::SetKeyboardFocusHere();
			bFocused = true;
		}
		ImGui::InputTextMultiline("##text", &Text, ImVec2(300, 200));
		ImGui::End();
	};
	Fixture.RunFrames(2, Draw);
	// "ab", Enter, "cd", a Backspace, "e": keys and their letters as fast as a typist.
	for (const FImguiInputEvent& Event :
	     {Character('a'), Character('b'), Key(GLFW_KEY_ENTER, true), Key(GLFW_KEY_ENTER, false), Character('c'),
	      Character('d'), Key(GLFW_KEY_BACKSPACE, true), Key(GLFW_KEY_BACKSPACE, false), Character('e')})
	{
		QueueImguiInput(Queue, Event);
	}
	RunQueuedFrames(Fixture, Queue, SlowFrame, 6, Draw);
	EXPECT_EQ(Text, "ab\nce");
}

namespace
{
// A text box that has the keyboard from its first frame on, and counts the Ctrl+S presses it sees.
struct FTextBox
{
	std::string Text;
	int Saves = 0;
	bool bFocused = false;
	// Asks for the keyboard in every frame, as a box that keeps it does.
	bool bAsksEveryFrame = false;

	void Draw()
	{
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(400, 300));
		ImGui::Begin("Editor");
		if (!bFocused || bAsksEveryFrame)
		{
			ImGui::SetKeyboardFocusHere();
			bFocused = true;
		}
		ImGui::InputTextMultiline("##text", &Text, ImVec2(300, 200));
		if (ImGui::GetIO().KeyCtrl && ImGui::IsKeyPressed(GLFW_KEY_S, false))
		{
			++Saves;
		}
		ImGui::End();
	}
};

constexpr double FrameRates[] = {2.0, 60.0};

// Runs Check for every case at every frame rate, each on a fresh ImGui context, with the case
// and the rate named in any failure.
template <typename FCase, std::size_t Count, typename FCheck>
void CheckEachCaseAtEachFrameRate(const FCase (&Cases)[Count], const FCheck& Check)
{
	for (const double Rate : FrameRates)
	{
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(testing::Message() << Case.Name << " at " << Rate << " frames a second");
			FImguiFixture Ui;
			FTimedInput Input(Ui, 1.0 / Rate);
			Check(Case, Rate, Ui, Input);
		}
	}
}
} // namespace

TEST(ImguiInputQueue, EveryCharacterReachesTheTextInTheFirstFrameAfterItWasTyped)
{
	// 32 characters in half a second, capitals, doubled letters and spaces among them.
	const std::string Typed = "local Speed = all + 10 * offset;";
	ASSERT_EQ(Typed.size(), 32u);
	for (const double Rate : FrameRates)
	{
		FImguiFixture Ui;
		FTimedInput Input(Ui, 1.0 / Rate);
		FTextBox Box;
		const auto Draw = [&]
		{
			Box.Draw();
		};
		Input.RunFrames(2, Draw);
		const double Start = Input.Now() + 0.01;
		const double Step = 0.5 / static_cast<double>(Typed.size());
		Input.Type(Typed, Start, Step);
		while (Input.Now() < Start + 0.6)
		{
			const double FrameStart = Input.Now();
			Input.RunFrame(Draw);
			const std::size_t Count = FTimedInput::CountTypedBefore(Typed.size(), Start, Step, FrameStart);
			ASSERT_EQ(Box.Text, Typed.substr(0, Count))
			    << "at " << Rate << " frames a second, the frame starting " << FrameStart - Start
			    << " s after the first key shows every character typed before it";
		}
		Input.RunUntilDone(Draw);
		EXPECT_EQ(Box.Text, Typed);
		for (const int Key : {GLFW_KEY_L, GLFW_KEY_SPACE, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_SEMICOLON})
		{
			EXPECT_FALSE(Ui.GetIo().KeysDown[Key]) << "every key is let go in the end, key " << Key;
		}
	}
}

// Characters wait a frame for a box about to take the keyboard, and the box takes them the frame
// after; a box asking for the keyboard in every frame still gets them all, in order.
TEST(ImguiInputQueue, CharactersReachABoxTakingTheKeyboard)
{
	const std::string Typed = "Grass Tile 2";
	for (const double Rate : FrameRates)
	{
		for (const bool bAsksEveryFrame : {false, true})
		{
			FImguiFixture Ui;
			FTimedInput Input(Ui, 1.0 / Rate);
			FTextBox Box;
			Box.bAsksEveryFrame = bAsksEveryFrame;
			const auto Draw = [&]
			{
				Box.Draw();
			};
			// The first frame asks for the keyboard; the text is typed before the next starts.
			Input.Type(Typed, Input.Now() + 0.001, 0.001);
			Input.RunFrames(2, Draw);
			// Characters held back for ever would keep this loop going; a few frames are plenty.
			for (int Frame = 0; Frame < 10 && !Input.Queue.Pending.empty(); ++Frame)
			{
				Input.RunFrame(Draw);
			}
			EXPECT_EQ(Box.Text, Typed) << "at " << Rate << " frames a second"
			                           << (bAsksEveryFrame ? ", the box asking every frame" : "");
		}
	}
}

TEST(ImguiInputQueue, KeysTypedFastKeepTheirOrderAndTheirModifiers)
{
	struct FCase
	{
		const char* Name;
		const char* Loaded;
		// Typed from the start, one step apart; '\b' is Backspace, '<' the left arrow, '^a' Ctrl+A
		// and '^s' Ctrl+S.
		const char* Typed;
		const char* Text;
		int Saves;
	};
	const FCase Cases[] = {
	    {"Enter and Backspace between letters", "", "ab\ncd\be", "ab\nce", 0},
	    {"an arrow key between letters", "", "ab<c", "acb", 0},
	    {"Backspace and an arrow key in a row", "", "abc\b<x", "axb", 0},
	    {"Ctrl+S between letters", "", "x^sy", "xy", 1},
	    {"Ctrl+A, then a letter over the selection", "old", "^az", "z", 0},
	};
	for (const double Rate : FrameRates)
	{
		for (const FCase& Case : Cases)
		{
			FImguiFixture Ui;
			FTimedInput Input(Ui, 1.0 / Rate);
			FTextBox Box{Case.Loaded};
			const auto Draw = [&]
			{
				Box.Draw();
			};
			Input.RunFrames(2, Draw);
			double Time = Input.Now() + 0.01;
			for (const char* At = Case.Typed; *At != '\0'; ++At, Time += 0.02)
			{
				if (*At == '\b' || *At == '<')
				{
					Input.Tap(*At == '\b' ? GLFW_KEY_BACKSPACE : GLFW_KEY_LEFT, Time);
				}
				else if (*At == '^')
				{
					++At;
					Input.Chord({GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_A + (*At - 'a'), Time);
				}
				else
				{
					Input.Type(std::string_view(At, 1), Time, 0.0);
				}
			}
			Input.RunUntilDone(Draw);
			EXPECT_EQ(Box.Text, Case.Text) << Case.Name << " at " << Rate << " frames a second";
			EXPECT_EQ(Box.Saves, Case.Saves) << Case.Name << " at " << Rate << " frames a second";
			EXPECT_FALSE(Ui.GetIo().KeyCtrl) << Case.Name;
		}
	}
}

TEST(ImguiInputQueue, APressLandsOnWhatIsUnderThePointerWhenItWasPressed)
{
	// Rows that allow a later item over them, as the outliner's do: ImGui 1.86 takes such a
	// row for hovered only when the pointer was over it in the frame before too.
	const auto DrawRows = [](int& Clicked, bool& bShift)
	{
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(300, 200));
		ImGui::Begin("Rows", nullptr, ImGuiWindowFlags_NoDecoration);
		for (int Row = 0; Row < 3; ++Row)
		{
			ImGui::PushID(Row);
			if (ImGui::Selectable("##row", Clicked == Row, ImGuiSelectableFlags_AllowItemOverlap, ImVec2(0, 20)))
			{
				Clicked = Row;
				bShift = ImGui::GetIO().KeyShift;
			}
			ImGui::PopID();
		}
		ImGui::End();
	};
	struct FCase
	{
		const char* Name;
		double FrameRate;
		// Seconds from the pointer's move to the press.
		double Wait;
		bool bShift;
	};
	const FCase Cases[] = {
	    {"moved and pressed at once, at 2 frames a second", 2.0, 0.0, false},
	    {"pressed 0.3 s after the move, at 2 frames a second", 2.0, 0.3, false},
	    {"moved and pressed at once, at 60 frames a second", 60.0, 0.0, false},
	    {"with Shift held, at 2 frames a second", 2.0, 0.0, true},
	};
	for (const FCase& Case : Cases)
	{
		FImguiFixture Ui;
		FTimedInput Input(Ui, 1.0 / Case.FrameRate);
		int Clicked = -1;
		bool bShift = false;
		const auto Draw = [&]
		{
			DrawRows(Clicked, bShift);
		};
		// Rows of 20 from 8 down, 4 apart.
		const ImVec2 First(100, 18);
		const ImVec2 Third(100, 66);
		Input.Move(First, Input.Now() - 1.0);
		Input.RunFrames(3, Draw);
		const double Time = Input.Now() + 0.05;
		Input.Move(Third, Time);
		if (Case.bShift)
		{
			Input.Key(GLFW_KEY_LEFT_SHIFT, true, Time);
		}
		Input.Click(Third, Time + Case.Wait);
		if (Case.bShift)
		{
			Input.Key(GLFW_KEY_LEFT_SHIFT, false, Time + Case.Wait + 0.06);
		}
		Input.RunUntilDone(Draw);
		EXPECT_EQ(Clicked, 2) << Case.Name;
		EXPECT_EQ(bShift, Case.bShift) << Case.Name;
	}
}

namespace
{
// A checkbox above three rows that allow a later item over them, as the outliner's do, each
// item's rectangle noted as it is drawn.
struct FPointerTargets
{
	bool bChecked = false;
	int Toggles = 0;
	int Selected = -1;
	ImRect CheckboxRect;
	ImRect RowRects[3];

	void Draw()
	{
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(300, 200));
		ImGui::Begin("Targets", nullptr, ImGuiWindowFlags_NoDecoration);
		if (ImGui::Checkbox("Snap", &bChecked))
		{
			++Toggles;
		}
		CheckboxRect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
		for (int Row = 0; Row < 3; ++Row)
		{
			ImGui::PushID(Row);
			if (ImGui::Selectable("##row", Selected == Row, ImGuiSelectableFlags_AllowItemOverlap, ImVec2(0, 20)))
			{
				Selected = Row;
			}
			RowRects[Row] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
			ImGui::PopID();
		}
		ImGui::End();
	}
};
} // namespace

// As hands click: the pointer comes, the button goes down and up, and the pointer moves on at
// once, all between two frames at 2 frames a second and over a few at 60. X11 tells where the
// pointer is when the frame polls, by then on the next item.
TEST(ImguiInputQueue, AClickActsOnWhatWasUnderThePointerHoweverSoonThePointerMovesOn)
{
	enum class ETarget
	{
		Checkbox,
		FirstRow,
		ThirdRow,
	};
	struct FCase
	{
		const char* Name;
		ETarget Pressed;
		// Where the pointer is when the button comes up, and where it goes at once after.
		ETarget Released;
		ETarget After;
		// The checkbox's toggles and the selected row.
		int Toggles;
		int Selected;
	};
	const FCase Cases[] = {
	    {"the checkbox, then on to the first row", ETarget::Checkbox, ETarget::Checkbox, ETarget::FirstRow, 1, -1},
	    {"the third row, then on to the first", ETarget::ThirdRow, ETarget::ThirdRow, ETarget::FirstRow, 0, 2},
	    {"the first row, then up to the checkbox", ETarget::FirstRow, ETarget::FirstRow, ETarget::Checkbox, 0, 0},
	    {"pressed on the checkbox and let go on the third row", ETarget::Checkbox, ETarget::ThirdRow, ETarget::ThirdRow,
	     0, -1},
	};
	const auto Check = [&](const FCase& Case, double, FImguiFixture&, FTimedInput& Input)
	{
		FPointerTargets Targets;
		const auto Draw = [&]
		{
			Targets.Draw();
		};
		Input.Move(ImVec2(250, 180), Input.Now() - 1.0);
		Input.RunFrames(3, Draw);
		const auto Centre = [&](ETarget Target)
		{
			return Target == ETarget::Checkbox   ? Targets.CheckboxRect.GetCenter()
			       : Target == ETarget::FirstRow ? Targets.RowRects[0].GetCenter()
			                                     : Targets.RowRects[2].GetCenter();
		};
		const double Time = Input.Now() + 0.01;
		Input.Move(Centre(Case.Pressed), Time);
		Input.Button(true, Centre(Case.Pressed), Time + 0.01);
		// A hand's small wobble while the button is down.
		Input.Move(ImVec2(Centre(Case.Pressed).x + 2, Centre(Case.Pressed).y + 1), Time + 0.03);
		Input.Button(false, Centre(Case.Released), Time + 0.06);
		Input.Move(Centre(Case.After), Time + 0.061);
		Input.RunUntilDone(Draw);
		EXPECT_EQ(Targets.Toggles, Case.Toggles);
		EXPECT_EQ(Targets.Selected, Case.Selected);
		EXPECT_TRUE(Input.Queue.Pending.empty());
	};
	CheckEachCaseAtEachFrameRate(Cases, Check);
}

namespace
{
// A sign typed on a German keyboard, with the key that carries it.
struct FSign
{
	unsigned int Character;
	int GlfwKey;
};

// The modifiers a platform reports for AltGr.
struct FAltGr
{
	const char* Name;
	std::initializer_list<int> Modifiers;
};
const FAltGr AltGrs[] = {
    {"AltGr as Right Alt", {GLFW_KEY_RIGHT_ALT}},
    {"AltGr as Ctrl and Alt", {GLFW_KEY_LEFT_CONTROL, GLFW_KEY_LEFT_ALT}},
};
} // namespace

// Braces, brackets and the at sign need AltGr on German and most European layouts, which X11
// reports as Right Alt held, and some systems as Ctrl and Alt; each such key types a character,
// so it is as quick as a plain one. A shortcut made with the same modifiers and no character
// stays a shortcut.
TEST(ImguiInputQueue, CharactersTypedWithAltGrArriveWithThePlainOnes)
{
	const FSign Signs[] = {
	    {'@', GLFW_KEY_Q},       {0x20AC, GLFW_KEY_E}, {'{', GLFW_KEY_7},      {'[', GLFW_KEY_8},
	    {']', GLFW_KEY_9},       {'}', GLFW_KEY_0},    {'\\', GLFW_KEY_MINUS}, {'~', GLFW_KEY_RIGHT_BRACKET},
	    {'|', GLFW_KEY_WORLD_2},
	};
	const std::string Expected = "a@b\xE2\x82\xAC"
	                             "c{d[e]f}g\\h~i|j";
	const auto Check = [&](const FAltGr& Case, double, FImguiFixture& Ui, FTimedInput& Input)
	{
		FTextBox Box;
		const auto Draw = [&]
		{
			Box.Draw();
		};
		Input.RunFrames(2, Draw);
		// A plain letter, then a sign, one every 20 ms, and Ctrl+S once they are typed.
		const double Start = Input.Now() + 0.01;
		const double Step = 0.02;
		double Time = Start;
		char Letter = 'a';
		for (const FSign& Sign : Signs)
		{
			Time = Input.Type(std::string(1, Letter++), Time, Step);
			Input.TypeWith(Case.Modifiers, Sign.GlfwKey, Sign.Character, Time);
			Time += Step;
		}
		Time = Input.Type(std::string(1, Letter), Time, Step);
		Input.Chord({GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_S, Time);
		while (Input.Now() <= Time)
		{
			Input.RunFrame(Draw);
		}
		Input.RunFrame(Draw);
		EXPECT_EQ(Box.Text, Expected) << "every character is in by the first frame after the last";
		Input.RunUntilDone(Draw);
		EXPECT_EQ(Box.Text, Expected);
		EXPECT_EQ(Box.Saves, 1);
		EXPECT_FALSE(Ui.GetIo().KeyCtrl);
		EXPECT_FALSE(Ui.GetIo().KeyAlt);
	};
	CheckEachCaseAtEachFrameRate(AltGrs, Check);
}

// The editor lets the keyboard move ImGui's navigation, where a bare Alt tap goes to the window's
// menu layer and takes the keyboard from the box. AltGr's modifiers never make one: after a sign
// typed with AltGr and a pause, the typing goes on in the box.
TEST(ImguiInputQueue, TypingGoesOnInTheBoxAfterASignTypedWithAltGr)
{
	const auto Check = [](const FAltGr& Case, double, FImguiFixture& Ui, FTimedInput& Input)
	{
		Ui.GetIo().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
		FTextBox Box;
		const auto Draw = [&]
		{
			Box.Draw();
		};
		Input.RunFrames(2, Draw);
		const ImGuiID BoxId = ImGui::GetActiveID();
		ASSERT_NE(BoxId, 0u);
		const double Time = Input.Type("a", Input.Now() + 0.01, 0.08);
		Input.TypeWith(Case.Modifiers, GLFW_KEY_Q, '@', Time);
		Input.Type(" b c", Time + 1.5, 0.08);
		Input.RunUntilDone(Draw);
		EXPECT_EQ(Box.Text, "a@ b c") << "what was typed after the pause went into the box";
		EXPECT_EQ(ImGui::GetActiveID(), BoxId) << "the box kept the keyboard";
		EXPECT_EQ(ImGui::GetCurrentContext()->NavLayer, ImGuiNavLayer_Main) << "navigation stayed in the window";
	};
	CheckEachCaseAtEachFrameRate(AltGrs, Check);
}

// A key that types with AltGr is its character alone: with no text box to take it, € on E and
// µ on M are never seen as E or M pressed, so they make no letter's shortcut, whether the frames
// saw AltGr held first or not; the same keys typed plain are pressed once each.
TEST(ImguiInputQueue, AKeyTypedWithAltGrIsNeverSeenPressed)
{
	const auto Check = [](const FAltGr& Case, double, FImguiFixture&, FTimedInput& Input)
	{
		int Presses = 0;
		const auto Draw = [&]
		{
			ImGui::Begin("Keys");
			Presses += ImGui::IsKeyPressed(GLFW_KEY_E, false) ? 1 : 0;
			Presses += ImGui::IsKeyPressed(GLFW_KEY_M, false) ? 1 : 0;
			ImGui::End();
		};
		Input.RunFrames(2, Draw);
		Input.TypeWith(Case.Modifiers, GLFW_KEY_E, 0x20AC, Input.Now() + 0.01);
		Input.RunUntilDone(Draw);
		// AltGr held over a few frames before M.
		const double Time = Input.Now() + 0.01;
		for (const int Modifier : Case.Modifiers)
		{
			Input.Key(Modifier, true, Time);
		}
		Input.TypeWith({}, GLFW_KEY_M, 0xB5, Time + 0.5);
		for (const int Modifier : Case.Modifiers)
		{
			Input.Key(Modifier, false, Time + 0.6);
		}
		Input.RunUntilDone(Draw);
		EXPECT_EQ(Presses, 0) << "neither key was seen pressed";
		Input.Type("em", Input.Now() + 0.01, 0.02);
		Input.RunUntilDone(Draw);
		EXPECT_EQ(Presses, 2) << "typed plain, each key was pressed once";
	};
	CheckEachCaseAtEachFrameRate(AltGrs, Check);
}

namespace
{
// A platform repeating a held key after half a second, 25 times a second.
constexpr double RepeatDelay = 0.5;
constexpr double RepeatRate = 0.04;
} // namespace

// A held key repeats as often as the platform repeats it when the frames can follow, and ImGui's
// own repeat adds none: a key let go before the platform's first repeat acts once, however long
// ImGui's frames saw it down. Once the key is let go, none of its repeats still waiting for
// frames acts. Presses that must not repeat (Delete's) see one press.
TEST(ImguiInputQueue, AHeldKeyRepeatsAtThePlatformsRateAndStopsWhenLetGo)
{
	struct FCase
	{
		const char* Name;
		int GlfwKey;
		unsigned int Character;
		double Seconds;
	};
	const FCase Cases[] = {
	    {"Backspace held for a second", GLFW_KEY_BACKSPACE, 0, 1.0},
	    {"Backspace held short of the first repeat", GLFW_KEY_BACKSPACE, 0, 0.45},
	    {"the left arrow held for a second", GLFW_KEY_LEFT, 0, 1.0},
	    {"a letter held for a second", GLFW_KEY_X, 'x', 1.0},
	};
	const std::string Loaded = "abcdefghijklmnopqrstuvwxyz0123456789";
	const auto Check = [&](const FCase& Case, double Rate, FImguiFixture& Ui, FTimedInput& Input)
	{
		FTextBox Box{Loaded};
		int DeletePresses = 0;
		std::size_t Acts = 0;
		std::size_t RepeatActs = 0;
		const auto Draw = [&]
		{
			Box.Draw();
			DeletePresses += ImGui::IsKeyPressed(GLFW_KEY_BACKSPACE, false) ? 1 : 0;
			const bool bActs = ImGui::IsKeyPressed(Case.GlfwKey, true);
			Acts += bActs ? 1 : 0;
			RepeatActs += bActs && !ImGui::IsKeyPressed(Case.GlfwKey, false) ? 1 : 0;
		};
		Input.RunFrames(2, Draw);
		// The caret starts at the end of the loaded text.
		Input.Tap(GLFW_KEY_END, Input.Now() + 0.01);
		Input.RunUntilDone(Draw);
		const double Pressed = Input.Now() + 0.01;
		const int Repeats = Input.Hold(Case.GlfwKey, Pressed, Case.Seconds, RepeatDelay, RepeatRate, Case.Character);
		const double Released = Pressed + Case.Seconds;
		// A letter typed after shows where the caret went.
		Input.Type("!", Released + 0.1, 0.0);
		while (Input.Now() <= Released)
		{
			Input.RunFrame(Draw);
		}
		const std::size_t RepeatActsAtRelease = RepeatActs;
		if (Case.Character != 0)
		{
			// Its characters carry a typing key's repeats, so none of them keeps a frame.
			while (Input.Now() < Released + 2.0 / Rate)
			{
				Input.RunFrame(Draw);
			}
			EXPECT_FALSE(Ui.GetIo().KeysDown[Case.GlfwKey]) << "the letter is up in the second frame after";
		}
		Input.RunUntilDone(Draw);
		std::string Expected = Loaded;
		if (Case.GlfwKey == GLFW_KEY_BACKSPACE)
		{
			Expected = Loaded.substr(0, Loaded.size() - Acts) + "!";
		}
		else if (Case.GlfwKey == GLFW_KEY_LEFT)
		{
			Expected.insert(Loaded.size() - Acts, "!");
		}
		else
		{
			Acts = static_cast<std::size_t>(Repeats) + 1;
			Expected = Loaded + std::string(Acts, 'x') + "!";
		}
		EXPECT_EQ(Box.Text, Expected) << "the key acts " << Acts << " times";
		if (Case.Character == 0)
		{
			EXPECT_EQ(RepeatActs, RepeatActsAtRelease) << "a repeat waiting when the key was let go acted";
			if (Rate == 60.0)
			{
				EXPECT_EQ(Acts, static_cast<std::size_t>(Repeats) + 1) << "frames that follow take every repeat";
			}
			else
			{
				EXPECT_GE(Acts, Case.Seconds > RepeatDelay ? 2u : 1u) << "slow frames take a repeat each";
			}
		}
		EXPECT_EQ(DeletePresses, Case.GlfwKey == GLFW_KEY_BACKSPACE ? 1 : 0)
		    << "a press that must not repeat is seen once";
		EXPECT_FALSE(Ui.GetIo().KeysDown[Case.GlfwKey]) << "the key is let go in the end";
	};
	CheckEachCaseAtEachFrameRate(Cases, Check);
}

// Backspace held for seconds at a few frames a second is far more repeats than the frames can
// take. At its release none of them acts any more, and the key, the click or the letter that
// comes next acts within a frame or two, at 2 frames a second as at 60.
TEST(ImguiInputQueue, WhatComesAfterAKeyHeldLongActsAtOnce)
{
	enum class ENext
	{
		Save,
		Click,
		Letter,
	};
	struct FCase
	{
		const char* Name;
		double Seconds;
		ENext Next;
	};
	const FCase Cases[] = {
	    {"Backspace held 3 s, then Ctrl+S", 3.0, ENext::Save},
	    {"Backspace held 3 s, then a click", 3.0, ENext::Click},
	    {"Backspace held 20 s, then a letter", 20.0, ENext::Letter},
	};
	const auto Check = [&](const FCase& Case, double, FImguiFixture&, FTimedInput& Input)
	{
		FTextBox Box{std::string(2000, 'a')};
		int Clicks = 0;
		ImRect ButtonRect;
		const auto Draw = [&]
		{
			Box.Draw();
			ImGui::SetNextWindowPos(ImVec2(500, 0));
			ImGui::SetNextWindowSize(ImVec2(200, 100));
			ImGui::Begin("Other", nullptr, ImGuiWindowFlags_NoFocusOnAppearing);
			Clicks += ImGui::Button("Press", ImVec2(80, 30)) ? 1 : 0;
			ButtonRect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
			ImGui::End();
		};
		Input.RunFrames(2, Draw);
		Input.Tap(GLFW_KEY_END, Input.Now() + 0.01);
		Input.RunUntilDone(Draw);
		const double Pressed = Input.Now() + 0.01;
		const int Repeats = Input.Hold(GLFW_KEY_BACKSPACE, Pressed, Case.Seconds, RepeatDelay, RepeatRate);
		const double Released = Pressed + Case.Seconds;
		const double Next = Released + 0.05;
		switch (Case.Next)
		{
		case ENext::Save:
			Input.Chord({GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_S, Next);
			break;
		case ENext::Click:
			Input.Click(ButtonRect.GetCenter(), Next);
			break;
		case ENext::Letter:
			Input.Type("!", Next, 0.0);
			break;
		}
		while (Input.Now() <= Released)
		{
			Input.RunFrame(Draw);
		}
		const std::size_t LeftAtRelease = Box.Text.size();
		ASSERT_LT(LeftAtRelease, 2000u - 1) << "the key deleted while held";
		const auto HasActed = [&]
		{
			return Case.Next == ENext::Save    ? Box.Saves == 1
			       : Case.Next == ENext::Click ? Clicks == 1
			                                   : Box.Text.back() == '!';
		};
		// The first frame after it may be busy with the key's release, the next takes it; a click
		// needs a frame to show the pointer where it was pressed, and one more for its release.
		const int FramesAllowed = Case.Next == ENext::Click ? 4 : 2;
		int Frames = 0;
		while (Input.Now() <= Next || !HasActed())
		{
			ASSERT_LE(Input.Now() > Next ? ++Frames : 0, FramesAllowed) << "what came after the key waited behind it";
			Input.RunFrame(Draw);
		}
		Input.RunUntilDone(Draw);
		EXPECT_EQ(Box.Text.size() - (Case.Next == ENext::Letter ? 1 : 0), LeftAtRelease)
		    << "the key acted after it was let go";
		EXPECT_GE(Box.Text.size(), 2000u - static_cast<std::size_t>(Repeats) - 1)
		    << "the key acts no more than the platform pressed it";
	};
	CheckEachCaseAtEachFrameRate(Cases, Check);
}

// While a key is held, as many of its repeats as the queue lets wait do wait, and no more.
TEST(ImguiInputQueue, AtMostTheLimitOfAHeldKeysRepeatsWait)
{
	FImguiInputQueue Queue;
	QueueImguiInput(Queue, Key(GLFW_KEY_BACKSPACE, true));
	for (int Repeat = 0; Repeat < 3 * MaxWaitingKeyRepeats; ++Repeat)
	{
		FImguiInputEvent Event = Key(GLFW_KEY_BACKSPACE, true);
		Event.bRepeat = true;
		QueueImguiInput(Queue, Event);
	}
	const auto CountRepeats = [&]
	{
		return std::count_if(Queue.Pending.begin(), Queue.Pending.end(),
		                     [](const FImguiInputEvent& Event) { return Event.bRepeat; });
	};
	EXPECT_EQ(CountRepeats(), MaxWaitingKeyRepeats);
	QueueImguiInput(Queue, Key(GLFW_KEY_BACKSPACE, false));
	EXPECT_EQ(CountRepeats(), 0) << "the release leaves no repeat waiting";
	EXPECT_EQ(Queue.Pending.size(), 2u) << "the press and the release stay";
}

// A left click on one button and, at once, a right click on another where the pointer rested
// before: the right click waits for the left one, which waits for ImGui to see the pointer.
TEST(ImguiInputQueue, ClicksOfTwoButtonsKeepTheirOrder)
{
	FImguiFixture Ui;
	FTimedInput Input(Ui, SlowFrame);
	std::string Clicked;
	ImRect Rects[2];
	const auto Draw = [&]
	{
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(300, 200));
		ImGui::Begin("Buttons", nullptr, ImGuiWindowFlags_NoDecoration);
		if (ImGui::Button("Left", ImVec2(80, 30)))
		{
			Clicked += "L";
		}
		Rects[0] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
		ImGui::Button("Right", ImVec2(80, 30));
		if (ImGui::IsItemClicked(ImGuiMouseButton_Right))
		{
			Clicked += "R";
		}
		Rects[1] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
		ImGui::End();
	};
	Input.RunFrame(Draw);
	Input.Move(Rects[1].GetCenter(), Input.Now() - 0.1);
	Input.RunFrames(3, Draw);
	const double Time = Input.Now() + 0.01;
	Input.Click(Rects[0].GetCenter(), Time);
	Input.Button(true, Rects[1].GetCenter(), Time + 0.1, 1);
	Input.Button(false, Rects[1].GetCenter(), Time + 0.15, 1);
	Input.RunUntilDone(Draw);
	EXPECT_EQ(Clicked, "LR");
}
