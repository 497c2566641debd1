/*
 * Holds and edits the terrain's paint map, with four layer weights per texel stored as bytes that
 * add up to 255. MakeWeightGrid loads the map from base64 text and EncodeTerrainWeights writes it
 * back. A stroke begins with a copy of a grid; each Apply then shifts weight between layers under
 * the brush in float and rounds the touched texels into bytes through QuantizeTexel.
 * NormalizeTexel is the shared last step that keeps the sum at 255, for loaded and painted texels
 * alike.
 */
#include "KorvoCore/TerrainPaint.h"

#include "KorvoCore/Base64Text.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

float FWeightGrid::GetTexelSize() const
{
	// Texels cover areas, so the size is divided by the full Resolution, not by one less as for
	// the height samples. A Size of 100 with 50 texels gives 2 units each, the first centred at
	// -49.
	return Resolution < 1 ? Size : Size / static_cast<float>(Resolution);
}

glm::vec2 FWeightGrid::GetTexelCenter(std::int32_t X, std::int32_t Z) const
{
	const float Texel = GetTexelSize();
	const float Half = Size * 0.5f;
	return {(static_cast<float>(X) + 0.5f) * Texel - Half, (static_cast<float>(Z) + 0.5f) * Texel - Half};
}

FWeightGrid MakeFilledWeightGrid(const FTerrainComponent& Component, std::int32_t Layer)
{
	const FTerrainComponent Sanitised = SanitizeTerrain(Component);
	FWeightGrid Grid;
	Grid.Resolution = Sanitised.WeightResolution;
	Grid.Size = Sanitised.Size;
	Grid.Texels.assign(4 * static_cast<std::size_t>(Grid.Resolution) * Grid.Resolution, 0);
	const std::size_t Channel = static_cast<std::size_t>(std::clamp(Layer, 0, 3));
	// Starts at the layer's channel and steps over whole texels, leaving the other three channels
	// at 0.
	for (std::size_t Offset = Channel; Offset < Grid.Texels.size(); Offset += 4)
	{
		Grid.Texels[Offset] = 255;
	}
	return Grid;
}

// Empty weight text means layer 0 everywhere. Otherwise the byte count has to match the clamped
// weight resolution exactly, or the load fails with a message.
TResult<FWeightGrid> MakeWeightGrid(const FTerrainComponent& Component)
{
	FWeightGrid Grid = MakeFilledWeightGrid(Component, 0);
	if (Component.Weights.empty())
	{
		return TResult<FWeightGrid>::Success(std::move(Grid));
	}
	std::vector<std::uint8_t> Bytes;
	if (!DecodeBase64Text(Component.Weights, Bytes))
	{
		return TResult<FWeightGrid>::Failure("The terrain weights are not valid base64 text");
	}
	if (Bytes.size() != Grid.Texels.size())
	{
		return TResult<FWeightGrid>::Failure(
		    fmt::format("The terrain weights hold {} bytes, but a weight map of {} x {} texels needs {}", Bytes.size(),
		                Grid.Resolution, Grid.Resolution, Grid.Texels.size()));
	}
	for (std::size_t Offset = 0; Offset < Bytes.size(); Offset += 4)
	{
		FWeightTexel Texel{Bytes[Offset], Bytes[Offset + 1], Bytes[Offset + 2], Bytes[Offset + 3]};
		// Stored text may hold sums other than 255, so each texel is corrected while loading.
		NormalizeTexel(Texel);
		std::copy(Texel.begin(), Texel.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(Offset));
	}
	Grid.Texels = std::move(Bytes);
	return TResult<FWeightGrid>::Success(std::move(Grid));
}

std::string EncodeTerrainWeights(const FWeightGrid& Grid)
{
	return EncodeBase64Text(Grid.Texels);
}

