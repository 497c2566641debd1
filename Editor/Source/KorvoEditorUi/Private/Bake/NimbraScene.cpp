/*
 * Holds the bake's triangles in world space and answers ray queries against them through a tree of
 * boxes. AddMesh collects triangles, Build then sorts them into the tree and computes a hash of
 * the scene, and until Build has run every query misses. Raycast and IsOccluded share one tree
 * walk, the first looking for the nearest hit and the second stopping at any. Queries change no
 * state of the scene, so several bake threads can run them at once. AddRegistryToNimbraScene fills
 * a scene from the visible models.
 */
#include "KorvoEditorUi/Bake/NimbraScene.h"

#include "KorvoAssets/ModelAsset.h"
#include "KorvoAssets/ModelFlattening.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Log.h"
#include "KorvoCore/Registry.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace
{
// Ranges of fewer than this many triangles become leaves, so an ordinary leaf holds at most 4.
constexpr std::uint32_t LeafLimit = 5;
constexpr std::size_t StackSize = 64;
constexpr float MinHitDistance = 1e-5f;

// An FNV-1a hash over the exact bits of the floats, so any change in position or colour shows. The
// surface index is left out because it depends on the order in which meshes were added.
std::uint64_t HashTriangle(const FNimbraScene::FTriangle& Triangle, const FNimbraScene::FSurface& Surface)
{
	const float Values[15] = {Triangle.V0.x,      Triangle.V0.y,      Triangle.V0.z,     Triangle.Edge1.x,
	                          Triangle.Edge1.y,   Triangle.Edge1.z,   Triangle.Edge2.x,  Triangle.Edge2.y,
	                          Triangle.Edge2.z,   Surface.Albedo.x,   Surface.Albedo.y,  Surface.Albedo.z,
	                          Surface.Emissive.x, Surface.Emissive.y, Surface.Emissive.z};
	std::uint64_t Hash = 0xcbf29ce484222325ull;
	for (const float Value : Values)
	{
		const std::uint32_t Bits = std::bit_cast<std::uint32_t>(Value);
		for (int Byte = 0; Byte < 4; ++Byte)
		{
			Hash ^= (Bits >> (8 * Byte)) & 0xffu;
			Hash *= 0x100000001b3ull;
		}
	}
	return Hash;
}

// Only Order is rearranged while the tree is built; Triangles and Centroids keep their places, so
// an index stays valid throughout.
struct FBuildState
{
	std::vector<FNimbraScene::FTriangle>& Triangles;
	std::vector<FNimbraScene::FNode>& Nodes;
	std::vector<glm::vec3> Centroids;
	std::vector<std::uint32_t> Order;
};

// Appends the node for Order[Start, End) and everything below it, and returns its index. A node
// comes before its children, so the first child is always at the next index and only the second
// needs storing. With 8 triangles the root is 0, its leaves are 1 and 2, and the root's Offset is
// 2.
std::uint32_t BuildNode(FBuildState& State, std::uint32_t Start, std::uint32_t End)
{
	const std::uint32_t NodeIndex = std::uint32_t(State.Nodes.size());
	State.Nodes.emplace_back();
	glm::vec3 Min(std::numeric_limits<float>::max());
	glm::vec3 Max(-std::numeric_limits<float>::max());
	glm::vec3 CentroidMin = Min;
	glm::vec3 CentroidMax = Max;
	for (std::uint32_t Position = Start; Position < End; ++Position)
	{
		const std::uint32_t Index = State.Order[Position];
		const FNimbraScene::FTriangle& Triangle = State.Triangles[Index];
		for (const glm::vec3& Vertex : {Triangle.V0, Triangle.V0 + Triangle.Edge1, Triangle.V0 + Triangle.Edge2})
		{
			Min = glm::min(Min, Vertex);
			Max = glm::max(Max, Vertex);
		}
		CentroidMin = glm::min(CentroidMin, State.Centroids[Index]);
		CentroidMax = glm::max(CentroidMax, State.Centroids[Index]);
	}
	// Nodes are reached by index and not by a kept reference, since the recursive calls append to
	// the vector and may move it.
	State.Nodes[NodeIndex].Min = Min;
	State.Nodes[NodeIndex].Max = Max;

	const auto MakeLeaf = [&]()
	{
		State.Nodes[NodeIndex].Offset = Start;
		State.Nodes[NodeIndex].Count = End - Start;
		return NodeIndex;
	};
	if (End - Start < LeafLimit)
	{
		return MakeLeaf();
	}
	const glm::vec3 Extent = CentroidMax - CentroidMin;
	int Axis = -1;
	// The widest spread of centroids decides the axis; on a tie x goes before y and y before z.
	if (Extent.x > 0.0f && Extent.x >= Extent.y && Extent.x >= Extent.z)
	{
		Axis = 0;
	}
	else if (Extent.y > 0.0f && Extent.y >= Extent.z)
	{
		Axis = 1;
	}
	else if (Extent.z > 0.0f)
	{
		Axis = 2;
	}
	// All centroids coincide, so no axis can separate them. Such a leaf may hold more triangles
	// than the usual limit.
	if (Axis < 0)
	{
		return MakeLeaf();
	}
	// The median split halves every range, so the tree is at most about log2(n) deep.
	const std::uint32_t Mid = Start + (End - Start) / 2;
	const std::vector<glm::vec3>& Centroids = State.Centroids;
	// A full sort is not needed: this only puts the lower half before Mid and the upper half from
	// Mid on.
	std::nth_element(State.Order.begin() + Start, State.Order.begin() + Mid, State.Order.begin() + End,
	                 [&Centroids, Axis](std::uint32_t A, std::uint32_t B)
	                 { return Centroids[A][Axis] < Centroids[B][Axis]; });
	BuildNode(State, Start, Mid);
	const std::uint32_t Second = BuildNode(State, Mid, End);
	State.Nodes[NodeIndex].Offset = Second;
	// A count of zero marks an inner node, whose Offset is a node index. In a leaf Offset is the
	// first triangle.
	State.Nodes[NodeIndex].Count = 0;
	return NodeIndex;
}

// Narrows the ray's range by each pair of box planes and misses once it is empty. Near starts at
// 0, which drops boxes behind the origin, and Far is the nearest hit so far, which drops boxes
// beyond it.
bool HitsBox(const FNimbraScene::FNode& Node, const glm::vec3& Origin, const glm::vec3& Reciprocal, float Far)
{
	float Near = 0.0f;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		const float T0 = (Node.Min[Axis] - Origin[Axis]) * Reciprocal[Axis];
		const float T1 = (Node.Max[Axis] - Origin[Axis]) * Reciprocal[Axis];
		// Zero times infinity gives NaN when the ray runs parallel to a plane and starts exactly
		// on it. From x = 1 with no x direction, a box from 1 to 3 gets NaN for its first plane;
		// the origin is within the box on that axis, so the axis sets no limit.
		if (std::isnan(T0) || std::isnan(T1))
		{
			if (Node.Min[Axis] <= Origin[Axis] && Origin[Axis] <= Node.Max[Axis])
			{
				continue;
			}
			return false;
		}
		Near = std::max(Near, std::min(T0, T1));
		Far = std::min(Far, std::max(T0, T1));
		if (Near > Far)
		{
			return false;
		}
	}
	return true;
}

