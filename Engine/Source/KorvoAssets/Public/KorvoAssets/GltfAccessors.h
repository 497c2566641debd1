#pragma once

// Turns one glTF accessor's bytes into plain arrays: floats for attributes, skins and
// animations, 32-bit indices for index lists. Knows nothing of the JSON document; the
// layout check guarantees no byte outside the view is read. Messages carry no location.
// Pure; any thread.

#include "KorvoCore/Result.h"

#include <cstdint>
#include <span>
#include <vector>

enum class EGltfComponentType : std::uint32_t
{
	Int8 = 5120,
	UInt8 = 5121,
	Int16 = 5122,
	UInt16 = 5123,
	UInt32 = 5125,
	Float = 5126,
};

// Views memory it does not own; the caller keeps it alive during the call.
struct FAccessorSource
{
	std::span<const std::uint8_t> Data; // the whole buffer view
	std::uint64_t Offset = 0;           // of the first element inside Data
	std::uint32_t Stride = 0;           // 0 = tightly packed
	std::uint32_t Count = 0;
	std::uint32_t ComponentType = 0; // an EGltfComponentType code
	std::uint32_t ComponentCount = 1;
	bool bNormalized = false;
};

// Bytes per component; 0 for a code that is not a glTF component type (5124 included).
std::uint32_t GetComponentSize(std::uint32_t ComponentType);

// Count x ComponentCount floats, element after element; fails as a whole on a NaN or infinity.
TResult<std::vector<float>> DecodeFloatAccessor(const FAccessorSource& Source);

// Where float components sit in their view: element N of Count starts at First + N * Stride.
struct FFloatElements
{
	const std::uint8_t* First = nullptr;
	std::uint64_t Stride = 0;
	std::uint32_t Count = 0;
};

// Float components read in place: the checks and messages of DecodeFloatAccessor, with no
// copy. Points into Source.Data, which must outlive the result.
TResult<FFloatElements> CheckFloatElements(const FAccessorSource& Source);

// Count unsigned indices widened to 32 bits; the normalised flag is ignored.
TResult<std::vector<std::uint32_t>> DecodeIndexAccessor(const FAccessorSource& Source);

// The same indices with the largest of them, found in the same pass, so that a caller checking
// them against a vertex count needs no second pass.
struct FDecodedIndices
{
	std::vector<std::uint32_t> Indices;
	std::uint32_t Max = 0;
};
TResult<FDecodedIndices> DecodeIndexAccessorWithMax(const FAccessorSource& Source);
