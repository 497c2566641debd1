#pragma once

// The headless GPU of the editor's GPU tests: software Vulkan under the test command, with the
// validation layer on when KORVO_TEST_VALIDATION=1, and the driver kept loaded for the sanitizer
// build's leak report.

#include "KorvoCore/Result.h"
#include "KorvoRHI/HeadlessGpu.h"

#include <memory>

// Messages (may be null: they go to the log) must outlive the device.
TResult<std::unique_ptr<FHeadlessGpu>> CreateTestGpu(IGpuMessageCallback* Messages = nullptr);
