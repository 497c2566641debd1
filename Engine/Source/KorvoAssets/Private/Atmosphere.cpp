/*
 * Computes the colour of the sky and of direct sunlight for a viewer two units above a spherical
 * ground, by stepping along rays through air that thins exponentially with height. ScatteredLight
 * walks the view ray and at each step asks SunOpticalDepth how much air lies toward the sun;
 * Transmittance turns the summed depths into a loss per colour channel. MakeSkyContext cleans the
 * inputs and works out the ground colour once, so MakeAtmosphereSky can share the result between
 * all texels. The sums run in double precision and pass through Sanitize on their way out as
 * floats.
 */
#include "KorvoAssets/Atmosphere.h"

#include "FaceTasks.h"

#include "KorvoCore/Assert.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace
{
constexpr double GroundRadius = 6360000.0;
constexpr double TopRadius = 6420000.0;
constexpr glm::dvec3 Viewer(0.0, 6360002.0, 0.0);
constexpr double TopMinusViewerSquared = 766774559996.0; // TopRadius^2 - |Viewer|^2
constexpr double RayleighScaleHeight = 7994.0;
constexpr double MieScaleHeight = 1200.0;
constexpr glm::dvec3 RayleighBeta(5.8e-6, 1.35e-5, 3.31e-5);
constexpr double MieScattering = 2.1e-5;
constexpr double MieExtinction = 2.31e-5;
constexpr double SunScale = 28.0;
constexpr int ViewSamples = 24;
constexpr int SunSamples = 8;

// Path lengths weighted by density relative to the ground. A stretch of 1000 units counts as 1000
// at height 0, but as about 368 in Rayleigh at height 7994.
struct FOpticalDepth
{
	double Rayleigh = 0.0;
	double Mie = 0.0;
};

// Zero, tiny and non-finite vectors become straight up, so the ray code below can rely on a unit
// direction.
glm::dvec3 SafeNormalize(const glm::dvec3& Direction)
{
	const double Length = glm::length(Direction);
	if (std::isfinite(Length) && Length > 1e-6)
	{
		return Direction / Length;
	}
	return glm::dvec3(0.0, 1.0, 0.0);
}

double SanitizeHaze(float Haze)
{
	return std::isfinite(Haze) ? std::clamp(double(Haze), 0.0, 10.0) : 1.0;
}

glm::vec3 Sanitize(const glm::dvec3& Value)
{
	glm::vec3 Result(0.0f);
	for (int Channel = 0; Channel < 3; ++Channel)
	{
		const double Component = Value[Channel];
		// NaN fails the first comparison, so NaN, negative and infinite channels all stay at 0.
		if (Component > 0.0 && std::isfinite(Component))
		{
			Result[Channel] = static_cast<float>(Component);
		}
	}
	return Result;
}

glm::dvec3 Transmittance(double RayleighDepth, double MieDepth, double Haze)
{
	// Haze scales only the Mie part. ScatteredLight scales its Mie scattering by the same value,
	// so a haze of 0 removes Mie from both.
	return glm::exp(-(RayleighBeta * RayleighDepth + glm::dvec3(MieExtinction * Haze * MieDepth)));
}

double GetHeight(const glm::dvec3& Point)
{
	return std::max(glm::length(Point) - GroundRadius, 0.0);
}

// Empty when the ray toward the sun hits the ground (the point is in the planet's shadow).
std::optional<FOpticalDepth> SunOpticalDepth(const glm::dvec3& Point, const glm::dvec3& Sun)
{
	const double D = glm::dot(Point, Sun);
	const double R2 = glm::dot(Point, Point);
	// The ray meets the ground only if it points downward and its line cuts the ground sphere.
	// Both tests need Sun to be a unit vector.
	if (D < 0.0 && D * D - (R2 - GroundRadius * GroundRadius) > 0.0)
	{
		return std::nullopt;
	}
	const double Discriminant = D * D - (R2 - TopRadius * TopRadius);
	// This is the distance to the top of the air. A ray that misses that sphere gets 0, which
	// leaves both depths at 0.
	const double MaxDistance = Discriminant < 0.0 ? 0.0 : std::sqrt(Discriminant) - D;
	FOpticalDepth Depth;
	double Previous = 0.0;
	for (int Step = 1; Step <= SunSamples; ++Step)
	{
		const double Fraction = double(Step) / SunSamples;
		// Squaring the fraction makes steps short near the point, where the air is usually densest
		// along the ray. With 8 steps the first covers 1/64 of the distance and the last 15/64.
		const double Current = Fraction * Fraction * MaxDistance;
		const double Height = GetHeight(Point + Sun * ((Previous + Current) * 0.5));
		Depth.Rayleigh += std::exp(-Height / RayleighScaleHeight) * (Current - Previous);
		Depth.Mie += std::exp(-Height / MieScaleHeight) * (Current - Previous);
		Previous = Current;
	}
	return Depth;
}

double RayleighPhase(double Mu)
{
	return 0.05968310365946075 * (1.0 + Mu * Mu);
}

double MiePhase(double Mu)
{
	// For a cosine from -1 to 1 the base of the power stays between 0.0576 and 3.0976, so it is
	// never negative. The result peaks at about 2.83 looking into the sun and falls to about 0.007
	// opposite it.
	return 0.1193662073189215 * 0.4224 * (1.0 + Mu * Mu) / (2.5776 * std::pow(1.5776 - 1.52 * Mu, 1.5));
}

glm::dvec3 ScatteredLight(const glm::dvec3& View, const glm::dvec3& Sun, double Haze)
{
	const double D = Viewer.y * View.y;
	// The viewer is inside the air, so the root is always real. Straight up gives 6420000 -
	// 6360002 = 59998. The ground is not tested here, so callers must pass a direction above the
	// horizon.
	const double MaxDistance = std::sqrt(D * D + TopMinusViewerSquared) - D;
	FOpticalDepth ViewDepth;
	glm::dvec3 RayleighSum(0.0);
	glm::dvec3 MieSum(0.0);
	double Previous = 0.0;
	for (int Step = 1; Step <= ViewSamples; ++Step)
	{
		const double Fraction = double(Step) / ViewSamples;
		const double Current = Fraction * Fraction * MaxDistance;
		const double Length = Current - Previous;
		const glm::dvec3 Point = Viewer + View * ((Previous + Current) * 0.5);
		const double Height = GetHeight(Point);
		const double RayleighStep = std::exp(-Height / RayleighScaleHeight) * Length;
		const double MieStep = std::exp(-Height / MieScaleHeight) * Length;
		ViewDepth.Rayleigh += RayleighStep;
		ViewDepth.Mie += MieStep;
		// A point in the planet's shadow adds no light, but its depth was already added above and
		// still dims the points behind it.
		if (const std::optional<FOpticalDepth> SunDepth = SunOpticalDepth(Point, Sun))
		{
			const glm::dvec3 T =
			    Transmittance(ViewDepth.Rayleigh + SunDepth->Rayleigh, ViewDepth.Mie + SunDepth->Mie, Haze);
			RayleighSum += RayleighStep * T;
			MieSum += MieStep * T;
		}
		Previous = Current;
	}
	const double Mu = glm::dot(View, Sun);
	return SunScale * (RayleighBeta * RayleighSum * RayleighPhase(Mu) + MieScattering * Haze * MieSum * MiePhase(Mu));
}

// What every direction of one sky shares: the sanitised sun and haze and the ground's
// radiance, which depends on neither the view direction nor the texel.
struct FSkyContext
{
	glm::dvec3 Sun{0.0, 1.0, 0.0};
	double Haze = 1.0;
	glm::dvec3 Ground{0.0};
};

FSkyContext MakeSkyContext(const FSkyParameters& Sky)
{
	FSkyContext Context;
	Context.Sun = SafeNormalize(glm::dvec3(Sky.SunDirection));
	Context.Haze = SanitizeHaze(Sky.Haze);
	const glm::dvec3 Zenith = ScatteredLight(glm::dvec3(0.0, 1.0, 0.0), Context.Sun, Context.Haze);
	glm::dvec3 Sunlight(0.0);
	if (const std::optional<FOpticalDepth> Depth = SunOpticalDepth(Viewer, Context.Sun))
	{
		Sunlight = Transmittance(Depth->Rayleigh, Depth->Mie, Context.Haze) * std::max(Context.Sun.y, 0.0) * SunScale /
		           std::numbers::pi;
	}
	// Sunlight is still zero here if the planet hides the sun; the ground is then lit by the
	// zenith sky alone.
	Context.Ground = (1.3 * Zenith + Sunlight) * glm::dvec3(Sky.GroundColor);
	return Context;
}

glm::vec3 ComputeSkyRadiance(const glm::vec3& Direction, const FSkyContext& Context)
{
	const glm::dvec3 D = SafeNormalize(glm::dvec3(Direction));
	// Directions below the horizon reuse the sky just above it, so the blend below starts from the
	// colour seen at the horizon.
	const glm::dvec3 Light =
	    ScatteredLight(glm::normalize(glm::dvec3(D.x, std::max(D.y, 0.002), D.z)), Context.Sun, Context.Haze);
	if (D.y >= 0.0)
	{
		return Sanitize(Light);
	}
	// Below the horizon the ground fades in and fully replaces the sky 0.06 down.
	const double W = std::clamp(D.y / -0.06, 0.0, 1.0);
	// The smooth curve has no slope at either end, which avoids a visible edge. At D.y = -0.015, W
	// is 0.25 and the ground's share is about 0.16.
	const double Blend = W * W * (3.0 - 2.0 * W);
	return Sanitize((1.0 - Blend) * Light + Blend * Context.Ground);
}
} // namespace

