/*
 * Answers farthest-point queries on shape cores by switching on the shape kind, and combines two
 * of them into a support point of A minus B. Radii are left out, so callers such as
 * FindDegenerateContact add them to the depth.
 */
#include "ConvexSupport.h"

#include <glm/geometric.hpp>

glm::vec3 SupportCore(const FConvexShape& Shape, const glm::vec3& Direction)
{
	switch (Shape.Kind)
	{
	case EConvexShapeKind::Segment:
		return glm::dot(Direction, Shape.SegmentEnd - Shape.SegmentStart) >= 0.0f ? Shape.SegmentEnd
		                                                                          : Shape.SegmentStart;
	case EConvexShapeKind::Box:
	{
		glm::vec3 Point = Shape.BoxCenter;
		for (int Axis = 0; Axis < 3; ++Axis)
		{
			const glm::vec3 Column = Shape.BoxRotation[Axis];
			// A zero dot counts as positive: an unrotated unit-half-extent box at the origin gives
			// (1, -1, 1) for direction (1, -2, 0).
			const float Sign = glm::dot(Direction, Column) >= 0.0f ? 1.0f : -1.0f;
			Point += Sign * Column * Shape.BoxHalfExtents[Axis];
		}
		return Point;
	}
	case EConvexShapeKind::Hull:
	{
		if (Shape.HullPointCount == 0)
		{
			return glm::vec3(0.0f);
		}
		glm::vec3 Best = Shape.HullPoints[0];
		float BestDot = glm::dot(Direction, Best);
		for (std::size_t Index = 1; Index < Shape.HullPointCount; ++Index)
		{
			const float Dot = glm::dot(Direction, Shape.HullPoints[Index]);
			// Strict comparison keeps the earliest point on ties.
			if (Dot > BestDot)
			{
				BestDot = Dot;
				Best = Shape.HullPoints[Index];
			}
		}
		return Best;
	}
	}
	return glm::vec3(0.0f);
}

glm::vec3 CoreCenter(const FConvexShape& Shape)
{
	switch (Shape.Kind)
	{
	case EConvexShapeKind::Segment:
		return (Shape.SegmentStart + Shape.SegmentEnd) * 0.5f;
	case EConvexShapeKind::Box:
		return Shape.BoxCenter;
	case EConvexShapeKind::Hull:
	{
		if (Shape.HullPointCount == 0)
		{
			return glm::vec3(0.0f);
		}
		glm::vec3 Sum(0.0f);
		for (std::size_t Index = 0; Index < Shape.HullPointCount; ++Index)
		{
			Sum += Shape.HullPoints[Index];
		}
		// This is the mean of the points, not the centre of volume, so it shifts towards clustered
		// points.
		return Sum / static_cast<float>(Shape.HullPointCount);
	}
	}
	return glm::vec3(0.0f);
}

glm::vec3 SupportDifference(const FConvexShape& A, const FConvexShape& B, const glm::vec3& Direction)
{
	// B is queried backwards because subtracting its least point along Direction makes the
	// difference greatest.
	return SupportCore(A, Direction) - SupportCore(B, -Direction);
}
