/*
 * Drives the project settings window through simulated ImGui frames: a test edits the draft in
 * Window.Model, draws frames, clicks a footer button, then reads the status message, the model or
 * the project file on disk. A draft edit reaches the drawn window only with the next frame, so
 * edits are followed by Frames() before a click. One test reads the drawn words back to check that
 * labels stand before their fields. Two tests need no window: one runs the exporter and settings
 * entry points on an empty folder and reads the log, the other checks the window size rules on
 * plain FGameSettings values.
 */
#include "KorvoEditorUi/Export/ExporterApp.h"
#include "KorvoEditorUi/Export/ProjectSettingsWindow.h"

#include "Export/ExportTestProject.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"
#include "Shell/EditorLook.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace
{
struct FSettingsWindowFixture
{
	FTempFolder Folder;
	FImguiFixture Imgui;
	FProjectSettingsWindow Window;

	FSettingsWindowFixture()
	{
		WriteRacerProject(Folder);
		// The project has to be on disk before Open reads it. EXPECT is used because GoogleTest's
		// fatal ASSERT cannot stand in a constructor.
		EXPECT_TRUE(Window.Open(Folder.Get()));
		Frames();
	}

	// Two frames by default, since ImGui works out hovering from the windows the frame before laid
	// out.
	void Frames(int Count = 2)
	{
		Imgui.RunFrames(Count, [this] { Window.Draw(); });
	}

	// Clicks the footer button Label, found by hovering up the column at X from the bottom.
	bool ClickFooterButton(const char* Label, float X)
	{
		ImGuiWindow* Settings = Imgui.FindWindow("Project Settings");
		if (Settings == nullptr)
		{
			return false;
		}
		// ImGui hashes a label with the id of its window as seed, so this matches only a button
		// drawn directly in the window, not in a child window or under a pushed id.
		const ImGuiID Id = ImHashStr(Label, 0, Settings->ID);
		// Probes 716, 713 and so on down to 503; a button at least 3 pixels high cannot fall
		// between two probes.
		for (float Y = 716.0f; Y > 500.0f; Y -= 3.0f)
		{
			Imgui.MoveMouse(ImVec2(X, Y));
			Frames(1);
			if (ImGui::GetCurrentContext()->HoveredId == Id)
			{
				Imgui.Click(ImVec2(X, Y), [this] { Window.Draw(); });
				Frames(1);
				return true;
			}
		}
		return false;
	}
};
} // namespace

TEST(ProjectSettingsWindow, SavesOnlyValidSettingsAndSaysSo)
{
	FSettingsWindowFixture Fixture;
	Fixture.Window.Model.Draft.Name = "Bad/Name";
	Fixture.Frames();
	ASSERT_TRUE(Fixture.Window.Model.HasErrors());
	// Save is disabled while an error stands, so the click does nothing.
	Fixture.ClickFooterButton("Save", 78.0f);
	EXPECT_TRUE(Fixture.Window.GetStatusMessage().empty());

	Fixture.Window.Model.Draft.Name = "Rally Racer";
	Fixture.Window.Model.Draft.Game.Company = "Fox";
	Fixture.Frames();
	ASSERT_TRUE(Fixture.ClickFooterButton("Save", 78.0f));
	EXPECT_EQ(Fixture.Window.GetStatusMessage(), "Saved to Project.vandproj.");
	EXPECT_FALSE(Fixture.Window.IsStatusError());
	// Read anew from disk, so the check covers the file and not just the window's model.
	const TResult<FProject> Written = LoadProject(Fixture.Folder.Get());
	ASSERT_TRUE(Written) << Written.Error;
	EXPECT_EQ(Written.Value.Name, "Rally Racer");
	EXPECT_EQ(Written.Value.Game.Company, "Fox");
	EXPECT_FALSE(Fixture.Window.Model.IsDirty());
}

TEST(ProjectSettingsWindow, RevertRestoresTheFieldsAndClearsTheStatus)
{
	FSettingsWindowFixture Fixture;
	Fixture.Window.Model.Draft.Game.Version = "2.0";
	Fixture.Frames();
	ASSERT_TRUE(Fixture.ClickFooterButton("Save", 78.0f));
	// This edit is never saved, so Revert must give back "2.0", the last saved value.
	Fixture.Window.Model.Draft.Game.Version = "3.0";
	Fixture.Frames();
	EXPECT_FALSE(Fixture.Window.GetStatusMessage().empty());
	// Save spans 18 to 138, which puts its middle at 78; Revert starts one spacing later and is
	// probed 20 pixels in. With a spacing of 8, X is 166.
	const float RevertX = 18.0f + 120.0f + ImGui::GetStyle().ItemSpacing.x + 20.0f;
	ASSERT_TRUE(Fixture.ClickFooterButton("Revert", RevertX));
	EXPECT_EQ(Fixture.Window.Model.Draft.Game.Version, "2.0");
	EXPECT_TRUE(Fixture.Window.GetStatusMessage().empty());
}

