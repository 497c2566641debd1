#pragma once

// Environment lighting on the processor: an environment name (the built-in sky or a
// Radiance HDR panorama below the Content folder) becomes a radiance cubemap, and a cubemap
// becomes image-based-lighting data: its own mip chain, a specular chain prefiltered by
// roughness and a small diffuse irradiance cubemap from nine spherical harmonics. Only
// loading can fail; the other functions state their preconditions as fatal checks. The
// specular filter runs six worker threads per level and joins them before returning.

#include "KorvoAssets/Atmosphere.h"
#include "KorvoAssets/Cubemap.h"
#include "KorvoAssets/ImageDecoding.h"
#include "KorvoCore/Result.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

struct FIblSettings
{
	std::uint32_t EnvironmentSize = 512; // face size of the environment made from a panorama or the sky
	std::uint32_t SpecularSize = 128;    // level 0 of the specular chain
	std::uint32_t IrradianceSize = 32;
	std::uint32_t SpecularSamples = 64; // importance samples per specular texel
	float MaxRadiance = 1000.0f;        // every channel is clamped to 0..MaxRadiance before filtering
};

struct FIblData
{
	FCubemapChain Environment; // the clamped environment and its halvings
	FCubemapChain Specular;    // level i filtered for roughness i / (level count - 1)
	FCubemap Irradiance;       // cosine-convolved irradiance divided by pi
};

using FShCoefficients = std::array<glm::vec3, 9>;

// Largest panorama file that is read into memory.
inline constexpr std::uint64_t MaxEnvironmentFileBytes = 134217728;

// "builtin:sky" or a content-relative ".hdr" panorama.
TResult<FCubemap> LoadEnvironmentAsset(std::string_view Name, const std::filesystem::path& ContentFolder,
                                       const FIblSettings& Settings, const FSkyParameters& Sky);

FIblData BuildIblData(const FCubemap& Source, const FIblSettings& Settings);

// Four samples per texel, bilinear in the panorama with horizontal wrap.
FCubemap EquirectToCubemap(const FHdrImage& Image, std::uint32_t FaceSize);

// U from atan2(z, x), V = 0 straight up.
void DirectionToEquirectUv(const glm::vec3& Direction, float& OutU, float& OutV);

// A simple analytic sky with a sun disc, for tools and tests.
FCubemap MakeProceduralSky(std::uint32_t FaceSize);

// Negative and NaN channels become 0, channels above Maximum become Maximum.
void ClampRadiance(FCubemap& Cubemap, float Maximum);

FShCoefficients ComputeSphericalHarmonics(const FCubemap& Cubemap);
glm::vec3 EvaluateIrradianceFromSh(const FShCoefficients& Coefficients, const glm::vec3& Direction);
FCubemap BuildIrradianceCubemap(const FShCoefficients& Coefficients, std::uint32_t FaceSize);

// The chain sampled at the mip level that matches Size.
FCubemap ResampleCubemap(const FCubemapChain& Source, std::uint32_t Size);

// GGX-prefiltered chain of Size at level 0, SampleCount samples per texel.
FCubemapChain BuildSpecularChain(const FCubemapChain& SourceChain, std::uint32_t Size, std::uint32_t SampleCount);
