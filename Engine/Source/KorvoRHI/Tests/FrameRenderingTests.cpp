/*
 * Renders small scenes through the whole frame and checks single pixels against colours worked out
 * from the settings, or against a second picture in which one thing differs. The scenes are built
 * from scaled copies of the built-in cube, and world points are projected to find the pixel that
 * shows them. Tests that expect an exact colour use the clear colour or an unlit debug view;
 * lighting tests compare luminance between two points or two pictures instead. Expected colours go
 * through the fixture's tone-mapping helper, since pixels are read back after that step.
 */
#include "ModelRendererTestFixture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr std::uint32_t FrameSide = 64;

// Whole-number distance of a pixel's colour channels from an expected colour.
int GetColorDistance(const FRgba8& Pixel, const glm::vec3& Expected)
{
	// The result is the largest difference of a single channel, not a sum, and alpha is ignored. A
	// pixel (85, 92, 112) against (85.4, 90, 112) gives 0, 2 and 0, so 2.
	int Largest = 0;
	for (int Channel = 0; Channel < 3; ++Channel)
	{
		Largest = std::max(Largest, static_cast<int>(std::lround(std::abs(Pixel[Channel] - Expected[Channel]))));
	}
	return Largest;
}

// The clear colour as it should be read back, at the helper's default exposure. A test that
// changes Exposure has to pass it to the helper itself.
glm::vec3 GetExpectedClear(const FRenderSettings& Settings)
{
	return {GetExpectedTonemapped(Settings.ClearColor[0]), GetExpectedTonemapped(Settings.ClearColor[1]),
	        GetExpectedTonemapped(Settings.ClearColor[2])};
}

// Rec. 709 weights applied to the stored 0..255 values. They add up to 1, so a grey of 100 gives
// 100, and the tolerances in the tests are in steps of one stored value.
float GetLuminance(const FRgba8& Pixel)
{
	return 0.2126f * Pixel[0] + 0.7152f * Pixel[1] + 0.0722f * Pixel[2];
}

class FFrameRenderingTest : public FModelRendererTest
{
protected:
	FModelInstance MakeCube(const glm::vec3& Position, const glm::vec3& Scale = glm::vec3(1.0f))
	{
		FModelInstance Instance;
		Instance.ModelIndex = Renderer().ResolveModel("builtin:cube");
		Instance.World = glm::scale(glm::translate(glm::mat4(1.0f), Position), Scale);
		return Instance;
	}

	// For pictures FrameSide wide only. The result refers into Pixels, so a caller that passes a
	// temporary picture must copy or use the pixel within the same statement.
	const FRgba8& At(const std::vector<FRgba8>& Pixels, glm::ivec2 Pixel)
	{
		return Pixels[std::size_t(Pixel.y) * FrameSide + std::size_t(Pixel.x)];
	}
};
} // namespace

TEST_F(FFrameRenderingTest, EmptyDrawListShowsTheToneMappedClearColourInUnormAndSrgbTargets)
{
	const FRenderSettings Settings;
	const glm::vec3 Expected = GetExpectedClear(Settings);
	// Fixed numbers pin the helper as well; otherwise a mistake shared by helper and shader could
	// pass unnoticed.
	EXPECT_NEAR(Expected.x, 85.0f, 1.0f);
	EXPECT_NEAR(Expected.y, 92.0f, 1.0f);
	EXPECT_NEAR(Expected.z, 112.0f, 1.0f);
	// Both targets report generation 1: the tone-mapping pipeline must still follow the format.
	for (EGpuFormat Format : {EGpuFormat::RGBA8_UNORM, EGpuFormat::SRGBA8_UNORM, EGpuFormat::RGBA8_UNORM})
	{
		// The first format comes again at the end so that the switch back is covered too. Both
		// formats must read back as the same values.
		FOffscreenTarget Target = MakeTarget(FrameSide, FrameSide, Format);
		const std::vector<FRgba8> Pixels = RenderAndRead(Renderer(), Target, FCamera{}, {}, Settings);
		ASSERT_EQ(Pixels.size(), std::size_t(FrameSide) * FrameSide);
		int Worst = 0;
		for (const FRgba8& Pixel : Pixels)
		{
			Worst = std::max(Worst, GetColorDistance(Pixel, Expected));
		}
		EXPECT_LE(Worst, 1) << "format " << GetGpuFormatInfo(Format).Name;
	}
}

