#pragma once

// The glTF of a textured quad, written out in the model and material tests.

#include <string>

// A unit quad facing +Z whose base colour is the PNG image Png, as a self-contained glTF file;
// sampled without filtering when bNearest, else with the default (linear) sampler.
std::string MakeTexturedQuadGltf(const std::string& Png, bool bNearest);
