/*
 * Bakes a grid of light probes by casting rays from every probe and adding the light they bring
 * back to spherical harmonics. The first pass gathers sky, emissive surfaces and surfaces lit by
 * the sun; each later pass also reads the finished grid of the pass before, which adds one more
 * bounce. Within a pass the workers take probes from a shared counter and write each to its own
 * element. Random values depend only on probe and pass, so the thread count does not change the
 * result.
 */
#include "KorvoEditorUi/Bake/NimbraBaker.h"

#include "Bake/BakeWorkers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float MaxRadiance = 64.0f;
constexpr float RayLength = 100000.0f;
// Lifts the start of a shadow ray off its surface, which it could otherwise hit at once.
constexpr float SurfaceOffset = 0.001f;
constexpr float Pi = 3.14159265f;
constexpr std::uint32_t ChunkSize = 8;

std::uint32_t Pcg(std::uint32_t Value)
{
	const std::uint32_t State = Value * 747796405u + 2891336453u;
	const std::uint32_t Word = ((State >> ((State >> 28u) + 4u)) ^ State) * 277803737u;
	return (Word >> 22u) ^ Word;
}

glm::vec3 LimitRadiance(const glm::vec3& Light)
{
	return glm::min(Light, glm::vec3(MaxRadiance));
}

FNimbraSh BakeProbe(const FNimbraBakeInput& Input, const FNimbraProbeGrid* Indirect, std::uint32_t Index,
                    std::uint32_t Pass)
{
	const FNimbraGridLayout& Layout = Input.Layout;
	const std::uint32_t CountX = std::uint32_t(Layout.Counts.x);
	const std::uint32_t CountY = std::uint32_t(Layout.Counts.y);
	// X runs fastest, then Y, then Z. With counts 4, 3 and 2, index 17 is x = 17 % 4 = 1, y = 4 %
	// 3 = 1 and z = 17 / 12 = 1.
	const glm::vec3 Position =
	    Layout.GetPosition(int(Index % CountX), int((Index / CountX) % CountY), int(Index / (CountX * CountY)));

	FNimbraSh Coefficients{};
	const std::uint32_t Rays = std::max(Input.RaysPerProbe, 1u);
	// The full sphere, 4 pi, shared equally between the rays, so the sum does not grow with their
	// number.
	const float Weight = 12.566371f / float(Rays);
	const std::uint32_t Seed = Index * 0x9E3779B1u + Pass * 0x9E37u + 1u;
	// Turns the whole ray pattern by a different angle per probe and pass, so neighbours do not
	// share the same error. The shift leaves 24 bits, which a float holds exactly, giving a
	// fraction below 1.
	const float Angle = float(Pcg(Pcg(Seed)) >> 8) * (1.0f / 16777216.0f) * 2.0f * Pi;
	for (std::uint32_t Ray = 0; Ray < Rays; ++Ray)
	{
		// Even steps in height give equal areas on the sphere: 4 rays get 0.75, 0.25, -0.25 and
		// -0.75. The golden angle below spreads them around the axis.
		const float CosTheta = 1.0f - 2.0f * (float(Ray) + 0.5f) / float(Rays);
		const float SinSquared = 1.0f - CosTheta * CosTheta;
		const float SinTheta = SinSquared > 0.0f ? std::sqrt(SinSquared) : 0.0f;
		const float Phi = float(Ray) * 2.3999631f + Angle;
		const glm::vec3 Direction(SinTheta * std::cos(Phi), CosTheta, SinTheta * std::sin(Phi));
		FNimbraHit Hit;
		const glm::vec3 Light = Input.Scene->Raycast(Position, Direction, RayLength, Hit)
		                            ? ShadeNimbraSurface(Input, Indirect, Position + Direction * Hit.Distance, Hit)
		                            : SampleNimbraSky(Input, Direction);
		AddNimbraShSample(Coefficients, Direction, LimitRadiance(Light), Weight);
	}
	return Coefficients;
}
} // namespace

// Must give the same number as Total in BakeNimbraProbes, where zero bounces also count as one
// pass.
std::uint32_t GetNimbraBakeWork(const FNimbraBakeInput& Input)
{
	return std::max(Input.Bounces, 1u) * std::uint32_t(Input.Layout.GetProbeCount());
}

