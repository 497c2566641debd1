/*
 * Checks glTF accessors against the bytes they describe and decodes them to floats or 32-bit
 * indices. The decoding functions go through CheckLayout first, and the readers behind it rely on
 * the stride it returns and do no bounds checks of their own. Component type and packing are
 * turned into template arguments before the loops start, so the loops do not branch on them. Float
 * data is also scanned for NaN and infinity, with large packed runs shared among the worker pool,
 * and a hit fails the accessor.
 */
#include "KorvoAssets/GltfAccessors.h"

#include "GeneratedVector.h"
#include "KorvoCore/WorkerPool.h"

#include <fmt/format.h>
#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
template <typename T> T ReadValue(const std::uint8_t* Address)
{
	// Views need not be aligned inside their buffers, so never dereference a cast pointer.
	T Value;
	std::memcpy(&Value, Address, sizeof(T));
	return Value;
}

// Returns the stride to read with: the source's own, or the element size when that is zero, which
// means tightly packed. A ComponentSize of zero is how GetComponentSize reports an unknown type.
TResult<std::uint64_t> CheckLayout(const FAccessorSource& Source, std::uint32_t ComponentSize)
{
	using FResult = TResult<std::uint64_t>;
	if (ComponentSize == 0)
	{
		return FResult::Failure(fmt::format("Unknown component type {}", Source.ComponentType));
	}
	if (Source.ComponentCount == 0 || Source.ComponentCount > 16)
	{
		return FResult::Failure("An accessor element needs 1 to 16 components");
	}
	if (Source.Count == 0)
	{
		return FResult::Failure("An accessor needs at least one element");
	}
	// The last element needs only its own size, not a whole stride. Three elements of three floats
	// at stride 16 take 2 * 16 + 12 = 44 bytes after the offset, so with offset 4 a view of 48
	// bytes is enough.
	const std::uint64_t ElementSize = std::uint64_t(ComponentSize) * Source.ComponentCount;
	const std::uint64_t Stride = Source.Stride != 0 ? Source.Stride : ElementSize;
	if (Stride < ElementSize)
	{
		return FResult::Failure("The byte stride is smaller than one element");
	}
	if (Source.Stride != 0 && Source.Stride % ComponentSize != 0)
	{
		return FResult::Failure("The byte stride must be a multiple of the component size");
	}
	if (Source.Offset % ComponentSize != 0)
	{
		return FResult::Failure("The accessor offset must be a multiple of the component size");
	}
	// Count < 2^32 and Stride < 2^33, so the product and sum stay far below 2^64 unless the
	// offset itself is huge; the offset is compared with the view first.
	if (Source.Offset > Source.Data.size() ||
	    (std::uint64_t(Source.Count) - 1) * Stride + ElementSize > Source.Data.size() - Source.Offset)
	{
		return FResult::Failure("The accessor reaches past the end of its buffer view");
	}
	return FResult::Success(Stride);
}

// Normalised integers are divided by the largest value of their type: an unsigned 255 gives 1, and
// a signed -128 gives about -1.008 before the clamp.
template <typename T, bool bNormalized> float ConvertComponent(const std::uint8_t* Address)
{
	const float Value = static_cast<float>(ReadValue<T>(Address));
	if constexpr (!bNormalized)
	{
		return Value;
	}
	else if constexpr (std::is_signed_v<T>)
	{
		// The most negative integer would land below -1; glTF clamps it.
		return std::max(Value / static_cast<float>(std::numeric_limits<T>::max()), -1.0f);
	}
	else
	{
		return Value / static_cast<float>(std::numeric_limits<T>::max());
	}
}

// Component Index of an interleaved view. FixedComponents (0 = use Components) lets the
// compiler turn the division into a multiplication for the element types glTF has.
template <typename T, bool bNormalized, std::uint32_t FixedComponents>
std::vector<float> ConvertInterleaved(const std::uint8_t* First, std::uint64_t Stride, std::size_t Total,
                                      std::uint32_t Components)
{
	// Index counts components, not elements. With three 4-byte components and stride 16, index 7
	// is component 1 of element 2, at 2 * 16 + 1 * 4 = 36 bytes from First.
	const std::uint32_t PerElement = FixedComponents != 0 ? FixedComponents : Components;
	return MakeGeneratedVector<float>(Total,
	                                  [=](std::size_t Index) {
		                                  return ConvertComponent<T, bNormalized>(First + Index / PerElement * Stride +
		                                                                          Index % PerElement * sizeof(T));
	                                  });
}

