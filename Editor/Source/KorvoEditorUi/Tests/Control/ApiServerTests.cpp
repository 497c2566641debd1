#include "KorvoEditorUi/Control/ApiServer.h"

#include "Control/ControlTestClient.h"

#include "KorvoCore/Log.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
const std::string Pong = R"({"id":1,"ok":true,"result":"pong"})";

struct FServerFixture : public ::testing::Test
{
	FApiDispatcher Dispatcher;
	std::atomic<int> Runs{0};
	FTestServer Server{Dispatcher};
	std::mutex LogMutex;
	std::vector<std::string> LogLines;

	void SetUp() override
	{
		FLog::SetSink(
		    [this](ELogVerbosity, std::string_view Category, std::string_view Message)
		    {
			    std::lock_guard Lock(LogMutex);
			    LogLines.push_back(std::string(Category) + ": " + std::string(Message));
		    });
		Dispatcher.RegisterSync("ping", "", [](const FOrderedJson&) { return FApiResult::Success("pong"); });
		Dispatcher.RegisterSync("count", "",
		                        [this](const FOrderedJson&)
		                        {
			                        ++Runs;
			                        return FApiResult::Success(Runs.load());
		                        });
		Dispatcher.Register("never", "", [](const FOrderedJson&, FApiReplyFunction) {});
	}

	void TearDown() override
	{
		Server.Stop();
		FLog::SetSink({});
	}

	std::vector<std::string> TakeLog()
	{
		std::lock_guard Lock(LogMutex);
		return std::exchange(LogLines, {});
	}

	// Lines held back by the log's rate limit come out about a second after the first.
	std::vector<std::string> TakeLogOnceItHolds(std::size_t Count)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
		while (std::chrono::steady_clock::now() < Deadline)
		{
			{
				std::lock_guard Lock(LogMutex);
				if (LogLines.size() >= Count)
				{
					break;
				}
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
		return TakeLog();
	}

	void StartServer()
	{
		std::string Error;
		ASSERT_TRUE(Server->Start(0, Error)) << Error;
	}

	// A fresh client gets a ping answered: the endpoint still serves after an abuse, once the
	// abusers' slots have freed.
	void ExpectServesAGoodClient() { EXPECT_NE(ConnectWhenASlotIsFree(), nullptr) << "no client is served"; }

	// Every slot held by a client whose ping was just answered.
	std::vector<std::unique_ptr<FControlTestClient>> FillEverySlot()
	{
		std::vector<std::unique_ptr<FControlTestClient>> Clients;
		for (std::size_t Index = 0; Index < ApiMaxConnections; ++Index)
		{
			Clients.push_back(std::make_unique<FControlTestClient>(Server->GetPort()));
			EXPECT_EQ(Clients.back()->Request(R"({"id":1,"cmd":"ping"})"), Pong);
		}
		return Clients;
	}

	// A slot frees once the server has seen the leaving client's close, which takes longer on a
	// loaded machine: connect again until one is served, each refusal being the server's answer.
	std::unique_ptr<FControlTestClient> ConnectWhenASlotIsFree()
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
		while (std::chrono::steady_clock::now() < Deadline)
		{
			auto Client = std::make_unique<FControlTestClient>(Server->GetPort());
			if (Client->Request(R"({"id":1,"cmd":"ping"})") == Pong)
			{
				return Client;
			}
		}
		return nullptr;
	}
};
} // namespace

