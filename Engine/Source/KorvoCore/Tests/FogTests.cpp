/*
 * Checks the path from a fog component to the numbers a renderer uses. MakeFogSettings joins the
 * component with its entity's height and bounds the raw values, and FindFog picks the entity in a
 * registry that supplies them. The resulting FFogSettings feed the density and transmittance
 * functions and are packed into an FFog block by MakeFogConstants. The later tests fill
 * FFogSettings directly, so they exercise the maths apart from the bounding. Tests share no state,
 * and expected values are written out or recomputed here, so changing a default or limit means
 * changing them too.
 */
#include "KorvoCore/Fog.h"

#include "KorvoCore/Registry.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace
{

// X and Z differ from the heights under test, so a base height read from the wrong axis would
// fail.
FTransformComponent MakeTransformAt(float Height)
{
	FTransformComponent Transform;
	Transform.Position = glm::vec3(3.0f, Height, -4.0f);
	return Transform;
}
} // namespace

TEST(FogTests, DefaultComponentKeepsDefaultsAndTakesTheEntityHeight)
{
	const FFogSettings Settings = MakeFogSettings(MakeTransformAt(12.0f), FFogComponent());
	const FFogSettings Defaults;
	EXPECT_EQ(Settings.BaseHeight, 12.0f);
	EXPECT_EQ(Settings.Density, Defaults.Density);
	EXPECT_EQ(Settings.HeightFalloff, Defaults.HeightFalloff);
	EXPECT_EQ(Settings.Anisotropy, Defaults.Anisotropy);
	EXPECT_EQ(Settings.StartDistance, Defaults.StartDistance);
	EXPECT_EQ(Settings.MaxDistance, Defaults.MaxDistance);
	EXPECT_EQ(Settings.LightShafts, Defaults.LightShafts);
	EXPECT_EQ(Settings.Color, Defaults.Color);
	// A NaN height falls back to 0, while a finite one out of range is moved to the nearest limit:
	// -5000000 becomes -1000000.
	EXPECT_EQ(MakeFogSettings(MakeTransformAt(NaN), FFogComponent()).BaseHeight, 0.0f);
	EXPECT_EQ(MakeFogSettings(MakeTransformAt(-5e6f), FFogComponent()).BaseHeight, -1000000.0f);
}

