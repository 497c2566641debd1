#pragma once

// The viewport's tool modes: one is current at a time, kept in the editor session. Every place
// that shows or switches modes (toolbar, mode panel, Shift+1..6) reads this one table. The texts
// are static and live for the whole program; callers may keep the pointers.

#include <cstdint>

enum class EToolMode : std::uint8_t
{
	Select = 0,
	Terrain = 1,
	Foliage = 2,
	Modeling = 3,
	MeshPaint = 4,
	Animation = 5,
};

inline constexpr int ToolModeCount = 6;

// The mode at a table position; every index outside 0..5, negative ones too, gives Select.
EToolMode GetToolModeFromIndex(int Index);

// Values outside the table read as "Select" / "Shift+1" with an empty description.
const char* GetToolModeName(EToolMode Mode);
const char* GetToolModeShortcut(EToolMode Mode);
const char* GetToolModeDescription(EToolMode Mode);

// Modeling, MeshPaint and every value outside the table cannot be entered.
bool IsToolModeAvailable(EToolMode Mode);

// The mode after Shift plus a top-row digit: digit 1..6 names a table position; another digit or
// an unavailable mode leaves Current unchanged.
EToolMode GetToolModeAfterShortcut(EToolMode Current, int Digit);
