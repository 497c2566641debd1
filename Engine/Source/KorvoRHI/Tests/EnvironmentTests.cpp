/*
 * Checks how the model renderer binds, keeps and rebuilds its environment: the built-in sky, a
 * panorama read from the content folder, and a file that does not exist. Tests whose result
 * depends on what was bound or reported earlier make a renderer of their own, then ask for
 * environments through EnsureEnvironment or by drawing whole frames. Captured log lines are
 * counted, because a missing file has to be reported once and not again with each frame.
 */
#include "ModelRendererTestFixture.h"

#include "KorvoTest/LogCapture.h"

#include <gmock/gmock.h>

#include <cmath>

namespace
{
constexpr std::uint32_t CubeSide = 32;

using FEnvironmentTest = FModelRendererTest;
} // namespace

TEST_F(FEnvironmentTest, MissingHdrFallsBackToTheBuiltinSkyOnce)
{
	std::unique_ptr<FModelRenderer> Fresh = FModelRenderer::Create(&Device(), ContentRoot());
	ASSERT_NE(Fresh, nullptr);
	FEnvironmentSettings Environment;
	Environment.Asset = "Skies/Missing.hdr";
	FOffscreenTarget Target = MakeTarget(CubeSide, CubeSide);
	FLogCapture Log;
	const std::vector<FRgba8> Pixels = RenderAndRead(*Fresh, Target, FCamera{}, {}, FRenderSettings{}, Environment);
	const std::vector<FCapturedLine> Lines = Log.Take();
	std::vector<std::string> Problems;
	for (const FCapturedLine& Line : Lines)
	{
		if (Line.Verbosity >= ELogVerbosity::Warning)
		{
			Problems.push_back(Line.Message);
		}
	}
	// Nothing was bound before, so two lines are due in this order: the load error that names the
	// file, then the switch to the built-in sky.
	ASSERT_EQ(Problems.size(), 2u);
	EXPECT_THAT(Problems[0], ::testing::HasSubstr("Skies/Missing.hdr"));
	EXPECT_EQ(Problems[1], "Using the built-in sky instead of 'Skies/Missing.hdr'");
	EXPECT_EQ(Fresh->GetInternals().GetEnvironment().Name, "builtin:sky");
	// Row 4, column 16 of the 32 by 32 picture, well above the middle: index 4 * 32 + 16 = 144.
	const FRgba8& Top = Pixels[CubeSide / 8 * CubeSide + CubeSide / 2];
	const FRenderSettings Defaults;
	EXPECT_GT(std::abs(float(Top[2]) - GetExpectedTonemapped(Defaults.ClearColor[2])), 5.0f) << "the sky is drawn";

	RenderAndRead(*Fresh, Target, FCamera{}, {}, FRenderSettings{}, Environment);
	EXPECT_THAT(Log.TakeMessages(), ::testing::IsEmpty()) << "later frames report nothing more";
	Fresh.reset();
	Device().WaitForIdle();
}

TEST_F(FEnvironmentTest, ChangedSunRebuildsTheBuiltinSkyOnTheNinthRequest)
{
	std::unique_ptr<FModelRenderer> Fresh = FModelRenderer::Create(&Device(), ContentRoot());
	ASSERT_NE(Fresh, nullptr);
	FModelRenderer& Sky = *Fresh;
	FSkyParameters Parameters;
	Parameters.SunDirection = glm::normalize(glm::vec3(0.3f, 0.8f, 0.2f));
	ASSERT_TRUE(Sky.GetInternals().EnsureEnvironment("", Parameters)) << "an empty name builds the built-in sky";
	ASSERT_EQ(Sky.GetInternals().GetEnvironment().Name, "builtin:sky");
	EXPECT_EQ(Sky.GetInternals().GetEnvironment().MaxSpecularLevel, 7.0f);
	FSkyParameters Moved = Parameters;
	Moved.SunDirection = glm::normalize(glm::vec3(0.3f, 0.8f, -0.4f));
	ASSERT_TRUE(SkyParametersDiffer(Parameters, Moved));
	// Eight requests with the moved sun succeed but leave the old sky bound; the ninth, after the
	// loop, rebuilds it.
	for (int Request = 1; Request <= 8; ++Request)
	{
		ASSERT_TRUE(Sky.GetInternals().EnsureEnvironment("builtin:sky", Moved));
		EXPECT_FALSE(Sky.GetInternals().GetEnvironment().Sky.SunDirection == Moved.SunDirection)
		    << "request " << Request;
	}
	ASSERT_TRUE(Sky.GetInternals().EnsureEnvironment("builtin:sky", Moved));
	EXPECT_TRUE(Sky.GetInternals().GetEnvironment().Sky.SunDirection == Moved.SunDirection);
	Fresh.reset();
	Device().WaitForIdle();
}

