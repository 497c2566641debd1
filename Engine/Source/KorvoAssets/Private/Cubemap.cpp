/*
 * Samples, shrinks and encodes cubemaps stored as six square faces of linear texels. A direction
 * is mapped to a face and a position on it, and the inverse mapping must keep the same face order
 * and axis signs, or images come out mirrored or swapped. Chains hold successive halvings of a
 * cubemap, and sampling blends between two neighbouring levels. The half-float functions at the
 * end convert texels to a 16-bit form and back.
 */
#include "KorvoAssets/Cubemap.h"

#include "KorvoCore/Assert.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool FCubemap::IsValid() const
{
	if (Size == 0)
	{
		return false;
	}
	const std::size_t Count = std::size_t(Size) * Size;
	return std::all_of(Faces.begin(), Faces.end(), [Count](const auto& Face) { return Face.size() == Count; });
}

// Bilinear lookup within a single face; neighbours past an edge are clamped, not fetched from the
// adjoining face. Texel centres sit at half steps: with Size 4 and U 0.5, Fx is 1.5, so columns 1
// and 2 are mixed equally.
glm::vec3 FCubemap::Sample(const glm::vec3& Direction) const
{
	std::uint32_t Face = 0;
	float U = 0.0f;
	float V = 0.0f;
	DirectionToCubeFaceUv(Direction, Face, U, V);
	const float Extent = static_cast<float>(Size);
	const float Fx = U * Extent - 0.5f;
	const float Fy = V * Extent - 0.5f;
	const float X0f = std::floor(Fx);
	const float Y0f = std::floor(Fy);
	const float Tx = Fx - X0f;
	const float Ty = Fy - Y0f;
	const int Last = static_cast<int>(Size) - 1;
	// Clamped before the conversion, so an infinite direction component cannot index out of range.
	auto ClampIndex = [Last](float Value)
	{
		// The negated test sends NaN to index 0 along with negative values.
		if (!(Value >= 0.0f))
		{
			return 0u;
		}
		return static_cast<std::uint32_t>(std::min(Value, static_cast<float>(Last)));
	};
	const std::uint32_t X0 = ClampIndex(X0f);
	const std::uint32_t X1 = ClampIndex(X0f + 1.0f);
	const std::uint32_t Y0 = ClampIndex(Y0f);
	const std::uint32_t Y1 = ClampIndex(Y0f + 1.0f);
	const glm::vec3 Top = (1.0f - Tx) * Texel(Face, X0, Y0) + Tx * Texel(Face, X1, Y0);
	const glm::vec3 Bottom = (1.0f - Tx) * Texel(Face, X0, Y1) + Tx * Texel(Face, X1, Y1);
	return (1.0f - Ty) * Top + Ty * Bottom;
}

// Faces run +X, -X, +Y, -Y, +Z, -Z. U and V go from 0 to 1, and the result lies on the cube
// surface, so it is not unit length except at a face centre.
glm::vec3 CubeFaceUvToDirection(std::uint32_t Face, float U, float V)
{
	const float A = 2.0f * U - 1.0f;
	const float B = 2.0f * V - 1.0f;
	switch (Face)
	{
	case 0:
		return glm::vec3(1.0f, -B, -A);
	case 1:
		return glm::vec3(-1.0f, -B, A);
	case 2:
		return glm::vec3(A, 1.0f, B);
	case 3:
		return glm::vec3(A, -1.0f, -B);
	case 4:
		return glm::vec3(A, -B, 1.0f);
	default:
		CORE_CHECK(Face == 5, "Invalid cube face {}", Face);
		return glm::vec3(-A, -B, -1.0f);
	}
}

