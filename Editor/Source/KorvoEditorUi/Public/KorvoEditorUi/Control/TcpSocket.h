#pragma once

// The socket layer under the control endpoint: IPv4 TCP on 127.0.0.1 only (::1 is not
// served), blocking sockets whose accepts and receives first wait in a poll with a time-out,
// and sends that never raise SIGPIPE. Calls interrupted by a signal are retried. A socket is a
// signed 64-bit handle; -1 is none and is what every opening function returns on failure.
// Stateless: threads may call these on different sockets at once; closing a socket that
// another thread may shut down is the caller's to coordinate.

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
// Bytes sent on the socket that the peer has not yet taken into its own buffer (a peer that stops
// reading leaves them here once its buffer is full); -1 on error.
std::int64_t CountUntakenBytes(FSocket Socket);
// Ends both directions; a thread blocked in Receive or SendAll on the socket returns.
void Shutdown(FSocket Socket);
// Ends the sending direction only: the peer reads what was sent, then the end of the stream,
// and may go on writing.
void ShutdownSending(FSocket Socket);
// Does nothing for -1.
void Close(FSocket Socket);
// The client side: a socket connected to 127.0.0.1:Port, or -1.
FSocket Connect(std::uint16_t Port, std::string& OutError);

// The user id owning the other end of an accepted loopback connection, looked up in the
// kernel's TCP socket table; empty when the table does not list it, or lists it as no longer
// held by a process or no longer established (a client that sent and closed before the accept):
// then the peer must not be trusted.
std::optional<std::uint32_t> FindPeerOwner(FSocket Accepted);
} // namespace KorvoTcp
