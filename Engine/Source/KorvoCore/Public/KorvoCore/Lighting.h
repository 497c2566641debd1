#pragma once

// The frame's lights and environment as plain, sanitised records made from the scene's
// DirectionalLight, PointLight, SpotLight and Environment components. Nothing is kept
// between calls; every frame asks again. Registry walks run on the main thread.

#include "KorvoCore/Components.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

class FRegistry;

inline constexpr std::size_t MaxLocalLights = 16;

struct FMainLight
{
	glm::vec3 Direction{0.0f, 1.0f, 0.0f}; // unit, from the scene toward the light
	glm::vec3 Radiance{0.0f};              // colour times intensity
	bool bCastShadows = true;
	float ShadowSoftness = 0.02f; // 0..0.25
};

struct FLocalLight
{
	glm::vec3 Position{0.0f};
	float Range = 10.0f;      // 0.01..10000
	glm::vec3 Radiance{0.0f}; // components >= 0
	bool bSpot = false;
	glm::vec3 Direction{0.0f, 0.0f, -1.0f}; // spot axis
	float CosOuter = -1.0f;                 // cosine of the outer half-angle
	float SpotScale = 0.0f;                 // 1 / (cos inner - CosOuter)
};

struct FEnvironmentSettings
{
	std::string Asset = "builtin:sky";
	float Intensity = 1.0f;
	bool bShowBackground = true;
	float Haze = 1.0f; // 0..10
	bool bClouds = true;
	float CloudCoverage = 0.5f;   // 0..1
	float CloudDensity = 0.8f;    // 0..1
	float CloudSpeed = 1.0f;      // 0..20
	float CloudDirection = 45.0f; // degrees, 0 <= value < 360
};

// The sun used when a scene has no directional light.
FMainLight GetDefaultMainLight();

// Non-finite or negative colour and intensity give no light; a rotation that cannot be
// normalised counts as the identity.
FMainLight MakeMainLight(const FTransformComponent& Transform, const FDirectionalLightComponent& Light);

// The first Transform + DirectionalLight entity, else the default sun.
FMainLight FindMainLight(FRegistry& Registry);

FLocalLight MakePointLight(const FTransformComponent& Transform, const FPointLightComponent& Light);
FLocalLight MakeSpotLight(const FTransformComponent& Transform, const FSpotLightComponent& Light);

// Point lights first, then spot lights, skipping dark ones, at most MaxLocalLights.
std::vector<FLocalLight> FindLocalLights(FRegistry& Registry);

FEnvironmentSettings MakeEnvironmentSettings(const FEnvironmentComponent& Environment);

// The first Environment component (no Transform needed), else the defaults.
FEnvironmentSettings FindEnvironment(FRegistry& Registry);
