#pragma once

// Plain vocabulary of the GPU layer: formats, resource states, shader stages and the small
// records that descriptions and commands share. Nothing here touches Vulkan.

#include <array>
#include <cstdint>
#include <string_view>

enum class EGpuFormat : std::uint8_t
{
	Unknown,
	R16_UINT,
	R32_UINT,
	R32_FLOAT,
	RG32_FLOAT,
	RGB32_FLOAT,
	RGBA32_FLOAT,
	RGBA8_UNORM,
	SRGBA8_UNORM,
	BGRA8_UNORM,
	SBGRA8_UNORM,
	RGBA16_FLOAT,
	D32,
};

struct FGpuFormatInfo
{
	std::string_view Name = "Unknown";
	std::uint32_t BytesPerTexel = 0;
	bool bIsSrgb = false;
	bool bIsDepth = false;
};

// Static facts of a format; Unknown for values outside the enumeration.
const FGpuFormatInfo& GetGpuFormatInfo(EGpuFormat Format);

// States a resource can be in. Every resource has a default state (its initial state) and
// every command list returns what it touched to that state when it closes, so lists can be
// recorded in any order and executed in submission order.
enum class EGpuResourceState : std::uint8_t
{
	Common,
	ConstantBuffer,
	VertexBuffer,
	IndexBuffer,
	ShaderResource,
	UnorderedAccess,
	RenderTarget,
	DepthWrite,
	CopySource,
	CopyDest,
	Present,
};

enum class EGpuShaderStage : std::uint8_t
{
	None = 0,
	Vertex = 1,
	Pixel = 2,
	Compute = 4,
	AllGraphics = Vertex | Pixel,
	All = Vertex | Pixel | Compute,
};

constexpr EGpuShaderStage operator|(EGpuShaderStage A, EGpuShaderStage B)
{
	return static_cast<EGpuShaderStage>(static_cast<std::uint8_t>(A) | static_cast<std::uint8_t>(B));
}

constexpr bool HasGpuShaderStage(EGpuShaderStage Set, EGpuShaderStage Stage)
{
	return (static_cast<std::uint8_t>(Set) & static_cast<std::uint8_t>(Stage)) != 0;
}

enum class EGpuMessageSeverity : std::uint8_t
{
	Info,
	Warning,
	Error,
	Fatal,
};

// Receives the layer's own failure reports and, when the validation layer is on, Vulkan's
// validation messages. The text may be null. Called on the thread that made the failing call.
class IGpuMessageCallback
{
public:
	virtual ~IGpuMessageCallback() = default;
	virtual void Message(EGpuMessageSeverity Severity, const char* Text) = 0;
};

struct FGpuViewport
{
	float MinX = 0.0f;
	float MinY = 0.0f;
	float MaxX = 0.0f;
	float MaxY = 0.0f;
	float MinZ = 0.0f;
	float MaxZ = 1.0f;

	static FGpuViewport FromSize(float Width, float Height)
	{
		return FGpuViewport{0.0f, 0.0f, Width, Height, 0.0f, 1.0f};
	}
};

// Pixel rectangle with exclusive max edges.
struct FGpuRect
{
	std::int32_t MinX = 0;
	std::int32_t MinY = 0;
	std::int32_t MaxX = 0;
	std::int32_t MaxY = 0;
};

using FGpuColor = std::array<float, 4>;

// A range of mip levels and array slices; the defaults cover the whole texture.
struct FGpuTextureSubresources
{
	static constexpr std::uint32_t AllMips = ~0u;
	static constexpr std::uint32_t AllSlices = ~0u;

	std::uint32_t BaseMip = 0;
	std::uint32_t MipCount = AllMips;
	std::uint32_t BaseSlice = 0;
	std::uint32_t SliceCount = AllSlices;
};

// One mip level of one array slice (a cube face is a slice).
struct FGpuTextureSlice
{
	std::uint32_t Mip = 0;
	std::uint32_t ArraySlice = 0;
};
