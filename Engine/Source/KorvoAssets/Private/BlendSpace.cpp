/*
 * Checks, evaluates, compares, saves and loads blend spaces, which place animation clips at points
 * on one or two axes. ParseBlendSpaces builds each entry from JSON and passes it through
 * ValidateBlendSpace before accepting it, while SerializeBlendSpaces writes the same keys back
 * without validating. ComputeBlendWeights clamps the requested point, scales it and the samples to
 * the 0 to 1 range of each axis, and returns sample indices with weights. Validation measures the
 * distance between samples in that same scaled space, so the units of an axis do not matter to
 * either.
 */
#include "KorvoAssets/BlendSpace.h"

#include "KorvoCore/JsonObjectReader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

namespace
{
bool IsFinite(glm::vec2 Value)
{
	return std::isfinite(Value.x) && std::isfinite(Value.y);
}

// Maps each axis range to 0 to 1, so 150 on an axis from 0 to 600 becomes 0.25. Callers must first
// check that Min is below Max, as this divides by the range. With one dimension Y is always 0 and
// the Y limits are not used.
glm::vec2 Normalize(const FBlendSpace& BlendSpace, glm::vec2 Point)
{
	glm::vec2 Normal;
	Normal.x = (Point.x - BlendSpace.Min.x) / (BlendSpace.Max.x - BlendSpace.Min.x);
	Normal.y = BlendSpace.Dimensions >= 2 ? (Point.y - BlendSpace.Min.y) / (BlendSpace.Max.y - BlendSpace.Min.y) : 0.0f;
	return Normal;
}

// Name, Min and Max of the axis object Key; a missing axis keeps the defaults.
FStatus ReadAxis(const FOrderedJson& Object, const char* Key, std::string& Name, float& Min, float& Max)
{
	const FOrderedJson* Axis = nullptr;
	if (FStatus Status = ReadJsonObject(Object, "", Key, Axis); !Status || Axis == nullptr)
	{
		return Status;
	}
	// All three reads run before the loop looks at any of them. After a failure the other fields
	// may therefore already be changed, and the first error in this order is returned.
	for (const FStatus& Read : {ReadJsonText(*Axis, "", "Name", Name), ReadJsonFloat(*Axis, Key, "Min", Min),
	                            ReadJsonFloat(*Axis, Key, "Max", Max)})
	{
		if (!Read)
		{
			return Read;
		}
	}
	return FStatus::Success();
}

bool HasControlBytes(const std::string& Text)
{
	return std::any_of(Text.begin(), Text.end(),
	                   [](char Character)
	                   {
		                   // Where char is signed, the bytes of non-ASCII UTF-8 text are negative
		                   // and would count as below 0x20 without this cast.
		                   const auto Byte = static_cast<unsigned char>(Character);
		                   return Byte < 0x20 || Byte == 0x7F;
	                   });
}
} // namespace

