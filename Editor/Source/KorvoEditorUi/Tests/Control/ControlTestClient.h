#pragma once

// A line client of the control endpoint for tests, a thread that plays the editor's main thread
// by pumping the server, and the server's owner in a test. Every wait has a deadline, so a server
// that stops answering fails the test by itself instead of holding the test program.

#include "KorvoEditorUi/Control/ApiServer.h"
#include "KorvoEditorUi/Control/TcpSocket.h"
#include "KorvoTest/WaitForEvent.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// How long a client waits for the server by default: a loaded machine under the sanitizers can
// hold the editor's frame, and with it every accept and reply, for more than a minute.
inline constexpr int ControlTestWaitMs = 180000;

// How a tool's socket reaches 127.0.0.1: an IPv4 socket, or a dual-stack IPv6 one through the
// IPv4-mapped address, as some language runtimes connect by default.
enum class EClientSocket
{
	Ipv4,
	MappedIpv6,
};

class FControlTestClient
{
public:
	// Not connected when the server's listening queue takes no one within the time.
	explicit FControlTestClient(std::uint16_t Port, int TimeoutMs = ControlTestWaitMs,
	                            EClientSocket Kind = EClientSocket::Ipv4)
	{
		Socket = Connect(Port, TimeoutMs, Kind);
	}
	~FControlTestClient() { KorvoTcp::Close(Socket); }
	FControlTestClient(const FControlTestClient&) = delete;
	FControlTestClient& operator=(const FControlTestClient&) = delete;

	bool IsConnected() const { return Socket != KorvoTcp::InvalidSocket; }
	// False when the server has gone or took not all of it within the time.
	bool Send(const std::string& Text, int TimeoutMs = ControlTestWaitMs)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
		for (std::size_t Sent = 0; Sent < Text.size();)
		{
			const std::int64_t Count = KorvoTcp::SendSome(Socket, Text.data() + Sent, Text.size() - Sent, 20);
			if (Count < 0 || (Count == 0 && std::chrono::steady_clock::now() >= Deadline))
			{
				return false;
			}
			Sent += static_cast<std::size_t>(Count);
		}
		return true;
	}

	// Ends the sending side only, as a tool that sends its request and then reads does
	// (printf ... | nc -N, a script's shutdown(SHUT_WR)).
	void ShutdownSending() { KorvoTcp::ShutdownSending(Socket); }

	// False when no whole line came within the time or the server closed first. Only what came
	// since the last look is searched for the line's end, so a reply of megabytes read in small
	// pieces costs no more than its bytes.
	bool ReadLine(std::string& OutLine, int TimeoutMs = ControlTestWaitMs)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
		while (true)
		{
			const std::size_t Feed = Pending.find('\n', Searched);
			if (Feed != std::string::npos)
			{
				OutLine = Pending.substr(0, Feed);
				Pending.erase(0, Feed + 1);
				Searched = 0;
				return true;
			}
			Searched = Pending.size();
			if (bClosed || std::chrono::steady_clock::now() >= Deadline)
			{
				return false;
			}
			char Chunk[65536];
			const std::int64_t Count = KorvoTcp::Receive(Socket, Chunk, sizeof(Chunk), 20);
			if (Count < 0)
			{
				bClosed = true;
			}
			else
			{
				Pending.append(Chunk, static_cast<std::size_t>(Count));
			}
		}
	}

	std::string Request(const std::string& Line, int TimeoutMs = ControlTestWaitMs)
	{
		std::string Reply;
		if (!Send(Line + "\n") || !ReadLine(Reply, TimeoutMs))
		{
			return "(no reply)";
		}
		return Reply;
	}

	// True when the server closed the connection within the time, with nothing more to read.
	bool WaitForClose(int TimeoutMs = ControlTestWaitMs)
	{
		std::string Line;
		return !ReadLine(Line, TimeoutMs) && bClosed && Pending.empty();
	}

	KorvoTcp::FSocket Socket = KorvoTcp::InvalidSocket;

