/*
 * Renders the animation editor's preview on the GPU, reads the pixels back and compares them with
 * positions worked out on the CPU. One test moves a node of a small two-cube model and looks at
 * single pixels; the other compares the whole outline of a skinned figure with its bind pose, in
 * the preview and through the scene's own path. Both open the editor on an entity, run frames
 * until the model is ready and take the preview request, whose size, camera and model matrix then
 * serve the rendering and the projection alike.
 */
#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "Animation/AnimationEditorFixture.h"
#include "KorvoAssets/GltfLoader.h"
#include "KorvoAssets/ModelFlattening.h"
#include "KorvoAssets/SkeletonPose.h"
#include "KorvoAssets/Skinning.h"
#include "KorvoEditorUi/Animation/AnimationPreviewRender.h"
#include "KorvoEditorUi/Animation/SkeletonPreview.h"
#include "KorvoRHI/OffscreenTarget.h"
#include "KorvoRHI/SceneRender.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TestData.h"
#include "Support/ImguiFixture.h"
#include "Support/TestGpu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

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
		// The three low bits of the number pick the signs of x, y and z: corner 5 has bits 1 and 4
		// set and lies at (+, -, +).
		Corners.push_back((Corner & 1) != 0 ? Half : -Half);
		Corners.push_back((Corner & 2) != 0 ? Half : -Half);
		Corners.push_back((Corner & 4) != 0 ? Half : -Half);
	}
	Builder.Add(Corners, 5126, "VEC3", 3);
	// Two triangles for each of the six faces. The first six indices use corners 0 to 3, which
	// lack bit 4, and so make the face at z = -Half.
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
	// glTF requires the bounds of a position accessor; they have to match the corners above.
	Document["accessors"][0]["min"] = {-Half, -Half, -Half};
	Document["accessors"][0]["max"] = {Half, Half, Half};
	return Document;
}

class AnimationPreviewGpu : public AnimationEditorFixture
{
};

// Which pixels of a Width x Height picture the triangles cover, the corners in pixels: a pixel
// counts when its centre lies inside a triangle of either winding.
std::vector<bool> RasterizeTriangles(const std::vector<glm::vec2>& Corners, const std::vector<std::uint32_t>& Indices,
                                     int Width, int Height)
{
	// Corners must hold a point for each index, as none is checked. One or two indices left over
	// at the end are ignored.
	std::vector<bool> Covered(std::size_t(Width) * std::size_t(Height), false);
	// Twice the signed area of the triangle A, B, P, so its sign tells on which side of the line
	// from A to B the point lies. For A (0, 0), B (2, 0) and P (1, 1) it is 2.
	const auto Edge = [](glm::vec2 A, glm::vec2 B, glm::vec2 P)
	{
		return (B.x - A.x) * (P.y - A.y) - (B.y - A.y) * (P.x - A.x);
	};
	for (std::size_t First = 0; First + 2 < Indices.size(); First += 3)
	{
		const glm::vec2 A = Corners[Indices[First]];
		const glm::vec2 B = Corners[Indices[First + 1]];
		const glm::vec2 C = Corners[Indices[First + 2]];
		// The box around the triangle, cut to the picture so that the index below stays in range.
		// A triangle fully outside leaves an empty range: in a picture 4 wide, x from 5 to 7 gives
		// 5 to 3 and the loop does not run.
		const int MinX = std::max(0, int(std::floor(std::min({A.x, B.x, C.x}))));
		const int MaxX = std::min(Width - 1, int(std::ceil(std::max({A.x, B.x, C.x}))));
		const int MinY = std::max(0, int(std::floor(std::min({A.y, B.y, C.y}))));
		const int MaxY = std::min(Height - 1, int(std::ceil(std::max({A.y, B.y, C.y}))));
		for (int Y = MinY; Y <= MaxY; ++Y)
		{
			for (int X = MinX; X <= MaxX; ++X)
			{
				const glm::vec2 P(float(X) + 0.5f, float(Y) + 0.5f);
				const float E0 = Edge(A, B, P);
				const float E1 = Edge(B, C, P);
				const float E2 = Edge(C, A, P);
				// All three signs agree inside the triangle, positive for one winding and negative
				// for the other. Zero counts for both, so a centre on an edge shared by two
				// triangles leaves no hole.
				if ((E0 >= 0.0f && E1 >= 0.0f && E2 >= 0.0f) || (E0 <= 0.0f && E1 <= 0.0f && E2 <= 0.0f))
				{
					Covered[std::size_t(Y) * std::size_t(Width) + std::size_t(X)] = true;
				}
			}
		}
	}
	return Covered;
}

