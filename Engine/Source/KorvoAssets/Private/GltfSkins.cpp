/*
 * Reads the glTF skins into Model.Skins, then checks every node that uses one against its mesh.
 * Joints are node indices and vertices refer to joints by their position in the skin, so LoadSkins
 * needs Model.Nodes and Model.Meshes filled beforehand. The node pass comes last because a node
 * may name any skin in the array.
 */
#include "GltfImporter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace KorvoGltf
{
FStatus FImporter::LoadSkins()
{
	const TResult<const FJson*> Array = GetArray("skins");
	if (!Array)
	{
		return Array.ToStatus();
	}
	const std::size_t SkinCount = Array.Value != nullptr ? Array.Value->size() : 0;
	for (std::size_t Index = 0; Index < SkinCount; ++Index)
	{
		const FJson& Element = (*Array.Value)[Index];
		const std::string Path = fmt::format("skins[{}]", Index);
		if (!Element.is_object())
		{
			return FStatus::Failure(At(Path, "expected an object"));
		}
		FSkin Skin;
		Skin.Name = ReadName(Element);
		const FJson* Joints = Find(Element, "joints");
		if (Joints == nullptr || !Joints->is_array() || Joints->empty())
		{
			return FStatus::Failure(At(Path, "joints must be a non-empty array"));
		}
		if (Joints->size() > MaxSkinJoints)
		{
			return FStatus::Failure(
			    At(Path, fmt::format("has {} joints, but at most {} are supported", Joints->size(), MaxSkinJoints)));
		}
		const std::string JointsPath = Path + ".joints";
		// A flag per node keeps the duplicate test linear for skins with many joints.
		std::vector<bool> bIsJoint(Model.Nodes.size(), false);
		for (const FJson& JointValue : *Joints)
		{
			const TResult<std::uint32_t> Joint = ReadUInt(JointValue, 2147483647, JointsPath);
			if (!Joint)
			{
				return Joint.ToStatus();
			}
			if (Joint.Value >= Model.Nodes.size())
			{
				return FStatus::Failure(At(JointsPath, fmt::format("node {} does not exist", Joint.Value)));
			}
			if (bIsJoint[Joint.Value])
			{
				return FStatus::Failure(At(JointsPath, fmt::format("node {} is listed twice", Joint.Value)));
			}
			bIsJoint[Joint.Value] = true;
			// The file's order is kept, since inverse bind matrices and vertex joint values both
			// refer to a joint by its position in this list, not by its node index.
			Skin.Joints.push_back(static_cast<std::int32_t>(Joint.Value));
		}
		if (const FJson* Matrices = Find(Element, "inverseBindMatrices"))
		{
			const std::string MatricesPath = Path + ".inverseBindMatrices";
			const TResult<std::uint32_t> Accessor = ReadUInt(*Matrices, 2147483647, MatricesPath);
			if (!Accessor)
			{
				return Accessor.ToStatus();
			}
			const TResult<std::vector<float>> Floats = ReadAccessorFloats(Accessor.Value, 16, true, MatricesPath);
			if (!Floats)
			{
				return Floats.ToStatus();
			}
			// 48 floats make 3 matrices, which then need exactly 3 joints.
			const std::size_t MatrixCount = Floats.Value.size() / 16;
			if (MatrixCount != Skin.Joints.size())
			{
				return FStatus::Failure(At(
				    Path, fmt::format("has {} joints but {} inverse bind matrices", Skin.Joints.size(), MatrixCount)));
			}
			Skin.InverseBindMatrices.resize(MatrixCount);
			for (std::size_t Matrix = 0; Matrix < MatrixCount; ++Matrix)
			{
				for (int Column = 0; Column < 4; ++Column)
				{
					for (int Row = 0; Row < 4; ++Row)
					{
						// The floats are stored column by column, as glm indexes them. Matrix 1,
						// column 3, row 0 is read from 16 + 12 + 0 = 28, the x translation of the
						// second matrix.
						Skin.InverseBindMatrices[Matrix][Column][Row] =
						    Floats.Value[16 * Matrix + 4 * static_cast<std::size_t>(Column) +
						                 static_cast<std::size_t>(Row)];
					}
				}
			}
		}
		else
		{
			// Without the accessor each joint gets an identity matrix, so both lists have the same
			// length in either case.
			Skin.InverseBindMatrices.assign(Skin.Joints.size(), glm::mat4(1.0f));
		}
		Model.Skins.push_back(std::move(Skin));
	}

	for (std::size_t NodeIndex = 0; NodeIndex < Model.Nodes.size(); ++NodeIndex)
	{
		const FImportedNode& Node = Model.Nodes[NodeIndex];
		if (Node.Skin == -1)
		{
			continue;
		}
		const std::string Path = fmt::format("nodes[{}]", NodeIndex);
		// The cast relies on -1 having been skipped above. The range is checked even for nodes
		// without a mesh, which the next test leaves out.
		if (static_cast<std::size_t>(Node.Skin) >= Model.Skins.size())
		{
			return FStatus::Failure(At(Path, fmt::format("skin {} does not exist", Node.Skin)));
		}
		if (Node.Mesh == -1)
		{
			continue;
		}
		const std::size_t JointCount = Model.Skins[static_cast<std::size_t>(Node.Skin)].Joints.size();
		// Checked per node rather than per mesh, because nodes sharing a mesh can use skins with
		// different joint counts.
		for (const FImportedPrimitive& Primitive : Model.Meshes[static_cast<std::size_t>(Node.Mesh)].Primitives)
		{
			if (Primitive.Joints.empty())
			{
				return FStatus::Failure(At(Path, "the node has a skin, but its mesh has no JOINTS_0 and WEIGHTS_0"));
			}
			for (const glm::u16vec4& Joints : Primitive.Joints)
			{
				for (int Slot = 0; Slot < 4; ++Slot)
				{
					// All four slots must be in range, whatever their weights: with 3 joints only
					// 0 to 2 pass.
					if (Joints[Slot] >= JointCount)
					{
						return FStatus::Failure(
						    At(Path, fmt::format("a vertex uses joint {}, but the skin has {} joints", Joints[Slot],
						                         JointCount)));
					}
				}
			}
		}
	}
	return FStatus::Success();
}
} // namespace KorvoGltf
