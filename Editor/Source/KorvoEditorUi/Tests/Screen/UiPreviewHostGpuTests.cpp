/*
 * Checks on a real device that the preview host turns the renderer's texture ids into ImGui
 * textures, and is skipped where no Vulkan device can be made.
 */
#include "KorvoEditorUi/Screen/UiPreviewHost.h"

#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFontAtlas.h"
#include "Support/TestGpu.h"

#include <gtest/gtest.h>

namespace
{
TEST(UiPreviewHostGpuTests, TextureIdsOfTheRendererBecomeImguiTextures)
{
	TResult<std::unique_ptr<FHeadlessGpu>> Gpu = CreateTestGpu();
	if (!Gpu)
	{
		GTEST_SKIP() << "No Vulkan device: " << Gpu.Error;
	}
	FTempFolder Content;
	{
		std::unique_ptr<FUiPreviewHost> Host = FUiPreviewHost::Create(Gpu.Value->GetDeviceRef(), Content.Get());
		ASSERT_NE(Host, nullptr);
		EXPECT_NE(Host->GetImGuiTexture(0), ImTextureID()) << "the white texture of untextured shapes";
		const FUiFontRef Font = Host->GetFont("", 16);
		ASSERT_NE(Font.Atlas, nullptr);
		EXPECT_NE(Host->GetImGuiTexture(Font.Texture), ImTextureID());
		EXPECT_NE(Host->GetImGuiTexture(Font.Texture), Host->GetImGuiTexture(0));
		// An id that was never handed out gives the empty ImGui texture.
		EXPECT_EQ(Host->GetImGuiTexture(12345), ImTextureID());
		Host->EndFrame();
	}
	// The host is already destroyed here; the device finishes its work before it goes too.
	Gpu.Value->GetDevice().WaitForIdle();
}
} // namespace
