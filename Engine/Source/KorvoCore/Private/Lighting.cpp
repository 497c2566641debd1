/*
 * Turns light and environment components into plain settings with unusable numbers replaced. The
 * Make functions convert one component each; the Find functions walk the registry and call them.
 * For the main light and the environment the first entity visited wins, and defaults stand when
 * there is none. Local lights are gathered into one capped list, point lights before spot lights.
 */
#include "KorvoCore/Lighting.h"
#include "KorvoCore/FiniteVector.h"

#include "KorvoCore/SanitizeValues.h"

#include "KorvoCore/Registry.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace
{
// A zero or NaN rotation would turn the light's axis into NaN; it counts as the identity.
glm::vec3 RotateAxis(const glm::quat& Rotation, const glm::vec3& Axis)
{
	// The inner normalize keeps a quaternion of another length from distorting the axis; the outer
	// one removes what rounding leaves.
	const glm::vec3 Rotated = glm::normalize(glm::normalize(Rotation) * Axis);
	return IsFinite(Rotated) ? Rotated : Axis;
}

// Color (1, -0.5, 0.5) at intensity 2 gives (2, 0, 1). A NaN intensity fails the comparison and
// counts as 0. One NaN or infinite channel makes the sum non-finite, so a single test covers all
// three and turns the light black.
glm::vec3 MakeRadiance(const glm::vec3& Color, float Intensity)
{
	const float Scale = Intensity > 0.0f ? Intensity : 0.0f;
	const glm::vec3 Radiance = glm::max(Color, glm::vec3(0.0f)) * Scale;
	return std::isfinite(Radiance.x + Radiance.y + Radiance.z) ? Radiance : glm::vec3(0.0f);
}

void FillCommon(FLocalLight& Light, const FTransformComponent& Transform, const glm::vec3& Color, float Intensity,
                float Range)
{
	Light.Position = Transform.Position;
	// FiniteOr has to come first, since clamping does not remove a NaN. The lower bound keeps the
	// range above zero.
	Light.Range = std::clamp(FiniteOr(Range, 10.0f), 0.01f, 10000.0f);
	Light.Radiance = MakeRadiance(Color, Intensity);
}

float RadiansOf(float Degrees)
{
	return glm::radians(Degrees);
}

bool IsLit(const FLocalLight& Light)
{
	// MakeRadiance leaves no negative channel, so the sum is zero only when all three are.
	return Light.Radiance.x + Light.Radiance.y + Light.Radiance.z > 0.0f;
}
} // namespace

FMainLight GetDefaultMainLight()
{
	FMainLight Light;
	// The vector is about 1.08 long as written, so it is normalized to a unit direction.
	Light.Direction = glm::normalize(glm::vec3(0.4f, 0.8f, 0.6f));
	Light.Radiance = glm::vec3(3.0f);
	return Light;
}

FMainLight MakeMainLight(const FTransformComponent& Transform, const FDirectionalLightComponent& Light)
{
	FMainLight Main;
	// The axis is local +Z, the opposite of the one MakeSpotLight turns.
	Main.Direction = RotateAxis(Transform.Rotation, glm::vec3(0.0f, 0.0f, 1.0f));
	Main.Radiance = MakeRadiance(Light.Color, Light.Intensity);
	Main.bCastShadows = Light.bCastShadows;
	const float Softness = Light.ShadowSoftness;
	// The negated test also catches NaN, which becomes 0. Above that the value is capped: 0.1
	// stays, 0.4 becomes 0.25.
	Main.ShadowSoftness = !(Softness > 0.0f) ? 0.0f : (Softness >= 0.25f ? 0.25f : Softness);
	return Main;
}

FMainLight FindMainLight(FRegistry& Registry)
{
	FMainLight Main = GetDefaultMainLight();
	bool bFound = false;
	Registry.Each<FTransformComponent, FDirectionalLightComponent>(
	    [&](FEntity, const FTransformComponent& Transform, const FDirectionalLightComponent& Light)
	    {
		    // With several directional lights the registry's visiting order decides; later ones
		    // are ignored.
		    if (!bFound)
		    {
			    Main = MakeMainLight(Transform, Light);
			    bFound = true;
		    }
	    });
	return Main;
}

