/*
 * Checks the path from an editable sea component to the numbers used for drawing and for height
 * queries. MakeSeaSettings turns a transform and a component into cleaned settings with four
 * waves, SampleSea displaces a rest point by those waves, GetSeaHeight inverts that displacement,
 * and MakeOceanConstants packs the settings into a block of floats. Most tests start from MakeSea,
 * which changes one or two fields of a default component, so an expected value can be traced to
 * that edit.
 */
#include "KorvoCore/Sea.h"

#include "KorvoCore/Registry.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace
{
constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

// Edit is a plain function pointer, so a lambda passed here cannot capture. Null keeps the
// component's defaults, which lets a test change the position alone.
FSeaSettings MakeSea(void (*Edit)(FSeaComponent&) = nullptr, glm::vec3 Position = glm::vec3(0.0f))
{
	FSeaComponent Component;
	if (Edit)
	{
		Edit(Component);
	}
	FTransformComponent Transform;
	Transform.Position = Position;
	return MakeSeaSettings(Transform, Component);
}
} // namespace

TEST(SeaTests, DefaultWaveSet)
{
	const FSeaSettings Sea = MakeSea();
	const float Amplitudes[4] = {0.349f, 0.209f, 0.122f, 0.070f};
	const float Wavelengths[4] = {40.0f, 24.8f, 14.8f, 8.4f};
	const float Offsets[4] = {0.0f, 17.0f, -29.0f, 43.0f};
	const float Phases[4] = {0.0f, 1.7f, 4.1f, 2.6f};
	for (std::size_t Index = 0; Index < 4; ++Index)
	{
		// The wave follows from its wavelength: wavenumber is 2 pi / wavelength, and frequency is
		// sqrt(9.81 * wavenumber), the deep water relation. Its heading is the default wind of 30
		// degrees plus an offset, so wave 2 runs at 30 - 29 = 1 degree.
		const FSeaWave& Wave = Sea.Waves[Index];
		EXPECT_NEAR(Wave.Amplitude, Amplitudes[Index], 1e-3f) << Index;
		EXPECT_FLOAT_EQ(Wave.Wavenumber, TwoPi / Wavelengths[Index]) << Index;
		EXPECT_FLOAT_EQ(Wave.Frequency, std::sqrt(9.81f * Wave.Wavenumber)) << Index;
		EXPECT_EQ(Wave.Phase, Phases[Index]);
		const float Angle = (30.0f + Offsets[Index]) * std::numbers::pi_v<float> / 180.0f;
		EXPECT_NEAR(Wave.Direction.x, std::cos(Angle), 1e-6f);
		EXPECT_NEAR(Wave.Direction.y, std::sin(Angle), 1e-6f);
	}
	// The four amplitudes add up to this: 0.349 + 0.209 + 0.122 + 0.070 = 0.75.
	EXPECT_NEAR(Sea.TotalAmplitude, 0.75f, 1e-5f);
	EXPECT_NEAR(Sea.FoamThreshold, 0.42f, 1e-5f);
	EXPECT_NEAR(Sea.FoamSoftness, 0.12f, 1e-6f);
	float Sum = 0.0f;
	for (const FSeaWave& Wave : Sea.Waves)
	{
		// Steepness is shared out so that these products add up to Choppiness. A change to
		// amplitude or wavenumber therefore has to change the steepness too.
		Sum += Wave.Steepness * Wave.Wavenumber * Wave.Amplitude;
	}
	EXPECT_NEAR(Sum, Sea.Choppiness, 1e-5f);
}

TEST(SeaTests, SteepWavesAreCapped)
{
	const FSeaSettings Sea = MakeSea(
	    [](FSeaComponent& S)
	    {
		    S.WaveHeight = 50.0f;
		    S.Wavelength = 2.0f;
	    });
	for (const FSeaWave& Wave : Sea.Waves)
	{
		// The cap holds wavenumber times amplitude at 0.4, so a shorter wave is held to a lower
		// height however large WaveHeight is.
		EXPECT_FLOAT_EQ(Wave.Amplitude, 0.4f / Wave.Wavenumber);
	}
}

