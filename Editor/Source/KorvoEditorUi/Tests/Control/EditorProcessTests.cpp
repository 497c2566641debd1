// The real editor program driven through its control endpoint: started with "--api-port 0"
// on a fresh project, it prints its port, serves a client after every kind of abuse, and
// carries out an editing session whose result is checked in the scene file on disk.

#include "Control/ControlTestClient.h"

#include "KorvoCore/Version.h"
#include "KorvoEditorUi/Project/ProjectCreation.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// This build's own program, so the sanitizer build drives its own editor.
const std::filesystem::path EditorProgram = KORVO_EDITOR_PROGRAM;

// The editor as a child process whose standard output the test reads.
class FEditorProcess
{
public:
	FEditorProcess(const std::filesystem::path& Project, const std::filesystem::path& ErrorFile)
	{
		int Pipe[2] = {-1, -1};
		if (::pipe(Pipe) != 0)
		{
			return;
		}
		Child = ::fork();
		if (Child == 0)
		{
			::dup2(Pipe[1], STDOUT_FILENO);
			const int Errors = ::open(ErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
			::dup2(Errors, STDERR_FILENO);
			::close(Pipe[0]);
			const std::string Program = EditorProgram.string();
			const std::string Folder = Project.string();
			::execl(Program.c_str(), Program.c_str(), "--project", Folder.c_str(), "--no-audio", "--api-port", "0",
			        static_cast<char*>(nullptr));
			::_exit(127);
		}
		::close(Pipe[1]);
		Output = Pipe[0];
	}
	~FEditorProcess()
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

	// Everything the editor printed so far, waiting up to the time for a line feed.
	std::string ReadOutputLine(int TimeoutMs)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
		while (Printed.find('\n', Consumed) == std::string::npos && std::chrono::steady_clock::now() < Deadline)
		{
			pollfd Poll{Output, POLLIN, 0};
			if (::poll(&Poll, 1, 100) > 0)
			{
				char Chunk[512];
				const ssize_t Count = ::read(Output, Chunk, sizeof(Chunk));
				if (Count <= 0)
				{
					break;
				}
				Printed.append(Chunk, static_cast<std::size_t>(Count));
			}
		}
		const std::size_t Feed = Printed.find('\n', Consumed);
		if (Feed == std::string::npos)
		{
			return {};
		}
		std::string Line = Printed.substr(Consumed, Feed - Consumed);
		Consumed = Feed + 1;
		return Line;
	}

	// The exit status, or -1 when it did not end in time.
	int WaitForExit(int TimeoutMs)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
		while (std::chrono::steady_clock::now() < Deadline)
		{
			int Status = 0;
			if (::waitpid(Child, &Status, WNOHANG) == Child)
			{
				bReaped = true;
				return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
		return -1;
	}

	pid_t Child = -1;

private:
	int Output = -1;
	bool bReaped = false;
	std::string Printed;
	std::size_t Consumed = 0;
};

std::string ReadText(const std::filesystem::path& Path)
{
	std::ifstream File(Path, std::ios::binary);
	std::ostringstream Text;
	Text << File.rdbuf();
	return Text.str();
}

FOrderedJson Parse(const std::string& Line)
{
	return FOrderedJson::parse(Line, nullptr, false);
}

// A fresh project with the real editor started on it.
class EditorProcessTests : public ::testing::Test
{
protected:
	// The control port the editor printed, or 0 (with the test failed) when it printed none.
	std::uint16_t StartEditor(const char* ProjectName)
	{
		FNewProjectOptions Options;
		Options.ParentDirectory = Folder.Get();
		Options.Name = ProjectName;
		Options.EngineVersion = FKorvoVersion::Current().ToString();
		const TResult<FProject> Created = CreateProject(Options);
		if (!Created)
		{
			ADD_FAILURE() << Created.Error;
			return 0;
		}
		Project = Created.Value;
		Editor = std::make_unique<FEditorProcess>(Project.Directory, Errors);
		if (Editor->Child <= 0)
		{
			ADD_FAILURE() << "The editor could not be started";
			return 0;
		}
		const std::string PortLine = Editor->ReadOutputLine(120000);
		if (PortLine.rfind("KORVO_API_PORT=", 0) != 0)
		{
			ADD_FAILURE() << PortLine << "\n" << ReadText(Errors);
			return 0;
		}
		return static_cast<std::uint16_t>(std::stoi(PortLine.substr(15)));
	}

