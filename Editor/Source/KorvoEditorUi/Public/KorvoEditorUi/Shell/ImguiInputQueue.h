#pragma once

// Mouse buttons, keys and characters on their way to Dear ImGui. This ImGui reads input once a
// frame, so a press and release between two frames would cancel out; the queue hands each
// frame at most one press or release of any one button or key and keeps the rest, in order, for
// the frames after. Double clicks are judged by the times the platform gave the two presses,
// not by the frames that saw them, so they work at any frame rate. Keys are GLFW key codes.

#include <imgui.h>

#include <deque>

enum class EImguiInputKind : unsigned char
{
	MouseButton,
	Key,
	Character,
};

struct FImguiInputEvent
{
	EImguiInputKind Kind = EImguiInputKind::Key;
	// The button, the key code or the character.
	unsigned int Code = 0;
	bool bDown = false;
	// Seconds, on the platform's clock.
	double Time = 0.0;
	// Where the mouse was, for buttons.
	ImVec2 MousePosition = ImVec2(0.0f, 0.0f);
};

struct FImguiInputQueue
{
	std::deque<FImguiInputEvent> Pending;
	bool ButtonsDown[5] = {};
	double LastPressTime[5] = {-1.0e9, -1.0e9, -1.0e9, -1.0e9, -1.0e9};
	ImVec2 LastPressPosition[5] = {};
};

void QueueImguiInput(FImguiInputQueue& Queue, const FImguiInputEvent& Event);

// Hands the coming frame its share of the queue: call after the platform back end's frame start
// (it has set the mouse position and the time step) and before ImGui::NewFrame, with the
// queue's context current.
void ApplyQueuedImguiInput(FImguiInputQueue& Queue, ImGuiIO& Io);
