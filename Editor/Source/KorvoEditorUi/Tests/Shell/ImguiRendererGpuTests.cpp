/*
 * Draws ImGui frames through FImguiRenderer on a headless GPU into offscreen targets and checks
 * the result. A test builds draw data with RunFrame, passes it to Render, then reads back pixels
 * or asks the renderer for its frame index, buffer sizes or cached bindings. Draw data belongs to
 * ImGui and holds only until the next RunFrame, so it has to be rendered before that. The fixture
 * collects GPU errors in one sink that TearDown expects to be empty, so a test can fail there even
 * when its own checks held.
 */
#include "KorvoEditorUi/Shell/ImguiRenderer.h"

#include "Support/ImguiFixture.h"
#include "Support/TestGpu.h"

#include "KorvoRHI/GpuVulkanSetup.h"
#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoRHI/OffscreenTarget.h"
#include "KorvoTest/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
// ImGui's display has the same size as the targets, so a position given to a draw list is also the
// pixel to read back.
constexpr int TargetWidth = 256;
constexpr int TargetHeight = 128;
const FGpuColor ClearBlack = {0.0f, 0.0f, 0.0f, 1.0f};

class ImguiRendererGpu : public ::testing::Test
{
protected:
	void SetUp() override
	{
		TResult<std::unique_ptr<FHeadlessGpu>> Made = CreateTestGpu(&Errors);
		if (!Made)
		{
			// A skipped test still runs TearDown, with Gpu and the members after it null.
			GTEST_SKIP() << "No Vulkan device: " << Made.Error;
		}
		Gpu = std::move(Made.Value);
		Imgui = std::make_unique<FImguiFixture>(ImVec2(TargetWidth, TargetHeight));
		Renderer = FImguiRenderer::Create(Gpu->GetDeviceRef());
		ASSERT_NE(Renderer, nullptr);
		ASSERT_TRUE(Renderer->BuildFonts());
	}

	void TearDown() override
	{
		if (Gpu)
		{
			// Submitted work may still use the textures and buffers released below, so the device
			// has to finish first. What was made from the device then goes before the device
			// itself.
			Gpu->GetDevice().WaitForIdle();
		}
		Renderer.reset();
		Targets.clear();
		Textures.clear();
		Imgui.reset();
		Gpu.reset();
		// Taken after the GPU is gone, so errors reported while objects are destroyed count too.
		EXPECT_TRUE(Errors.Take().empty()) << "the GPU layer and the validation layer reported no errors";
	}

	FOffscreenTarget& MakeTarget(EGpuFormat Format)
	{
		// Held by pointer so that the returned reference stays valid when the vector grows.
		Targets.push_back(std::make_unique<FOffscreenTarget>());
		FOffscreenTarget& Target = *Targets.back();
		Target.ColorFormat = Format;
		const FStatus Sized = ResizeOffscreenTarget(Gpu->GetDevice(), Target, TargetWidth, TargetHeight);
		EXPECT_TRUE(Sized) << Sized.Error;
		return Target;
	}

	// A small texture of one colour, owned by the test as a viewport would own its image.
	ImTextureID MakeSolidTexture(std::uint8_t R, std::uint8_t G, std::uint8_t B)
	{
		FGpuTextureDesc Desc;
		Desc.Width = 4;
		Desc.Height = 4;
		Desc.Format = EGpuFormat::RGBA8_UNORM;
		Desc.DebugName = "TestSolid";
		FGpuTextureRef Texture = Gpu->GetDevice().CreateTexture(Desc);
		std::vector<std::uint8_t> Pixels;
		for (int Texel = 0; Texel < 16; ++Texel)
		{
			Pixels.insert(Pixels.end(), {R, G, B, 255});
		}
		FGpuCommandListRef List = Gpu->GetDevice().CreateCommandList();
		List->Open();
		// The last argument is the row pitch: 4 texels of 4 bytes are 16.
		List->WriteTexture(Texture.get(), 0, 0, Pixels.data(), 16);
		List->Close();
		Gpu->GetDevice().ExecuteCommandList(*List);
		// The id is made from a bare pointer. This reference keeps the texture alive until
		// TearDown, even when a binding made for it is released earlier.
		Textures.push_back(Texture);
		return FImguiRenderer::MakeTextureId(Texture.get());
	}

