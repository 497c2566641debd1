/*
 * Builds small registries of entities, turns them into the renderer's model instances and checks
 * the result as lists, as log lines or as rendered pixels. Data runs from components through
 * CollectModelInstances into a vector of instances, and from there into Render; generated models
 * are synced and the camera is found before collecting. The fixtures write a small animated glTF
 * quad under the content root, and the animation fixture adds a sidecar before the model is first
 * resolved. Tests of one suite share loaded models, so a test that edits clips or blend spaces
 * puts them back.
 */
#include "ModelRendererTestFixture.h"

#include "GpuTestContext.h"
#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoAssets/ModelAsset.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Foliage.h"
#include "KorvoCore/GeneratedModels.h"
#include "KorvoCore/Lighting.h"
#include "KorvoCore/SceneCamera.h"
#include "KorvoPlatform/Window.h"
#include "KorvoRHI/SceneRender.h"
#include "KorvoRHI/VulkanRenderer.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TestData.h"
#include "KorvoTest/TestWindow.h"
#include "TwoJointQuadGltf.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdlib>
#include <fstream>

#include <gmock/gmock.h>

namespace
{
// Side in pixels of the square targets; pixel lookups use it as the row length, so target and
// lookup must agree on it.
constexpr std::uint32_t CollectionSide = 96;

// A quad of two joints whose upper joint the clip "Wave" lifts by one unit over one second.
std::string MakeAnimatedQuadGltf()
{
	// The sixteen numbers spell a 4x4 identity matrix, which reads the same by rows and by
	// columns.
	return MakeTwoJointQuadGltf({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, true);
}

// Rotation keeps the component's default; callers that need one set it on the returned value.
FTransformComponent MakeTransform(const glm::vec3& Position, const glm::vec3& Scale = glm::vec3(1.0f))
{
	FTransformComponent Transform;
	Transform.Position = Position;
	Transform.Scale = Scale;
	return Transform;
}

// Camera, sun, terrain, foliage, a brush, a skinned animated model and a sea, in that order.
struct FTestScene
{
	// The four entities below are kept for tests to address. Camera, sun and sea stay local to the
	// constructor, since the tests reach them through queries on the registry.
	FRegistry Registry;
	FEntity Terrain;
	FEntity Brush;
	FEntity Character;
	FEntity Foliage;

	FTestScene()
	{
		const FEntity Camera = Registry.CreateEntity();
		FTransformComponent CameraTransform = MakeTransform({0.0f, 6.0f, 16.0f});
		// A turn of -0.35 radians about +X tips the -Z direction down by about 20 degrees, so from
		// y = 6, z = 16 it points at the ground around the origin.
		CameraTransform.Rotation = glm::angleAxis(-0.35f, glm::vec3(1.0f, 0.0f, 0.0f));
		Registry.Add<FTransformComponent>(Camera, CameraTransform);
		FCameraComponent CameraComponent;
		CameraComponent.bMain = true;
		CameraComponent.FarPlane = 200.0f;
		Registry.Add<FCameraComponent>(Camera, CameraComponent);

		const FEntity Sun = Registry.CreateEntity();
		FTransformComponent SunTransform;
		// The same kind of turn, one radian or about 57 degrees, makes -Z point steeply downward.
		SunTransform.Rotation = glm::angleAxis(-1.0f, glm::vec3(1.0f, 0.0f, 0.0f));
		Registry.Add<FTransformComponent>(Sun, SunTransform);
		Registry.Add<FDirectionalLightComponent>(Sun);

		Terrain = Registry.CreateEntity();
		Registry.Add<FTransformComponent>(Terrain, MakeTransform({0.0f, 0.0f, 0.0f}));
		FTerrainComponent TerrainComponent;
		TerrainComponent.Resolution = 17;
		// The draw list test expects this size back as a weight scale of 1/30, and the pixel test
		// relies on z = -40 lying outside the terrain.
		TerrainComponent.Size = 30.0f;
		TerrainComponent.WeightResolution = 16;
		Registry.Add<FTerrainComponent>(Terrain, TerrainComponent);
		// No asset is named here or on the brush; PrepareFrame runs SyncGeneratedModels on the
		// registry before it collects.
		Registry.Add<FModelComponent>(Terrain);

		Brush = Registry.CreateEntity();
		Registry.Add<FTransformComponent>(Brush, MakeTransform({-6.0f, 1.0f, 0.0f}));
		FBrushComponent BrushComponent;
		// The pixel test samples one unit above the brush's position, which is half of this
		// height.
		BrushComponent.Size = {2.0f, 2.0f, 2.0f};
		Registry.Add<FBrushComponent>(Brush, BrushComponent);
		FModelComponent BrushModel;
		// Red is far above green and blue, which gives the pixel test room for its margin of 60.
		BrushModel.Tint = {0.9f, 0.1f, 0.1f};
		Registry.Add<FModelComponent>(Brush, BrushModel);

		Character = Registry.CreateEntity();
		Registry.Add<FTransformComponent>(Character, MakeTransform({4.0f, 0.0f, 2.0f}, glm::vec3(1.5f)));
		FModelComponent CharacterModel;
		CharacterModel.Asset = "Models/AnimatedQuad.gltf";
		Registry.Add<FModelComponent>(Character, CharacterModel);
		FAnimationComponent Animation;
		Animation.Clip = "Wave";
		// Half of the one-second clip, so the upper joint is lifted by 0.5. The draw list test
		// depends on this value.
		Animation.Time = 0.5f;
		Registry.Add<FAnimationComponent>(Character, Animation);

		// This entity gets no transform: its copies carry their own positions, and the draw list
		// test finds the first one at its stored x of -2.
		Foliage = Registry.CreateEntity();
		FFoliageComponent FoliageComponent;
		FoliageComponent.Mesh = "builtin:cube";
		FoliageComponent.bAnimate = false;
		std::vector<FFoliageInstance> Copies;
		for (float X : {-2.0f, 0.0f, 2.0f})
		{
			// glm::quat takes w first, so 1, 0, 0, 0 is the identity rotation.
			Copies.push_back({{X, 0.5f, 6.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 0.5f});
		}
		// The component stores the copies in encoded form, so they are gathered in a plain vector
		// and encoded once.
		FoliageComponent.Instances = EncodeFoliageInstances(Copies);
		Registry.Add<FFoliageComponent>(Foliage, FoliageComponent);

		const FEntity SeaEntity = Registry.CreateEntity();
		Registry.Add<FTransformComponent>(SeaEntity, MakeTransform({0.0f, -1.0f, 0.0f}));
		FSeaComponent Sea;
		// Without waves the surface stays at y = -1, the height at which the pixel test samples
		// the water; without foam nothing whitens its blue.
		Sea.WaveHeight = 0.0f;
		Sea.Foam = 0.0f;
		Registry.Add<FSeaComponent>(SeaEntity, Sea);
	}

	// One frame of the player's order up to the renderer's input.
	FCamera PrepareFrame(FModelRenderer& Renderer, std::vector<FModelInstance>& OutInstances)
	{
		// Has to run before the collection below, so that the terrain and brush components are
		// reflected in the models being collected.
		SyncGeneratedModels(Registry);
		FCamera Camera;
		// If the registry has no scene camera, the default FCamera is used and returned unchanged.
		if (const std::optional<FSceneCamera> Scene = FindSceneCamera(Registry))
		{
			ApplySceneCamera(*Scene, Camera);
		}
		// The camera's position goes in as the viewer for distance checks, so the scene camera
		// must be applied first. The output vector may be reused from frame to frame, as its old
		// contents are replaced.
		CollectModelInstances(Registry, Renderer, OutInstances, &Camera.Position);
		return Camera;
	}
};

class FSceneCollectionTest : public FModelRendererTest
{
protected:
	void SetUp() override
	{
		FModelRendererTest::SetUp();
		// A skip raised in the base SetUp only returns from that function, so it has to be tested
		// here before the fixture goes on.
		if (IsSkipped())
		{
			return;
		}
		// An ofstream does not create missing folders, and the write below would then fail without
		// a message.
		std::filesystem::create_directories(ContentRoot() / "Models");
		// The temporary stream is closed at the end of the statement, so the file is complete
		// before a test loads it. Binary mode keeps the bytes unchanged on platforms that
		// translate line ends.
		std::ofstream(ContentRoot() / "Models" / "AnimatedQuad.gltf", std::ios::binary) << MakeAnimatedQuadGltf();
	}
};
} // namespace

TEST_F(FSceneCollectionTest, DrawListHoldsModelsInRegistryOrderThenFoliageCopies)
{
	FTestScene Scene;
	std::vector<FModelInstance> Instances;
	Scene.PrepareFrame(Renderer(), Instances);
	// Camera, sun and sea add nothing to the list: 1 + 1 + 1 + 3 = 6. The assertion stops the test
	// before the fixed indices below could run past the end.
	ASSERT_EQ(Instances.size(), 6u) << "terrain, brush, character, three foliage copies";
	const FModelInstance& Terrain = Instances[0];
	EXPECT_TRUE(Terrain.bTerrain);
	EXPECT_NE(Terrain.MaterialBindingsOverride, nullptr);
	// The reciprocal of the terrain's size: multiplied by 1/30, a distance of 30 units becomes 1.
	EXPECT_FLOAT_EQ(Terrain.TerrainWeightScale, 1.0f / 30.0f);
	EXPECT_EQ(Terrain.EntityKey, 0u) << "terrain is not animated";
	EXPECT_EQ(Instances[1].Tint, glm::vec3(0.9f, 0.1f, 0.1f));
	const FModelInstance& Character = Instances[2];
	// A key of 0 means not animated, as for the terrain above. Adding one to the handle keeps an
	// animated entity's key apart from that, even for a handle of 0.
	EXPECT_EQ(Character.EntityKey, EntityToHandle(Scene.Character) + 1);
	// The outer vector has one entry per skin, the inner one a matrix per joint, so [0][1][3]
	// below is the translation column of the second joint.
	ASSERT_EQ(Character.SkinMatrices.size(), 1u);
	ASSERT_EQ(Character.SkinMatrices[0].size(), 2u);
	// The rest height of 1 plus half of the one-unit lift gives 1.5. The entity's scale, also 1.5,
	// is not part of the skin matrix; with it the value would be 2.25.
	EXPECT_NEAR(Character.SkinMatrices[0][1][3].y, 1.5f, 1e-5f) << "the upper joint is lifted half-way at 0.5 s";
	for (std::size_t Index = 3; Index < 6; ++Index)
	{
		EXPECT_TRUE(Instances[Index].bCutout);
		EXPECT_GT(Instances[Index].WindLevel, 0u) << "unanimated foliage sways in the wind";
	}
	// The copies follow in the order they were encoded, so index 3 is the one at x = -2.
	EXPECT_FLOAT_EQ(Instances[3].World[3].x, -2.0f);
}

TEST_F(FSceneCollectionTest, ProbesAndVolumesAreGatheredWithTheirLimits)
{
	FRegistry Registry;
	// Probes and volumes sit on the same nine entities but lose a different one each, index 1 and
	// index 2, so a filter applied to the wrong kind shows up in the file names below.
	for (int Index = 0; Index < 9; ++Index)
	{
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FTransformComponent>(Entity, MakeTransform({float(Index), 0.0f, 0.0f}));
		FReflectionProbeComponent Probe;
		// The negative height tests the clamp: 4 and 6 are halved to 2 and 3, while -2 becomes 0
		// and not -1.
		Probe.Size = {4.0f, -2.0f, 6.0f};
		Probe.Bake = Index == 1 ? "" : "Nimbra/Probe" + std::to_string(Index) + ".reflection";
		Registry.Add<FReflectionProbeComponent>(Entity, Probe);
		FNimbraVolumeComponent Volume;
		Volume.bEnabled = Index != 2;
		Volume.Intensity = float(Index);
		Volume.Bake = "Nimbra/Volume" + std::to_string(Index) + ".nimbra";
		Registry.Add<FNimbraVolumeComponent>(Entity, Volume);
	}
	const std::vector<FReflectionProbeSource> Probes = FindReflectionProbes(Registry);
	ASSERT_EQ(Probes.size(), 8u) << "eight with a bake, the ninth dropped";
	EXPECT_EQ(Probes[0].HalfSize, glm::vec3(2.0f, 0.0f, 3.0f));
	// With index 1 left out the list runs 0, 2, 3 up to 8, so position 1 holds entity 2 and
	// position 7 holds entity 8.
	EXPECT_EQ(Probes[1].File, "Nimbra/Probe2.reflection");
	EXPECT_EQ(Probes[7].Center.x, 8.0f);
	const std::vector<FNimbraVolumeSource> Volumes = FindNimbraVolumes(Registry);
	ASSERT_EQ(Volumes.size(), 8u) << "no limit here; the disabled one is left out";
	// Here index 2 is missing, so position 2 holds entity 3, whose intensity of 3 comes back as
	// the strength.
	EXPECT_EQ(Volumes[2].File, "Nimbra/Volume3.nimbra");
	EXPECT_EQ(Volumes[2].Strength, 3.0f);
}

TEST_F(FSceneCollectionTest, TerrainTexturesFollowTheirKeysAndAreReleasedWithTheTerrain)
{
	FTerrainComponent Terrain;
	Terrain.WeightResolution = 16;
	// The set is looked up by key and compared by its inputs. The pointer does not own it, and
	// serves below just for comparison.
	FGpuBindingSet* First = Renderer().GetInternals().GetTerrainTextures(41, Terrain);
	ASSERT_NE(First, nullptr);
	EXPECT_EQ(Renderer().GetInternals().GetTerrainTextures(41, Terrain), First) << "unchanged inputs keep the set";
	// Tints are compared at four decimals: 0.50004 becomes 0.5000, so a difference this small does
	// not rebuild the set.
	Terrain.LayerTint2 = {0.5f, 0.5f, 0.50004f};
	EXPECT_EQ(Renderer().GetInternals().GetTerrainTextures(41, Terrain), First) << "four decimals of tint";
	EXPECT_NE(Renderer().GetInternals().GetTerrainTextures(42, Terrain), First) << "another key builds its own set";
	// The field counts from 0 and the message from 1, so LayerTexture1 is reported as layer 2.
	Terrain.LayerTexture1 = "Textures/Missing.png";
	// Capture starts after the earlier calls, so the single line expected below belongs to the
	// missing texture. That texture is no failure: a set is still returned.
	FLogCapture Log;
	EXPECT_NE(Renderer().GetInternals().GetTerrainTextures(41, Terrain), nullptr);
	const std::vector<std::string> Lines = Log.TakeMessages();
	ASSERT_EQ(Lines.size(), 1u);
	EXPECT_EQ(Lines[0].rfind("Terrain layer 2 (Textures/Missing.png): ", 0), 0u) << Lines[0];
	EXPECT_TRUE(Lines[0].ends_with("; the layer is a plain colour")) << Lines[0];
	// The argument lists the keys still in use: 42 is kept and 41 is dropped, after which First
	// must no longer be used.
	Renderer().GetInternals().ReleaseUnusedTerrainTextures({42});
	EXPECT_NE(Renderer().GetInternals().GetTerrainTextures(41, Terrain), nullptr) << "released sets are built again";
	// An empty list releases the remaining sets, so this test leaves none behind in the renderer.
	Renderer().GetInternals().ReleaseUnusedTerrainTextures({});
}

TEST_F(FSceneCollectionTest, WholeSceneRendersWithTerrainBrushCharacterFoliageAndSea)
{
	FTestScene Scene;
	FOffscreenTarget Target = MakeTarget(CollectionSide, CollectionSide);
	FRenderSettings Settings;
	std::vector<FModelInstance> Instances;
	std::vector<FRgba8> Pixels;
	// The second pass repeats the checks with a registry that is already synced, models that are
	// already loaded and an instance vector that is already filled.
	for (int Frame = 0; Frame < 2; ++Frame)
	{
		const FCamera Camera = Scene.PrepareFrame(Renderer(), Instances);
		Pixels = RenderAndRead(Renderer(), Target, Camera, Instances, Settings, FindEnvironment(Scene.Registry),
		                       FindMainLight(Scene.Registry));
		ASSERT_EQ(Pixels.size(), std::size_t(CollectionSide) * CollectionSide);
		// Reads the pixel a world point lands on with this frame's camera. The points passed must
		// project inside the target, because the index is used as it comes; rows follow one
		// another, so pixel (10, 2) is at 2 * 96 + 10 = 202.
		auto At = [&](const glm::vec3& Point)
		{
			const glm::ivec2 Pixel = ProjectToPixel(Camera, CollectionSide, CollectionSide, Point);
			return Pixels[std::size_t(Pixel.y) * CollectionSide + std::size_t(Pixel.x)];
		};
		// A ground point clear of the brush, the character and the foliage copies.
		const FRgba8 Grass = At({8.0f, 0.0f, 8.0f});
		EXPECT_GT(Grass[1], Grass[0]) << "terrain layer 0 is green";
		EXPECT_GT(Grass[1], Grass[2]);
		const FRgba8 Brush = At({-6.0f, 2.0f, 0.0f});
		EXPECT_GT(int(Brush[0]), int(Brush[1]) + 60) << "the red-tinted brush box";
		// At y = -1 the point lies on the flat sea, and 40 units from the origin is more than the
		// terrain's whole size.
		const FRgba8 Water = At({0.0f, -1.0f, -40.0f});
		EXPECT_GT(Water[2], Water[0]) << "the sea beyond the terrain's edge";
		const FRgba8 Character = At({4.0f, 2.0f, 2.0f});
		EXPECT_GT(int(Character[0]) + Character[1] + Character[2], 60) << "the lifted upper half of the character";
	}
}

TEST_F(FSceneCollectionTest, WholeSceneRendersOneHundredTwentyFramesInAWindow)
{
	// Leaves before a window is requested. Only the variable's presence is tested, not whether the
	// display answers.
	if (std::getenv("DISPLAY") == nullptr)
	{
		GTEST_SKIP() << "No display: run the presentation tests under xvfb-run.";
	}
	FWindowDesc Desc;
	Desc.Title = "Scene collection test";
	Desc.Width = 160;
	Desc.Height = 120;
	const std::unique_ptr<FWindow> Window = CreateTestWindow(Desc);
	ASSERT_NE(Window, nullptr);
	std::unique_ptr<FVulkanRenderer> Presenter = FVulkanRenderer::Create(*Window, IsTestValidationEnabled());
	ASSERT_NE(Presenter, nullptr);
	// The models are created on the presenter's device, so the presenter has to outlive them.
	std::unique_ptr<FModelRenderer> Models = FModelRenderer::Create(Presenter->GetDevice(), ContentRoot());
	ASSERT_NE(Models, nullptr);
	FTestScene Scene;
	std::vector<FModelInstance> Instances;
	int Presented = 0;
	// A frame may fail to begin or to be presented, so 200 attempts leave room for 80 such losses,
	// while the bound still ends the loop if nothing is ever presented.
	for (int Attempt = 0; Attempt < 200 && Presented < 120; ++Attempt)
	{
		FWindow::PollEvents();
		// Sets the clip time by attempt, wrapping after 60: attempt 90 gives 30 / 60 = 0.5 s. It
		// has to come before PrepareFrame, which poses the character from it.
		Scene.Registry.Get<FAnimationComponent>(Scene.Character).Time = float(Attempt % 60) / 60.0f;
		const FCamera Camera = Scene.PrepareFrame(*Models, Instances);
		FFrameTarget Frame;
		// Without a begun frame there is nothing to render into or to end, so the attempt is used
		// up and the next one starts.
		if (!Presenter->BeginFrame(Frame))
		{
			continue;
		}
		ASSERT_TRUE(Models->Render(Frame, Camera, Instances, FindMainLight(Scene.Registry),
		                           FindEnvironment(Scene.Registry), FRenderSettings{}));
		Presented += Presenter->EndFrame() ? 1 : 0;
	}
	EXPECT_EQ(Presented, 120);
	EXPECT_FALSE(Presenter->HasFailed());
	// Releases the models while the presenter and its device still exist.
	Models.reset();
}

namespace
{
// The animated quad with a sidecar that adds the clip "Idle" (a curve and an event) and the
// blend space "Move" over "Wave".
class FAnimationQueryTest : public FSceneCollectionTest
{
protected:
	void SetUp() override
	{
		FSceneCollectionTest::SetUp();
		// The base class may have returned early with a skip, in which case the renderer must not
		// be used here either.
		if (IsSkipped())
		{
			return;
		}
		// A file name of its own keeps the sidecar away from the plain quad that other tests load.
		const std::string Name = "Models/AnimatedQuadWithSidecar.gltf";
		std::ofstream(ContentRoot() / Name, std::ios::binary) << MakeAnimatedQuadGltf();
		// The model is imported once outside the renderer because saving the sidecar needs its
		// rig.
		const TResult<FImportedModel> Imported = LoadModelAsset(Name, ContentRoot());
		ASSERT_TRUE(Imported) << Imported.Error;
		FAnimationClip Idle;
		Idle.Name = "Idle";
		Idle.Duration = 1.0f;
		// The curve rises from 0 at 0 s to 2 at 1 s, so halfway it reads 1.
		Idle.Curves.push_back({"Blink", {{0.0f, 0.0f}, {1.0f, 2.0f}}});
		// The event at 0.25 s falls between the two window settings that the event test uses.
		Idle.Notifies.push_back({0.25f, "Step"});
		FBlendSpace Move;
		Move.Name = "Move";
		Move.Samples = {FBlendSample{"Wave", {0.0f, 0.0f}}};
		// The sidecar must be on disk before ResolveModel below, whose load merges it with the
		// clips of the glTF file.
		ASSERT_TRUE(SaveAnimationSidecar(Name, ContentRoot(), {Idle}, {Move}, MakeAnimationRig(Imported.Value)));
		Index = Renderer().ResolveModel(Name);
		ASSERT_NE(Index, InvalidModelIndex);
		Entity = Registry.CreateEntity();
		FModelComponent Model;
		Model.Asset = Name;
		Registry.Add<FModelComponent>(Entity, Model);
		// The animation starts with default values; tests that play something set the clip
		// themselves.
		Registry.Add<FAnimationComponent>(Entity);
	}

	// Stays invalid until SetUp has resolved the model, so a skipped SetUp leaves no usable index.
	std::uint32_t Index = InvalidModelIndex;
	FRegistry Registry;
	FEntity Entity;
};
} // namespace

TEST_F(FAnimationQueryTest, SidecarClipsAreMergedAndItsBlendSpacesPose)
{
	const std::vector<FModelRenderer::FClipInfo> Clips = Renderer().GetModelClips(Index);
	ASSERT_EQ(Clips.size(), 2u);
	// Clips from the model file come first and those of the sidecar follow, so index 0 is still
	// the file's own clip.
	EXPECT_EQ(Clips[0].Name, "Wave");
	EXPECT_EQ(Clips[1].Name, "Idle");
	ASSERT_NE(Renderer().GetImportedClips(Index), nullptr);
	EXPECT_EQ(Renderer().GetImportedClips(Index)->size(), 1u) << "the clips as the model file holds them";
	ASSERT_NE(Renderer().GetModelBlendSpaces(Index), nullptr);
	EXPECT_EQ(Renderer().GetModelBlendSpaces(Index)->size(), 1u);
	std::vector<glm::mat4> Nodes;
	std::vector<std::vector<glm::mat4>> Skins;
	// The position matches the blend space's single sample, so the pose is that of Wave alone.
	const FModelRenderer::FBlendInput Blend{"Move", {0.0f, 0.0f}};
	// The clip name is deliberately unknown: the call can succeed only because the blend space is
	// used in place of the clip.
	EXPECT_TRUE(Renderer().PoseModel(Index, "NoSuchClip", 0.5f, true, Nodes, &Skins, nullptr, &Blend));
	ASSERT_EQ(Skins.size(), 1u);
	EXPECT_NEAR(Skins[0][1][3].y, 1.5f, 1e-4f) << "the blend space plays Wave";
}

TEST_F(FAnimationQueryTest, CurvesAndEventsOfThePlayingClipAreCollected)
{
	// The collectors write their results into this component, so the reference shows them without
	// another lookup.
	FAnimationComponent& Animation = Registry.Get<FAnimationComponent>(Entity);
	Animation.Clip = "Idle";
	Animation.Time = 0.5f;
	CollectAnimationCurves(Registry, Renderer());
	ASSERT_EQ(Animation.CurveValues.size(), 1u);
	EXPECT_EQ(Animation.CurveValues[0].Name, "Blink");
	EXPECT_NEAR(Animation.CurveValues[0].Value, 1.0f, 1e-5f);

	std::vector<FAnimationEvent> Events;
	// Events are taken from a time window and not from the current time: 0.25 lies within 0.2 to
	// 0.3, although Time is 0.5.
	Animation.bEventWindowValid = true;
	Animation.EventWindowStart = 0.2f;
	Animation.EventWindowEnd = 0.3f;
	CollectAnimationEvents(Registry, Renderer(), Events);
	ASSERT_EQ(Events.size(), 1u);
	EXPECT_EQ(Events[0].Name, "Step");
	EXPECT_EQ(Events[0].Entity, Entity);
	Animation.EventWindowStart = 0.3f;
	Animation.EventWindowEnd = 0.4f;
	// The vector still holds Step from the call before, so an empty result also shows that
	// collecting replaces old contents.
	CollectAnimationEvents(Registry, Renderer(), Events);
	EXPECT_TRUE(Events.empty()) << "no notify in the window";

	// Clip is still Idle here. The blend space takes precedence, and the values left from the
	// first call are removed instead of going stale.
	Animation.BlendSpace = "Move";
	CollectAnimationCurves(Registry, Renderer());
	EXPECT_TRUE(Animation.CurveValues.empty()) << "a blend space clears the curves";
	CollectAnimationEvents(Registry, Renderer(), Events);
	EXPECT_TRUE(Events.empty());
}

TEST_F(FAnimationQueryTest, TheRendererAndItsAnimationLibraryShareOneCopy)
{
	FAnimationLibrary& Library = Renderer().GetAnimationLibrary();
	const std::shared_ptr<FModelAnimation> Loaded = Library.Find("Models/AnimatedQuadWithSidecar.gltf");
	ASSERT_NE(Loaded, nullptr);
	// Compares pointers, not contents: SetUp loaded the model through the renderer, and the
	// library must hand out the very same rig.
	EXPECT_EQ(Loaded->Rig, Renderer().GetModelRig(Index)) << "the renderer's load is the library's";

	// A model the scripts needed before it was drawn is not read a second time.
	std::ofstream(ContentRoot() / "Models/ReadForScripts.gltf", std::ios::binary) << MakeAnimatedQuadGltf();
	// The reverse order of the case above: the library loads first and the renderer has to take
	// over its rig.
	const std::shared_ptr<FModelAnimation> First = Library.Find("Models/ReadForScripts.gltf");
	ASSERT_NE(First, nullptr);
	const std::uint32_t Drawn = Renderer().ResolveModel("Models/ReadForScripts.gltf");
	ASSERT_NE(Drawn, InvalidModelIndex);
	EXPECT_EQ(Renderer().GetModelRig(Drawn), First->Rig);
	FBlendSpace Move;
	Move.Name = "Move";
	Move.Samples = {FBlendSample{"Wave", {0.0f, 0.0f}}};
	// Blend spaces are changed inside the shared animation object, so First, obtained before the
	// edit, sees the new one.
	ASSERT_TRUE(Renderer().SetModelBlendSpaces(Drawn, {Move}));
	ASSERT_EQ(First->BlendSpaces.size(), 1u) << "an edit through the renderer reaches the library";
	EXPECT_EQ(First->BlendSpaces[0].Name, "Move");
}

TEST_F(FAnimationQueryTest, EditedClipsDropBadChannelsAndLeaveEarlierRigsAlone)
{
	// Holding the shared pointer keeps the old rig alive across the edits, both for comparison and
	// for restoring the clips at the end.
	const std::shared_ptr<const FImportedModel> Before = Renderer().GetModelRig(Index);
	FAnimationClip Edited = Before->Animations[0];
	FAnimationChannel Bad = Edited.Channels[0];
	// An index equal to the node count is the smallest one out of range: with three nodes, 0 to 2
	// are valid and 3 is not.
	Bad.NodeIndex = std::int32_t(Before->Nodes.size());
	Edited.Channels.push_back(Bad);
	// The call replaces the whole clip list, so two clips become one. It still reports success
	// when a bad channel is left out.
	ASSERT_TRUE(Renderer().SetModelClips(Index, {Edited}));
	EXPECT_EQ(Renderer().GetModelRig(Index)->Animations.size(), 1u);
	EXPECT_EQ(Renderer().GetModelRig(Index)->Animations[0].Channels.size(), 1u) << "the out-of-range channel is gone";
	// Setting clips puts a new rig in place instead of changing the old one, so readers holding a
	// snapshot are not disturbed.
	EXPECT_EQ(Before->Animations.size(), 2u) << "the snapshot held before is unchanged";

	const std::vector<FModelRenderer::FClipTrack> Tracks = Renderer().GetClipTracks(Index, 0);
	ASSERT_EQ(Tracks.size(), 1u);
	EXPECT_EQ(Tracks[0].NodeName, "Upper");
	EXPECT_EQ(Tracks[0].Times, (std::vector<float>{0.0f, 1.0f}));
	// A negative clip index gives an empty list and not an error.
	EXPECT_TRUE(Renderer().GetClipTracks(Index, -1).empty());

	FBlendSpace First;
	First.Name = "Twin";
	First.Samples = {FBlendSample{"Wave", {0.0f, 0.0f}}};
	FBlendSpace Second = First;
	// The length is the one difference between the twins, so the default of 1 found below tells
	// that the first was kept.
	Second.Length = 3.0f;
	ASSERT_TRUE(Renderer().SetModelBlendSpaces(Index, {First, Second}));
	ASSERT_EQ(Renderer().GetModelBlendSpaces(Index)->size(), 1u);
	EXPECT_EQ((*Renderer().GetModelBlendSpaces(Index))[0].Length, 1.0f) << "the first of equal names wins";
	EXPECT_FALSE(Renderer().SetModelClips(InvalidModelIndex, {}));
	// The suite shares the model: put the loaded clips and blend spaces back.
	Renderer().SetModelClips(Index, Before->Animations);
	// Rebuilds the blend space with the values that SetUp saves to the sidecar, so tests running
	// later find one named Move.
	FBlendSpace Move;
	Move.Name = "Move";
	Move.Samples = {FBlendSample{"Wave", {0.0f, 0.0f}}};
	Renderer().SetModelBlendSpaces(Index, {Move});
}

TEST_F(FAnimationQueryTest, SkeletonOfAMissingClipIsTheRestPose)
{
	// An unknown clip is no failure for this call: the nodes come back unposed.
	const std::vector<FModelRenderer::FSkeletonNode> Rest =
	    Renderer().PoseSkeleton(Index, "Missing", 0.0f, true, nullptr);
	ASSERT_EQ(Rest.size(), 3u);
	EXPECT_EQ(Rest[2].Name, "Upper");
	EXPECT_EQ(Rest[2].Parent, 1);
	EXPECT_EQ(Rest[2].Position, glm::vec3(0.0f, 1.0f, 0.0f));
	// A node without a name is given one from its index.
	EXPECT_EQ(Rest[0].Name, "(node 0)");
	const std::vector<FModelRenderer::FSkeletonNode> Posed =
	    Renderer().PoseSkeleton(Index, "Wave", 0.5f, true, nullptr);
	// The rest height of 1 plus half of the one-unit lift.
	EXPECT_NEAR(Posed[2].Position.y, 1.5f, 1e-5f);
}

TEST_F(FSceneCollectionTest, AnimatedFoliageCopiesShareOnePosePerVariant)
{
	FRegistry Registry;
	const FEntity Entity = Registry.CreateEntity();
	FFoliageComponent Foliage;
	Foliage.Mesh = "Models/AnimatedQuad.gltf";
	Foliage.Clip = "Wave";
	// With a single variant the copies within range share one pose, which the pointer comparison
	// below relies on.
	Foliage.AnimationVariants = 1;
	Foliage.AnimationDistance = 10.0f;
	std::vector<FFoliageInstance> Copies;
	// With the viewer at the origin and a distance of 10, the first three copies are animated and
	// the one at 30 is not.
	for (float X : {0.0f, 1.0f, 2.0f, 30.0f})
	{
		Copies.push_back({{X, 0.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 1.0f});
	}
	Foliage.Instances = EncodeFoliageInstances(Copies);
	Registry.Add<FFoliageComponent>(Entity, Foliage);
	std::vector<FModelInstance> Instances;
	const glm::vec3 Viewer(0.0f, 0.0f, 0.0f);
	CollectModelInstances(Registry, Renderer(), Instances, &Viewer);
	ASSERT_EQ(Instances.size(), 4u);
	// The top bit marks a foliage key and keeps it apart from the handle-plus-one keys of ordinary
	// entities. The low 48 bits of the handle move up by four, to bits 4 to 51, so they cannot
	// reach the mark; a handle of 5 gives 80 plus the top bit. The low four bits are 0 with this
	// one variant.
	const std::uint64_t Key = (1ull << 63) | ((EntityToHandle(Entity) & 0xFFFFFFFFFFFFull) << 4);
	for (std::size_t Index = 0; Index < 3; ++Index)
	{
		EXPECT_EQ(Instances[Index].EntityKey, Key) << "copy " << Index;
		EXPECT_NE(Instances[Index].SharedItemMatrices, nullptr);
		EXPECT_EQ(Instances[Index].SharedItemMatrices, Instances[0].SharedItemMatrices) << "one pose per variant";
		EXPECT_EQ(Instances[Index].WindLevel, 0u) << "animated copies do not sway";
		// The skin must be empty exactly when the index is not 0. The later copies depend on the
		// first one, whose matrices produce the skinned vertices they share.
		EXPECT_EQ(Instances[Index].SkinMatrices.empty(), Index != 0) << "only the first copy carries the skin";
	}
	EXPECT_EQ(Instances[3].EntityKey, 0u) << "beyond the animation distance";
	EXPECT_EQ(Instances[3].SharedItemMatrices, nullptr);
	EXPECT_GT(Instances[3].WindLevel, 0u);

	FOffscreenTarget Target = MakeTarget(32, 32);
	FRenderSettings Settings;
	// Culling is off so that the default camera cannot drop the copy that carries the skin.
	Settings.bFrustumCulling = false;
	// The frame has to be rendered before ResolveDraw is asked, as rendering produces the skinned
	// vertices; the pixels themselves are ignored.
	RenderAndRead(Renderer(), Target, FCamera{}, Instances, Settings);
	const FGpuModel& Model = *Renderer().GetInternals().FindModel(Instances[0].ModelIndex);
	EXPECT_EQ(Renderer().GetInternals().ResolveDraw(Instances[2], Model, 0).first,
	          Renderer().GetInternals().ResolveDraw(Instances[0], Model, 0).first)
	    << "copies without skin matrices draw the shared skinned result";
	// Guards against a false match above: if both copies fell back to the model's unskinned
	// buffer, they would be equal as well.
	EXPECT_NE(Renderer().GetInternals().ResolveDraw(Instances[0], Model, 0).first,
	          Model.Primitives[0][0].VertexBuffer.get());
}

TEST_F(FSceneCollectionTest, FoliageBeyondTheDrawnCapIsReportedOncePerEntity)
{
	FRegistry Registry;
	const FEntity Entity = Registry.CreateEntity();
	FFoliageComponent Foliage;
	Foliage.Mesh = "builtin:cube";
	Foliage.bAnimate = false;
	// Five copies over the cap, the number the warning must name. Their positions do not matter,
	// so they are identical.
	std::vector<FFoliageInstance> Copies(FoliageMaxDrawnCopies + 5,
	                                     FFoliageInstance{{0.0f, 0.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 1.0f});
	Foliage.Instances = EncodeFoliageInstances(Copies);
	Registry.Add<FFoliageComponent>(Entity, Foliage);
	FLogCapture Capture;
	std::vector<FModelInstance> Instances;
	CollectModelInstances(Registry, Renderer(), Instances, nullptr);
	// The second collection must not warn again. It also shows that the vector is refilled, since
	// appending would give twice the cap.
	CollectModelInstances(Registry, Renderer(), Instances, nullptr);
	EXPECT_EQ(Instances.size(), FoliageMaxDrawnCopies);
	std::vector<std::string> Messages;
	for (const FCapturedLine& Line : Capture.Take())
	{
		// Lines of other levels are ignored, because loading the mesh may log too.
		if (Line.Verbosity == ELogVerbosity::Warning)
		{
			Messages.push_back(Line.Message);
		}
	}
	ASSERT_EQ(Messages.size(), 1u) << "the model's first load may log, the cap warns once";
	// The text holds the cap as a literal 20000, so changing FoliageMaxDrawnCopies means changing
	// this line.
	EXPECT_EQ(Messages[0], "Entity " + std::to_string(Entity.Id) +
	                           " draws only 20000 copies of its foliage 'builtin:cube'; 5 more are not drawn");
}

TEST_F(FModelRendererTest, SkinnedModelWithoutAPlayableClipStandsInItsRestPose)
{
	KORVO_REQUIRE_TESTDATA("gltf/RiggedSimple/RiggedSimple.gltf");
	// A renderer of its own, because asset names are resolved against the folder given at creation
	// and this model lies in the test data.
	std::unique_ptr<FModelRenderer> Samples = FModelRenderer::Create(&Device(), GetTestDataFolder() / "gltf");
	ASSERT_NE(Samples, nullptr);
	// No animation at all, and an animation naming a clip the model does not have.
	for (const char* Clip : {"", "NoSuchClip"})
	{
		SCOPED_TRACE(std::string("clip '") + Clip + "'");
		FRegistry Registry;
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FTransformComponent>(Entity, MakeTransform(glm::vec3(0.0f)));
		FModelComponent Model;
		Model.Asset = "RiggedSimple/RiggedSimple.gltf";
		Registry.Add<FModelComponent>(Entity, Model);
		// The first pass leaves the entity without an animation component; the second adds one
		// whose clip cannot be found.
		if (*Clip != 0)
		{
			FAnimationComponent Animation;
			Animation.Clip = Clip;
			Registry.Add<FAnimationComponent>(Entity, Animation);
		}

		std::vector<FModelInstance> Instances;
		CollectModelInstances(Registry, *Samples, Instances, nullptr);
		ASSERT_EQ(Instances.size(), 1u);
		EXPECT_FALSE(Instances[0].SkinMatrices.empty()) << "a skinned model is drawn skinned without a clip";

		// At rest the rig stands along +Y, about four times as tall as it is wide; its vertices as
		// stored lie along Z, so drawn unskinned it would point at this camera as a small disc.
		FCamera Camera;
		Camera.Position = {0.0f, 0.0f, 20.0f};
		Camera.Target = {0.0f, 0.0f, 0.0f};
		FRenderSettings Settings;
		Settings.DebugView = 1;
		FOffscreenTarget Target = MakeTarget(CollectionSide, CollectionSide);
		const std::vector<FRgba8> Pixels = RenderAndRead(*Samples, Target, Camera, Instances, Settings);
		// The corner pixel stands for the background, so the model must not reach it and the
		// background must be one even colour.
		const FRgba8 Clear = Pixels[0];
		// Min starts above and Max below the valid range, so the first pixel found sets both. If
		// none is found, Max stays at -1, which the assertion after the loops catches before a
		// width is computed.
		glm::ivec2 Min{static_cast<int>(CollectionSide)};
		glm::ivec2 Max{-1};
		for (std::uint32_t Y = 0; Y < CollectionSide; ++Y)
		{
			for (std::uint32_t X = 0; X < CollectionSide; ++X)
			{
				if (Pixels[Y * CollectionSide + X] != Clear)
				{
					Min = glm::min(Min, glm::ivec2(int(X), int(Y)));
					Max = glm::max(Max, glm::ivec2(int(X), int(Y)));
				}
			}
		}
		ASSERT_GE(Max.x, 0) << "the model is drawn";
		// Both ends are included, hence the + 1: columns 40 to 44 are 5 pixels wide.
		const int Width = Max.x - Min.x + 1;
		const int Height = Max.y - Min.y + 1;
		// Twice the width is a loose bound for a rig about four times as tall as wide, yet a disc,
		// about as tall as wide, fails it.
		EXPECT_GT(Height, 2 * Width) << "outline " << Width << " x " << Height << " pixels";
	}
	Samples.reset();
	Device().WaitForIdle();
}