// The ray parameter of a two-sided hit, or a negative value for a miss.
float HitTriangle(const FNimbraScene::FTriangle& Triangle, const glm::vec3& Origin, const glm::vec3& Direction)
{
	const glm::vec3 P = glm::cross(Direction, Triangle.Edge2);
	const float Det = glm::dot(Triangle.Edge1, P);
	// The ray is parallel to the triangle, or so nearly that the division below would be useless.
	if (std::abs(Det) < 1e-12f)
	{
		return -1.0f;
	}
	const float Inv = 1.0f / Det;
	const glm::vec3 S = Origin - Triangle.V0;
	const float U = glm::dot(S, P) * Inv;
	if (U < 0.0f || U > 1.0f)
	{
		return -1.0f;
	}
	const glm::vec3 Q = glm::cross(S, Triangle.Edge1);
	const float V = glm::dot(Direction, Q) * Inv;
	if (V < 0.0f || U + V > 1.0f)
	{
		return -1.0f;
	}
	return glm::dot(Triangle.Edge2, Q) * Inv;
}

// Tests triangles [First, Last) against the ray; returns true at the first hit in any-hit mode.
bool TestTriangles(const std::vector<FNimbraScene::FTriangle>& Triangles, std::uint32_t First, std::uint32_t Last,
                   const glm::vec3& Origin, const glm::vec3& Direction, bool bAnyHit, float& Far, std::uint32_t& Found,
                   bool& bFound)
{
	for (std::uint32_t Index = First; Index < Last; ++Index)
	{
		const float T = HitTriangle(Triangles[Index], Origin, Direction);
		// Far shrinks with every hit, so later triangles and boxes must be nearer to count. The
		// lower limit rejects triangles behind the origin and the surface the ray starts on.
		if (T > MinHitDistance && T < Far)
		{
			Found = Index;
			bFound = true;
			Far = T;
			if (bAnyHit)
			{
				return true;
			}
		}
	}
	return false;
}
} // namespace