	std::vector<std::uint8_t> Read(const FOffscreenTarget& Target)
	{
		TResult<std::vector<std::uint8_t>> Pixels = ReadOffscreenPixels(Gpu->GetDevice(), Target);
		// An ASSERT cannot be used in a function that returns a value, so a failed read is
		// recorded and the test runs on.
		EXPECT_TRUE(Pixels) << Pixels.Error;
		return Pixels.Value;
	}

	static FRgba PixelAt(const std::vector<std::uint8_t>& Pixels, int X, int Y)
	{
		return ::PixelAt(Pixels, TargetWidth, X, Y);
	}

	static void ExpectNear(const FRgba& Actual, const FRgba& Expected, int Tolerance, const std::string& What)
	{
		for (std::size_t Channel = 0; Channel < 4; ++Channel)
		{
			EXPECT_NEAR(Actual[Channel], Expected[Channel], Tolerance)
			    << What << " channel " << Channel << " is " << Actual[0] << "," << Actual[1] << "," << Actual[2] << ","
			    << Actual[3];
		}
	}

	// Declared before Gpu, which was given its address, so it is destroyed after it.
	FGpuErrors Errors;
	std::unique_ptr<FHeadlessGpu> Gpu;
	std::unique_ptr<FImguiFixture> Imgui;
	std::unique_ptr<FImguiRenderer> Renderer;
	std::vector<std::unique_ptr<FOffscreenTarget>> Targets;
	std::vector<FGpuTextureRef> Textures;
};

// Rectangles 4 vertices each, drawn into the background list so no window adds vertices.
void AddRectangles(int Count, ImU32 Color)
{
	ImDrawList* List = ImGui::GetBackgroundDrawList();
	for (int Index = 0; Index < Count; ++Index)
	{
		// Columns repeat after 200, so rectangles 0 and 200 both land at x = 0. Row 120 and
		// columns below 200 keep clear of the pixels the tests read.
		const float X = static_cast<float>(Index % 200);
		List->AddRectFilled(ImVec2(X, 120), ImVec2(X + 1, 121), Color);
	}
}
} // namespace

TEST_F(ImguiRendererGpu, KnownFrameLandsWhereItBelongsInUnormAndSrgbTargets)
{
	const ImTextureID Green = MakeSolidTexture(0, 255, 0);
	ImDrawData* DrawData = Imgui->RunFrame(
	    [&]
	    {
		    ImDrawList* List = ImGui::GetBackgroundDrawList();
		    List->AddRectFilled(ImVec2(10, 10), ImVec2(50, 50), IM_COL32(255, 0, 0, 255));
		    List->AddRectFilled(ImVec2(10, 60), ImVec2(50, 100), IM_COL32(128, 128, 128, 255));
		    List->AddImage(Green, ImVec2(60, 10), ImVec2(100, 50));
		    List->PushClipRect(ImVec2(120, 10), ImVec2(140, 30));
		    // The rectangle spans x 110 to 160 and y 0 to 60, but the clip leaves only 120 to 140
		    // by 10 to 30. The pixels read at (115, 20) and (130, 45) are inside the rectangle and
		    // outside the clip, so they turn blue if the clip is ignored.
		    List->AddRectFilled(ImVec2(110, 0), ImVec2(160, 60), IM_COL32(0, 0, 255, 255));
		    List->PopClipRect();
		    List->AddRectFilled(ImVec2(170, 10), ImVec2(250, 40), IM_COL32(40, 40, 40, 255));
		    ImGui::GetForegroundDrawList()->AddText(ImGui::GetFont(), 26.0f, ImVec2(172, 10),
		                                            IM_COL32(255, 255, 255, 255), "MMMM");
	    });

	// Both formats get the same draw data and must store the same bytes. Mid grey shows a missing
	// conversion: 128 written to an sRGB target as if it were linear would be stored as about 188.
	// Channels of 0 and 255 are equal in both encodings and would not show it.
	for (const EGpuFormat Format : {EGpuFormat::RGBA8_UNORM, EGpuFormat::SRGBA8_UNORM})
	{
		const std::string Name(GetGpuFormatInfo(Format).Name);
		FOffscreenTarget& Target = MakeTarget(Format);
		ASSERT_TRUE(Renderer->Render(DrawData, Target.Framebuffer.get(), &ClearBlack)) << Name;
		const std::vector<std::uint8_t> Pixels = Read(Target);
		ExpectNear(PixelAt(Pixels, 30, 30), {255, 0, 0, 255}, 0, Name + " filled rectangle");
		ExpectNear(PixelAt(Pixels, 30, 80), {128, 128, 128, 255}, 1, Name + " mid grey is stored as ImGui made it");
		ExpectNear(PixelAt(Pixels, 80, 30), {0, 255, 0, 255}, 0, Name + " textured rectangle");
		ExpectNear(PixelAt(Pixels, 130, 20), {0, 0, 255, 255}, 0, Name + " inside the clip rectangle");
		ExpectNear(PixelAt(Pixels, 115, 20), {0, 0, 0, 255}, 0, Name + " left of the clip rectangle");
		ExpectNear(PixelAt(Pixels, 130, 45), {0, 0, 0, 255}, 0, Name + " below the clip rectangle");
		ExpectNear(PixelAt(Pixels, 5, 5), {0, 0, 0, 255}, 0, Name + " cleared background");

		// The panel behind the text has red 40, so only glyph pixels pass the limit of 200. A
		// missing atlas or wrong texture coordinates would leave too few of them.
		int BrightTextPixels = 0;
		for (int Y = 10; Y < 40; ++Y)
		{
			for (int X = 170; X < 250; ++X)
			{
				BrightTextPixels += PixelAt(Pixels, X, Y)[0] > 200 ? 1 : 0;
			}
		}
		EXPECT_GT(BrightTextPixels, 40) << Name << ": the text's glyphs come from the font atlas";
	}
}

