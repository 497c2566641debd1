/*
 * Checks the conversion between a position, rotation and scale and a 4x4 matrix, in both
 * directions. Fixed cases cover hand-computed matrices, broken rotations, degenerate or non-finite
 * matrices and shear. Two seeded random tests then send transforms through ComposeTransform and
 * DecomposeMatrix, comparing the parts directly when scales are positive and the recomposed
 * matrices when they may be negative. That split is needed because different signs of scale can
 * describe the same matrix.
 */
#include "KorvoEditorUi/Session/GizmoTransform.h"
#include "KorvoTest/TestNumbers.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
// One NaN or infinity in any of the ten numbers is enough to fail the transform.
bool IsFiniteTransform(const FGizmoTransform& Transform)
{
	for (int Index = 0; Index < 3; ++Index)
	{
		if (!std::isfinite(Transform.Position[Index]) || !std::isfinite(Transform.Scale[Index]))
		{
			return false;
		}
	}
	for (int Index = 0; Index < 4; ++Index)
	{
		if (!std::isfinite(Transform.Rotation[Index]))
		{
			return false;
		}
	}
	return true;
}

// q and -q are the same rotation.
float RotationDistance(const glm::quat& A, const glm::quat& B)
{
	return 1.0f - std::abs(glm::dot(glm::normalize(A), glm::normalize(B)));
}
} // namespace

TEST(GizmoTransformTests, ComposePutsScaledRotationColumnsAndTranslation)
{
	FGizmoTransform Transform;
	Transform.Position = glm::vec3(1.0f, 2.0f, 3.0f);
	// The factor 3 leaves the direction of the quaternion alone but makes its length 3, so the
	// test fails if the compose step uses it without normalising.
	Transform.Rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f)) * 3.0f; // not unit
	Transform.Scale = glm::vec3(2.0f, 3.0f, 4.0f);
	const glm::mat4 Matrix = ComposeTransform(Transform);
	// Listed by column, as glm stores matrices. A quarter turn about z sends x to y and y to -x,
	// so scales 2, 3 and 4 give (0,2,0), (-3,0,0) and (0,0,4), with the translation in the last
	// column.
	const glm::vec4 Expected[4] = {{0, 2, 0, 0}, {-3, 0, 0, 0}, {0, 0, 4, 0}, {1, 2, 3, 1}};
	for (int Column = 0; Column < 4; ++Column)
	{
		for (int Row = 0; Row < 4; ++Row)
		{
			EXPECT_NEAR(Matrix[Column][Row], Expected[Column][Row], 1e-6f) << "column " << Column << " row " << Row;
		}
	}
}

TEST(GizmoTransformTests, BrokenRotationsComposeAsTheIdentity)
{
	// The glm constructor takes w first, so these are an all-zero quaternion, one with infinite w
	// and one with NaN in x. None of them can be normalised to a unit length.
	const glm::quat Cases[] = {glm::quat(0, 0, 0, 0), glm::quat(Infinity, 0, 0, 0), glm::quat(1, NaN, 0, 0)};
	for (const glm::quat& Rotation : Cases)
	{
		FGizmoTransform Transform;
		Transform.Rotation = Rotation;
		// Position and scale keep their defaults, so a rotation replaced by the identity must give
		// exactly the identity matrix.
		EXPECT_EQ(ComposeTransform(Transform), glm::mat4(1.0f));
		EXPECT_EQ(NormalizeRotationOrIdentity(Rotation), glm::quat(1, 0, 0, 0));
	}
}

