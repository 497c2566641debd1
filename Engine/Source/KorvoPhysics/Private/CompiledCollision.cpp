/*
 * Places a collision set in the world and tests it against other shapes, terrain and rays.
 * CompileCollisionSet does the work that needs no transform: the face planes of each convex and
 * the bounds of the set. BuildWorldCollision then applies a transform and yields a list of parts,
 * which the collide functions turn into convex shapes one at a time, keeping the deepest contact.
 * The ray test walks the same parts but keeps the nearest hit, and for convexes it moves the
 * compiled planes instead of deriving new ones.
 */
#include "KorvoPhysics/CompiledCollision.h"

#include "KorvoPhysics/TerrainCollision.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace
{
struct FPlacement
{
	glm::vec3 Position = glm::vec3(0.0f);
	glm::quat Rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
	glm::vec3 Scale = glm::vec3(1.0f);

	glm::vec3 PlacePoint(const glm::vec3& Point) const { return Position + Rotation * (Point * Scale); }
};

// Compares magnitudes, so signs do not matter. The tolerance is relative: (2, 2, 2.0001) passes
// because 0.0001 is within 1e-4 * 2.
bool IsUniformScale(const glm::vec3& Scale)
{
	const glm::vec3 Absolute = glm::abs(Scale);
	const float Largest = std::max({Absolute.x, Absolute.y, Absolute.z});
	const float Smallest = std::min({Absolute.x, Absolute.y, Absolute.z});
	return Largest - Smallest <= 1e-4f * std::max(Largest, 1e-6f);
}

// Both inputs must have unit length. The quaternion (1 + dot, cross) points along the half-angle
// rotation, so normalizing it is enough: from X to Y it is (1, 0, 0, 1), a quarter turn about Z.
glm::quat RotationBetween(const glm::vec3& From, const glm::vec3& To)
{
	const float Dot = glm::dot(From, To);
	if (Dot < -0.999999f)
	{
		// For opposite vectors both 1 + dot and the cross product vanish, leaving nothing to
		// normalize. A half turn about any perpendicular axis works, and the reference is chosen
		// so that it is not parallel to From.
		const glm::vec3 Reference = std::abs(From.x) < 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 0.0f, 1.0f);
		return glm::angleAxis(3.1415927f, glm::normalize(glm::cross(From, Reference)));
	}
	const glm::vec3 Cross = glm::cross(From, To);
	return glm::normalize(glm::quat(1.0f + Dot, Cross.x, Cross.y, Cross.z));
}

std::vector<FHullPlane> MakeBoxPlanes(const FWorldCollisionPart& Part)
{
	std::vector<FHullPlane> Planes;
	Planes.reserve(6);
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		for (const float Sign : {-1.0f, 1.0f})
		{
			const glm::vec3 Normal = Sign * Part.Rotation[Axis];
			// A point P is inside when dot(Normal, P) <= Offset. With the centre at x = 5 and a
			// half extent of 2, the X planes get offsets 7 and -3, meaning x <= 7 and x >= 3.
			Planes.push_back(FHullPlane{Normal, glm::dot(Normal, Part.Center) + Part.HalfExtents[Axis]});
		}
	}
	return Planes;
}

// NormalMatrix must be the inverse transpose of the model's linear part; then the model offset
// stays valid once dot(Normal, Position) is added, before the division by the length. At scale 2
// and position x = 10, the plane x = 1 gets the normal 0.5 and the offset (1 + 5) / 0.5 = 12.
std::vector<FHullPlane> TransformPlanes(const std::vector<FHullPlane>& ModelPlanes, const glm::mat3& NormalMatrix,
                                        const glm::vec3& Position)
{
	std::vector<FHullPlane> Planes;
	Planes.reserve(ModelPlanes.size());
	for (const FHullPlane& Plane : ModelPlanes)
	{
		const glm::vec3 Normal = NormalMatrix * Plane.Normal;
		const float Length = glm::length(Normal);
		if (Length > 1e-12f)
		{
			Planes.push_back(FHullPlane{Normal / Length, (Plane.Offset + glm::dot(Normal, Position)) / Length});
		}
	}
	return Planes;
}

