#include "KorvoAssets/GltfAccessors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
template <typename T> std::vector<std::uint8_t> ToBytes(const std::vector<T>& Values)
{
	std::vector<std::uint8_t> Bytes(Values.size() * sizeof(T));
	std::memcpy(Bytes.data(), Values.data(), Bytes.size());
	return Bytes;
}

FAccessorSource MakeSource(const std::vector<std::uint8_t>& Bytes, EGltfComponentType Type, std::uint32_t Count,
                           std::uint32_t Components = 1)
{
	FAccessorSource Source;
	Source.Data = Bytes;
	Source.Count = Count;
	Source.ComponentType = static_cast<std::uint32_t>(Type);
	Source.ComponentCount = Components;
	return Source;
}
} // namespace

TEST(GltfAccessorsTests, ComponentSizesFollowTheGltfCodes)
{
	EXPECT_EQ(GetComponentSize(5120), 1u);
	EXPECT_EQ(GetComponentSize(5121), 1u);
	EXPECT_EQ(GetComponentSize(5122), 2u);
	EXPECT_EQ(GetComponentSize(5123), 2u);
	EXPECT_EQ(GetComponentSize(5124), 0u);
	EXPECT_EQ(GetComponentSize(5125), 4u);
	EXPECT_EQ(GetComponentSize(5126), 4u);
	EXPECT_EQ(GetComponentSize(0), 0u);
}

TEST(GltfAccessorsTests, ReadsPackedAndStridedElements)
{
	const std::vector<std::uint8_t> Bytes = ToBytes(std::vector<float>{1, 2, 3, 9, 4, 5, 6, 9});
	FAccessorSource Packed = MakeSource(Bytes, EGltfComponentType::Float, 2, 3);
	const TResult<std::vector<float>> PackedFloats = DecodeFloatAccessor(Packed);
	ASSERT_TRUE(PackedFloats) << PackedFloats.Error;
	EXPECT_EQ(PackedFloats.Value, (std::vector<float>{1, 2, 3, 9, 4, 5}));

	FAccessorSource Strided = Packed;
	Strided.Stride = 16;
	const TResult<std::vector<float>> StridedFloats = DecodeFloatAccessor(Strided);
	ASSERT_TRUE(StridedFloats) << StridedFloats.Error;
	EXPECT_EQ(StridedFloats.Value, (std::vector<float>{1, 2, 3, 4, 5, 6}));

	// An unaligned view: the decoder copies bytes instead of casting pointers.
	std::vector<std::uint8_t> Shifted(1, 0);
	Shifted.insert(Shifted.end(), Bytes.begin(), Bytes.end());
	FAccessorSource Unaligned = Packed;
	Unaligned.Data = std::span<const std::uint8_t>(Shifted).subspan(1);
	EXPECT_EQ(DecodeFloatAccessor(Unaligned).Value, PackedFloats.Value);
}

TEST(GltfAccessorsTests, NormalisedIntegersMapToUnitRanges)
{
	const std::vector<std::uint8_t> SignedBytes = ToBytes(std::vector<std::int8_t>{127, -127, -128, 0});
	FAccessorSource Signed = MakeSource(SignedBytes, EGltfComponentType::Int8, 4);
	Signed.bNormalized = true;
	EXPECT_EQ(DecodeFloatAccessor(Signed).Value, (std::vector<float>{1, -1, -1, 0}));

	const std::vector<std::uint8_t> Shorts = ToBytes(std::vector<std::uint16_t>{65535, 0});
	FAccessorSource Unsigned = MakeSource(Shorts, EGltfComponentType::UInt16, 2);
	Unsigned.bNormalized = true;
	EXPECT_EQ(DecodeFloatAccessor(Unsigned).Value, (std::vector<float>{1, 0}));
	Unsigned.bNormalized = false;
	EXPECT_EQ(DecodeFloatAccessor(Unsigned).Value, (std::vector<float>{65535, 0}));
}

