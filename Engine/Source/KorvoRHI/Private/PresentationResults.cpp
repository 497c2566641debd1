/*
 * Maps Vulkan result codes to decisions through two stateless switches, whose default branches
 * catch the errors not listed.
 */
#include "PresentationResults.h"

EAcquireOutcome ClassifyAcquireResult(VkResult Result)
{
	switch (Result)
	{
	case VK_SUCCESS:
		return EAcquireOutcome::Draw;
	case VK_SUBOPTIMAL_KHR:
		return EAcquireOutcome::DrawThenRebuild;
	case VK_ERROR_OUT_OF_DATE_KHR:
		return EAcquireOutcome::Rebuild;
	default:
		return EAcquireOutcome::Fail;
	}
}

FPresentOutcome ClassifyPresentResult(VkResult Result, bool bAcquiredSuboptimal)
{
	FPresentOutcome Outcome;
	switch (Result)
	{
	case VK_SUCCESS:
		Outcome.bPresented = true;
		// The present itself went well, but a swapchain already suboptimal at acquire still has to
		// be rebuilt.
		Outcome.bRebuild = bAcquiredSuboptimal;
		return Outcome;
	case VK_SUBOPTIMAL_KHR:
		Outcome.bPresented = true;
		Outcome.bRebuild = true;
		return Outcome;
	case VK_ERROR_OUT_OF_DATE_KHR:
		Outcome.bRebuild = true;
		return Outcome;
	case VK_ERROR_SURFACE_LOST_KHR:
	case VK_ERROR_DEVICE_LOST:
		Outcome.bFailed = true;
		Outcome.bReportError = true;
		return Outcome;
	default:
		// Other errors are reported without being treated as final, so later frames may still
		// present.
		Outcome.bRebuild = bAcquiredSuboptimal;
		Outcome.bReportError = true;
		return Outcome;
	}
}
