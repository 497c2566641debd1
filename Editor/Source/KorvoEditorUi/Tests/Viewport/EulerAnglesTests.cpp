/*
 * Converts Euler degrees to quaternions and back, and compares the results with known values, with
 * products of glm axis rotations and with seeded random rotations. Triples are compared component
 * by component, while RotationDistance compares rotations, because one rotation has several
 * triples and two quaternions. The last two tests take FEulerCache through its states: empty, set,
 * asked about another rotation, reset, and set with a NaN angle.
 */
#include "KorvoEditorUi/Viewport/EulerAngles.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{

void ExpectNear(const glm::vec3& Actual, const glm::vec3& Expected, float Tolerance, const char* Name)
{
	for (int Index = 0; Index < 3; ++Index)
	{
		EXPECT_NEAR(Actual[Index], Expected[Index], Tolerance) << Name << " component " << Index;
	}
}

// 1 - |q1 . q2| for unit quaternions: 0 for the same rotation, whatever the sign.
float RotationDistance(const glm::quat& A, const glm::quat& B)
{
	// The result is 1 - cos(half the angle between the two rotations), about angle * angle / 8 in
	// radians, so the 1e-6 limit used below allows roughly 0.16 degrees.
	return 1.0f - std::abs(glm::dot(glm::normalize(A), glm::normalize(B)));
}
} // namespace

TEST(EulerAnglesTests, DegreesToQuaternion)
{
	struct FCase
	{
		const char* Name;
		glm::vec3 Degrees;
		glm::quat Expected; // w, x, y, z
	};
	// A turn puts cos(angle / 2) in w and sin(angle / 2) on its axis: 90 degrees gives cos 45 =
	// sin 45 = 0.7071068. One non-finite angle turns the whole result into the identity.
	const FCase Cases[] = {
	    {"zero", {0, 0, 0}, {1, 0, 0, 0}},
	    {"quarter turn about y", {0, 90, 0}, {0.7071068f, 0, 0.7071068f, 0}},
	    {"quarter turn about x", {90, 0, 0}, {0.7071068f, 0.7071068f, 0, 0}},
	    {"quarter turn about z", {0, 0, 90}, {0.7071068f, 0, 0, 0.7071068f}},
	    {"NaN", {NaN, 0, 0}, {1, 0, 0, 0}},
	    {"infinity", {0, 0, -Infinity}, {1, 0, 0, 0}},
	};
	for (const FCase& Case : Cases)
	{
		const glm::quat Result = EulerDegreesToQuaternion(Case.Degrees);
		// Both quaternions are read with the same index, so glm's storage order does not matter.
		// Unlike RotationDistance, this check also fixes the sign.
		for (int Index = 0; Index < 4; ++Index)
		{
			EXPECT_NEAR(Result[Index], Case.Expected[Index], 1e-6f) << Case.Name << " component " << Index;
		}
	}
}

TEST(EulerAnglesTests, OrderIsZThenXThenY)
{
	const glm::vec3 Degrees(30, 45, 60);
	// The rightmost factor acts first: 60 degrees about z, then 30 about x, then 45 about y.
	const glm::quat Composed = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)) *
	                           glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)) *
	                           glm::angleAxis(glm::radians(60.0f), glm::vec3(0, 0, 1));
	EXPECT_LT(RotationDistance(EulerDegreesToQuaternion(Degrees), Composed), 1e-6f);
}

TEST(EulerAnglesTests, QuaternionToDegrees)
{
	struct FCase
	{
		const char* Name;
		glm::quat Rotation; // w, x, y, z
		glm::vec3 Expected;
	};
	// Length and sign must not matter: 1.4142136 is 2 * 0.7071068, and the negated quaternion is
	// the same quarter turn. Zero and non-finite quaternions give zero angles.
	const FCase Cases[] = {
	    {"identity", {1, 0, 0, 0}, {0, 0, 0}},
	    {"quarter turn about y", {0.7071068f, 0, 0.7071068f, 0}, {0, 90, 0}},
	    {"quarter turn about x through the pole", {0.7071068f, 0.7071068f, 0, 0}, {90, 0, 0}},
	    {"minus a quarter turn about x through the pole", {0.7071068f, -0.7071068f, 0, 0}, {-90, 0, 0}},
	    {"length 2 gives the normalised angles", {1.4142136f, 0, 1.4142136f, 0}, {0, 90, 0}},
	    {"negated quaternion", {-0.7071068f, 0, -0.7071068f, 0}, {0, 90, 0}},
	    {"zero quaternion", {0, 0, 0, 0}, {0, 0, 0}},
	    {"length 0.000001", {0.000001f, 0, 0, 0}, {0, 0, 0}},
	    {"NaN quaternion", {NaN, 0, 0, 0}, {0, 0, 0}},
	    {"infinite quaternion", {1, Infinity, 0, 0}, {0, 0, 0}},
	};
	for (const FCase& Case : Cases)
	{
		ExpectNear(QuaternionToEulerDegrees(Case.Rotation), Case.Expected, 2e-3f, Case.Name);
	}
}

