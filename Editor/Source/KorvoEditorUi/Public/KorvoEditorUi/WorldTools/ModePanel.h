#pragma once

// The floating tool panel over the viewport image's top-left corner while a tool mode other
// than Select is active: the mode's name and shortcut, then the terrain tools (choose or
// create a terrain, sculpt or paint, brush, the four layers, fill and flatten), the foliage
// tools (paint or erase, brush, ground, the foliage types with a model picker, the active
// type's settings) or the mode's description. It holds the settings the sculpt and foliage
// overlays read and edits the scene only through the session; each button press and each drag
// of a control is one undo step, and values typed into a control are clamped to its range.
// Main thread only, inside the ImGui frame.

#include "KorvoEditorUi/Session/ToolMode.h"
#include "KorvoEditorUi/WorldTools/FoliageModelQueries.h"
#include "KorvoEditorUi/WorldTools/FoliageOverlay.h"
#include "KorvoEditorUi/WorldTools/SculptOverlay.h"

#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"

#include <glm/vec2.hpp>

#include <filesystem>
#include <string>
#include <vector>

class FEditorSession;

class FModePanel
{
public:
	FSculptSettings Sculpt;
	FFoliageSettings Foliage;
	char TypeFilter[64] = {};
	char ModelFilter[64] = {};
	// Model files the picker offers, refilled each time it opens.
	std::vector<std::string> ModelPaths;
	// The picker changes the active type's model (true) or creates a new type (false).
	bool bPickForType = false;
	// Set by "Open Animation Editor"; the viewport reads and clears it after every Draw.
	bool bOpenAnimationEditor = false;

	// Corner and AreaSize are the viewport image's top-left corner and size in screen pixels; the
	// panel stays inside it, scrolling when taller. Pass Select while playing.
	void Draw(FEditorSession& Session, EToolMode Mode, const glm::vec2& Corner, const glm::vec2& AreaSize,
	          const FFoliageModelQueries& Models, const std::filesystem::path& ContentDir);
	void DrawTerrain(FEditorSession& Session);
	void DrawTerrainLayers(FEditorSession& Session, FEntity Terrain);
	void DrawFoliage(FEditorSession& Session, const FFoliageModelQueries& Models,
	                 const std::filesystem::path& ContentDir);
	void DrawFoliageTypes(FEditorSession& Session, const std::filesystem::path& ContentDir);
	void DrawModelPicker(FEditorSession& Session);
	void DrawFoliageSettings(FEditorSession& Session, const FFoliageModelQueries& Models, FEntity Type,
	                         const std::filesystem::path& ContentDir);
};
