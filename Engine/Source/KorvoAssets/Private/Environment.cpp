/*
 * Loads or generates an environment cubemap and derives image-based lighting from it.
 * LoadEnvironmentAsset yields a cubemap from a built-in sky or an HDR panorama. BuildIblData then
 * clamps it, builds its halved levels, and takes both diffuse and specular light from those
 * levels. Diffuse light passes through nine spherical harmonic coefficients, specular light
 * through sampled filtering with one roughness per level. Both rely on texel directions and the
 * face mapping of the cubemap functions.
 */
#include "KorvoAssets/Environment.h"

#include "FaceTasks.h"

#include "KorvoAssets/Uri.h"
#include "KorvoCore/Assert.h"
#include "KorvoCore/FileRead.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <system_error>
#include <vector>

namespace
{
constexpr float Pi = std::numbers::pi_v<float>;

// The half offset aims at the texel centre. Face positions give vectors longer than 1 away from
// the centre, so they are normalised here.
glm::vec3 GetTexelDirection(std::uint32_t Face, std::uint32_t X, std::uint32_t Y, std::uint32_t Size)
{
	const float Extent = static_cast<float>(Size);
	return glm::normalize(CubeFaceUvToDirection(Face, (float(X) + 0.5f) / Extent, (float(Y) + 0.5f) / Extent));
}

// Fills a cubemap by calling Function once per texel with the unit direction of its centre.
template <typename TFunction> FCubemap MakeCubemapFromDirections(std::uint32_t Size, TFunction&& Function)
{
	FCubemap Cube = MakeConstantCubemap(Size, glm::vec3(0.0f));
	for (std::uint32_t Face = 0; Face < 6; ++Face)
	{
		for (std::uint32_t Y = 0; Y < Size; ++Y)
		{
			for (std::uint32_t X = 0; X < Size; ++X)
			{
				Cube.Texel(Face, X, Y) = Function(GetTexelDirection(Face, X, Y, Size));
			}
		}
	}
	return Cube;
}

// Real spherical harmonics of bands 0 to 2 for a unit vector. Projection and evaluation both use
// this order, so the coefficients mean nothing with the terms rearranged.
std::array<float, 9> GetShBasis(const glm::vec3& D)
{
	return {0.282095f,
	        0.488603f * D.y,
	        0.488603f * D.z,
	        0.488603f * D.x,
	        1.092548f * D.x * D.y,
	        1.092548f * D.y * D.z,
	        0.315392f * (3.0f * D.z * D.z - 1.0f),
	        1.092548f * D.x * D.z,
	        0.546274f * (D.x * D.x - D.y * D.y)};
}

TResult<std::vector<std::uint8_t>> ReadEnvironmentFile(const std::filesystem::path& File)
{
	using FBytesResult = TResult<std::vector<std::uint8_t>>;
	const FFileReadResult Read = ReadFileWithinLimit(File, MaxEnvironmentFileBytes);
	if (!Read)
	{
		return FBytesResult::Failure(DescribeFileReadFailure(Read.FailedStep, File, MaxEnvironmentFileBytes));
	}
	return FBytesResult::Success(std::vector<std::uint8_t>(Read.Bytes.begin(), Read.Bytes.end()));
}

// Bilinear lookup in a panorama. Columns wrap because left and right edge meet; rows clamp at the
// poles. With Width 4 and U = 0, Px is -0.5, so columns 3 and 0 are mixed equally.
glm::vec3 ReadPanorama(const FHdrImage& Image, float U, float V)
{
	const float Px = U * static_cast<float>(Image.Width) - 0.5f;
	const float Py = V * static_cast<float>(Image.Height) - 0.5f;
	const float X0f = std::floor(Px);
	const float Y0f = std::floor(Py);
	const float Tx = Px - X0f;
	const float Ty = Py - Y0f;
	auto WrapColumn = [&Image](long Column)
	{
		const long Width = Image.Width;
		// The remainder of a negative number is negative in C++, so Width is added before the
		// second remainder: -1 becomes 3 for Width 4.
		return static_cast<std::size_t>(((Column % Width) + Width) % Width);
	};
	auto ClampRow = [&Image](long Row)
	{
		return static_cast<std::size_t>(std::clamp(Row, 0L, long(Image.Height) - 1));
	};
	const std::size_t X0 = WrapColumn(static_cast<long>(X0f));
	const std::size_t X1 = WrapColumn(static_cast<long>(X0f) + 1);
	const std::size_t Y0 = ClampRow(static_cast<long>(Y0f));
	const std::size_t Y1 = ClampRow(static_cast<long>(Y0f) + 1);
	auto Pixel = [&Image](std::size_t X, std::size_t Y)
	{
		const std::size_t Index = (Y * std::size_t(Image.Width) + X) * 3;
		return glm::vec3(Image.Texels[Index], Image.Texels[Index + 1], Image.Texels[Index + 2]);
	};
	const glm::vec3 Top = (1.0f - Tx) * Pixel(X0, Y0) + Tx * Pixel(X1, Y0);
	const glm::vec3 Bottom = (1.0f - Tx) * Pixel(X0, Y1) + Tx * Pixel(X1, Y1);
	return (1.0f - Ty) * Top + Ty * Bottom;
}

// Mirrors the 32 bits of Index and scales them by 2^-32, which spreads successive indices evenly
// over 0 to 1: 1, 2 and 3 give 0.5, 0.25 and 0.75.
float RadicalInverse(std::uint32_t Index)
{
	std::uint32_t Bits = Index;
	Bits = (Bits << 16u) | (Bits >> 16u);
	Bits = ((Bits & 0x55555555u) << 1u) | ((Bits & 0xAAAAAAAAu) >> 1u);
	Bits = ((Bits & 0x33333333u) << 2u) | ((Bits & 0xCCCCCCCCu) >> 2u);
	Bits = ((Bits & 0x0F0F0F0Fu) << 4u) | ((Bits & 0xF0F0F0F0u) >> 4u);
	Bits = ((Bits & 0x00FF00FFu) << 8u) | ((Bits & 0xFF00FF00u) >> 8u);
	return static_cast<float>(double(Bits) * 2.3283064365386963e-10);
}

// Averages the light reflected around N for one roughness, by importance sampling the GGX
// distribution. The view direction is taken to equal N, so the result depends on a single
// direction and fits in a cubemap.
glm::vec3 FilterSpecularTexel(const FCubemapChain& Source, const FCubemap& Fallback, const glm::vec3& N, float Alpha2,
                              std::uint32_t SampleCount, float SourceTexelAngle)
{
	// A second axis is used near the Z pole, where the cross product would shrink to zero and the
	// normalisation would fail.
	const glm::vec3 Up = std::abs(N.z) < 0.999f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
	const glm::vec3 T = glm::normalize(glm::cross(Up, N));
	const glm::vec3 B = glm::cross(N, T);
	glm::vec3 Sum(0.0f);
	float TotalWeight = 0.0f;
	for (std::uint32_t K = 0; K < SampleCount; ++K)
	{
		const float Xi = RadicalInverse(K);
		const float Phi = 2.0f * Pi * float(K) / float(SampleCount);
		// Inverts the GGX distribution: a small Alpha2 crowds the half vectors around N, while
		// Alpha2 = 1 leaves sqrt(1 - Xi). Xi = 0 gives N itself.
		const float CosTheta = std::sqrt((1.0f - Xi) / (1.0f + (Alpha2 - 1.0f) * Xi));
		const float SinTheta = std::sqrt(std::max(1.0f - CosTheta * CosTheta, 0.0f));
		const glm::vec3 H = T * (SinTheta * std::cos(Phi)) + B * (SinTheta * std::sin(Phi)) + N * CosTheta;
		// Mirrors N about H. CosTheta stands in for dot(N, H), which is equal to it by
		// construction.
		const glm::vec3 L = 2.0f * CosTheta * H - N;
		const float NdotL = glm::dot(N, L);
		// Half vectors more than 45 degrees from N reflect below the surface and carry no light.
		if (NdotL <= 0.0f)
		{
			continue;
		}
		const float Denominator = CosTheta * CosTheta * (Alpha2 - 1.0f) + 1.0f;
		const float D = Alpha2 / (Pi * Denominator * Denominator);
		// The density of L is D * dot(N, H) / (4 * dot(V, H)); with V equal to N the two dot
		// products cancel.
		const float Pdf = D / 4.0f;
		const float SampleAngle = 1.0f / (std::max(Pdf, 1e-6f) * float(SampleCount));
		// Picks a level whose texels roughly match the solid angle one sample stands for, so few
		// samples do not show as noise. A level up covers four times the angle, hence half the
		// log2, and one more level is added as extra blur. A ratio of 16 gives 0.5 * 4 + 1 = 3.
		const float Lod = std::max(0.5f * std::log2(SampleAngle / SourceTexelAngle) + 1.0f, 0.0f);
		Sum += SampleCubemapChain(Source, L, Lod) * NdotL;
		TotalWeight += NdotL;
	}
	if (TotalWeight > 0.0f)
	{
		return Sum / TotalWeight;
	}
	return Fallback.Sample(N);
}
} // namespace

