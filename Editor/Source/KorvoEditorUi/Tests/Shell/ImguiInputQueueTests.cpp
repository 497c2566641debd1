#include "KorvoEditorUi/Shell/ImguiInputQueue.h"

#include "Support/ImguiFixture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_stdlib.h>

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
		ApplyQueuedImguiInput(Queue, Fixture.GetIo());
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
		RunQueuedFrames(Fixture, Queue, Case.FrameSeconds, 6, Draw);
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
