#include "KorvoEditorUi/Control/ApiServer.h"

#include "KorvoCore/Log.h"

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace
{
constexpr int PollMs = 50;
constexpr std::size_t ReceiveBytes = 16384;
// How long Stop lets client threads write replies already made before it cuts them off.
constexpr std::int64_t StopGraceMs = 500;
// How long a cut client may go on writing after it has been sent the reason, so its writes do not
// meet a reset before it reads why, and how much it may send in one turn of the accept loop.
constexpr std::int64_t LingerMs = 2000;
constexpr std::size_t LingerBytesPerTurn = 1 << 20;
// The accept loop's turn while newcomers wait for a slot.
constexpr int WaitingPollMs = 2;

std::int64_t NowMs()
{
	return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
	    .count();
}

bool IsTokenCharacter(char Character)
{
	return (Character >= 'A' && Character <= 'Z') || (Character >= 'a' && Character <= 'z') ||
	       (Character >= '0' && Character <= '9') || Character == '-' || Character == '_';
}

bool IsBlank(std::string_view Line)
{
	return Line.find_first_not_of(" \t") == std::string_view::npos;
}

// The line a client picked for a newcomer is sent; empty closes quietly.
std::string MakeFarewell(EApiCutReason Reason, const FApiConnectionLimits& Limits)
{
	const std::string Why = DescribeApiCut(Reason, Limits);
	return Why.empty() ? std::string() : MakeApiErrorLine(Why);
}
} // namespace

bool LooksLikeHttpLine(std::string_view Line)
{
	const std::size_t Start = Line.find_first_not_of(" \t");
	if (Start == std::string_view::npos)
	{
		return false;
	}
	Line.remove_prefix(Start);
	std::size_t TokenEnd = 0;
	while (TokenEnd < Line.size() && IsTokenCharacter(Line[TokenEnd]))
	{
		++TokenEnd;
	}
	if (TokenEnd == 0 || TokenEnd == Line.size())
	{
		return false;
	}
	// A header ("Host: ...") or a request line: a method word and a blank, with or without a
	// protocol version after the target ("GET /" is a whole request to an old server).
	return Line[TokenEnd] == ':' || Line[TokenEnd] == ' ';
}

FApiServer::FApiServer(const FApiDispatcher& InDispatcher) : Dispatcher(InDispatcher) {}

FApiServer::~FApiServer()
{
	Stop();
}

bool FApiServer::Start(std::uint16_t InPort, std::string& OutError)
{
	if (bRunning)
	{
		OutError = "The server is already running";
		return false;
	}
	std::uint16_t Bound = 0;
	const KorvoTcp::FSocket Listener = KorvoTcp::Listen(InPort, Bound, OutError);
	if (Listener == KorvoTcp::InvalidSocket)
	{
		return false;
	}
	ListenSocket = Listener;
	Port = Bound;
	bStopping = false;
	bRunning = true;
	AcceptThread = std::thread([this] { AcceptLoop(); });
	return true;
}

void FApiServer::SetConnectionLimits(const FApiConnectionLimits& InLimits)
{
	std::lock_guard Lock(LimitsMutex);
	Limits = InLimits;
}

FApiConnectionLimits FApiServer::GetConnectionLimits() const
{
	std::lock_guard Lock(LimitsMutex);
	return Limits;
}

void FApiServer::AcceptLoop()
{
	while (!bStopping)
	{
		const KorvoTcp::FSocket Client = KorvoTcp::Accept(ListenSocket, Newcomers.empty() ? PollMs : WaitingPollMs);
		ReapFinished();
		RetryNewcomers(NowMs());
		if (Client != KorvoTcp::InvalidSocket)
		{
			Unjudged.push_back(Client);
		}
		if (!bHoldingNewcomers)
		{
			for (const KorvoTcp::FSocket Accepted : std::exchange(Unjudged, {}))
			{
				Admit(Accepted);
			}
		}
		const std::int64_t Now = NowMs();
		DrainLingering(Now, false);
		RefusedLog.Flush(Now);
		HttpLog.Flush(Now);
		ReapedLog.Flush(Now);
	}
	for (const FNewcomer& Newcomer : Newcomers)
	{
		KorvoTcp::Close(Newcomer.Socket);
	}
	Newcomers.clear();
	for (const KorvoTcp::FSocket Accepted : std::exchange(Unjudged, {}))
	{
		KorvoTcp::Close(Accepted);
	}
}

