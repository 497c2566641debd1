/*
 * Checks, sorts, compares and evaluates named float curves that run along an animation clip.
 * Evaluation searches the keys by time and divides by the gap between neighbours, so it relies on
 * keys in strictly rising order. Sort the keys first and validate them afterwards, since
 * validation refuses keys that are out of order. The interpolation names and their parser form a
 * pair that the text format depends on.
 */
#include "KorvoAssets/AnimationCurve.h"

#include "KorvoAssets/AnimationClip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace
{
// Slope of the curve at one key, used where two smooth segments meet. The first and last key are
// flat.
float GetSmoothSlope(const std::vector<FCurveKey>& Keys, std::size_t Key)
{
	if (Key == 0 || Key + 1 >= Keys.size())
	{
		return 0.0f;
	}
	const float H0 = Keys[Key].Time - Keys[Key - 1].Time;
	const float H1 = Keys[Key + 1].Time - Keys[Key].Time;
	const float D0 = (Keys[Key].Value - Keys[Key - 1].Value) / H0;
	const float D1 = (Keys[Key + 1].Value - Keys[Key].Value) / H1;
	// Flat at every extremum and plateau, which keeps the cubic from overshooting.
	if (!(D0 * D1 > 0.0f))
	{
		return 0.0f;
	}
	// Weighted harmonic mean of the slopes on both sides, which leans towards the gentler one.
	// With gaps of 1 and slopes 1 and 3 it gives 6 / (3 + 1) = 1.5, not the average 2.
	return 3.0f * (H0 + H1) / ((2.0f * H1 + H0) / D0 + (2.0f * H0 + H1) / D1);
}
} // namespace

// Returns the first problem found. Duration is the clip's length in seconds, and a key exactly at
// 0 or at Duration is allowed.
FStatus ValidateAnimationCurve(const FAnimationCurve& Curve, float Duration)
{
	if (Curve.Name.empty())
	{
		return FStatus::Failure("A curve needs a name");
	}
	if (Curve.Name.size() > MaxAnimationCurveNameLength)
	{
		return FStatus::Failure(
		    fmt::format("The name of a curve may have at most {} characters", MaxAnimationCurveNameLength));
	}
	for (const char Character : Curve.Name)
	{
		// Where char is signed, the bytes of UTF-8 letters are negative and would look like
		// control characters without this cast. The length limit above counts bytes too.
		const auto Byte = static_cast<unsigned char>(Character);
		if (Byte < 0x20 || Byte == 0x7F)
		{
			return FStatus::Failure("The name of a curve cannot have control characters");
		}
	}
	if (Curve.Keys.empty())
	{
		return FStatus::Failure("A curve needs at least one key");
	}
	if (Curve.Keys.size() > MaxAnimationCurveKeys)
	{
		return FStatus::Failure(fmt::format("A curve may have at most {} keys", MaxAnimationCurveKeys));
	}
	for (std::size_t Index = 0; Index < Curve.Keys.size(); ++Index)
	{
		const FCurveKey& Key = Curve.Keys[Index];
		if (!std::isfinite(Key.Time) || Key.Time < 0.0f || Key.Time > Duration)
		{
			return FStatus::Failure(fmt::format("A key of a curve must be at a time from 0 to {:g} seconds", Duration));
		}
		// Refuses equal times as well as falling ones, because evaluation divides by the
		// difference.
		if (Index > 0 && !(Key.Time > Curve.Keys[Index - 1].Time))
		{
			return FStatus::Failure("The keys of a curve must be at different times");
		}
		if (!std::isfinite(Key.Value))
		{
			return FStatus::Failure("The value of a key must be a number");
		}
		if (static_cast<std::uint8_t>(Key.Interpolation) > 2)
		{
			return FStatus::Failure("A key has an unknown interpolation");
		}
	}
	return FStatus::Success();
}

void SortAnimationCurveKeys(FAnimationCurve& Curve)
{
	// Keys at equal times keep their order here, but ValidateAnimationCurve then refuses them.
	std::stable_sort(Curve.Keys.begin(), Curve.Keys.end(),
	                 [](const FCurveKey& A, const FCurveKey& B) { return A.Time < B.Time; });
}