TResult<FCubemap> LoadEnvironmentAsset(std::string_view Name, const std::filesystem::path& ContentFolder,
                                       const FIblSettings& Settings, const FSkyParameters& Sky)
{
	// The prefix is reserved: an unknown built-in name fails here and is not looked up as a file.
	// Sky matters for this branch alone.
	if (Name.starts_with("builtin:"))
	{
		if (Name == "builtin:sky")
		{
			return TResult<FCubemap>::Success(MakeAtmosphereSky(Settings.EnvironmentSize, Sky));
		}
		return TResult<FCubemap>::Failure(fmt::format("Unknown built-in environment '{}'", Name));
	}
	const TResult<std::filesystem::path> Resolved = ResolveRelativeUri(ContentFolder, Name);
	if (!Resolved)
	{
		return TResult<FCubemap>::Failure(
		    fmt::format("Environment '{}' is not a valid asset path: {}", Name, Resolved.Error));
	}
	const TResult<std::vector<std::uint8_t>> Bytes = ReadEnvironmentFile(Resolved.Value);
	if (!Bytes)
	{
		return TResult<FCubemap>::Failure(fmt::format("Cannot load environment '{}': {}", Name, Bytes.Error));
	}
	// These bounds apply to the decoded image, in addition to the byte limit applied while reading
	// the file.
	FHdrLimits Limits;
	Limits.MaxWidth = 4096;
	Limits.MaxHeight = 2048;
	const TResult<FHdrImage> Image = DecodeHdrImage(Bytes.Value, Limits);
	if (!Image)
	{
		return TResult<FCubemap>::Failure(fmt::format("Cannot load environment '{}': {}", Name, Image.Error));
	}
	return TResult<FCubemap>::Success(EquirectToCubemap(Image.Value, Settings.EnvironmentSize));
}

