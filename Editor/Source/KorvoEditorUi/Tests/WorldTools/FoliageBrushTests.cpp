/*
 * Runs the brush functions on made-up ground, with no scene or window, and compares the copies and
 * counts they give with values worked out by hand. The raycast helpers stand in for the ground,
 * and the caller owns the random state, so a run can be replayed from its seed. The order of draws
 * is part of what is tested: one for rounding, then angle and distance for a candidate, then
 * scale, yaw and offset for one that is placed. A change to that order fails the tests that
 * compare State with Advance, even if the copies look right.
 */
#include "KorvoEditorUi/WorldTools/FoliageBrush.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float Pi = 3.14159265358979f;

// Level or sloped ground at height Y: every downward ray within reach hits straight below its
// origin and reports Normal.
FFoliageGroundRaycast MakePlaneGround(float Y, glm::vec3 Normal = glm::vec3(0.0f, 1.0f, 0.0f))
{
	// The point stays at height Y even when Normal leans, so a "slope" here changes the reported
	// normal and not the height of the hits. Tests can therefore check heights without working out
	// where on a slope a copy landed.
	return [Y, Normal](const glm::vec3& Origin, const glm::vec3&, float MaxDistance, glm::vec3& OutPoint,
	                   glm::vec3& OutNormal)
	{
		// An origin below the plane misses because the ray goes down. A distance of exactly
		// MaxDistance still hits.
		if (Origin.y < Y || Origin.y - Y > MaxDistance)
		{
			return false;
		}
		OutPoint = glm::vec3(Origin.x, Y, Origin.z);
		OutNormal = glm::normalize(Normal);
		return true;
	};
}

// Every ray lands on the same ground point, whatever its origin.
FFoliageGroundRaycast MakePointGround(glm::vec3 Point)
{
	// The point comes back without regard to reach, so candidates drawn at different angles and
	// distances collapse onto one spot. That makes the distance to an existing copy exact in the
	// spacing test.
	return [Point](const glm::vec3&, const glm::vec3&, float, glm::vec3& OutPoint, glm::vec3& OutNormal)
	{
		OutPoint = Point;
		OutNormal = glm::vec3(0.0f, 1.0f, 0.0f);
		return true;
	};
}

// A type whose copies are placed plainly: no yaw, tilt, offset or base shift, one scale.
FFoliageComponent MakePlainType()
{
	// Fields not set here, Density and SlopeMax among them, keep their defaults. Tests that speak
	// of a target of 7.85 rely on the default Density of 10.
	FFoliageComponent Type;
	// With a radius of 0 no candidate is refused for being too close to another copy.
	Type.Radius = 0.0f;
	Type.bRandomYaw = false;
	Type.bAlignToNormal = false;
	Type.bBaseOnGround = false;
	Type.ScaleMin = 1.0f;
	Type.ScaleMax = 1.0f;
	return Type;
}

// Gives the state that a caller should hold after Steps draws. State is taken by value, so the
// caller's seed stays as it was and can be used again.
std::uint32_t Advance(std::uint32_t State, int Steps)
{
	for (int Step = 0; Step < Steps; ++Step)
	{
		NextFoliageRandom(State);
	}
	return State;
}

// A state whose next number is above Threshold.
std::uint32_t FindStateAbove(float Threshold)
{
	// The search starts at 1 because a zero state is replaced by the seed. There is no other way
	// out of the loop, so Threshold must be below some number the generator can reach.
	for (std::uint32_t State = 1;; ++State)
	{
		// The draw is made on a copy, as it changes the state it is given. The state to return is
		// the one before the draw.
		std::uint32_t Copy = State;
		if (NextFoliageRandom(Copy) > Threshold)
		{
			return State;
		}
	}
}

float TiltDegrees(const glm::quat& Rotation)
{
	const glm::vec3 Up = Rotation * glm::vec3(0.0f, 1.0f, 0.0f);
	// Rounding can leave Up.y slightly above 1 for an upright copy, and acos would then give NaN.
	// The clamp turns that into a tilt of 0.
	return std::acos(std::clamp(Up.y, -1.0f, 1.0f)) * 180.0f / Pi;
}