// The largest component picks the face, with ties going to X, then Y. Example: (2, -1, 1) lands on
// face 0 with Sc = -1 and Tc = 1, hence U = 0.25 and V = 0.75. The direction need not be
// normalised, because the division by Ma removes its length.
void DirectionToCubeFaceUv(const glm::vec3& Direction, std::uint32_t& OutFace, float& OutU, float& OutV)
{
	const float Ax = std::abs(Direction.x);
	const float Ay = std::abs(Direction.y);
	const float Az = std::abs(Direction.z);
	float Ma = 0.0f;
	float Sc = 0.0f;
	float Tc = 0.0f;
	if (Ax >= Ay && Ax >= Az)
	{
		Ma = Ax;
		OutFace = Direction.x > 0.0f ? 0u : 1u;
		Sc = Direction.x > 0.0f ? -Direction.z : Direction.z;
		Tc = -Direction.y;
	}
	else if (Ay >= Az)
	{
		Ma = Ay;
		OutFace = Direction.y > 0.0f ? 2u : 3u;
		Sc = Direction.x;
		Tc = Direction.y > 0.0f ? Direction.z : -Direction.z;
	}
	else
	{
		Ma = Az;
		OutFace = Direction.z > 0.0f ? 4u : 5u;
		Sc = Direction.z > 0.0f ? Direction.x : -Direction.x;
		Tc = -Direction.y;
	}
	CORE_CHECK(Ma > 0.0f, "Cannot find the cube face of a zero direction");
	OutU = (Sc / Ma + 1.0f) * 0.5f;
	OutV = (Tc / Ma + 1.0f) * 0.5f;
}

// The fraction of Level is the blend weight: 1.25 takes 0.75 of level 1 and 0.25 of level 2.
// Levels outside the chain are clamped to its ends.
glm::vec3 SampleCubemapChain(const FCubemapChain& Chain, const glm::vec3& Direction, float Level)
{
	CORE_CHECK(!Chain.Levels.empty(), "Cannot sample an empty cubemap chain");
	const float LastLevel = static_cast<float>(Chain.Levels.size() - 1);
	// A NaN level would survive the clamp and index nothing sensible.
	const float Clamped = std::isnan(Level) ? 0.0f : std::clamp(Level, 0.0f, LastLevel);
	const std::size_t I = static_cast<std::size_t>(std::floor(Clamped));
	const float F = Clamped - static_cast<float>(I);
	const std::size_t J = std::min(Chain.Levels.size() - 1, I + 1);
	if (F <= 0.0f || J == I)
	{
		return Chain.Levels[I].Sample(Direction);
	}
	return (1.0f - F) * Chain.Levels[I].Sample(Direction) + F * Chain.Levels[J].Sample(Direction);
}

FCubemap MakeConstantCubemap(std::uint32_t Size, const glm::vec3& Color)
{
	FCubemap Cube;
	Cube.Size = Size;
	for (auto& Face : Cube.Faces)
	{
		Face.assign(std::size_t(Size) * Size, Color);
	}
	return Cube;
}

FCubemap DownsampleCubemap(const FCubemap& Source)
{
	CORE_CHECK(Source.IsValid(), "Cannot downsample an invalid cubemap");
	// Odd sizes above 1 would leave a row and a column without a partner; size 1 is returned
	// unchanged.
	CORE_CHECK(Source.Size == 1 || Source.Size % 2 == 0, "Cubemap size {} cannot be halved", Source.Size);
	if (Source.Size == 1)
	{
		return Source;
	}
	FCubemap Result;
	Result.Size = Source.Size / 2;
	for (std::uint32_t Face = 0; Face < 6; ++Face)
	{
		Result.Faces[Face].resize(std::size_t(Result.Size) * Result.Size);
		for (std::uint32_t Y = 0; Y < Result.Size; ++Y)
		{
			for (std::uint32_t X = 0; X < Result.Size; ++X)
			{
				Result.Texel(Face, X, Y) =
				    0.25f * (((Source.Texel(Face, 2 * X, 2 * Y) + Source.Texel(Face, 2 * X + 1, 2 * Y)) +
				              Source.Texel(Face, 2 * X, 2 * Y + 1)) +
				             Source.Texel(Face, 2 * X + 1, 2 * Y + 1));
			}
		}
	}
	return Result;
}

