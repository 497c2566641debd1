/*
 * Holds a model's animation data apart from its meshes: a shared rig of nodes, skins and clips,
 * with the blend spaces beside it. MakeModelAnimation fills both from the import and the sidecar,
 * the listing and posing functions read them, and the two Replace functions swap in edited lists.
 * With a null rig the readers return empty lists and ReplaceAnimationClips does nothing.
 */
#include "KorvoAssets/ModelAnimation.h"

#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoAssets/ModelFlattening.h"
#include "KorvoAssets/SkeletonPose.h"

#include <fmt/format.h>

namespace
{
// Accepts any index: one out of range, or a node without a name, gives a label such as "(node 7)".
std::string GetNodeLabel(const FImportedModel& Model, std::int32_t Index)
{
	if (Index >= 0 && std::size_t(Index) < Model.Nodes.size() && !Model.Nodes[std::size_t(Index)].Name.empty())
	{
		return Model.Nodes[std::size_t(Index)].Name;
	}
	return fmt::format("(node {})", Index);
}
} // namespace

// Asks for nodes and at least one draw item. Clips are not looked at, so a model without any can
// still pass.
bool HasModelAnimation(const FImportedModel& Model)
{
	return !Model.Nodes.empty() && !FlattenModel(Model).empty();
}

FModelAnimation MakeModelAnimation(const FImportedModel& Model, std::string_view ModelName,
                                   const std::filesystem::path& ContentRoot, std::vector<std::string>& OutWarnings,
                                   std::string& OutError)
{
	auto Rig = std::make_shared<FImportedModel>();
	Rig->Nodes = Model.Nodes;
	Rig->RootNodes = Model.RootNodes;
	Rig->Animations = Model.Animations;
	Rig->Skins = Model.Skins;
	FModelAnimation Animation;
	// Keeps the clips as imported, while the sidecar's clips are merged only into the rig's list.
	Animation.ImportedClips = Model.Animations;
	TResult<FParsedAnimations> Sidecar = LoadAnimationSidecar(ModelName, ContentRoot, MakeAnimationRig(Model));
	if (Sidecar)
	{
		OutWarnings.insert(OutWarnings.end(), Sidecar.Value.Warnings.begin(), Sidecar.Value.Warnings.end());
		MergeAnimationClips(Rig->Animations, Sidecar.Value.Clips);
		Animation.BlendSpaces = std::move(Sidecar.Value.BlendSpaces);
	}
	else
	{
		// A sidecar failure is not fatal: the rig still comes back with the imported clips and no
		// blend spaces, so the caller must look at OutError.
		OutError = Sidecar.Error;
	}
	Animation.Rig = std::move(Rig);
	return Animation;
}

std::vector<FAnimationClipInfo> ListAnimationClips(const FModelAnimation& Animation)
{
	std::vector<FAnimationClipInfo> Clips;
	if (Animation.Rig != nullptr)
	{
		for (const FAnimationClip& Clip : Animation.Rig->Animations)
		{
			Clips.push_back({Clip.Name, Clip.Duration});
		}
	}
	return Clips;
}

std::vector<FSkeletonNodePose> PoseSkeleton(const FModelAnimation& Animation, std::string_view Clip, float Time,
                                            bool bLoop, const FBlendInput* Blend)
{
	std::vector<FSkeletonNodePose> Nodes;
	if (Animation.Rig == nullptr)
	{
		return Nodes;
	}
	const FImportedModel& Rig = *Animation.Rig;
	FPose Pose = MakeRestPose(Rig);
	// The result can be ignored because a miss leaves Pose untouched, so an unknown clip shows the
	// rest pose.
	MakeSourcePose(Rig, Animation.BlendSpaces, Clip, Time, bLoop, Blend, Pose);
	const std::vector<glm::mat4> World = ComputeNodeWorldMatrices(Rig, Pose);
	for (std::size_t Index = 0; Index < Rig.Nodes.size(); ++Index)
	{
		FSkeletonNodePose Node;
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

std::vector<FAnimationTrack> ListClipTracks(const FModelAnimation& Animation, std::int32_t ClipIndex)
{
	std::vector<FAnimationTrack> Tracks;
	const FImportedModel* Rig = Animation.Rig.get();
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

void ReplaceAnimationClips(FModelAnimation& Animation, std::vector<FAnimationClip> Clips)
{
	if (Animation.Rig == nullptr)
	{
		return;
	}
	const std::int32_t NodeCount = std::int32_t(Animation.Rig->Nodes.size());
	for (FAnimationClip& Clip : Clips)
	{
		// Drops channels that would index past the rig's nodes or pair times with missing values.
		// With 40 nodes, only indices 0 to 39 stay. The clip itself is kept even if it loses all
		// its channels.
		std::erase_if(Clip.Channels,
		              [&](const FAnimationChannel& Channel) {
			              return Channel.NodeIndex < 0 || Channel.NodeIndex >= NodeCount ||
			                     Channel.Times.size() != Channel.Values.size();
		              });
	}
	// Swaps in a changed copy instead of editing in place, so whoever still holds the old rig
	// pointer keeps seeing the old clips.
	auto Copy = std::make_shared<FImportedModel>(*Animation.Rig);
	Copy->Animations = std::move(Clips);
	Animation.Rig = std::move(Copy);
}

void ReplaceBlendSpaces(FModelAnimation& Animation, std::vector<FBlendSpace> Spaces)
{
	std::vector<FBlendSpace> Kept;
	for (FBlendSpace& Space : Spaces)
	{
		// Looking up the name among those already kept makes the first of two equal names win.
		if (ValidateBlendSpace(Space) && FindBlendSpace(Kept, Space.Name) < 0)
		{
			Kept.push_back(std::move(Space));
		}
	}
	Animation.BlendSpaces = std::move(Kept);
}
