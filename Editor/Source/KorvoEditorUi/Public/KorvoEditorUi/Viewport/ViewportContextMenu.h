#pragma once

// The scene viewport's right-click menu and its selection shortcuts (Ctrl/Cmd+D, C, V and
// Delete). Right-clicking an entity offers play from here, focus, the collider and collision
// editors, terrain sculpting, rename, duplicate, copy, paste, adding a component and delete;
// empty space offers paste and the create palette at the clicked point. Every edit goes
// through the session, so it is one undo step, and every failure is exactly one log line
// "Cannot <action>: <why>". The requests are one-shot flags the viewport reads and clears
// right after Draw. Main thread, inside the ImGui frame.

#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"

#include <glm/vec3.hpp>

#include <array>
#include <functional>
#include <string>
#include <string_view>

class FEditorSession;
struct FEditorClipboard;

struct FViewportContextMenu
{
	FEntity Entity;
	glm::vec3 Position{0.0f};
	bool bRenameRequested = false;
	bool bOpenCollider = false;
	bool bEditCollision = false;
	bool bSculptTerrain = false;
	bool bPlayFromHere = false;
	std::array<char, 128> RenameBuffer{};

	// Stores both and opens the popup; flags and the rename text keep their values.
	void Open(FEntity InEntity, const glm::vec3& InPosition);
	// True when "Focus" was chosen this frame (the entity is then the only one selected).
	bool Draw(FEditorSession& Session, FEditorClipboard& Clipboard);
	// At most one shortcut a frame, in the order D, C, V; nothing while a text field has the
	// keyboard, while playing or when not enabled.
	void HandleShortcuts(FEditorSession& Session, FEditorClipboard& Clipboard, bool bEnabled,
	                     const glm::vec3& PastePosition);
};

// Runs an edit and turns its failure into one "Cannot <action>: <why>" error line: the
// session's own line for the failure is replaced rather than followed by a second one.
FStatus RunReported(FEditorSession& Session, std::string_view Action, const std::function<FStatus()>& Edit);

// Text for the rename field: at most MaxBytes bytes, cut before a split UTF-8 sequence.
std::string CutAtCodePoint(std::string_view Text, std::size_t MaxBytes);
