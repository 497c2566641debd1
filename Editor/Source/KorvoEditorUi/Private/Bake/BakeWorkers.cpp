#include "Bake/BakeWorkers.h"

#include "KorvoCore/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

std::uint32_t GetAutomaticBakeThreads()
{
	// One hardware thread is left to the editor and the rest of the machine.
	return std::max(std::thread::hardware_concurrency(), 2u) - 1;
}

void RunBakeWorkers(std::uint32_t Count, const std::function<void()>& Loop)
{
	std::vector<std::thread> Workers;
	if (Count > 1)
	{
		Workers.reserve(Count - 1);
	}
	for (std::uint32_t Index = 1; Index < Count; ++Index)
	{
		try
		{
			Workers.emplace_back(Loop);
		}
		catch (const std::system_error& Error)
		{
			FLog::Write(ELogVerbosity::Warning, "Editor",
			            fmt::format("The bake runs on {} threads because no more could be started: {}",
			                        Workers.size() + 1, Error.what()));
			break;
		}
	}
	Loop();
	for (std::thread& Worker : Workers)
	{
		Worker.join();
	}
}
