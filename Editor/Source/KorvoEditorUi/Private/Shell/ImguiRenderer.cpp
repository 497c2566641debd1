/*
 * Draws ImGui's draw data into a framebuffer through the engine's GPU layer. Create sets up
 * shaders, layouts, sampler, command list and logo; BuildFonts then uploads the current context's
 * font atlas, which text needs before the first Render. Render makes or reuses the pipeline and
 * buffers, uploads all vertex and index lists, and records one indexed draw for each visible
 * command. A texture id is the address of an FGpuTexture, and binding sets are cached by that id
 * for as long as drawn frames keep using it. Uploads, clears and draws share one command list, so
 * none of these methods may run inside another's recording.
 */
#include "KorvoEditorUi/Shell/ImguiRenderer.h"

#include "KorvoAssets/ImageDecoding.h"
#include "KorvoCore/Assert.h"
#include "KorvoCore/Log.h"
#include "KorvoPlatform/ApplicationIcon.h"
#include "KorvoRHI/OverlayDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

// The lengths count 32-bit words, as the spans below expect, not bytes.
extern const std::uint32_t ImguiVertexCode[];
extern const std::size_t ImguiVertexCodeWords;
extern const std::uint32_t ImguiFragmentCode[];
extern const std::size_t ImguiFragmentCodeWords;
extern const std::uint32_t ImguiSrgbFragmentCode[];
extern const std::size_t ImguiSrgbFragmentCodeWords;

// Render binds the index buffer as R16_UINT, so an ImGui built with 32-bit indices has to stop
// here.
static_assert(sizeof(ImDrawIdx) == 2, "the renderer draws with 16-bit indices");
static_assert(sizeof(ImDrawVert) == 20, "the input layout expects ImGui's 20-byte vertex");

namespace
{
// The logo texture of the renderer made last, for windows that show it.
ImTextureID GLogoTextureId = nullptr;

void LogError(const char* Message)
{
	FLog::Write(ELogVerbosity::Error, "Editor", Message);
}

// The GPU layer keeps its upload memory between frames in chunks of 1 MiB and gives larger
// pieces back after each use. Slices that fit its chunks let a frame of megabytes reuse the same
// memory every frame instead of having fresh pages mapped (and zeroed) each time.
constexpr std::uint64_t UploadSliceBytes = 512 * 1024;

// Writes 1,200,000 bytes as 524,288, 524,288 and 151,424; zero bytes write nothing. A slice may
// end in the middle of a vertex, which does no harm because the pieces land side by side in the
// buffer.
void WriteInSlices(FGpuCommandList& CommandList, FGpuBuffer& Buffer, const void* Data, std::uint64_t Bytes,
                   std::uint64_t DestOffset)
{
	const auto* Source = static_cast<const std::uint8_t*>(Data);
	for (std::uint64_t Done = 0; Done < Bytes; Done += UploadSliceBytes)
	{
		const std::uint64_t Slice = std::min(UploadSliceBytes, Bytes - Done);
		CommandList.WriteBuffer(&Buffer, Source + Done, static_cast<std::size_t>(Slice), DestOffset + Done);
	}
}

bool IsSameRect(const FGpuRect& A, const FGpuRect& B)
{
	return A.MinX == B.MinX && A.MinY == B.MinY && A.MaxX == B.MaxX && A.MaxY == B.MaxY;
}
} // namespace

std::span<const std::uint32_t> GetImguiVertexSpirv()
{
	return {ImguiVertexCode, ImguiVertexCodeWords};
}

// An sRGB target encodes the colours written to it, so it gets a fragment shader of its own.
std::span<const std::uint32_t> GetImguiFragmentSpirv(bool bSrgbTarget)
{
	if (bSrgbTarget)
	{
		return {ImguiSrgbFragmentCode, ImguiSrgbFragmentCodeWords};
	}
	return {ImguiFragmentCode, ImguiFragmentCodeWords};
}

