/*
 * Turns a sea component into clamped settings with four summed Gerstner waves and evaluates that
 * surface at single points. FindSea gets its settings from MakeSeaSettings; SampleSea reads them
 * to displace one rest point, and GetSeaHeight calls SampleSea repeatedly to undo the sideways
 * part of that displacement. MakeOceanConstants packs the same settings into vec4 blocks.
 * SampleSea does not apply WaveSpeed itself, so its WaveTime has to be scaled already, as
 * MakeOceanConstants does for the time it packs.
 */
#include "KorvoCore/Sea.h"

#include "KorvoCore/SanitizeValues.h"

#include "KorvoCore/Registry.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <numbers>

namespace
{
struct FWaveShape
{
	float Weight;
	float DirectionOffset; // degrees
	float WavelengthFactor;
	float Phase;
};

// Each row scales the component's one wavelength and height: a wavelength of 40 gives waves of 40,
// 24.8, 14.8 and 8.4.
constexpr FWaveShape WaveShapes[4] = {
    {1.0f, 0.0f, 1.0f, 0.0f},
    {0.6f, 17.0f, 0.62f, 1.7f},
    {0.35f, -29.0f, 0.37f, 4.1f},
    {0.2f, 43.0f, 0.21f, 2.6f},
};

float Radians(float Degrees)
{
	return Degrees * (std::numbers::pi_v<float> / 180.0f);
}

float SmoothStep(float Edge0, float Edge1, float Value)
{
	const float S = std::clamp((Value - Edge0) / (Edge1 - Edge0), 0.0f, 1.0f);
	return S * S * (3.0f - 2.0f * S);
}
} // namespace

FSeaSettings MakeSeaSettings(const FTransformComponent& Transform, const FSeaComponent& Sea)
{
	const FSeaSettings Defaults;
	FSeaSettings Settings;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		Settings.Center[Axis] = ClampFinite(Transform.Position[Axis], -1000000.0f, 1000000.0f, 0.0f);
		Settings.DeepColor[Axis] = ClampFinite(Sea.DeepColor[Axis], 0.0f, 100.0f, Defaults.DeepColor[Axis]);
		Settings.ScatterColor[Axis] = ClampFinite(Sea.ScatterColor[Axis], 0.0f, 100.0f, Defaults.ScatterColor[Axis]);
	}
	Settings.Size = ClampFinite(Sea.Size, 10.0f, 100000.0f, Defaults.Size);
	Settings.WaveSpeed = ClampFinite(Sea.WaveSpeed, 0.0f, 10.0f, Defaults.WaveSpeed);
	Settings.Foam = ClampFinite(Sea.Foam, 0.0f, 1.0f, Defaults.Foam);
	Settings.Choppiness = ClampFinite(Sea.Choppiness, 0.0f, 1.0f, Defaults.Choppiness);
	const float WaveHeight = ClampFinite(Sea.WaveHeight, 0.0f, 50.0f, 1.5f);
	const float Wavelength = ClampFinite(Sea.Wavelength, 2.0f, 500.0f, 40.0f);
	const float WindDirection = ClampFinite(Sea.WindDirection, -36000.0f, 36000.0f, 30.0f);

	float WeightSum = 0.0f;
	for (const FWaveShape& Shape : WaveShapes)
	{
		WeightSum += Shape.Weight;
	}
	float SteepnessSum = 0.0f;
	Settings.TotalAmplitude = 0.0f;
	for (std::size_t Index = 0; Index < 4; ++Index)
	{
		const FWaveShape& Shape = WaveShapes[Index];
		FSeaWave& Wave = Settings.Waves[Index];
		const float Angle = Radians(WindDirection) + Radians(Shape.DirectionOffset);
		Wave.Direction = glm::vec2(std::cos(Angle), std::sin(Angle));
		// With WaveHeight 1.5 and Wavelength 40, the first wave has k = 0.157 and amplitude 0.75 *
		// 1 / 2.15 = 0.35, well below its cap of 0.4 / 0.157 = 2.55.
		Wave.Wavenumber = 2.0f * std::numbers::pi_v<float> / (Wavelength * Shape.WavelengthFactor);
		// No wave may be steeper than k * A = 0.4.
		Wave.Amplitude = std::min(WaveHeight * 0.5f * Shape.Weight / WeightSum, 0.4f / Wave.Wavenumber);
		// Deep-water dispersion, so longer waves travel faster; k = 0.157 gives 1.24 radians per
		// second, a period of about 5 seconds.
		Wave.Frequency = std::sqrt(9.81f * Wave.Wavenumber);
		Wave.Phase = Shape.Phase;
		Settings.TotalAmplitude += Wave.Amplitude;
		SteepnessSum += Wave.Wavenumber * Wave.Amplitude;
	}
	float FoamBase = 0.0f;
	for (FSeaWave& Wave : Settings.Waves)
	{
		// Dividing by the sum makes the total of Steepness * k * A equal Choppiness, which is at
		// most 1, so the crests sharpen without the surface looping through itself. A flat sea has
		// a sum of 0 and skips the division.
		Wave.Steepness = SteepnessSum > 1e-6f ? Settings.Choppiness / SteepnessSum : 0.0f;
	}
	if (SteepnessSum > 1e-6f)
	{
		FoamBase = Settings.Choppiness;
	}
	// The threshold slides from 1.1 * Choppiness at Foam 0 to 0.3 * Choppiness at Foam 1, so more
	// foam means less folding is needed. The softness has a floor because SmoothStep divides by
	// it.
	Settings.FoamThreshold = FoamBase * (1.1f * (1.0f - Settings.Foam) + 0.3f * Settings.Foam);
	Settings.FoamSoftness = std::max(0.2f * FoamBase, 0.001f);
	return Settings;
}

