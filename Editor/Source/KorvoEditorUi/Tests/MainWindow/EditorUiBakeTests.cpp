/*
 * Presses the Nimbra section's bake buttons with a simulated mouse and checks the reports, log
 * lines and bake jobs that follow. The fixture builds a session with one scaled cube, an editor
 * window without a renderer and a headless ImGui frame. Buttons are found by label: the mouse
 * sweeps the section while frames are drawn, then clicks where the button was hovered. Settings
 * are shared with the window, so a change a test makes shows in the next frame. Starting a bake
 * needs the section alone, while collecting its result needs frames of the whole window.
 */
#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/PaletteSpawn.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"
#include "KorvoTest/TempFolder.h"
#include "Support/ImguiFixture.h"

#include "KorvoCore/Components.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace
{
// The Nimbra section drawn alone in a window of its own, over a scene with one cube.
class EditorUiBake : public testing::Test
{
protected:
	void SetUp() override
	{
		const FEntity Cube = Session.CreateCube().Value;
		ASSERT_TRUE(Session.SetField(Cube, "Transform", "Scale", glm::vec3(2.0f), false));
		Session.SetSavePath(Content.Get() / "Level.kmap");
		Settings.Nimbra.Quality = ENimbraQuality::Low;
		Window = std::make_unique<FEditorUi>(Session, Camera, nullptr, Settings, Content.Get());
		// Draws the section before a test looks for a button: FindButton needs the ImGui window
		// "Section" to exist, as its ID seeds the button IDs.
		Ui.RunFrames(2, DrawSection);
	}

	void TearDown() override
	{
		// A test can end with its bake still running, so the bake is told to stop before the
		// window that holds its controller goes.
		Window->BakeController.Cancel();
		Window.reset();
	}

	FEntity AddVolume()
	{
		const FEntity Volume = SpawnPaletteItem(Session, "nimbra_volume", glm::vec3(0.0f)).Value;
		EXPECT_TRUE(Session.SetField(Volume, "Name", "Name", std::string("Hall"), false));
		EXPECT_TRUE(Session.SetField(Volume, "NimbraVolume", "Size", glm::vec3(4.0f), false));
		return Volume;
	}

	// Where the section's button Label is, found by hovering down its left edge.
	std::optional<ImVec2> FindButton(const char* Label)
	{
		ImGuiWindow* Section = Ui.FindWindow("Section");
		if (Section == nullptr)
		{
			return std::nullopt;
		}
		// ImGui hashes a button's label with the ID of its window as the seed. The result matches
		// only a button drawn directly in the section, outside a pushed ID or a child window.
		const ImGuiID Id = ImHashStr(Label, 0, Section->ID);
		// Tries Y = 4, 7, 10 and so on up to 799, one frame each, so a failed search costs 266
		// frames. The step must stay below a button's height, or a button could be passed over.
		for (float Y = 4.0f; Y < 800.0f; Y += 3.0f)
		{
			Ui.MoveMouse(ImVec2(24.0f, Y));
			Ui.RunFrame(DrawSection);
			// HoveredId is set while the frame is drawn, so it is read after the frame. A disabled
			// button is found too, which the click on the disabled fit relies on.
			if (ImGui::GetCurrentContext()->HoveredId == Id)
			{
				return ImVec2(24.0f, Y);
			}
		}
		return std::nullopt;
	}

	void ClickButton(const char* Label)
	{
		const std::optional<ImVec2> At = FindButton(Label);
		// A failed assertion leaves only this function; the calling test goes on with its next
		// line.
		ASSERT_TRUE(At.has_value()) << "no button " << Label;
		Ui.Click(*At, DrawSection);
	}

	bool HasLine(EEditorLogLevel Level, const std::string& Text) const
	{
		for (const FEditorLogLine& Line : Session.Log.Lines)
		{
			if (Line.Level == Level && Line.Text == Text)
			{
				return true;
			}
		}
		return false;
	}

	FTempFolder Content;
	FEditorSession Session;
	FEditorCamera Camera;
	FRenderSettings Settings;
	std::unique_ptr<FEditorUi> Window;
	FImguiFixture Ui{ImVec2(1600.0f, 900.0f)};
	// Window is read when a frame runs, not when the lambda is built, so both draw functions can
	// exist before SetUp makes the window.
	FImguiFixture::FDrawFunction DrawSection = [this]
	{
		// The fixed place and size keep the section under the column X = 24 that FindButton
		// sweeps.
		ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
		ImGui::SetNextWindowSize(ImVec2(500.0f, 800.0f));
		ImGui::Begin("Section", nullptr, ImGuiWindowFlags_NoTitleBar);
		Window->DrawNimbraSettings();
		ImGui::End();
	};
	FImguiFixture::FDrawFunction DrawWindow = [this]
	{
		Window->Draw(nullptr, false, nullptr, false, nullptr, false);
	};
};
} // namespace

