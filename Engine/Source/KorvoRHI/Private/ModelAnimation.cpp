/*
 * Answers pose, clip, track and blend space requests for a loaded model by its index in Models.
 * Each request finds the model's FModelAnimation and passes it to free functions that do the work,
 * so what lives here is the lookup and the answer given when there is no animation: false, an
 * empty list or null. The two setters change the animation object in place, and later poses read
 * the changed clips and spaces from that same object.
 */
#include "ModelRendererImpl.h"

namespace
{
const FModelAnimation* GetAnimation(const std::vector<FGpuModel>& Models, std::uint32_t ModelIndex)
{
	// An index past the end and a model without animation data both give null, so callers need a
	// single test. With 3 models loaded, index 3 already gives null.
	return ModelIndex < Models.size() ? Models[ModelIndex].Animation.get() : nullptr;
}
} // namespace

bool FModelRenderer::FImpl::PoseModel(std::uint32_t ModelIndex, std::string_view Clip, float Time, bool bLoop,
                                      std::vector<glm::mat4>& OutNodeMatrices,
                                      std::vector<std::vector<glm::mat4>>* OutSkinMatrices, const FClipFade* Fade,
                                      const FBlendInput* Blend)
{
	// Cleared before the checks, so a false return from them leaves empty lists and not the
	// matrices of an earlier pose.
	OutNodeMatrices.clear();
	if (OutSkinMatrices != nullptr)
	{
		OutSkinMatrices->clear();
	}
	const FModelAnimation* Animation = GetAnimation(Models, ModelIndex);
	if (Animation == nullptr || Animation->Rig == nullptr)
	{
		return false;
	}
	// Source holds bare pointers into the animation and the model's draw items, so it must not be
	// kept beyond this call.
	const FPosingSource Source{Animation->Rig.get(), &Animation->BlendSpaces, &Models[ModelIndex].DrawItems};
	return PoseAnimatedModel(Source, ModelIndex, Clip, Time, bLoop, OutNodeMatrices, OutSkinMatrices, Fade, Blend,
	                         ReportedAnimationMisses);
}

bool FModelRenderer::FImpl::PoseRestModel(std::uint32_t ModelIndex, std::vector<glm::mat4>& OutNodeMatrices,
                                          std::vector<std::vector<glm::mat4>>& OutSkinMatrices) const
{
	const FModelAnimation* Animation = GetAnimation(Models, ModelIndex);
	if (Animation == nullptr || Animation->Rig == nullptr)
	{
		OutNodeMatrices.clear();
		OutSkinMatrices.clear();
		return false;
	}
	const FPosingSource Source{Animation->Rig.get(), &Animation->BlendSpaces, &Models[ModelIndex].DrawItems};
	// The leading :: is needed: inside the class the plain name finds this member function first
	// and hides the free one.
	return ::PoseRestModel(Source, OutNodeMatrices, OutSkinMatrices);
}

std::vector<FModelRenderer::FClipInfo> FModelRenderer::FImpl::GetModelClips(std::uint32_t ModelIndex) const
{
	const FModelAnimation* Animation = GetAnimation(Models, ModelIndex);
	return Animation != nullptr ? ListAnimationClips(*Animation) : std::vector<FClipInfo>();
}

std::shared_ptr<const FImportedModel> FModelRenderer::FImpl::GetModelRig(std::uint32_t ModelIndex) const
{
	const FModelAnimation* Animation = GetAnimation(Models, ModelIndex);
	// The caller gets shared ownership, so the rig stays alive even if the model's slot is emptied
	// afterwards.
	return Animation != nullptr ? Animation->Rig : nullptr;
}

std::vector<FModelRenderer::FSkeletonNode> FModelRenderer::FImpl::PoseSkeleton(std::uint32_t ModelIndex,
                                                                               std::string_view Clip, float Time,
                                                                               bool bLoop,
                                                                               const FBlendInput* Blend) const
{
	const FModelAnimation* Animation = GetAnimation(Models, ModelIndex);
	return Animation != nullptr ? ::PoseSkeleton(*Animation, Clip, Time, bLoop, Blend) : std::vector<FSkeletonNode>();
}

std::vector<FModelRenderer::FClipTrack> FModelRenderer::FImpl::GetClipTracks(std::uint32_t ModelIndex,
                                                                             std::int32_t ClipIndex) const
{
	const FModelAnimation* Animation = GetAnimation(Models, ModelIndex);
	return Animation != nullptr ? ListClipTracks(*Animation, ClipIndex) : std::vector<FClipTrack>();
}

const std::vector<FAnimationClip>* FModelRenderer::FImpl::GetImportedClips(std::uint32_t ModelIndex) const
{
	const FModelAnimation* Animation = GetAnimation(Models, ModelIndex);
	// Points into the animation object and owns nothing; it must not be used once that object is
	// gone.
	return Animation != nullptr ? &Animation->ImportedClips : nullptr;
}

const std::vector<FBlendSpace>* FModelRenderer::FImpl::GetModelBlendSpaces(std::uint32_t ModelIndex) const
{
	const FModelAnimation* Animation = GetAnimation(Models, ModelIndex);
	return Animation != nullptr ? &Animation->BlendSpaces : nullptr;
}

bool FModelRenderer::FImpl::SetModelClips(std::uint32_t ModelIndex, std::vector<FAnimationClip> Clips)
{
	// Reads Models directly because GetAnimation gives a const pointer and the clips are to be
	// changed. The index test must come first, as it guards the element access after it.
	if (ModelIndex >= Models.size() || Models[ModelIndex].Animation == nullptr)
	{
		return false;
	}
	ReplaceAnimationClips(*Models[ModelIndex].Animation, std::move(Clips));
	return true;
}

bool FModelRenderer::FImpl::SetModelBlendSpaces(std::uint32_t ModelIndex, std::vector<FBlendSpace> Spaces)
{
	if (ModelIndex >= Models.size() || Models[ModelIndex].Animation == nullptr)
	{
		return false;
	}
	ReplaceBlendSpaces(*Models[ModelIndex].Animation, std::move(Spaces));
	return true;
}
