#pragma once

// Fans the six faces of a cubemap build out over a worker pool and the calling thread.

#include "KorvoCore/WorkerPool.h"

#include <cstdint>
#include <functional>

using FFaceTask = std::function<void(std::uint32_t Face)>;

// Returns once all six faces are done; each face runs exactly once.
void RunFaceTasks(const FFaceTask& Task, FWorkerPool& Pool = GetSharedWorkerPool());
