/*
 * Builds small glTF accessors in memory and checks that the decoders return exact values or exact
 * error texts. A test turns typed values into raw bytes, wraps them in an FAccessorSource that
 * views those bytes, adjusts stride, offset or normalisation, and then decodes. Because the source
 * does not own its data, the byte vector has to be a named object that outlives it. The layout
 * table is shared by the full float decoder and by the check that reads floats in place, so both
 * face the same padded and packed data. The later tests move one bad value through long accessors,
 * where the scan works in blocks and parts.
 */
#include "KorvoAssets/GltfAccessors.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
// Copies the values' memory unchanged, so the bytes come out in the host's own order and T must be
// trivially copyable. Two uint16 values give 4 bytes, three floats give 12.
template <typename T> std::vector<std::uint8_t> ToBytes(const std::vector<T>& Values)
{
	std::vector<std::uint8_t> Bytes(Values.size() * sizeof(T));
	std::memcpy(Bytes.data(), Values.data(), Bytes.size());
	return Bytes;
}

// The source views Bytes rather than copying them, so a temporary vector passed here is gone by
// the next statement. Offset, stride and normalisation stay at their defaults, which the tests
// rely on to mean a packed accessor starting at byte 0; a test that needs something else sets it
// on the returned source.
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
	// The signed 32-bit code gets size 0, the same answer as the unknown code 0 below, because
	// glTF does not allow it for accessors. Size 0 therefore means "not a usable type".
	EXPECT_EQ(GetComponentSize(5124), 0u);
	EXPECT_EQ(GetComponentSize(5125), 4u);
	EXPECT_EQ(GetComponentSize(5126), 4u);
	EXPECT_EQ(GetComponentSize(0), 0u);
}

TEST(GltfAccessorsTests, ReadsPackedAndStridedElements)
{
	// The two 9s are data or padding depending on the stride. Packed, two 12-byte elements cover
	// the first 24 bytes and give 1, 2, 3, 9, 4, 5. With stride 16 the second element starts at
	// byte 16, so both 9s are skipped and the result is 1 to 6.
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
	// The span is taken after the insert, because growing Shifted can move its storage and leave
	// an earlier span dangling. It covers the same 32 bytes as Bytes, one byte further into the
	// allocation.
	Unaligned.Data = std::span<const std::uint8_t>(Shifted).subspan(1);
	EXPECT_EQ(DecodeFloatAccessor(Unaligned).Value, PackedFloats.Value);
}

TEST(GltfAccessorsTests, NormalisedIntegersMapToUnitRanges)
{
	// Signed values are divided by 127 and held at -1 from below: -127 gives exactly -1, and -128,
	// which would give about -1.008, gives -1 as well.
	const std::vector<std::uint8_t> SignedBytes = ToBytes(std::vector<std::int8_t>{127, -127, -128, 0});
	FAccessorSource Signed = MakeSource(SignedBytes, EGltfComponentType::Int8, 4);
	Signed.bNormalized = true;
	EXPECT_EQ(DecodeFloatAccessor(Signed).Value, (std::vector<float>{1, -1, -1, 0}));

	const std::vector<std::uint8_t> Shorts = ToBytes(std::vector<std::uint16_t>{65535, 0});
	FAccessorSource Unsigned = MakeSource(Shorts, EGltfComponentType::UInt16, 2);
	Unsigned.bNormalized = true;
	EXPECT_EQ(DecodeFloatAccessor(Unsigned).Value, (std::vector<float>{1, 0}));
	// The same bytes without the flag keep their integer value: 65535 stays 65535 instead of
	// becoming 1, and a float holds it exactly.
	Unsigned.bNormalized = false;
	EXPECT_EQ(DecodeFloatAccessor(Unsigned).Value, (std::vector<float>{65535, 0}));
}

