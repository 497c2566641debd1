#pragma once

// Input as the platform hands it to a program drawing at a fixed frame rate, through the real
// input queue: each event has a time on the platform's clock and reaches the queue when the
// first frame starting after it polls; that frame takes its share and draws. As on X11, each
// frame starts with the back end reading the pointer where it is by then, a button event is
// stamped with that reading too, and every move is an event of its own. Keys are typed the way
// a keyboard sends them: a key press, its character, the key's release (US layout, or a German
// one's AltGr signs); a held key repeats as the platform repeats it. Header only, so the tests
// of every area above the shell can use it.

#include "KorvoEditorUi/Shell/ImguiInputQueue.h"
#include "Support/ImguiFixture.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

class FTimedInput
{
public:
	FTimedInput(FImguiFixture& InUi, double InFrameSeconds, double Start = 10.0)
	    : Ui(InUi), FrameSeconds(InFrameSeconds), Clock(Start)
	{
	}
	// The queue publishes its frame times through io.UserData; frames the fixture runs later
	// must not find them, as the platform's stop sees to in the editor.
	~FTimedInput()
	{
		if (Ui.GetIo().UserData == &Queue.Times)
		{
			Ui.GetIo().UserData = nullptr;
		}
	}
	FTimedInput(const FTimedInput&) = delete;
	FTimedInput& operator=(const FTimedInput&) = delete;

	// When the next frame starts.
	double Now() const { return Clock; }

	void Add(const FImguiInputEvent& Event)
	{
		const auto At = std::upper_bound(Scheduled.begin(), Scheduled.end(), Event.Time,
		                                 [](double Time, const FImguiInputEvent& Other) { return Time < Other.Time; });
		Scheduled.insert(At, Event);
	}
	void Key(int GlfwKey, bool bDown, double Time)
	{
		Add(FImguiInputEvent{EImguiInputKind::Key, static_cast<unsigned int>(GlfwKey), bDown, Time, ImVec2(0, 0)});
	}
	// A key tapped at Time: down, then up a little later.
	void Tap(int GlfwKey, double Time)
	{
		Key(GlfwKey, true, Time);
		Key(GlfwKey, false, Time + 0.002);
	}
	// Holds, in order, each of Modifiers (GLFW modifier keys), taps GlfwKey, and lets them go.
	void Chord(std::initializer_list<int> Modifiers, int GlfwKey, double Time)
	{
		for (const int Modifier : Modifiers)
		{
			Key(Modifier, true, Time);
		}
		Tap(GlfwKey, Time + 0.001);
		for (const int Modifier : Modifiers)
		{
			Key(Modifier, false, Time + 0.004);
		}
	}
	void Move(ImVec2 At, double Time)
	{
		const auto Later = std::upper_bound(Moves.begin(), Moves.end(), Time,
		                                    [](double Before, const FMove& Other) { return Before < Other.Time; });
		Moves.insert(Later, FMove{At, Time});
		Add(FImguiInputEvent{EImguiInputKind::MouseMove, 0, false, Time, At});
	}
	// The pointer goes to At and the button is pressed and let go there.
	void Button(bool bDown, ImVec2 At, double Time, unsigned int Button = 0)
	{
		Move(At, Time);
		Add(FImguiInputEvent{EImguiInputKind::MouseButton, Button, bDown, Time, At});
	}
	void Click(ImVec2 At, double Time)
	{
		Button(true, At, Time);
		Button(false, At, Time + 0.05);
	}
	// Holds GlfwKey from Time for Seconds: the press, then the platform's repeats every Rate
	// seconds from Delay on (a character with each when Character is not 0), then the release.
	// Returns the number of repeats.
	int Hold(int GlfwKey, double Time, double Seconds, double Delay, double Rate, unsigned int Character = 0)
	{
		int Repeats = 0;
		for (double At = Time; At < Time + Seconds; At = Time + Delay + Rate * Repeats++)
		{
			FImguiInputEvent Press{EImguiInputKind::Key, static_cast<unsigned int>(GlfwKey), true, At, ImVec2(0, 0)};
			Press.bRepeat = At > Time;
			Add(Press);
			if (Character != 0)
			{
				Add(FImguiInputEvent{EImguiInputKind::Character, Character, true, At, ImVec2(0, 0)});
			}
		}
		Key(GlfwKey, false, Time + Seconds);
		return Repeats - 1;
	}
	// Types Character with the modifiers that make it on its key: AltGr (Right Alt), or Left
	// Ctrl and Left Alt as some systems send AltGr.
	void TypeWith(std::initializer_list<int> Modifiers, int GlfwKey, unsigned int Character, double Time)
	{
		for (const int Modifier : Modifiers)
		{
			Key(Modifier, true, Time);
		}
		Key(GlfwKey, true, Time + CharacterDelay);
		Add(FImguiInputEvent{EImguiInputKind::Character, Character, true, Time + CharacterDelay, ImVec2(0, 0)});
		Key(GlfwKey, false, Time + 0.003);
		for (const int Modifier : Modifiers)
		{
			Key(Modifier, false, Time + 0.004);
		}
	}
	// Types Text from Time on, one character every Step seconds; a line feed is Enter. Returns
	// the time after the last one.
	double Type(std::string_view Text, double Time, double Step)
	{
		for (const char Character : Text)
		{
			TypeOne(Character, Time);
			Time += Step;
		}
		return Time;
	}
	// How many of Length characters typed by Type from Start, one every Step seconds, have gone
	// in before Time.
	static std::size_t CountTypedBefore(std::size_t Length, double Start, double Step, double Time)
	{
		std::size_t Count = 0;
		while (Count < Length && Start + static_cast<double>(Count) * Step + CharacterDelay < Time)
		{
			++Count;
		}
		return Count;
	}