// One loop per component type: packed views are read as one run of components, which for
// floats is a plain copy.
template <typename T, bool bNormalized>
std::vector<float> ConvertComponents(const FAccessorSource& Source, std::uint64_t Stride)
{
	const std::uint8_t* First = Source.Data.data() + Source.Offset;
	// Widened before multiplying, so that the product is not cut to 32 bits.
	const std::size_t Total = std::size_t(Source.Count) * Source.ComponentCount;
	// An explicit stride equal to the element size counts as packed too.
	if (Stride == sizeof(T) * Source.ComponentCount)
	{
		return MakeGeneratedVector<float>(Total, [First](std::size_t Index)
		                                  { return ConvertComponent<T, bNormalized>(First + Index * sizeof(T)); });
	}
	switch (Source.ComponentCount)
	{
	case 1:
		return ConvertInterleaved<T, bNormalized, 1>(First, Stride, Total, 1);
	case 2:
		return ConvertInterleaved<T, bNormalized, 2>(First, Stride, Total, 2);
	case 3:
		return ConvertInterleaved<T, bNormalized, 3>(First, Stride, Total, 3);
	case 4:
		return ConvertInterleaved<T, bNormalized, 4>(First, Stride, Total, 4);
	case 16:
		return ConvertInterleaved<T, bNormalized, 16>(First, Stride, Total, 16);
	// Other counts, such as the nine of a 3x3 matrix, give the same result with a divisor known
	// only at run time.
	default:
		return ConvertInterleaved<T, bNormalized, 0>(First, Stride, Total, Source.ComponentCount);
	}
}

// Settles the run-time flag here, once, rather than for each component.
template <typename T> std::vector<float> ConvertIntegers(const FAccessorSource& Source, std::uint64_t Stride)
{
	return Source.bNormalized ? ConvertComponents<T, true>(Source, Stride)
	                          : ConvertComponents<T, false>(Source, Stride);
}

std::vector<float> ConvertAll(const FAccessorSource& Source, std::uint64_t Stride)
{
	switch (static_cast<EGltfComponentType>(Source.ComponentType))
	{
	case EGltfComponentType::Int8:
		return ConvertIntegers<std::int8_t>(Source, Stride);
	case EGltfComponentType::UInt8:
		return ConvertIntegers<std::uint8_t>(Source, Stride);
	case EGltfComponentType::Int16:
		return ConvertIntegers<std::int16_t>(Source, Stride);
	case EGltfComponentType::UInt16:
		return ConvertIntegers<std::uint16_t>(Source, Stride);
	case EGltfComponentType::UInt32:
		// The normalised form does not exist for this type, and DecodeFloatAccessor refuses it
		// beforehand. Values above 2^24 may be rounded, as a float has 24 bits of precision.
		return ConvertComponents<std::uint32_t, false>(Source, Stride);
	case EGltfComponentType::Float:
		break;
	}
	// Floats arrive here from the switch. An unknown type cannot, because CheckLayout has already
	// rejected its component size of zero.
	return ConvertComponents<float, false>(Source, Stride);
}

// An exponent with all bits set marks infinity or NaN in IEEE 754. Testing the bits as an integer
// keeps the check working even where the compiler is allowed to assume that NaN does not occur.
bool IsSpecial(float Value)
{
	std::uint32_t Bits;
	std::memcpy(&Bits, &Value, sizeof(Bits));
	return (Bits & 0x7F800000u) == 0x7F800000u;
}

// Count packed floats, which need not be aligned. The compiler keeps a per-element scan scalar,
// so sixteen are checked at a time: a float is special when all its exponent bits are set.
bool ScanPackedFloats(const std::uint8_t* First, std::size_t Count)
{
	const __m128i Exponent = _mm_set1_epi32(0x7F800000);
	__m128i Special = _mm_setzero_si128();
	std::size_t Index = 0;
	// The bound keeps every 64-byte block inside the data and leaves up to 15 floats for the loop
	// below. For 35 floats that is two blocks and three single checks.
	for (; Index + 16 <= Count; Index += 16)
	{
		const auto* const Block = reinterpret_cast<const __m128i*>(First + Index * sizeof(float));
		for (int Part = 0; Part < 4; ++Part)
		{
			const __m128i Bits = _mm_and_si128(_mm_loadu_si128(Block + Part), Exponent);
			// Matches are accumulated and not acted on at once, which keeps the loop free of
			// branches.
			Special = _mm_or_si128(Special, _mm_cmpeq_epi32(Bits, Exponent));
		}
	}
	// A lane that matched in any block is all ones, so a nonzero mask means at least one special
	// value.
	bool bSpecial = _mm_movemask_epi8(Special) != 0;
	for (; Index < Count; ++Index)
	{
		bSpecial |= IsSpecial(ReadValue<float>(First + Index * sizeof(float)));
	}
	return !bSpecial;
}