	FTempFolder Folder;
	const std::filesystem::path Errors = Folder.Get() / "editor-errors.txt";
	FProject Project;
	std::unique_ptr<FEditorProcess> Editor;
};
} // namespace

TEST_F(EditorProcessTests, ControlledSessionSurvivesAbuseAndEndsInTheSavedScene)
{
	const std::uint16_t Port = StartEditor("ApiProject");
	ASSERT_GT(Port, 0);

	FControlTestClient Client(Port);
	ASSERT_TRUE(Client.IsConnected());
	EXPECT_EQ(Client.Request(R"({"id":1,"cmd":"ping"})"),
	          R"({"id":1,"ok":true,"result":{"editor":"KorvoEditor","version":"0.1.0","protocol":1}})");
	EXPECT_EQ(Client.Request(R"({"id":7})"), R"({"id":7,"ok":false,"error":"The request needs a \"cmd\" string. )"
	                                         R"(Send {\"cmd\": \"help\"} for the commands"})");
	const FOrderedJson Help = Parse(Client.Request(R"({"id":2,"cmd":"help"})"));
	std::vector<std::string> Names;
	for (const FOrderedJson& Command : Help["result"]["commands"])
	{
		Names.push_back(Command["name"]);
	}
	ASSERT_EQ(Names.size(), 36u);
	EXPECT_EQ(Names.front(), "add_component");
	EXPECT_EQ(Names[11], "get_render_settings");
	EXPECT_EQ(Names[19], "ping");
	EXPECT_EQ(Names[22], "quit");
	EXPECT_EQ(Names[26], "screenshot");
	EXPECT_EQ(Names.back(), "undo");
	const std::uint64_t StartCount = Parse(Client.Request(R"({"id":3,"cmd":"get_state"})"))["result"]["entity_count"];

	// Abuse, each followed by a client that is still served once the abusers' slots have freed
	// (the server sees each close in its own time), every refusal being the server's answer.
	const auto ExpectServed = [Port](const char* After)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
		std::string Reply;
		do
		{
			FControlTestClient Good(Port);
			Reply = Good.Request(R"({"id":9,"cmd":"ping"})");
		} while (Reply.rfind(R"({"id":9,"ok":true)", 0) != 0 && std::chrono::steady_clock::now() < Deadline);
		EXPECT_EQ(Reply.rfind(R"({"id":9,"ok":true)", 0), 0u) << After << ": " << Reply;
	};
	{
		FControlTestClient Browser(Port);
		Browser.Send("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: 60\r\n\r\n"
		             R"({"id":1,"cmd":"create_entity","params":{"name":"From a page"}})"
		             "\n");
		EXPECT_TRUE(Browser.WaitForClose());
		ExpectServed("an HTTP POST");
	}
	{
		// 15 clients and then the first one hold every slot. A 17th is refused while each of them
		// asked within the 10 s grace; on a machine slow enough that the first of the 15 has been
		// idle longer by the time the 17th comes, the rule gives the 17th its slot instead and tells
		// that client why. The clock here brackets the server's: the ping was sent before the
		// server's reply to it ended, and the 17th's answer came after the server judged it.
		std::vector<std::unique_ptr<FControlTestClient>> Idle;
		const auto FirstAsked = std::chrono::steady_clock::now();
		for (int Index = 0; Index < 15; ++Index)
		{
			Idle.push_back(std::make_unique<FControlTestClient>(Port));
			ASSERT_EQ(Idle.back()->Request(R"({"id":1,"cmd":"ping"})").rfind(R"({"id":1,"ok":true)", 0), 0u);
		}
		ASSERT_EQ(Client.Request(R"({"id":1,"cmd":"ping"})").rfind(R"({"id":1,"ok":true)", 0), 0u);
		FControlTestClient Extra(Port);
		const std::string Answer = Extra.Request(R"({"id":1,"cmd":"ping"})");
		const bool bWithinGrace = std::chrono::steady_clock::now() - FirstAsked < std::chrono::seconds(10);
		if (Answer == R"({"id":null,"ok":false,"error":"Too many connections"})")
		{
			EXPECT_TRUE(Extra.WaitForClose());
		}
		else
		{
			EXPECT_FALSE(bWithinGrace) << "a client within the grace lost its slot: " << Answer;
			EXPECT_EQ(Answer.rfind(R"({"id":1,"ok":true)", 0), 0u) << Answer;
			std::string Reason;
			EXPECT_TRUE(Idle.front()->ReadLine(Reason));
			EXPECT_EQ(Reason, R"({"id":null,"ok":false,"error":"Closed to make room for another client: this )"
			                  R"(connection asked nothing for 10 s"})");
		}
	}
	ExpectServed("16 idle clients");
	{
		FControlTestClient Long(Port);
		Long.Send(std::string(4 * 1024 * 1024 + 1, ' '));
		std::string Line;
		ASSERT_TRUE(Long.ReadLine(Line, 20000));
		EXPECT_EQ(Line, R"({"id":null,"ok":false,"error":"Request line is too long"})");
		ExpectServed("a 4 MiB + 1 line");
	}
	{
		FControlTestClient Deep(Port);
		EXPECT_EQ(Deep.Request(R"({"id":)" + std::string(100000, '[') + std::string(100000, ']') + "}"),
		          R"({"id":null,"ok":false,"error":"The request is nested more than 64 levels deep"})");
		ExpectServed("100,000-deep nesting");
	}
	{
		FControlTestClient Noise(Port);
		std::mt19937 Random(11);
		std::string Bytes = "{";
		for (int Index = 0; Index < 100000; ++Index)
		{
			Bytes.push_back(static_cast<char>(Random() & 0xFF));
		}
		Noise.Send(Bytes + "\n");
		std::string Line;
		EXPECT_TRUE(Noise.ReadLine(Line)) << "every line gets its reply";
	}
	ExpectServed("random bytes");
	{
		FControlTestClient Leaver(Port);
		Leaver.Send(R"({"id":1,"cmd":"list_entities"})"
		            "\n");
	}
	ExpectServed("a client closing before its reply");
	EXPECT_EQ(Parse(Client.Request(R"({"id":3,"cmd":"get_state"})"))["result"]["entity_count"], StartCount)
	    << "nothing an abusive client sent ran";

	// An editing session.
	const FOrderedJson Box = Parse(Client.Request(
	    R"({"id":10,"cmd":"create_entity","params":{"name":"Api Box","components":{"Transform":{"Position":[1,2,3]},"Model":{"Asset":"builtin:cube"}}}})"));
	ASSERT_TRUE(Box["ok"].get<bool>()) << Box.dump();
	const std::string Handle = std::to_string(Box["result"]["entity"].get<std::uint64_t>());
	const std::string SetScale = R"({"id":11,"cmd":"set_field","params":{"entity":)" + Handle +
	                             R"(,"component":"Transform","field":"Scale","value":[2,2,2]}})";
	EXPECT_EQ(Client.Request(SetScale), R"({"id":11,"ok":true,"result":{"value":[2,2,2]}})");
	EXPECT_EQ(Parse(Client.Request(R"({"id":12,"cmd":"undo"})"))["ok"], true);
	EXPECT_EQ(Parse(Client.Request(R"({"id":13,"cmd":"redo"})"))["ok"], true);
	EXPECT_EQ(Parse(Client.Request(R"({"id":14,"cmd":"quit"})"))["error"],
	          "The scene has unsaved changes: call save_scene first, or pass discard: true");
	const std::filesystem::path Scene = Project.GetContentDirectory() / "Scenes" / "Api.kmap";
	EXPECT_EQ(Client.Request(R"({"id":15,"cmd":"save_scene","params":{"path":")" + Scene.string() + R"("}})"),
	          R"({"id":15,"ok":true,"result":{"path":")" + Scene.string() + R"("}})");
	EXPECT_EQ(Parse(Client.Request(R"({"id":16,"cmd":"play"})"))["result"]["mode"], "play");
	const FOrderedJson Advanced = Parse(Client.Request(R"({"id":17,"cmd":"advance","params":{"seconds":0.5}})"));
	// The editor's own frames go on playing around the request, so at least the asked time passed.
	EXPECT_GE(Advanced["result"]["play_time_seconds"].get<double>(), 0.5 - 1e-4);
	EXPECT_EQ(Parse(Client.Request(R"({"id":18,"cmd":"stop"})"))["result"]["dirty"], false);
	const std::filesystem::path Shot = Folder.Get() / "shots" / "view.png";
	const FOrderedJson Screenshot = Parse(Client.Request(
	    R"({"id":19,"cmd":"screenshot","params":{"width":320,"height":180,"path":")" + Shot.string() + R"("}})"));
	EXPECT_EQ(Screenshot.dump(),
	          R"({"id":19,"ok":true,"result":{"path":")" + Shot.string() + R"(","width":320,"height":180}})");
	EXPECT_EQ(std::filesystem::file_size(Shot), 8u + 25 + 12 + 180 * (320 * 4 + 1) + 5 * 4 + 6 + 12);
	EXPECT_EQ(Client.Request(R"({"id":20,"cmd":"quit"})"), R"({"id":20,"ok":true,"result":{}})");
	EXPECT_EQ(Editor->WaitForExit(20000), 0) << ReadText(Errors);
	EXPECT_TRUE(Client.WaitForClose());
	EXPECT_EQ(Editor->ReadOutputLine(100), "") << "the port line is printed once";

	const std::string Saved = ReadText(Scene);
	EXPECT_NE(Saved.find("\"Api Box\""), std::string::npos) << Saved;
	EXPECT_NE(Saved.find("builtin:cube"), std::string::npos);
	EXPECT_EQ(Saved.find("From a page"), std::string::npos);
}

