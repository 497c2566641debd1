/*
 * Checks that joint matrices are flattened into three row vectors apiece and that the buffer's row
 * capacity grows by doubling.
 */
#include "KorvoRHI/SkinJoints.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

TEST(SkinJoints, RowsHoldTheFirstThreeRowsOfEachMatrix)
{
	const glm::mat4 Joint =
	    glm::translate(glm::mat4(1.0f), {4.0f, 5.0f, 6.0f}) * glm::scale(glm::mat4(1.0f), {2.0f, 3.0f, 7.0f});
	std::vector<glm::vec4> Rows;
	AppendJointRows(std::vector<glm::mat4>{glm::mat4(1.0f), Joint}, Rows);
	ASSERT_EQ(Rows.size(), 6u);
	EXPECT_EQ(Rows[0], glm::vec4(1, 0, 0, 0));
	// glm stores columns, so a row gathers one component from each; the second matrix starts at
	// index 3 with its translation in w.
	EXPECT_EQ(Rows[3], glm::vec4(2, 0, 0, 4));
	EXPECT_EQ(Rows[4], glm::vec4(0, 3, 0, 5));
	EXPECT_EQ(Rows[5], glm::vec4(0, 0, 7, 6));
}

TEST(SkinJoints, CapacityStartsAt4096RowsAndDoubles)
{
	struct FCase
	{
		std::uint64_t Rows;
		std::uint64_t Capacity;
	};
	for (const FCase& Case :
	     {FCase{0, 4096}, FCase{3000, 4096}, FCase{4096, 4096}, FCase{5000, 8192}, FCase{16385, 32768}})
	{
		EXPECT_EQ(GetJointBufferCapacity(Case.Rows), Case.Capacity) << Case.Rows;
	}
}
