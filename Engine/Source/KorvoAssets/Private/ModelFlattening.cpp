/*
 * Flattens a model's node tree into a list of draw items, one for each primitive of each visited
 * node's mesh. The walk goes depth first from the root nodes and carries the parent's world matrix
 * along. A model without nodes gets each mesh once, at the identity.
 */
#include "KorvoAssets/ModelFlattening.h"

namespace
{
struct FPending
{
	std::int32_t Node = -1;
	glm::mat4 ParentWorld{1.0f};
};

void AddMeshItems(const FImportedModel& Model, std::int32_t MeshIndex, std::int32_t NodeIndex, const glm::mat4& World,
                  std::vector<FModelDrawItem>& OutItems)
{
	if (MeshIndex < 0 || static_cast<std::size_t>(MeshIndex) >= Model.Meshes.size())
	{
		return;
	}
	const FImportedMesh& Mesh = Model.Meshes[static_cast<std::size_t>(MeshIndex)];
	const bool bNodeValid = NodeIndex >= 0 && static_cast<std::size_t>(NodeIndex) < Model.Nodes.size();
	const std::int32_t Skin = bNodeValid ? Model.Nodes[static_cast<std::size_t>(NodeIndex)].Skin : -1;
	for (std::size_t Primitive = 0; Primitive < Mesh.Primitives.size(); ++Primitive)
	{
		FModelDrawItem Item;
		Item.MeshIndex = MeshIndex;
		Item.PrimitiveIndex = static_cast<std::int32_t>(Primitive);
		Item.NodeIndex = NodeIndex;
		// A skinned primitive is placed by its joint matrices, so it does not take the node's
		// matrix as well. Both the node's skin and the primitive's joints are needed; a rigid
		// primitive on a skinned node still uses World.
		if (Skin >= 0 && !Mesh.Primitives[Primitive].Joints.empty())
		{
			Item.SkinIndex = Skin;
		}
		else
		{
			Item.World = World;
		}
		OutItems.push_back(Item);
	}
}
} // namespace

glm::mat4 GetNodeLocalMatrix(const FDecomposedTransform& Transform)
{
	return ToMatrix(Transform);
}

std::vector<FModelDrawItem> FlattenModel(const FImportedModel& Model)
{
	std::vector<FModelDrawItem> Items;
	if (Model.Nodes.empty())
	{
		for (std::size_t Mesh = 0; Mesh < Model.Meshes.size(); ++Mesh)
		{
			AddMeshItems(Model, static_cast<std::int32_t>(Mesh), -1, glm::mat4(1.0f), Items);
		}
		return Items;
	}
	std::vector<FPending> Stack;
	// Pushed in reverse so that they pop in list order; children are handled the same way.
	for (auto Root = Model.RootNodes.rbegin(); Root != Model.RootNodes.rend(); ++Root)
	{
		Stack.push_back(FPending{*Root, glm::mat4(1.0f)});
	}
	// Each visited node costs one, so a cycle in the links ends after as many visits as there are
	// nodes.
	std::size_t Budget = Model.Nodes.size();
	while (!Stack.empty() && Budget > 0)
	{
		const FPending Pending = Stack.back();
		Stack.pop_back();
		if (Pending.Node < 0 || static_cast<std::size_t>(Pending.Node) >= Model.Nodes.size())
		{
			continue;
		}
		--Budget;
		const FImportedNode& Node = Model.Nodes[static_cast<std::size_t>(Pending.Node)];
		const glm::mat4 World = Pending.ParentWorld * GetNodeLocalMatrix(Node.Transform);
		AddMeshItems(Model, Node.Mesh, Pending.Node, World, Items);
		for (auto Child = Node.Children.rbegin(); Child != Node.Children.rend(); ++Child)
		{
			Stack.push_back(FPending{*Child, World});
		}
	}
	return Items;
}