TEST(GltfAccessorsTests, RefusesLayoutsThatLeaveTheView)
{
	// Six floats are 24 bytes, and two elements of three components use them to the last byte. The
	// base case is therefore valid with no slack, and small changes to offset or count push it
	// over the end.
	const std::vector<std::uint8_t> Floats = ToBytes(std::vector<float>{1, 2, 3, 4, 5, 6});
	const FAccessorSource Base = MakeSource(Floats, EGltfComponentType::Float, 2, 3);
	struct FCase
	{
		const char* Name;
		FAccessorSource Source;
		const char* Error; // empty when it must decode
	};
	// Works on a copy, so a row differs from the valid base only by its own change. The copies
	// still view Floats, which stays alive for the whole test.
	auto With = [&Base](auto Change)
	{
		FAccessorSource Source = Base;
		Change(Source);
		return Source;
	};
	// Some rows fix the order of the checks as well as their text. Offset 2 breaks the
	// multiple-of-4 rule but also ends at byte 26 of 24, so the multiple rule has to be tested
	// before the range. Offset 4 satisfies the multiple rule and ends at 28, which leaves the
	// range error. The huge count asks for more than 51 billion bytes, a size that does not fit in
	// 32 bits.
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
		         // One component makes the element 4 bytes, so stride 6 is large enough and breaks
		         // just the multiple rule. With the base's three components it would also be
		         // smaller than the 12-byte element.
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
		         // An unsigned 32-bit component is also 4 bytes, so the layout still fits the view
		         // and normalisation is the sole reason to refuse it.
		         S.bNormalized = true;
		         S.ComponentType = 5125;
	         }),
	     "Only 8 and 16 bit integer components can be normalised"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<std::vector<float>> Result = DecodeFloatAccessor(Case.Source);
		// An empty expected text marks the row that must decode. The comparison below covers that
		// row too, since a successful result has to carry an empty Error.
		EXPECT_EQ(bool(Result), Case.Error[0] == '\0') << Case.Name;
		EXPECT_EQ(Result.Error, Case.Error) << Case.Name;
	}
}

TEST(GltfAccessorsTests, ANonFiniteFloatFailsTheWholeAccessor)
{
	// The NaN comes last, after two good values, so a decoder that stored components as it went
	// would already hold 1 and 2 when it fails.
	const std::vector<std::uint8_t> Bytes = ToBytes(std::vector<float>{1, 2, std::numeric_limits<float>::quiet_NaN()});
	const TResult<std::vector<float>> Result = DecodeFloatAccessor(MakeSource(Bytes, EGltfComponentType::Float, 3));
	EXPECT_FALSE(Result);
	EXPECT_EQ(Result.Error, "The accessor contains a NaN or infinity");
	// A failed decode hands back no partial data.
	EXPECT_TRUE(Result.Value.empty());
}

TEST(GltfAccessorsTests, IndicesAreWidenedUnsignedScalars)
{
	// 255 has its top bit set: sign extension would turn it into 4294967295 instead of 255.
	const std::vector<std::uint8_t> Bytes = {0, 255};
	const TResult<std::vector<std::uint32_t>> Small =
	    DecodeIndexAccessor(MakeSource(Bytes, EGltfComponentType::UInt8, 2));
	ASSERT_TRUE(Small) << Small.Error;
	EXPECT_EQ(Small.Value, (std::vector<std::uint32_t>{0, 255}));

	// 4000000000 is above the signed 32-bit maximum of 2147483647, so a detour through a signed
	// integer would show here.
	const std::vector<std::uint8_t> Wide = ToBytes(std::vector<std::uint32_t>{7, 4000000000u});
	EXPECT_EQ(DecodeIndexAccessor(MakeSource(Wide, EGltfComponentType::UInt32, 2)).Value,
	          (std::vector<std::uint32_t>{7, 4000000000u}));

	// Two int16 values need 4 of the 8 available bytes, so the range is fine and the type itself
	// is what gets refused.
	EXPECT_EQ(DecodeIndexAccessor(MakeSource(Wide, EGltfComponentType::Int16, 2)).Error,
	          "Indices must be unsigned 8, 16 or 32 bit integers");
	EXPECT_EQ(DecodeIndexAccessor(MakeSource(Wide, EGltfComponentType::Float, 2)).Error,
	          "Indices must be unsigned 8, 16 or 32 bit integers");
	// Two elements of two uint16 components fill the 8 bytes exactly, which leaves the scalar rule
	// as the one broken.
	EXPECT_EQ(DecodeIndexAccessor(MakeSource(Wide, EGltfComponentType::UInt16, 2, 2)).Error,
	          "An index accessor must be scalar");
	// Three 4-byte indices need 12 bytes but the view has 8.
	EXPECT_EQ(DecodeIndexAccessor(MakeSource(Wide, EGltfComponentType::UInt32, 3)).Error,
	          "The accessor reaches past the end of its buffer view");
}

