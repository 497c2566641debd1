/*
 * Flattens joint matrices into rows of vec4 and sizes the row buffer by doubling.
 */
#include "KorvoRHI/SkinJoints.h"

void AppendJointRows(std::span<const glm::mat4> Joints, std::vector<glm::vec4>& OutRows)
{
	for (const glm::mat4& Joint : Joints)
	{
		for (int Row = 0; Row < 3; ++Row)
		{
			// glm indexes by column first, so this gathers one row across four columns; the fourth
			// row is dropped.
			OutRows.emplace_back(Joint[0][Row], Joint[1][Row], Joint[2][Row], Joint[3][Row]);
		}
	}
}

std::uint64_t GetJointBufferCapacity(std::uint64_t RowCount)
{
	std::uint64_t Capacity = MinJointBufferRows;
	while (Capacity < RowCount)
	{
		Capacity *= 2;
	}
	return Capacity;
}
