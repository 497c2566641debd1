#pragma once

// Linear RGB float cubemaps and their mip chains, held on the processor before upload or
// saving. Face order +X, -X, +Y, -Y, +Z, -Z (face i is array slice i of a GPU cube texture);
// within a face rows run top to bottom and texels left to right. Sampling is read-only and
// may run on several threads at once. Preconditions are fatal checks.

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <vector>

struct FCubemap
{
	std::uint32_t Size = 0;
	std::array<std::vector<glm::vec3>, 6> Faces;

	// Size above 0 and every face holding Size * Size texels.
	bool IsValid() const;

	// No bounds check.
	glm::vec3& Texel(std::uint32_t Face, std::uint32_t X, std::uint32_t Y)
	{
		return Faces[Face][std::size_t(Y) * Size + X];
	}
	const glm::vec3& Texel(std::uint32_t Face, std::uint32_t X, std::uint32_t Y) const
	{
		return Faces[Face][std::size_t(Y) * Size + X];
	}

	// Bilinear within the face the direction hits; never crosses to a neighbouring face.
	glm::vec3 Sample(const glm::vec3& Direction) const;
};

struct FCubemapChain
{
	std::vector<FCubemap> Levels; // level 0 full size, each further level halved
};

// The (not normalised) direction of a face coordinate, u along a row and v down the rows.
glm::vec3 CubeFaceUvToDirection(std::uint32_t Face, float U, float V);

// Inverse of CubeFaceUvToDirection; a zero or NaN direction is a fatal check.
void DirectionToCubeFaceUv(const glm::vec3& Direction, std::uint32_t& OutFace, float& OutU, float& OutV);

// Filtered between two levels; the level is clamped into the chain and NaN counts as 0.
glm::vec3 SampleCubemapChain(const FCubemapChain& Chain, const glm::vec3& Direction, float Level);

FCubemap MakeConstantCubemap(std::uint32_t Size, const glm::vec3& Color);

// Box-filtered half size; the source must be valid with size 1 or even.
FCubemap DownsampleCubemap(const FCubemap& Source);

// Halves while the size is above 1 and even, so levels match a GPU texture's mip sizes.
FCubemapChain BuildCubemapChain(const FCubemap& Source);

// IEEE half bits: NaN gives 0, magnitudes from 65520 up give the largest finite half (no
// infinities), rounding to nearest even.
std::uint16_t FloatToHalf(float Value);
float HalfToFloat(std::uint16_t Half);

// Four halves per texel (R, G, B, then 1.0), the layout of RGBA16F uploads and cubemap files.
std::vector<std::uint16_t> ToHalfRgba(const std::vector<glm::vec3>& Texels);
