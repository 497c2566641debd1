#include "KorvoEditorUi/Control/TcpSocket.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>

namespace KorvoTcp
{
namespace
{
sockaddr_in MakeLoopbackAddress(std::uint16_t Port)
{
	sockaddr_in Address{};
	Address.sin_family = AF_INET;
	Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	Address.sin_port = htons(Port);
	return Address;
}

// 1 ready, 0 time-out, -1 failure. A signal restarts the wait with the whole time-out again,
// which only lengthens an idle poll.
int WaitFor(FSocket Socket, short Events, int TimeoutMs)
{
	pollfd Poll{};
	Poll.fd = static_cast<int>(Socket);
	Poll.events = Events;
	while (true)
	{
		const int Ready = ::poll(&Poll, 1, TimeoutMs);
		if (Ready >= 0)
		{
			return Ready > 0 ? 1 : 0;
		}
		if (errno != EINTR)
		{
			return -1;
		}
	}
}

bool SendWithFlags(FSocket Socket, const void* Data, std::size_t Size, int Flags)
{
	const char* Bytes = static_cast<const char*>(Data);
	while (Size > 0)
	{
		const ssize_t Sent = ::send(static_cast<int>(Socket), Bytes, Size, MSG_NOSIGNAL | Flags);
		if (Sent < 0 && errno == EINTR)
		{
			continue;
		}
		if (Sent <= 0)
		{
			return false;
		}
		Bytes += Sent;
		Size -= static_cast<std::size_t>(Sent);
	}
	return true;
}
} // namespace

FSocket Listen(std::uint16_t Port, std::uint16_t& OutBoundPort, std::string& OutError)
{
	const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (Socket < 0)
	{
		OutError = fmt::format("Cannot create a socket (error {})", errno);
		return InvalidSocket;
	}
	const int Enable = 1;
	(void)::setsockopt(Socket, SOL_SOCKET, SO_REUSEADDR, &Enable, sizeof(Enable));
	const sockaddr_in Address = MakeLoopbackAddress(Port);
	if (::bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)) != 0 || ::listen(Socket, 8) != 0)
	{
		OutError = fmt::format("Cannot listen on 127.0.0.1:{} (error {}); is it in use?", Port, errno);
		::close(Socket);
		return InvalidSocket;
	}
	sockaddr_in Bound{};
	socklen_t Length = sizeof(Bound);
	if (::getsockname(Socket, reinterpret_cast<sockaddr*>(&Bound), &Length) != 0)
	{
		OutError = "Cannot read the port";
		::close(Socket);
		return InvalidSocket;
	}
	OutBoundPort = ntohs(Bound.sin_port);
	return Socket;
}

FSocket Accept(FSocket Listener, int TimeoutMs)
{
	if (WaitFor(Listener, POLLIN, TimeoutMs) <= 0)
	{
		return InvalidSocket;
	}
	while (true)
	{
		const int Client = ::accept4(static_cast<int>(Listener), nullptr, nullptr, SOCK_CLOEXEC);
		if (Client >= 0)
		{
			return Client;
		}
		if (errno != EINTR)
		{
			return InvalidSocket;
		}
	}
}

std::int64_t Receive(FSocket Socket, void* Buffer, std::size_t Size, int TimeoutMs)
{
	const int Ready = WaitFor(Socket, POLLIN, TimeoutMs);
	if (Ready <= 0)
	{
		return Ready;
	}
	while (true)
	{
		const ssize_t Count = ::recv(static_cast<int>(Socket), Buffer, Size, 0);
		if (Count > 0)
		{
			return Count;
		}
		if (Count < 0 && errno == EINTR)
		{
			continue;
		}
		return -1;
	}
}

bool SendAll(FSocket Socket, const void* Data, std::size_t Size)
{
	return SendWithFlags(Socket, Data, Size, 0);
}

std::int64_t SendSome(FSocket Socket, const void* Data, std::size_t Size, int TimeoutMs)
{
	if (Size == 0)
	{
		return 0;
	}
	// A peer that has gone shows as ready too; the send then reports it.
	const int Ready = WaitFor(Socket, POLLOUT, TimeoutMs);
	if (Ready <= 0)
	{
		return Ready;
	}
	while (true)
	{
		const ssize_t Sent = ::send(static_cast<int>(Socket), Data, Size, MSG_NOSIGNAL | MSG_DONTWAIT);
		if (Sent > 0)
		{
			return Sent;
		}
		if (Sent < 0 && errno == EINTR)
		{
			continue;
		}
		// Room seen by the poll can be gone by the send.
		return Sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
	}
}

bool SendWithoutWaiting(FSocket Socket, const void* Data, std::size_t Size)
{
	return SendWithFlags(Socket, Data, Size, MSG_DONTWAIT);
}

void Shutdown(FSocket Socket)
{
	(void)::shutdown(static_cast<int>(Socket), SHUT_RDWR);
}

void ShutdownSending(FSocket Socket)
{
	(void)::shutdown(static_cast<int>(Socket), SHUT_WR);
}

