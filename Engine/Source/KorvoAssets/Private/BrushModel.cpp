/*
 * Builds the triangle mesh of a parametric brush and wraps it as an importable model.
 * GenerateBrushMesh reads the shape name, cleans up the parameters and hands them to one builder,
 * which emits flat polygons into an FPolygonSoup. The builders may list corners in either turning
 * direction, because the soup flips a polygon that faces the inside point passed along with it.
 * Box, cylinder, cone and sphere are centred on the origin, while stairs stand on Y = 0 and give a
 * separate inside point per step.
 */
#include "KorvoAssets/BrushModel.h"

#include "BrushPolygonSoup.h"
#include "KorvoCore/Brush.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// 179 degrees: one step of a turning stair never folds back over itself.
constexpr float MaxStepAngle = 3.1241393f;
constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

// Point on a horizontal ellipse; the Y of Radii is ignored, so unequal X and Z sizes give oval
// solids.
glm::vec3 Around(const glm::vec3& Radii, float Angle, float Y)
{
	return {Radii.x * std::cos(Angle), Y, Radii.z * std::sin(Angle)};
}

// Counter-clockwise turns are the mirror image in Z. Mirroring also reverses the corner order,
// which does no harm because the soup orients polygons by their inside point.
glm::vec3 OnTurn(bool bCounterClockwise, float Radius, float Angle, float Y)
{
	const float Sign = bCounterClockwise ? -1.0f : 1.0f;
	return {Radius * std::cos(Angle), Y, Sign * Radius * std::sin(Angle)};
}

float StepTop(const FBrushComponent& Brush, std::int32_t Step)
{
	return static_cast<float>(Step + 1) * Brush.StepHeight + Brush.AddToFirstStep;
}

// Side may equal Sides: that is the full turn that closes the last wall, and it meets side 0 up to
// float rounding. Sides must not be zero.
float SideAngle(std::int32_t Side, std::int32_t Sides)
{
	return TwoPi * static_cast<float>(Side) / static_cast<float>(Sides);
}

void BuildBox(FPolygonSoup& Soup, const glm::vec3& Size)
{
	const glm::vec3 H = Size * 0.5f;
	// The bits of K choose the sign per axis: bit 0 is X, bit 1 is Y, bit 2 is Z. Corner 5 is
	// therefore (+X, -Y, +Z).
	const auto Corner = [&H](int K)
	{
		return glm::vec3((K & 1) ? H.x : -H.x, (K & 2) ? H.y : -H.y, (K & 4) ? H.z : -H.z);
	};
	// Faces in the order +X, -X, +Y, -Y, +Z, -Z. Neighbouring corners in a row differ in one bit,
	// so the four points walk the boundary and never cross the diagonal.
	const int Faces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
	for (const auto& Face : Faces)
	{
		Soup.Add({Corner(Face[0]), Corner(Face[1]), Corner(Face[2]), Corner(Face[3])}, glm::vec3(0.0f));
	}
}

void BuildCylinder(FPolygonSoup& Soup, const glm::vec3& Size, std::int32_t Sides)
{
	const glm::vec3 H = Size * 0.5f;
	const glm::vec3 R(H.x, 0.0f, H.z);
	std::vector<glm::vec3> Top;
	std::vector<glm::vec3> Bottom;
	for (std::int32_t Side = 0; Side < Sides; ++Side)
	{
		const float A0 = SideAngle(Side, Sides);
		const float A1 = SideAngle(Side + 1, Sides);
		// The wall is one flat quad per side with its own vertices, so the cylinder is shaded in
		// facets.
		Soup.Add({Around(R, A0, -H.y), Around(R, A1, -H.y), Around(R, A1, H.y), Around(R, A0, H.y)}, glm::vec3(0.0f));
		Top.push_back(Around(R, A0, H.y));
		Bottom.push_back(Around(R, A0, -H.y));
	}
	// Both caps were collected in the same turning direction; the soup reverses whichever would
	// face inwards.
	Soup.Add(std::move(Top), glm::vec3(0.0f));
	Soup.Add(std::move(Bottom), glm::vec3(0.0f));
}

void BuildCone(FPolygonSoup& Soup, const glm::vec3& Size, std::int32_t Sides)
{
	const glm::vec3 H = Size * 0.5f;
	const glm::vec3 R(H.x, 0.0f, H.z);
	std::vector<glm::vec3> Base;
	for (std::int32_t Side = 0; Side < Sides; ++Side)
	{
		const float A0 = SideAngle(Side, Sides);
		const float A1 = SideAngle(Side + 1, Sides);
		// The origin lies halfway up the axis, inside the cone, so it also serves as inside point
		// for the slanted sides.
		Soup.Add({Around(R, A0, -H.y), Around(R, A1, -H.y), glm::vec3(0.0f, H.y, 0.0f)}, glm::vec3(0.0f));
		Base.push_back(Around(R, A0, -H.y));
	}
	Soup.Add(std::move(Base), glm::vec3(0.0f));
}

