/*
 * Collides spheres, capsules and boxes with a height grid that is scaled and moved but not
 * rotated, and casts rays against it. World positions are turned into grid space by subtracting
 * the origin and dividing by the scale, and heights and normals are turned back. Spheres are
 * tested against the triangles of nearby cells, capsules as a column of spheres, and boxes by
 * sampling their bottom face. Contact normals point from the shape into the terrain, and outputs
 * are written only on a hit.
 */
#include "KorvoPhysics/TerrainCollision.h"

#include "PointCloud.h"

#include "KorvoCore/Assert.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace
{
// Converts a cell coordinate to an index in 0..Last without the undefined conversion of NaN
// or out-of-range floats.
std::int32_t ToCellIndex(float Value, std::int32_t Last)
{
	// NaN fails this comparison as well and becomes cell 0.
	if (!(Value > 0.0f))
	{
		return 0;
	}
	if (Value >= static_cast<float>(Last))
	{
		return Last;
	}
	return static_cast<std::int32_t>(Value);
}

// ceil(Value) + 1 clamped to Low..High, safe for any float.
int ToSampleCount(float Value, int Low, int High)
{
	// The extra one is there because N intervals have N + 1 end points: a ratio of 4 gives 5
	// samples. NaN falls through to Low below.
	const float Count = std::ceil(Value) + 1.0f;
	if (!(Count > static_cast<float>(Low)))
	{
		return Low;
	}
	return Count >= static_cast<float>(High) ? High : static_cast<int>(Count);
}

// Works out which feature of the triangle P is nearest to: first the corners, then the edges, then
// the face. The D values are projections of P onto two edges as seen from each corner, and VA, VB
// and VC are unnormalised barycentric weights. A weight at or below zero means P lies on or beyond
// the edge opposite that corner. The early returns matter, since the last formula holds only when
// P projects inside the triangle.
glm::vec3 ClosestPointOnTriangle(const glm::vec3& P, const glm::vec3& T0, const glm::vec3& T1, const glm::vec3& T2)
{
	const glm::vec3 E1 = T1 - T0;
	const glm::vec3 E2 = T2 - T0;
	const glm::vec3 Q0 = P - T0;
	const float D1 = glm::dot(E1, Q0);
	const float D2 = glm::dot(E2, Q0);
	if (D1 <= 0.0f && D2 <= 0.0f)
	{
		return T0;
	}
	const glm::vec3 Q1 = P - T1;
	const float D3 = glm::dot(E1, Q1);
	const float D4 = glm::dot(E2, Q1);
	if (D3 >= 0.0f && D4 <= D3)
	{
		return T1;
	}
	const float VC = D1 * D4 - D3 * D2;
	if (VC <= 0.0f && D1 >= 0.0f && D3 <= 0.0f)
	{
		// D1 - D3 equals the squared length of E1, so the quotient is the fraction of the way from
		// T0 to T1.
		return T0 + E1 * (D1 / (D1 - D3));
	}
	const glm::vec3 Q2 = P - T2;
	const float D5 = glm::dot(E1, Q2);
	const float D6 = glm::dot(E2, Q2);
	if (D6 >= 0.0f && D5 <= D6)
	{
		return T2;
	}
	const float VB = D5 * D2 - D1 * D6;
	if (VB <= 0.0f && D2 >= 0.0f && D6 <= 0.0f)
	{
		return T0 + E2 * (D2 / (D2 - D6));
	}
	const float VA = D3 * D6 - D5 * D4;
	if (VA <= 0.0f && D4 - D3 >= 0.0f && D5 - D6 >= 0.0f)
	{
		return T1 + (T2 - T1) * ((D4 - D3) / ((D4 - D3) + (D5 - D6)));
	}
	const float K = 1.0f / (VA + VB + VC);
	return T0 + E1 * (VB * K) + E2 * (VC * K);
}

// A triangle with almost no area has no usable direction, so it falls back to straight up rather
// than dividing by nearly zero.
glm::vec3 GetFaceNormal(const glm::vec3& T0, const glm::vec3& T1, const glm::vec3& T2)
{
	const glm::vec3 Normal = glm::cross(T1 - T0, T2 - T0);
	const float Length = glm::length(Normal);
	return Length > 1e-12f ? Normal / Length : glm::vec3(0.0f, 1.0f, 0.0f);
}

// Scales are used as divisors, so they are kept away from zero. Mirrored scales lose their sign,
// and non-finite ones count as 1.
float ToSurfaceScale(float Scale)
{
	return std::isfinite(Scale) ? std::max(std::abs(Scale), TerrainSurfaceMinScale) : 1.0f;
}
} // namespace

