/*
 * Turns a scene's fog component into bounded settings and evaluates them. FindFog picks the
 * component and MakeFogSettings clamps its values; the resulting FFogSettings feeds the density
 * and transmittance functions and is packed into vectors by MakeFogConstants.
 */
#include "KorvoCore/Fog.h"

#include "KorvoCore/SanitizeValues.h"

#include "KorvoCore/Registry.h"

#include <cmath>
#include <numbers>

FFogSettings MakeFogSettings(const FTransformComponent& Transform, const FFogComponent& Fog)
{
	const FFogSettings Defaults;
	FFogSettings Settings;
	Settings.Density = ClampFinite(Fog.Density, 0.0f, 5.0f, Defaults.Density);
	Settings.HeightFalloff = ClampFinite(Fog.HeightFalloff, 0.0f, 2.0f, Defaults.HeightFalloff);
	// The entity's height in the scene is the fog's base height.
	Settings.BaseHeight = ClampFinite(Transform.Position.y, -1000000.0f, 1000000.0f, 0.0f);
	Settings.Anisotropy = ClampFinite(Fog.Anisotropy, -0.95f, 0.95f, Defaults.Anisotropy);
	// Must be set before MaxDistance, whose lower bound it gives: a start of 100 with a maximum of
	// 50 yields 101. Its own ceiling keeps that bound below 1000000, as std::clamp requires.
	Settings.StartDistance = ClampFinite(Fog.StartDistance, 0.0f, 100000.0f, Defaults.StartDistance);
	// The fog always spans at least one metre past its start.
	Settings.MaxDistance = std::clamp(ClampFinite(Fog.MaxDistance, 0.0f, 1000000.0f, Defaults.MaxDistance),
	                                  Settings.StartDistance + 1.0f, 1000000.0f);
	Settings.LightShafts = ClampFinite(Fog.LightShafts, 0.0f, 20.0f, Defaults.LightShafts);
	for (int Channel = 0; Channel < 3; ++Channel)
	{
		Settings.Color[Channel] = ClampFinite(Fog.Color[Channel], 0.0f, 100.0f, Defaults.Color[Channel]);
	}
	return Settings;
}

// The first match visited wins and later ones are ignored; empty when no entity has both
// components.
std::optional<FFogSettings> FindFog(FRegistry& Registry)
{
	std::optional<FFogSettings> Found;
	Registry.Each<FTransformComponent, FFogComponent>(
	    [&Found](FEntity, const FTransformComponent& Transform, const FFogComponent& Fog)
	    {
		    if (!Found)
		    {
			    Found = MakeFogSettings(Transform, Fog);
		    }
	    });
	return Found;
}

// Density changes by a factor of e for each 1 / HeightFalloff of height: with a falloff of 0.5,
// two units above the base leave about 0.37 of it. A falloff of 0 makes the fog uniform.
float GetFogDensity(const FFogSettings& Fog, float Height)
{
	// The clamp keeps the density finite far below the base height.
	return Fog.Density * std::exp(std::clamp(-Fog.HeightFalloff * (Height - Fog.BaseHeight), -50.0f, 20.0f));
}

// Returns the fraction of light that survives the ray, from 1 for no fog towards 0. Direction need
// not be normalised.
float GetFogTransmittance(const FFogSettings& Fog, const glm::vec3& Origin, const glm::vec3& Direction, float Distance)
{
	const float Length = std::sqrt(Direction.x * Direction.x + Direction.y * Direction.y + Direction.z * Direction.z);
	if (Length == 0.0f || !std::isfinite(Distance))
	{
		return 1.0f;
	}
	const float DirectionY = Direction.y / Length;
	const float Start = Fog.StartDistance;
	const float End = std::min(Distance, Fog.MaxDistance);
	if (!(End > Start))
	{
		return 1.0f;
	}
	constexpr int Steps = 64;
	const float Step = (End - Start) / Steps;
	float OpticalDepth = 0.0f;
	for (int Index = 0; Index < Steps; ++Index)
	{
		// Samples the middle of each step: from 0 to 64 the step is 1 and the samples lie at 0.5,
		// 1.5 and so on.
		const float Height = Origin.y + DirectionY * (Start + (float(Index) + 0.5f) * Step);
		OpticalDepth += GetFogDensity(Fog, Height) * Step;
	}
	return std::exp(-OpticalDepth);
}

// G = 0 scatters evenly, 1 / (4 pi) or about 0.08 for any angle. G = 1 with CosTheta = 1 would
// divide zero by zero; MakeFogSettings keeps Anisotropy within 0.95 of zero.
float HenyeyGreenstein(float CosTheta, float G)
{
	const float G2 = G * G;
	return (1.0f - G2) / (4.0f * std::numbers::pi_v<float> * std::pow(1.0f + G2 - 2.0f * G * CosTheta, 1.5f));
}

FFog MakeFogConstants(const FFogSettings& Fog)
{
	FFog Block;
	Block.Shape = glm::vec4(Fog.Density, Fog.HeightFalloff, Fog.BaseHeight, Fog.Anisotropy);
	Block.Range = glm::vec4(Fog.StartDistance, Fog.MaxDistance, Fog.LightShafts, 0.0f);
	Block.Color = glm::vec4(Fog.Color, 0.0f);
	return Block;
}
