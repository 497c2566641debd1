#pragma once

// Brushes: parametric shapes (box, cylinder, cone, sphere, three kinds of stair) whose
// Model shows a generated asset named from the settings: "brush:" + shape + one ";Key=Value"
// per setting the shape uses, e.g. "brush:Box;Size=1,1,1". Out-of-range settings are
// clamped, never errors; names that cannot be read fail with a message naming the part.
// Pure functions except the syncs, which write Model components.

#include "KorvoCore/Components.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class EBrushShape : std::uint8_t
{
	Box = 0,
	Cylinder = 1,
	Cone = 2,
	Sphere = 3,
	LinearStair = 4,
	CurvedStair = 5,
	SpiralStair = 6,
};

inline constexpr std::int32_t BrushMinSides = 3;
inline constexpr std::int32_t BrushMaxSides = 64;
inline constexpr std::int32_t BrushMaxSteps = 256;

// The enumerator's name; empty for a value outside the enumeration.
std::string_view GetBrushShapeName(EBrushShape Shape);
// Exact, case-sensitive; OutShape untouched when the text names no shape.
bool ParseBrushShape(std::string_view Text, EBrushShape& OutShape);

// Floats clamped into their ranges (non-finite ones take the defaults), Sides 3..64,
// NumSteps 1..256; Shape, Type and CounterClockwise kept.
FBrushComponent SanitizeBrush(const FBrushComponent& Brush);

// The asset name of the sanitised brush; fails "Unknown brush shape '...'".
TResult<std::string> MakeBrushAsset(const FBrushComponent& Brush);
// A sanitised brush read back from a name; any key is accepted for any shape, later repeats
// win, and Type is always "Additive".
TResult<FBrushComponent> ParseBrushAsset(std::string_view Name);

// Points every Brush+Model entity's Asset at its brush's name; leaves a Model alone when
// the name is current or cannot be made.
void SyncBrushModels(FRegistry& Registry);
// The same for one entity's pair.
void SyncBrushModel(const FBrushComponent& Brush, FModelComponent& Model);
