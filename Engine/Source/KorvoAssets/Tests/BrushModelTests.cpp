/*
 * Checks the meshes generated for brush shapes by measuring them instead of comparing vertex
 * lists. The helpers compute volume, summed area vectors and edge pairing from the indices, and
 * one table runs each shape through them. No single measure is enough: the area sum stays zero
 * when every triangle is flipped, and only the sign of the volume shows that. Further tests pin
 * the layout of the box and cylinder, the turning of stairs, the polygon collector that drops
 * degenerate input, and the model wrapped around a mesh.
 */
#include "KorvoAssets/BrushModel.h"

#include "BrushPolygonSoup.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace
{
FBrushComponent MakeShape(const char* Shape)
{
	FBrushComponent Brush;
	Brush.Shape = Shape;
	return Brush;
}

// Adds the signed volumes of the tetrahedra between the origin and each triangle. Triangles wound
// counter-clockwise seen from outside count as positive, so an inside-out solid gives a negative
// result. For a unit box around the origin each face adds 1 * 0.5 / 3 = 1/6, and six faces make 1.
// The sum runs in double because large terms of opposite sign can cancel.
float SignedVolume(const FStaticMeshData& Mesh)
{
	double Volume = 0.0;
	for (std::size_t First = 0; First < Mesh.Indices.size(); First += 3)
	{
		const glm::dvec3 A = Mesh.Vertices[Mesh.Indices[First]].Position;
		const glm::dvec3 B = Mesh.Vertices[Mesh.Indices[First + 1]].Position;
		const glm::dvec3 C = Mesh.Vertices[Mesh.Indices[First + 2]].Position;
		Volume += glm::dot(A, glm::cross(B, C)) / 6.0;
	}
	return static_cast<float>(Volume);
}

// Sum of area-weighted normals: zero for a closed surface, also one with T-junctions.
glm::vec3 VectorArea(const FStaticMeshData& Mesh)
{
	// Each term is as long as the area of its triangle and points along its winding, so the +X and
	// -X faces of a box cancel.
	glm::dvec3 Sum(0.0);
	for (std::size_t First = 0; First < Mesh.Indices.size(); First += 3)
	{
		const glm::dvec3 A = Mesh.Vertices[Mesh.Indices[First]].Position;
		const glm::dvec3 B = Mesh.Vertices[Mesh.Indices[First + 1]].Position;
		const glm::dvec3 C = Mesh.Vertices[Mesh.Indices[First + 2]].Position;
		Sum += glm::cross(B - A, C - A) * 0.5;
	}
	return glm::vec3(Sum);
}

// Faces share no vertices, so edges are matched by position (welded within 1e-5). Every
// directed edge must meet exactly one edge running the other way: closed and consistently
// wound.
int CountUnmatchedEdges(const FStaticMeshData& Mesh)
{
	std::vector<glm::vec3> Welded;
	// Gives each position a number: the index of the first stored point within 1e-5, or a new
	// index. The search is linear, so the cost grows with the square of the vertex count, which is
	// fine for these small meshes.
	const auto Weld = [&Welded](const glm::vec3& Point)
	{
		for (std::size_t Index = 0; Index < Welded.size(); ++Index)
		{
			if (glm::distance(Welded[Index], Point) < 1e-5f)
			{
				return Index;
			}
		}
		Welded.push_back(Point);
		return Welded.size() - 1;
	};
	std::map<std::pair<std::size_t, std::size_t>, int> Directed;
	for (std::size_t First = 0; First < Mesh.Indices.size(); First += 3)
	{
		for (std::size_t Corner = 0; Corner < 3; ++Corner)
		{
			const std::size_t From = Weld(Mesh.Vertices[Mesh.Indices[First + Corner]].Position);
			// The modulo closes the triangle: corner 2 is joined to corner 0.
			const std::size_t To = Weld(Mesh.Vertices[Mesh.Indices[First + (Corner + 1) % 3]].Position);
			++Directed[{From, To}];
		}
	}
	int Unmatched = 0;
	for (const auto& [Edge, Count] : Directed)
	{
		const auto Reverse = Directed.find({Edge.second, Edge.first});
		// Counts directed edges, not pairs. Taking one triangle out of a closed mesh leaves three
		// edges without a partner and gives 3; an edge used twice in one direction is counted, and
		// so is its reverse.
		if (Count != 1 || Reverse == Directed.end() || Reverse->second != 1)
		{
			++Unmatched;
		}
	}
	return Unmatched;
}

// Compares the winding of each triangle with the stored normal of its first corner only. That
// shows the two agree, not that they point out of the solid, which is what the volume check is
// for. A triangle without area gives 0 and fails too.
void ExpectFacesPointOutward(const FStaticMeshData& Mesh, const char* Name)
{
	for (std::size_t First = 0; First < Mesh.Indices.size(); First += 3)
	{
		const FStaticVertex& A = Mesh.Vertices[Mesh.Indices[First]];
		const glm::vec3 Facing = glm::cross(Mesh.Vertices[Mesh.Indices[First + 1]].Position - A.Position,
		                                    Mesh.Vertices[Mesh.Indices[First + 2]].Position - A.Position);
		ASSERT_GT(glm::dot(Facing, A.Normal), 0.0f)
		    << Name << ": triangle " << First / 3 << " winds against its normal";
	}
}

// Area of one flat step of a turning stair seen from above.
float TurningStepArea(float Inner, float Outer, float AngleDegrees)
{
	// The steps have straight edges, not arcs, so the area is the difference of two triangles with
	// their tip on the axis, hence the sine. For radii 1 and 3 and 9 degrees: 0.5 * 0.1564 * (9 -
	// 1) = 0.626.
	return 0.5f * std::sin(AngleDegrees * std::numbers::pi_v<float> / 180.0f) * (Outer * Outer - Inner * Inner);
}
} // namespace

