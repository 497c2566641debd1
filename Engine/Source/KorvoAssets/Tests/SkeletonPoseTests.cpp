/*
 * Tests the steps from an animation to matrices: sampling clips into a pose of local transforms,
 * blending poses, and turning a pose into world, draw item and joint matrices. Most tests share a
 * three-node chain and clips that move only its node 1. Results of one step feed the next, so the
 * world matrices from ComputeNodeWorldMatrices are passed on to the skin and draw item functions.
 * Bad indices, short lists and odd weights are mixed in to fix what each function falls back to.
 */
#include "KorvoAssets/SkeletonPose.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <limits>

namespace
{
// Node 0 (root, at x = 1) with child 1 (at y = 2); node 2 claims parent 0 but nobody lists it.
FImportedModel MakeChain()
{
	// RootNodes is left empty, yet the tests expect node 1 to inherit from node 0, so computing
	// world matrices must not depend on that list.
	FImportedModel Model;
	Model.Nodes.resize(3);
	Model.Nodes[0].Name = "Root";
	Model.Nodes[0].Transform.Translation = glm::vec3(1, 0, 0);
	Model.Nodes[0].Children = {1};
	Model.Nodes[1].Name = "Child";
	Model.Nodes[1].Parent = 0;
	Model.Nodes[1].Transform.Translation = glm::vec3(0, 2, 0);
	Model.Nodes[2].Parent = 0;
	Model.Nodes[2].Transform.Translation = glm::vec3(5, 5, 5);
	return Model;
}

// Moves node 1 from the origin to End over Duration. The channel replaces the node's own
// translation instead of adding to it, so y = 2 is gone while a clip plays.
FAnimationClip MakeMoveClip(const char* Name, float Duration, glm::vec3 End)
{
	FAnimationClip Clip;
	Clip.Name = Name;
	Clip.Duration = Duration;
	FAnimationChannel Channel;
	Channel.NodeIndex = 1;
	Channel.Times = {0, Duration};
	Channel.Values = {glm::vec4(0), glm::vec4(End, 0)};
	Clip.Channels.push_back(Channel);
	return Clip;
}
} // namespace

TEST(SkeletonPoseTests, WorldMatricesFollowTheHierarchy)
{
	const FImportedModel Model = MakeChain();
	const std::vector<glm::mat4> World = ComputeNodeWorldMatrices(Model, MakeRestPose(Model));
	ASSERT_EQ(World.size(), 3u);
	EXPECT_EQ(World[1][3], glm::vec4(1, 2, 0, 1));
	EXPECT_EQ(World[2], glm::mat4(1.0f)) << "an unreachable node keeps the identity";

	// The single entry replaces node 0's x = 1 with no movement, and node 1 falls back to its own
	// y = 2, which gives (0, 2, 0).
	FPose Short = {FDecomposedTransform{}};
	EXPECT_EQ(ComputeNodeWorldMatrices(Model, Short)[1][3], glm::vec4(0, 2, 0, 1))
	    << "nodes past the pose use their own";
	EXPECT_TRUE(ComputeNodeWorldMatrices(FImportedModel{}, {}).empty());
	EXPECT_TRUE(MakeRestPose(FImportedModel{}).empty());
}

