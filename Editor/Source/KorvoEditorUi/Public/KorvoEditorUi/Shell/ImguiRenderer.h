#pragma once

// Draws Dear ImGui's draw data on our GPU layer: two shaders of its own, one pipeline for the
// current target format, vertex and index buffers that only grow, the font atlas and logo
// textures, and a cache of binding sets per texture id. An ImGui texture id is the address of an
// FGpuTexture (MakeTextureId); whoever shows a texture keeps it alive while it is drawn, and a
// cached binding set keeps it alive until the first drawn frame that no longer asks for it.
// Main thread only, on the thread that owns the ImGui context; destroy before the device.

#include "KorvoRHI/GpuDevice.h"

#include <imgui.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>

// A scissor rectangle in framebuffer pixels; Max edges exclusive.
struct FScissorRect
{
	std::int32_t MinX = 0;
	std::int32_t MinY = 0;
	std::int32_t MaxX = 0;
	std::int32_t MaxY = 0;
};

// The 16-byte push-constant block the vertex shader reads.
struct FImguiPush
{
	// 2 / width, -2 / height, then the translation putting the display's top-left corner at (-1, 1).
	std::array<float, 4> ScaleTranslate{};
};
static_assert(sizeof(FImguiPush) == 16);

// The clip rectangle of a command in framebuffer pixels, clamped to the framebuffer: minimum
// edges truncated, maximum edges rounded up. False when an input is not finite, a framebuffer
// side is not positive or nothing is left; OutRect is written whenever the clamped rectangle
// was not empty before rounding.
bool ComputeScissor(float ClipMinX, float ClipMinY, float ClipMaxX, float ClipMaxY, float DisplayX, float DisplayY,
                    float ScaleX, float ScaleY, std::int32_t FramebufferWidth, std::int32_t FramebufferHeight,
                    FScissorRect& OutRect);

FImguiPush MakeImguiPush(ImVec2 DisplayPos, ImVec2 DisplaySize);

// The compiled shaders as SPIR-V words; the pixel shader for an sRGB target decodes ImGui's colours
// before the write.
std::span<const std::uint32_t> GetImguiVertexSpirv();
std::span<const std::uint32_t> GetImguiFragmentSpirv(bool bSrgbTarget);

class FImguiRenderer
{
public:
	// Bytes of headroom a buffer is made with beyond what a frame needs.
	static constexpr std::uint64_t VertexHeadroomBytes = 100000;
	static constexpr std::uint64_t IndexHeadroomBytes = 20000;

	// Null after logging the step that failed. Device must not be null.
	static std::unique_ptr<FImguiRenderer> Create(FGpuDeviceRef Device);
	~FImguiRenderer();
	FImguiRenderer(const FImguiRenderer&) = delete;
	FImguiRenderer& operator=(const FImguiRenderer&) = delete;

	// Uploads the current context's font atlas and gives it its texture id; also tells the
	// context that draw commands may use vertex offsets, so one window may hold more vertices
	// than 16-bit indices reach. Call after the fonts are added, before the first frame.
	bool BuildFonts();

	// Draws DrawData (may be null) into Framebuffer (must not be null), first clearing colour
	// attachment 0 to ClearColor when given. A frame without content only clears. False when
	// the pipeline or a buffer cannot be made: logged once until a frame succeeds again.
	bool Render(const ImDrawData* DrawData, FGpuFramebuffer* Framebuffer, const FGpuColor* ClearColor);

	static ImTextureID MakeTextureId(const FGpuTexture* Texture);
	// The logo of the renderer made last, or null when there is none.
	static ImTextureID GetLogoTextureId();
	// An ImGui image of the logo, Size x Size units, at the cursor; false (drawing nothing)
	// without a logo.
	static bool DrawLogo(float Size);

	// What the renderer holds, for tests and diagnostics.
	std::uint64_t GetFrameIndex() const { return FrameIndex; }
	std::uint64_t GetVertexBufferSize() const { return VertexBufferSize; }
	std::uint64_t GetIndexBufferSize() const { return IndexBufferSize; }
	bool HasCachedBinding(ImTextureID TextureId) const;
	std::size_t GetCachedBindingCount() const { return Bindings.size(); }
	ImTextureID GetFontTextureId() const { return MakeTextureId(FontTexture.get()); }

private:
	struct FTextureBinding
	{
		FGpuBindingSetRef BindingSet;
		std::uint64_t LastUsedFrame = 0;
	};

	explicit FImguiRenderer(FGpuDeviceRef InDevice);
	bool Initialize();
	bool CreateLogoTexture();
	FGpuTextureRef CreateRgbaTexture(std::uint32_t Width, std::uint32_t Height, const std::uint8_t* Pixels,
	                                 const char* DebugName);
	bool EnsurePipeline(const FGpuFramebuffer& Framebuffer);
	bool EnsureBuffers(std::uint64_t VertexBytes, std::uint64_t IndexBytes);
	FGpuBindingSet* GetBindingSet(ImTextureID TextureId);
	void ClearTarget(FGpuFramebuffer& Framebuffer, const FGpuColor& Color);
	void ReportOnce(bool& bReported, const char* Message);

	FGpuDeviceRef Device;
	FGpuShaderRef VertexShader;
	FGpuShaderRef PixelShader;
	FGpuShaderRef SrgbPixelShader;
	FGpuInputLayoutRef InputLayout;
	FGpuBindingLayoutRef BindingLayout;
	FGpuSamplerRef Sampler;
	FGpuGraphicsPipelineRef Pipeline;
	FGpuFramebufferInfo PipelineInfo;
	FGpuCommandListRef CommandList;
	FGpuTextureRef FontTexture;
	FGpuTextureRef LogoTexture;
	FGpuBufferRef VertexBuffer;
	FGpuBufferRef IndexBuffer;
	std::uint64_t VertexBufferSize = 0;
	std::uint64_t IndexBufferSize = 0;
	std::unordered_map<ImTextureID, FTextureBinding> Bindings;
	std::uint64_t FrameIndex = 0;
	// A failure that repeats every frame is reported once, until a frame draws again.
	bool bReportedPipelineFailure = false;
	bool bReportedVertexBufferFailure = false;
	bool bReportedIndexBufferFailure = false;
};