// Turns a clip rectangle in ImGui's display coordinates into whole framebuffer pixels, rounding
// outwards so that partly covered pixels stay in. With display origin 0 and scale 1.5, an edge
// pair of 10.5 and 20.25 becomes 15.75 and 30.375, and so 15 and 31. Returns false when nothing is
// left to draw, and OutRect must not be used then.
bool ComputeScissor(float ClipMinX, float ClipMinY, float ClipMaxX, float ClipMaxY, float DisplayX, float DisplayY,
                    float ScaleX, float ScaleY, std::int32_t FramebufferWidth, std::int32_t FramebufferHeight,
                    FScissorRect& OutRect)
{
	for (const float Value : {ClipMinX, ClipMinY, ClipMaxX, ClipMaxY, DisplayX, DisplayY, ScaleX, ScaleY})
	{
		if (!std::isfinite(Value))
		{
			return false;
		}
	}
	if (FramebufferWidth <= 0 || FramebufferHeight <= 0)
	{
		return false;
	}
	const float Width = static_cast<float>(FramebufferWidth);
	const float Height = static_cast<float>(FramebufferHeight);
	// Clamping comes before the integer casts, since casting a float outside the integer's range
	// is undefined.
	const float MinX = std::clamp((ClipMinX - DisplayX) * ScaleX, 0.0f, Width);
	const float MinY = std::clamp((ClipMinY - DisplayY) * ScaleY, 0.0f, Height);
	const float MaxX = std::clamp((ClipMaxX - DisplayX) * ScaleX, 0.0f, Width);
	const float MaxY = std::clamp((ClipMaxY - DisplayY) * ScaleY, 0.0f, Height);
	// Finite inputs can still overflow to infinity in the subtraction, and infinity times a zero
	// scale is NaN. Written as a negated comparison, the test rejects NaN along with empty and
	// inverted rectangles.
	if (!(MaxX > MinX) || !(MaxY > MinY))
	{
		return false;
	}
	OutRect.MinX = static_cast<std::int32_t>(MinX);
	OutRect.MinY = static_cast<std::int32_t>(MinY);
	OutRect.MaxX = static_cast<std::int32_t>(std::ceil(MaxX));
	OutRect.MaxY = static_cast<std::int32_t>(std::ceil(MaxY));
	return OutRect.MinX < OutRect.MaxX && OutRect.MinY < OutRect.MaxY;
}

// Gives the factors that take display coordinates to clip space as position times scale plus
// translate, with y flipped. For origin (100, 50) and size (800, 600), x has scale 0.0025 and
// translate -1.25, so 100 maps to -1 and 900 to 1. Neither size may be zero; Render returns before
// this call when one is.
FImguiPush MakeImguiPush(ImVec2 DisplayPos, ImVec2 DisplaySize)
{
	FImguiPush Push;
	Push.ScaleTranslate = {2.0f / DisplaySize.x, -2.0f / DisplaySize.y, -1.0f - DisplayPos.x * 2.0f / DisplaySize.x,
	                       1.0f + DisplayPos.y * 2.0f / DisplaySize.y};
	return Push;
}

// A constructor cannot return failure, so the work that may fail sits in Initialize. On failure
// the half-made renderer is destroyed here and the caller gets null.
std::unique_ptr<FImguiRenderer> FImguiRenderer::Create(FGpuDeviceRef Device)
{
	CORE_CHECK(Device != nullptr);
	std::unique_ptr<FImguiRenderer> Renderer(new FImguiRenderer(std::move(Device)));
	if (!Renderer->Initialize())
	{
		return nullptr;
	}
	return Renderer;
}

FImguiRenderer::FImguiRenderer(FGpuDeviceRef InDevice) : Device(std::move(InDevice)) {}

FImguiRenderer::~FImguiRenderer()
{
	// A renderer made later may have put its own logo in the global; only this renderer's id is
	// cleared.
	if (LogoTexture && GLogoTextureId == MakeTextureId(LogoTexture.get()))
	{
		GLogoTextureId = nullptr;
	}
	// Drops the cached sets while the device, sampler and textures held by the members still
	// exist.
	Bindings.clear();
}