TEST(ApiServerLineTests, HttpFirstLinesAreRecognised)
{
	struct FCase
	{
		const char* Line;
		bool bHttp;
	};
	const std::vector<FCase> Cases = {
	    {"POST / HTTP/1.1", true},
	    {"GET /index.html?x=1 HTTP/1.0", true},
	    {"OPTIONS * HTTP/2", true},
	    {"Host: 127.0.0.1:8000", true},
	    {"Origin: https://example.com", true},
	    {"content-type:application/json", true},
	    {"GET /", true},
	    {"GET  /", true},
	    {"DELETE /scene", true},
	    {"hello world", true},
	    {R"({"cmd":"ping"})", false},
	    {R"(  {"cmd":"HTTP/1.1"})", false},
	    {"[1, 2]", false},
	    {"POST", false},
	    {"", false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(LooksLikeHttpLine(Case.Line), Case.bHttp) << Case.Line;
	}
}

TEST_F(FServerFixture, LinesAreFramedByLineFeedsAndAnsweredInOrder)
{
	StartServer();
	FPumpThread Pump(*Server);
	FControlTestClient Client(Server->GetPort());
	ASSERT_TRUE(Client.Send(R"({"id":1,"cmd":"count"})"
	                        "\n \t\n\r\n"
	                        R"({"id":2,"cmd":"count"})"
	                        "\r\n"));
	std::string First, Second;
	ASSERT_TRUE(Client.ReadLine(First));
	ASSERT_TRUE(Client.ReadLine(Second));
	EXPECT_EQ(First, R"({"id":1,"ok":true,"result":1})");
	EXPECT_EQ(Second, R"({"id":2,"ok":true,"result":2})");
	EXPECT_EQ(Client.Request("not json"), R"({"id":null,"ok":false,"error":"The request is not a JSON object"})");

	// An unfinished last line is dropped with the connection, never run: the server closes its
	// end once it has read the client's.
	ASSERT_TRUE(Client.Send(R"({"id":3,"cmd":"count"})"));
	::shutdown(static_cast<int>(Client.Socket), SHUT_WR);
	EXPECT_TRUE(Client.WaitForClose());
	EXPECT_EQ(Runs, 2);
	ExpectServesAGoodClient();
}

TEST_F(FServerFixture, HttpRequestIsClosedWithoutRunningItsBody)
{
	StartServer();
	FPumpThread Pump(*Server);
	const std::vector<std::string> Requests = {
	    "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n\r\n{\"id\":1,\"cmd\":\"count\"}\n",
	    "Origin: http://evil.example\r\n{\"id\":1,\"cmd\":\"count\"}\n",
	};
	for (const std::string& Request : Requests)
	{
		FControlTestClient Browser(Server->GetPort());
		ASSERT_TRUE(Browser.Send(Request));
		EXPECT_TRUE(Browser.WaitForClose()) << Request;
	}
	EXPECT_EQ(Runs, 0);
	const std::string Closed =
	    "Editor: Closed a control connection that spoke HTTP; the endpoint takes only JSON lines";
	EXPECT_EQ(TakeLogOnceItHolds(2), (std::vector<std::string>{Closed, Closed}));
	ExpectServesAGoodClient();
}

TEST_F(FServerFixture, SeventeenthClientIsRefusedUnlessOneIsIdleLongEnough)
{
	StartServer();
	FPumpThread Pump(*Server);
	std::vector<std::unique_ptr<FControlTestClient>> Clients = FillEverySlot();
	FControlTestClient Extra(Server->GetPort());
	std::string Line;
	ASSERT_TRUE(Extra.ReadLine(Line));
	EXPECT_EQ(Line, R"({"id":null,"ok":false,"error":"Too many connections"})");
	EXPECT_TRUE(Extra.WaitForClose());

	Clients.front().reset();
	Clients.front() = ConnectWhenASlotIsFree();
	ASSERT_NE(Clients.front(), nullptr) << "a client that leaves frees its slot";

	// With every slot held by idle clients, the longest idle one makes room.
	// The newcomer's own wait for a slot outlasts the grace, so it needs no pause before it.
	FApiConnectionLimits Limits;
	Limits.IdleGraceMs = 150;
	Server->SetConnectionLimits(Limits);
	EXPECT_EQ(Clients.back()->Request(R"({"id":1,"cmd":"ping"})"), Pong);
	FControlTestClient Newcomer(Server->GetPort());
	EXPECT_EQ(Newcomer.Request(R"({"id":1,"cmd":"ping"})"), Pong);
	std::string Reason;
	EXPECT_TRUE(Clients[1]->ReadLine(Reason)) << "the client is told why before the close";
	EXPECT_EQ(Reason, R"({"id":null,"ok":false,"error":"Closed to make room for another client: this connection )"
	                  R"(asked nothing for 0.15 s"})");
	EXPECT_TRUE(Clients[1]->WaitForClose()) << "the longest idle client is closed";
	EXPECT_EQ(TakeLog(),
	          std::vector<std::string>{"Editor: Closed an idle control connection to make room for a new one"});
	EXPECT_EQ(Clients.back()->Request(R"({"id":1,"cmd":"ping"})"), Pong) << "a recently active client stays";
}

