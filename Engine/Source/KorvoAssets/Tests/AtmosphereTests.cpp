/*
 * Checks the computed sky by its properties, such as colour order, darkness at night, the blend
 * into the ground and limits on haze, instead of by stored reference values. MakeSky and Rotate
 * prepare the parameters, and the radiance and sun transmittance functions are then compared for
 * related inputs. Exact equality is used where two inputs must be treated as the same one. The
 * last tests cover when a change of parameters counts as a difference and how the cubemap is
 * filled from the same radiance function.
 */
#include "KorvoAssets/Atmosphere.h"

#include "KorvoCore/Assert.h"
#include "KorvoTest/TestNumbers.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

// The ground colour keeps its default, so skies made here differ only in sun and haze.
FSkyParameters MakeSky(glm::vec3 Sun, float Haze = 1.0f)
{
	FSkyParameters Sky;
	Sky.SunDirection = Sun;
	Sky.Haze = Haze;
	return Sky;
}

glm::vec3 Rotate(glm::vec3 Direction, float Degrees, glm::vec3 Axis)
{
	// The fourth component is 0, which marks a direction rather than a point.
	return glm::vec3(glm::rotate(glm::mat4(1.0f), glm::radians(Degrees), Axis) * glm::vec4(Direction, 0.0f));
}
} // namespace

TEST(AtmosphereTests, DegenerateDirectionsFallBackToStraightUp)
{
	const FSkyParameters Sky;
	EXPECT_EQ(ComputeSkyRadiance(glm::vec3(0.0f), Sky), ComputeSkyRadiance(glm::vec3(0.0f, 1.0f, 0.0f), Sky));
	// A NaN in one component is enough to replace the whole direction; the valid z of 1 is not
	// used.
	EXPECT_EQ(ComputeSkyRadiance(glm::vec3(NaN, 0.0f, 1.0f), Sky), ComputeSkyRadiance(glm::vec3(0, 1, 0), Sky));
	const glm::vec3 Direction(0.3f, 0.4f, -0.5f);
	EXPECT_EQ(ComputeSkyRadiance(Direction, MakeSky(glm::vec3(0.0f))),
	          ComputeSkyRadiance(Direction, MakeSky(glm::vec3(0.0f, 1.0f, 0.0f))));
}

TEST(AtmosphereTests, DaySkyIsBlueAndBrightestNearTheSun)
{
	const FSkyParameters Sky;
	const glm::vec3 Zenith = ComputeSkyRadiance(glm::vec3(0.0f, 1.0f, 0.0f), Sky);
	EXPECT_GT(Zenith.b, Zenith.r);
	EXPECT_GT(Zenith.r, 0.0f);
	const glm::vec3 NearSun = ComputeSkyRadiance(Sky.SunDirection, Sky);
	const glm::vec3 Away = ComputeSkyRadiance(glm::vec3(-0.4f, 0.3f, -0.6f), Sky);
	// Comparing the sum of the channels measures brightness and leaves hue out of it.
	EXPECT_GT(NearSun.r + NearSun.g + NearSun.b, 2.0f * (Away.r + Away.g + Away.b));
}

TEST(AtmosphereTests, SunBelowTheHorizon)
{
	// Sun a little below the horizon: the ground gets no direct light, the high sky still glows.
	const FSkyParameters Dusk = MakeSky(glm::normalize(glm::vec3(1.0f, -0.05f, 0.0f)));
	EXPECT_EQ(ComputeSunTransmittance(Dusk.SunDirection, 1.0f), glm::vec3(0.0f));
	const glm::vec3 Up = ComputeSkyRadiance(glm::vec3(0.0f, 1.0f, 0.0f), Dusk);
	EXPECT_GT(Up.b, 0.0f);

	// Sun straight below: every view segment is in the planet's shadow.
	const FSkyParameters Night = MakeSky(glm::vec3(0.0f, -1.0f, 0.0f));
	for (const glm::vec3 Direction : {glm::vec3(0, 1, 0), glm::vec3(1, 0.01f, 0), glm::vec3(0.3f, 0.5f, -0.8f)})
	{
		// The result must be exactly zero, with no small remainder, even for the long path close
		// to the horizon.
		EXPECT_EQ(ComputeSkyRadiance(Direction, Night), glm::vec3(0.0f));
	}
}

