#pragma once

// Exact contact and ray tests between the primitive collider shapes: spheres, axis-aligned
// boxes and capsules standing along +Y. Stateless and allocation-free; any thread may call
// them. Each returns true on a contact or hit and writes its out-record only then. Shapes
// that merely touch are not in contact, and a ray starting inside or on a shape misses it.

#include <glm/vec3.hpp>

// Normal points from the first shape of the call (A) towards the second (B); moving A by
// -Normal * Depth just separates them.
struct FContact
{
	glm::vec3 Normal = glm::vec3(0.0f, 1.0f, 0.0f);
	float Depth = 0.0f;
};

// The hit point is origin + direction * Distance; Normal is the outward surface normal there.
struct FRayShapeHit
{
	float Distance = 0.0f;
	glm::vec3 Normal = glm::vec3(0.0f, 1.0f, 0.0f);
};

// A capsule's half height is the half length of its inner segment, not of the whole shape.
// Pairs in the other order (box-sphere, sphere-capsule, box-capsule) swap the arguments and
// negate the normal.
bool CollideSphereSphere(const glm::vec3& CenterA, float RadiusA, const glm::vec3& CenterB, float RadiusB,
                         FContact& OutContact);
bool CollideSphereBox(const glm::vec3& SphereCenter, float SphereRadius, const glm::vec3& BoxCenter,
                      const glm::vec3& BoxHalfExtents, FContact& OutContact);
bool CollideBoxBox(const glm::vec3& CenterA, const glm::vec3& HalfExtentsA, const glm::vec3& CenterB,
                   const glm::vec3& HalfExtentsB, FContact& OutContact);
bool CollideCapsuleSphere(const glm::vec3& CapsuleCenter, float HalfHeight, float CapsuleRadius,
                          const glm::vec3& SphereCenter, float SphereRadius, FContact& OutContact);
bool CollideCapsuleBox(const glm::vec3& CapsuleCenter, float HalfHeight, float CapsuleRadius,
                       const glm::vec3& BoxCenter, const glm::vec3& BoxHalfExtents, FContact& OutContact);
bool CollideCapsuleCapsule(const glm::vec3& CenterA, float HalfHeightA, float RadiusA, const glm::vec3& CenterB,
                           float HalfHeightB, float RadiusB, FContact& OutContact);

// Ray directions must be of unit length; a hit counts within [0, MaxDistance]. RaycastBox alone
// also takes a direction of any length, measuring its distance in multiples of the direction (so a
// ray moved into a box's own space keeps the world distance).
bool RaycastSphere(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance, const glm::vec3& Center,
                   float Radius, FRayShapeHit& OutHit);
bool RaycastBox(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance, const glm::vec3& Center,
                const glm::vec3& HalfExtents, FRayShapeHit& OutHit);
bool RaycastCapsule(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance, const glm::vec3& Center,
                    float HalfHeight, float Radius, FRayShapeHit& OutHit);
