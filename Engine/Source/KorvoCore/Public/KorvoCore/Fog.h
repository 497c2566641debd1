#pragma once

// Height fog: the sanitised per-frame copy of the scene's Fog component, processor copies of
// the fog model that match the fog shader, and the fog uniform block. Total functions;
// registry walks run on the main thread.

#include "KorvoCore/Components.h"
#include "KorvoCore/ShaderBlocks.h"

#include <glm/vec3.hpp>

#include <optional>

class FRegistry;

struct FFogSettings
{
	float Density = 0.02f;             // extinction per metre at the base height, 0..5
	float HeightFalloff = 0.05f;       // 0..2
	float BaseHeight = 0.0f;           // the fog entity's height, -1e6..1e6
	float Anisotropy = 0.6f;           // Henyey-Greenstein g, -0.95..0.95
	float StartDistance = 0.0f;        // 0..100000
	float MaxDistance = 800.0f;        // StartDistance + 1..1e6
	float LightShafts = 1.0f;          // 0..20
	glm::vec3 Color{0.7f, 0.8f, 0.9f}; // each 0..100
};

// Every value clamped into its range, non-finite values replaced by their defaults.
FFogSettings MakeFogSettings(const FTransformComponent& Transform, const FFogComponent& Fog);

// The first entity with Transform and Fog; empty when there is none (no fog is drawn).
std::optional<FFogSettings> FindFog(FRegistry& Registry);

float GetFogDensity(const FFogSettings& Fog, float Height);

// Fraction of light surviving along a ray of Distance, 0..1 (64 steps).
float GetFogTransmittance(const FFogSettings& Fog, const glm::vec3& Origin, const glm::vec3& Direction, float Distance);

float HenyeyGreenstein(float CosTheta, float G);

FFog MakeFogConstants(const FFogSettings& Fog);
