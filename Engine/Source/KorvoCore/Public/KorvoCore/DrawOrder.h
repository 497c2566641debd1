#pragma once

// Back-to-front order of transparent items by their distance to the camera.

#include <cstdint>
#include <span>
#include <vector>

// Indices 0..n-1, farthest first; equal distances keep their order and NaN distances go last.
std::vector<std::uint32_t> OrderBackToFront(std::span<const float> Distances);
