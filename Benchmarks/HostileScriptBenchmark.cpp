// Time from the start of each hostile script to the error that stops it, with the default
// limits: how long a script that asks for too much can hold the frame.

#include "HostileScripts.h"

#include "KorvoScripting/LuaState.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace
{
void RunUntilStopped(benchmark::State& State, const FHostileScript& Script)
{
	for (auto _ : State)
	{
		const std::unique_ptr<FLuaState> Lua = FLuaState::Create(FLuaLimits{});
		const auto Start = std::chrono::steady_clock::now();
		const FStatus Status = Lua->DoString(Script.Source, "=hostile");
		const auto Stop = std::chrono::steady_clock::now();
		State.SetIterationTime(std::chrono::duration<double>(Stop - Start).count());
		if (Status.bOk || Status.Error.find(Script.Error) == std::string::npos)
		{
			State.SkipWithError("the script did not stop with its error");
			break;
		}
	}
}

const bool bRegistered = []
{
	for (const FHostileScript& Script : HostileScripts)
	{
		benchmark::RegisterBenchmark((std::string("BM_HostileScript/") + Script.Name).c_str(),
		                             [&Script](benchmark::State& State) { RunUntilStopped(State, Script); })
		    ->UseManualTime()
		    ->Unit(benchmark::kMillisecond)
		    ->Iterations(3);
	}
	return true;
}();
} // namespace
