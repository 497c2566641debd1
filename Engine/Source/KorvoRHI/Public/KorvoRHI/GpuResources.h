#pragma once

// GPU objects of the layer: buffers, textures, samplers, shaders, input layouts, framebuffers
// and timer queries. Each is held through a counted reference (std::shared_ptr); command lists
// keep references to everything they record until the GPU has finished the work, so dropping
// the last user reference is always safe. Objects are made by FGpuDevice and must not outlive it.

#include "KorvoRHI/GpuTypes.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FGpuDevice;
class FGpuCommandList;
class FGpuMemoryAllocator;
struct FGpuMemoryBlock;

// Buffers and images never share a memory block.
enum class EGpuMemoryUse : std::uint8_t
{
	Buffer,
	Image,
};

// Where an object's memory lies: a range of one of the device's memory blocks, given back when
// the object goes.
struct FGpuMemoryRange
{
	std::shared_ptr<FGpuMemoryAllocator> Allocator;
	FGpuMemoryBlock* Block = nullptr;
	VkDeviceMemory Memory = VK_NULL_HANDLE;
	VkDeviceSize Offset = 0;
	VkDeviceSize Size = 0;
	// Host-visible memory only: the range's first byte, mapped for the block's whole life.
	std::uint8_t* Mapped = nullptr;
};

class FGpuResource : public std::enable_shared_from_this<FGpuResource>
{
public:
	virtual ~FGpuResource() = default;
	FGpuResource() = default;
	FGpuResource(const FGpuResource&) = delete;
	FGpuResource& operator=(const FGpuResource&) = delete;
};

struct FGpuBufferDesc
{
	std::uint64_t ByteSize = 0;
	bool bIsVertexBuffer = false;
	bool bIsIndexBuffer = false;
	bool bIsConstantBuffer = false;
	// Read-only structured buffer (register tN) and read-write structured buffer (register uN).
	bool bIsStructuredBuffer = false;
	bool bCanHaveUavs = false;
	EGpuResourceState InitialState = EGpuResourceState::Common;
	std::string DebugName;
};

class FGpuBuffer final : public FGpuResource
{
public:
	~FGpuBuffer() override;
	const FGpuBufferDesc& GetDesc() const { return Desc; }

private:
	friend class FGpuDevice;
	friend class FGpuCommandList;
	friend class FGpuBindingSet;
	FGpuBuffer(VkDevice InDevice, FGpuBufferDesc InDesc) : Device(InDevice), Desc(std::move(InDesc)) {}

	VkDevice Device = VK_NULL_HANDLE;
	FGpuBufferDesc Desc;
	VkBuffer Buffer = VK_NULL_HANDLE;
	FGpuMemoryRange Memory;
};

enum class EGpuTextureDimension : std::uint8_t
{
	Texture2D,
	Texture2DArray,
	Texture3D,
	TextureCube,
	TextureCubeArray,
};

struct FGpuTextureDesc
{
	std::uint32_t Width = 1;
	std::uint32_t Height = 1;
	std::uint32_t Depth = 1;
	// Slices of an array; 6 for a cube, 6 per cube for a cube array.
	std::uint32_t ArraySize = 1;
	std::uint32_t MipLevels = 1;
	EGpuFormat Format = EGpuFormat::Unknown;
	EGpuTextureDimension Dimension = EGpuTextureDimension::Texture2D;
	bool bIsShaderResource = true;
	bool bIsRenderTarget = false;
	EGpuResourceState InitialState = EGpuResourceState::ShaderResource;
	std::string DebugName;
};

class FGpuTexture final : public FGpuResource
{
public:
	~FGpuTexture() override;
	const FGpuTextureDesc& GetDesc() const { return Desc; }

private:
	friend class FGpuDevice;
	friend class FGpuCommandList;
	friend class FGpuBindingSet;
	FGpuTexture(VkDevice InDevice, FGpuTextureDesc InDesc) : Device(InDevice), Desc(std::move(InDesc)) {}

	VkDevice Device = VK_NULL_HANDLE;
	FGpuTextureDesc Desc;
	VkImage Image = VK_NULL_HANDLE;
	FGpuMemoryRange Memory;
	// View over every mip and slice, in the texture's own dimension, for shader reads.
	VkImageView ShaderView = VK_NULL_HANDLE;
	// Wrapped images (swapchain images) belong to someone else.
	bool bOwnsImage = true;
	// The image content is undefined until its first use in a command list.
	bool bLayoutDefined = false;
};

enum class EGpuFilter : std::uint8_t
{
	Point,
	Linear,
};

enum class EGpuAddressMode : std::uint8_t
{
	Wrap,
	Clamp,
	Mirror,
};

struct FGpuSamplerDesc
{
	EGpuFilter MinFilter = EGpuFilter::Linear;
	EGpuFilter MagFilter = EGpuFilter::Linear;
	EGpuFilter MipFilter = EGpuFilter::Linear;
	EGpuAddressMode AddressU = EGpuAddressMode::Clamp;
	EGpuAddressMode AddressV = EGpuAddressMode::Clamp;
	EGpuAddressMode AddressW = EGpuAddressMode::Clamp;
	// 1 (off) or more, up to the device's limit (GetMaxSamplerAnisotropy).
	float MaxAnisotropy = 1.0f;
};

