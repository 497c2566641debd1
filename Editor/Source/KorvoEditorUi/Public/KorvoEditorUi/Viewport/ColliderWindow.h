#pragma once

// The "Collider Editor" window: the primary selection's collider as a small form (shape,
// sizes, offset, trigger) with fit, remove and add buttons. While it is open the collider
// overlay shows its handles. Every write goes through the session; a continuous drag of one
// field merges into one undo step. Main thread, inside the ImGui frame.

#include <glm/vec3.hpp>

class FEditorSession;

struct FColliderWindow
{
	bool bOpen = false;
	// One-shot: "Edit collision shapes..." was pressed; the viewport reads and clears it.
	bool bOpenCollisionTool = false;

	// Bounds are the selected model's, in model space; ignored when bHasBounds is false.
	void Draw(FEditorSession& Session, bool bHasBounds, const glm::vec3& BoundsMin, const glm::vec3& BoundsMax);
};