// The pixels where a picture differs from the empty view by more than its noise.
std::vector<bool> FindDrawnPixels(const std::vector<std::uint8_t>& Picture, const std::vector<std::uint8_t>& Empty)
{
	// Four bytes make a pixel, and the fourth is not compared. Where Empty is the shorter picture,
	// the pixels past its end stay false.
	std::vector<bool> Drawn(Picture.size() / 4, false);
	for (std::size_t Pixel = 0; Pixel < Drawn.size() && Pixel * 4 + 3 < Empty.size(); ++Pixel)
	{
		for (std::size_t Channel = 0; Channel < 3; ++Channel)
		{
			// One channel is enough, and a difference of 8 still counts as noise while 9 counts as
			// drawn.
			Drawn[Pixel] =
			    Drawn[Pixel] || std::abs(int(Picture[Pixel * 4 + Channel]) - int(Empty[Pixel * 4 + Channel])) > 8;
		}
	}
	return Drawn;
}

// Gives an empty string when the file cannot be opened.
std::string ReadWholeFile(const std::filesystem::path& File)
{
	std::ifstream Stream(File, std::ios::binary);
	std::ostringstream Text;
	Text << Stream.rdbuf();
	return Text.str();
}

// The model's vertices as its skin binds them to the skeleton at rest, each skinned draw item's
// triangles numbered into one list, from the file itself on the CPU.
struct FBindPoseMesh
{
	std::vector<glm::vec3> Positions;
	std::vector<std::uint32_t> Indices;
};

// Poses the nodes at rest, derives each skin's matrices from their world matrices and skins the
// vertices with them. The positions are in the model's space, so the caller still has to apply the
// model matrix.
FBindPoseMesh ComputeBindPoseMesh(const FImportedModel& Model)
{
	FBindPoseMesh Mesh;
	const std::vector<glm::mat4> World = ComputeNodeWorldMatrices(Model, MakeRestPose(Model));
	const std::vector<std::vector<glm::mat4>> Skins = PoseSkinsFromWorld(Model, World);
	for (const FModelDrawItem& Item : FlattenModel(Model))
	{
		// A draw item without a skin has no matrices to index and is left out of the mesh.
		if (Item.SkinIndex < 0)
		{
			continue;
		}
		const FImportedPrimitive& Primitive =
		    Model.Meshes[std::size_t(Item.MeshIndex)].Primitives[std::size_t(Item.PrimitiveIndex)];
		std::vector<FStaticVertex> Skinned;
		SkinVertices(FSkinSource{Primitive.Mesh.Vertices, Primitive.Joints, Primitive.Weights},
		             Skins[std::size_t(Item.SkinIndex)], Skinned);
		// Taken before this item's vertices are added: when 100 are already there, the item's
		// index 3 becomes 103.
		const auto Base = static_cast<std::uint32_t>(Mesh.Positions.size());
		for (const FStaticVertex& Vertex : Skinned)
		{
			Mesh.Positions.push_back(Vertex.Position);
		}
		for (const std::uint32_t Index : Primitive.Mesh.Indices)
		{
			Mesh.Indices.push_back(Base + Index);
		}
	}
	return Mesh;
}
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
	// The editor takes up the model while it draws, so the frames have to run before its EditModel
	// can be used.
	Imgui.RunFrames(2, Frame);
	ASSERT_TRUE(Editor.bModelReady);
	const TResult<int> Raise = Editor.EditModel.CreateClip("Raise", 1.0f);
	ASSERT_TRUE(Raise.bOk) << Raise.Error;
	// At this place the cube spans x from 0.9 to 1.5 and y from 0.7 to 1.3, clear of both the
	// root's cube and the rest position (0, 2, 0).
	const glm::vec3 Posed(1.2f, 1.0f, 0.0f);
	ASSERT_TRUE(
	    Editor.EditModel.SetKey(Raise.Value, 1, EAnimationPath::Translation, 0.0f, glm::vec4(Posed, 0.0f), false).bOk);
	FAnimationComponent& Animation = Session.Registry.Get<FAnimationComponent>(Rig);
	Animation.Clip = "Raise";
	// The clip's one key is at 0 s, and with playback off the frames below cannot move the time
	// away from it.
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
	// Built from the editor's own camera and the requested size, so that the projected points are
	// pixels of the image rendered below.
	const FViewBasis Basis = MakeViewBasis(Editor.OrbitCamera.GetPosition(), Editor.OrbitCamera.Target,
	                                       glm::vec3(0.0f, 1.0f, 0.0f), Editor.PreviewFieldOfView,
	                                       {static_cast<float>(Request.Width), static_cast<float>(Request.Height)});
	const std::vector<glm::vec2> Joints = ProjectSkeleton(Basis, Request.ModelMatrix, Pose);
	glm::vec2 Rest(0.0f);
	// Root has no translation of its own, so Tip's rest position in the model is simply its local
	// (0, 2, 0).
	ASSERT_TRUE(ProjectToViewport(Basis, glm::vec3(Request.ModelMatrix * glm::vec4(0.0f, 2.0f, 0.0f, 1.0f)), Rest));

	FOffscreenTarget Target;
	ASSERT_TRUE(ResizeOffscreenTarget(Gpu->GetDevice(), Target, Request.Width, Request.Height).bOk);
	FEnvironmentSettings Environment;
	// Without the background, one pixel near the corner can stand for all the empty area.
	Environment.bShowBackground = false;
	ASSERT_TRUE(RenderAnimationPreview(*Renderer, GetFrameTarget(Target), Request, GetDefaultMainLight(), Environment,
	                                   FRenderSettings{}));
	const TResult<std::vector<std::uint8_t>> Pixels = ReadOffscreenPixels(Gpu->GetDevice(), Target);
	ASSERT_TRUE(Pixels.bOk) << Pixels.Error;
	Gpu->GetDevice().WaitForIdle();

	// Cuts the coordinates down to whole pixels; the point has to lie inside the picture.
	const auto At = [&](const glm::vec2& Point)
	{
		return PixelAt(Pixels.Value, Request.Width, static_cast<int>(Point.x), static_cast<int>(Point.y));
	};
	const FRgba Background = PixelAt(Pixels.Value, Request.Width, 2, 2);
	// A hit needs a distance above 20 and an empty spot one below 8, so a colour in between fails
	// either way instead of passing as one of them.
	EXPECT_GT(GetColourDistance(At(Joints[1]), Background), 20) << "the moved node's cube is where the pose puts it";
	EXPECT_GT(GetColourDistance(At(Joints[0]), Background), 20) << "the root's cube stays at the root";
	EXPECT_LT(GetColourDistance(At(Rest), Background), 8) << "nothing is left where the node rests";
}

