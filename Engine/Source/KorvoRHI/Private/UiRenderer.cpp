/*
 * Draws the game user interface from a draw list and owns the textures, pictures and baked fonts
 * it uses. Pictures and fonts are loaded on first request, cached, and handed out as numeric
 * texture handles that draw commands refer to. Render grows the pipeline and buffers to fit,
 * uploads the geometry and issues one indexed draw per visible command. EndFrame advances the
 * frame counter that cache entries are stamped with and drops those unused for too long. Texture
 * uploads and Render share one command list, so a texture cannot be created while Render is
 * recording.
 */
#include "KorvoRHI/UiRenderer.h"

#include "KorvoAssets/MaterialAsset.h"
#include "KorvoAssets/Uri.h"
#include "KorvoCore/Assert.h"
#include "KorvoCore/FileRead.h"
#include "KorvoCore/Log.h"
#include "KorvoRHI/OverlayDraw.h"
#include "KorvoRHI/PbrShaders.h"
#include "KorvoUI/UiFontAtlas.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

extern const unsigned char GUiDefaultFontData[];
extern const std::size_t GUiDefaultFontDataSize;

namespace
{
constexpr std::uint32_t UiPushBytes = 32;
// Headroom is added whenever a buffer grows, so a list that gets slightly longer does not force a
// new buffer each time.
constexpr std::uint64_t VertexHeadroomBytes = 4096 * sizeof(FUiVertex);
constexpr std::uint64_t IndexHeadroomBytes = 8192 * sizeof(std::uint32_t);
constexpr std::uint64_t MaxFontFileBytes = 32ull * 1024 * 1024;

// Eight floats of 4 bytes give the 32 bytes that the binding layout and the binding sets declare,
// so all three must change together.
struct FUiPush
{
	float ScaleTranslate[4];
	// Only the first value is used: 1 for an sRGB target, otherwise 0.
	float Settings[4];
};
static_assert(sizeof(FUiPush) == UiPushBytes);

void LogError(const std::string& Message)
{
	FLog::Write(ELogVerbosity::Error, "Renderer", Message);
}
} // namespace

std::span<const std::uint8_t> GetUiDefaultFontData()
{
	return {GUiDefaultFontData, GUiDefaultFontDataSize};
}

FUiRenderer::FUiRenderer(FGpuDeviceRef InDevice, std::filesystem::path InContentDirectory)
    : Device(std::move(InDevice)), ContentDirectory(std::move(InContentDirectory))
{
}

std::unique_ptr<FUiRenderer> FUiRenderer::Create(FGpuDeviceRef Device, std::filesystem::path ContentDirectory)
{
	CORE_CHECK(Device != nullptr);
	std::unique_ptr<FUiRenderer> Renderer(new FUiRenderer(std::move(Device), std::move(ContentDirectory)));
	// On failure the half-built renderer is destroyed here and the caller gets null.
	if (!Renderer->Initialize())
	{
		return nullptr;
	}
	return Renderer;
}

