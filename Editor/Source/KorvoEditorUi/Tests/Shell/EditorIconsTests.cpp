/*
 * Checks the drawn editor icons by reading the vertices they leave in a draw list, and the icon
 * button by running ImGui frames with a simulated mouse. FPlainDrawList gives a drawing test a
 * private list whose vertices can be counted and measured, and it is used inside a frame of the
 * fixture. FButtonProbe shows one button in a window, and the tests change its members or the
 * input between frames. Its background is then recognised by looking for a packed colour in the
 * window's draw list.
 */
#include "KorvoEditorUi/Shell/EditorIcons.h"

#include "KorvoEditorUi/Shell/EditorTheme.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
// A draw list of its own with anti-aliasing off, so every shape leaves exactly its own corners.
class FPlainDrawList
{
public:
	FPlainDrawList() : List(ImGui::GetDrawListSharedData())
	{
		// The reset comes first: it creates the draw command that the two pushes work on, and it
		// overwrites Flags, so clearing them earlier would be undone.
		List._ResetForNewFrame();
		List.PushClipRectFullScreen();
		List.PushTextureID(ImGui::GetIO().Fonts->TexID);
		List.Flags = ImDrawListFlags_None;
	}
	ImDrawList List;
};

unsigned AlphaOf(ImU32 Color)
{
	return (Color >> IM_COL32_A_SHIFT) & 0xFF;
}

std::set<unsigned> AlphasOf(const ImDrawList& List)
{
	std::set<unsigned> Alphas;
	for (const ImDrawVert& Vertex : List.VtxBuffer)
	{
		Alphas.insert(AlphaOf(Vertex.col));
	}
	return Alphas;
}

} // namespace

TEST(EditorIcons, PlayIsOneTriangleScaledAroundItsCentre)
{
	FImguiFixture Fixture;
	Fixture.RunFrame(
	    []
	    {
		    FPlainDrawList Plain;
		    DrawEditorIcon(&Plain.List, EEditorIcon::Play, ImVec2(100, 100), 20.0f, IM_COL32_WHITE);
		    // A filled triangle without anti-aliasing is just its corners; the soft edge would add
		    // more vertices.
		    ASSERT_EQ(Plain.List.VtxBuffer.Size, 3);
		    // At size 20 the offsets from the centre are -5.6 and 8 across and 7.6 up and down,
		    // which is 0.28, 0.40 and 0.38 of the size.
		    const ImVec2 Expected[] = {{94.4f, 92.4f}, {94.4f, 107.6f}, {108.0f, 100.0f}};
		    for (int Corner = 0; Corner < 3; ++Corner)
		    {
			    EXPECT_NEAR(Plain.List.VtxBuffer[Corner].pos.x, Expected[Corner].x, 1e-4f) << "corner " << Corner;
			    EXPECT_NEAR(Plain.List.VtxBuffer[Corner].pos.y, Expected[Corner].y, 1e-4f) << "corner " << Corner;
			    EXPECT_EQ(Plain.List.VtxBuffer[Corner].col, IM_COL32_WHITE);
		    }
		    EXPECT_EQ(Plain.List.Flags, ImDrawListFlags_None) << "the draw list's flags stay as they were";
	    });
}

TEST(EditorIcons, StyleAlphaFadesTheIconButNotFixedHighlights)
{
	FImguiFixture Fixture;
	ImGui::GetStyle().Alpha = 0.5f;
	Fixture.RunFrame(
	    []
	    {
		    FPlainDrawList Play;
		    DrawEditorIcon(&Play.List, EEditorIcon::Play, ImVec2(50, 50), 20.0f, IM_COL32(255, 255, 255, 255));
		    // 255 times 0.5 is 127.5, cut down to 127.
		    EXPECT_EQ(AlphasOf(Play.List), (std::set<unsigned>{127}));

		    FPlainDrawList Save;
		    DrawEditorIcon(&Save.List, EEditorIcon::Save, ImVec2(50, 50), 20.0f, IM_COL32(255, 255, 255, 255));
		    EXPECT_EQ(AlphasOf(Save.List), (std::set<unsigned>{127, 95, 60})) << "the shadows fade with the style";

		    FPlainDrawList Probe;
		    DrawEditorIcon(&Probe.List, EEditorIcon::ReflectionProbe, ImVec2(50, 50), 20.0f,
		                   IM_COL32(255, 255, 255, 255));
		    // Faded like the rest, 235 would have become 117.
		    EXPECT_TRUE(AlphasOf(Probe.List).count(235)) << "the white highlight keeps its own alpha";
	    });
}