void FNimbraScene::AddMesh(std::span<const glm::vec3> Positions, std::span<const std::uint32_t> Indices,
                           const glm::mat4& Transform, const glm::vec3& Albedo, const glm::vec3& Emissive)
{
	const std::uint32_t SurfaceIndex = std::uint32_t(Surfaces.size());
	// An albedo above 1 would add light at each bounce instead of losing it.
	Surfaces.push_back({glm::clamp(Albedo, glm::vec3(0.0f), glm::vec3(1.0f)), glm::max(Emissive, glm::vec3(0.0f))});

	std::vector<glm::vec3> World;
	World.reserve(Positions.size());
	for (const glm::vec3& Position : Positions)
	{
		World.push_back(glm::vec3(Transform * glm::vec4(Position, 1.0f)));
	}
	// One or two indices left over at the end are ignored: 8 indices give 2 triangles.
	for (std::size_t Group = 0; Group + 3 <= Indices.size(); Group += 3)
	{
		const std::uint32_t I0 = Indices[Group];
		const std::uint32_t I1 = Indices[Group + 1];
		const std::uint32_t I2 = Indices[Group + 2];
		// One bad index drops its own triangle, not the whole mesh.
		if (I0 >= World.size() || I1 >= World.size() || I2 >= World.size())
		{
			continue;
		}
		const glm::vec3 Edge1 = World[I1] - World[I0];
		const glm::vec3 Edge2 = World[I2] - World[I0];
		const glm::vec3 Normal = glm::cross(Edge1, Edge2);
		const float AreaSquared = glm::dot(Normal, Normal);
		// Also false for NaN, and the upper bound drops infinite coordinates.
		if (!(AreaSquared > 1e-14f && AreaSquared <= std::numeric_limits<float>::max()))
		{
			continue;
		}
		Triangles.push_back({World[I0], Edge1, Edge2, SurfaceIndex});
	}
	// The old tree does not know the new triangles, so it is removed and Build must run again.
	Nodes.clear();
}

