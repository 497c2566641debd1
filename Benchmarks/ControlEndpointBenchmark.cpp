// Round trips through the editor's control endpoint: 8 clients send 10,000 "get_state"
// requests in all over loopback to a server whose main thread runs the command set on a real
// session of 1,000 entities. Once with the main thread pumping at the editor's 60 frames a
// second (the latency a client sees, to compare with two frames), once pumping as fast as it
// can (what the endpoint itself costs). Reports p50 and p99 latency, throughput and requests
// lost (replies missing or not the state object).

#include "KorvoEditorUi/Control/ApiDispatcher.h"
#include "KorvoEditorUi/Control/ApiServer.h"
#include "KorvoEditorUi/Control/EditorApiCommands.h"
#include "KorvoEditorUi/Control/TcpSocket.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int ClientCount = 8;
constexpr int RequestCount = 10000;

using FClock = std::chrono::steady_clock;

// Sends its share of requests one after another and records each round trip in microseconds.
void RunClient(std::uint16_t Port, int Requests, std::vector<double>& OutMicros, std::atomic<int>& Lost)
{
	std::string Error;
	const KorvoTcp::FSocket Socket = KorvoTcp::Connect(Port, Error);
	if (Socket == KorvoTcp::InvalidSocket)
	{
		Lost += Requests;
		return;
	}
	const std::string Line = "{\"id\":1,\"cmd\":\"get_state\"}\n";
	std::string Pending;
	char Chunk[4096];
	for (int Index = 0; Index < Requests; ++Index)
	{
		const FClock::time_point Sent = FClock::now();
		if (!KorvoTcp::SendAll(Socket, Line.data(), Line.size()))
		{
			Lost += Requests - Index;
			break;
		}
		std::size_t Feed = std::string::npos;
		while ((Feed = Pending.find('\n')) == std::string::npos)
		{
			const std::int64_t Count = KorvoTcp::Receive(Socket, Chunk, sizeof(Chunk), 5000);
			if (Count <= 0)
			{
				break;
			}
			Pending.append(Chunk, static_cast<std::size_t>(Count));
		}
		if (Feed == std::string::npos)
		{
			Lost += Requests - Index;
			break;
		}
		static const std::string StateReply = "{\"id\":1,\"ok\":true,\"result\":{\"mode\":\"";
		if (Pending.compare(0, StateReply.size(), StateReply) != 0)
		{
			++Lost;
		}
		Pending.erase(0, Feed + 1);
		OutMicros.push_back(std::chrono::duration<double, std::micro>(FClock::now() - Sent).count());
	}
	KorvoTcp::Close(Socket);
}

void RoundTrips(benchmark::State& State, std::chrono::microseconds FrameTime)
{
	FEditorSession Session;
	for (int Index = 0; Index < 1000; ++Index)
	{
		(void)Session.CreateCube();
	}
	FEditorCamera Camera;
	FApiDispatcher Dispatcher;
	RegisterEditorApiCommands(Dispatcher, Session, Camera);
	FApiServer Server(Dispatcher);
	std::string Error;
	if (!Server.Start(0, Error))
	{
		State.SkipWithError(Error.c_str());
		return;
	}
	std::vector<double> Micros;
	std::atomic<int> Lost{0};
	double Seconds = 0.0;
	for (auto _ : State)
	{
		std::atomic<bool> bClientsDone{false};
		std::vector<std::vector<double>> PerClient(ClientCount);
		const FClock::time_point Start = FClock::now();
		std::vector<std::thread> Clients;
		for (int Client = 0; Client < ClientCount; ++Client)
		{
			Clients.emplace_back(RunClient, Server.GetPort(), RequestCount / ClientCount, std::ref(PerClient[Client]),
			                     std::ref(Lost));
		}
		std::thread Waiter(
		    [&Clients, &bClientsDone]
		    {
			    for (std::thread& Client : Clients)
			    {
				    Client.join();
			    }
			    bClientsDone = true;
		    });
		// The editor's main thread: one pump per frame.
		while (!bClientsDone)
		{
			const FClock::time_point FrameStart = FClock::now();
			Server.Pump();
			std::this_thread::sleep_until(FrameStart + FrameTime);
		}
		Waiter.join();
		Seconds += std::chrono::duration<double>(FClock::now() - Start).count();
		for (const std::vector<double>& Samples : PerClient)
		{
			Micros.insert(Micros.end(), Samples.begin(), Samples.end());
		}
		State.SetIterationTime(std::chrono::duration<double>(FClock::now() - Start).count());
	}
	std::sort(Micros.begin(), Micros.end());
	const auto Percentile = [&Micros](double Fraction)
	{
		return Micros.empty() ? 0.0
		                      : Micros[std::min(Micros.size() - 1, std::size_t(Fraction * double(Micros.size())))];
	};
	State.counters["p50_ms"] = Percentile(0.50) / 1000.0;
	State.counters["p99_ms"] = Percentile(0.99) / 1000.0;
	State.counters["requests_per_s"] = Seconds > 0.0 ? double(Micros.size()) / Seconds : 0.0;
	State.counters["lost"] = Lost.load();
}

void GetStateRoundTripsAtSixtyFrames(benchmark::State& State)
{
	RoundTrips(State, std::chrono::microseconds(16667));
}
BENCHMARK(GetStateRoundTripsAtSixtyFrames)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void GetStateRoundTripsPumpingAtOnce(benchmark::State& State)
{
	RoundTrips(State, std::chrono::microseconds(0));
}
BENCHMARK(GetStateRoundTripsPumpingAtOnce)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
} // namespace
