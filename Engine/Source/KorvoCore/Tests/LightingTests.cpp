/*
 * Checks how scene components become the values used for lighting: one main light, a bounded list
 * of local lights and one set of environment settings. The Make functions are given single
 * components with out-of-range, NaN or infinite fields, which pins down whether each is clamped,
 * wrapped or replaced. The Find functions are given a registry, which pins down which entities are
 * chosen, in what order, and what results when there are none. Entities are told apart by their x
 * position or by a distinctive intensity or asset.
 */
#include "KorvoCore/Lighting.h"

#include "KorvoCore/Registry.h"
#include "KorvoTest/TestNumbers.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

bool IsFinite(const glm::vec3& Value)
{
	return std::isfinite(Value.x) && std::isfinite(Value.y) && std::isfinite(Value.z);
}

// X doubles as a label: the slot tests read it back from the resulting light to tell which entity
// filled a slot.
FEntity AddPointLight(FRegistry& Registry, float X, float Intensity = 10.0f)
{
	const FEntity Entity = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Entity).Position = glm::vec3(X, 0.0f, 0.0f);
	Registry.Add<FPointLightComponent>(Entity).Intensity = Intensity;
	return Entity;
}

// Intensity stays at the component's default, which is bright enough for the light to take a slot.
FEntity AddSpotLight(FRegistry& Registry, float X)
{
	const FEntity Entity = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Entity).Position = glm::vec3(X, 0.0f, 0.0f);
	Registry.Add<FSpotLightComponent>(Entity);
	return Entity;
}
} // namespace

TEST(MainLightTests, DefaultSunWithoutDirectionalLight)
{
	FRegistry Registry;
	const FMainLight Light = FindMainLight(Registry);
	// The default direction is (2, 4, 3) scaled to unit length: the square root of 29 is about
	// 5.385, and 2 / 5.385 is about 0.3714.
	EXPECT_NEAR(Light.Direction.x, 0.3714f, 1e-4f);
	EXPECT_NEAR(Light.Direction.y, 0.7428f, 1e-4f);
	EXPECT_NEAR(Light.Direction.z, 0.5571f, 1e-4f);
	EXPECT_EQ(Light.Radiance, glm::vec3(3.0f));
	EXPECT_TRUE(Light.bCastShadows);
	EXPECT_EQ(Light.ShadowSoftness, 0.02f);
}

TEST(MainLightTests, ComponentValuesAreSanitised)
{
	const FTransformComponent Identity;
	FDirectionalLightComponent Light;
	Light.Color = glm::vec3(1.0f, 0.5f, 0.25f);
	Light.Intensity = 2.0f;
	FMainLight Main = MakeMainLight(Identity, Light);
	// With no rotation the main light's direction is +Z, the opposite of the -Z that a spot light
	// gets below. Code that mixes the two kinds must mind the sign.
	EXPECT_EQ(Main.Direction, glm::vec3(0.0f, 0.0f, 1.0f));
	EXPECT_EQ(Main.Radiance, glm::vec3(2.0f, 1.0f, 0.5f));

	struct FCase
	{
		const char* Name;
		float Softness;
		float Expected;
	};
	// Softness is held between 0 and 0.25. Infinity counts as merely too large and gives 0.25, but
	// NaN has no order and gives 0.
	for (const FCase& Case : {FCase{"0.5", 0.5f, 0.25f}, FCase{"-1", -1.0f, 0.0f}, FCase{"NaN", NaN, 0.0f},
	                          FCase{"infinite", Infinity, 0.25f}, FCase{"0.1", 0.1f, 0.1f}})
	{
		Light.ShadowSoftness = Case.Softness;
		EXPECT_EQ(MakeMainLight(Identity, Light).ShadowSoftness, Case.Expected) << Case.Name;
	}

	FDirectionalLightComponent Negative;
	Negative.Intensity = -2.0f;
	EXPECT_EQ(MakeMainLight(Identity, Negative).Radiance, glm::vec3(0.0f));

	// These gave NaN frame constants before the main light was sanitised like the local lights.
	FDirectionalLightComponent NaNColor;
	// One NaN channel blacks out the whole light, not just red; the two valid channels are not
	// kept.
	NaNColor.Color = glm::vec3(NaN, 1.0f, 1.0f);
	EXPECT_EQ(MakeMainLight(Identity, NaNColor).Radiance, glm::vec3(0.0f));
	FDirectionalLightComponent NaNIntensity;
	NaNIntensity.Intensity = NaN;
	EXPECT_EQ(MakeMainLight(Identity, NaNIntensity).Radiance, glm::vec3(0.0f));
	// Unlike softness, an infinite intensity is not cut to a maximum but turns the light off.
	FDirectionalLightComponent Infinite;
	Infinite.Intensity = Infinity;
	EXPECT_EQ(MakeMainLight(Identity, Infinite).Radiance, glm::vec3(0.0f));
	// A negative channel, by contrast with a NaN one, is raised to 0 on its own, so green keeps
	// its 2.
	FDirectionalLightComponent NegativeColor;
	NegativeColor.Color = glm::vec3(-1.0f, 2.0f, 0.0f);
	NegativeColor.Intensity = 1.0f;
	EXPECT_EQ(MakeMainLight(Identity, NegativeColor).Radiance, glm::vec3(0.0f, 2.0f, 0.0f));

	// A quaternion of length zero describes no rotation, so the light must face as it does with
	// the identity.
	FTransformComponent ZeroRotation;
	ZeroRotation.Rotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
	const FMainLight Zero = MakeMainLight(ZeroRotation, FDirectionalLightComponent());
	EXPECT_TRUE(IsFinite(Zero.Direction));
	EXPECT_EQ(Zero.Direction, glm::vec3(0.0f, 0.0f, 1.0f));

	// Turning +Z by 90 degrees about X gives (0, -1, 0). The factor 3 scales the quaternion, and
	// must not show in the length of the direction.
	FTransformComponent Turned;
	Turned.Rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f)) * 3.0f; // not unit
	const FMainLight Down = MakeMainLight(Turned, FDirectionalLightComponent());
	EXPECT_NEAR(Down.Direction.y, -1.0f, 1e-6f);
}

