// The CPU rasteriser against the engine's GPU screen renderer on the same screen: both draw the
// same tessellation, so apart from pixels on triangle edges (where the two disagree on centres
// that lie almost exactly on an edge) they must agree closely.

#include "KorvoEditorUi/Screen/UiRaster.h"

#include "KorvoRHI/GpuCommandList.h"
#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoRHI/OffscreenTarget.h"
#include "KorvoRHI/UiRenderer.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiLayout.h"
#include "KorvoUI/UiSystem.h"
#include "Support/TestGpu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr std::uint32_t Width = 320;
constexpr std::uint32_t Height = 200;

// Both anchors sit in the top left corner, so Min and Max are plain pixel positions on the screen.
FUiWidget Placed(EUiWidgetType Type, const char* Name, glm::vec2 Min, glm::vec2 Max, glm::vec4 Color)
{
	FUiWidget Widget = MakeUiWidget(Type, Name);
	Widget.AnchorMin = Widget.AnchorMax = {0.0f, 0.0f};
	Widget.OffsetMin = Min;
	Widget.OffsetMax = Max;
	Widget.Color = Color;
	return Widget;
}

// One screen with the cases that can differ between the two renderers: rounded corners with a
// border, blending, a curved outline and glyphs. Glass is half transparent and overlaps Card from
// (100, 50) to (150, 90), so blending is tested over Card as well as over the root's colour.
FUiDocument MakeComparisonScreen()
{
	FUiDocument Document = MakeUiDocument("Compare");
	Document.ScaleMode = EUiScaleMode::ConstantPixelSize;
	Document.ReferenceSize = {static_cast<float>(Width), static_cast<float>(Height)};
	Document.Root.Color = {0.1f, 0.2f, 0.3f, 1.0f};
	FUiWidget Card = Placed(EUiWidgetType::Panel, "Card", {10, 10}, {150, 90}, {0.9f, 0.3f, 0.2f, 1.0f});
	Card.CornerRadius = 12.0f;
	Card.BorderWidth = 3.0f;
	Card.BorderColor = {1.0f, 1.0f, 0.0f, 1.0f};
	FUiWidget Glass = Placed(EUiWidgetType::Panel, "Glass", {100, 50}, {260, 150}, {0.2f, 0.9f, 0.4f, 0.5f});
	FUiWidget Ring = Placed(EUiWidgetType::Shape, "Ring", {200, 10}, {300, 80}, {0.8f, 0.8f, 1.0f, 1.0f});
	Ring.Shape = EUiShape::Ellipse;
	FUiWidget Label = Placed(EUiWidgetType::Text, "Label", {20, 110}, {300, 190}, {0, 0, 0, 0});
	Label.Text = "Korvo screens 123";
	Label.FontSize = 28.0f;
	Label.TextColor = {1.0f, 1.0f, 1.0f, 1.0f};
	Document.Root.Children = {Card, Glass, Ring, Label};
	return Document;
}

// The largest difference in any of the four channels, not their sum: (10, 20, 30, 255) against
// (12, 20, 25, 255) gives 5.
int Distance(const std::uint8_t* A, const std::uint8_t* B)
{
	int Largest = 0;
	for (int Channel = 0; Channel < 4; ++Channel)
	{
		Largest = std::max(Largest, std::abs(static_cast<int>(A[Channel]) - static_cast<int>(B[Channel])));
	}
	return Largest;
}

// A pixel whose CPU colour differs from a neighbour's lies on an edge of what was drawn.
bool IsEdgePixel(const std::vector<std::uint8_t>& Pixels, int X, int Y)
{
	// Four bytes a pixel, row after row: pixel (1, 2) starts at byte (2 * 320 + 1) * 4 = 2564.
	const std::uint8_t* Centre = Pixels.data() + (static_cast<std::size_t>(Y) * Width + X) * 4u;
	for (int DY = -1; DY <= 1; ++DY)
	{
		for (int DX = -1; DX <= 1; ++DX)
		{
			const int NX = X + DX;
			const int NY = Y + DY;
			// Neighbours outside the picture are passed over, so a pixel on the border is judged
			// by those it has.
			if (NX < 0 || NY < 0 || NX >= static_cast<int>(Width) || NY >= static_cast<int>(Height))
			{
				continue;
			}
			// Differences of up to 8 do not make an edge, so faint steps in colour stay under the
			// strict comparison.
			if (Distance(Centre, Pixels.data() + (static_cast<std::size_t>(NY) * Width + NX) * 4u) > 8)
			{
				return true;
			}
		}
	}
	return false;
}

