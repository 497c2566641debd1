/*
 * Does the pose arithmetic: samples clips into local node transforms, blends such poses, and turns
 * them into world, draw item and skin matrices. A pose holds one transform per node, in node
 * order, and the world matrices use the same indices. Local poses are blended first and the
 * hierarchy is applied afterwards. The PoseDrawItems and PoseSkins overloads chain these steps,
 * while the FromWorld variants let a caller reuse one set of world matrices.
 */
#include "KorvoAssets/SkeletonPose.h"

#include <algorithm>
#include <cmath>

namespace
{
// Starts from the rest pose, so a clip index out of range, such as the -1 from FindAnimation,
// simply yields the rest pose.
FPose SamplePose(const FImportedModel& Model, int Clip, float Time, bool bLoop)
{
	FPose Pose = MakeRestPose(Model);
	if (Clip >= 0 && static_cast<std::size_t>(Clip) < Model.Animations.size())
	{
		SampleClip(Model.Animations[static_cast<std::size_t>(Clip)], Time, bLoop, Pose);
	}
	return Pose;
}

glm::quat BlendRotations(glm::quat A, glm::quat B, float Weight)
{
	float Dot = glm::dot(A, B);
	// A quaternion and its negation are the same rotation, so flipping B makes the blend take the
	// shorter way round.
	if (Dot < 0.0f)
	{
		B = -B;
		Dot = -Dot;
	}
	glm::quat Result;
	// For nearly equal rotations sin(Theta) is close to zero, and rounding can push Dot above 1,
	// where acos gives NaN. A linear mix avoids both.
	if (Dot > 0.9999999f)
	{
		Result = A * (1.0f - Weight) + B * Weight;
	}
	else
	{
		const float Theta = std::acos(Dot);
		// For Dot 0 and Weight 0.5, Theta is 90 degrees and both factors are sin(45°) / sin(90°),
		// about 0.707.
		Result = (A * std::sin((1.0f - Weight) * Theta) + B * std::sin(Weight * Theta)) / std::sin(Theta);
	}
	const float Length = glm::length(Result);
	return Length > 0.0f ? Result / Length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}
} // namespace

FPose MakeRestPose(const FImportedModel& Model)
{
	FPose Pose;
	Pose.reserve(Model.Nodes.size());
	for (const FImportedNode& Node : Model.Nodes)
	{
		Pose.push_back(Node.Transform);
	}
	return Pose;
}

// The match is exact and the first clip of that name wins; -1 means none.
std::int32_t FindAnimation(const FImportedModel& Model, std::string_view Name)
{
	for (std::size_t Index = 0; Index < Model.Animations.size(); ++Index)
	{
		if (Model.Animations[Index].Name == Name)
		{
			return static_cast<std::int32_t>(Index);
		}
	}
	return -1;
}

// Returns one matrix per node. Nodes that the walk from the parentless nodes does not reach keep
// the identity.
std::vector<glm::mat4> ComputeNodeWorldMatrices(const FImportedModel& Model, const FPose& Pose)
{
	std::vector<glm::mat4> World(Model.Nodes.size(), glm::mat4(1.0f));
	std::vector<std::int32_t> Stack;
	// Importers guarantee a forest; the budget and the range test only keep a hand-built
	// model with broken links from reading outside the list or walking forever.
	std::size_t Budget = Model.Nodes.size();
	for (std::size_t Root = 0; Root < Model.Nodes.size(); ++Root)
	{
		if (Model.Nodes[Root].Parent >= 0)
		{
			continue;
		}
		Stack.push_back(static_cast<std::int32_t>(Root));
		while (!Stack.empty() && Budget > 0)
		{
			// A negative child index becomes a huge value in this cast, so the single range test
			// below catches it too.
			const auto Index = static_cast<std::size_t>(Stack.back());
			Stack.pop_back();
			if (Index >= Model.Nodes.size())
			{
				continue;
			}
			--Budget;
			const FImportedNode& Node = Model.Nodes[Index];
			// Nodes beyond the end of a short pose use their own rest transform.
			const glm::mat4 Local = ToMatrix(Index < Pose.size() ? Pose[Index] : Node.Transform);
			const bool bHasParent = Node.Parent >= 0 && static_cast<std::size_t>(Node.Parent) < World.size();
			// Relies on the parent's matrix being stored already, which holds because children are
			// pushed only after their parent has been computed.
			World[Index] = bHasParent ? World[static_cast<std::size_t>(Node.Parent)] * Local : Local;
			Stack.insert(Stack.end(), Node.Children.begin(), Node.Children.end());
		}
		// Entries can be left over when the budget runs out.
		Stack.clear();
	}
	return World;
}