glm::vec3 FTerrainSurface::GetPoint(std::int32_t X, std::int32_t Z) const
{
	return Grid->GetPoint(X, Z) * Scale + Origin;
}

bool FTerrainSurface::IsOver(float X, float Z) const
{
	// A null grid is accepted here, whereas GetPoint, GetHeight and GetNormal dereference theirs
	// unchecked.
	if (Grid == nullptr || Grid->Resolution < 2)
	{
		return false;
	}
	return std::abs(X - Origin.x) <= Grid->Size * 0.5f * Scale.x &&
	       std::abs(Z - Origin.z) <= Grid->Size * 0.5f * Scale.z;
}

float FTerrainSurface::GetHeight(float X, float Z) const
{
	return Origin.y + Scale.y * SampleTerrainHeight(*Grid, (X - Origin.x) / Scale.x, (Z - Origin.z) / Scale.z);
}

glm::vec3 FTerrainSurface::GetNormal(float X, float Z) const
{
	// Slopes come from heights a quarter of a cell to either side; the lower limit keeps the
	// divisor from vanishing on tiny cells.
	const float Step = std::max(Grid->GetCellSize() * 0.25f, 0.001f);
	const float LocalX = (X - Origin.x) / Scale.x;
	const float LocalZ = (Z - Origin.z) / Scale.z;
	const float Dx =
	    (SampleTerrainHeight(*Grid, LocalX + Step, LocalZ) - SampleTerrainHeight(*Grid, LocalX - Step, LocalZ)) /
	    (2.0f * Step);
	const float Dz =
	    (SampleTerrainHeight(*Grid, LocalX, LocalZ + Step) - SampleTerrainHeight(*Grid, LocalX, LocalZ - Step)) /
	    (2.0f * Step);
	// Converts local slopes to world slopes. A local slope of 0.5 with Scale.y 2 and Scale.x 1
	// becomes 1, giving -1 for x before normalising. The y component stays positive, so the normal
	// never points down.
	return glm::normalize(glm::vec3(-Dx * Scale.y / Scale.x, 1.0f, -Dz * Scale.y / Scale.z));
}

void FTerrainSurface::GetRangeX(float& OutMin, float& OutMax) const
{
	const float Half = Grid != nullptr ? Grid->Size * 0.5f * Scale.x : 0.0f;
	OutMin = Origin.x - Half;
	OutMax = Origin.x + Half;
}

FTerrainSurface MakeTerrainSurface(const FTransformComponent& Transform, const FHeightGrid& Grid)
{
	FTerrainSurface Surface;
	// The surface borrows the grid, which has to outlive it.
	Surface.Grid = &Grid;
	Surface.Origin = Transform.Position;
	Surface.Scale = glm::vec3(ToSurfaceScale(Transform.Scale.x), ToSurfaceScale(Transform.Scale.y),
	                          ToSurfaceScale(Transform.Scale.z));
	return Surface;
}

