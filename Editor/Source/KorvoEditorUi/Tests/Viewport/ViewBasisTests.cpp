/*
 * Checks the conversions between world space and viewport pixels that picking and gizmos build on.
 * MakeViewBasis turns a camera into axes, a half-angle tangent and a viewport size;
 * ProjectToViewport and MakeViewRay then go in opposite directions through that basis, and a
 * random test confirms that they agree. Bad input must yield a defined fallback: a default basis,
 * untouched outputs, the forward direction or a zero size. Most exact numbers come from the shared
 * reference camera, which sits at z = 5 and sees a 200 x 100 viewport.
 */
#include "KorvoEditorUi/Viewport/ViewBasis.h"

#include "Viewport/ReferenceView.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
// Compares each field and not just bValid, so a rejected camera cannot leave a half-filled basis.
// NaN compares unequal to itself, so a leaked NaN fails here too.
void ExpectDefaultBasis(const FViewBasis& Basis, const char* Name)
{
	const FViewBasis Default;
	EXPECT_FALSE(Basis.bValid) << Name;
	EXPECT_EQ(Basis.Eye, Default.Eye) << Name;
	EXPECT_EQ(Basis.Right, Default.Right) << Name;
	EXPECT_EQ(Basis.Up, Default.Up) << Name;
	EXPECT_EQ(Basis.Forward, Default.Forward) << Name;
	EXPECT_EQ(Basis.TanHalfFovY, Default.TanHalfFovY) << Name;
	EXPECT_EQ(Basis.ViewportSize, Default.ViewportSize) << Name;
}

void ExpectBasisNear(const glm::vec3& Actual, const glm::vec3& Expected, float Tolerance, const char* Name)
{
	for (int Index = 0; Index < 3; ++Index)
	{
		EXPECT_NEAR(Actual[Index], Expected[Index], Tolerance) << Name << " component " << Index;
	}
}
} // namespace

TEST(ViewBasisTests, BadCamerasGiveTheDefaultBasis)
{
	struct FCase
	{
		const char* Name;
		glm::vec3 Eye;
		glm::vec3 Target;
		glm::vec3 Up;
		float FovY;
		glm::vec2 Size;
	};
	const glm::vec3 Eye(0, 0, 5);
	const glm::vec3 Origin(0.0f);
	const glm::vec3 WorldUp(0, 1, 0);
	const glm::vec2 Size(200, 100);
	// Both field of view limits are exclusive, so the values exactly on them are refused. Looking
	// straight down fails with the world up because the two directions are parallel and their
	// cross product has no length.
	const FCase Cases[] = {
	    {"target equal to eye", Eye, Eye, WorldUp, QuarterTurn, Size},
	    {"up parallel to the view", Eye, Origin, glm::vec3(0, 0, 1), QuarterTurn, Size},
	    {"looking straight down", glm::vec3(0, 10, 0), Origin, WorldUp, QuarterTurn, Size},
	    {"zero up vector", Eye, Origin, glm::vec3(0.0f), QuarterTurn, Size},
	    {"field of view exactly 0.001", Eye, Origin, WorldUp, 0.001f, Size},
	    {"field of view exactly 3.1415", Eye, Origin, WorldUp, 3.1415f, Size},
	    {"negative field of view", Eye, Origin, WorldUp, -1.0f, Size},
	    {"NaN field of view", Eye, Origin, WorldUp, NaN, Size},
	    {"0.5 wide viewport", Eye, Origin, WorldUp, QuarterTurn, glm::vec2(0.5f, 100)},
	    {"0.5 high viewport", Eye, Origin, WorldUp, QuarterTurn, glm::vec2(200, 0.5f)},
	    {"infinite viewport", Eye, Origin, WorldUp, QuarterTurn, glm::vec2(Infinity, 100)},
	    {"NaN viewport", Eye, Origin, WorldUp, QuarterTurn, glm::vec2(200, NaN)},
	    {"NaN eye", glm::vec3(NaN, 0, 5), Origin, WorldUp, QuarterTurn, Size},
	    {"infinite target", Eye, glm::vec3(0, Infinity, 0), WorldUp, QuarterTurn, Size},
	    {"NaN up", Eye, Origin, glm::vec3(0, NaN, 0), QuarterTurn, Size},
	};
	for (const FCase& Case : Cases)
	{
		ExpectDefaultBasis(MakeViewBasis(Case.Eye, Case.Target, Case.Up, Case.FovY, Case.Size), Case.Name);
	}
	// The smallest accepted size, next to the 0.5 pixel sides refused above.
	EXPECT_TRUE(MakeViewBasis(Eye, Origin, WorldUp, QuarterTurn, glm::vec2(1.0f)).bValid) << "a 1 x 1 viewport";
}

