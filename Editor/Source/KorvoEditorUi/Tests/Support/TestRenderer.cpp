/*
 * Chains device and renderer creation for a test, ending early when either is not available.
 */
#include "Support/TestRenderer.h"

#include "Support/TestGpu.h"

#include <gtest/gtest.h>

void OpenTestRenderer(const std::filesystem::path& Content, std::unique_ptr<FHeadlessGpu>& OutGpu,
                      std::unique_ptr<FModelRenderer>& OutRenderer)
{
	TResult<std::unique_ptr<FHeadlessGpu>> Made = CreateTestGpu();
	if (!Made)
	{
		// Returns from this function only, so the caller must check OutRenderer itself.
		GTEST_SKIP() << "No Vulkan device: " << Made.Error;
	}
	OutGpu = std::move(Made.Value);
	OutRenderer = FModelRenderer::Create(&OutGpu->GetDevice(), Content);
	ASSERT_NE(OutRenderer, nullptr);
}
