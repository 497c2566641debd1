/*
 * Builds the model's meshes from accessors, the typed views of the binary buffers. LoadMeshes
 * first counts how often index accessors are used, then LoadPrimitive resolves the attributes,
 * charges their decoded size to a budget kept for the whole model, and builds vertices and
 * indices, on two threads when there are many. Float data is read in place and other component
 * types are decoded once and cached. Normals and tangents that the file lacks are generated last,
 * because flat normals can change the vertex list.
 */
#include "GltfImporter.h"

#include "GeneratedVector.h"
#include "KorvoAssets/MeshProcessing.h"
#include "KorvoCore/WorkerPool.h"

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <exception>
#include <memory>

namespace KorvoGltf
{
namespace
{
// Views need not be aligned inside their buffers, so elements are copied out, never cast.
template <typename TVector> TVector ReadElement(const FFloatElements& Elements, std::size_t Index)
{
	// Index is not checked here: callers stay below Elements.Count.
	TVector Value;
	std::memcpy(&Value, Elements.First + Index * Elements.Stride, sizeof(TVector));
	return Value;
}

// Takes a raw address, unlike the overload that reads a float from JSON.
float ReadFloat(const std::uint8_t* Address)
{
	float Value;
	std::memcpy(&Value, Address, sizeof(Value));
	return Value;
}

// An owned copy, element after element, for data the model keeps (key frames, bind matrices).
std::vector<float> CopyFloats(const FFloatElements& Elements, std::uint32_t Components)
{
	const std::size_t Total = std::size_t(Elements.Count) * Components;
	// Tightly packed elements are one unbroken run of floats, so the division and remainder of the
	// general case can be skipped.
	if (Elements.Stride == Components * sizeof(float))
	{
		return MakeGeneratedVector<float>(Total, [&](std::size_t Index)
		                                  { return ReadFloat(Elements.First + Index * sizeof(float)); });
	}
	return MakeGeneratedVector<float>(Total,
	                                  [&](std::size_t Index) {
		                                  // Index counts floats, not elements. With 3 components
		                                  // and a stride of 20, float 7 is component 1 of element
		                                  // 2 and sits at 2 * 20 + 1 * 4 = 44 bytes.
		                                  return ReadFloat(Elements.First + Index / Components * Elements.Stride +
		                                                   Index % Components * sizeof(float));
	                                  });
}

// Below this many elements (normals per part; vertices and indices of a primitive built side by
// side), handing out the work costs more than it saves.
constexpr std::size_t MinElementsPerPart = std::size_t(64) << 10;

// MakeUnitNormal of every element, written to Out.
void NormalizeInParts(const FFloatElements& Normals, glm::vec3* Out)
{
	// Out needs room for Normals.Count vectors. Every vertex belongs to one range, so the workers
	// write without a lock.
	GetSharedWorkerPool().ParallelForRanges(Normals.Count, MinElementsPerPart,
	                                        [&](std::size_t Begin, std::size_t End)
	                                        {
		                                        for (std::size_t Vertex = Begin; Vertex < End; ++Vertex)
		                                        {
			                                        Out[Vertex] =
			                                            MakeUnitNormal(ReadElement<glm::vec3>(Normals, Vertex));
		                                        }
	                                        });
}

// Runs First on the caller and Second on a free worker at once (both on the caller when no
// worker is free). An exception from either, memory running out, reaches the caller once both
// have finished, as when they run one after the other.
template <typename TFirst, typename TSecond> void RunSideBySide(const TFirst& First, const TSecond& Second)
{
	// One slot per task, so neither thread touches the other's. If both fail, First's exception is
	// the one rethrown.
	std::exception_ptr Errors[2];
	GetSharedWorkerPool().ParallelFor(2,
	                                  [&](std::size_t Task)
	                                  {
		                                  try
		                                  {
			                                  if (Task == 0)
			                                  {
				                                  First();
			                                  }
			                                  else
			                                  {
				                                  Second();
			                                  }
		                                  }
		                                  catch (...)
		                                  {
			                                  Errors[Task] = std::current_exception();
		                                  }
	                                  });
	for (const std::exception_ptr& Error : Errors)
	{
		if (Error)
		{
			std::rethrow_exception(Error);
		}
	}
}
} // namespace

// Joins an accessor to its view and buffer. Data covers the view alone, so Offset counts from the
// start of the view and not of the buffer.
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

// Adds to a total that is never given back, so the limit covers the whole model and not one
// primitive. Callers charge before they allocate.
FStatus FImporter::ChargeDecoded(std::uint64_t Bytes, const std::string& Path) const
{
	// Written as a subtraction so that a huge Bytes cannot wrap a sum past the limit. DecodedBytes
	// never exceeds the limit, so the difference cannot wrap either: with a limit of 100 and 90
	// used, a request for 20 is compared with 10 and refused.
	if (Bytes > Limits.MaxDecodedBytes - DecodedBytes)
	{
		return FStatus::Failure(At(Path, fmt::format("the model's decoded vertices, indices and key frames would "
		                                             "exceed the limit of {} bytes",
		                                             Limits.MaxDecodedBytes)));
	}
	DecodedBytes += Bytes;
	return FStatus::Success();
}

// Float accessors are viewed where they lie in the buffer; other types are decoded into
// DecodedFloats and viewed there. Both kinds of view depend on that storage staying unchanged.
// AccessorIndex must already be in range. The caches have no lock, so this is called before the
// parallel part of LoadPrimitive.
TResult<FFloatElements> FImporter::ViewFloatsOnce(std::uint32_t AccessorIndex) const
{
	using FResult = TResult<FFloatElements>;
	if (const auto Found = FloatViews.find(AccessorIndex); Found != FloatViews.end())
	{
		return FResult::Success(Found->second);
	}
	const FAccessor& Accessor = Accessors[AccessorIndex];
	const FAccessorSource Source = MakeSource(Accessor);
	FFloatElements View;
	if (Accessor.ComponentType == static_cast<std::uint32_t>(EGltfComponentType::Float))
	{
		TResult<FFloatElements> Checked = CheckFloatElements(Source);
		if (!Checked)
		{
			return Checked;
		}
		View = Checked.Value;
	}
	else
	{
		TResult<std::vector<float>> Floats = DecodeFloatAccessor(Source);
		if (!Floats)
		{
			return FResult::Failure(std::move(Floats.Error));
		}
		// Map nodes stay put, so the view into the stored array stays valid.
		const std::vector<float>& Stored = DecodedFloats.emplace(AccessorIndex, std::move(Floats.Value)).first->second;
		View.First = reinterpret_cast<const std::uint8_t*>(Stored.data());
		// Decoded floats are packed, so the stride is the element's own size, 16 bytes for four
		// components, whatever the source stride was.
		View.Stride = std::uint64_t(Accessor.ComponentCount) * sizeof(float);
		View.Count = Accessor.Count;
	}
	FloatViews.emplace(AccessorIndex, View);
	return FResult::Success(View);
}

// Runs before the first primitive is loaded, because DecodeIndicesOnce decides by these counts
// whether to keep its result. Malformed entries are passed over without an error; LoadMeshes and
// LoadPrimitive report them later with their paths.
void FImporter::CountIndexUses(const FJson& Meshes)
{
	for (const FJson& Mesh : Meshes)
	{
		const FJson* Primitives = Find(Mesh, "primitives");
		if (Primitives == nullptr || !Primitives->is_array())
		{
			continue;
		}
		for (const FJson& Primitive : *Primitives)
		{
			const FJson* Indices = Find(Primitive, "indices");
			if (Indices != nullptr && Indices->is_number_unsigned() && Indices->get<std::uint64_t>() < Accessors.size())
			{
				++IndexUses[static_cast<std::uint32_t>(Indices->get<std::uint64_t>())];
			}
		}
	}
}

// Indices used by one primitive are decoded straight into the result, with no second copy kept.
// When two primitives share an accessor its count is 2, so the first use decodes and stores it and
// both receive copies.
TResult<FDecodedIndices> FImporter::DecodeIndicesOnce(std::uint32_t AccessorIndex) const
{
	using FResult = TResult<FDecodedIndices>;
	const auto Uses = IndexUses.find(AccessorIndex);
	if (Uses == IndexUses.end() || Uses->second <= 1)
	{
		return DecodeIndexAccessorWithMax(MakeSource(Accessors[AccessorIndex]));
	}
	auto Found = DecodedIndices.find(AccessorIndex);
	if (Found == DecodedIndices.end())
	{
		TResult<FDecodedIndices> Indices = DecodeIndexAccessorWithMax(MakeSource(Accessors[AccessorIndex]));
		if (!Indices)
		{
			return Indices;
		}
		Found = DecodedIndices.emplace(AccessorIndex, std::move(Indices.Value)).first;
	}
	// This has to be a copy: the primitive moves the indices into its mesh and may rebuild them,
	// while the stored ones serve the next use.
	return FResult::Success(Found->second);
}

// Gives the caller its own packed copy of an accessor's floats. bRequireFloat refuses integer data
// that would otherwise be converted.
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
	const TResult<FFloatElements> View = ViewFloatsOnce(AccessorIndex);
	if (!View)
	{
		return FResult::Failure(At(Path, View.Error));
	}
	return FResult::Success(CopyFloats(View.Value, Components));
}

