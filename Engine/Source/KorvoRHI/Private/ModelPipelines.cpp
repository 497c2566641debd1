/*
 * Creates the graphics pipelines that are still missing before a view is drawn. EnsurePipelines
 * goes through them in a fixed order, starting from MakeBaseDesc and changing only what a pass
 * needs, and stops at the first failure; those already made are kept, so a later call resumes at
 * the gap. The tonemap pipeline belongs to the view and follows its target. The others are shared
 * by the views though built from the framebuffers of the view at hand, so they rely on the views
 * using the same attachment formats.
 */
#include "ModelRendererImpl.h"

#include "RenderView.h"

#include "KorvoCore/Log.h"

namespace
{
// A null pixel shader gives a depth-only pass, and a null input layout a pass whose vertex shader
// reads no vertex buffer. Depth state keeps the descriptor's defaults until SetDepth is called.
FGpuGraphicsPipelineDesc MakeBaseDesc(FGpuShaderRef Vertex, FGpuShaderRef Pixel, FGpuInputLayoutRef InputLayout,
                                      std::vector<FGpuBindingLayoutRef> Layouts)
{
	FGpuGraphicsPipelineDesc Desc;
	Desc.VertexShader = std::move(Vertex);
	Desc.PixelShader = std::move(Pixel);
	Desc.InputLayout = std::move(InputLayout);
	Desc.BindingLayouts = std::move(Layouts);
	Desc.RenderState.Raster.CullMode = EGpuCullMode::None;
	Desc.RenderState.Raster.bFrontCounterClockwise = false;
	Desc.RenderState.Raster.bDepthClipEnable = false;
	return Desc;
}

void SetDepth(FGpuGraphicsPipelineDesc& Desc, bool bTest, bool bWrite, EGpuCompareFunc Func = EGpuCompareFunc::Less)
{
	Desc.RenderState.Depth.bDepthTestEnable = bTest;
	Desc.RenderState.Depth.bDepthWriteEnable = bWrite;
	Desc.RenderState.Depth.DepthFunc = Func;
}

// Returns false so that a caller can log and leave in one statement.
bool Fail(const char* Message)
{
	FLog::Write(ELogVerbosity::Error, "Renderer", Message);
	return false;
}
} // namespace

FGpuGraphicsPipelineRef FModelRenderer::FImpl::MakePipeline(const FGpuGraphicsPipelineDesc& Desc,
                                                            const FGpuFramebuffer& Framebuffer)
{
	return Device->CreateGraphicsPipeline(Desc, Framebuffer.GetInfo());
}