bool FImguiRenderer::Initialize()
{
	VertexShader = Device->CreateShader({EGpuShaderStage::Vertex, "main", "ImguiVertex"}, GetImguiVertexSpirv());
	PixelShader = Device->CreateShader({EGpuShaderStage::Pixel, "main", "ImguiPixel"}, GetImguiFragmentSpirv(false));
	SrgbPixelShader =
	    Device->CreateShader({EGpuShaderStage::Pixel, "main", "ImguiSrgbPixel"}, GetImguiFragmentSpirv(true));
	if (!VertexShader || !PixelShader || !SrgbPixelShader)
	{
		LogError("Failed to create the user interface shaders");
		return false;
	}
	// Position at byte 0, texture coordinate at 8 and the four colour bytes at 16 add up to the 20
	// bytes asserted above. The offsets must follow any change to ImDrawVert.
	InputLayout = Device->CreateInputLayout({
	    {"POSITION", EGpuFormat::RG32_FLOAT, 0, 0, sizeof(ImDrawVert), false},
	    {"TEXCOORD", EGpuFormat::RG32_FLOAT, 0, 8, sizeof(ImDrawVert), false},
	    {"COLOR", EGpuFormat::RGBA8_UNORM, 0, 16, sizeof(ImDrawVert), false},
	});
	FGpuBindingLayoutDesc LayoutDesc;
	LayoutDesc.Visibility = EGpuShaderStage::AllGraphics;
	// GetBindingSet fills these same three slots, so the two lists and the shaders have to change
	// together.
	LayoutDesc.Items = {FGpuBindingLayoutItem::PushConstants(0, sizeof(FImguiPush)), FGpuBindingLayoutItem::Texture(0),
	                    FGpuBindingLayoutItem::Sampler(0)};
	BindingLayout = Device->CreateBindingLayout(LayoutDesc);
	FGpuSamplerDesc SamplerDesc;
	SamplerDesc.MinFilter = EGpuFilter::Linear;
	SamplerDesc.MagFilter = EGpuFilter::Linear;
	SamplerDesc.MipFilter = EGpuFilter::Point;
	// Clamping keeps filtering at a texture's border from blending in the opposite edge.
	SamplerDesc.AddressU = SamplerDesc.AddressV = SamplerDesc.AddressW = EGpuAddressMode::Clamp;
	SamplerDesc.MaxAnisotropy = 1.0f;
	Sampler = Device->CreateSampler(SamplerDesc);
	CommandList = Device->CreateCommandList();
	if (!InputLayout || !BindingLayout || !Sampler || !CommandList)
	{
		LogError("Failed to create the user interface resources");
		return false;
	}
	// Needs the command list made above. The result is ignored on purpose: without a logo the
	// renderer still works, and DrawLogo returns false.
	CreateLogoTexture();
	return true;
}

// Pixels must be tightly packed RGBA rows, so a width of 512 means 2,048 bytes per row. Opens and
// submits the shared command list by itself, and so cannot be called while Render is recording.
// Returns null without logging; the callers name the texture that failed.
FGpuTextureRef FImguiRenderer::CreateRgbaTexture(std::uint32_t Width, std::uint32_t Height, const std::uint8_t* Pixels,
                                                 const char* DebugName)
{
	FGpuTextureDesc Desc;
	Desc.Width = Width;
	Desc.Height = Height;
	Desc.Format = EGpuFormat::RGBA8_UNORM;
	Desc.bIsShaderResource = true;
	Desc.InitialState = EGpuResourceState::ShaderResource;
	Desc.DebugName = DebugName;
	FGpuTextureRef Texture = Device->CreateTexture(Desc);
	if (!Texture)
	{
		return nullptr;
	}
	CommandList->Open();
	CommandList->WriteTexture(Texture.get(), 0, 0, Pixels, static_cast<std::size_t>(Width) * 4);
	CommandList->Close();
	Device->ExecuteCommandList(*CommandList);
	return Texture;
}