FFoliageInstance MakeInstance(glm::vec3 Position)
{
	FFoliageInstance Instance;
	Instance.Position = Position;
	return Instance;
}
} // namespace

TEST(FoliageBrushTest, RandomStepsAreXorshiftWithAFixedSeedForZero)
{
	std::uint32_t State = 0;
	// The number is the new state divided by 2 to the power 32: 0x510C4619 gives about 0.3166, and
	// 0xE02E553E below gives about 0.8757.
	EXPECT_FLOAT_EQ(NextFoliageRandom(State), 0.31659353f);
	EXPECT_EQ(State, 0x510C4619u) << "the zero state is replaced by the seed, which gives the first number";
	EXPECT_FLOAT_EQ(NextFoliageRandom(State), 0.87570697f);
	EXPECT_EQ(State, 0xE02E553Eu);
}

TEST(FoliageBrushTest, BrushValuesAreClampedAndNonFiniteOnesTakeTheirDefaults)
{
	const float Inf = std::numeric_limits<float>::infinity();
	struct FCase
	{
		FFoliageBrush In;
		FFoliageBrush Expected;
	};
	// Infinity takes the default and not the nearest limit: a PaintDensity of Inf or -Inf becomes
	// 0.5, while the finite 2.0 is cut to 1.0. Only finite values reach the clamp, as with a
	// Radius of 5000, which becomes 1000.
	const FCase Cases[] = {
	    {{std::nanf(""), Inf, -1.0f}, {5.0f, 0.5f, 0.0f}},
	    {{0.01f, 2.0f, 0.3f}, {0.1f, 1.0f, 0.3f}},
	    {{5000.0f, -Inf, 0.5f}, {1000.0f, 0.5f, 0.5f}},
	};
	for (const FCase& Case : Cases)
	{
		const FFoliageBrush Out = SanitizeFoliageBrush(Case.In);
		EXPECT_EQ(Out.Radius, Case.Expected.Radius);
		EXPECT_EQ(Out.PaintDensity, Case.Expected.PaintDensity);
		EXPECT_EQ(Out.EraseDensity, Case.Expected.EraseDensity);
	}
}

TEST(FoliageBrushTest, OneApplicationRoundsTheWantedCountStochastically)
{
	// Radius 5, Density 10, PaintDensity 0.5: Target 7.85, Amount 3.93, so 4 candidates unless
	// the rounding draw is above 0.93.
	const FFoliageComponent Type = []
	{
		FFoliageComponent Default;
		// Spacing is switched off so that no candidate is lost and the number placed equals the
		// rounded amount.
		Default.Radius = 0.0f;
		return Default;
	}();
	const FFoliageBrush Brush{5.0f, 0.5f, 0.5f};
	struct FCase
	{
		std::uint32_t Seed;
		std::uint64_t Expected;
	};
	// Seed 0 draws 0.317 first, which is below 0.93, so 3.93 rounds up to 4. The other state draws
	// above 0.95 and leaves 3.
	const FCase Cases[] = {{0u, 4u}, {FindStateAbove(0.95f), 3u}};
	for (const FCase& Case : Cases)
	{
		std::uint32_t State = Case.Seed;
		std::vector<FFoliageInstance> Instances;
		EXPECT_EQ(PaintFoliage(Type, Brush, glm::vec3(0.0f), MakePlaneGround(0.0f), State, Instances, std::nullopt),
		          Case.Expected);
		ASSERT_EQ(Instances.size(), Case.Expected);
		// The rounding draw, then per placed copy: angle, distance, scale, yaw, offset.
		EXPECT_EQ(State, Advance(Case.Seed, 1 + 5 * int(Case.Expected)));
	}
}

