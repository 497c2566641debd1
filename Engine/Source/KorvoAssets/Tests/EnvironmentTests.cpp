/*
 * Exercises image based lighting: a source cubemap, made from a constant colour, a procedural sky
 * or an .hdr panorama, goes through BuildIblData, which yields an environment chain, a specular
 * chain and an irradiance cubemap. Expected values are either worked out by hand, such as a
 * constant colour that must survive filtering, or produced by calling the inner steps directly.
 * The loading tests write files into a temporary folder and compare whole error messages, so a
 * reworded message fails here. The precondition test swaps the global assert handler and has to
 * put it back when it ends.
 */
#include "KorvoAssets/Environment.h"

#include "KorvoCore/Assert.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
void ExpectColorNear(const glm::vec3& Actual, const glm::vec3& Expected, float Relative, const std::string& Where)
{
	for (int Channel = 0; Channel < 3; ++Channel)
	{
		EXPECT_NEAR(Actual[Channel], Expected[Channel], std::abs(Expected[Channel]) * Relative + 1e-7f)
		    << Where << " channel " << Channel;
	}
}

// An uncompressed Radiance file: header, size line, then one RGBE quadruple per pixel.
std::string MakeHdrFile(int Width, int Height, std::uint8_t R, std::uint8_t G, std::uint8_t B, std::uint8_t E,
                        std::size_t PixelCount)
{
	// The size line puts the height before the width, so an 8x4 image is written as "-Y 4 +X 8".
	std::string Bytes =
	    "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(Height) + " +X " + std::to_string(Width) + "\n";
	// PixelCount is separate from Width and Height, so a header can announce 4097x2048 pixels
	// while the file holds a single one.
	for (std::size_t Pixel = 0; Pixel < PixelCount; ++Pixel)
	{
		// Braces forbid the implicit narrowing from std::uint8_t to char, hence the casts.
		Bytes += {char(R), char(G), char(B), char(E)};
	}
	return Bytes;
}

// Color is a plain function pointer, so a lambda passed here cannot capture. Rows are appended
// from Y = 0 with three floats per pixel, which gives the Width * Height * 3 floats that
// EquirectToCubemap checks for.
FHdrImage MakePanorama(int Width, int Height, glm::vec3 (*Color)(int X, int Y))
{
	FHdrImage Image;
	Image.Width = Width;
	Image.Height = Height;
	for (int Y = 0; Y < Height; ++Y)
	{
		for (int X = 0; X < Width; ++X)
		{
			const glm::vec3 Value = Color(X, Y);
			Image.Texels.insert(Image.Texels.end(), {Value.r, Value.g, Value.b});
		}
	}
	return Image;
}

FIblSettings MakeSmallSettings()
{
	FIblSettings Settings;
	Settings.EnvironmentSize = 16;
	Settings.SpecularSize = 16;
	Settings.IrradianceSize = 8;
	Settings.SpecularSamples = 32;
	return Settings;
}
} // namespace

TEST(EnvironmentTests, ConstantEnvironmentComesBackAsThatColour)
{
	const glm::vec3 Color(0.3f, 1.7f, 12.0f);
	FIblSettings Settings;
	Settings.SpecularSize = 32;
	const FIblData Data = BuildIblData(MakeConstantCubemap(64, Color), Settings);

	// SpecularSize was changed above but IrradianceSize was not, so 32 here is the default. The
	// assert also guards the read at X = 31 below.
	ASSERT_EQ(Data.Irradiance.Size, 32u);
	for (std::uint32_t Face = 0; Face < 6; ++Face)
	{
		for (const auto& [X, Y] : {std::pair{0u, 0u}, std::pair{31u, 5u}, std::pair{16u, 16u}})
		{
			ExpectColorNear(Data.Irradiance.Texel(Face, X, Y), Color, 1e-4f, "irradiance");
		}
	}
	// Halving 32 down to 1 gives 32, 16, 8, 4, 2 and 1, hence six levels.
	ASSERT_EQ(Data.Specular.Levels.size(), 6u);
	for (std::size_t Level = 0; Level < Data.Specular.Levels.size(); ++Level)
	{
		const FCubemap& Cube = Data.Specular.Levels[Level];
		for (std::uint32_t Face = 0; Face < 6; ++Face)
		{
			for (const glm::vec3& Texel : Cube.Faces[Face])
			{
				ExpectColorNear(Texel, Color, 1e-5f, "specular level " + std::to_string(Level));
			}
		}
	}
}