	// One frame: what happened before it starts goes in, the frame takes its share and draws.
	void RunFrame(const FImguiFixture::FDrawFunction& Draw)
	{
		while (!Moves.empty() && Moves.front().Time < Clock)
		{
			Reading = Moves.front().At;
			Moves.erase(Moves.begin());
		}
		if (Reading)
		{
			Ui.MoveMouse(*Reading);
		}
		const ImVec2 Pointer = Ui.GetIo().MousePos;
		auto Due = Scheduled.begin();
		while (Due != Scheduled.end() && Due->Time < Clock)
		{
			FImguiInputEvent Event = *Due;
			if (Event.Kind == EImguiInputKind::MouseButton)
			{
				Event.MousePosition = Pointer;
			}
			QueueImguiInput(Queue, Event);
			++Due;
		}
		Scheduled.erase(Scheduled.begin(), Due);
		Ui.GetIo().DeltaTime = static_cast<float>(FrameSeconds);
		ApplyQueuedImguiInput(Queue, Ui.GetIo(), Clock);
		Ui.RunFrame(Draw);
		Clock += FrameSeconds;
	}
	void RunFrames(int Count, const FImguiFixture::FDrawFunction& Draw)
	{
		for (int Frame = 0; Frame < Count; ++Frame)
		{
			RunFrame(Draw);
		}
	}
	// Frames until every event went through the queue, then two more, as the user would wait.
	void RunUntilDone(const FImguiFixture::FDrawFunction& Draw)
	{
		while (!Scheduled.empty() || !Moves.empty() || !Queue.Pending.empty())
		{
			RunFrame(Draw);
		}
		RunFrames(2, Draw);
	}

	FImguiInputQueue Queue;

private:
	// A character goes in this long after its key's step begins, with the key's press.
	static constexpr double CharacterDelay = 0.001;

	struct FKeyOf
	{
		int Key = GLFW_KEY_UNKNOWN;
		bool bShift = false;
	};

	static FKeyOf KeyOf(char Character)
	{
		if (Character >= 'a' && Character <= 'z')
		{
			return {GLFW_KEY_A + (Character - 'a'), false};
		}
		if (Character >= 'A' && Character <= 'Z')
		{
			return {GLFW_KEY_A + (Character - 'A'), true};
		}
		if (Character >= '0' && Character <= '9')
		{
			return {GLFW_KEY_0 + (Character - '0'), false};
		}
		constexpr std::string_view Plain = " =-.,;/'";
		constexpr int PlainKeys[] = {GLFW_KEY_SPACE, GLFW_KEY_EQUAL,     GLFW_KEY_MINUS, GLFW_KEY_PERIOD,
		                             GLFW_KEY_COMMA, GLFW_KEY_SEMICOLON, GLFW_KEY_SLASH, GLFW_KEY_APOSTROPHE};
		constexpr std::string_view Shifted = "+_:\"()";
		constexpr int ShiftedKeys[] = {GLFW_KEY_EQUAL,      GLFW_KEY_MINUS, GLFW_KEY_SEMICOLON,
		                               GLFW_KEY_APOSTROPHE, GLFW_KEY_9,     GLFW_KEY_0};
		if (const std::size_t At = Plain.find(Character); At != std::string_view::npos)
		{
			return {PlainKeys[At], false};
		}
		if (const std::size_t At = Shifted.find(Character); At != std::string_view::npos)
		{
			return {ShiftedKeys[At], true};
		}
		return {};
	}

	void TypeOne(char Character, double Time)
	{
		if (Character == '\n')
		{
			Tap(GLFW_KEY_ENTER, Time);
			return;
		}
		const FKeyOf Of = KeyOf(Character);
		if (Of.bShift)
		{
			Key(GLFW_KEY_LEFT_SHIFT, true, Time);
		}
		if (Of.Key != GLFW_KEY_UNKNOWN)
		{
			Key(Of.Key, true, Time + CharacterDelay);
		}
		Add(FImguiInputEvent{EImguiInputKind::Character, static_cast<unsigned char>(Character), true,
		                     Time + CharacterDelay, ImVec2(0, 0)});
		if (Of.Key != GLFW_KEY_UNKNOWN)
		{
			Key(Of.Key, false, Time + 0.003);
		}
		if (Of.bShift)
		{
			Key(GLFW_KEY_LEFT_SHIFT, false, Time + 0.004);
		}
	}

	struct FMove
	{
		ImVec2 At;
		double Time = 0.0;
	};

	FImguiFixture& Ui;
	double FrameSeconds;
	double Clock;
	// Where the back end reads the pointer at a frame's start, once it has moved.
	std::optional<ImVec2> Reading;
	std::vector<FImguiInputEvent> Scheduled;
	std::vector<FMove> Moves;
};
