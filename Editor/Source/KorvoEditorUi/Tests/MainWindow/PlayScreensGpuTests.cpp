/*
 * Renders the viewport in play mode on a headless GPU and reads the pixels back to see a game
 * screen drawn over it. The screen's file is written to a temporary content folder, the session
 * shows it when play starts, and the viewport's DrawPlayScreens hook passes it to the preview
 * host. ImGui's draw data is then rendered into an offscreen target. Without a Vulkan device the
 * test is skipped.
 */
#include "KorvoEditorUi/Screen/PlayScreens.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/ImguiRenderer.h"
#include "KorvoEditorUi/Viewport/EditorViewport.h"
#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoRHI/OffscreenTarget.h"
#include "KorvoTest/TempFolder.h"
#include "Support/ImguiFixture.h"
#include "Support/TestGpu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace
{
// Equal to the screen's ReferenceSize, and with ConstantPixelSize the offsets in HudText can be
// read as pixels.
constexpr std::uint32_t Width = 320;
constexpr std::uint32_t Height = 240;

// A start screen whose corner panel is solid green over an otherwise clear screen.
constexpr const char* HudText = R"({
	"Type": "UI", "Version": 1, "Name": "Hud", "ReferenceSize": [320.0, 240.0], "ScaleMode": "ConstantPixelSize",
	"Root": {"Name": "Root", "Type": "Panel", "AnchorMax": [1.0, 1.0], "Color": [0.0, 0.0, 0.0, 0.0],
		"Children": [{"Name": "Badge", "Type": "Panel", "OffsetMin": [20.0, 40.0], "OffsetMax": [80.0, 100.0],
			"Color": [0.0, 1.0, 0.0, 1.0]}]}
})";
} // namespace

// While playing, the viewport draws the game's shown screens over the play view through the
// screen renderer; the screens once took the pointer without being drawn at all.
TEST(PlayScreensGpuTest, TheStartScreenShowsOverThePlayView)
{
	FGpuErrors Errors;
	TResult<std::unique_ptr<FHeadlessGpu>> Gpu = CreateTestGpu(&Errors);
	if (!Gpu)
	{
		GTEST_SKIP() << "No Vulkan device: " << Gpu.Error;
	}
	FGpuDevice& Device = Gpu.Value->GetDevice();
	FTempFolder Content;
	std::filesystem::create_directories(Content.Get() / "UI");
	std::ofstream(Content.Get() / "UI" / "Hud.kui") << HudText;
	{
		// This block ends before the GPU is reset, so the renderer, the host and the target are
		// released while their device still exists.
		FImguiFixture Imgui{ImVec2(float(Width), float(Height))};
		std::unique_ptr<FImguiRenderer> ImguiRenderer = FImguiRenderer::Create(Gpu.Value->GetDeviceRef());
		ASSERT_NE(ImguiRenderer, nullptr);
		ASSERT_TRUE(ImguiRenderer->BuildFonts());
		std::unique_ptr<FUiPreviewHost> Host = FUiPreviewHost::Create(Gpu.Value->GetDeviceRef(), Content.Get());
		ASSERT_NE(Host, nullptr);

		FEditorSession Session;
		Session.SetContentDirectory(Content.Get());
		Session.StartScreens = {"Hud"};
		FEditorCamera Camera;
		FEditorViewport Viewport(Session, Camera, {});
		Viewport.DrawPlayScreens = [&Session, &Host](ImDrawList* List, ImVec2 Min, ImVec2 Size)
		{ DrawPlayScreens(List, Session.PlayUi, *Host, Min, Size); };
		ASSERT_TRUE(Session.StartPlay());
		ASSERT_TRUE(Session.PlayUi.IsShown("Hud"));

		FOffscreenTarget Screen;
		ASSERT_TRUE(ResizeOffscreenTarget(Device, Screen, Width, Height));
		const auto Frame = [&]()
		{
			const ImDrawData* DrawData = Imgui.RunFrame(
			    [&]()
			    {
				    ImGui::SetNextWindowPos(ImVec2(0, 0));
				    ImGui::SetNextWindowSize(ImVec2(float(Width), float(Height)));
				    Viewport.Draw(ImTextureID{}, false);
			    });
			const FGpuColor Black = {0.0f, 0.0f, 0.0f, 1.0f};
			ASSERT_TRUE(ImguiRenderer->Render(DrawData, Screen.Framebuffer.get(), &Black));
			// Ends the host's frame only after the draw data that shows its screens has been
			// rendered.
			Host->EndFrame();
		};
		Frame();
		Frame();
		TResult<std::vector<std::uint8_t>> Pixels = ReadOffscreenPixels(Device, Screen);
		ASSERT_TRUE(Pixels) << Pixels.Error;
		const ImVec2 Corner = Viewport.ImageMin;
		// The badge covers 20 to 80 across and 40 to 100 down from the image's corner, so (50, 70)
		// is its centre. The second sample at 150 is on the same height, 70 pixels past its right
		// edge.
		const FRgba Badge = PixelAt(Pixels.Value, Width, int(Corner.x) + 50, int(Corner.y) + 70);
		EXPECT_LE(GetColourDistance(Badge, {0, 255, 0, 255}), 8) << "the screen's green badge over the play view";
		const FRgba Beside = PixelAt(Pixels.Value, Width, int(Corner.x) + 150, int(Corner.y) + 70);
		EXPECT_GT(GetColourDistance(Beside, {0, 255, 0, 255}), 100) << "and only where the screen puts it";
		ASSERT_TRUE(Session.StopPlay());
		Device.WaitForIdle();
	}
	Gpu.Value.reset();
	// Taken after the device is gone, so errors reported during teardown count too.
	EXPECT_TRUE(Errors.Take().empty());
}
