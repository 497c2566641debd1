#pragma once

// The animated ocean: the sanitised per-frame copy of the scene's Sea component with its four
// derived Gerstner waves, a processor copy of the wave model (surface, normal, folding, foam,
// water height) and the ocean uniform block. Total functions; registry walks run on the main
// thread.

#include "KorvoCore/Components.h"
#include "KorvoCore/ShaderBlocks.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <optional>

class FRegistry;

struct FSeaWave
{
	glm::vec2 Direction{1.0f, 0.0f}; // unit (x, z) direction of travel
	float Wavenumber = 0.1f;         // 2 pi / wavelength
	float Amplitude = 0.0f;          // metres
	float Frequency = 0.0f;          // radians per second of wave time
	float Steepness = 0.0f;          // Gerstner Q
	float Phase = 0.0f;              // radians
};

struct FSeaSettings
{
	glm::vec3 Center{0.0f}; // the surface rests at its height
	float Size = 1000.0f;   // edge of the square sea, 10..100000
	std::array<FSeaWave, 4> Waves{};
	float WaveSpeed = 1.0f; // 0..10
	glm::vec3 DeepColor{0.01f, 0.07f, 0.12f};
	glm::vec3 ScatterColor{0.05f, 0.35f, 0.38f};
	float Foam = 0.5f;       // 0..1, 0 turns foam off
	float Choppiness = 0.6f; // 0..1
	float TotalAmplitude = 0.0f;
	float FoamThreshold = 0.0f;
	float FoamSoftness = 1.0f;
};

struct FSeaSample
{
	glm::vec3 Position{0.0f};
	glm::vec3 Normal{0.0f, 1.0f, 0.0f};
	float Folding = 0.0f; // 0 on flat water, growing where crests bunch up
	float Foam = 0.0f;    // 0..1
};

inline constexpr float OceanGridQuadsPerSide = 256.0f;

FSeaSettings MakeSeaSettings(const FTransformComponent& Transform, const FSeaComponent& Sea);

// The first entity with Transform and Sea; empty when there is none (no ocean is drawn).
std::optional<FSeaSettings> FindSea(FRegistry& Registry);

// The surface displaced from the rest point (X, Z) at the given wave time.
FSeaSample SampleSea(const FSeaSettings& Sea, float X, float Z, float WaveTime);

// The water height above the horizontal position (X, Z), found by iterating the rest point.
float GetSeaHeight(const FSeaSettings& Sea, float X, float Z, float WaveTime);

// Time is the frame time; the wave time it stores is Time * WaveSpeed.
FOcean MakeOceanConstants(const FSeaSettings& Sea, double Time);