// OutContact is written only when a part hits, so it keeps its old content on a miss. On equal
// depths the earlier part wins.
template <typename TCollide>
bool FindDeepestContact(const FWorldCollision& World, TCollide&& Collide, FContact& OutContact)
{
	bool bFound = false;
	for (const FWorldCollisionPart& Part : World.Parts)
	{
		FContact Contact;
		// bFound is tested first because OutContact.Depth means nothing until a contact has been
		// stored.
		if (Collide(Part.MakeShape(), Contact) && (!bFound || Contact.Depth > OutContact.Depth))
		{
			OutContact = Contact;
			bFound = true;
		}
	}
	return bFound;
}
} // namespace

FConvexShape FWorldCollisionPart::MakeShape() const
{
	switch (Kind)
	{
	case EWorldCollisionPartKind::Capsule:
		return MakeCapsuleShape(Center, Axis, HalfSegment, Radius);
	case EWorldCollisionPartKind::Box:
		return MakeBoxShape(Center, Rotation, HalfExtents);
	case EWorldCollisionPartKind::Hull:
		// The shape borrows the vertex array, so it must not outlive this part or a change to its
		// Vertices.
		return MakeHullShape(Vertices.data(), Vertices.size());
	case EWorldCollisionPartKind::Sphere:
		break;
	}
	return MakeSphereShape(Center, Radius);
}

std::shared_ptr<const FCompiledCollision> CompileCollisionSet(FCollisionSet Set)
{
	auto Compiled = std::make_shared<FCompiledCollision>();
	Compiled->HullPlanes.reserve(Set.Convexes.size());
	for (const FCollisionConvex& Convex : Set.Convexes)
	{
		// Pushed even when the plane list is empty, so that HullPlanes[i] keeps belonging to
		// Set.Convexes[i].
		Compiled->HullPlanes.push_back(BuildHullPlanes(Convex.Vertices));
	}
	GetCollisionSetBounds(Set, Compiled->BoundsMin, Compiled->BoundsMax);
	// Must stay last: the planes and the bounds above are read from Set before it is moved away.
	Compiled->Set = std::move(Set);
	return Compiled;
}

