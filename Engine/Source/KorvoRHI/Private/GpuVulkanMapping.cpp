/*
 * Turns the layer's enums into Vulkan values through one format table and a set of switches. The
 * functions keep no state and do not fail: a value outside its enum gets a fixed fallback.
 * GetStateUsage and IsWritableState describe the same resource states from two sides and have to
 * be kept in step.
 */
#include "GpuVulkanMapping.h"

#include <array>

namespace
{
// Pairs the layer's description of a format with its Vulkan value, so that both lookups below read
// the same row.
struct FFormatRow
{
	// Holds the name, the bytes per texel and two flags, the last of which marks depth formats.
	// RGB32_FLOAT, for example, has three channels of 4 bytes, which makes 12.
	FGpuFormatInfo Info;
	VkFormat Vulkan = VK_FORMAT_UNDEFINED;
};

// Indexed by EGpuFormat.
const std::array<FFormatRow, 13> FormatRows = {{
    {{"Unknown", 0, false, false}, VK_FORMAT_UNDEFINED},
    {{"R16_UINT", 2, false, false}, VK_FORMAT_R16_UINT},
    {{"R32_UINT", 4, false, false}, VK_FORMAT_R32_UINT},
    {{"R32_FLOAT", 4, false, false}, VK_FORMAT_R32_SFLOAT},
    {{"RG32_FLOAT", 8, false, false}, VK_FORMAT_R32G32_SFLOAT},
    {{"RGB32_FLOAT", 12, false, false}, VK_FORMAT_R32G32B32_SFLOAT},
    {{"RGBA32_FLOAT", 16, false, false}, VK_FORMAT_R32G32B32A32_SFLOAT},
    {{"RGBA8_UNORM", 4, false, false}, VK_FORMAT_R8G8B8A8_UNORM},
    {{"SRGBA8_UNORM", 4, true, false}, VK_FORMAT_R8G8B8A8_SRGB},
    {{"BGRA8_UNORM", 4, false, false}, VK_FORMAT_B8G8R8A8_UNORM},
    {{"SBGRA8_UNORM", 4, true, false}, VK_FORMAT_B8G8R8A8_SRGB},
    {{"RGBA16_FLOAT", 8, false, false}, VK_FORMAT_R16G16B16A16_SFLOAT},
    {{"D32", 4, false, true}, VK_FORMAT_D32_SFLOAT},
}};

// An index past the table yields the Unknown row, with size 0 and VK_FORMAT_UNDEFINED. The rows
// must keep the order of the enum, since nothing here checks that they match.
const FFormatRow& GetRow(EGpuFormat Format)
{
	const auto Index = static_cast<std::size_t>(Format);
	return Index < FormatRows.size() ? FormatRows[Index] : FormatRows[0];
}
} // namespace

// The reference points into the constant table and stays valid for the whole run of the program.
const FGpuFormatInfo& GetGpuFormatInfo(EGpuFormat Format)
{
	return GetRow(Format).Info;
}

VkFormat ToVkFormat(EGpuFormat Format)
{
	return GetRow(Format).Vulkan;
}

