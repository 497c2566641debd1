#pragma once

// A blocking line client of the control endpoint for tests, and a thread that plays the
// editor's main thread by pumping the server.

#include "KorvoEditorUi/Control/ApiServer.h"
#include "KorvoEditorUi/Control/TcpSocket.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class FControlTestClient
{
public:
	explicit FControlTestClient(std::uint16_t Port)
	{
		std::string Error;
		Socket = KorvoTcp::Connect(Port, Error);
	}
	~FControlTestClient() { KorvoTcp::Close(Socket); }
	FControlTestClient(const FControlTestClient&) = delete;
	FControlTestClient& operator=(const FControlTestClient&) = delete;

	bool IsConnected() const { return Socket != KorvoTcp::InvalidSocket; }
	bool Send(const std::string& Text) { return KorvoTcp::SendAll(Socket, Text.data(), Text.size()); }

	// False when no whole line came within the time or the server closed first. The wait is long
	// because a loaded machine can hold the editor's frame, and with it every reply, for seconds.
	bool ReadLine(std::string& OutLine, int TimeoutMs = 30000)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
		while (true)
		{
			const std::size_t Feed = Pending.find('\n');
			if (Feed != std::string::npos)
			{
				OutLine = Pending.substr(0, Feed);
				Pending.erase(0, Feed + 1);
				return true;
			}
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

	std::string Request(const std::string& Line, int TimeoutMs = 30000)
	{
		std::string Reply;
		if (!Send(Line + "\n") || !ReadLine(Reply, TimeoutMs))
		{
			return "(no reply)";
		}
		return Reply;
	}

	// True when the server closed the connection within the time, with nothing more to read.
	bool WaitForClose(int TimeoutMs = 30000)
	{
		std::string Line;
		return !ReadLine(Line, TimeoutMs) && bClosed && Pending.empty();
	}

	KorvoTcp::FSocket Socket = KorvoTcp::InvalidSocket;

private:
	std::string Pending;
	bool bClosed = false;
};

// Pumps the server every millisecond until destroyed, unless paused.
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
			          std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

private:
	std::atomic<bool> bRun{true};
	std::thread Thread;
};
