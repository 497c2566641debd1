/*
 * Sizes the blend space panel, maps blend points to graph pixels and back, and edits the sample
 * list. No state is kept here: the edit functions copy the space they are given and return the
 * changed copy, so a caller has to store the result. BlendPointToGraph and GraphToBlendPoint only
 * undo each other when both get the same rectangle, normally one from MakeBlendGraphRect. With
 * fewer than two dimensions the y axis is ignored for drawing, and new points take Min.y.
 */
#include "KorvoEditorUi/Animation/BlendSpaceGraph.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace
{
bool HasTwoAxes(const FBlendSpace& Space)
{
	return Space.Dimensions >= 2;
}

// 0..1 along a span; 0 where the span or the value gives no number.
float Fraction(float Value, float Start, float Span)
{
	const float F = (Value - Start) / Span;
	return std::isfinite(F) ? F : 0.0f;
}

float ClampedFraction(float Value, float Start, float Span)
{
	// Fraction has to come first, because std::clamp would let a NaN through. An infinite value
	// therefore ends at 0, not at 1.
	return std::clamp(Fraction(Value, Start, Span), 0.0f, 1.0f);
}

const FAnimationClip* FindClipNamed(const std::vector<FAnimationClip>& Clips, const std::string& Name)
{
	const auto Found =
	    std::find_if(Clips.begin(), Clips.end(), [&](const FAnimationClip& Clip) { return Clip.Name == Name; });
	return Found == Clips.end() ? nullptr : &*Found;
}
} // namespace

// The graph takes 38% of the width and the properties 24%, each held within limits, and the
// samples get the rest. With a width of 1000 and spacing 8 that is 380, 240 and 1000 - 380 - 240 -
// 16 = 364.
FBlendColumns ComputeBlendColumns(float AvailableWidth, float Spacing)
{
	FBlendColumns Columns;
	const float Graph = 0.38f * AvailableWidth;
	// Written as a negated test so that a NaN width also takes the minimum sizes.
	if (!(Graph >= 240.0f))
	{
		Columns.Graph = 240.0f;
		Columns.Properties = 230.0f;
	}
	else if (Graph > 520.0f)
	{
		Columns.Graph = 520.0f;
		Columns.Properties = 320.0f;
	}
	else
	{
		Columns.Graph = Graph;
		Columns.Properties = std::clamp(0.24f * AvailableWidth, 230.0f, 320.0f);
	}
	const float Samples = AvailableWidth - Columns.Graph - Columns.Properties - 2.0f * Spacing;
	// The floor wins over fitting: at width 600 and spacing 8 only 114 would be left, so the three
	// columns together come out wider than the space available.
	Columns.Samples = Samples >= 150.0f ? Samples : 150.0f;
	return Columns;
}

float ComputeSampleClipWidth(float AvailableWidth, float Spacing, std::int32_t Dimensions, float FrameHeight)
{
	const float Fields = Dimensions >= 2 ? 2.0f : 1.0f;
	// Each axis value field costs 62 plus spacing. For width 300, spacing 8 and frame height 20,
	// two axes leave 300 - 20 - 140 - 20 - 24 = 96 and one axis leaves 166.
	const float Width = AvailableWidth - 20.0f - (62.0f + Spacing) * Fields - FrameHeight - 3.0f * Spacing;
	return Width >= 70.0f ? Width : 70.0f;
}

FBlendGraphRect MakeBlendGraphRect(const glm::vec2& Position, const glm::vec2& Size, std::int32_t Dimensions)
{
	const glm::vec2 BoxMin = Position + glm::vec2(30.0f, 10.0f);
	const glm::vec2 BoxMax = Position + Size - glm::vec2(14.0f, 30.0f);
	const glm::vec2 Centre = (BoxMin + BoxMax) * 0.5f;
	FBlendGraphRect Rect;
	if (Dimensions >= 2)
	{
		// Two axes get a centred square from the shorter side. A size of 300 by 200 leaves a box
		// of 256 by 160, so the side is 160. The minimum of 40 can push the square past a very
		// small area.
		const float Side = std::max(std::min(BoxMax.x - BoxMin.x, BoxMax.y - BoxMin.y), 40.0f);
		Rect.Min = Centre - glm::vec2(Side * 0.5f);
		Rect.Max = Centre + glm::vec2(Side * 0.5f);
	}
	else
	{
		Rect.Min = glm::vec2(BoxMin.x, Centre.y - 22.0f);
		Rect.Max = glm::vec2(BoxMax.x, Centre.y + 22.0f);
	}
	return Rect;
}