// The result points into Clip.Curves and is valid only until that list changes; null means no
// curve has the name.
const FAnimationCurve* FindAnimationCurve(const FAnimationClip& Clip, std::string_view Name)
{
	for (const FAnimationCurve& Curve : Clip.Curves)
	{
		if (Curve.Name == Name)
		{
			return &Curve;
		}
	}
	return nullptr;
}

float EvaluateAnimationCurve(const FAnimationCurve& Curve, float Time)
{
	const std::vector<FCurveKey>& Keys = Curve.Keys;
	if (Keys.empty())
	{
		return 0.0f;
	}
	// A time that is not finite, positive infinity included, gives the first value.
	if (!std::isfinite(Time) || Time <= Keys.front().Time)
	{
		return Keys.front().Value;
	}
	if (Time >= Keys.back().Time)
	{
		return Keys.back().Value;
	}
	const auto Upper = std::upper_bound(Keys.begin(), Keys.end(), Time,
	                                    [](float Value, const FCurveKey& Key) { return Value < Key.Time; });
	// Time now lies at or after A and before B, so the gap is above zero. The left key picks the
	// shape of the segment, which leaves the last key's interpolation without effect.
	const std::size_t Next = static_cast<std::size_t>(Upper - Keys.begin());
	const FCurveKey& A = Keys[Next - 1];
	const FCurveKey& B = Keys[Next];
	switch (A.Interpolation)
	{
	case ECurveInterpolation::Step:
		return A.Value;
	case ECurveInterpolation::Smooth:
	{
		const float H = B.Time - A.Time;
		const float U = (Time - A.Time) / H;
		const float U2 = U * U;
		const float U3 = U2 * U;
		const float M0 = GetSmoothSlope(Keys, Next - 1);
		const float M1 = GetSmoothSlope(Keys, Next);
		// Cubic Hermite blend; slopes are per second, so H scales them to U's range of 0 to 1.
		// Between two lone keys of values 0 and 10, both slopes are 0 and U = 0.25 gives 1.5625, a
		// slow start compared with 2.5 for Linear.
		return (2.0f * U3 - 3.0f * U2 + 1.0f) * A.Value + (U3 - 2.0f * U2 + U) * H * M0 +
		       (-2.0f * U3 + 3.0f * U2) * B.Value + (U3 - U2) * H * M1;
	}
	default:
		return A.Value + (B.Value - A.Value) * (Time - A.Time) / (B.Time - A.Time);
	}
}

bool AreAnimationCurvesEqual(const std::vector<FAnimationCurve>& A, const std::vector<FAnimationCurve>& B)
{
	if (A.size() != B.size())
	{
		return false;
	}
	for (std::size_t Index = 0; Index < A.size(); ++Index)
	{
		if (A[Index].Name != B[Index].Name || A[Index].Keys.size() != B[Index].Keys.size())
		{
			return false;
		}
		for (std::size_t Key = 0; Key < A[Index].Keys.size(); ++Key)
		{
			const FCurveKey& KeyA = A[Index].Keys[Key];
			const FCurveKey& KeyB = B[Index].Keys[Key];
			// Exact comparison, so even a tiny edit counts as a change, and NaN differs from
			// itself.
			if (!(KeyA.Time == KeyB.Time) || !(KeyA.Value == KeyB.Value) || KeyA.Interpolation != KeyB.Interpolation)
			{
				return false;
			}
		}
	}
	return true;
}

const char* GetCurveInterpolationName(ECurveInterpolation Interpolation)
{
	switch (Interpolation)
	{
	case ECurveInterpolation::Step:
		return "Step";
	case ECurveInterpolation::Smooth:
		return "Smooth";
	default:
		return "Linear";
	}
}

// Matches case exactly and leaves Out as it was when the text is unknown.
bool ParseCurveInterpolation(std::string_view Text, ECurveInterpolation& Out)
{
	if (Text == "Linear")
	{
		Out = ECurveInterpolation::Linear;
	}
	else if (Text == "Step")
	{
		Out = ECurveInterpolation::Step;
	}
	else if (Text == "Smooth")
	{
		Out = ECurveInterpolation::Smooth;
	}
	else
	{
		return false;
	}
	return true;
}
