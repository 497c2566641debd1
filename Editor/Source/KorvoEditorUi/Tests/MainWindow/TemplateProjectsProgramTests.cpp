// Every template the project browser offers makes a project that the real editor opens: from an
// installed copy of the program, with the content planner the program hands the browser. Each
// editor is asked through its control endpoint which scene it opened and is then told to quit,
// so a template costs the program's start-up and a few frames.

#include "Control/ControlTestClient.h"
#include "KorvoEditorUi/Export/ContentPlan.h"
#include "KorvoEditorUi/Project/ProjectBrowserModel.h"
#include "KorvoEditorUi/Project/ProjectTemplates.h"
#include "KorvoEditorUi/Shell/InstallPaths.h"
#include "KorvoTest/TempFolder.h"
#include "MainWindow/ProgramChild.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace
{
const std::filesystem::path SourceContent = std::filesystem::path(KORVO_SOURCE_DIR) / "Content";
const std::filesystem::path SystemFont = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf";

std::vector<std::string> NamesOf(const std::vector<FProjectTemplate>& Templates)
{
	std::vector<std::string> Names;
	for (const FProjectTemplate& Template : Templates)
	{
		Names.push_back(Template.Name);
	}
	return Names;
}

// An unpacked release below Root: the marker, the program, its Content and its font.
std::filesystem::path MakeInstall(const std::filesystem::path& Root)
{
	std::filesystem::create_directories(Root / "Fonts");
	std::ofstream(Root / InstallMarkerFileName);
	std::filesystem::copy(SourceContent, Root / "Content", std::filesystem::copy_options::recursive);
	std::filesystem::copy_file(SystemFont, Root / "Fonts/Roboto-Medium.ttf");
	const std::filesystem::path Program = Root / std::filesystem::path(KORVO_EDITOR_PROGRAM).filename();
	std::error_code Error;
	std::filesystem::create_hard_link(KORVO_EDITOR_PROGRAM, Program, Error);
	if (Error)
	{
		std::filesystem::copy_file(KORVO_EDITOR_PROGRAM, Program);
	}
	return Program;
}

// A loaded sanitizer run can take this long to start the editor or to end it.
constexpr auto ProgramDeadline = std::chrono::seconds(120);

// The installed editor started on a project as a child, its settings below Home, its standard
// output read through a pipe (so no earlier run's output is ever read) and its errors in LogFile.
class FEditorChild
{
public:
	FEditorChild(const std::filesystem::path& Program, const std::filesystem::path& Project,
	             const std::filesystem::path& Home, const std::filesystem::path& LogFile)
	{
		// Everything the child needs is made before the fork: after it only descriptors change.
		std::vector<std::string> Environment = MakeChildEnvironment(Home);
		std::vector<char*> EnvironmentPointers;
		for (std::string& Entry : Environment)
		{
			EnvironmentPointers.push_back(Entry.data());
		}
		EnvironmentPointers.push_back(nullptr);
		const int Errors = ::open(LogFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
		int Pipe[2] = {-1, -1};
		if (Errors < 0 || ::pipe2(Pipe, O_CLOEXEC) != 0)
		{
			::close(Errors);
			return;
		}
		Child = ::fork();
		if (Child == 0)
		{
			::dup2(Pipe[1], STDOUT_FILENO);
			::dup2(Errors, STDERR_FILENO);
			::execle(Program.c_str(), Program.c_str(), "--project", Project.c_str(), "--no-audio", "--api-port", "0",
			         static_cast<char*>(nullptr), EnvironmentPointers.data());
			::_exit(127);
		}
		::close(Errors);
		::close(Pipe[1]);
		Output = Pipe[0];
	}
	~FEditorChild()
	{
		if (Child > 0 && !bReaped)
		{
			::kill(Child, SIGKILL);
			::waitpid(Child, nullptr, 0);
		}
		if (Output >= 0)
		{
			::close(Output);
		}
	}
	FEditorChild(const FEditorChild&) = delete;
	FEditorChild& operator=(const FEditorChild&) = delete;

	// The port the editor printed, or 0 when it ended or the deadline passed first.
	std::uint16_t WaitForPort()
	{
		const std::string Key = "KORVO_API_PORT=";
		const auto Deadline = std::chrono::steady_clock::now() + ProgramDeadline;
		while (std::chrono::steady_clock::now() < Deadline)
		{
			const std::size_t Start = Printed.find(Key);
			if (Start != std::string::npos && Printed.find('\n', Start) != std::string::npos)
			{
				return static_cast<std::uint16_t>(std::stoul(Printed.substr(Start + Key.size())));
			}
			pollfd Poll{Output, POLLIN, 0};
			if (::poll(&Poll, 1, 100) > 0)
			{
				char Chunk[512];
				const ssize_t Count = ::read(Output, Chunk, sizeof(Chunk));
				if (Count <= 0)
				{
					return 0;
				}
				Printed.append(Chunk, static_cast<std::size_t>(Count));
			}
		}
		return 0;
	}

	// The exit status, 128 + the signal when one ended it, or -1 when it did not end in time.
	int WaitForExit(std::chrono::milliseconds Wait = ProgramDeadline)
	{
		const auto Deadline = std::chrono::steady_clock::now() + Wait;
		do
		{
			int Status = 0;
			if (::waitpid(Child, &Status, WNOHANG) == Child)
			{
				bReaped = true;
				return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		} while (std::chrono::steady_clock::now() < Deadline);
		return -1;
	}

private:
	pid_t Child = -1;
	bool bReaped = false;
	int Output = -1;
	std::string Printed;
};

std::string ReadText(const std::filesystem::path& File)
{
	std::ifstream Stream(File);
	std::stringstream Text;
	Text << Stream.rdbuf();
	return Text.str();
}
} // namespace

TEST(TemplateProjectsProgramTest, TheBuildTreeOffersEveryTemplate)
{
	EXPECT_EQ(NamesOf(MakeProjectTemplates(SourceContent)),
	          (std::vector<std::string>{"Blank", "Physics Demo", "Third Person"}));
}

TEST(TemplateProjectsProgramTest, EveryTemplateOfAnInstallOpensInTheEditor)
{
	if (std::getenv("DISPLAY") == nullptr)
	{
		GTEST_SKIP() << "No display to run the editor on.";
	}
	FTempFolder Temp;
	const std::filesystem::path Program = MakeInstall(Temp.Get() / "Install");
	const FInstallPaths Paths = ResolveInstallPaths(Program.parent_path(), Temp.Get() / "Settings", "KorvoRuntime", {});
	ASSERT_TRUE(Paths.bInstalled);
	const std::vector<FProjectTemplate> Templates = MakeProjectTemplates(Paths.ContentDirectory);
	ASSERT_EQ(NamesOf(Templates), (std::vector<std::string>{"Blank", "Physics Demo", "Third Person"}));

	FProjectBrowserModel Model({}, Temp.Get() / "Projects", Templates, "1.0.0", Temp.Get().string());
	Model.PlanTemplateContent = PlanTemplateFiles;
	for (std::uint64_t Index = 0; Index < Templates.size(); ++Index)
	{
		SCOPED_TRACE(Templates[Index].Name);
		Model.SetTemplateIndex(Index);
		Model.SetNewName("Game " + std::to_string(Index));
		Model.SetParentFolder((Temp.Get() / "Projects").string());
		const TResult<FProject> Made = Model.CreateNewProject();
		ASSERT_TRUE(Made) << Made.Error;

		// The editor's state goes below the test's folder, never into the user's.
		const std::filesystem::path Log = Temp.Get() / ("editor-" + std::to_string(Index) + ".log");
		FEditorChild Editor(Program, Made.Value.Directory, Temp.Get(), Log);
		const std::uint16_t Port = Editor.WaitForPort();
		ASSERT_NE(Port, 0) << "the editor opened no control endpoint (exit status "
		                   << Editor.WaitForExit(std::chrono::seconds(5)) << ")\n"
		                   << ReadText(Log);
		FControlTestClient Client(Port);
		const std::string State = Client.Request(R"({"id":1,"cmd":"get_state"})");
		const std::filesystem::path Scene = Made.Value.GetContentDirectory() / Made.Value.DefaultScene;
		EXPECT_NE(State.find("\"save_path\":\"" + Scene.string() + "\""), std::string::npos)
		    << "the editor holds the template's scene " << Scene << ": " << State;
		EXPECT_EQ(Client.Request(R"({"id":2,"cmd":"quit","params":{"discard":true}})"),
		          R"({"id":2,"ok":true,"result":{}})");
		EXPECT_EQ(Editor.WaitForExit(), 0) << ReadText(Log);
		const std::string Output = ReadText(Log);
		EXPECT_NE(Output.find("Exited after presenting"), std::string::npos) << Output;
		EXPECT_EQ(Output.find("[Error]"), std::string::npos) << Output;
	}
}
