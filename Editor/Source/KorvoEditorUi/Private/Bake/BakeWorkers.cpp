#include "Bake/BakeWorkers.h"

#include "KorvoCore/WorkerPool.h"

#include <algorithm>
#include <thread>

std::uint32_t GetAutomaticBakeThreads()
{
	// One hardware thread is left to the editor and the rest of the machine.
	return std::max(std::thread::hardware_concurrency(), 2u) - 1;
}

void RunBakeWorkers(std::uint32_t Count, const std::function<void()>& Loop)
{
	// A run that starts after the others drained the work returns at once, so asking for
	// more runs than there are threads costs nothing.
	GetSharedWorkerPool().ParallelFor(std::max(Count, 1u), [&Loop](std::size_t) { Loop(); });
}