// Returns a view, not a copy. An absent optional attribute succeeds with an empty view, which
// LoadPrimitive recognises by its null First.
TResult<FFloatElements> FImporter::ReadAttribute(const FJson& Attributes, const char* Name, std::uint32_t Components,
                                                 std::uint32_t ExpectedCount, bool bRequired,
                                                 const std::string& Path) const
{
	using FResult = TResult<FFloatElements>;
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
	// An ExpectedCount of 0 switches this check off. LoadPrimitive passes it for POSITION, whose
	// own count then becomes what the other attributes must match.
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
	TResult<FFloatElements> View = ViewFloatsOnce(Index.Value);
	if (!View)
	{
		return FResult::Failure(At(MemberPath, View.Error));
	}
	return View;
}

// Checks and charges everything it can before building, so most failures cost no vertex memory. It
// is const and reads Model without adding to it; the finished primitive is returned for LoadMeshes
// to store.
TResult<FImportedPrimitive> FImporter::LoadPrimitive(const FJson& Primitive, const std::string& Path) const
{
	using FResult = TResult<FImportedPrimitive>;
	if (!Primitive.is_object())
	{
		return FResult::Failure(At(Path, "expected an object"));
	}
	// glTF takes an absent mode to mean triangles, so only a mode that is written out needs
	// checking.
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
	const TResult<FFloatElements> Positions = ReadAttribute(*Attributes, "POSITION", 3, 0, true, Path);
	if (!Positions)
	{
		return FResult::Failure(Positions.Error);
	}
	const std::uint32_t VertexCount = Positions.Value.Count;
	// The vertex records built from the attributes count too: they are most of the memory.
	if (const FStatus Charged = ChargeDecoded(std::uint64_t(VertexCount) * sizeof(FStaticVertex), Path); !Charged)
	{
		return FResult::Failure(Charged.Error);
	}
	struct FOptional
	{
		const char* Name;
		std::uint32_t Components;
		FFloatElements Elements;
	};
	// The references below pick entries by position, so the order here and the numbers there must
	// change together.
	FOptional Optionals[] = {
	    {"NORMAL", 3, {}}, {"TANGENT", 4, {}}, {"TEXCOORD_0", 2, {}}, {"JOINTS_0", 4, {}}, {"WEIGHTS_0", 4, {}}};
	for (FOptional& Optional : Optionals)
	{
		const TResult<FFloatElements> Elements =
		    ReadAttribute(*Attributes, Optional.Name, Optional.Components, VertexCount, false, Path);
		if (!Elements)
		{
			return FResult::Failure(Elements.Error);
		}
		Optional.Elements = Elements.Value;
	}
	const FFloatElements& Normals = Optionals[0].Elements;
	const FFloatElements& Tangents = Optionals[1].Elements;
	const FFloatElements& TexCoords = Optionals[2].Elements;
	const FFloatElements& Joints = Optionals[3].Elements;
	const FFloatElements& Weights = Optionals[4].Elements;
	const bool bHasNormals = Normals.First != nullptr;
	const bool bHasTangents = Tangents.First != nullptr;
	const bool bHasJoints = Joints.First != nullptr;
	if (bHasJoints != (Weights.First != nullptr))
	{
		return FResult::Failure(At(Path, "JOINTS_0 and WEIGHTS_0 must come together"));
	}
	if (Find(*Attributes, "JOINTS_1") != nullptr || Find(*Attributes, "WEIGHTS_1") != nullptr)
	{
		return FResult::Failure(
		    At(Path, "JOINTS_1 and WEIGHTS_1 (more than four joints per vertex) are not supported"));
	}
	// Generated flat normals give corners their own vertices, and Joints and Weights, which are
	// stored by original vertex, would no longer line up with them.
	if (bHasJoints && !bHasNormals)
	{
		return FResult::Failure(At(Path, "a skinned mesh needs NORMAL"));
	}

	// The index checks come first: building the vertices cannot fail, so the first error is
	// the same as if the vertices had been built before.
	const FJson* IndicesMember = Find(Primitive, "indices");
	std::uint32_t IndexAccessor = 0;
	if (IndicesMember != nullptr)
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
		IndexAccessor = Index.Value;
	}
	else if (const FStatus Charged = ChargeDecoded(std::uint64_t(VertexCount) * sizeof(std::uint32_t), Path); !Charged)
	{
		return FResult::Failure(Charged.Error);
	}

	// A square root and three divisions in a row are most of a vertex's work, so the normals
	// are made unit length on the shared workers first and the vertices only copy them.
	// Left uninitialised: every element is written before it is read.
	std::unique_ptr<glm::vec3[]> UnitNormals;
	if (bHasNormals)
	{
		UnitNormals.reset(new glm::vec3[VertexCount]);
		NormalizeInParts(Normals, UnitNormals.get());
	}

	FImportedPrimitive Result;
	FStaticMeshData& Mesh = Result.Mesh;
	// May run at the same time as BuildIndices, so it writes nothing but Mesh.Vertices and stays
	// away from the importer's caches.
	const auto BuildVertices = [&]
	{
		Mesh.Vertices = MakeGeneratedVector<FStaticVertex>(
		    VertexCount,
		    [&](std::size_t Vertex)
		    {
			    FStaticVertex Out;
			    Out.Position = ReadElement<glm::vec3>(Positions.Value, Vertex);
			    if (bHasNormals)
			    {
				    Out.Normal = UnitNormals[Vertex];
			    }
			    if (bHasTangents)
			    {
				    const glm::vec4 Tangent = ReadElement<glm::vec4>(Tangents, Vertex);
				    // The fourth component is the handedness of the tangent frame, so it is forced
				    // to exactly -1 or 1; a stored 0 becomes 1.
				    Out.Tangent = glm::vec4(Tangent.x, Tangent.y, Tangent.z, Tangent.w < 0.0f ? -1.0f : 1.0f);
			    }
			    if (TexCoords.First != nullptr)
			    {
				    Out.UV = ReadElement<glm::vec2>(TexCoords, Vertex);
			    }
			    return Out;
		    });
	};
	// Generated indices count the vertices; decoded ones are known in range from their largest.
	TResult<FDecodedIndices> Indices;
	// May run on a worker. It is the one place in this phase that changes the importer's index
	// cache, and it leaves Mesh alone; its failure is kept in Indices and looked at after both
	// builders are done.
	const auto BuildIndices = [&]
	{
		if (IndicesMember != nullptr)
		{
			Indices = DecodeIndicesOnce(IndexAccessor);
			return;
		}
		FDecodedIndices Generated;
		Generated.Indices = MakeGeneratedVector<std::uint32_t>(VertexCount, [](std::size_t Vertex)
		                                                       { return static_cast<std::uint32_t>(Vertex); });
		// Guards the subtraction: with no vertices it would wrap to 4294967295.
		Generated.Max = VertexCount == 0 ? 0 : VertexCount - 1;
		Indices = TResult<FDecodedIndices>::Success(std::move(Generated));
	};
	const std::uint64_t IndexCount = IndicesMember != nullptr ? Accessors[IndexAccessor].Count : VertexCount;
	// 2 * 65536 = 131072 elements in total. A primitive with 20000 vertices and 100000 indices
	// stays on the caller, one with 40000 and 120000 is split.
	if (VertexCount + IndexCount < 2 * MinElementsPerPart)
	{
		BuildVertices();
		BuildIndices();
	}
	else
	{
		RunSideBySide(BuildVertices, BuildIndices);
	}
	if (!Indices)
	{
		return FResult::Failure(At(Path + ".indices", Indices.Error));
	}
	Mesh.Indices = std::move(Indices.Value.Indices);
	// Comparing the largest index covers them all without another pass. With no vertices this is
	// false, so an empty primitive still goes through the full check.
	const bool bIndicesInRange = Indices.Value.Max < VertexCount;
	// Positions were checked for NaN and infinity as their accessor was read; the full index
	// check runs only when a rule is broken, for its message.
	if (!bIndicesInRange || Mesh.Indices.size() % 3 != 0)
	{
		const FStatus Valid = ValidateStaticMeshIndices(Mesh);
		if (!Valid)
		{
			return FResult::Failure(At(Path, Valid.Error));
		}
	}

	// Both arrays run parallel to Mesh.Vertices, one entry per vertex, and stay empty for a mesh
	// without joints.
	if (bHasJoints)
	{
		Result.Joints.resize(VertexCount);
		Result.Weights.resize(VertexCount);
		for (std::size_t Vertex = 0; Vertex < VertexCount; ++Vertex)
		{
			glm::u16vec4& OutJoints = Result.Joints[Vertex];
			glm::vec4& OutWeights = Result.Weights[Vertex];
			const glm::vec4 VertexJoints = ReadElement<glm::vec4>(Joints, Vertex);
			const glm::vec4 VertexWeights = ReadElement<glm::vec4>(Weights, Vertex);
			for (int Slot = 0; Slot < 4; ++Slot)
			{
				const float Joint = VertexJoints[Slot];
				const float Weight = VertexWeights[Slot];
				// Joint numbers arrive as floats whatever type the file used, so they are checked
				// to be whole and within 16 bits before the cast, which would otherwise change
				// them.
				if (Joint < 0.0f || Joint > 65535.0f || std::floor(Joint) != Joint || Weight < 0.0f)
				{
					return FResult::Failure(
					    At(Path, "joint indices must be whole numbers and weights must not be negative"));
				}
				OutJoints[Slot] = static_cast<std::uint16_t>(Joint);
				OutWeights[Slot] = Weight;
			}
			const float Sum = OutWeights[0] + OutWeights[1] + OutWeights[2] + OutWeights[3];
			// Scales the weights to add up to 1, so (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0). The
			// small threshold keeps the division away from a sum at or near zero.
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

	// Counted against the materials already in the model, so they must be loaded before the
	// meshes. A primitive without a material gets -1.
	const TResult<std::int32_t> Material = ReadIndexMember(Primitive, "material", Model.Materials.size(), -1, Path);
	if (!Material)
	{
		return FResult::Failure(Material.Error);
	}
	Result.Material = Material.Value;
	// Given normals were made unit length as the vertices were built.
	if (!bHasNormals)
	{
		// Flat shading gives every corner a vertex of its own: indices that reuse vertices
		// multiply the records, and those count too.
		if (Mesh.Indices.size() > Mesh.Vertices.size())
		{
			// For a quad of 4 vertices and 6 indices the mesh grows to 6 records; 4 were charged
			// earlier, so 2 are charged here.
			const std::uint64_t Extra = Mesh.Indices.size() - Mesh.Vertices.size();
			if (const FStatus Charged = ChargeDecoded(Extra * sizeof(FStaticVertex), Path); !Charged)
			{
				return FResult::Failure(Charged.Error);
			}
		}
		GenerateFlatNormals(Mesh);
	}
	// Comes after the flat normals because those replace the vertices. Tangents follow the UV
	// layout when there is one; without UVs any direction perpendicular to the normal has to do.
	if (!bHasTangents && TexCoords.First != nullptr)
	{
		GenerateTangents(Mesh);
	}
	else if (!bHasTangents)
	{
		GeneratePerpendicularTangents(Mesh);
	}
	return FResult::Success(std::move(Result));
}

// Needs the accessors and materials in place. The first bad primitive fails the whole import, so
// mesh indices in the model match those in the document.
FStatus FImporter::LoadMeshes()
{
	const TResult<const FJson*> Array = GetArray("meshes");
	if (!Array || Array.Value == nullptr)
	{
		return Array.ToStatus();
	}
	CountIndexUses(*Array.Value);
	for (std::size_t MeshIndex = 0; MeshIndex < Array.Value->size(); ++MeshIndex)
	{
		const FJson& Element = (*Array.Value)[MeshIndex];
		const std::string Path = fmt::format("meshes[{}]", MeshIndex);
		const FJson* Primitives = Find(Element, "primitives");
		// An empty list is refused too, so every mesh in the model has at least one primitive.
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
