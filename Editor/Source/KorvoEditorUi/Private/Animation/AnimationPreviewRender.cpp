#include "KorvoEditorUi/Animation/AnimationPreviewRender.h"

#include <span>

bool MakeAnimationPreviewInstance(FModelRenderer& Renderer, const FAnimationPreviewRequest& Request,
                                  FModelInstance& OutInstance)
{
	const std::uint32_t Model = Renderer.ResolveModel(Request.ModelPath);
	if (Model == InvalidModelIndex)
	{
		return false;
	}
	OutInstance = FModelInstance();
	OutInstance.ModelIndex = Model;
	OutInstance.World = Request.ModelMatrix;
	const FBlendInput Blend{Request.BlendSpace, Request.BlendPoint};
	const bool bAsked = !Request.Clip.empty() || !Request.BlendSpace.empty();
	// As in the scene: a skinned model is drawn skinned at rest, never with its vertices as
	// stored, which for many rigs lie on their side away from the bones drawn over them.
	if ((bAsked && Renderer.PoseModel(Model, Request.Clip, Request.Time, Request.bLoop, OutInstance.ItemMatrices,
	                                  &OutInstance.SkinMatrices, nullptr, &Blend)) ||
	    Renderer.PoseRestModel(Model, OutInstance.ItemMatrices, OutInstance.SkinMatrices))
	{
		OutInstance.EntityKey = AnimationPreviewSkinKey;
	}
	return true;
}

bool RenderAnimationPreview(FModelRenderer& Renderer, const FFrameTarget& Target,
                            const FAnimationPreviewRequest& Request, const FMainLight& Light,
                            const FEnvironmentSettings& Environment, const FRenderSettings& Settings)
{
	FModelInstance Instance;
	if (!MakeAnimationPreviewInstance(Renderer, Request, Instance))
	{
		return true;
	}
	return Renderer.Render(Target, Request.Camera, std::span<const FModelInstance>(&Instance, 1), Light, Environment,
	                       Settings);
}