TEST(EnvironmentTests, DefaultSizesGiveTheExpectedChains)
{
	FIblSettings Settings;
	// The colours are not checked here, so a few samples are enough for the 128 texel chain.
	Settings.SpecularSamples = 4;
	const FIblData Data = BuildIblData(MakeConstantCubemap(128, glm::vec3(1.0f)), Settings);
	// 128 is 2 to the power 7, so each chain has 8 levels, and the last one, index 7, is a single
	// texel per face.
	EXPECT_EQ(Data.Environment.Levels.size(), 8u);
	ASSERT_EQ(Data.Specular.Levels.size(), 8u);
	EXPECT_EQ(Data.Specular.Levels[0].Size, 128u);
	EXPECT_EQ(Data.Specular.Levels[7].Size, 1u);
	EXPECT_EQ(Data.Irradiance.Size, 32u);
}

TEST(EnvironmentTests, RadianceIsClampedBeforeFiltering)
{
	FCubemap Source = MakeConstantCubemap(4, glm::vec3(1.0f));
	// One texel carries the three bad cases at once: a value above the limit, a negative one and a
	// NaN.
	Source.Texel(0, 1, 1) = glm::vec3(5000.0f, -2.0f, std::numeric_limits<float>::quiet_NaN());
	FIblSettings Settings = MakeSmallSettings();
	Settings.SpecularSize = 4;
	const FIblData Data = BuildIblData(Source, Settings);
	// 5000 is cut to 1000, while both -2 and NaN become 0. Level 0 keeps the 4 texel size of the
	// source, so the texel is still found at (1, 1).
	EXPECT_EQ(Data.Environment.Levels[0].Texel(0, 1, 1), glm::vec3(1000.0f, 0.0f, 0.0f));
	// Texel (0, 0) of level 1 averages the 2x2 block that holds the clamped texel and three ones:
	// (1000 + 3) / 4 = 250.75 in red and 3 / 4 = 0.75 in the others. Averaging before the clamp
	// would give 1250.75 in red, and the NaN would spread down the chain.
	EXPECT_EQ(Data.Environment.Levels[1].Texel(0, 0, 0), glm::vec3((1000.0f + 3.0f) / 4.0f, 0.75f, 0.75f));
	for (const FCubemap& Level : Data.Specular.Levels)
	{
		for (const auto& Face : Level.Faces)
		{
			for (const glm::vec3& Texel : Face)
			{
				// Filtering is a weighted average, so no specular texel may exceed the largest
				// clamped input.
				EXPECT_LE(Texel.r, 1000.0f);
				EXPECT_TRUE(std::isfinite(Texel.b));
			}
		}
	}
}

TEST(EnvironmentTests, HarmonicsComeFromTheFirstLevelOfAtMost64)
{
	FCubemap Source = MakeProceduralSky(96);
	FIblSettings Settings = MakeSmallSettings();
	const FIblData Data = BuildIblData(Source, Settings);
	// The chain is 96, 48, 24, 12, 6 and 3; it ends at 3, which cannot be halved evenly.
	ASSERT_EQ(Data.Environment.Levels.size(), 6u);
	EXPECT_EQ(Data.Environment.Levels.back().Size, 3u);
	// 96 is above 64, so level 1 with 48 texels is the one the harmonics must come from. The
	// comparison is exact because both sides run the same calculation on the same input.
	const FCubemap Expected =
	    BuildIrradianceCubemap(ComputeSphericalHarmonics(Data.Environment.Levels[1]), Settings.IrradianceSize);
	EXPECT_EQ(Data.Irradiance.Faces, Expected.Faces);
	const FCubemap FromFull =
	    BuildIrradianceCubemap(ComputeSphericalHarmonics(Data.Environment.Levels[0]), Settings.IrradianceSize);
	// Shows that the choice of level changes the result; without this, the equality above could
	// also hold for a build that projected level 0.
	EXPECT_NE(Data.Irradiance.Faces, FromFull.Faces);
}