// Uses only the 256-pixel icon. Its absence is passed over silently, while a failed decode or
// texture leaves a warning.
bool FImguiRenderer::CreateLogoTexture()
{
	const FApplicationIconImage* Icon = nullptr;
	for (const FApplicationIconImage& Image : GetApplicationIconImages())
	{
		if (Image.Size == 256)
		{
			Icon = &Image;
			break;
		}
	}
	if (Icon == nullptr)
	{
		return false;
	}
	const TResult<FDecodedImage> Decoded = DecodeImage(Icon->Png, FImageLimits{});
	if (!Decoded)
	{
		FLog::Write(ELogVerbosity::Warning, "Editor", "The logo cannot be decoded: " + Decoded.Error);
		return false;
	}
	FGpuTextureRef Texture =
	    CreateRgbaTexture(Decoded.Value.Width, Decoded.Value.Height, Decoded.Value.Pixels.data(), "KorvoLogo");
	if (!Texture)
	{
		FLog::Write(ELogVerbosity::Warning, "Editor", "Failed to create the logo texture");
		return false;
	}
	LogoTexture = std::move(Texture);
	// The global is a bare address; LogoTexture is what keeps the texture alive behind it. It
	// replaces the id of any renderer made before.
	GLogoTextureId = MakeTextureId(LogoTexture.get());
	return true;
}

// Works on the current ImGui context, whose fonts must already be added. It has to run again after
// the atlas changes.
bool FImguiRenderer::BuildFonts()
{
	ImGuiIO& Io = ImGui::GetIO();
	// Every command carries its vertex offset and Render honours it, so ImGui may start a new
	// 16-bit range inside one draw list instead of overflowing its indices.
	Io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;

	unsigned char* Pixels = nullptr;
	int Width = 0;
	int Height = 0;
	// ImGui builds the atlas here if that has not happened yet, and keeps ownership of the pixels.
	Io.Fonts->GetTexDataAsRGBA32(&Pixels, &Width, &Height);
	if (Pixels == nullptr || Width <= 0 || Height <= 0)
	{
		LogError("The font atlas is empty");
		return false;
	}
	FGpuTextureRef Texture =
	    CreateRgbaTexture(static_cast<std::uint32_t>(Width), static_cast<std::uint32_t>(Height), Pixels, "ImguiFonts");
	if (!Texture)
	{
		LogError("Failed to create the font texture");
		return false;
	}
	// The old texture is replaced only once the new one exists, so a failed rebuild leaves the
	// earlier font and its id in place.
	FontTexture = std::move(Texture);
	Io.Fonts->SetTexID(MakeTextureId(FontTexture.get()));
	return true;
}

// Render can fail the same way every frame; the flag keeps that to one log line until Render
// clears it.
void FImguiRenderer::ReportOnce(bool& bReported, const char* Message)
{
	if (!bReported)
	{
		LogError(Message);
		bReported = true;
	}
}

// Keeps a single pipeline, for the framebuffer info seen last. Drawing in turn to targets with
// different infos makes a new one at each change.
bool FImguiRenderer::EnsurePipeline(const FGpuFramebuffer& Framebuffer)
{
	const FGpuFramebufferInfo& Info = Framebuffer.GetInfo();
	CORE_CHECK(!Info.ColorFormats.empty());
	if (Pipeline && PipelineInfo == Info)
	{
		return true;
	}
	const bool bSrgbTarget = GetGpuFormatInfo(Info.ColorFormats[0]).bIsSrgb;
	FGpuGraphicsPipelineRef Made = Device->CreateGraphicsPipeline(
	    MakeOverlayPipelineDesc(InputLayout, VertexShader, bSrgbTarget ? SrgbPixelShader : PixelShader, BindingLayout),
	    Info);
	if (!Made)
	{
		ReportOnce(bReportedPipelineFailure, "Failed to create the user interface pipeline");
		return false;
	}
	// Pipeline and info change together, and only on success, so the stored info describes the
	// stored pipeline.
	Pipeline = std::move(Made);
	PipelineInfo = Info;
	return true;
}