// With zero amplitude, wavenumber times amplitude is zero as well, so a steepness derived by
// dividing by it needs a case of its own. The expected result is exactly 0, not NaN, and the
// surface stays at the transform's height of 3.
TEST(SeaTests, FlatSeaWithoutWaveHeight)
{
	const FSeaSettings Sea = MakeSea([](FSeaComponent& S) { S.WaveHeight = 0.0f; }, glm::vec3(5.0f, 3.0f, -2.0f));
	for (const FSeaWave& Wave : Sea.Waves)
	{
		EXPECT_EQ(Wave.Amplitude, 0.0f);
		EXPECT_EQ(Wave.Steepness, 0.0f);
	}
	EXPECT_EQ(Sea.FoamThreshold, 0.0f);
	// The softness keeps a floor of 0.001 when the waves vanish, so the foam ramp does not shrink
	// to zero width.
	EXPECT_EQ(Sea.FoamSoftness, 0.001f);
	for (const float X : {-100.0f, 0.0f, 33.3f})
	{
		const FSeaSample Sample = SampleSea(Sea, X, 7.0f, 12.5f);
		EXPECT_EQ(Sample.Position, glm::vec3(X, 3.0f, 7.0f));
		EXPECT_EQ(Sample.Normal, glm::vec3(0.0f, 1.0f, 0.0f));
		EXPECT_EQ(Sample.Folding, 0.0f);
		EXPECT_EQ(GetSeaHeight(Sea, X, -8.0f, 3.0f), 3.0f);
	}
}

TEST(SeaTests, SanitisingTable)
{
	const FSeaSettings Base = MakeSea();
	// 390 degrees is one full turn past the default 30, so the directions must match the base sea
	// up to rounding.
	const FSeaSettings Wrapped = MakeSea([](FSeaComponent& S) { S.WindDirection = 390.0f; });
	const FSeaSettings NaNWind = MakeSea([](FSeaComponent& S) { S.WindDirection = NaN; });
	for (std::size_t Index = 0; Index < 4; ++Index)
	{
		EXPECT_NEAR(Wrapped.Waves[Index].Direction.x, Base.Waves[Index].Direction.x, 1e-5f);
		EXPECT_NEAR(Wrapped.Waves[Index].Direction.y, Base.Waves[Index].Direction.y, 1e-5f);
		EXPECT_EQ(NaNWind.Waves[Index].Direction, Base.Waves[Index].Direction);
	}
	// Finite values outside the range go to the nearest limit, while NaN falls back to a default,
	// since a comparison with NaN cannot pick a limit.
	EXPECT_EQ(MakeSea([](FSeaComponent& S) { S.Size = 5.0f; }).Size, 10.0f);
	EXPECT_EQ(MakeSea([](FSeaComponent& S) { S.Foam = 2.0f; }).Foam, 1.0f);
	EXPECT_EQ(MakeSea([](FSeaComponent& S) { S.DeepColor.g = NaN; }).DeepColor.g, 0.07f);
	EXPECT_EQ(MakeSea([](FSeaComponent& S) { S.ScatterColor.r = -1.0f; }).ScatterColor.r, 0.0f);
	EXPECT_EQ(MakeSea([](FSeaComponent& S) { S.WaveSpeed = 99.0f; }).WaveSpeed, 10.0f);
	// The position is cleaned per axis: NaN becomes 0, 2 is kept, and 2e6 is held to 1000000.
	EXPECT_EQ(MakeSea(nullptr, glm::vec3(NaN, 2.0f, 2e6f)).Center, glm::vec3(0.0f, 2.0f, 1000000.0f));
	const FSeaSettings NaNHeight = MakeSea([](FSeaComponent& S) { S.WaveHeight = NaN; });
	EXPECT_NEAR(NaNHeight.TotalAmplitude, 0.75f, 1e-5f);
}

TEST(SeaTests, FirstSeaEntityWins)
{
	FRegistry Registry;
	EXPECT_FALSE(FindSea(Registry).has_value());
	const FEntity First = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(First).Position = glm::vec3(0.0f, -4.0f, 0.0f);
	Registry.Add<FSeaComponent>(First);
	const FEntity Second = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Second).Position = glm::vec3(0.0f, 9.0f, 0.0f);
	Registry.Add<FSeaComponent>(Second);
	const std::optional<FSeaSettings> Found = FindSea(Registry);
	ASSERT_TRUE(Found.has_value());
	// The heights -4 and 9 tell the two seas apart, so this shows which entity was taken.
	EXPECT_EQ(Found->Center.y, -4.0f);
}

