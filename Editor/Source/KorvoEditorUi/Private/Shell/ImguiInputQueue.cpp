#include "KorvoEditorUi/Shell/ImguiInputQueue.h"

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace
{
constexpr int ButtonCount = 5;
constexpr int KeyCount = IM_ARRAYSIZE(ImGuiIO::KeysDown);
static_assert(KeyCount <= IM_ARRAYSIZE(FImguiInputTimes::KeyPressTimes));

// The eight modifier keys, one bit each from Left Shift on.
constexpr unsigned int FirstModifierKey = GLFW_KEY_LEFT_SHIFT;
constexpr unsigned int LastModifierKey = GLFW_KEY_RIGHT_SUPER;
static_assert(LastModifierKey - FirstModifierKey == 7);

constexpr unsigned char Bit(unsigned int Key)
{
	return static_cast<unsigned char>(1u << (Key - FirstModifierKey));
}
constexpr unsigned char CtrlBits = Bit(GLFW_KEY_LEFT_CONTROL) | Bit(GLFW_KEY_RIGHT_CONTROL);
constexpr unsigned char AltBits = Bit(GLFW_KEY_LEFT_ALT) | Bit(GLFW_KEY_RIGHT_ALT);
constexpr unsigned char SuperBits = Bit(GLFW_KEY_LEFT_SUPER) | Bit(GLFW_KEY_RIGHT_SUPER);

bool IsModifierKey(unsigned int Key)
{
	return Key >= FirstModifierKey && Key <= LastModifierKey;
}

// The latest change of Key waiting in the queue; null when none waits.
FImguiInputEvent* FindLatestWaiting(FImguiInputQueue& Queue, unsigned int Key)
{
	const auto Latest = std::find_if(Queue.Pending.rbegin(), Queue.Pending.rend(),
	                                 [Key](const FImguiInputEvent& Waiting)
	                                 { return Waiting.Kind == EImguiInputKind::Key && Waiting.Code == Key; });
	return Latest == Queue.Pending.rend() ? nullptr : &*Latest;
}

// Alt and Ctrl held while a character is typed are AltGr (or its Ctrl+Alt form). Characters go
// ahead of the key changes around them, so these modifiers' changes would come later on their
// own: a bare Alt tap, which ImGui takes for a move to the window's menu layer, where the box
// loses the keyboard and Space collapses the window. Their presses and releases are marked as
// typing and never shown.
constexpr unsigned int TypingModifierKeys[] = {GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL, GLFW_KEY_LEFT_ALT,
                                               GLFW_KEY_RIGHT_ALT};

void MarkTypingModifiers(FImguiInputQueue& Queue)
{
	for (const unsigned int Key : TypingModifierKeys)
	{
		if (FImguiInputEvent* Latest = FindLatestWaiting(Queue, Key); Latest != nullptr && Latest->bDown)
		{
			Latest->bTypesCharacter = true;
		}
	}
}

// The modifiers after Change, a modifier key's press or release.
unsigned char ChangeModifiers(unsigned char Modifiers, const FImguiInputEvent& Change)
{
	return Change.bDown ? static_cast<unsigned char>(Modifiers | Bit(Change.Code))
	                    : static_cast<unsigned char>(Modifiers & ~Bit(Change.Code));
}

// Whether a modifier that types with a key (AltGr, or Ctrl and Alt) is held once every modifier
// change queued so far is made.
bool IsTypingModifierHeld(const FImguiInputQueue& Queue)
{
	unsigned char Modifiers = Queue.Modifiers;
	for (const FImguiInputEvent& Event : Queue.Pending)
	{
		if (Event.Kind == EImguiInputKind::Key && IsModifierKey(Event.Code))
		{
			Modifiers = ChangeModifiers(Modifiers, Event);
		}
	}
	return (Modifiers & (CtrlBits | AltBits)) != 0;
}

// Keys whose press only types a character in a text box.
bool IsTextKey(unsigned int Key)
{
	return (Key >= GLFW_KEY_SPACE && Key <= GLFW_KEY_GRAVE_ACCENT) || Key == GLFW_KEY_WORLD_1 ||
	       Key == GLFW_KEY_WORLD_2 || (Key >= GLFW_KEY_KP_0 && Key <= GLFW_KEY_KP_EQUAL && Key != GLFW_KEY_KP_ENTER);
}

bool IsKnown(const FImguiInputEvent& Event)
{
	switch (Event.Kind)
	{
	case EImguiInputKind::MouseButton:
		return Event.Code < ButtonCount;
	case EImguiInputKind::Key:
		return Event.Code < static_cast<unsigned int>(KeyCount);
	case EImguiInputKind::Character:
	case EImguiInputKind::MouseMove:
		return true;
	}
	return false;
}

// Characters, editing keys and clicks: ImGui reads each kind at a time of its own in a frame
// (a text box takes characters before keys, and the clicks before both), so a frame takes one
// kind, and one editing key at most.
enum class EOrderedKind : unsigned char
{
	None,
	Characters,
	EditingKey,
	Buttons,
};

EOrderedKind OrderedKindOf(const FImguiInputEvent& Event, unsigned char Modifiers)
{
	switch (Event.Kind)
	{
	case EImguiInputKind::Character:
		return EOrderedKind::Characters;
	case EImguiInputKind::MouseButton:
		return EOrderedKind::Buttons;
	case EImguiInputKind::MouseMove:
		return EOrderedKind::None;
	case EImguiInputKind::Key:
		// A key that types a character (AltGr and its Ctrl+Alt form included), or a letter or
		// sign pressed without Ctrl, Alt or Super, does nothing a character does not do, so its
		// key's changes may come and go in any frame.
		if (!Event.bDown || IsModifierKey(Event.Code) || Event.bTypesCharacter ||
		    (IsTextKey(Event.Code) && (Modifiers & (CtrlBits | AltBits | SuperBits)) == 0))
		{
			return EOrderedKind::None;
		}
		return EOrderedKind::EditingKey;
	}
	return EOrderedKind::None;
}

bool IsDoubleClick(const FImguiInputQueue& Queue, const ImGuiIO& Io, const FImguiInputEvent& Press)
{
	const ImVec2 Previous = Queue.LastPressPosition[Press.Code];
	const float Dx = Press.MousePosition.x - Previous.x;
	const float Dy = Press.MousePosition.y - Previous.y;
	// A slow frame's poll reports presses long after they were made: the second may have come
	// at any time since the poll before it.
	const double Earliest = Press.EarliestTime >= 0.0 ? std::min(Press.EarliestTime, Press.Time) : Press.Time;
	return Earliest - Queue.LastPressTime[Press.Code] < static_cast<double>(Io.MouseDoubleClickTime) &&
	       Dx * Dx + Dy * Dy < Io.MouseDoubleClickMaxDist * Io.MouseDoubleClickMaxDist;
}

void ApplyButton(FImguiInputQueue& Queue, ImGuiIO& Io, const FImguiInputEvent& Event)
{
	const unsigned int Button = Event.Code;
	Queue.ButtonsDown[Button] = Event.bDown;
	Io.MousePos = Event.MousePosition;
	if (!Event.bDown)
	{
		return;
	}
	// ImGui counts a double click when its clock since the last click is short; setting that
	// last click to this frame's time, or to long ago, makes it follow the platform's times.
	if (IsDoubleClick(Queue, Io, Event))
	{
		Io.MouseClickedTime[Button] = ImGui::GetTime() + static_cast<double>(Io.DeltaTime);
		// A third quick press starts a new click, as ImGui does.
		Queue.LastPressTime[Button] = -1.0e9;
	}
	else
	{
		Io.MouseClickedTime[Button] = -static_cast<double>(FLT_MAX);
		Queue.LastPressTime[Button] = Event.Time;
	}
	Queue.LastPressPosition[Button] = Event.MousePosition;
}

// ImGui rounds the pointer down to whole units when a frame starts.
bool IsSamePoint(ImVec2 A, ImVec2 B)
{
	return std::floor(A.x) == std::floor(B.x) && std::floor(A.y) == std::floor(B.y);
}

// Key presses, characters and both ends of a click (many widgets act on the release) mean what
// they mean with the modifiers held when they were made.
bool HoldsModifiers(const FImguiInputEvent& Event)
{
	return Event.bDown || Event.Kind != EImguiInputKind::Key;
}

// What the coming frame has taken so far.
struct FFrameShare
{
	bool KeyChanged[KeyCount] = {};
	bool KeyRepeated[KeyCount] = {};
	bool ButtonChanged[ButtonCount] = {};
	// The modifiers of the first press or character taken: the frame shows them.
	bool bModifiersSet = false;
	unsigned char Modifiers = 0;
	EOrderedKind Taken = EOrderedKind::None;
	bool bOrderedWaits = false;
	// Something before the event at hand stays for a later frame.
	bool bAnythingWaits = false;
	bool bButtonTaken = false;
	// The pointer's latest move taken.
	bool bPointerMoved = false;
	ImVec2 Pointer = ImVec2(0.0f, 0.0f);
	// Characters stay for the next frame, and every ordered event behind them.
	bool bCharactersWait = false;
	bool bCharacterLeft = false;
	// A button stays for a later frame: every later one stays behind it, and the frame shows the
	// pointer where the first of them was made.
	bool bButtonWaits = false;
	ImVec2 WaitingPointer = ImVec2(0.0f, 0.0f);
};

// Whether the frame can take Event, whose modifiers (after every change before it in the
// queue) are Modifiers.
bool CanTake(const FFrameShare& Share, const ImGuiIO& Io, const FImguiInputEvent& Event, unsigned char Modifiers)
{
	// The pointer a frame shows is where its first waiting button, or its last button taken, was
	// made, so a move in the same frame changes nothing ImGui sees of a button.
	if (Event.Kind == EImguiInputKind::MouseMove)
	{
		return true;
	}
	const EOrderedKind Kind = OrderedKindOf(Event, Modifiers);
	if (Kind != EOrderedKind::None)
	{
		const bool bSameKind =
		    Share.Taken == EOrderedKind::None || (Share.Taken == Kind && Kind != EOrderedKind::EditingKey);
		if (Share.bOrderedWaits || !bSameKind)
		{
			return false;
		}
	}
	// Only characters or presses without Ctrl, Alt and Super come before a character in its
	// frame, so nothing shows the Ctrl that makes a text box drop characters.
	if (Event.Kind == EImguiInputKind::Character)
	{
		return !Share.bCharactersWait;
	}
	const bool bKey = Event.Kind == EImguiInputKind::Key;
	if (bKey ? Share.KeyChanged[Event.Code] : Share.ButtonChanged[Event.Code])
	{
		return false;
	}
	// A button goes down or up only where the last frame showed the pointer, so ImGui has
	// seen what is under it; the frame before shows the move.
	if (!bKey && !IsSamePoint(Event.MousePosition, Io.MousePosPrev))
	{
		return false;
	}
	return !HoldsModifiers(Event) || !Share.bModifiersSet || Share.Modifiers == Modifiers;
}

void TakeEvent(FImguiInputQueue& Queue, FFrameShare& Share, ImGuiIO& Io, const FImguiInputEvent& Event,
               unsigned char Modifiers)
{
	const EOrderedKind Kind = OrderedKindOf(Event, Modifiers);
	if (Kind != EOrderedKind::None)
	{
		Share.Taken = Kind;
	}
	if (HoldsModifiers(Event) && !Share.bModifiersSet)
	{
		Share.bModifiersSet = true;
		Share.Modifiers = Modifiers;
	}
	switch (Event.Kind)
	{
	case EImguiInputKind::Character:
		Io.AddInputCharacter(Event.Code);
		break;
	case EImguiInputKind::Key:
		Share.KeyChanged[Event.Code] = true;
		Share.KeyRepeated[Event.Code] = Event.bRepeat && Io.KeysDown[Event.Code];
		Io.KeysDown[Event.Code] = Event.bDown;
		if (Event.bDown)
		{
			Queue.Times.KeyPressTimes[Event.Code] = Event.Time;
		}
		break;
	case EImguiInputKind::MouseButton:
		Share.ButtonChanged[Event.Code] = true;
		Share.bButtonTaken = true;
		ApplyButton(Queue, Io, Event);
		break;
	case EImguiInputKind::MouseMove:
		Share.bPointerMoved = true;
		Share.Pointer = Event.MousePosition;
		break;
	}
}

void LeaveEvent(FFrameShare& Share, const FImguiInputEvent& Event, unsigned char Modifiers)
{
	Share.bAnythingWaits = true;
	Share.bCharacterLeft = Share.bCharacterLeft || Event.Kind == EImguiInputKind::Character;
	if (OrderedKindOf(Event, Modifiers) != EOrderedKind::None)
	{
		Share.bOrderedWaits = true;
	}
	// Later changes of the same key or button stay behind this one.
	if (Event.Kind == EImguiInputKind::Key)
	{
		Share.KeyChanged[Event.Code] = true;
	}
	else if (Event.Kind == EImguiInputKind::MouseButton)
	{
		Share.ButtonChanged[Event.Code] = true;
		if (!Share.bButtonWaits)
		{
			Share.bButtonWaits = true;
			Share.WaitingPointer = Event.MousePosition;
		}
	}
}

void ShowModifiers(ImGuiIO& Io, unsigned char Modifiers)
{
	for (unsigned int Key = FirstModifierKey; Key <= LastModifierKey; ++Key)
	{
		Io.KeysDown[Key] = (Modifiers & Bit(Key)) != 0;
	}
	Io.KeyShift = (Modifiers & (Bit(GLFW_KEY_LEFT_SHIFT) | Bit(GLFW_KEY_RIGHT_SHIFT))) != 0;
	Io.KeyCtrl = (Modifiers & CtrlBits) != 0;
	Io.KeyAlt = (Modifiers & AltBits) != 0;
	Io.KeySuper = (Modifiers & SuperBits) != 0;
}

// ImGui reckons a held key's repeats from how long it has been down, by its own frame clock;
// after its frame start the queue puts each held key at a time that gives one repeat in a
// frame the platform repeated the key in and none in any other.
void HoldKeysAsQueued(ImGuiContext*, ImGuiContextHook*)
{
	const FImguiInputTimes* Times = FindImguiInputTimes();
	if (Times == nullptr)
	{
		return;
	}
	ImGuiIO& Io = ImGui::GetIO();
	for (int Key = 0; Key < KeyCount; ++Key)
	{
		if (Io.KeysDown[Key] && Times->HeldDurations[Key] >= 0.0f)
		{
			Io.KeysDownDuration[Key] = Times->HeldDurations[Key];
		}
	}
}

void HoldKeysAsQueuedInEveryFrame()
{
	ImGuiContext& Context = *ImGui::GetCurrentContext();
	for (const ImGuiContextHook& Hook : Context.Hooks)
	{
		if (Hook.Callback == &HoldKeysAsQueued)
		{
			return;
		}
	}
	ImGuiContextHook Hook;
	Hook.Type = ImGuiContextHookType_NewFramePost;
	Hook.Callback = &HoldKeysAsQueued;
	ImGui::AddContextHook(&Context, &Hook);
}

// How long each key held since before this frame is to count as held: short of the repeat
// delay when the platform did not repeat it, just past the delay (one repeat, none of ImGui's
// further ones) when it did.
void ReckonHeldKeys(FImguiInputTimes& Times, const FFrameShare& Share, const ImGuiIO& Io, const bool* WasDown)
{
	const float Delay = Io.KeyRepeatDelay;
	const float Step = Io.KeyRepeatRate > 0.0f ? std::min(Io.DeltaTime, Io.KeyRepeatRate) : Io.DeltaTime;
	for (int Key = 0; Key < KeyCount; ++Key)
	{
		if (!Io.KeysDown[Key] || !WasDown[Key])
		{
			Times.HeldDurations[Key] = -1.0f;
		}
		else
		{
			Times.HeldDurations[Key] = Share.KeyRepeated[Key] ? Delay + 0.5f * Step : 0.5f * Delay;
		}
	}
}

// The last frame asked that an item take the keyboard (SetKeyboardFocusHere, a Tab); the item
// takes it in the coming frame.
bool IsKeyboardFocusComing()
{
	const ImGuiContext& Context = *ImGui::GetCurrentContext();
	constexpr ImGuiNavMoveFlags Taking = ImGuiNavMoveFlags_Tabbing | ImGuiNavMoveFlags_Activate;
	return (Context.NavMoveSubmitted && (Context.NavMoveFlags & Taking) != 0) || Context.NavNextActivateId != 0;
}

// ImGui's own text boxes select, copy, cut, paste, undo and redo with the keys of these letters.
void ShowShortcutLetters(ImGuiIO& Io, const FShortcutLetters& Letters)
{
	constexpr std::pair<ImGuiKey, char> ImguiLetters[] = {{ImGuiKey_A, 'A'}, {ImGuiKey_C, 'C'}, {ImGuiKey_V, 'V'},
	                                                      {ImGuiKey_X, 'X'}, {ImGuiKey_Y, 'Y'}, {ImGuiKey_Z, 'Z'}};
	for (const auto& [ImguiKey, Letter] : ImguiLetters)
	{
		const int Key = FindShortcutLetterKey(Letters, Letter);
		Io.KeyMap[ImguiKey] = Key >= 0 && Key < KeyCount ? Key : -1;
	}
}
} // namespace