TEST_F(ImguiRendererGpu, DrawListsBeyond65536VerticesUseVertexOffsets)
{
	ImDrawData* DrawData = Imgui->RunFrame(
	    []
	    {
		    // 17,000 rectangles of 4 vertices are 68,000, more than a 16-bit index can reach, so
		    // ImGui starts a new command with a vertex offset. The green rectangle comes last and
		    // lies past that point: without the offset its indices would pick vertices of early
		    // black rectangles and (220, 80) would stay black.
		    AddRectangles(17000, IM_COL32(0, 0, 0, 255));
		    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(200, 60), ImVec2(240, 100), IM_COL32(0, 255, 0, 255));
	    });
	ASSERT_GT(DrawData->TotalVtxCount, 65536);
	bool bHasOffset = false;
	for (int List = 0; List < DrawData->CmdListsCount; ++List)
	{
		for (const ImDrawCmd& Command : DrawData->CmdLists[List]->CmdBuffer)
		{
			bHasOffset = bHasOffset || Command.VtxOffset > 0;
		}
	}
	EXPECT_TRUE(bHasOffset) << "ImGui was told that vertex offsets are honoured";

	FOffscreenTarget& Target = MakeTarget(EGpuFormat::RGBA8_UNORM);
	ASSERT_TRUE(Renderer->Render(DrawData, Target.Framebuffer.get(), &ClearBlack));
	const std::vector<std::uint8_t> Pixels = Read(Target);
	ExpectNear(PixelAt(Pixels, 220, 80), {0, 255, 0, 255}, 0, "the last rectangle after the 16-bit range");
	ExpectNear(PixelAt(Pixels, 150, 80), {0, 0, 0, 255}, 0, "nothing stray from wrapped indices");
}

TEST_F(ImguiRendererGpu, FramesWithoutContentOnlyClear)
{
	FOffscreenTarget& Target = MakeTarget(EGpuFormat::RGBA8_UNORM);
	const FGpuColor Blue = {0.0f, 0.0f, 1.0f, 1.0f};
	// Null draw data is valid input: the target is still cleared and the call succeeds. Each clear
	// in this test uses a colour other than the one already in the target, so a skipped clear is
	// noticed.
	ASSERT_TRUE(Renderer->Render(nullptr, Target.Framebuffer.get(), &Blue));
	ExpectNear(PixelAt(Read(Target), 100, 100), {0, 0, 255, 255}, 0, "cleared without draw data");
	EXPECT_EQ(Renderer->GetFrameIndex(), 0u);

	ImDrawData* Empty = Imgui->RunFrame();
	const FGpuColor Red = {1.0f, 0.0f, 0.0f, 1.0f};
	ASSERT_TRUE(Renderer->Render(Empty, Target.Framebuffer.get(), &Red));
	ExpectNear(PixelAt(Read(Target), 100, 100), {255, 0, 0, 255}, 0, "cleared with empty draw data");
	ASSERT_TRUE(Renderer->Render(Empty, Target.Framebuffer.get(), nullptr));
	ExpectNear(PixelAt(Read(Target), 100, 100), {255, 0, 0, 255}, 0, "no clear colour, no change");
	// A minimised window: the display times its scale truncates to no pixels.
	ImDrawData* Drawn = Imgui->RunFrame([] { AddRectangles(4, IM_COL32(255, 255, 255, 255)); });
	// The copy points to the same draw lists and leaves ImGui's own data unchanged. Only the width
	// truncates to 0 while the height stays 128, so one empty side is enough to skip drawing.
	ImDrawData Minimised = *Drawn;
	Minimised.DisplaySize = ImVec2(0.5f, 128.0f);
	ASSERT_TRUE(Renderer->Render(&Minimised, Target.Framebuffer.get(), &Blue));
	ExpectNear(PixelAt(Read(Target), 100, 100), {0, 0, 255, 255}, 0, "a frame without pixels only clears");
	EXPECT_EQ(Renderer->GetFrameIndex(), 0u) << "frames without content are not counted";
	// Buffers are not made until a frame has something to draw.
	EXPECT_EQ(Renderer->GetVertexBufferSize(), 0u);
}