TEST(ViewBasisTests, ReferenceCameraAxesAndProjections)
{
	const FViewBasis Basis = MakeReferenceBasis();
	ASSERT_TRUE(Basis.bValid);
	EXPECT_EQ(Basis.Right, glm::vec3(1, 0, 0));
	EXPECT_EQ(Basis.Up, glm::vec3(0, 1, 0));
	EXPECT_EQ(Basis.Forward, glm::vec3(0, 0, -1));
	EXPECT_NEAR(Basis.TanHalfFovY, 1.0f, 1e-6f);

	struct FCase
	{
		glm::vec3 Point;
		glm::vec2 Expected;
		float Depth;
	};
	// At depth 5 the half height seen is 5 units and the half width 10, so (5, 0, 0) lies halfway
	// to the right edge: 100 + 0.5 * 100 = 150. Pixel y grows downward, so +5 in y gives 0. The
	// point at x = 20 projects to 300, outside the viewport, and still succeeds.
	const FCase Cases[] = {
	    {{0, 0, 0}, {100, 50}, 5},       {{5, 0, 0}, {150, 50}, 5},   {{0, 5, 0}, {100, 0}, 5},
	    {{-5, 0, 0}, {50, 50}, 5},       {{0, -5, 0}, {100, 100}, 5}, {{20, 0, 0}, {300, 50}, 5},
	    {{0, 0, 4.9f}, {100, 50}, 0.1f},
	};
	for (const FCase& Case : Cases)
	{
		glm::vec2 Projected(-1.0f);
		float Depth = -1.0f;
		ASSERT_TRUE(ProjectToViewport(Basis, Case.Point, Projected, &Depth));
		EXPECT_NEAR(Projected.x, Case.Expected.x, 1e-4f);
		EXPECT_NEAR(Projected.y, Case.Expected.y, 1e-4f);
		EXPECT_NEAR(Depth, Case.Depth, 1e-5f);
	}
	// The depth output is optional.
	glm::vec2 WithoutDepth;
	EXPECT_TRUE(ProjectToViewport(Basis, glm::vec3(0.0f), WithoutDepth));
}

TEST(ViewBasisTests, PointsThatCannotProjectLeaveTheOutputsAlone)
{
	const FViewBasis Basis = MakeReferenceBasis();
	// With the eye at the origin the depth of (0, 0, -0.0001) is exactly 0.0001.
	const FViewBasis AtOrigin =
	    MakeViewBasis(glm::vec3(0.0f), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0), QuarterTurn, glm::vec2(200, 100));
	struct FCase
	{
		const char* Name;
		FViewBasis Basis;
		glm::vec3 Point;
	};
	const FCase Cases[] = {
	    {"exactly 0.0001 in front", AtOrigin, glm::vec3(0, 0, -0.0001f)},
	    {"on the eye", Basis, glm::vec3(0, 0, 5)},
	    {"behind the eye", Basis, glm::vec3(1, 1, 8)},
	    {"NaN point", Basis, glm::vec3(0, NaN, 0)},
	    {"infinite point", Basis, glm::vec3(Infinity, 0, 0)},
	    {"invalid basis", FViewBasis(), glm::vec3(0, 0, -5)},
	};
	for (const FCase& Case : Cases)
	{
		// Arbitrary marker values: they must survive a failed projection, so callers can keep
		// their previous result.
		glm::vec2 Projected(7.0f, 8.0f);
		float Depth = 9.0f;
		EXPECT_FALSE(ProjectToViewport(Case.Basis, Case.Point, Projected, &Depth)) << Case.Name;
		EXPECT_EQ(Projected, glm::vec2(7.0f, 8.0f)) << Case.Name;
		EXPECT_EQ(Depth, 9.0f) << Case.Name;
	}
}

