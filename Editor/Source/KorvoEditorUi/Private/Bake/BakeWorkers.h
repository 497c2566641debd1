#pragma once

// Runs a worker loop on the calling thread and up to Count - 1 more threads, and joins them
// all before returning. When the system refuses a thread the loop runs on fewer; the loops
// share their work through atomics, so the result does not depend on how many ran.

#include <cstdint>
#include <functional>

std::uint32_t GetAutomaticBakeThreads();
void RunBakeWorkers(std::uint32_t Count, const std::function<void()>& Loop);
