#pragma once

// The headless GPU device of the tests (lavapipe under the test command), its messages
// collected. With KORVO_TEST_VALIDATION=1 and the Khronos validation layer installed, validation is on
// and every validation error is collected, so a fixture can fail the test on it.

#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoTest/VulkanDriverPin.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// True when the test command asks for validation and the layer is installed.
bool IsTestValidationEnabled();

class FGpuTestMessages final : public IGpuMessageCallback
{
public:
	void Message(EGpuMessageSeverity Severity, const char* Text) override;
	// Error and fatal messages since the last call.
	std::vector<std::string> TakeErrors();

private:
	std::mutex Mutex;
	std::vector<std::string> Errors;
};

class FGpuTestContext
{
public:
	// Null with OutReason set when no Vulkan device can be made on this machine.
	static std::unique_ptr<FGpuTestContext> Create(std::string& OutReason);
	FGpuTestContext(const FGpuTestContext&) = delete;
	FGpuTestContext& operator=(const FGpuTestContext&) = delete;

	FGpuDevice& GetDevice() { return Gpu->GetDevice(); }
	FGpuTestMessages& GetMessages() { return Messages; }

private:
	FGpuTestContext() = default;

	FGpuTestMessages Messages;
	std::unique_ptr<FHeadlessGpu> Gpu;
};
