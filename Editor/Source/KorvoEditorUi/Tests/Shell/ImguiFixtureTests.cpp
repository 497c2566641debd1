/*
 * Checks the ImGui fixture by drawing small windows through it and looking at what came out:
 * clicks counted, vertices drawn, text typed, scroll moved. A test passes its draw function to
 * each input helper, which runs frames with it, so results gather in captured variables across
 * frames. Tests that aim at an item or need focus fix the window's place first.
 */
#include "Support/ImguiFixture.h"

#include "KorvoEditorUi/Shell/ImguiCompat.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <string>

namespace
{
void DrawButtonWindow(int& OutClicks)
{
	ImGui::SetNextWindowPos(ImVec2(10, 10));
	ImGui::SetNextWindowSize(ImVec2(200, 100));
	ImGui::Begin("Buttons");
	if (ImGui::Button("Press", ImVec2(80, 30)))
	{
		++OutClicks;
	}
	ImGui::End();
}
} // namespace

TEST(ImguiFixture, ClickOverSeveralFramesPressesAButtonOnce)
{
	FImguiFixture Fixture;
	int Clicks = 0;
	// Centre of the button: window corner 10, padding 8 and half of 80 give x = 58; y adds half of
	// 30 and the title bar's height. GetFrameHeight needs a current context, so the fixture comes
	// first.
	const ImVec2 Inside = ImVec2(10 + 8 + 40, 10 + 8 + 15 + ImGui::GetFrameHeight());
	Fixture.Click(Inside, [&] { DrawButtonWindow(Clicks); });
	EXPECT_EQ(Clicks, 1) << "press then release over the button is one click";

	// The window covers 10 to 210 across and 10 to 110 down, so this point misses it.
	Fixture.Click(ImVec2(400, 400), [&] { DrawButtonWindow(Clicks); });
	EXPECT_EQ(Clicks, 1) << "a click outside the window does not reach the button";
}

TEST(ImguiFixture, DrawListsHoldWhatAWindowDrew)
{
	FImguiFixture Fixture(ImVec2(640, 480));
	// ImGui hides a new window without a set size for its first frame while it measures it, so a
	// second frame is needed.
	ImDrawData* DrawData = Fixture.RunFrames(2,
	                                         []
	                                         {
		                                         ImGui::Begin("Canvas");
		                                         ImGui::GetWindowDrawList()->AddRectFilled(
		                                             ImVec2(20, 20), ImVec2(60, 60), IM_COL32(255, 0, 0, 255));
		                                         ImGui::End();
	                                         });
	ASSERT_NE(DrawData, nullptr);
	EXPECT_EQ(DrawData->DisplaySize.x, 640.0f);
	EXPECT_EQ(DrawData->DisplaySize.y, 480.0f);
	// The filled rectangle alone makes 4 vertices; more means the window drew itself too.
	EXPECT_GT(FImguiFixture::CountVertices(DrawData), 4);
	EXPECT_GT(FImguiFixture::CountCommands(DrawData), 0);

	ImDrawList* Canvas = Fixture.FindWindowDrawList("Canvas");
	ASSERT_NE(Canvas, nullptr);
	bool bFoundRed = false;
	for (const ImDrawVert& Vertex : Canvas->VtxBuffer)
	{
		// A rectangle without rounding keeps its exact corners, so comparing floats for equality
		// holds.
		bFoundRed = bFoundRed || (Vertex.col == IM_COL32(255, 0, 0, 255) && Vertex.pos.x == 20 && Vertex.pos.y == 20);
	}
	EXPECT_TRUE(bFoundRed) << "the filled rectangle's corner is in the window's vertices";
	EXPECT_EQ(Canvas->CmdBuffer[0].TextureId, FImguiFixture::GetFontTextureId());
	EXPECT_EQ(Fixture.FindWindowDrawList("Missing"), nullptr);
}

TEST(ImguiFixture, TypedTextAndKeysReachAnInputField)
{
	FImguiFixture Fixture;
	std::string Text;
	bool bDeleteSeen = false;
	const auto Draw = [&]
	{
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::Begin("Form");
		if (ImGui::IsWindowAppearing())
		{
			ImGui::SetKeyboardFocusHere();
		}
		ImGui::InputText("Name", &Text);
		// A press shows for a single frame, so it is remembered across frames.
		bDeleteSeen = bDeleteSeen || ImguiCompat::IsKeyPressed(GLFW_KEY_DELETE);
		ImGui::End();
	};
	// The focus asked for while the window appears must take hold before any text is typed.
	Fixture.RunFrames(2, Draw);
	Fixture.TypeText("Oak", Draw);
	Fixture.RunFrame(Draw);
	EXPECT_EQ(Text, "Oak");

	Fixture.TapKey(GLFW_KEY_BACKSPACE, Draw);
	EXPECT_EQ(Text, "Oa") << "the back end's key map lets widgets edit text";
	EXPECT_FALSE(bDeleteSeen);
	Fixture.TapKey(GLFW_KEY_DELETE, Draw);
	EXPECT_TRUE(bDeleteSeen) << "keys are read by their GLFW codes";
}

TEST(ImguiFixture, FixturesRestoreThePreviousContext)
{
	FImguiFixture Outer;
	{
		FImguiFixture Inner;
		// Checked inside the braces, because leaving them destroys Inner and brings Outer's
		// context back.
		EXPECT_EQ(ImGui::GetCurrentContext(), Inner.GetContext());
	}
	EXPECT_EQ(ImGui::GetCurrentContext(), Outer.GetContext());
}

TEST(ImguiFixture, DoubleClickAndWheelReachWidgets)
{
	FImguiFixture Fixture;
	int DoubleClicks = 0;
	float ScrollY = 0.0f;
	const auto Draw = [&]
	{
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(300, 200));
		ImGui::Begin("List");
		// Fifty rows are taller than the 200 high window, which leaves something to scroll.
		for (int Row = 0; Row < 50; ++Row)
		{
			ImGui::Selectable(("Row " + std::to_string(Row)).c_str(), false, ImGuiSelectableFlags_AllowDoubleClick);
			if (Row == 0 && ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0))
			{
				++DoubleClicks;
			}
		}
		ScrollY = ImGui::GetScrollY();
		ImGui::End();
	};
	Fixture.RunFrames(2, Draw);
	const ImGuiWindow* List = Fixture.FindWindow("List");
	ASSERT_NE(List, nullptr);
	// Half a line below the content's top is the middle of row 0, the one row whose double clicks
	// count.
	const ImVec2 FirstRow(40, List->ContentRegionRect.Min.y + ImGui::GetTextLineHeight() * 0.5f);
	Fixture.DoubleClick(FirstRow, Draw);
	EXPECT_EQ(DoubleClicks, 1);

	Fixture.Scroll(ImVec2(150, 100), -3.0f, Draw);
	Fixture.RunFrame(Draw);
	EXPECT_GT(ScrollY, 0.0f) << "scrolling down moves the list";
}
