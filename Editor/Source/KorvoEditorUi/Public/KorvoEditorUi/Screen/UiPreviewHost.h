#pragma once

// The bridge from screen tessellation to Dear ImGui: answers picture and font questions through
// one engine screen renderer on the editor's GPU device and turns the renderer's texture ids into
// ImGui texture ids. The program's entry makes one after the editor window and gives its address
// to the screen editor panel and the scene viewport; whoever drew screens in a frame calls
// EndFrame afterwards so unused textures age out. Main thread only.

#include "KorvoRHI/GpuDevice.h"
#include "KorvoUI/UiDrawList.h"

#include <imgui.h>

#include <filesystem>
#include <memory>

class FUiRenderer;

class IUiPreviewHost : public IUiResources
{
public:
	// Null for an id the renderer does not hold (for example one evicted since the list was built).
	virtual ImTextureID GetImGuiTexture(std::uint32_t Texture) = 0;
	virtual void EndFrame() = 0;
};

class FUiPreviewHost final : public IUiPreviewHost
{
public:
	// Null when the renderer could not be made (it has logged why).
	static std::unique_ptr<FUiPreviewHost> Create(FGpuDeviceRef Device, std::filesystem::path ContentDir);
	explicit FUiPreviewHost(std::unique_ptr<FUiRenderer> InRenderer);
	~FUiPreviewHost() override;

	FUiImageInfo GetImage(const std::string& Path) override;
	FUiFontRef GetFont(const std::string& File, int PixelSize) override;
	ImTextureID GetImGuiTexture(std::uint32_t Texture) override;
	void EndFrame() override;

private:
	std::unique_ptr<FUiRenderer> Renderer;
};
