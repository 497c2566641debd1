/*
 * Checks the mapping between directions and cube faces, sampling within a face and across a chain
 * of halved levels, and the conversion between float and half. Most expectations are exact, which
 * works because the test cubemaps store their own indices or constants. Violated preconditions are
 * fatal checks; a guard swaps the assert handler for one that throws, so that a test can read the
 * condition and message and go on. The condition is compared as source text, so renaming a
 * variable in a checked expression breaks these tests.
 */
#include "KorvoAssets/Cubemap.h"

#include "KorvoCore/Assert.h"
#include "KorvoTest/TestNumbers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// Holds its own strings, so the texts outlive the failure object passed to the handler.
struct FCaughtCheck
{
	std::string Condition;
	std::string Message;
};

// Makes fatal checks throw for as long as the object lives. The destructor sets the handler to
// nullptr and does not restore an earlier one, so two of these must not be nested.
class FThrowingChecks
{
public:
	FThrowingChecks()
	{
		FAssert::SetHandler(
		    [](const FAssertFailure& Failure) {
			    // Throwing leaves the checked function at once, so it never goes on with the bad
			    // input.
			    throw FCaughtCheck{Failure.Condition, Failure.Message};
		    });
	}
	~FThrowingChecks() { FAssert::SetHandler(nullptr); }
};

template <typename TFunction> FCaughtCheck CatchCheck(TFunction&& Function)
{
	// Declared outside the try block, so the handler stays in place until the exception has been
	// caught, and is removed on every way out.
	const FThrowingChecks Checks;
	try
	{
		Function();
	}
	catch (const FCaughtCheck& Check)
	{
		return Check;
	}
	// Reached when the function returned normally. The failure is recorded and an empty result
	// handed back, so the test continues with its remaining cases.
	ADD_FAILURE() << "no fatal check";
	return {};
}

// Every texel holds its own face, column and row, so a sample tells where it read.
FCubemap MakeIndexedCubemap(std::uint32_t Size)
{
	FCubemap Cube = MakeConstantCubemap(Size, glm::vec3(0.0f));
	for (std::uint32_t Face = 0; Face < 6; ++Face)
	{
		for (std::uint32_t Y = 0; Y < Size; ++Y)
		{
			for (std::uint32_t X = 0; X < Size; ++X)
			{
				Cube.Texel(Face, X, Y) = glm::vec3(float(Face), float(X), float(Y));
			}
		}
	}
	return Cube;
}
} // namespace

TEST(CubemapTests, DirectionPicksTheMajorAxisWithTiesToXThenY)
{
	struct FCase
	{
		glm::vec3 Direction;
		std::uint32_t Face;
		float U;
		float V;
	};
	// Ties go to x before y and y before z: (1, 1, 0) and (1, 1, 1) pick face 0, (0, 1, 1) picks
	// face 2. Directions need no unit length, as (0, 0, 3) shows. For (-1, 0.5, 0) the height 0.5
	// / 1 maps to V = (1 - 0.5) / 2 = 0.25, so V runs downwards.
	const FCase Cases[] = {
	    {{1, 1, 0}, 0, 0.5f, 0.0f},  {{0, 1, 1}, 2, 0.5f, 1.0f},      {{-1, 0, 0}, 1, 0.5f, 0.5f},
	    {{0, -2, 0}, 3, 0.5f, 0.5f}, {{0, 0, 3}, 4, 0.5f, 0.5f},      {{0, 0, -1}, 5, 0.5f, 0.5f},
	    {{1, 1, 1}, 0, 0.0f, 0.0f},  {{-1, 0.5f, 0}, 1, 0.5f, 0.25f},
	};
	for (const FCase& Case : Cases)
	{
		// Start values that no case expects, so an output left unwritten is noticed.
		std::uint32_t Face = 99;
		float U = -1.0f;
		float V = -1.0f;
		DirectionToCubeFaceUv(Case.Direction, Face, U, V);
		EXPECT_EQ(Face, Case.Face) << Case.Direction.x << "," << Case.Direction.y << "," << Case.Direction.z;
		EXPECT_FLOAT_EQ(U, Case.U);
		EXPECT_FLOAT_EQ(V, Case.V);
	}
}