TEST(EditorIcons, StrokeUnitScalesWithSizeAboveAMinimum)
{
	FImguiFixture Fixture;
	Fixture.RunFrame(
	    []
	    {
		    // Move starts with a horizontal line one stroke unit wide.
		    const struct
		    {
			    // The unit is 0.09 of the size but at least 1.5: size 40 gives 3.6, while size 10
			    // would give 0.9 and is raised to 1.5.
			    float Size;
			    float Unit;
		    } Cases[] = {{10.0f, 1.5f}, {100.0f, 9.0f}, {40.0f, 3.6f}};
		    for (const auto& Case : Cases)
		    {
			    FPlainDrawList Plain;
			    DrawEditorIcon(&Plain.List, EEditorIcon::Move, ImVec2(200, 200), Case.Size, IM_COL32_WHITE);
			    float MinY = 1e9f;
			    float MaxY = -1e9f;
			    // Without anti-aliasing the first line is the first four vertices, and as it lies
			    // flat, their spread in Y is its thickness.
			    for (int Vertex = 0; Vertex < 4; ++Vertex)
			    {
				    MinY = std::min(MinY, Plain.List.VtxBuffer[Vertex].pos.y);
				    MaxY = std::max(MaxY, Plain.List.VtxBuffer[Vertex].pos.y);
			    }
			    EXPECT_NEAR(MaxY - MinY, Case.Unit, 0.01f) << "size " << Case.Size;
		    }

		    // The Settings ring is 0.14 of the size wide whatever the stroke unit: at size 100 its
		    // inner edge lies near radius 15 (a 9-pixel ring would start past 17), and the rays start
		    // further out. The ring's segments are straight, so the corners sit a little inside.
		    FPlainDrawList Gear;
		    DrawEditorIcon(&Gear.List, EEditorIcon::Settings, ImVec2(200, 200), 100.0f, IM_COL32_WHITE);
		    float Nearest = 1e9f;
		    for (const ImDrawVert& Vertex : Gear.List.VtxBuffer)
		    {
			    Nearest = std::min(Nearest, std::hypot(Vertex.pos.x - 200.0f, Vertex.pos.y - 200.0f));
		    }
		    EXPECT_NEAR(Nearest, 15.0f, 0.5f);
	    });
}

TEST(EditorIcons, EveryIconDrawsAndValuesOutsideTheSetDrawNothing)
{
	FImguiFixture Fixture;
	Fixture.RunFrame(
	    []
	    {
		    // Bounded by the count, so a new icon is covered without a change here.
		    for (int Value = 0; Value < EditorIconCount; ++Value)
		    {
			    FPlainDrawList Plain;
			    DrawEditorIcon(&Plain.List, static_cast<EEditorIcon>(Value), ImVec2(64, 64), 32.0f, IM_COL32_WHITE);
			    EXPECT_GT(Plain.List.VtxBuffer.Size, 0) << "icon " << Value;
			    for (const ImDrawVert& Vertex : Plain.List.VtxBuffer)
			    {
				    // 24 is half of the size 32 plus a margin of 8 for strokes that reach over the
				    // edge.
				    ASSERT_TRUE(std::abs(Vertex.pos.x - 64.0f) <= 24.0f && std::abs(Vertex.pos.y - 64.0f) <= 24.0f)
				        << "icon " << Value << " stays near its square";
			    }
		    }
		    // 52 is a plain number, not EditorIconCount; once the set has grown past it, this list
		    // must move along.
		    for (const int Value : {52, 200, -1})
		    {
			    FPlainDrawList Plain;
			    DrawEditorIcon(&Plain.List, static_cast<EEditorIcon>(Value), ImVec2(64, 64), 32.0f, IM_COL32_WHITE);
			    EXPECT_EQ(Plain.List.VtxBuffer.Size, 0) << "value " << Value;
		    }
	    });
}

TEST(EditorIcons, BrightnessScalesColourBytesAndKeepsAlpha)
{
	// Each colour byte is clamped and then cut down: 200 times 1.5 is 300 and becomes 255, a
	// negative factor gives 0, and 101 times 0.5 is 50.5 and becomes 50. The alpha of 17 passes
	// through unscaled.
	const struct
	{
		ImU32 Color;
		float Factor;
		ImU32 Expected;
	} Cases[] = {
	    {IM_COL32(100, 200, 40, 255), 1.5f, IM_COL32(150, 255, 60, 255)},
	    {IM_COL32(100, 200, 40, 255), -1.0f, IM_COL32(0, 0, 0, 255)},
	    {IM_COL32(101, 3, 255, 17), 0.5f, IM_COL32(50, 1, 127, 17)},
	    {IM_COL32(10, 20, 30, 0), 1.0f, IM_COL32(10, 20, 30, 0)},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(Brightness(Case.Color, Case.Factor), Case.Expected) << std::hex << Case.Color << " x " << Case.Factor;
	}
}

namespace
{
// The button starts at 20, 20 and is 32 wide, so 36, 36 is its centre, while 150, 150 is still in
// the window but off the button.
struct FButtonProbe
{
	bool bSelected = false;
	const char* Tooltip = nullptr;
	int Clicks = 0;

