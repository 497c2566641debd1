/*
 * Turns the glTF node array into Model.Nodes: reads each node's transform, links parents with
 * children and collects the root nodes. LoadNodes drives the work and calls ReadNodeTransform once
 * per node. Mesh indices are checked against Model.Meshes, so the meshes must be in place first,
 * while skin indices are stored with their range unchecked until LoadSkins runs. Root selection
 * and the cycle test rely on the finished Parent links, so both come after the loop over the
 * nodes.
 */
#include "GltfImporter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace KorvoGltf
{
// A matrix is decomposed, so callers get translation, rotation and scale whichever form the node
// uses. Errors from ReadFloat are passed on as they are because it was given the path;
// DecomposeTransform gets only the numbers, so its error has the path added here.
TResult<FDecomposedTransform> FImporter::ReadNodeTransform(const FJson& Node, const std::string& Path) const
{
	using FResult = TResult<FDecomposedTransform>;
	if (const FJson* Matrix = Find(Node, "matrix"))
	{
		if (Find(Node, "translation") != nullptr || Find(Node, "rotation") != nullptr || Find(Node, "scale") != nullptr)
		{
			return FResult::Failure(At(Path, "a node cannot have both a matrix and translation, rotation or scale"));
		}
		const std::string MatrixPath = Path + ".matrix";
		if (!Matrix->is_array() || Matrix->size() != 16)
		{
			return FResult::Failure(At(MatrixPath, "expected an array of 16 numbers"));
		}
		std::array<float, 16> Elements{};
		for (std::size_t Index = 0; Index < 16; ++Index)
		{
			const TResult<float> Value = ReadFloat((*Matrix)[Index], MatrixPath);
			if (!Value)
			{
				return FResult::Failure(Value.Error);
			}
			Elements[Index] = Value.Value;
		}
		TResult<FDecomposedTransform> Transform = DecomposeTransform(Elements);
		if (!Transform)
		{
			return FResult::Failure(At(MatrixPath, Transform.Error));
		}
		return Transform;
	}
	// Start from the identity: no offset, a rotation of x, y, z = 0 with w = 1 in the last slot,
	// and a scale of one.
	float Translation[3] = {0.0f, 0.0f, 0.0f};
	float Rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
	float Scale[3] = {1.0f, 1.0f, 1.0f};
	if (FStatus Status = ReadFloatArrayMember(Node, "translation", 3, Translation, Path); !Status)
	{
		return FResult::Failure(std::move(Status.Error));
	}
	if (FStatus Status = ReadFloatArrayMember(Node, "rotation", 4, Rotation, Path); !Status)
	{
		return FResult::Failure(std::move(Status.Error));
	}
	if (FStatus Status = ReadFloatArrayMember(Node, "scale", 3, Scale, Path); !Status)
	{
		return FResult::Failure(std::move(Status.Error));
	}
	const float Length = std::sqrt(Rotation[0] * Rotation[0] + Rotation[1] * Rotation[1] + Rotation[2] * Rotation[2] +
	                               Rotation[3] * Rotation[3]);
	// Written as a negated comparison so that a NaN length is rejected too; the second test alone
	// would let it through. Small rounding errors are tolerated: a length of 1.0005 passes and is
	// normalised below, 1.01 fails.
	if (!(Length > 1e-6f) || std::abs(Length - 1.0f) > 0.001f)
	{
		return FResult::Failure(At(Path + ".rotation", "must be a unit quaternion"));
	}
	FDecomposedTransform Transform;
	Transform.Translation = glm::vec3(Translation[0], Translation[1], Translation[2]);
	// The array holds x, y, z, w, but the glm constructor takes w first.
	Transform.Rotation =
	    glm::quat(Rotation[3] / Length, Rotation[0] / Length, Rotation[1] / Length, Rotation[2] / Length);
	Transform.Scale = glm::vec3(Scale[0], Scale[1], Scale[2]);
	return FResult::Success(Transform);
}

// Stops at the first error, which can leave Model.Nodes and Model.RootNodes partly filled, so the
// model is usable only after success.
FStatus FImporter::LoadNodes()
{
	const TResult<const FJson*> Array = GetArray("nodes");
	if (!Array)
	{
		return Array.ToStatus();
	}
	const std::size_t NodeCount = Array.Value != nullptr ? Array.Value->size() : 0;
	// Sized up front so a node can name children that come after it.
	Model.Nodes.resize(NodeCount);
	for (std::size_t Index = 0; Index < NodeCount; ++Index)
	{
		const FJson& Element = (*Array.Value)[Index];
		const std::string Path = fmt::format("nodes[{}]", Index);
		if (!Element.is_object())
		{
			return FStatus::Failure(At(Path, "expected an object"));
		}
		FImportedNode& Node = Model.Nodes[Index];
		Node.Name = ReadName(Element);
		const TResult<std::int32_t> Mesh = ReadIndexMember(Element, "mesh", Model.Meshes.size(), -1, Path);
		if (!Mesh)
		{
			return Mesh.ToStatus();
		}
		Node.Mesh = Mesh.Value;
		// Only the int32 range is enforced here. LoadSkins compares the index with the number of
		// skins once those are read; -1 means the node has no skin.
		const TResult<std::int32_t> Skin = ReadIndexMember(Element, "skin", 2147483647, -1, Path);
		if (!Skin)
		{
			return Skin.ToStatus();
		}
		Node.Skin = Skin.Value;
		const TResult<FDecomposedTransform> Transform = ReadNodeTransform(Element, Path);
		if (!Transform)
		{
			return Transform.ToStatus();
		}
		Node.Transform = Transform.Value;
		const FJson* Children = Find(Element, "children");
		if (Children == nullptr)
		{
			continue;
		}
		const std::string ChildrenPath = Path + ".children";
		if (!Children->is_array())
		{
			return FStatus::Failure(At(ChildrenPath, "expected an array"));
		}
		for (const FJson& ChildValue : *Children)
		{
			const TResult<std::uint32_t> Child = ReadUInt(ChildValue, 2147483647, ChildrenPath);
			if (!Child)
			{
				return Child.ToStatus();
			}
			if (Child.Value >= NodeCount)
			{
				return FStatus::Failure(At(ChildrenPath, fmt::format("node {} does not exist", Child.Value)));
			}
			FImportedNode& ChildNode = Model.Nodes[Child.Value];
			// Keeps every node at one parent at most, which the cycle test below depends on. It
			// also catches a child repeated within one list: for [3, 3] the second 3 already has a
			// parent.
			if (Child.Value == Index || ChildNode.Parent != -1)
			{
				return FStatus::Failure(At(
				    ChildrenPath, fmt::format("node {} has more than one parent or is its own parent", Child.Value)));
			}
			ChildNode.Parent = static_cast<std::int32_t>(Index);
			Model.Nodes[Index].Children.push_back(static_cast<std::int32_t>(Child.Value));
		}
	}

	const FJson* Scenes = Find(Document, "scenes");
	if (Scenes != nullptr && Scenes->is_array() && !Scenes->empty())
	{
		const TResult<std::int32_t> SceneIndex = ReadIndexMember(Document, "scene", Scenes->size(), 0, "root");
		if (!SceneIndex)
		{
			return SceneIndex.ToStatus();
		}
		// A chosen scene without a nodes member adds no roots; the fallback below is only for
		// documents without a usable scenes array.
		const FJson* Roots = Find((*Scenes)[static_cast<std::size_t>(SceneIndex.Value)], "nodes");
		if (Roots != nullptr)
		{
			const std::string RootsPath = "scenes[].nodes";
			if (!Roots->is_array())
			{
				return FStatus::Failure(At(RootsPath, "expected an array"));
			}
			std::vector<bool> bListed(NodeCount, false);
			for (const FJson& RootValue : *Roots)
			{
				const TResult<std::uint32_t> Root = ReadUInt(RootValue, 2147483647, RootsPath);
				if (!Root)
				{
					return Root.ToStatus();
				}
				if (Root.Value >= NodeCount)
				{
					return FStatus::Failure(At(RootsPath, fmt::format("node {} does not exist", Root.Value)));
				}
				// Reliable only because all children were linked in the loop above; a parent may
				// come later in the array than its child.
				if (Model.Nodes[Root.Value].Parent != -1)
				{
					return FStatus::Failure(
					    At(RootsPath, fmt::format("node {} is a child of another node", Root.Value)));
				}
				// A root listed twice would be drawn twice and use up the flattening walk's
				// budget of one visit per node, hiding later nodes.
				if (bListed[Root.Value])
				{
					return FStatus::Failure(At(RootsPath, fmt::format("node {} is listed twice", Root.Value)));
				}
				bListed[Root.Value] = true;
				Model.RootNodes.push_back(static_cast<std::int32_t>(Root.Value));
			}
		}
	}
	else
	{
		// With no scene to choose from, every parentless node becomes a root. If node 0 has child
		// 1 and node 2 stands alone, the roots are 0 and 2.
		for (std::size_t Index = 0; Index < NodeCount; ++Index)
		{
			if (Model.Nodes[Index].Parent == -1)
			{
				Model.RootNodes.push_back(static_cast<std::int32_t>(Index));
			}
		}
	}

	// Starts from all parentless nodes, not from Model.RootNodes, because a scene may leave nodes
	// out and those would then be mistaken for a cycle.
	std::vector<std::int32_t> Stack;
	for (std::size_t Index = 0; Index < NodeCount; ++Index)
	{
		if (Model.Nodes[Index].Parent == -1)
		{
			Stack.push_back(static_cast<std::int32_t>(Index));
		}
	}
	std::size_t Visited = 0;
	while (!Stack.empty())
	{
		const std::int32_t Node = Stack.back();
		Stack.pop_back();
		++Visited;
		const std::vector<std::int32_t>& Children = Model.Nodes[static_cast<std::size_t>(Node)].Children;
		Stack.insert(Stack.end(), Children.begin(), Children.end());
	}
	// With one parent at most, each node is pushed at most once, so the walk ends, and nodes on a
	// cycle are never reached. If 0 and 1 are each other's child, the stack starts empty and 0
	// visited differs from 2.
	if (Visited != NodeCount)
	{
		return FStatus::Failure("nodes: the node hierarchy contains a cycle");
	}
	return FStatus::Success();
}
} // namespace KorvoGltf