void QueueImguiInput(FImguiInputQueue& Queue, const FImguiInputEvent& Event)
{
	switch (Event.Kind)
	{
	case EImguiInputKind::MouseMove:
		Queue.bPointerQueued = true;
		Queue.QueuedPointer = Event.MousePosition;
		break;
	case EImguiInputKind::MouseButton:
		if (Queue.bPointerQueued)
		{
			FImguiInputEvent Stamped = Event;
			Stamped.MousePosition = Queue.QueuedPointer;
			Queue.Pending.push_back(Stamped);
			return;
		}
		break;
	case EImguiInputKind::Character:
	{
		// A key typing with AltGr (€ on E, µ on M) is its character alone: its press goes, so it
		// makes no letter's shortcut.
		const bool bTypedWithModifier = IsTypingModifierHeld(Queue);
		MarkTypingModifiers(Queue);
		// The platform reports a key's press and then the character it types.
		if (!Queue.Pending.empty())
		{
			FImguiInputEvent& Press = Queue.Pending.back();
			if (Press.Kind == EImguiInputKind::Key && Press.bDown && !IsModifierKey(Press.Code))
			{
				if (Press.bRepeat || bTypedWithModifier)
				{
					Queue.Pending.pop_back();
				}
				else
				{
					Press.bTypesCharacter = true;
				}
			}
		}
		break;
	}
	case EImguiInputKind::Key:
	{
		const auto IsWaitingRepeat = [&Event](const FImguiInputEvent& Waiting)
		{
			return Waiting.Kind == EImguiInputKind::Key && Waiting.Code == Event.Code && Waiting.bRepeat;
		};
		if (!Event.bDown && IsModifierKey(Event.Code))
		{
			const FImguiInputEvent* Press = FindLatestWaiting(Queue, Event.Code);
			if (Press != nullptr && Press->bDown && Press->bTypesCharacter)
			{
				FImguiInputEvent Release = Event;
				Release.bTypesCharacter = true;
				Queue.Pending.push_back(Release);
				return;
			}
		}
		else if (!Event.bDown)
		{
			// Repeats still waiting for frames when the key is let go would act after the user
			// stopped, with every later key and click behind them.
			std::erase_if(Queue.Pending, IsWaitingRepeat);
		}
		else if (Event.bRepeat &&
		         std::count_if(Queue.Pending.begin(), Queue.Pending.end(), IsWaitingRepeat) >= MaxWaitingKeyRepeats)
		{
			return;
		}
		break;
	}
	}
	Queue.Pending.push_back(Event);
}