TEST(EnvironmentTests, UnfilteredSpecularLevelMatchesTheEnvironment)
{
	const FCubemapChain Chain = BuildCubemapChain(MakeProceduralSky(32));
	// The specular size equals the size of the source, so level 0 maps texel to texel and has to
	// come back without any blur.
	const FCubemapChain Specular = BuildSpecularChain(Chain, 32, 8);
	for (std::uint32_t Face = 0; Face < 6; ++Face)
	{
		for (std::size_t Texel = 0; Texel < Chain.Levels[0].Faces[Face].size(); ++Texel)
		{
			ExpectColorNear(Specular.Levels[0].Faces[Face][Texel], Chain.Levels[0].Faces[Face][Texel], 1e-5f,
			                "texel " + std::to_string(Texel));
		}
	}
	// Rougher levels spread the sun: the brightest texel of the roughest level is far below the disc.
	float Brightest = 0.0f;
	for (const auto& Face : Specular.Levels.back().Faces)
	{
		for (const glm::vec3& Texel : Face)
		{
			Brightest = std::max(Brightest, Texel.r);
		}
	}
	// Compare ProceduralSkyHasASunDisc, where the red of the disc is above 30.
	EXPECT_LT(Brightest, 10.0f);
}

TEST(EnvironmentTests, SphericalHarmonicsOfAOneSidedLight)
{
	// Light only from +Y: irradiance is strongest facing up and vanishes facing down.
	FCubemap Cube = MakeConstantCubemap(32, glm::vec3(0.0f));
	// Faces run +X, -X, +Y, -Y, +Z, -Z, so index 2 is the one pointing up.
	Cube.Faces[2].assign(Cube.Faces[2].size(), glm::vec3(1.0f));
	const FShCoefficients Sh = ComputeSphericalHarmonics(Cube);
	const glm::vec3 Up = EvaluateIrradianceFromSh(Sh, glm::vec3(0.0f, 2.0f, 0.0f));
	const glm::vec3 Side = EvaluateIrradianceFromSh(Sh, glm::vec3(1.0f, 0.0f, 0.0f));
	const glm::vec3 Down = EvaluateIrradianceFromSh(Sh, glm::vec3(0.0f, -1.0f, 0.0f));
	EXPECT_GT(Up.g, Side.g);
	EXPECT_GT(Side.g, Down.g);
	// Harmonics approximate the light with a few smooth terms, so the side facing away comes out
	// near 0 rather than exactly 0.
	EXPECT_NEAR(Down.g, 0.0f, 0.05f);
	const FCubemap Irradiance = BuildIrradianceCubemap(Sh, 4);
	for (const auto& Face : Irradiance.Faces)
	{
		for (const glm::vec3& Texel : Face)
		{
			// The same approximation can dip below zero away from the light, and a texel of the
			// irradiance map must not carry negative light.
			EXPECT_GE(Texel.g, 0.0f);
		}
	}
}

TEST(EnvironmentTests, PanoramaTopRowIsStraightUpAndColumnsWrap)
{
	const FHdrImage Rows =
	    MakePanorama(8, 8, [](int, int Y) { return Y < 3 ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1); });
	// Rows 0 to 2 of 8 reach 67.5 degrees down from straight up, so the texels around the +Y
	// direction read pure red and the exact comparison holds. Around -Y they read pure blue.
	const FCubemap Up = EquirectToCubemap(Rows, 4);
	EXPECT_EQ(Up.Sample(glm::vec3(0.0f, 1.0f, 0.0f)), glm::vec3(1.0f, 0.0f, 0.0f));
	EXPECT_EQ(Up.Sample(glm::vec3(0.0f, -1.0f, 0.0f)), glm::vec3(0.0f, 0.0f, 1.0f));

	// Face -X of size 1 takes its four samples across the seam between the last and first columns.
	const FHdrImage Columns = MakePanorama(
	    4, 2,
	    [](int X, int) { return X == 0 ? glm::vec3(1, 0, 0) : (X == 3 ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1)); });
	const FCubemap Seam = EquirectToCubemap(Columns, 1);
	// Two samples fall on each side of the seam, so red from column 0 and green from column 3
	// balance at one half each. Any blue would mean that columns 1 or 2 were read.
	ExpectColorNear(Seam.Texel(1, 0, 0), glm::vec3(0.5f, 0.5f, 0.0f), 1e-5f, "seam");

	float U = 0.0f;
	float V = 0.0f;
	// +X lies in the middle of the panorama and U grows towards +Z, a quarter turn further. That
	// puts -X at the left and right edges, which is why the seam test uses that face.
	DirectionToEquirectUv(glm::vec3(1.0f, 0.0f, 0.0f), U, V);
	EXPECT_FLOAT_EQ(U, 0.5f);
	EXPECT_FLOAT_EQ(V, 0.5f);
	DirectionToEquirectUv(glm::vec3(0.0f, 0.0f, 1.0f), U, V);
	EXPECT_FLOAT_EQ(U, 0.75f);
	DirectionToEquirectUv(glm::vec3(0.0f, 1.0f, 0.0f), U, V);
	// U is left unchecked because every column meets at the pole.
	EXPECT_FLOAT_EQ(V, 0.0f);
}

