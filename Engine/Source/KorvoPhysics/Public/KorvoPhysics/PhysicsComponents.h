#pragma once

// The two components that put an entity into the physics world, "RigidBody" (mass and
// velocity) and "Collider" (shape), and ResolveCollider, the one place that turns a collider
// and its transform into world-space shape parameters. Colliders have no orientation: boxes
// stay axis-aligned and capsules stand along +Y; rotation only moves the offset. Pure data
// and pure functions.

#include "KorvoCore/Components.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <string_view>

class FTypeRegistry;

// Mass above 0 is movable; at 0 or below the body is kinematic and only moves with Velocity.
struct FRigidBodyComponent
{
	float Mass = 1.0f;
	glm::vec3 Velocity{0.0f, 0.0f, 0.0f};
	float GravityScale = 1.0f;
	float Restitution = 0.2f;
	float Friction = 0.5f;
	float Damping = 0.0f;
};

// Sizes are in the entity's local units; Offset is in its local frame.
struct FColliderComponent
{
	std::string Shape = "Box";
	glm::vec3 Size{1.0f, 1.0f, 1.0f};
	float Radius = 0.5f;
	float Height = 1.8f;
	glm::vec3 Offset{0.0f, 0.0f, 0.0f};
	bool bTrigger = false;
};

enum class EColliderShape : std::uint8_t
{
	None = 0,
	Box = 1,
	Sphere = 2,
	Capsule = 3,
	Mesh = 4,
};

// Only the fields of the shape are set; a Mesh collider resolves to its centre alone.
struct FResolvedCollider
{
	EColliderShape Shape = EColliderShape::None;
	glm::vec3 Center{0.0f, 0.0f, 0.0f};
	glm::vec3 HalfExtents{0.0f, 0.0f, 0.0f};
	float Radius = 0.0f;
	float HalfSegment = 0.0f;
};

// "RigidBody" then "Collider", each with its six fields.
void RegisterPhysicsComponents(FTypeRegistry& Types);

// Exact, case-sensitive; None for any other text.
EColliderShape ParseColliderShape(std::string_view Name);
// Static text; empty for None and unknown values.
const char* GetColliderShapeName(EColliderShape Shape);

FResolvedCollider ResolveCollider(const FTransformComponent& Transform, const FColliderComponent& Collider);
