/*
 * Builds graphics and compute pipelines from shaders, binding layouts and fixed state. Both
 * creation methods follow the same path: check the shaders, let CollectLayouts merge the push
 * constants, append the set layout handles, create the pipeline layout, then create the pipeline
 * itself. FLayoutParts carries the merged data between these steps. The order matters, because
 * CollectLayouts is also what rules out null layouts before their handles are read. Push-constant
 * stages and size are stored on the finished pipeline object.
 */
#include "KorvoRHI/GpuDevice.h"

#include "GpuVulkanMapping.h"

#include <fmt/format.h>

#include <array>

namespace
{
// Input for one VkPipelineLayout. PushBytes of 0 means that no push constants have been seen.
// CollectLayouts fills the push fields, its callers fill SetLayouts.
struct FLayoutParts
{
	std::vector<VkDescriptorSetLayout> SetLayouts;
	VkShaderStageFlags PushStages = 0;
	std::uint32_t PushBytes = 0;
};

// Empty when the layouts combine into one pipeline layout; otherwise why not.
std::string CollectLayouts(const std::vector<std::shared_ptr<FGpuBindingLayout>>& Layouts, FLayoutParts& OutParts)
{
	for (std::size_t Set = 0; Set < Layouts.size(); ++Set)
	{
		if (Layouts[Set] == nullptr)
		{
			return fmt::format("Binding layout {} of the pipeline is missing.", Set);
		}
		for (const FGpuBindingLayoutItem& Item : Layouts[Set]->GetDesc().Items)
		{
			if (Item.Type != EGpuBindingType::PushConstants)
			{
				continue;
			}
			// Layouts share one push-constant block, so their sizes must match: 16 and 16 merge
			// into 16 bytes, 16 and 32 are refused.
			if (OutParts.PushBytes != 0 && OutParts.PushBytes != Item.Size)
			{
				return fmt::format("The pipeline's binding layouts disagree on the push-constant size ({} and {}).",
				                   OutParts.PushBytes, Item.Size);
			}
			OutParts.PushBytes = Item.Size;
			// Stages add up, so a block declared in a vertex layout and in a pixel layout becomes
			// visible to both.
			OutParts.PushStages |= ToVkShaderStages(Layouts[Set]->GetDesc().Visibility);
		}
	}
	return std::string();
}

// Hands the result code back through OutResult so that the caller can pass it to Check with a
// suitable name. The returned handle is null on every failure.
VkPipelineLayout MakePipelineLayout(VkDevice Device, const FLayoutParts& Parts, VkResult& OutResult)
{
	// One range starting at offset 0 serves all stages.
	const VkPushConstantRange Range{Parts.PushStages, 0, Parts.PushBytes};
	VkPipelineLayoutCreateInfo Info{};
	Info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
	Info.setLayoutCount = static_cast<std::uint32_t>(Parts.SetLayouts.size());
	Info.pSetLayouts = Parts.SetLayouts.data();
	// Vulkan forbids a range of size 0, so without push constants the count is 0 and the range
	// pointer is ignored.
	Info.pushConstantRangeCount = Parts.PushBytes > 0 ? 1 : 0;
	Info.pPushConstantRanges = &Range;
	VkPipelineLayout Layout = VK_NULL_HANDLE;
	OutResult = vkCreatePipelineLayout(Device, &Info, nullptr, &Layout);
	return OutResult == VK_SUCCESS ? Layout : VK_NULL_HANDLE;
}

VkPipelineShaderStageCreateInfo MakeStage(const FGpuShader& Shader, VkShaderStageFlagBits Stage, VkShaderModule Module)
{
	VkPipelineShaderStageCreateInfo Info{};
	Info.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
	Info.stage = Stage;
	Info.module = Module;
	// Only the pointer to the characters is kept, so the entry name must stay alive until the
	// pipeline has been created.
	Info.pName = Shader.GetDesc().EntryName.c_str();
	return Info;
}
} // namespace

