/*
 * Renders a flattened cube as ground, hands the renderer baked probe volumes or a reflection
 * probe, and compares single pixels of the pictures before and after. The fixture turns off
 * shadows, ambient occlusion and the screen part of Nimbra, so a difference between two pictures
 * comes from the probe data under test. The tests write their probe files below the content root
 * first, then name them by relative path in the Set calls. Besides pixels they check the log,
 * since loading and refusing a file are both reported there. The shared renderer gets empty lists
 * back after a test, as it outlives the test.
 */
#include "ModelRendererTestFixture.h"

#include "TexturePixels.h"

#include "KorvoAssets/CubemapFile.h"
#include "KorvoCore/NimbraFile.h"
#include "KorvoTest/LogCapture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>

#include <fstream>

namespace
{
constexpr std::uint32_t LitSide = 64;

// A 3 x 2 x 3 probe grid over x -5..-1, y -1..1, z -2..2 whose probes all see bright red light.
FNimbraProbeGrid MakeRedGrid()
{
	// The far corner is origin plus (count - 1) times spacing: x reaches -5 + 2 * 2 = -1, y
	// reaches -1 + 1 * 2 = 1 and z reaches -2 + 2 * 2 = 2.
	FNimbraProbeGrid Grid;
	Grid.Layout.Counts = {3, 2, 3};
	Grid.Layout.Origin = {-5.0f, -1.0f, -2.0f};
	Grid.Layout.Spacing = 2.0f;
	FNimbraSh Red{};
	// The other coefficients stay zero, so the light is the same from all directions and a surface
	// is lit red whichever way it faces.
	Red[0] = {6.0f, 0.0f, 0.0f};
	Grid.Probes.assign(Grid.Layout.GetProbeCount(), Red);
	return Grid;
}

class FNimbraLightingTest : public FModelRendererTest
{
protected:
	void SetUp() override
	{
		FModelRendererTest::SetUp();
		// A skip inside the base SetUp returns from that function alone, so it has to be asked for
		// here before the device is used.
		if (IsSkipped())
		{
			return;
		}
		Target = MakeTarget(LitSide, LitSide);
		Settings.bShadows = false;
		Settings.bAmbientOcclusion = false;
		Settings.Nimbra.bScreen = false;
	}

	void TearDown() override
	{
		// GoogleTest runs TearDown after a skipped SetUp too, when there may be no renderer to
		// reset. The base class comes last, so its error check also covers these two calls.
		if (!IsSkipped())
		{
			Renderer().SetNimbraVolumes({});
			Renderer().SetReflectionProbes({});
		}
		FModelRendererTest::TearDown();
	}

	static FModelInstance MakeGround(FModelRenderer& Owner, const glm::vec3& Position)
	{
		FModelInstance Instance;
		Instance.ModelIndex = Owner.ResolveModel("builtin:cube");
		// The scale applies first and the translation second, so the cube is flattened about its
		// own centre. For a cube of side 1 at y -1 the top lies at -1 + 0.2 / 2 = -0.9, the height
		// of the points the tests sample.
		Instance.World = glm::scale(glm::translate(glm::mat4(1.0f), Position), glm::vec3(20.0f, 0.2f, 20.0f));
		return Instance;
	}

	// The camera, target and light are the same in each call, so a world point falls on the same
	// pixel in two pictures and they can be compared directly. Settings is read at the call, which
	// lets a test switch a feature between two draws.
	std::vector<FRgba8> Draw(FModelRenderer& Into, const std::vector<FModelInstance>& Instances)
	{
		// A dim sun keeps the ground below white, so added light shows.
		FMainLight Light = GetDefaultMainLight();
		Light.Radiance *= 0.2f;
		return RenderAndRead(Into, Target, FCamera{}, Instances, Settings, MakeNoSky(), Light);
	}

	// Returns a reference into Pixels, so the picture must outlive the result. Rows run from the
	// top and hold LitSide pixels: pixel (10, 3) is element 3 * 64 + 10 = 202.
	const FRgba8& At(const std::vector<FRgba8>& Pixels, const glm::vec3& Point) const
	{
		const glm::ivec2 Pixel = ProjectToPixel(FCamera{}, LitSide, LitSide, Point);
		EXPECT_TRUE(Pixel.x >= 0 && Pixel.y >= 0 && Pixel.x < int(LitSide) && Pixel.y < int(LitSide)) << "point off screen";
		return Pixels[std::size_t(Pixel.y) * LitSide + std::size_t(Pixel.x)];
	}

	FOffscreenTarget Target;
	FRenderSettings Settings;
};
} // namespace