// Gives joint matrices relative to the mesh node, unlike PoseSkinsFromWorld, whose matrices stay
// in model space. World must hold one matrix per node of this model; otherwise, or with a bad
// index, the list is empty.
std::vector<glm::mat4> ComputeJointMatrices(const FImportedModel& Model, int SkinIndex, int MeshNodeIndex,
                                            const std::vector<glm::mat4>& World)
{
	std::vector<glm::mat4> Joints;
	if (SkinIndex < 0 || static_cast<std::size_t>(SkinIndex) >= Model.Skins.size() || MeshNodeIndex < 0 ||
	    static_cast<std::size_t>(MeshNodeIndex) >= World.size() || World.size() != Model.Nodes.size())
	{
		return Joints;
	}
	glm::mat4 Base = glm::inverse(World[static_cast<std::size_t>(MeshNodeIndex)]);
	for (int Column = 0; Column < 4; ++Column)
	{
		// Sets the bottom row to exactly 0, 0, 0, 1, removing any rounding left by the inverse.
		Base[Column][3] = Column == 3 ? 1.0f : 0.0f;
	}
	const FSkin& Skin = Model.Skins[static_cast<std::size_t>(SkinIndex)];
	Joints.reserve(Skin.Joints.size());
	for (std::size_t Joint = 0; Joint < Skin.Joints.size(); ++Joint)
	{
		const glm::mat4 InverseBind =
		    Joint < Skin.InverseBindMatrices.size() ? Skin.InverseBindMatrices[Joint] : glm::mat4(1.0f);
		const std::int32_t Node = Skin.Joints[Joint];
		// A joint with a bad node index still gets an entry, so later joints keep their positions
		// in the list.
		const glm::mat4 JointWorld = Node >= 0 && static_cast<std::size_t>(Node) < World.size()
		                                 ? World[static_cast<std::size_t>(Node)]
		                                 : glm::mat4(1.0f);
		// Read from the right: bind pose to joint space, joint to model space, model to mesh node
		// space.
		Joints.push_back(Base * JointWorld * InverseBind);
	}
	return Joints;
}

// Weight is B's share. The result has A's size, and nodes that B lacks keep A's transform.
FPose BlendPoses(const FPose& A, const FPose& B, float Weight)
{
	// A NaN or infinite weight counts as 0 and returns A; 1.5 becomes 1.
	Weight = std::isfinite(Weight) ? std::clamp(Weight, 0.0f, 1.0f) : 0.0f;
	FPose Result = A;
	if (Weight == 0.0f)
	{
		return Result;
	}
	const std::size_t Common = std::min(A.size(), B.size());
	for (std::size_t Index = 0; Index < Common; ++Index)
	{
		if (Weight == 1.0f)
		{
			Result[Index] = B[Index];
			continue;
		}
		Result[Index].Translation = A[Index].Translation * (1.0f - Weight) + B[Index].Translation * Weight;
		Result[Index].Scale = A[Index].Scale * (1.0f - Weight) + B[Index].Scale * Weight;
		Result[Index].Rotation = BlendRotations(A[Index].Rotation, B[Index].Rotation, Weight);
	}
	return Result;
}

FPose MakePose(const FImportedModel& Model, int Clip, float Time, bool bLoop, const FPoseFade* Fade)
{
	FPose Pose = SamplePose(Model, Clip, Time, bLoop);
	// A previous clip that is not in the model is ignored, leaving the current pose unblended.
	if (Fade != nullptr && Fade->Weight > 0.0f && Fade->PreviousClip >= 0 &&
	    static_cast<std::size_t>(Fade->PreviousClip) < Model.Animations.size())
	{
		const FPose Previous = SamplePose(Model, Fade->PreviousClip, Fade->PreviousTime, Fade->bPreviousLoop);
		return BlendPoses(Pose, Previous, Fade->Weight);
	}
	return Pose;
}