TEST(MainLightTests, OnlyTheFirstDirectionalLightCounts)
{
	FRegistry Registry;
	const FEntity First = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(First);
	Registry.Add<FDirectionalLightComponent>(First).Intensity = 1.0f;
	const FEntity Second = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Second);
	Registry.Add<FDirectionalLightComponent>(Second).Intensity = 100.0f;
	// The result is neither the brighter light's 100 nor the sum of 101, so further directional
	// lights add nothing.
	EXPECT_EQ(FindMainLight(Registry).Radiance, glm::vec3(1.0f));
}

TEST(LocalLightTests, PointLightValues)
{
	FTransformComponent Transform;
	Transform.Position = glm::vec3(1.0f, 2.0f, 3.0f);
	// The rotation is set to show that it is ignored: a point light keeps the fixed direction
	// checked below.
	Transform.Rotation = glm::angleAxis(1.0f, glm::vec3(0.0f, 1.0f, 0.0f));
	FPointLightComponent Light;
	Light.Color = glm::vec3(-1.0f, 2.0f, 0.0f);
	Light.Intensity = 1.0f;
	const FLocalLight Point = MakePointLight(Transform, Light);
	EXPECT_EQ(Point.Position, Transform.Position);
	EXPECT_EQ(Point.Radiance, glm::vec3(0.0f, 2.0f, 0.0f));
	EXPECT_FALSE(Point.bSpot);
	EXPECT_EQ(Point.Direction, glm::vec3(0.0f, 0.0f, -1.0f));
	// -1 is the cosine of 180 degrees, so no direction lies outside the cone of a point light.
	EXPECT_EQ(Point.CosOuter, -1.0f);
	EXPECT_EQ(Point.SpotScale, 0.0f);

	struct FCase
	{
		float Range;
		float Expected;
	};
	// Finite ranges are clamped to 0.01 through 10000, but those that are not finite become 10.
	// Negative infinity therefore gives 10, not the lower bound.
	for (const FCase& Case : {FCase{NaN, 10.0f}, FCase{0.0f, 0.01f}, FCase{1e6f, 10000.0f}, FCase{-Infinity, 10.0f}})
	{
		Light.Range = Case.Range;
		EXPECT_EQ(MakePointLight(Transform, Light).Range, Case.Expected) << Case.Range;
	}
}