TEST_F(ImguiRendererGpu, BuffersGrowWithHeadroomAndNeverShrink)
{
	FOffscreenTarget& Target = MakeTarget(EGpuFormat::RGBA8_UNORM);
	const auto RenderRectangles = [&](int Count)
	{
		ImDrawData* DrawData = Imgui->RunFrame([&] { AddRectangles(Count, IM_COL32(255, 255, 255, 255)); });
		EXPECT_TRUE(Renderer->Render(DrawData, Target.Framebuffer.get(), nullptr));
	};
	RenderRectangles(250);
	// 250 rectangles need 1,000 vertices of 20 bytes, which is 20,000, and 1,500 indices of 2
	// bytes, which is 3,000.
	EXPECT_EQ(Renderer->GetVertexBufferSize(), 20000u + FImguiRenderer::VertexHeadroomBytes);
	EXPECT_EQ(Renderer->GetIndexBufferSize(), 3000u + FImguiRenderer::IndexHeadroomBytes);
	RenderRectangles(1875);
	// The headroom of 100,000 bytes is added to what the frame needs, not to the old size: 1,875
	// rectangles take 150,000 bytes, which gives 250,000. The 800 bytes of the next frame fit, so
	// the buffer stays.
	EXPECT_EQ(Renderer->GetVertexBufferSize(), 250000u) << "150,000 bytes after a 120,000-byte buffer";
	RenderRectangles(10);
	EXPECT_EQ(Renderer->GetVertexBufferSize(), 250000u);
	EXPECT_EQ(Renderer->GetFrameIndex(), 3u);
}

TEST_F(ImguiRendererGpu, BindingSetsLiveWhileTheirTextureIsDrawn)
{
	FOffscreenTarget& Target = MakeTarget(EGpuFormat::RGBA8_UNORM);
	const ImTextureID Texture = MakeSolidTexture(10, 20, 30);
	const auto RenderFrame = [&](bool bWithTexture)
	{
		ImDrawData* DrawData = Imgui->RunFrame(
		    [&]
		    {
			    // Plain rectangles sample the white pixel of the font atlas, so the font texture
			    // is bound in both kinds of frame. That is the one binding left once the other
			    // texture is evicted.
			    AddRectangles(1, IM_COL32(255, 255, 255, 255));
			    if (bWithTexture)
			    {
				    ImGui::GetBackgroundDrawList()->AddImage(Texture, ImVec2(0, 0), ImVec2(8, 8));
			    }
		    });
		EXPECT_TRUE(Renderer->Render(DrawData, Target.Framebuffer.get(), nullptr));
	};
	RenderFrame(true);
	EXPECT_TRUE(Renderer->HasCachedBinding(Texture));
	EXPECT_TRUE(Renderer->HasCachedBinding(Renderer->GetFontTextureId()));
	ASSERT_TRUE(Renderer->Render(nullptr, Target.Framebuffer.get(), nullptr));
	EXPECT_TRUE(Renderer->HasCachedBinding(Texture)) << "a frame without content evicts nothing";
	RenderFrame(false);
	EXPECT_FALSE(Renderer->HasCachedBinding(Texture)) << "released after the first frame that does not draw it";
	EXPECT_EQ(Renderer->GetCachedBindingCount(), 1u);
	RenderFrame(true);
	EXPECT_TRUE(Renderer->HasCachedBinding(Texture)) << "made again when drawn again";
}