TEST(FogTests, ValuesAreClampedOrReplaced)
{
	// One row per rule: Edit spoils a default component, Read picks the setting to check. The
	// lambdas capture nothing, which lets them convert to plain function pointers. Finite values
	// out of range go to the nearest limit (density 7 gives 5), but NaN and infinity give the
	// default instead (infinite falloff gives 0.05, not a maximum).
	struct FCase
	{
		const char* Name;
		void (*Edit)(FFogComponent&);
		float (*Read)(const FFogSettings&);
		float Expected;
	};
	const FCase Cases[] = {
	    {"density 7", [](FFogComponent& F) { F.Density = 7.0f; }, [](const FFogSettings& S) { return S.Density; },
	     5.0f},
	    {"density NaN", [](FFogComponent& F) { F.Density = NaN; }, [](const FFogSettings& S) { return S.Density; },
	     0.02f},
	    {"anisotropy -1", [](FFogComponent& F) { F.Anisotropy = -1.0f; },
	     [](const FFogSettings& S) { return S.Anisotropy; }, -0.95f},
	    {"falloff infinite", [](FFogComponent& F) { F.HeightFalloff = Infinity; },
	     [](const FFogSettings& S) { return S.HeightFalloff; }, 0.05f},
	    {"start beyond max",
	     [](FFogComponent& F)
	     {
		     // The maximum is kept at least 1 beyond the start, so 500 and 300 give 501. The start
		     // is clamped first: in the rows below, 200000 becomes 100000 and the default maximum
		     // of 800 is then raised to 100001.
		     F.StartDistance = 500.0f;
		     F.MaxDistance = 300.0f;
	     },
	     [](const FFogSettings& S) { return S.MaxDistance; }, 501.0f},
	    {"start 200000", [](FFogComponent& F) { F.StartDistance = 200000.0f; },
	     [](const FFogSettings& S) { return S.StartDistance; }, 100000.0f},
	    {"max after far start", [](FFogComponent& F) { F.StartDistance = 200000.0f; },
	     [](const FFogSettings& S) { return S.MaxDistance; }, 100001.0f},
	    {"max NaN", [](FFogComponent& F) { F.MaxDistance = NaN; }, [](const FFogSettings& S) { return S.MaxDistance; },
	     800.0f},
	    {"shafts 50", [](FFogComponent& F) { F.LightShafts = 50.0f; },
	     [](const FFogSettings& S) { return S.LightShafts; }, 20.0f},
	    {"red -3", [](FFogComponent& F) { F.Color.r = -3.0f; }, [](const FFogSettings& S) { return S.Color.r; }, 0.0f},
	    {"green infinite", [](FFogComponent& F) { F.Color.g = Infinity; },
	     [](const FFogSettings& S) { return S.Color.g; }, 0.8f},
	    {"blue 500", [](FFogComponent& F) { F.Color.b = 500.0f; }, [](const FFogSettings& S) { return S.Color.b; },
	     100.0f},
	};
	for (const FCase& Case : Cases)
	{
		// A fresh component per row keeps one row's edit from leaking into the next.
		FFogComponent Component;
		Case.Edit(Component);
		EXPECT_EQ(Case.Read(MakeFogSettings(FTransformComponent(), Component)), Case.Expected) << Case.Name;
	}
}

TEST(FogTests, FirstFogEntityWinsAndNoneGivesNothing)
{
	FRegistry Registry;
	EXPECT_FALSE(FindFog(Registry).has_value());

	// This entity is created before the complete ones, so the search must pass over it rather than
	// stop at the first fog component.
	const FEntity FogOnly = Registry.CreateEntity();
	Registry.Add<FFogComponent>(FogOnly).Density = 1.0f;
	EXPECT_FALSE(FindFog(Registry).has_value()) << "a Fog without Transform is not used";

	const FEntity First = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(First).Position.y = 7.0f;
	Registry.Add<FFogComponent>(First).Density = 0.5f;
	const FEntity Second = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Second);
	Registry.Add<FFogComponent>(Second).Density = 0.25f;

	const std::optional<FFogSettings> Found = FindFog(Registry);
	ASSERT_TRUE(Found.has_value());
	EXPECT_EQ(Found->Density, 0.5f);
	EXPECT_EQ(Found->BaseHeight, 7.0f);
}

// The exponent, falloff times height above the base, is limited to between -50 and 20. At 10000
// below the base it would be 2 * 10000 = 20000, which overflows a float; the cap gives exp(20).
// One unit above the base gives the plain exp(-2).
TEST(FogTests, DensityStaysFiniteFarBelowTheBase)
{
	FFogSettings Fog;
	Fog.HeightFalloff = 2.0f;
	Fog.BaseHeight = 100.0f;
	EXPECT_FLOAT_EQ(GetFogDensity(Fog, 100.0f - 10000.0f), Fog.Density * std::exp(20.0f));
	EXPECT_FLOAT_EQ(GetFogDensity(Fog, 100.0f), Fog.Density);
	EXPECT_FLOAT_EQ(GetFogDensity(Fog, 101.0f), Fog.Density * std::exp(-2.0f));
	EXPECT_FLOAT_EQ(GetFogDensity(Fog, 1e6f), Fog.Density * std::exp(-50.0f));
}