bool FUiRenderer::Initialize()
{
	VertexShader = Device->CreateShader({EGpuShaderStage::Vertex, "main", "UiVertex"}, GetUiVertexSpirv());
	PixelShader = Device->CreateShader({EGpuShaderStage::Pixel, "main", "UiPixel"}, GetUiFragmentSpirv());
	if (!VertexShader || !PixelShader)
	{
		LogError("Failed to create the game user interface shaders");
		return false;
	}
	// The offsets 0, 8 and 16 follow from two floats of position and two of texture coordinates, 8
	// bytes each, before the packed colour. They must match FUiVertex.
	InputLayout = Device->CreateInputLayout({
	    {"POSITION", EGpuFormat::RG32_FLOAT, 0, 0, sizeof(FUiVertex), false},
	    {"TEXCOORD", EGpuFormat::RG32_FLOAT, 0, 8, sizeof(FUiVertex), false},
	    {"COLOR", EGpuFormat::RGBA8_UNORM, 0, 16, sizeof(FUiVertex), false},
	});
	FGpuBindingLayoutDesc LayoutDesc;
	LayoutDesc.Visibility = EGpuShaderStage::AllGraphics;
	LayoutDesc.Items = {FGpuBindingLayoutItem::PushConstants(0, UiPushBytes), FGpuBindingLayoutItem::Texture(0),
	                    FGpuBindingLayoutItem::Sampler(0)};
	BindingLayout = Device->CreateBindingLayout(LayoutDesc);
	FGpuSamplerDesc SamplerDesc;
	SamplerDesc.MinFilter = EGpuFilter::Linear;
	SamplerDesc.MagFilter = EGpuFilter::Linear;
	SamplerDesc.MipFilter = EGpuFilter::Point;
	SamplerDesc.AddressU = SamplerDesc.AddressV = SamplerDesc.AddressW = EGpuAddressMode::Clamp;
	Sampler = Device->CreateSampler(SamplerDesc);
	CommandList = Device->CreateCommandList();
	if (!InputLayout || !BindingLayout || !Sampler || !CommandList)
	{
		LogError("Failed to create the game user interface resources");
		return false;
	}
	FGpuTextureDesc WhiteDesc;
	WhiteDesc.Format = EGpuFormat::RGBA8_UNORM;
	WhiteDesc.DebugName = "UiWhite";
	FGpuTextureRef White = Device->CreateTexture(WhiteDesc);
	if (!White)
	{
		LogError("Failed to create the white texture of the game user interface");
		return false;
	}
	const std::uint8_t WhiteTexel[4] = {255, 255, 255, 255};
	CommandList->Open();
	CommandList->WriteTexture(White.get(), 0, 0, WhiteTexel, 4, 0);
	CommandList->Close();
	Device->ExecuteCommandList(*CommandList);
	// Handle 0 is the white texture, so a command without a picture shows its plain vertex
	// colours. The same 0 means "no texture" in the caches and in the result of CreateTexture.
	Textures[0] = FTexture{std::move(White), nullptr};
	return true;
}

// Expects tightly packed RGBA rows, so a picture 256 pixels wide has rows of 1024 bytes. Returns 0
// when the GPU texture cannot be made.
std::uint32_t FUiRenderer::CreateTexture(std::uint32_t Width, std::uint32_t Height, const std::uint8_t* RgbaPixels,
                                         const char* DebugName)
{
	FGpuTextureDesc Desc;
	Desc.Width = Width;
	Desc.Height = Height;
	Desc.Format = EGpuFormat::RGBA8_UNORM;
	Desc.DebugName = DebugName;
	FGpuTextureRef Texture = Device->CreateTexture(Desc);
	if (!Texture)
	{
		return 0;
	}
	CommandList->Open();
	CommandList->WriteTexture(Texture.get(), 0, 0, RgbaPixels, static_cast<std::size_t>(Width) * 4, 0);
	CommandList->Close();
	Device->ExecuteCommandList(*CommandList);
	const std::uint32_t Handle = NextTexture++;
	Textures[Handle] = FTexture{std::move(Texture), nullptr};
	return Handle;
}

void FUiRenderer::ReleaseTexture(std::uint32_t Handle)
{
	// Submitted commands keep their own references, so the texture lives until they finish.
	if (Handle != 0)
	{
		Textures.erase(Handle);
	}
}

FUiImageInfo FUiRenderer::GetImage(const std::string& Path)
{
	FImageEntry& Entry = Images[Path];
	// Failed entries are stamped too, so a broken picture is not tried again while it keeps being
	// requested. Once idle long enough, EndFrame drops the entry and a later request loads it
	// afresh.
	Entry.LastUsed = FrameIndex;
	if (Entry.Info.Texture != 0)
	{
		return Entry.Info;
	}
	if (Entry.Failed)
	{
		return {};
	}
	// The entry counts as failed until the end, so every early return below leaves the mark in
	// place and logs its error once.
	Entry.Failed = true;
	TResult<FDecodedImage> Image = LoadMaterialTextureImage(Path, ContentDirectory);
	if (!Image)
	{
		LogError(fmt::format("User interface picture '{}': {}", Path, Image.Error));
		return {};
	}
	const std::uint32_t Handle =
	    CreateTexture(Image.Value.Width, Image.Value.Height, Image.Value.Pixels.data(), "UiImage");
	if (Handle == 0)
	{
		LogError(fmt::format("User interface picture '{}': the GPU texture cannot be created", Path));
		return {};
	}
	Entry.Failed = false;
	Entry.Info = FUiImageInfo{Handle, Image.Value.Width, Image.Value.Height};
	return Entry.Info;
}