TEST_F(FFrameRenderingTest, CubeAboveTheViewCentreAppearsInTheUpperHalfWithBackFacesCulled)
{
	FOffscreenTarget Target = MakeTarget(FrameSide, FrameSide);
	const FRenderSettings Settings;
	const std::vector<FRgba8> Pixels =
	    RenderAndRead(Renderer(), Target, FCamera{}, {MakeCube({0.0f, 1.0f, 0.0f})}, Settings);
	const glm::vec3 Clear = GetExpectedClear(Settings);
	std::size_t Upper = 0;
	std::size_t Lower = 0;
	for (std::size_t Index = 0; Index < Pixels.size(); ++Index)
	{
		// Anything more than 3 steps from the clear colour counts as cube. The index divided by
		// the width is the row, and rows 0 to 31 are the upper half.
		if (GetColorDistance(Pixels[Index], Clear) > 3)
		{
			(Index / FrameSide < FrameSide / 2 ? Upper : Lower) += 1;
		}
	}
	EXPECT_GT(Upper, 50u) << "the cube covers part of the upper half";
	EXPECT_EQ(Lower, 0u) << "nothing is drawn in the lower half";
	// The cube spans y from 0.5 to 1.5, so it stays clear of the view's centre line and covers the
	// middle of the upper half.
	EXPECT_GT(GetColorDistance(At(Pixels, {FrameSide / 2, FrameSide / 4}), Clear), 3);
}

TEST_F(FFrameRenderingTest, DebugViewsShowNormalsBaseColourAndEdges)
{
	FModelInstance Cube = MakeCube({0.0f, 0.0f, 0.0f}, glm::vec3(2.0f));
	FMaterialParams Red;
	Red.BaseColor = {1.0f, 0.0f, 0.0f, 1.0f};
	FRenderSettings Settings;
	const glm::ivec2 Centre = {FrameSide / 2, FrameSide / 2};
	FOffscreenTarget Target = MakeTarget(FrameSide, FrameSide);

	Settings.DebugView = 2;
	const FRgba8 Normal = At(RenderAndRead(Renderer(), Target, FCamera{}, {Cube}, Settings), Centre);
	// The view shows a normal as n * 0.5 + 0.5, so (0, 0, 1) becomes (0.5, 0.5, 1), which is then
	// tone mapped like any colour.
	EXPECT_LE(GetColorDistance(Normal,
	                           {GetExpectedTonemapped(0.5f), GetExpectedTonemapped(0.5f), GetExpectedTonemapped(1.0f)}),
	          2)
	    << "the face toward the camera has the normal (0, 0, 1)";

	Settings.DebugView = 1;
	Cube.MaterialOverride = Red;
	const FRgba8 Unlit = At(RenderAndRead(Renderer(), Target, FCamera{}, {Cube}, Settings), Centre);
	// A channel of 1.0 is read back as 232 and not 255, because this view is tone mapped too.
	EXPECT_LE(GetColorDistance(Unlit, {232.0f, 0.0f, 0.0f}), 2);

	Settings.DebugView = 3;
	const std::vector<FRgba8> Wire = RenderAndRead(Renderer(), Target, FCamera{}, {Cube}, Settings);
	const glm::vec3 WireColor = {GetExpectedTonemapped(0.9f), GetExpectedTonemapped(0.95f),
	                             GetExpectedTonemapped(1.0f)};
	// The red override is still set, yet the lines are expected in the view's own colour. The
	// count must lie between 64 and 1024 pixels: more than one row's worth, less than a quarter of
	// the picture.
	const std::size_t EdgePixels = static_cast<std::size_t>(
	    std::ranges::count_if(Wire, [&](const FRgba8& Pixel) { return GetColorDistance(Pixel, WireColor) <= 2; }));
	EXPECT_GT(EdgePixels, std::size_t(FrameSide)) << "the cube's edges are drawn";
	EXPECT_LT(EdgePixels, std::size_t(FrameSide) * FrameSide / 4) << "the faces are not filled";
}