TEST(AtmosphereTests, GroundBlendsInBelowTheHorizon)
{
	const FSkyParameters Sky;
	const glm::vec3 Horizon = ComputeSkyRadiance(glm::vec3(1.0f, 0.0f, 0.0f), Sky);
	// A step of 1e-4 is a tiny part of the blend range of 0.06, so a jump at the horizon would
	// exceed the tolerance of 0.1 percent.
	const glm::vec3 JustBelow = ComputeSkyRadiance(glm::vec3(1.0f, -1e-4f, 0.0f), Sky);
	for (int Channel = 0; Channel < 3; ++Channel)
	{
		EXPECT_NEAR(JustBelow[Channel], Horizon[Channel], Horizon[Channel] * 1e-3f);
	}
	// From 0.06 below the horizon on only the ground is seen, whatever the direction.
	const glm::vec3 Ground = ComputeSkyRadiance(glm::vec3(0.0f, -1.0f, 0.0f), Sky);
	// After normalising, the height is about -0.19, well past the end of the blend.
	const glm::vec3 Low = ComputeSkyRadiance(glm::normalize(glm::vec3(1.0f, -0.2f, 0.3f)), Sky);
	for (int Channel = 0; Channel < 3; ++Channel)
	{
		EXPECT_FLOAT_EQ(Low[Channel], Ground[Channel]);
	}
	FSkyParameters Dark = Sky;
	Dark.GroundColor = glm::vec3(0.0f);
	EXPECT_EQ(ComputeSkyRadiance(glm::vec3(0.0f, -1.0f, 0.0f), Dark), glm::vec3(0.0f));
	// Half-way down the blend the result lies between sky and ground.
	const glm::vec3 Mid = ComputeSkyRadiance(glm::normalize(glm::vec3(1.0f, -0.03f, 0.0f)), Sky);
	EXPECT_LT(Mid.b, std::max(Horizon.b, Ground.b));
	EXPECT_GT(Mid.b, std::min(Horizon.b, Ground.b));
}

TEST(AtmosphereTests, HazeIsClampedAndNaNCountsAsOne)
{
	const glm::vec3 Direction = glm::normalize(glm::vec3(0.5f, 0.6f, 0.5f));
	// Haze stops at 10, so 25 must give the very same result as 10. The transmittance function
	// takes haze directly and has to apply the same limit itself, hence the second pair of checks.
	EXPECT_EQ(ComputeSkyRadiance(Direction, MakeSky(FSkyParameters().SunDirection, 25.0f)),
	          ComputeSkyRadiance(Direction, MakeSky(FSkyParameters().SunDirection, 10.0f)));
	EXPECT_EQ(ComputeSkyRadiance(Direction, MakeSky(FSkyParameters().SunDirection, NaN)),
	          ComputeSkyRadiance(Direction, MakeSky(FSkyParameters().SunDirection, 1.0f)));
	EXPECT_EQ(ComputeSunTransmittance(glm::vec3(0, 1, 0), 25.0f), ComputeSunTransmittance(glm::vec3(0, 1, 0), 10.0f));
	EXPECT_EQ(ComputeSunTransmittance(glm::vec3(0, 1, 0), NaN), ComputeSunTransmittance(glm::vec3(0, 1, 0), 1.0f));
}

TEST(AtmosphereTests, HazeZeroLeavesOnlyRayleighScattering)
{
	// Without haze the transmittance is the Rayleigh part alone, so more haze only dims it.
	const glm::vec3 Clear = ComputeSunTransmittance(glm::vec3(0, 1, 0), 0.0f);
	const glm::vec3 Hazy = ComputeSunTransmittance(glm::vec3(0, 1, 0), 4.0f);
	for (int Channel = 0; Channel < 3; ++Channel)
	{
		EXPECT_GT(Clear[Channel], Hazy[Channel]);
	}
	// Mie scattering adds a forward glow around the sun only when there is haze.
	const FSkyParameters NoHaze = MakeSky(glm::vec3(1.0f, 0.0f, 0.0f), 0.0f);
	const FSkyParameters SomeHaze = MakeSky(glm::vec3(1.0f, 0.0f, 0.0f), 1.0f);
	// Both directions rise about 20 degrees, one towards the sun and one away from it, at 20 and
	// 160 degrees from it. Rayleigh scattering is equally strong at these two angles, while Mie
	// scattering favours the smaller one.
	const glm::vec3 Toward(0.94f, 0.342f, 0.0f);
	const glm::vec3 Away(-0.94f, 0.342f, 0.0f);
	// Dividing the two sides cancels brightness changes common to both, so the comparison shows
	// the lopsided glow and not the overall effect of haze.
	const float NoHazeRatio = ComputeSkyRadiance(Toward, NoHaze).r / ComputeSkyRadiance(Away, NoHaze).r;
	const float HazeRatio = ComputeSkyRadiance(Toward, SomeHaze).r / ComputeSkyRadiance(Away, SomeHaze).r;
	EXPECT_GT(HazeRatio, NoHazeRatio + 0.3f);
}