TEST(SkeletonPoseTests, BlendingSanitisesTheWeight)
{
	FPose A(2);
	FPose B(1);
	A[0].Translation = glm::vec3(0);
	A[1].Translation = glm::vec3(9);
	B[0].Translation = glm::vec3(2);
	B[0].Scale = glm::vec3(3);
	// Infinity must count as 0, not 1, so clamping to the range alone would not pass; it needs a
	// test for finite values too.
	for (const float Weight : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.5f})
	{
		EXPECT_EQ(BlendPoses(A, B, Weight)[0].Translation, glm::vec3(0)) << Weight;
	}
	// 1.7 is held at 1, which gives B's scale. The result keeps A's two nodes, and node 1 stays at
	// 9 because B has no entry for it.
	const FPose Full = BlendPoses(A, B, 1.7f);
	ASSERT_EQ(Full.size(), 2u);
	EXPECT_EQ(Full[0].Scale, glm::vec3(3));
	EXPECT_EQ(Full[1].Translation, glm::vec3(9));
	EXPECT_EQ(BlendPoses(A, B, 0.5f)[0].Translation, glm::vec3(1));

	const glm::quat Turn = glm::angleAxis(1.0f, glm::vec3(0, 0, 1));
	FPose C(1);
	FPose D(1);
	C[0].Rotation = Turn;
	// A quaternion and its negative are the same rotation. Averaging them without first matching
	// signs would cancel to zero, and the absolute dot product accepts either sign in the result.
	D[0].Rotation = -Turn;
	EXPECT_NEAR(std::abs(glm::dot(BlendPoses(C, D, 0.5f)[0].Rotation, Turn)), 1.0f, 1e-6f) << "no long way round";
	// The two rotations are nearly equal, where a spherical blend divides by a sine close to zero.
	// The result must still have unit length.
	D[0].Rotation = glm::angleAxis(1.0f + 1e-5f, glm::vec3(0, 0, 1));
	EXPECT_NEAR(glm::length(BlendPoses(C, D, 0.5f)[0].Rotation), 1.0f, 1e-6f);
}

TEST(SkeletonPoseTests, CrossFadesWeighThePreviousClip)
{
	FImportedModel Model = MakeChain();
	Model.Animations = {MakeMoveClip("Walk", 1, {4, 0, 0}), MakeMoveClip("Run", 1, {0, 8, 0})};
	EXPECT_EQ(FindAnimation(Model, "Run"), 1);
	EXPECT_EQ(FindAnimation(Model, "run"), -1);

	EXPECT_EQ(MakePose(Model, 0, 0.5f, false, nullptr)[1].Translation, glm::vec3(2, 0, 0));
	EXPECT_EQ(MakePose(Model, 7, 0.5f, false, nullptr)[1].Translation, glm::vec3(0, 2, 0)) << "bad clip: rest pose";
	// Run at its end gives (0, 8, 0) and Walk at half time gives (2, 0, 0), so equal weights give
	// (1, 4, 0).
	const FPoseFade Half{1, 1.0f, false, 0.5f};
	EXPECT_EQ(MakePose(Model, 0, 0.5f, false, &Half)[1].Translation, glm::vec3(1, 4, 0));
	const FPoseFade Whole{1, 1.0f, false, 1.0f};
	EXPECT_EQ(MakePose(Model, 0, 0.5f, false, &Whole)[1].Translation, glm::vec3(0, 8, 0));
	// A weight of 0, a clip of -1 and a clip past the two that exist each leave Walk's pose
	// unchanged.
	for (const FPoseFade& Ignored :
	     {FPoseFade{1, 1.0f, false, 0.0f}, FPoseFade{-1, 1.0f, false, 0.5f}, FPoseFade{2, 1.0f, false, 0.5f}})
	{
		EXPECT_EQ(MakePose(Model, 0, 0.5f, false, &Ignored)[1].Translation, glm::vec3(2, 0, 0));
	}
}

TEST(SkeletonPoseTests, BlendSpacesSampleEveryClipAtOnePhase)
{
	FImportedModel Model = MakeChain();
	Model.Animations = {MakeMoveClip("Short", 1, {4, 0, 0}), MakeMoveClip("Long", 2, {0, 8, 0})};
	FBlendSpace Space;
	Space.Name = "Move";
	Space.Length = 0.0f; // treated as one second
	// The input x = 0.5 lies midway between the samples, so each clip weighs half and the result
	// is (1, 2, 0).
	Space.Samples = {{"Short", {0, 0}}, {"Long", {1, 0}}};
	bool bFound = false;
	// Phase 0.5: Short at 0.5 s gives (2, 0, 0), Long at 1 s gives (0, 4, 0).
	const FPose Pose = MakeBlendSpacePose(Model, Space, {0.5f, 0}, 0.5f, true, &bFound);
	EXPECT_TRUE(bFound);
	EXPECT_NEAR(Pose[1].Translation.x, 1.0f, 1e-6f);
	EXPECT_NEAR(Pose[1].Translation.y, 2.0f, 1e-6f);

	// Neither name is a clip of the model. The call must set bFound back to false, as it still
	// holds true from the call before, and return the rest pose.
	Space.Samples = {{"Missing", {0, 0}}, {"Other", {1, 0}}};
	const FPose Rest = MakeBlendSpacePose(Model, Space, {0.5f, 0}, 0.5f, true, &bFound);
	EXPECT_FALSE(bFound);
	EXPECT_EQ(Rest[1].Translation, glm::vec3(0, 2, 0));
}