TEST_F(FFrameRenderingTest, CubeCastsAShadowOnTheGround)
{
	FCamera Camera;
	Camera.Position = {0.0f, 5.0f, 6.0f};
	Camera.Target = {0.0f, 0.0f, 0.0f};
	FMainLight Light;
	// The direction points towards the light. At 45 degrees a point at height y throws its shadow
	// y units towards -x, so the cube, with x from -0.5 to 0.5 and y from 0.5 to 1.5, shades the
	// ground from x = -2 to x = 0.
	Light.Direction = glm::normalize(glm::vec3(1.0f, 1.0f, 0.0f));
	Light.Radiance = glm::vec3(3.0f);
	// The first cube is the ground: 0.1 thick and centred at -0.05, so its top is at y = 0.
	const std::vector<FModelInstance> Instances = {MakeCube({0.0f, -0.05f, 0.0f}, {10.0f, 0.1f, 10.0f}),
	                                               MakeCube({0.0f, 1.0f, 0.0f})};
	FOffscreenTarget Target = MakeTarget(FrameSide, FrameSide);
	const std::vector<FRgba8> Pixels =
	    RenderAndRead(Renderer(), Target, Camera, Instances, FRenderSettings{}, MakeNoSky(), Light);
	// The two points mirror each other about the camera's plane, so they are equally far from the
	// camera; -1.4 lies inside the shadow and 1.4 outside.
	const FRgba8& Shadowed = At(Pixels, ProjectToPixel(Camera, FrameSide, FrameSide, {-1.4f, 0.0f, 0.0f}));
	const FRgba8& Lit = At(Pixels, ProjectToPixel(Camera, FrameSide, FrameSide, {1.4f, 0.0f, 0.0f}));
	EXPECT_LT(GetLuminance(Shadowed) + 10.0f, GetLuminance(Lit));

	// The counter-check: with shadows off the two points must match, which shows that the
	// difference above came from the shadow and not from the shading.
	FRenderSettings NoShadows;
	NoShadows.bShadows = false;
	const std::vector<FRgba8> Unshadowed =
	    RenderAndRead(Renderer(), Target, Camera, Instances, NoShadows, MakeNoSky(), Light);
	EXPECT_NEAR(GetLuminance(At(Unshadowed, ProjectToPixel(Camera, FrameSide, FrameSide, {-1.4f, 0.0f, 0.0f}))),
	            GetLuminance(At(Unshadowed, ProjectToPixel(Camera, FrameSide, FrameSide, {1.4f, 0.0f, 0.0f}))), 4.0f)
	    << "without the shadow map both points get the same light";
}

TEST_F(FFrameRenderingTest, InstancesPastTheModelListAreSkipped)
{
	FModelInstance Missing = MakeCube({0.0f, 0.0f, 0.0f}, glm::vec3(2.0f));
	// The count is the first index past the list. It is read after MakeCube has resolved the cube,
	// because a count taken earlier could turn out to be the cube's own index.
	Missing.ModelIndex = static_cast<std::uint32_t>(Renderer().GetModelCount());
	const FRenderSettings Settings;
	FOffscreenTarget Target = MakeTarget(FrameSide, FrameSide);
	const std::vector<FRgba8> Pixels = RenderAndRead(Renderer(), Target, FCamera{}, {Missing}, Settings);
	EXPECT_LE(GetColorDistance(At(Pixels, {FrameSide / 2, FrameSide / 2}), GetExpectedClear(Settings)), 1);
}

TEST_F(FFrameRenderingTest, BuiltinSkyIsDrawnBehindTheScene)
{
	FOffscreenTarget Target = MakeTarget(FrameSide, FrameSide);
	const FRenderSettings Settings;
	// The environment is passed explicitly here; calls that leave it out show the clear colour as
	// background.
	const std::vector<FRgba8> Pixels =
	    RenderAndRead(Renderer(), Target, FCamera{}, {}, Settings, FEnvironmentSettings{});
	EXPECT_GT(GetColorDistance(At(Pixels, {FrameSide / 2, FrameSide / 8}), GetExpectedClear(Settings)), 5)
	    << "the sky replaces the clear colour";
	EXPECT_EQ(Renderer().GetInternals().GetEnvironment().Name, "builtin:sky");
	EXPECT_EQ(Renderer().GetInternals().GetEnvironment().MaxSpecularLevel, 7.0f);
}

