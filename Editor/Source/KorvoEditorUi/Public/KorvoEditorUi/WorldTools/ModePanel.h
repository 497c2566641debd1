#pragma once

// The floating tool panel over the viewport image's top-left corner while a tool mode other
// than Select is active: the mode's name and shortcut, then the terrain tools (choose or
// create a terrain, sculpt or paint, brush, the four layers, fill and flatten) or the mode's
// description. It holds the sculpt settings the sculpt overlay reads and edits the scene only
// through the session; each button press and each drag of a control is one undo step.
// Main thread only, inside the ImGui frame.

#include "KorvoEditorUi/Viewport/ToolMode.h"
#include "KorvoEditorUi/WorldTools/SculptOverlay.h"

#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"

#include <glm/vec2.hpp>

#include <string>

class FEditorSession;

class FModePanel
{
public:
	FSculptSettings Sculpt;
	// Set by "Open Animation Editor"; the viewport reads and clears it after every Draw.
	bool bOpenAnimationEditor = false;

	// Corner is the viewport image's top-left corner in screen pixels. Pass Select while playing.
	void Draw(FEditorSession& Session, EToolMode Mode, const glm::vec2& Corner);
	void DrawTerrain(FEditorSession& Session);
	void DrawTerrainLayers(FEditorSession& Session, FEntity Terrain);

private:
	// The control whose drag is being written; a new drag starts a new undo step.
	std::string DragField;
	FEntity DragEntity;

	// Merges only the writes of one continuing drag of one control.
	void WriteDragged(FEditorSession& Session, FEntity Terrain, const std::string& Field, const FFieldValue& Value);
};