bool FModelRenderer::FImpl::EnsurePipelines(FRenderView& View, const FFrameTarget& Target)
{
	const std::vector<FGpuBindingLayoutRef> SurfaceLayouts = {FrameLayout, MaterialLayout, EnvironmentLayout,
	                                                          ShadowOcclusionLayout, NimbraLayout};
	// The first entry stands for all four: the group is built only when it is null.
	if (ScenePipelines[0][0] == nullptr)
	{
		for (int Blended = 0; Blended < 2; ++Blended)
		{
			for (int NoCull = 0; NoCull < 2; ++NoCull)
			{
				FGpuGraphicsPipelineDesc Desc =
				    MakeBaseDesc(PbrVertexShader, PbrPixelShader, StaticInputLayout, SurfaceLayouts);
				// Index 1 draws both sides of a surface, index 0 only the front.
				Desc.RenderState.Raster.CullMode = NoCull != 0 ? EGpuCullMode::None : EGpuCullMode::Back;
				Desc.RenderState.Raster.bFrontCounterClockwise = true;
				// Opaque surfaces write depth. Blended ones only test it, so that they do not hide
				// what is drawn behind them later.
				SetDepth(Desc, true, Blended == 0);
				if (Blended != 0)
				{
					FGpuBlendTarget& Blend = Desc.RenderState.Blend[0];
					Blend.bBlendEnable = true;
					// Colour is expected to be multiplied by alpha already: result = source +
					// target * (1 - alpha). A source of 0.3 with alpha 0.5 over 0.8 gives 0.3 +
					// 0.4 = 0.7.
					Blend.SrcBlend = EGpuBlendFactor::One;
					Blend.DestBlend = EGpuBlendFactor::InvSrcAlpha;
					Blend.SrcBlendAlpha = EGpuBlendFactor::One;
					Blend.DestBlendAlpha = EGpuBlendFactor::InvSrcAlpha;
				}
				ScenePipelines[Blended][NoCull] = MakePipeline(Desc, *View.HdrFramebuffer);
				if (ScenePipelines[Blended][NoCull] == nullptr)
				{
					// Clears the group's marker. Otherwise a failure on a later variant would
					// leave the first one set, and the next call would skip the missing ones.
					ScenePipelines[0][0] = nullptr;
					return Fail("Failed to create the scene pipeline");
				}
			}
		}
	}
	if (WireframePipeline == nullptr)
	{
		FGpuGraphicsPipelineDesc Desc =
		    MakeBaseDesc(PbrVertexShader, PbrPixelShader, StaticInputLayout, SurfaceLayouts);
		// Takes its indices in pairs, one pair per line, and keeps the base setting of no culling,
		// so edges on the far side are drawn too.
		Desc.PrimitiveType = EGpuPrimitiveType::LineList;
		Desc.RenderState.Raster.bFrontCounterClockwise = true;
		WireframePipeline = MakePipeline(Desc, *View.HdrFramebuffer);
		if (WireframePipeline == nullptr)
		{
			return Fail("Failed to create the wireframe pipeline");
		}
	}
	if (ShadowPipeline == nullptr || CutoutShadowPipeline == nullptr)
	{
		FGpuGraphicsPipelineDesc Desc = MakeBaseDesc(ShadowVertexShader, nullptr, StaticInputLayout, {FrameLayout});
		// The constant and slope bias push stored depths away from the light, which keeps lit
		// surfaces from shadowing themselves. The cut-out variant below reuses this description
		// and gets the same bias.
		Desc.RenderState.Raster.DepthBias = 4;
		Desc.RenderState.Raster.SlopeScaledDepthBias = 2.0f;
		if (ShadowPipeline == nullptr)
		{
			ShadowPipeline = MakePipeline(Desc, *ShadowFramebuffer);
			if (ShadowPipeline == nullptr)
			{
				return Fail("Failed to create the shadow pipeline");
			}
		}
		// The cut-out variant adds a pixel shader and the material set it reads from; plain
		// casters need neither.
		Desc.PixelShader = ShadowPixelShader;
		Desc.BindingLayouts = {FrameLayout, MaterialLayout};
		CutoutShadowPipeline = MakePipeline(Desc, *ShadowFramebuffer);
		if (CutoutShadowPipeline == nullptr)
		{
			return Fail("Failed to create the shadow pipeline of cut-out surfaces");
		}
	}
	if (DepthPipeline == nullptr)
	{
		FGpuGraphicsPipelineDesc DepthDesc = MakeBaseDesc(DepthVertexShader, nullptr, StaticInputLayout, {FrameLayout});
		DepthPipeline = MakePipeline(DepthDesc, *View.SsaoDepthFramebuffer);
		FGpuGraphicsPipelineDesc SsaoDesc = MakeBaseDesc(TonemapVertexShader, SsaoPixelShader, nullptr, {SsaoLayout});
		SetDepth(SsaoDesc, false, false);
		SsaoPipeline = MakePipeline(SsaoDesc, *View.AoRawFramebuffer);
		// Copied after depth was turned off, so the blur differs from the occlusion pass only in
		// its shader and layout.
		FGpuGraphicsPipelineDesc BlurDesc = SsaoDesc;
		BlurDesc.PixelShader = SsaoBlurPixelShader;
		BlurDesc.BindingLayouts[0] = SsaoBlurLayout;
		SsaoBlurPipeline = MakePipeline(BlurDesc, *View.AoBlurredFramebuffer);
		if (DepthPipeline == nullptr || SsaoPipeline == nullptr || SsaoBlurPipeline == nullptr)
		{
			// DepthPipeline is the marker for all three, so it is cleared if any of them failed
			// and the next call builds the three again.
			DepthPipeline = nullptr;
			return Fail("Failed to create the ambient occlusion pipelines");
		}
	}
	if (SkyPipeline == nullptr)
	{
		FGpuGraphicsPipelineDesc Desc =
		    MakeBaseDesc(SkyVertexShader, SkyPixelShader, nullptr, {PassFrameLayout, EnvironmentLayout});
		// LessOrEqual lets a sky pixel through where its depth equals the stored one, which Less
		// would reject. The sky writes no depth of its own.
		SetDepth(Desc, true, false, EGpuCompareFunc::LessOrEqual);
		SkyPipeline = MakePipeline(Desc, *View.HdrFramebuffer);
		if (SkyPipeline == nullptr)
		{
			return Fail("Failed to create the sky pipeline");
		}
	}
	if (OceanPipeline == nullptr)
	{
		FGpuGraphicsPipelineDesc Desc = MakeBaseDesc(OceanVertexShader, OceanPixelShader, nullptr,
		                                             {PassFrameLayout, EnvironmentLayout, OceanLayout});
		SetDepth(Desc, true, true);
		OceanPipeline = MakePipeline(Desc, *View.HdrFramebuffer);
		if (OceanPipeline == nullptr)
		{
			return Fail("Failed to create the ocean pipeline");
		}
	}
	if (FogPipeline == nullptr)
	{
		FGpuGraphicsPipelineDesc Desc =
		    MakeBaseDesc(SkyVertexShader, FogPixelShader, nullptr,
		                 {PassFrameLayout, EnvironmentLayout, ShadowOcclusionLayout, FogLayout});
		SetDepth(Desc, false, false);
		FogPipeline = MakePipeline(Desc, *View.FogImageFramebuffer);
		if (FogPipeline == nullptr)
		{
			return Fail("Failed to create the fog pipeline");
		}
	}
	if (FogCompositePipeline == nullptr)
	{
		FGpuGraphicsPipelineDesc Desc = MakeBaseDesc(SkyVertexShader, FogBlurPixelShader, nullptr, {SsaoBlurLayout});
		SetDepth(Desc, false, false);
		// The fog image holds in-scattered light and transmittance: scene = fog + scene * T.
		FGpuBlendTarget& Blend = Desc.RenderState.Blend[0];
		Blend.bBlendEnable = true;
		// Source alpha carries the transmittance: fog 0.2 with T 0.75 over a scene of 0.4 gives
		// 0.2 + 0.3 = 0.5.
		Blend.SrcBlend = EGpuBlendFactor::One;
		Blend.DestBlend = EGpuBlendFactor::SrcAlpha;
		// Zero and One leave the scene's own alpha unchanged.
		Blend.SrcBlendAlpha = EGpuBlendFactor::Zero;
		Blend.DestBlendAlpha = EGpuBlendFactor::One;
		FogCompositePipeline = MakePipeline(Desc, *View.FogCompositeFramebuffer);
		if (FogCompositePipeline == nullptr)
		{
			return Fail("Failed to create the fog pipeline");
		}
	}
	// A pipeline is built for one set of attachment formats, so a target of another format
	// needs its own even when the generation number is the same.
	const FGpuFramebufferInfo& TargetInfo = Target.Framebuffer->GetInfo();
	// Rebuilt when there is none, when the generation differs or when the formats differ. A view
	// that recorded generation 4 rebuilds for a target of generation 5.
	if (View.TonemapPipeline == nullptr || View.TonemapGeneration != Target.Generation ||
	    !(View.TonemapFramebufferInfo == TargetInfo))
	{
		FGpuGraphicsPipelineDesc Desc = MakeBaseDesc(TonemapVertexShader, TonemapPixelShader, nullptr, {TonemapLayout});
		SetDepth(Desc, false, false);
		FGpuGraphicsPipelineRef Made = Device->CreateGraphicsPipeline(Desc, TargetInfo);
		if (Made == nullptr)
		{
			// Drops the pipeline of the former target, so it cannot be used with the new one and
			// the next call tries again.
			View.TonemapPipeline = nullptr;
			return Fail("Failed to create the tonemap pipeline");
		}
		View.TonemapPipeline = std::move(Made);
		View.TonemapGeneration = Target.Generation;
		View.TonemapFramebufferInfo = TargetInfo;
	}
	return true;
}
