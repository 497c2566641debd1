// Hostile clients against the real control server with the editor's own commands, over
// loopback sockets: each probe that once got through is a row here, followed by a client that
// must still be served.

#include "Control/ControlTestClient.h"

#include "KorvoCore/Log.h"
#include "KorvoEditorUi/Control/ApiServer.h"
#include "KorvoEditorUi/Control/EditorApiCommands.h"
#include "KorvoEditorUi/Control/EditorAppApi.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace
{
std::string ReadFile(const std::filesystem::path& File)
{
	std::ifstream Stream(File, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

struct FProbeFixture : public ::testing::Test
{
	FTempFolder Temp;
	FEditorSession Session;
	FEditorCamera Camera;
	FRenderSettings Settings;
	FApiDispatcher Dispatcher;
	std::unique_ptr<FEditorAppApi> App;
	FTestServer Server{Dispatcher};
	std::unique_ptr<FPumpThread> Pump;
	std::mutex LogMutex;
	std::vector<std::string> LogLines;

	void SetUp() override
	{
		FLog::SetSink(
		    [this](ELogVerbosity, std::string_view, std::string_view Message)
		    {
			    std::lock_guard Lock(LogMutex);
			    LogLines.emplace_back(Message);
		    });
		RegisterEditorApiCommands(Dispatcher, Session, Camera);
		App = std::make_unique<FEditorAppApi>(Dispatcher, Session, Settings, "0.1.0", Temp.Get() / "Screenshots");
		// A request that slips through to a command nobody completes fails the probe within the
		// test's time, while the rows' requests and replies of megabytes, which under the
		// sanitizers on a loaded machine take minutes when sixteen tools ask at once, are answered.
		Server->ReplyTimeoutMs = 300000;
		std::string Error;
		ASSERT_TRUE(Server->Start(0, Error)) << Error;
		Pump = std::make_unique<FPumpThread>(*Server);
	}

	void TearDown() override
	{
		Pump.reset();
		Server.Stop();
		FLog::SetSink({});
	}

	std::vector<std::string> TakeLog()
	{
		std::lock_guard Lock(LogMutex);
		return std::exchange(LogLines, {});
	}

	std::string Request(const std::string& Line, int TimeoutMs = ControlTestWaitMs)
	{
		FControlTestClient Client(Server->GetPort());
		return Client.Request(Line, TimeoutMs);
	}

	FOrderedJson State() { return FOrderedJson::parse(Request(R"({"id":1,"cmd":"get_state"})"))["result"]; }

	// Clients that have each had a ping answered just now.
	std::vector<std::unique_ptr<FControlTestClient>> ConnectAsking(int Count)
	{
		std::vector<std::unique_ptr<FControlTestClient>> Clients;
		for (int Index = 0; Index < Count; ++Index)
		{
			Clients.push_back(std::make_unique<FControlTestClient>(Server->GetPort()));
			EXPECT_EQ(Clients.back()->Request(R"({"id":1,"cmd":"ping"})").rfind(R"({"id":1,"ok":true)", 0), 0u);
		}
		return Clients;
	}

	// The grace made ten minutes: a client that asked stays however long a loaded machine takes
	// between its asking and a newcomer.
	void KeepIdleClients()
	{
		FApiConnectionLimits Limits;
		Limits.IdleGraceMs = 600000;
		Server->SetConnectionLimits(Limits);
	}

	// A newcomer while every slot is held by a client the endpoint must keep.
	void ExpectNewcomerRefused()
	{
		FControlTestClient Newcomer(Server->GetPort());
		std::string Line;
		EXPECT_TRUE(Newcomer.ReadLine(Line));
		EXPECT_EQ(Line, R"({"id":null,"ok":false,"error":"Too many connections"})");
	}
};

// What is left of the time until Deadline, as a client's wait: at least a millisecond.
int MillisecondsLeft(std::chrono::steady_clock::time_point Deadline)
{
	const auto Left =
	    std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
	return static_cast<int>(std::max<std::int64_t>(Left.count(), 1));
}

// A newcomer until one is served, or "(no reply)" and the last refusal once the time is up. A
// loaded sanitizer run may take minutes to build the replies that fill the slots, and no slot is
// given up before its reply is being written.
std::string RequestUntilServed(FProbeFixture& Fixture, const std::string& Line,
                               std::chrono::milliseconds Within = std::chrono::milliseconds(ControlTestWaitMs))
{
	const auto Deadline = std::chrono::steady_clock::now() + Within;
	std::string Reply;
	do
	{
		// A refusal comes at once; a newcomer given a slot may wait long for its answer behind
		// the large replies still being built, and must not be taken for refused: the next
		// newcomer would take another slot.
		Reply = FControlTestClient(Fixture.Server->GetPort()).Request(Line, MillisecondsLeft(Deadline));
	} while (Reply.find(R"(,"ok":true,)") == std::string::npos && std::chrono::steady_clock::now() < Deadline);
	return Reply;
}

struct FProbe
{
	const char* Name;
	std::function<void(FProbeFixture&)> Run;
};

// Runs each probe, then asks for a ping until one is served; stops at the first probe that fails.
void RunProbes(FProbeFixture& Fixture, const std::vector<FProbe>& Probes)
{
	for (const FProbe& Probe : Probes)
	{
		SCOPED_TRACE(Probe.Name);
		Fixture.Server->SetConnectionLimits(FApiConnectionLimits{});
		Fixture.TakeLog();
		Probe.Run(Fixture);
		// Slots of the probe's clients free once the server has seen them close.
		const std::string Reply = RequestUntilServed(Fixture, R"({"id":1,"cmd":"ping"})");
		// A server that stops answering ends the probe at the first row it fails, not after every
		// later row has sat out its deadlines.
		ASSERT_EQ(Reply.rfind(R"({"id":1,"ok":true)", 0), 0u) << Reply;
		ASSERT_FALSE(::testing::Test::HasFailure()) << "the rows after a failed one are not run";
	}
}

std::string Refusal(const std::string& Message)
{
	return R"({"id":1,"ok":false,"error":")" + Message + "\"}";
}

void ProbeNulInSavePath(FProbeFixture& Fixture)
{
	const std::filesystem::path Victim = Fixture.Temp.Write("victim.txt", "precious");
	const std::string Path = Victim.string() + "\\u0000.kmap";
	EXPECT_EQ(Fixture.Request(R"({"id":1,"cmd":"save_scene","params":{"path":")" + Path + R"("}})"),
	          Refusal("'path' holds a control character (byte " + std::to_string(Victim.string().size()) +
	                  " is 0x00); a path cannot hold one"));
	EXPECT_EQ(ReadFile(Victim), "precious");
	EXPECT_EQ(Fixture.State()["save_path"], "") << "the refused path does not stay as the save path";
}

void ProbeNulInScreenshotPath(FProbeFixture& Fixture)
{
	const std::filesystem::path Evil = Fixture.Temp.Get() / "evil.txt";
	const std::string Path = Evil.string() + "\\u0000.png";
	EXPECT_EQ(Fixture.Request(R"({"id":1,"cmd":"screenshot","params":{"path":")" + Path + R"("}})"),
	          Refusal("'path' holds a control character (byte " + std::to_string(Evil.string().size()) +
	                  " is 0x00); a path cannot hold one"));
	EXPECT_TRUE(Fixture.App->Screenshots.empty());
	EXPECT_FALSE(std::filesystem::exists(Evil));
}

void ProbeBytesAfterANul(FProbeFixture& Fixture)
{
	EXPECT_EQ(Fixture.Request(std::string(R"({"id":1,"cmd":"ping"})") + '\0' + "garbage"),
	          R"({"id":null,"ok":false,"error":"The request is not a JSON object"})");
	EXPECT_EQ(Fixture.Request(std::string(R"({"id":1,"cmd":"ping"})") + '\0'),
	          R"({"id":null,"ok":false,"error":"The request is not a JSON object"})");
}

const std::vector<std::string> ExactIds = {"36893488147419103232", "1e400", "1E+400", "1.50", "-0.50E+01",
                                           R"("\u0041b")"};

void WellBehavedExactIds(FProbeFixture& Fixture)
{
	for (const std::string& Id : ExactIds)
	{
		const std::string Reply = Fixture.Request(R"({"id":)" + Id + R"(,"cmd":"ping"})");
		EXPECT_EQ(Reply.rfind(R"({"id":)" + Id + R"(,"ok":true,"result")", 0), 0u) << Reply;
	}
}

// A request opened by a UTF-8 byte order mark is read as the JSON library reads it, its id echoed
// as written all the same; so is the id of a request refused for its depth, mark or none. A mark
// cut short is no JSON text to either reader.
void ProbeByteOrderMarksAndDeepRequests(FProbeFixture& Fixture)
{
	const std::string Mark = "\xEF\xBB\xBF";
	const std::string Deep = std::string(100, '[') + std::string(100, ']');
	for (const std::string& Id : ExactIds)
	{
		SCOPED_TRACE(Id);
		const std::string Reply = Fixture.Request(Mark + R"({"id":)" + Id + R"(,"cmd":"ping"})");
		EXPECT_EQ(Reply.rfind(R"({"id":)" + Id + R"(,"ok":true,"result")", 0), 0u) << Reply;
		for (const std::string& Opening : {std::string(), Mark})
		{
			EXPECT_EQ(Fixture.Request(Opening + R"({"id":)" + Id + R"(,"cmd":"ping","params":{"x":)" + Deep + "}}"),
			          R"({"id":)" + Id + R"(,"ok":false,"error":"The request is nested more than 64 levels deep"})");
		}
	}
	EXPECT_EQ(Fixture.Request(R"({"id":)" + Deep + R"(,"cmd":"ping"})"),
	          R"({"id":null,"ok":false,"error":"The request is nested more than 64 levels deep"})");
	EXPECT_EQ(Fixture.Request(R"({"id":[1,{"a":true}],"cmd":"ping","params":{"x":)" + Deep + "}}"),
	          R"({"id":[1,{"a":true}],"ok":false,"error":"The request is nested more than 64 levels deep"})");
	EXPECT_EQ(Fixture.Request(Mark.substr(0, 2) + R"({"id":1,"cmd":"ping"})"),
	          R"({"id":null,"ok":false,"error":"The request is not a JSON object"})");
}

void ProbeHttpWithoutVersion(FProbeFixture& Fixture)
{
	FControlTestClient Browser(Fixture.Server->GetPort());
	ASSERT_TRUE(Browser.Send("GET /\n"
	                         R"({"id":1,"cmd":"create_entity","params":{"name":"From a page"}})"
	                         "\n"));
	EXPECT_TRUE(Browser.WaitForClose());
	EXPECT_EQ(Fixture.State()["entity_count"], 0u);
}

// Twenty clients take every slot and then each send Bytes every 200 ms: a line that never
// ends, or blank lines that ask nothing. A newcomer is served all the same.
void ProbeStalledClients(FProbeFixture& Fixture, const std::string& Opening, const std::string& Bytes)
{
	std::vector<std::unique_ptr<FControlTestClient>> Stalled;
	for (int Index = 0; Index < 20; ++Index)
	{
		Stalled.push_back(std::make_unique<FControlTestClient>(Fixture.Server->GetPort()));
		Stalled.back()->Send(Opening);
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	std::jthread Trickle(
	    [&](const std::stop_token& Stop)
	    {
		    while (!Stop.stop_requested())
		    {
			    for (const std::unique_ptr<FControlTestClient>& Client : Stalled)
			    {
				    Client->Send(Bytes);
			    }
			    std::this_thread::sleep_for(std::chrono::milliseconds(200));
		    }
	    });
	const std::string Reply = RequestUntilServed(Fixture, R"({"id":1,"cmd":"get_state"})");
	EXPECT_EQ(Reply.rfind(R"({"id":1,"ok":true,)", 0), 0u) << Reply;
	Trickle.request_stop();
	Trickle.join();
}

// The stalled clients are new, so they are kept for the grace; a short one keeps the probe short.
// A line's own time limit, made ten minutes here, outlasts the newcomers' wait: only the rate
// floor and the grace can let them in.
FApiConnectionLimits ShortGrace()
{
	FApiConnectionLimits Limits;
	Limits.IdleGraceMs = 500;
	Limits.RateWindowMs = 500;
	Limits.LineGraceMs = 600000;
	return Limits;
}

void ProbeSlowClients(FProbeFixture& Fixture)
{
	Fixture.Server->SetConnectionLimits(ShortGrace());
	ProbeStalledClients(Fixture, "{", " ");
}

void ProbeBlankLineClients(FProbeFixture& Fixture)
{
	Fixture.Server->SetConnectionLimits(ShortGrace());
	ProbeStalledClients(Fixture, "", "\n");
}

void WellBehavedFastLargeRequest(FProbeFixture& Fixture)
{
	Fixture.KeepIdleClients();
	const auto Others = Fixture.ConnectAsking(15);
	FControlTestClient Large(Fixture.Server->GetPort());
	const std::string Line = R"({"id":2,"cmd":"ping","params":{"pad":")" + std::string(2000000, 'x') + "\"}}\n";
	ASSERT_TRUE(Large.Send(Line.substr(0, Line.size() / 2)));
	Fixture.ExpectNewcomerRefused();
	ASSERT_TRUE(Large.Send(Line.substr(Line.size() / 2)));
	std::string Reply;
	EXPECT_TRUE(Large.ReadLine(Reply));
	EXPECT_EQ(Reply.rfind(R"({"id":2,"ok":true)", 0), 0u) << Reply.substr(0, 200);
}

// The tool's pauses are what the row is about, well inside the grace: they are not how the test
// waits for the server.
void WellBehavedLateFirstRequest(FProbeFixture& Fixture)
{
	Fixture.KeepIdleClients();
	const auto Others = Fixture.ConnectAsking(15);
	FControlTestClient Thinker(Fixture.Server->GetPort());
	std::this_thread::sleep_for(std::chrono::seconds(1));
	Fixture.ExpectNewcomerRefused();
	std::this_thread::sleep_for(std::chrono::seconds(1));
	EXPECT_EQ(Thinker.Request(R"({"id":1,"cmd":"ping"})").rfind(R"({"id":1,"ok":true)", 0), 0u);
}

// Sixteen clients that asked and sit idle keep a newcomer out only for the grace, shortened here;
// then the one idle longest is told why and closed. The first to connect asked again since, so
// it stays.
void WellBehavedNewcomerAfterIdleClients(FProbeFixture& Fixture)
{
	FApiConnectionLimits Limits;
	Limits.IdleGraceMs = 1000;
	Fixture.Server->SetConnectionLimits(Limits);
	const auto Idle = Fixture.ConnectAsking(16);
	EXPECT_EQ(Idle.front()->Request(R"({"id":1,"cmd":"ping"})").rfind(R"({"id":1,"ok":true)", 0), 0u);
	const std::string Reply = RequestUntilServed(Fixture, R"({"id":1,"cmd":"ping"})");
	EXPECT_EQ(Reply.rfind(R"({"id":1,"ok":true)", 0), 0u) << Reply;
	std::string Reason;
	EXPECT_TRUE(Idle[1]->ReadLine(Reason));
	EXPECT_EQ(Reason, R"({"id":null,"ok":false,"error":"Closed to make room for another client: this connection )"
	                  R"(asked nothing for 1 s"})");
	EXPECT_TRUE(Idle[1]->WaitForClose());
	EXPECT_EQ(Idle.front()->Request(R"({"id":1,"cmd":"ping"})").rfind(R"({"id":1,"ok":true)", 0), 0u);
}