// Returns the first problem found. The order matters: the axis limits are checked before Normalize
// divides by them, and the sample count before the loop that compares every pair. A blend space
// without samples is valid.
FStatus ValidateBlendSpace(const FBlendSpace& BlendSpace)
{
	if (BlendSpace.Name.empty())
	{
		return FStatus::Failure("A blend space needs a name");
	}
	if (BlendSpace.Name.size() > MaxBlendSpaceNameLength)
	{
		return FStatus::Failure(
		    fmt::format("A blend space name can have at most {} characters", MaxBlendSpaceNameLength));
	}
	if (HasControlBytes(BlendSpace.Name))
	{
		return FStatus::Failure("A blend space name may not contain control characters");
	}
	if (BlendSpace.Dimensions != 1 && BlendSpace.Dimensions != 2)
	{
		return FStatus::Failure("A blend space has 1 or 2 dimensions");
	}
	const bool bTwoAxes = BlendSpace.Dimensions == 2;
	// The negated comparison also rejects equal limits. With one dimension the Y limits may be in
	// any order but must still be finite.
	if (!IsFinite(BlendSpace.Min) || !IsFinite(BlendSpace.Max) || !(BlendSpace.Min.x < BlendSpace.Max.x) ||
	    (bTwoAxes && !(BlendSpace.Min.y < BlendSpace.Max.y)))
	{
		return FStatus::Failure("The axes of a blend space need a minimum below the maximum");
	}
	if (!std::isfinite(BlendSpace.Length) || !(BlendSpace.Length > 0.0f))
	{
		return FStatus::Failure("The length of a blend space must be more than 0 seconds");
	}
	if (BlendSpace.Samples.size() > static_cast<std::size_t>(MaxBlendSamples))
	{
		return FStatus::Failure(fmt::format("A blend space can have at most {} samples", MaxBlendSamples));
	}
	for (std::size_t Index = 0; Index < BlendSpace.Samples.size(); ++Index)
	{
		const FBlendSample& Sample = BlendSpace.Samples[Index];
		if (Sample.Clip.empty())
		{
			return FStatus::Failure(fmt::format("Sample {} has no animation", Index + 1));
		}
		const glm::vec2 P = Sample.Point;
		if (!IsFinite(P) || P.x < BlendSpace.Min.x || P.x > BlendSpace.Max.x ||
		    (bTwoAxes && (P.y < BlendSpace.Min.y || P.y > BlendSpace.Max.y)))
		{
			return FStatus::Failure(fmt::format("Sample {} ('{}') is outside the axes", Index + 1, Sample.Clip));
		}
		const glm::vec2 Normal = Normalize(BlendSpace, P);
		for (std::size_t Earlier = 0; Earlier < Index; ++Earlier)
		{
			// The distance is a fraction of the axis range: on a single axis from 0 to 600,
			// samples less than about 0.006 apart count as the same point. With one dimension,
			// samples that differ only in Y collide as well.
			if (glm::length(Normal - Normalize(BlendSpace, BlendSpace.Samples[Earlier].Point)) < 1e-5f)
			{
				return FStatus::Failure(fmt::format("Samples {} and {} are on the same point", Earlier + 1, Index + 1));
			}
		}
	}
	return FStatus::Success();
}

// Non-finite values, including positive infinity, go to the minimum of the axis. With one
// dimension Y is replaced by Min.y whatever was passed in.
glm::vec2 ClampBlendParameters(const FBlendSpace& BlendSpace, glm::vec2 Point)
{
	const auto ClampAxis = [](float Value, float Min, float Max)
	{
		if (!std::isfinite(Value))
		{
			return Min;
		}
		return Value < Min ? Min : (Value > Max ? Max : Value);
	};
	glm::vec2 Result;
	Result.x = ClampAxis(Point.x, BlendSpace.Min.x, BlendSpace.Max.x);
	Result.y = BlendSpace.Dimensions >= 2 ? ClampAxis(Point.y, BlendSpace.Min.y, BlendSpace.Max.y) : BlendSpace.Min.y;
	return Result;
}

// Each sample starts at weight 1 and is reduced by every other sample, according to how far the
// point has moved from the one toward the other. The smallest value wins, and the results are
// scaled to sum to 1. With samples at 0, 0.5 and 1 and the point at 0.25, the raw weights are 0.5,
// 0.5 and 0. The result is empty if there are no samples or an axis has no range.
std::vector<FBlendWeight> ComputeBlendWeights(const FBlendSpace& BlendSpace, glm::vec2 Point)
{
	std::vector<FBlendWeight> Weights;
	if (BlendSpace.Samples.empty() || !(BlendSpace.Min.x < BlendSpace.Max.x) ||
	    (BlendSpace.Dimensions >= 2 && !(BlendSpace.Min.y < BlendSpace.Max.y)))
	{
		return Weights;
	}
	// Clamping first means a point beyond the axes gets the same weights as the nearest point on
	// their edge.
	const glm::vec2 Q = Normalize(BlendSpace, ClampBlendParameters(BlendSpace, Point));
	const std::size_t Count = BlendSpace.Samples.size();
	std::vector<glm::vec2> Points(Count);
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		Points[Index] = Normalize(BlendSpace, BlendSpace.Samples[Index].Point);
	}
	// The starting 1 also caps the weight when the point lies on the far side of J from K, where H
	// exceeds 1. A lone sample keeps it and gets full weight.
	std::vector<float> Raw(Count, 1.0f);
	for (std::size_t J = 0; J < Count; ++J)
	{
		for (std::size_t K = 0; K < Count; ++K)
		{
			if (K == J)
			{
				continue;
			}
			const glm::vec2 D = Points[K] - Points[J];
			const float DD = glm::dot(D, D);
			// Samples at practically the same point would divide by almost zero below, so they do
			// not reduce each other.
			if (DD <= 1e-12f)
			{
				continue;
			}
			const float H = 1.0f - glm::dot(Q - Points[J], D) / DD;
			Raw[J] = std::min(Raw[J], std::max(0.0f, H));
		}
	}
	float Total = 0.0f;
	for (const float Weight : Raw)
	{
		Total += Weight;
	}
	if (Total > 1e-4f)
	{
		float Kept = 0.0f;
		for (std::size_t Index = 0; Index < Count; ++Index)
		{
			const float Share = Raw[Index] / Total;
			// Negligible shares are left out, so the result can be shorter than the sample list
			// and Index must be stored with each weight. Dividing by Kept brings the remaining sum
			// back to 1.
			if (Share >= 1e-4f)
			{
				Weights.push_back(FBlendWeight{static_cast<std::int32_t>(Index), Share});
				Kept += Share;
			}
		}
		for (FBlendWeight& Weight : Weights)
		{
			Weight.Weight /= Kept;
		}
		return Weights;
	}
	// If all raw weights vanish there is nothing to scale, so the nearest sample gets full weight.
	// On a tie the lowest index wins.
	std::size_t Nearest = 0;
	float NearestDistance = glm::length(Points[0] - Q);
	for (std::size_t Index = 1; Index < Count; ++Index)
	{
		const float Distance = glm::length(Points[Index] - Q);
		if (Distance < NearestDistance)
		{
			Nearest = Index;
			NearestDistance = Distance;
		}
	}
	Weights.push_back(FBlendWeight{static_cast<std::int32_t>(Nearest), 1.0f});
	return Weights;
}

