/*
 * Registers the fields of rigid bodies and colliders under their names, and turns a collider's
 * shape name and local sizes into a world-space shape. ParseColliderShape and GetColliderShapeName
 * are inverses for the four named shapes; any other name becomes None, which goes back to an empty
 * string. ResolveCollider stops at None, so callers must check the shape before they use the
 * sizes.
 */
#include "KorvoPhysics/PhysicsComponents.h"

#include "KorvoCore/Reflection.h"

#include <glm/gtc/quaternion.hpp>

namespace
{
// The first operand unless it is less than the second, so a NaN first operand stays NaN
// and the caller's finiteness checks still see it.
float MaxFirst(float A, float B)
{
	return A < B ? B : A;
}
} // namespace

void RegisterPhysicsComponents(FTypeRegistry& Types)
{
	Types.Register<FRigidBodyComponent>("RigidBody")
	    .Field("Mass", &FRigidBodyComponent::Mass)
	    .Field("Velocity", &FRigidBodyComponent::Velocity)
	    .Field("GravityScale", &FRigidBodyComponent::GravityScale)
	    .Field("Restitution", &FRigidBodyComponent::Restitution)
	    .Field("Friction", &FRigidBodyComponent::Friction)
	    .Field("Damping", &FRigidBodyComponent::Damping);
	Types.Register<FColliderComponent>("Collider")
	    .Field("Shape", &FColliderComponent::Shape)
	    .Field("Size", &FColliderComponent::Size)
	    .Field("Radius", &FColliderComponent::Radius)
	    .Field("Height", &FColliderComponent::Height)
	    .Field("Offset", &FColliderComponent::Offset)
	    .Field("Trigger", &FColliderComponent::bTrigger);
}

EColliderShape ParseColliderShape(std::string_view Name)
{
	if (Name == "Box")
	{
		return EColliderShape::Box;
	}
	if (Name == "Sphere")
	{
		return EColliderShape::Sphere;
	}
	if (Name == "Capsule")
	{
		return EColliderShape::Capsule;
	}
	if (Name == "Mesh")
	{
		return EColliderShape::Mesh;
	}
	return EColliderShape::None;
}

const char* GetColliderShapeName(EColliderShape Shape)
{
	switch (Shape)
	{
	case EColliderShape::Box:
		return "Box";
	case EColliderShape::Sphere:
		return "Sphere";
	case EColliderShape::Capsule:
		return "Capsule";
	case EColliderShape::Mesh:
		return "Mesh";
	case EColliderShape::None:
		break;
	}
	return "";
}

FResolvedCollider ResolveCollider(const FTransformComponent& Transform, const FColliderComponent& Collider)
{
	FResolvedCollider Resolved;
	Resolved.Shape = ParseColliderShape(Collider.Shape);
	if (Resolved.Shape == EColliderShape::None)
	{
		return Resolved;
	}
	const glm::vec3 AbsScale = glm::abs(Transform.Scale);
	// The offset takes the signed scale while sizes take the absolute one, so a mirrored entity
	// mirrors its offset without turning its sizes negative. Offset X 1 at scale X -2 lands at -2
	// before rotation.
	Resolved.Center = Transform.Position + Transform.Rotation * (Collider.Offset * Transform.Scale);
	switch (Resolved.Shape)
	{
	case EColliderShape::Box:
	{
		const glm::vec3 Half = 0.5f * Collider.Size * AbsScale;
		// The value goes first and zero second, so negative sizes become 0 but NaN survives for
		// the finiteness check.
		Resolved.HalfExtents = glm::vec3(MaxFirst(Half.x, 0.0f), MaxFirst(Half.y, 0.0f), MaxFirst(Half.z, 0.0f));
		break;
	}
	case EColliderShape::Sphere:
		// A sphere can't stretch, so the largest axis wins: radius 0.5 at scale (1,3,2) gives 1.5.
		Resolved.Radius = MaxFirst(Collider.Radius, 0.0f) * MaxFirst(MaxFirst(AbsScale.x, AbsScale.y), AbsScale.z);
		break;
	case EColliderShape::Capsule:
		Resolved.Radius = MaxFirst(Collider.Radius, 0.0f) * MaxFirst(AbsScale.x, AbsScale.z);
		// Height includes both caps: height 2 and radius 0.5 leave a half segment of 0.5. A height
		// below the diameter gives 0, a sphere.
		Resolved.HalfSegment = MaxFirst(0.5f * MaxFirst(Collider.Height, 0.0f) * AbsScale.y - Resolved.Radius, 0.0f);
		break;
	// A mesh takes its size from its compiled collision, so only Center is set here.
	case EColliderShape::Mesh:
	case EColliderShape::None:
		break;
	}
	return Resolved;
}
