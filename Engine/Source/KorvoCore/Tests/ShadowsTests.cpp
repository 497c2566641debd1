/*
 * Covers the box arithmetic and the directional shadow projection built on it. Boxes are grown,
 * transformed and clipped to a distance, with an invalid box standing for "nothing" throughout.
 * BuildDirectionalShadow then fits an orthographic projection around a box's bounding sphere,
 * leaves a margin of one texel, and moves in whole texel steps. Unusable input is reported through
 * bValid with an identity matrix, so a caller has to look at the flag before using the projection.
 */
#include "KorvoCore/Shadows.h"
#include "KorvoTest/TestNumbers.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Stores the corners as given, without sorting or checking them, so tests can also build boxes
// with NaN or infinite corners.
FBox MakeBox(glm::vec3 Min, glm::vec3 Max)
{
	FBox Box;
	Box.Min = Min;
	Box.Max = Max;
	return Box;
}

void ExpectVec3Near(const glm::vec3& Actual, const glm::vec3& Expected, float Tolerance)
{
	EXPECT_NEAR(Actual.x, Expected.x, Tolerance);
	EXPECT_NEAR(Actual.y, Expected.y, Tolerance);
	EXPECT_NEAR(Actual.z, Expected.z, Tolerance);
}
} // namespace

TEST(BoxTests, DefaultBoxIsInvalidAndOnePointMakesItValid)
{
	FBox Box;
	EXPECT_FALSE(Box.IsValid());
	Box.Expand(glm::vec3(1.0f, -2.0f, 3.0f));
	EXPECT_TRUE(Box.IsValid());
	EXPECT_EQ(Box.Min, glm::vec3(1.0f, -2.0f, 3.0f));
	EXPECT_EQ(Box.Max, glm::vec3(1.0f, -2.0f, 3.0f));

	const FBox Before = Box;
	// Expanding by an invalid box must change nothing; otherwise merging an empty object's bounds
	// would spoil the total.
	Box.Expand(FBox());
	EXPECT_EQ(Box.Min, Before.Min);
	EXPECT_EQ(Box.Max, Before.Max);

	Box.Expand(MakeBox(glm::vec3(-1.0f), glm::vec3(0.0f)));
	EXPECT_EQ(Box.Min, glm::vec3(-1.0f, -2.0f, -1.0f));
	EXPECT_EQ(Box.Max, glm::vec3(1.0f, 0.0f, 3.0f));
	// The centre is the midpoint per axis: (-1 + 1) / 2 = 0, (-2 + 0) / 2 = -1, (-1 + 3) / 2 = 1.
	EXPECT_EQ(Box.GetCenter(), glm::vec3(0.0f, -1.0f, 1.0f));

	EXPECT_FALSE(MakeBox(glm::vec3(0.0f, NaN, 0.0f), glm::vec3(1.0f)).IsValid());
}

TEST(BoxTests, TransformBoxCoversTheTransformedCorners)
{
	// An invalid box stays invalid even under the identity, so "nothing" does not turn into a real
	// box on its way through a transform.
	EXPECT_FALSE(TransformBox(FBox(), glm::mat4(1.0f)).IsValid());

	const FBox Unit = MakeBox(glm::vec3(-1.0f, 0.0f, 0.0f), glm::vec3(1.0f, 2.0f, 1.0f));
	const FBox Moved = TransformBox(Unit, glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 0.0f, -3.0f)));
	ExpectVec3Near(Moved.Min, glm::vec3(4.0f, 0.0f, -3.0f), 1e-6f);
	ExpectVec3Near(Moved.Max, glm::vec3(6.0f, 2.0f, -2.0f), 1e-6f);

	const FBox Cube = MakeBox(glm::vec3(-1.0f), glm::vec3(1.0f));
	const FBox Turned =
	    TransformBox(Cube, glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
	// Turned 45 degrees about Y, a corner at (1, 1) in the XZ plane ends up on an axis at distance
	// sqrt(2). The result is the axis-aligned box around the turned cube, so it is wider than the
	// cube in x and z and unchanged in y.
	const float Half = std::sqrt(2.0f);
	ExpectVec3Near(Turned.Min, glm::vec3(-Half, -1.0f, -Half), 1e-5f);
	ExpectVec3Near(Turned.Max, glm::vec3(Half, 1.0f, Half), 1e-5f);
}