// The match is exact, and -1 means that no entry has this name. If names repeat, the first entry
// is returned.
std::int32_t FindBlendSpace(const std::vector<FBlendSpace>& BlendSpaces, std::string_view Name)
{
	for (std::size_t Index = 0; Index < BlendSpaces.size(); ++Index)
	{
		if (BlendSpaces[Index].Name == Name)
		{
			return static_cast<std::int32_t>(Index);
		}
	}
	return -1;
}

// Floats are compared exactly and samples in order, so the same samples in another order count as
// a difference. The Y fields count even with one dimension.
bool AreBlendSpacesEqual(const FBlendSpace& A, const FBlendSpace& B)
{
	if (A.Name != B.Name || A.Dimensions != B.Dimensions || A.AxisXName != B.AxisXName || A.AxisYName != B.AxisYName ||
	    !(A.Min == B.Min) || !(A.Max == B.Max) || !(A.Length == B.Length) || A.Samples.size() != B.Samples.size())
	{
		return false;
	}
	for (std::size_t Index = 0; Index < A.Samples.size(); ++Index)
	{
		if (A.Samples[Index].Clip != B.Samples[Index].Clip || !(A.Samples[Index].Point == B.Samples[Index].Point))
		{
			return false;
		}
	}
	return true;
}

FOrderedJson SerializeBlendSpaces(const std::vector<FBlendSpace>& BlendSpaces)
{
	FOrderedJson Array = FOrderedJson::array();
	for (const FBlendSpace& BlendSpace : BlendSpaces)
	{
		const bool bTwoAxes = BlendSpace.Dimensions > 1;
		FOrderedJson Object = FOrderedJson::object();
		Object["Name"] = BlendSpace.Name;
		Object["Dimensions"] = BlendSpace.Dimensions;
		Object["Length"] = static_cast<double>(BlendSpace.Length);
		// Every inner pair starts with a string, which makes the JSON library build an object here
		// and not an array of arrays.
		Object["AxisX"] = {{"Name", BlendSpace.AxisXName},
		                   {"Min", static_cast<double>(BlendSpace.Min.x)},
		                   {"Max", static_cast<double>(BlendSpace.Max.x)}};
		if (bTwoAxes)
		{
			Object["AxisY"] = {{"Name", BlendSpace.AxisYName},
			                   {"Min", static_cast<double>(BlendSpace.Min.y)},
			                   {"Max", static_cast<double>(BlendSpace.Max.y)}};
		}
		FOrderedJson Samples = FOrderedJson::array();
		for (const FBlendSample& Sample : BlendSpace.Samples)
		{
			FOrderedJson Entry = FOrderedJson::object();
			Entry["Clip"] = Sample.Clip;
			Entry["X"] = static_cast<double>(Sample.Point.x);
			if (bTwoAxes)
			{
				Entry["Y"] = static_cast<double>(Sample.Point.y);
			}
			Samples.push_back(std::move(Entry));
		}
		Object["Samples"] = std::move(Samples);
		Array.push_back(std::move(Object));
	}
	return Array;
}

