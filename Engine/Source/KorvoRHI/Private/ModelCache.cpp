/*
 * Loads models by name into GPU buffers, textures and bindings, and keeps them in Models under an
 * index that stays fixed while the model is in use. ResolveModel answers from ModelIndices when it
 * can; otherwise it reads the asset, computes bounds, records the uploads into the shared command
 * list, waits for them and attaches the animation. ReleaseUnusedGeneratedModels empties the slots
 * of generated models no longer named, and ResolveModel fills those slots again before it lets
 * Models grow.
 */
#include "ModelRendererImpl.h"

#include "KorvoAssets/ModelAnimation.h"
#include "KorvoAssets/ModelAsset.h"
#include "KorvoAssets/SkeletonPose.h"
#include "KorvoAssets/Skinning.h"
#include "KorvoCore/Log.h"
#include "KorvoCore/MeshEdges.h"

#include <fmt/format.h>

namespace
{
// One vertex's joints and weights in the form uploaded to the GPU, where the size of this struct
// is the buffer's structure stride.
struct FSkinInfluence
{
	std::uint32_t Joints[4] = {0, 0, 0, 0};
	float Weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
// Four joints of 4 bytes and four weights of 4 bytes make 32. CreateModelBuffer also recognises an
// influence buffer by this size, so no other structured buffer made through it may have a stride
// of 32.
static_assert(sizeof(FSkinInfluence) == 32);

// StructureStride picks the kind of buffer. 0 gives a plain vertex or index buffer, the size of
// FStaticVertex a vertex buffer that can also be read as a structured one, and the size of
// FSkinInfluence a structured buffer that is not a vertex buffer.
FGpuBufferRef CreateModelBuffer(FGpuDevice& Device, std::uint64_t Bytes, const char* DebugName, bool bIndex,
                                std::uint32_t StructureStride)
{
	FGpuBufferDesc Desc;
	Desc.ByteSize = Bytes;
	Desc.bIsIndexBuffer = bIndex;
	Desc.bIsVertexBuffer = !bIndex && StructureStride != sizeof(FSkinInfluence);
	Desc.bIsStructuredBuffer = StructureStride != 0;
	Desc.InitialState = bIndex                                      ? EGpuResourceState::IndexBuffer
	                    : StructureStride == sizeof(FSkinInfluence) ? EGpuResourceState::ShaderResource
	                                                                : EGpuResourceState::VertexBuffer;
	Desc.DebugName = DebugName;
	return Device.CreateBuffer(Desc);
}

// A skinned item is drawn skinned even at rest, so its box holds its vertices bound to the
// skeleton at rest (RestSkins, per skin), not the vertices as stored, which may lie elsewhere.
FBox MakePrimitiveBox(const FImportedModel& Model, const FModelDrawItem& Item,
                      const std::vector<std::vector<glm::mat4>>& RestSkins)
{
	FBox Box;
	// An item that points at no mesh or primitive gets a box with nothing added to it, which
	// ResolveModel then tests with IsValid.
	if (Item.MeshIndex < 0 || std::size_t(Item.MeshIndex) >= Model.Meshes.size())
	{
		return Box;
	}
	const FImportedMesh& Mesh = Model.Meshes[std::size_t(Item.MeshIndex)];
	if (Item.PrimitiveIndex < 0 || std::size_t(Item.PrimitiveIndex) >= Mesh.Primitives.size())
	{
		return Box;
	}
	const FImportedPrimitive& Primitive = Mesh.Primitives[std::size_t(Item.PrimitiveIndex)];
	if (Item.SkinIndex >= 0 && std::size_t(Item.SkinIndex) < RestSkins.size())
	{
		std::vector<FStaticVertex> Skinned;
		SkinVertices(FSkinSource{Primitive.Mesh.Vertices, Primitive.Joints, Primitive.Weights},
		             RestSkins[std::size_t(Item.SkinIndex)], Skinned);
		for (const FStaticVertex& Vertex : Skinned)
		{
			Box.Expand(Vertex.Position);
		}
		return Box;
	}
	for (const FStaticVertex& Vertex : Primitive.Mesh.Vertices)
	{
		Box.Expand(Vertex.Position);
	}
	return Box;
}
} // namespace

std::uint32_t FModelRenderer::FImpl::ResolveModel(std::string_view Name)
{
	const std::string Key(Name);
	if (auto Found = ModelIndices.find(Key); Found != ModelIndices.end())
	{
		return Found->second;
	}
	// Marks the name as failed before the work starts. Each early return below leaves this mark,
	// so later calls get InvalidModelIndex at once without loading and logging again; success
	// overwrites it at the end.
	ModelIndices[Key] = InvalidModelIndex;

	TResult<FImportedModel> Loaded = LoadModelAsset(Name, ContentRoot);
	if (!Loaded)
	{
		FLog::Write(ELogVerbosity::Error, "Renderer", Loaded.Error);
		return InvalidModelIndex;
	}
	const FImportedModel& Model = Loaded.Value;

	FGpuModel Gpu;
	Gpu.DrawItems = FlattenModel(Model);
	// Without skins the list stays empty, which sends MakePrimitiveBox to the stored vertices for
	// each item.
	const std::vector<std::vector<glm::mat4>> RestSkins =
	    Model.Skins.empty() ? std::vector<std::vector<glm::mat4>>()
	                        : PoseSkinsFromWorld(Model, ComputeNodeWorldMatrices(Model, MakeRestPose(Model)));
	for (const FModelDrawItem& Item : Gpu.DrawItems)
	{
		const FBox ItemBox = TransformBox(MakePrimitiveBox(Model, Item, RestSkins), Item.World);
		Gpu.Bounds.Expand(ItemBox);
		// One centre is added per draw item, even for an invalid box, so that ItemCentres and
		// DrawItems share the same indices.
		Gpu.ItemCentres.push_back(ItemBox.IsValid() ? ItemBox.GetCenter() : glm::vec3(0.0f));
	}
	Gpu.Primitives.resize(Model.Meshes.size());

	// The list stays open until the last buffer is recorded, and each early return in between must
	// close it first, or it would still be open at the next load.
	CommandList->Open();
	FTextureCache TextureCache;
	for (const FImportedMaterial& Material : Model.Materials)
	{
		FGpuBindingSetRef Bindings = CreateMaterialBindings(Model, &Material, TextureCache, Name);
		if (Bindings == nullptr)
		{
			CommandList->Close();
			FLog::Write(ELogVerbosity::Error, "Renderer",
			            fmt::format("Failed to create the material bindings of model '{}'", Name));
			return InvalidModelIndex;
		}
		Gpu.MaterialBindings.push_back(std::move(Bindings));
	}
	for (auto& [CacheKey, Texture] : TextureCache)
	{
		if (Texture != nullptr)
		{
			// The model takes over the references, so its textures live as long as its slot holds
			// it.
			Gpu.Textures.push_back(std::move(Texture));
		}
	}

	for (std::size_t MeshIndex = 0; MeshIndex < Model.Meshes.size(); ++MeshIndex)
	{
		const FImportedMesh& Mesh = Model.Meshes[MeshIndex];
		std::vector<FGpuPrimitive>& Primitives = Gpu.Primitives[MeshIndex];
		// Sized up front so that a primitive keeps its source index even when it is skipped below
		// and gets no buffers.
		Primitives.resize(Mesh.Primitives.size());
		for (std::size_t PrimitiveIndex = 0; PrimitiveIndex < Mesh.Primitives.size(); ++PrimitiveIndex)
		{
			const FImportedPrimitive& Source = Mesh.Primitives[PrimitiveIndex];
			FGpuPrimitive& Primitive = Primitives[PrimitiveIndex];
			const bool bHasMaterial = Source.Material >= 0 && std::size_t(Source.Material) < Model.Materials.size();
			const FImportedMaterial* Material = bHasMaterial ? &Model.Materials[std::size_t(Source.Material)] : nullptr;
			Primitive.Material = MakeMaterialParams(Material);
			if (Material != nullptr)
			{
				Primitive.NormalScale = Material->NormalScale;
				Primitive.OcclusionStrength = Material->OcclusionStrength;
				Primitive.MaterialIndex = Source.Material;
			}
			const std::vector<FStaticVertex>& Vertices = Source.Mesh.Vertices;
			const std::vector<std::uint32_t>& Indices = Source.Mesh.Indices;
			Primitive.IndexCount = static_cast<std::uint32_t>(Indices.size());
			if (Vertices.empty() || Indices.empty())
			{
				continue;
			}
			// Skinning needs joints and weights for each vertex. If the counts differ, the
			// primitive is treated as rigid.
			if (!Source.Joints.empty() && Source.Joints.size() == Vertices.size() &&
			    Source.Weights.size() == Vertices.size())
			{
				Primitive.Skin =
				    std::make_shared<const FSkinSource>(FSkinSource{Vertices, Source.Joints, Source.Weights});
			}
			// A non-zero stride makes the vertex buffer of a skinned primitive readable as a
			// structured buffer too; rigid ones stay plain vertex buffers.
			const std::uint32_t VertexStride = Primitive.Skin != nullptr ? sizeof(FStaticVertex) : 0;
			Primitive.VertexBuffer = CreateModelBuffer(*Device, Vertices.size() * sizeof(FStaticVertex),
			                                           "ModelVertexBuffer", false, VertexStride);
			Primitive.IndexBuffer =
			    CreateModelBuffer(*Device, Indices.size() * sizeof(std::uint32_t), "ModelIndexBuffer", true, 0);
			if (Primitive.VertexBuffer == nullptr || Primitive.IndexBuffer == nullptr)
			{
				CommandList->Close();
				FLog::Write(ELogVerbosity::Error, "Renderer",
				            fmt::format("Failed to create the GPU buffers of model '{}'", Name));
				return InvalidModelIndex;
			}
			if (!CommandList->WriteBuffer(Primitive.VertexBuffer.get(), Vertices.data(),
			                              Vertices.size() * sizeof(FStaticVertex)) ||
			    !CommandList->WriteBuffer(Primitive.IndexBuffer.get(), Indices.data(),
			                              Indices.size() * sizeof(std::uint32_t)))
			{
				CommandList->Close();
				FLog::Write(ELogVerbosity::Error, "Renderer",
				            fmt::format("Model '{}' found no memory to upload its GPU buffers", Name));
				return InvalidModelIndex;
			}
			if (Primitive.Skin != nullptr)
			{
				// Rewrites joints and weights as 32-byte records, one per vertex in vertex order:
				// 1000 vertices give 32000 bytes.
				std::vector<FSkinInfluence> Influences(Vertices.size());
				for (std::size_t Vertex = 0; Vertex < Vertices.size(); ++Vertex)
				{
					for (int Slot = 0; Slot < 4; ++Slot)
					{
						Influences[Vertex].Joints[Slot] = Source.Joints[Vertex][Slot];
						Influences[Vertex].Weights[Slot] = Source.Weights[Vertex][Slot];
					}
				}
				Primitive.SkinInfluenceBuffer = CreateModelBuffer(*Device, Influences.size() * sizeof(FSkinInfluence),
				                                                  "SkinInfluenceBuffer", false, sizeof(FSkinInfluence));
				// Failing to get this buffer does not fail the load: the primitive keeps Skin and
				// is left without influences on the GPU.
				if (Primitive.SkinInfluenceBuffer != nullptr)
				{
					CommandList->WriteBuffer(Primitive.SkinInfluenceBuffer.get(), Influences.data(),
					                         Influences.size() * sizeof(FSkinInfluence));
				}
			}
			// The flag is read only while loading, so changing it later does not affect a model
			// that is already cached.
			if (Owner.bBuildWireIndices)
			{
				const std::vector<std::uint32_t> Edges = BuildEdgeIndices(Indices);
				if (!Edges.empty())
				{
					Primitive.WireIndexBuffer = CreateModelBuffer(*Device, Edges.size() * sizeof(std::uint32_t),
					                                              "ModelWireIndexBuffer", true, 0);
					if (Primitive.WireIndexBuffer != nullptr)
					{
						// Set only once the buffer exists, so a non-zero count means there is a
						// wire index buffer.
						Primitive.WireIndexCount = static_cast<std::uint32_t>(Edges.size());
						CommandList->WriteBuffer(Primitive.WireIndexBuffer.get(), Edges.data(),
						                         Edges.size() * sizeof(std::uint32_t));
					}
				}
			}
		}
	}
	CommandList->Close();
	if (!ExecuteUploads())
	{
		return InvalidModelIndex;
	}

	// Without nodes or draw items Animation stays null, and the pose and clip calls then report
	// nothing.
	if (!Model.Nodes.empty() && !Gpu.DrawItems.empty())
	{
		// Loaded for the scripts already (the library reads files without the GPU): share it,
		// so the sidecar is read once and edits reach both.
		if (!AnimationLibrary.FindLoaded(Key, Gpu.Animation) || Gpu.Animation == nullptr)
		{
			std::vector<std::string> Warnings;
			std::string Error;
			Gpu.Animation =
			    std::make_shared<FModelAnimation>(MakeModelAnimation(Model, Name, ContentRoot, Warnings, Error));
			for (const std::string& Warning : Warnings)
			{
				FLog::Write(ELogVerbosity::Warning, "Renderer",
				            fmt::format("Animation file of '{}': {}", Name, Warning));
			}
			if (!Error.empty())
			{
				FLog::Write(ELogVerbosity::Error, "Renderer", Error);
			}
			// Added after warnings and errors too, so that renderer and library hold the same
			// object in those cases as well.
			AnimationLibrary.Add(Key, Gpu.Animation);
		}
	}

	// Released generated models leave empty slots; reusing them keeps the list from growing
	// with every sculpt or brush edit.
	std::uint32_t Index = static_cast<std::uint32_t>(Models.size());
	if (!FreeModelSlots.empty())
	{
		Index = FreeModelSlots.back();
		FreeModelSlots.pop_back();
		Models[Index] = std::move(Gpu);
	}
	else
	{
		// Growing the vector can move its elements, so a pointer from FindModel must not be held
		// across a call that may load a model.
		Models.push_back(std::move(Gpu));
	}
	ModelIndices[Key] = Index;
	FLog::Write(ELogVerbosity::Info, "Renderer",
	            fmt::format("Loaded model '{}' ({} draws)", Name, Models[Index].DrawItems.size()));
	return Index;
}

void FModelRenderer::FImpl::ReleaseUnusedGeneratedModels(const std::unordered_set<std::string>& UsedNames)
{
	for (auto Entry = ModelIndices.begin(); Entry != ModelIndices.end();)
	{
		if (!IsGeneratedAsset(Entry->first) || UsedNames.contains(Entry->first))
		{
			++Entry;
			continue;
		}
		// A failed load has only a marker and no slot. Its entry is still erased below, so the
		// name can be tried again later.
		if (Entry->second != InvalidModelIndex && Entry->second < Models.size())
		{
			// The slot is emptied but not removed, since removing it would shift the indices of
			// the models after it.
			Models[Entry->second] = FGpuModel{};
			FreeModelSlots.push_back(Entry->second);
		}
		AnimationLibrary.Forget(Entry->first);
		Entry = ModelIndices.erase(Entry);
	}
}

bool FModelRenderer::FImpl::GetModelBounds(std::uint32_t ModelIndex, glm::vec3& OutMin, glm::vec3& OutMax) const
{
	// Also false for an emptied slot or a model with no valid box; the outputs are then left as
	// they were.
	if (ModelIndex >= Models.size() || !Models[ModelIndex].Bounds.IsValid())
	{
		return false;
	}
	OutMin = Models[ModelIndex].Bounds.Min;
	OutMax = Models[ModelIndex].Bounds.Max;
	return true;
}