TEST_F(FFrameRenderingTest, BackFaceCullingHidesTheInsideOfACube)
{
	FCamera Inside;
	Inside.Position = {0.0f, 0.0f, 0.5f};
	Inside.Target = {0.0f, 0.0f, -1.0f};
	// The cube reaches from -2 to 2 on each axis, so the camera at z = 0.5 is inside and looks at
	// the far face at z = -2.
	const FModelInstance Cube = MakeCube({0.0f, 0.0f, 0.0f}, glm::vec3(4.0f));
	FOffscreenTarget Target = MakeTarget(FrameSide, FrameSide);
	FRenderSettings Settings;
	const glm::vec3 Clear = GetExpectedClear(Settings);
	const FRgba8 Culled = At(RenderAndRead(Renderer(), Target, Inside, {Cube}, Settings), {FrameSide / 2, FrameSide / 2});
	EXPECT_LE(GetColorDistance(Culled, Clear), 1) << "from inside every face is a back face";
	Settings.bBackFaceCulling = false;
	const FRgba8 Drawn = At(RenderAndRead(Renderer(), Target, Inside, {Cube}, Settings), {FrameSide / 2, FrameSide / 2});
	EXPECT_GT(GetColorDistance(Drawn, Clear), 3) << "without culling the far face shows";
}

TEST_F(FFrameRenderingTest, AmbientOcclusionDarkensAnInnerCornerOnly)
{
	FCamera Camera;
	Camera.Position = {0.0f, 2.0f, 4.0f};
	Camera.Target = {0.0f, 0.5f, -1.0f};
	// A dark surface: on a white one the multi-bounce term gives back most of what occlusion takes.
	FMaterialParams Grey;
	Grey.BaseColor = {0.2f, 0.2f, 0.2f, 1.0f};
	Grey.Metallic = 0.0f;
	// A floor with its top at y = 0 and a wall with its front at z = -2, which meet in the corner
	// to be tested.
	std::vector<FModelInstance> Instances = {MakeCube({0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 20.0f}),
	                                         MakeCube({0.0f, 2.0f, -2.5f}, {20.0f, 4.0f, 1.0f})};
	for (FModelInstance& Instance : Instances)
	{
		Instance.MaterialOverride = Grey;
	}
	FMainLight Light;
	// Without the main light the surfaces are lit by the environment alone, so the switch for
	// occlusion shows clearly.
	Light.Radiance = glm::vec3(0.0f);
	FOffscreenTarget Target = MakeTarget(FrameSide, FrameSide);
	FRenderSettings Settings;
	Settings.bShadows = false;
	// The corner point is 0.05 from both surfaces, well within this radius, while the open floor
	// point is 4 units from the wall and must stay as bright as before.
	Settings.AmbientOcclusionRadius = 1.0f;
	const std::vector<FRgba8> WithAo =
	    RenderAndRead(Renderer(), Target, Camera, Instances, Settings, FEnvironmentSettings{}, Light);
	Settings.bAmbientOcclusion = false;
	const std::vector<FRgba8> WithoutAo =
	    RenderAndRead(Renderer(), Target, Camera, Instances, Settings, FEnvironmentSettings{}, Light);
	const glm::ivec2 Corner = ProjectToPixel(Camera, FrameSide, FrameSide, {0.0f, 0.05f, -1.95f});
	const glm::ivec2 OpenFloor = ProjectToPixel(Camera, FrameSide, FrameSide, {0.0f, 0.0f, 2.0f});
	EXPECT_LT(GetLuminance(At(WithAo, Corner)) + 3.0f, GetLuminance(At(WithoutAo, Corner)));
	EXPECT_NEAR(GetLuminance(At(WithAo, OpenFloor)), GetLuminance(At(WithoutAo, OpenFloor)), 3.0f);
}