// Returns the raw bytes of a font file, shared by all pixel sizes baked from it, or null on
// failure.
const std::vector<std::uint8_t>* FUiRenderer::GetFontBytes(const std::string& File)
{
	if (const auto Found = FontBytes.find(File); Found != FontBytes.end())
	{
		return &Found->second;
	}
	if (FailedFontFiles.contains(File))
	{
		return nullptr;
	}
	// Set before the attempt and removed on success. EndFrame does not clear this mark, so a file
	// that failed is not read again by this renderer.
	FailedFontFiles[File] = true;
	const TResult<std::filesystem::path> FullPath = ResolveRelativeUri(ContentDirectory, File);
	if (!FullPath)
	{
		LogError(fmt::format("User interface font '{}' is not a valid asset path: {}", File, FullPath.Error));
		return nullptr;
	}
	const FFileReadResult Read = ReadFileWithinLimit(FullPath.Value, MaxFontFileBytes);
	// These cases come before the general failure check to get their own message; an empty file
	// reads successfully and would otherwise pass.
	if (Read.FailedStep == EFileReadStep::TooLarge || (Read && Read.Bytes.empty()))
	{
		LogError(fmt::format("User interface font '{}' is empty or too big", File));
		return nullptr;
	}
	if (!Read)
	{
		LogError(fmt::format("User interface font '{}' cannot be read: {}", File,
		                     DescribeFileReadFailure(Read.FailedStep, FullPath.Value, MaxFontFileBytes)));
		return nullptr;
	}
	FailedFontFiles.erase(File);
	return &(FontBytes[File] = std::vector<std::uint8_t>(Read.Bytes.begin(), Read.Bytes.end()));
}

// Makes room by dropping the baked font that was requested longest ago, together with its texture.
// Entries without an atlas are passed over, since they hold no texture and do not count towards
// the limit.
void FUiRenderer::EvictLeastRecentlyUsedFont(const FFontKey& Keep)
{
	auto Oldest = Fonts.end();
	for (auto Entry = Fonts.begin(); Entry != Fonts.end(); ++Entry)
	{
		if (Entry->first != Keep && Entry->second.Atlas &&
		    (Oldest == Fonts.end() || Entry->second.LastUsed < Oldest->second.LastUsed))
		{
			Oldest = Entry;
		}
	}
	if (Oldest != Fonts.end())
	{
		ReleaseTexture(Oldest->second.Texture);
		Fonts.erase(Oldest);
	}
}

FUiFontRef FUiRenderer::GetFont(const std::string& File, int PixelSize)
{
	// Clamping before the key is built makes out-of-range sizes share one entry with the nearest
	// allowed size.
	const int Size = std::clamp(PixelSize, MinUiFontPixelSize, MaxUiFontPixelSize);
	const FFontKey Key{File, Size};
	FFontEntry& Entry = Fonts[Key];
	Entry.LastUsed = FrameIndex;
	if (Entry.Atlas)
	{
		return {Entry.Atlas.get(), Entry.Texture};
	}
	if (Entry.Failed)
	{
		return {};
	}
	Entry.Failed = true;
	// An empty file name selects the built-in font, which needs no file access.
	std::span<const std::uint8_t> Bytes = GetUiDefaultFontData();
	if (!File.empty())
	{
		const std::vector<std::uint8_t>* Read = GetFontBytes(File);
		if (!Read)
		{
			return {};
		}
		Bytes = *Read;
	}
	TResult<std::shared_ptr<const FUiFontAtlas>> Atlas = FUiFontAtlas::Create(Bytes, Size);
	if (!Atlas)
	{
		LogError(fmt::format("User interface font '{}': {}", File.empty() ? "(built-in)" : File, Atlas.Error));
		return {};
	}
	const FUiFontAtlas& Baked = *Atlas.Value;
	// The atlas has one byte per pixel. It becomes the alpha of a white pixel, so 128 turns into
	// 255, 255, 255, 128 and the vertex colour can tint the glyph.
	std::vector<std::uint8_t> Rgba(Baked.GetPixels().size() * 4, 255);
	for (std::size_t Pixel = 0; Pixel < Baked.GetPixels().size(); ++Pixel)
	{
		Rgba[Pixel * 4 + 3] = Baked.GetPixels()[Pixel];
	}
	const std::uint32_t Handle = CreateTexture(Baked.GetWidth(), Baked.GetHeight(), Rgba.data(), "UiFont");
	if (Handle == 0)
	{
		LogError(fmt::format("User interface font '{}': the GPU texture cannot be created", File));
		return {};
	}
	Entry.Failed = false;
	Entry.Atlas = std::move(Atlas.Value);
	Entry.Texture = Handle;
	// The atlas pointer is borrowed from the cache entry, so it is valid only until that entry is
	// evicted or expires.
	const FUiFontRef Result{Entry.Atlas.get(), Entry.Texture};
	const std::size_t BakedCount = static_cast<std::size_t>(
	    std::count_if(Fonts.begin(), Fonts.end(), [](const auto& Font) { return Font.second.Atlas != nullptr; }));
	// The new font is already counted, so the cache goes one over the limit and then drops one.
	// Passing Key protects the font being returned.
	if (BakedCount > MaxCachedFonts)
	{
		EvictLeastRecentlyUsedFont(Key);
	}
	return Result;
}

