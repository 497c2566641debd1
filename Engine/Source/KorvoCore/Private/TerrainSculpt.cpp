/*
 * Turns brush settings and a brush position into edits of a terrain height grid. A stroke starts
 * with Begin, which takes the grid and unpacks its integer samples into float heights; each Apply
 * then moves the heights under the brush and writes them back as samples. The floats carry over
 * from step to step, so changes too small to alter a sample still add up. Apply does nothing until
 * Begin has been given a usable grid.
 */
#include "KorvoCore/TerrainSculpt.h"

#include "KorvoCore/SanitizeValues.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

// Returns the inclusive index range covering Low to High, cut to 0..Count - 1: 1.4 to 3.2 with
// Count 5 gives 1..4. A brush wholly off the grid gives First above Last, which Apply treats as
// empty; -9 to -3 gives 0..-1.
FBrushSpan MakeBrushSpan(float Low, float High, std::int32_t Count)
{
	// Clamped before the integer conversion so far-away brushes cannot overflow it.
	const double Limit = static_cast<double>(Count) + 1.0;
	const double First = std::clamp(std::floor(static_cast<double>(Low)), -1.0, Limit);
	const double Last = std::clamp(std::ceil(static_cast<double>(High)), -1.0, Limit);
	FBrushSpan Span;
	Span.First = std::max(static_cast<std::int32_t>(First), 0);
	Span.Last = std::min(static_cast<std::int32_t>(Last), Count - 1);
	return Span;
}

std::string_view GetTerrainToolName(ETerrainTool Tool)
{
	switch (Tool)
	{
	case ETerrainTool::Lower:
		return "Lower";
	case ETerrainTool::Smooth:
		return "Smooth";
	case ETerrainTool::Flatten:
		return "Flatten";
	// Raise and any value outside the enumeration end up here.
	default:
		return "Raise";
	}
}

FTerrainBrush SanitizeTerrainBrush(const FTerrainBrush& Brush)
{
	const FTerrainBrush Defaults;
	FTerrainBrush Result;
	Result.Radius = ClampFinite(Brush.Radius, 0.1f, 1000.0f, Defaults.Radius);
	Result.Falloff = ClampFinite(Brush.Falloff, 0.0f, 1.0f, Defaults.Falloff);
	Result.Strength = ClampFinite(Brush.Strength, 0.0f, 1.0f, Defaults.Strength);
	return Result;
}

float GetBrushWeight(float Distance, const FTerrainBrush& Brush)
{
	const FTerrainBrush Sanitised = SanitizeTerrainBrush(Brush);
	// Written as a negated comparison so that a NaN distance also gives 0.
	if (!(Distance < Sanitised.Radius))
	{
		return 0.0f;
	}
	const float Inner = Sanitised.Radius * (1.0f - Sanitised.Falloff);
	// With Falloff 0, Inner equals Radius and every distance left returns here, so the division
	// below never sees a zero divisor.
	if (Distance <= Inner)
	{
		return 1.0f;
	}
	// Smoothstep from 1 at Inner to 0 at Radius. Radius 10 and Falloff 0.5 give Inner 5; distance
	// 6.25 gives T 0.25 and weight 0.84375.
	const float T = (Distance - Inner) / (Sanitised.Radius - Inner);
	return 1.0f - T * T * (3.0f - 2.0f * T);
}

void FTerrainStroke::Begin(const FHeightGrid& InGrid, ETerrainTool InTool, const FTerrainBrush& InBrush,
                           glm::vec2 Position)
{
	bValid = InGrid.IsUsable();
	Grid = InGrid;
	Tool = InTool;
	Brush = SanitizeTerrainBrush(InBrush);
	Heights.clear();
	if (!bValid)
	{
		return;
	}
	Heights.reserve(Grid.Samples.size());
	for (const std::uint16_t Sample : Grid.Samples)
	{
		Heights.push_back(SampleToHeight(Sample, Grid.HeightRange));
	}
	// Taken once, so the whole stroke flattens towards the height under its starting point.
	FlattenHeight = SampleTerrainHeight(Grid, Position.x, Position.y);
}

void FTerrainStroke::SetBrush(const FTerrainBrush& InBrush)
{
	Brush = SanitizeTerrainBrush(InBrush);
}