void NormalizeTexel(FWeightTexel& Texel)
{
	const int Sum = Texel[0] + Texel[1] + Texel[2] + Texel[3];
	const std::size_t Largest =
	    static_cast<std::size_t>(std::distance(Texel.begin(), std::max_element(Texel.begin(), Texel.end())));
	// A texel without any weight has no proportions to keep and falls back to layer 0.
	if (Sum == 0)
	{
		Texel[0] = 255;
		return;
	}
	if (Sum == 255)
	{
		return;
	}
	// The largest channel takes up the whole difference, where it shows least: 200, 40, 10, 0 adds
	// up to 250 and becomes 205, 40, 10, 0.
	const int Absorbed = Texel[Largest] - Sum + 255;
	if (Absorbed >= 0 && Absorbed <= 255)
	{
		Texel[Largest] = static_cast<std::uint8_t>(Absorbed);
		return;
	}
	// Reached when the excess is larger than the biggest channel. Four times 255 scales to 64
	// each, and the sum of 256 then lowers the first one to 63.
	int NewSum = 0;
	for (std::uint8_t& Byte : Texel)
	{
		Byte = static_cast<std::uint8_t>(std::lround(static_cast<double>(Byte) * 255.0 / Sum));
		NewSum += Byte;
	}
	Texel[Largest] = static_cast<std::uint8_t>(std::clamp(Texel[Largest] - NewSum + 255, 0, 255));
}

// Rounds down first, then hands the missing units to the channels with the largest remainders, so
// the sum reaches 255 without a bias. Weights 0.5, 0.5, 0, 0 give 127 and 127 with one unit
// missing, and the first channel gets it: 128, 127, 0, 0.
void QuantizeTexel(const std::array<float, 4>& Weights, FWeightTexel& OutTexel)
{
	std::array<int, 4> Whole{};
	std::array<float, 4> Remainder{};
	int Sum = 0;
	for (std::size_t Index = 0; Index < 4; ++Index)
	{
		// NaN weights count as 0.
		const float Value = (std::isnan(Weights[Index]) ? 0.0f : std::clamp(Weights[Index], 0.0f, 1.0f)) * 255.0f;
		Whole[Index] = static_cast<int>(Value);
		Remainder[Index] = Value - static_cast<float>(Whole[Index]);
		Sum += Whole[Index];
	}
	while (Sum < 255)
	{
		const std::size_t Best = static_cast<std::size_t>(
		    std::distance(Remainder.begin(), std::max_element(Remainder.begin(), Remainder.end())));
		++Whole[Best];
		// Drops the channel behind the others, so each gets one unit before any gets a second. If
		// units are still missing after that, all remainders are equal and the rest goes to
		// channel 0.
		Remainder[Best] = -1.0f;
		++Sum;
	}
	for (std::size_t Index = 0; Index < 4; ++Index)
	{
		OutTexel[Index] = static_cast<std::uint8_t>(std::min(Whole[Index], 255));
	}
	NormalizeTexel(OutTexel);
}

void FTerrainPaintStroke::Begin(const FWeightGrid& InGrid, std::int32_t InLayer, const FTerrainBrush& InBrush)
{
	// Cleared before the checks, so after a rejected grid Apply does nothing rather than continue
	// the previous stroke.
	bValid = false;
	if (InGrid.Resolution <= 0 ||
	    InGrid.Texels.size() != 4 * static_cast<std::size_t>(InGrid.Resolution) * InGrid.Resolution)
	{
		return;
	}
	Grid = InGrid;
	Layer = std::clamp(InLayer, 0, 3);
	Brush = SanitizeTerrainBrush(InBrush);
	// The stroke keeps float weights beside the bytes because one short step can change a weight
	// by less than 1/255; rounding after every step would lose it.
	Weights.resize(Grid.Texels.size());
	std::transform(Grid.Texels.begin(), Grid.Texels.end(), Weights.begin(),
	               [](std::uint8_t Byte) { return static_cast<float>(Byte) / 255.0f; });
	bValid = true;
}

void FTerrainPaintStroke::SetBrush(const FTerrainBrush& InBrush)
{
	Brush = SanitizeTerrainBrush(InBrush);
}