TEST(FogTests, Transmittance)
{
	FFogSettings Fog;
	const glm::vec3 Origin(0.0f, 5.0f, 0.0f);
	const glm::vec3 Forward(1.0f, 0.0f, 0.0f);
	// A direction without length, or a distance that is infinite or NaN, counts as no fog and
	// returns exactly 1. So does a ray that ends before the start distance.
	EXPECT_EQ(GetFogTransmittance(Fog, Origin, glm::vec3(0.0f), 100.0f), 1.0f);
	EXPECT_EQ(GetFogTransmittance(Fog, Origin, Forward, Infinity), 1.0f);
	EXPECT_EQ(GetFogTransmittance(Fog, Origin, Forward, NaN), 1.0f);
	Fog.StartDistance = 200.0f;
	EXPECT_EQ(GetFogTransmittance(Fog, Origin, Forward, 150.0f), 1.0f);

	// With no falloff the density is the same at any height, so the result is plain exp(-density *
	// length). Distance 50 counts 50 - 10 = 40 units, and 1000 is cut to 300 - 10 = 290. The
	// direction below is not of unit length, so this also shows that its length must not scale the
	// result.
	Fog.HeightFalloff = 0.0f;
	Fog.StartDistance = 10.0f;
	Fog.MaxDistance = 300.0f;
	for (const float Distance : {50.0f, 1000.0f})
	{
		const float Expected = std::exp(-Fog.Density * (std::min(Distance, Fog.MaxDistance) - Fog.StartDistance));
		EXPECT_NEAR(GetFogTransmittance(Fog, Origin, glm::vec3(0.3f, 2.0f, -1.0f), Distance), Expected, 1e-5f);
	}
	// Looking up out of height fog lets more light through than looking along it.
	Fog.HeightFalloff = 0.5f;
	// Base and origin share one height, so the level ray stays in full density while the upward
	// ray leaves it quickly.
	Fog.BaseHeight = 5.0f;
	EXPECT_GT(GetFogTransmittance(Fog, Origin, glm::vec3(0, 1, 0), 100.0f),
	          GetFogTransmittance(Fog, Origin, Forward, 100.0f));
}

TEST(FogTests, HenyeyGreensteinPhase)
{
	const float Isotropic = 1.0f / (4.0f * std::numbers::pi_v<float>);
	for (const float CosTheta : {-1.0f, -0.3f, 0.0f, 0.5f, 1.0f})
	{
		EXPECT_FLOAT_EQ(HenyeyGreenstein(CosTheta, 0.0f), Isotropic);
	}
	EXPECT_GT(HenyeyGreenstein(1.0f, 0.6f), HenyeyGreenstein(-1.0f, 0.6f));
	// With g = 0.5 and cosine 1 the denominator holds (1 + 0.25 - 1) to the power 1.5, which is
	// 0.125.
	EXPECT_FLOAT_EQ(HenyeyGreenstein(1.0f, 0.5f), (1.0f - 0.25f) / (4.0f * std::numbers::pi_v<float> * 0.125f));
}

TEST(FogTests, ConstantsOfTheDefaults)
{
	const FFog Block = MakeFogConstants(FFogSettings());
	EXPECT_EQ(Block.Shape, glm::vec4(0.02f, 0.05f, 0.0f, 0.6f));
	EXPECT_EQ(Block.Range, glm::vec4(0.0f, 800.0f, 1.0f, 0.0f));
	EXPECT_EQ(Block.Color, glm::vec4(0.7f, 0.8f, 0.9f, 0.0f));
	// The bytes the renderer uploads: twelve floats in member order.
	float Floats[12];
	// Stops the build if padding or a new member changes the block's size, before the copy below
	// could read or write past either side. Indices 1, 5 and 10 are then Shape.y, Range.y and
	// Color.z, one probe in each vector.
	static_assert(sizeof(Floats) == sizeof(FFog));
	std::memcpy(Floats, &Block, sizeof(Block));
	EXPECT_EQ(Floats[1], 0.05f);
	EXPECT_EQ(Floats[5], 800.0f);
	EXPECT_EQ(Floats[10], 0.9f);
}