void FApiServer::Admit(KorvoTcp::FSocket Client)
{
	const std::optional<std::uint32_t> Owner = KorvoTcp::FindPeerOwner(Client);
	if (!Owner || *Owner != static_cast<std::uint32_t>(::geteuid()))
	{
		// Another user can connect thousands of times a second; the log says so once a second.
		RefusedLog.Write(Owner ? fmt::format("Refused a control connection from user {}: only this editor's user "
		                                     "may connect",
		                                     *Owner)
		                       : std::string("Refused a control connection whose owner cannot be found"),
		                 NowMs());
		KorvoTcp::Close(Client);
		return;
	}
	const std::int64_t Now = NowMs();
	if (TakeSlot(Client, Now))
	{
		return;
	}
	if (Newcomers.size() < ApiMaxWaitingNewcomers)
	{
		Newcomers.push_back({Client, Now + ApiNewcomerWaitMs});
		return;
	}
	SayFarewell(Client, MakeApiErrorLine("Too many connections"));
}

void FApiServer::RetryNewcomers(std::int64_t Now)
{
	std::erase_if(Newcomers,
	              [this, Now](const FNewcomer& Newcomer)
	              {
		              if (TakeSlot(Newcomer.Socket, Now))
		              {
			              return true;
		              }
		              if (Now < Newcomer.UntilMs)
		              {
			              return false;
		              }
		              SayFarewell(Newcomer.Socket, MakeApiErrorLine("Too many connections"));
		              return true;
	              });
}

bool FApiServer::TakeSlot(KorvoTcp::FSocket Client, std::int64_t Now)
{
	const FApiConnectionLimits Current = GetConnectionLimits();
	std::lock_guard Lock(ConnectionsMutex);
	const std::size_t Held = static_cast<std::size_t>(std::count_if(Connections.begin(), Connections.end(),
	                                                                [](const std::unique_ptr<FConnection>& Connection)
	                                                                { return !Connection->bLeaving; }));
	if (Held >= ApiMaxConnections)
	{
		const std::optional<EApiCutReason> Cut = PickConnectionToCut(Now, Current);
		if (!Cut)
		{
			return false;
		}
		ReapedLog.Write(*Cut == EApiCutReason::Idle ? "Closed an idle control connection to make room for a new one"
		                : *Cut == EApiCutReason::StalledReply
		                    ? "Closed the control connection whose client left its reply unread longest to make room "
		                      "for a new one"
		                    : "Closed the control connection whose request line came slowest to make room for a new "
		                      "one",
		                Now);
	}
	auto Connection = std::make_unique<FConnection>();
	Connection->Socket = Client;
	Connection->Activity.LastAskedMs = Now;
	FConnection& Started = *Connection;
	Connections.push_back(std::move(Connection));
	Started.Thread = std::thread([this, &Started] { ConnectionLoop(Started); });
	return true;
}

std::optional<EApiCutReason> FApiServer::PickConnectionToCut(std::int64_t NowMs, const FApiConnectionLimits& Current)
{
	// Every candidate stays locked until the pick is marked, so none begins to be answered
	// between the look and the mark.
	std::vector<FConnection*> Candidates;
	std::vector<std::unique_lock<std::mutex>> Locks;
	std::vector<FApiClientActivity> Activities;
	for (const std::unique_ptr<FConnection>& Connection : Connections)
	{
		if (Connection->bLeaving)
		{
			continue;
		}
		Locks.emplace_back(Connection->ActivityMutex);
		Candidates.push_back(Connection.get());
		Activities.push_back(Connection->Activity);
	}
	const std::optional<FApiCutChoice> Choice = ChooseApiClientToCut(Activities, NowMs, Current);
	if (!Choice)
	{
		return std::nullopt;
	}
	FConnection& Chosen = *Candidates[Choice->Index];
	Chosen.Picked = Choice->Reason;
	Chosen.bLeaving = true;
	return Choice->Reason;
}

void FApiServer::ReapFinished()
{
	std::vector<std::unique_ptr<FConnection>> Finished;
	{
		std::lock_guard Lock(ConnectionsMutex);
		for (auto It = Connections.begin(); It != Connections.end();)
		{
			if ((*It)->bFinished)
			{
				Finished.push_back(std::move(*It));
				It = Connections.erase(It);
			}
			else
			{
				++It;
			}
		}
	}
	for (const std::unique_ptr<FConnection>& Connection : Finished)
	{
		Connection->Thread.join();
	}
}

