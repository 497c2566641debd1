#include "KorvoRHI/ModelRenderer.h"

bool FModelRenderer::PoseModel(std::uint32_t ModelIndex, std::string_view Clip, float Time, bool bLoop,
                               std::vector<glm::mat4>& OutNodeMatrices,
                               std::vector<std::vector<glm::mat4>>* OutSkinMatrices, const FClipFade* Fade,
                               const FBlendInput* Blend)
{
	OutNodeMatrices.clear();
	if (OutSkinMatrices != nullptr)
	{
		OutSkinMatrices->clear();
	}
	if (ModelIndex >= Models.size() || Models[ModelIndex].AnimationModel == nullptr)
	{
		return false;
	}
	const FGpuModel& Model = Models[ModelIndex];
	const FPosingSource Source{Model.AnimationModel.get(), &Model.BlendSpaces, &Model.DrawItems};
	return PoseAnimatedModel(Source, ModelIndex, Clip, Time, bLoop, OutNodeMatrices, OutSkinMatrices, Fade, Blend,
	                         ReportedAnimationMisses);
}

std::vector<FModelRenderer::FClipInfo> FModelRenderer::GetModelClips(std::uint32_t ModelIndex) const
{
	std::vector<FClipInfo> Clips;
	if (ModelIndex < Models.size() && Models[ModelIndex].AnimationModel != nullptr)
	{
		for (const FAnimationClip& Clip : Models[ModelIndex].AnimationModel->Animations)
		{
			Clips.push_back({Clip.Name, Clip.Duration});
		}
	}
	return Clips;
}

std::shared_ptr<const FImportedModel> FModelRenderer::GetModelRig(std::uint32_t ModelIndex) const
{
	return ModelIndex < Models.size() ? Models[ModelIndex].AnimationModel : nullptr;
}
