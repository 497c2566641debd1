#pragma once

// The small vector logos of the export targets: per target a constant list of primitives in a
// unit frame (origin at the centre, one unit = the icon's size, y downward, everything within
// 0.47 of the centre), and the triangulation of their filled polygons. Pure data and pure
// functions; any thread.

#include "KorvoEditorUi/Export/ExportTargets.h"

#include <cstdint>
#include <span>
#include <vector>

enum class EIconShapeType : std::uint8_t
{
	FilledRect = 0,     // P0 and P1 opposite corners
	FilledCircle = 1,   // P0 centre, P1.x radius; 24 segments
	Circle = 2,         // P0 centre, P1.x radius, Thickness; 32 segments
	Line = 3,           // P0 to P1, Thickness
	FilledTriangle = 4, // P0, P1, P2
	Rect = 5,           // P0 and P1 opposite corners, Thickness
	FilledPolygon = 6,  // Points (x, y pairs), PointCount; with a one-pixel outline
};

struct FIconPoint
{
	float X = 0.0f;
	float Y = 0.0f;
};

struct FIconShape
{
	EIconShapeType Type = EIconShapeType::FilledRect;
	FIconPoint P0;
	FIconPoint P1;
	FIconPoint P2;
	float Thickness = 0.0f;
	const float* Points = nullptr;
	std::int32_t PointCount = 0;
};

// Empty for a value above the last target.
std::span<const FIconShape> GetPlatformIconShapes(EExportTarget Target);

// Ear clipping of a simple polygon given as x, y pairs (a trailing odd float is ignored):
// three indices per triangle in the polygon's own winding; empty below three points.
std::vector<std::uint32_t> TriangulatePolygon(std::span<const float> Coordinates);
