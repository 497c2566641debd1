#pragma once

// The socket layer under the control endpoint: IPv4 TCP on 127.0.0.1 only (::1 is not
// served; a dual-stack IPv6 socket reaches it through ::ffff:127.0.0.1), blocking sockets whose
// accepts and receives first wait in a poll with a time-out, and sends that never raise SIGPIPE.
// Calls interrupted by a signal are retried. A socket is a signed 64-bit handle; -1 is none and
// is what every opening function returns on failure. Stateless: threads may call these on
// different sockets at once; closing a socket that another thread may shut down is the caller's
// to coordinate.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace KorvoTcp
{
using FSocket = std::int64_t;
inline constexpr FSocket InvalidSocket = -1;

// Port 0 picks a free port; OutBoundPort receives the one bound.
FSocket Listen(std::uint16_t Port, std::uint16_t& OutBoundPort, std::string& OutError);
// -1 on time-out or error.
FSocket Accept(FSocket Listener, int TimeoutMs);
// Bytes read (above 0), 0 when the time-out passed, -1 on error or when the peer has closed.
std::int64_t Receive(FSocket Socket, void* Buffer, std::size_t Size, int TimeoutMs);
// True when every byte went out; an empty buffer sends nothing and succeeds.
bool SendAll(FSocket Socket, const void* Data, std::size_t Size);
// Waits up to the time-out for room, then sends what fits without waiting: the bytes sent (above
// 0), 0 when no room came in time, -1 on error or when the peer has gone.
std::int64_t SendSome(FSocket Socket, const void* Data, std::size_t Size, int TimeoutMs);
// True when every byte went out at once; sends what fits and never waits for room.
bool SendWithoutWaiting(FSocket Socket, const void* Data, std::size_t Size);
// Ends both directions; a thread blocked in Receive or SendAll on the socket returns.
void Shutdown(FSocket Socket);
// Ends the sending direction only: the peer reads what was sent, then the end of the stream,
// and may go on writing.
void ShutdownSending(FSocket Socket);
// Does nothing for -1.
void Close(FSocket Socket);
// The client side: a socket connected to 127.0.0.1:Port, or -1.
FSocket Connect(std::uint16_t Port, std::string& OutError);

// What the kernel's TCP table says of the socket at the other end of a loopback connection, an
// IPv4 socket or an IPv6 one connected through the IPv4-mapped address: the user owning it, its
// inode (0 once no process holds it any more), and the bytes it has received and its process
// has not yet read.
struct FPeerSocket
{
	std::uint32_t Uid = 0;
	std::uint64_t Inode = 0;
	std::uint64_t UnreadBytes = 0;
};
// The socket diagnostics, or the text tables of /proc/net that kernels without them still have.
enum class EPeerTable : std::uint8_t
{
	SocketDiagnostics,
	TextTables,
};
// Empty when the table cannot be read or lists no such socket.
std::optional<FPeerSocket> FindPeerSocket(FSocket Connected, EPeerTable Table);

// The user id owning the other end of an accepted loopback connection, through the socket
// diagnostics or, where the kernel has none, the text tables; empty when neither lists it, or
// lists it as held by no process any more (a client that sent and closed before the accept): then
// the peer must not be trusted. A client that only shut down its sending side still owns its end.
std::optional<std::uint32_t> FindPeerOwner(FSocket Accepted);

// What a connection's peer has not read yet of what was sent to it, wherever it waits.
struct FUnreadBytes
{
	// Not yet taken into the peer's socket: a peer whose buffer is full leaves them here.
	std::uint64_t InOurQueue = 0;
	// Taken into the peer's socket and not read by its process, which the system lets grow far
	// beyond a small reply while the peer reads nothing.
	std::uint64_t InPeerQueue = 0;
};
// Empty on error; InPeerQueue is 0 when the peer's socket is not listed.
std::optional<FUnreadBytes> CountUnreadBytes(FSocket Socket);
} // namespace KorvoTcp
