#pragma once

// The brush entries of the create palette with the shape each writes to its Brush component;
// shared by the catalogue and the spawner only.

#include <string_view>

struct FBrushItem
{
	const char* Id;
	const char* Label;
	const char* Shape;
	const char* Description;
};

// Exact, case-sensitive; null for any other text.
const FBrushItem* FindBrushItem(std::string_view Id);