TEST(GltfAccessorsTests, RefusesLayoutsThatLeaveTheView)
{
	const std::vector<std::uint8_t> Floats = ToBytes(std::vector<float>{1, 2, 3, 4, 5, 6});
	const FAccessorSource Base = MakeSource(Floats, EGltfComponentType::Float, 2, 3);
	struct FCase
	{
		const char* Name;
		FAccessorSource Source;
		const char* Error; // empty when it must decode
	};
	auto With = [&Base](auto Change)
	{
		FAccessorSource Source = Base;
		Change(Source);
		return Source;
	};
	const FCase Cases[] = {
	    {"ends at the view's end", Base, ""},
	    {"signed 32-bit", With([](FAccessorSource& S) { S.ComponentType = 5124; }), "Unknown component type 5124"},
	    {"no components", With([](FAccessorSource& S) { S.ComponentCount = 0; }),
	     "An accessor element needs 1 to 16 components"},
	    {"17 components", With([](FAccessorSource& S) { S.ComponentCount = 17; }),
	     "An accessor element needs 1 to 16 components"},
	    {"no elements", With([](FAccessorSource& S) { S.Count = 0; }), "An accessor needs at least one element"},
	    {"stride below element", With([](FAccessorSource& S) { S.Stride = 8; }),
	     "The byte stride is smaller than one element"},
	    {"stride not a multiple",
	     With(
	         [](FAccessorSource& S)
	         {
		         S.ComponentCount = 1;
		         S.Stride = 6;
	         }),
	     "The byte stride must be a multiple of the component size"},
	    {"offset not a multiple", With([](FAccessorSource& S) { S.Offset = 2; }),
	     "The accessor offset must be a multiple of the component size"},
	    {"one byte too many", With([](FAccessorSource& S) { S.Offset = 4; }),
	     "The accessor reaches past the end of its buffer view"},
	    {"offset past the end", With([](FAccessorSource& S) { S.Offset = 400; }),
	     "The accessor reaches past the end of its buffer view"},
	    {"huge count", With([](FAccessorSource& S) { S.Count = 4294967295u; }),
	     "The accessor reaches past the end of its buffer view"},
	    {"normalised float", With([](FAccessorSource& S) { S.bNormalized = true; }),
	     "Only 8 and 16 bit integer components can be normalised"},
	    {"normalised uint32",
	     With(
	         [](FAccessorSource& S)
	         {
		         S.bNormalized = true;
		         S.ComponentType = 5125;
	         }),
	     "Only 8 and 16 bit integer components can be normalised"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<std::vector<float>> Result = DecodeFloatAccessor(Case.Source);
		EXPECT_EQ(bool(Result), Case.Error[0] == '\0') << Case.Name;
		EXPECT_EQ(Result.Error, Case.Error) << Case.Name;
	}
}

TEST(GltfAccessorsTests, ANonFiniteFloatFailsTheWholeAccessor)
{
	const std::vector<std::uint8_t> Bytes = ToBytes(std::vector<float>{1, 2, std::numeric_limits<float>::quiet_NaN()});
	const TResult<std::vector<float>> Result = DecodeFloatAccessor(MakeSource(Bytes, EGltfComponentType::Float, 3));
	EXPECT_FALSE(Result);
	EXPECT_EQ(Result.Error, "The accessor contains a NaN or infinity");
	EXPECT_TRUE(Result.Value.empty());
}

TEST(GltfAccessorsTests, IndicesAreWidenedUnsignedScalars)
{
	const std::vector<std::uint8_t> Bytes = {0, 255};
	const TResult<std::vector<std::uint32_t>> Small =
	    DecodeIndexAccessor(MakeSource(Bytes, EGltfComponentType::UInt8, 2));
	ASSERT_TRUE(Small) << Small.Error;
	EXPECT_EQ(Small.Value, (std::vector<std::uint32_t>{0, 255}));

	const std::vector<std::uint8_t> Wide = ToBytes(std::vector<std::uint32_t>{7, 4000000000u});
	EXPECT_EQ(DecodeIndexAccessor(MakeSource(Wide, EGltfComponentType::UInt32, 2)).Value,
	          (std::vector<std::uint32_t>{7, 4000000000u}));

	EXPECT_EQ(DecodeIndexAccessor(MakeSource(Wide, EGltfComponentType::Int16, 2)).Error,
	          "Indices must be unsigned 8, 16 or 32 bit integers");
	EXPECT_EQ(DecodeIndexAccessor(MakeSource(Wide, EGltfComponentType::Float, 2)).Error,
	          "Indices must be unsigned 8, 16 or 32 bit integers");
	EXPECT_EQ(DecodeIndexAccessor(MakeSource(Wide, EGltfComponentType::UInt16, 2, 2)).Error,
	          "An index accessor must be scalar");
	EXPECT_EQ(DecodeIndexAccessor(MakeSource(Wide, EGltfComponentType::UInt32, 3)).Error,
	          "The accessor reaches past the end of its buffer view");
}