TEST(EnvironmentTests, ProceduralSkyHasASunDisc)
{
	const FCubemap Sky = MakeProceduralSky(64);
	// This is the unit vector along (0.5, 1, 0.75), the direction of the sun.
	const glm::vec3 Sun = Sky.Sample(glm::vec3(0.37139067f, 0.74278134f, 0.557086f));
	EXPECT_GT(Sun.r, 30.0f);
	const glm::vec3 Down = Sky.Sample(glm::vec3(0.0f, -1.0f, 0.0f));
	ExpectColorNear(Down, glm::vec3(0.072f, 0.066f, 0.06f), 1e-3f, "ground");
	const glm::vec3 Zenith = Sky.Sample(glm::vec3(0.0f, 1.0f, 0.0f));
	EXPECT_GT(Zenith.b, Zenith.r);
}

TEST(EnvironmentTests, BuiltInNames)
{
	const FTempFolder Content;
	FIblSettings Settings;
	// Has to match the 2 passed to MakeAtmosphereSky below, since the built-in sky is made at
	// EnvironmentSize.
	Settings.EnvironmentSize = 2;
	const TResult<FCubemap> Sky = LoadEnvironmentAsset("builtin:sky", Content.Get(), Settings, FSkyParameters());
	ASSERT_TRUE(Sky) << Sky.Error;
	EXPECT_EQ(Sky.Value.Faces, MakeAtmosphereSky(2, FSkyParameters()).Faces);
	// An empty name, an unknown one and one with a different case are all refused, so the match is
	// exact. The message repeats the name with its prefix.
	for (const char* Name : {"builtin:", "builtin:cube", "builtin:Sky"})
	{
		EXPECT_EQ(LoadEnvironmentAsset(Name, Content.Get(), Settings, FSkyParameters()).Error,
		          std::string("Unknown built-in environment '") + Name + "'");
	}
}

