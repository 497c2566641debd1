#pragma once

// Pixel helpers shared by the device and renderer fixtures.

#include "GpuTestFixture.h"

#include <vector>

// Reads an RGBA8 texture slice back as pixels, rows from the top; a failed read fails the test.
std::vector<FRgba8> ReadTexturePixels(FGpuDevice& Device, FGpuTexture& Texture, FGpuTextureSlice Slice);

// Euclidean distance of two pixels' red, green and blue, in 0..255 steps; alpha is ignored.
float GetRgbDistance(const FRgba8& A, const FRgba8& B);
