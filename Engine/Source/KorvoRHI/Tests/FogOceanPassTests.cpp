/*
 * Draws small scenes with and without fog or a sea and compares chosen pixels of the two pictures.
 * Each test renders the plain picture first, then hands the renderer its fog or sea settings and
 * renders the same view again, so the order of these calls matters. Points in the world are
 * projected to pixels, which ties each comparison to a known surface. Shadows and ambient
 * occlusion are switched off so that they add nothing to the difference.
 */
#include "ModelRendererTestFixture.h"

#include "TexturePixels.h"

#include <glm/gtc/matrix_transform.hpp>

namespace
{
constexpr std::uint32_t TargetSide = 64;

class FFogOceanPassTest : public FModelRendererTest
{
protected:
	// Runs after a failed test too, so neither setting outlives the test that made it.
	void TearDown() override
	{
		Renderer().SetFog(std::nullopt);
		Renderer().SetSea(std::nullopt);
		FModelRendererTest::TearDown();
	}

	// The scale is applied before the translation, so Position stays the cube's centre. The model
	// has sides of 1, which makes Scale the side length in world units.
	FModelInstance MakeCube(const glm::vec3& Position, float Scale)
	{
		FModelInstance Instance;
		Instance.ModelIndex = Renderer().ResolveModel("builtin:cube");
		Instance.World = glm::scale(glm::translate(glm::mat4(1.0f), Position), glm::vec3(Scale));
		return Instance;
	}

	// Pixels must come from a picture TargetSide wide, since the row length is taken from that
	// constant. The result refers into the vector and lives no longer than it.
	const FRgba8& At(const std::vector<FRgba8>& Pixels, glm::ivec2 Pixel)
	{
		return Pixels[std::size_t(Pixel.y) * TargetSide + std::size_t(Pixel.x)];
	}
};
} // namespace

TEST_F(FFogOceanPassTest, FogPullsADistantSurfaceTowardsTheFogColourMoreThanANearOne)
{
	FOffscreenTarget Target = MakeTarget(TargetSide, TargetSide);
	FRenderSettings Settings;
	Settings.bShadows = false;
	Settings.bAmbientOcclusion = false;
	FCamera Camera;
	const glm::vec3 NearPoint(-1.0f, 0.0f, 2.0f);
	const glm::vec3 FarPoint(12.0f, 0.0f, -40.0f);
	// Each centre is set back by half the cube's side, 0.5 and 4, so that the front faces lie
	// exactly at z = 2 and z = -40, where the projected points are.
	const std::vector<FModelInstance> Instances = {MakeCube(NearPoint - glm::vec3(0, 0, 0.5f), 1.0f),
	                                               MakeCube(FarPoint - glm::vec3(0, 0, 4.0f), 8.0f)};
	const glm::ivec2 NearPixel = ProjectToPixel(Camera, TargetSide, TargetSide, NearPoint);
	const glm::ivec2 FarPixel = ProjectToPixel(Camera, TargetSide, TargetSide, FarPoint);
	const glm::ivec2 EmptyPixel(2, 2);

	const std::vector<FRgba8> Clear = RenderAndRead(Renderer(), Target, Camera, Instances, Settings);
	FFogSettings Fog;
	Fog.Density = 0.1f;
	Fog.HeightFalloff = 0.0f;
	Fog.MaxDistance = 60.0f;
	Fog.Color = {1.0f, 0.9f, 0.8f};
	Renderer().SetFog(Fog);
	const std::vector<FRgba8> Fogged = RenderAndRead(Renderer(), Target, Camera, Instances, Settings);

	// Past the end distance nearly nothing of the background is left: that pixel is the fog colour.
	const FRgba8& FogColour = At(Fogged, EmptyPixel);
	// The fog colour is read from the picture itself, so the comparisons below need no tone
	// mapping of their own. This check first makes sure that the corner really changed.
	EXPECT_GT(GetRgbDistance(FogColour, At(Clear, EmptyPixel)), 10.0f);
	const float NearToFog = GetRgbDistance(At(Fogged, NearPixel), FogColour);
	const float FarToFog = GetRgbDistance(At(Fogged, FarPixel), FogColour);
	EXPECT_LT(FarToFog, 0.5f * NearToFog) << "near " << NearToFog << ", far " << FarToFog;
	// Compares the far cube with its own unfogged picture, because its surface might have been
	// closer to the fog colour from the start.
	EXPECT_LT(GetRgbDistance(At(Fogged, FarPixel), FogColour), GetRgbDistance(At(Clear, FarPixel), FogColour));
}