// A pipeline fits the formats it was made for, so it is remade when the first colour format or the
// depth format changes. On failure the previous pipeline and its recorded formats stay as they
// were.
bool FUiRenderer::EnsurePipeline(const FGpuFramebuffer& Framebuffer)
{
	const FGpuFramebufferInfo& Info = Framebuffer.GetInfo();
	CORE_CHECK(!Info.ColorFormats.empty());
	if (Pipeline && PipelineColorFormat == Info.ColorFormats[0] && PipelineDepthFormat == Info.DepthFormat)
	{
		return true;
	}
	FGpuGraphicsPipelineRef Made = Device->CreateGraphicsPipeline(
	    MakeOverlayPipelineDesc(InputLayout, VertexShader, PixelShader, BindingLayout), Info);
	if (!Made)
	{
		LogError("Failed to create the game user interface pipeline");
		return false;
	}
	Pipeline = std::move(Made);
	PipelineColorFormat = Info.ColorFormats[0];
	PipelineDepthFormat = Info.DepthFormat;
	return true;
}

// Buffers grow but never shrink. The index headroom is 8192 * 4 = 32768 bytes, so a request for
// 40000 bytes makes a buffer of 72768, which is then kept until a list needs more.
bool FUiRenderer::EnsureBuffers(std::uint64_t VertexBytes, std::uint64_t IndexBytes)
{
	if (!VertexBuffer || VertexCapacity < VertexBytes)
	{
		const std::uint64_t ByteSize = VertexBytes + VertexHeadroomBytes;
		FGpuBufferRef Made = CreateOverlayBuffer(*Device, EOverlayBuffer::Vertices, ByteSize, "UiVertices");
		if (!Made)
		{
			LogError("Failed to create the game user interface vertex buffer");
			return false;
		}
		VertexBuffer = std::move(Made);
		VertexCapacity = ByteSize;
	}
	if (!IndexBuffer || IndexCapacity < IndexBytes)
	{
		const std::uint64_t ByteSize = IndexBytes + IndexHeadroomBytes;
		FGpuBufferRef Made = CreateOverlayBuffer(*Device, EOverlayBuffer::Indices, ByteSize, "UiIndices");
		if (!Made)
		{
			LogError("Failed to create the game user interface index buffer");
			return false;
		}
		IndexBuffer = std::move(Made);
		IndexCapacity = ByteSize;
	}
	return true;
}

FGpuTexture* FUiRenderer::FindTexture(std::uint32_t Handle) const
{
	const auto Found = Textures.find(Handle);
	return Found != Textures.end() ? Found->second.Texture.get() : nullptr;
}

FGpuBindingSet* FUiRenderer::GetBindingSet(std::uint32_t Handle)
{
	const auto Found = Textures.find(Handle);
	if (Found == Textures.end())
	{
		return nullptr;
	}
	// Made on first use and stored beside the texture, so erasing the texture drops the binding
	// set with it.
	if (!Found->second.BindingSet)
	{
		FGpuBindingSetDesc Desc;
		Desc.Items = {FGpuBindingSetItem::MakePushConstants(0, UiPushBytes),
		              FGpuBindingSetItem::MakeTexture(0, Found->second.Texture),
		              FGpuBindingSetItem::MakeSampler(0, Sampler)};
		Found->second.BindingSet = Device->CreateBindingSet(Desc, BindingLayout);
	}
	return Found->second.BindingSet.get();
}