class FGpuSampler final : public FGpuResource
{
public:
	~FGpuSampler() override;
	const FGpuSamplerDesc& GetDesc() const { return Desc; }

private:
	friend class FGpuDevice;
	friend class FGpuBindingSet;
	FGpuSampler(VkDevice InDevice, FGpuSamplerDesc InDesc) : Device(InDevice), Desc(InDesc) {}

	VkDevice Device = VK_NULL_HANDLE;
	FGpuSamplerDesc Desc;
	VkSampler Sampler = VK_NULL_HANDLE;
};

struct FGpuShaderDesc
{
	EGpuShaderStage Stage = EGpuShaderStage::None;
	std::string EntryName = "main";
	std::string DebugName;
};

class FGpuShader final : public FGpuResource
{
public:
	~FGpuShader() override;
	const FGpuShaderDesc& GetDesc() const { return Desc; }

private:
	friend class FGpuDevice;
	FGpuShader(VkDevice InDevice, FGpuShaderDesc InDesc) : Device(InDevice), Desc(std::move(InDesc)) {}

	VkDevice Device = VK_NULL_HANDLE;
	FGpuShaderDesc Desc;
	VkShaderModule Module = VK_NULL_HANDLE;
};

// One vertex attribute; its shader location is its index in the attribute list.
struct FGpuVertexAttribute
{
	std::string Name;
	EGpuFormat Format = EGpuFormat::Unknown;
	std::uint32_t BufferIndex = 0;
	std::uint32_t Offset = 0;
	std::uint32_t ElementStride = 0;
	bool bIsInstanced = false;
};

class FGpuInputLayout final : public FGpuResource
{
public:
	const std::vector<FGpuVertexAttribute>& GetAttributes() const { return Attributes; }

private:
	friend class FGpuDevice;
	explicit FGpuInputLayout(std::vector<FGpuVertexAttribute> InAttributes) : Attributes(std::move(InAttributes)) {}

	std::vector<FGpuVertexAttribute> Attributes;
	std::vector<VkVertexInputBindingDescription> Bindings;
	std::vector<VkVertexInputAttributeDescription> VulkanAttributes;
};

// A colour or depth attachment: one mip level of one slice.
struct FGpuFramebufferAttachment
{
	std::shared_ptr<FGpuTexture> Texture;
	FGpuTextureSlice Slice;
};

struct FGpuFramebufferDesc
{
	std::vector<FGpuFramebufferAttachment> ColorAttachments;
	FGpuFramebufferAttachment DepthAttachment;
};

// What a pipeline needs to know of the framebuffers it draws into.
struct FGpuFramebufferInfo
{
	std::vector<EGpuFormat> ColorFormats;
	EGpuFormat DepthFormat = EGpuFormat::Unknown;
	std::uint32_t SampleCount = 1;

	bool operator==(const FGpuFramebufferInfo&) const = default;
};

class FGpuFramebuffer final : public FGpuResource
{
public:
	~FGpuFramebuffer() override;
	const FGpuFramebufferDesc& GetDesc() const { return Desc; }
	const FGpuFramebufferInfo& GetInfo() const { return Info; }
	std::uint32_t GetWidth() const { return Width; }
	std::uint32_t GetHeight() const { return Height; }

private:
	friend class FGpuDevice;
	friend class FGpuCommandList;
	FGpuFramebuffer(VkDevice InDevice, FGpuFramebufferDesc InDesc) : Device(InDevice), Desc(std::move(InDesc)) {}

	VkDevice Device = VK_NULL_HANDLE;
	FGpuFramebufferDesc Desc;
	FGpuFramebufferInfo Info;
	std::uint32_t Width = 0;
	std::uint32_t Height = 0;
	std::vector<VkImageView> ColorViews;
	VkImageView DepthView = VK_NULL_HANDLE;
};

// Two timestamps around recorded work; the device polls and reads them without waiting.
class FGpuTimerQuery final : public FGpuResource
{
public:
	~FGpuTimerQuery() override;

private:
	friend class FGpuDevice;
	friend class FGpuCommandList;
	FGpuTimerQuery(FGpuDevice* InOwner, VkDevice InDevice) : Owner(InOwner), Device(InDevice) {}

	FGpuDevice* Owner = nullptr;
	VkDevice Device = VK_NULL_HANDLE;
	VkQueryPool Pool = VK_NULL_HANDLE;
	bool bStarted = false;
	bool bResolved = false;
	float Seconds = 0.0f;
};

using FGpuBufferRef = std::shared_ptr<FGpuBuffer>;
using FGpuTextureRef = std::shared_ptr<FGpuTexture>;
using FGpuSamplerRef = std::shared_ptr<FGpuSampler>;
using FGpuShaderRef = std::shared_ptr<FGpuShader>;
using FGpuInputLayoutRef = std::shared_ptr<FGpuInputLayout>;
using FGpuFramebufferRef = std::shared_ptr<FGpuFramebuffer>;
using FGpuTimerQueryRef = std::shared_ptr<FGpuTimerQuery>;
