#include "KorvoAssets/GltfAccessors.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
template <typename T> T ReadValue(const std::uint8_t* Address)
{
	// Views need not be aligned inside their buffers, so never dereference a cast pointer.
	T Value;
	std::memcpy(&Value, Address, sizeof(T));
	return Value;
}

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

float ConvertComponent(const std::uint8_t* Address, EGltfComponentType Type, bool bNormalized)
{
	switch (Type)
	{
	case EGltfComponentType::Int8:
	{
		const float Value = ReadValue<std::int8_t>(Address);
		return bNormalized ? std::max(Value / 127.0f, -1.0f) : Value;
	}
	case EGltfComponentType::UInt8:
	{
		const float Value = ReadValue<std::uint8_t>(Address);
		return bNormalized ? Value / 255.0f : Value;
	}
	case EGltfComponentType::Int16:
	{
		const float Value = ReadValue<std::int16_t>(Address);
		return bNormalized ? std::max(Value / 32767.0f, -1.0f) : Value;
	}
	case EGltfComponentType::UInt16:
	{
		const float Value = ReadValue<std::uint16_t>(Address);
		return bNormalized ? Value / 65535.0f : Value;
	}
	case EGltfComponentType::UInt32:
		return static_cast<float>(ReadValue<std::uint32_t>(Address));
	case EGltfComponentType::Float:
		return ReadValue<float>(Address);
	}
	return 0.0f;
}
} // namespace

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
	if (Source.bNormalized && (Type == EGltfComponentType::Float || Type == EGltfComponentType::UInt32))
	{
		return FResult::Failure("Only 8 and 16 bit integer components can be normalised");
	}
	std::vector<float> Values;
	Values.reserve(std::size_t(Source.Count) * Source.ComponentCount);
	for (std::uint32_t Index = 0; Index < Source.Count; ++Index)
	{
		const std::uint8_t* Element = Source.Data.data() + Source.Offset + Index * Stride.Value;
		for (std::uint32_t Component = 0; Component < Source.ComponentCount; ++Component)
		{
			const float Value =
			    ConvertComponent(Element + std::size_t(Component) * ComponentSize, Type, Source.bNormalized);
			if (!std::isfinite(Value))
			{
				return FResult::Failure("The accessor contains a NaN or infinity");
			}
			Values.push_back(Value);
		}
	}
	return FResult::Success(std::move(Values));
}

TResult<std::vector<std::uint32_t>> DecodeIndexAccessor(const FAccessorSource& Source)
{
	using FResult = TResult<std::vector<std::uint32_t>>;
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
	std::vector<std::uint32_t> Indices;
	Indices.reserve(Source.Count);
	for (std::uint32_t Index = 0; Index < Source.Count; ++Index)
	{
		const std::uint8_t* Element = Source.Data.data() + Source.Offset + Index * Stride.Value;
		switch (Type)
		{
		case EGltfComponentType::UInt8:
			Indices.push_back(ReadValue<std::uint8_t>(Element));
			break;
		case EGltfComponentType::UInt16:
			Indices.push_back(ReadValue<std::uint16_t>(Element));
			break;
		default:
			Indices.push_back(ReadValue<std::uint32_t>(Element));
			break;
		}
	}
	return FResult::Success(std::move(Indices));
}