FLocalLight MakePointLight(const FTransformComponent& Transform, const FPointLightComponent& Light)
{
	FLocalLight Local;
	FillCommon(Local, Transform, Light.Color, Light.Intensity, Light.Range);
	return Local;
}

FLocalLight MakeSpotLight(const FTransformComponent& Transform, const FSpotLightComponent& Light)
{
	FLocalLight Local;
	FillCommon(Local, Transform, Light.Color, Light.Intensity, Light.Range);
	Local.bSpot = true;
	Local.Direction = RotateAxis(Transform.Rotation, glm::vec3(0.0f, 0.0f, -1.0f));
	// The outer angle is settled first because it is the upper bound of the inner one: with 30
	// outside, an inner angle of 50 becomes 30.
	const float Outer = std::clamp(FiniteOr(Light.OuterAngle, 35.0f), 1.0f, 89.0f);
	const float Inner = std::clamp(FiniteOr(Light.InnerAngle, 20.0f), 0.0f, Outer);
	Local.CosOuter = std::cos(RadiansOf(Outer));
	// This is the inverse of the gap between the two cosines: 20 and 35 degrees give 1 / (0.940 -
	// 0.819), about 8.3. Equal angles would divide by zero, so the floor limits the scale to
	// 10000.
	Local.SpotScale = 1.0f / std::max(std::cos(RadiansOf(Inner)) - Local.CosOuter, 0.0001f);
	return Local;
}

std::vector<FLocalLight> FindLocalLights(FRegistry& Registry)
{
	std::vector<FLocalLight> Lights;
	auto Offer = [&Lights](const FLocalLight& Light)
	{
		// Both kinds share the cap, so spot lights get only the places that point lights leave.
		// Unlit lights take no place.
		if (Lights.size() < MaxLocalLights && IsLit(Light))
		{
			Lights.push_back(Light);
		}
	};
	Registry.Each<FTransformComponent, FPointLightComponent>(
	    [&Offer](FEntity, const FTransformComponent& Transform, const FPointLightComponent& Light)
	    { Offer(MakePointLight(Transform, Light)); });
	Registry.Each<FTransformComponent, FSpotLightComponent>(
	    [&Offer](FEntity, const FTransformComponent& Transform, const FSpotLightComponent& Light)
	    { Offer(MakeSpotLight(Transform, Light)); });
	return Lights;
}

FEnvironmentSettings MakeEnvironmentSettings(const FEnvironmentComponent& Environment)
{
	FEnvironmentSettings Settings;
	Settings.Asset = Environment.Asset;
	// A negative or NaN intensity becomes 0.
	Settings.Intensity = Environment.Intensity > 0.0f ? Environment.Intensity : 0.0f;
	Settings.bShowBackground = Environment.bShowBackground;
	Settings.bClouds = Environment.bClouds;
	Settings.Haze = ClampFinite(Environment.Haze, 0.0f, 10.0f, 1.0f);
	Settings.CloudCoverage = ClampFinite(Environment.CloudCoverage, 0.0f, 1.0f, 0.5f);
	Settings.CloudDensity = ClampFinite(Environment.CloudDensity, 0.0f, 1.0f, 0.8f);
	Settings.CloudSpeed = ClampFinite(Environment.CloudSpeed, 0.0f, 20.0f, 1.0f);
	const float Direction = Environment.CloudDirection;
	// fmod keeps the sign, so a turn is added and the result wrapped again: -90 becomes 270, while
	// 90 goes to 450 and back to 90. The result is at least 0 and below 360.
	Settings.CloudDirection =
	    std::isfinite(Direction) ? std::fmod(std::fmod(Direction, 360.0f) + 360.0f, 360.0f) : 45.0f;
	return Settings;
}

FEnvironmentSettings FindEnvironment(FRegistry& Registry)
{
	FEnvironmentSettings Settings;
	bool bFound = false;
	Registry.Each<FEnvironmentComponent>(
	    [&](FEntity, const FEnvironmentComponent& Environment)
	    {
		    if (!bFound)
		    {
			    Settings = MakeEnvironmentSettings(Environment);
			    bFound = true;
		    }
	    });
	return Settings;
}