// Expects a unit vector. +X maps to U = 0.5 and +Z to 0.75, while the seam lies at -X; V runs from
// 0 at +Y to 1 at -Y.
void DirectionToEquirectUv(const glm::vec3& Direction, float& OutU, float& OutV)
{
	OutU = std::atan2(Direction.z, Direction.x) / (2.0f * Pi) + 0.5f;
	// Rounding can push a unit vector's Y just past 1, where acos would return NaN.
	OutV = std::acos(std::clamp(Direction.y, -1.0f, 1.0f)) / Pi;
}

FCubemap EquirectToCubemap(const FHdrImage& Image, std::uint32_t FaceSize)
{
	CORE_CHECK(FaceSize > 0, "The cubemap size must be positive");
	CORE_CHECK(Image.Width > 0 && Image.Height > 0 &&
	               Image.Texels.size() == std::size_t(Image.Width) * std::size_t(Image.Height) * 3,
	           "The HDR image is invalid");
	FCubemap Cube = MakeConstantCubemap(FaceSize, glm::vec3(0.0f));
	const float Extent = static_cast<float>(FaceSize);
	for (std::uint32_t Face = 0; Face < 6; ++Face)
	{
		for (std::uint32_t Y = 0; Y < FaceSize; ++Y)
		{
			for (std::uint32_t X = 0; X < FaceSize; ++X)
			{
				glm::vec3 Sum(0.0f);
				for (int J = 0; J < 2; ++J)
				{
					for (int I = 0; I < 2; ++I)
					{
						// Four samples per texel, at a quarter and three quarters of its width and
						// height, soften aliasing when the panorama is finer than the cubemap.
						const float U = (float(X) + 0.25f + 0.5f * float(I)) / Extent;
						const float V = (float(Y) + 0.25f + 0.5f * float(J)) / Extent;
						float PanoramaU = 0.0f;
						float PanoramaV = 0.0f;
						DirectionToEquirectUv(glm::normalize(CubeFaceUvToDirection(Face, U, V)), PanoramaU, PanoramaV);
						Sum += ReadPanorama(Image, PanoramaU, PanoramaV);
					}
				}
				Cube.Texel(Face, X, Y) = Sum * 0.25f;
			}
		}
	}
	return Cube;
}