TEST(LocalLightTests, SpotLightCone)
{
	const FTransformComponent Identity;
	FSpotLightComponent Light;
	FLocalLight Spot = MakeSpotLight(Identity, Light);
	EXPECT_TRUE(Spot.bSpot);
	EXPECT_EQ(Spot.Direction, glm::vec3(0.0f, 0.0f, -1.0f));
	EXPECT_FLOAT_EQ(Spot.CosOuter, std::cos(glm::radians(35.0f)));
	// The scale is one over the difference of the cosines: for 20 and 35 degrees, 1 / (0.9397 -
	// 0.8192), or about 8.3.
	EXPECT_FLOAT_EQ(Spot.SpotScale, 1.0f / (std::cos(glm::radians(20.0f)) - std::cos(glm::radians(35.0f))));

	Light.OuterAngle = 120.0f;
	EXPECT_FLOAT_EQ(MakeSpotLight(Identity, Light).CosOuter, std::cos(glm::radians(89.0f)));
	// The light is reused, so the outer angle is put back first. An inner angle wider than the
	// outer one would make the cosine difference negative; the scale instead stops near 10000, as
	// a difference of 0.0001 gives.
	Light.OuterAngle = 35.0f;
	Light.InnerAngle = 50.0f;
	EXPECT_NEAR(MakeSpotLight(Identity, Light).SpotScale, 10000.0f, 1.0f);
	// A negative inner angle counts as 0, whose cosine is the 1.0 in the expected value.
	Light.InnerAngle = -5.0f;
	EXPECT_FLOAT_EQ(MakeSpotLight(Identity, Light).SpotScale, 1.0f / (1.0f - std::cos(glm::radians(35.0f))));
	Light.InnerAngle = NaN;
	Light.OuterAngle = NaN;
	Spot = MakeSpotLight(Identity, Light);
	EXPECT_FLOAT_EQ(Spot.CosOuter, std::cos(glm::radians(35.0f)));

	FTransformComponent ZeroRotation;
	ZeroRotation.Rotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
	EXPECT_EQ(MakeSpotLight(ZeroRotation, FSpotLightComponent()).Direction, glm::vec3(0.0f, 0.0f, -1.0f));
}

TEST(LocalLightTests, PointLightsTakeTheSlotsFirstAndDarkLightsNone)
{
	{
		FRegistry Registry;
		for (int Index = 0; Index < 20; ++Index)
		{
			AddPointLight(Registry, float(Index));
		}
		for (int Index = 0; Index < 3; ++Index)
		{
			AddSpotLight(Registry, 100.0f + float(Index));
		}
		const std::vector<FLocalLight> Lights = FindLocalLights(Registry);
		// An assertion rather than an expectation, since the loop below indexes all 16 slots. Of
		// the 23 lights, the last four points and all three spots are dropped.
		ASSERT_EQ(Lights.size(), 16u);
		for (std::size_t Index = 0; Index < 16; ++Index)
		{
			EXPECT_FALSE(Lights[Index].bSpot);
			EXPECT_EQ(Lights[Index].Position.x, float(Index));
		}
	}
	{
		FRegistry Registry;
		// The kinds are created in turn, so the result shows grouping by kind rather than creation
		// order: points fill slots 0 to 9 and spots slots 10 to 15.
		for (int Index = 0; Index < 10; ++Index)
		{
			AddPointLight(Registry, float(Index));
			AddSpotLight(Registry, 100.0f + float(Index));
		}
		const std::vector<FLocalLight> Lights = FindLocalLights(Registry);
		ASSERT_EQ(Lights.size(), 16u);
		EXPECT_FALSE(Lights[9].bSpot);
		EXPECT_TRUE(Lights[10].bSpot);
		// Slot 15 holds the sixth spot light, created with x = 100 + 5; the last four spots find
		// no room.
		EXPECT_EQ(Lights[15].Position.x, 105.0f);
	}
	{
		FRegistry Registry;
		// Three ways to be dark: zero intensity, NaN intensity, and a black colour at normal
		// intensity. None may use up a slot.
		AddPointLight(Registry, 1.0f, 0.0f);
		AddPointLight(Registry, 2.0f, NaN);
		Registry.Get<FPointLightComponent>(AddPointLight(Registry, 3.0f)).Color = glm::vec3(0.0f);
		const FEntity Both = AddPointLight(Registry, 4.0f);
		// An entity carrying both components yields two lights, which share its one transform.
		Registry.Add<FSpotLightComponent>(Both);
		const std::vector<FLocalLight> Lights = FindLocalLights(Registry);
		ASSERT_EQ(Lights.size(), 2u);
		EXPECT_FALSE(Lights[0].bSpot);
		EXPECT_TRUE(Lights[1].bSpot);
		EXPECT_EQ(Lights[1].Position.x, 4.0f);
	}
}