private:
	static KorvoTcp::FSocket Connect(std::uint16_t Port, int TimeoutMs, EClientSocket Kind)
	{
		const bool bMapped = Kind == EClientSocket::MappedIpv6;
		const int Connecting = ::socket(bMapped ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
		if (Connecting < 0)
		{
			return KorvoTcp::InvalidSocket;
		}
		sockaddr_storage Address{};
		socklen_t AddressSize = 0;
		if (bMapped)
		{
			auto& Ipv6 = reinterpret_cast<sockaddr_in6&>(Address);
			Ipv6.sin6_family = AF_INET6;
			Ipv6.sin6_port = htons(Port);
			(void)::inet_pton(AF_INET6, "::ffff:127.0.0.1", &Ipv6.sin6_addr);
			AddressSize = sizeof(sockaddr_in6);
		}
		else
		{
			auto& Ipv4 = reinterpret_cast<sockaddr_in&>(Address);
			Ipv4.sin_family = AF_INET;
			Ipv4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
			Ipv4.sin_port = htons(Port);
			AddressSize = sizeof(sockaddr_in);
		}
		int Error = 0;
		socklen_t ErrorSize = sizeof(Error);
		pollfd Poll{Connecting, POLLOUT, 0};
		const bool bConnected = ::connect(Connecting, reinterpret_cast<const sockaddr*>(&Address), AddressSize) == 0 ||
		                        (errno == EINPROGRESS && ::poll(&Poll, 1, TimeoutMs) == 1 &&
		                         ::getsockopt(Connecting, SOL_SOCKET, SO_ERROR, &Error, &ErrorSize) == 0 && Error == 0);
		if (!bConnected || ::fcntl(Connecting, F_SETFL, ::fcntl(Connecting, F_GETFL) & ~O_NONBLOCK) != 0)
		{
			::close(Connecting);
			return KorvoTcp::InvalidSocket;
		}
		return Connecting;
	}

	std::string Pending;
	std::size_t Searched = 0; // bytes of Pending known to hold no line feed
	bool bClosed = false;
};

// Pumps the server once a frame until destroyed, unless paused: every millisecond unless told
// otherwise, or at the pace of an editor drawing a few frames a second under a software renderer.
class FPumpThread
{
public:
	explicit FPumpThread(FApiServer& Server)
	    : Thread(
	          [this, &Server]
	          {
		          while (bRun)
		          {
			          if (!bPaused)
			          {
				          Server.Pump();
			          }
			          std::this_thread::sleep_for(std::chrono::milliseconds(FrameMs.load()));
		          }
	          })
	{
	}
	~FPumpThread()
	{
		bRun = false;
		Thread.join();
	}

	std::atomic<bool> bPaused{false};
	std::atomic<int> FrameMs{1};

private:
	std::atomic<bool> bRun{true};
	std::thread Thread;
};

// Owns a test's control server and stops it within a deadline: a server thread that never ends
// fails the test instead of holding the test program until CTest kills it. A stuck server is left
// to the end of the program, never destroyed under its own threads.
class FTestServer
{
public:
	explicit FTestServer(const FApiDispatcher& Dispatcher) : Server(std::make_unique<FApiServer>(Dispatcher)) {}
	~FTestServer()
	{
		if (bStuck || !Stop())
		{
			(void)Server.release();
		}
	}
	FTestServer(const FTestServer&) = delete;
	FTestServer& operator=(const FTestServer&) = delete;

	FApiServer* operator->() const { return Server.get(); }
	FApiServer& operator*() const { return *Server; }

	// False, with the test failed, when the server has not stopped by the deadline.
	bool Stop()
	{
		if (bStuck)
		{
			return false;
		}
		auto bStopped = std::make_shared<std::atomic<bool>>(false);
		std::thread Stopper(
		    [Stopping = Server.get(), bStopped]
		    {
			    Stopping->Stop();
			    *bStopped = true;
		    });
		if (WaitForEvent([&bStopped] { return bStopped->load(); }))
		{
			Stopper.join();
			return true;
		}
		Stopper.detach();
		bStuck = true;
		ADD_FAILURE() << "The control server did not stop within " << TestEventDeadline.count() << " s";
		return false;
	}

private:
	std::unique_ptr<FApiServer> Server;
	bool bStuck = false;
};

// Runs Body in a child process dropped to user and group 65534 (needs root): true when Body
// returned true there. A child still running at the deadline is killed and counts as false.
inline bool RunAsAnotherUser(const std::function<bool()>& Body)
{
	const pid_t Child = ::fork();
	if (Child < 0)
	{
		return false;
	}
	if (Child == 0)
	{
		::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 && Body() ? 0 : 1);
	}
	int Status = 0;
	if (!WaitForEvent([Child, &Status] { return ::waitpid(Child, &Status, WNOHANG) == Child; }))
	{
		::kill(Child, SIGKILL);
		::waitpid(Child, &Status, 0);
		return false;
	}
	return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}
