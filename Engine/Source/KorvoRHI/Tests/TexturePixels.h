#pragma once

// Pixel helpers shared by the device and renderer fixtures.

#include "GpuTestFixture.h"

#include <vector>

// Reads an RGBA8 texture slice back as pixels, rows from the top; a failed read fails the test.
std::vector<FRgba8> ReadTexturePixels(FGpuDevice& Device, FGpuTexture& Texture, FGpuTextureSlice Slice);