TEST(ViewBasisTests, RaysThroughTheCentreAndTheCorner)
{
	const FViewBasis Basis = MakeReferenceBasis();
	const FRay Centre = MakeViewRay(Basis, glm::vec2(100, 50));
	EXPECT_EQ(Centre.Origin, glm::vec3(0, 0, 5));
	ExpectBasisNear(Centre.Direction, Basis.Forward, 1e-6f, "centre");
	// Half the vertical field of view (45 degrees) up and half the horizontal one (tan = 2) left.
	const FRay Corner = MakeViewRay(Basis, glm::vec2(0, 0));
	ExpectBasisNear(Corner.Direction, glm::normalize(glm::vec3(-2, 1, -1)), 1e-6f, "top-left corner");
}

TEST(ViewBasisTests, RaysNeverCarryNaN)
{
	const FViewBasis Basis = MakeReferenceBasis();
	struct FCase
	{
		const char* Name;
		FViewBasis Basis;
		glm::vec2 Point;
		glm::vec3 Direction;
	};
	const FCase Cases[] = {
	    {"invalid basis", FViewBasis(), glm::vec2(10, 10), glm::vec3(0, 0, -1)},
	    {"NaN mouse", Basis, glm::vec2(NaN, 10), Basis.Forward},
	    {"infinite mouse", Basis, glm::vec2(10, -Infinity), Basis.Forward},
	    {"mouse far beyond float range of the sum", Basis, glm::vec2(3e38f, 3e38f), Basis.Forward},
	};
	// Each fallback ray still starts at its basis's eye; the direction is that basis's forward
	// axis, which is -z for the default one.
	for (const FCase& Case : Cases)
	{
		const FRay Ray = MakeViewRay(Case.Basis, Case.Point);
		EXPECT_EQ(Ray.Direction, Case.Direction) << Case.Name;
		EXPECT_EQ(Ray.Origin, Case.Basis.Eye) << Case.Name;
	}
}

TEST(ViewBasisTests, RayThroughAProjectedPointPassesThroughThePoint)
{
	// The fixed seed repeats the same trials from run to run, so a reported trial number can be
	// reproduced.
	std::mt19937 Random(14101u);
	std::uniform_real_distribution<float> Coordinate(-50.0f, 50.0f);
	std::uniform_real_distribution<float> Fov(0.2f, 2.5f);
	std::uniform_real_distribution<float> Side(1.0f, 2000.0f);
	int Checked = 0;
	for (int Trial = 0; Trial < 2000; ++Trial)
	{
		const glm::vec3 Eye(Coordinate(Random), Coordinate(Random), Coordinate(Random));
		const glm::vec3 Target(Coordinate(Random), Coordinate(Random), Coordinate(Random));
		const FViewBasis Basis =
		    MakeViewBasis(Eye, Target, glm::vec3(0, 1, 0), Fov(Random), glm::vec2(Side(Random), Side(Random)));
		const glm::vec3 Point(Coordinate(Random), Coordinate(Random), Coordinate(Random));
		glm::vec2 Projected;
		float Depth = 0.0f;
		// The order matters: Depth is meaningful once the projection has succeeded. Points closer
		// than 0.5 are skipped because rounding weighs more heavily near the eye.
		if (!Basis.bValid || !ProjectToViewport(Basis, Point, Projected, &Depth) || Depth < 0.5f)
		{
			continue;
		}
		const FRay Ray = MakeViewRay(Basis, Projected);
		const glm::vec3 ToPoint = Point - Ray.Origin;
		const float Along = glm::dot(ToPoint, Ray.Direction);
		// Removing the part of the vector that lies along the ray leaves the perpendicular
		// distance from the point to the ray. The limit below scales with the distance to the
		// point, as float error does.
		const float Miss = glm::length(ToPoint - Along * Ray.Direction);
		EXPECT_LT(Miss, 1e-4f * glm::length(ToPoint)) << "trial " << Trial;
		EXPECT_NEAR(glm::length(Ray.Direction), 1.0f, 1e-5f) << "trial " << Trial;
		++Checked;
	}
	// Guards against a pass in which nearly all trials were skipped and nothing was compared.
	EXPECT_GT(Checked, 500);
}