	void Draw()
	{
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(200, 200));
		ImGui::Begin("Tools", nullptr, ImGuiWindowFlags_NoTitleBar);
		ImGui::SetCursorScreenPos(ImVec2(20, 20));
		if (EditorIconButton("##play", EEditorIcon::Play, 32.0f, bSelected, IM_COL32(255, 255, 255, 255), Tooltip))
		{
			++Clicks;
		}
		// ImGui wants End after every Begin, whatever Begin returned.
		ImGui::End();
	}
};

// Packs the colour the way ImGui does for vertices, so it can be compared bit for bit.
ImU32 PackedStyleColor(ImGuiCol Index, float Alpha)
{
	ImVec4 Color = ImGui::GetStyle().Colors[Index];
	Color.w = Alpha;
	return ImGui::ColorConvertFloat4ToU32(Color);
}
} // namespace

TEST(EditorIconButton, BackgroundFollowsHoverSelectionAndHold)
{
	FImguiFixture Fixture;
	FButtonProbe Probe;
	// Captures by reference, so a change to Probe shows in the next frame.
	const auto Draw = [&]
	{
		Probe.Draw();
	};
	ImVec4 Accent = EditorAccentColor();
	Accent.w = 0.35f;
	const ImU32 AccentBackground = ImGui::ColorConvertFloat4ToU32(Accent);
	const ImU32 HoveredBackground = PackedStyleColor(ImGuiCol_ButtonHovered, 1.0f);
	const ImU32 HeldBackground = ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_ButtonActive]);

	Fixture.MoveMouse(ImVec2(150, 150));
	// ImGui finds the hovered window among those it already knows, so the first frame only makes
	// the window and the second gives a settled state.
	Fixture.RunFrames(2, Draw);
	const ImDrawList& Idle = *Fixture.FindWindowDrawList("Tools");
	EXPECT_FALSE(DrawListHasColour(Idle, HoveredBackground) || DrawListHasColour(Idle, AccentBackground))
	    << "an idle button draws only its icon";

	Probe.bSelected = true;
	Fixture.RunFrame(Draw);
	EXPECT_TRUE(DrawListHasColour(*Fixture.FindWindowDrawList("Tools"), AccentBackground))
	    << "a selected button shows the accent with the mouse elsewhere";

	Probe.bSelected = false;
	Fixture.MoveMouse(ImVec2(36, 36));
	Fixture.RunFrame(Draw);
	EXPECT_TRUE(DrawListHasColour(*Fixture.FindWindowDrawList("Tools"), HoveredBackground));

	Fixture.SetMouseButton(0, true);
	// This frame must come before the move: the press has to land on the button for ImGui to keep
	// it active once the mouse has left.
	Fixture.RunFrame(Draw);
	Fixture.MoveMouse(ImVec2(150, 150));
	Fixture.RunFrame(Draw);
	EXPECT_TRUE(DrawListHasColour(*Fixture.FindWindowDrawList("Tools"), HeldBackground))
	    << "dragging off a held button keeps the held colour";
	Fixture.SetMouseButton(0, false);
	Fixture.RunFrame(Draw);
	EXPECT_EQ(Probe.Clicks, 0) << "releasing outside the button is no click";

	Fixture.Click(ImVec2(36, 36), Draw);
	// The count was still 0 after the drag, so 1 means exactly this click.
	EXPECT_EQ(Probe.Clicks, 1);
}

TEST(EditorIconButton, TooltipShowsWhileHoveredAndNotHeld)
{
	FImguiFixture Fixture;
	FButtonProbe Probe;
	const auto Draw = [&]
	{
		Probe.Draw();
	};

	Fixture.MoveMouse(ImVec2(36, 36));
	Fixture.RunFrames(2, Draw);
	EXPECT_FALSE(IsTooltipShown()) << "a null tooltip shows nothing";

	// The mouse has not moved, so the text alone makes the difference.
	Probe.Tooltip = "Play";
	Fixture.RunFrame(Draw);
	EXPECT_TRUE(IsTooltipShown());

	Fixture.SetMouseButton(0, true);
	Fixture.RunFrames(2, Draw);
	EXPECT_FALSE(IsTooltipShown()) << "the tooltip goes away while the button is held";
}

TEST(EditorIcons, DeleteKeyFiresOnceWhileHeld)
{
	FImguiFixture Fixture;
	for (const int Key : {GLFW_KEY_DELETE, GLFW_KEY_BACKSPACE})
	{
		int PressedFrames = 0;
		Fixture.SetKey(Key, true);
		// Sixty frames last beyond ImGui's key repeat delay, so a check that accepted repeats
		// would count more than one.
		Fixture.RunFrames(60, [&] { PressedFrames += IsDeleteKeyPressed() ? 1 : 0; });
		Fixture.SetKey(Key, false);
		// A frame with the key up, so the second key starts with nothing held.
		Fixture.RunFrame();
		EXPECT_EQ(PressedFrames, 1) << "key " << Key << " held for a second";
	}
	int PressedFrames = 0;
	Fixture.TapKey(GLFW_KEY_ESCAPE, [&] { PressedFrames += IsDeleteKeyPressed() ? 1 : 0; });
	EXPECT_EQ(PressedFrames, 0);
}