TEST_F(EditorUiBake, CheckAndFitNeedAVolume)
{
	const std::size_t Lines = Session.Log.Lines.size();
	ClickButton("Fit selected volume to scene");
	EXPECT_EQ(Session.Log.Lines.size(), Lines) << "a disabled fit does nothing";
	ClickButton("Check bakes");
	EXPECT_TRUE(HasLine(EEditorLogLevel::Info, "Nimbra: the scene has no enabled Nimbra Volume"));
	EXPECT_TRUE(Window->BakeReports.empty());

	const FEntity Volume = AddVolume();
	// The fit button acts on the selected volume, so the selection is set here rather than left to
	// the spawn.
	Session.Selection.SelectOnly(Volume);
	ClickButton("Check bakes");
	ASSERT_EQ(Window->BakeReports.size(), 1u);
	EXPECT_EQ(Window->BakeReports[0].Entity, Volume);
	EXPECT_EQ(Window->BakeReports[0].State, ENimbraBakeState::NotBaked);

	ClickButton("Fit selected volume to scene");
	EXPECT_TRUE(HasLine(EEditorLogLevel::Info, "Nimbra: the volume now covers the scene; bake it again"));

	// The Nimbra switch off hides every bake control.
	Settings.Nimbra.bEnabled = false;
	EXPECT_FALSE(FindButton("Check bakes").has_value());
}

TEST_F(EditorUiBake, ABakeRunsWithTheSceneNameAndItsResultReplacesTheReports)
{
	AddVolume();
	// Leaves one report from before the bake. The count is still one afterwards, with the state
	// UpToDate, so the result took its place and was not added to it.
	ClickButton("Check bakes");
	ASSERT_EQ(Window->BakeReports.size(), 1u);
	ClickButton("Bake Nimbra (volumes and reflections)");
	ASSERT_FALSE(Window->BakeController.Jobs.empty()) << Session.Log.Lines.back().Text;
	// "Level" comes from the save path Level.kmap that SetUp gives the session.
	EXPECT_NE(Window->BakeController.Jobs[0].BakeFile.find("Level"), std::string::npos)
	    << Window->BakeController.Jobs[0].BakeFile;
	EXPECT_TRUE(Window->BakeController.IsRunning());
	EXPECT_FALSE(FindButton("Check bakes").has_value()) << "no check while a bake runs";

	// The window's own frame collects the finished bake.
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
	// Ends with the bake or after 120 seconds; the assertion below the loop tells the two apart.
	while (Window->BakeController.IsRunning() && std::chrono::steady_clock::now() < Deadline)
	{
		Ui.RunFrame(DrawWindow);
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	ASSERT_FALSE(Window->BakeController.IsRunning());
	ASSERT_EQ(Window->BakeReports.size(), 1u);
	EXPECT_EQ(Window->BakeReports[0].State, ENimbraBakeState::UpToDate) << Window->BakeReports[0].Message;
}

TEST_F(EditorUiBake, CancelStopsTheRunningBake)
{
	// Replaces the Low of SetUp, as the bake must still be running after the many frames
	// FindButton spends on the way to the cancel button.
	Settings.Nimbra.Quality = ENimbraQuality::Ultra;
	AddVolume();
	ClickButton("Bake Nimbra (volumes and reflections)");
	ASSERT_TRUE(Window->BakeController.IsRunning());
	ClickButton("Cancel bake");
	EXPECT_TRUE(Window->BakeController.Progress.Cancel.load());
}