// Large accessors are scanned in slices by the shared workers; the answer does not depend on
// which slice finds a special value first.
constexpr std::size_t MinScanSliceFloats = std::size_t(256) << 10;

// Returns true for an array without any NaN or infinity. First need not be aligned.
bool ArePackedFloatsFinite(const std::uint8_t* First, std::size_t Count)
{
	std::atomic<bool> bFinite = true;
	// Slices only ever store false, so their order does not matter and relaxed access is enough.
	// The final load relies on this call returning after all slices are done.
	GetSharedWorkerPool().ParallelForRanges(Count, MinScanSliceFloats,
	                                        [&](std::size_t Begin, std::size_t End)
	                                        {
		                                        if (!ScanPackedFloats(First + Begin * sizeof(float), End - Begin))
		                                        {
			                                        bFinite.store(false, std::memory_order_relaxed);
		                                        }
	                                        });
	return bFinite.load(std::memory_order_relaxed);
}

bool AreAllFinite(const std::vector<float>& Values)
{
	return ArePackedFloatsFinite(reinterpret_cast<const std::uint8_t*>(Values.data()), Values.size());
}

// Checks the values in place, without decoding them. A view with gaps is walked element by
// element, because the bytes between elements may belong to other data and must not be judged.
bool AreAllFinite(const FAccessorSource& Source, std::uint64_t Stride)
{
	const std::uint8_t* First = Source.Data.data() + Source.Offset;
	if (Stride == sizeof(float) * Source.ComponentCount)
	{
		return ArePackedFloatsFinite(First, std::size_t(Source.Count) * Source.ComponentCount);
	}
	bool bSpecial = false;
	for (std::size_t Element = 0; Element < Source.Count; ++Element)
	{
		for (std::size_t Component = 0; Component < Source.ComponentCount; ++Component)
		{
			bSpecial |= IsSpecial(ReadValue<float>(First + Element * Stride + Component * sizeof(float)));
		}
	}
	return !bSpecial;
}

// Widens the indices and finds the largest in the same pass, which saves a second walk over the
// data. When bPacked is set, the step is a compile-time constant.
template <typename T, bool bPacked>
FDecodedIndices WidenIndices(const std::uint8_t* First, std::uint64_t Stride, std::uint32_t Count)
{
	const std::uint64_t Step = bPacked ? sizeof(T) : Stride;
	// Wider than an index, so that the compiler knows the writes of the indices cannot change it
	// and keeps it in a register.
	std::uint64_t Max = 0;
	FDecodedIndices Decoded;
	Decoded.Indices = MakeGeneratedVector<std::uint32_t>(Count,
	                                                     [=, &Max](std::size_t Index)
	                                                     {
		                                                     const T Value = ReadValue<T>(First + Index * Step);
		                                                     Max = std::max<std::uint64_t>(Max, Value);
		                                                     return static_cast<std::uint32_t>(Value);
	                                                     });
	// Max is complete only once the vector has been built, so this has to come after it.
	Decoded.Max = static_cast<std::uint32_t>(Max);
	return Decoded;
}

template <typename T> FDecodedIndices WidenIndices(const FAccessorSource& Source, std::uint64_t Stride)
{
	const std::uint8_t* First = Source.Data.data() + Source.Offset;
	return Stride == sizeof(T) ? WidenIndices<T, true>(First, Stride, Source.Count)
	                           : WidenIndices<T, false>(First, Stride, Source.Count);
}
} // namespace

