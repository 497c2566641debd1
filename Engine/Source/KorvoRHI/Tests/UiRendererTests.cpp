/*
 * Exercises the UI renderer against a real GPU device, partly through pixels read back from
 * offscreen targets and partly through its caches of pictures and fonts. In the drawing tests a
 * document goes into a UI system, which builds a draw list with the renderer's help; Render draws
 * that list into a framebuffer, and the pixels are read once the device is idle. The cache tests
 * call GetImage and GetFont directly and use EndFrame to move time on, since eviction depends on
 * the frame in which an entry was last used. Every test gets its own renderer over a fresh
 * temporary content folder.
 */
#include "KorvoRHI/UiRenderer.h"

#include "GpuTestFixture.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFontAtlas.h"
#include "KorvoUI/UiSystem.h"

#include <gtest/gtest.h>

namespace
{
class FUiRendererTest : public FGpuDeviceTest
{
protected:
	void SetUp() override
	{
		FGpuDeviceTest::SetUp();
		// A skip raised in the base SetUp only returns from that function, so it has to be checked
		// here before the device is used.
		if (IsSkipped())
		{
			return;
		}
		Renderer = FUiRenderer::Create(Device().GetRef(), Content.Get());
		ASSERT_NE(Renderer, nullptr);
	}

	void TearDown() override
	{
		// The renderer goes before the base teardown, so it does not outlive anything the base
		// fixture releases.
		Renderer.reset();
		FGpuDeviceTest::TearDown();
	}

	FRgba8 PixelAt(const std::vector<FRgba8>& Pixels, std::uint32_t Width, std::uint32_t X, std::uint32_t Y)
	{
		// Rows are stored one after another without padding: in a target 160 wide, pixel (40, 30)
		// is element 30 * 160 + 40 = 4840.
		return Pixels[static_cast<std::size_t>(Y) * Width + X];
	}

	// Fills the target and waits for the GPU, so that what is drawn next lands on a known
	// background.
	void Clear(const FTestTarget& Target, const FGpuColor& Color)
	{
		FGpuCommandListRef List = Device().CreateCommandList();
		List->Open();
		List->ClearTextureFloat(Target.Color.get(), {}, Color);
		List->Close();
		ExecuteAndWait(*List);
	}

	FTempFolder Content;
	std::unique_ptr<FUiRenderer> Renderer;
};

FUiWidget MakeAt(EUiWidgetType Type, const char* Name, glm::vec2 Min, glm::vec2 Max)
{
	FUiWidget Widget = MakeUiWidget(Type, Name);
	Widget.OffsetMin = Min;
	Widget.OffsetMax = Max;
	return Widget;
}
} // namespace

TEST_F(FUiRendererTest, DrawsAPanelALabelAndAButtonOverTheFrame)
{
	constexpr std::uint32_t Width = 160;
	constexpr std::uint32_t Height = 120;
	const FTestTarget Target = MakeTarget(Width, Height);
	Clear(Target, {0.0f, 0.0f, 1.0f, 1.0f});

	FUiDocument Screen = MakeUiDocument("Hud");
	// At constant pixel size the widget offsets are target pixels, so the sample points below can
	// be read straight off the rectangles.
	Screen.ScaleMode = EUiScaleMode::ConstantPixelSize;
	FUiWidget Panel = MakeAt(EUiWidgetType::Panel, "Panel", {10, 10}, {70, 50});
	Panel.Color = {1, 0, 0, 1};
	FUiWidget Label = MakeAt(EUiWidgetType::Text, "Label", {80, 10}, {150, 50});
	Label.Text = "MW";
	Label.FontSize = 32;
	Label.TextColor = {1, 1, 1, 1};
	FUiWidget Button = MakeAt(EUiWidgetType::Button, "Play", {10, 70}, {70, 110});
	// Alpha 0.5 over the blue clear leaves half of each colour: 0.5 * 255 is about 128 in green
	// and in blue, with a tolerance of 2 for rounding.
	Button.Color = {0, 1, 0, 0.5f};
	Screen.Root.Children = {Panel, Label, Button};
	FUiSystem System;
	ASSERT_TRUE(System.AddScreen(Screen));
	ASSERT_TRUE(System.Show("Hud"));

	const FUiDrawList List = System.BuildDrawList({Width, Height}, *Renderer);
	ASSERT_TRUE(Renderer->Render(List, Target.Framebuffer.get()));
	Renderer->EndFrame();
	Device().WaitForIdle();
	const std::vector<FRgba8> Pixels = ReadPixels(*Target.Color);

	EXPECT_EQ(PixelAt(Pixels, Width, 40, 30), (FRgba8{255, 0, 0, 255})) << "inside the panel";
	EXPECT_EQ(PixelAt(Pixels, Width, 5, 5), (FRgba8{0, 0, 255, 255})) << "the frame shows around it";
	const FRgba8 Blend = PixelAt(Pixels, Width, 40, 90);
	EXPECT_NEAR(Blend[1], 128, 2) << "half-transparent green over blue";
	EXPECT_NEAR(Blend[2], 128, 2);
	int TextPixels = 0;
	// Counts over the label's rectangle only. The background there has no red, and the red panel
	// ends at x = 70, so a red value above 200 can only come from the white text.
	for (std::uint32_t Y = 10; Y < 50; ++Y)
	{
		for (std::uint32_t X = 80; X < 150; ++X)
		{
			TextPixels += PixelAt(Pixels, Width, X, Y)[0] > 200 ? 1 : 0;
		}
	}
	EXPECT_GT(TextPixels, 40) << "the label's glyphs are drawn in white";
	EXPECT_EQ(PixelAt(Pixels, Width, 155, 115), (FRgba8{0, 0, 255, 255}));
}