// Halves until the size is 1 or odd, so the chain need not reach one texel: 12 gives levels of 12,
// 6 and 3.
FCubemapChain BuildCubemapChain(const FCubemap& Source)
{
	FCubemapChain Chain;
	Chain.Levels.push_back(Source);
	while (Chain.Levels.back().Size > 1 && Chain.Levels.back().Size % 2 == 0)
	{
		FCubemap Half = DownsampleCubemap(Chain.Levels.back());
		Chain.Levels.push_back(std::move(Half));
	}
	return Chain;
}

// Rounds to the nearest half float, ties to even. NaN becomes 0 and large values, infinity
// included, become the largest finite half, so the result is always finite.
std::uint16_t FloatToHalf(float Value)
{
	if (std::isnan(Value))
	{
		return 0;
	}
	const std::uint16_t Sign = std::signbit(Value) ? 0x8000u : 0u;
	const float Magnitude = std::abs(Value);
	// 65520 lies midway between the largest half, 65504, and 65536; from there on rounding would
	// overflow.
	if (Magnitude >= 65520.0f)
	{
		return static_cast<std::uint16_t>(Sign | 0x7BFFu);
	}
	// Below 2^-14 halves are subnormal and count in units of 2^-24. A value that rounds up to 1024
	// units gives the bits of the smallest normal half, so no carry is needed here.
	if (Magnitude < 0.00006103515625f)
	{
		// Exact scaling by a power of two, then round half to even (the default mode).
		return static_cast<std::uint16_t>(Sign | static_cast<std::uint16_t>(std::nearbyint(Magnitude * 16777216.0f)));
	}
	int Exponent = 0;
	// frexp returns a mantissa from 0.5 up to 1, while a half stores one from 1 up to 2. Doubling
	// it lowers the exponent by one, hence the bias of 14 instead of 15. For 1.0 this gives Q = 0
	// and exponent field 15, which is 0x3C00.
	const float Mantissa = std::frexp(Magnitude, &Exponent);
	const int Q = static_cast<int>(std::nearbyint((2.0f * Mantissa - 1.0f) * 1024.0f));
	// Rounding can fill the mantissa completely; it then restarts at 0 with the next exponent.
	// 1.9999 thus becomes 2.0.
	const int MantissaField = Q == 1024 ? 0 : Q;
	const int ExponentField = Q == 1024 ? Exponent + 15 : Exponent + 14;
	return static_cast<std::uint16_t>(Sign | MantissaField | (ExponentField << 10));
}

// Also decodes infinity and NaN, which FloatToHalf does not produce but foreign data may contain.
float HalfToFloat(std::uint16_t Half)
{
	const bool bNegative = (Half & 0x8000u) != 0;
	const int Exponent = (Half >> 10) & 0x1F;
	const int Mantissa = Half & 0x3FF;
	if (Exponent == 31)
	{
		if (Mantissa != 0)
		{
			return std::numeric_limits<float>::quiet_NaN();
		}
		return bNegative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
	}
	const float Magnitude = Exponent == 0 ? std::ldexp(static_cast<float>(Mantissa), -24)
	                                      : std::ldexp(1.0f + static_cast<float>(Mantissa) / 1024.0f, Exponent - 15);
	return bNegative ? -Magnitude : Magnitude;
}

std::vector<std::uint16_t> ToHalfRgba(const std::vector<glm::vec3>& Texels)
{
	std::vector<std::uint16_t> Halves;
	Halves.reserve(Texels.size() * 4);
	for (const glm::vec3& Texel : Texels)
	{
		Halves.push_back(FloatToHalf(Texel.r));
		Halves.push_back(FloatToHalf(Texel.g));
		Halves.push_back(FloatToHalf(Texel.b));
		// 0x3C00 is 1.0 as a half: an opaque alpha that pads the texel to four channels.
		Halves.push_back(0x3C00u);
	}
	return Halves;
}