bool CollideSphereTerrain(const glm::vec3& Center, float Radius, const FTerrainSurface& Surface, FContact& OutContact)
{
	CORE_CHECK(Surface.Grid != nullptr, "A terrain surface needs its height grid");
	const FHeightGrid& Grid = *Surface.Grid;
	if (Grid.Resolution < 2 || !(Radius > 0.0f) || !IsFinite(Center) || !std::isfinite(Radius))
	{
		return false;
	}
	const float Cell = Grid.GetCellSize();
	const float Half = Grid.Size * 0.5f;
	const float LocalX = (Center.x - Surface.Origin.x) / Surface.Scale.x;
	const float LocalZ = (Center.z - Surface.Origin.z) / Surface.Scale.z;
	const float RadiusX = Radius / Surface.Scale.x;
	const float RadiusZ = Radius / Surface.Scale.z;
	// The radius is divided by the scale per axis, because a world sphere becomes an ellipsoid in
	// grid space.
	if (LocalX + RadiusX < -Half || LocalX - RadiusX > Half || LocalZ + RadiusZ < -Half || LocalZ - RadiusZ > Half)
	{
		return false;
	}
	if (Surface.IsOver(Center.x, Center.z))
	{
		const float Height = Surface.GetHeight(Center.x, Center.z);
		// A centre below the surface is handled apart, since the nearest triangle point would then
		// lie above it and push the sphere further down. The vertical gap times Normal.y estimates
		// the distance to the surface along the normal. With a height of 2, a centre at 1.5,
		// Normal.y 0.8 and radius 0.5, the depth is 0.9.
		if (Height > Center.y)
		{
			const glm::vec3 Normal = Surface.GetNormal(Center.x, Center.z);
			OutContact.Normal = -Normal;
			OutContact.Depth = (Height - Center.y) * Normal.y + Radius;
			return true;
		}
	}
	// Resolution counts points, so there are Resolution - 1 cells along a side and this is the
	// last index.
	const std::int32_t Last = Grid.Resolution - 2;
	// Adding Half moves the grid's corner to 0. With Half 10, Cell 2, LocalX 1 and RadiusX 0.5,
	// both ends fall in cell 5. Clamping keeps spheres that overhang the edge on valid cells.
	const std::int32_t X0 = ToCellIndex(std::floor((LocalX - RadiusX + Half) / Cell), Last);
	const std::int32_t X1 = ToCellIndex(std::floor((LocalX + RadiusX + Half) / Cell), Last);
	const std::int32_t Z0 = ToCellIndex(std::floor((LocalZ - RadiusZ + Half) / Cell), Last);
	const std::int32_t Z1 = ToCellIndex(std::floor((LocalZ + RadiusZ + Half) / Cell), Last);

	// Starting at the squared radius means only points strictly inside the sphere count, and each
	// closer point tightens the test.
	float Best = Radius * Radius;
	bool bFound = false;
	glm::vec3 Closest(0.0f);
	glm::vec3 FaceNormal(0.0f, 1.0f, 0.0f);
	for (std::int32_t Z = Z0; Z <= Z1; ++Z)
	{
		for (std::int32_t X = X0; X <= X1; ++X)
		{
			const glm::vec3 P00 = Surface.GetPoint(X, Z);
			const glm::vec3 P10 = Surface.GetPoint(X + 1, Z);
			const glm::vec3 P11 = Surface.GetPoint(X + 1, Z + 1);
			const glm::vec3 P01 = Surface.GetPoint(X, Z + 1);
			// Both triangles share the P01 to P10 diagonal and are wound so that their face
			// normals point up. The fallback normal below depends on that winding.
			const glm::vec3 Triangles[2][3] = {{P00, P01, P10}, {P10, P01, P11}};
			for (const auto& Triangle : Triangles)
			{
				const glm::vec3 Point = ClosestPointOnTriangle(Center, Triangle[0], Triangle[1], Triangle[2]);
				const glm::vec3 Delta = Point - Center;
				const float DistanceSquared = glm::dot(Delta, Delta);
				if (DistanceSquared < Best)
				{
					Best = DistanceSquared;
					Closest = Point;
					FaceNormal = GetFaceNormal(Triangle[0], Triangle[1], Triangle[2]);
					bFound = true;
				}
			}
		}
	}
	if (!bFound)
	{
		return false;
	}
	const float Distance = std::sqrt(Best);
	// When the centre lies on the surface, the offset has no reliable direction, so the reversed
	// face normal is used.
	OutContact.Normal = Distance > 1e-6f ? (Closest - Center) / Distance : -FaceNormal;
	OutContact.Depth = Radius - Distance;
	return true;
}

bool CollideCapsuleTerrain(const glm::vec3& Center, float HalfSegment, float Radius, const FTerrainSurface& Surface,
                           FContact& OutContact)
{
	// Spaces the spheres no more than a radius apart, or 0.05 for thin capsules, until the sample
	// cap is reached. HalfSegment 1 and Radius 0.5 give 5 spheres. The minimum of 2 covers both
	// ends and keeps Samples - 1 above zero.
	const int Samples = ToSampleCount(2.0f * HalfSegment / std::max(Radius, 0.05f), 2, TerrainMaxCapsuleSamples);
	bool bFound = false;
	FContact Best;
	for (int Index = 0; Index < Samples; ++Index)
	{
		const float T = static_cast<float>(Index) / static_cast<float>(Samples - 1);
		const glm::vec3 SampleCenter(Center.x, (Center.y - HalfSegment) + T * 2.0f * HalfSegment, Center.z);
		FContact Contact;
		// Only the deepest contact is kept, and on a tie the lower sphere wins because sampling
		// starts at the bottom.
		if (CollideSphereTerrain(SampleCenter, Radius, Surface, Contact) && (!bFound || Contact.Depth > Best.Depth))
		{
			Best = Contact;
			bFound = true;
		}
	}
	if (bFound)
	{
		OutContact = Best;
	}
	return bFound;
}