TEST(CubemapTests, FaceCoordinatesRoundTripThroughDirections)
{
	constexpr std::uint32_t Size = 8;
	for (std::uint32_t Face = 0; Face < 6; ++Face)
	{
		for (std::uint32_t Y = 0; Y < Size; ++Y)
		{
			for (std::uint32_t X = 0; X < Size; ++X)
			{
				// Texel centres run from 0.0625 to 0.9375 and never touch a face border, where the
				// tie rule could pick another face.
				const float U = (float(X) + 0.5f) / Size;
				const float V = (float(Y) + 0.5f) / Size;
				std::uint32_t BackFace = 99;
				float BackU = 0.0f;
				float BackV = 0.0f;
				// Normalizing changes the length of the direction, which the way back has to
				// divide out again.
				DirectionToCubeFaceUv(glm::normalize(CubeFaceUvToDirection(Face, U, V)), BackFace, BackU, BackV);
				ASSERT_EQ(BackFace, Face);
				EXPECT_NEAR(BackU, U, 1e-6f);
				EXPECT_NEAR(BackV, V, 1e-6f);
			}
		}
	}
}

TEST(CubemapTests, FaceDirectionsFollowTheGpuLayout)
{
	// U = V = 0 is a corner of the face. Faces 1 and 2 share the corner (-1, 1, -1), so the
	// direction alone does not tell which face it came from.
	EXPECT_EQ(CubeFaceUvToDirection(0, 0.0f, 0.0f), glm::vec3(1.0f, 1.0f, 1.0f));
	EXPECT_EQ(CubeFaceUvToDirection(1, 0.0f, 0.0f), glm::vec3(-1.0f, 1.0f, -1.0f));
	EXPECT_EQ(CubeFaceUvToDirection(2, 0.0f, 0.0f), glm::vec3(-1.0f, 1.0f, -1.0f));
	EXPECT_EQ(CubeFaceUvToDirection(3, 0.0f, 0.0f), glm::vec3(-1.0f, -1.0f, 1.0f));
	EXPECT_EQ(CubeFaceUvToDirection(4, 0.0f, 0.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
	EXPECT_EQ(CubeFaceUvToDirection(5, 0.0f, 0.0f), glm::vec3(1.0f, 1.0f, -1.0f));
}

TEST(CubemapTests, PreconditionsAreFatalChecks)
{
	FCaughtCheck Check = CatchCheck([] { CubeFaceUvToDirection(6, 0.5f, 0.5f); });
	EXPECT_EQ(Check.Condition, "Face == 5");
	EXPECT_EQ(Check.Message, "Invalid cube face 6");

	// NaN fails the same check as a zero vector, because comparing NaN with > gives false.
	for (const glm::vec3 Direction : {glm::vec3(0.0f), glm::vec3(NaN, 0.0f, 0.0f)})
	{
		Check = CatchCheck(
		    [Direction]
		    {
			    std::uint32_t Face = 0;
			    float U = 0.0f;
			    float V = 0.0f;
			    DirectionToCubeFaceUv(Direction, Face, U, V);
		    });
		EXPECT_EQ(Check.Condition, "Ma > 0.0f");
		EXPECT_EQ(Check.Message, "Cannot find the cube face of a zero direction");
	}

	Check = CatchCheck([] { SampleCubemapChain(FCubemapChain(), glm::vec3(1, 0, 0), 0.0f); });
	EXPECT_EQ(Check.Condition, "!Chain.Levels.empty()");
	EXPECT_EQ(Check.Message, "Cannot sample an empty cubemap chain");

	Check = CatchCheck([] { DownsampleCubemap(FCubemap()); });
	EXPECT_EQ(Check.Condition, "Source.IsValid()");
	EXPECT_EQ(Check.Message, "Cannot downsample an invalid cubemap");

	// 3 is odd and not 1, so its texels cannot be grouped in twos.
	Check = CatchCheck([] { DownsampleCubemap(MakeConstantCubemap(3, glm::vec3(1.0f))); });
	EXPECT_EQ(Check.Condition, "Source.Size == 1 || Source.Size % 2 == 0");
	EXPECT_EQ(Check.Message, "Cubemap size 3 cannot be halved");
}

TEST(CubemapTests, ValidityNeedsEveryFaceFull)
{
	EXPECT_FALSE(FCubemap().IsValid());
	FCubemap Cube = MakeConstantCubemap(4, glm::vec3(1.0f));
	EXPECT_TRUE(Cube.IsValid());
	// Size still says 4, but face 3 now has 15 texels instead of 16.
	Cube.Faces[3].pop_back();
	EXPECT_FALSE(Cube.IsValid());
}

TEST(CubemapTests, BilinearSampleStaysOnTheChosenFace)
{
	const FCubemap Cube = MakeIndexedCubemap(4);
	// Face corner of +X: clamped to texel (0, 0) of face 0, no neighbour face mixed in.
	EXPECT_EQ(Cube.Sample(glm::vec3(1.0f, 1.0f, 1.0f)), glm::vec3(0.0f, 0.0f, 0.0f));
	// The centre of +Z lies between texels 1 and 2 on both axes.
	EXPECT_EQ(Cube.Sample(glm::vec3(0.0f, 0.0f, 1.0f)), glm::vec3(4.0f, 1.5f, 1.5f));
	// A texel centre returns exactly that texel.
	const glm::vec3 Centre = CubeFaceUvToDirection(2, 2.5f / 4.0f, 0.5f / 4.0f);
	// U = 2.5 / 4 and V = 0.5 / 4 is the centre of column 2 in row 0, on face 2.
	EXPECT_EQ(Cube.Sample(Centre), glm::vec3(2.0f, 2.0f, 0.0f));

	// With a single texel there is no neighbour to blend with, so directions close to a face
	// border return it unchanged as well.
	const FCubemap Single = MakeConstantCubemap(1, glm::vec3(0.25f, 0.5f, 2.0f));
	for (const glm::vec3 Direction : {glm::vec3(1, 0.9f, -0.9f), glm::vec3(0, -1, 0), glm::vec3(0.3f, 0.2f, -1)})
	{
		EXPECT_EQ(Single.Sample(Direction), glm::vec3(0.25f, 0.5f, 2.0f));
	}
}

TEST(CubemapTests, ChainSampleClampsAndBlendsLevels)
{
	FCubemapChain Chain;
	// Each level has one constant colour, so the result depends on the level alone and not on the
	// direction.
	Chain.Levels = {MakeConstantCubemap(4, glm::vec3(1.0f)), MakeConstantCubemap(2, glm::vec3(2.0f)),
	                MakeConstantCubemap(1, glm::vec3(4.0f))};
	const glm::vec3 Direction(0.2f, -0.7f, 0.4f);
	struct FCase
	{
		float Level;
		float Expected;
	};
	// Level 1.25 mixes a quarter of level 2 into level 1: 0.75 * 2 + 0.25 * 4 = 2.5. Values beyond
	// the ends, infinities included, are clamped, and NaN reads level 0.
	const FCase Cases[] = {{-3.0f, 1.0f},     {0.0f, 1.0f}, {1.25f, 0.75f * 2.0f + 0.25f * 4.0f},
	                       {2.0f, 4.0f},      {9.0f, 4.0f}, {Infinity, 4.0f},
	                       {-Infinity, 1.0f}, {NaN, 1.0f}};
	for (const FCase& Case : Cases)
	{
		EXPECT_FLOAT_EQ(SampleCubemapChain(Chain, Direction, Case.Level).g, Case.Expected) << "level " << Case.Level;
	}
}

TEST(CubemapTests, HalvingAveragesFourTexelsAndChainsStopAtOddSizes)
{
	FCubemap Cube = MakeConstantCubemap(2, glm::vec3(0.0f));
	for (auto& Face : Cube.Faces)
	{
		// (1 + 2 + 3 + 4) / 4 = 2.5 for the one texel that remains.
		Face = {glm::vec3(1.0f), glm::vec3(2.0f), glm::vec3(3.0f), glm::vec3(4.0f)};
	}
	const FCubemap Half = DownsampleCubemap(Cube);
	ASSERT_EQ(Half.Size, 1u);
	for (const auto& Face : Half.Faces)
	{
		EXPECT_EQ(Face[0], glm::vec3(2.5f));
	}

	struct FCase
	{
		std::uint32_t Size;
		std::vector<std::uint32_t> Levels;
	};
	// Halving goes on until the size is odd: 96 ends at 3, and 7 gives a single level. Size 1 is
	// odd too, so its chain has just one level.
	const FCase Cases[] = {{6, {6, 3}}, {1, {1}}, {96, {96, 48, 24, 12, 6, 3}}, {7, {7}}, {8, {8, 4, 2, 1}}};
	for (const FCase& Case : Cases)
	{
		const FCubemapChain Chain = BuildCubemapChain(MakeConstantCubemap(Case.Size, glm::vec3(1.0f)));
		std::vector<std::uint32_t> Sizes;
		for (const FCubemap& Level : Chain.Levels)
		{
			EXPECT_TRUE(Level.IsValid());
			Sizes.push_back(Level.Size);
		}
		EXPECT_EQ(Sizes, Case.Levels) << "size " << Case.Size;
	}
}

TEST(HalfFloatTests, FloatToHalfTable)
{
	struct FCase
	{
		float Value;
		std::uint16_t Half;
	};
	// Large values saturate at 0x7BFF (65504) instead of becoming infinite, 65520 included, which
	// ordinary rounding would turn into infinity. NaN of either sign becomes +0, while -0 keeps
	// its sign.
	const FCase Cases[] = {
	    {1.0f, 0x3C00},
	    {-2.0f, 0xC000},
	    {65504.0f, 0x7BFF},
	    {65519.0f, 0x7BFF},
	    {65520.0f, 0x7BFF},
	    {70000.0f, 0x7BFF},
	    {Infinity, 0x7BFF},
	    {-Infinity, 0xFBFF},
	    {NaN, 0x0000},
	    {-NaN, 0x0000},
	    {0.0f, 0x0000},
	    {-0.0f, 0x8000},
	    {std::ldexp(1.0f, -24), 0x0001},
	    {std::ldexp(1.0f, -25), 0x0000},    // halfway, ties to even
	    {std::ldexp(3.0f, -25), 0x0002},    // 1.5 ulps, ties to even
	    {std::ldexp(1.0f, -14), 0x0400},    // smallest normal
	    {std::ldexp(1023.5f, -24), 0x0400}, // rounds up into the normals
	    {0.5f, 0x3800},
	    {0.1f, 0x2E66},
	    {1.0f + std::ldexp(1.0f, -11), 0x3C00}, // halfway between 1 and the next half, ties to even
	    {1.0f + std::ldexp(3.0f, -11), 0x3C02},
	    {2.0f - std::ldexp(1.0f, -12), 0x4000}, // rounds up to the next exponent
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FloatToHalf(Case.Value), Case.Half) << "value " << Case.Value;
	}
}

TEST(HalfFloatTests, HalfToFloatTable)
{
	// This direction keeps infinity and NaN, unlike FloatToHalf, so the two functions are inverse
	// only for finite values.
	EXPECT_EQ(HalfToFloat(0x7C00), Infinity);
	EXPECT_EQ(HalfToFloat(0xFC00), -Infinity);
	EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
	EXPECT_TRUE(std::isnan(HalfToFloat(0xFE01)));
	EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
	EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
	EXPECT_EQ(HalfToFloat(0xC000), -2.0f);
	EXPECT_EQ(HalfToFloat(0x7BFF), 65504.0f);
	// -0 compares equal to 0, so the sign has to be read from the sign bit.
	EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
	// Every finite half survives the round trip.
	for (std::uint32_t Bits = 0; Bits < 0x10000; ++Bits)
	{
		// The counter is wider than 16 bits, since a 16-bit one would wrap to 0 and never reach
		// 0x10000.
		const std::uint16_t Half = static_cast<std::uint16_t>(Bits);
		// An exponent field of 31 marks infinity and NaN, which FloatToHalf replaces and which
		// therefore cannot come back.
		if (((Half >> 10) & 0x1F) != 31)
		{
			ASSERT_EQ(FloatToHalf(HalfToFloat(Half)), Half) << std::hex << Bits;
		}
	}
}

TEST(HalfFloatTests, ToHalfRgbaAppendsOpaqueAlpha)
{
	const std::vector<std::uint16_t> Halves = ToHalfRgba({glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(-2.0f, NaN, 0.5f)});
	// Two colours give eight halves, with 0x3C00 (1.0) after every third. The NaN in the second
	// colour arrives as 0.
	EXPECT_THAT(Halves, ::testing::ElementsAre(0x3C00, 0x4000, 0x4200, 0x3C00, 0xC000, 0x0000, 0x3800, 0x3C00));
}

TEST(CubemapTests, InfiniteDirectionsStayOnTheFace)
{
	const FCubemap Cube = MakeIndexedCubemap(4);
	// 1 divided by infinity is 0, so the sample falls on the centre of face 0, between texels 1
	// and 2 on both axes.
	EXPECT_EQ(Cube.Sample(glm::vec3(Infinity, 1.0f, 0.0f)), glm::vec3(0.0f, 1.5f, 1.5f));
	// Infinite over infinite gives a NaN coordinate; the read stays inside the face (the
	// sanitizer build checks the indices) and only the weights turn NaN.
	const glm::vec3 Sample = Cube.Sample(glm::vec3(Infinity, Infinity, 0.0f));
	// The x channel holds the face number 0, and 0 times a NaN weight is still NaN.
	EXPECT_TRUE(std::isnan(Sample.x));
}