void BuildSphere(FPolygonSoup& Soup, const glm::vec3& Size, std::int32_t Sides)
{
	const glm::vec3 H = Size * 0.5f;
	// Half as many rings as sides keeps the angular steps about equal: 16 sides give 8 rings, both
	// 22.5 degrees. Two rings is the least that still encloses a volume.
	const std::int32_t Rings = std::max(2, Sides / 2);
	const auto Point = [&](std::int32_t Ring, std::int32_t Segment)
	{
		const float Phi = std::numbers::pi_v<float> * static_cast<float>(Ring) / static_cast<float>(Rings);
		const float Theta = SideAngle(Segment, Sides);
		return glm::vec3(H.x * std::sin(Phi) * std::cos(Theta), H.y * std::cos(Phi),
		                 H.z * std::sin(Phi) * std::sin(Theta));
	};
	for (std::int32_t Ring = 0; Ring < Rings; ++Ring)
	{
		for (std::int32_t Segment = 0; Segment < Sides; ++Segment)
		{
			// The ring edges of a quad are parallel, so the quad is flat even on a stretched
			// sphere. At the top pole its first two corners coincide, and the soup drops one and
			// keeps a triangle.
			Soup.Add({Point(Ring, Segment), Point(Ring, Segment + 1), Point(Ring + 1, Segment + 1),
			          Point(Ring + 1, Segment)},
			         glm::vec3(0.0f));
		}
	}
}

// Makes a solid stair that climbs along +Z: a step is a column from the ground up to its own top,
// centred on X.
void BuildLinearStair(FPolygonSoup& Soup, const FBrushComponent& Brush)
{
	const float X0 = -Brush.StepWidth * 0.5f;
	const float X1 = Brush.StepWidth * 0.5f;
	for (std::int32_t Step = 0; Step < Brush.NumSteps; ++Step)
	{
		const float Z0 = static_cast<float>(Step) * Brush.StepLength;
		const float Z1 = static_cast<float>(Step + 1) * Brush.StepLength;
		const float Top = StepTop(Brush, Step);
		// The riser starts at the top of the step before, since the part below is hidden by that
		// step. With StepHeight 0.2 and nothing added, step 1 gets a riser from 0.2 to 0.4.
		const float Previous = Step == 0 ? 0.0f : StepTop(Brush, Step - 1);
		const glm::vec3 Inside(0.0f, Top * 0.5f, (Z0 + Z1) * 0.5f);
		Soup.Add({{X0, Top, Z0}, {X1, Top, Z0}, {X1, Top, Z1}, {X0, Top, Z1}}, Inside);
		Soup.Add({{X0, Previous, Z0}, {X1, Previous, Z0}, {X1, Top, Z0}, {X0, Top, Z0}}, Inside);
		Soup.Add({{X0, 0.0f, Z0}, {X0, 0.0f, Z1}, {X0, Top, Z1}, {X0, Top, Z0}}, Inside);
		Soup.Add({{X1, 0.0f, Z0}, {X1, 0.0f, Z1}, {X1, Top, Z1}, {X1, Top, Z0}}, Inside);
		Soup.Add({{X0, 0.0f, Z0}, {X1, 0.0f, Z0}, {X1, 0.0f, Z1}, {X0, 0.0f, Z1}}, Inside);
		// Behind an earlier step stands the column of the next one, so just the last step needs a
		// back wall.
		if (Step + 1 == Brush.NumSteps)
		{
			Soup.Add({{X0, 0.0f, Z1}, {X1, 0.0f, Z1}, {X1, Top, Z1}, {X0, Top, Z1}}, Inside);
		}
	}
}

