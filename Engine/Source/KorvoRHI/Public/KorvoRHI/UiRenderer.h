#pragma once

// Draws screen draw lists over the frame and hands the draw-list builder its pictures and
// fonts: pictures and font files are read from the content folder on first use, atlases are
// baked per pixel size, and both live as GPU textures behind small integer handles (0 is the
// white texture) while they are used. Main thread only; Render then EndFrame once a frame.

#include "KorvoRHI/GpuDevice.h"
#include "KorvoUI/UiDrawList.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class FUiFontAtlas;

// The built-in screen font (Roboto Medium), compiled into the program.
std::span<const std::uint8_t> GetUiDefaultFontData();

class FUiRenderer final : public IUiResources
{
public:
	// Entries unused for this many frames are dropped (and retried on their next use).
	static constexpr std::uint64_t MaxUnusedFrames = 600;
	// Every window size bakes atlases of new pixel sizes; beyond this many the least
	// recently used goes, so resizing cannot fill GPU memory. Atlases used in the current
	// frame never go: a screen with more text sizes keeps them all.
	static constexpr std::size_t MaxCachedFonts = 16;

	// Null after logging the step that failed.
	static std::unique_ptr<FUiRenderer> Create(FGpuDeviceRef Device, std::filesystem::path ContentDirectory);

	FUiImageInfo GetImage(const std::string& Path) override;
	FUiFontRef GetFont(const std::string& File, int PixelSize) override;

	// Draws over what the framebuffer holds. False only when the pipeline or the buffers
	// could not be made (logged).
	bool Render(const FUiDrawList& List, FGpuFramebuffer* Framebuffer);
	void EndFrame();

	// The bytes of a content font file, read once; null when it cannot be read (reported once).
	const std::vector<std::uint8_t>* GetFontBytes(const std::string& File);

	std::size_t GetTextureCount() const { return Textures.size(); }
	// The texture behind a draw-list texture id (0 is the white one); null for an id not held
	// (never made, or evicted since the list was built).
	FGpuTexture* FindTexture(std::uint32_t Handle) const;
	std::uint64_t GetVertexCapacity() const { return VertexCapacity; }

private:
	struct FTexture
	{
		FGpuTextureRef Texture;
		FGpuBindingSetRef BindingSet;
	};
	struct FImageEntry
	{
		FUiImageInfo Info;
		bool Failed = false;
		std::uint64_t LastUsed = 0;
	};
	struct FFontEntry
	{
		std::shared_ptr<const FUiFontAtlas> Atlas;
		std::uint32_t Texture = 0;
		bool Failed = false;
		std::uint64_t LastUsed = 0;
	};

	using FFontKey = std::pair<std::string, int>;

	FUiRenderer(FGpuDeviceRef InDevice, std::filesystem::path InContentDirectory);
	bool Initialize();
	std::uint32_t CreateTexture(std::uint32_t Width, std::uint32_t Height, const std::uint8_t* RgbaPixels,
	                            const char* DebugName);
	bool EnsurePipeline(const FGpuFramebuffer& Framebuffer);
	bool EnsureBuffers(std::uint64_t VertexBytes, std::uint64_t IndexBytes);
	FGpuBindingSet* GetBindingSet(std::uint32_t Handle);
	void EvictUnusedFontsOverCap();
	void ReleaseTexture(std::uint32_t Handle);

	FGpuDeviceRef Device;
	std::filesystem::path ContentDirectory;
	FGpuShaderRef VertexShader;
	FGpuShaderRef PixelShader;
	FGpuInputLayoutRef InputLayout;
	FGpuBindingLayoutRef BindingLayout;
	FGpuSamplerRef Sampler;
	FGpuCommandListRef CommandList;
	FGpuGraphicsPipelineRef Pipeline;
	EGpuFormat PipelineColorFormat = EGpuFormat::Unknown;
	EGpuFormat PipelineDepthFormat = EGpuFormat::Unknown;
	FGpuBufferRef VertexBuffer;
	FGpuBufferRef IndexBuffer;
	std::uint64_t VertexCapacity = 0;
	std::uint64_t IndexCapacity = 0;
	std::unordered_map<std::uint32_t, FTexture> Textures;
	std::uint32_t NextTexture = 1;
	std::unordered_map<std::string, FImageEntry> Images;
	std::map<FFontKey, FFontEntry> Fonts;
	std::unordered_map<std::string, std::vector<std::uint8_t>> FontBytes;
	std::unordered_map<std::string, bool> FailedFontFiles;
	std::uint64_t FrameIndex = 1;
};
