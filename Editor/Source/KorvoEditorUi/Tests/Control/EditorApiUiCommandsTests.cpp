#include "Control/ControlCommandFixture.h"

#include "Support/ImguiFixture.h"

#include <imgui.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
void DrawPanels(bool bWithLog)
{
	// A panel in a slot of the layout is a child of the slot's window, its parts children of it.
	ImGui::SetNextWindowPos(ImVec2(0.0f, 30.0f));
	ImGui::SetNextWindowSize(ImVec2(300.0f, 520.0f));
	ImGui::Begin("##Slot.Left", nullptr, ImGuiWindowFlags_NoTitleBar);
	ImGui::SetCursorScreenPos(ImVec2(0.0f, 40.0f));
	ImGui::BeginChild("Place Actors", ImVec2(300.0f, 500.0f));
	ImGui::BeginChild("##items", ImVec2(0.0f, 0.0f));
	ImGui::EndChild();
	ImGui::EndChild();
	ImGui::End();
	if (bWithLog)
	{
		ImGui::SetNextWindowPos(ImVec2(300.0f, 540.0f));
		ImGui::SetNextWindowSize(ImVec2(900.0f, 180.0f));
		ImGui::Begin("Log: \"a\"##bottom");
		ImGui::End();
	}
}

std::vector<std::string> Titles(const FOrderedJson& Ui)
{
	std::vector<std::string> Result;
	for (const FOrderedJson& Panel : Ui["panels"])
	{
		Result.push_back(Panel["title"].get<std::string>());
	}
	return Result;
}
} // namespace

// A program test asks where a panel stands before it clicks in it and whether the editor has
// taken in the pointer it was sent: the answer is what the last frame drew and handled.
TEST_F(FControlCommandFixture, GetUiTellsThePanelsTheLastFrameDrewAndThePointerItTookIn)
{
	EXPECT_EQ(Error("get_ui"), "The editor draws no panels: it has no user interface");

	FImguiFixture Ui;
	Ui.RunFrames(2, [] { DrawPanels(true); });
	FOrderedJson Drawn = Result("get_ui");
	EXPECT_EQ(Drawn["frame"], 2);
	EXPECT_EQ(Titles(Drawn), (std::vector<std::string>{"Place Actors", "Log: \"a\""}));
	const FOrderedJson& Panel = Drawn["panels"][0];
	EXPECT_EQ(Panel["x"], 0.0);
	EXPECT_EQ(Panel["y"], 40.0);
	EXPECT_EQ(Panel["width"], 300.0);
	EXPECT_EQ(Panel["height"], 500.0);

	// A panel no longer drawn is not told.
	Ui.MoveMouse(ImVec2(77.0f, 283.0f));
	Ui.SetMouseButton(0, true);
	Ui.RunFrame([] { DrawPanels(false); });
	Drawn = Result("get_ui");
	EXPECT_EQ(Titles(Drawn), std::vector<std::string>{"Place Actors"});
	EXPECT_EQ(Drawn["frame"], 3);
	EXPECT_EQ(Drawn["pointer"]["x"], 77.0);
	EXPECT_EQ(Drawn["pointer"]["y"], 283.0);
	EXPECT_EQ(Drawn["pointer"]["buttons"], (FOrderedJson{true, false, false}));
	EXPECT_EQ(Drawn["input_waiting"], false);
	EXPECT_EQ(Drawn["typing"], false);
	EXPECT_EQ(Drawn["menus"], FOrderedJson::array());
}

// A test clicks an entry of a menu only once the menu it opened is drawn; a menu is untitled, so
// it is told apart from the panels.
TEST_F(FControlCommandFixture, GetUiTellsTheOpenMenus)
{
	FImguiFixture Ui;
	const auto DrawMenuBar = []
	{
		ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
		ImGui::SetNextWindowSize(ImVec2(400.0f, 300.0f));
		ImGui::Begin("Window", nullptr, ImGuiWindowFlags_MenuBar);
		if (ImGui::BeginMenuBar())
		{
			if (ImGui::BeginMenu("File"))
			{
				ImGui::MenuItem("Open Project...");
				ImGui::EndMenu();
			}
			ImGui::EndMenuBar();
		}
		ImGui::End();
	};
	Ui.RunFrames(2, DrawMenuBar);
	EXPECT_EQ(Result("get_ui")["menus"], FOrderedJson::array());

	const float MenuBarY = ImGui::GetFrameHeight() + ImGui::GetFrameHeight() / 2.0f;
	Ui.Click(ImVec2(20.0f, MenuBarY), DrawMenuBar);
	Ui.RunFrames(2, DrawMenuBar);
	const FOrderedJson Drawn = Result("get_ui");
	ASSERT_EQ(Drawn["menus"].size(), 1u) << Drawn.dump();
	EXPECT_GT(Drawn["menus"][0]["y"].get<double>(), MenuBarY);
	EXPECT_EQ(Titles(Drawn), std::vector<std::string>{"Window"});
}