// A fixed number of spinning threads for the second or so the test runs, so the endpoint's threads
// now and then run late, as on a loaded machine, however many cores it has.
class FBusyCores
{
public:
	FBusyCores()
	{
		for (unsigned Index = 0; Index < 16; ++Index)
		{
			Spinners.emplace_back(
			    [this]
			    {
				    while (!bStop.load(std::memory_order_relaxed))
				    {
				    }
			    });
		}
	}
	~FBusyCores()
	{
		bStop = true;
		for (std::thread& Spinner : Spinners)
		{
			Spinner.join();
		}
	}

private:
	std::atomic<bool> bStop{false};
	std::vector<std::thread> Spinners;
};

// A tool that closes its connection and at once opens the next, while every other slot is held,
// is served on a loaded machine too: the newcomer waits the moment the closed connection's thread
// takes to notice the close and give up its slot.
TEST_F(FServerFixture, AClientThatReconnectsAtOnceIsServedWhileTheOtherSlotsAreHeld)
{
	StartServer();
	FPumpThread Pump(*Server);
	std::vector<std::unique_ptr<FControlTestClient>> Clients = FillEverySlot();
	const FBusyCores Load;
	for (int Round = 0; Round < 300; ++Round)
	{
		SCOPED_TRACE(testing::Message() << "round " << Round);
		Clients.back().reset();
		Clients.back() = std::make_unique<FControlTestClient>(Server->GetPort());
		ASSERT_EQ(Clients.back()->Request(R"({"id":1,"cmd":"ping"})"), Pong);
	}
}

TEST_F(FServerFixture, LineThatDoesNotEndInTimeClosesItsConnection)
{
	FApiConnectionLimits Limits;
	Limits.LineGraceMs = 300;
	Server->SetConnectionLimits(Limits);
	StartServer();
	FPumpThread Pump(*Server);
	FControlTestClient Trickle(Server->GetPort());
	ASSERT_TRUE(Trickle.Send("{"));
	std::string Line;
	bool bAnswered = false;
	// One byte each 50 ms keeps the client busy, but its line never ends.
	for (const char Byte : std::string(R"("id":1,"cmd":"count","pad":"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"})"))
	{
		if (!Trickle.Send(std::string(1, Byte)) || Trickle.ReadLine(Line, 50))
		{
			bAnswered = true;
			break;
		}
	}
	// The line never ends, so it can only be cut, however late this thread ran.
	ASSERT_TRUE(bAnswered || Trickle.ReadLine(Line));
	EXPECT_EQ(Line, R"({"id":null,"ok":false,"error":"The request line did not end in time"})");
	EXPECT_TRUE(Trickle.WaitForClose());
	EXPECT_EQ(Runs, 0);

	// A line sent in pieces within the limit runs, and so do lines after it. The pauses are the
	// client's; the limit is longer here so a loaded machine's late thread stays inside it.
	Limits.LineGraceMs = 1500;
	Server->SetConnectionLimits(Limits);
	FControlTestClient Pieces(Server->GetPort());
	ASSERT_TRUE(Pieces.Send(R"({"id":1,)"));
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	EXPECT_EQ(Pieces.Request(R"("cmd":"count"})"), R"({"id":1,"ok":true,"result":1})");
	std::this_thread::sleep_for(std::chrono::milliseconds(1800));
	EXPECT_EQ(Pieces.Request(R"({"id":1,"cmd":"ping"})"), Pong) << "an idle connection is not a late line";
}