TEST(ViewBasisTests, WorldSizeOfPixels)
{
	// At depth 5 a 90 degree view is 2 * 5 * tan(45 degrees) = 10 units high, spread over 100
	// pixels. At depth 2.5 it is 5 units, so 10 pixels cover 0.5.
	EXPECT_NEAR(WorldSizeOfPixels(MakeReferenceBasis(), 5.0f, 100.0f), 10.0f, 1e-5f);
	EXPECT_NEAR(WorldSizeOfPixels(MakeReferenceBasis(), 2.5f, 10.0f), 0.5f, 1e-6f);
	EXPECT_EQ(WorldSizeOfPixels(FViewBasis(), 5.0f, 100.0f), 0.0f);
}

TEST(ViewBasisTests, ViewportPixels)
{
	struct FCase
	{
		const char* Name;
		float Width, Height, ScaleX, ScaleY;
		std::uint32_t Maximum;
		glm::uvec2 Expected;
	};
	// Sizes are multiplied by the scale and rounded down: 1000.7 * 1.5 = 1501.05 gives 1501. One
	// unusable side zeroes both, while the maximum limits each side separately. In the last case
	// 6e9 does not fit 32 bits, so the cap has to apply before the conversion to an integer.
	const FCase Cases[] = {
	    {"scaled region", 1000.7f, 600.2f, 1.5f, 1.5f, 8192, {1501, 900}},
	    {"0.5 wide", 0.5f, 600, 1, 1, 8192, {0, 0}},
	    {"0.5 high", 600, 0.5f, 1, 1, 8192, {0, 0}},
	    {"exactly 1 wide", 1, 600, 1, 1, 8192, {1, 600}},
	    {"scale 0", 800, 600, 0, 1, 8192, {0, 0}},
	    {"negative scale", 800, 600, 1, -2, 8192, {0, 0}},
	    {"NaN width", NaN, 600, 1, 1, 8192, {0, 0}},
	    {"infinite scale", 800, 600, Infinity, 1, 8192, {0, 0}},
	    {"capped width keeps the height", 10000, 600, 1, 1, 8192, {8192, 600}},
	    {"fractional scale floors", 101, 101, 0.5f, 0.5f, 8192, {50, 50}},
	    {"largest maximum", 3e9f, 3e9f, 2, 2, 0xFFFFFFFFu, {0xFFFFFFFFu, 0xFFFFFFFFu}},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ComputeViewportPixels(Case.Width, Case.Height, Case.ScaleX, Case.ScaleY, Case.Maximum), Case.Expected)
		    << Case.Name;
	}
}

TEST(ViewBasisTests, DistanceToSegment)
{
	struct FCase
	{
		const char* Name;
		glm::vec2 Point, Start, End;
		float Expected;
	};
	// Beyond an end the distance runs to that end point: (-3, 4) is 5 from (0, 0). A zero-length
	// segment counts as a point, where projecting onto it would divide by zero.
	const FCase Cases[] = {
	    {"beside the middle", {5, 3}, {0, 0}, {10, 0}, 3},  {"before the start", {-3, 4}, {0, 0}, {10, 0}, 5},
	    {"past the end", {13, -4}, {0, 0}, {10, 0}, 5},     {"on the segment", {2, 2}, {0, 0}, {4, 4}, 0},
	    {"zero-length segment", {3, 4}, {0, 0}, {0, 0}, 5},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_NEAR(DistanceToSegment(Case.Point, Case.Start, Case.End), Case.Expected, 1e-5f) << Case.Name;
	}
}
