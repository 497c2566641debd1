/*
 * Tests PoseAnimatedModel, which poses a model's draw items and skins from a clip, an optional
 * fade and an optional blend space. The fixture owns the model, the blend spaces, the items and
 * the outputs, and hands the inputs over as pointers through Source. Successful poses go through
 * PoseX, which reads back one x value, while the failing cases call the function directly and
 * compare the captured log. The Reported set is passed to each call and carries over between calls
 * in one test, which is what keeps a repeated miss from being logged twice.
 */
#include "KorvoAssets/ModelPosing.h"

#include "KorvoTest/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
// One root node moved along x by the clip "Walk" (x = time) and the clip "Run" (x = 10 * time).
FImportedModel MakeMovingNodeModel()
{
	FImportedModel Model;
	FImportedNode Node;
	Node.Name = "Root";
	Node.Mesh = 0;
	Model.Nodes.push_back(Node);
	Model.RootNodes = {0};
	// The order here becomes the order of Model.Animations, and the expected message "it has:
	// Walk, Run" depends on it.
	for (const auto& [Name, Speed] : {std::pair{"Walk", 1.0f}, std::pair{"Run", 10.0f}})
	{
		FAnimationClip Clip;
		Clip.Name = Name;
		Clip.Duration = 1.0f;
		FAnimationChannel Channel;
		Channel.NodeIndex = 0;
		Channel.Times = {0.0f, 1.0f};
		Channel.Values = {glm::vec4(0.0f), glm::vec4(Speed, 0.0f, 0.0f, 0.0f)};
		Clip.Channels.push_back(Channel);
		Model.Animations.push_back(Clip);
	}
	return Model;
}

std::vector<FModelDrawItem> MakeOneItem()
{
	FModelDrawItem Item;
	Item.MeshIndex = 0;
	Item.PrimitiveIndex = 0;
	Item.NodeIndex = 0;
	return {Item};
}

// GoogleTest builds a new fixture for each test, so changes to the model or to Reported never
// reach another test.
struct FPosingFixture : testing::Test
{
	FImportedModel Model = MakeMovingNodeModel();
	std::vector<FBlendSpace> BlendSpaces;
	std::vector<FModelDrawItem> Items = MakeOneItem();
	std::set<std::string> Reported;
	std::vector<glm::mat4> Nodes;
	std::vector<std::vector<glm::mat4>> Skins;

	// The source points at the fixture's own members, so a test can change Model or BlendSpaces
	// and the next call sees it.
	FPosingSource Source() const { return {&Model, &BlendSpaces, &Items}; }

	// Poses model 0 without looping. When Nodes is empty it returns -1, which avoids reading a
	// missing element and matches none of the x values expected here.
	float PoseX(std::string_view Clip, float Time, const FClipFade* Fade = nullptr, const FBlendInput* Blend = nullptr)
	{
		EXPECT_TRUE(PoseAnimatedModel(Source(), 0, Clip, Time, false, Nodes, &Skins, Fade, Blend, Reported));
		return Nodes.empty() ? -1.0f : Nodes[0][3].x;
	}
};
} // namespace

TEST_F(FPosingFixture, ClipPosesTheNodeOfEachDrawItem)
{
	EXPECT_FLOAT_EQ(PoseX("Walk", 0.5f), 0.5f);
	EXPECT_FLOAT_EQ(PoseX("Run", 0.5f), 5.0f);
}

TEST_F(FPosingFixture, FadeWeightBelongsToThePreviousPose)
{
	FClipFade Fade;
	Fade.Clip = "Run";
	Fade.Time = 0.5f;
	Fade.Loop = false;
	struct FCase
	{
		float Weight;
		float ExpectedX;
	};
	// At 0.5 s Walk gives 0.5 and Run gives 5. A weight of 0.5 gives 0.5 * 0.5 + 0.5 * 5 = 2.75,
	// and a weight of 1 leaves only Run, the clip being faded out.
	for (const FCase& Case : {FCase{0.0f, 0.5f}, FCase{1.0f, 5.0f}, FCase{0.5f, 2.75f}})
	{
		Fade.Weight = Case.Weight;
		EXPECT_NEAR(PoseX("Walk", 0.5f, &Fade), Case.ExpectedX, 1e-5f) << "fade weight " << Case.Weight;
	}
}