glm::vec2 BlendPointToGraph(const FBlendSpace& Space, const FBlendGraphRect& Rect, const glm::vec2& Point)
{
	const glm::vec2 Span = Space.Max - Space.Min;
	const float U = Fraction(Point.x, Space.Min.x, Span.x);
	// A single axis is drawn on the middle line of its strip. Neither fraction is clamped, so a
	// point outside Min..Max lands outside the rectangle.
	const float V = HasTwoAxes(Space) ? Fraction(Point.y, Space.Min.y, Span.y) : 0.5f;
	return glm::vec2(Rect.Min.x + U * (Rect.Max.x - Rect.Min.x), Rect.Max.y - V * (Rect.Max.y - Rect.Min.y));
}

glm::vec2 GraphToBlendPoint(const FBlendSpace& Space, const FBlendGraphRect& Rect, const glm::vec2& Mouse)
{
	const glm::vec2 Span = Space.Max - Space.Min;
	// Clamping keeps a mouse position beyond the rectangle on the nearest edge of the range.
	const float U = ClampedFraction(Mouse.x, Rect.Min.x, Rect.Max.x - Rect.Min.x);
	// Screen y grows downwards, so the fraction is measured up from the bottom edge: with the
	// rectangle at 10..170, a mouse at 50 gives 120 / 160 = 0.75.
	const float V = ClampedFraction(Rect.Max.y - Mouse.y, 0.0f, Rect.Max.y - Rect.Min.y);
	glm::vec2 Point(RoundToThousandths(Space.Min.x + U * Span.x), Space.Min.y);
	if (HasTwoAxes(Space))
	{
		Point.y = RoundToThousandths(Space.Min.y + V * Span.y);
	}
	return Point;
}

// Returns the index of the nearest point closer than Radius, or -1. Limit shrinks with each hit
// and the comparison is strict, so of two equally near points the earlier one wins. Points with
// NaN coordinates are skipped.
std::int32_t PickBlendSample(std::span<const glm::vec2> Points, const glm::vec2& Mouse, float Radius)
{
	std::int32_t Best = -1;
	float Limit = Radius;
	for (std::size_t Index = 0; Index < Points.size(); ++Index)
	{
		const float Distance = glm::length(Points[Index] - Mouse);
		if (std::isfinite(Distance) && Distance < Limit)
		{
			Best = static_cast<std::int32_t>(Index);
			Limit = Distance;
		}
	}
	return Best;
}

float RoundToThousandths(float Value)
{
	// Working in double keeps the product with 1000 from overflowing for large floats.
	return static_cast<float>(std::round(static_cast<double>(Value) * 1000.0) / 1000.0);
}

// Prefers the first clip that no sample uses yet. When all are in use it repeats the first clip,
// and with no clips it returns an empty name.
std::string PickNewSampleClip(const FBlendSpace& Space, const std::vector<FAnimationClip>& Clips)
{
	for (const FAnimationClip& Clip : Clips)
	{
		const bool bUsed = std::any_of(Space.Samples.begin(), Space.Samples.end(),
		                               [&](const FBlendSample& Sample) { return Sample.Clip == Clip.Name; });
		if (!bUsed)
		{
			return Clip.Name;
		}
	}
	return Clips.empty() ? std::string() : Clips.front().Name;
}

FBlendSpace AddBlendSampleOnDiagonal(const FBlendSpace& Space, const std::string& Clip)
{
	const float Count = static_cast<float>(Space.Samples.size());
	// Samples added in a row move along the diagonal without stacking: the fraction is 1/2 for an
	// empty space, then 2/3, then 3/4.
	const float F = (Count + 1.0f) / (Count + 2.0f);
	const glm::vec2 Span = Space.Max - Space.Min;
	glm::vec2 Point(RoundToThousandths(Space.Min.x + F * Span.x), Space.Min.y);
	if (HasTwoAxes(Space))
	{
		Point.y = RoundToThousandths(Space.Min.y + F * Span.y);
	}
	return AddBlendSample(Space, Clip, Point);
}

