#include "GltfImporter.h"

#include "KorvoAssets/MeshProcessing.h"

#include <fmt/format.h>

#include <cmath>

namespace KorvoGltf
{
FAccessorSource FImporter::MakeSource(const FAccessor& Accessor) const
{
	const FBufferView& View = BufferViews[static_cast<std::size_t>(Accessor.BufferView)];
	FAccessorSource Source;
	Source.Data = Buffers[static_cast<std::size_t>(View.Buffer)].subspan(View.ByteOffset, View.ByteLength);
	Source.Offset = Accessor.ByteOffset;
	Source.Stride = View.ByteStride;
	Source.Count = Accessor.Count;
	Source.ComponentType = Accessor.ComponentType;
	Source.ComponentCount = Accessor.ComponentCount;
	Source.bNormalized = Accessor.bNormalized;
	return Source;
}

FStatus FImporter::ChargeDecoded(std::uint64_t Bytes, const std::string& Path) const
{
	if (Bytes > Limits.MaxDecodedBytes - DecodedBytes)
	{
		return FStatus::Failure(At(Path, fmt::format("the model's decoded vertices, indices and key frames would "
		                                             "exceed the limit of {} bytes",
		                                             Limits.MaxDecodedBytes)));
	}
	DecodedBytes += Bytes;
	return FStatus::Success();
}

TResult<std::vector<float>> FImporter::DecodeFloatsOnce(std::uint32_t AccessorIndex) const
{
	auto Found = DecodedFloats.find(AccessorIndex);
	if (Found == DecodedFloats.end())
	{
		TResult<std::vector<float>> Floats = DecodeFloatAccessor(MakeSource(Accessors[AccessorIndex]));
		if (!Floats)
		{
			return Floats;
		}
		Found = DecodedFloats.emplace(AccessorIndex, std::move(Floats.Value)).first;
	}
	return TResult<std::vector<float>>::Success(Found->second);
}

TResult<std::vector<std::uint32_t>> FImporter::DecodeIndicesOnce(std::uint32_t AccessorIndex) const
{
	auto Found = DecodedIndices.find(AccessorIndex);
	if (Found == DecodedIndices.end())
	{
		TResult<std::vector<std::uint32_t>> Indices = DecodeIndexAccessor(MakeSource(Accessors[AccessorIndex]));
		if (!Indices)
		{
			return Indices;
		}
		Found = DecodedIndices.emplace(AccessorIndex, std::move(Indices.Value)).first;
	}
	return TResult<std::vector<std::uint32_t>>::Success(Found->second);
}

TResult<std::vector<float>> FImporter::ReadAccessorFloats(std::uint32_t AccessorIndex, std::uint32_t Components,
                                                          bool bRequireFloat, const std::string& Path) const
{
	using FResult = TResult<std::vector<float>>;
	if (AccessorIndex >= Accessors.size())
	{
		return FResult::Failure(At(Path, fmt::format("accessor {} does not exist", AccessorIndex)));
	}
	const FAccessor& Accessor = Accessors[AccessorIndex];
	if (Accessor.ComponentCount != Components)
	{
		return FResult::Failure(
		    At(Path, fmt::format("accessor {} must have {} components per element", AccessorIndex, Components)));
	}
	if (bRequireFloat && Accessor.ComponentType != static_cast<std::uint32_t>(EGltfComponentType::Float))
	{
		return FResult::Failure(At(Path, fmt::format("accessor {} must hold floats", AccessorIndex)));
	}
	if (const FStatus Charged =
	        ChargeDecoded(std::uint64_t(Accessor.Count) * Accessor.ComponentCount * sizeof(float), Path);
	    !Charged)
	{
		return FResult::Failure(Charged.Error);
	}
	TResult<std::vector<float>> Floats = DecodeFloatsOnce(AccessorIndex);
	if (!Floats)
	{
		return FResult::Failure(At(Path, Floats.Error));
	}
	return Floats;
}

TResult<std::vector<float>> FImporter::ReadAttribute(const FJson& Attributes, const char* Name,
                                                     std::uint32_t Components, std::uint32_t ExpectedCount,
                                                     bool bRequired, const std::string& Path) const
{
	using FResult = TResult<std::vector<float>>;
	const FJson* Member = Find(Attributes, Name);
	if (Member == nullptr)
	{
		if (bRequired)
		{
			return FResult::Failure(At(Path, fmt::format("the {} attribute is required", Name)));
		}
		return FResult::Success({});
	}
	const std::string MemberPath = fmt::format("{}.{}", Path, Name);
	const TResult<std::uint32_t> Index = ReadUInt(*Member, 2147483647, MemberPath);
	if (!Index)
	{
		return FResult::Failure(Index.Error);
	}
	if (Index.Value >= Accessors.size())
	{
		return FResult::Failure(
		    At(Path, fmt::format("{} refers to accessor {}, which does not exist", Name, Index.Value)));
	}
	const FAccessor& Accessor = Accessors[Index.Value];
	if (Accessor.ComponentCount != Components)
	{
		return FResult::Failure(At(Path, fmt::format("{} must have {} components", Name, Components)));
	}
	if (ExpectedCount != 0 && Accessor.Count != ExpectedCount)
	{
		return FResult::Failure(
		    At(Path, fmt::format("{} has {} elements but POSITION has {}", Name, Accessor.Count, ExpectedCount)));
	}
	if (const FStatus Charged =
	        ChargeDecoded(std::uint64_t(Accessor.Count) * Accessor.ComponentCount * sizeof(float), MemberPath);
	    !Charged)
	{
		return FResult::Failure(Charged.Error);
	}
	TResult<std::vector<float>> Floats = DecodeFloatsOnce(Index.Value);
	if (!Floats)
	{
		return FResult::Failure(At(MemberPath, Floats.Error));
	}
	return Floats;
}

TResult<FImportedPrimitive> FImporter::LoadPrimitive(const FJson& Primitive, const std::string& Path) const
{
	using FResult = TResult<FImportedPrimitive>;
	if (!Primitive.is_object())
	{
		return FResult::Failure(At(Path, "expected an object"));
	}
	if (const FJson* Mode = Find(Primitive, "mode"))
	{
		const TResult<std::uint32_t> Value = ReadUInt(*Mode, 100, Path + ".mode");
		if (!Value)
		{
			return FResult::Failure(Value.Error);
		}
		if (Value.Value != 4)
		{
			return FResult::Failure(At(Path, "only triangle lists (mode 4) are supported"));
		}
	}
	const FJson* Attributes = Find(Primitive, "attributes");
	if (Attributes == nullptr || !Attributes->is_object())
	{
		return FResult::Failure(At(Path, "attributes are missing"));
	}
	TResult<std::vector<float>> Positions = ReadAttribute(*Attributes, "POSITION", 3, 0, true, Path);
	if (!Positions)
	{
		return FResult::Failure(std::move(Positions.Error));
	}
	const auto VertexCount = static_cast<std::uint32_t>(Positions.Value.size() / 3);
	// The vertex records built from the attributes count too: they are most of the memory.
	if (const FStatus Charged = ChargeDecoded(std::uint64_t(VertexCount) * sizeof(FStaticVertex), Path); !Charged)
	{
		return FResult::Failure(Charged.Error);
	}
	struct FOptional
	{
		const char* Name;
		std::uint32_t Components;
		std::vector<float> Values;
	};
	FOptional Optionals[] = {
	    {"NORMAL", 3, {}}, {"TANGENT", 4, {}}, {"TEXCOORD_0", 2, {}}, {"JOINTS_0", 4, {}}, {"WEIGHTS_0", 4, {}}};
	for (FOptional& Optional : Optionals)
	{
		TResult<std::vector<float>> Values =
		    ReadAttribute(*Attributes, Optional.Name, Optional.Components, VertexCount, false, Path);
		if (!Values)
		{
			return FResult::Failure(std::move(Values.Error));
		}
		Optional.Values = std::move(Values.Value);
	}
	const std::vector<float>& Normals = Optionals[0].Values;
	const std::vector<float>& Tangents = Optionals[1].Values;
	const std::vector<float>& TexCoords = Optionals[2].Values;
	const std::vector<float>& Joints = Optionals[3].Values;
	const std::vector<float>& Weights = Optionals[4].Values;
	const bool bHasNormals = Find(*Attributes, "NORMAL") != nullptr;
	const bool bHasTangents = Find(*Attributes, "TANGENT") != nullptr;
	const bool bHasJoints = Find(*Attributes, "JOINTS_0") != nullptr;
	if (bHasJoints != (Find(*Attributes, "WEIGHTS_0") != nullptr))
	{
		return FResult::Failure(At(Path, "JOINTS_0 and WEIGHTS_0 must come together"));
	}
	if (Find(*Attributes, "JOINTS_1") != nullptr || Find(*Attributes, "WEIGHTS_1") != nullptr)
	{
		return FResult::Failure(
		    At(Path, "JOINTS_1 and WEIGHTS_1 (more than four joints per vertex) are not supported"));
	}
	if (bHasJoints && !bHasNormals)
	{
		return FResult::Failure(At(Path, "a skinned mesh needs NORMAL"));
	}

	FImportedPrimitive Result;
	FStaticMeshData& Mesh = Result.Mesh;
	Mesh.Vertices.resize(VertexCount);
	for (std::size_t Vertex = 0; Vertex < VertexCount; ++Vertex)
	{
		FStaticVertex& Out = Mesh.Vertices[Vertex];
		Out.Position =
		    glm::vec3(Positions.Value[3 * Vertex], Positions.Value[3 * Vertex + 1], Positions.Value[3 * Vertex + 2]);
		if (bHasNormals)
		{
			Out.Normal = glm::vec3(Normals[3 * Vertex], Normals[3 * Vertex + 1], Normals[3 * Vertex + 2]);
		}
		if (bHasTangents)
		{
			Out.Tangent = glm::vec4(Tangents[4 * Vertex], Tangents[4 * Vertex + 1], Tangents[4 * Vertex + 2],
			                        Tangents[4 * Vertex + 3] < 0.0f ? -1.0f : 1.0f);
		}
		if (!TexCoords.empty())
		{
			Out.UV = glm::vec2(TexCoords[2 * Vertex], TexCoords[2 * Vertex + 1]);
		}
	}

	if (const FJson* IndicesMember = Find(Primitive, "indices"))
	{
		const TResult<std::uint32_t> Index = ReadUInt(*IndicesMember, 2147483647, Path + ".indices");
		if (!Index)
		{
			return FResult::Failure(Index.Error);
		}
		if (Index.Value >= Accessors.size())
		{
			return FResult::Failure(
			    At(Path, fmt::format("indices refers to accessor {}, which does not exist", Index.Value)));
		}
		if (const FStatus Charged =
		        ChargeDecoded(std::uint64_t(Accessors[Index.Value].Count) * sizeof(std::uint32_t), Path + ".indices");
		    !Charged)
		{
			return FResult::Failure(Charged.Error);
		}
		TResult<std::vector<std::uint32_t>> Indices = DecodeIndicesOnce(Index.Value);
		if (!Indices)
		{
			return FResult::Failure(At(Path + ".indices", Indices.Error));
		}
		Mesh.Indices = std::move(Indices.Value);
	}
	else
	{
		if (const FStatus Charged = ChargeDecoded(std::uint64_t(VertexCount) * sizeof(std::uint32_t), Path); !Charged)
		{
			return FResult::Failure(Charged.Error);
		}
		Mesh.Indices.resize(VertexCount);
		for (std::uint32_t Vertex = 0; Vertex < VertexCount; ++Vertex)
		{
			Mesh.Indices[Vertex] = Vertex;
		}
	}
	if (const FStatus Valid = ValidateStaticMesh(Mesh); !Valid)
	{
		return FResult::Failure(At(Path, Valid.Error));
	}

	if (bHasJoints)
	{
		Result.Joints.resize(VertexCount);
		Result.Weights.resize(VertexCount);
		for (std::size_t Vertex = 0; Vertex < VertexCount; ++Vertex)
		{
			glm::u16vec4& OutJoints = Result.Joints[Vertex];
			glm::vec4& OutWeights = Result.Weights[Vertex];
			for (int Slot = 0; Slot < 4; ++Slot)
			{
				const float Joint = Joints[4 * Vertex + static_cast<std::size_t>(Slot)];
				const float Weight = Weights[4 * Vertex + static_cast<std::size_t>(Slot)];
				if (Joint < 0.0f || Joint > 65535.0f || std::floor(Joint) != Joint || Weight < 0.0f)
				{
					return FResult::Failure(
					    At(Path, "joint indices must be whole numbers and weights must not be negative"));
				}
				OutJoints[Slot] = static_cast<std::uint16_t>(Joint);
				OutWeights[Slot] = Weight;
			}
			const float Sum = OutWeights[0] + OutWeights[1] + OutWeights[2] + OutWeights[3];
			if (Sum > 1e-6f)
			{
				OutWeights /= Sum;
			}
			else
			{
				// A vertex with no weight at all would collapse to the origin; bind it to joint 0.
				OutJoints = glm::u16vec4(0);
				OutWeights = glm::vec4(1.0f, 0.0f, 0.0f, 0.0f);
			}
		}
	}

	const TResult<std::int32_t> Material = ReadIndexMember(Primitive, "material", Model.Materials.size(), -1, Path);
	if (!Material)
	{
		return FResult::Failure(Material.Error);
	}
	Result.Material = Material.Value;
	if (bHasNormals)
	{
		NormalizeNormals(Mesh);
	}
	else
	{
		GenerateFlatNormals(Mesh);
	}
	if (!bHasTangents)
	{
		GenerateTangents(Mesh);
	}
	return FResult::Success(std::move(Result));
}

FStatus FImporter::LoadMeshes()
{
	const TResult<const FJson*> Array = GetArray("meshes");
	if (!Array || Array.Value == nullptr)
	{
		return Array.ToStatus();
	}
	for (std::size_t MeshIndex = 0; MeshIndex < Array.Value->size(); ++MeshIndex)
	{
		const FJson& Element = (*Array.Value)[MeshIndex];
		const std::string Path = fmt::format("meshes[{}]", MeshIndex);
		const FJson* Primitives = Find(Element, "primitives");
		if (Primitives == nullptr || !Primitives->is_array() || Primitives->empty())
		{
			return FStatus::Failure(At(Path, "primitives must be a non-empty array"));
		}
		FImportedMesh Mesh;
		Mesh.Name = ReadName(Element);
		for (std::size_t PrimitiveIndex = 0; PrimitiveIndex < Primitives->size(); ++PrimitiveIndex)
		{
			TResult<FImportedPrimitive> Primitive =
			    LoadPrimitive((*Primitives)[PrimitiveIndex], fmt::format("{}.primitives[{}]", Path, PrimitiveIndex));
			if (!Primitive)
			{
				return FStatus::Failure(std::move(Primitive.Error));
			}
			Mesh.Primitives.push_back(std::move(Primitive.Value));
		}
		Model.Meshes.push_back(std::move(Mesh));
	}
	return FStatus::Success();
}
} // namespace KorvoGltf
