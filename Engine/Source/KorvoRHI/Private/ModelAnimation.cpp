#include "ModelRendererImpl.h"

#include <fmt/format.h>

bool FModelRenderer::FImpl::PoseModel(std::uint32_t ModelIndex, std::string_view Clip, float Time, bool bLoop,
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

std::vector<FModelRenderer::FClipInfo> FModelRenderer::FImpl::GetModelClips(std::uint32_t ModelIndex) const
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

std::shared_ptr<const FImportedModel> FModelRenderer::FImpl::GetModelRig(std::uint32_t ModelIndex) const
{
	return ModelIndex < Models.size() ? Models[ModelIndex].AnimationModel : nullptr;
}

namespace
{
std::string GetNodeLabel(const FImportedModel& Model, std::int32_t Index)
{
	if (Index >= 0 && std::size_t(Index) < Model.Nodes.size() && !Model.Nodes[std::size_t(Index)].Name.empty())
	{
		return Model.Nodes[std::size_t(Index)].Name;
	}
	return fmt::format("(node {})", Index);
}
} // namespace

std::vector<FModelRenderer::FSkeletonNode> FModelRenderer::FImpl::PoseSkeleton(std::uint32_t ModelIndex,
                                                                               std::string_view Clip, float Time,
                                                                               bool bLoop,
                                                                               const FBlendInput* Blend) const
{
	std::vector<FSkeletonNode> Nodes;
	if (ModelIndex >= Models.size() || Models[ModelIndex].AnimationModel == nullptr)
	{
		return Nodes;
	}
	const FGpuModel& Model = Models[ModelIndex];
	const FImportedModel& Rig = *Model.AnimationModel;
	FPose Pose = MakeRestPose(Rig);
	MakeSourcePose(Rig, Model.BlendSpaces, Clip, Time, bLoop, Blend, Pose);
	const std::vector<glm::mat4> World = ComputeNodeWorldMatrices(Rig, Pose);
	for (std::size_t Index = 0; Index < Rig.Nodes.size(); ++Index)
	{
		FSkeletonNode Node;
		Node.Name = GetNodeLabel(Rig, std::int32_t(Index));
		Node.Parent = Rig.Nodes[Index].Parent;
		if (Index < World.size())
		{
			Node.World = World[Index];
			Node.Position = glm::vec3(World[Index][3]);
		}
		Nodes.push_back(std::move(Node));
	}
	return Nodes;
}

std::vector<FModelRenderer::FClipTrack> FModelRenderer::FImpl::GetClipTracks(std::uint32_t ModelIndex,
                                                                             std::int32_t ClipIndex) const
{
	std::vector<FClipTrack> Tracks;
	const std::shared_ptr<const FImportedModel> Rig = GetModelRig(ModelIndex);
	if (Rig == nullptr || ClipIndex < 0 || std::size_t(ClipIndex) >= Rig->Animations.size())
	{
		return Tracks;
	}
	for (const FAnimationChannel& Channel : Rig->Animations[std::size_t(ClipIndex)].Channels)
	{
		Tracks.push_back({GetNodeLabel(*Rig, Channel.NodeIndex), Channel.Path, Channel.Times});
	}
	return Tracks;
}

const std::vector<FAnimationClip>* FModelRenderer::FImpl::GetImportedClips(std::uint32_t ModelIndex) const
{
	const bool bHas = ModelIndex < Models.size() && Models[ModelIndex].AnimationModel != nullptr;
	return bHas ? &Models[ModelIndex].ImportedClips : nullptr;
}

const std::vector<FBlendSpace>* FModelRenderer::FImpl::GetModelBlendSpaces(std::uint32_t ModelIndex) const
{
	const bool bHas = ModelIndex < Models.size() && Models[ModelIndex].AnimationModel != nullptr;
	return bHas ? &Models[ModelIndex].BlendSpaces : nullptr;
}

bool FModelRenderer::FImpl::SetModelClips(std::uint32_t ModelIndex, std::vector<FAnimationClip> Clips)
{
	if (ModelIndex >= Models.size() || Models[ModelIndex].AnimationModel == nullptr)
	{
		return false;
	}
	FGpuModel& Model = Models[ModelIndex];
	const std::int32_t NodeCount = std::int32_t(Model.AnimationModel->Nodes.size());
	for (FAnimationClip& Clip : Clips)
	{
		std::erase_if(Clip.Channels,
		              [&](const FAnimationChannel& Channel) {
			              return Channel.NodeIndex < 0 || Channel.NodeIndex >= NodeCount ||
			                     Channel.Times.size() != Channel.Values.size();
		              });
	}
	auto Copy = std::make_shared<FImportedModel>(*Model.AnimationModel);
	Copy->Animations = std::move(Clips);
	Model.AnimationModel = std::move(Copy);
	return true;
}

bool FModelRenderer::FImpl::SetModelBlendSpaces(std::uint32_t ModelIndex, std::vector<FBlendSpace> Spaces)
{
	if (ModelIndex >= Models.size() || Models[ModelIndex].AnimationModel == nullptr)
	{
		return false;
	}
	std::vector<FBlendSpace> Kept;
	for (FBlendSpace& Space : Spaces)
	{
		if (ValidateBlendSpace(Space) && FindBlendSpace(Kept, Space.Name) < 0)
		{
			Kept.push_back(std::move(Space));
		}
	}
	Models[ModelIndex].BlendSpaces = std::move(Kept);
	return true;
}
