#pragma once

// Which icon and colour the editor shows for a content kind, an entity's display type, a palette
// entry and a palette category. Every lookup is total: input outside its table gets the table's
// fallback. Names compare exactly (case-sensitive). Pure; safe on any thread.

#include "KorvoEditorUi/Shell/ContentKind.h"
#include "KorvoEditorUi/Shell/EditorIcons.h"

#include <string_view>

// "Lights", "Physics", "Audio" and "Scripting" have colours of their own; everything else is blue.
ImU32 ColorForPaletteCategory(std::string_view Category);

EEditorIcon IconForContentKind(EContentKind Kind);
ImU32 ColorForContentKind(EContentKind Kind);

// Display types are the words the outliner shows ("Light", "Sea", "Physics Body", ...).
EEditorIcon IconForEntityType(std::string_view DisplayType);
ImU32 ColorForEntityType(std::string_view DisplayType);

// Palette ids ("cube", "point_light", ...); unknown ids get the generic entity icon.
EEditorIcon IconForPaletteItem(std::string_view PaletteId);