TEST(FoliageBrushTest, CopiesArePlacedFromTheDrawsInTheirOrder)
{
	FFoliageComponent Type = MakePlainType();
	Type.ScaleMin = 1.0f;
	Type.ScaleMax = 3.0f;
	const std::uint32_t Seed = 12345u;
	// A second generator runs from the same seed to predict the first copy. The statements below
	// must keep the order in which PaintFoliage draws, since each one moves Draws on.
	std::uint32_t Draws = Seed;
	NextFoliageRandom(Draws); // rounding
	const float Angle = NextFoliageRandom(Draws) * 2.0f * Pi;
	// The square root spreads copies evenly over the area of the disc. A draw of 0.25 gives 2.5,
	// half the radius, and a quarter of the area lies within it; without the root, copies would
	// crowd at the centre.
	const float Rho = 5.0f * std::sqrt(NextFoliageRandom(Draws));
	const float Scale = 1.0f + NextFoliageRandom(Draws) * 2.0f;

	std::uint32_t State = Seed;
	std::vector<FFoliageInstance> Instances;
	// A centre away from the origin shows that the drawn offset is added to it in both X and Z.
	const glm::vec3 Centre(10.0f, 2.0f, -4.0f);
	// The assertion guards the reads of Instances[0] below. Level ground and no spacing mean the
	// first candidate is accepted, so the predicted draws belong to that copy.
	ASSERT_GT(PaintFoliage(Type, FFoliageBrush{5.0f, 0.5f, 0.5f}, Centre, MakePlaneGround(2.0f), State, Instances,
	                       std::nullopt),
	          0u);
	EXPECT_NEAR(Instances[0].Position.x, Centre.x + Rho * std::cos(Angle), 1e-4f);
	EXPECT_NEAR(Instances[0].Position.y, 2.0f, 1e-5f);
	EXPECT_NEAR(Instances[0].Position.z, Centre.z + Rho * std::sin(Angle), 1e-4f);
	EXPECT_FLOAT_EQ(Instances[0].Scale, Scale);
	EXPECT_EQ(Instances[0].Rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) << "no yaw and no tilt";

	// The same state and inputs give the same copies.
	std::uint32_t Again = Seed;
	std::vector<FFoliageInstance> Repeated;
	PaintFoliage(Type, FFoliageBrush{5.0f, 0.5f, 0.5f}, Centre, MakePlaneGround(2.0f), Again, Repeated, std::nullopt);
	ASSERT_EQ(Repeated.size(), Instances.size());
	for (std::size_t Index = 0; Index < Instances.size(); ++Index)
	{
		EXPECT_EQ(Repeated[Index].Position, Instances[Index].Position);
	}
	// Equal end states show that both runs also took the same number of draws.
	EXPECT_EQ(Again, State);
}

TEST(FoliageBrushTest, NothingIsPlacedWithoutDensityOrRoomButTheDrawsAreStillTaken)
{
	const FFoliageBrush Brush{5.0f, 0.5f, 0.5f};
	{
		FFoliageComponent Type = MakePlainType();
		Type.Density = 0.0f;
		std::uint32_t State = 7u;
		std::vector<FFoliageInstance> Instances;
		EXPECT_EQ(PaintFoliage(Type, Brush, glm::vec3(0.0f), MakePlaneGround(0.0f), State, Instances, std::nullopt),
		          0u);
		// A density of 0 gives a target of 0 and so no candidates, which leaves one draw in total.
		EXPECT_EQ(State, Advance(7u, 1)) << "the rounding draw is always taken";
	}
	{
		// Eight copies inside the disc already reach the target of 7.85.
		std::vector<FFoliageInstance> Instances;
		// The copies stand at X from 0 to 3.5, all inside the radius of 5, so all eight count
		// against the target.
		for (int Index = 0; Index < 8; ++Index)
		{
			Instances.push_back(MakeInstance(glm::vec3(float(Index) * 0.5f, 0.0f, 0.0f)));
		}
		std::uint32_t State = 7u;
		EXPECT_EQ(PaintFoliage(MakePlainType(), FFoliageBrush{5.0f, 1.0f, 0.5f}, glm::vec3(0.0f), MakePlaneGround(0.0f),
		                       State, Instances, std::nullopt),
		          0u);
		EXPECT_EQ(Instances.size(), 8u);
	}
	{
		// Ground that is never hit spends two draws per candidate after the rounding draw.
		std::uint32_t State = 0u;
		std::vector<FFoliageInstance> Instances;
		// The plane lies far above the brush, so the rays start below it and miss. Seed 0 rounds
		// 3.93 up to 4 candidates, and each spends only its angle and distance: 1 + 2 * 4 = 9
		// draws.
		EXPECT_EQ(PaintFoliage(MakePlainType(), Brush, glm::vec3(0.0f), MakePlaneGround(1000.0f), State, Instances,
		                       std::nullopt),
		          0u);
		EXPECT_EQ(State, Advance(0u, 1 + 2 * 4));
	}
	{
		std::uint32_t State = 7u;
		std::vector<FFoliageInstance> Instances;
		EXPECT_EQ(PaintFoliage(MakePlainType(), Brush, glm::vec3(std::nanf(""), 0.0f, 0.0f), MakePlaneGround(0.0f),
		                       State, Instances, std::nullopt),
		          0u);
		// This call goes on with the same State as the one before, so the single check at the end
		// covers both refusals.
		EXPECT_EQ(PaintFoliage(MakePlainType(), Brush, glm::vec3(0.0f), FFoliageGroundRaycast(), State, Instances,
		                       std::nullopt),
		          0u);
		EXPECT_EQ(State, 7u) << "nothing is drawn for a bad centre or without ground";
	}
}