TEST(BrushModelTests, ShapesAreClosedOutwardSolidsWithTheExpectedCounts)
{
	struct FCase
	{
		const char* Name;
		FBrushComponent Brush;
		std::size_t Vertices;  // 0: not checked
		// Looked at only when Vertices is not 0.
		std::size_t Triangles; // 0: not checked
		// With 0 only the sign of the volume is checked, not its amount.
		float Volume;
		// Stair columns stand side by side and default spiral slabs touch edge to edge, so
		// those are checked by volume and vector area only.
		bool bEdgesPaired;
	};
	FBrushComponent Cone = MakeShape("Cone");
	Cone.Sides = 3;
	FBrushComponent TinySphere = MakeShape("Sphere");
	TinySphere.Sides = 3;
	FBrushComponent Box = MakeShape("Box");
	Box.Size = {2.0f, 3.0f, 0.5f};
	FBrushComponent Raised = MakeShape("LinearStair");
	// The extra height goes under every step, not just the first: with steps of 0.2 the three
	// columns are 0.7, 0.9 and 1.1 high.
	Raised.AddToFirstStep = 0.5f;
	Raised.NumSteps = 3;
	FBrushComponent Hollow = MakeShape("SpiralStair");
	// Without an inner radius the inner side of each slab shrinks to a line on the axis, and the
	// outer radius falls from 3 to 2.
	Hollow.InnerRadius = 0.0f;
	Hollow.bCounterClockwise = true;
	// Rising by 0.3 with slabs 0.2 thick leaves a gap of 0.1, so no two slabs share an edge and
	// the edge pairing can be checked.
	Hollow.StepHeight = 0.3f;
	FBrushComponent Gapped = MakeShape("SpiralStair");
	Gapped.StepHeight = 0.3f;
	const float Step9 = TurningStepArea(1.0f, 3.0f, 9.0f);
	// Counts follow from faces not sharing vertices: a 16-sided cylinder has 16 * 4 side corners
	// and two caps of 16, making 96, and 16 * 2 + 2 * 14 = 60 triangles. The factor 55 in the
	// stair volumes is 1 + 2 + ... + 10, as each column reaches down to the ground; spiral slabs
	// have equal thickness, so there the factor is 10.
	const FCase Cases[] = {
	    {"default box", MakeShape("Box"), 24, 12, 1.0f, true},
	    {"stretched box", Box, 24, 12, 3.0f, true},
	    {"16-sided cylinder", MakeShape("Cylinder"), 96, 60,
	     0.5f * 16.0f * std::sin(std::numbers::pi_v<float> / 8.0f) * 0.25f, true},
	    {"3-sided cone", Cone, 12, 4, 0.5f * 3.0f * std::sin(2.0f * std::numbers::pi_v<float> / 3.0f) * 0.25f / 3.0f,
	     true},
	    {"2-ring sphere", TinySphere, 18, 6, 0.0f, true},
	    {"16-sided sphere", MakeShape("Sphere"), 0, 0, 0.0f, true},
	    {"linear stair", MakeShape("LinearStair"), 0, 0, 2.0f * 0.4f * 0.2f * 55.0f, false},
	    {"raised linear stair", Raised, 0, 0, 2.0f * 0.4f * (0.7f + 0.9f + 1.1f), false},
	    {"curved stair", MakeShape("CurvedStair"), 0, 0, Step9 * 0.2f * 55.0f, false},
	    {"spiral stair", MakeShape("SpiralStair"), 0, 0, Step9 * 0.2f * 10.0f, false},
	    {"spiral stair with gaps", Gapped, 0, 0, Step9 * 0.2f * 10.0f, true},
	    {"spiral stair around its axis", Hollow, 0, 0, TurningStepArea(0.0f, 2.0f, 9.0f) * 0.2f * 10.0f, true},
	};
	for (const FCase& Case : Cases)
	{
		const FStaticMeshData Mesh = GenerateBrushMesh(Case.Brush);
		// An empty mesh would pass the winding, area and edge checks without testing anything, so
		// it ends the test here.
		ASSERT_FALSE(Mesh.Indices.empty()) << Case.Name;
		if (Case.Vertices != 0)
		{
			EXPECT_EQ(Mesh.Vertices.size(), Case.Vertices) << Case.Name;
			EXPECT_EQ(Mesh.Indices.size() / 3, Case.Triangles) << Case.Name;
		}
		ExpectFacesPointOutward(Mesh, Case.Name);
		EXPECT_GT(SignedVolume(Mesh), 0.0f) << Case.Name;
		if (Case.Volume > 0.0f)
		{
			// The tolerance is relative: a volume of 8.8 may be off by 0.00088.
			EXPECT_NEAR(SignedVolume(Mesh), Case.Volume, Case.Volume * 1e-4f) << Case.Name;
		}
		EXPECT_LT(glm::length(VectorArea(Mesh)), 1e-4f) << Case.Name << ": the surface is not closed";
		if (Case.bEdgesPaired)
		{
			EXPECT_EQ(CountUnmatchedEdges(Mesh), 0) << Case.Name;
		}
	}
}