TEST_F(FServerFixture, LineTimeLimitFollowsTheLineSizeAndACutWriterReadsWhy)
{
	// Long enough that a writer at twice the floor, run late by a loaded machine, keeps within it.
	FApiConnectionLimits Limits;
	Limits.LineGraceMs = 1000;
	Server->SetConnectionLimits(Limits);
	StartServer();
	FPumpThread Pump(*Server);

	// 256 KiB at twice the rate floor takes two seconds, past the grace, and runs.
	FControlTestClient Steady(Server->GetPort());
	const std::string Line = R"({"id":1,"cmd":"count","pad":")" + std::string(256 * 1024, 'x') + "\"}\n";
	// Each piece is due at its own time from the start, so a wake-up that comes late is made up
	// by the next and the rate holds.
	const auto SteadyStart = std::chrono::steady_clock::now();
	for (std::size_t Sent = 0; Sent < Line.size(); Sent += 16384)
	{
		ASSERT_TRUE(Steady.Send(Line.substr(Sent, 16384)));
		std::this_thread::sleep_until(SteadyStart + std::chrono::milliseconds(125) * (Sent / 16384 + 1));
	}
	std::string Reply;
	EXPECT_TRUE(Steady.ReadLine(Reply));
	EXPECT_EQ(Reply, R"({"id":1,"ok":true,"result":1})");

	// At a quarter of the floor a line falls behind and is cut. Its client, still writing, reads
	// why, and its writes go on being taken until it stops.
	FControlTestClient Lagging(Server->GetPort());
	ASSERT_TRUE(Lagging.Send(R"({"id":2,"cmd":"count","pad":")"));
	std::string Reason;
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (!Lagging.ReadLine(Reason, 125) && std::chrono::steady_clock::now() < Deadline)
	{
		ASSERT_TRUE(Lagging.Send(std::string(2048, 'x')));
	}
	EXPECT_EQ(Reason, R"({"id":null,"ok":false,"error":"The request line did not end in time"})");
	for (int Index = 0; Index < 8; ++Index)
	{
		EXPECT_TRUE(Lagging.Send(std::string(2048, 'x'))) << "write " << Index << " after the reason";
		std::this_thread::sleep_for(std::chrono::milliseconds(125));
	}
	EXPECT_TRUE(Lagging.WaitForClose());
	EXPECT_EQ(Runs, 1);

	// A line's clock starts with its own first byte, even when that came in one read with the end
	// of the line before it: each pause keeps well inside the limit, both together do not.
	Limits.LineGraceMs = 2000;
	Server->SetConnectionLimits(Limits);
	FControlTestClient Pieces(Server->GetPort());
	ASSERT_TRUE(Pieces.Send(R"({"id":3,)"));
	std::this_thread::sleep_for(std::chrono::milliseconds(1200));
	ASSERT_TRUE(Pieces.Send(R"("cmd":"count"})"
	                        "\n"
	                        R"({"id":4,)"));
	EXPECT_TRUE(Pieces.ReadLine(Reply));
	EXPECT_EQ(Reply, R"({"id":3,"ok":true,"result":2})");
	std::this_thread::sleep_for(std::chrono::milliseconds(1200));
	EXPECT_EQ(Pieces.Request(R"("cmd":"count"})"), R"({"id":4,"ok":true,"result":3})");
}