// Buffers grow but never shrink. A frame of 3,000 vertices needs 60,000 bytes and gets that plus
// the headroom, so a slightly larger next frame fits without a new buffer. The old contents are
// not carried over, which is fine because Render writes everything again each frame.
bool FImguiRenderer::EnsureBuffers(std::uint64_t VertexBytes, std::uint64_t IndexBytes)
{
	if (!VertexBuffer || VertexBufferSize < VertexBytes)
	{
		const std::uint64_t ByteSize = VertexBytes + VertexHeadroomBytes;
		FGpuBufferRef Made = CreateOverlayBuffer(*Device, EOverlayBuffer::Vertices, ByteSize, "ImguiVertices");
		if (!Made)
		{
			ReportOnce(bReportedVertexBufferFailure, "Failed to create the user interface vertex buffer");
			return false;
		}
		VertexBuffer = std::move(Made);
		VertexBufferSize = ByteSize;
	}
	if (!IndexBuffer || IndexBufferSize < IndexBytes)
	{
		const std::uint64_t ByteSize = IndexBytes + IndexHeadroomBytes;
		FGpuBufferRef Made = CreateOverlayBuffer(*Device, EOverlayBuffer::Indices, ByteSize, "ImguiIndices");
		if (!Made)
		{
			ReportOnce(bReportedIndexBufferFailure, "Failed to create the user interface index buffer");
			return false;
		}
		IndexBuffer = std::move(Made);
		IndexBufferSize = ByteSize;
	}
	return true;
}

// Finds or makes the set for a texture and marks it as used in this frame, which saves it from the
// clean-up at the end of Render. A null id gives null; a set that could not be made stays empty
// and is tried again at the next lookup.
FGpuBindingSet* FImguiRenderer::GetBindingSet(ImTextureID TextureId)
{
	FTextureBinding& Binding = Bindings[TextureId];
	Binding.LastUsedFrame = FrameIndex;
	if (!Binding.BindingSet && TextureId != nullptr)
	{
		// The id is the texture's address; its owner keeps it alive while ImGui draws it.
		FGpuTexture* Texture = static_cast<FGpuTexture*>(TextureId);
		FGpuBindingSetDesc Desc;
		// The set is given a shared pointer recovered from the bare address, so the texture must
		// be owned by a shared pointer already.
		Desc.Items = {
		    FGpuBindingSetItem::MakePushConstants(0, sizeof(FImguiPush)),
		    FGpuBindingSetItem::MakeTexture(0, std::static_pointer_cast<FGpuTexture>(Texture->shared_from_this())),
		    FGpuBindingSetItem::MakeSampler(0, Sampler)};
		Binding.BindingSet = Device->CreateBindingSet(Desc, BindingLayout);
	}
	return Binding.BindingSet.get();
}

// Tells only whether there is an entry: an id whose set could not be made counts too.
bool FImguiRenderer::HasCachedBinding(ImTextureID TextureId) const
{
	return Bindings.contains(TextureId);
}

// The command list must be open. Only the first colour attachment is cleared.
void FImguiRenderer::ClearTarget(FGpuFramebuffer& Framebuffer, const FGpuColor& Color)
{
	CommandList->ClearTextureFloat(Framebuffer.GetDesc().ColorAttachments[0].Texture.get(), FGpuTextureSubresources{},
	                               Color);
}

