/*
 * Renders animation preview requests into an off-screen target and compares the pixels that come
 * back. The fixture's Render turns one request into RGBA rows, and CountDifferentPixels turns two
 * such images into a number. The test first draws the editor so that it can hand out a request,
 * then changes copies of it, so the images share one size and camera and can be compared pixel by
 * pixel.
 */
#include "KorvoEditorUi/Animation/AnimationPreviewRender.h"

#include "Animation/AnimationEditorFixture.h"
#include "KorvoRHI/OffscreenTarget.h"
#include "KorvoTest/LogCapture.h"
#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
class AnimationPreviewRenderTest : public AnimationEditorFixture
{
protected:
	// The preview the main loop would render for the request (or the empty view), read back as
	// RGBA rows.
	std::vector<std::uint8_t> Render(const FAnimationPreviewRequest& Request, bool bEmpty = false)
	{
		FOffscreenTarget Target;
		EXPECT_TRUE(ResizeOffscreenTarget(Gpu->GetDevice(), Target, Request.Width, Request.Height).bOk);
		FEnvironmentSettings Environment;
		Environment.bShowBackground = false;
		if (bEmpty)
		{
			EXPECT_TRUE(Renderer->Render(GetFrameTarget(Target), Request.Camera, {}, GetDefaultMainLight(), Environment,
			                             FRenderSettings{}));
		}
		else
		{
			EXPECT_TRUE(RenderAnimationPreview(*Renderer, GetFrameTarget(Target), Request, GetDefaultMainLight(),
			                                   Environment, FRenderSettings{}));
		}
		TResult<std::vector<std::uint8_t>> Pixels = ReadOffscreenPixels(Gpu->GetDevice(), Target);
		EXPECT_TRUE(Pixels.bOk) << Pixels.Error;
		// Target dies when this method returns, so the GPU must be done with it before then.
		Gpu->GetDevice().WaitForIdle();
		return std::move(Pixels.Value);
	}
};

// Counts a pixel once if its red, green or blue differs by more than 8 steps: 100 against 108 is
// the same, 100 against 109 is not. Alpha is ignored. Images of different length are compared up
// to the shorter one, so an empty image gives 0 and fails the checks that expect a difference.
int CountDifferentPixels(const std::vector<std::uint8_t>& A, const std::vector<std::uint8_t>& B)
{
	int Count = 0;
	for (std::size_t Index = 0; Index + 3 < A.size() && Index + 3 < B.size(); Index += 4)
	{
		for (std::size_t Channel = 0; Channel < 3; ++Channel)
		{
			if (std::abs(int(A[Index + Channel]) - int(B[Index + Channel])) > 8)
			{
				++Count;
				break;
			}
		}
	}
	return Count;
}
} // namespace

// The window's request renders its model framed in the preview, and posed: the clip at its
// time moves the skinned vertices away from where the rest pose has them.
TEST_F(AnimationPreviewRenderTest, TheRequestRendersTheModelInThePoseItNames)
{
	FImguiFixture Imgui(ImVec2(1280.0f, 720.0f));
	Session.Selection.SelectOnly(Legs);
	Editor.SetOpen(Session, true);
	Imgui.RunFrames(3, [this] { Editor.Draw(Session, *Renderer, Content.Get(), nullptr, false, 1.0f / 60.0f); });
	FAnimationPreviewRequest Request;
	ASSERT_TRUE(Editor.GetPreviewRequest(Request));
	ASSERT_GT(Request.Width, 8u);
	ASSERT_GT(Request.Height, 8u);
	EXPECT_EQ(Request.Clip, "");

	FAnimationPreviewRequest Missing = Request;
	Missing.ModelPath = "Models/Missing.gltf";
	FModelInstance Unused;
	{
		FLogCapture Log;
		EXPECT_FALSE(MakeAnimationPreviewInstance(*Renderer, Missing, Unused));
	}

	const std::vector<std::uint8_t> Background = Render(Request, true);
	const std::vector<std::uint8_t> Rest = Render(Request);
	EXPECT_GT(CountDifferentPixels(Background, Rest), 0) << "the model is in view";

	FAnimationPreviewRequest Walking = Request;
	Walking.Clip = "Walk";
	Walking.Time = 0.5f;
	FModelInstance Posed;
	ASSERT_TRUE(MakeAnimationPreviewInstance(*Renderer, Walking, Posed));
	EXPECT_EQ(Posed.EntityKey, AnimationPreviewSkinKey);
	EXPECT_FALSE(Posed.SkinMatrices.empty());
	// Walking differs from Request in clip and time alone, so the changed pixels come from the
	// pose.
	EXPECT_GT(CountDifferentPixels(Rest, Render(Walking)), 0) << "the clip's pose is drawn";
}
