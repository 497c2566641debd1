/*
 * Builds the headless device that a test runs on and gathers the errors reported while it is in
 * use. Create hands the device a callback that stores error and fatal texts, and the fixtures
 * drain that store with TakeErrors to decide whether a test passes.
 */
#include "GpuTestContext.h"

#include "KorvoRHI/GpuVulkanSetup.h"

#include <cstdlib>
#include <cstring>

bool IsTestValidationEnabled()
{
	// An unset variable or a value other than exactly 1 leaves validation off, and so does a
	// missing layer.
	const char* Setting = std::getenv("KORVO_TEST_VALIDATION");
	return Setting != nullptr && std::strcmp(Setting, "1") == 0 && IsGpuValidationLayerAvailable();
}

void FGpuTestMessages::Message(EGpuMessageSeverity Severity, const char* Text)
{
	if (Severity == EGpuMessageSeverity::Error || Severity == EGpuMessageSeverity::Fatal)
	{
		std::lock_guard Lock(Mutex);
		Errors.emplace_back(Text != nullptr ? Text : "");
	}
}

std::vector<std::string> FGpuTestMessages::TakeErrors()
{
	std::lock_guard Lock(Mutex);
	// The vector is moved out while the lock is still held, which leaves the store empty for the
	// next call.
	return std::move(Errors);
}

std::unique_ptr<FGpuTestContext> FGpuTestContext::Create(std::string& OutReason)
{
	std::unique_ptr<FGpuTestContext> Context(new FGpuTestContext());
	FHeadlessGpuDesc Desc;
	// The device gets a pointer into the heap-allocated context, so the address stays valid when
	// the unique_ptr is moved to the caller.
	Desc.MessageCallback = &Context->Messages;
	Desc.bEnableValidation = IsTestValidationEnabled();
	TResult<std::unique_ptr<FHeadlessGpu>> Gpu = FHeadlessGpu::Create(Desc);
	if (!Gpu)
	{
		OutReason = Gpu.Error;
		return nullptr;
	}
	Context->Gpu = std::move(Gpu.Value);
	PinVulkanDriverLibraries();
	return Context;
}