bool CollideBoxTerrain(const glm::vec3& Center, const glm::vec3& HalfExtents, const FTerrainSurface& Surface,
                       FContact& OutContact)
{
	CORE_CHECK(Surface.Grid != nullptr, "A terrain surface needs its height grid");
	const FHeightGrid& Grid = *Surface.Grid;
	if (Grid.Resolution < 2 || !IsFinite(Center) || !IsFinite(HalfExtents))
	{
		return false;
	}
	// Samples are about one cell apart so that peaks under the box are not stepped over, unless
	// the cap widens the spacing. A box 4 wide over cells of 1 gets 5 samples along that side.
	const float SpacingX = std::max(Grid.GetCellSize() * Surface.Scale.x, 0.001f);
	const float SpacingZ = std::max(Grid.GetCellSize() * Surface.Scale.z, 0.001f);
	const int CountX = ToSampleCount(2.0f * HalfExtents.x / SpacingX, 2, TerrainMaxBoxSamples);
	const int CountZ = ToSampleCount(2.0f * HalfExtents.z / SpacingZ, 2, TerrainMaxBoxSamples);
	const float Bottom = Center.y - HalfExtents.y;
	float Best = 0.0f;
	glm::vec3 BestNormal(0.0f, 1.0f, 0.0f);
	bool bFound = false;
	for (int IndexZ = 0; IndexZ < CountZ; ++IndexZ)
	{
		for (int IndexX = 0; IndexX < CountX; ++IndexX)
		{
			const float X = (Center.x - HalfExtents.x) +
			                2.0f * HalfExtents.x * static_cast<float>(IndexX) / static_cast<float>(CountX - 1);
			const float Z = (Center.z - HalfExtents.z) +
			                2.0f * HalfExtents.z * static_cast<float>(IndexZ) / static_cast<float>(CountZ - 1);
			// Parts of the box that hang past the terrain's edge find no ground.
			if (!Surface.IsOver(X, Z))
			{
				continue;
			}
			const float Penetration = Surface.GetHeight(X, Z) - Bottom;
			if (!(Penetration > 0.0f))
			{
				continue;
			}
			const glm::vec3 Normal = Surface.GetNormal(X, Z);
			// Turns the vertical overlap into a depth along the normal: 0.5 on a slope with
			// Normal.y 0.8 counts as 0.4. The deepest sample may therefore not be the one with the
			// greatest vertical overlap.
			const float Depth = Penetration * Normal.y;
			if (Depth > Best)
			{
				Best = Depth;
				BestNormal = -Normal;
				bFound = true;
			}
		}
	}
	if (!bFound)
	{
		return false;
	}
	OutContact.Normal = BestNormal;
	OutContact.Depth = Best;
	return true;
}

bool RaycastTerrainSurface(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance,
                           const FTerrainSurface& Surface, FRayShapeHit& OutHit)
{
	CORE_CHECK(Surface.Grid != nullptr, "A terrain surface needs its height grid");
	const glm::vec3 LocalOrigin = (Origin - Surface.Origin) / Surface.Scale;
	const glm::vec3 LocalDirection = Direction / Surface.Scale;
	// Length is the number of grid units per unit of the ray's parameter. With direction (1, 0, 0)
	// and Scale.x 2 it is 0.5, so a reach of 100 becomes 50, and a local hit at 10 is 20 in the
	// world.
	const float Length = glm::length(LocalDirection);
	if (!(Length > 1e-9f))
	{
		return false;
	}
	float LocalDistance = 0.0f;
	if (!RaycastTerrain(*Surface.Grid, LocalOrigin, LocalDirection / Length, MaxDistance * Length, LocalDistance))
	{
		return false;
	}
	const float Distance = LocalDistance / Length;
	// Scaling there and back can round a hit just past the reach, and the negated test rejects NaN
	// too.
	if (!(Distance <= MaxDistance))
	{
		return false;
	}
	const glm::vec3 Point = Origin + Direction * Distance;
	glm::vec3 Normal = Surface.GetNormal(Point.x, Point.z);
	// The reported normal faces against the ray, so a hit from below gets a downward one.
	if (glm::dot(Normal, Direction) > 0.0f)
	{
		Normal = -Normal;
	}
	OutHit.Distance = Distance;
	OutHit.Normal = Normal;
	return true;
}