void ClampRadiance(FCubemap& Cubemap, float Maximum)
{
	for (auto& Face : Cubemap.Faces)
	{
		for (glm::vec3& Texel : Face)
		{
			for (int Channel = 0; Channel < 3; ++Channel)
			{
				float& Value = Texel[Channel];
				// NaN needs its own test because it fails both comparisons. Positive infinity does
				// exceed Maximum and is cut to it.
				if (std::isnan(Value) || Value < 0.0f)
				{
					Value = 0.0f;
				}
				else if (Value > Maximum)
				{
					Value = Maximum;
				}
			}
		}
	}
}

// Sums radiance times basis over the sphere. Doubles limit the rounding error that builds up over
// many small terms.
FShCoefficients ComputeSphericalHarmonics(const FCubemap& Cube)
{
	CORE_CHECK(Cube.IsValid(), "Cannot project an invalid cubemap");
	std::array<glm::dvec3, 9> Sums{};
	const double Size = Cube.Size;
	for (std::uint32_t Face = 0; Face < 6; ++Face)
	{
		for (std::uint32_t Y = 0; Y < Cube.Size; ++Y)
		{
			for (std::uint32_t X = 0; X < Cube.Size; ++X)
			{
				const double Su = 2.0 * (double(X) + 0.5) / Size - 1.0;
				const double Sv = 2.0 * (double(Y) + 0.5) / Size - 1.0;
				// Solid angle of the texel: its area on a face of width 2, reduced by distance and
				// slant. Texels near a cube corner weigh about a fifth of those at a face centre;
				// without this factor corners would count too much.
				const double Weight = (4.0 / (Size * Size)) / std::pow(1.0 + Su * Su + Sv * Sv, 1.5);
				const std::array<float, 9> Basis = GetShBasis(GetTexelDirection(Face, X, Y, Cube.Size));
				const glm::dvec3 Radiance(Cube.Texel(Face, X, Y));
				for (std::size_t K = 0; K < 9; ++K)
				{
					Sums[K] += Radiance * (double(Basis[K]) * Weight);
				}
			}
		}
	}
	FShCoefficients Coefficients{};
	for (std::size_t K = 0; K < 9; ++K)
	{
		Coefficients[K] = glm::vec3(Sums[K]);
	}
	return Coefficients;
}