TEST_F(FFrameRenderingTest, BlendedSurfacesAreDrawnFarthestFirst)
{
	FMaterialParams Glass;
	Glass.bAlphaBlend = true;
	Glass.BaseColor = {0.0f, 1.0f, 0.0f, 0.5f};
	FModelInstance Near = MakeCube({0.0f, 0.0f, 1.0f});
	Near.MaterialOverride = Glass;
	Glass.BaseColor = {0.0f, 0.0f, 1.0f, 0.5f};
	FModelInstance Far = MakeCube({0.0f, 0.0f, -1.0f}, glm::vec3(1.5f));
	Far.MaterialOverride = Glass;
	FRenderSettings Settings;
	// The base-colour view keeps lighting out of the result, so over black the channels show just
	// the blend weights.
	Settings.DebugView = 1;
	Settings.ClearColor = {0.0f, 0.0f, 0.0f, 1.0f};
	FOffscreenTarget Target = MakeTarget(FrameSide, FrameSide);
	// The near cube is handed over first, so drawing in list order would fail; the renderer has to
	// sort.
	const FRgba8 Centre = At(RenderAndRead(Renderer(), Target, FCamera{}, {Near, Far}, Settings), {FrameSide / 2, FrameSide / 2});
	// Far first: green / 2 + blue / 4 over black; the other order would give blue / 2 + green / 4.
	EXPECT_GT(Centre[1], Centre[2] + 20) << "green " << int(Centre[1]) << ", blue " << int(Centre[2]);
	EXPECT_GT(Centre[2], 20) << "the far surface shows through";
}

TEST_F(FFrameRenderingTest, CutoutSurfaceBelowItsCutoffCastsNoShadow)
{
	FCamera Camera;
	Camera.Position = {0.0f, 5.0f, 6.0f};
	FMainLight Light;
	Light.Direction = glm::normalize(glm::vec3(1.0f, 1.0f, 0.0f));
	Light.Radiance = glm::vec3(3.0f);
	FModelInstance Leaf = MakeCube({0.0f, 1.0f, 0.0f});
	FMaterialParams Cutout;
	Cutout.bAlphaMask = true;
	// This alpha lies below the material's default cutoff, so each fragment of the cube is
	// discarded, both in the view and in the shadow map.
	Cutout.BaseColor.a = 0.2f;
	Leaf.MaterialOverride = Cutout;
	FOffscreenTarget Target = MakeTarget(FrameSide, FrameSide);
	const std::vector<FRgba8> Pixels =
	    RenderAndRead(Renderer(), Target, Camera, {MakeCube({0.0f, -0.05f, 0.0f}, {10.0f, 0.1f, 10.0f}), Leaf},
	                  FRenderSettings{}, MakeNoSky(), Light);
	// The same light, cube and ground points as in the shadow test above: here -1.4 must be as
	// bright as 1.4.
	EXPECT_NEAR(GetLuminance(At(Pixels, ProjectToPixel(Camera, FrameSide, FrameSide, {-1.4f, 0.0f, 0.0f}))),
	            GetLuminance(At(Pixels, ProjectToPixel(Camera, FrameSide, FrameSide, {1.4f, 0.0f, 0.0f}))), 4.0f);
	// This pixel would show the cube's front face. With the cube gone, the line of sight goes on
	// and meets the ground at z of about -0.9, which is as brightly lit as the point at x = 1.4.
	EXPECT_NEAR(GetLuminance(At(Pixels, ProjectToPixel(Camera, FrameSide, FrameSide, {0.0f, 1.0f, 0.5f}))),
	            GetLuminance(At(Pixels, ProjectToPixel(Camera, FrameSide, FrameSide, {1.4f, 0.0f, 0.0f}))), 4.0f)
	    << "the cut-out cube itself is discarded";
}

TEST_F(FFrameRenderingTest, PointLightInRangeBrightensTheSurface)
{
	FModelInstance Cube = MakeCube({0.0f, 0.0f, 0.0f}, glm::vec3(2.0f));
	FMainLight Dark;
	Dark.Radiance = glm::vec3(0.0f);
	FEnvironmentSettings NoAmbient = MakeNoSky();
	// With neither sky light nor main light, the point light is all that can brighten the cube.
	NoAmbient.Intensity = 0.0f;
	FOffscreenTarget Target = MakeTarget(FrameSide, FrameSide);
	const glm::ivec2 Centre = {FrameSide / 2, FrameSide / 2};
	// Draws the cube with one light of the given range and returns the luminance at the centre.
	// The light is taken away again afterwards so that later frames start without it.
	auto RenderWithLight = [&](float Range)
	{
		FLocalLight Light;
		Light.Position = {0.0f, 0.0f, 2.0f};
		Light.Range = Range;
		Light.Radiance = glm::vec3(4.0f);
		Renderer().SetLocalLights({Light});
		const float Seen = GetLuminance(
		    At(RenderAndRead(Renderer(), Target, FCamera{}, {Cube}, FRenderSettings{}, NoAmbient, Dark), Centre));
		Renderer().SetLocalLights({});
		return Seen;
	};
	// Measured before the first call of the lambda, so no point light has been set in this test
	// yet.
	const float Unlit = GetLuminance(
	    At(RenderAndRead(Renderer(), Target, FCamera{}, {Cube}, FRenderSettings{}, NoAmbient, Dark), Centre));
	EXPECT_LT(Unlit, 5.0f);
	EXPECT_GT(RenderWithLight(5.0f), Unlit + 30.0f);
	// The cube's front face is at z = 1 and the light at z = 2, so the distance is exactly 1,
	// where the falloff must have reached zero.
	EXPECT_NEAR(RenderWithLight(1.0f), Unlit, 1.0f) << "a light exactly at its range reaches nothing";
}