TEST_F(FUiRendererTest, SrgbTargetsShowTheAuthoredColour)
{
	// An sRGB target encodes what the shader writes. Written undecoded, 0.5 would read back as
	// about 188; decoded first to about 0.214, it comes back as 128.
	const FTestTarget Target = MakeTarget(8, 8, false, EGpuFormat::SRGBA8_UNORM);
	FUiDocument Screen = MakeUiDocument("Grey");
	Screen.Root.Color = {0.5f, 0.5f, 0.5f, 1.0f};
	FUiSystem System;
	ASSERT_TRUE(System.AddScreen(Screen));
	ASSERT_TRUE(System.Show("Grey"));
	ASSERT_TRUE(Renderer->Render(System.BuildDrawList({8, 8}, *Renderer), Target.Framebuffer.get()));
	Device().WaitForIdle();
	const FRgba8 Pixel = ReadPixels(*Target.Color)[0];
	EXPECT_NEAR(Pixel[0], 128, 1) << "decoded in the shader, encoded again by the target";
}

TEST_F(FUiRendererTest, EmptyListsAndDegenerateClipsDrawNothing)
{
	const FTestTarget Target = MakeTarget(4, 4);
	EXPECT_TRUE(Renderer->Render(FUiDrawList(), Target.Framebuffer.get()));
	EXPECT_EQ(Renderer->GetVertexCapacity(), 0u) << "nothing to draw makes no buffers";

	FUiDrawList List;
	// Only three of these 100 vertices are indexed, which lets the capacity check below tell the
	// list's size from the vertices in use.
	for (int Index = 0; Index < 100; ++Index)
	{
		List.Vertices.push_back(FUiVertex{{0, 0}, {0, 0}, 0xFFFFFFFFu});
	}
	List.Indices = {0, 1, 2};
	// This clip runs from x = -10 to 0, so nothing of it is left inside a target that starts at 0;
	// Render must still report success.
	List.Commands.push_back(FUiDrawCommand{0, FUiRect{{-10, 0}, {0, 4}}, 0, 3});
	List.Commands.push_back(FUiDrawCommand{99, FUiRect{{0, 0}, {4, 4}}, 0, 3});
	EXPECT_TRUE(Renderer->Render(List, Target.Framebuffer.get()));
	// Capacity follows the whole vertex list plus a fixed reserve: 2000 + 81920 = 83920.
	EXPECT_EQ(Renderer->GetVertexCapacity(), 100u * 20u + 81920u);
}

TEST_F(FUiRendererTest, MissingPicturesAreReportedOncePerCacheLife)
{
	FLogCapture Capture;
	EXPECT_EQ(Renderer->GetImage("ui/missing.png").Texture, 0u);
	// The failure itself is cached, so the second request returns 0 again without another message.
	EXPECT_EQ(Renderer->GetImage("ui/missing.png").Texture, 0u);
	ASSERT_EQ(Capture.TakeMessages().size(), 1u);
	// The <= makes this MaxUnusedFrames + 1 calls, one more than an unused entry may last.
	for (std::uint64_t Frame = 0; Frame <= FUiRenderer::MaxUnusedFrames; ++Frame)
	{
		Renderer->EndFrame();
	}
	EXPECT_EQ(Renderer->GetImage("ui/missing.png").Texture, 0u);
	EXPECT_EQ(Capture.TakeMessages().size(), 1u) << "an evicted failure is tried and reported again";
	// A failed picture takes a cache entry but does not count as a texture.
	EXPECT_EQ(Renderer->GetTextureCount(), 1u) << "the white texture stays";
}

