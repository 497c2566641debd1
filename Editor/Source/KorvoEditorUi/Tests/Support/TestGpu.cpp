#include "Support/TestGpu.h"

#include "KorvoTest/VulkanDriverPin.h"

#include <cstdlib>
#include <cstring>

TResult<std::unique_ptr<FHeadlessGpu>> CreateTestGpu(IGpuMessageCallback* Messages)
{
	PinVulkanDriverLibraries();
	FHeadlessGpuDesc Desc;
	Desc.MessageCallback = Messages;
	const char* Validation = std::getenv("KORVO_TEST_VALIDATION");
	Desc.bEnableValidation = Validation != nullptr && std::strcmp(Validation, "1") == 0;
	return FHeadlessGpu::Create(Desc);
}
