#pragma once

// The headless Vulkan device of the GPU benchmarks (lavapipe under the test command), with its
// messages dropped so that no logging lands inside the timed region.

#include "KorvoRHI/HeadlessGpu.h"

#include <memory>

inline TResult<std::unique_ptr<FHeadlessGpu>> CreateBenchmarkGpu()
{
	class FDroppedMessages final : public IGpuMessageCallback
	{
	public:
		void Message(EGpuMessageSeverity, const char*) override {}
	};
	// Lives as long as the program, so it outlives every device made here.
	static FDroppedMessages Messages;
	FHeadlessGpuDesc Desc;
	Desc.MessageCallback = &Messages;
	return FHeadlessGpu::Create(Desc);
}