FBlendSpace AddBlendSample(const FBlendSpace& Space, const std::string& Clip, const glm::vec2& Point)
{
	FBlendSpace Changed = Space;
	Changed.Samples.push_back({Clip, glm::vec2(Point.x, HasTwoAxes(Space) ? Point.y : Space.Min.y)});
	return Changed;
}

// An index out of range gives back an unchanged copy. With one axis the stored y stays as it was,
// whatever Point.y holds.
FBlendSpace MoveBlendSample(const FBlendSpace& Space, std::int32_t Index, const glm::vec2& Point)
{
	FBlendSpace Changed = Space;
	if (Index < 0 || static_cast<std::size_t>(Index) >= Space.Samples.size())
	{
		return Changed;
	}
	glm::vec2& Moved = Changed.Samples[static_cast<std::size_t>(Index)].Point;
	Moved.x = Point.x;
	if (HasTwoAxes(Space))
	{
		Moved.y = Point.y;
	}
	return Changed;
}

FBlendSpace RemoveBlendSample(const FBlendSpace& Space, std::int32_t Index)
{
	FBlendSpace Changed = Space;
	if (Index >= 0 && static_cast<std::size_t>(Index) < Space.Samples.size())
	{
		// Later samples move down by one, so an index the caller still holds may now mean another
		// sample.
		Changed.Samples.erase(Changed.Samples.begin() + Index);
	}
	return Changed;
}

// Averages the durations per sample, so a clip used twice counts twice, and samples whose clip is
// not found are left out of both sum and count. Durations 1.0, 1.0 and 1.5 give 3.5 / 3, rounded
// to 1.167.
TResult<float> MatchBlendLength(const FBlendSpace& Space, const std::vector<FAnimationClip>& Clips)
{
	double Sum = 0.0;
	int Found = 0;
	for (const FBlendSample& Sample : Space.Samples)
	{
		if (const FAnimationClip* Clip = FindClipNamed(Clips, Sample.Clip))
		{
			Sum += static_cast<double>(Clip->Duration);
			++Found;
		}
	}
	if (Found == 0 || !(Sum > 0.0) || !std::isfinite(Sum))
	{
		return TResult<float>::Failure("The samples have no animation to take the length from");
	}
	return TResult<float>::Success(RoundToThousandths(static_cast<float>(Sum / Found)));
}

glm::vec2 GetStartBlendPoint(const FBlendSpace& Space)
{
	return Space.Samples.empty() ? Space.Min : Space.Samples.front().Point;
}

// Spreads the computed weights into a list parallel to Space.Samples; samples without an entry
// stay at 0.
std::vector<float> GetBlendSampleWeights(const FBlendSpace& Space, const glm::vec2& Point)
{
	std::vector<float> Weights(Space.Samples.size(), 0.0f);
	for (const FBlendWeight& Weight : ComputeBlendWeights(Space, Point))
	{
		if (Weight.Sample >= 0 && static_cast<std::size_t>(Weight.Sample) < Weights.size())
		{
			Weights[static_cast<std::size_t>(Weight.Sample)] = Weight.Weight;
		}
	}
	return Weights;
}

std::string MakeBlendSpaceRowLabel(const FBlendSpace& Space, std::int32_t Index)
{
	const std::size_t Count = Space.Samples.size();
	// The index at the end keeps rows distinct when spaces share a name and counts, as in "Walk
	// (2D, 1 sample)##blend0".
	return fmt::format("{}  ({}D, {} sample{})##blend{}", Space.Name, Space.Dimensions, Count, Count == 1 ? "" : "s",
	                   Index);
}

std::string MakeBlendSampleLabel(const FBlendSample& Sample, float Weight)
{
	// Half a percent or less would print as 0%, so the clip name then stands alone.
	if (Weight > 0.005f)
	{
		return fmt::format("{}  {:.0f}%", Sample.Clip, Weight * 100.0f);
	}
	return Sample.Clip;
}

std::string MakeBlendPointReadout(const FBlendSpace& Space, const glm::vec2& Point)
{
	if (HasTwoAxes(Space))
	{
		return fmt::format("{} {:.2f}   {} {:.2f}", Space.AxisXName, Point.x, Space.AxisYName, Point.y);
	}
	return fmt::format("{} {:.2f}", Space.AxisXName, Point.x);
}

std::string FormatBlendAxisValue(float Value)
{
	// Adding 0 turns a rounded -0 into 0, which a label should not show with a sign.
	return fmt::format("{:g}", RoundToThousandths(Value) + 0.0f);
}