void FApiServer::ConnectionLoop(FConnection& Connection)
{
	std::string Buffer;
	std::vector<char> Chunk(ReceiveBytes);
	bool bFirstLine = true;
	// The reply line the client is sent before the close; empty closes quietly.
	std::string Farewell;
	bool bEnd = false;
	while (!bEnd && !bStopping)
	{
		if (const EApiCutReason Picked = ReadPick(Connection); Picked != EApiCutReason::None)
		{
			Farewell = MakeFarewell(Picked, GetConnectionLimits());
			break;
		}
		const std::int64_t Count = KorvoTcp::Receive(Connection.Socket, Chunk.data(), Chunk.size(), PollMs);
		if (Count < 0)
		{
			break;
		}
		// Bytes kept from earlier reads hold no line feed, so only the new ones are searched:
		// a line growing towards the limit is not rescanned on every read.
		const std::size_t SearchFrom = Buffer.size();
		if (Count > 0)
		{
			Buffer.append(Chunk.data(), static_cast<std::size_t>(Count));
		}
		std::size_t LineStart = 0;
		for (std::size_t Feed = Buffer.find('\n', SearchFrom); Feed != std::string::npos;
		     Feed = Buffer.find('\n', LineStart))
		{
			std::string_view Line(Buffer.data() + LineStart, Feed - LineStart);
			LineStart = Feed + 1;
			// The same limit as for a line still coming, however the reads cut it.
			if (Line.size() > ApiMaxLineBytes)
			{
				Farewell = MakeApiErrorLine("Request line is too long");
				bEnd = true;
				break;
			}
			if (!Line.empty() && Line.back() == '\r')
			{
				Line.remove_suffix(1);
			}
			if (IsBlank(Line))
			{
				continue;
			}
			if (bFirstLine && LooksLikeHttpLine(Line))
			{
				// A browser page can reach a loopback port; nothing it sends may ever run.
				HttpLog.Write("Closed a control connection that spoke HTTP; the endpoint takes only JSON lines",
				              NowMs());
				bEnd = true;
				break;
			}
			bFirstLine = false;
			if (!BeginAnswer(Connection, Farewell))
			{
				bEnd = true;
				break;
			}
			std::string Reply;
			const bool bGoOn = Execute(Connection, std::string(Line), Reply);
			Reply.push_back('\n');
			const bool bSent = WriteReply(Connection, Reply);
			EndAnswer(Connection);
			if (!bSent || !bGoOn)
			{
				bEnd = true;
				break;
			}
		}
		if (bEnd)
		{
			break;
		}
		Buffer.erase(0, LineStart);
		if (Buffer.size() > ApiMaxLineBytes)
		{
			Farewell = MakeApiErrorLine("Request line is too long");
			break;
		}
		if (!TrackLine(Connection, LineStart > 0, Buffer.size(), static_cast<std::size_t>(Count)))
		{
			Farewell = MakeApiErrorLine("The request line did not end in time");
			break;
		}
	}
	Finish(Connection, Farewell);
}

EApiCutReason FApiServer::ReadPick(FConnection& Connection)
{
	std::lock_guard Lock(Connection.ActivityMutex);
	return Connection.Picked;
}

bool FApiServer::BeginAnswer(FConnection& Connection, std::string& OutFarewell)
{
	const FApiConnectionLimits Current = GetConnectionLimits();
	std::lock_guard Lock(Connection.ActivityMutex);
	if (Connection.Picked != EApiCutReason::None)
	{
		OutFarewell = MakeFarewell(Connection.Picked, Current);
		return false;
	}
	// From here until its reply is written the client is kept, whatever was recorded of the line
	// it sent in pieces before.
	Connection.Activity.bAnswering = true;
	return true;
}

bool FApiServer::WriteReply(FConnection& Connection, const std::string& Reply)
{
	const auto NoteProgress = [&Connection]
	{
		std::lock_guard Lock(Connection.ActivityMutex);
		Connection.Activity.ReplyProgressMs = NowMs();
	};
	NoteProgress();
	// Never a blocking send: a client that stops reading must not hold its slot and this thread
	// for as long as it lives, so each wait for room ends within a poll to see whether the slot
	// has been given to a newcomer.
	for (std::size_t Sent = 0; Sent < Reply.size();)
	{
		if (ReadPick(Connection) != EApiCutReason::None)
		{
			return false;
		}
		const std::int64_t Count =
		    KorvoTcp::SendSome(Connection.Socket, Reply.data() + Sent, Reply.size() - Sent, PollMs);
		if (Count < 0)
		{
			return false;
		}
		if (Count > 0)
		{
			Sent += static_cast<std::size_t>(Count);
			Connection.SentBytes += static_cast<std::uint64_t>(Count);
			NoteProgress();
		}
		NoteUnreadBytes(Connection);
	}
	return true;
}