TEST_F(FUiRendererTest, FontsAreBakedPerClampedSizeAndBadFilesReportedOnce)
{
	FLogCapture Capture;
	const FUiFontRef Large = Renderer->GetFont("", 300);
	ASSERT_NE(Large.Atlas, nullptr);
	// Requested sizes are clamped to 4..256 before baking: 300 becomes 256 and 2 becomes 4.
	EXPECT_EQ(Large.Atlas->GetPixelSize(), 256u);
	EXPECT_EQ(Renderer->GetFont("", 2).Atlas->GetPixelSize(), 4u);
	// Neighbouring sizes get atlases of their own, while asking for the same size again returns
	// the cached one.
	EXPECT_NE(Renderer->GetFont("", 20).Texture, Renderer->GetFont("", 21).Texture);
	EXPECT_EQ(Renderer->GetFont("", 20).Texture, Renderer->GetFont("", 20).Texture);

	Content.Write("Fonts/Empty.ttf", "");
	EXPECT_EQ(Renderer->GetFont("Fonts/Empty.ttf", 20).Atlas, nullptr);
	// Another size of the same bad file adds no message: the failure is remembered per file, not
	// per size. Together with the invalid path below that makes two messages.
	EXPECT_EQ(Renderer->GetFont("Fonts/Empty.ttf", 24).Atlas, nullptr);
	EXPECT_EQ(Renderer->GetFont("../Outside.ttf", 20).Atlas, nullptr);
	const std::vector<std::string> Messages = Capture.TakeMessages();
	ASSERT_EQ(Messages.size(), 2u);
	EXPECT_EQ(Messages[0], "User interface font 'Fonts/Empty.ttf' is empty or too big");
	// rfind from position 0 is a prefix test; the reason after the colon is left open.
	EXPECT_EQ(Messages[1].rfind("User interface font '../Outside.ttf' is not a valid asset path: ", 0), 0u)
	    << Messages[1];
}

TEST_F(FUiRendererTest, AtlasCountIsBoundedLeastRecentlyUsedFirst)
{
	// Bakes four sizes more than the cap, one per frame, so that the older atlases are no longer
	// in use when room is needed.
	for (int Size = 10; Size < 10 + static_cast<int>(FUiRenderer::MaxCachedFonts) + 4; ++Size)
	{
		ASSERT_NE(Renderer->GetFont("", Size).Atlas, nullptr);
		Renderer->EndFrame();
	}
	EXPECT_EQ(Renderer->GetTextureCount(), 1u + FUiRenderer::MaxCachedFonts);
	// 10 + MaxCachedFonts + 3 is the last size the loop baked.
	const std::uint32_t Newest = Renderer->GetFont("", 10 + static_cast<int>(FUiRenderer::MaxCachedFonts) + 3).Texture;
	EXPECT_NE(Newest, 0u) << "the most recent atlas is kept";
}

TEST_F(FUiRendererTest, AtlasesUsedInTheFrameAreNeverEvicted)
{
	// A screen with more text sizes than the cap draws all of them in every frame, baking
	// each once.
	const int Sizes = static_cast<int>(FUiRenderer::MaxCachedFonts) + 2;
	// The atlases of frame 0, indexed by size - 10, against which the later frames are compared.
	std::vector<FUiFontRef> First;
	for (int Frame = 0; Frame < 3; ++Frame)
	{
		for (int Size = 10; Size < 10 + Sizes; ++Size)
		{
			const FUiFontRef Font = Renderer->GetFont("", Size);
			ASSERT_NE(Font.Atlas, nullptr) << Size;
			if (Frame == 0)
			{
				First.push_back(Font);
			}
			else
			{
				EXPECT_EQ(Font.Texture, First[std::size_t(Size - 10)].Texture) << "not baked again: " << Size;
				EXPECT_EQ(Font.Atlas, First[std::size_t(Size - 10)].Atlas);
			}
		}
		Renderer->EndFrame();
	}
	// The cap yields to use within a frame: all MaxCachedFonts + 2 atlases stay, plus the white
	// texture.
	EXPECT_EQ(Renderer->GetTextureCount(), 1u + std::size_t(Sizes));

	// Once fewer are in use, the next new atlas brings the count back to the cap.
	ASSERT_NE(Renderer->GetFont("", 10).Atlas, nullptr);
	// Size 10 was requested just before, which marks it as used in this frame. Adding size 200
	// makes MaxCachedFonts + 3 atlases, so three of the others have to go.
	ASSERT_NE(Renderer->GetFont("", 200).Atlas, nullptr);
	EXPECT_EQ(Renderer->GetTextureCount(), 1u + FUiRenderer::MaxCachedFonts);
	EXPECT_EQ(Renderer->GetFont("", 10).Texture, First[0].Texture) << "used in this frame, so kept";
}
