#pragma once

// The headless GPU of the editor's GPU tests: software Vulkan under the test command, with the
// validation layer on when KORVO_TEST_VALIDATION=1, and the driver kept loaded for the sanitizer
// build's leak report; the errors it reports, and pixels read back from it.

#include "KorvoCore/Result.h"
#include "KorvoRHI/HeadlessGpu.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Keeps the errors (and fatal errors) the GPU layer and the validation layer report, from any
// thread, until a test takes them.
class FGpuErrors final : public IGpuMessageCallback
{
public:
	void Message(EGpuMessageSeverity Severity, const char* Text) override;
	std::vector<std::string> Take();

private:
	std::mutex Mutex;
	std::vector<std::string> Errors;
};

using FRgba = std::array<int, 4>;

// The pixel at (X, Y) of RGBA8 rows RowWidth pixels wide; -1 in every channel outside them.
FRgba PixelAt(const std::vector<std::uint8_t>& Pixels, std::uint32_t RowWidth, int X, int Y);

// The largest difference of the red, green and blue channels; alpha is left out.
int GetColourDistance(const FRgba& A, const FRgba& B);

// Messages (may be null: they go to the log) must outlive the device.
TResult<std::unique_ptr<FHeadlessGpu>> CreateTestGpu(IGpuMessageCallback* Messages = nullptr);