TEST_F(EditorProcessTests, QuitThatDiscardsLeavesNoRecoveryFiles)
{
	const std::uint16_t Port = StartEditor("DiscardProject");
	ASSERT_GT(Port, 0);
	FControlTestClient Client(Port);
	EXPECT_EQ(Parse(Client.Request(R"({"id":1,"cmd":"create_entity","params":{"name":"Unsaved"}})"))["ok"], true);
	EXPECT_EQ(Parse(Client.Request(R"({"id":2,"cmd":"get_state"})"))["result"]["dirty"], true);
	EXPECT_EQ(Client.Request(R"({"id":3,"cmd":"quit","params":{"discard":true}})"),
	          R"({"id":3,"ok":true,"result":{}})");
	EXPECT_EQ(Editor->WaitForExit(20000), 0) << ReadText(Errors);

	// The next start must not say the editor did not close properly.
	const std::filesystem::path Recovery = Project.Directory / ".korvo" / "Recovery";
	EXPECT_FALSE(std::filesystem::exists(Recovery / "Recovery.json"));
	EXPECT_FALSE(std::filesystem::exists(Recovery / "Autosave.kmap"));
}

// The editor's own endpoint, paced by its own frames: tools that half-close at once or connect
// through ::ffff:127.0.0.1 are answered, and sixteen tools that send bursts of pings and never
// read, with the system's buffers, give way to a newcomer once they have left their replies
// unread for the stall limit.
TEST_F(EditorProcessTests, EveryToolOfTheUserIsServedAndNonReadersGiveWay)
{
	const std::uint16_t Port = StartEditor("ToolsProject");
	ASSERT_GT(Port, 0);
	const std::string Ping = R"({"id":1,"cmd":"ping"})";
	for (const EClientSocket Kind : {EClientSocket::Ipv4, EClientSocket::MappedIpv6})
	{
		FControlTestClient Asking(Port, 30000, Kind);
		EXPECT_EQ(Asking.Request(Ping).rfind(R"({"id":1,"ok":true)", 0), 0u);
		FControlTestClient HalfClosing(Port, 30000, Kind);
		ASSERT_TRUE(HalfClosing.Send(Ping + "\n"));
		HalfClosing.ShutdownSending();
		std::string Reply;
		EXPECT_TRUE(HalfClosing.ReadLine(Reply));
		EXPECT_EQ(Reply.rfind(R"({"id":1,"ok":true)", 0), 0u) << Reply;
		EXPECT_TRUE(HalfClosing.WaitForClose());
	}

	std::string Burst;
	for (int Index = 0; Index < 20000; ++Index)
	{
		Burst += Ping + "\n";
	}
	std::vector<std::unique_ptr<FControlTestClient>> Hogs;
	for (int Index = 0; Index < 16; ++Index)
	{
		Hogs.push_back(std::make_unique<FControlTestClient>(Port));
		(void)KorvoTcp::SendWithoutWaiting(Hogs.back()->Socket, Burst.data(), Burst.size());
	}
	// Refusals come at once; the stall limit is the editor's own 10 s.
	std::string Reply;
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
	do
	{
		FControlTestClient Newcomer(Port);
		Reply = Newcomer.Request(R"({"id":2,"cmd":"get_state"})");
	} while (Reply.rfind(R"({"id":2,"ok":true)", 0) != 0 && std::chrono::steady_clock::now() < Deadline);
	EXPECT_EQ(Reply.rfind(R"({"id":2,"ok":true)", 0), 0u) << Reply;
}