void Close(FSocket Socket)
{
	if (Socket != InvalidSocket)
	{
		::close(static_cast<int>(Socket));
	}
}

FSocket Connect(std::uint16_t Port, std::string& OutError)
{
	const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (Socket < 0)
	{
		OutError = "Cannot create a socket";
		return InvalidSocket;
	}
	const sockaddr_in Address = MakeLoopbackAddress(Port);
	int Result = 0;
	do
	{
		Result = ::connect(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address));
	} while (Result != 0 && errno == EINTR);
	if (Result != 0)
	{
		OutError = fmt::format("Cannot connect to 127.0.0.1:{}", Port);
		::close(Socket);
		return InvalidSocket;
	}
	return Socket;
}

namespace
{
// True when the 32-bit words of a diagnostics address name this IPv4 address: the address itself
// for an IPv4 socket, its IPv4-mapped form (::ffff:a.b.c.d) for an IPv6 socket.
bool IsSameAddress(std::uint8_t Family, const __be32 (&Words)[4], const in_addr& Address)
{
	if (Family == AF_INET)
	{
		return Words[0] == Address.s_addr;
	}
	return Family == AF_INET6 && Words[0] == 0 && Words[1] == 0 && Words[2] == htonl(0xFFFF) &&
	       Words[3] == Address.s_addr;
}

// What one table lookup found: whether the table could be asked at all, and the peer's row if it
// lists one.
struct FTableAnswer
{
	bool bAsked = false;
	std::optional<FPeerSocket> Peer;
};

// Asks the kernel's socket diagnostics, in one family, for the one TCP socket with exactly these
// ends. An IPv6 socket that reached 127.0.0.1 through the IPv4-mapped address is listed with the
// mapped addresses.
FTableAnswer AskSockDiag(std::uint8_t Family, const sockaddr_in& PeerEnd, const sockaddr_in& OurEnd)
{
	const int Netlink = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
	if (Netlink < 0)
	{
		return {};
	}
	timeval Wait{1, 0};
	(void)::setsockopt(Netlink, SOL_SOCKET, SO_RCVTIMEO, &Wait, sizeof(Wait));
	struct
	{
		nlmsghdr Header;
		inet_diag_req_v2 Request;
	} Message{};
	Message.Header.nlmsg_len = sizeof(Message);
	Message.Header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
	Message.Header.nlmsg_flags = NLM_F_REQUEST;
	Message.Request.sdiag_family = Family;
	Message.Request.sdiag_protocol = IPPROTO_TCP;
	Message.Request.idiag_states = ~0u;
	Message.Request.id.idiag_sport = PeerEnd.sin_port;
	Message.Request.id.idiag_dport = OurEnd.sin_port;
	const std::size_t Word = Family == AF_INET ? 0 : 3;
	if (Family == AF_INET6)
	{
		Message.Request.id.idiag_src[2] = htonl(0xFFFF);
		Message.Request.id.idiag_dst[2] = htonl(0xFFFF);
	}
	Message.Request.id.idiag_src[Word] = PeerEnd.sin_addr.s_addr;
	Message.Request.id.idiag_dst[Word] = OurEnd.sin_addr.s_addr;
	Message.Request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
	Message.Request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
	sockaddr_nl Kernel{};
	Kernel.nl_family = AF_NETLINK;
	FTableAnswer Answer;
	if (::sendto(Netlink, &Message, sizeof(Message), 0, reinterpret_cast<const sockaddr*>(&Kernel), sizeof(Kernel)) ==
	    static_cast<ssize_t>(sizeof(Message)))
	{
		alignas(nlmsghdr) char Reply[8192];
		ssize_t Length = 0;
		do
		{
			Length = ::recv(Netlink, Reply, sizeof(Reply), 0);
		} while (Length < 0 && errno == EINTR);
		int Remaining = Length > 0 ? static_cast<int>(Length) : 0;
		const nlmsghdr* Header = reinterpret_cast<const nlmsghdr*>(Reply);
		if (NLMSG_OK(Header, Remaining) && Header->nlmsg_type == NLMSG_ERROR)
		{
			// The kernel lists no such socket: it has gone.
			Answer.bAsked = static_cast<const nlmsgerr*>(NLMSG_DATA(Header))->error == -ENOENT;
		}
		for (; NLMSG_OK(Header, Remaining) && Header->nlmsg_type == SOCK_DIAG_BY_FAMILY;
		     Header = NLMSG_NEXT(Header, Remaining))
		{
			Answer.bAsked = true;
			const auto* Socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(Header));
			if (Socket->id.idiag_sport == PeerEnd.sin_port && Socket->id.idiag_dport == OurEnd.sin_port &&
			    IsSameAddress(Socket->idiag_family, Socket->id.idiag_src, PeerEnd.sin_addr) &&
			    IsSameAddress(Socket->idiag_family, Socket->id.idiag_dst, OurEnd.sin_addr))
			{
				Answer.Peer = FPeerSocket{Socket->idiag_uid, Socket->idiag_inode, Socket->idiag_rqueue};
				break;
			}
		}
	}
	::close(Netlink);
	return Answer;
}