void FNimbraScene::Build()
{
	Nodes.clear();
	// Zero stands for a scene without triangles, which the bake status check relies on.
	SceneHash = 0;
	if (Triangles.empty())
	{
		return;
	}
	const std::uint32_t Count = std::uint32_t(Triangles.size());
	FBuildState State{Triangles, Nodes, {}, {}};
	State.Centroids.reserve(Count);
	State.Order.resize(Count);
	for (std::uint32_t Index = 0; Index < Count; ++Index)
	{
		const FTriangle& Triangle = Triangles[Index];
		State.Centroids.push_back(Triangle.V0 + (Triangle.Edge1 + Triangle.Edge2) / 3.0f);
		State.Order[Index] = Index;
	}
	Nodes.reserve(Count / 2 + 1);
	BuildNode(State, 0, Count);

	std::vector<FTriangle> Ordered;
	Ordered.reserve(Count);
	// Puts the triangles in tree order, so a leaf's Offset and Count index them directly. This has
	// to wait for BuildNode, which reads the same vector through its old indices.
	for (const std::uint32_t Index : State.Order)
	{
		Ordered.push_back(Triangles[Index]);
	}
	Triangles = std::move(Ordered);

	// A sum does not depend on order, so the same triangles give the same hash however the meshes
	// were added or the tree arranged them.
	std::uint64_t Sum = 0;
	for (const FTriangle& Triangle : Triangles)
	{
		Sum += HashTriangle(Triangle, Surfaces[Triangle.Surface]);
	}
	SceneHash = Sum == 0 ? 1 : Sum;
}

// The root box covers all triangles. Before Build, or with no triangles, it returns false and
// writes nothing.
bool FNimbraScene::GetBounds(glm::vec3& OutMin, glm::vec3& OutMax) const
{
	if (Nodes.empty())
	{
		return false;
	}
	OutMin = Nodes[0].Min;
	OutMax = Nodes[0].Max;
	return true;
}

// Walks the tree depth first with a fixed stack, so a query allocates no memory. OutTriangle is
// written only on a hit, and distances are in multiples of Direction's length.
bool FNimbraScene::Intersect(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance, bool bAnyHit,
                             float& OutDistance, std::uint32_t& OutTriangle) const
{
	if (Nodes.empty())
	{
		return false;
	}
	// A zero component becomes infinity here, which HitsBox allows for.
	const glm::vec3 Reciprocal = 1.0f / Direction;
	float Far = MaxDistance;
	std::uint32_t Found = 0;
	bool bFound = false;

	std::uint32_t Stack[StackSize];
	std::size_t Depth = 0;
	Stack[Depth++] = 0;
	while (Depth > 0)
	{
		const FNode& Node = Nodes[Stack[Depth - 1]];
		if (!HitsBox(Node, Origin, Reciprocal, Far))
		{
			--Depth;
			continue;
		}
		if (Node.Count == 0)
		{
			if (Depth == StackSize)
			{
				// A tree deeper than the stack (never made by Build) is searched triangle by
				// triangle rather than cut short, so no occluder is ever missed.
				TestTriangles(Triangles, 0, std::uint32_t(Triangles.size()), Origin, Direction, bAnyHit, Far, Found,
				              bFound);
				break;
			}
			// The second child takes the place of its parent and the first goes on top, so each
			// level down needs only one more stack entry.
			const std::uint32_t First = Stack[Depth - 1] + 1;
			Stack[Depth - 1] = Node.Offset;
			Stack[Depth++] = First;
			continue;
		}
		--Depth;
		if (TestTriangles(Triangles, Node.Offset, Node.Offset + Node.Count, Origin, Direction, bAnyHit, Far, Found,
		                  bFound))
		{
			break;
		}
	}
	OutDistance = Far;
	if (bFound)
	{
		OutTriangle = Found;
	}
	return bFound;
}

bool FNimbraScene::Raycast(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance,
                           FNimbraHit& Hit) const
{
	float Distance = 0.0f;
	std::uint32_t Index = 0;
	if (!Intersect(Origin, Direction, MaxDistance, false, Distance, Index))
	{
		return false;
	}
	const FTriangle& Triangle = Triangles[Index];
	glm::vec3 Normal = glm::normalize(glm::cross(Triangle.Edge1, Triangle.Edge2));
	// Triangles are hit from both sides, so the normal is turned to face the ray's origin;
	// otherwise the back of a wall would be lit from its other side.
	if (glm::dot(Normal, Direction) > 0.0f)
	{
		Normal = -Normal;
	}
	const FSurface& Surface = Surfaces[Triangle.Surface];
	Hit.Distance = Distance;
	Hit.Normal = Normal;
	Hit.Albedo = Surface.Albedo;
	Hit.Emissive = Surface.Emissive;
	return true;
}