TEST(GltfAccessorsTests, DecodedIndicesCarryTheirLargest)
{
	// Max is the largest index among the elements the accessor selects, not among all values in
	// Bytes. A Stride of 0 means packed.
	struct FRow
	{
		const char* Name;
		std::vector<std::uint8_t> Bytes;
		EGltfComponentType Type;
		std::uint32_t Count;
		std::uint32_t Stride;
		std::uint32_t Max;
	};
	// The rows put the largest value in the middle, at the end and alone, where 0 is a real
	// maximum. In the strided row, stride 4 over 2-byte values selects 4, 6 and 2, so Max is 6,
	// while a scan of the whole buffer would report 902.
	const std::vector<FRow> Rows = {
	    {"bytes", {3, 255, 0, 9}, EGltfComponentType::UInt8, 4, 0, 255},
	    {"shorts, largest last", ToBytes(std::vector<std::uint16_t>{1, 2, 65535}), EGltfComponentType::UInt16, 3, 0,
	     65535},
	    {"ints", ToBytes(std::vector<std::uint32_t>{7, 4000000000u, 5}), EGltfComponentType::UInt32, 3, 0, 4000000000u},
	    {"one zero", ToBytes(std::vector<std::uint32_t>{0}), EGltfComponentType::UInt32, 1, 0, 0},
	    // Every other short: the skipped ones are larger and must not count.
	    {"strided", ToBytes(std::vector<std::uint16_t>{4, 900, 6, 901, 2, 902}), EGltfComponentType::UInt16, 3, 4, 6},
	};
	for (const FRow& Row : Rows)
	{
		FAccessorSource Source = MakeSource(Row.Bytes, Row.Type, Row.Count);
		Source.Stride = Row.Stride;
		const TResult<FDecodedIndices> Decoded = DecodeIndexAccessorWithMax(Source);
		ASSERT_TRUE(Decoded) << Row.Name << ": " << Decoded.Error;
		EXPECT_EQ(Decoded.Value.Max, Row.Max) << Row.Name;
		// Both entry points decode the same source, so tracking the maximum must not alter the
		// indices.
		EXPECT_EQ(Decoded.Value.Indices, DecodeIndexAccessor(Source).Value) << Row.Name;
	}
}

