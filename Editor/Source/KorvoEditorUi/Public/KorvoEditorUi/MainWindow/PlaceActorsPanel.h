#pragma once

// The "Place Actors" dock: a search field, category chips and the filtered create palette.
// Clicking a row spawns the item six metres in front of the editor camera; dragging a row
// carries its palette id (payload "KORVO_PALETTE_ITEM", the id and one NUL byte) to the scene
// viewport. While the game plays the rows are greyed and do nothing. Main thread, inside an
// ImGui frame.

#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"

#include <string>

class FEditorSession;
struct FEditorCamera;
struct FPaletteItem;

inline constexpr const char* PaletteDragPayloadType = "KORVO_PALETTE_ITEM";

// Spawns the item in front of the camera; a failure adds "Cannot add <Label>: <why>" to the log.
TResult<FEntity> PlacePaletteItem(FEditorSession& Session, const FEditorCamera& Camera, const FPaletteItem& Item);

struct FPlaceActorsPanel
{
	std::string Search;
	// Empty for every category.
	std::string Category;

	void Draw(FEditorSession& Session, FEditorCamera& Camera, bool* Open);
	// The window's content, into the current window (a layout slot).
	void DrawContents(FEditorSession& Session, FEditorCamera& Camera);
};
