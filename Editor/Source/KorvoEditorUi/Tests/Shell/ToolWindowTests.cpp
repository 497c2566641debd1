/*
 * Opens real tool windows and checks how they start, run and end. The failure cases go through
 * RunToolWindow and read the captured log to see which step gave up; the long test drives an
 * FToolWindow frame by frame through a resize, a file drop and a close request. It needs a display
 * and Vulkan, and its steps build on one another, since all of them use the same window.
 */
#include "KorvoEditorUi/Shell/ToolWindow.h"

#include "KorvoEditorUi/Shell/FileDrop.h"

#include "KorvoPlatform/Window.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TestWindow.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <string>

namespace
{
// Category, severity and the whole message must match, so a reworded log message fails the tests
// that look for it.
bool HasEditorError(const std::vector<FCapturedLine>& Lines, const std::string& Message)
{
	for (const FCapturedLine& Line : Lines)
	{
		if (Line.Category == "Editor" && Line.Verbosity == ELogVerbosity::Error && Line.Message == Message)
		{
			return true;
		}
	}
	return false;
}

// Hides the display from GLFW for the life of the object.
class FNoDisplay
{
public:
	FNoDisplay()
	{
		if (const char* Display = std::getenv("DISPLAY"))
		{
			// Copies the text before the variable is removed, as the pointer from getenv may not
			// stay valid after that.
			Saved = Display;
			bHadDisplay = true;
		}
		::unsetenv("DISPLAY");
	}
	~FNoDisplay()
	{
		// A variable that was never set stays unset, which an empty Saved alone could not tell
		// from one set to nothing.
		if (bHadDisplay)
		{
			::setenv("DISPLAY", Saved.c_str(), 1);
		}
	}

private:
	std::string Saved;
	bool bHadDisplay = false;
};
} // namespace

TEST(ToolWindow, FontScaleIsFramebufferPixelsPerWindowUnit)
{
	// 2560 pixels over 1280 units gives 2. A zero or negative size on either side gives 1, which
	// avoids a division by zero and a font of no size.
	const struct
	{
		int Framebuffer;
		int Window;
		float Scale;
	} Cases[] = {{2560, 1280, 2.0f}, {980, 980, 1.0f}, {0, 1280, 1.0f}, {1280, 0, 1.0f}, {-4, 10, 1.0f}};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(ComputeToolWindowFontScale(Case.Framebuffer, Case.Window), Case.Scale)
		    << Case.Framebuffer << " / " << Case.Window;
	}
}

TEST(ToolWindow, AWindowThatCannotOpenEndsWithOne)
{
	bool bDrew = false;
	{
		FLogCapture Log;
		// A width of 0 makes the window fail even with a display present.
		EXPECT_EQ(RunToolWindow("Export", 0, 720, [&] { bDrew = true; }), 1);
		EXPECT_TRUE(HasEditorError(Log.Take(), "Failed to create window"));
	}
	{
		// Lives only in this block, so DISPLAY is back before the next test opens its window.
		const FNoDisplay NoDisplay;
		FLogCapture Log;
		EXPECT_EQ(RunToolWindow("Export", 980, 720, [&] { bDrew = true; }), 1);
		const std::vector<FCapturedLine> Lines = Log.Take();
		EXPECT_TRUE(HasEditorError(Lines, "Failed to create window"));
		EXPECT_FALSE(HasEditorError(Lines, "Failed to create Vulkan renderer")) << "nothing else was started";
	}
	EXPECT_FALSE(bDrew);
}

TEST(ToolWindow, OpensRunsFramesResizesTakesADropAndCloses)
{
	FWindowDesc Desc;
	Desc.Title = "Tool window test";
	Desc.Width = 320;
	Desc.Height = 240;
	std::unique_ptr<FToolWindow> Tool = FToolWindow::Create(CreateTestWindow(Desc));
	ASSERT_NE(Tool, nullptr) << "the test display and software Vulkan are there";
	EXPECT_EQ(Tool->GetFontScale(), 1.0f);

	int Frames = 0;
	int Clicks = 0;
	const auto Draw = [&]
	{
		++Frames;
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
		ImGui::Begin("Tool", nullptr, ImGuiWindowFlags_NoDecoration);
		if (ImGui::Button("Export"))
		{
			++Clicks;
		}
		ImGui::End();
	};
	for (int Frame = 0; Frame < 5; ++Frame)
	{
		ASSERT_TRUE(Tool->RunFrame(Draw));
	}
	EXPECT_EQ(Frames, 5) << "the callback runs once a frame";
	EXPECT_EQ(ImGui::GetIO().DisplaySize.x, 320.0f);

	GLFWwindow* Handle = Tool->GetWindow().GetNativeHandle();
	glfwSetWindowSize(Handle, 400, 300);
	// The window system applies a resize in its own time, so frames run until the new width
	// arrives, 60 at most.
	for (int Frame = 0; Frame < 60 && ImGui::GetIO().DisplaySize.x != 400.0f; ++Frame)
	{
		ASSERT_TRUE(Tool->RunFrame(Draw));
	}
	EXPECT_EQ(ImGui::GetIO().DisplaySize.x, 400.0f) << "the interface follows the resized window";
	EXPECT_EQ(ImGui::GetIO().DisplaySize.y, 300.0f);
	ASSERT_TRUE(Tool->RunFrame(Draw)) << "drawing goes on at the new size";

	// The desktop's drop arrives through the callback GLFW holds for the window.
	TakeDroppedFiles();
	InstallFileDrop(Handle);
	// GLFW hands out the current callback only when another is set, so it is swapped for null here
	// and put back two lines on.
	const GLFWdropfun Installed = glfwSetDropCallback(Handle, nullptr);
	ASSERT_NE(Installed, nullptr);
	glfwSetDropCallback(Handle, Installed);
	const char* Paths[] = {"/tmp/Rock.glb"};
	Installed(Handle, 1, Paths);
	ASSERT_TRUE(Tool->RunFrame(Draw));
	const std::vector<std::filesystem::path> Dropped = TakeDroppedFiles();
	ASSERT_EQ(Dropped.size(), 1u);
	EXPECT_EQ(Dropped[0], "/tmp/Rock.glb");

	EXPECT_FALSE(Tool->ShouldClose());
	Tool->GetWindow().RequestClose();
	EXPECT_TRUE(Tool->ShouldClose());
	// Capturing starts before the window is destroyed, so errors logged during the teardown are
	// caught.
	FLogCapture Log;
	Tool.reset();
	for (const FCapturedLine& Line : Log.Take())
	{
		EXPECT_NE(Line.Verbosity, ELogVerbosity::Error) << Line.Category << ": " << Line.Message;
	}
	EXPECT_EQ(Clicks, 0);
}