TEST_F(FServerFixture, NewcomersTakeTheSlotsOfTheSlowestLinesBelowTheRateFloor)
{
	FApiConnectionLimits Limits;
	Limits.IdleGraceMs = 300;
	Limits.RateWindowMs = 1000;
	// A low floor keeps the fast line far below the 4 MiB line limit however long a loaded
	// machine takes over the test.
	Limits.MinLineBytesPerSecond = 16384;
	// The lines must end only by the rate floor, however long a loaded machine takes to fill
	// the other slots: the line time limit is kept out of reach.
	Limits.LineGraceMs = 600000;
	Server->SetConnectionLimits(Limits);
	StartServer();
	const std::string Never = R"({"id":1,"cmd":"never"})"
	                          "\n";
	// Clients waiting for their answer are kept however long it takes, once the server has their
	// requests: a burst of connections can be accepted late, and until then each is only idle.
	std::vector<std::unique_ptr<FControlTestClient>> Waiting;
	for (int Index = 0; Index < 13; ++Index)
	{
		Waiting.push_back(std::make_unique<FControlTestClient>(Server->GetPort()));
		ASSERT_TRUE(Waiting.back()->Send(Never));
	}
	int Handed = 0;
	const auto HandedBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (Handed < 13 && std::chrono::steady_clock::now() < HandedBy)
	{
		Handed += Server->Pump();
	}
	ASSERT_EQ(Handed, 13);
	FPumpThread Pump(*Server);
	// Three lines: a trickle and 10 KiB/s, both below the 16 KiB/s floor, and 160 KiB/s, ten times
	// the floor, so a writer run late by a loaded machine stays above it. One writer sends all three
	// in turn, so a late turn slows them alike and the slow lines never pass the floor.
	FControlTestClient Trickle(Server->GetPort());
	FControlTestClient Slow(Server->GetPort());
	FControlTestClient Fast(Server->GetPort());
	for (FControlTestClient* Client : {&Trickle, &Slow, &Fast})
	{
		ASSERT_EQ(Client->Request(R"({"id":1,"cmd":"ping"})"), Pong) << "each line's client has been accepted";
	}
	ASSERT_TRUE(Trickle.Send(R"({"id":1,"cmd":"ping","pad":")"));
	ASSERT_TRUE(Slow.Send(R"({"id":2,"cmd":"ping","pad":")"));
	ASSERT_TRUE(Fast.Send(R"({"id":3,"cmd":"ping","pad":")"));
	// Joined on every way out, a failed assertion's too.
	std::jthread Writer(
	    [&](const std::stop_token& Stop)
	    {
		    while (!Stop.stop_requested())
		    {
			    // Writes to a cut client may fail once it is closed; the others never do.
			    (void)Trickle.Send("xx");
			    (void)Slow.Send(std::string(512, 'x'));
			    (void)Fast.Send(std::string(8192, 'x'));
			    std::this_thread::sleep_for(std::chrono::milliseconds(50));
		    }
	    });
	// Until the lines have been measured over a window, newcomers are refused. Which slow line is
	// judged first depends on when the server saw each begin, so the first cut may take either;
	// the order among judged lines is the rule's, checked on its own.
	const std::string SlowerThanTheFloor = R"({"id":null,"ok":false,"error":"Closed to make room for another )"
	                                       R"(client: the request line came slower than 16 KiB/s"})";
	const auto TakeReason = [&SlowerThanTheFloor](std::vector<FControlTestClient*>& Lines)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
		while (std::chrono::steady_clock::now() < Deadline)
		{
			for (auto It = Lines.begin(); It != Lines.end(); ++It)
			{
				std::string Reason;
				if ((*It)->ReadLine(Reason, 20))
				{
					EXPECT_EQ(Reason, SlowerThanTheFloor);
					Lines.erase(It);
					return true;
				}
			}
		}
		return false;
	};
	std::vector<FControlTestClient*> SlowLines = {&Trickle, &Slow};
	std::unique_ptr<FControlTestClient> First = ConnectWhenASlotIsFree();
	ASSERT_NE(First, nullptr);
	ASSERT_TRUE(First->Send(Never));
	EXPECT_TRUE(TakeReason(SlowLines)) << "a line below the floor makes room";

	FControlTestClient Second(Server->GetPort());
	EXPECT_EQ(Second.Request(R"({"id":1,"cmd":"ping"})"), Pong);
	ASSERT_TRUE(Second.Send(Never));
	EXPECT_TRUE(TakeReason(SlowLines)) << "the other line below the floor makes room";

	FControlTestClient Third(Server->GetPort());
	std::string Reason;
	EXPECT_TRUE(Third.ReadLine(Reason));
	EXPECT_EQ(Reason, R"({"id":null,"ok":false,"error":"Too many connections"})") << "a line above the floor stays";
	Writer.request_stop();
	Writer.join();
	EXPECT_EQ(Fast.Request("\"}"), R"({"id":3,"ok":true,"result":"pong"})");
	const std::string Closed = "Editor: Closed the control connection whose request line came slowest to make room "
	                           "for a new one";
	EXPECT_EQ(TakeLogOnceItHolds(2), (std::vector<std::string>{Closed, Closed}));
}

