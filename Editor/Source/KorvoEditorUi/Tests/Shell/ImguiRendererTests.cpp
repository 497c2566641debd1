/*
 * Checks the two calculations behind drawing the interface: turning a clip rectangle into a
 * scissor rectangle in pixels, and building the scale and offset that take interface coordinates
 * to clip space. Both tests pass plain numbers and compare plain numbers, so they need no window
 * or graphics device.
 */
#include "KorvoEditorUi/Shell/ImguiRenderer.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ImguiScissor, ClipRectanglesBecomeWholePixelsInsideTheFramebuffer)
{
	const float Inf = std::numeric_limits<float>::infinity();
	// Expected edges are (clip - display) * scale, so the second case gives (110 - 100) * 2 = 20
	// and (130 - 100) * 2 = 60.
	const struct
	{
		const char* Name;
		float Clip[4];
		float Display[2];
		float Scale[2];
		std::int32_t Size[2];
		bool bDrawn;
		FScissorRect Expected;
	} Cases[] = {
	    {"fractions widen outwards", {10.2f, 5.7f, 20.1f, 8.1f}, {0, 0}, {1, 1}, {100, 100}, true, {10, 5, 21, 9}},
	    {"display offset and scale", {110, 60, 130, 70}, {100, 50}, {2, 2}, {100, 100}, true, {20, 20, 60, 40}},
	    {"clamped to the framebuffer", {-20, -5, 500, 300}, {0, 0}, {1, 1}, {320, 200}, true, {0, 0, 320, 200}},
	    {"wholly outside", {400, 10, 500, 20}, {0, 0}, {1, 1}, {320, 200}, false, {}},
	    {"inverted", {50, 50, 40, 60}, {0, 0}, {1, 1}, {320, 200}, false, {}},
	    {"not a number", {NaN, 0, 10, 10}, {0, 0}, {1, 1}, {320, 200}, false, {}},
	    {"infinite scale", {0, 0, 10, 10}, {0, 0}, {Inf, 1}, {320, 200}, false, {}},
	    {"no framebuffer", {0, 0, 10, 10}, {0, 0}, {1, 1}, {0, 200}, false, {}},
	};
	for (const auto& Case : Cases)
	{
		FScissorRect Rect;
		const bool bDrawn =
		    ComputeScissor(Case.Clip[0], Case.Clip[1], Case.Clip[2], Case.Clip[3], Case.Display[0], Case.Display[1],
		                   Case.Scale[0], Case.Scale[1], Case.Size[0], Case.Size[1], Rect);
		EXPECT_EQ(bDrawn, Case.bDrawn) << Case.Name;
		// The edges are compared only for a drawn rectangle; what Rect holds after a refusal is
		// left open.
		if (Case.bDrawn)
		{
			EXPECT_EQ(Rect.MinX, Case.Expected.MinX) << Case.Name;
			EXPECT_EQ(Rect.MinY, Case.Expected.MinY) << Case.Name;
			EXPECT_EQ(Rect.MaxX, Case.Expected.MaxX) << Case.Name;
			EXPECT_EQ(Rect.MaxY, Case.Expected.MaxY) << Case.Name;
		}
	}
}

TEST(ImguiPush, DisplayCornersMapToClipSpaceCorners)
{
	const FImguiPush Push = MakeImguiPush(ImVec2(100, 50), ImVec2(400, 200));
	// Applies the push values as scale then offset. For x, 400 units span 2, so the scale is 0.005
	// and the offset -1.5; for y they are -0.01 and 1.5.
	const auto ToClip = [&](float X, float Y)
	{
		return ImVec2(X * Push.ScaleTranslate[0] + Push.ScaleTranslate[2],
		              Y * Push.ScaleTranslate[1] + Push.ScaleTranslate[3]);
	};
	EXPECT_FLOAT_EQ(ToClip(100, 50).x, -1.0f);
	EXPECT_FLOAT_EQ(ToClip(100, 50).y, 1.0f) << "the display's top edge is clip-space +1";
	EXPECT_FLOAT_EQ(ToClip(500, 250).x, 1.0f);
	EXPECT_FLOAT_EQ(ToClip(500, 250).y, -1.0f);
}