// The formats come from FramebufferInfo rather than from a framebuffer object, so one pipeline can
// draw into any framebuffer with the same formats. The vertex shader's debug name stands for the
// pipeline in failure messages.
FGpuGraphicsPipelineRef FGpuDevice::CreateGraphicsPipeline(const FGpuGraphicsPipelineDesc& PipelineDesc,
                                                           const FGpuFramebufferInfo& FramebufferInfo)
{
	// The pixel shader may be absent, for instance when only depth is drawn. The null tests come
	// first so that GetDesc is never called on a missing shader.
	if (PipelineDesc.VertexShader == nullptr || PipelineDesc.VertexShader->GetDesc().Stage != EGpuShaderStage::Vertex ||
	    (PipelineDesc.PixelShader != nullptr && PipelineDesc.PixelShader->GetDesc().Stage != EGpuShaderStage::Pixel))
	{
		Report(EGpuMessageSeverity::Error, "A graphics pipeline needs a vertex shader and at most one pixel shader.");
		return nullptr;
	}
	// This also bounds the index into RenderState.Blend further down, which is read once per
	// colour format: 8 formats use indices 0 to 7, and 9 are refused.
	if (FramebufferInfo.ColorFormats.size() > 8)
	{
		Report(EGpuMessageSeverity::Error, "A graphics pipeline can draw into at most 8 colour attachments.");
		return nullptr;
	}
	FLayoutParts Parts;
	if (const std::string Problem = CollectLayouts(PipelineDesc.BindingLayouts, Parts); !Problem.empty())
	{
		Report(EGpuMessageSeverity::Error, Problem);
		return nullptr;
	}
	// The order must stay that of BindingLayouts, because element 0 becomes descriptor set 0.
	// CollectLayouts has already refused null entries.
	for (const std::shared_ptr<FGpuBindingLayout>& Layout : PipelineDesc.BindingLayouts)
	{
		Parts.SetLayouts.push_back(Layout->SetLayout);
	}
	FGpuGraphicsPipelineRef Pipeline(new FGpuGraphicsPipeline(Desc.Device, PipelineDesc, FramebufferInfo));
	VkResult Result = VK_SUCCESS;
	Pipeline->Layout = MakePipelineLayout(Desc.Device, Parts, Result);
	if (!Check(Result, "create a pipeline layout", PipelineDesc.VertexShader->GetDesc().DebugName))
	{
		return nullptr;
	}
	// Vulkan requires a push to name all the stages of the range it touches, so the merged stages
	// are kept along with the size.
	Pipeline->PushConstantStages = Parts.PushStages;
	Pipeline->PushConstantBytes = Parts.PushBytes;

	std::vector<VkPipelineShaderStageCreateInfo> Stages;
	Stages.push_back(
	    MakeStage(*PipelineDesc.VertexShader, VK_SHADER_STAGE_VERTEX_BIT, PipelineDesc.VertexShader->Module));
	if (PipelineDesc.PixelShader != nullptr)
	{
		Stages.push_back(
		    MakeStage(*PipelineDesc.PixelShader, VK_SHADER_STAGE_FRAGMENT_BIT, PipelineDesc.PixelShader->Module));
	}

	VkPipelineVertexInputStateCreateInfo VertexInput{};
	VertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
	// Without an input layout both counts stay 0, which suits a vertex shader that derives its
	// vertices from the vertex index.
	if (PipelineDesc.InputLayout != nullptr)
	{
		VertexInput.vertexBindingDescriptionCount =
		    static_cast<std::uint32_t>(PipelineDesc.InputLayout->Bindings.size());
		VertexInput.pVertexBindingDescriptions = PipelineDesc.InputLayout->Bindings.data();
		VertexInput.vertexAttributeDescriptionCount =
		    static_cast<std::uint32_t>(PipelineDesc.InputLayout->VulkanAttributes.size());
		VertexInput.pVertexAttributeDescriptions = PipelineDesc.InputLayout->VulkanAttributes.data();
	}
	VkPipelineInputAssemblyStateCreateInfo Assembly{};
	Assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
	// Any primitive type other than LineList is drawn as a triangle list.
	Assembly.topology = PipelineDesc.PrimitiveType == EGpuPrimitiveType::LineList ? VK_PRIMITIVE_TOPOLOGY_LINE_LIST
	                                                                              : VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
	// Only the counts are given here. The rectangles themselves are dynamic state and must be set
	// in the command buffer before drawing.
	VkPipelineViewportStateCreateInfo Viewport{};
	Viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
	Viewport.viewportCount = 1;
	Viewport.scissorCount = 1;

	const FGpuRasterState& Raster = PipelineDesc.RenderState.Raster;
	VkPipelineRasterizationStateCreateInfo Rasterizer{};
	Rasterizer.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
	// Turning depth clipping off is done by clamping depth, which needs a device feature. Where
	// bHasDepthClamp is false the pipeline goes on clipping.
	Rasterizer.depthClampEnable = !Raster.bDepthClipEnable && bHasDepthClamp ? VK_TRUE : VK_FALSE;
	Rasterizer.polygonMode = VK_POLYGON_MODE_FILL;
	Rasterizer.cullMode = Raster.CullMode == EGpuCullMode::Back    ? VK_CULL_MODE_BACK_BIT
	                      : Raster.CullMode == EGpuCullMode::Front ? VK_CULL_MODE_FRONT_BIT
	                                                               : VK_CULL_MODE_NONE;
	Rasterizer.frontFace = Raster.bFrontCounterClockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
	// Either a constant or a slope bias switches biasing on; DepthBiasClamp alone does not.
	Rasterizer.depthBiasEnable = Raster.DepthBias != 0 || Raster.SlopeScaledDepthBias != 0.0f ? VK_TRUE : VK_FALSE;
	Rasterizer.depthBiasConstantFactor = static_cast<float>(Raster.DepthBias);
	Rasterizer.depthBiasClamp = Raster.DepthBiasClamp;
	Rasterizer.depthBiasSlopeFactor = Raster.SlopeScaledDepthBias;
	// Widths other than 1 would need the wideLines feature.
	Rasterizer.lineWidth = 1.0f;

	VkPipelineMultisampleStateCreateInfo Multisample{};
	Multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
	// Matches CreateTexture, which makes its images with one sample; attachments and pipeline must
	// agree on the count.
	Multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;

	const FGpuDepthState& Depth = PipelineDesc.RenderState.Depth;
	// Without a depth format, testing and writing are forced off whatever the render state asks
	// for. The stencil test stays off through the zero initialisation.
	const bool bHasDepth = FramebufferInfo.DepthFormat != EGpuFormat::Unknown;
	VkPipelineDepthStencilStateCreateInfo DepthStencil{};
	DepthStencil.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
	DepthStencil.depthTestEnable = bHasDepth && Depth.bDepthTestEnable ? VK_TRUE : VK_FALSE;
	DepthStencil.depthWriteEnable = bHasDepth && Depth.bDepthWriteEnable ? VK_TRUE : VK_FALSE;
	DepthStencil.depthCompareOp = ToVkCompareOp(Depth.DepthFunc);

	// Both lists grow in the same loop, so the blend state and the rendering info always have
	// equal counts, as Vulkan requires.
	std::vector<VkPipelineColorBlendAttachmentState> Attachments;
	std::vector<VkFormat> ColorFormats;
	for (std::size_t Index = 0; Index < FramebufferInfo.ColorFormats.size(); ++Index)
	{
		const FGpuBlendTarget& Target = PipelineDesc.RenderState.Blend[Index];
		VkPipelineColorBlendAttachmentState Attachment{};
		Attachment.blendEnable = Target.bBlendEnable ? VK_TRUE : VK_FALSE;
		Attachment.srcColorBlendFactor = ToVkBlendFactor(Target.SrcBlend);
		Attachment.dstColorBlendFactor = ToVkBlendFactor(Target.DestBlend);
		Attachment.colorBlendOp = ToVkBlendOp(Target.BlendOp);
		Attachment.srcAlphaBlendFactor = ToVkBlendFactor(Target.SrcBlendAlpha);
		Attachment.dstAlphaBlendFactor = ToVkBlendFactor(Target.DestBlendAlpha);
		Attachment.alphaBlendOp = ToVkBlendOp(Target.BlendOpAlpha);
		// Unlike the blend factors, the mask is cast without a mapping, so its bits have to follow
		// VkColorComponentFlagBits.
		Attachment.colorWriteMask = static_cast<VkColorComponentFlags>(Target.ColorWriteMask);
		Attachments.push_back(Attachment);
		ColorFormats.push_back(ToVkFormat(FramebufferInfo.ColorFormats[Index]));
	}
	VkPipelineColorBlendStateCreateInfo Blend{};
	Blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
	Blend.attachmentCount = static_cast<std::uint32_t>(Attachments.size());
	Blend.pAttachments = Attachments.data();

	const std::array<VkDynamicState, 2> DynamicStates = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
	VkPipelineDynamicStateCreateInfo Dynamic{};
	Dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
	Dynamic.dynamicStateCount = static_cast<std::uint32_t>(DynamicStates.size());
	Dynamic.pDynamicStates = DynamicStates.data();

	// Dynamic rendering: this structure, chained through pNext, states the attachment formats in
	// place of a VkRenderPass, and renderPass stays null. The same formats must be used when
	// rendering begins.
	VkPipelineRenderingCreateInfo Rendering{};
	Rendering.sType = VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO;
	Rendering.colorAttachmentCount = static_cast<std::uint32_t>(ColorFormats.size());
	Rendering.pColorAttachmentFormats = ColorFormats.data();
	Rendering.depthAttachmentFormat = bHasDepth ? ToVkFormat(FramebufferInfo.DepthFormat) : VK_FORMAT_UNDEFINED;

	// The structure only points at the local state above, so all of those locals have to live
	// until the create call returns.
	VkGraphicsPipelineCreateInfo Info{};
	Info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
	Info.pNext = &Rendering;
	Info.stageCount = static_cast<std::uint32_t>(Stages.size());
	Info.pStages = Stages.data();
	Info.pVertexInputState = &VertexInput;
	Info.pInputAssemblyState = &Assembly;
	Info.pViewportState = &Viewport;
	Info.pRasterizationState = &Rasterizer;
	Info.pMultisampleState = &Multisample;
	Info.pDepthStencilState = &DepthStencil;
	Info.pColorBlendState = &Blend;
	Info.pDynamicState = &Dynamic;
	Info.layout = Pipeline->Layout;
	if (!Check(vkCreateGraphicsPipelines(Desc.Device, VK_NULL_HANDLE, 1, &Info, nullptr, &Pipeline->Pipeline),
	           "create a graphics pipeline", PipelineDesc.VertexShader->GetDesc().DebugName))
	{
		// The output is reset to null on failure, while the pipeline layout made earlier stays in
		// the object that is being released.
		Pipeline->Pipeline = VK_NULL_HANDLE;
		return nullptr;
	}
	return Pipeline;
}