TEST(SkeletonPoseTests, DrawItemsAndJointsTakeTheirMatrices)
{
	FImportedModel Model = MakeChain();
	FSkin Skin;
	// Three joints share one inverse bind matrix, which covers a valid joint, a joint without a
	// node and joints past the end of the matrix list.
	Skin.Joints = {1, -1, 0};
	Skin.InverseBindMatrices = {glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 3))};
	Model.Skins.push_back(Skin);
	const std::vector<glm::mat4> World = ComputeNodeWorldMatrices(Model, MakeRestPose(Model));

	const std::vector<std::vector<glm::mat4>> Joints = PoseSkinsFromWorld(Model, World);
	ASSERT_EQ(Joints.size(), 1u);
	ASSERT_EQ(Joints[0].size(), 3u);
	EXPECT_EQ(Joints[0][0][3], glm::vec4(1, 2, 3, 1));
	EXPECT_EQ(Joints[0][1], glm::mat4(1.0f)) << "node -1: the inverse bind matrix alone (identity when missing)";
	EXPECT_EQ(Joints[0][2][3], glm::vec4(1, 0, 0, 1)) << "missing inverse bind matrices are the identity";

	// These matrices are relative to node 0, so its x = 1 is taken out again: (1, 2, 3) becomes
	// (0, 2, 3).
	const std::vector<glm::mat4> Relative = ComputeJointMatrices(Model, 0, 0, World);
	ASSERT_EQ(Relative.size(), 3u);
	EXPECT_EQ(Relative[0][3], glm::vec4(0, 2, 3, 1));
	EXPECT_TRUE(ComputeJointMatrices(Model, 1, 0, World).empty());
	EXPECT_TRUE(ComputeJointMatrices(Model, 0, 3, World).empty());
	// One world matrix is too few, because joint 0 needs node 1. The whole result is empty, not
	// partly filled.
	EXPECT_TRUE(ComputeJointMatrices(Model, 0, 0, {World[0]}).empty());

	FModelDrawItem Plain;
	Plain.NodeIndex = 1;
	FModelDrawItem Skinned = Plain;
	Skinned.SkinIndex = 0;
	Skinned.World = glm::translate(glm::mat4(1.0f), glm::vec3(9, 9, 9));
	FModelDrawItem Loose;
	Loose.NodeIndex = 8;
	Loose.World = Skinned.World;
	// Only Plain takes the matrix of its node. Skinned keeps its World although it names the same
	// node, and Loose keeps its own because node 8 does not exist.
	const std::vector<glm::mat4> Items = PoseDrawItemsFromWorld({Plain, Skinned, Loose}, World);
	EXPECT_EQ(Items[0][3], glm::vec4(1, 2, 0, 1));
	EXPECT_EQ(Items[1], Skinned.World);
	EXPECT_EQ(Items[2], Loose.World);

	Model.Animations = {MakeMoveClip("Walk", 1, {4, 0, 0})};
	// At 1 s the clip puts node 1 at (4, 0, 0), and its parent adds 1 to x. The joint below also
	// gets z = 3 from its inverse bind matrix.
	EXPECT_EQ(PoseDrawItems(Model, {Plain}, 0, 1.0f, false)[0][3], glm::vec4(5, 0, 0, 1));
	EXPECT_EQ(PoseSkins(Model, 0, 1.0f, false)[0][0][3], glm::vec4(5, 0, 3, 1));
}