// Entities whose names make list_entities answer with about 3 MB each, far more than a socket
// holds for a client that does not read.
void MakeLargeScene(FProbeFixture& Fixture, int Entities)
{
	const std::string Name(3000000, 'n');
	FControlTestClient Maker(Fixture.Server->GetPort());
	for (int Index = 0; Index < Entities; ++Index)
	{
		const std::string Made = Maker.Request(R"({"id":1,"cmd":"create_entity","params":{"name":")" + Name + "\"}}");
		ASSERT_EQ(Made.rfind(R"({"id":1,"ok":true)", 0), 0u) << Made.substr(0, 300);
	}
}

// A tool's own choice of a small receive buffer: the system would otherwise grow it, on some
// runs past what a reply holds, and a tool that stops reading would hold no reply back.
void KeepReceiveBufferSmall(FControlTestClient& Client)
{
	const int Bytes = 65536;
	ASSERT_EQ(::setsockopt(static_cast<int>(Client.Socket), SOL_SOCKET, SO_RCVBUF, &Bytes, sizeof(Bytes)), 0);
}

// A scene of two large entities, whose list is about 6 MB, with the stall limit shortened to
// half a second.
void MakeLargeReplyWithAShortStallLimit(FProbeFixture& Fixture)
{
	FApiConnectionLimits Limits;
	Limits.ReplyStallMs = 500;
	Fixture.Server->SetConnectionLimits(Limits);
	MakeLargeScene(Fixture, 2);
}