TEST(FoliageBrushTest, GroundSteeperThanTheTypeAllowsIsLeftBare)
{
	struct FCase
	{
		float GroundDegrees;
		float SlopeMax;
		bool bPlaced;
	};
	// Level ground with a SlopeMax of 0 shows that the limit itself is allowed. The 45 degree
	// cases stay a degree to either side, so rounding in the normal's angle cannot decide them.
	const FCase Cases[] = {{0.0f, 0.0f, true}, {45.0f, 44.0f, false}, {45.0f, 46.0f, true}};
	for (const FCase& Case : Cases)
	{
		FFoliageComponent Type = MakePlainType();
		Type.SlopeMax = Case.SlopeMax;
		const float Angle = Case.GroundDegrees * Pi / 180.0f;
		std::uint32_t State = 3u;
		std::vector<FFoliageInstance> Instances;
		PaintFoliage(Type, FFoliageBrush{5.0f, 1.0f, 0.5f}, glm::vec3(0.0f),
		             MakePlaneGround(0.0f, glm::vec3(std::sin(Angle), std::cos(Angle), 0.0f)), State, Instances,
		             std::nullopt);
		EXPECT_EQ(!Instances.empty(), Case.bPlaced) << Case.GroundDegrees << " degrees, SlopeMax " << Case.SlopeMax;
	}
}

TEST(FoliageBrushTest, SpacingKeepsCopiesTheTypesRadiusApartInThreeDimensions)
{
	struct FCase
	{
		// Height of the existing copy straight above the ground point. A gap of 2.0 equals the
		// type's radius and is far enough, while 1.99 is too close. As the horizontal distance is
		// 0, a test that ignored height would refuse both.
		float Gap;
		std::uint64_t Expected;
	};
	// The only ground point is (1, 0, 1): after one copy there, later candidates are too close.
	const FCase Cases[] = {{2.0f, 1u}, {1.99f, 0u}};
	for (const FCase& Case : Cases)
	{
		FFoliageComponent Type = MakePlainType();
		Type.Radius = 2.0f;
		std::vector<FFoliageInstance> Instances = {MakeInstance(glm::vec3(1.0f, Case.Gap, 1.0f))};
		std::uint32_t State = 9u;
		EXPECT_EQ(PaintFoliage(Type, FFoliageBrush{5.0f, 1.0f, 0.5f}, glm::vec3(0.0f),
		                       MakePointGround(glm::vec3(1.0f, 0.0f, 1.0f)), State, Instances, std::nullopt),
		          Case.Expected)
		    << "gap " << Case.Gap;
	}
}

