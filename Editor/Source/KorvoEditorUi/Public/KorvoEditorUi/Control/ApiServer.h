#pragma once

// The editor's control endpoint: listens on 127.0.0.1 only, serves up to 16 clients at once,
// one thread per client moving newline-delimited request lines to the main thread, where Pump
// runs them through the dispatcher and hands each reply back to its client as one line.
// Client threads only move bytes and wait; every command runs inside Pump.
//
// Who may talk to it: only processes of the editor's own user (the peer's socket owner is
// looked up in the kernel's table; an unknown owner is refused), and never a web page: a
// connection whose first line looks like HTTP is closed before anything runs. A request line
// that has not ended LineLimitMs after its first byte closes its connection. When every slot
// is taken, the client whose unfinished line has come slowest is closed to make room, or else
// one that has asked nothing for SilentLimitMs since it connected, or one idle for IdleLimitMs.
// Refusals are logged at most once a second, with their count. A request whose client gave up
// waiting is not run later.
//
// The editor's entry, once commands are registered on the dispatcher:
//     FApiServer Server(Dispatcher);
//     std::string Error;
//     if (bWantsPort && !Server.Start(Port, Error)) { log "Cannot start the control endpoint: " + Error; return 1; }
//     print "KORVO_API_PORT=" + Server.GetPort() and flush;
//     each frame, after window events and before the session ticks: Server.Pump();
// and it destroys the server before the dispatcher. Start, Pump and Stop are for the main
// thread; the dispatcher must outlive the server.

#include "KorvoEditorUi/Control/ApiDispatcher.h"
#include "KorvoEditorUi/Control/LogRateLimit.h"
#include "KorvoEditorUi/Control/TcpSocket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

inline constexpr std::size_t ApiMaxConnections = 16;
inline constexpr std::size_t ApiMaxLineBytes = 4194304;
inline constexpr std::int64_t ApiDefaultLineLimitMs = 30000;

class FApiServer
{
public:
	explicit FApiServer(const FApiDispatcher& InDispatcher);
	~FApiServer();
	FApiServer(const FApiServer&) = delete;
	FApiServer& operator=(const FApiServer&) = delete;

	// Port 0 picks a free port. False with the reason in OutError; the server stays stopped.
	bool Start(std::uint16_t InPort, std::string& OutError);
	std::uint16_t GetPort() const { return Port; }
	bool IsRunning() const { return bRunning; }
	// Hands every queued request to the dispatcher; returns how many it handed over.
	int Pump();
	// Waits for every server thread. Replies already made still reach their clients, waiting
	// clients hear "The editor is shutting down"; does nothing when stopped.
	void Stop();

	// Set before Start; tests shorten it.
	std::int32_t ReplyTimeoutMs = 120000;
	// How long a client must have been quiet before a newcomer may take its slot; may change
	// while running.
	std::atomic<std::int64_t> IdleLimitMs{60000};
	// The same for a client that has sent no request since it connected (blank lines are no
	// request); may change while running.
	std::atomic<std::int64_t> SilentLimitMs{2000};
	// How long a request line may take from its first byte to its line feed; may change while
	// running.
	std::atomic<std::int64_t> LineLimitMs{ApiDefaultLineLimitMs};

private:
	struct FReplySlot
	{
		std::mutex Mutex;
		std::condition_variable Ready;
		bool bDone = false;
		std::string Reply;
	};

	struct FPendingRequest
	{
		std::string Line;
		std::shared_ptr<FReplySlot> Slot;
	};

	struct FConnection
	{
		std::thread Thread;
		KorvoTcp::FSocket Socket = KorvoTcp::InvalidSocket;
		std::atomic<bool> bFinished{false};
		// Monotonic milliseconds of the connection's start or its last reply: bytes alone do not
		// count, or blank lines and a trickle would keep a client that asks nothing in its slot.
		std::atomic<std::int64_t> LastActiveMs{0};
		std::atomic<bool> bAsked{false};
		std::atomic<bool> bWaitingForReply{false};
		// When the first byte of the unfinished line came (-1: none is pending), and how many
		// bytes of it have come since.
		std::atomic<std::int64_t> LineStartedMs{-1};
		std::atomic<std::uint64_t> LineBytes{0};
	};

	void AcceptLoop();
	void ConnectionLoop(FConnection& Connection);
	// False when the connection must end (the server is stopping).
	bool Execute(std::string Line, std::string& OutReply, FConnection& Connection);
	void ReapFinished();
	// Under ConnectionsMutex: shuts down and takes out of the list the connection whose
	// unfinished line has made least progress, or else the longest-idle one; null when no
	// connection has a line pending or has been idle for its limit.
	std::unique_ptr<FConnection> TakeConnectionToReap(bool& bOutWasIdle);
	void Admit(KorvoTcp::FSocket Client);
	static void Fulfil(FReplySlot& Slot, std::string Reply);

	const FApiDispatcher& Dispatcher;
	std::atomic<bool> bRunning{false};
	std::atomic<bool> bStopping{false};
	std::uint16_t Port = 0;
	KorvoTcp::FSocket ListenSocket = KorvoTcp::InvalidSocket;
	std::thread AcceptThread;
	std::mutex ConnectionsMutex;
	std::vector<std::unique_ptr<FConnection>> Connections;
	std::mutex QueueMutex;
	std::deque<FPendingRequest> Queue;
	FLogRateLimit RefusedLog{ELogVerbosity::Warning, "Editor"};
	FLogRateLimit HttpLog{ELogVerbosity::Warning, "Editor"};
	FLogRateLimit ReapedLog{ELogVerbosity::Info, "Editor"};
};

// True for the first line of an HTTP request: a request line, a method word and a blank
// ("POST / HTTP/1.1", "GET /"), or a header line ("Host: ...", "Origin: ..."). A JSON request
// never looks like either.
bool LooksLikeHttpLine(std::string_view Line);