// Asks for the whole scene's list as a tool with its own small receive buffer does.
void AskForTheLargeReply(FControlTestClient& Client)
{
	KeepReceiveBufferSmall(Client);
	ASSERT_TRUE(Client.Send(R"({"id":5,"cmd":"list_entities"})"
	                        "\n"));
}

// Reads up to Count reply lines, each larger than Bytes: false when the server closed the
// connection before all had come.
bool ReadWholeReplies(FControlTestClient& Client, int Count, std::size_t Bytes)
{
	for (int Index = 0; Index < Count; ++Index)
	{
		std::string Line;
		if (!Client.ReadLine(Line, 60000))
		{
			return false;
		}
		EXPECT_GT(Line.size(), Bytes) << "reply " << Index << " is cut short";
	}
	return true;
}

// A request sent in two pieces whose reply is larger than the sockets hold, read only after a
// newcomer has come while the reply is being written: the reply arrives whole.
void WellBehavedSlowReaderOfALargeReply(FProbeFixture& Fixture)
{
	constexpr int Entities = 5;
	MakeLargeScene(Fixture, Entities);
	Fixture.KeepIdleClients();
	const auto Others = Fixture.ConnectAsking(15);
	FControlTestClient Reader(Fixture.Server->GetPort());
	ASSERT_TRUE(Reader.Send(R"({"id":7,)"));
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	ASSERT_TRUE(Reader.Send(R"("cmd":"list_entities"})"
	                        "\n"));
	ASSERT_TRUE(WaitForEvent(
	    [&Reader]
	    {
		    pollfd Poll{static_cast<int>(Reader.Socket), POLLIN, 0};
		    return ::poll(&Poll, 1, 20) == 1;
	    }))
	    << "no byte of the reply came";
	Fixture.ExpectNewcomerRefused();
	std::string Reply;
	EXPECT_TRUE(Reader.ReadLine(Reply));
	const FOrderedJson Parsed = FOrderedJson::parse(Reply, nullptr, false);
	ASSERT_FALSE(Parsed.is_discarded()) << "a reply of " << Reply.size() << " bytes is cut short";
	ASSERT_TRUE(Parsed.contains("result")) << Reply.substr(0, 300);
	EXPECT_EQ(Parsed["result"]["entities"].size(), std::size_t(Entities));
	EXPECT_EQ(Reader.Request(R"({"id":1,"cmd":"clear_scene"})"), R"({"id":1,"ok":true,"result":{}})");
}