TEST_F(FFogOceanPassTest, FogStartingBeyondEverythingLeavesTheSurfacesUnchanged)
{
	FOffscreenTarget Target = MakeTarget(TargetSide, TargetSide);
	FRenderSettings Settings;
	Settings.bShadows = false;
	Settings.bAmbientOcclusion = false;
	const std::vector<FModelInstance> Instances = {MakeCube({0.0f, 0.0f, 0.0f}, 2.0f)};
	const std::vector<FRgba8> Clear = RenderAndRead(Renderer(), Target, FCamera{}, Instances, Settings);
	FFogSettings Fog;
	Fog.Density = 0.5f;
	Fog.StartDistance = 50.0f;
	Fog.MaxDistance = 60.0f;
	Renderer().SetFog(Fog);
	const std::vector<FRgba8> Fogged = RenderAndRead(Renderer(), Target, FCamera{}, Instances, Settings);
	const glm::ivec2 Centre(TargetSide / 2, TargetSide / 2);
	// Only the cube's pixel is compared: the background lies past the start distance and may take
	// on fog.
	EXPECT_LE(GetRgbDistance(At(Fogged, Centre), At(Clear, Centre)), 1.5f);
}

TEST_F(FFogOceanPassTest, OceanDrawsAFlatSeaAtItsLevelThatHidesWhatLiesBelow)
{
	FOffscreenTarget Target = MakeTarget(TargetSide, TargetSide);
	FRenderSettings Settings;
	Settings.bShadows = false;
	Settings.bAmbientOcclusion = false;
	FCamera Camera;
	Camera.Position = {0.0f, 1.0f, 6.0f};
	Camera.Target = {0.0f, -0.5f, 0.0f};
	// A cube whose lower half lies below the sea level of -1.
	const std::vector<FModelInstance> Instances = {MakeCube({0.0f, -1.0f, 0.0f}, 1.0f)};
	// The cube's front face is at z = 0.5 and spans y from -1.5 to -0.5, so these two points lie
	// 0.4 above and 0.4 below the water line.
	const glm::ivec2 AboveWater = ProjectToPixel(Camera, TargetSide, TargetSide, {0.0f, -0.6f, 0.5f});
	// The line of sight from the camera at y = 1, z = 6 crosses the sea level at z of about 1.4,
	// in front of the face at 0.5, so water must cover this point.
	const glm::ivec2 BelowWater = ProjectToPixel(Camera, TargetSide, TargetSide, {0.0f, -1.4f, 0.5f});
	const glm::ivec2 OpenSea = ProjectToPixel(Camera, TargetSide, TargetSide, {-2.5f, -1.0f, 2.0f});
	const glm::ivec2 Sky(TargetSide / 2, 1);

	const std::vector<FRgba8> Dry = RenderAndRead(Renderer(), Target, Camera, Instances, Settings);
	FSeaSettings Sea;
	Sea.Center = {0.0f, -1.0f, 0.0f};
	Sea.Size = 200.0f;
	Renderer().SetSea(Sea);
	const std::vector<FRgba8> Wet = RenderAndRead(Renderer(), Target, Camera, Instances, Settings);

	EXPECT_GT(GetRgbDistance(At(Wet, OpenSea), At(Dry, OpenSea)), 10.0f) << "the sea covers the empty ground";
	EXPECT_GT(GetRgbDistance(At(Wet, BelowWater), At(Dry, BelowWater)), 10.0f) << "water hides the cube's foot";
	EXPECT_LE(GetRgbDistance(At(Wet, AboveWater), At(Dry, AboveWater)), 1.5f) << "the cube's top stays dry";
	EXPECT_LE(GetRgbDistance(At(Wet, Sky), At(Dry, Sky)), 1.5f) << "nothing is drawn above the horizon";
}

TEST_F(FFogOceanPassTest, WireframeViewDrawsNeitherSeaNorFog)
{
	FOffscreenTarget Target = MakeTarget(TargetSide, TargetSide);
	FRenderSettings Settings;
	Settings.bShadows = false;
	Settings.bAmbientOcclusion = false;
	Settings.DebugView = 3;
	FCamera Camera;
	Camera.Position = {0.0f, 1.0f, 6.0f};
	Camera.Target = {0.0f, -0.5f, 0.0f};
	const std::vector<FRgba8> Plain = RenderAndRead(Renderer(), Target, Camera, {}, Settings);
	FSeaSettings Sea;
	Sea.Center = {0.0f, -1.0f, 0.0f};
	Renderer().SetSea(Sea);
	Renderer().SetFog(FFogSettings{});
	const std::vector<FRgba8> Wire = RenderAndRead(Renderer(), Target, Camera, {}, Settings);
	// The pictures must match exactly, without a tolerance, so a trace of either the sea or the
	// fog fails the test.
	EXPECT_EQ(Wire, Plain);
}