TEST(BrushModelTests, TheBoxSpansItsSizeWithAxisAlignedNormals)
{
	const FStaticMeshData Mesh = GenerateBrushMesh(MakeShape("Box"));
	for (const FStaticVertex& Vertex : Mesh.Vertices)
	{
		for (int Axis = 0; Axis < 3; ++Axis)
		{
			EXPECT_EQ(std::abs(Vertex.Position[Axis]), 0.5f);
		}
		EXPECT_EQ(glm::dot(Vertex.Normal, Vertex.Normal), 1.0f);
		// Together with the squared length of 1 this leaves just one component that is not zero,
		// so the normal lies on an axis.
		EXPECT_EQ(std::abs(Vertex.Normal.x) + std::abs(Vertex.Normal.y) + std::abs(Vertex.Normal.z), 1.0f);
		// The box is centred on the origin, so an outward normal points to the same side as the
		// position.
		EXPECT_GT(glm::dot(Vertex.Normal, Vertex.Position), 0.0f);
		EXPECT_NEAR(glm::dot(glm::vec3(Vertex.Tangent), Vertex.Normal), 0.0f, 1e-6f);
	}
	// +X face first: UV is (z, y).
	EXPECT_EQ(Mesh.Vertices[0].Normal, glm::vec3(1, 0, 0));
	EXPECT_EQ(Mesh.Vertices[0].UV, glm::vec2(Mesh.Vertices[0].Position.z, Mesh.Vertices[0].Position.y));
}

TEST(BrushModelTests, CylinderCapsFaceUpAndDown)
{
	const FStaticMeshData Mesh = GenerateBrushMesh(MakeShape("Cylinder"));
	// The indices 64 and 80 below depend on this layout: 16 sides of 4 corners fill 0 to 63, then
	// come the upper cap and the lower cap with 16 each.
	ASSERT_EQ(Mesh.Vertices.size(), 96u);
	EXPECT_NEAR(glm::distance(Mesh.Vertices[64].Normal, glm::vec3(0, 1, 0)), 0.0f, 1e-6f);
	EXPECT_NEAR(glm::distance(Mesh.Vertices[80].Normal, glm::vec3(0, -1, 0)), 0.0f, 1e-6f);
	EXPECT_EQ(Mesh.Vertices[64].UV, glm::vec2(Mesh.Vertices[64].Position.x, Mesh.Vertices[64].Position.z));
}