// Every slot is held by a tool that asked for a large reply and stopped reading it (paused in a
// debugger, stopped by a signal): 6 MB are more than the sockets hold. A newcomer is served all
// the same once one reply has made no progress for the stall limit, shortened here, and the tool
// whose reply waited longest loses its connection at once, before the rest of its reply. The
// others still get their whole replies when they read again.
void ProbeClientsThatStopReading(FProbeFixture& Fixture)
{
	MakeLargeReplyWithAShortStallLimit(Fixture);
	std::vector<std::unique_ptr<FControlTestClient>> Stopped;
	for (std::size_t Index = 0; Index < ApiMaxConnections; ++Index)
	{
		Stopped.push_back(std::make_unique<FControlTestClient>(Fixture.Server->GetPort()));
		ASSERT_NO_FATAL_FAILURE(AskForTheLargeReply(*Stopped.back()));
	}
	const std::string Reply = RequestUntilServed(Fixture, R"({"id":1,"cmd":"get_state"})");
	EXPECT_EQ(Reply.rfind(R"({"id":1,"ok":true,)", 0), 0u) << Reply;
	int Cut = 0;
	for (const std::unique_ptr<FControlTestClient>& Client : Stopped)
	{
		Cut += ReadWholeReplies(*Client, 1, 6000000) ? 0 : 1;
	}
	EXPECT_EQ(Cut, 1) << "one newcomer takes one slot";
	EXPECT_EQ(Fixture.Request(R"({"id":1,"cmd":"clear_scene"})"), R"({"id":1,"ok":true,"result":{}})");
}

// Fifteen tools that asked hold the other slots, and Reader asks for the whole scene's list and
// reads it 16 KiB each Pause until SlowUntil bytes have come, then the rest at once, while
// newcomers keep coming for the slots: it must get more than Bytes and keep its connection.
void ExpectReaderKeepsItsSlot(FProbeFixture& Fixture, std::chrono::milliseconds Pause, std::size_t SlowUntil,
                              std::size_t Bytes)
{
	const auto Others = Fixture.ConnectAsking(15);
	FControlTestClient Reader(Fixture.Server->GetPort());
	ASSERT_NO_FATAL_FAILURE(AskForTheLargeReply(Reader));
	std::string Line;
	bool bEnded = false;
	bool bClosed = false;
	{
		std::jthread Newcomers(
		    [&](const std::stop_token& Stop)
		    {
			    while (!Stop.stop_requested())
			    {
				    FControlTestClient Newcomer(Fixture.Server->GetPort());
				    std::string Refusal;
				    (void)Newcomer.ReadLine(Refusal, 1000);
			    }
		    });
		char Chunk[16384];
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ControlTestWaitMs);
		while (!bEnded && !bClosed && std::chrono::steady_clock::now() < Deadline)
		{
			const std::int64_t Count = KorvoTcp::Receive(Reader.Socket, Chunk, sizeof(Chunk), 1000);
			bClosed = Count < 0;
			// Only the new piece is searched: the whole reply, searched at each piece, would cost
			// the reader more than its pace.
			const std::string_view Piece(Chunk, static_cast<std::size_t>(std::max<std::int64_t>(Count, 0)));
			bEnded = Piece.find('\n') != std::string_view::npos;
			Line.append(Piece);
			if (Line.size() < SlowUntil)
			{
				std::this_thread::sleep_for(Pause);
			}
		}
	}
	EXPECT_FALSE(bClosed) << "the reader lost its connection after " << Line.size() << " bytes";
	EXPECT_GT(Line.size(), Bytes);
	EXPECT_EQ(Reader.Request(R"({"id":1,"cmd":"clear_scene"})"), R"({"id":1,"ok":true,"result":{}})");
}

// A reader that pauses twice the stall limit with nobody waiting for its slot gets its whole
// reply; so does one that reads at 1 MB/s while newcomers keep coming, at the full stall limit,
// which a reader of that speed meets with the sockets' buffers full. It reads the first 2.5 MB
// so, by when the server has written the last of the 6 MB into the buffers, and the rest at
// once. Only a newcomer's need and a reply without progress cost a slot.
void WellBehavedPausedAndSlowReaders(FProbeFixture& Fixture)
{
	MakeLargeReplyWithAShortStallLimit(Fixture);
	{
		FControlTestClient Paused(Fixture.Server->GetPort());
		ASSERT_NO_FATAL_FAILURE(AskForTheLargeReply(Paused));
		std::this_thread::sleep_for(std::chrono::seconds(1));
		EXPECT_TRUE(ReadWholeReplies(Paused, 1, 6000000)) << "the paused reader lost its connection";
	}
	Fixture.Server->SetConnectionLimits(FApiConnectionLimits{});
	// 16 KiB each 16 ms: about 1 MB/s.
	ExpectReaderKeepsItsSlot(Fixture, std::chrono::milliseconds(16), 2500000, 6000000);
}

// A reader that takes a 12 MB reply steadily at about 1.6 MB/s, while newcomers keep coming and
// the other tools are kept for a minute: the server's writes go on for seconds, well past the
// stall limit (1.5 s here), as the reply is more than the sockets' buffers hold. Each piece the
// reader takes counts as progress, so it keeps its slot to the end of the reply.
void WellBehavedSteadyReaderPastTheStallLimit(FProbeFixture& Fixture)
{
	FApiConnectionLimits Limits;
	Limits.ReplyStallMs = 1500;
	Limits.IdleGraceMs = 60000;
	Fixture.Server->SetConnectionLimits(Limits);
	MakeLargeScene(Fixture, 4);
	ExpectReaderKeepsItsSlot(Fixture, std::chrono::milliseconds(10), SIZE_MAX, 12000000);
}

