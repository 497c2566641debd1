/*
 * Checks how a VkResult from acquiring or presenting a swapchain image is turned into the next
 * step: draw, rebuild, report or give up. Both functions work on plain values, so no device or
 * window is needed. A suboptimal acquire is passed on to the present decision, because the image
 * is still drawn and the rebuild has to wait until after it.
 */
#include "PresentationResults.h"

#include <gtest/gtest.h>

TEST(PresentationResultsTest, AcquireErrorsOtherThanOutOfDateEndPresentation)
{
	struct FCase
	{
		VkResult Result;
		EAcquireOutcome Expected;
	};
	// A suboptimal result still delivers an image, so it is drawn before the rebuild, while an
	// out-of-date one delivers none. A timeout is no error code in Vulkan, yet it brings no image
	// and counts as a failure.
	const FCase Cases[] = {
	    {VK_SUCCESS, EAcquireOutcome::Draw},
	    {VK_SUBOPTIMAL_KHR, EAcquireOutcome::DrawThenRebuild},
	    {VK_ERROR_OUT_OF_DATE_KHR, EAcquireOutcome::Rebuild},
	    {VK_ERROR_SURFACE_LOST_KHR, EAcquireOutcome::Fail},
	    {VK_ERROR_DEVICE_LOST, EAcquireOutcome::Fail},
	    {VK_ERROR_OUT_OF_HOST_MEMORY, EAcquireOutcome::Fail},
	    {VK_TIMEOUT, EAcquireOutcome::Fail},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ClassifyAcquireResult(Case.Result), Case.Expected) << "VkResult " << static_cast<int>(Case.Result);
	}
}

TEST(PresentationResultsTest, PresentResultsDecidePresentedRebuildAndFailure)
{
	struct FCase
	{
		VkResult Result;
		bool bAcquiredSuboptimal;
		bool bPresented;
		bool bRebuild;
		bool bFailed;
		bool bReportError;
	};
	// A suboptimal acquire adds a rebuild to success and to lack of device memory, but not to a
	// lost device, where presentation has ended. Lack of device memory is reported without ending
	// presentation, so bReportError and bFailed can differ.
	const FCase Cases[] = {
	    {VK_SUCCESS, false, true, false, false, false},
	    {VK_SUCCESS, true, true, true, false, false},
	    {VK_SUBOPTIMAL_KHR, false, true, true, false, false},
	    {VK_ERROR_OUT_OF_DATE_KHR, false, false, true, false, false},
	    {VK_ERROR_OUT_OF_DATE_KHR, true, false, true, false, false},
	    {VK_ERROR_SURFACE_LOST_KHR, false, false, false, true, true},
	    {VK_ERROR_DEVICE_LOST, true, false, false, true, true},
	    {VK_ERROR_OUT_OF_DEVICE_MEMORY, false, false, false, false, true},
	    {VK_ERROR_OUT_OF_DEVICE_MEMORY, true, false, true, false, true},
	};
	for (const FCase& Case : Cases)
	{
		const FPresentOutcome Outcome = ClassifyPresentResult(Case.Result, Case.bAcquiredSuboptimal);
		const std::string Name = "VkResult " + std::to_string(static_cast<int>(Case.Result)) +
		                         (Case.bAcquiredSuboptimal ? " after a suboptimal acquire" : "");
		EXPECT_EQ(Outcome.bPresented, Case.bPresented) << Name;
		EXPECT_EQ(Outcome.bRebuild, Case.bRebuild) << Name;
		EXPECT_EQ(Outcome.bFailed, Case.bFailed) << Name;
		EXPECT_EQ(Outcome.bReportError, Case.bReportError) << Name;
	}
}