TEST(BoxTests, ClipBoxToDistanceKeepsOnlyTheCubeAroundTheCentre)
{
	const FBox Box = MakeBox(glm::vec3(-10.0f), glm::vec3(10.0f));
	struct FCase
	{
		const char* Name;
		glm::vec3 Centre;
		float Distance;
	};
	// These inputs must give an invalid box. In the last row the cube covers y from 25 to 35 while
	// the box ends at 10, and missing on a single axis is enough to leave nothing.
	const FCase EmptyCases[] = {
	    {"zero distance", glm::vec3(0.0f), 0.0f},
	    {"negative distance", glm::vec3(0.0f), -1.0f},
	    {"infinite distance", glm::vec3(0.0f), Infinity},
	    {"NaN distance", glm::vec3(0.0f), NaN},
	    {"infinite centre", glm::vec3(Infinity, 0.0f, 0.0f), 5.0f},
	    {"NaN centre", glm::vec3(0.0f, 0.0f, NaN), 5.0f},
	    {"box beyond the distance on one axis", glm::vec3(0.0f, 30.0f, 0.0f), 5.0f},
	};
	for (const FCase& Case : EmptyCases)
	{
		EXPECT_FALSE(ClipBoxToDistance(Box, Case.Centre, Case.Distance).IsValid()) << Case.Name;
	}
	EXPECT_FALSE(ClipBoxToDistance(FBox(), glm::vec3(0.0f), 5.0f).IsValid());

	const FBox Inside = ClipBoxToDistance(Box, glm::vec3(1.0f), 100.0f);
	EXPECT_EQ(Inside.Min, Box.Min);
	EXPECT_EQ(Inside.Max, Box.Max);

	// The cube spans 8 - 5 = 3 to 8 + 5 = 13 in x, and the box cuts that off at 10. In y and z the
	// cube's -5 to 5 lies inside the box and is kept.
	const FBox Clipped = ClipBoxToDistance(Box, glm::vec3(8.0f, 0.0f, 0.0f), 5.0f);
	EXPECT_EQ(Clipped.Min, glm::vec3(3.0f, -5.0f, -5.0f));
	EXPECT_EQ(Clipped.Max, glm::vec3(10.0f, 5.0f, 5.0f));
}

TEST(DirectionalShadowTests, UnusableInputGivesNoShadow)
{
	const FBox Box = MakeBox(glm::vec3(-1.0f), glm::vec3(1.0f));
	const glm::vec3 Down(0.0f, 1.0f, 0.0f);
	struct FCase
	{
		const char* Name;
		FBox Box;
		glm::vec3 Direction;
		std::uint32_t Resolution;
	};
	const FCase Cases[] = {
	    {"resolution 3", Box, Down, 3},
	    {"zero direction", Box, glm::vec3(0.0f), 2048},
	    {"NaN direction", Box, glm::vec3(NaN, 1.0f, 0.0f), 2048},
	    {"infinite corner", MakeBox(glm::vec3(-1.0f), glm::vec3(1.0f, Infinity, 1.0f)), Down, 2048},
	    {"invalid box", FBox(), Down, 2048},
	};
	for (const FCase& Case : Cases)
	{
		const FDirectionalShadow Shadow = BuildDirectionalShadow(Case.Box, Case.Direction, Case.Resolution);
		EXPECT_FALSE(Shadow.bValid) << Case.Name;
		// The matrix stays the identity on failure, so it holds no NaN or infinity from the bad
		// input.
		EXPECT_EQ(Shadow.ViewProjection, glm::mat4(1.0f)) << Case.Name;
	}
}

TEST(DirectionalShadowTests, UnitBoxFitsTheBoundingSphereWithOneTexelMargin)
{
	const FBox Box = MakeBox(glm::vec3(-0.5f), glm::vec3(0.5f));
	const glm::vec3 Direction = glm::normalize(glm::vec3(0.3f, 0.8f, -0.5f));
	const FDirectionalShadow Shadow = BuildDirectionalShadow(Box, Direction, 2048);
	ASSERT_TRUE(Shadow.bValid);
	// The radius is half the unit cube's diagonal, sqrt(3) / 2 = 0.86603, enlarged by a factor of
	// 1.001 to 0.86689.
	const float Radius = std::sqrt(3.0f) / 2.0f * 1.001f;
	EXPECT_NEAR(Radius, 0.86689f, 1e-5f);
	// Two of the 2048 texels are set aside as margin, one at each edge, so the sphere's diameter
	// spreads over 2046.
	EXPECT_FLOAT_EQ(Shadow.TexelSize, 2.0f * Radius / 2046.0f);
	EXPECT_FLOAT_EQ(Shadow.DepthRange, 2.0f * (Radius + Shadow.TexelSize));

	const glm::vec4 Centre = Shadow.ViewProjection * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
	EXPECT_NEAR(Centre.z, 0.5f, 1e-6f);
	EXPECT_FLOAT_EQ(Centre.w, 1.0f);
	// Toward the light is depth 0, away from it depth 1.
	const glm::vec4 Near = Shadow.ViewProjection * glm::vec4(Direction * 0.8f, 1.0f);
	// Direction points from the scene toward the light, so its negative lies deeper in the map.
	const glm::vec4 Far = Shadow.ViewProjection * glm::vec4(-Direction * 0.8f, 1.0f);
	EXPECT_LT(Near.z, 0.5f);
	EXPECT_GT(Far.z, 0.5f);
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		// The three low bits of Corner choose the signs of x, y and z: corner 5 is binary 101 and
		// gives (0.5, -0.5, 0.5).
		const glm::vec4 Point((Corner & 1) ? 0.5f : -0.5f, (Corner & 2) ? 0.5f : -0.5f, (Corner & 4) ? 0.5f : -0.5f,
		                      1.0f);
		const glm::vec4 Clip = Shadow.ViewProjection * Point;
		EXPECT_LE(std::abs(Clip.x), 1.0f);
		EXPECT_LE(std::abs(Clip.y), 1.0f);
		EXPECT_GE(Clip.z, 0.0f);
		EXPECT_LE(Clip.z, 1.0f);
	}
}

