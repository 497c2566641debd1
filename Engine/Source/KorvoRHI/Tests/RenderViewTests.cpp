/*
 * Checks that the renderer keeps the state of one view apart from that of another when several
 * off-screen targets are drawn in turn by the same renderer. A view belongs to the target it
 * renders into: its frame-size images and its history live as long as that target. Fog, sea and
 * local lights are instead handed over before a frame and must not show in the next one. The tests
 * render the same scene repeatedly and compare pictures by their largest pixel difference, backed
 * by texture counts, the log and the renderer's list of views.
 */
#include "ModelRendererTestFixture.h"

#include "TexturePixels.h"

#include "KorvoTest/LogCapture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>

namespace
{
class FRenderViewTest : public FModelRendererTest
{
protected:
	void TearDown() override
	{
		Renderer().SetFog(std::nullopt);
		Renderer().SetSea(std::nullopt);
		Renderer().SetLocalLights({});
		FModelRendererTest::TearDown();
	}

	std::vector<FModelInstance> MakeScene()
	{
		FModelInstance Ground;
		Ground.ModelIndex = Renderer().ResolveModel("builtin:cube");
		Ground.World = glm::scale(glm::translate(glm::mat4(1.0f), {0.0f, -1.5f, 0.0f}), {20.0f, 0.2f, 20.0f});
		FModelInstance Cube;
		// Both instances share one model index and differ in their World matrices alone.
		Cube.ModelIndex = Ground.ModelIndex;
		Cube.World = glm::translate(glm::mat4(1.0f), {0.3f, -0.6f, -1.0f});
		return {Ground, Cube};
	}

	// Largest colour distance of two pictures of the same size.
	static float GetLargestDistance(const std::vector<FRgba8>& A, const std::vector<FRgba8>& B)
	{
		// A size mismatch fails the test but does not stop it, so the loop runs to the shorter
		// length. Taking the largest distance instead of an average lets a single wrong pixel
		// show.
		EXPECT_EQ(A.size(), B.size());
		float Largest = 0.0f;
		for (std::size_t Index = 0; Index < std::min(A.size(), B.size()); ++Index)
		{
			Largest = std::max(Largest, GetRgbDistance(A[Index], B[Index]));
		}
		return Largest;
	}
};
} // namespace

TEST_F(FRenderViewTest, TwoViewsOfDifferentSizesRenderEveryFrameWithoutRebuildingTheirImages)
{
	FOffscreenTarget Wide = MakeTarget(48, 32);
	FOffscreenTarget Tall = MakeTarget(24, 40);
	const std::vector<FModelInstance> Scene = MakeScene();
	FRenderSettings Settings;
	Settings.bAmbientOcclusion = false;
	const std::vector<FRgba8> FirstWide = RenderAndRead(Renderer(), Wide, FCamera{}, Scene, Settings);
	const std::vector<FRgba8> FirstTall = RenderAndRead(Renderer(), Tall, FCamera{}, Scene, Settings);
	// Read after both views have rendered once, because their first frames create the images that
	// later frames must reuse.
	const std::uint64_t TexturesAfterFirstFrame = Device().GetStats().TexturesCreated;
	for (int Frame = 1; Frame < 4; ++Frame)
	{
		// Later pictures are compared with the first one and not with the one before, so a small
		// drift per frame would add up and show.
		EXPECT_LE(GetLargestDistance(RenderAndRead(Renderer(), Wide, FCamera{}, Scene, Settings), FirstWide), 1.0f)
		    << "frame " << Frame;
		EXPECT_LE(GetLargestDistance(RenderAndRead(Renderer(), Tall, FCamera{}, Scene, Settings), FirstTall), 1.0f)
		    << "frame " << Frame;
	}
	EXPECT_EQ(Device().GetStats().TexturesCreated, TexturesAfterFirstFrame)
	    << "each view keeps its own frame-size images from frame to frame";
}

TEST_F(FRenderViewTest, FogSeaAndLightsHandedToOneViewDoNotReachTheNext)
{
	FOffscreenTarget First = MakeTarget(32, 32);
	FOffscreenTarget Second = MakeTarget(32, 32);
	const std::vector<FModelInstance> Scene = MakeScene();
	FRenderSettings Settings;
	Settings.bAmbientOcclusion = false;
	// The reference is taken before anything is handed over, in the same target that is checked
	// again at the end.
	const std::vector<FRgba8> Plain = RenderAndRead(Renderer(), Second, FCamera{}, Scene, Settings);

	FFogSettings Fog;
	Fog.Density = 0.5f;
	Fog.Color = {1.0f, 0.2f, 0.2f};
	FSeaSettings Sea;
	Sea.Center = {0.0f, -1.0f, 0.0f};
	FLocalLight Light;
	Light.Position = {0.0f, 0.5f, 0.0f};
	Light.Radiance = {0.0f, 40.0f, 0.0f};
	// These values are meant for the next rendered frame alone, so a caller with several views has
	// to hand them over before each.
	Renderer().SetFog(Fog);
	Renderer().SetSea(Sea);
	Renderer().SetLocalLights({Light});
	const std::vector<FRgba8> Dressed = RenderAndRead(Renderer(), First, FCamera{}, Scene, Settings);
	EXPECT_GT(GetLargestDistance(Dressed, Plain), 20.0f) << "the first view draws what it was given";

	// No Set call with empty values stands before this draw: fog, sea and light have to be gone
	// because the previous frame used them up.
	const std::vector<FRgba8> Next = RenderAndRead(Renderer(), Second, FCamera{}, Scene, Settings);
	EXPECT_LE(GetLargestDistance(Next, Plain), 1.0f) << "the next view draws only what it was given";
}