// Shared by curved stairs, whose steps are solid down to the ground, and spiral stairs, whose
// steps are separate slabs.
void BuildTurningStair(FPolygonSoup& Soup, const FBrushComponent& Brush, bool bSpiral)
{
	// The curve is split evenly: 90 degrees over 6 steps is 15 degrees per step. A full turn in a
	// single step would be cut to the limit.
	const float StepAngle = std::min(
	    Brush.AngleOfCurve * (std::numbers::pi_v<float> / 180.0f) / static_cast<float>(Brush.NumSteps), MaxStepAngle);
	const float Inner = Brush.InnerRadius;
	const float Outer = Brush.InnerRadius + Brush.StepWidth;
	const bool bCcw = Brush.bCounterClockwise;
	for (std::int32_t Step = 0; Step < Brush.NumSteps; ++Step)
	{
		const float A0 = static_cast<float>(Step) * StepAngle;
		const float A1 = static_cast<float>(Step + 1) * StepAngle;
		float Top = StepTop(Brush, Step);
		float Bottom = 0.0f;
		float RiserBase = Step == 0 ? 0.0f : StepTop(Brush, Step - 1);
		if (bSpiral)
		{
			// A spiral slab starts at Step * StepHeight and ignores AddToFirstStep. With
			// StepHeight 0.2 and StepThickness 0.05, step 2 reaches from 0.4 to 0.45, and its
			// front face covers that full thickness.
			Top = static_cast<float>(Step) * Brush.StepHeight + Brush.StepThickness;
			Bottom = Top - Brush.StepThickness;
			RiserBase = Bottom;
		}
		const auto P = [bCcw](float Radius, float Angle, float Y)
		{
			return OnTurn(bCcw, Radius, Angle, Y);
		};
		glm::vec3 Inside(0.0f);
		for (const float Radius : {Inner, Outer})
		{
			for (const float Angle : {A0, A1})
			{
				Inside += P(Radius, Angle, Top) + P(Radius, Angle, Bottom);
			}
		}
		// The mean of the eight corners lies between the inner and the outer wall while a step
		// turns less than 180 degrees. At 180 degrees both walls would fall into one plane through
		// the axis, and the point could no longer tell their outsides apart.
		Inside /= 8.0f;
		// With an inner radius of zero the two inner corners coincide: treads shrink to triangles
		// and the inner wall is dropped by the soup.
		Soup.Add({P(Inner, A0, Top), P(Outer, A0, Top), P(Outer, A1, Top), P(Inner, A1, Top)}, Inside);
		Soup.Add({P(Inner, A0, Bottom), P(Outer, A0, Bottom), P(Outer, A1, Bottom), P(Inner, A1, Bottom)}, Inside);
		Soup.Add({P(Inner, A0, RiserBase), P(Outer, A0, RiserBase), P(Outer, A0, Top), P(Inner, A0, Top)}, Inside);
		Soup.Add({P(Inner, A0, Bottom), P(Inner, A1, Bottom), P(Inner, A1, Top), P(Inner, A0, Top)}, Inside);
		Soup.Add({P(Outer, A0, Bottom), P(Outer, A1, Bottom), P(Outer, A1, Top), P(Outer, A0, Top)}, Inside);
		// Spiral slabs leave their back open to view, whereas a solid step is covered by its
		// successor.
		if (bSpiral || Step + 1 == Brush.NumSteps)
		{
			Soup.Add({P(Inner, A1, Bottom), P(Outer, A1, Bottom), P(Outer, A1, Top), P(Inner, A1, Top)}, Inside);
		}
	}
}
} // namespace

FStaticMeshData GenerateBrushMesh(const FBrushComponent& Brush)
{
	EBrushShape Shape = EBrushShape::Box;
	// An unknown shape name yields an empty mesh, not a default box.
	if (!ParseBrushShape(Brush.Shape, Shape))
	{
		return FStaticMeshData();
	}
	// The builders do not check their input, so they must get this copy and not the raw brush.
	const FBrushComponent Sanitised = SanitizeBrush(Brush);
	FPolygonSoup Soup;
	switch (Shape)
	{
	case EBrushShape::Box:
		BuildBox(Soup, Sanitised.Size);
		break;
	case EBrushShape::Cylinder:
		BuildCylinder(Soup, Sanitised.Size, Sanitised.Sides);
		break;
	case EBrushShape::Cone:
		BuildCone(Soup, Sanitised.Size, Sanitised.Sides);
		break;
	case EBrushShape::Sphere:
		BuildSphere(Soup, Sanitised.Size, Sanitised.Sides);
		break;
	case EBrushShape::LinearStair:
		BuildLinearStair(Soup, Sanitised);
		break;
	case EBrushShape::CurvedStair:
		BuildTurningStair(Soup, Sanitised, false);
		break;
	case EBrushShape::SpiralStair:
		BuildTurningStair(Soup, Sanitised, true);
		break;
	}
	return Soup.Finish();
}

// The zeros used below are indices of the single material, mesh and node. An unknown shape still
// gives this full structure, with an empty mesh in it.
FImportedModel MakeBrushModel(const FBrushComponent& Brush)
{
	FImportedModel Model;
	FImportedMaterial& Material = Model.Materials.emplace_back();
	Material.Name = "Brush";
	Material.Metallic = 0.0f;
	Material.Roughness = 0.7f;
	FImportedMesh& Mesh = Model.Meshes.emplace_back();
	Mesh.Name = "Brush";
	FImportedPrimitive& Primitive = Mesh.Primitives.emplace_back();
	Primitive.Mesh = GenerateBrushMesh(Brush);
	Primitive.Material = 0;
	FImportedNode& Node = Model.Nodes.emplace_back();
	Node.Name = "Brush";
	Node.Mesh = 0;
	Model.RootNodes.push_back(0);
	return Model;
}
