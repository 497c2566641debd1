/*
 * Presents real frames to a window and checks how the renderer follows the window's size, its
 * minimising and the order of frame calls; a separate test checks how GPU messages map to log
 * lines. PresentFrame carries the normal path: BeginFrame acquires an image, a command list clears
 * it, the device executes the list and EndFrame presents. BeginFrame and EndFrame have to
 * alternate. The fixture captures the log throughout, so an error line logged after setup fails
 * the test even if its own checks pass.
 */
#include "KorvoRHI/VulkanRenderer.h"

#include "GpuTestContext.h"
#include "KorvoCore/Assert.h"
#include "KorvoPlatform/Window.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TestWindow.h"
#include "KorvoTest/WaitForEvent.h"

#include <GLFW/glfw3.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace
{
// Presentation needs a display; the test command runs under Xvfb.
class FVulkanRendererTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Either variable is enough, X11 or Wayland; the test is skipped only if both are unset.
		if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
		{
			GTEST_SKIP() << "No display: run the presentation tests under xvfb-run.";
		}
		FWindowDesc Desc;
		Desc.Title = "KorvoRHI presentation test";
		Desc.Width = 320;
		Desc.Height = 240;
		Window = CreateTestWindow(Desc);
		ASSERT_NE(Window, nullptr);
		Renderer = FVulkanRenderer::Create(*Window, IsTestValidationEnabled());
		ASSERT_NE(Renderer, nullptr);
		PinVulkanDriverLibraries();
		// Creation lines are informational; only what follows is checked.
		Log.Take();
	}

	// GoogleTest calls this after a skipped or failed SetUp too, so the pointers may still be null
	// here; reset accepts that.
	void TearDown() override
	{
		// Users of the device go before the renderer that owns it.
		List.reset();
		Renderer.reset();
		// The log is read after the renderer is gone, so errors logged during its destruction
		// count as well.
		for (const FCapturedLine& Line : Log.Take())
		{
			EXPECT_NE(Line.Verbosity, ELogVerbosity::Error) << Line.Category << ": " << Line.Message;
		}
	}

	// One frame that clears the acquired image; false when nothing was presented.
	bool PresentFrame(FFrameTarget& OutTarget, const FGpuColor& Color = {0.1f, 0.2f, 0.3f, 1.0f})
	{
		if (!Renderer->BeginFrame(OutTarget))
		{
			return false;
		}
		// Made on the first acquired frame and then reused; Open starts a new recording each time.
		if (List == nullptr)
		{
			List = Renderer->GetDevice()->CreateCommandList();
		}
		List->Open();
		List->ClearTextureFloat(OutTarget.Texture, {}, Color);
		List->ClearDepthTexture(OutTarget.DepthTexture, {}, 1.0f);
		List->Close();
		EXPECT_TRUE(Renderer->GetDevice()->ExecuteCommandList(*List));
		return Renderer->EndFrame();
	}

	FLogCapture Log;
	// Members are destroyed in reverse order, so the window outlives the renderer created on it,
	// and the log capture outlives both.
	std::unique_ptr<FWindow> Window;
	std::unique_ptr<FVulkanRenderer> Renderer;
	FGpuCommandListRef List;
};
} // namespace

TEST_F(FVulkanRendererTest, PresentsOneHundredTwentyFramesOfTheFirstSwapchain)
{
	int Presented = 0;
	FFrameTarget Target;
	// A frame may fail to present without failing the test: 200 attempts leave room for 80 such
	// frames.
	for (int Attempt = 0; Attempt < 200 && Presented < 120; ++Attempt)
	{
		FWindow::PollEvents();
		Presented += PresentFrame(Target) ? 1 : 0;
	}
	EXPECT_EQ(Presented, 120);
	// Generation 1 after all these frames means the swapchain was never rebuilt.
	EXPECT_EQ(Target.Generation, 1u);
	EXPECT_EQ(Target.Width, 320u);
	EXPECT_EQ(Target.Height, 240u);
	ASSERT_NE(Target.Texture, nullptr);
	// The framebuffer must wrap the very textures handed out beside it, or clearing one and
	// drawing to the other would touch different images.
	EXPECT_EQ(Target.Framebuffer->GetDesc().ColorAttachments[0].Texture.get(), Target.Texture);
	EXPECT_EQ(Target.Framebuffer->GetDesc().DepthAttachment.Texture.get(), Target.DepthTexture);
	EXPECT_FALSE(Renderer->HasFailed());
}

TEST_F(FVulkanRendererTest, ResizedWindowGetsANewSwapchainGeneration)
{
	FFrameTarget Target;
	ASSERT_TRUE(PresentFrame(Target));
	ASSERT_EQ(Target.Generation, 1u);
	glfwSetWindowSize(Window->GetNativeHandle(), 400, 300);
	// The display server resizes the window in its own time, which a loaded machine stretches.
	FFrameTarget Resized;
	// The predicate presents as well as polls, because the generation is read from the target that
	// BeginFrame fills; waiting for events alone would leave Resized as it started.
	WaitForEvent(
	    [&]
	    {
		    FWindow::PollEvents();
		    PresentFrame(Resized);
		    return Resized.Generation >= 2;
	    });
	// Exactly 2, so a single resize costs a single rebuild.
	EXPECT_EQ(Resized.Generation, 2u);
	EXPECT_EQ(Resized.Width, 400u);
	EXPECT_EQ(Resized.Height, 300u);
}

