#pragma once

// The unique undirected edges of a triangle list, as a line list for wireframes.

#include <cstdint>
#include <vector>

// Each edge once as (smaller, larger), sorted; degenerate edges and trailing indices of an
// incomplete triangle are skipped.
std::vector<std::uint32_t> BuildEdgeIndices(const std::vector<std::uint32_t>& TriangleIndices);