bool FTerrainStroke::Apply(glm::vec2 Position, float DeltaSeconds, bool bInvert)
{
	if (!bValid || !std::isfinite(Position.x) || !std::isfinite(Position.y) || !(DeltaSeconds > 0.0f))
	{
		return false;
	}
	const std::int32_t Resolution = Grid.Resolution;
	const float Cell = Grid.GetCellSize();
	const float Half = Grid.Size * 0.5f;
	// Adding Half moves centred coordinates to ones starting at the grid's edge. With Half 50,
	// Cell 2, position 0 and radius 3, the bounds 23.5 and 26.5 give samples 23..27.
	const FBrushSpan SpanX =
	    MakeBrushSpan((Position.x - Brush.Radius + Half) / Cell, (Position.x + Brush.Radius + Half) / Cell, Resolution);
	const FBrushSpan SpanZ =
	    MakeBrushSpan((Position.y - Brush.Radius + Half) / Cell, (Position.y + Brush.Radius + Half) / Cell, Resolution);
	if (SpanX.First > SpanX.Last || SpanZ.First > SpanZ.Last)
	{
		return false;
	}
	// Inverting swaps Raise and Lower; Smooth and Flatten ignore it.
	ETerrainTool StepTool = Tool;
	if (bInvert && Tool == ETerrainTool::Raise)
	{
		StepTool = ETerrainTool::Lower;
	}
	else if (bInvert && Tool == ETerrainTool::Lower)
	{
		StepTool = ETerrainTool::Raise;
	}
	// Smoothing reads neighbours as they were before this step: only the touched rectangle and
	// a border of one sample are kept, not the whole grid.
	const std::int32_t SnapX0 = std::max(SpanX.First - 1, 0);
	const std::int32_t SnapZ0 = std::max(SpanZ.First - 1, 0);
	const std::int32_t SnapWidth = std::min(SpanX.Last + 1, Resolution - 1) - SnapX0 + 1;
	std::vector<float> Snapshot;
	if (StepTool == ETerrainTool::Smooth)
	{
		const std::int32_t SnapZ1 = std::min(SpanZ.Last + 1, Resolution - 1);
		Snapshot.reserve(static_cast<std::size_t>(SnapWidth) * static_cast<std::size_t>(SnapZ1 - SnapZ0 + 1));
		for (std::int32_t Z = SnapZ0; Z <= SnapZ1; ++Z)
		{
			const auto Row = Heights.begin() + static_cast<std::ptrdiff_t>(Z) * Resolution + SnapX0;
			Snapshot.insert(Snapshot.end(), Row, Row + SnapWidth);
		}
	}
	const float Limit = Grid.HeightRange * 0.5f;
	bool bChanged = false;
	for (std::int32_t Z = SpanZ.First; Z <= SpanZ.Last; ++Z)
	{
		for (std::int32_t X = SpanX.First; X <= SpanX.Last; ++X)
		{
			const glm::vec2 Local(static_cast<float>(X) * Cell - Half, static_cast<float>(Z) * Cell - Half);
			const float Weight = GetBrushWeight(glm::distance(Local, Position), Brush);
			if (Weight <= 0.0f)
			{
				continue;
			}
			const std::size_t Index = static_cast<std::size_t>(Z) * Resolution + X;
			float Height = Heights[Index];
			// Capped at 1 so a long frame lands on the target height instead of overshooting it.
			const float Rate = std::min(1.0f, Brush.Strength * Weight * DeltaSeconds * 10.0f);
			switch (StepTool)
			{
			case ETerrainTool::Raise:
				Height += Brush.Strength * Weight * 8.0f * DeltaSeconds;
				break;
			case ETerrainTool::Lower:
				Height -= Brush.Strength * Weight * 8.0f * DeltaSeconds;
				break;
			case ETerrainTool::Smooth:
			{
				float Sum = 0.0f;
				int Count = 0;
				for (std::int32_t NZ = std::max(Z - 1, 0); NZ <= std::min(Z + 1, Resolution - 1); ++NZ)
				{
					for (std::int32_t NX = std::max(X - 1, 0); NX <= std::min(X + 1, Resolution - 1); ++NX)
					{
						if (NX != X || NZ != Z)
						{
							// Snapshot rows are SnapWidth long and start at SnapX0, SnapZ0, so
							// grid indices are shifted before the lookup.
							Sum += Snapshot[static_cast<std::size_t>(NZ - SnapZ0) * SnapWidth + (NX - SnapX0)];
							++Count;
						}
					}
				}
				Height += (Sum / static_cast<float>(Count) - Height) * Rate;
				break;
			}
			case ETerrainTool::Flatten:
				Height += (FlattenHeight - Height) * Rate;
				break;
			}
			Height = std::clamp(Height, -Limit, Limit);
			Heights[Index] = Height;
			const std::uint16_t Sample = HeightToSample(Height, Grid.HeightRange);
			// Only a changed sample counts as a change; the float height has moved on regardless.
			if (Sample != Grid.Samples[Index])
			{
				Grid.Samples[Index] = Sample;
				bChanged = true;
			}
		}
	}
	return bChanged;
}