TResult<FNimbraProbeGrid> BakeNimbraProbes(const FNimbraBakeInput& Input, FNimbraBakeProgress* Progress)
{
	if (Input.Scene == nullptr)
	{
		return TResult<FNimbraProbeGrid>::Failure("There is no scene to bake");
	}
	if (!Input.Layout.IsValid())
	{
		return TResult<FNimbraProbeGrid>::Failure(
		    "The probe volume cannot be used (its size or spacing is out of range)");
	}
	const std::uint32_t Passes = std::max(Input.Bounces, 1u);
	const std::uint32_t ProbeCount = std::uint32_t(Input.Layout.GetProbeCount());
	if (Progress != nullptr)
	{
		Progress->Done.store(0);
		Progress->Total.store(Passes * ProbeCount);
	}
	const std::uint32_t Threads = Input.Threads == 0 ? GetAutomaticBakeThreads() : Input.Threads;
	const std::uint32_t Workers = std::min(Threads, ProbeCount);

	FNimbraProbeGrid Current;
	Current.Layout = Input.Layout;
	Current.SceneHash = Input.Scene->SceneHash;
	FNimbraProbeGrid Previous;
	for (std::uint32_t Pass = 0; Pass < Passes; ++Pass)
	{
		Current.Probes.assign(ProbeCount, FNimbraSh{});
		const FNimbraProbeGrid* Indirect = Pass == 0 ? nullptr : &Previous;
		std::atomic<std::uint32_t> Counter = 0;
		RunBakeWorkers(Workers,
		               [&]()
		               {
			               for (;;)
			               {
				               const std::uint32_t Start = Counter.fetch_add(ChunkSize);
				               // The counter may run past the end, since each worker adds a chunk
				               // before looking. With 20 probes the chunks are 0 to 7, 8 to 15 and
				               // 16 to 19, and a start of 24 ends the loop.
				               if (Start >= ProbeCount || (Progress != nullptr && Progress->Cancel.load()))
				               {
					               return;
				               }
				               const std::uint32_t End = std::min(Start + ChunkSize, ProbeCount);
				               for (std::uint32_t Index = Start; Index < End; ++Index)
				               {
					               // No lock is needed: every index is handed out once, and
					               // Previous is not written during a pass.
					               Current.Probes[Index] = BakeProbe(Input, Indirect, Index, Pass);
				               }
				               if (Progress != nullptr)
				               {
					               Progress->Done.fetch_add(End - Start);
				               }
			               }
		               });
		// A cancelled pass leaves probes at zero, so the grid is dropped rather than returned half
		// filled.
		if (Progress != nullptr && Progress->Cancel.load())
		{
			return TResult<FNimbraProbeGrid>::Failure("The bake was cancelled");
		}
		Previous = Current;
	}
	return TResult<FNimbraProbeGrid>::Success(std::move(Current));
}

// Light leaving a matte surface towards the ray. Sun radiance of pi at a cosine of 0.5 gives 0.5,
// and an albedo of 0.8 turns that into 0.4 before grid light and emission are added.
glm::vec3 ShadeNimbraSurface(const FNimbraBakeInput& Input, const FNimbraProbeGrid* Grid, const glm::vec3& Point,
                             const FNimbraHit& Hit)
{
	const glm::vec3& Normal = Hit.Normal;
	const float Cosine = glm::dot(Normal, Input.Sun.Direction);
	const glm::vec3 Lifted = Point + Normal * SurfaceOffset;
	glm::vec3 Irradiance(0.0f);
	const glm::vec3& Radiance = Input.Sun.Radiance;
	// The shadow ray is the costly part, so it is cast only when the sun faces the surface and is
	// not black.
	if (Cosine > 0.0f && (Radiance.x > 0.0f || Radiance.y > 0.0f || Radiance.z > 0.0f) &&
	    !Input.Scene->IsOccluded(Lifted, Input.Sun.Direction, RayLength))
	{
		Irradiance = Radiance * Cosine / Pi;
	}
	if (Grid != nullptr)
	{
		Irradiance += Grid->SampleIrradiance(Lifted, Normal);
	}
	return LimitRadiance(Hit.Albedo * Irradiance + Hit.Emissive);
}

glm::vec3 SampleNimbraSky(const FNimbraBakeInput& Input, const glm::vec3& Direction)
{
	if (!Input.Sky.IsValid())
	{
		return glm::vec3(0.0f);
	}
	return LimitRadiance(Input.Sky.Sample(Direction) * Input.SkyIntensity);
}
