/*
 * Descriptions here are plain values that a caller fills in and hands to FGpuDevice, which makes
 * the pipeline objects. Each pipeline keeps its description by value and shares one base for its
 * Vulkan handles and push-constant range. A command list takes a pipeline through its graphics or
 * compute state. Fixed-function choices sit in the description, so a different blend, depth or
 * raster setting needs another pipeline.
 */
#pragma once

// Graphics and compute pipelines. A graphics pipeline is made for framebuffer formats
// (FGpuFramebufferInfo), not for one framebuffer, and draws into any framebuffer with those
// formats. Viewports are flipped by the layer (negative height), so clip-space +Y is up and
// counter-clockwise front faces mean counter-clockwise on screen.

#include "KorvoRHI/GpuBindings.h"
#include "KorvoRHI/GpuResources.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

enum class EGpuPrimitiveType : std::uint8_t
{
	TriangleList,
	LineList,
};

enum class EGpuBlendFactor : std::uint8_t
{
	Zero,
	One,
	SrcColor,
	InvSrcColor,
	SrcAlpha,
	InvSrcAlpha,
	DstColor,
	InvDstColor,
	DstAlpha,
	InvDstAlpha,
};

// In Vulkan, Min and Max compare the unscaled colours, so the blend factors have no effect with
// them.
enum class EGpuBlendOp : std::uint8_t
{
	Add,
	Subtract,
	Min,
	Max,
};

// One bit per channel, so values combine by adding: red and alpha is 1 + 8 = 9.
enum class EGpuColorMask : std::uint8_t
{
	None = 0,
	Red = 1,
	Green = 2,
	Blue = 4,
	Alpha = 8,
	All = 15,
};

// With SrcAlpha and InvSrcAlpha, a source of 0.8 at alpha 0.25 over 0.4 gives 0.8 x 0.25 + 0.4 x
// 0.75 = 0.5.
struct FGpuBlendTarget
{
	bool bBlendEnable = false;
	EGpuBlendFactor SrcBlend = EGpuBlendFactor::One;
	EGpuBlendFactor DestBlend = EGpuBlendFactor::Zero;
	EGpuBlendOp BlendOp = EGpuBlendOp::Add;
	EGpuBlendFactor SrcBlendAlpha = EGpuBlendFactor::One;
	EGpuBlendFactor DestBlendAlpha = EGpuBlendFactor::Zero;
	EGpuBlendOp BlendOpAlpha = EGpuBlendOp::Add;
	EGpuColorMask ColorWriteMask = EGpuColorMask::All;
};

enum class EGpuCompareFunc : std::uint8_t
{
	Never,
	Less,
	Equal,
	LessOrEqual,
	Greater,
	NotEqual,
	GreaterOrEqual,
	Always,
};

// Vulkan writes no depth while the test is off; to write unconditionally, keep the test on with
// Always. Under Less, redrawing the same surface at equal depth fails.
struct FGpuDepthState
{
	bool bDepthTestEnable = true;
	bool bDepthWriteEnable = true;
	EGpuCompareFunc DepthFunc = EGpuCompareFunc::Less;
};

enum class EGpuCullMode : std::uint8_t
{
	None,
	Back,
	Front,
};

struct FGpuRasterState
{
	EGpuCullMode CullMode = EGpuCullMode::Back;
	bool bFrontCounterClockwise = false;
	std::int32_t DepthBias = 0;
	float SlopeScaledDepthBias = 0.0f;
	float DepthBiasClamp = 0.0f;
	// Off means depth clamping instead of clipping, where the device supports it.
	bool bDepthClipEnable = true;
};

struct FGpuRenderState
{
	std::array<FGpuBlendTarget, 8> Blend{};
	FGpuDepthState Depth;
	FGpuRasterState Raster;
};

struct FGpuGraphicsPipelineDesc
{
	EGpuPrimitiveType PrimitiveType = EGpuPrimitiveType::TriangleList;
	std::shared_ptr<FGpuInputLayout> InputLayout;
	std::shared_ptr<FGpuShader> VertexShader;
	// May be null (depth-only passes).
	std::shared_ptr<FGpuShader> PixelShader;
	FGpuRenderState RenderState;
	std::vector<std::shared_ptr<FGpuBindingLayout>> BindingLayouts;
};

// The constructor sets only the device; the handles stay null until a friend fills them in.
class FGpuPipelineLayoutOwner : public FGpuResource
{
public:
	~FGpuPipelineLayoutOwner() override;

protected:
	friend class FGpuDevice;
	friend class FGpuCommandList;
	explicit FGpuPipelineLayoutOwner(VkDevice InDevice) : Device(InDevice) {}

	VkDevice Device = VK_NULL_HANDLE;
	VkPipelineLayout Layout = VK_NULL_HANDLE;
	VkPipeline Pipeline = VK_NULL_HANDLE;
	// Vulkan requires a push to name every stage of the range it overlaps, so the stages are kept
	// beside the size.
	VkShaderStageFlags PushConstantStages = 0;
	std::uint32_t PushConstantBytes = 0;
};

class FGpuGraphicsPipeline final : public FGpuPipelineLayoutOwner
{
public:
	const FGpuGraphicsPipelineDesc& GetDesc() const { return Desc; }
	const FGpuFramebufferInfo& GetFramebufferInfo() const { return FramebufferInfo; }

private:
	friend class FGpuDevice;
	FGpuGraphicsPipeline(VkDevice InDevice, FGpuGraphicsPipelineDesc InDesc, FGpuFramebufferInfo InInfo)
	    : FGpuPipelineLayoutOwner(InDevice), Desc(std::move(InDesc)), FramebufferInfo(std::move(InInfo))
	{
	}

	// Its counted references keep the shaders and layouts alive as long as the pipeline.
	FGpuGraphicsPipelineDesc Desc;
	FGpuFramebufferInfo FramebufferInfo;
};

struct FGpuComputePipelineDesc
{
	std::shared_ptr<FGpuShader> ComputeShader;
	std::vector<std::shared_ptr<FGpuBindingLayout>> BindingLayouts;
};

// No framebuffer info here: Vulkan dispatches are recorded outside render passes.
class FGpuComputePipeline final : public FGpuPipelineLayoutOwner
{
public:
	const FGpuComputePipelineDesc& GetDesc() const { return Desc; }

private:
	friend class FGpuDevice;
	FGpuComputePipeline(VkDevice InDevice, FGpuComputePipelineDesc InDesc)
	    : FGpuPipelineLayoutOwner(InDevice), Desc(std::move(InDesc))
	{
	}

	FGpuComputePipelineDesc Desc;
};

using FGpuGraphicsPipelineRef = std::shared_ptr<FGpuGraphicsPipeline>;
using FGpuComputePipelineRef = std::shared_ptr<FGpuComputePipeline>;
