#pragma once

// The editor's control endpoint: listens on 127.0.0.1 only, serves up to 16 clients at once,
// one thread per client moving newline-delimited request lines to the main thread, where Pump
// runs them through the dispatcher and hands each reply back to its client as one line.
// Client threads only move bytes and wait; every command runs inside Pump.
//
// Who may talk to it: only processes of the editor's own user (the peer's socket owner is
// looked up in the kernel's table, whatever state the socket is in, over IPv4 or the IPv4-mapped
// IPv6 address; a socket no process holds any more has no known owner and is refused), and never
// a web page: a connection whose first line looks like HTTP is closed before anything runs,
// without a reason line, as is one from another user. Which clients keep their slot, and how long
// a request line may take, follow ApiConnectionRule.h; what a client has left unread is counted
// in the editor's socket and in the client's own. A client that is cut is sent the reason (unless
// it left its reply unread), then the server stops sending and reads on for a moment before it
// closes, so a client still writing its request is not met by a reset before it can read why.
// Replies are written without blocking, so a client that stops reading holds no thread.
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

#include "KorvoEditorUi/Control/ApiConnectionRule.h"
#include "KorvoEditorUi/Control/ApiDispatcher.h"
#include "KorvoEditorUi/Control/LogRateLimit.h"
#include "KorvoEditorUi/Control/TcpSocket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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
	// When clients are kept or cut; may change while running (tests shorten the times).
	void SetConnectionLimits(const FApiConnectionLimits& InLimits);
	FApiConnectionLimits GetConnectionLimits() const;
	// While held, connections are accepted but neither judged nor served until released: tests see
	// what the server makes of a client that has gone by the time its owner is looked up.
	void HoldNewcomers(bool bHold) { bHoldingNewcomers = bHold; }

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
		// Set once the connection is ending, whoever ended it: it holds no slot any more.
		std::atomic<bool> bLeaving{false};
		// Guards Activity and Picked between the client's thread and the accept thread, so a
		// client is never picked for a newcomer in the moment it begins to be answered.
		std::mutex ActivityMutex;
		FApiClientActivity Activity;
		// Why the accept thread took this connection's slot for a newcomer; its own thread tells
		// the client and ends.
		EApiCutReason Picked = EApiCutReason::None;
		// Every reply byte sent, for what the client has read of them, and when that was last
		// counted; its own thread's.
		std::uint64_t SentBytes = 0;
		std::int64_t LastCountedMs = -1;
	};

	// A newcomer that found every slot held, waiting until UntilMs for one to free.
	struct FNewcomer
	{
		KorvoTcp::FSocket Socket = KorvoTcp::InvalidSocket;
		std::int64_t UntilMs = 0;
	};

	// A cut client's socket, no longer written, read and dropped until the client closes or the
	// time is up.
	struct FLingering
	{
		KorvoTcp::FSocket Socket = KorvoTcp::InvalidSocket;
		std::int64_t UntilMs = 0;
	};

	void AcceptLoop();
	void ConnectionLoop(FConnection& Connection);
	// False when the connection must end (the server is stopping).
	bool Execute(FConnection& Connection, std::string Line, std::string& OutReply);
	static EApiCutReason ReadPick(FConnection& Connection);
	// False, with the reason in OutFarewell, when the connection was picked for a newcomer.
	bool BeginAnswer(FConnection& Connection, std::string& OutFarewell);
	// Writes the reply as the client takes it; false when the client has gone, or when its slot
	// was given to a newcomer while the client left the reply unread.
	bool WriteReply(FConnection& Connection, const std::string& Reply);
	void EndAnswer(FConnection& Connection);
	// On the connection's thread: records what the client has left unread of the bytes sent to it,
	// in either socket, at most once a poll.
	static void NoteUnreadBytes(FConnection& Connection);
	// Records the unfinished line after a read; false once it has run out of time.
	bool TrackLine(FConnection& Connection, bool bNewLine, std::size_t Pending, std::size_t Received);
	// Closes the connection's socket, after sending Farewell and lingering when there is one.
	void Finish(FConnection& Connection, const std::string& Farewell);
	void ReapFinished();
	// On the accept thread: a newcomer gets a slot, waits for one, or is refused.
	void Admit(KorvoTcp::FSocket Client);
	// On the accept thread: waiting newcomers get the slots that have freed; those whose wait is
	// over are refused.
	void RetryNewcomers(std::int64_t NowMs);
	// Starts the client's connection in a free slot, or in one taken from a client the rule lets
	// go; false, with nothing changed, when there is none.
	bool TakeSlot(KorvoTcp::FSocket Client, std::int64_t NowMs);
	// Under ConnectionsMutex: picks the connection that gives its slot to a newcomer and marks it.
	std::optional<EApiCutReason> PickConnectionToCut(std::int64_t NowMs, const FApiConnectionLimits& Limits);
	// Sends the line without waiting, stops sending and lingers on the socket.
	void SayFarewell(KorvoTcp::FSocket Socket, const std::string& Line);
	void Linger(KorvoTcp::FSocket Socket);
	// Reads what lingering clients sent and closes those that closed or whose time is up; every
	// one when bCloseAll.
	void DrainLingering(std::int64_t NowMs, bool bCloseAll);
	static void Fulfil(FReplySlot& Slot, std::string Reply);

	const FApiDispatcher& Dispatcher;
	std::atomic<bool> bRunning{false};
	std::atomic<bool> bStopping{false};
	std::atomic<bool> bHoldingNewcomers{false};
	std::uint16_t Port = 0;
	KorvoTcp::FSocket ListenSocket = KorvoTcp::InvalidSocket;
	std::thread AcceptThread;
	// The accept thread's own.
	std::vector<FNewcomer> Newcomers;
	std::vector<KorvoTcp::FSocket> Unjudged;
	std::mutex ConnectionsMutex;
	std::vector<std::unique_ptr<FConnection>> Connections;
	std::mutex QueueMutex;
	std::deque<FPendingRequest> Queue;
	mutable std::mutex LimitsMutex;
	FApiConnectionLimits Limits;
	std::mutex LingerMutex;
	std::vector<FLingering> Lingering;
	FLogRateLimit RefusedLog{ELogVerbosity::Warning, "Editor"};
	FLogRateLimit HttpLog{ELogVerbosity::Warning, "Editor"};
	FLogRateLimit ReapedLog{ELogVerbosity::Info, "Editor"};
};

// True for the first line of an HTTP request: a request line, a method word and a blank
// ("POST / HTTP/1.1", "GET /"), or a header line ("Host: ...", "Origin: ..."). A JSON request
// never looks like either.
bool LooksLikeHttpLine(std::string_view Line);
