#include "KorvoEditorUi/Shell/ImguiPlatform.h"

#include "KorvoEditorUi/Shell/ImguiInputQueue.h"
#include "KorvoPlatform/Window.h"
#include "KorvoTest/TestWindow.h"
#include "KorvoTest/WaitForEvent.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace
{
// What GLFW reported to the window, seen by a callback of the test's own that the platform
// chains to.
struct FReported
{
	int KeyPresses = 0;
	// Backspace's alone: on a busy machine any key whose release comes late repeats too.
	int KeyRepeats = 0;
	int KeyReleases = 0;
	int Buttons = 0;
};
FReported Reported;

void CountKey(GLFWwindow*, int Key, int, int Action, int)
{
	Reported.KeyPresses += Action == GLFW_PRESS ? 1 : 0;
	Reported.KeyRepeats += Action == GLFW_REPEAT && Key == GLFW_KEY_BACKSPACE ? 1 : 0;
	Reported.KeyReleases += Action == GLFW_RELEASE ? 1 : 0;
}

void CountButton(GLFWwindow*, int, int, int)
{
	++Reported.Buttons;
}

// An X server of the test's own: windows of tests running beside it on the shared test display
// would take the pointer's clicks and the keyboard. DISPLAY names it while it lives.
class FOwnDisplay
{
public:
	// False when the server could not start, with Error saying why.
	bool Start(std::string& Error)
	{
		int Pipe[2] = {-1, -1};
		if (pipe(Pipe) != 0)
		{
			Error = "no pipe for Xvfb's display number";
			return false;
		}
		const std::string DisplayFd = std::to_string(Pipe[1]);
		// A held key repeats once, a tenth of a second after its press, and then not for a minute:
		// a test meets exactly the repeats it waits for however slowly it runs.
		const char* Arguments[] = {"Xvfb",      "-displayfd", DisplayFd.c_str(), "-screen", "0",           "640x480x24",
		                           "-nolisten", "tcp",        "-ardelay",        "100",     "-arinterval", "65000",
		                           nullptr};
		const int Spawned =
		    posix_spawnp(&Server, "Xvfb", nullptr, nullptr, const_cast<char* const*>(Arguments), environ);
		close(Pipe[1]);
		if (Spawned != 0)
		{
			close(Pipe[0]);
			Server = -1;
			Error = "Xvfb could not be started";
			return false;
		}
		// Xvfb writes the display's number once it takes clients.
		std::string Number;
		pollfd Ready{Pipe[0], POLLIN, 0};
		char Byte = 0;
		while (poll(&Ready, 1, 60000) == 1 && read(Pipe[0], &Byte, 1) == 1 && Byte != '\n')
		{
			Number += Byte;
		}
		close(Pipe[0]);
		if (Number.empty())
		{
			Error = "Xvfb gave no display number within a minute";
			return false;
		}
		if (const char* Shared = std::getenv("DISPLAY"))
		{
			SharedDisplay = Shared;
		}
		setenv("DISPLAY", (":" + Number).c_str(), 1);
		return true;
	}

	~FOwnDisplay()
	{
		if (Server <= 0)
		{
			return;
		}
		if (SharedDisplay)
		{
			setenv("DISPLAY", SharedDisplay->c_str(), 1);
		}
		else
		{
			unsetenv("DISPLAY");
		}
		kill(Server, SIGTERM);
		waitpid(Server, nullptr, 0);
	}

private:
	pid_t Server = -1;
	std::optional<std::string> SharedDisplay;
};

// A real window on a display of the test's own with the editor's ImGui platform on it, and input
// sent to it by xdotool through the X server, so it reaches the platform as GLFW reports it.
class ImguiPlatformTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
		{
			GTEST_SKIP() << "Xvfb or xdotool is not installed.";
		}
		std::string Error;
		ASSERT_TRUE(Display.Start(Error)) << Error;
		Reported = {};
		FWindowDesc Desc;
		Desc.Title = "Korvo Platform Test";
		Desc.Width = 400;
		Desc.Height = 300;
		Window = CreateTestWindow(Desc);
		ASSERT_NE(Window, nullptr) << "the test display is there";
		GLFWwindow* Native = Window->GetNativeHandle();
		glfwSetKeyCallback(Native, &CountKey);
		glfwSetMouseButtonCallback(Native, &CountButton);
		Context = ImGui::CreateContext();
		ImGuiIO& Io = ImGui::GetIO();
		Io.IniFilename = nullptr;
		unsigned char* Pixels = nullptr;
		int Width = 0;
		int Height = 0;
		Io.Fonts->GetTexDataAsRGBA32(&Pixels, &Width, &Height);
		ASSERT_TRUE(StartImguiPlatform(Native));
		bPlatformStarted = true;
		// The window's X id, for xdotool.
		FILE* Search = popen("xdotool search --sync --name '^Korvo Platform Test$' | head -n 1", "r");
		ASSERT_NE(Search, nullptr);
		char Line[64] = {};
		const bool bRead = std::fgets(Line, sizeof(Line), Search) != nullptr;
		pclose(Search);
		ASSERT_TRUE(bRead) << "xdotool finds the window";
		WindowId = std::string(Line, std::strcspn(Line, "\n"));
		Xdotool("windowfocus --sync " + WindowId);
		ASSERT_TRUE(WaitForEvent(
		    [&]
		    {
			    glfwPollEvents();
			    return glfwGetWindowAttrib(Native, GLFW_FOCUSED) != 0;
		    }))
		    << "the window has the keyboard";
	}

	void TearDown() override
	{
		if (bPlatformStarted)
		{
			StopImguiPlatform();
		}
		if (Context != nullptr)
		{
			ImGui::DestroyContext(Context);
		}
		Window.reset();
	}

	static void Xdotool(const std::string& Arguments)
	{
		ASSERT_EQ(std::system(("xdotool " + Arguments).c_str()), 0) << "xdotool " << Arguments;
	}

	// One frame of the editor's loop: events, the platform's frame start, the ImGui frame.
	template <typename FDraw> void RunFrame(const FDraw& Draw)
	{
		glfwPollEvents();
		BeginImguiPlatformFrame();
		ImGui::NewFrame();
		Draw();
		ImGui::Render();
	}

	// Polls until Condition holds, running no frame meanwhile; false past the deadline.
	template <typename FCondition> static bool PollUntil(const FCondition& Condition)
	{
		return WaitForEvent(
		    [&]
		    {
			    glfwPollEvents();
			    return Condition();
		    });
	}

	// Frames until the platform's queue holds nothing, then two more.
	template <typename FDraw> void RunUntilTaken(const FDraw& Draw)
	{
		int Frames = 0;
		do
		{
			RunFrame(Draw);
			ASSERT_LT(++Frames, 200) << "the queue never emptied";
		} while (HasWaitingImguiInput());
		RunFrame(Draw);
		RunFrame(Draw);
	}

	FOwnDisplay Display;
	std::unique_ptr<FWindow> Window;
	ImGuiContext* Context = nullptr;
	bool bPlatformStarted = false;
	std::string WindowId;
};
} // namespace

