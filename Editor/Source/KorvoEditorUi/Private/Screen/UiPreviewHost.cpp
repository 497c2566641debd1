/*
 * Gives the editor one owned UI renderer for pictures, fonts and ImGui texture ids. Create makes a
 * host only once its renderer exists, so the other methods use Renderer without a null check.
 */
#include "KorvoEditorUi/Screen/UiPreviewHost.h"

#include "KorvoEditorUi/Shell/ImguiRenderer.h"
#include "KorvoRHI/UiRenderer.h"

std::unique_ptr<FUiPreviewHost> FUiPreviewHost::Create(FGpuDeviceRef Device, std::filesystem::path ContentDir)
{
	std::unique_ptr<FUiRenderer> Renderer = FUiRenderer::Create(std::move(Device), std::move(ContentDir));
	if (!Renderer)
	{
		return nullptr;
	}
	return std::make_unique<FUiPreviewHost>(std::move(Renderer));
}

FUiPreviewHost::FUiPreviewHost(std::unique_ptr<FUiRenderer> InRenderer) : Renderer(std::move(InRenderer)) {}

FUiPreviewHost::~FUiPreviewHost() = default;

FUiImageInfo FUiPreviewHost::GetImage(const std::string& Path)
{
	return Renderer->GetImage(Path);
}

FUiFontRef FUiPreviewHost::GetFont(const std::string& File, int PixelSize)
{
	return Renderer->GetFont(File, PixelSize);
}

ImTextureID FUiPreviewHost::GetImGuiTexture(std::uint32_t Texture)
{
	const FGpuTexture* Found = Renderer->FindTexture(Texture);
	// An unknown id gives a default ImTextureID, so callers must be ready for a texture that is
	// not there.
	return Found != nullptr ? FImguiRenderer::MakeTextureId(Found) : ImTextureID();
}

void FUiPreviewHost::EndFrame()
{
	Renderer->EndFrame();
}