void ApplyQueuedImguiInput(FImguiInputQueue& Queue, ImGuiIO& Io, double Now)
{
	Queue.Times.Frame = ImGui::GetFrameCount() + 1;
	Queue.Times.FrameTime = Now;
	Queue.Times.Letters = Queue.Letters;
	Io.UserData = &Queue.Times;
	ShowShortcutLetters(Io, Queue.Letters);

	HoldKeysAsQueuedInEveryFrame();
	bool WasDown[KeyCount];
	std::copy(std::begin(Io.KeysDown), std::end(Io.KeysDown), WasDown);

	FFrameShare Share;
	Share.bCharactersWait = !Queue.bCharactersHeld && IsKeyboardFocusComing();
	std::deque<FImguiInputEvent> Left;
	unsigned char Modifiers = Queue.Modifiers;
	for (const FImguiInputEvent& Event : Queue.Pending)
	{
		if (!IsKnown(Event))
		{
			continue;
		}
		if (Event.Kind == EImguiInputKind::Key && IsModifierKey(Event.Code) && Event.bTypesCharacter)
		{
			continue;
		}
		if (Event.Kind == EImguiInputKind::Key && IsModifierKey(Event.Code))
		{
			// A modifier is no input of its own: it goes with the presses made while it was held.
			Modifiers = ChangeModifiers(Modifiers, Event);
			if (Share.bAnythingWaits)
			{
				Left.push_back(Event);
			}
			else
			{
				Queue.Modifiers = Modifiers;
			}
			continue;
		}
		if (CanTake(Share, Io, Event, Modifiers))
		{
			TakeEvent(Queue, Share, Io, Event, Modifiers);
		}
		else
		{
			LeaveEvent(Share, Event, Modifiers);
			Left.push_back(Event);
		}
	}
	Queue.Pending = std::move(Left);
	Queue.bCharactersHeld = Share.bCharactersWait && Share.bCharacterLeft;

	// A taken button showed the pointer where it was made; a waiting one shows it there now, so
	// the next frame can take it; otherwise the pointer is where its latest move taken went.
	if (!Share.bButtonTaken)
	{
		if (Share.bButtonWaits)
		{
			Io.MousePos = Share.WaitingPointer;
		}
		else if (Share.bPointerMoved)
		{
			Io.MousePos = Share.Pointer;
		}
	}
	for (int Button = 0; Button < ButtonCount; ++Button)
	{
		Io.MouseDown[Button] = Queue.ButtonsDown[Button];
	}
	ShowModifiers(Io, Share.bModifiersSet ? Share.Modifiers : Queue.Modifiers);
	ReckonHeldKeys(Queue.Times, Share, Io, WasDown);
}

const FImguiInputTimes* FindImguiInputTimes()
{
	if (ImGui::GetCurrentContext() == nullptr)
	{
		return nullptr;
	}
	const FImguiInputTimes* Times = static_cast<const FImguiInputTimes*>(ImGui::GetIO().UserData);
	return Times != nullptr && Times->Frame == ImGui::GetFrameCount() ? Times : nullptr;
}

std::optional<double> FindImguiKeyPressTime(int GlfwKey)
{
	const FImguiInputTimes* Times = FindImguiInputTimes();
	if (Times == nullptr || GlfwKey < 0 || GlfwKey >= KeyCount)
	{
		return std::nullopt;
	}
	return Times->KeyPressTimes[GlfwKey];
}
