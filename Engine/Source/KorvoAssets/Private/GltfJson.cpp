/*
 * Looks up and checks single values in the parsed glTF JSON for the import steps. Lookups go
 * through Find, and the readers stack on each other: ReadIndexMember narrows what ReadUInt
 * accepts, and the float member readers add a range or a length to ReadFloat. A value of the wrong
 * kind becomes a failure that carries its path, while an absent member is no error and leaves the
 * caller with its default.
 */
#include "GltfImporter.h"

#include "KorvoCore/JsonObjectReader.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace KorvoGltf
{
// A Value that is not an object simply has no members, so callers can probe elements they have not
// checked yet. The result points into Value and lives no longer than it does.
const FJson* Find(const FJson& Value, const char* Key)
{
	if (!Value.is_object())
	{
		return nullptr;
	}
	const auto Member = Value.find(Key);
	return Member == Value.end() ? nullptr : &*Member;
}

std::string At(const std::string& Path, const std::string& Message)
{
	return Path + ": " + Message;
}

// Max has to fit in 32 bits, or the cast at the end would drop the upper part of an accepted
// number.
TResult<std::uint32_t> ReadUInt(const FJson& Value, std::uint64_t Max, const std::string& Path)
{
	// The parser keeps a number as unsigned only when it was written as digits alone, so 1.0,
	// 1e2 and -1 all land here.
	if (!Value.is_number_unsigned())
	{
		return TResult<std::uint32_t>::Failure(At(Path, "expected a non-negative integer"));
	}
	const std::uint64_t Number = Value.get<std::uint64_t>();
	if (Number > Max)
	{
		return TResult<std::uint32_t>::Failure(At(Path, fmt::format("{} is larger than the allowed {}", Number, Max)));
	}
	return TResult<std::uint32_t>::Success(static_cast<std::uint32_t>(Number));
}

// Default comes back unchecked when the key is absent, which is how callers get -1 for "none".
// With a Count of 0 every index that is present fails.
TResult<std::int32_t> ReadIndexMember(const FJson& Object, const char* Key, std::size_t Count, std::int32_t Default,
                                      const std::string& Path)
{
	const FJson* Member = Find(Object, Key);
	if (Member == nullptr)
	{
		return TResult<std::int32_t>::Success(Default);
	}
	const std::string MemberPath = JoinJsonKeyPath(Path, Key);
	// 2147483647 is the largest std::int32_t, so the cast on success can never turn an index
	// negative.
	const TResult<std::uint32_t> Index = ReadUInt(*Member, 2147483647, MemberPath);
	if (!Index)
	{
		return TResult<std::int32_t>::Failure(Index.Error);
	}
	if (Index.Value >= Count)
	{
		return TResult<std::int32_t>::Failure(
		    At(MemberPath, fmt::format("index {} does not exist (there are {})", Index.Value, Count)));
	}
	return TResult<std::int32_t>::Success(static_cast<std::int32_t>(Index.Value));
}

std::string ReadName(const FJson& Object)
{
	const FJson* Name = Find(Object, "name");
	return Name != nullptr && Name->is_string() ? Name->get<std::string>() : std::string();
}

TResult<float> ReadFloat(const FJson& Value, const std::string& Path)
{
	if (!Value.is_number())
	{
		return TResult<float>::Failure(At(Path, "expected a number"));
	}
	const double Number = Value.get<double>();
	// Tested while still a double: 1e39 is finite here but would not fit once narrowed to float.
	if (!std::isfinite(Number) || std::abs(Number) > double(std::numeric_limits<float>::max()))
	{
		return TResult<float>::Failure(At(Path, "the number is not finite or does not fit a float"));
	}
	return TResult<float>::Success(static_cast<float>(Number));
}

// Without a precision, std::to_chars writes the fewest digits that read back as the same float, so
// 0.1f prints as 0.1 and not 0.10000000149.
std::string FormatShortestFloat(float Value)
{
	char Buffer[32];
	const std::to_chars_result Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
	return std::string(Buffer, Result.ptr);
}

// Min and Max are both allowed values; Default is not held against them.
TResult<float> ReadFloatMember(const FJson& Object, const char* Key, float Default, float Min, float Max,
                               const std::string& Path)
{
	const FJson* Member = Find(Object, Key);
	if (Member == nullptr)
	{
		return TResult<float>::Success(Default);
	}
	const std::string MemberPath = JoinJsonKeyPath(Path, Key);
	const TResult<float> Number = ReadFloat(*Member, MemberPath);
	if (!Number)
	{
		return Number;
	}
	if (Number.Value < Min || Number.Value > Max)
	{
		return TResult<float>::Failure(
		    At(MemberPath, fmt::format("{} is outside the range {} to {}", FormatShortestFloat(Number.Value),
		                               FormatShortestFloat(Min), FormatShortestFloat(Max))));
	}
	return Number;
}

// An absent key succeeds and leaves Out alone, so callers fill Out with their defaults first.
FStatus ReadFloatArrayMember(const FJson& Object, const char* Key, std::size_t N, float* Out, const std::string& Path)
{
	const FJson* Member = Find(Object, Key);
	if (Member == nullptr)
	{
		return FStatus::Success();
	}
	const std::string MemberPath = JoinJsonKeyPath(Path, Key);
	if (!Member->is_array() || Member->size() != N)
	{
		return FStatus::Failure(At(MemberPath, fmt::format("expected an array of {} numbers", N)));
	}
	// Gathered here before Out is touched, so a bad third element cannot leave the first two
	// behind.
	std::vector<float> Values;
	Values.reserve(N);
	for (const FJson& Element : *Member)
	{
		const TResult<float> Number = ReadFloat(Element, MemberPath);
		if (!Number)
		{
			return Number.ToStatus();
		}
		Values.push_back(Number.Value);
	}
	std::copy(Values.begin(), Values.end(), Out);
	return FStatus::Success();
}

// An absent key is a success holding null, so callers test for null as well as for failure.
TResult<const FJson*> FImporter::GetArray(const char* Key) const
{
	const FJson* Member = Find(Document, Key);
	if (Member != nullptr && !Member->is_array())
	{
		return TResult<const FJson*>::Failure(At(Key, "expected an array"));
	}
	return TResult<const FJson*>::Success(Member);
}
} // namespace KorvoGltf
