/*
 * Checks how DecomposeTransform splits a 4x4 matrix into translation, rotation and scale, and how
 * ToMatrix puts the three back together. Most tests start from an identity array, change one or
 * two elements and look at the parts or at the refusal message. The round trip test goes the other
 * way: it builds a matrix from known parts, decomposes it and composes it again.
 */
#include "KorvoAssets/TransformDecomposition.h"
#include "KorvoTest/TestNumbers.h"

#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Copies glm's column-major storage as it lies, so element index = column * 4 + row. Elements 12
// to 14 are then the translation, and 3, 7, 11 and 15 form the last row.
std::array<float, 16> ToArray(const glm::mat4& Matrix)
{
	std::array<float, 16> Elements{};
	std::memcpy(Elements.data(), glm::value_ptr(Matrix), sizeof(Elements));
	return Elements;
}

std::array<float, 16> Identity()
{
	return ToArray(glm::mat4(1.0f));
}
} // namespace

TEST(TransformDecompositionTests, IdentityDecomposesToTheIdentityTransform)
{
	const TResult<FDecomposedTransform> Result = DecomposeTransform(Identity());
	ASSERT_TRUE(Result) << Result.Error;
	EXPECT_EQ(Result.Value.Translation, glm::vec3(0.0f));
	EXPECT_EQ(Result.Value.Rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
	EXPECT_EQ(Result.Value.Scale, glm::vec3(1.0f));
}

// One negative axis makes the determinant negative, which no rotation can produce, so X takes the
// sign. Two negative axes (elements 0 and 5) are a half turn about Z, so the scale stays positive
// and the quaternion is w = 0, z = 1.
TEST(TransformDecompositionTests, OnlyTheXAxisCarriesAMirror)
{
	std::array<float, 16> MirrorX = Identity();
	MirrorX[0] = -1.0f;
	const TResult<FDecomposedTransform> Mirrored = DecomposeTransform(MirrorX);
	ASSERT_TRUE(Mirrored);
	EXPECT_EQ(Mirrored.Value.Scale, glm::vec3(-1.0f, 1.0f, 1.0f));
	EXPECT_EQ(Mirrored.Value.Rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

	std::array<float, 16> HalfTurn = Identity();
	HalfTurn[0] = -1.0f;
	HalfTurn[5] = -1.0f;
	const TResult<FDecomposedTransform> Turned = DecomposeTransform(HalfTurn);
	ASSERT_TRUE(Turned);
	EXPECT_EQ(Turned.Value.Scale, glm::vec3(1.0f));
	EXPECT_EQ(Turned.Value.Rotation, glm::quat(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(TransformDecompositionTests, RefusesMatricesItCannotRepresent)
{
	struct FCase
	{
		int Element;
		float Value;
		const char* Message;
	};
	// Element 11 also lies in the last row, so its message shows that NaN is reported ahead of a
	// non-affine row.
	const FCase Cases[] = {
	    {15, 2.0f, "The matrix is not affine (its last row must be 0 0 0 1)"},
	    {3, 0.5f, "The matrix is not affine (its last row must be 0 0 0 1)"},
	    {11, NaN, "The matrix contains a NaN or infinity"},
	    {13, std::numeric_limits<float>::infinity(), "The matrix contains a NaN or infinity"},
	    {5, 1e-13f, "The matrix has a zero scale"},
	    {4, 0.0011f, "The matrix contains shear, which a translation/rotation/scale cannot represent"},
	};
	for (const FCase& Case : Cases)
	{
		std::array<float, 16> Matrix = Identity();
		Matrix[Case.Element] = Case.Value;
		const TResult<FDecomposedTransform> Result = DecomposeTransform(Matrix);
		EXPECT_FALSE(Result) << "element " << Case.Element;
		EXPECT_EQ(Result.Error, Case.Message) << "element " << Case.Element;
	}
}

TEST(TransformDecompositionTests, SlightSkewIsAcceptedWithAUnitRotation)
{
	std::array<float, 16> Matrix = Identity();
	// This lean of Y towards X is accepted while 0.0011 is refused above, so the shear limit lies
	// between the two.
	Matrix[4] = 0.0009f;
	const TResult<FDecomposedTransform> Result = DecomposeTransform(Matrix);
	ASSERT_TRUE(Result) << Result.Error;
	EXPECT_NEAR(glm::length(Result.Value.Rotation), 1.0f, 1e-6f);
}

TEST(TransformDecompositionTests, ComposingTheDecompositionGivesTheMatrixBack)
{
	// The first angle leaves w as the largest quaternion part. The other three are close to half
	// turns about mainly Y, X and Z, where w is nearly 0 (cos 1.55 is about 0.02) and another part
	// dominates.
	const FDecomposedTransform Samples[] = {
	    {glm::vec3(1.0f, -2.0f, 3.0f), glm::angleAxis(0.7f, glm::normalize(glm::vec3(1.0f, 2.0f, 3.0f))),
	     glm::vec3(2.0f, 0.5f, 3.0f)},
	    {glm::vec3(0.0f), glm::angleAxis(3.1f, glm::vec3(0.0f, 1.0f, 0.0f)), glm::vec3(-1.5f, 1.0f, 1.0f)},
	    {glm::vec3(5.0f), glm::angleAxis(2.9f, glm::normalize(glm::vec3(1.0f, 0.1f, 0.0f))), glm::vec3(1.0f)},
	    {glm::vec3(0.0f), glm::angleAxis(3.0f, glm::normalize(glm::vec3(0.0f, 0.1f, 1.0f))), glm::vec3(1.0f)},
	};
	for (const FDecomposedTransform& Sample : Samples)
	{
		const glm::mat4 Matrix = ToMatrix(Sample);
		const TResult<FDecomposedTransform> Result = DecomposeTransform(ToArray(Matrix));
		ASSERT_TRUE(Result) << Result.Error;
		// Matrices are compared rather than parts, because a quaternion and its negative describe
		// the same rotation.
		const glm::mat4 Again = ToMatrix(Result.Value);
		for (int Column = 0; Column < 4; ++Column)
		{
			for (int Row = 0; Row < 4; ++Row)
			{
				EXPECT_NEAR(Again[Column][Row], Matrix[Column][Row], 1e-5f);
			}
		}
	}
}

TEST(TransformDecompositionTests, ToMatrixComposesTranslateRotateScale)
{
	FDecomposedTransform Transform;
	Transform.Translation = glm::vec3(1.0f, 2.0f, 3.0f);
	Transform.Rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
	Transform.Scale = glm::vec3(2.0f, 3.0f, 4.0f);
	// The point (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (1, 4, 3).
	// Rotating before scaling would give y = 5 instead.
	const glm::vec4 Moved = ToMatrix(Transform) * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
	EXPECT_NEAR(Moved.x, 1.0f, 1e-6f);
	EXPECT_NEAR(Moved.y, 4.0f, 1e-6f);
	EXPECT_NEAR(Moved.z, 3.0f, 1e-6f);
}