TEST_F(FVulkanRendererTest, MinimisedWindowSkipsFramesWithoutTouchingTheSwapchain)
{
	FFrameTarget Target;
	ASSERT_TRUE(PresentFrame(Target));
	glfwIconifyWindow(Window->GetNativeHandle());
	int Width = 1;
	int Height = 1;
	// A framebuffer size of zero is the sign of a minimised window. The loop waits for it for
	// about a second at most, 100 times 0.01 s; both sizes start at 1 so that it is entered.
	for (int Attempt = 0; Attempt < 100 && Width > 0 && Height > 0; ++Attempt)
	{
		FWindow::WaitEventsTimeout(0.01);
		Window->GetFramebufferSize(Width, Height);
	}
	if (Width > 0 && Height > 0)
	{
		GTEST_SKIP() << "This display does not minimise windows (no window manager).";
	}
	FFrameTarget Skipped;
	EXPECT_FALSE(Renderer->BeginFrame(Skipped));
	EXPECT_EQ(Skipped.Texture, nullptr) << "nothing is filled in for a minimised window";
	glfwRestoreWindow(Window->GetNativeHandle());
	FFrameTarget Restored;
	// Restoring takes time as well, so frames are tried until BeginFrame fills in a texture.
	WaitForEvent(
	    [&]
	    {
		    FWindow::WaitEventsTimeout(0.01);
		    PresentFrame(Restored);
		    return Restored.Texture != nullptr;
	    });
	EXPECT_EQ(Restored.Generation, 1u) << "the swapchain was not rebuilt while minimised";
}

TEST_F(FVulkanRendererTest, FrameCallsOutOfOrderAreProgrammingErrors)
{
	// Throwing from the handler turns a failed assertion into something the test can catch, with
	// condition and message joined by " | ".
	FAssert::SetHandler([](const FAssertFailure& Failure)
	                    { throw std::runtime_error(std::string(Failure.Condition) + " | " + Failure.Message); });
	// EXPECT_THROW checks only the exception's type, so the inner try compares the text and
	// rethrows.
	EXPECT_THROW(
	    {
		    try
		    {
			    Renderer->EndFrame();
		    }
		    catch (const std::runtime_error& Error)
		    {
			    EXPECT_STREQ(Error.what(), "bFrameInProgress | EndFrame called without a successful BeginFrame");
			    throw;
		    }
	    },
	    std::runtime_error);
	FFrameTarget Target;
	ASSERT_TRUE(Renderer->BeginFrame(Target));
	EXPECT_THROW(
	    {
		    try
		    {
			    Renderer->BeginFrame(Target);
		    }
		    catch (const std::runtime_error& Error)
		    {
			    EXPECT_STREQ(Error.what(), "!bFrameInProgress | BeginFrame called twice without EndFrame");
			    throw;
		    }
	    },
	    std::runtime_error);
	// The handler goes back first, so that the last call runs under normal assertions. The
	// rejected second BeginFrame must not have disturbed the open frame, which can still be ended.
	FAssert::SetHandler(nullptr);
	EXPECT_TRUE(Renderer->EndFrame());
}

// Needs no window or device, so it stands outside the fixture and runs without a display.
TEST(GpuLogCallbackTest, MessagesReachTheLogAtTheMappedLevel)
{
	// One message and the line it must produce. Fatal shares the Error level, and a null text is
	// logged as an empty message.
	struct FCase
	{
		EGpuMessageSeverity Severity;
		const char* Text;
		ELogVerbosity Level;
		const char* Logged;
	};
	const FCase Cases[] = {
	    {EGpuMessageSeverity::Info, "ready", ELogVerbosity::Info, "ready"},
	    {EGpuMessageSeverity::Warning, "slow path", ELogVerbosity::Warning, "slow path"},
	    {EGpuMessageSeverity::Error, "no memory", ELogVerbosity::Error, "no memory"},
	    {EGpuMessageSeverity::Fatal, "lost", ELogVerbosity::Error, "lost"},
	    {EGpuMessageSeverity::Warning, nullptr, ELogVerbosity::Warning, ""},
	};
	FGpuLogCallback Callback;
	for (const FCase& Case : Cases)
	{
		// A new capture per case, so the single line found belongs to that case.
		FLogCapture Capture;
		Callback.Message(Case.Severity, Case.Text);
		const std::vector<FCapturedLine> Lines = Capture.Take();
		ASSERT_EQ(Lines.size(), 1u);
		EXPECT_EQ(Lines[0].Verbosity, Case.Level);
		EXPECT_EQ(Lines[0].Category, "Gpu");
		EXPECT_EQ(Lines[0].Message, Case.Logged);
	}
}
