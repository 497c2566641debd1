#pragma once

// Runs a worker loop Count times at once at the most: on the calling thread and on the
// engine's shared worker pool, and returns when every run has ended. With fewer free
// workers the loop runs on fewer threads; the loops share their work through atomics, so
// the result does not depend on how many ran.

#include <cstdint>
#include <functional>

std::uint32_t GetAutomaticBakeThreads();
void RunBakeWorkers(std::uint32_t Count, const std::function<void()>& Loop);