// The figure's nineteen joints hang under a Z-up root matrix, and its vertices are stored lying
// along Z. In its rest pose, in the preview as in the viewport, it is drawn where its skin binds
// it to the skeleton at rest: the picture covers the pixels of the bind pose the CPU computes
// from the skin, framed whole in the preview.
TEST_F(AnimationPreviewGpu, TheRestPoseDrawsTheFigureBoundToItsSkeletonAtRest)
{
	KORVO_REQUIRE_TESTDATA("gltf/RiggedFigure/RiggedFigure.gltf");
	const std::filesystem::path Source = GetTestDataFolder() / "gltf/RiggedFigure/RiggedFigure.gltf";
	constexpr const char* FigureModel = "Models/Figure.gltf";
	Content.Write(FigureModel, ReadWholeFile(Source));
	// Loaded a second time straight from the source file, so the expected shape does not come from
	// the renderer under test.
	const TResult<FImportedModel> Loaded = LoadGltfFromFile(Source);
	ASSERT_TRUE(Loaded.bOk) << Loaded.Error;
	const FBindPoseMesh Bind = ComputeBindPoseMesh(Loaded.Value);
	ASSERT_FALSE(Bind.Indices.empty()) << "the figure is skinned";

	const FEntity Figure = MakeModelEntity("Figure", FigureModel);
	ASSERT_TRUE(Session.AddComponent(Figure, "Animation").bOk);
	FImguiFixture Imgui;
	const auto Frame = [&]
	{
		Editor.Draw(Session, *Renderer, Content.Get(), nullptr, false, 1.0f / 60.0f);
	};
	Editor.SetOpen(Session, true);
	Editor.SetTarget(Session, Figure);
	Imgui.RunFrames(3, Frame);
	ASSERT_TRUE(Editor.bModelReady);
	FAnimationPreviewRequest Request;
	ASSERT_TRUE(Editor.GetPreviewRequest(Request));
	ASSERT_EQ(Request.Clip, "") << "the window opens on the rest pose";
	const int Width = static_cast<int>(Request.Width);
	const int Height = static_cast<int>(Request.Height);
	ASSERT_GT(Width, 64);
	ASSERT_GT(Height, 64);

	const FViewBasis Basis =
	    MakeViewBasis(Editor.OrbitCamera.GetPosition(), Editor.OrbitCamera.Target, glm::vec3(0.0f, 1.0f, 0.0f),
	                  Editor.PreviewFieldOfView, {float(Width), float(Height)});
	std::vector<glm::vec2> Corners;
	// Start inverted, so the first vertex sets both limits.
	glm::vec2 Low(1e9f);
	glm::vec2 High(-1e9f);
	for (const glm::vec3& Position : Bind.Positions)
	{
		glm::vec2 Pixel(0.0f);
		// A vertex that cannot be projected ends the test, since a missing corner would shift the
		// ones after it against the indices.
		ASSERT_TRUE(ProjectToViewport(Basis, glm::vec3(Request.ModelMatrix * glm::vec4(Position, 1.0f)), Pixel));
		Corners.push_back(Pixel);
		Low = glm::min(Low, Pixel);
		High = glm::max(High, Pixel);
	}
	EXPECT_TRUE(Low.x > 0.0f && Low.y > 0.0f && High.x < float(Width) && High.y < float(Height))
	    << "the preview frames the figure whole: it spans (" << Low.x << ", " << Low.y << ") to (" << High.x << ", "
	    << High.y << ") of " << Width << " x " << Height;
	const std::vector<bool> Expected = RasterizeTriangles(Corners, Bind.Indices, Width, Height);
	const auto ExpectedCount = std::count(Expected.begin(), Expected.end(), true);
	// The limit further down is a twentieth of this count. At 500 pixels that is still 25, while
	// for a tiny figure it would shrink towards nothing.
	ASSERT_GT(ExpectedCount, 500) << "the figure is large enough in the preview to compare";

	FEnvironmentSettings Environment;
	Environment.bShowBackground = false;
	// Draws into a fresh target for each call, so no picture carries over into the next. The
	// checks are EXPECT because an ASSERT returns without a value, which a lambda that returns
	// pixels cannot do.
	const auto RenderInstances = [&](std::span<const FModelInstance> Instances)
	{
		FOffscreenTarget Target;
		EXPECT_TRUE(ResizeOffscreenTarget(Gpu->GetDevice(), Target, Request.Width, Request.Height).bOk);
		EXPECT_TRUE(Renderer->Render(GetFrameTarget(Target), Request.Camera, Instances, GetDefaultMainLight(),
		                             Environment, FRenderSettings{}));
		TResult<std::vector<std::uint8_t>> Pixels = ReadOffscreenPixels(Gpu->GetDevice(), Target);
		EXPECT_TRUE(Pixels.bOk) << Pixels.Error;
		// Waits for the GPU before Target is destroyed at the end of the call.
		Gpu->GetDevice().WaitForIdle();
		return std::move(Pixels.Value);
	};
	// The same view with no instances is the reference against which drawn pixels are told from
	// empty ones.
	const std::vector<std::uint8_t> Empty = RenderInstances({});

	// The scene's entity stands where the preview puts the model, so one bind pose serves all.
	FRegistry Scene;
	const FEntity Placed = Scene.CreateEntity();
	FTransformComponent Transform;
	// The last column of the matrix is the translation, and its first element serves as the scale
	// on all axes. That matches the preview only as long as the matrix has no rotation and scales
	// evenly.
	Transform.Position = glm::vec3(Request.ModelMatrix[3]);
	Transform.Scale = glm::vec3(Request.ModelMatrix[0][0]);
	Scene.Add<FTransformComponent>(Placed, Transform);
	FModelComponent Model;
	Model.Asset = FigureModel;
	Scene.Add<FModelComponent>(Placed, Model);

	struct FCase
	{
		const char* Name;
		std::string Clip;
		// False goes through the preview's own instance; true collects the instance from the
		// scene, as the viewport does.
		bool bViewport = false;
	};
	const FCase Cases[] = {
	    {"the preview in its rest pose", ""},
	    {"the preview of a clip the figure lacks", "Missing"},
	    {"the viewport", "", true},
	};
	for (const FCase& Case : Cases)
	{
		std::vector<FModelInstance> Instances(1);
		if (Case.bViewport)
		{
			// Emptied first, so the size check below counts just what was collected from the
			// scene.
			Instances.clear();
			CollectModelInstances(Scene, *Renderer, Instances, nullptr);
		}
		else
		{
			FAnimationPreviewRequest Asked = Request;
			Asked.Clip = Case.Clip;
			FLogCapture Log;
			ASSERT_TRUE(MakeAnimationPreviewInstance(*Renderer, Asked, Instances[0])) << Case.Name;
		}
		ASSERT_EQ(Instances.size(), 1u) << Case.Name;
		const std::vector<bool> Drawn = FindDrawnPixels(RenderInstances(Instances), Empty);
		std::ptrdiff_t Differing = 0;
		for (std::size_t Pixel = 0; Pixel < Expected.size() && Pixel < Drawn.size(); ++Pixel)
		{
			// Counts errors both ways: pixels of the bind pose left empty, and pixels drawn
			// outside it.
			Differing += Expected[Pixel] != Drawn[Pixel] ? 1 : 0;
		}
		// Allows for small differences along the outline: a figure of 2000 pixels may differ in at
		// most 99.
		EXPECT_LT(Differing, ExpectedCount / 20) << Case.Name << ": " << Differing << " pixels differ from the "
		                                         << ExpectedCount << " of the figure at its bind pose";
	}
}