TEST_F(FNimbraLightingTest, BakedVolumeLightsWhatIsInsideItFromTheSecondFrame)
{
	ASSERT_TRUE(SaveNimbraGrid(MakeRedGrid(), ContentRoot() / "Nimbra/Test_Red.nimbra"));
	// A renderer of its own: volumes are handed over before its first frame was ever prepared.
	std::unique_ptr<FModelRenderer> Fresh = FModelRenderer::Create(&Device(), ContentRoot());
	ASSERT_NE(Fresh, nullptr);
	const std::vector<FModelInstance> Ground = {MakeGround(*Fresh, {0.0f, -1.0f, 0.0f})};
	// Both points lie on the top of the ground at the same depth. x -2 is within the grid's
	// -5..-1, while x 2 is three units past its end.
	const glm::vec3 Inside(-2.0f, -0.9f, 1.0f);
	const glm::vec3 Outside(2.0f, -0.9f, 1.0f);
	FLogCapture Log;
	// The first frame serves as the unlit reference, which works because volumes set before it do
	// not light it yet. The same list is handed over again for the second frame, and the load
	// message may come at any moment up to then.
	Fresh->SetNimbraVolumes({{"Nimbra/Test_Red.nimbra", 1.0f}});
	const std::vector<FRgba8> First = Draw(*Fresh, Ground);
	Fresh->SetNimbraVolumes({{"Nimbra/Test_Red.nimbra", 1.0f}});
	const std::vector<FRgba8> Second = Draw(*Fresh, Ground);
	EXPECT_THAT(Log.TakeMessages(), testing::Contains("Nimbra: 1 volume(s) loaded"));

	EXPECT_GT(int(At(Second, Inside)[0]) - int(At(First, Inside)[0]), 20) << "the red probes light the ground";
	EXPECT_LE(GetRgbDistance(At(Second, Outside), At(First, Outside)), 2.0f) << "outside the volume nothing changes";

	// Drops what was logged so far, so the check for an empty log covers the change of strength
	// alone.
	Log.Take();
	Fresh->SetNimbraVolumes({{"Nimbra/Test_Red.nimbra", 0.0f}});
	const std::vector<FRgba8> Dimmed = Draw(*Fresh, Ground);
	EXPECT_TRUE(Log.Take().empty()) << "a new strength needs no reload";
	EXPECT_LT(int(At(Dimmed, Inside)[0]), int(At(Second, Inside)[0]) - 20) << "strength 0 takes the red away";

	// Full strength is restored before the switch goes off, so a missing red can come from the
	// switch alone.
	Fresh->SetNimbraVolumes({{"Nimbra/Test_Red.nimbra", 1.0f}});
	Settings.Nimbra.bEnabled = false;
	const std::vector<FRgba8> Disabled = Draw(*Fresh, Ground);
	EXPECT_LE(GetRgbDistance(At(Disabled, Inside), At(First, Inside)), 2.0f) << "switched off, the volume is ignored";
	// Switched on again, otherwise the next picture would be dark because of the setting and prove
	// nothing about the empty list.
	Settings.Nimbra.bEnabled = true;
	Fresh->SetNimbraVolumes({});
	const std::vector<FRgba8> Removed = Draw(*Fresh, Ground);
	EXPECT_LE(GetRgbDistance(At(Removed, Inside), At(First, Inside)), 2.0f)
	    << "without volumes the placeholders are bound";
	// The renderer is destroyed before the wait, so work still queued on the device has ended when
	// the teardown checks for errors.
	Fresh.reset();
	Device().WaitForIdle();
}

TEST_F(FNimbraLightingTest, MissingAndBrokenVolumeFilesAreReportedOnce)
{
	// With one frame already drawn, the Set calls below load and report by themselves; no draw
	// follows them before the log is read.
	Draw(Renderer(), {});
	ASSERT_TRUE(SaveNimbraGrid(MakeRedGrid(), ContentRoot() / "Nimbra/Test_Broken.nimbra"));
	{
		// Truncating replaces the valid grid by four bytes. The inner block closes the stream, so
		// the text is on disk before the file is loaded.
		std::ofstream Broken(ContentRoot() / "Nimbra/Test_Broken.nimbra", std::ios::binary | std::ios::trunc);
		Broken << "NOPE";
	}
	// The reason is taken from the loader itself, so the expected message follows its wording.
	const std::string BrokenReason = LoadNimbraGrid(ContentRoot() / "Nimbra/Test_Broken.nimbra").Error;
	FLogCapture Log;
	// ElementsAre wants exactly these two messages in this order; a report per call would give
	// six.
	for (int Frame = 0; Frame < 3; ++Frame)
	{
		Renderer().SetNimbraVolumes({{"Nimbra/Missing.nimbra", 1.0f}, {"Nimbra/Test_Broken.nimbra", 1.0f}});
	}
	EXPECT_THAT(Log.TakeMessages(),
	            testing::ElementsAre("Nimbra: cannot read 'Nimbra/Missing.nimbra'; the scene is lit without it",
	                                 "Nimbra: 'Nimbra/Test_Broken.nimbra' is not used: " + BrokenReason));
}

