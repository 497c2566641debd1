/*
 * Samples small hand-made clips into local transforms and checks the results exactly or within a
 * tight tolerance. The sampling tests build channels with MakeChannel, and most pass them to
 * SampleOne, which wraps one channel in a clip and runs SampleClip over a pose filled with marker
 * values. A part that still holds its marker was not written. The remaining tests cover time
 * wrapping and the copy of a model's node list into a rig. No state is shared between tests, so
 * their order is free.
 */
#include "KorvoAssets/AnimationClip.h"
#include "KorvoAssets/ImportedModel.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Times and values are taken as given, without a check that their counts match, so a test can
// build a malformed channel. Interpolation keeps its default; a test that needs Step sets it
// afterwards.
FAnimationChannel MakeChannel(EAnimationPath Path, std::vector<float> Times, std::vector<glm::vec4> Values,
                              std::int32_t Node = 0)
{
	FAnimationChannel Channel;
	Channel.NodeIndex = Node;
	Channel.Path = Path;
	Channel.Times = std::move(Times);
	Channel.Values = std::move(Values);
	return Channel;
}

std::vector<FDecomposedTransform> SampleOne(const FAnimationChannel& Channel, float Time, float Duration = 1.0f,
                                            bool bLoop = false)
{
	FAnimationClip Clip;
	Clip.Duration = Duration;
	Clip.Channels.push_back(Channel);
	std::vector<FDecomposedTransform> Pose(1);
	// A default transform has translation 0 and scale 1. Starting from 7 and 3 shows the
	// difference between a part left alone and one reset to its default or to zero.
	Pose[0].Translation = glm::vec3(7.0f);
	Pose[0].Scale = glm::vec3(3.0f);
	SampleClip(Clip, Time, bLoop, Pose);
	return Pose;
}
} // namespace

TEST(AnimationClipTests, TimesWrapWhenLoopingAndClampOtherwise)
{
	const float Inf = std::numeric_limits<float>::infinity();
	struct FCase
	{
		float Time;
		float Duration;
		bool bLoop;
		float Expected;
	};
	// Looping wraps negative times upwards (-0.25 + 1 = 0.75) and sends a time equal to the
	// duration back to 0, while a clip that does not loop holds its end there. A non-finite time,
	// or a duration that is zero, negative or non-finite, gives 0 in both modes, so infinity is
	// not clamped to the end.
	const FCase Cases[] = {
	    {2.5f, 1, true, 0.5f}, {-0.25f, 1, true, 0.75f}, {1, 1, true, 0},      {1.5f, 1, false, 1},
	    {-3, 1, false, 0},     {NaN, 1, true, 0},        {Inf, 1, false, 0},   {0.5f, 0, true, 0},
	    {0.5f, -1, false, 0},  {0.5f, NaN, true, 0},     {0.5f, Inf, true, 0},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_FLOAT_EQ(WrapAnimationTime(Case.Time, Case.Duration, Case.bLoop), Case.Expected)
		    << Case.Time << " in " << Case.Duration << (Case.bLoop ? " looping" : "");
	}
}

TEST(AnimationClipTests, LinearAndStepChannelsInterpolateBetweenKeys)
{
	FAnimationChannel Move = MakeChannel(EAnimationPath::Translation, {0, 1}, {glm::vec4(0), glm::vec4(2, 4, 6, 0)});
	EXPECT_EQ(SampleOne(Move, 0.25f)[0].Translation, glm::vec3(0.5f, 1, 1.5f));
	EXPECT_EQ(SampleOne(Move, 5.0f)[0].Translation, glm::vec3(2, 4, 6)) << "held after the end";
	Move.Interpolation = EAnimationInterpolation::Step;
	// Step holds the earlier key right up to the next one: 0.999 s still gives the first value,
	// exactly 1 s gives the second.
	EXPECT_EQ(SampleOne(Move, 0.999f)[0].Translation, glm::vec3(0));
	EXPECT_EQ(SampleOne(Move, 1.0f)[0].Translation, glm::vec3(2, 4, 6));
	EXPECT_EQ(SampleOne(Move, 0.25f)[0].Scale, glm::vec3(3.0f)) << "undriven parts stay as passed";

	const FAnimationChannel Grow =
	    MakeChannel(EAnimationPath::Scale, {0, 0.5f, 1}, {glm::vec4(1), glm::vec4(5), glm::vec4(9)});
	EXPECT_EQ(SampleOne(Grow, 0.5f)[0].Scale, glm::vec3(5.0f)) << "an inner key's own value";
	// With no duration the time 0.3 becomes 0, so the scale is the first key's 1; interpolating at
	// 0.3 would give 1 + 0.6 x 4 = 3.4.
	EXPECT_EQ(SampleOne(Grow, 0.3f, 0.0f)[0].Scale, glm::vec3(1.0f)) << "a zero-length clip shows its first key";
}