void FApiServer::NoteUnreadBytes(FConnection& Connection)
{
	// The peer's queue is a question to the kernel's socket table: asked once a poll, not after
	// every read and write, it costs a busy connection nothing it would notice.
	const std::int64_t Now = NowMs();
	if (Connection.LastCountedMs >= 0 && Now - Connection.LastCountedMs < PollMs)
	{
		return;
	}
	Connection.LastCountedMs = Now;
	const KorvoTcp::FUnreadBytes Unread =
	    KorvoTcp::CountUnreadBytes(Connection.Socket).value_or(KorvoTcp::FUnreadBytes{});
	std::lock_guard Lock(Connection.ActivityMutex);
	NoteApiUnreadBytes(Connection.Activity, Connection.SentBytes, Unread.InOurQueue, Unread.InPeerQueue, Now);
}

void FApiServer::EndAnswer(FConnection& Connection)
{
	std::lock_guard Lock(Connection.ActivityMutex);
	Connection.Activity.bAnswering = false;
	Connection.Activity.ReplyProgressMs = -1;
	Connection.Activity.LastAskedMs = NowMs();
}

bool FApiServer::TrackLine(FConnection& Connection, bool bNewLine, std::size_t Pending, std::size_t Received)
{
	NoteUnreadBytes(Connection);
	const FApiConnectionLimits Current = GetConnectionLimits();
	const std::int64_t Now = NowMs();
	std::lock_guard Lock(Connection.ActivityMutex);
	FApiClientActivity& Activity = Connection.Activity;
	if (bNewLine || Pending == 0)
	{
		ClearApiLine(Activity);
	}
	if (Pending > 0)
	{
		// What is left after a line feed began arriving in this read.
		AddApiLineBytes(Activity, Activity.LineStartedMs < 0 ? Pending : Received, Now, Current);
	}
	return !HasApiLineRunOutOfTime(Activity, Now, Current);
}

void FApiServer::Finish(FConnection& Connection, const std::string& Farewell)
{
	Connection.bLeaving = true;
	KorvoTcp::FSocket Socket = KorvoTcp::InvalidSocket;
	{
		std::lock_guard Lock(ConnectionsMutex);
		Socket = std::exchange(Connection.Socket, KorvoTcp::InvalidSocket);
	}
	if (!Farewell.empty() && !bStopping)
	{
		SayFarewell(Socket, Farewell);
	}
	else
	{
		KorvoTcp::Close(Socket);
	}
	Connection.bFinished = true;
}

void FApiServer::SayFarewell(KorvoTcp::FSocket Socket, const std::string& Line)
{
	// A client that is not reading may have left no room; it would not read the reason anyway.
	const std::string Text = Line + "\n";
	(void)KorvoTcp::SendWithoutWaiting(Socket, Text.data(), Text.size());
	KorvoTcp::ShutdownSending(Socket);
	Linger(Socket);
}

void FApiServer::Linger(KorvoTcp::FSocket Socket)
{
	std::lock_guard Lock(LingerMutex);
	if (Lingering.size() >= ApiMaxLingeringClients)
	{
		KorvoTcp::Close(Socket);
		return;
	}
	Lingering.push_back({Socket, NowMs() + LingerMs});
}

void FApiServer::DrainLingering(std::int64_t NowMs, bool bCloseAll)
{
	std::lock_guard Lock(LingerMutex);
	if (Lingering.empty())
	{
		return;
	}
	std::vector<char> Discard(65536);
	for (auto It = Lingering.begin(); It != Lingering.end();)
	{
		// A client that closed has read what it wanted; one that keeps sending gets the time.
		bool bDone = bCloseAll || NowMs >= It->UntilMs;
		for (std::size_t Read = 0; !bDone && Read < LingerBytesPerTurn;)
		{
			const std::int64_t Count = KorvoTcp::Receive(It->Socket, Discard.data(), Discard.size(), 0);
			if (Count == 0)
			{
				break;
			}
			bDone = Count < 0;
			Read += Count > 0 ? static_cast<std::size_t>(Count) : 0;
		}
		if (bDone)
		{
			KorvoTcp::Close(It->Socket);
			It = Lingering.erase(It);
		}
		else
		{
			++It;
		}
	}
}