TEST_F(FEnvironmentTest, CubeTextureOfAnEmptyChainIsNull)
{
	EXPECT_EQ(Renderer().GetInternals().CreateCubeTexture(FCubemapChain{}, "Empty"), nullptr);
}

namespace
{
// A Radiance picture of one grey colour (flat, not run-length encoded): every texel 0.5.
std::string MakeGreyHdr(int Width, int Height)
{
	std::string Bytes =
	    "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(Height) + " +X " + std::to_string(Width) + "\n";
	for (int Texel = 0; Texel < Width * Height; ++Texel)
	{
		// A texel is three mantissa bytes and a shared exponent with a bias of 128, so four bytes
		// of 128 give 128 / 256 * 2^0 = 0.5 per channel. A run-length scanline would open with the
		// bytes 2 and 2, so these are read as flat texels.
		Bytes += std::string(4, static_cast<char>(128));
	}
	return Bytes;
}
} // namespace

TEST_F(FEnvironmentTest, HdrEnvironmentStaysBoundWhenAMissingOneIsAskedFor)
{
	Content->Write("Skies/Grey.hdr", MakeGreyHdr(16, 8));
	std::unique_ptr<FModelRenderer> Fresh = FModelRenderer::Create(&Device(), ContentRoot());
	ASSERT_NE(Fresh, nullptr);
	ASSERT_TRUE(Fresh->GetInternals().EnsureEnvironment("Skies/Grey.hdr", FSkyParameters{}));
	EXPECT_EQ(Fresh->GetInternals().GetEnvironment().Name, "Skies/Grey.hdr");
	FSkyParameters Moved;
	Moved.SunDirection = {0.0f, 1.0f, 0.0f};
	// Ten requests are one more than the built-in sky needs to follow a moved sun, so a panorama
	// that used the same counter would show it here.
	for (int Request = 0; Request < 10; ++Request)
	{
		ASSERT_TRUE(Fresh->GetInternals().EnsureEnvironment("Skies/Grey.hdr", Moved));
	}
	EXPECT_FALSE(SkyParametersDiffer(Fresh->GetInternals().GetEnvironment().Sky, FSkyParameters{}))
	    << "a panorama ignores the sun";

	FLogCapture Log;
	// The call still returns true, because the grey panorama stays bound and can be drawn with.
	EXPECT_TRUE(Fresh->GetInternals().EnsureEnvironment("Skies/Missing.hdr", Moved));
	EXPECT_TRUE(Fresh->GetInternals().EnsureEnvironment("Skies/Missing.hdr", Moved));
	const std::vector<FCapturedLine> Lines = Log.Take();
	// No line about the built-in sky this time: that replacement is for a renderer with nothing
	// bound.
	ASSERT_EQ(Lines.size(), 1u) << "only the load error, once";
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Error);
	EXPECT_THAT(Lines[0].Message, ::testing::HasSubstr("Skies/Missing.hdr"));
	EXPECT_EQ(Fresh->GetInternals().GetEnvironment().Name, "Skies/Grey.hdr");

	FOffscreenTarget Target = MakeTarget(CubeSide, CubeSide);
	FEnvironmentSettings Environment;
	Environment.Asset = "Skies/Grey.hdr";
	// Pixel 16 of the top row, where only background can be, as the draw list is empty.
	const FRgba8 Sky = RenderAndRead(*Fresh, Target, FCamera{}, {}, FRenderSettings{}, Environment)[CubeSide / 2];
	EXPECT_NEAR(Sky[0], GetExpectedTonemapped(0.5f), 2.0f) << "the grey panorama is the background, no sun or clouds";
	EXPECT_NEAR(Sky[2], GetExpectedTonemapped(0.5f), 2.0f);
	Fresh.reset();
	Device().WaitForIdle();
}
