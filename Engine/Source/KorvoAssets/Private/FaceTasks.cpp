/*
 * Passes face indices 0 to 5 to the pool, narrowing each to 32 bits.
 */
#include "FaceTasks.h"

void RunFaceTasks(const FFaceTask& Task, FWorkerPool& Pool)
{
	Pool.ParallelFor(6, [&Task](std::size_t Face) { Task(static_cast<std::uint32_t>(Face)); });
}