namespace
{
// Element after element, each padded to Stride bytes with 0xFF (a NaN when read as a float),
// so any read of the padding shows up in the result.
template <typename T>
std::vector<std::uint8_t> MakeStridedBytes(const std::vector<T>& Values, std::uint32_t Components, std::uint32_t Stride)
{
	// Stride must be at least Components * sizeof(T); a smaller one makes elements overlap and
	// lets the last copy run past the buffer. Six floats in threes with stride 20 give 2 elements
	// and 40 bytes: 12 bytes of data at 0 and at 20, each followed by 8 bytes of 0xFF. The last
	// element is padded too.
	const std::size_t Count = Values.size() / Components;
	std::vector<std::uint8_t> Bytes(Count * Stride, 0xFF);
	for (std::size_t Element = 0; Element < Count; ++Element)
	{
		std::memcpy(Bytes.data() + Element * Stride, Values.data() + Element * Components, Components * sizeof(T));
	}
	return Bytes;
}

// One accessor layout with its decoded result. The element count is not stored: the tests derive
// it as Expected.size() / Components, so Expected has to hold whole elements.
struct FLayoutCase
{
	const char* Name;
	EGltfComponentType Type;
	bool bNormalized;
	std::uint32_t Components;
	std::uint32_t Stride; // 0 = tightly packed
	std::vector<std::uint8_t> Bytes;
	// Components in element order, with the padding left out.
	std::vector<float> Expected;
};

std::vector<FLayoutCase> MakeLayoutCases()
{
	// Two 16-component elements; the second is the negated first, so a component taken from the
	// wrong element has the wrong sign. Stride 68 adds one padding float to the 64 bytes of a
	// matrix.
	const std::vector<float> Mat4 = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,  12,  13,  14,  15,  16,
	                                 -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15, -16};
	// Results are compared exactly, so the decoder must round as the float divisions written here
	// do. 51 / 255 and 13107 / 65535 both give 0.2, and int16 -32768 is held at -1 like -32767.
	// The uint32 value 16777217 is 2^24 + 1, which a float cannot hold, so 16777216 is expected.
	return {
	    {"packed float VEC3",
	     EGltfComponentType::Float,
	     false,
	     3,
	     0,
	     ToBytes(std::vector<float>{1, -2, 3.5f, 4, 5, 6}),
	     {1, -2, 3.5f, 4, 5, 6}},
	    {"interleaved float VEC3",
	     EGltfComponentType::Float,
	     false,
	     3,
	     20,
	     MakeStridedBytes(std::vector<float>{1, -2, 3.5f, 4, 5, 6}, 3, 20),
	     {1, -2, 3.5f, 4, 5, 6}},
	    {"packed float MAT4", EGltfComponentType::Float, false, 16, 0, ToBytes(Mat4), Mat4},
	    {"interleaved float MAT4", EGltfComponentType::Float, false, 16, 68, MakeStridedBytes(Mat4, 16, 68), Mat4},
	    {"interleaved float of 5 components",
	     EGltfComponentType::Float,
	     false,
	     5,
	     24,
	     MakeStridedBytes(std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5, 24),
	     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
	    {"packed normalised int8 VEC3",
	     EGltfComponentType::Int8,
	     true,
	     3,
	     0,
	     ToBytes(std::vector<std::int8_t>{127, -128, 0, -127, 64, 1}),
	     {1, -1, 0, -1, 64 / 127.0f, 1 / 127.0f}},
	    {"interleaved normalised int8 VEC3",
	     EGltfComponentType::Int8,
	     true,
	     3,
	     4,
	     MakeStridedBytes(std::vector<std::int8_t>{127, -128, 0, -127, 64, 1}, 3, 4),
	     {1, -1, 0, -1, 64 / 127.0f, 1 / 127.0f}},
	    {"int8 VEC2 as integers",
	     EGltfComponentType::Int8,
	     false,
	     2,
	     0,
	     ToBytes(std::vector<std::int8_t>{-128, 127}),
	     {-128, 127}},
	    {"packed normalised uint8 VEC4",
	     EGltfComponentType::UInt8,
	     true,
	     4,
	     0,
	     ToBytes(std::vector<std::uint8_t>{255, 0, 51, 1}),
	     {1, 0, 0.2f, 1 / 255.0f}},
	    {"interleaved uint8 VEC2 as integers",
	     EGltfComponentType::UInt8,
	     false,
	     2,
	     4,
	     MakeStridedBytes(std::vector<std::uint8_t>{200, 3, 7, 255}, 2, 4),
	     {200, 3, 7, 255}},
	    {"packed normalised int16 VEC2",
	     EGltfComponentType::Int16,
	     true,
	     2,
	     0,
	     ToBytes(std::vector<std::int16_t>{32767, -32768, 0, 16384}),
	     {1, -1, 0, 16384 / 32767.0f}},
	    {"interleaved int16 VEC3 as integers",
	     EGltfComponentType::Int16,
	     false,
	     3,
	     8,
	     MakeStridedBytes(std::vector<std::int16_t>{-5, 6, -32768, 32767, 0, 1}, 3, 8),
	     {-5, 6, -32768, 32767, 0, 1}},
	    {"interleaved normalised uint16 VEC2",
	     EGltfComponentType::UInt16,
	     true,
	     2,
	     8,
	     MakeStridedBytes(std::vector<std::uint16_t>{65535, 0, 13107, 1}, 2, 8),
	     {1, 0, 0.2f, 1 / 65535.0f}},
	    {"packed uint16 SCALAR as integers",
	     EGltfComponentType::UInt16,
	     false,
	     1,
	     0,
	     ToBytes(std::vector<std::uint16_t>{65535, 2}),
	     {65535, 2}},
	    {"interleaved uint32 SCALAR",
	     EGltfComponentType::UInt32,
	     false,
	     1,
	     8,
	     MakeStridedBytes(std::vector<std::uint32_t>{16777217u, 9}, 1, 8),
	     {16777216.0f, 9}},
	};
}
} // namespace

TEST(GltfAccessorsTests, EveryComponentTypeAndLayoutDecodesToTheSameFloats)
{
	// The range loop keeps the returned vector alive until it ends, so the sources may view
	// Case.Bytes.
	for (const FLayoutCase& Case : MakeLayoutCases())
	{
		FAccessorSource Source = MakeSource(
		    Case.Bytes, Case.Type, static_cast<std::uint32_t>(Case.Expected.size() / Case.Components), Case.Components);
		Source.Stride = Case.Stride;
		Source.bNormalized = Case.bNormalized;
		const TResult<std::vector<float>> Floats = DecodeFloatAccessor(Source);
		ASSERT_TRUE(Floats) << Case.Name << ": " << Floats.Error;
		EXPECT_EQ(Floats.Value, Case.Expected) << Case.Name;
	}
}