// Returns true when there is nothing to draw, and false when the pipeline or the buffers cannot be
// made.
bool FUiRenderer::Render(const FUiDrawList& List, FGpuFramebuffer* Framebuffer)
{
	CORE_CHECK(Framebuffer != nullptr);
	if (List.Commands.empty() || List.Vertices.empty() || List.Indices.empty())
	{
		return true;
	}
	const std::uint32_t Width = Framebuffer->GetWidth();
	const std::uint32_t Height = Framebuffer->GetHeight();
	if (Width < 1 || Height < 1)
	{
		return true;
	}
	if (!EnsurePipeline(*Framebuffer) ||
	    !EnsureBuffers(List.Vertices.size() * sizeof(FUiVertex), List.Indices.size() * sizeof(std::uint32_t)))
	{
		return false;
	}
	// The writes are copies queued behind the previous frame's draws on the one queue, with
	// the layer's barriers between them, so a buffer still being read is never overwritten.
	CommandList->Open();
	CommandList->WriteBuffer(VertexBuffer.get(), List.Vertices.data(), List.Vertices.size() * sizeof(FUiVertex));
	CommandList->WriteBuffer(IndexBuffer.get(), List.Indices.data(), List.Indices.size() * sizeof(std::uint32_t));
	const float W = static_cast<float>(Width);
	const float H = static_cast<float>(Height);
	// EnsurePipeline has just set this format, so it describes the current target.
	const bool bSrgb = GetGpuFormatInfo(PipelineColorFormat).bIsSrgb;
	// Scale and offset turn pixels into clip space: on a target 800 wide, x = 400 gives 400 * 2 /
	// 800 - 1 = 0. The y scale is negative, so y = 0 gives 1 and y = H gives -1.
	const FUiPush Push{{2.0f / W, -2.0f / H, -1.0f, 1.0f}, {bSrgb ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f}};
	for (const FUiDrawCommand& Command : List.Commands)
	{
		if (Command.IndexCount == 0)
		{
			continue;
		}
		const auto Clamped = [](float Value, float Limit)
		{
			return static_cast<std::int32_t>(std::clamp(Value, 0.0f, Limit));
		};
		// The clip rectangle is rounded outwards so partly covered pixels stay visible: 10.4 to
		// 20.2 becomes 10 to 21. Clamping keeps it inside the target.
		const FGpuRect Scissor{Clamped(std::floor(Command.Clip.Min.x), W), Clamped(std::floor(Command.Clip.Min.y), H),
		                       Clamped(std::ceil(Command.Clip.Max.x), W), Clamped(std::ceil(Command.Clip.Max.y), H)};
		// A clip that lies wholly outside the target collapses to zero size after clamping.
		if (Scissor.MinX >= Scissor.MaxX || Scissor.MinY >= Scissor.MaxY)
		{
			continue;
		}
		FGpuBindingSet* Set = GetBindingSet(Command.Texture);
		// A command may name a texture that has been released; it is skipped and the rest of the
		// list still draws.
		if (!Set)
		{
			continue;
		}
		FGpuGraphicsState State;
		State.Pipeline = Pipeline.get();
		State.Framebuffer = Framebuffer;
		State.Bindings = {Set};
		State.VertexBuffers = {{VertexBuffer.get(), 0, 0}};
		State.IndexBuffer = {IndexBuffer.get(), EGpuFormat::R32_UINT, 0};
		State.Viewport = FGpuViewport::FromSize(W, H);
		State.Scissor = Scissor;
		CommandList->SetGraphicsState(State);
		CommandList->SetPushConstants(&Push, sizeof(Push));
		FGpuDrawArguments Draw;
		// For an indexed draw this field carries the number of indices.
		Draw.VertexCount = Command.IndexCount;
		Draw.StartIndexLocation = Command.FirstIndex;
		CommandList->DrawIndexed(Draw);
	}
	CommandList->Close();
	Device->ExecuteCommandList(*CommandList);
	return true;
}

// Call once per frame, after the frame's requests and drawing, since the cache ages are counted in
// calls to this method.
void FUiRenderer::EndFrame()
{
	++FrameIndex;
	for (auto Entry = Images.begin(); Entry != Images.end();)
	{
		// The counter has already moved on, so an entry used in the frame just ended has an age of
		// 1.
		if (FrameIndex - Entry->second.LastUsed > MaxUnusedFrames)
		{
			ReleaseTexture(Entry->second.Info.Texture);
			Entry = Images.erase(Entry);
		}
		else
		{
			++Entry;
		}
	}
	for (auto Entry = Fonts.begin(); Entry != Fonts.end();)
	{
		if (FrameIndex - Entry->second.LastUsed > MaxUnusedFrames)
		{
			ReleaseTexture(Entry->second.Texture);
			Entry = Fonts.erase(Entry);
		}
		else
		{
			++Entry;
		}
	}
}
