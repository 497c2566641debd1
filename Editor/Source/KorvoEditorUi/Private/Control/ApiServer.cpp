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

void SendLine(KorvoTcp::FSocket Socket, std::string Text)
{
	Text.push_back('\n');
	(void)KorvoTcp::SendAll(Socket, Text.data(), Text.size());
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

void FApiServer::AcceptLoop()
{
	while (!bStopping)
	{
		const KorvoTcp::FSocket Client = KorvoTcp::Accept(ListenSocket, PollMs);
		ReapFinished();
		if (Client != KorvoTcp::InvalidSocket)
		{
			Admit(Client);
		}
		const std::int64_t Now = NowMs();
		RefusedLog.Flush(Now);
		HttpLog.Flush(Now);
		ReapedLog.Flush(Now);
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
	std::unique_ptr<FConnection> Evicted;
	bool bEvictedIdle = false;
	{
		std::lock_guard Lock(ConnectionsMutex);
		if (Connections.size() >= ApiMaxConnections)
		{
			Evicted = TakeConnectionToReap(bEvictedIdle);
			if (!Evicted)
			{
				SendLine(Client, MakeApiErrorLine("Too many connections"));
				KorvoTcp::Close(Client);
				return;
			}
		}
	}
	if (Evicted)
	{
		ReapedLog.Write(bEvictedIdle ? "Closed an idle control connection to make room for a new one"
		                             : "Closed the control connection whose request line came slowest to make room "
		                               "for a new one",
		                NowMs());
		Evicted->Thread.join();
	}
	std::lock_guard Lock(ConnectionsMutex);
	auto Connection = std::make_unique<FConnection>();
	Connection->Socket = Client;
	Connection->LastActiveMs = NowMs();
	FConnection& Started = *Connection;
	Connections.push_back(std::move(Connection));
	Started.Thread = std::thread([this, &Started] { ConnectionLoop(Started); });
}

std::unique_ptr<FApiServer::FConnection> FApiServer::TakeConnectionToReap(bool& bOutWasIdle)
{
	const std::int64_t Now = NowMs();
	auto Slowest = Connections.end();
	std::int64_t SlowestElapsed = 0;
	std::uint64_t SlowestBytes = 0;
	auto Oldest = Connections.end();
	for (auto It = Connections.begin(); It != Connections.end(); ++It)
	{
		const FConnection& Candidate = **It;
		if (Candidate.bFinished || Candidate.bWaitingForReply || Candidate.Socket == KorvoTcp::InvalidSocket)
		{
			continue;
		}
		// A line trickling in one byte at a time keeps its client active; what counts is how
		// fast the line comes: bytes over time, compared without division.
		const std::int64_t Started = Candidate.LineStartedMs;
		if (Started >= 0)
		{
			const std::int64_t Elapsed = std::max<std::int64_t>(Now - Started, 1);
			const std::uint64_t Bytes = Candidate.LineBytes;
			if (Slowest == Connections.end() ||
			    Bytes * static_cast<std::uint64_t>(SlowestElapsed) < SlowestBytes * static_cast<std::uint64_t>(Elapsed))
			{
				Slowest = It;
				SlowestElapsed = Elapsed;
				SlowestBytes = Bytes;
			}
			continue;
		}
		const std::int64_t Limit = Candidate.bAsked ? IdleLimitMs : SilentLimitMs;
		if (Now - Candidate.LastActiveMs >= Limit &&
		    (Oldest == Connections.end() || Candidate.LastActiveMs < (*Oldest)->LastActiveMs))
		{
			Oldest = It;
		}
	}
	const auto Chosen = Slowest != Connections.end() ? Slowest : Oldest;
	if (Chosen == Connections.end())
	{
		return nullptr;
	}
	bOutWasIdle = Chosen == Oldest;
	KorvoTcp::Shutdown((*Chosen)->Socket);
	std::unique_ptr<FConnection> Taken = std::move(*Chosen);
	Connections.erase(Chosen);
	return Taken;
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
	bool bEnd = false;
	while (!bEnd && !bStopping)
	{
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
			std::string Reply;
			const bool bGoOn = Execute(std::string(Line), Reply, Connection);
			Reply.push_back('\n');
			if (!KorvoTcp::SendAll(Connection.Socket, Reply.data(), Reply.size()) || !bGoOn)
			{
				bEnd = true;
				break;
			}
			Connection.LastActiveMs = NowMs();
		}
		if (bEnd)
		{
			break;
		}
		Buffer.erase(0, LineStart);
		if (Buffer.size() > ApiMaxLineBytes)
		{
			SendLine(Connection.Socket, MakeApiErrorLine("Request line is too long"));
			break;
		}
		const std::int64_t Now = NowMs();
		if (Buffer.empty())
		{
			Connection.LineStartedMs = -1;
		}
		else if (LineStart > 0 || Connection.LineStartedMs < 0)
		{
			// What is left began arriving in this read.
			Connection.LineStartedMs = Now;
		}
		Connection.LineBytes = Buffer.size();
		if (Connection.LineStartedMs >= 0 && Now - Connection.LineStartedMs > LineLimitMs)
		{
			SendLine(Connection.Socket, MakeApiErrorLine("The request line did not end in time"));
			break;
		}
	}
	{
		std::lock_guard Lock(ConnectionsMutex);
		KorvoTcp::Close(Connection.Socket);
		Connection.Socket = KorvoTcp::InvalidSocket;
	}
	Connection.bFinished = true;
}

bool FApiServer::Execute(std::string Line, std::string& OutReply, FConnection& Connection)
{
	auto Slot = std::make_shared<FReplySlot>();
	Connection.bAsked = true;
	Connection.bWaitingForReply = true;
	{
		std::lock_guard Lock(QueueMutex);
		Queue.push_back({std::move(Line), Slot});
	}
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ReplyTimeoutMs);
	std::unique_lock Lock(Slot->Mutex);
	while (!Slot->bDone && !bStopping && std::chrono::steady_clock::now() < Deadline)
	{
		Slot->Ready.wait_for(Lock, std::chrono::milliseconds(PollMs));
	}
	Connection.bWaitingForReply = false;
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