TEST(EnvironmentSettingsTests, ValuesAreWrappedClampedOrReplaced)
{
	struct FCase
	{
		const char* Name;
		// The lambdas in the table capture nothing, so they convert to plain function pointers.
		// Each case edits one field of a fresh component and reads the same field from the
		// settings.
		void (*Edit)(FEnvironmentComponent&);
		float (*Read)(const FEnvironmentSettings&);
		float Expected;
	};
	// Direction wraps by full turns: -90 + 360 is 270, and 720 is two turns, hence 0. The other
	// finite values are clamped. Values that are not finite are replaced, so infinite coverage
	// gives 0.5 rather than the upper bound, and a NaN intensity gives 0.
	const FCase Cases[] = {
	    {"direction -90", [](FEnvironmentComponent& E) { E.CloudDirection = -90.0f; },
	     [](const FEnvironmentSettings& S) { return S.CloudDirection; }, 270.0f},
	    {"direction 720", [](FEnvironmentComponent& E) { E.CloudDirection = 720.0f; },
	     [](const FEnvironmentSettings& S) { return S.CloudDirection; }, 0.0f},
	    {"direction NaN", [](FEnvironmentComponent& E) { E.CloudDirection = NaN; },
	     [](const FEnvironmentSettings& S) { return S.CloudDirection; }, 45.0f},
	    {"haze 50", [](FEnvironmentComponent& E) { E.Haze = 50.0f; },
	     [](const FEnvironmentSettings& S) { return S.Haze; }, 10.0f},
	    {"haze NaN", [](FEnvironmentComponent& E) { E.Haze = NaN; },
	     [](const FEnvironmentSettings& S) { return S.Haze; }, 1.0f},
	    {"speed -3", [](FEnvironmentComponent& E) { E.CloudSpeed = -3.0f; },
	     [](const FEnvironmentSettings& S) { return S.CloudSpeed; }, 0.0f},
	    {"coverage infinite", [](FEnvironmentComponent& E) { E.CloudCoverage = Infinity; },
	     [](const FEnvironmentSettings& S) { return S.CloudCoverage; }, 0.5f},
	    {"density 2", [](FEnvironmentComponent& E) { E.CloudDensity = 2.0f; },
	     [](const FEnvironmentSettings& S) { return S.CloudDensity; }, 1.0f},
	    {"intensity -1", [](FEnvironmentComponent& E) { E.Intensity = -1.0f; },
	     [](const FEnvironmentSettings& S) { return S.Intensity; }, 0.0f},
	    {"intensity NaN", [](FEnvironmentComponent& E) { E.Intensity = NaN; },
	     [](const FEnvironmentSettings& S) { return S.Intensity; }, 0.0f},
	};
	for (const FCase& Case : Cases)
	{
		FEnvironmentComponent Component;
		Case.Edit(Component);
		EXPECT_EQ(Case.Read(MakeEnvironmentSettings(Component)), Case.Expected) << Case.Name;
	}
}

TEST(EnvironmentSettingsTests, FirstEnvironmentWinsWithoutTransform)
{
	FRegistry Registry;
	// A registry with no environment still yields usable settings, including a built-in sky asset.
	FEnvironmentSettings Defaults = FindEnvironment(Registry);
	EXPECT_EQ(Defaults.Asset, "builtin:sky");
	EXPECT_EQ(Defaults.CloudDirection, 45.0f);

	// Neither entity gets a transform, unlike the lights above, so the search must not require
	// one.
	const FEntity First = Registry.CreateEntity();
	FEnvironmentComponent& Component = Registry.Add<FEnvironmentComponent>(First);
	Component.Asset = "Skies/dusk.hdr";
	Component.bClouds = false;
	const FEntity Second = Registry.CreateEntity();
	Registry.Add<FEnvironmentComponent>(Second).Asset = "Skies/noon.hdr";
	const FEnvironmentSettings Found = FindEnvironment(Registry);
	EXPECT_EQ(Found.Asset, "Skies/dusk.hdr");
	EXPECT_FALSE(Found.bClouds);
}