// The same question through one of the text tables, for kernels without socket diagnostics. The
// peer's socket is the row whose local end is our remote end and the other way round. The kernel
// prints each address as raw 32-bit words and the port in host order; the row of an IPv6 socket
// connected through the mapped address holds the IPv4 address in its last word.
FTableAnswer ReadProcTable(const char* TablePath, const sockaddr_in& PeerEnd, const sockaddr_in& OurEnd)
{
	const bool bMapped = std::string_view(TablePath).ends_with('6');
	const auto FormatEnd = [bMapped](const sockaddr_in& End)
	{
		return fmt::format("{}{:08X}:{:04X}", bMapped ? "0000000000000000FFFF0000" : "", End.sin_addr.s_addr,
		                   ntohs(End.sin_port));
	};
	const std::string PeerText = FormatEnd(PeerEnd);
	const std::string OurText = FormatEnd(OurEnd);
	std::ifstream Table(TablePath);
	FTableAnswer Answer;
	Answer.bAsked = Table.is_open();
	std::string Line;
	std::getline(Table, Line); // the heading
	while (std::getline(Table, Line))
	{
		std::istringstream Fields(Line);
		std::string Slot, LocalEnd, RemoteEnd, State, Queues, Timer, Retransmits, Timeout;
		FPeerSocket Row;
		if (!(Fields >> Slot >> LocalEnd >> RemoteEnd >> State >> Queues >> Timer >> Retransmits >> Row.Uid >>
		      Timeout >> Row.Inode))
		{
			continue;
		}
		if (LocalEnd == PeerText && RemoteEnd == OurText)
		{
			// "sending queue:receiving queue", both in hex.
			const std::size_t Colon = Queues.find(':');
			if (Colon != std::string::npos)
			{
				(void)std::from_chars(Queues.data() + Colon + 1, Queues.data() + Queues.size(), Row.UnreadBytes, 16);
			}
			Answer.Peer = Row;
			break;
		}
	}
	return Answer;
}

// A tool's socket may be IPv4, or IPv6 connected through the mapped address: both are asked.
FTableAnswer AskTable(EPeerTable Table, FSocket Connected)
{
	sockaddr_in OurEnd{};
	sockaddr_in PeerEnd{};
	socklen_t OurLength = sizeof(OurEnd);
	socklen_t PeerLength = sizeof(PeerEnd);
	if (::getsockname(static_cast<int>(Connected), reinterpret_cast<sockaddr*>(&OurEnd), &OurLength) != 0 ||
	    ::getpeername(static_cast<int>(Connected), reinterpret_cast<sockaddr*>(&PeerEnd), &PeerLength) != 0 ||
	    PeerEnd.sin_family != AF_INET)
	{
		return {true, std::nullopt};
	}
	FTableAnswer Answer = Table == EPeerTable::SocketDiagnostics ? AskSockDiag(AF_INET, PeerEnd, OurEnd)
	                                                             : ReadProcTable("/proc/net/tcp", PeerEnd, OurEnd);
	if (Answer.Peer)
	{
		return Answer;
	}
	FTableAnswer Mapped = Table == EPeerTable::SocketDiagnostics ? AskSockDiag(AF_INET6, PeerEnd, OurEnd)
	                                                             : ReadProcTable("/proc/net/tcp6", PeerEnd, OurEnd);
	Mapped.bAsked = Mapped.bAsked || Answer.bAsked;
	return Mapped;
}

// Through the socket diagnostics, or the text tables where the kernel has none.
std::optional<FPeerSocket> FindPeer(FSocket Connected)
{
	FTableAnswer Answer = AskTable(EPeerTable::SocketDiagnostics, Connected);
	return Answer.bAsked ? Answer.Peer : AskTable(EPeerTable::TextTables, Connected).Peer;
}
} // namespace

std::optional<FPeerSocket> FindPeerSocket(FSocket Connected, EPeerTable Table)
{
	return AskTable(Table, Connected).Peer;
}

std::optional<std::uint32_t> FindPeerOwner(FSocket Accepted)
{
	const std::optional<FPeerSocket> Peer = FindPeer(Accepted);
	// A socket still held by a process names that process's user, in whatever state it is: a tool
	// that sent its request and shut down its sending side is still there to read the reply.
	// Once no process holds it (no inode), the table no longer knows who sent the bytes, and many
	// kernels then name root as the owner, whoever opened it.
	if (!Peer || Peer->Inode == 0)
	{
		return std::nullopt;
	}
	return Peer->Uid;
}

std::optional<FUnreadBytes> CountUnreadBytes(FSocket Socket)
{
	int InOurQueue = 0;
	if (::ioctl(static_cast<int>(Socket), SIOCOUTQ, &InOurQueue) != 0)
	{
		return std::nullopt;
	}
	const std::optional<FPeerSocket> Peer = FindPeer(Socket);
	return FUnreadBytes{static_cast<std::uint64_t>(std::max(InOurQueue, 0)), Peer ? Peer->UnreadBytes : 0};
}
} // namespace KorvoTcp