FWorldCollision BuildWorldCollision(const FCompiledCollision& Compiled, const FTransformComponent& Transform)
{
	const FPlacement Placement{Transform.Position, NormalizeCollisionRotation(Transform.Rotation), Transform.Scale};
	const glm::vec3 AbsoluteScale = glm::abs(Transform.Scale);
	const float LargestScale = std::max({AbsoluteScale.x, AbsoluteScale.y, AbsoluteScale.z});
	const bool bUniform = IsUniformScale(Transform.Scale);
	const FCollisionSet& Set = Compiled.Set;

	FWorldCollision World;
	World.Parts.reserve(Set.GetShapeCount());
	for (const FCollisionSphere& Sphere : Set.Spheres)
	{
		FWorldCollisionPart Part;
		Part.Kind = EWorldCollisionPartKind::Sphere;
		Part.Center = Placement.PlacePoint(Sphere.Center);
		// A sphere part has a single radius, so an uneven scale uses its largest magnitude: radius
		// 0.5 under scale (1, 3, 2) becomes 1.5.
		Part.Radius = Sphere.Radius * LargestScale;
		World.Parts.push_back(std::move(Part));
	}
	for (const FCollisionCapsule& Capsule : Set.Capsules)
	{
		const glm::vec3 Along =
		    NormalizeCollisionRotation(Capsule.Rotation) * glm::vec3(0.0f, 1.0f, 0.0f) * Capsule.HalfSegment;
		// Placing both segment ends, not just the centre, lets an uneven scale change the
		// capsule's length and its direction.
		const glm::vec3 Top = Placement.PlacePoint(Capsule.Center + Along);
		const glm::vec3 Bottom = Placement.PlacePoint(Capsule.Center - Along);
		FWorldCollisionPart Part;
		Part.Kind = EWorldCollisionPartKind::Capsule;
		Part.Center = (Top + Bottom) * 0.5f;
		Part.HalfSegment = 0.5f * glm::distance(Top, Bottom);
		// A segment shrunk to a point has no direction to normalize, so the up axis stands in.
		Part.Axis = Part.HalfSegment > 1e-9f ? glm::normalize(Top - Bottom) : glm::vec3(0.0f, 1.0f, 0.0f);
		Part.Radius = Capsule.Radius * LargestScale;
		World.Parts.push_back(std::move(Part));
	}
	for (const FCollisionBox& Box : Set.Boxes)
	{
		const glm::quat BoxRotation = NormalizeCollisionRotation(Box.Rotation);
		FWorldCollisionPart Part;
		if (bUniform)
		{
			Part.Kind = EWorldCollisionPartKind::Box;
			Part.Center = Placement.PlacePoint(Box.Center);
			Part.Rotation = glm::mat3_cast(Placement.Rotation * BoxRotation);
			Part.HalfExtents = Box.HalfExtents * LargestScale;
		}
		else
		{
			// Uneven scale can shear a rotated box, which a centre, a rotation and half extents
			// cannot express. Its eight placed corners can.
			Part.Kind = EWorldCollisionPartKind::Hull;
			const glm::mat3 Rotation = glm::mat3_cast(BoxRotation);
			const glm::vec3& H = Box.HalfExtents;
			for (int Corner = 0; Corner < 8; ++Corner)
			{
				// The three bits of Corner pick the signs: corner 5 is binary 101 and gives (+x,
				// -y, +z).
				const glm::vec3 Local((Corner & 1) ? H.x : -H.x, (Corner & 2) ? H.y : -H.y, (Corner & 4) ? H.z : -H.z);
				Part.Vertices.push_back(Placement.PlacePoint(Box.Center + Rotation * Local));
			}
		}
		World.Parts.push_back(std::move(Part));
	}
	for (std::size_t Index = 0; Index < Set.Convexes.size(); ++Index)
	{
		FWorldCollisionPart Part;
		Part.Kind = EWorldCollisionPartKind::Hull;
		// Links the part back to its compiled planes for the ray test.
		Part.HullIndex = static_cast<std::int32_t>(Index);
		Part.Vertices.reserve(Set.Convexes[Index].Vertices.size());
		for (const glm::vec3& Vertex : Set.Convexes[Index].Vertices)
		{
			Part.Vertices.push_back(Placement.PlacePoint(Vertex));
		}
		World.Parts.push_back(std::move(Part));
	}
	World.Center = Placement.PlacePoint((Compiled.BoundsMin + Compiled.BoundsMax) * 0.5f);
	// Half the diagonal times the largest scale bounds how far a placed point of the box can lie
	// from Center, whatever the rotation. Bounds from -1 to 1 at scale 2 give about 3.46.
	World.Radius = 0.5f * glm::length(Compiled.BoundsMax - Compiled.BoundsMin) * LargestScale;
	return World;
}

bool CollideWorldCollisions(const FWorldCollision& A, const FWorldCollision& B, FContact& OutContact)
{
	bool bFound = false;
	for (const FWorldCollisionPart& PartA : A.Parts)
	{
		const FConvexShape ShapeA = PartA.MakeShape();
		FContact Best;
		if (FindDeepestContact(
		        B,
		        [&ShapeA](const FConvexShape& ShapeB, FContact& Contact)
		        { return CollideConvex(ShapeA, ShapeB, Contact); },
		        Best) &&
		    (!bFound || Best.Depth > OutContact.Depth))
		{
			OutContact = Best;
			bFound = true;
		}
	}
	return bFound;
}

// bShapeFirst decides which side acts as A in CollideConvex, so the normal comes out in the
// caller's order and needs no flip.
bool CollideWorldCollisionShape(const FWorldCollision& World, const FConvexShape& Shape, bool bShapeFirst,
                                FContact& OutContact)
{
	return FindDeepestContact(
	    World,
	    [&Shape, bShapeFirst](const FConvexShape& PartShape, FContact& Contact)
	    { return bShapeFirst ? CollideConvex(Shape, PartShape, Contact) : CollideConvex(PartShape, Shape, Contact); },
	    OutContact);
}