TEST_F(FServerFixture, RefusedNewcomersHoldFewSocketsHoweverManyCome)
{
	StartServer();
	const auto CountOpenFiles = []
	{
		return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
		                     std::filesystem::directory_iterator());
	};
	std::vector<std::unique_ptr<FControlTestClient>> Waiting;
	for (std::size_t Index = 0; Index < ApiMaxConnections; ++Index)
	{
		Waiting.push_back(std::make_unique<FControlTestClient>(Server->GetPort()));
		ASSERT_TRUE(Waiting.back()->Send(R"({"id":1,"cmd":"never"})"
		                                 "\n"));
	}
	// Every client's socket is open on the server's side once its request has come through.
	std::size_t Handed = 0;
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (Handed < ApiMaxConnections && std::chrono::steady_clock::now() < Deadline)
	{
		Handed += static_cast<std::size_t>(Server->Pump());
	}
	ASSERT_EQ(Handed, ApiMaxConnections);
	FPumpThread Pump(*Server);
	const auto Before = CountOpenFiles();
	// Newcomers that come faster than a slot could free and stay connected: the server lets a few
	// wait a moment for a slot and reads on from a few refused ones for a moment, never from so
	// many that a flood could use up the process's descriptors; each is told why it is refused.
	constexpr int Newcomers = 100;
	std::vector<std::unique_ptr<FControlTestClient>> Refused;
	for (int Index = 0; Index < Newcomers; ++Index)
	{
		Refused.push_back(std::make_unique<FControlTestClient>(Server->GetPort()));
		// Paced to what the listening socket's queue takes, so none waits for a second attempt.
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	EXPECT_LT(CountOpenFiles() - Before, Newcomers + Newcomers / 2) << "while newcomers wait";
	for (const std::unique_ptr<FControlTestClient>& Newcomer : Refused)
	{
		std::string Line;
		ASSERT_TRUE(Newcomer->ReadLine(Line));
		ASSERT_EQ(Line, R"({"id":null,"ok":false,"error":"Too many connections"})");
	}
	EXPECT_LT(CountOpenFiles() - Before, Newcomers + Newcomers / 2) << "beyond the newcomers' own sockets";
}

TEST_F(FServerFixture, OverlongLineIsRefusedAndALineAtTheLimitRuns)
{
	StartServer();
	FPumpThread Pump(*Server);
	const std::string Head = R"({"id":1,"cmd":"count","pad":")";
	const std::string Tail = R"("})";
	const std::string AtLimit = Head + std::string(ApiMaxLineBytes - Head.size() - Tail.size(), 'x') + Tail;
	ASSERT_EQ(AtLimit.size(), ApiMaxLineBytes);
	FControlTestClient Fits(Server->GetPort());
	EXPECT_EQ(Fits.Request(AtLimit), R"({"id":1,"ok":true,"result":1})");

	FControlTestClient TooLong(Server->GetPort());
	ASSERT_TRUE(TooLong.Send(std::string(ApiMaxLineBytes + 1, 'x')));
	std::string Line;
	ASSERT_TRUE(TooLong.ReadLine(Line));
	EXPECT_EQ(Line, R"({"id":null,"ok":false,"error":"Request line is too long"})");
	EXPECT_TRUE(TooLong.WaitForClose());
	ExpectServesAGoodClient();

	// A whole line past the limit is refused however the reads cut it, even when its end and its
	// line feed come in the read after a buffer of exactly the limit; the line before it runs.
	const std::string Over = Head + std::string(ApiMaxLineBytes + 16000 - Head.size() - Tail.size(), 'x') + Tail;
	ASSERT_EQ(Over.size(), std::size_t(4210304));
	struct FCase
	{
		const char* Name;
		std::size_t FirstPiece;
		bool bPause;
	};
	const std::vector<FCase> Cases = {
	    {"in one write", Over.size() + 1, false},
	    {"the limit, a pause, then the rest", ApiMaxLineBytes, true},
	    {"the limit, then the rest at once", ApiMaxLineBytes, false},
	};
	for (const FCase& Case : Cases)
	{
		FControlTestClient Client(Server->GetPort());
		const std::string Text = R"({"id":2,"cmd":"ping"})"
		                         "\n" +
		                         Over + "\n";
		const std::size_t Split = std::min(Text.size(), Case.FirstPiece + Text.find('\n') + 1);
		ASSERT_TRUE(Client.Send(Text.substr(0, Split)));
		if (Case.bPause)
		{
			// Gives the server the time to read the first piece on its own, as a slow writer's does.
			std::this_thread::sleep_for(std::chrono::milliseconds(300));
		}
		(void)Client.Send(Text.substr(Split));
		ASSERT_TRUE(Client.ReadLine(Line)) << Case.Name;
		EXPECT_EQ(Line, R"({"id":2,"ok":true,"result":"pong"})") << Case.Name;
		ASSERT_TRUE(Client.ReadLine(Line)) << Case.Name;
		EXPECT_EQ(Line, R"({"id":null,"ok":false,"error":"Request line is too long"})") << Case.Name;
		EXPECT_TRUE(Client.WaitForClose()) << Case.Name;
	}
	EXPECT_EQ(Runs, 1) << "no line past the limit ran";
}

