#include "DegenerateContact.h"

#include "ConvexSupport.h"

#include <glm/geometric.hpp>

#include <cfloat>
#include <vector>

namespace
{
void AddDirection(std::vector<glm::vec3>& Directions, const glm::vec3& Direction)
{
	const float Length = glm::length(Direction);
	if (Length > 1e-6f)
	{
		Directions.push_back(Direction / Length);
		Directions.push_back(-Direction / Length);
	}
}

glm::vec3 SegmentDirection(const FConvexShape& Shape)
{
	return Shape.Kind == EConvexShapeKind::Segment ? Shape.SegmentEnd - Shape.SegmentStart : glm::vec3(0.0f);
}

// A segment core's difference with another segment lies in a plane or on a line; only the
// directions normal to it separate the cores by the radii alone.
void AddSegmentNormals(std::vector<glm::vec3>& Directions, const FConvexShape& A, const FConvexShape& B,
                       const glm::vec3& CenterDelta)
{
	const glm::vec3 AxisA = SegmentDirection(A);
	const glm::vec3 AxisB = SegmentDirection(B);
	const glm::vec3 Cross = glm::cross(AxisA, AxisB);
	if (glm::length(Cross) > 1e-6f * (glm::length(AxisA) * glm::length(AxisB)) && glm::length(Cross) > 0.0f)
	{
		// Either side separates equally: prefer the one towards B, then the upper one.
		const float Towards = glm::dot(Cross, CenterDelta);
		AddDirection(Directions, Towards < 0.0f || (Towards == 0.0f && Cross.y < 0.0f) ? -Cross : Cross);
		return;
	}
	const glm::vec3 Axis = glm::length(AxisA) >= glm::length(AxisB) ? AxisA : AxisB;
	const float AxisLength = glm::length(Axis);
	if (!(AxisLength > 1e-6f))
	{
		return;
	}
	const glm::vec3 Unit = Axis / AxisLength;
	for (const glm::vec3& Guess :
	     {CenterDelta, glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f)})
	{
		const glm::vec3 Perpendicular = Guess - Unit * glm::dot(Guess, Unit);
		if (glm::length(Perpendicular) > 1e-3f * glm::length(Guess))
		{
			AddDirection(Directions, Perpendicular);
		}
	}
}
} // namespace

bool FindDegenerateContact(const FConvexShape& A, const FConvexShape& B, FContact& OutContact)
{
	const glm::vec3 CenterDelta = CoreCenter(B) - CoreCenter(A);
	// Earlier candidates win ties: the line between the centres first, then +Y as the
	// primitive tests use for coincident centres.
	std::vector<glm::vec3> Directions;
	AddDirection(Directions, CenterDelta);
	if (A.Kind == EConvexShapeKind::Segment && B.Kind == EConvexShapeKind::Segment)
	{
		AddSegmentNormals(Directions, A, B, CenterDelta);
	}
	AddDirection(Directions, glm::vec3(0.0f, 1.0f, 0.0f));
	AddDirection(Directions, glm::vec3(1.0f, 0.0f, 0.0f));
	AddDirection(Directions, glm::vec3(0.0f, 0.0f, 1.0f));
	for (const FConvexShape* Shape : {&A, &B})
	{
		if (Shape->Kind == EConvexShapeKind::Box)
		{
			for (int Axis = 0; Axis < 3; ++Axis)
			{
				AddDirection(Directions, Shape->BoxRotation[Axis]);
			}
		}
	}
	for (const float X : {1.0f, -1.0f})
	{
		for (const float Z : {1.0f, -1.0f})
		{
			AddDirection(Directions, glm::vec3(X, 1.0f, Z));
		}
	}

	const float RadiusSum = A.Radius + B.Radius;
	bool bFound = false;
	float BestDepth = FLT_MAX;
	glm::vec3 BestNormal(0.0f, 1.0f, 0.0f);
	for (const glm::vec3& Direction : Directions)
	{
		// How far A must move back along Direction to clear B.
		const float Depth = glm::dot(SupportDifference(A, B, Direction), Direction) + RadiusSum;
		if (Depth < BestDepth)
		{
			BestDepth = Depth;
			BestNormal = Direction;
			bFound = true;
		}
	}
	if (!bFound || !(BestDepth > 0.0f))
	{
		return false;
	}
	OutContact.Normal = BestNormal;
	OutContact.Depth = BestDepth;
	return true;
}