TEST_F(FFrameRenderingTest, ExposureScalesTheImageBeforeToneMapping)
{
	FRenderSettings Settings;
	Settings.Exposure = 2.0f;
	FOffscreenTarget Target = MakeTarget(8, 8);
	// One pixel is enough, as an empty scene without a sky has the same colour throughout.
	const FRgba8 Pixel = RenderAndRead(Renderer(), Target, FCamera{}, {}, Settings)[0];
	EXPECT_NEAR(Pixel[2], GetExpectedTonemapped(Settings.ClearColor[2], 2.0f), 1.0f);
}

TEST_F(FFrameRenderingTest, EveryCopyOfOneModelShowsItsOwnTintWhenDrawnTogether)
{
	// More copies than the first record buffer holds over the three passes, so it grows too.
	constexpr int Side = 36;
	// On a target 64 pixels wide, 36 columns would get less than two pixels each; 256 leaves up to
	// seven, enough to hit each copy near its middle.
	constexpr std::uint32_t GridSize = 256;
	const std::array<glm::vec3, 3> Tints = {glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f),
	                                        glm::vec3(0.0f, 0.0f, 1.0f)};
	FCamera Camera;
	// The small offset in z keeps the view from pointing exactly straight down, where an up vector
	// along y would leave the view matrix undefined.
	Camera.Position = {0.0f, 40.0f, 0.01f};
	std::vector<FModelInstance> Instances;
	std::vector<glm::vec3> Centres;
	for (int X = 0; X < Side; ++X)
	{
		for (int Z = 0; Z < Side; ++Z)
		{
			const glm::vec3 Centre(float(X - Side / 2), 0.0f, float(Z - Side / 2));
			// The reference is valid only until the next emplace_back may move the vector, so the
			// tint is set at once.
			FModelInstance& Instance = Instances.emplace_back(MakeCube(Centre, glm::vec3(0.7f)));
			// Neighbours along either axis get different tints: X + Z of 0, 1, 2 gives red, green,
			// blue. A copy that read its neighbour's record would therefore show the wrong colour.
			Instance.Tint = Tints[std::size_t(X + Z) % Tints.size()];
			// The centre of the top face, half of 0.7 above the cube's centre, since the camera
			// looks from above. Centres and Instances are filled in step and share their indices.
			Centres.push_back(Centre + glm::vec3(0.0f, 0.35f, 0.0f));
		}
	}
	FRenderSettings Settings;
	Settings.DebugView = 1;
	FOffscreenTarget Target = MakeTarget(GridSize, GridSize);
	const std::vector<FRgba8> Pixels = RenderAndRead(Renderer(), Target, Camera, Instances, Settings);
	for (std::size_t Index = 0; Index < Instances.size(); ++Index)
	{
		const glm::ivec2 Pixel = ProjectToPixel(Camera, GridSize, GridSize, Centres[Index]);
		// Indexed by hand, because At assumes a picture FrameSide wide.
		const FRgba8& Shown = Pixels[std::size_t(Pixel.y) * GridSize + std::size_t(Pixel.x)];
		// A tint channel of 1 is read back as 232 in this view. ASSERT stops at the first wrong
		// copy, so a broken draw does not print up to 1296 messages.
		ASSERT_LE(GetColorDistance(Shown, Instances[Index].Tint * 232.0f), 2)
		    << "copy " << Index << " shows " << int(Shown[0]) << ", " << int(Shown[1]) << ", " << int(Shown[2]);
	}
}