TEST_F(ImguiRendererGpu, UserCallbacksAreSkipped)
{
	FOffscreenTarget& Target = MakeTarget(EGpuFormat::RGBA8_UNORM);
	// Static because a lambda passed as a plain function pointer cannot capture. It is set to 0
	// again for runs that repeat the test in one process.
	static int Calls = 0;
	Calls = 0;
	ImDrawData* DrawData = Imgui->RunFrame(
	    []
	    {
		    ImDrawList* List = ImGui::GetBackgroundDrawList();
		    List->AddRectFilled(ImVec2(0, 0), ImVec2(20, 20), IM_COL32(255, 255, 255, 255));
		    List->AddCallback([](const ImDrawList*, const ImDrawCmd*) { ++Calls; }, nullptr);
		    // This is a marker value and not the address of a function, so a renderer that called
		    // it would crash.
		    List->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
		    List->AddRectFilled(ImVec2(30, 0), ImVec2(50, 20), IM_COL32(255, 255, 255, 255));
	    });
	ASSERT_TRUE(Renderer->Render(DrawData, Target.Framebuffer.get(), &ClearBlack));
	EXPECT_EQ(Calls, 0);
	ExpectNear(PixelAt(Read(Target), 40, 10), {255, 255, 255, 255}, 0, "drawing goes on after a callback");
}

TEST_F(ImguiRendererGpu, LogoBelongsToTheRendererMadeLast)
{
	ASSERT_NE(FImguiRenderer::GetLogoTextureId(), nullptr) << "the program carries a 256-pixel icon";
	const ImTextureID First = FImguiRenderer::GetLogoTextureId();
	// The logo id is shared by all renderers and is replaced by Create alone: Second never builds
	// its fonts.
	std::unique_ptr<FImguiRenderer> Second = FImguiRenderer::Create(Gpu->GetDeviceRef());
	ASSERT_NE(Second, nullptr);
	const ImTextureID SecondLogo = FImguiRenderer::GetLogoTextureId();
	EXPECT_NE(SecondLogo, First);
	Renderer.reset();
	EXPECT_EQ(FImguiRenderer::GetLogoTextureId(), SecondLogo) << "destroying the other renderer leaves it";
	Second.reset();
	EXPECT_EQ(FImguiRenderer::GetLogoTextureId(), nullptr);
	// DrawLogo runs inside a frame because it draws through ImGui. Without a logo it returns
	// false.
	Imgui->RunFrame([] { EXPECT_FALSE(FImguiRenderer::DrawLogo(64.0f)); });
}

TEST_F(ImguiRendererGpu, ARepeatingFailureIsReportedOnceUntilAFrameDrawsAgain)
{
	FOffscreenTarget& Target = MakeTarget(EGpuFormat::RGBA8_UNORM);
	ImDrawData* Drawn = Imgui->RunFrame([] { AddRectangles(4, IM_COL32(255, 255, 255, 255)); });
	// Claims more vertices than any buffer can hold, so the vertex buffer cannot be made.
	ImDrawData Oversized = *Drawn;
	// At 20 bytes a vertex this asks for about 43 billion bytes. Drawn keeps its true count and is
	// the good frame further down.
	Oversized.TotalVtxCount = std::numeric_limits<int>::max();
	const auto ErrorLines = [](FLogCapture& Log)
	{
		int Count = 0;
		// Take also empties the capture, so each count covers only the lines since the previous
		// one.
		for (const FCapturedLine& Line : Log.Take())
		{
			Count += Line.Category == "Editor" && Line.Message == "Failed to create the user interface vertex buffer";
		}
		return Count;
	};

	FLogCapture Log;
	EXPECT_FALSE(Renderer->Render(&Oversized, Target.Framebuffer.get(), nullptr));
	EXPECT_FALSE(Renderer->Render(&Oversized, Target.Framebuffer.get(), nullptr));
	EXPECT_FALSE(Renderer->Render(&Oversized, Target.Framebuffer.get(), nullptr));
	EXPECT_EQ(ErrorLines(Log), 1) << "three failing frames, one line";
	EXPECT_EQ(Renderer->GetFrameIndex(), 0u);

	// A frame that draws ends the run of failures, so the next failure is logged again.
	EXPECT_TRUE(Renderer->Render(Drawn, Target.Framebuffer.get(), nullptr));
	EXPECT_FALSE(Renderer->Render(&Oversized, Target.Framebuffer.get(), nullptr));
	EXPECT_EQ(ErrorLines(Log), 1) << "a new run of failures after a good frame is reported again";
	// The failed buffers are expected to leave errors in the sink, and TearDown would fail the
	// test on them.
	Errors.Take();
}