TEST(GltfAccessorsTests, FloatsReadInPlaceSkipThePaddingAndRefuseNonFiniteComponents)
{
	for (const FLayoutCase& Case : MakeLayoutCases())
	{
		// The in-place check accepts float components alone; its refusal of other types is tested
		// after the loop.
		if (Case.Type != EGltfComponentType::Float)
		{
			continue;
		}
		const auto Count = static_cast<std::uint32_t>(Case.Expected.size() / Case.Components);
		FAccessorSource Source = MakeSource(Case.Bytes, Case.Type, Count, Case.Components);
		Source.Stride = Case.Stride;
		// The 0xFF padding reads as NaN, so success on the interleaved rows also shows that the
		// scan leaves the gaps alone.
		const TResult<FFloatElements> Elements = CheckFloatElements(Source);
		ASSERT_TRUE(Elements) << Case.Name << ": " << Elements.Error;
		// The result points straight into the case's bytes, so it is usable just as long as they
		// live.
		EXPECT_EQ(Elements.Value.First, Case.Bytes.data()) << Case.Name;
		// A stride of 0 comes back resolved to the element size, 12 for a packed VEC3, so a caller
		// can step by it directly.
		EXPECT_EQ(Elements.Value.Stride, Case.Stride != 0 ? Case.Stride : Case.Components * sizeof(float)) << Case.Name;
		EXPECT_EQ(Elements.Value.Count, Count) << Case.Name;

		std::vector<std::uint8_t> Broken = Case.Bytes;
		// Overwrites the last component of the last element. For VEC3 with stride 20 that is byte
		// 1 * 20 + 2 * 4 = 28, so a scan that stops one component early would miss it.
		std::memcpy(Broken.data() + (Count - 1) * Elements.Value.Stride + (Case.Components - 1) * sizeof(float),
		            &Infinity, sizeof(float));
		// The source still views the intact bytes, so it must be pointed at the broken copy.
		Source.Data = Broken;
		EXPECT_EQ(CheckFloatElements(Source).Error, "The accessor contains a NaN or infinity") << Case.Name;
		EXPECT_EQ(DecodeFloatAccessor(Source).Error, "The accessor contains a NaN or infinity") << Case.Name;
	}
	const std::vector<std::uint8_t> Shorts = ToBytes(std::vector<std::uint16_t>{1, 2});
	EXPECT_EQ(CheckFloatElements(MakeSource(Shorts, EGltfComponentType::UInt16, 2)).Error,
	          "The accessor must hold floats");
	const std::vector<std::uint8_t> Floats = ToBytes(std::vector<float>{1, 2});
	EXPECT_EQ(CheckFloatElements(MakeSource(Floats, EGltfComponentType::Float, 3)).Error,
	          "The accessor reaches past the end of its buffer view");
}

TEST(GltfAccessorsTests, ANonFiniteComponentAnywhereInALongPackedAccessorIsRefused)
{
	// Long enough that whole blocks of components are scanned together before the tail.
	constexpr std::uint32_t Count = 13;
	// Finite extremes: the largest float, the smallest subnormal and a negative zero.
	const float Extremes[] = {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
	                          std::numeric_limits<float>::denorm_min(), -0.0f, 1.5f};
	// 13 elements of 3 give 39 components. The number is odd, so blocks of any even size leave a
	// tail.
	std::vector<float> Values(Count * 3);
	for (std::size_t Index = 0; Index < Values.size(); ++Index)
	{
		// The five values repeat against three components per element, so within 15 components
		// each extreme has stood in each of x, y and z.
		Values[Index] = Extremes[Index % 5];
	}
	const std::vector<std::uint8_t> Bytes = ToBytes(Values);
	// The largest float lies just below infinity in its bit pattern and must still pass.
	EXPECT_TRUE(CheckFloatElements(MakeSource(Bytes, EGltfComponentType::Float, Count, 3)));
	EXPECT_TRUE(DecodeFloatAccessor(MakeSource(Bytes, EGltfComponentType::Float, Count, 3)));
	const float Specials[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
	                          std::numeric_limits<float>::quiet_NaN()};
	for (std::size_t Index = 0; Index < Values.size(); ++Index)
	{
		for (const float Special : Specials)
		{
			// A fresh copy per round means exactly one component is bad, so the refusal can come
			// from that position alone.
			std::vector<float> Broken = Values;
			Broken[Index] = Special;
			const std::vector<std::uint8_t> BrokenBytes = ToBytes(Broken);
			const FAccessorSource Source = MakeSource(BrokenBytes, EGltfComponentType::Float, Count, 3);
			EXPECT_EQ(CheckFloatElements(Source).Error, "The accessor contains a NaN or infinity") << Index;
			EXPECT_EQ(DecodeFloatAccessor(Source).Error, "The accessor contains a NaN or infinity") << Index;
		}
	}
}