TEST_F(FPosingFixture, BlendSpaceNameOverridesTheClipAndAnEmptyOnePlaysTheClip)
{
	FBlendSpace Space;
	Space.Name = "Move";
	Space.Samples = {FBlendSample{"Run", {0.0f, 0.0f}}};
	BlendSpaces.push_back(Space);
	FBlendInput Blend{"Move", {0.0f, 0.0f}};
	EXPECT_NEAR(PoseX("Walk", 0.5f, nullptr, &Blend), 5.0f, 1e-4f);
	FBlendInput NoSpace{"", {0.0f, 0.0f}};
	EXPECT_FLOAT_EQ(PoseX("Walk", 0.5f, nullptr, &NoSpace), 0.5f);
}

TEST_F(FPosingFixture, MissesAreReportedOncePerKindAndNameWithEmptyOutputs)
{
	FLogCapture Log;
	// A leftover matrix goes in first, so an empty Nodes afterwards proves that a failed call
	// clears old output.
	Nodes = {glm::mat4(2.0f)};
	for (int Attempt = 0; Attempt < 2; ++Attempt)
	{
		EXPECT_FALSE(PoseAnimatedModel(Source(), 7, "Jump", 0.0f, true, Nodes, &Skins, nullptr, nullptr, Reported));
		EXPECT_TRUE(Nodes.empty());
	}
	// The blend space reuses the name "Jump" on the same model, yet a second message is expected,
	// so the kind of miss counts as well as the name. Walk exists, but it does not stand in for a
	// named blend space that is missing.
	FBlendInput Blend{"Jump", {}};
	EXPECT_FALSE(PoseAnimatedModel(Source(), 7, "Walk", 0.0f, true, Nodes, &Skins, nullptr, &Blend, Reported));
	EXPECT_THAT(
	    Log.TakeMessages(),
	    testing::ElementsAre("Model 7 has no animation named 'Jump' (it has: Walk, Run)",
	                         "Model 7 has no blend space named 'Jump' with an animation it has (it has: none)"));
}

TEST_F(FPosingFixture, ModelWithoutClipsListsNone)
{
	FLogCapture Log;
	Model.Animations.clear();
	EXPECT_FALSE(PoseAnimatedModel(Source(), 2, "Walk", 0.0f, true, Nodes, nullptr, nullptr, nullptr, Reported));
	EXPECT_THAT(Log.TakeMessages(), testing::ElementsAre("Model 2 has no animation named 'Walk' (it has: none)"));
}

TEST_F(FPosingFixture, ABlendSpaceWithNoSamplesYetLeavesTheRestPoseUnreported)
{
	FLogCapture Log;
	FBlendSpace Space;
	Space.Name = "Blend Space";
	BlendSpaces.push_back(Space);
	FBlendInput Blend{"Blend Space", {0.0f, 0.0f}};
	EXPECT_FALSE(PoseAnimatedModel(Source(), 4, "Walk", 0.0f, true, Nodes, &Skins, nullptr, &Blend, Reported));
	EXPECT_TRUE(Log.TakeMessages().empty());

	// The earlier quiet miss must not have been recorded in Reported, or this one would be silent
	// too. A sample now names a clip the model lacks, which is logged, and the list still shows
	// the space itself although it cannot play.
	BlendSpaces.back().Samples = {FBlendSample{"Gone", {0.0f, 0.0f}}};
	EXPECT_FALSE(PoseAnimatedModel(Source(), 4, "Walk", 0.0f, true, Nodes, &Skins, nullptr, &Blend, Reported));
	EXPECT_THAT(Log.TakeMessages(),
	            testing::ElementsAre(
	                "Model 4 has no blend space named 'Blend Space' with an animation it has (it has: Blend Space)"));
}