TEST(UiRasterGpuTests, TheCpuPictureMatchesTheScreenRendererPixelForPixel)
{
	TResult<std::unique_ptr<FHeadlessGpu>> Gpu = CreateTestGpu();
	if (!Gpu)
	{
		GTEST_SKIP() << "No Vulkan device: " << Gpu.Error;
	}
	FGpuDevice& Device = Gpu.Value->GetDevice();
	const FUiDocument Document = MakeComparisonScreen();
	const FUiLayout Layout = ComputeUiLayout(Document, {static_cast<float>(Width), static_cast<float>(Height)});

	std::vector<std::uint8_t> GpuPixels;
	{
		FTempFolder Content;
		std::unique_ptr<FUiRenderer> Renderer = FUiRenderer::Create(Gpu.Value->GetDeviceRef(), Content.Get());
		ASSERT_NE(Renderer, nullptr);
		FOffscreenTarget Target;
		ASSERT_TRUE(ResizeOffscreenTarget(Device, Target, Width, Height));
		// The target is cleared in its own command list before rendering, to the same opaque black
		// that the CPU picture starts from.
		FGpuCommandListRef Clear = Device.CreateCommandList();
		Clear->Open();
		Clear->ClearTextureFloat(Target.Color.get(), {}, {0.0f, 0.0f, 0.0f, 1.0f});
		Clear->Close();
		ASSERT_TRUE(Device.ExecuteCommandList(*Clear));
		// Each side builds its own list, because fonts and texture ids come from the resources
		// passed in and mean nothing to the other side.
		const FUiDrawList List = BuildUiDrawList(Document, Layout, FUiInteraction(), *Renderer);
		ASSERT_TRUE(Renderer->Render(List, Target.Framebuffer.get()));
		Device.WaitForIdle();
		TResult<std::vector<std::uint8_t>> Read = ReadOffscreenPixels(Device, Target);
		ASSERT_TRUE(Read) << Read.Error;
		GpuPixels = std::move(Read.Value);
		// The renderer goes before the wait, while the target and the content folder still exist;
		// only the copied pixels leave this block.
		Renderer.reset();
		Device.WaitForIdle();
	}

	FUiCpuResources Resources({}, {});
	const FUiDrawList List = BuildUiDrawList(Document, Layout, FUiInteraction(), Resources);
	const FUiRasterImage Cpu = RasterizeUiDrawList(List, Width, Height, {0.0f, 0.0f, 0.0f, 1.0f}, Resources);
	ASSERT_EQ(Cpu.Pixels.size(), GpuPixels.size());
	EXPECT_TRUE(Resources.Warnings.empty());

	int InnerMismatches = 0;
	int EdgeMismatches = 0;
	int WorstInner = 0;
	for (int Y = 0; Y < static_cast<int>(Height); ++Y)
	{
		for (int X = 0; X < static_cast<int>(Width); ++X)
		{
			const std::size_t At = (static_cast<std::size_t>(Y) * Width + X) * 4u;
			const int Apart = Distance(Cpu.Pixels.data() + At, GpuPixels.data() + At);
			// Up to 2 of 255 is taken as rounding between the two and counts nowhere.
			if (Apart <= 2)
			{
				continue;
			}
			// Edges are judged on the CPU picture alone, so a stray pixel in the GPU picture
			// cannot excuse itself as an edge.
			if (IsEdgePixel(Cpu.Pixels, X, Y))
			{
				++EdgeMismatches;
				continue;
			}
			++InnerMismatches;
			WorstInner = std::max(WorstInner, Apart);
		}
	}
	EXPECT_EQ(InnerMismatches, 0) << "worst difference away from edges: " << WorstInner;
	// 320 * 200 / 100 = 640, so fewer than one pixel in a hundred may differ along edges.
	EXPECT_LT(EdgeMismatches, static_cast<int>(Width * Height / 100)) << "edge pixels that differ";
}
} // namespace
