/*
 * Holds the pipeline state and buffer setup for flat overlays blended over a finished picture.
 */
#include "KorvoRHI/OverlayDraw.h"

#include <utility>

FGpuGraphicsPipelineDesc MakeOverlayPipelineDesc(FGpuInputLayoutRef InputLayout, FGpuShaderRef VertexShader,
                                                 FGpuShaderRef PixelShader, FGpuBindingLayoutRef BindingLayout)
{
	FGpuGraphicsPipelineDesc Desc;
	Desc.PrimitiveType = EGpuPrimitiveType::TriangleList;
	Desc.InputLayout = std::move(InputLayout);
	Desc.VertexShader = std::move(VertexShader);
	Desc.PixelShader = std::move(PixelShader);
	Desc.BindingLayouts = {std::move(BindingLayout)};
	// Overlays neither test nor write depth, so what is drawn later covers what was drawn earlier.
	Desc.RenderState.Depth.bDepthTestEnable = false;
	Desc.RenderState.Depth.bDepthWriteEnable = false;
	Desc.RenderState.Raster.CullMode = EGpuCullMode::None;
	FGpuBlendTarget& Blend = Desc.RenderState.Blend[0];
	Blend.bBlendEnable = true;
	Blend.SrcBlend = EGpuBlendFactor::SrcAlpha;
	Blend.DestBlend = EGpuBlendFactor::InvSrcAlpha;
	// Alpha adds up as coverage: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. Using SrcAlpha here,
	// as for color, would give only 0.5.
	Blend.SrcBlendAlpha = EGpuBlendFactor::One;
	Blend.DestBlendAlpha = EGpuBlendFactor::InvSrcAlpha;
	return Desc;
}

FGpuBufferRef CreateOverlayBuffer(FGpuDevice& Device, EOverlayBuffer Kind, std::uint64_t ByteSize,
                                  const char* DebugName)
{
	FGpuBufferDesc Desc;
	Desc.ByteSize = ByteSize;
	if (Kind == EOverlayBuffer::Vertices)
	{
		Desc.bIsVertexBuffer = true;
		// The initial state has to match the usage flag, so both are chosen together from the
		// kind.
		Desc.InitialState = EGpuResourceState::VertexBuffer;
	}
	else
	{
		Desc.bIsIndexBuffer = true;
		Desc.InitialState = EGpuResourceState::IndexBuffer;
	}
	Desc.DebugName = DebugName;
	return Device.CreateBuffer(Desc);
}