TEST(GizmoTransformTests, DecomposeHandlesSpecialMatrices)
{
	const glm::vec3 Position(4.0f, -5.0f, 6.0f);
	const glm::mat4 Translated = glm::translate(glm::mat4(1.0f), Position);
	struct FCase
	{
		const char* Name;
		glm::mat4 Matrix;
		glm::vec3 Position;
		glm::quat Rotation;
		glm::vec3 Scale;
	};
	// A single negative factor makes the determinant negative, which no rotation with positive
	// scales can reproduce. The sign is expected to come back on x.
	glm::mat4 Mirrored = glm::scale(Translated, glm::vec3(-2.0f, 3.0f, 4.0f));
	glm::mat4 ZeroColumn = Translated;
	// A column of zero length has no direction to build a rotation from. The expected result drops
	// rotation and scale to their defaults but still keeps the position.
	ZeroColumn[1] = glm::vec4(0.0f);
	glm::mat4 TinyColumn = Translated;
	// Its length of 1e-9 is finite and not zero, yet it is expected to be handled like the zero
	// column.
	TinyColumn[2] = glm::vec4(0.0f, 0.0f, 1e-9f, 0.0f);
	glm::mat4 ParallelColumns = Translated;
	// Columns 0 and 2 both point along z, so together they do not span a plane and no third axis
	// follows from them.
	ParallelColumns[0] = glm::vec4(0.0f, 0.0f, 2.0f, 0.0f);
	glm::mat4 WithNaN = Translated;
	// The translation is still finite here, yet the expected position is zero: one non-finite
	// element anywhere discards the whole matrix, not just the rotation part.
	WithNaN[2][1] = NaN;
	glm::mat4 WithInfinity = Translated;
	WithInfinity[3][0] = Infinity;
	const glm::quat Identity(1.0f, 0.0f, 0.0f, 0.0f);
	const FCase Cases[] = {
	    {"mirrored on x", Mirrored, Position, Identity, {-2.0f, 3.0f, 4.0f}},
	    {"zero column", ZeroColumn, Position, Identity, glm::vec3(1.0f)},
	    {"column below 1e-8", TinyColumn, Position, Identity, glm::vec3(1.0f)},
	    {"first and third columns parallel", ParallelColumns, Position, Identity, glm::vec3(1.0f)},
	    {"a NaN element", WithNaN, glm::vec3(0.0f), Identity, glm::vec3(1.0f)},
	    {"an infinite element", WithInfinity, glm::vec3(0.0f), Identity, glm::vec3(1.0f)},
	};
	for (const FCase& Case : Cases)
	{
		const FGizmoTransform Result = DecomposeMatrix(Case.Matrix);
		EXPECT_TRUE(IsFiniteTransform(Result)) << Case.Name;
		for (int Index = 0; Index < 3; ++Index)
		{
			EXPECT_NEAR(Result.Position[Index], Case.Position[Index], 1e-6f) << Case.Name;
			EXPECT_NEAR(Result.Scale[Index], Case.Scale[Index], 1e-6f) << Case.Name;
		}
		EXPECT_LT(RotationDistance(Result.Rotation, Case.Rotation), 1e-6f) << Case.Name;
	}
}