bool FNimbraScene::IsOccluded(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance) const
{
	float Distance = 0.0f;
	std::uint32_t Index = 0;
	return Intersect(Origin, Direction, MaxDistance, true, Distance, Index);
}

// Returns the number of distinct model assets that could not be loaded. Each asset is loaded once
// per call however many entities use it, and a failed one is neither retried nor reported again.
int AddRegistryToNimbraScene(FRegistry& Registry, const std::filesystem::path& ContentRoot, FNimbraScene& Scene)
{
	std::map<std::string, std::shared_ptr<const FImportedModel>, std::less<>> Cache;
	std::set<std::string, std::less<>> Failed;
	int FailedCount = 0;
	std::vector<glm::vec3> Positions;
	Registry.Each<FModelComponent, FTransformComponent>(
	    [&](FEntity, const FModelComponent& Model, const FTransformComponent& Transform)
	    {
		    if (!Model.bVisible || Failed.contains(Model.Asset))
		    {
			    return;
		    }
		    auto Cached = Cache.find(Model.Asset);
		    if (Cached == Cache.end())
		    {
			    TResult<FImportedModel> Loaded = LoadModelAsset(Model.Asset, ContentRoot);
			    if (!Loaded)
			    {
				    FLog::Write(ELogVerbosity::Warning, "Renderer",
				                fmt::format("Nimbra skips model '{}': {}", Model.Asset, Loaded.Error));
				    Failed.insert(Model.Asset);
				    ++FailedCount;
				    return;
			    }
			    Cached =
			        Cache.emplace(Model.Asset, std::make_shared<const FImportedModel>(std::move(Loaded.Value))).first;
		    }
		    const FImportedModel& Imported = *Cached->second;
		    const glm::mat4 EntityMatrix = Transform.GetMatrix();
		    for (const FModelDrawItem& Item : FlattenModel(Imported))
		    {
			    if (Item.MeshIndex < 0 || std::size_t(Item.MeshIndex) >= Imported.Meshes.size())
			    {
				    continue;
			    }
			    const FImportedMesh& Mesh = Imported.Meshes[std::size_t(Item.MeshIndex)];
			    if (Item.PrimitiveIndex < 0 || std::size_t(Item.PrimitiveIndex) >= Mesh.Primitives.size())
			    {
				    continue;
			    }
			    const FImportedPrimitive& Primitive = Mesh.Primitives[std::size_t(Item.PrimitiveIndex)];
			    // A light grey stands in when the primitive has no usable material.
			    glm::vec3 Albedo(0.8f);
			    glm::vec3 Emissive(0.0f);
			    if (Primitive.Material >= 0 && std::size_t(Primitive.Material) < Imported.Materials.size())
			    {
				    const FImportedMaterial& Material = Imported.Materials[std::size_t(Primitive.Material)];
				    // Transparent surfaces neither block nor reflect light in the bake.
				    if (Material.AlphaMode == EImportedAlphaMode::Blend)
				    {
					    continue;
				    }
				    Albedo = glm::vec3(Material.BaseColor);
				    Emissive = Material.Emissive;
			    }
			    Positions.clear();
			    for (const FStaticVertex& Vertex : Primitive.Mesh.Vertices)
			    {
				    Positions.push_back(Vertex.Position);
			    }
			    // The item's place within the model is applied first, then the entity's transform.
			    // A tint may push the albedo above 1, which AddMesh clamps: 0.5 times 3 ends as 1.
			    Scene.AddMesh(Positions, Primitive.Mesh.Indices, EntityMatrix * Item.World, Albedo * Model.Tint,
			                  Emissive);
		    }
	    });
	return FailedCount;
}