TEST(GltfAccessorsTests, ANonFiniteComponentAnywhereInAMeshSizedAccessorIsRefused)
{
	// Megabytes of components, scanned in parts: a special value in any part, near a part's
	// start or end included, fails the accessor.
	constexpr std::uint32_t Count = 1000000;
	// Three million floats, 12 MB. The product is formed in size_t, and the bytes are edited in
	// place below instead of being copied per position.
	std::vector<std::uint8_t> Bytes = ToBytes(std::vector<float>(std::size_t(Count) * 3, 0.25f));
	EXPECT_TRUE(CheckFloatElements(MakeSource(Bytes, EGltfComponentType::Float, Count, 3)));
	const float Specials[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
	                          std::numeric_limits<float>::quiet_NaN()};
	const std::size_t Floats = std::size_t(Count) * 3;
	std::vector<std::size_t> Positions = {0, 1, Floats / 2, Floats - 17, Floats - 1};
	// Adds 30 positions, 99991 to 2999730. The step is odd, so the positions fall at different
	// places within blocks of even size.
	for (std::size_t Position = 99991; Position < Floats; Position += 99991)
	{
		Positions.push_back(Position);
	}
	for (std::size_t Case = 0; Case < Positions.size(); ++Case)
	{
		const std::size_t Position = Positions[Case];
		float Kept;
		std::memcpy(&Kept, Bytes.data() + Position * sizeof(float), sizeof(float));
		// The special values take turns: position 0 gets infinity, position 1 negative infinity,
		// the middle one NaN, and so on.
		std::memcpy(Bytes.data() + Position * sizeof(float), &Specials[Case % 3], sizeof(float));
		EXPECT_EQ(CheckFloatElements(MakeSource(Bytes, EGltfComponentType::Float, Count, 3)).Error,
		          "The accessor contains a NaN or infinity")
		    << Position;
		// Without restoring the value, later rounds would be refused because of an earlier
		// position and would prove nothing about their own.
		std::memcpy(Bytes.data() + Position * sizeof(float), &Kept, sizeof(float));
	}
}

TEST(GltfAccessorsTests, IndicesOfEveryWidthDecodePackedAndInterleaved)
{
	struct FCase
	{
		const char* Name;
		EGltfComponentType Type;
		std::uint32_t Stride;
		std::vector<std::uint8_t> Bytes;
	};
	// 255 is the largest index that fits in 8 bits, so one list serves all three widths.
	const std::vector<std::uint32_t> Expected = {0, 255, 7, 1};
	// Ignoring the stride would read the 0xFF padding: for uint16 with stride 6 the result would
	// be 0, 65535, 65535, 255 instead of 0, 255, 7, 1.
	const FCase Cases[] = {
	    {"packed uint8", EGltfComponentType::UInt8, 0, ToBytes(std::vector<std::uint8_t>{0, 255, 7, 1})},
	    {"interleaved uint8", EGltfComponentType::UInt8, 4,
	     MakeStridedBytes(std::vector<std::uint8_t>{0, 255, 7, 1}, 1, 4)},
	    {"packed uint16", EGltfComponentType::UInt16, 0, ToBytes(std::vector<std::uint16_t>{0, 255, 7, 1})},
	    {"interleaved uint16", EGltfComponentType::UInt16, 6,
	     MakeStridedBytes(std::vector<std::uint16_t>{0, 255, 7, 1}, 1, 6)},
	    {"packed uint32", EGltfComponentType::UInt32, 0, ToBytes(Expected)},
	    {"interleaved uint32", EGltfComponentType::UInt32, 12, MakeStridedBytes(Expected, 1, 12)},
	};
	for (const FCase& Case : Cases)
	{
		FAccessorSource Source = MakeSource(Case.Bytes, Case.Type, 4);
		Source.Stride = Case.Stride;
		const TResult<std::vector<std::uint32_t>> Indices = DecodeIndexAccessor(Source);
		ASSERT_TRUE(Indices) << Case.Name << ": " << Indices.Error;
		EXPECT_EQ(Indices.Value, Expected) << Case.Name;
	}
}