glm::vec3 EvaluateIrradianceFromSh(const FShCoefficients& Coefficients, const glm::vec3& Direction)
{
	// Weights of the cosine lobe per band, already divided by pi. A constant radiance of 1
	// projects to about 3.545 in the first coefficient, and 3.545 * 0.282095 gives 1 again.
	static constexpr float BandWeights[9] = {1.0f,  2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 0.25f,
	                                         0.25f, 0.25f,       0.25f,       0.25f};
	const std::array<float, 9> Basis = GetShBasis(glm::normalize(Direction));
	glm::vec3 Result(0.0f);
	for (std::size_t K = 0; K < 9; ++K)
	{
		Result += Coefficients[K] * (Basis[K] * BandWeights[K]);
	}
	return Result;
}

FCubemap BuildIrradianceCubemap(const FShCoefficients& Coefficients, std::uint32_t FaceSize)
{
	const std::uint32_t Size = FaceSize;
	CORE_CHECK(Size > 0, "The cubemap size must be positive");
	// Nine terms can swing below zero opposite a strong light, so negative results are cut off.
	return MakeCubemapFromDirections(
	    Size, [&Coefficients](const glm::vec3& Direction)
	    { return glm::max(EvaluateIrradianceFromSh(Coefficients, Direction), glm::vec3(0.0f)); });
}

FCubemap ResampleCubemap(const FCubemapChain& Source, std::uint32_t Size)
{
	CORE_CHECK(!Source.Levels.empty() && Size > 0, "Cannot resample an empty cubemap");
	// Chooses the source level with matching texel size: 512 down to 128 reads level 2. Enlarging
	// stays at level 0.
	const float Level = std::max(std::log2(float(Source.Levels[0].Size) / float(Size)), 0.0f);
	return MakeCubemapFromDirections(Size, [&Source, Level](const glm::vec3& Direction)
	                                 { return SampleCubemapChain(Source, Direction, Level); });
}

// Level 0 is the plain resampled environment for mirror-like surfaces; later levels are filtered
// with growing roughness, up to 1 at the last. They sample SourceChain, not the level before, so
// blur does not pile up.
FCubemapChain BuildSpecularChain(const FCubemapChain& SourceChain, std::uint32_t Size, std::uint32_t SampleCount)
{
	CORE_CHECK(!SourceChain.Levels.empty(), "Cannot filter an empty cubemap");
	CORE_CHECK(SampleCount > 0, "The sample count must be positive");
	FCubemapChain Chain;
	Chain.Levels.push_back(ResampleCubemap(SourceChain, Size));
	// A copy, because Chain.Levels grows below and may move its elements.
	const FCubemap Fallback = Chain.Levels[0];

	std::vector<std::uint32_t> LevelSizes = {Size};
	while (LevelSizes.back() > 1 && LevelSizes.back() % 2 == 0)
	{
		LevelSizes.push_back(LevelSizes.back() / 2);
	}
	const float SourceSize = static_cast<float>(SourceChain.Levels[0].Size);
	// Mean solid angle of a source texel: the full sphere divided by the number of texels on six
	// faces.
	const float SourceTexelAngle = 4.0f * Pi / (6.0f * SourceSize * SourceSize);
	const std::size_t LevelCount = LevelSizes.size();
	for (std::size_t Index = 1; Index < LevelCount; ++Index)
	{
		// Size 256 gives nine levels, so index 4 has roughness 0.5, Alpha 0.25 and Alpha2 0.0625.
		// With a single level the loop is skipped, which avoids dividing by zero.
		const float Roughness = float(Index) / float(LevelCount - 1);
		const float Alpha = Roughness * Roughness;
		const float Alpha2 = Alpha * Alpha;
		const std::uint32_t LevelSize = LevelSizes[Index];
		FCubemap Level = MakeConstantCubemap(LevelSize, glm::vec3(0.0f));
		// A task writes one face of Level and just reads the shared inputs, so the order of faces
		// does not matter. The tasks must have ended before Level is moved away below.
		RunFaceTasks(
		    [&](std::uint32_t Face)
		    {
			    for (std::uint32_t Y = 0; Y < LevelSize; ++Y)
			    {
				    for (std::uint32_t X = 0; X < LevelSize; ++X)
				    {
					    Level.Texel(Face, X, Y) =
					        FilterSpecularTexel(SourceChain, Fallback, GetTexelDirection(Face, X, Y, LevelSize), Alpha2,
					                            SampleCount, SourceTexelAngle);
				    }
			    }
		    });
		Chain.Levels.push_back(std::move(Level));
	}
	return Chain;
}

