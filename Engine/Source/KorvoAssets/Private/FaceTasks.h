#pragma once

// Fans the six faces of a cubemap build out to one short-lived worker thread each and joins
// them in face order. A worker that cannot be started (the system is out of threads) is not
// fatal: its face is built on the calling thread instead.

#include <cstdint>
#include <functional>
#include <thread>

using FFaceTask = std::function<void(std::uint32_t Face)>;
using FThreadStarter = std::function<std::thread(std::function<void()>)>;

std::thread StartWorkerThread(std::function<void()> Work);

// Returns once all six faces are done.
void RunFaceTasks(const FFaceTask& Task, const FThreadStarter& Starter = StartWorkerThread);
