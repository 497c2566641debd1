#pragma once

// The geometry behind shaping a collider in the viewport: a centre handle that moves it and six side
// handles that resize it, which handle lies under the mouse, and the new collider values a move, a
// pull or a fit to the model produce. All positions are world positions; like the resolved collider
// itself, the handles follow the world axes (an entity's rotation moves the centre but does not turn
// the shape). Pure functions: the results are new FColliderComponent values for the caller to write.
// An entity transform that is not finite leaves a collider without handles and unchanged.

#include "KorvoEditorUi/Viewport/ViewBasis.h"

#include "KorvoCore/Components.h"
#include "KorvoPhysics/PhysicsComponents.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <vector>

enum class EColliderHandleKind : std::uint8_t
{
	Center = 0,
	Extent = 1,
	Radius = 2,
};

// Id 0 is the centre; 1..6 are +X, -X, +Y, -Y, +Z, -Z: the axis index is (Id - 1) / 2 and odd ids
// point the positive way.
struct FColliderHandle
{
	std::int32_t Id = 0;
	EColliderHandleKind Kind = EColliderHandleKind::Center;
	glm::vec3 Position = glm::vec3(0.0f);
	glm::vec3 Axis = glm::vec3(0.0f); // signed unit axis; zero for the centre
};

inline constexpr std::array<glm::vec3, 3> UnitAxes = {glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f),
                                                      glm::vec3(0.0f, 0.0f, 1.0f)};

// In id order; empty for an unknown shape or "Mesh".
std::vector<FColliderHandle> BuildColliderHandles(const FTransformComponent& Transform,
                                                  const FColliderComponent& Collider);

// The Id of the handle whose projection lies within Radius pixels of Mouse, preferring the nearer
// one on screen and then to the eye; on an exact tie the later handle wins. -1 for none.
int PickColliderHandle(const std::vector<FColliderHandle>& Handles, const FViewBasis& Basis, const glm::vec2& Mouse,
                       float Radius);

// The parameter t of the point of Point + t x Axis nearest the ray; false for a ray parallel to the
// axis (t untouched) or a non-finite result (t written).
bool ClosestPointOnAxis(const FRay& Ray, const glm::vec3& Point, const glm::vec3& Axis, float& OutT);

// The collider with its centre moved by a world displacement; unchanged for a non-finite one.
FColliderComponent MoveColliderCenter(const FTransformComponent& Transform, const FColliderComponent& Collider,
                                      const glm::vec3& WorldDelta);

// The collider resized as if side handle Id had been pulled Amount world units outward (negative
// pushes in). The opposite face or cap stays put and no side shrinks below 0.005 world units.
FColliderComponent DragColliderHandle(const FTransformComponent& Transform, const FColliderComponent& Collider, int Id,
                                      float Amount);

// The collider turned into Shape (Box, Sphere or Capsule) around the world-aligned box of the model
// bounds (model space) as the entity places them; unchanged for another shape or bad bounds.
FColliderComponent FitCollider(const FTransformComponent& Transform, const FColliderComponent& Collider,
                               EColliderShape Shape, const glm::vec3& BoundsMin, const glm::vec3& BoundsMax);