TEST_F(FRenderViewTest, ScreenBounceHistoryBelongsToTheViewThatMadeIt)
{
	const std::vector<FModelInstance> Scene = MakeScene();
	FRenderSettings Settings;
	// With a strength of 0 there would be no history to leak, and the final comparison would pass
	// without testing anything.
	ASSERT_GT(GetNimbraScreenStrength(Settings.Nimbra), 0.0f) << "the default settings keep a history";
	// The first frame of a view has no history to bounce.
	FOffscreenTarget Reference = MakeTarget(32, 32);
	const std::vector<FRgba8> FirstFrame = RenderAndRead(Renderer(), Reference, FCamera{}, Scene, Settings);

	// Another view of the same size fills its history with a bright red picture.
	FOffscreenTarget Red = MakeTarget(32, 32);
	FRenderSettings RedSettings = Settings;
	// Far above 1, so even a small share of this picture in another view's bounce light would
	// exceed the tolerance.
	RedSettings.ClearColor = {40.0f, 0.0f, 0.0f, 1.0f};
	std::vector<FModelInstance> RedScene = Scene;
	FMaterialParams Glowing;
	Glowing.Emissive = {60.0f, 0.0f, 0.0f};
	for (FModelInstance& Instance : RedScene)
	{
		Instance.MaterialOverride = Glowing;
	}
	// The first frame fills the history and the second one already renders with it.
	for (int Frame = 0; Frame < 2; ++Frame)
	{
		RenderAndRead(Renderer(), Red, FCamera{}, RedScene, RedSettings);
	}

	// Same size as the red view, so images looked up by size instead of by target would bring the
	// red history along. The earlier targets are still alive, which keeps their views alive too.
	FOffscreenTarget Fresh = MakeTarget(32, 32);
	const std::vector<FRgba8> FreshFirstFrame = RenderAndRead(Renderer(), Fresh, FCamera{}, Scene, Settings);
	EXPECT_LE(GetLargestDistance(FreshFirstFrame, FirstFrame), 1.0f)
	    << "a new view starts without another view's history";
}

TEST_F(FRenderViewTest, ViewsWithEnvironmentsOfTheirOwnBuildEachOnlyOnce)
{
	// A flat grey Radiance picture.
	std::string Hdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8 +X 16\n";
	// 16 * 8 pixels of four bytes make 512 bytes. In RGBE the last byte is an exponent offset by
	// 128, so a pixel is about 128 / 256 = 0.5 in each channel. Run-length coded rows start with
	// the bytes 2, 2, so these are read as plain pixels.
	Hdr += std::string(16 * 8 * 4, static_cast<char>(128));
	Content->Write("Skies/ViewGrey.hdr", Hdr);
	FOffscreenTarget Scene = MakeTarget(32, 32);
	FOffscreenTarget Preview = MakeTarget(16, 16);
	// Clouds drift with the clock, and a slow machine puts seconds between these frames.
	FEnvironmentSettings Grey;
	Grey.Asset = "Skies/ViewGrey.hdr";
	Grey.bClouds = false;
	FEnvironmentSettings Sky;
	Sky.bClouds = false;
	FRenderSettings Settings;
	Settings.bAmbientOcclusion = false;
	const std::vector<FRgba8> FirstScene = RenderAndRead(Renderer(), Scene, FCamera{}, {}, Settings, Grey);
	const std::vector<FRgba8> FirstPreview = RenderAndRead(Renderer(), Preview, FCamera{}, {}, Settings, Sky);
	// The capture starts after both first frames, so the building of the two environments is not
	// in the log.
	FLogCapture Log;
	// A view's history still settles by a level or two per channel in the first frames; a
	// rebuilt or swapped environment would differ far more.
	constexpr float Settling = 3.0f;
	// The two environments alternate. A renderer that held just the latest one would have to build
	// again on each draw, which would show in the log.
	for (int Frame = 1; Frame < 4; ++Frame)
	{
		EXPECT_LE(GetLargestDistance(RenderAndRead(Renderer(), Scene, FCamera{}, {}, Settings, Grey), FirstScene),
		          Settling)
		    << "frame " << Frame;
		EXPECT_LE(GetLargestDistance(RenderAndRead(Renderer(), Preview, FCamera{}, {}, Settings, Sky), FirstPreview),
		          Settling)
		    << "frame " << Frame;
	}
	EXPECT_THAT(Log.TakeMessages(), testing::IsEmpty()) << "no environment is built again";
}

TEST_F(FRenderViewTest, AViewGoesWithItsTarget)
{
	const FRenderSettings Settings;
	// Lives to the end of the test, so its view is part of the count before and after.
	FOffscreenTarget Kept = MakeTarget(8, 8);
	RenderAndRead(Renderer(), Kept, FCamera{}, {}, Settings);
	// Rendering drops the views of targets that are gone, so this is the live count.
	const std::size_t Live = Renderer().GetInternals().Views.size();
	{
		// The target is destroyed at the end of this block, after its view has been seen in the
		// count.
		FOffscreenTarget Passing = MakeTarget(8, 8);
		RenderAndRead(Renderer(), Passing, FCamera{}, {}, Settings);
		EXPECT_EQ(Renderer().GetInternals().Views.size(), Live + 1);
	}
	// Destroying a target does not shrink the list by itself, so another frame has to be rendered
	// before counting again.
	RenderAndRead(Renderer(), Kept, FCamera{}, {}, Settings);
	EXPECT_EQ(Renderer().GetInternals().Views.size(), Live) << "the passing target's view and images are released";
}