// How a tool that has asked stops reading: it reads nothing, it reads one byte at a time (ten
// for each stall limit, as a tool reading a byte a second does in the editor's ten seconds), or it
// is a process stopped by a signal.
enum class EStoppedReading
{
	Nothing,
	AByteAtATime,
	StoppedProcess,
};

struct FNonReaders
{
	const char* Name;
	// A 6 MB list of the scene each, or a burst of 20,000 pings in one write each.
	bool bLargeReplies = false;
	// A small receive buffer of the tool's own, or the system's, which grows with what is unread.
	bool bSmallBuffers = false;
	EStoppedReading Reading = EStoppedReading::Nothing;
	// How often the server is pumped: at once, or at the editor's few frames a second, when a burst
	// of pings is answered one a frame and its replies fit in the tools' buffers for minutes.
	int FrameMs = 1;
};

// A tool in a process of its own that connects, asks, and stops itself by a signal; killed at
// the end.
class FStoppedTool
{
public:
	FStoppedTool(std::uint16_t Port, const std::string& Request, bool bSmallBuffer)
	{
		Child = ::fork();
		if (Child == 0)
		{
			// Only system calls here: the test program has other threads.
			const int Socket = ::socket(AF_INET, SOCK_STREAM, 0);
			const int Bytes = 65536;
			if (bSmallBuffer)
			{
				(void)::setsockopt(Socket, SOL_SOCKET, SO_RCVBUF, &Bytes, sizeof(Bytes));
			}
			sockaddr_in Address{};
			Address.sin_family = AF_INET;
			Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
			Address.sin_port = htons(Port);
			if (::connect(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)) != 0)
			{
				::_exit(1);
			}
			(void)::send(Socket, Request.data(), Request.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
			::raise(SIGSTOP);
			::_exit(0);
		}
	}
	~FStoppedTool()
	{
		if (Child > 0)
		{
			::kill(Child, SIGKILL);
			::waitpid(Child, nullptr, 0);
		}
	}
	FStoppedTool(const FStoppedTool&) = delete;
	FStoppedTool& operator=(const FStoppedTool&) = delete;

	// True once the tool has asked and stopped.
	bool WaitUntilStopped()
	{
		int Status = 0;
		return Child > 0 && WaitForEvent([&] { return ::waitpid(Child, &Status, WNOHANG | WUNTRACED) == Child; }) &&
		       WIFSTOPPED(Status);
	}

private:
	pid_t Child = -1;
};

// Sixteen tools each ask and stop reading, as a tool paused in a debugger, stopped by a signal, or
// reading a byte now and then does. Many small replies fit in a socket's buffer, and one that grows
// takes them for minutes, so the writes end while the tool reads nothing. A newcomer is served all
// the same once what reached a tool has waited unread for the stall limit, shortened here, long
// before the bursts are answered or the tools count as idle (the grace is made a minute here).
// The client shuts down its sending side and waits for the server to close its end, which the
// server does only once it no longer counts the connection: a client that simply closed may still
// hold its slot when the next one comes, and on a loaded machine for longer than a newcomer waits.
bool LeaveAndWaitForTheSlotToFree(FControlTestClient& Client)
{
	Client.ShutdownSending();
	return WaitForEvent(
	    [&Client]
	    {
		    char Byte = 0;
		    return KorvoTcp::Receive(Client.Socket, &Byte, 1, 50) < 0;
	    });
}

// True once sixteen clients are served at once and have all left again, their slots free.
bool WaitForEverySlotToFree(FProbeFixture& Fixture)
{
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ControlTestWaitMs);
	while (std::chrono::steady_clock::now() < Deadline)
	{
		std::vector<std::unique_ptr<FControlTestClient>> Clients;
		bool bServed = true;
		while (bServed && Clients.size() < ApiMaxConnections)
		{
			Clients.push_back(std::make_unique<FControlTestClient>(Fixture.Server->GetPort()));
			bServed = Clients.back()->Request(R"({"id":1,"cmd":"ping"})").rfind(R"({"id":1,"ok":true)", 0) == 0;
		}
		// A refused client is closed by the server too, once told why.
		const bool bLeft = std::all_of(Clients.begin(), Clients.end(),
		                               [](const std::unique_ptr<FControlTestClient>& Client)
		                               { return LeaveAndWaitForTheSlotToFree(*Client); });
		if (bServed)
		{
			return bLeft;
		}
	}
	return false;
}

