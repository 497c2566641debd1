#include "FaceTasks.h"

#include <system_error>
#include <vector>

std::thread StartWorkerThread(std::function<void()> Work)
{
	return std::thread(std::move(Work));
}

void RunFaceTasks(const FFaceTask& Task, const FThreadStarter& Starter)
{
	std::vector<std::thread> Workers;
	std::vector<std::uint32_t> LeftOver;
	Workers.reserve(6);
	for (std::uint32_t Face = 0; Face < 6; ++Face)
	{
		try
		{
			Workers.push_back(Starter([&Task, Face] { Task(Face); }));
		}
		catch (const std::system_error&)
		{
			LeftOver.push_back(Face);
		}
	}
	for (const std::uint32_t Face : LeftOver)
	{
		Task(Face);
	}
	for (std::thread& Worker : Workers)
	{
		if (Worker.joinable())
		{
			Worker.join();
		}
	}
}