TEST_F(FServerFixture, RandomBytesDeepNestingAndEarlyClosesLeaveTheServerWorking)
{
	StartServer();
	FPumpThread Pump(*Server);
	{
		FControlTestClient Noise(Server->GetPort());
		std::mt19937 Random(7);
		std::string Bytes(256 * 1024, '\0');
		for (char& Byte : Bytes)
		{
			Byte = static_cast<char>(Random() & 0xFF);
		}
		// Starts with a brace so the first line is not taken for HTTP; every line gets its reply.
		ASSERT_TRUE(Noise.Send("{" + Bytes + "\n"));
		std::string Line;
		EXPECT_TRUE(Noise.ReadLine(Line));
	}
	{
		FControlTestClient Deep(Server->GetPort());
		const std::string Nested = R"({"id":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
		EXPECT_EQ(Deep.Request(Nested),
		          R"({"id":null,"ok":false,"error":"The request is nested more than 64 levels deep"})");
	}
	for (int Index = 0; Index < 20; ++Index)
	{
		FControlTestClient Leaver(Server->GetPort());
		ASSERT_TRUE(Leaver.Send(R"({"id":1,"cmd":"ping"})"
		                        "\n"));
	}
	ExpectServesAGoodClient();
}

TEST_F(FServerFixture, TimedOutRequestIsAnsweredAndNeverRunLater)
{
	Server->ReplyTimeoutMs = 200;
	StartServer();
	FPumpThread Pump(*Server);
	FControlTestClient Client(Server->GetPort());
	const std::string Late = R"({"id":null,"ok":false,"error":"The command did not finish in time"})";
	EXPECT_EQ(Client.Request(R"({"id":1,"cmd":"never"})"), Late);
	EXPECT_EQ(Client.Request(R"({"id":1,"cmd":"ping"})"), Pong) << "the connection goes on";

	Pump.bPaused = true;
	EXPECT_EQ(Client.Request(R"({"id":1,"cmd":"count"})"), Late);
	Pump.bPaused = false;
	// The pump that answers this has passed the given-up request, which waited before it.
	EXPECT_EQ(Client.Request(R"({"id":1,"cmd":"ping"})"), Pong);
	EXPECT_EQ(Runs, 0);
}