// Returns the size in bytes, or 0 for a number outside the enum, which CheckLayout turns into an
// error.
std::uint32_t GetComponentSize(std::uint32_t ComponentType)
{
	switch (static_cast<EGltfComponentType>(ComponentType))
	{
	case EGltfComponentType::Int8:
	case EGltfComponentType::UInt8:
		return 1;
	case EGltfComponentType::Int16:
	case EGltfComponentType::UInt16:
		return 2;
	case EGltfComponentType::UInt32:
	case EGltfComponentType::Float:
		return 4;
	}
	return 0;
}

TResult<std::vector<float>> DecodeFloatAccessor(const FAccessorSource& Source)
{
	using FResult = TResult<std::vector<float>>;
	const std::uint32_t ComponentSize = GetComponentSize(Source.ComponentType);
	const TResult<std::uint64_t> Stride = CheckLayout(Source, ComponentSize);
	if (!Stride)
	{
		return FResult::Failure(Stride.Error);
	}
	const auto Type = static_cast<EGltfComponentType>(Source.ComponentType);
	// Has to be caught here, since ConvertAll does not look at the flag for these two types.
	if (Source.bNormalized && (Type == EGltfComponentType::Float || Type == EGltfComponentType::UInt32))
	{
		return FResult::Failure("Only 8 and 16 bit integer components can be normalised");
	}
	std::vector<float> Values = ConvertAll(Source, Stride.Value);
	// Integers always convert to finite floats, so only float sources need the scan.
	if (Type == EGltfComponentType::Float && !AreAllFinite(Values))
	{
		return FResult::Failure("The accessor contains a NaN or infinity");
	}
	return FResult::Success(std::move(Values));
}

// Validates without copying. The result points into the source's bytes, so that buffer must stay
// alive and in place while the elements are read, and the address may be unaligned.
TResult<FFloatElements> CheckFloatElements(const FAccessorSource& Source)
{
	using FResult = TResult<FFloatElements>;
	if (Source.ComponentType != static_cast<std::uint32_t>(EGltfComponentType::Float))
	{
		return FResult::Failure("The accessor must hold floats");
	}
	const TResult<std::uint64_t> Stride = CheckLayout(Source, sizeof(float));
	if (!Stride)
	{
		return FResult::Failure(Stride.Error);
	}
	if (Source.bNormalized)
	{
		return FResult::Failure("Only 8 and 16 bit integer components can be normalised");
	}
	if (!AreAllFinite(Source, Stride.Value))
	{
		return FResult::Failure("The accessor contains a NaN or infinity");
	}
	return FResult::Success(FFloatElements{Source.Data.data() + Source.Offset, Stride.Value, Source.Count});
}

// Checks type and component count before the layout, so that a wrong kind of accessor is reported
// as such and not as a size problem.
TResult<FDecodedIndices> DecodeIndexAccessorWithMax(const FAccessorSource& Source)
{
	using FResult = TResult<FDecodedIndices>;
	const auto Type = static_cast<EGltfComponentType>(Source.ComponentType);
	if (Type != EGltfComponentType::UInt8 && Type != EGltfComponentType::UInt16 && Type != EGltfComponentType::UInt32)
	{
		return FResult::Failure("Indices must be unsigned 8, 16 or 32 bit integers");
	}
	if (Source.ComponentCount != 1)
	{
		return FResult::Failure("An index accessor must be scalar");
	}
	const std::uint32_t ComponentSize = GetComponentSize(Source.ComponentType);
	const TResult<std::uint64_t> Stride = CheckLayout(Source, ComponentSize);
	if (!Stride)
	{
		return FResult::Failure(Stride.Error);
	}
	switch (Type)
	{
	case EGltfComponentType::UInt8:
		return FResult::Success(WidenIndices<std::uint8_t>(Source, Stride.Value));
	case EGltfComponentType::UInt16:
		return FResult::Success(WidenIndices<std::uint16_t>(Source, Stride.Value));
	// Only 32-bit indices are left, as the test above has refused every other type.
	default:
		return FResult::Success(WidenIndices<std::uint32_t>(Source, Stride.Value));
	}
}

// For callers that do not need the maximum; the index vector is moved out, not copied.
TResult<std::vector<std::uint32_t>> DecodeIndexAccessor(const FAccessorSource& Source)
{
	TResult<FDecodedIndices> Decoded = DecodeIndexAccessorWithMax(Source);
	if (!Decoded)
	{
		return TResult<std::vector<std::uint32_t>>::Failure(std::move(Decoded.Error));
	}
	return TResult<std::vector<std::uint32_t>>::Success(std::move(Decoded.Value.Indices));
}