TEST(FoliageBrushTest, CopiesLeanWithTheGroundUpToTheTypesMaximum)
{
	struct FCase
	{
		float MaxAngle;
		float ExpectedTilt;
	};
	// The ground leans 60 degrees. A maximum of 35 cuts the tilt to 35, and one of 90 leaves the
	// full 60.
	const FCase Cases[] = {{35.0f, 35.0f}, {90.0f, 60.0f}};
	const float Slope = 60.0f * Pi / 180.0f;
	const glm::vec3 Normal(std::sin(Slope), std::cos(Slope), 0.0f);
	for (const FCase& Case : Cases)
	{
		FFoliageComponent Type = MakePlainType();
		Type.bAlignToNormal = true;
		// Yaw turns a copy about its own up axis, so it must not change the tilt measured below,
		// whatever angle is drawn.
		Type.bRandomYaw = true;
		Type.AlignMaxAngle = Case.MaxAngle;
		// Without a wider limit the 60 degree ground could be refused as too steep before any copy
		// is aligned.
		Type.SlopeMax = 90.0f;
		// Equal limits make the offset -0.5 for every draw. At a tilt of 60 degrees the height
		// becomes -0.5 * 0.5 = -0.25, since the ground helper keeps its hits at height 0.
		Type.ZOffsetMin = -0.5f;
		Type.ZOffsetMax = -0.5f;
		std::uint32_t State = 5u;
		std::vector<FFoliageInstance> Instances;
		PaintFoliage(Type, FFoliageBrush{5.0f, 0.5f, 0.5f}, glm::vec3(0.0f), MakePlaneGround(0.0f, Normal), State,
		             Instances, std::nullopt);
		ASSERT_FALSE(Instances.empty());
		for (const FFoliageInstance& Instance : Instances)
		{
			EXPECT_NEAR(TiltDegrees(Instance.Rotation), Case.ExpectedTilt, 1e-3f);
			EXPECT_NEAR(glm::length(Instance.Rotation), 1.0f, 1e-5f);
			// The offset follows the leaning up axis into the ground, not the world's down.
			EXPECT_NEAR(Instance.Position.y, -0.5f * std::cos(Case.ExpectedTilt * Pi / 180.0f), 1e-5f);
		}
	}
}

TEST(FoliageBrushTest, BaseOnGroundRestsTheModelsBottomCentreOnTheGround)
{
	FFoliageComponent Type = MakePlainType();
	Type.bBaseOnGround = true;
	Type.ScaleMin = 2.0f;
	Type.ScaleMax = 2.0f;
	// The bottom centre is (0, 2, 0), and a scale of 2 puts it 4 above the model's origin. To rest
	// it on ground at height 1, the origin must go to 1 - 4 = -3.
	const FFoliageBounds Bounds{glm::vec3(-1.0f, 2.0f, -1.0f), glm::vec3(1.0f, 4.0f, 1.0f)};
	std::uint32_t State = 11u;
	std::vector<FFoliageInstance> Instances;
	PaintFoliage(Type, FFoliageBrush{5.0f, 0.5f, 0.5f}, glm::vec3(0.0f), MakePlaneGround(1.0f), State, Instances,
	             Bounds);
	ASSERT_FALSE(Instances.empty());
	for (const FFoliageInstance& Instance : Instances)
	{
		EXPECT_NEAR(Instance.Position.y, 1.0f - 4.0f, 1e-5f) << "the origin sits 4 m below the ground point";
	}
	// The seed and the type are the same as above, with bBaseOnGround still on, so the missing
	// bounds alone make the difference.
	std::uint32_t Unbounded = 11u;
	std::vector<FFoliageInstance> Plain;
	PaintFoliage(Type, FFoliageBrush{5.0f, 0.5f, 0.5f}, glm::vec3(0.0f), MakePlaneGround(1.0f), Unbounded, Plain,
	             std::nullopt);
	ASSERT_FALSE(Plain.empty());
	EXPECT_FLOAT_EQ(Plain[0].Position.y, 1.0f) << "without bounds the origin is placed";
}