TEST(AtmosphereTests, SunOverheadTransmittanceFavoursRed)
{
	const glm::vec3 T = ComputeSunTransmittance(glm::vec3(0.0f, 1.0f, 0.0f), 1.0f);
	EXPECT_LT(T.r, 1.0f);
	// Air scatters short wavelengths most, so blue loses more of the direct light than green, and
	// green more than red.
	EXPECT_LT(T.g, T.r);
	EXPECT_LT(T.b, T.g);
	EXPECT_GT(T.b, 0.5f);
}

TEST(AtmosphereTests, ParameterChangeTest)
{
	const FSkyParameters Base;
	// The axis is at right angles to the sun, so turning by 0.2 degrees moves the sun by the full
	// 0.2 degrees. This needs a default sun that is not vertical, as the cross product would then
	// be zero and could not be normalised.
	const glm::vec3 Axis = glm::normalize(glm::cross(Base.SunDirection, glm::vec3(0.0f, 1.0f, 0.0f)));
	struct FCase
	{
		const char* Name;
		FSkyParameters Other;
		bool bDiffers;
	};
	FSkyParameters Moved02 = Base;
	Moved02.SunDirection = Rotate(Base.SunDirection, 0.2f, Axis);
	FSkyParameters Moved03 = Base;
	Moved03.SunDirection = Rotate(Base.SunDirection, 0.3f, Axis);
	FSkyParameters Haze002 = Base;
	Haze002.Haze = 1.02f;
	FSkyParameters Haze003 = Base;
	Haze003.Haze = 1.03f;
	FSkyParameters Ground = Base;
	// nextafter gives the closest larger float, so even the smallest change of ground colour must
	// count. Sun and haze have a tolerance instead, with its limit between 0.2 and 0.3 degrees and
	// between 0.02 and 0.03.
	Ground.GroundColor.g = std::nextafter(Ground.GroundColor.g, 1.0f);
	const FCase Cases[] = {
	    {"same", Base, false},          {"sun 0.2 degrees", Moved02, false}, {"sun 0.3 degrees", Moved03, true},
	    {"haze +0.02", Haze002, false}, {"haze +0.03", Haze003, true},       {"ground colour", Ground, true},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(SkyParametersDiffer(Base, Case.Other), Case.bDiffers) << Case.Name;
	}
}

TEST(AtmosphereTests, SkyCubemapHoldsTheRadianceOfEachTexelDirection)
{
	const FSkyParameters Sky;
	const FCubemap Cube = MakeAtmosphereSky(4, Sky);
	ASSERT_TRUE(Cube.IsValid());
	ASSERT_EQ(Cube.Size, 4u);
	for (std::uint32_t Face = 0; Face < 6; ++Face)
	{
		// Directions go through texel centres, so column 1 and row 2 of 4 lie at 1.5 / 4 and 2.5 /
		// 4. Unequal column and row would reveal swapped axes.
		const glm::vec3 Direction = glm::normalize(CubeFaceUvToDirection(Face, 1.5f / 4.0f, 2.5f / 4.0f));
		EXPECT_EQ(Cube.Texel(Face, 1, 2), ComputeSkyRadiance(Direction, Sky)) << "face " << Face;
	}
}

TEST(AtmosphereTests, ZeroFaceSizeIsAFatalCheck)
{
	struct FCaught
	{
		std::string Condition;
		std::string Message;
	};
	// Throwing leaves MakeAtmosphereSky at the failed check, so it does not carry on with a size
	// of 0. The condition is compared as source text, so renaming FaceSize breaks this test.
	FAssert::SetHandler([](const FAssertFailure& Failure) { throw FCaught{Failure.Condition, Failure.Message}; });
	try
	{
		MakeAtmosphereSky(0, FSkyParameters());
		ADD_FAILURE() << "no check";
	}
	catch (const FCaught& Caught)
	{
		EXPECT_EQ(Caught.Condition, "FaceSize > 0");
		EXPECT_EQ(Caught.Message, "The cubemap size must be positive");
	}
	// The handler is not tied to this test's scope, so it is removed before other tests run.
	FAssert::SetHandler(nullptr);
}
