/*
 * Creates the headless device for tests, collects its error messages under a lock, and reads and
 * compares pixels of an RGBA8 buffer.
 */
#include "Support/TestGpu.h"

#include "KorvoTest/VulkanDriverPin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

TResult<std::unique_ptr<FHeadlessGpu>> CreateTestGpu(IGpuMessageCallback* Messages)
{
	// Comes before the device is created, so the pin is in place when the driver is used.
	PinVulkanDriverLibraries();
	FHeadlessGpuDesc Desc;
	Desc.MessageCallback = Messages;
	const char* Validation = std::getenv("KORVO_TEST_VALIDATION");
	Desc.bEnableValidation = Validation != nullptr && std::strcmp(Validation, "1") == 0;
	return FHeadlessGpu::Create(Desc);
}

void FGpuErrors::Message(EGpuMessageSeverity Severity, const char* Text)
{
	if (Severity == EGpuMessageSeverity::Error || Severity == EGpuMessageSeverity::Fatal)
	{
		std::lock_guard Lock(Mutex);
		Errors.emplace_back(Text != nullptr ? Text : "");
	}
}

std::vector<std::string> FGpuErrors::Take()
{
	std::lock_guard Lock(Mutex);
	// Moving out leaves the list empty, so each error is handed out once.
	return std::move(Errors);
}

FRgba PixelAt(const std::vector<std::uint8_t>& Pixels, std::uint32_t RowWidth, int X, int Y)
{
	if (X < 0 || Y < 0 || static_cast<std::uint32_t>(X) >= RowWidth)
	{
		return {-1, -1, -1, -1};
	}
	// Widened before multiplying, so large images do not overflow 32 bits. With rows of 4 pixels,
	// (1, 2) is pixel 9, at byte 36.
	const std::size_t At = (static_cast<std::size_t>(Y) * RowWidth + static_cast<std::size_t>(X)) * 4;
	if (At + 3 >= Pixels.size())
	{
		return {-1, -1, -1, -1};
	}
	return {Pixels[At], Pixels[At + 1], Pixels[At + 2], Pixels[At + 3]};
}

int GetColourDistance(const FRgba& A, const FRgba& B)
{
	int Largest = 0;
	for (std::size_t Channel = 0; Channel < 3; ++Channel)
	{
		Largest = std::max(Largest, std::abs(A[Channel] - B[Channel]));
	}
	return Largest;
}