FPose MakeBlendSpacePose(const FImportedModel& Model, const FBlendSpace& BlendSpace, glm::vec2 Point, float Time,
                         bool bLoop, bool* bFound)
{
	// Length is a divisor below, so a zero, negative or non-finite value is replaced by 1.
	const float Length = std::isfinite(BlendSpace.Length) && BlendSpace.Length > 0.0f ? BlendSpace.Length : 1.0f;
	const float Wrapped = WrapAnimationTime(Time, Length, bLoop);
	struct FPair
	{
		std::int32_t Clip;
		float Weight;
	};
	std::vector<FPair> Pairs;
	float Sum = 0.0f;
	for (const FBlendWeight& Weight : ComputeBlendWeights(BlendSpace, Point))
	{
		const std::int32_t Clip =
		    FindAnimation(Model, BlendSpace.Samples[static_cast<std::size_t>(Weight.Sample)].Clip);
		// A sample whose clip is missing is left out of Sum as well, so the others fill its place.
		// If weights 0.5 and 0.3 remain, Sum is 0.8 and the shares become 0.625 and 0.375.
		if (Clip < 0)
		{
			continue;
		}
		Pairs.push_back(FPair{Clip, Weight.Weight});
		Sum += Weight.Weight;
	}
	const bool bAny = !Pairs.empty() && Sum > 0.0f;
	if (bFound != nullptr)
	{
		*bFound = bAny;
	}
	if (!bAny)
	{
		return MakeRestPose(Model);
	}
	// All clips are sampled at the same fraction of their own duration, which keeps them in step.
	// With Wrapped 0.5 and Length 2 the phase is 0.25, so a clip of 1.2 seconds is read at 0.3 and
	// one of 0.8 seconds at 0.2.
	const float Phase = Wrapped / Length;
	FPose Result;
	float Running = 0.0f;
	for (std::size_t Index = 0; Index < Pairs.size(); ++Index)
	{
		const float ClipDuration = Model.Animations[static_cast<std::size_t>(Pairs[Index].Clip)].Duration;
		const FPose Pose = SamplePose(Model, Pairs[Index].Clip, Phase * ClipDuration, bLoop);
		const float Share = Pairs[Index].Weight / Sum;
		// Folds the poses in one at a time, each weighted against what is already mixed. Shares
		// 0.5, 0.3 and 0.2 use the weights 0.3 / 0.8 = 0.375 and then 0.2 / 1.0 = 0.2, which
		// leaves the first pose with 0.625 * 0.8 = 0.5. Running must therefore grow only after the
		// blend.
		Result = Index == 0 ? Pose : BlendPoses(Result, Pose, Share / (Running + Share));
		Running += Share;
	}
	return Result;
}

// Returns one matrix per item, in item order. Skinned items keep their own World, because the
// joint matrices already carry the node movement and using the node's matrix would apply it twice.
std::vector<glm::mat4> PoseDrawItemsFromWorld(const std::vector<FModelDrawItem>& Items,
                                              const std::vector<glm::mat4>& World)
{
	std::vector<glm::mat4> Matrices;
	Matrices.reserve(Items.size());
	for (const FModelDrawItem& Item : Items)
	{
		const bool bUseNode =
		    Item.NodeIndex >= 0 && static_cast<std::size_t>(Item.NodeIndex) < World.size() && Item.SkinIndex < 0;
		Matrices.push_back(bUseNode ? World[static_cast<std::size_t>(Item.NodeIndex)] : Item.World);
	}
	return Matrices;
}

std::vector<glm::mat4> PoseDrawItems(const FImportedModel& Model, const std::vector<FModelDrawItem>& Items,
                                     const FPose& Pose)
{
	return PoseDrawItemsFromWorld(Items, ComputeNodeWorldMatrices(Model, Pose));
}

std::vector<glm::mat4> PoseDrawItems(const FImportedModel& Model, const std::vector<FModelDrawItem>& Items, int Clip,
                                     float Time, bool bLoop)
{
	return PoseDrawItems(Model, Items, SamplePose(Model, Clip, Time, bLoop));
}

// Returns one list per skin, in the model's order, so a draw item's SkinIndex can index the result
// directly. A skin without joints still gets its empty list.
std::vector<std::vector<glm::mat4>> PoseSkinsFromWorld(const FImportedModel& Model, const std::vector<glm::mat4>& World)
{
	std::vector<std::vector<glm::mat4>> Skins;
	Skins.reserve(Model.Skins.size());
	for (const FSkin& Skin : Model.Skins)
	{
		std::vector<glm::mat4>& Joints = Skins.emplace_back();
		Joints.reserve(Skin.Joints.size());
		for (std::size_t Joint = 0; Joint < Skin.Joints.size(); ++Joint)
		{
			const glm::mat4 InverseBind =
			    Joint < Skin.InverseBindMatrices.size() ? Skin.InverseBindMatrices[Joint] : glm::mat4(1.0f);
			const std::int32_t Node = Skin.Joints[Joint];
			// A bad node index is treated as a joint with an identity world matrix, which leaves
			// just the inverse bind matrix.
			Joints.push_back(Node >= 0 && static_cast<std::size_t>(Node) < World.size()
			                     ? World[static_cast<std::size_t>(Node)] * InverseBind
			                     : InverseBind);
		}
	}
	return Skins;
}

std::vector<std::vector<glm::mat4>> PoseSkins(const FImportedModel& Model, const FPose& Pose)
{
	return PoseSkinsFromWorld(Model, ComputeNodeWorldMatrices(Model, Pose));
}

std::vector<std::vector<glm::mat4>> PoseSkins(const FImportedModel& Model, int Clip, float Time, bool bLoop)
{
	return PoseSkins(Model, SamplePose(Model, Clip, Time, bLoop));
}