TEST(SeaTests, FoamFollowsFoldingAndCanBeOff)
{
	const FSeaSettings Choppy = MakeSea(
	    [](FSeaComponent& S)
	    {
		    S.Choppiness = 1.0f;
		    S.Foam = 1.0f;
	    });
	const FSeaSettings NoFoam = MakeSea(
	    [](FSeaComponent& S)
	    {
		    S.Choppiness = 1.0f;
		    S.Foam = 0.0f;
	    });
	// The peak is tracked because the range checks in the loop would also pass if foam were 0 at
	// every sample.
	float MostFoam = 0.0f;
	for (int Step = 0; Step < 200; ++Step)
	{
		const float X = float(Step) * 0.37f;
		const FSeaSample Sample = SampleSea(Choppy, X, X * 0.5f, 1.0f);
		MostFoam = std::max(MostFoam, Sample.Foam);
		EXPECT_GE(Sample.Foam, 0.0f);
		EXPECT_LE(Sample.Foam, 1.0f);
		EXPECT_NEAR(glm::length(Sample.Normal), 1.0f, 1e-5f);
		EXPECT_EQ(SampleSea(NoFoam, X, X * 0.5f, 1.0f).Foam, 0.0f);
	}
	EXPECT_GT(MostFoam, 0.5f);
}

// Waves also move points sideways, so the surface above (X, Z) belongs to a rest point somewhere
// else. The test finds that rest point on its own and compares heights there.
TEST(SeaTests, HeightIsTheSurfaceAboveThePoint)
{
	const FSeaSettings Sea = MakeSea(nullptr, glm::vec3(0.0f, 2.0f, 0.0f));
	for (const auto& [X, Z] : {std::pair{0.0f, 0.0f}, std::pair{13.7f, -4.2f}, std::pair{-60.0f, 25.0f}})
	{
		const float Height = GetSeaHeight(Sea, X, Z, 4.0f);
		// Walk the same iteration to find the rest point and check its displaced position.
		float RestX = X;
		float RestZ = Z;
		for (int Iteration = 0; Iteration < 32; ++Iteration)
		{
			const FSeaSample Sample = SampleSea(Sea, RestX, RestZ, 4.0f);
			// Each pass shifts the rest point back by the sideways miss. If the sample lands 0.2
			// too far along x, RestX drops by 0.2; the point settles when the sample lands on (X,
			// Z).
			RestX -= Sample.Position.x - X;
			RestZ -= Sample.Position.z - Z;
		}
		const FSeaSample Final = SampleSea(Sea, RestX, RestZ, 4.0f);
		EXPECT_NEAR(Final.Position.x, X, 1e-4f);
		EXPECT_NEAR(Final.Position.z, Z, 1e-4f);
		EXPECT_NEAR(Height, Final.Position.y, 1e-4f);
		EXPECT_NEAR(Height, 2.0f, Sea.TotalAmplitude + 1e-4f);
	}
}

TEST(SeaTests, OceanConstants)
{
	FSeaSettings Sea = MakeSea([](FSeaComponent& S) { S.WaveSpeed = 2.0f; }, glm::vec3(1.0f, 2.0f, 3.0f));
	const FOcean Block = MakeOceanConstants(Sea, 10.0);
	EXPECT_EQ(Block.Timing, glm::vec4(20.0f, 256.0f, 0.0f, 0.0f));
	EXPECT_EQ(Block.Placement, glm::vec4(1.0f, 2.0f, 3.0f, 1000.0f));
	EXPECT_EQ(Block.Look, glm::vec4(Sea.Foam, Sea.FoamThreshold, Sea.FoamSoftness, Sea.TotalAmplitude));
	// Viewing the block as 52 floats pins the memory layout, which the named fields alone would
	// not show. Three vec4s fill floats 0 to 11, two groups of four vec4s start at 12 and 28, and
	// the colours start at 44 and 48.
	float Floats[52];
	static_assert(sizeof(Floats) == sizeof(FOcean));
	std::memcpy(Floats, &Block, sizeof(Block));
	for (std::size_t Index = 0; Index < 4; ++Index)
	{
		EXPECT_EQ(Floats[12 + 4 * Index + 2], Sea.Waves[Index].Wavenumber);
		EXPECT_EQ(Floats[12 + 4 * Index + 3], Sea.Waves[Index].Amplitude);
		EXPECT_EQ(Floats[28 + 4 * Index + 1], Sea.Waves[Index].Steepness);
		EXPECT_EQ(Floats[28 + 4 * Index + 3], 0.0f);
	}
	EXPECT_EQ(Floats[44], Sea.DeepColor.r);
	EXPECT_EQ(Floats[50], Sea.ScatterColor.b);
	// The wave time is formed in double precision before it is stored.
	EXPECT_EQ(MakeOceanConstants(Sea, 1e7 + 0.25).Timing.x, static_cast<float>((1e7 + 0.25) * 2.0));
}