TEST(EnvironmentTests, PanoramaFilesLoadAndFailWithTheirMessages)
{
	const FTempFolder Content;
	FIblSettings Settings;
	Settings.EnvironmentSize = 4;
	const FSkyParameters Sky;
	// RGBE (128, 64, 32, 129): (1, 0.5, 0.25) after the shared exponent.
	Content.Write("Sky/flat.hdr", MakeHdrFile(8, 4, 128, 64, 32, 129, 32));
	const TResult<FCubemap> Loaded = LoadEnvironmentAsset("Sky/flat.hdr", Content.Get(), Settings, Sky);
	ASSERT_TRUE(Loaded) << Loaded.Error;
	// The face size comes from EnvironmentSize, not from the 8x4 image.
	EXPECT_EQ(Loaded.Value.Size, 4u);
	ExpectColorNear(Loaded.Value.Texel(3, 2, 1), glm::vec3(1.0f, 0.5f, 0.25f), 1e-2f, "loaded");

	// The single pixel does not matter: the refusal names the dimensions, not the missing data.
	Content.Write("wide.hdr", MakeHdrFile(4097, 2048, 0, 0, 0, 0, 1));
	// Exactly the largest allowed size, with all of its pixels present: 4096 * 2048 * 4 is about
	// 33.5 million bytes, well under the file limit.
	Content.Write("largest.hdr", MakeHdrFile(4096, 2048, 0, 0, 0, 0, 4096 * 2048));
	const std::filesystem::path Huge = Content.Write("huge.hdr", "#?RADIANCE\n");
	// Growing the file by resizing reaches one byte past the limit without building 128 MiB in
	// memory.
	std::filesystem::resize_file(Huge, MaxEnvironmentFileBytes + 1);
	const std::filesystem::path Root = Content.Get();
	struct FCase
	{
		const char* Name;
		std::string Message;
	};
	// The first three are refused for the form of the path. Sky\flat.hdr shows this well, because
	// the same file loads when written with a forward slash.
	const FCase Cases[] = {
	    {"../outside.hdr", "Environment '../outside.hdr' is not a valid asset path: A URI cannot leave its folder"},
	    {"Sky\\flat.hdr", "Environment 'Sky\\flat.hdr' is not a valid asset path: A URI must use '/' and not '\\'"},
	    {"/abs.hdr", "Environment '/abs.hdr' is not a valid asset path: A URI must be relative, not absolute"},
	    {"missing.hdr", "Cannot load environment 'missing.hdr': '" + (Root / "missing.hdr").string() + "' does not exist"},
	    {"huge.hdr",
	     "Cannot load environment 'huge.hdr': '" + Huge.string() + "' is larger than the limit of 134217728 bytes"},
	    {"wide.hdr",
	     "Cannot load environment 'wide.hdr': The image is 4097x2048; the largest allowed size is 4096x2048"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(LoadEnvironmentAsset(Case.Name, Root, Settings, Sky).Error, Case.Message) << Case.Name;
	}
	const TResult<FCubemap> Largest = LoadEnvironmentAsset("largest.hdr", Root, Settings, Sky);
	EXPECT_TRUE(Largest) << Largest.Error;
}

TEST(EnvironmentTests, PreconditionsAreFatalChecks)
{
	struct FCaught
	{
		std::string Condition;
		std::string Message;
	};
	// The handler throws, so a failed check unwinds out of the tested function and the loop can go
	// on to the next case.
	FAssert::SetHandler([](const FAssertFailure& Failure) { throw FCaught{Failure.Condition, Failure.Message}; });
	struct FCase
	{
		const char* Name;
		void (*Run)();
		const char* Condition;
		const char* Message;
	};
	// Condition is the source text of the checked expression, so renaming a parameter or local
	// variable inside the tested functions also means updating this table.
	const FCase Cases[] = {
	    {"invalid source", [] { BuildIblData(FCubemap(), FIblSettings()); }, "Source.IsValid()",
	     "Cannot build lighting from an invalid cubemap"},
	    {"invalid projection", [] { ComputeSphericalHarmonics(FCubemap()); }, "Cube.IsValid()",
	     "Cannot project an invalid cubemap"},
	    {"irradiance size 0", [] { BuildIrradianceCubemap(FShCoefficients{}, 0); }, "Size > 0",
	     "The cubemap size must be positive"},
	    {"empty resample", [] { ResampleCubemap(FCubemapChain(), 4); }, "!Source.Levels.empty() && Size > 0",
	     "Cannot resample an empty cubemap"},
	    {"empty filter", [] { BuildSpecularChain(FCubemapChain(), 4, 4); }, "!SourceChain.Levels.empty()",
	     "Cannot filter an empty cubemap"},
	    {"no samples", [] { BuildSpecularChain(BuildCubemapChain(MakeConstantCubemap(2, glm::vec3(1.0f))), 2, 0); },
	     "SampleCount > 0", "The sample count must be positive"},
	    {"panorama face size 0",
	     [] { EquirectToCubemap(MakePanorama(2, 1, [](int, int) { return glm::vec3(1); }), 0); }, "FaceSize > 0",
	     "The cubemap size must be positive"},
	    {"invalid panorama", [] { EquirectToCubemap(FHdrImage(), 4); },
	     "Image.Width > 0 && Image.Height > 0 && Image.Texels.size() == std::size_t(Image.Width) * "
	     "std::size_t(Image.Height) * 3",
	     "The HDR image is invalid"},
	    {"procedural size 0", [] { MakeProceduralSky(0); }, "FaceSize > 0", "The cubemap size must be positive"},
	};
	for (const FCase& Case : Cases)
	{
		try
		{
			Case.Run();
			// Reached when Run returns normally, which means that no check fired. The failure is
			// not fatal, so the remaining cases still run.
			ADD_FAILURE() << Case.Name << ": no check";
		}
		catch (const FCaught& Caught)
		{
			EXPECT_EQ(Caught.Condition, Case.Condition) << Case.Name;
			EXPECT_EQ(Caught.Message, Case.Message) << Case.Name;
		}
	}
	// The handler is shared by the whole process; left in place, it would throw a type local to
	// this test from checks in later ones.
	FAssert::SetHandler(nullptr);
}