TEST(FoliageBrushTest, PaintingStopsAtTwoHundredThousandCopies)
{
	struct FCase
	{
		std::size_t Existing;
		std::uint64_t Expected;
	};
	// With one place left the brush still wants about 7 copies, yet only 1 is added: the limit
	// holds within a single application and not just at its start.
	const FCase Cases[] = {{FoliageMaxPaintedCopies, 0u}, {FoliageMaxPaintedCopies - 1, 1u}};
	for (const FCase& Case : Cases)
	{
		// Far outside the disc, so they do not count against its target.
		std::vector<FFoliageInstance> Instances(Case.Existing, MakeInstance(glm::vec3(5000.0f, 0.0f, 0.0f)));
		std::uint32_t State = 2u;
		EXPECT_EQ(PaintFoliage(MakePlainType(), FFoliageBrush{5.0f, 1.0f, 0.5f}, glm::vec3(0.0f), MakePlaneGround(0.0f),
		                       State, Instances, std::nullopt),
		          Case.Expected);
	}
}

TEST(FoliageBrushTest, ErasingRemovesCopiesUnderTheBrushWithinItsHeightBand)
{
	// Radius 4 reaches 9, so centres at 10 and -9.5 miss the copies. Radius 5 reaches exactly 10,
	// and the edge of the band counts as inside.
	struct FCase
	{
		float Radius;
		float CentreHeight;
		std::uint64_t Expected;
	};
	// Copies at height 0 near the centre; the band reaches Radius + 5 above and below it.
	const FCase Cases[] = {{4.0f, 10.0f, 0u}, {5.0f, 10.0f, 3u}, {5.0f, -10.0f, 3u}, {4.0f, -9.5f, 0u}};
	for (const FCase& Case : Cases)
	{
		std::vector<FFoliageInstance> Instances = {MakeInstance(glm::vec3(0.0f)), MakeInstance(glm::vec3(1.0f, 0, 0)),
		                                           MakeInstance(glm::vec3(0, 0, -2.0f))};
		std::uint32_t State = 4u;
		// An EraseDensity of 1 removes each copy it reaches whatever is drawn, so the counts
		// depend on the height band alone.
		EXPECT_EQ(EraseFoliage(FFoliageBrush{Case.Radius, 0.5f, 1.0f}, glm::vec3(0.0f, Case.CentreHeight, 0.0f), State,
		                       Instances),
		          Case.Expected)
		    << "radius " << Case.Radius << ", centre height " << Case.CentreHeight;
		EXPECT_EQ(Instances.size(), 3u - Case.Expected);
	}
}

TEST(FoliageBrushTest, ErasingKeepsTheSurvivorsInOrderAndDrawsOnlyForCopiesUnderTheBrush)
{
	std::vector<FFoliageInstance> Instances = {MakeInstance(glm::vec3(-20.0f, 0, 0)), MakeInstance(glm::vec3(0.0f)),
	                                           MakeInstance(glm::vec3(20.0f, 0, 0))};
	std::uint32_t State = 6u;
	EXPECT_EQ(EraseFoliage(FFoliageBrush{5.0f, 0.5f, 1.0f}, glm::vec3(0.0f), State, Instances), 1u);
	ASSERT_EQ(Instances.size(), 2u);
	EXPECT_EQ(Instances[0].Position.x, -20.0f);
	EXPECT_EQ(Instances[1].Position.x, 20.0f);
	EXPECT_EQ(State, Advance(6u, 1)) << "one draw for the one copy under the brush";

	// A radius of 50 covers both survivors, so only the zero density, and then the NaN height, can
	// keep them. Neither call may take a draw, and both share this state.
	std::uint32_t Untouched = 6u;
	EXPECT_EQ(EraseFoliage(FFoliageBrush{50.0f, 0.5f, 0.0f}, glm::vec3(0.0f), Untouched, Instances), 0u);
	EXPECT_EQ(
	    EraseFoliage(FFoliageBrush{50.0f, 0.5f, 1.0f}, glm::vec3(0.0f, std::nanf(""), 0.0f), Untouched, Instances), 0u);
	EXPECT_EQ(Untouched, 6u);
	EXPECT_EQ(Instances.size(), 2u);
}
