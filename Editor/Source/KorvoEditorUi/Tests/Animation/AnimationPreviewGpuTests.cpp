#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "Animation/AnimationEditorFixture.h"
#include "KorvoEditorUi/Animation/AnimationPreviewRender.h"
#include "KorvoEditorUi/Animation/SkeletonPreview.h"
#include "KorvoRHI/OffscreenTarget.h"
#include "Support/ImguiFixture.h"
#include "Support/TestGpu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr const char* RigModel = "Models/Rig.gltf";
constexpr float Half = 0.3f;

// Two cubes on two nodes: Root at the origin and its child Tip two units above it, each drawn
// where its node stands.
nlohmann::json MakeRigDocument()
{
	FGltfBufferBuilder Builder;
	std::vector<float> Corners;
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		Corners.push_back((Corner & 1) != 0 ? Half : -Half);
		Corners.push_back((Corner & 2) != 0 ? Half : -Half);
		Corners.push_back((Corner & 4) != 0 ? Half : -Half);
	}
	Builder.Add(Corners, 5126, "VEC3", 3);
	Builder.Add(std::vector<std::uint16_t>{0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
	                                       2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3},
	            5123, "SCALAR", 1);
	nlohmann::json Document = {
	    {"asset", {{"version", "2.0"}}},
	    {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}}}}}},
	    {"nodes",
	     {{{"name", "Root"}, {"mesh", 0}, {"children", {1}}},
	      {{"name", "Tip"}, {"mesh", 0}, {"translation", {0.0f, 2.0f, 0.0f}}}}},
	    {"scenes", {{{"nodes", {0}}}}},
	    {"scene", 0},
	};
	Builder.WriteInto(Document);
	Document["accessors"][0]["min"] = {-Half, -Half, -Half};
	Document["accessors"][0]["max"] = {Half, Half, Half};
	return Document;
}

class AnimationPreviewGpu : public AnimationEditorFixture
{
};
} // namespace

// The window poses the model with a clip edited in it and asks for that pose; the rendered image
// has the moved node's cube where the preview projects the posed node, and nothing where the node
// rests.
TEST_F(AnimationPreviewGpu, TheRenderedPreviewShowsThePosedNodesWhereThePoseSays)
{
	Content.Write(RigModel, MakeRigDocument().dump());
	const FEntity Rig = MakeModelEntity("Rig", RigModel);
	ASSERT_TRUE(Session.AddComponent(Rig, "Animation").bOk);
	const std::uint32_t Index = Renderer->ResolveModel(RigModel);
	ASSERT_NE(Index, InvalidModelIndex);
	ASSERT_NE(Renderer->GetModelRig(Index), nullptr) << "the model has nodes to pose";

	FImguiFixture Imgui;
	const auto Frame = [&]
	{
		Editor.Draw(Session, *Renderer, Content.Get(), nullptr, false, 1.0f / 60.0f);
	};
	Editor.SetOpen(Session, true);
	Editor.SetTarget(Session, Rig);
	Imgui.RunFrames(2, Frame);
	ASSERT_TRUE(Editor.bModelReady);
	const TResult<int> Raise = Editor.EditModel.CreateClip("Raise", 1.0f);
	ASSERT_TRUE(Raise.bOk) << Raise.Error;
	const glm::vec3 Posed(1.2f, 1.0f, 0.0f);
	ASSERT_TRUE(
	    Editor.EditModel.SetKey(Raise.Value, 1, EAnimationPath::Translation, 0.0f, glm::vec4(Posed, 0.0f), false).bOk);
	FAnimationComponent& Animation = Session.Registry.Get<FAnimationComponent>(Rig);
	Animation.Clip = "Raise";
	Animation.Time = 0.0f;
	Animation.bPlaying = false;
	Editor.SelectNode(1);
	Imgui.RunFrames(2, Frame);

	FAnimationPreviewRequest Request;
	ASSERT_TRUE(Editor.GetPreviewRequest(Request));
	EXPECT_EQ(Request.ModelPath, RigModel);
	EXPECT_EQ(Request.Clip, "Raise");
	ASSERT_GT(Request.Width, 64u);
	ASSERT_GT(Request.Height, 64u);

	// Where the preview's overlay puts the nodes: the posed pose through the window's own view.
	const std::vector<FSkeletonNodePose> Pose = Renderer->PoseSkeleton(Index, "Raise", 0.0f, true, nullptr);
	ASSERT_EQ(Pose.size(), 2u);
	EXPECT_NEAR(glm::length(Pose[1].Position - Posed), 0.0f, 1e-5f) << "the edited key reached the renderer";
	const FViewBasis Basis = MakeViewBasis(Editor.OrbitCamera.GetPosition(), Editor.OrbitCamera.Target,
	                                       glm::vec3(0.0f, 1.0f, 0.0f), Editor.PreviewFieldOfView,
	                                       {static_cast<float>(Request.Width), static_cast<float>(Request.Height)});
	const std::vector<glm::vec2> Joints = ProjectSkeleton(Basis, Request.ModelMatrix, Pose);
	glm::vec2 Rest(0.0f);
	ASSERT_TRUE(ProjectToViewport(Basis, glm::vec3(Request.ModelMatrix * glm::vec4(0.0f, 2.0f, 0.0f, 1.0f)), Rest));

	FOffscreenTarget Target;
	ASSERT_TRUE(ResizeOffscreenTarget(Gpu->GetDevice(), Target, Request.Width, Request.Height).bOk);
	FEnvironmentSettings Environment;
	Environment.bShowBackground = false;
	ASSERT_TRUE(RenderAnimationPreview(*Renderer, GetFrameTarget(Target), Request, GetDefaultMainLight(), Environment,
	                                   FRenderSettings{}));
	const TResult<std::vector<std::uint8_t>> Pixels = ReadOffscreenPixels(Gpu->GetDevice(), Target);
	ASSERT_TRUE(Pixels.bOk) << Pixels.Error;
	Gpu->GetDevice().WaitForIdle();

	const auto At = [&](const glm::vec2& Point)
	{
		return PixelAt(Pixels.Value, Request.Width, static_cast<int>(Point.x), static_cast<int>(Point.y));
	};
	const FRgba Background = PixelAt(Pixels.Value, Request.Width, 2, 2);
	EXPECT_GT(GetColourDistance(At(Joints[1]), Background), 20) << "the moved node's cube is where the pose puts it";
	EXPECT_GT(GetColourDistance(At(Joints[0]), Background), 20) << "the root's cube stays at the root";
	EXPECT_LT(GetColourDistance(At(Rest), Background), 8) << "nothing is left where the node rests";
}