bool FApiServer::Execute(FConnection& Connection, std::string Line, std::string& OutReply)
{
	auto Slot = std::make_shared<FReplySlot>();
	{
		std::lock_guard Lock(QueueMutex);
		Queue.push_back({std::move(Line), Slot});
	}
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ReplyTimeoutMs);
	std::unique_lock Lock(Slot->Mutex);
	while (!Slot->bDone && !bStopping && std::chrono::steady_clock::now() < Deadline)
	{
		// The client may be taking earlier replies while the command runs.
		NoteUnreadBytes(Connection);
		Slot->Ready.wait_for(Lock, std::chrono::milliseconds(PollMs));
	}
	if (Slot->bDone)
	{
		OutReply = Slot->Reply;
		return true;
	}
	// Marking the slot done also keeps Pump from running the request later: the client has
	// already been told it failed.
	Slot->bDone = true;
	OutReply = MakeApiErrorLine(bStopping ? "The editor is shutting down" : "The command did not finish in time");
	return !bStopping;
}

void FApiServer::Fulfil(FReplySlot& Slot, std::string Reply)
{
	{
		std::lock_guard Lock(Slot.Mutex);
		if (Slot.bDone)
		{
			return;
		}
		Slot.bDone = true;
		Slot.Reply = std::move(Reply);
	}
	Slot.Ready.notify_all();
}

int FApiServer::Pump()
{
	std::deque<FPendingRequest> Taken;
	{
		std::lock_guard Lock(QueueMutex);
		Taken.swap(Queue);
	}
	int Handed = 0;
	for (FPendingRequest& Request : Taken)
	{
		{
			std::lock_guard Lock(Request.Slot->Mutex);
			if (Request.Slot->bDone)
			{
				continue;
			}
		}
		++Handed;
		std::shared_ptr<FReplySlot> Slot = Request.Slot;
		Dispatcher.Handle(Request.Line, [Slot](std::string Reply) { Fulfil(*Slot, std::move(Reply)); });
	}
	return Handed;
}

void FApiServer::Stop()
{
	if (!bRunning)
	{
		return;
	}
	bStopping = true;
	AcceptThread.join();
	KorvoTcp::Close(ListenSocket);
	ListenSocket = KorvoTcp::InvalidSocket;

	// Waiting clients get their answer now; threads with a reply in hand write it and end
	// within one poll, so a reply made in the last frame (quit's own) is not cut off.
	{
		std::lock_guard Lock(QueueMutex);
		for (FPendingRequest& Request : Queue)
		{
			Fulfil(*Request.Slot, MakeApiErrorLine("The editor is shutting down"));
		}
		Queue.clear();
	}
	RefusedLog.FlushNow();
	HttpLog.FlushNow();
	ReapedLog.FlushNow();
	const std::int64_t GraceEnd = NowMs() + StopGraceMs;
	while (NowMs() < GraceEnd)
	{
		bool bAllFinished = true;
		{
			std::lock_guard Lock(ConnectionsMutex);
			for (const std::unique_ptr<FConnection>& Connection : Connections)
			{
				bAllFinished = bAllFinished && Connection->bFinished;
			}
		}
		if (bAllFinished)
		{
			break;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}

	std::vector<std::unique_ptr<FConnection>> Taken;
	{
		std::lock_guard Lock(ConnectionsMutex);
		for (const std::unique_ptr<FConnection>& Connection : Connections)
		{
			if (Connection->Socket != KorvoTcp::InvalidSocket)
			{
				KorvoTcp::Shutdown(Connection->Socket);
			}
		}
		Taken.swap(Connections);
	}
	for (const std::unique_ptr<FConnection>& Connection : Taken)
	{
		Connection->Thread.join();
	}
	DrainLingering(NowMs(), true);
	{
		std::lock_guard Lock(QueueMutex);
		for (FPendingRequest& Request : Queue)
		{
			Fulfil(*Request.Slot, MakeApiErrorLine("The editor is shutting down"));
		}
		Queue.clear();
	}
	bRunning = false;
}
