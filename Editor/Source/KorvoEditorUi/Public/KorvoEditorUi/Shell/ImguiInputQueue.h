#pragma once

// Pointer moves, mouse buttons, keys and characters on their way to Dear ImGui. This ImGui reads
// input once a frame, as state, so the queue hands each frame what it can hold without changing
// what the user did, and keeps the rest, in order, for the frames after:
// - characters go in the first frame that comes, however many there are;
// - a key or button changes at most once a frame, so a tap is a frame down and a frame up;
// - a key press or click is seen with the modifiers held when it was made;
// - characters, editing keys (Enter, Backspace, arrows, shortcuts ...) and clicks keep their
//   order, one kind a frame, since ImGui reads each kind at its own time in a frame; a key
//   whose press types a character is a character, whatever modifier (AltGr) typed it, and one
//   that types with AltGr (or Ctrl and Alt) is the character alone: the key is never seen
//   pressed, so it makes no shortcut;
// - a button goes down and up where the pointer was when it did (the latest move queued
//   before it), and only where the frame before showed the pointer, so what was under the
//   pointer gets the press and the release however soon the pointer moves on;
// - a held key repeats when the platform repeats it, one repeat a frame, and never by
//   ImGui's own clock, so it repeats at the platform's rate whatever the frame rate; at most
//   about a second of its repeats wait for frames while it is held, and none once it is let
//   go, so it stops at its release and keeps no later input waiting;
// - characters wait a frame while a field is about to take the keyboard (a rename field
//   opened by F2, say), since ImGui's box drops what it is handed in the frame it takes the
//   keyboard in; never two frames in a row, so a box that asks every frame still gets them.
// Double clicks are judged by the times the platform gave the two presses, not by the frames
// that saw them, so they work at any frame rate; where the platform knows only the polls that
// reported them, two presses that may have come as close as a double click's are one. Keys are
// GLFW key codes; the letters of shortcuts are the keys the layout gives them (the queue's
// Letters, published with each frame and set as ImGui's own shortcut keys).

#include "KorvoEditorUi/Shell/ShortcutLetters.h"

#include <imgui.h>

#include <cstddef>
#include <deque>
#include <optional>

// How many repeats of a held key may wait for frames: about a second of a platform's repeats.
// Later ones are dropped, so a key held long at a few frames a second acts for no longer than
// that behind the user's hand.
inline constexpr std::ptrdiff_t MaxWaitingKeyRepeats = 30;

enum class EImguiInputKind : unsigned char
{
	MouseButton,
	Key,
	Character,
	MouseMove,
};

struct FImguiInputEvent
{
	EImguiInputKind Kind = EImguiInputKind::Key;
	// The button, the key code or the character.
	unsigned int Code = 0;
	bool bDown = false;
	// Seconds, on the platform's clock: when the platform reported it, at the first poll after it.
	double Time = 0.0;
	// Where the pointer went, for moves; for buttons, where the platform read the pointer, which
	// counts only until the first move is queued.
	ImVec2 MousePosition = ImVec2(0.0f, 0.0f);
	// A press of a key already held, as the platform repeats it.
	bool bRepeat = false;
	// Set by the queue on a key press that a character follows, and on the presses and releases
	// of the Alt and Ctrl keys held while a character was typed (AltGr's).
	bool bTypesCharacter = false;
	// The poll before the one that reported it, which it came after; negative when unknown.
	double EarliestTime = -1.0;
};

// When the input a frame holds was made, on the platform's clock: what a widget needs to tell a
// key pressed after it showed something from one pressed before.
struct FImguiInputTimes
{
	// The ImGui frame these times are for.
	int Frame = -1;
	// When the frame took its input.
	double FrameTime = 0.0;
	// When each key's press that the frame holds was made (its latest repeat for a held key).
	double KeyPressTimes[512] = {};
	// How long ImGui is to take each held key as held once the frame has started, so that it
	// repeats exactly when the platform did; negative leaves ImGui's own reckoning.
	float HeldDurations[512] = {};
	// The keys of the letter shortcuts when the frame took its input.
	FShortcutLetters Letters = MakeUsShortcutLetters();
};

struct FImguiInputQueue
{
	std::deque<FImguiInputEvent> Pending;
	bool ButtonsDown[5] = {};
	double LastPressTime[5] = {-1.0e9, -1.0e9, -1.0e9, -1.0e9, -1.0e9};
	ImVec2 LastPressPosition[5] = {};
	// The latest pointer move queued, where the buttons queued after it happened.
	bool bPointerQueued = false;
	ImVec2 QueuedPointer = ImVec2(0.0f, 0.0f);
	// The modifier keys (left and right Shift, Control, Alt, Super, one bit each) after every
	// modifier change taken from the queue so far.
	unsigned char Modifiers = 0;
	// The active layout's keys of the letter shortcuts, as the platform read them last.
	FShortcutLetters Letters = MakeUsShortcutLetters();
	FImguiInputTimes Times;
	// The last frame kept its characters back for a field taking the keyboard.
	bool bCharactersHeld = false;
};

// Adds Event in the order the platform reported it: a button is stamped with the latest pointer
// move queued before it, a character marks the key press just before it as typing it, and a
// repeat of a key that types is left to its character.
void QueueImguiInput(FImguiInputQueue& Queue, const FImguiInputEvent& Event);

// Hands the coming frame its share of the queue: call after the platform back end's frame start
// (it has set the mouse position and the time step) and before ImGui::NewFrame, with the
// queue's context current. Now is the platform's clock. The frame's input times are published
// for FindImguiInputTimes through io.UserData, so the queue must outlive the frames it feeds.
void ApplyQueuedImguiInput(FImguiInputQueue& Queue, ImGuiIO& Io, double Now);

// The times of the current frame's input; null when it did not come through a queue.
const FImguiInputTimes* FindImguiInputTimes();
// When the press of the key that the current frame holds was made; none when unknown.
std::optional<double> FindImguiKeyPressTime(int GlfwKey);
