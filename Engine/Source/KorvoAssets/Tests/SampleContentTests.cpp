#include "KorvoAssets/GltfLoader.h"
#include "KorvoAssets/SkeletonPose.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// The sample project's skinned model, written by scripts/make-sample-walker, is what a newcomer
// opens the animation editor on: it must load with its skeleton and both clips, and they must move it.
TEST(SampleContentTests, TheWalkerLoadsWithItsSkinAndTwoClipsThatMoveIt)
{
	const std::filesystem::path File = std::filesystem::path(KORVO_SOURCE_DIR) / "Content/Models/Walker.gltf";
	const TResult<FImportedModel> Loaded = LoadGltfFromFile(File);
	ASSERT_TRUE(Loaded.bOk) << Loaded.Error;
	const FImportedModel& Model = Loaded.Value;
	ASSERT_EQ(Model.Skins.size(), 1u);
	EXPECT_EQ(Model.Skins[0].Joints.size(), 2u);
	std::vector<std::string> Clips;
	for (const FAnimationClip& Clip : Model.Animations)
	{
		Clips.push_back(Clip.Name);
	}
	ASSERT_EQ(Clips, (std::vector<std::string>{"Swing", "Bob"}));

	const std::vector<glm::mat4> Rest = ComputeNodeWorldMatrices(Model, MakeRestPose(Model));
	for (int Clip = 0; Clip < 2; ++Clip)
	{
		const std::vector<glm::mat4> Posed =
		    ComputeNodeWorldMatrices(Model, MakePose(Model, Clip, 0.5f, true, nullptr));
		ASSERT_EQ(Posed.size(), Rest.size());
		bool bMoved = false;
		for (std::size_t Node = 0; Node < Posed.size(); ++Node)
		{
			bMoved = bMoved || Posed[Node] != Rest[Node];
		}
		EXPECT_TRUE(bMoved) << Clips[static_cast<std::size_t>(Clip)] << " moves a joint";
	}
}