// The compute counterpart needs just one stage and a layout, with no attachment or raster state.
FGpuComputePipelineRef FGpuDevice::CreateComputePipeline(const FGpuComputePipelineDesc& PipelineDesc)
{
	if (PipelineDesc.ComputeShader == nullptr ||
	    PipelineDesc.ComputeShader->GetDesc().Stage != EGpuShaderStage::Compute)
	{
		Report(EGpuMessageSeverity::Error, "A compute pipeline needs a compute shader.");
		return nullptr;
	}
	FLayoutParts Parts;
	if (const std::string Problem = CollectLayouts(PipelineDesc.BindingLayouts, Parts); !Problem.empty())
	{
		Report(EGpuMessageSeverity::Error, Problem);
		return nullptr;
	}
	// As for graphics, this runs after CollectLayouts so that each pointer is known to be set, and
	// it keeps the set order.
	for (const std::shared_ptr<FGpuBindingLayout>& Layout : PipelineDesc.BindingLayouts)
	{
		Parts.SetLayouts.push_back(Layout->SetLayout);
	}
	FGpuComputePipelineRef Pipeline(new FGpuComputePipeline(Desc.Device, PipelineDesc));
	VkResult Result = VK_SUCCESS;
	Pipeline->Layout = MakePipelineLayout(Desc.Device, Parts, Result);
	if (!Check(Result, "create a pipeline layout", PipelineDesc.ComputeShader->GetDesc().DebugName))
	{
		return nullptr;
	}
	Pipeline->PushConstantStages = Parts.PushStages;
	Pipeline->PushConstantBytes = Parts.PushBytes;
	VkComputePipelineCreateInfo Info{};
	Info.sType = VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO;
	Info.stage =
	    MakeStage(*PipelineDesc.ComputeShader, VK_SHADER_STAGE_COMPUTE_BIT, PipelineDesc.ComputeShader->Module);
	Info.layout = Pipeline->Layout;
	if (!Check(vkCreateComputePipelines(Desc.Device, VK_NULL_HANDLE, 1, &Info, nullptr, &Pipeline->Pipeline),
	           "create a compute pipeline", PipelineDesc.ComputeShader->GetDesc().DebugName))
	{
		Pipeline->Pipeline = VK_NULL_HANDLE;
		return nullptr;
	}
	return Pipeline;
}