TEST(GizmoTransformTests, ShearIsRemovedWhileTheThirdColumnKeepsItsDirection)
{
	glm::mat4 Sheared(1.0f);
	// The first column leans towards z by 0.5. Taking out the part along the third column leaves
	// (1,0,0) as its direction, while the expected scale is the full column length, sqrt(1 +
	// 0.25), about 1.118.
	Sheared[0] = glm::vec4(1.0f, 0.0f, 0.5f, 0.0f);
	Sheared[2] = glm::vec4(0.0f, 0.0f, 2.0f, 0.0f);
	const FGizmoTransform Result = DecomposeMatrix(Sheared);
	const glm::mat3 Rotation = glm::mat3_cast(Result.Rotation);
	EXPECT_NEAR(glm::length(Rotation[2] - glm::vec3(0.0f, 0.0f, 1.0f)), 0.0f, 1e-6f);
	EXPECT_NEAR(glm::length(Rotation[0] - glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-6f);
	EXPECT_NEAR(Result.Scale.x, std::sqrt(1.25f), 1e-6f);
	EXPECT_NEAR(Result.Scale.z, 2.0f, 1e-6f);
}

TEST(GizmoTransformTests, DecomposeUndoesComposeForRandomTransforms)
{
	// A fixed seed makes each run draw the same sequence, so a failing trial number can be
	// reproduced.
	std::mt19937 Random(20261227u);
	std::uniform_real_distribution<float> Coordinate(-100.0f, 100.0f);
	std::uniform_real_distribution<float> Component(-1.0f, 1.0f);
	// Scales stay positive because only then can the decomposed scale and rotation be compared
	// with the input one by one.
	std::uniform_real_distribution<float> ScaleFactor(0.05f, 20.0f);
	for (int Trial = 0; Trial < 2000; ++Trial)
	{
		FGizmoTransform Transform;
		Transform.Position = glm::vec3(Coordinate(Random), Coordinate(Random), Coordinate(Random));
		Transform.Rotation = NormalizeRotationOrIdentity(
		    glm::quat(Component(Random), Component(Random), Component(Random), Component(Random)));
		Transform.Scale = glm::vec3(ScaleFactor(Random), ScaleFactor(Random), ScaleFactor(Random));
		const FGizmoTransform Result = DecomposeMatrix(ComposeTransform(Transform));
		for (int Index = 0; Index < 3; ++Index)
		{
			EXPECT_NEAR(Result.Position[Index], Transform.Position[Index], 1e-5f) << "trial " << Trial;
			// Compared as a ratio, so that the tolerance means the same for a scale of 0.05 as for
			// one of 20.
			EXPECT_NEAR(Result.Scale[Index] / Transform.Scale[Index], 1.0f, 1e-5f) << "trial " << Trial;
		}
		// The sign of all four components is free: compare against whichever of q and -q is nearer.
		const float Sign = glm::dot(Result.Rotation, Transform.Rotation) < 0.0f ? -1.0f : 1.0f;
		for (int Index = 0; Index < 4; ++Index)
		{
			EXPECT_NEAR(Sign * Result.Rotation[Index], Transform.Rotation[Index], 1e-5f) << "trial " << Trial;
		}
	}
}

TEST(GizmoTransformTests, MirroredMatricesDecomposeWithTheMirrorOnX)
{
	std::mt19937 Random(20261228u);
	std::uniform_real_distribution<float> Component(-1.0f, 1.0f);
	std::uniform_real_distribution<float> ScaleFactor(0.1f, 10.0f);
	for (int Trial = 0; Trial < 2000; ++Trial)
	{
		FGizmoTransform Transform;
		Transform.Position = glm::vec3(Component(Random), Component(Random), Component(Random)) * 50.0f;
		Transform.Rotation = NormalizeRotationOrIdentity(
		    glm::quat(Component(Random), Component(Random), Component(Random), Component(Random)));
		// Any combination of negative scales, including none and all three.
		Transform.Scale = glm::vec3(ScaleFactor(Random) * ((Trial & 1) != 0 ? -1.0f : 1.0f),
		                            ScaleFactor(Random) * ((Trial & 2) != 0 ? -1.0f : 1.0f),
		                            ScaleFactor(Random) * ((Trial & 4) != 0 ? -1.0f : 1.0f));
		const glm::mat4 Matrix = ComposeTransform(Transform);
		const FGizmoTransform Result = DecomposeMatrix(Matrix);
		const bool bMirrored = Transform.Scale.x * Transform.Scale.y * Transform.Scale.z < 0.0f;
		EXPECT_EQ(Result.Scale.x < 0.0f, bMirrored) << "trial " << Trial;
		EXPECT_GT(Result.Scale.y, 0.0f) << "trial " << Trial;
		EXPECT_GT(Result.Scale.z, 0.0f) << "trial " << Trial;
		// The input scales and rotation may differ from the result even when both are right, so
		// the two matrices are compared instead.
		const glm::mat4 Again = ComposeTransform(Result);
		for (int Column = 0; Column < 4; ++Column)
		{
			for (int Row = 0; Row < 3; ++Row)
			{
				// The tolerance follows the largest value a column can hold: positions reach 50
				// and allow 0.001, scaled axes reach 10 and allow 0.0002.
				const float Size = Column == 3 ? 50.0f : 10.0f;
				EXPECT_NEAR(Again[Column][Row], Matrix[Column][Row], 2e-5f * Size)
				    << "trial " << Trial << " column " << Column << " row " << Row;
			}
		}
	}
}