bool CollideWorldCollisionTerrain(const FWorldCollision& World, const FTerrainSurface& Surface, FContact& OutContact)
{
	return FindDeepestContact(
	    World,
	    [&Surface](const FConvexShape& PartShape, FContact& Contact)
	    {
		    // Each part meets the terrain as its axis-aligned bounding box, so the contact
		    // describes that box and not the part's exact surface.
		    glm::vec3 Min;
		    glm::vec3 Max;
		    GetShapeBounds(PartShape, Min, Max);
		    return CollideBoxTerrain((Min + Max) * 0.5f, (Max - Min) * 0.5f, Surface, Contact);
	    },
	    OutContact);
}

bool RaycastCompiledCollision(const FCompiledCollision& Compiled, const FTransformComponent& Transform,
                              const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance,
                              FRayShapeHit& OutHit)
{
	const FWorldCollision World = BuildWorldCollision(Compiled, Transform);
	const glm::mat3 Model =
	    glm::mat3_cast(NormalizeCollisionRotation(Transform.Rotation)) *
	    glm::mat3(Transform.Scale.x, 0.0f, 0.0f, 0.0f, Transform.Scale.y, 0.0f, 0.0f, 0.0f, Transform.Scale.z);
	// Normals need the inverse transpose to stay perpendicular under uneven scale. A nearly
	// singular matrix is not inverted, as that would divide by almost zero.
	const glm::mat3 NormalMatrix =
	    std::abs(glm::determinant(Model)) > 1e-12f ? glm::transpose(glm::inverse(Model)) : glm::mat3(1.0f);

	// Shrinks to each accepted hit, so later parts are searched only up to that distance and the
	// last hit stored is the nearest.
	float Best = MaxDistance;
	bool bFound = false;
	FRayShapeHit Hit;
	for (const FWorldCollisionPart& Part : World.Parts)
	{
		bool bHit = false;
		switch (Part.Kind)
		{
		case EWorldCollisionPartKind::Sphere:
			bHit = RaycastSphere(Origin, Direction, Best, Part.Center, Part.Radius, Hit);
			break;
		case EWorldCollisionPartKind::Capsule:
		{
			// The capsule test knows only upright capsules: turn the ray into the capsule's frame.
			const glm::quat ToUpright = RotationBetween(Part.Axis, glm::vec3(0.0f, 1.0f, 0.0f));
			bHit = RaycastCapsule(ToUpright * (Origin - Part.Center) + Part.Center, ToUpright * Direction, Best,
			                      Part.Center, Part.HalfSegment, Part.Radius, Hit);
			if (bHit)
			{
				// The turn about the capsule's centre keeps distances, so Hit.Distance holds as it
				// is; only the normal must be turned back.
				Hit.Normal = glm::inverse(ToUpright) * Hit.Normal;
			}
			break;
		}
		case EWorldCollisionPartKind::Box:
			bHit = RaycastHull(Origin, Direction, Best, MakeBoxPlanes(Part), Hit);
			break;
		case EWorldCollisionPartKind::Hull:
		{
			const bool bCompiled =
			    Part.HullIndex >= 0 && static_cast<std::size_t>(Part.HullIndex) < Compiled.HullPlanes.size();
			// Compiled planes only need transforming, which is far cheaper than building a hull
			// from the placed vertices on each ray.
			const std::vector<FHullPlane> Planes =
			    bCompiled ? TransformPlanes(Compiled.HullPlanes[static_cast<std::size_t>(Part.HullIndex)], NormalMatrix,
			                                Transform.Position)
			              : BuildHullPlanes(Part.Vertices);
			bHit = RaycastHull(Origin, Direction, Best, Planes, Hit);
			break;
		}
		}
		if (bHit)
		{
			OutHit = Hit;
			Best = Hit.Distance;
			bFound = true;
		}
	}
	return bFound;
}