TEST(BrushModelTests, StairsClimbAndTurnAsTheirSettingsSay)
{
	FBrushComponent Spiral = MakeShape("SpiralStair");
	Spiral.NumSteps = 2;
	const FStaticMeshData SpiralMesh = GenerateBrushMesh(Spiral);
	float Low = 1e9f;
	float High = -1e9f;
	for (const FStaticVertex& Vertex : SpiralMesh.Vertices)
	{
		Low = std::min(Low, Vertex.Position.y);
		High = std::max(High, Vertex.Position.y);
	}
	EXPECT_EQ(Low, 0.0f);
	EXPECT_FLOAT_EQ(High, 0.4f) << "second slab from StepHeight to StepHeight + StepThickness";

	// One step asked to turn 360 degrees turns 179; without the flag toward +Z, with it
	// toward -Z.
	FBrushComponent Curved = MakeShape("CurvedStair");
	Curved.AngleOfCurve = 360.0f;
	Curved.NumSteps = 1;
	for (const bool bCounterClockwise : {false, true})
	{
		Curved.bCounterClockwise = bCounterClockwise;
		const FStaticMeshData Mesh = GenerateBrushMesh(Curved);
		float MinX = 0.0f;
		for (const FStaticVertex& Vertex : Mesh.Vertices)
		{
			MinX = std::min(MinX, Vertex.Position.x);
			// Flipping the sign of z lets one check serve both directions. The small tolerance
			// allows for rounding at z = 0.
			EXPECT_GE(bCounterClockwise ? -Vertex.Position.z : Vertex.Position.z, -1e-6f);
		}
		// 3.1241393 is 179 degrees in radians and 3 is the outer radius, so the farthest corner
		// lies at about x = -2.9995.
		EXPECT_NEAR(MinX, 3.0f * std::cos(3.1241393f), 1e-5f);
	}
}

TEST(BrushModelTests, DegeneratePolygonsAddNothingAndPolygonsTurnOutward)
{
	FPolygonSoup Soup;
	// Three inputs without usable area: one repeated point, three points on a line, and a sliver
	// 1e-7 wide whose last corner repeats the first.
	Soup.Add({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, glm::vec3(0.0f));
	Soup.Add({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, glm::vec3(0.0f, 1.0f, 0.0f));
	Soup.Add({{0, 0, 0}, {1, 0, 0}, {1, 0, 1e-7f}, {0, 0, 0}}, glm::vec3(0.0f, 1.0f, 0.0f));
	EXPECT_TRUE(Soup.Finish().Vertices.empty());

	// Given counter-clockwise seen from above, but the inside point is above: it must face down.
	FPolygonSoup Flipped;
	Flipped.Add({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, glm::vec3(0.5f, 1.0f, 0.5f));
	const FStaticMeshData Mesh = Flipped.Finish();
	// Four corners and six indices: the quad is kept as one face of two triangles. Turning it must
	// change both the normal and the index order, which is why the winding is checked as well.
	ASSERT_EQ(Mesh.Vertices.size(), 4u);
	ASSERT_EQ(Mesh.Indices.size(), 6u);
	EXPECT_EQ(Mesh.Vertices[0].Normal, glm::vec3(0, -1, 0));
	ExpectFacesPointOutward(Mesh, "flipped quad");
}

TEST(BrushModelTests, TheModelWrapsTheMeshWithTheBrushMaterial)
{
	const FImportedModel Model = MakeBrushModel(MakeShape("Box"));
	ASSERT_EQ(Model.Materials.size(), 1u);
	EXPECT_EQ(Model.Materials[0].Name, "Brush");
	EXPECT_EQ(Model.Materials[0].Metallic, 0.0f);
	EXPECT_EQ(Model.Materials[0].Roughness, 0.7f);
	EXPECT_EQ(Model.Materials[0].BaseColor, glm::vec4(1.0f));
	ASSERT_EQ(Model.Meshes.size(), 1u);
	EXPECT_EQ(Model.Meshes[0].Name, "Brush");
	EXPECT_EQ(Model.Meshes[0].Primitives[0].Mesh.Vertices.size(), 24u);
	EXPECT_EQ(Model.Meshes[0].Primitives[0].Material, 0);
	ASSERT_EQ(Model.Nodes.size(), 1u);
	EXPECT_EQ(Model.Nodes[0].Name, "Brush");
	EXPECT_EQ(Model.Nodes[0].Mesh, 0);
	// The parts are linked by index: root node 0 leads to mesh 0, and its primitive to material 0.
	EXPECT_EQ(Model.RootNodes, (std::vector<std::int32_t>{0}));

	// Shape names are matched exactly, including case. An unknown name gives an empty mesh, and
	// the model around it still has its mesh and primitive entries.
	EXPECT_TRUE(GenerateBrushMesh(MakeShape("Wedge")).Vertices.empty());
	EXPECT_TRUE(MakeBrushModel(MakeShape("box")).Meshes[0].Primitives[0].Mesh.Vertices.empty());
}
