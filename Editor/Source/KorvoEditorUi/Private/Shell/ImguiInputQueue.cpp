#include "KorvoEditorUi/Shell/ImguiInputQueue.h"

#include <GLFW/glfw3.h>

#include <cfloat>

namespace
{
constexpr int ButtonCount = 5;

bool IsKnown(const FImguiInputEvent& Event, const ImGuiIO& Io)
{
	switch (Event.Kind)
	{
	case EImguiInputKind::MouseButton:
		return Event.Code < ButtonCount;
	case EImguiInputKind::Key:
		return Event.Code < static_cast<unsigned int>(IM_ARRAYSIZE(Io.KeysDown));
	case EImguiInputKind::Character:
		return true;
	}
	return false;
}

bool IsDoubleClick(const FImguiInputQueue& Queue, const ImGuiIO& Io, const FImguiInputEvent& Press)
{
	const ImVec2 Previous = Queue.LastPressPosition[Press.Code];
	const float Dx = Press.MousePosition.x - Previous.x;
	const float Dy = Press.MousePosition.y - Previous.y;
	return Press.Time - Queue.LastPressTime[Press.Code] < static_cast<double>(Io.MouseDoubleClickTime) &&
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

void UpdateModifiers(ImGuiIO& Io)
{
	Io.KeyCtrl = Io.KeysDown[GLFW_KEY_LEFT_CONTROL] || Io.KeysDown[GLFW_KEY_RIGHT_CONTROL];
	Io.KeyShift = Io.KeysDown[GLFW_KEY_LEFT_SHIFT] || Io.KeysDown[GLFW_KEY_RIGHT_SHIFT];
	Io.KeyAlt = Io.KeysDown[GLFW_KEY_LEFT_ALT] || Io.KeysDown[GLFW_KEY_RIGHT_ALT];
	Io.KeySuper = Io.KeysDown[GLFW_KEY_LEFT_SUPER] || Io.KeysDown[GLFW_KEY_RIGHT_SUPER];
}
} // namespace

void QueueImguiInput(FImguiInputQueue& Queue, const FImguiInputEvent& Event)
{
	Queue.Pending.push_back(Event);
}

void ApplyQueuedImguiInput(FImguiInputQueue& Queue, ImGuiIO& Io)
{
	bool ButtonChanged[ButtonCount] = {};
	bool KeyChanged[IM_ARRAYSIZE(Io.KeysDown)] = {};
	while (!Queue.Pending.empty())
	{
		const FImguiInputEvent Event = Queue.Pending.front();
		if (!IsKnown(Event, Io))
		{
			Queue.Pending.pop_front();
			continue;
		}
		// A second change of the same button or key waits for the next frame, and so does
		// everything behind it, so text and keys stay in the order they were typed.
		if (Event.Kind == EImguiInputKind::MouseButton)
		{
			if (ButtonChanged[Event.Code])
			{
				break;
			}
			ButtonChanged[Event.Code] = true;
			ApplyButton(Queue, Io, Event);
		}
		else if (Event.Kind == EImguiInputKind::Key)
		{
			if (KeyChanged[Event.Code])
			{
				break;
			}
			KeyChanged[Event.Code] = true;
			Io.KeysDown[Event.Code] = Event.bDown;
		}
		else
		{
			Io.AddInputCharacter(Event.Code);
		}
		Queue.Pending.pop_front();
	}
	for (int Button = 0; Button < ButtonCount; ++Button)
	{
		Io.MouseDown[Button] = Queue.ButtonsDown[Button];
	}
	UpdateModifiers(Io);
}