TEST_F(FNimbraLightingTest, ReflectionProbeShowsOnAMirrorInsideItsBox)
{
	Draw(Renderer(), {});
	// A face size of 16 is a power of two and at least 4, so the file is accepted. All faces are
	// the same green, so the direction of the reflection does not matter.
	ASSERT_TRUE(
	    SaveCubemapFile(MakeConstantCubemap(16, {0.0f, 4.0f, 0.0f}), ContentRoot() / "Nimbra/Test_Green.reflection"));
	FModelInstance Mirror = MakeGround(Renderer(), {0.0f, -1.0f, 0.0f});
	FMaterialParams Metal;
	// A full metal has no diffuse colour of its own and shows what it reflects; the low roughness
	// keeps that reflection strong. The picture before uses the same material, so the probe is the
	// one difference.
	Metal.Metallic = 1.0f;
	Metal.Roughness = 0.1f;
	Mirror.MaterialOverride = Metal;
	const glm::vec3 Point(0.0f, -0.9f, 1.0f);
	const std::vector<FRgba8> Before = Draw(Renderer(), {Mirror});
	FLogCapture Log;
	// The second vector holds half extents: the box spans -12..12 in x and z and -6..6 in y, and
	// the mirror at (0, -1, 0) lies within it.
	Renderer().SetReflectionProbes({{{0.0f, 0.0f, 0.0f}, {12.0f, 6.0f, 12.0f}, 1.0f, "Nimbra/Test_Green.reflection"}});
	EXPECT_THAT(Log.TakeMessages(), testing::ElementsAre("Nimbra: 1 reflection probe(s) loaded"));
	// The index counts from 1, because 0 stands for no probe.
	EXPECT_EQ(Renderer().GetInternals().GetReflectionProbeIndex(Mirror), 1.0f);
	const std::vector<FRgba8> After = Draw(Renderer(), {Mirror});
	EXPECT_GT(int(At(After, Point)[1]) - int(At(Before, Point)[1]), 20) << "the green probe shows in the mirror";
}

TEST_F(FNimbraLightingTest, UnusableProbeSizeIsReportedOnceAndTheOthersLoad)
{
	Draw(Renderer(), {});
	// 48 is no power of two and is refused, while 8 passes.
	ASSERT_TRUE(
	    SaveCubemapFile(MakeConstantCubemap(48, glm::vec3(1.0f)), ContentRoot() / "Nimbra/Test_Odd.reflection"));
	ASSERT_TRUE(
	    SaveCubemapFile(MakeConstantCubemap(8, glm::vec3(1.0f)), ContentRoot() / "Nimbra/Test_Good.reflection"));
	// The boxes span x -7..-3, 3..7 and -2..2. They do not overlap, so a position inside one of
	// them tells about that probe alone.
	const std::vector<FReflectionProbeSource> Sources = {
	    {{-5.0f, 0.0f, 0.0f}, glm::vec3(2.0f), 1.0f, "Nimbra/Test_Odd.reflection"},
	    {{5.0f, 0.0f, 0.0f}, glm::vec3(2.0f), 1.0f, "Nimbra/Test_Good.reflection"},
	    {{0.0f, 0.0f, 0.0f}, glm::vec3(2.0f), 1.0f, "Nimbra/Missing.reflection"}};
	FLogCapture Log;
	for (int Frame = 0; Frame < 3; ++Frame)
	{
		Renderer().SetReflectionProbes(Sources);
	}
	// The order is not that of Sources: the unreadable file stands last in the list but is
	// reported before the face size, and the count of loaded probes ends the sequence.
	EXPECT_THAT(Log.TakeMessages(),
	            testing::ElementsAre("Nimbra: cannot read 'Nimbra/Missing.reflection'; its reflections are left out",
	                                 "Nimbra: 'Nimbra/Test_Odd.reflection' is not used: the face size must be a power "
	                                 "of two (4 or more)",
	                                 "Nimbra: 1 reflection probe(s) loaded"));
	// Refused probes take no entry, so the second source gets index 1 and the place of the first
	// one yields 0.
	FModelInstance AtGood;
	AtGood.World = glm::translate(glm::mat4(1.0f), {5.0f, 0.0f, 0.0f});
	FModelInstance AtOdd;
	AtOdd.World = glm::translate(glm::mat4(1.0f), {-5.0f, 0.0f, 0.0f});
	EXPECT_EQ(Renderer().GetInternals().GetReflectionProbeIndex(AtGood), 1.0f) << "the usable probe is entry 0";
	EXPECT_EQ(Renderer().GetInternals().GetReflectionProbeIndex(AtOdd), 0.0f);
}