TEST(AnimationClipTests, RotationsTakeTheShorterArcAndAreNormalised)
{
	const glm::quat Turn = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));
	const glm::vec4 Q(Turn.x, Turn.y, Turn.z, Turn.w);
	// Q and -Q are the same rotation. Blending them component by component would shrink to a zero
	// quaternion at 0.5, so the sampler has to bring both to the same sign first. The check takes
	// the absolute dot product because either sign is a correct answer.
	const FAnimationChannel Same = MakeChannel(EAnimationPath::Rotation, {0, 1}, {Q, -Q});
	for (const float Time : {0.1f, 0.5f, 0.9f})
	{
		const glm::quat Sampled = SampleOne(Same, Time)[0].Rotation;
		EXPECT_NEAR(std::abs(glm::dot(Sampled, Turn)), 1.0f, 1e-6f) << Time;
	}
	// A zero quaternion has no direction to normalise and falls back to the identity; one of
	// length 2 is scaled to length 1. Keys store x, y, z, w, whereas the glm::quat constructor
	// takes w first.
	const FAnimationChannel Zero = MakeChannel(EAnimationPath::Rotation, {0}, {glm::vec4(0)});
	EXPECT_EQ(SampleOne(Zero, 0.0f)[0].Rotation, glm::quat(1, 0, 0, 0));
	const FAnimationChannel Long = MakeChannel(EAnimationPath::Rotation, {0}, {glm::vec4(0, 0, 0, 2)});
	EXPECT_EQ(SampleOne(Long, 0.0f)[0].Rotation, glm::quat(1, 0, 0, 0));

	// This is a turn of one radian about X, so midway from the identity the angle must be 0.5.
	const glm::quat Half = glm::angleAxis(1.0f, glm::vec3(1, 0, 0));
	const FAnimationChannel Spin = MakeChannel(EAnimationPath::Rotation, {0, 1},
	                                           {glm::vec4(0, 0, 0, 1), glm::vec4(Half.x, Half.y, Half.z, Half.w)});
	const glm::quat Middle = SampleOne(Spin, 0.5f)[0].Rotation;
	EXPECT_NEAR(glm::angle(Middle), 0.5f, 1e-5f);
}

TEST(AnimationClipTests, ChannelsWithoutUsableKeysLeaveTheirNodeAlone)
{
	// Writing zeros here would shrink the node to nothing or move it to the origin.
	const FAnimationChannel Empty = MakeChannel(EAnimationPath::Scale, {}, {});
	EXPECT_EQ(SampleOne(Empty, 0.5f)[0].Scale, glm::vec3(3.0f));
	// Three times but two values: the whole channel is ignored, even though the key at 0.5 s has a
	// value of its own.
	const FAnimationChannel Uneven =
	    MakeChannel(EAnimationPath::Translation, {0, 0.5f, 1}, {glm::vec4(1), glm::vec4(2)});
	EXPECT_EQ(SampleOne(Uneven, 0.5f)[0].Translation, glm::vec3(7.0f));
}

TEST(AnimationClipTests, BadNodeIndicesAreSkippedAndLaterChannelsWin)
{
	FAnimationClip Clip;
	Clip.Duration = 1.0f;
	// The pose has two nodes, so -1 and 2 lie just outside the valid range at either end. The two
	// channels for node 1 are applied in list order, and the 5 overwrites the 4.
	Clip.Channels.push_back(MakeChannel(EAnimationPath::Translation, {0}, {glm::vec4(1)}, -1));
	Clip.Channels.push_back(MakeChannel(EAnimationPath::Translation, {0}, {glm::vec4(1)}, 2));
	Clip.Channels.push_back(MakeChannel(EAnimationPath::Translation, {0}, {glm::vec4(4)}, 1));
	Clip.Channels.push_back(MakeChannel(EAnimationPath::Translation, {0}, {glm::vec4(5)}, 1));
	std::vector<FDecomposedTransform> Pose(2);
	SampleClip(Clip, 0.0f, false, Pose);
	EXPECT_EQ(Pose[0].Translation, glm::vec3(0));
	EXPECT_EQ(Pose[1].Translation, glm::vec3(5));
}

TEST(AnimationClipTests, TheRigMirrorsTheNodeList)
{
	FImportedModel Model;
	// The rig's lists run parallel to the nodes, index by index. Duplicate and empty names are
	// kept as they are, so a name alone does not identify a node.
	Model.Nodes.resize(3);
	Model.Nodes[0].Name = "Arm";
	Model.Nodes[2].Name = "Arm";
	Model.Nodes[2].Parent = 1;
	Model.Nodes[1].Transform.Translation = glm::vec3(1, 2, 3);
	const FAnimationRig Rig = MakeAnimationRig(Model);
	EXPECT_EQ(Rig.NodeNames, (std::vector<std::string>{"Arm", "", "Arm"}));
	EXPECT_EQ(Rig.Parents, (std::vector<std::int32_t>{-1, -1, 1}));
	ASSERT_EQ(Rig.RestTransforms.size(), 3u);
	EXPECT_EQ(Rig.RestTransforms[1].Translation, glm::vec3(1, 2, 3));
	const FAnimationRig Empty = MakeAnimationRig(FImportedModel{});
	EXPECT_TRUE(Empty.NodeNames.empty() && Empty.Parents.empty() && Empty.RestTransforms.empty());
}