FIblData BuildIblData(const FCubemap& Source, const FIblSettings& Settings)
{
	CORE_CHECK(Source.IsValid(), "Cannot build lighting from an invalid cubemap");
	FCubemap Clamped = Source;
	// Clamping comes before the chain is built; otherwise a very bright or NaN texel would already
	// be averaged into the smaller levels.
	ClampRadiance(Clamped, Settings.MaxRadiance);

	FIblData Data;
	Data.Environment = BuildCubemapChain(Clamped);
	// Nine coefficients hold no fine detail, so a level of at most 64 texels per side is enough
	// and far cheaper. A chain that stops early at an odd size, such as 130 then 65, falls back to
	// its last level.
	const auto Projected = std::find_if(Data.Environment.Levels.begin(), Data.Environment.Levels.end(),
	                                    [](const FCubemap& Level) { return Level.Size <= 64; });
	const FCubemap& ShSource = Projected != Data.Environment.Levels.end() ? *Projected : Data.Environment.Levels.back();
	Data.Irradiance = BuildIrradianceCubemap(ComputeSphericalHarmonics(ShSource), Settings.IrradianceSize);
	Data.Specular = BuildSpecularChain(Data.Environment, Settings.SpecularSize, Settings.SpecularSamples);
	return Data;
}

FCubemap MakeProceduralSky(std::uint32_t FaceSize)
{
	CORE_CHECK(FaceSize > 0, "The cubemap size must be positive");
	// Must be unit length, since the dot product below is compared as a cosine.
	const glm::vec3 Sun(0.37139067f, 0.74278134f, 0.557086f);
	return MakeCubemapFromDirections(
	    FaceSize,
	    [&Sun](const glm::vec3& D)
	    {
		    glm::vec3 Color;
		    if (D.y >= 0.0f)
		    {
			    // L is 1 at the horizon and 0 straight up, so the pale colour fades into blue; the
			    // power keeps the pale band low.
			    const float L = std::pow(1.0f - D.y, 3.0f);
			    Color = L * glm::vec3(0.85f, 0.88f, 0.92f) + (1.0f - L) * glm::vec3(0.18f, 0.32f, 0.62f);
		    }
		    else
		    {
			    const float L = std::pow(1.0f + D.y, 4.0f);
			    Color = L * glm::vec3(0.425f, 0.44f, 0.46f) + (1.0f - L) * glm::vec3(0.072f, 0.066f, 0.06f);
		    }
		    const float S = glm::dot(D, Sun);
		    // Limits the glow to the half of the sky that faces the sun; the even power would
		    // otherwise create a second glow opposite it.
		    if (S > 0.0f)
		    {
			    const float Glow = 0.6f * std::pow(S, 64.0f);
			    Color += glm::vec3(Glow, 0.9f * Glow, 0.7f * Glow);
		    }
		    // A cosine threshold of about 2.5 degrees around the sun direction; the disc is added
		    // on top of the glow.
		    if (S > 0.99904823f)
		    {
			    Color += glm::vec3(40.0f, 36.0f, 30.0f);
		    }
		    return Color;
	    });
}
