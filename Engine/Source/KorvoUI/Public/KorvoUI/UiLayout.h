#pragma once

// Turns a screen document and a surface size in pixels into a UI scale and one rectangle
// per widget (in widget-index order), and answers which interactive widget lies under a
// point. Pure: no state, nothing rounded; run afresh every frame.

#include "KorvoUI/UiDocument.h"

#include <vector>

struct FUiRect
{
	glm::vec2 Min{0.0f, 0.0f};
	glm::vec2 Max{0.0f, 0.0f};

	glm::vec2 GetSize() const { return Max - Min; }
	// Half-open: the right and bottom edges are outside.
	bool Contains(const glm::vec2& Point) const
	{
		return Min.x <= Point.x && Point.x < Max.x && Min.y <= Point.y && Point.y < Max.y;
	}
};

struct FUiLayout
{
	float Scale = 1.0f;
	glm::vec2 Size{0.0f, 0.0f};
	std::vector<FUiRect> Rects;
};

// Pixels per UI unit; always finite and above 0.
float ComputeUiScale(const FUiDocument& Document, const glm::vec2& SurfacePixels);
FUiLayout ComputeUiLayout(const FUiDocument& Document, const glm::vec2& SurfacePixels);
// The top-most enabled interactive widget under a point in UI units, or -1.
int HitTestUi(const FUiDocument& Document, const FUiLayout& Layout, const glm::vec2& Point);