// Returns true only if a stored byte changed. A false result can still have moved the float
// weights, and later calls build on them.
bool FTerrainPaintStroke::Apply(glm::vec2 Position, float DeltaSeconds, bool bErase)
{
	if (!bValid || !(DeltaSeconds > 0.0f) || !std::isfinite(Position.x) || !std::isfinite(Position.y))
	{
		return false;
	}
	const float Texel = Grid.GetTexelSize();
	const float Half = Grid.Size * 0.5f;
	// Converts the brush's edges to texel coordinates, where whole numbers are texel centres. With
	// Size 100, 50 texels, Position 0 and Radius 4, the edges are 22.5 and 26.5. Position.y runs
	// along Z.
	const FBrushSpan SpanX = MakeBrushSpan((Position.x - Brush.Radius + Half) / Texel - 0.5f,
	                                       (Position.x + Brush.Radius + Half) / Texel - 0.5f, Grid.Resolution);
	const FBrushSpan SpanZ = MakeBrushSpan((Position.y - Brush.Radius + Half) / Texel - 0.5f,
	                                       (Position.y + Brush.Radius + Half) / Texel - 0.5f, Grid.Resolution);
	const std::size_t Painted = static_cast<std::size_t>(Layer);
	bool bChanged = false;
	for (std::int32_t Z = SpanZ.First; Z <= SpanZ.Last; ++Z)
	{
		for (std::int32_t X = SpanX.First; X <= SpanX.Last; ++X)
		{
			const float Weight = GetBrushWeight(glm::distance(Grid.GetTexelCenter(X, Z), Position), Brush);
			// At Strength 1 and full brush weight, a layer goes from 0 to 1 in a third of a
			// second.
			const float Amount = Weight * Brush.Strength * 3.0f * DeltaSeconds;
			if (!(Amount > 0.0f))
			{
				continue;
			}
			const std::size_t Offset = 4 * (static_cast<std::size_t>(Z) * Grid.Resolution + X);
			std::array<float, 4> Q{Weights[Offset], Weights[Offset + 1], Weights[Offset + 2], Weights[Offset + 3]};
			const float Current = Q[Painted];
			const float Others = Q[0] + Q[1] + Q[2] + Q[3] - Current;
			if (!bErase)
			{
				const float New = std::min(1.0f, Current + Amount);
				for (std::size_t Index = 0; Index < 4; ++Index)
				{
					if (Index != Painted)
					{
						// The other layers shrink by a common factor, keeping their proportions.
						// Painting 0.1 onto the first of 0.5, 0.3, 0.2, 0 gives 0.6, and the
						// factor 0.4 / 0.5 turns the rest into 0.24, 0.16, 0.
						Q[Index] = Others > 0.000001f ? Q[Index] * ((1.0f - New) / Others) : 0.0f;
					}
				}
				Q[Painted] = New;
			}
			else
			{
				const float New = std::max(0.0f, Current - Amount);
				// Erased weight is not lost but goes to the other layers by their share, so the
				// sum stays the same.
				const float Removed = Current - New;
				if (Others > 0.000001f)
				{
					for (std::size_t Index = 0; Index < 4; ++Index)
					{
						if (Index != Painted)
						{
							Q[Index] += Removed * (Q[Index] / Others);
						}
					}
				}
				else
				{
					// With no other layer present there are no shares, so the weight goes to layer
					// 0, or to layer 1 when layer 0 is the one being erased.
					Q[Painted == 0 ? 1 : 0] += Removed;
				}
				Q[Painted] = New;
			}
			std::copy(Q.begin(), Q.end(), Weights.begin() + static_cast<std::ptrdiff_t>(Offset));
			FWeightTexel Bytes{};
			QuantizeTexel(Q, Bytes);
			for (std::size_t Index = 0; Index < 4; ++Index)
			{
				// Comparing byte by byte keeps the return value false when the rounded texel comes
				// out the same.
				if (Grid.Texels[Offset + Index] != Bytes[Index])
				{
					Grid.Texels[Offset + Index] = Bytes[Index];
					bChanged = true;
				}
			}
		}
	}
	return bChanged;
}