// A light along Y is parallel to the usual up vector, and a cross product of the two would be zero
// and normalise to NaN. The direction has length 3, so this also shows that it need not be
// normalised by the caller.
TEST(DirectionalShadowTests, LightStraightUpStillHasAnOrthonormalBasis)
{
	const FBox Box = MakeBox(glm::vec3(-2.0f), glm::vec3(2.0f));
	const FDirectionalShadow Shadow = BuildDirectionalShadow(Box, glm::vec3(0.0f, 3.0f, 0.0f), 1024);
	ASSERT_TRUE(Shadow.bValid);
	glm::vec3 Rows[3];
	for (int Row = 0; Row < 3; ++Row)
	{
		// glm indexes a matrix by column first, so a row is gathered across three columns. Rows
		// carry the projection's scale and must be normalised before their angles are compared.
		Rows[Row] =
		    glm::vec3(Shadow.ViewProjection[0][Row], Shadow.ViewProjection[1][Row], Shadow.ViewProjection[2][Row]);
		ASSERT_TRUE(std::isfinite(Rows[Row].x) && std::isfinite(Rows[Row].y) && std::isfinite(Rows[Row].z));
	}
	const glm::vec3 Right = glm::normalize(Rows[0]);
	const glm::vec3 Up = glm::normalize(Rows[1]);
	const glm::vec3 Back = glm::normalize(Rows[2]);
	EXPECT_NEAR(glm::dot(Right, Up), 0.0f, 1e-6f);
	EXPECT_NEAR(glm::dot(Right, Back), 0.0f, 1e-6f);
	EXPECT_NEAR(glm::dot(Up, Back), 0.0f, 1e-6f);
	ExpectVec3Near(Back, glm::vec3(0.0f, -1.0f, 0.0f), 1e-6f);
}

// If the projection followed the box smoothly, shadow edges would shimmer as the box moves. It is
// snapped to the texel grid instead, so small moves leave the matrix exactly equal.
TEST(DirectionalShadowTests, ProjectionMovesOnlyInWholeTexels)
{
	const glm::vec3 Direction(0.0f, 0.0f, 1.0f); // right = +X, up = +Y
	const FBox Base = MakeBox(glm::vec3(-1.0f), glm::vec3(1.0f));
	const FDirectionalShadow Reference = BuildDirectionalShadow(Base, Direction, 256);
	ASSERT_TRUE(Reference.bValid);
	const float Texel = Reference.TexelSize;

	auto Shifted = [&](float Offset)
	{
		return BuildDirectionalShadow(
		    MakeBox(Base.Min + glm::vec3(Offset, 0.0f, 0.0f), Base.Max + glm::vec3(Offset, 0.0f, 0.0f)), Direction,
		    256);
	};
	const FDirectionalShadow Small = Shifted(Texel * 0.3f);
	EXPECT_EQ(Small.ViewProjection, Reference.ViewProjection);

	const FDirectionalShadow Crossed = Shifted(Texel * 1.2f);
	// Half the depth range equals the radius plus one texel, which is also the half width of the
	// map. One texel divided by it is 2 / 256 = 0.0078125 in clip units, so a shift of 1.2 texels
	// moves the projection by exactly one texel.
	const float Extent = Reference.DepthRange * 0.5f;
	EXPECT_NEAR(Crossed.ViewProjection[3][0] - Reference.ViewProjection[3][0], -Texel / Extent, 1e-6f);
}
