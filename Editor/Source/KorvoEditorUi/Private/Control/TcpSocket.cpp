#include "KorvoEditorUi/Control/TcpSocket.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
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

// 1 readable, 0 time-out, -1 failure. A signal restarts the wait with the whole time-out again,
// which only lengthens an idle poll.
int WaitReadable(FSocket Socket, int TimeoutMs)
{
	pollfd Poll{};
	Poll.fd = static_cast<int>(Socket);
	Poll.events = POLLIN;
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
	if (WaitReadable(Listener, TimeoutMs) <= 0)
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
	const int Ready = WaitReadable(Socket, TimeoutMs);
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
	const char* Bytes = static_cast<const char*>(Data);
	while (Size > 0)
	{
		const ssize_t Sent = ::send(static_cast<int>(Socket), Bytes, Size, MSG_NOSIGNAL);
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

void Shutdown(FSocket Socket)
{
	(void)::shutdown(static_cast<int>(Socket), SHUT_RDWR);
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
	// The peer's socket is the table row whose local end is our remote end and the other way
	// round. The kernel prints each address as the raw 32-bit value and the port in host order.
	const std::string PeerEnd = fmt::format("{:08X}:{:04X}", Peer.sin_addr.s_addr, ntohs(Peer.sin_port));
	const std::string OurEnd = fmt::format("{:08X}:{:04X}", Local.sin_addr.s_addr, ntohs(Local.sin_port));
	std::ifstream Table("/proc/net/tcp");
	std::string Line;
	std::getline(Table, Line); // the heading
	while (std::getline(Table, Line))
	{
		std::istringstream Fields(Line);
		std::string Slot, LocalEnd, RemoteEnd, State, Queues, Timer, Retransmits;
		std::uint32_t Uid = 0;
		if (!(Fields >> Slot >> LocalEnd >> RemoteEnd >> State >> Queues >> Timer >> Retransmits >> Uid))
		{
			continue;
		}
		if (LocalEnd == PeerEnd && RemoteEnd == OurEnd)
		{
			return Uid;
		}
	}
	return std::nullopt;
}
} // namespace KorvoTcp