void ProbeNonReaders(FProbeFixture& Fixture, const FNonReaders& Case)
{
	// Each tool must hold a slot of its own, not be refused for one that a tool before holds.
	ASSERT_TRUE(WaitForEverySlotToFree(Fixture));
	FApiConnectionLimits Limits;
	Limits.ReplyStallMs = 1000;
	Limits.IdleGraceMs = 60000;
	Fixture.Server->SetConnectionLimits(Limits);
	std::string Request = R"({"id":5,"cmd":"list_entities"})"
	                      "\n";
	if (Case.bLargeReplies)
	{
		ASSERT_NO_FATAL_FAILURE(MakeLargeScene(Fixture, 2));
	}
	else
	{
		Request.clear();
		for (int Index = 0; Index < 20000; ++Index)
		{
			Request += R"({"id":1,"cmd":"ping"})"
			           "\n";
		}
	}
	// Back at once for the next probe, however this one ends.
	const std::unique_ptr<FPumpThread, void (*)(FPumpThread*)> Paced(Fixture.Pump.get(),
	                                                                 [](FPumpThread* Pump) { Pump->FrameMs = 1; });
	Fixture.Pump->FrameMs = Case.FrameMs;
	std::vector<std::unique_ptr<FControlTestClient>> Tools;
	std::vector<std::unique_ptr<FStoppedTool>> Stopped;
	for (std::size_t Index = 0; Index < ApiMaxConnections; ++Index)
	{
		if (Case.Reading == EStoppedReading::StoppedProcess)
		{
			Stopped.push_back(std::make_unique<FStoppedTool>(Fixture.Server->GetPort(), Request, Case.bSmallBuffers));
			ASSERT_TRUE(Stopped.back()->WaitUntilStopped()) << "tool " << Index << " did not ask and stop";
			continue;
		}
		Tools.push_back(std::make_unique<FControlTestClient>(Fixture.Server->GetPort()));
		if (Case.bSmallBuffers)
		{
			ASSERT_NO_FATAL_FAILURE(KeepReceiveBufferSmall(*Tools.back()));
		}
		// As much of the burst as the sockets take in one write.
		(void)KorvoTcp::SendWithoutWaiting(Tools.back()->Socket, Request.data(), Request.size());
	}
	std::jthread ByteReader;
	if (Case.Reading == EStoppedReading::AByteAtATime)
	{
		ByteReader = std::jthread(
		    [&](const std::stop_token& Stop)
		    {
			    while (!Stop.stop_requested())
			    {
				    for (const std::unique_ptr<FControlTestClient>& Tool : Tools)
				    {
					    char Byte = 0;
					    (void)KorvoTcp::Receive(Tool->Socket, &Byte, 1, 0);
				    }
				    std::this_thread::sleep_for(std::chrono::milliseconds(Limits.ReplyStallMs / 10));
			    }
		    });
	}
	const std::string Reply = RequestUntilServed(Fixture, R"({"id":1,"cmd":"get_state"})");
	EXPECT_EQ(Reply.rfind(R"({"id":1,"ok":true,)", 0), 0u) << Reply.substr(0, 300);
	// Every slot is a tool's that reads nothing it was sent. A slow machine may also see the
	// unanswered rest of a burst as a slow line; either way one tool gives way.
	bool bCut = false;
	EXPECT_TRUE(WaitForEvent(
	    [&]
	    {
		    for (const std::string& Line : Fixture.TakeLog())
		    {
			    bCut = bCut || Line.starts_with("Closed the control connection whose ");
		    }
		    return bCut;
	    }))
	    << "no tool was cut for the newcomer";
	ByteReader = {};
	Tools.clear();
	Stopped.clear();
	if (Case.bLargeReplies)
	{
		const std::string Cleared = RequestUntilServed(Fixture, R"({"id":1,"cmd":"clear_scene"})");
		EXPECT_EQ(Cleared, R"({"id":1,"ok":true,"result":{}})");
	}
}

const std::vector<FNonReaders> NonReaders = {
    {"bursts of pings, small buffers, pumped at once", false, true, EStoppedReading::Nothing, 1},
    {"bursts of pings, the system's buffers, at the editor's pace", false, false, EStoppedReading::Nothing, 250},
    {"bursts of pings, small buffers, at the editor's pace", false, true, EStoppedReading::Nothing, 250},
    {"bursts of pings read a byte at a time, at the editor's pace", false, false, EStoppedReading::AByteAtATime, 250},
    {"bursts of pings from stopped processes, at the editor's pace", false, false, EStoppedReading::StoppedProcess,
     250},
    {"large replies, the system's buffers", true, false, EStoppedReading::Nothing, 1},
    {"large replies read a byte at a time, at the editor's pace", true, false, EStoppedReading::AByteAtATime, 250},
};

void ProbeEveryKindOfNonReader(FProbeFixture& Fixture)
{
	for (const FNonReaders& Case : NonReaders)
	{
		SCOPED_TRACE(Case.Name);
		ProbeNonReaders(Fixture, Case);
		if (Fixture.HasFailure())
		{
			return;
		}
	}
}

// Every slot is taken by clients that dribble a byte at a time into a line that never ends, and
// reconnect at once when cut. The grace and the line's own time limit, made ten minutes here so
// that they cover the whole probe, protect no begun line slower than the floor: once a dribbler's
// line has been measured over the rate window it gives way, so ordinary tools beside them are
// served.
void ProbeDribblersThatReconnect(FProbeFixture& Fixture)
{
	FApiConnectionLimits Limits;
	Limits.IdleGraceMs = 600000;
	Limits.LineGraceMs = 600000;
	Fixture.Server->SetConnectionLimits(Limits);
	const std::uint16_t Port = Fixture.Server->GetPort();
	std::atomic<bool> bFilled{false};
	std::jthread Dribblers(
	    [&](const std::stop_token& Stop)
	    {
		    std::vector<std::unique_ptr<FControlTestClient>> Clients;
		    while (!Stop.stop_requested())
		    {
			    while (Clients.size() < ApiMaxConnections)
			    {
				    Clients.push_back(std::make_unique<FControlTestClient>(Port));
				    (void)Clients.back()->Send("{");
			    }
			    bFilled = true;
			    for (std::unique_ptr<FControlTestClient>& Client : Clients)
			    {
				    char Byte = 0;
				    // A reason line or the close: the dribbler was cut and comes back at once.
				    if (KorvoTcp::Receive(Client->Socket, &Byte, 1, 0) != 0 || !Client->Send(" "))
				    {
					    Client = std::make_unique<FControlTestClient>(Port);
					    (void)Client->Send("{");
				    }
			    }
			    std::this_thread::sleep_for(std::chrono::milliseconds(250));
		    }
	    });
	ASSERT_TRUE(WaitForEvent([&bFilled] { return bFilled.load(); })) << "the dribblers never held every slot";
	// Once a newcomer is refused the dribblers hold every slot; from then on, as the tools stay
	// connected, each tool must take a dribbler's slot.
	const std::string Refused = R"({"id":null,"ok":false,"error":"Too many connections"})";
	// Each wait is for the server to judge a line, which a loaded machine may hold off for long.
	const auto Wait = std::chrono::milliseconds(ControlTestWaitMs);
	const auto RefusedBy = std::chrono::steady_clock::now() + Wait;
	while (Fixture.Request(R"({"id":1,"cmd":"ping"})", MillisecondsLeft(RefusedBy)) != Refused &&
	       std::chrono::steady_clock::now() < RefusedBy)
	{
	}
	std::vector<std::unique_ptr<FControlTestClient>> Tools;
	for (int Tool = 0; Tool < 8; ++Tool)
	{
		const auto ServedBy = std::chrono::steady_clock::now() + Wait;
		std::string Reply;
		do
		{
			Tools.push_back(std::make_unique<FControlTestClient>(Port));
			Reply = Tools.back()->Request(R"({"id":1,"cmd":"get_state"})", MillisecondsLeft(ServedBy));
		} while (Reply.rfind(R"({"id":1,"ok":true,)", 0) != 0 && std::chrono::steady_clock::now() < ServedBy);
		ASSERT_EQ(Reply.rfind(R"({"id":1,"ok":true,)", 0), 0u) << "tool " << Tool << ": " << Reply;
	}
	Dribblers.request_stop();
	Dribblers.join();
}