TEST_F(FServerFixture, StopAnswersWaitingClientsAndStartReportsItsFailures)
{
	std::string Error;
	EXPECT_EQ(Server->Pump(), 0);
	ASSERT_TRUE(Server.Stop());
	StartServer();
	EXPECT_FALSE(Server->Start(0, Error));
	EXPECT_EQ(Error, "The server is already running");

	FApiServer Second(Dispatcher);
	EXPECT_FALSE(Second.Start(Server->GetPort(), Error));
	EXPECT_EQ(Error, "Cannot listen on 127.0.0.1:" + std::to_string(Server->GetPort()) + " (error " +
	                     std::to_string(EADDRINUSE) + "); is it in use?");
	EXPECT_FALSE(Second.IsRunning());

	// A client waits for a command that has not answered when the server stops. The pump that
	// hands the request over is the sign that the server has taken it.
	FApiReplyFunction Held;
	Dispatcher.Register("held", "", [&Held](const FOrderedJson&, FApiReplyFunction Reply) { Held = Reply; });
	FControlTestClient Waiting(Server->GetPort());
	ASSERT_TRUE(Waiting.Send(R"({"id":1,"cmd":"held"})"
	                         "\n"));
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (Server->Pump() == 0 && std::chrono::steady_clock::now() < Deadline)
	{
	}
	ASSERT_TRUE(Held) << "the request never reached the dispatcher";
	ASSERT_TRUE(Server.Stop());
	std::string Line;
	ASSERT_TRUE(Waiting.ReadLine(Line));
	EXPECT_EQ(Line, R"({"id":null,"ok":false,"error":"The editor is shutting down"})");
	Held(FApiResult::Success(1));
	EXPECT_TRUE(Waiting.WaitForClose()) << "an answer after the stop is dropped";
	ASSERT_TRUE(Server.Stop());

	// A stopped server starts again.
	StartServer();
	FPumpThread Pump(*Server);
	ExpectServesAGoodClient();
}

TEST_F(FServerFixture, OnlyLoopbackIpv4IsServed)
{
	StartServer();
	const int Socket = ::socket(AF_INET6, SOCK_STREAM, 0);
	ASSERT_GE(Socket, 0);
	sockaddr_in6 Address{};
	Address.sin6_family = AF_INET6;
	Address.sin6_addr = in6addr_loopback;
	Address.sin6_port = htons(Server->GetPort());
	EXPECT_NE(::connect(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)), 0);
	::close(Socket);

	// A dual-stack socket reaches the IPv4 listener through the mapped address, and is served.
	FPumpThread Pump(*Server);
	FControlTestClient Mapped(Server->GetPort(), 30000, EClientSocket::MappedIpv6);
	EXPECT_EQ(Mapped.Request(R"({"id":1,"cmd":"ping"})"), Pong);

	FControlTestClient Own(Server->GetPort());
	std::string Error;
	std::uint16_t Bound = 0;
	const KorvoTcp::FSocket Listener = KorvoTcp::Listen(0, Bound, Error);
	FControlTestClient Client(Bound);
	const KorvoTcp::FSocket Accepted = KorvoTcp::Accept(Listener, 1000);
	ASSERT_NE(Accepted, KorvoTcp::InvalidSocket);
	EXPECT_EQ(KorvoTcp::FindPeerOwner(Accepted), std::optional<std::uint32_t>(::geteuid()));
	KorvoTcp::Close(Accepted);
	KorvoTcp::Close(Listener);
}

TEST_F(FServerFixture, ConnectionFromAnotherUserIsClosedUnread)
{
	if (::geteuid() != 0)
	{
		GTEST_SKIP() << "Needs root to connect as another user";
	}
	StartServer();
	FPumpThread Pump(*Server);
	const std::uint16_t Port = Server->GetPort();
	EXPECT_TRUE(RunAsAnotherUser(
	    [Port]
	    {
		    FControlTestClient Stranger(Port);
		    return Stranger.IsConnected() &&
		           Stranger.Send(R"({"id":1,"cmd":"count"})"
		                         "\n") &&
		           Stranger.WaitForClose();
	    }))
	    << "the stranger was not closed without a reply";
	EXPECT_EQ(Runs, 0);
	EXPECT_EQ(TakeLog(),
	          std::vector<std::string>{
	              "Editor: Refused a control connection from user 65534: only this editor's user may connect"});
	ExpectServesAGoodClient();
}
