#pragma once

// Colliders drawn over the scene viewport as wire shapes, and the handles with which the
// primary selection's collider is moved and resized while the collider window is open. A
// handle drag is one undo step: the session's edit group opens when it starts and closes on
// every way out (release, selection change, window closed, play started, the image hidden,
// EndDrag), so later edits from other panels never merge into it. Also the two write paths of
// every collider edit: WriteCollider and SetColliderShape. Main thread, inside the ImGui frame.

#include "KorvoCore/Components.h"
#include "KorvoCore/Registry.h"
#include "KorvoEditorUi/Viewport/CollisionWireframe.h"
#include "KorvoEditorUi/Viewport/ViewBasis.h"
#include "KorvoPhysics/PhysicsComponents.h"

#include <imgui.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FEditorSession;
struct FCompiledCollision;

// The outline of one model's collision shapes in model space, rebuilt only when the library
// hands out another set.
struct FMeshOutline
{
	std::shared_ptr<const FCompiledCollision> Set;
	FCollisionWireframe Wireframe;
};

// The mouse as the overlay sees it this frame; relative to the image's top-left corner.
struct FColliderPointer
{
	glm::vec2 Mouse{0.0f};
	bool bClicked = false;
	bool bDown = false;
};

// The ImGui mouse relative to ImageMin.
FColliderPointer ReadColliderPointer(const ImVec2& ImageMin);

struct FColliderOverlay
{
	// By model asset name; filled as models are drawn, never pruned.
	std::map<std::string, FMeshOutline, std::less<>> MeshOutlines;
	std::int32_t HoveredHandle = -1;
	std::int32_t ActiveHandle = -1;
	FEntity DragEntity;
	FColliderComponent StartCollider;
	FTransformComponent StartTransform;
	glm::vec3 StartHandlePosition{0.0f};
	glm::vec3 StartHandleAxis{0.0f};
	float StartAxisParameter = 0.0f;
	glm::vec3 StartPlanePoint{0.0f};
	FColliderComponent CurrentCollider;

	// True when the overlay owns the mouse this frame: a handle is under it, a click on a
	// handle (even one that could not start a drag) or a running drag.
	bool Update(FEditorSession& Session, const FViewBasis& Basis, const FColliderPointer& Pointer, bool bMouseAllowed,
	            bool bEditing);
	void Draw(ImDrawList* List, const FEditorSession& Session, const FViewBasis& Basis, const ImVec2& Origin,
	          bool bShowAll, bool bEditing);
	// The outline of the shapes in the collision file of the entity's model, placed by its
	// transform: what a "Mesh" collider collides with. Nothing without a model, a transform or
	// collision.
	void DrawMeshShapes(ImDrawList* List, const FEditorSession& Session, const FViewBasis& Basis, const ImVec2& Origin,
	                    FEntity Entity, ImU32 Color, float Width);
	// Ends a running drag, closing its undo step; nothing when idle.
	void EndDrag(FEditorSession& Session);
	bool IsDragging() const { return ActiveHandle != -1; }
};

// Writes each of Shape, Size, Radius, Height and Offset that differs (NaN always differs).
void WriteCollider(FEditorSession& Session, FEntity Entity, const FColliderComponent& Old,
                   const FColliderComponent& New);
// One undo step: adds the component when needed, then fits Shape to the model bounds (Fit
// and not Mesh) or changes only the shape's name.
void SetColliderShape(FEditorSession& Session, FEntity Entity, EColliderShape Shape, bool bFit,
                      const glm::vec3& BoundsMin, const glm::vec3& BoundsMax);