// The first error rejects the whole list, so a caller never gets part of it. On success every
// entry has passed ValidateBlendSpace and no two share a name.
TResult<std::vector<FBlendSpace>> ParseBlendSpaces(const FOrderedJson& Value)
{
	using FResult = TResult<std::vector<FBlendSpace>>;
	if (!Value.is_array())
	{
		return FResult::Failure(FormatJsonTypeError("BlendSpaces", "a list"));
	}
	std::vector<FBlendSpace> BlendSpaces;
	std::unordered_set<std::string> Names;
	for (const FOrderedJson& Element : Value)
	{
		if (!Element.is_object())
		{
			return FResult::Failure("Every blend space must be an object");
		}
		FBlendSpace BlendSpace;
		if (FStatus Status = ReadJsonText(Element, "", "Name", BlendSpace.Name); !Status)
		{
			return FResult::Failure("Blend space: " + Status.Error);
		}
		const std::string Label = BlendSpace.Name.empty() ? "(no name)" : BlendSpace.Name;
		// An empty name is not recorded as a duplicate; ValidateBlendSpace rejects it below with a
		// clearer message.
		if (!BlendSpace.Name.empty() && !Names.insert(BlendSpace.Name).second)
		{
			return FResult::Failure(fmt::format("Two blend spaces are named '{}'", BlendSpace.Name));
		}
		const auto BlendSpaceFailure = [&Label](std::string_view Message)
		{
			return FResult::Failure(fmt::format("Blend space '{}': {}", Label, Message));
		};
		// The value is read as 64 bits and checked before narrowing, because 4294967297 would
		// otherwise turn into 1 and look valid. Values such as 0 or 3 pass here and fail in
		// ValidateBlendSpace.
		std::int64_t Dimensions = BlendSpace.Dimensions;
		if (!ReadJsonInteger(Element, "", "Dimensions", Dimensions) || Dimensions < INT32_MIN || Dimensions > INT32_MAX)
		{
			return BlendSpaceFailure(FormatJsonTypeError("Dimensions", "1 or 2"));
		}
		BlendSpace.Dimensions = static_cast<std::int32_t>(Dimensions);
		if (FStatus Status = ReadJsonFloat(Element, "", "Length", BlendSpace.Length); !Status)
		{
			return BlendSpaceFailure(Status.Error);
		}
		for (const FStatus& Axis :
		     {ReadAxis(Element, "AxisX", BlendSpace.AxisXName, BlendSpace.Min.x, BlendSpace.Max.x),
		      ReadAxis(Element, "AxisY", BlendSpace.AxisYName, BlendSpace.Min.y, BlendSpace.Max.y)})
		{
			if (!Axis)
			{
				return BlendSpaceFailure(Axis.Error);
			}
		}
		const FOrderedJson* Samples = nullptr;
		if (FStatus Status = ReadJsonArray(Element, "", "Samples", Samples); !Status)
		{
			return BlendSpaceFailure(Status.Error);
		}
		if (Samples != nullptr)
		{
			for (const FOrderedJson& Entry : *Samples)
			{
				FBlendSample Sample;
				// The object test must come first, as it keeps ReadJsonText from running on other
				// JSON types. An empty clip name passes here and is rejected by
				// ValidateBlendSpace.
				if (!Entry.is_object() || !ReadJsonText(Entry, "", "Clip", Sample.Clip))
				{
					return FResult::Failure(
					    fmt::format("Blend space '{}': every sample must be an object with a 'Clip'", Label));
				}
				// These pointers lead into Sample, so the coordinates must be read before it is
				// moved into the list.
				const std::pair<const char*, float*> Coordinates[] = {{"X", &Sample.Point.x}, {"Y", &Sample.Point.y}};
				for (const auto& [Key, Coordinate] : Coordinates)
				{
					if (!ReadJsonFloat(Entry, "", Key, *Coordinate))
					{
						return FResult::Failure(
						    fmt::format("Blend space '{}': '{}' of a sample must be a number", Label, Key));
					}
				}
				BlendSpace.Samples.push_back(std::move(Sample));
			}
		}
		if (const FStatus Valid = ValidateBlendSpace(BlendSpace); !Valid)
		{
			return FResult::Failure(fmt::format("Blend space '{}': {}", Label, Valid.Error));
		}
		BlendSpaces.push_back(std::move(BlendSpace));
	}
	return FResult::Success(std::move(BlendSpaces));
}