TEST(EulerAnglesTests, RoundTripsGiveTheSameOrAnEquivalentTriple)
{
	struct FCase
	{
		glm::vec3 Typed;
		glm::vec3 Shown;
	};
	// Shown angles keep x within 90 degrees and y and z within 180, so 270 comes back as 270 - 360
	// = -90 and 200 as -160. An x of 180 becomes half turns about y and z, which is the same
	// rotation. At x = 90 or -90, y and z turn about one line, and the result puts the whole turn
	// into y with z at 0.
	const FCase Cases[] = {
	    {{30, 45, 60}, {30, 45, 60}},   {{0, 0, 270}, {0, 0, -90}},         {{0, 200, 0}, {0, -160, 0}},
	    {{180, 0, 0}, {0, 180, 180}},   {{-45, -120, 10}, {-45, -120, 10}}, {{90, 30, 0}, {90, 30, 0}},
	    {{-90, -75, 0}, {-90, -75, 0}},
	};
	for (const FCase& Case : Cases)
	{
		const glm::quat Rotation = EulerDegreesToQuaternion(Case.Typed);
		const glm::vec3 Shown = QuaternionToEulerDegrees(Rotation);
		ExpectNear(Shown, Case.Shown, 5e-3f, "shown angles");
		EXPECT_LT(RotationDistance(EulerDegreesToQuaternion(Shown), Rotation), 1e-6f)
		    << Case.Typed.x << ", " << Case.Typed.y << ", " << Case.Typed.z;
	}
}

TEST(EulerAnglesTests, EveryQuaternionSurvivesTheRoundTrip)
{
	std::mt19937 Random(14104u);
	std::normal_distribution<float> Component(0.0f, 1.0f);
	std::uniform_real_distribution<float> Angle(-180.0f, 180.0f);
	std::uniform_real_distribution<float> Near(-0.05f, 0.05f);
	for (int Trial = 0; Trial < 6000; ++Trial)
	{
		glm::quat Rotation;
		// Trial % 3 picks the kind of rotation and Trial % 2 the pole, so six trials in a row
		// visit both poles for both of the pole kinds.
		switch (Trial % 3)
		{
		case 0: // uniformly random rotations
			// Four normally distributed components have no preferred direction, so normalising
			// them spreads the rotations evenly; components drawn uniformly from a cube would
			// favour its corners.
			Rotation =
			    glm::normalize(glm::quat(Component(Random), Component(Random), Component(Random), Component(Random)));
			break;
		case 1: // exactly at a pole
			Rotation =
			    EulerDegreesToQuaternion(glm::vec3(Trial % 2 == 0 ? 90.0f : -90.0f, Angle(Random), Angle(Random)));
			break;
		default: // just beside a pole, on both sides of the threshold
			// x lies between 89.95 and 90.05, or the same around -90. Beyond the pole, the result
			// must still have x within 90 degrees.
			Rotation = EulerDegreesToQuaternion(
			    glm::vec3((Trial % 2 == 0 ? 90.0f : -90.0f) + Near(Random), Angle(Random), Angle(Random)));
			break;
		}
		const glm::vec3 Degrees = QuaternionToEulerDegrees(Rotation);
		ASSERT_TRUE(std::isfinite(Degrees.x) && std::isfinite(Degrees.y) && std::isfinite(Degrees.z)) << Trial;
		EXPECT_LE(std::abs(Degrees.x), 90.0f) << Trial;
		EXPECT_LE(std::abs(Degrees.y), 180.0f) << Trial;
		EXPECT_LE(std::abs(Degrees.z), 180.0f) << Trial;
		EXPECT_LT(RotationDistance(EulerDegreesToQuaternion(Degrees), Rotation), 1e-6f) << "trial " << Trial;
		const glm::vec3 FromNegated = QuaternionToEulerDegrees(-Rotation);
		ExpectNear(FromNegated, Degrees, 1e-3f, "negated");
	}
}

TEST(EulerAnglesTests, CacheShowsTheTypedAnglesWhileTheRotationMatches)
{
	FEulerCache Cache;
	EXPECT_FALSE(Cache.bValid);
	const glm::vec3 Typed(0, 0, 270);
	const glm::quat Rotation = EulerDegreesToQuaternion(Typed);
	ExpectNear(Cache.Get(Rotation), glm::vec3(0, 0, -90), 1e-3f, "before set");

	Cache.Set(Typed, Rotation);
	EXPECT_TRUE(Cache.bValid);
	// Exact comparison: a hit returns the typed 270 itself, where a conversion would give -90.
	EXPECT_EQ(Cache.Get(Rotation), Typed);
	EXPECT_EQ(Cache.Get(-Rotation), Typed) << "q and -q are the same rotation";

	const glm::quat Turned = EulerDegreesToQuaternion(glm::vec3(0, 0, 271));
	ExpectNear(Cache.Get(Turned), glm::vec3(0, 0, -89), 1e-3f, "rotation changed elsewhere");
	EXPECT_EQ(Cache.Get(Rotation), Typed) << "Get leaves the cache alone";

	Cache.Reset();
	EXPECT_FALSE(Cache.bValid);
	ExpectNear(Cache.Get(Rotation), glm::vec3(0, 0, -90), 1e-3f, "after reset");
}

TEST(EulerAnglesTests, NonFiniteTypedAnglesLeaveTheCacheInvalid)
{
	FEulerCache Cache;
	const glm::quat Rotation = EulerDegreesToQuaternion(glm::vec3(0, 90, 0));
	// The rotation is good and only the typed triple is not, so Get must fall back to converting
	// the rotation instead of showing NaN.
	Cache.Set(glm::vec3(NaN, 0, 0), Rotation);
	EXPECT_FALSE(Cache.bValid);
	EXPECT_TRUE(std::isnan(Cache.Euler.x)) << "the triple is stored even when invalid";
	EXPECT_EQ(Cache.Rotation, Rotation);
	ExpectNear(Cache.Get(Rotation), glm::vec3(0, 90, 0), 2e-3f, "converted");
}