// Null or empty draw data is a success, and the target is still cleared if a colour is given; a
// null ClearColor keeps what the target holds. False means the pipeline or a buffer could not be
// made, and then nothing was recorded, not even the clear.
bool FImguiRenderer::Render(const ImDrawData* DrawData, FGpuFramebuffer* Framebuffer, const FGpuColor* ClearColor)
{
	CORE_CHECK(Framebuffer != nullptr);
	// Display size times scale gives pixels: 1280 at scale 1.5 is 1920.
	const std::int32_t Width =
	    DrawData != nullptr ? static_cast<std::int32_t>(DrawData->DisplaySize.x * DrawData->FramebufferScale.x) : 0;
	const std::int32_t Height =
	    DrawData != nullptr ? static_cast<std::int32_t>(DrawData->DisplaySize.y * DrawData->FramebufferScale.y) : 0;
	const bool bHasContent = DrawData != nullptr && DrawData->CmdListsCount > 0 && DrawData->TotalVtxCount > 0 &&
	                         DrawData->TotalIdxCount > 0 && Width > 0 && Height > 0;
	// A window of zero size leaves here, before MakeImguiPush would divide by that size.
	if (!bHasContent)
	{
		if (ClearColor != nullptr)
		{
			CommandList->Open();
			ClearTarget(*Framebuffer, *ClearColor);
			CommandList->Close();
			Device->ExecuteCommandList(*CommandList);
		}
		return true;
	}
	if (!EnsurePipeline(*Framebuffer))
	{
		return false;
	}

	const std::uint64_t VertexBytes = static_cast<std::uint64_t>(DrawData->TotalVtxCount) * sizeof(ImDrawVert);
	const std::uint64_t IndexBytes = static_cast<std::uint64_t>(DrawData->TotalIdxCount) * sizeof(ImDrawIdx);
	// Comes before the command list is opened, so a failed return leaves no recording unfinished.
	if (!EnsureBuffers(VertexBytes, IndexBytes))
	{
		return false;
	}
	// The pipeline and both buffers are ready, so a later failure is news again and gets logged.
	bReportedPipelineFailure = false;
	bReportedVertexBufferFailure = false;
	bReportedIndexBufferFailure = false;
	// Counts only frames that draw. A frame without content returns earlier and leaves the cached
	// sets alone.
	++FrameIndex;

	// The writes are copies queued behind the previous frame's draws on the one queue, with the
	// layer's barriers between them, so buffers still being read are never overwritten. Each list
	// goes straight from ImGui's buffers to the upload memory: a frame of 200,000 vertices is
	// megabytes, and a gathering copy first would cost as much as the upload itself.
	CommandList->Open();
	if (ClearColor != nullptr)
	{
		ClearTarget(*Framebuffer, *ClearColor);
	}
	std::uint64_t VertexOffset = 0;
	std::uint64_t IndexOffset = 0;
	// All uploads are recorded before the first draw, so no copy comes between draws and disturbs
	// the bound state.
	for (int List = 0; List < DrawData->CmdListsCount; ++List)
	{
		const ImDrawList* DrawList = DrawData->CmdLists[List];
		const std::uint64_t ListVertexBytes = static_cast<std::uint64_t>(DrawList->VtxBuffer.Size) * sizeof(ImDrawVert);
		const std::uint64_t ListIndexBytes = static_cast<std::uint64_t>(DrawList->IdxBuffer.Size) * sizeof(ImDrawIdx);
		WriteInSlices(*CommandList, *VertexBuffer, DrawList->VtxBuffer.Data, ListVertexBytes, VertexOffset);
		WriteInSlices(*CommandList, *IndexBuffer, DrawList->IdxBuffer.Data, ListIndexBytes, IndexOffset);
		VertexOffset += ListVertexBytes;
		IndexOffset += ListIndexBytes;
	}

	const FImguiPush Push = MakeImguiPush(DrawData->DisplayPos, DrawData->DisplaySize);
	// During a resize the target may be a frame behind the display size; never cut outside it.
	const std::int32_t ClipWidth = std::min(Width, static_cast<std::int32_t>(Framebuffer->GetWidth()));
	const std::int32_t ClipHeight = std::min(Height, static_cast<std::int32_t>(Framebuffer->GetHeight()));
	// One state record for the frame: commands differ only in their binding set and scissor.
	FGpuGraphicsState State;
	State.Pipeline = Pipeline.get();
	State.Framebuffer = Framebuffer;
	State.Bindings = {nullptr};
	State.VertexBuffers = {{VertexBuffer.get(), 0, 0}};
	State.IndexBuffer = {IndexBuffer.get(), EGpuFormat::R16_UINT, 0};
	// The viewport keeps the full display size even when the target is smaller, so during a resize
	// the picture is cut off rather than squeezed.
	State.Viewport = FGpuViewport::FromSize(static_cast<float>(Width), static_cast<float>(Height));

	// Only what changes between commands is recorded: the whole state when the texture does,
	// else the scissor alone; the buffers stay bound and draws reach their ranges by offsets.
	FGpuBindingSet* BoundSet = nullptr;
	// Read only after the first draw has set it: BoundSet starts null, so the first command with a
	// set takes the full-state branch.
	FGpuRect BoundScissor;
	ImTextureID LookedUpTexture = nullptr;
	FGpuBindingSet* LookedUpSet = nullptr;
	// LookedUpTexture starts as null, which a command may also carry as its id; this flag tells
	// the two apart.
	bool bLookedUp = false;
	std::uint32_t VertexBase = 0;
	std::uint32_t IndexBase = 0;
	for (int List = 0; List < DrawData->CmdListsCount; ++List)
	{
		const ImDrawList* DrawList = DrawData->CmdLists[List];
		for (const ImDrawCmd& Command : DrawList->CmdBuffer)
		{
			// Callbacks (the reset marker too) belong to other back ends; this one has none.
			if (Command.UserCallback != nullptr || Command.ElemCount == 0)
			{
				continue;
			}
			FScissorRect Scissor;
			if (!ComputeScissor(Command.ClipRect.x, Command.ClipRect.y, Command.ClipRect.z, Command.ClipRect.w,
			                    DrawData->DisplayPos.x, DrawData->DisplayPos.y, DrawData->FramebufferScale.x,
			                    DrawData->FramebufferScale.y, ClipWidth, ClipHeight, Scissor))
			{
				continue;
			}
			const ImTextureID TextureId = Command.GetTexID();
			// Commands in a row with the same texture share one lookup in the map.
			if (!bLookedUp || TextureId != LookedUpTexture)
			{
				LookedUpSet = GetBindingSet(TextureId);
				LookedUpTexture = TextureId;
				bLookedUp = true;
			}
			// Only this command is dropped; the rest of the frame is drawn and Render still
			// returns true.
			if (LookedUpSet == nullptr)
			{
				continue;
			}
			const FGpuRect Rect{Scissor.MinX, Scissor.MinY, Scissor.MaxX, Scissor.MaxY};
			// Font text in rectangle A, font text in rectangle B and an image in B record a full
			// state, a scissor and a full state, with one draw after each.
			if (LookedUpSet != BoundSet)
			{
				State.Bindings[0] = LookedUpSet;
				State.Scissor = Rect;
				CommandList->SetGraphicsState(State);
				CommandList->SetPushConstants(&Push, sizeof(Push));
				BoundSet = LookedUpSet;
				BoundScissor = Rect;
			}
			else if (!IsSameRect(Rect, BoundScissor))
			{
				CommandList->SetScissor(Rect);
				BoundScissor = Rect;
			}
			FGpuDrawArguments Draw;
			// For an indexed draw this is the number of indices. The start vertex is added to each
			// 16-bit index, which is how lists reach vertices beyond 65,535 in the shared buffer.
			Draw.VertexCount = Command.ElemCount;
			Draw.StartIndexLocation = Command.IdxOffset + IndexBase;
			Draw.StartVertexLocation = Command.VtxOffset + VertexBase;
			CommandList->DrawIndexed(Draw);
		}
		// These bases count elements where the upload loop counted bytes. After a first list of
		// 100 vertices and 150 indices, the second lies at bytes 2,000 and 300 there, and at
		// vertex 100 and index 150 here. Both loops must walk the lists in the same order, and the
		// bases move on even when commands were skipped.
		VertexBase += static_cast<std::uint32_t>(DrawList->VtxBuffer.Size);
		IndexBase += static_cast<std::uint32_t>(DrawList->IdxBuffer.Size);
	}
	CommandList->Close();
	Device->ExecuteCommandList(*CommandList);

	// Sets not looked up in this frame go, so the cache does not pile up entries for textures
	// ImGui has stopped drawing.
	std::erase_if(Bindings, [&](const auto& Entry) { return Entry.second.LastUsedFrame != FrameIndex; });
	return true;
}

// Const is dropped only because ImTextureID is a plain pointer. GetBindingSet casts the id back to
// FGpuTexture, so ids handed to ImGui must come from this conversion.
ImTextureID FImguiRenderer::MakeTextureId(const FGpuTexture* Texture)
{
	return const_cast<FGpuTexture*>(Texture);
}

// Null until a renderer has made its logo, and again once that renderer is destroyed.
ImTextureID FImguiRenderer::GetLogoTextureId()
{
	return GLogoTextureId;
}

// Must be called inside an ImGui window. On false no item was added, so the caller can put
// something else in its place.
bool FImguiRenderer::DrawLogo(float Size)
{
	if (GLogoTextureId == nullptr)
	{
		return false;
	}
	ImGui::Image(GLogoTextureId, ImVec2(Size, Size), ImVec2(0, 0), ImVec2(1, 1));
	return true;
}