// Every slot is held by a tool kept for the grace, made ten minutes here, and 500 more connect at
// once, each sending its request at once: every one of them reads why it is refused.
void ProbeFiveHundredRefusedAtOnce(FProbeFixture& Fixture)
{
	Fixture.KeepIdleClients();
	const auto Holders = Fixture.ConnectAsking(static_cast<int>(ApiMaxConnections));
	// Twenty threads connect 25 each, so the connections come faster than one accept loop takes them.
	std::vector<std::unique_ptr<FControlTestClient>> Refused(500);
	{
		std::vector<std::jthread> Connecting;
		for (std::size_t First = 0; First < Refused.size(); First += 25)
		{
			Connecting.emplace_back(
			    [&Fixture, &Refused, First]
			    {
				    for (std::size_t Index = First; Index < First + 25; ++Index)
				    {
					    Refused[Index] = std::make_unique<FControlTestClient>(Fixture.Server->GetPort());
					    (void)Refused[Index]->Send(R"({"id":1,"cmd":"ping"})"
					                               "\n");
				    }
			    });
		}
	}
	// One deadline for them all, so a server that tells none fails the row once, not 500 times.
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ControlTestWaitMs);
	int Told = 0;
	for (const std::unique_ptr<FControlTestClient>& Client : Refused)
	{
		std::string Line;
		Told += Client->ReadLine(Line, MillisecondsLeft(Deadline)) &&
		        Line == R"({"id":null,"ok":false,"error":"Too many connections"})";
	}
	EXPECT_EQ(Told, 500);
}

// Ten tools of the editor's own user each send a request and at once shut down their sending
// side, then read, as printf ... | nc -N, socat and many scripts do: each is answered, then sees the
// end of the stream. The first ten are judged only once their ends have begun to close (held, as
// a busy accept loop does now and then), the next ten as they come.
void ProbeToolsThatHalfCloseAtOnce(FProbeFixture& Fixture, EClientSocket Kind)
{
	for (const bool bHeld : {true, false})
	{
		SCOPED_TRACE(bHeld ? "judged after the shutdown" : "judged as they come");
		std::vector<std::unique_ptr<FControlTestClient>> Tools;
		Fixture.Server->HoldNewcomers(bHeld);
		for (int Index = 0; Index < 10; ++Index)
		{
			Tools.push_back(std::make_unique<FControlTestClient>(Fixture.Server->GetPort(), ControlTestWaitMs, Kind));
			ASSERT_TRUE(Tools.back()->Send(R"({"id":1,"cmd":"get_state"})"
			                               "\n"));
			Tools.back()->ShutdownSending();
		}
		Fixture.Server->HoldNewcomers(false);
		int Served = 0;
		for (const std::unique_ptr<FControlTestClient>& Tool : Tools)
		{
			std::string Reply;
			Served += Tool->ReadLine(Reply) && Reply.rfind(R"({"id":1,"ok":true,)", 0) == 0 && Tool->WaitForClose();
		}
		EXPECT_EQ(Served, 10);
	}
}

void ProbeHalfClosingTools(FProbeFixture& Fixture)
{
	ProbeToolsThatHalfCloseAtOnce(Fixture, EClientSocket::Ipv4);
}

// A tool whose runtime opens a dual-stack IPv6 socket and connects to ::ffff:127.0.0.1: served
// like an IPv4 one, asking on an open connection and half-closing alike.
void ProbeMappedIpv6Tools(FProbeFixture& Fixture)
{
	FControlTestClient Tool(Fixture.Server->GetPort(), ControlTestWaitMs, EClientSocket::MappedIpv6);
	EXPECT_EQ(Tool.Request(R"({"id":1,"cmd":"ping"})").rfind(R"({"id":1,"ok":true)", 0), 0u);
	ProbeToolsThatHalfCloseAtOnce(Fixture, EClientSocket::MappedIpv6);
}

// A tool sends a save and closes before the editor accepts it (held here, as a busy accept loop
// does now and then): by then no process holds its end, and the kernel's table no longer knows the
// process that sent it, so nothing it sent may run, whichever user sent it and whatever user the
// editor runs as.
void ProbeSenderThatClosesBeforeTheAccept(FProbeFixture& Fixture, bool bStranger)
{
	const std::uint16_t Port = Fixture.Server->GetPort();
	const std::filesystem::path Target = Fixture.Temp.Get() / (bStranger ? "Stranger.kmap" : "Gone.kmap");
	const std::string Line = R"({"id":1,"cmd":"save_scene","params":{"path":")" + Target.string() + "\"}}\n";
	const auto SendAndClose = [Port, &Line]
	{
		FControlTestClient Sender(Port);
		return Sender.IsConnected() && Sender.Send(Line);
	};
	Fixture.Server->HoldNewcomers(true);
	ASSERT_TRUE(bStranger ? RunAsAnotherUser(SendAndClose) : SendAndClose());
	Fixture.Server->HoldNewcomers(false);
	const std::string Refused = "Refused a control connection whose owner cannot be found";
	bool bRefused = false;
	EXPECT_TRUE(WaitForEvent(
	    [&]
	    {
		    for (const std::string& Logged : Fixture.TakeLog())
		    {
			    bRefused = bRefused || Logged.rfind(Refused, 0) == 0;
		    }
		    return bRefused || std::filesystem::exists(Target);
	    }));
	EXPECT_TRUE(bRefused) << "no refusal was logged";
	EXPECT_FALSE(std::filesystem::exists(Target)) << "the save ran";
	EXPECT_EQ(Fixture.State()["save_path"], "");
}

