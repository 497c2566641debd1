#pragma once

// The glTF of a quad skinned to two joints, written out in the skinning and scene tests.

#include <array>
#include <string>

// A quad of four vertices with identity inverse bind matrices: the two at y = 0 follow joint 0
// ("Lower"), the two at y = 1 joint 1 ("Upper"), weighted by Weights (four per vertex). With the
// wave clip, the animation "Wave" lifts the upper joint by one unit over one second.
std::string MakeTwoJointQuadGltf(const std::array<float, 16>& Weights, bool bWaveClip);
