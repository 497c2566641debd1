#include "KorvoEditorUi/Control/TcpSocket.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>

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

std::int64_t CountUntakenBytes(FSocket Socket)
{
	int Bytes = 0;
	return ::ioctl(static_cast<int>(Socket), SIOCOUTQ, &Bytes) == 0 ? Bytes : -1;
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
// What the kernel's table says of one TCP socket.
struct FSocketRow
{
	std::uint32_t Uid = 0;
	std::uint64_t Inode = 0;
	std::uint32_t State = 0;
};

// Asks the kernel's socket diagnostics for the one TCP socket with exactly these ends.
std::optional<FSocketRow> FindRowThroughSockDiag(const sockaddr_in& PeerEnd, const sockaddr_in& OurEnd)
{
	const int Netlink = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
	if (Netlink < 0)
	{
		return std::nullopt;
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
	Message.Request.sdiag_family = AF_INET;
	Message.Request.sdiag_protocol = IPPROTO_TCP;
	Message.Request.idiag_states = ~0u;
	Message.Request.id.idiag_sport = PeerEnd.sin_port;
	Message.Request.id.idiag_dport = OurEnd.sin_port;
	Message.Request.id.idiag_src[0] = PeerEnd.sin_addr.s_addr;
	Message.Request.id.idiag_dst[0] = OurEnd.sin_addr.s_addr;
	Message.Request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
	Message.Request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
	sockaddr_nl Kernel{};
	Kernel.nl_family = AF_NETLINK;
	std::optional<FSocketRow> Row;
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
		for (const nlmsghdr* Header = reinterpret_cast<const nlmsghdr*>(Reply); NLMSG_OK(Header, Remaining);
		     Header = NLMSG_NEXT(Header, Remaining))
		{
			if (Header->nlmsg_type != SOCK_DIAG_BY_FAMILY)
			{
				break;
			}
			const auto* Socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(Header));
			if (Socket->id.idiag_sport == PeerEnd.sin_port && Socket->id.idiag_dport == OurEnd.sin_port &&
			    Socket->id.idiag_src[0] == PeerEnd.sin_addr.s_addr)
			{
				Row = FSocketRow{Socket->idiag_uid, Socket->idiag_inode, Socket->idiag_state};
				break;
			}
		}
	}
	::close(Netlink);
	return Row;
}

// The same question through the text table, for kernels without socket diagnostics.
std::optional<FSocketRow> FindRowThroughProcTable(const sockaddr_in& PeerEnd, const sockaddr_in& OurEnd)
{
	// The peer's socket is the table row whose local end is our remote end and the other way
	// round. The kernel prints each address as the raw 32-bit value and the port in host order.
	const std::string PeerText = fmt::format("{:08X}:{:04X}", PeerEnd.sin_addr.s_addr, ntohs(PeerEnd.sin_port));
	const std::string OurText = fmt::format("{:08X}:{:04X}", OurEnd.sin_addr.s_addr, ntohs(OurEnd.sin_port));
	std::ifstream Table("/proc/net/tcp");
	std::string Line;
	std::getline(Table, Line); // the heading
	while (std::getline(Table, Line))
	{
		std::istringstream Fields(Line);
		std::string Slot, LocalEnd, RemoteEnd, State, Queues, Timer, Retransmits, Timeout;
		FSocketRow Row;
		if (!(Fields >> Slot >> LocalEnd >> RemoteEnd >> State >> Queues >> Timer >> Retransmits >> Row.Uid >>
		      Timeout >> Row.Inode))
		{
			continue;
		}
		if (LocalEnd == PeerText && RemoteEnd == OurText)
		{
			(void)std::from_chars(State.data(), State.data() + State.size(), Row.State, 16);
			return Row;
		}
	}
	return std::nullopt;
}
} // namespace

std::optional<std::uint32_t> FindPeerOwner(FSocket Accepted)
{
	sockaddr_in Local{};
	sockaddr_in Peer{};
	socklen_t LocalLength = sizeof(Local);
	socklen_t PeerLength = sizeof(Peer);
	if (::getsockname(static_cast<int>(Accepted), reinterpret_cast<sockaddr*>(&Local), &LocalLength) != 0 ||
	    ::getpeername(static_cast<int>(Accepted), reinterpret_cast<sockaddr*>(&Peer), &PeerLength) != 0 ||
	    Peer.sin_family != AF_INET)
	{
		return std::nullopt;
	}
	std::optional<FSocketRow> Row = FindRowThroughSockDiag(Peer, Local);
	if (!Row)
	{
		Row = FindRowThroughProcTable(Peer, Local);
	}
	// Once its process has closed it (no inode) or it has begun to close, the table no longer knows
	// who sent the bytes, and many kernels then name root as the owner, whoever opened it.
	if (!Row || Row->Inode == 0 || Row->State != TCP_ESTABLISHED)
	{
		return std::nullopt;
	}
	return Row->Uid;
}
} // namespace KorvoTcp
