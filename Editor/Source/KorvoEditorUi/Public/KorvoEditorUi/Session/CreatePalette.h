#pragma once

// The fixed catalogue of things a user can add to a scene from nothing, with stable ids (used
// by drag payloads and the spawner), labels, categories and one-sentence descriptions. The
// lists are built once on first use (thread-safe) and live until exit.

#include <string>
#include <string_view>
#include <vector>

struct FPaletteItem
{
	// Lower case with underscores; never shown and never searched.
	std::string Id;
	std::string Label;
	std::string Category;
	std::string Description;
};

// "Basic", "Geometry", "Lights", "Physics", "Audio", "Scripting"; panels add "All" themselves.
const std::vector<std::string>& GetPaletteCategories();
// The catalogue in display order.
const std::vector<FPaletteItem>& GetPaletteItems();
// Entries of the category (every entry for "" or "All"; exact match otherwise) whose label,
// category or description holds the search text, ignoring ASCII case; catalogue order.
std::vector<FPaletteItem> FilterPaletteItems(std::string_view Category, std::string_view Search);