// Gives the stages, accesses and image layout that a barrier needs for a state. States that apply
// only to buffers return an undefined layout, because buffers have none.
FGpuStateUsage GetStateUsage(EGpuResourceState State)
{
	// The state does not say which shader reads the resource, so all three stages the layer knows
	// are covered.
	constexpr VkPipelineStageFlags2 ShaderStages = VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT |
	                                               VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT |
	                                               VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT;
	switch (State)
	{
	case EGpuResourceState::ConstantBuffer:
		return {ShaderStages, VK_ACCESS_2_UNIFORM_READ_BIT, VK_IMAGE_LAYOUT_UNDEFINED};
	case EGpuResourceState::VertexBuffer:
		return {VK_PIPELINE_STAGE_2_VERTEX_ATTRIBUTE_INPUT_BIT, VK_ACCESS_2_VERTEX_ATTRIBUTE_READ_BIT,
		        VK_IMAGE_LAYOUT_UNDEFINED};
	case EGpuResourceState::IndexBuffer:
		return {VK_PIPELINE_STAGE_2_INDEX_INPUT_BIT, VK_ACCESS_2_INDEX_READ_BIT, VK_IMAGE_LAYOUT_UNDEFINED};
	// Buffers can be in this state as well; the layout then has no meaning for them.
	case EGpuResourceState::ShaderResource:
		return {ShaderStages, VK_ACCESS_2_SHADER_READ_BIT, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
	case EGpuResourceState::UnorderedAccess:
		// Storage images are accessed in the general layout, and a shader may both read and write
		// them.
		return {ShaderStages, VK_ACCESS_2_SHADER_READ_BIT | VK_ACCESS_2_SHADER_WRITE_BIT, VK_IMAGE_LAYOUT_GENERAL};
	// The read access covers blending and loading earlier contents, both of which read the
	// attachment.
	case EGpuResourceState::RenderTarget:
		return {VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
		        VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT,
		        VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
	// Depth can be tested and written before or after the fragment shader, so both test stages are
	// named. The layout covers depth alone, as the one depth format in the table has no stencil.
	case EGpuResourceState::DepthWrite:
		return {VK_PIPELINE_STAGE_2_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_2_LATE_FRAGMENT_TESTS_BIT,
		        VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
		        VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL};
	case EGpuResourceState::CopySource:
		return {VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_READ_BIT,
		        VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL};
	case EGpuResourceState::CopyDest:
		return {VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT,
		        VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL};
	case EGpuResourceState::Present:
		// The acquire semaphore is waited for at all stages; presentation needs no access.
		return {VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, VK_ACCESS_2_NONE, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR};
	// Leaves the switch for the widest answer, which values outside the enum get too: all
	// commands, any memory access and the general layout.
	case EGpuResourceState::Common:
		break;
	}
	return {VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT,
	        VK_IMAGE_LAYOUT_GENERAL};
}

// True for exactly those states whose access mask in GetStateUsage contains a write. A new state
// that writes has to be added in both places.
bool IsWritableState(EGpuResourceState State)
{
	return State == EGpuResourceState::UnorderedAccess || State == EGpuResourceState::RenderTarget ||
	       State == EGpuResourceState::DepthWrite || State == EGpuResourceState::CopyDest ||
	       State == EGpuResourceState::Common;
}

// Builds the mask bit by bit; no stages give 0, and bits other than these three are dropped.
VkShaderStageFlags ToVkShaderStages(EGpuShaderStage Stages)
{
	VkShaderStageFlags Flags = 0;
	if (HasGpuShaderStage(Stages, EGpuShaderStage::Vertex))
	{
		Flags |= VK_SHADER_STAGE_VERTEX_BIT;
	}
	if (HasGpuShaderStage(Stages, EGpuShaderStage::Pixel))
	{
		Flags |= VK_SHADER_STAGE_FRAGMENT_BIT;
	}
	if (HasGpuShaderStage(Stages, EGpuShaderStage::Compute))
	{
		Flags |= VK_SHADER_STAGE_COMPUTE_BIT;
	}
	return Flags;
}

// Textures and samplers are separate descriptors here, not combined ones. Read-only and writable
// structured buffers are both storage buffers in Vulkan, so the type alone does not tell them
// apart.
VkDescriptorType ToVkDescriptorType(EGpuBindingType Type)
{
	switch (Type)
	{
	case EGpuBindingType::Texture:
		return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
	case EGpuBindingType::Sampler:
		return VK_DESCRIPTOR_TYPE_SAMPLER;
	case EGpuBindingType::ConstantBuffer:
		return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
	case EGpuBindingType::StructuredBuffer:
	case EGpuBindingType::RWStructuredBuffer:
	// Push constants use no descriptor in Vulkan, so the storage buffer type returned for them
	// describes nothing.
	case EGpuBindingType::PushConstants:
		break;
	}
	return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
}

// The Inv factors are one minus the value: a source alpha of 0.25 gives 0.75 for InvSrcAlpha.
VkBlendFactor ToVkBlendFactor(EGpuBlendFactor Factor)
{
	switch (Factor)
	{
	case EGpuBlendFactor::Zero:
		return VK_BLEND_FACTOR_ZERO;
	case EGpuBlendFactor::One:
		return VK_BLEND_FACTOR_ONE;
	case EGpuBlendFactor::SrcColor:
		return VK_BLEND_FACTOR_SRC_COLOR;
	case EGpuBlendFactor::InvSrcColor:
		return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
	case EGpuBlendFactor::SrcAlpha:
		return VK_BLEND_FACTOR_SRC_ALPHA;
	case EGpuBlendFactor::InvSrcAlpha:
		return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
	case EGpuBlendFactor::DstColor:
		return VK_BLEND_FACTOR_DST_COLOR;
	case EGpuBlendFactor::InvDstColor:
		return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
	case EGpuBlendFactor::DstAlpha:
		return VK_BLEND_FACTOR_DST_ALPHA;
	case EGpuBlendFactor::InvDstAlpha:
		return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
	}
	return VK_BLEND_FACTOR_ONE;
}

// Subtract is source minus destination. Min and Max ignore the blend factors in Vulkan.
VkBlendOp ToVkBlendOp(EGpuBlendOp Op)
{
	switch (Op)
	{
	case EGpuBlendOp::Add:
		return VK_BLEND_OP_ADD;
	case EGpuBlendOp::Subtract:
		return VK_BLEND_OP_SUBTRACT;
	case EGpuBlendOp::Min:
		return VK_BLEND_OP_MIN;
	case EGpuBlendOp::Max:
		return VK_BLEND_OP_MAX;
	}
	return VK_BLEND_OP_ADD;
}

// The new value stands on the left: Less passes when the incoming depth is smaller than the stored
// one.
VkCompareOp ToVkCompareOp(EGpuCompareFunc Func)
{
	switch (Func)
	{
	case EGpuCompareFunc::Never:
		return VK_COMPARE_OP_NEVER;
	case EGpuCompareFunc::Less:
		return VK_COMPARE_OP_LESS;
	case EGpuCompareFunc::Equal:
		return VK_COMPARE_OP_EQUAL;
	case EGpuCompareFunc::LessOrEqual:
		return VK_COMPARE_OP_LESS_OR_EQUAL;
	case EGpuCompareFunc::Greater:
		return VK_COMPARE_OP_GREATER;
	case EGpuCompareFunc::NotEqual:
		return VK_COMPARE_OP_NOT_EQUAL;
	case EGpuCompareFunc::GreaterOrEqual:
		return VK_COMPARE_OP_GREATER_OR_EQUAL;
	case EGpuCompareFunc::Always:
		return VK_COMPARE_OP_ALWAYS;
	}
	return VK_COMPARE_OP_LESS;
}

// Every value other than Linear becomes nearest filtering.
VkFilter ToVkFilter(EGpuFilter Filter)
{
	return Filter == EGpuFilter::Linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
}

VkSamplerAddressMode ToVkAddressMode(EGpuAddressMode Mode)
{
	switch (Mode)
	{
	case EGpuAddressMode::Wrap:
		return VK_SAMPLER_ADDRESS_MODE_REPEAT;
	case EGpuAddressMode::Clamp:
		return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
	case EGpuAddressMode::Mirror:
		return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
	}
	return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
}

// Gives one aspect, never a combination; Unknown counts as colour because its row is not marked as
// depth.
VkImageAspectFlags GetAspect(EGpuFormat Format)
{
	return GetGpuFormatInfo(Format).bIsDepth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
}