glm::vec3 ComputeSkyRadiance(const glm::vec3& Direction, const FSkyParameters& Sky)
{
	// The context is rebuilt on every call, including a full march toward the zenith;
	// MakeAtmosphereSky builds it once for a whole cubemap.
	return ComputeSkyRadiance(Direction, MakeSkyContext(Sky));
}

glm::vec3 ComputeSunTransmittance(const glm::vec3& SunDirection, float Haze)
{
	const glm::dvec3 Sun = SafeNormalize(glm::dvec3(SunDirection));
	const std::optional<FOpticalDepth> Depth = SunOpticalDepth(Viewer, Sun);
	if (!Depth)
	{
		return glm::vec3(0.0f);
	}
	return Sanitize(Transmittance(Depth->Rayleigh, Depth->Mie, SanitizeHaze(Haze)));
}

FCubemap MakeAtmosphereSky(std::uint32_t FaceSize, const FSkyParameters& Sky)
{
	CORE_CHECK(FaceSize > 0, "The cubemap size must be positive");
	FCubemap Cube = MakeConstantCubemap(FaceSize, glm::vec3(0.0f));
	const FSkyContext Context = MakeSkyContext(Sky);
	// Each call writes only the texels of its own face and just reads the context. The lambda
	// refers to locals, so all faces must be finished before this function returns.
	RunFaceTasks(
	    [&Cube, &Context, FaceSize](std::uint32_t Face)
	    {
		    const float Extent = static_cast<float>(FaceSize);
		    for (std::uint32_t Y = 0; Y < FaceSize; ++Y)
		    {
			    for (std::uint32_t X = 0; X < FaceSize; ++X)
			    {
				    const glm::vec3 Direction = glm::normalize(
				        CubeFaceUvToDirection(Face, (float(X) + 0.5f) / Extent, (float(Y) + 0.5f) / Extent));
				    Cube.Texel(Face, X, Y) = ComputeSkyRadiance(Direction, Context);
			    }
		    }
	    });
	return Cube;
}

bool SkyParametersDiffer(const FSkyParameters& A, const FSkyParameters& B)
{
	// For unit vectors this threshold is an angle of about 0.26 degrees. Haze has a tolerance too,
	// while the ground colour must match exactly.
	if (glm::dot(A.SunDirection, B.SunDirection) < 0.99999f)
	{
		return true;
	}
	if (std::abs(A.Haze - B.Haze) > 0.02f)
	{
		return true;
	}
	return A.GroundColor != B.GroundColor;
}
