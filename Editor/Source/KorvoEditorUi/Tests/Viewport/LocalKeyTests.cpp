/*
 * Checks how ComputeLocalKey turns a world transform into the animation key of one channel
 * relative to a parent matrix. Both tests run a table of cases through ExpectNear, which puts the
 * case's name and the component in a failure. The first covers usable parents and the return to
 * world values when the parent is singular or holds NaN. The second breaks the world values
 * themselves and expects rest keys.
 */
#include "KorvoEditorUi/Viewport/LocalKey.h"
#include "KorvoTest/TestNumbers.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <limits>

namespace
{

// The margin absorbs rounding in the matrix and quaternion arithmetic. A NaN component fails
// against it, so a NaN that leaks into a key is caught too.
void ExpectNear(const glm::vec4& Actual, const glm::vec4& Expected, const char* Name)
{
	for (int Index = 0; Index < 4; ++Index)
	{
		EXPECT_NEAR(Actual[Index], Expected[Index], 1e-5f) << Name << " component " << Index;
	}
}
} // namespace

TEST(LocalKeyTests, KeysOfEachChannel)
{
	FGizmoTransform World;
	World.Position = glm::vec3(3, 2, 3);
	World.Rotation = glm::angleAxis(0.5f, glm::vec3(0, 1, 0));
	World.Scale = glm::vec3(4, 2, 6);
	const glm::quat Same = World.Rotation;
	// Negating all four components gives the same rotation, so either sign is a valid key. The
	// cases below pin down which one comes back.
	const glm::quat Opposite = -World.Rotation;
	const glm::vec4 Rotation(World.Rotation.x, World.Rotation.y, World.Rotation.z, World.Rotation.w);

	// Parent: moved by (1, 2, 3) and scaled by 2.
	const glm::mat4 Parent = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)), glm::vec3(2.0f));
	glm::mat4 Singular(1.0f);
	// A zero Y column makes the determinant 0, so the matrix has no inverse.
	Singular[1] = glm::vec4(0.0f);
	glm::mat4 Broken(1.0f);
	Broken[2][0] = NaN;

	struct FCase
	{
		const char* Name;
		EAnimationPath Path;
		glm::mat4 Parent;
		glm::quat Reference;
		glm::vec4 Expected;
	};
	// Through the scaled parent the position is ((3, 2, 3) - (1, 2, 3)) / 2 = (1, 0, 0) and the
	// scale (4, 2, 6) / 2 = (2, 1, 3). Only a rotation fills the fourth component, with w.
	const FCase Cases[] = {
	    {"identity parent translation", EAnimationPath::Translation, glm::mat4(1.0f), Same, {3, 2, 3, 0}},
	    {"identity parent scale", EAnimationPath::Scale, glm::mat4(1.0f), Same, {4, 2, 6, 0}},
	    {"identity parent rotation", EAnimationPath::Rotation, glm::mat4(1.0f), Same, Rotation},
	    {"rotation opposite the reference is negated", EAnimationPath::Rotation, glm::mat4(1.0f), Opposite, -Rotation},
	    {"scaled parent translation", EAnimationPath::Translation, Parent, Same, {1, 0, 0, 0}},
	    {"scaled parent scale", EAnimationPath::Scale, Parent, Same, {2, 1, 3, 0}},
	    {"singular parent gives the world translation", EAnimationPath::Translation, Singular, Same, {3, 2, 3, 0}},
	    {"singular parent keeps the rotation's sign", EAnimationPath::Rotation, Singular, Opposite, Rotation},
	    {"NaN parent gives the world scale", EAnimationPath::Scale, Broken, Same, {4, 2, 6, 0}},
	};
	for (const FCase& Case : Cases)
	{
		ExpectNear(ComputeLocalKey(Case.Path, Case.Parent, World, Case.Reference), Case.Expected, Case.Name);
	}
}

TEST(LocalKeyTests, BrokenWorldValuesGiveRestKeys)
{
	FGizmoTransform World;
	World.Position = glm::vec3(NaN);
	World.Rotation = glm::quat(NaN, 0, 0, 0);
	World.Scale = glm::vec3(NaN);
	glm::mat4 Singular(0.0f);
	const glm::quat Reference(1, 0, 0, 0);
	struct FCase
	{
		const char* Name;
		EAnimationPath Path;
		glm::mat4 Parent;
		glm::vec4 Expected;
	};
	// The identity rows matter because a usable parent does not make the key finite: NaN in the
	// world values has to be caught there as well.
	const FCase Cases[] = {
	    {"translation, singular parent", EAnimationPath::Translation, Singular, {0, 0, 0, 0}},
	    {"rotation, singular parent", EAnimationPath::Rotation, Singular, {0, 0, 0, 1}},
	    {"scale, singular parent", EAnimationPath::Scale, Singular, {1, 1, 1, 0}},
	    {"translation, identity parent", EAnimationPath::Translation, glm::mat4(1.0f), {0, 0, 0, 0}},
	    {"rotation, identity parent", EAnimationPath::Rotation, glm::mat4(1.0f), {0, 0, 0, 1}},
	    {"scale, identity parent", EAnimationPath::Scale, glm::mat4(1.0f), {1, 1, 1, 0}},
	};
	for (const FCase& Case : Cases)
	{
		ExpectNear(ComputeLocalKey(Case.Path, Case.Parent, World, Reference), Case.Expected, Case.Name);
	}
}
