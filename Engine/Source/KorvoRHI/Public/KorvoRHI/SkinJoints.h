#pragma once

// The joint rows that GPU skinning reads: three rows of each joint's 3-by-4 affine matrix,
// one 16-byte row each, all joints of a frame in one buffer that only ever grows.

#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <vector>

inline constexpr std::uint64_t MinJointBufferRows = 4096;

// Appends rows 0..2 of every matrix: row r = (M[0][r], M[1][r], M[2][r], M[3][r]).
void AppendJointRows(std::span<const glm::mat4> Joints, std::vector<glm::vec4>& OutRows);

// 4096 rows, doubled until it holds RowCount.
std::uint64_t GetJointBufferCapacity(std::uint64_t RowCount);