// Two clicks on a button, the second made just after a frame polled and reported a second later
// by the next, slow, frame's poll: it may have come as soon after the first as a double click
// does, so it is one.
TEST_F(ImguiPlatformTest, ADoubleClickSplitAcrossASlowFrameIsOne)
{
	int DoubleClicks = 0;
	int Clicks = 0;
	const auto Draw = [&]
	{
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(400, 300));
		ImGui::Begin("Buttons", nullptr, ImGuiWindowFlags_NoDecoration);
		Clicks += ImGui::Button("Press", ImVec2(200, 100)) ? 1 : 0;
		DoubleClicks += ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) ? 1 : 0;
		ImGui::End();
	};
	RunUntilTaken(Draw);
	Xdotool("mousemove --window " + WindowId + " 60 40 click 1");
	ASSERT_TRUE(PollUntil([] { return Reported.Buttons == 2; })) << "GLFW reported the first click";
	RunUntilTaken(Draw);
	ASSERT_EQ(Clicks, 1);
	// The next frame is a slow one: its poll comes a second after this frame's.
	glfwSetTime(glfwGetTime() + 1.0);
	Xdotool("click 1");
	ASSERT_TRUE(PollUntil([] { return Reported.Buttons == 4; })) << "GLFW reported the second click";
	RunUntilTaken(Draw);
	EXPECT_EQ(Clicks, 2);
	EXPECT_EQ(DoubleClicks, 1) << "the two clicks are a double click";
}

// Backspace held three times in a text box: the X server's repeat of each hold (its display
// repeats once, a tenth of a second after the press) reaches GLFW as a repeat and deletes a
// character as the platform made it. The key is let go only once the frames took the repeat: one
// still waiting at the release is dropped by design.
TEST_F(ImguiPlatformTest, AHeldKeyRepeatsAsTheServerRepeatsIt)
{
	std::string Text(60, 'a');
	bool bFocused = false;
	const auto Draw = [&]
	{
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(400, 300));
		ImGui::Begin("Editor", nullptr, ImGuiWindowFlags_NoDecoration);
		if (!bFocused)
		{
			ImGui::SetKeyboardFocusHere();
			bFocused = true;
		}
		ImGui::InputTextMultiline("##text", &Text, ImVec2(300, 200));
		ImGui::End();
	};
	RunUntilTaken(Draw);
	Xdotool("key End");
	ASSERT_TRUE(PollUntil([] { return Reported.KeyReleases == 1; }));
	RunUntilTaken(Draw);
	constexpr int Holds = 3;
	for (int Hold = 1; Hold <= Holds; ++Hold)
	{
		Xdotool("keydown BackSpace");
		ASSERT_TRUE(PollUntil([&] { return Reported.KeyRepeats == Hold; }))
		    << "GLFW reported hold " << Hold << "'s repeat";
		RunUntilTaken(Draw);
		Xdotool("keyup BackSpace");
		ASSERT_TRUE(PollUntil([&] { return Reported.KeyReleases == Hold + 1; }));
		RunUntilTaken(Draw);
	}
	EXPECT_EQ(Reported.KeyPresses, 1 + Holds);
	EXPECT_EQ(Reported.KeyRepeats, Holds);
	EXPECT_EQ(Text.size(), 60u - 2u * Holds) << "each press and its repeat deleted a character";
}
