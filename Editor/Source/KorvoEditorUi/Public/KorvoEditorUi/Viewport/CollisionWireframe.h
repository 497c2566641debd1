#pragma once

// Line segments of a collision set for drawing over viewports, cached until the set changes,
// and the mouse picking of shapes, corners, edges and model points. Segments and corners are
// in the set's model space; mouse positions are viewport pixels from the top-left corner.

#include "KorvoEditorUi/Viewport/CollisionShapes.h"
#include "KorvoEditorUi/Viewport/ViewBasis.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <utility>
#include <vector>

struct FWireSegment
{
	glm::vec3 Start = glm::vec3(0.0f);
	glm::vec3 End = glm::vec3(0.0f);
};

// Half-open range of one shape's segments.
struct FWireShapeRange
{
	FCollisionShapeRef Shape;
	std::uint64_t FirstSegment = 0;
	std::uint64_t EndSegment = 0;
};

struct FCollisionWireframe
{
	FCollisionSet CachedSet;
	bool bHasCachedSet = false;
	std::vector<FWireSegment> Segments;
	// Boxes, spheres, capsules, then convexes, each in index order.
	std::vector<FWireShapeRange> ShapeRanges;

	// True when it rebuilt; an equal set costs one comparison.
	bool Update(const FCollisionSet& Set);
	void Clear();
};

// At most one answer: a corner, or an edge, or neither.
struct FConvexPick
{
	std::int32_t Vertex = -1;
	std::int32_t EdgeA = -1;
	std::int32_t EdgeB = -1;
};

std::vector<FWireSegment> BuildShapeWireframe(const FCollisionSet& Set, const FCollisionShapeRef& Shape);
// The hull's outline: edges between two triangles of one flat face are left out.
std::vector<FWireSegment> BuildHullEdges(const std::vector<glm::vec3>& Points);
void AddCircle(std::vector<FWireSegment>& Segments, const glm::vec3& Center, const glm::vec3& U, const glm::vec3& V,
               float Radius);
void AddArc(std::vector<FWireSegment>& Segments, const glm::vec3& Center, const glm::vec3& U, const glm::vec3& V,
            float Radius);

// Radii include their bound and ties go to the later candidate.
FCollisionShapeRef PickCollisionShape(const FCollisionWireframe& Wireframe, const glm::mat4& ModelMatrix,
                                      const FViewBasis& Basis, const glm::vec2& Mouse, float Radius);
// Outline edges as pairs of indices into Vertices.
std::vector<std::pair<int, int>> GetConvexEdges(const std::vector<glm::vec3>& Vertices);
// Corners beat edges however near the edge is.
FConvexPick PickConvexElement(const std::vector<glm::vec3>& Vertices, const std::vector<std::pair<int, int>>& Edges,
                              const glm::mat4& ModelMatrix, const FViewBasis& Basis, const glm::vec2& Mouse,
                              float VertexRadius, float EdgeRadius);
// Tests at most about 200,000 evenly strided points; OutPoint is the winner's model-space position.
bool FindNearestPoint(const std::vector<glm::vec3>& Points, const glm::mat4& ModelMatrix, const FViewBasis& Basis,
                      const glm::vec2& Mouse, float Radius, glm::vec3& OutPoint);
// Accepts t >= 0 along the ray; false for a parallel plane or one behind the origin.
bool IntersectRayPlane(const FRay& Ray, const glm::vec3& PlanePoint, const glm::vec3& PlaneNormal, glm::vec3& OutPoint);