// Another user's tool sends a save and shuts down its sending side, still holding its socket,
// and is judged only then: its true owner is known, and refused.
void ProbeStrangerThatHalfCloses(FProbeFixture& Fixture)
{
	const std::uint16_t Port = Fixture.Server->GetPort();
	const std::filesystem::path Target = Fixture.Temp.Get() / "HalfClosed.kmap";
	const std::string Line = R"({"id":1,"cmd":"save_scene","params":{"path":")" + Target.string() + "\"}}\n";
	int ShutDown[2] = {-1, -1};
	ASSERT_EQ(::pipe(ShutDown), 0);
	// The stranger runs in a process of its own, which says through the pipe when it has shut down.
	std::jthread Release(
	    [&Fixture, Read = ShutDown[0]]
	    {
		    pollfd Poll{Read, POLLIN, 0};
		    (void)::poll(&Poll, 1, static_cast<int>(TestEventDeadline.count() * 1000));
		    Fixture.Server->HoldNewcomers(false);
		    ::close(Read);
	    });
	Fixture.Server->HoldNewcomers(true);
	EXPECT_TRUE(RunAsAnotherUser(
	    [Port, &Line, Write = ShutDown[1]]
	    {
		    FControlTestClient Stranger(Port);
		    if (!Stranger.IsConnected() || !Stranger.Send(Line))
		    {
			    return false;
		    }
		    Stranger.ShutdownSending();
		    const char Done = 1;
		    return ::write(Write, &Done, 1) == 1 && Stranger.WaitForClose();
	    }))
	    << "the stranger was not closed without a reply";
	::close(ShutDown[1]);
	Release.join();
	EXPECT_FALSE(std::filesystem::exists(Target)) << "the save ran";
	EXPECT_EQ(Fixture.State()["save_path"], "");
}

// Another user connects as fast as it can; the log gets a line a second with the count.
void ProbeRefusedFlood(FProbeFixture& Fixture)
{
	constexpr int Attempts = 300;
	const std::uint16_t Port = Fixture.Server->GetPort();
	const auto Started = std::chrono::steady_clock::now();
	ASSERT_TRUE(RunAsAnotherUser(
	    [Port]
	    {
		    for (int Index = 0; Index < Attempts; ++Index)
		    {
			    FControlTestClient Stranger(Port);
			    if (!Stranger.IsConnected() || !Stranger.WaitForClose())
			    {
				    return false;
			    }
		    }
		    return true;
	    }))
	    << "a stranger was not closed without a reply";
	const auto Seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - Started);
	const std::string Refused = "Refused a control connection from user 65534: only this editor's user may connect";
	std::size_t Lines = 0;
	std::uint64_t Counted = 0;
	// The count of the last second is written once that second is over.
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (Counted < static_cast<std::uint64_t>(Attempts) && std::chrono::steady_clock::now() < Deadline)
	{
		for (const std::string& Line : Fixture.TakeLog())
		{
			if (Line.rfind("Refused", 0) != 0)
			{
				continue; // held lines of earlier probes
			}
			ASSERT_EQ(Line.rfind(Refused, 0), 0u) << Line;
			++Lines;
			const std::string Rest = Line.substr(Refused.size());
			Counted += Rest.empty() ? 1 : std::stoull(Rest.substr(2));
			EXPECT_TRUE(Rest.empty() || Rest.ends_with(" times in the last second)")) << Line;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	EXPECT_EQ(Counted, static_cast<std::uint64_t>(Attempts));
	EXPECT_LE(Lines, static_cast<std::size_t>(Seconds.count()) + 2);
}
} // namespace

TEST_F(FProbeFixture, HostileRequestsAreRefusedAndTheEndpointStillServes)
{
	const std::vector<FProbe> Probes = {
	    {"a NUL in save_scene's path before .kmap", &ProbeNulInSavePath},
	    {"a NUL in screenshot's path before .png", &ProbeNulInScreenshotPath},
	    {"bytes after a NUL behind the request", &ProbeBytesAfterANul},
	    {"well-behaved: ids beyond 64 bits and past the double range", &WellBehavedExactIds},
	    // Early, while the slots are free: ten such tools come at once.
	    {"well-behaved: tools that send and at once shut down their sending side", &ProbeHalfClosingTools},
	    {"well-behaved: tools on dual-stack IPv6 sockets through ::ffff:127.0.0.1", &ProbeMappedIpv6Tools},
	    {"a byte order mark before the request, and requests too deep to parse", &ProbeByteOrderMarksAndDeepRequests},
	    {"an HTTP request line without a version", &ProbeHttpWithoutVersion},
	    {"20 clients each trickling an unfinished line", &ProbeSlowClients},
	    {"well-behaved: a 2 MB request at loopback speed while the slots fill", &WellBehavedFastLargeRequest},
	    {"20 clients each sending only blank lines", &ProbeBlankLineClients},
	    {"well-behaved: a client that waits 2 s before its first request", &WellBehavedLateFirstRequest},
	    {"well-behaved: 16 idle clients and a newcomer", &WellBehavedNewcomerAfterIdleClients},
	    {"well-behaved: a slow reader of a large reply", &WellBehavedSlowReaderOfALargeReply},
	    {"16 tools that stop reading their large replies", &ProbeClientsThatStopReading},
	    {"well-behaved: a reader that pauses and one that reads at 1 MB/s", &WellBehavedPausedAndSlowReaders},
	    {"well-behaved: a steady reader of a reply that takes longer than the stall limit",
	     &WellBehavedSteadyReaderPastTheStallLimit},
	    {"16 tools that stop reading, however they ask, whatever their buffers, paced or not",
	     &ProbeEveryKindOfNonReader},
	    {"16 clients dribbling unfinished lines that reconnect when cut", &ProbeDribblersThatReconnect},
	    {"a save sent by a tool that closed before the accept",
	     [](FProbeFixture& Fixture)
	     {
		     ProbeSenderThatClosesBeforeTheAccept(Fixture, false);
	     }},
	    {"500 clients refused at once", &ProbeFiveHundredRefusedAtOnce},
	};
	RunProbes(*this, Probes);
}

TEST_F(FProbeFixture, OtherUsersAreRefusedAndTheEndpointStillServes)
{
	if (::geteuid() != 0)
	{
		GTEST_SKIP() << "Connecting as another user needs root";
	}
	// The flood first: it counts the refusals the log reports, which the rate limit may hold back
	// for a second.
	RunProbes(*this,
	          {
	              {"another user connecting hundreds of times", &ProbeRefusedFlood},
	              {"a save sent by another user's tool that closed before the accept",
	               [](FProbeFixture& Fixture)
	               {
		               ProbeSenderThatClosesBeforeTheAccept(Fixture, true);
	               }},
	              {"a save sent by another user's tool that shut down its sending side", &ProbeStrangerThatHalfCloses},
	          });
}