TEST(ToolProcesses, AFolderWithoutAProjectEndsWithOneErrorLine)
{
	FTempFolder Folder;
	const struct
	{
		std::function<int()> Run;
		const char* Prefix;
	} Cases[] = {
	    {[&Folder] { return RunExporter(Folder.Get(), EExportTarget::Ubuntu); }, "Cannot export: "},
	    {[&Folder] { return RunProjectSettings(Folder.Get()); }, "Cannot open the project settings: "},
	};
	for (const auto& Case : Cases)
	{
		// A new capture for each case, so the count of one line is that case's own.
		FLogCapture Log;
		EXPECT_EQ(Case.Run(), 1);
		const std::vector<FCapturedLine> Lines = Log.Take();
		ASSERT_EQ(Lines.size(), 1u);
		EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Error);
		EXPECT_EQ(Lines[0].Category, "Editor");
		// With a start position of 0, rfind can match only at the beginning, so 0 means the
		// message starts with the prefix.
		EXPECT_EQ(Lines[0].Message.rfind(Case.Prefix, 0), 0u) << Lines[0].Message;
	}
}

TEST(ProjectSettingsWindow, WindowSizeRules)
{
	// Only 0 x 0 counts as the default size. Clamping treats each side alone, width to 0..7680 and
	// height to 0..4320, so -5 x 5000 becomes 0 x 4320.
	const struct
	{
		int Width;
		int Height;
		bool bDefault;
		int ClampedWidth;
		int ClampedHeight;
	} Cases[] = {
	    {0, 0, true, 0, 0},
	    {0, 720, false, 0, 720}, // half set: the fields stay so the height can be cleared or a width typed
	    {9000, 720, false, 7680, 720},
	    {-5, 5000, false, 0, 4320},
	};
	for (const auto& Case : Cases)
	{
		FGameSettings Game;
		Game.WindowWidth = Case.Width;
		Game.WindowHeight = Case.Height;
		EXPECT_EQ(UsesDefaultWindowSize(Game), Case.bDefault) << Case.Width << " x " << Case.Height;
		ClampWindowSize(Game);
		EXPECT_EQ(Game.WindowWidth, Case.ClampedWidth);
		EXPECT_EQ(Game.WindowHeight, Case.ClampedHeight);
	}
}

// In the editor's font on the smallest main window and the default one, the game window's width
// and height each read with their label before them.
TEST(ProjectSettingsWindow, TheWindowSizeReadsWithItsLabelsBeforeItsFields)
{
	FSettingsWindowFixture Fixture;
	ASSERT_NO_FATAL_FAILURE(UseEditorLook(Fixture.Imgui));
	// A skip inside UseEditorLook returns only from that helper, so the test has to leave by
	// itself.
	if (testing::Test::IsSkipped())
	{
		return;
	}
	Fixture.Window.Model.Draft.Game.WindowWidth = 1600;
	Fixture.Window.Model.Draft.Game.WindowHeight = 900;
	const std::vector<FLabelledField> Fields = {{"Width", "1600"}, {"Height", "900"}};
	const FImguiFixture::FDrawFunction Draw = [&]
	{
		Fixture.Window.Draw();
	};
	for (const ImVec2 MainWindow : {ImVec2(1280.0f, 720.0f), ImVec2(1600.0f, 900.0f)})
	{
		SCOPED_TRACE(testing::Message() << MainWindow.x << "x" << MainWindow.y);
		Fixture.Imgui.GetIo().DisplaySize = MainWindow;
		// The mouse is parked outside the window so that no hover highlight or tooltip mixes with
		// the words read.
		Fixture.Imgui.MoveMouse(ImVec2(-100.0f, -100.0f));
		Fixture.Frames(3);
		// The tabs' own area, not a field's child area inside it.
		ImGuiWindow* Tabs = nullptr;
		for (ImGuiWindow* Each : ImGui::GetCurrentContext()->Windows)
		{
			const std::string_view Name(Each->Name);
			const std::size_t At = Name.find("/##tabs_");
			// ImGui joins a child window's name to its parent's with a slash, so a further slash
			// after "/##tabs_" marks a window nested deeper. Active leaves out windows ImGui
			// remembers but did not draw this frame.
			Tabs = Each->Active && At != std::string_view::npos && Name.find('/', At + 1) == std::string_view::npos
			           ? Each
			           : Tabs;
		}
		ASSERT_NE(Tabs, nullptr);
		const std::vector<std::vector<FDrawnWord>> Lines = ReadDrawnLines(*Tabs->DrawList);
		std::size_t General = 0;
		const std::vector<FDrawnWord>* TabLine = FindDrawnLine(Lines, "General Window", &General);
		ASSERT_NE(TabLine, nullptr) << "the tabs show";
		// General is the index of the word "General" in the line, so the next word is the "Window"
		// tab to click.
		Fixture.Imgui.Click((*TabLine)[General + 1].Rect.GetCenter(), Draw);
		Fixture.Imgui.MoveMouse(ImVec2(-100.0f, -100.0f));
		Fixture.Frames(2);
		const FFormReading Read = ReadFormInView(Fixture.Imgui, Draw, *Tabs, Fields);
		for (const FLabelledField& Field : Fields)
		{
			EXPECT_TRUE(Read.LabelsBeforeFields.contains(Field.Label))
			    << Field.Label << " does not stand readably before " << Field.Value;
		}
		EXPECT_TRUE(Read.CutWords.empty());
	}
}