std::optional<FSeaSettings> FindSea(FRegistry& Registry)
{
	std::optional<FSeaSettings> Found;
	Registry.Each<FTransformComponent, FSeaComponent>(
	    [&Found](FEntity, const FTransformComponent& Transform, const FSeaComponent& Sea)
	    {
		    // Each goes on through the remaining entities, so this test makes the first sea
		    // visited win.
		    if (!Found)
		    {
			    Found = MakeSeaSettings(Transform, Sea);
		    }
	    });
	return Found;
}

FSeaSample SampleSea(const FSeaSettings& Sea, float X, float Z, float WaveTime)
{
	glm::vec3 Displacement(0.0f);
	float NormalX = 0.0f;
	float NormalZ = 0.0f;
	float P = 0.0f;
	float FoldXX = 0.0f;
	float FoldZZ = 0.0f;
	float FoldXZ = 0.0f;
	for (const FSeaWave& Wave : Sea.Waves)
	{
		const glm::vec2 D = Wave.Direction;
		// The minus sign on the time term makes the crests move along Direction as WaveTime grows.
		const float Theta = Wave.Wavenumber * (D.x * X + D.y * Z) - Wave.Frequency * WaveTime + Wave.Phase;
		const float Cos = std::cos(Theta);
		const float Sin = std::sin(Theta);
		const float QA = Wave.Steepness * Wave.Amplitude;
		const float KA = Wave.Wavenumber * Wave.Amplitude;
		const float QKASin = Wave.Steepness * KA * Sin;
		Displacement += glm::vec3(QA * Cos * D.x, Wave.Amplitude * Sin, QA * Cos * D.y);
		NormalX -= KA * Cos * D.x;
		NormalZ -= KA * Cos * D.y;
		P += QKASin;
		FoldXX += QKASin * D.x * D.x;
		FoldZZ += QKASin * D.y * D.y;
		FoldXZ += QKASin * D.x * D.y;
	}
	FSeaSample Sample;
	Sample.Position = glm::vec3(X + Displacement.x, Sea.Center.y + Displacement.y, Z + Displacement.z);
	Sample.Normal = glm::normalize(glm::vec3(NormalX, 1.0f - P, NormalZ));
	// Determinant of the horizontal displacement's derivatives: 1 where the water is not squeezed,
	// falling towards 0 where a crest pinches together. Folding therefore rises from 0 at rest,
	// and foam starts once it passes FoamThreshold.
	const float Jacobian = (1.0f - FoldXX) * (1.0f - FoldZZ) - FoldXZ * FoldXZ;
	Sample.Folding = 1.0f - Jacobian;
	if (Sea.Foam > 0.0f)
	{
		Sample.Foam = SmoothStep(Sea.FoamThreshold, Sea.FoamThreshold + Sea.FoamSoftness, Sample.Folding);
	}
	return Sample;
}

// The water above X, Z started at some other rest point, because waves also move points sideways.
// This searches for that rest point by subtracting the remaining horizontal error on each pass,
// and accepts the last estimate if 32 passes do not reach the tolerance.
float GetSeaHeight(const FSeaSettings& Sea, float X, float Z, float WaveTime)
{
	float RestX = X;
	float RestZ = Z;
	for (int Iteration = 0; Iteration < 32; ++Iteration)
	{
		const FSeaSample Sample = SampleSea(Sea, RestX, RestZ, WaveTime);
		const float ErrorX = Sample.Position.x - X;
		const float ErrorZ = Sample.Position.z - Z;
		RestX -= ErrorX;
		RestZ -= ErrorZ;
		if (std::abs(ErrorX) < 1e-4f && std::abs(ErrorZ) < 1e-4f)
		{
			break;
		}
	}
	// The loop corrects the rest point after sampling it, so the final position needs a sample of
	// its own.
	return SampleSea(Sea, RestX, RestZ, WaveTime).Position.y;
}

FOcean MakeOceanConstants(const FSeaSettings& Sea, double Time)
{
	FOcean Block;
	Block.Placement = glm::vec4(Sea.Center, Sea.Size);
	// The product is formed in double and narrowed once, so a large Time is not rounded before it
	// is scaled.
	Block.Timing = glm::vec4(static_cast<float>(Time * double(Sea.WaveSpeed)), OceanGridQuadsPerSide, 0.0f, 0.0f);
	Block.Look = glm::vec4(Sea.Foam, Sea.FoamThreshold, Sea.FoamSoftness, Sea.TotalAmplitude);
	for (std::size_t Index = 0; Index < 4; ++Index)
	{
		const FSeaWave& Wave = Sea.Waves[Index];
		Block.WaveA[Index] = glm::vec4(Wave.Direction.x, Wave.Direction.y, Wave.Wavenumber, Wave.Amplitude);
		Block.WaveB[Index] = glm::vec4(Wave.Frequency, Wave.Steepness, Wave.Phase, 0.0f);
	}
	Block.DeepColor = glm::vec4(Sea.DeepColor, 0.0f);
	Block.ScatterColor = glm::vec4(Sea.ScatterColor, 0.0f);
	return Block;
}
