/*
 * Skins animated characters and tells the draw code which vertices and matrix to use.
 * UpdateSkinnedInstances keeps one entry per entity key, gathers joint matrices into one shared
 * buffer and then records a compute dispatch per draw item, or skins on the CPU where the GPU path
 * is not available. Both ways fill the same per-item vertex buffer, so drawing does not depend on
 * which one ran. ResolveDraw accepts only entries stamped with the current SkinFrame, so it has to
 * run after the update that covers its instances.
 */
#include "ModelRendererImpl.h"

#include "KorvoAssets/Skinning.h"
#include "KorvoCore/Log.h"
#include "KorvoRHI/RendererBlocks.h"
#include "KorvoRHI/SkinJoints.h"

#include <unordered_set>

namespace
{
// An entry survives this many skinning calls without use and is erased at the
// next.
constexpr std::uint64_t SkinKeepFrames = 60;
// Vertices handled by one compute group. The dispatch count is derived from it, so it has to match
// the group size the skinning shader declares.
constexpr std::uint32_t SkinGroupSize = 64;

// GPU skinning of one draw item, put off until the joint rows of all instances are gathered, since
// only then can the joint buffer be sized and filled.
struct FSkinJob
{
	// Points into SkinnedInstances, whose entries must neither move nor be erased until the jobs
	// have run.
	FSkinnedInstance* State = nullptr;
	std::size_t Item = 0;
	const FGpuPrimitive* Primitive = nullptr;
	std::span<const glm::mat4> Joints;
	// Position of the skin's first joint in the shared buffer, counted in joints and not in rows.
	std::uint32_t JointBase = 0;
};

// Does no range checks: the item and the mesh and primitive indices it holds must be valid for the
// model.
const FGpuPrimitive& GetItemPrimitive(const FGpuModel& Model, std::size_t Item)
{
	const FModelDrawItem& Draw = Model.DrawItems[Item];
	return Model.Primitives[std::size_t(Draw.MeshIndex)][std::size_t(Draw.PrimitiveIndex)];
}

// The compute shader writes this buffer and the draw reads it as vertices, hence both kinds of
// usage. The caller checks the result for null.
FGpuBufferRef CreateSkinnedVertexBuffer(FGpuDevice& Device, std::size_t VertexCount)
{
	FGpuBufferDesc Desc;
	Desc.ByteSize = VertexCount * sizeof(FStaticVertex);
	Desc.bIsVertexBuffer = true;
	Desc.bIsStructuredBuffer = true;
	Desc.bCanHaveUavs = true;
	Desc.InitialState = EGpuResourceState::VertexBuffer;
	Desc.DebugName = "SkinnedVertexBuffer";
	return Device.CreateBuffer(Desc);
}
} // namespace

// Expects Primitive.Skin and the item's skinned buffer to exist; UpdateSkinnedInstances checks
// both before it comes here or queues a job.
void FModelRenderer::FImpl::SkinOnCpu(FSkinnedInstance& State, std::size_t Item, const FGpuPrimitive& Primitive,
                                      std::span<const glm::mat4> Joints)
{
	SkinVertices(*Primitive.Skin, Joints, SkinScratch);
	CommandList->WriteBuffer(State.SkinnedBuffers[Item].get(), SkinScratch.data(),
	                         SkinScratch.size() * sizeof(FStaticVertex));
}

void FModelRenderer::FImpl::UpdateSkinnedInstances(std::span<const FModelInstance> Instances,
                                                   std::span<const std::uint8_t> InUse)
{
	++SkinFrame;
	LastSkinDispatchCount = 0;
	std::unordered_set<std::uint64_t> UsedKeys;
	for (std::size_t Index = 0; Index < Instances.size(); ++Index)
	{
		// An index past the end of InUse counts as in use, so an empty span selects every instance
		// with a key. The result is kept per key: one instance in use lets all instances with its
		// key through.
		if (Instances[Index].EntityKey != 0 && (Index >= InUse.size() || InUse[Index] != 0))
		{
			UsedKeys.insert(Instances[Index].EntityKey);
		}
	}
	JointRows.clear();
	std::vector<FSkinJob> Jobs;
	for (const FModelInstance& Instance : Instances)
	{
		// A skipped instance does not refresh LastFrame, so ResolveDraw ignores its old pose and
		// the entry ages towards removal.
		if (Instance.EntityKey == 0 || Instance.SkinMatrices.empty() || Instance.ModelIndex >= Models.size() ||
		    !UsedKeys.contains(Instance.EntityKey))
		{
			continue;
		}
		const FGpuModel& Model = Models[Instance.ModelIndex];
		FSkinnedInstance& State = SkinnedInstances[Instance.EntityKey];
		// The buffers are sized for the items of one model, so a key that now shows another model
		// starts over. Clearing the applied matrices makes its pose count as changed.
		if (State.ModelIndex != Instance.ModelIndex || State.SkinnedBuffers.size() != Model.DrawItems.size())
		{
			State.ModelIndex = Instance.ModelIndex;
			State.SkinnedBuffers.assign(Model.DrawItems.size(), nullptr);
			State.SkinBindings.assign(Model.DrawItems.size(), nullptr);
			State.AppliedSkinMatrices.clear();
		}
		State.LastFrame = SkinFrame;
		// Has to be compared before the next line overwrites the previous pose.
		const bool bUnchanged = State.AppliedSkinMatrices == Instance.SkinMatrices;
		State.AppliedSkinMatrices = Instance.SkinMatrices;
		// Joint base per skin of this instance; -1 means its rows are not appended yet. Items that
		// share a skin then share one copy of the rows.
		std::vector<std::int64_t> JointBases(Instance.SkinMatrices.size(), -1);
		for (std::size_t Item = 0; Item < Model.DrawItems.size(); ++Item)
		{
			const std::int32_t Skin = Model.DrawItems[Item].SkinIndex;
			const FGpuPrimitive& Primitive = GetItemPrimitive(Model, Item);
			if (Skin < 0 || std::size_t(Skin) >= Instance.SkinMatrices.size() || Primitive.Skin == nullptr ||
			    Primitive.Skin->Vertices.empty())
			{
				continue;
			}
			// The null check matters when creating the buffer failed earlier: the item is then
			// tried again although the pose is the same.
			if (bUnchanged && State.SkinnedBuffers[Item] != nullptr)
			{
				continue;
			}
			if (State.SkinnedBuffers[Item] == nullptr)
			{
				State.SkinnedBuffers[Item] = CreateSkinnedVertexBuffer(*Device, Primitive.Skin->Vertices.size());
				if (State.SkinnedBuffers[Item] == nullptr)
				{
					continue;
				}
			}
			const std::vector<glm::mat4>& Joints = Instance.SkinMatrices[std::size_t(Skin)];
			if (SkinPipeline != nullptr && Primitive.VertexBuffer != nullptr &&
			    Primitive.SkinInfluenceBuffer != nullptr)
			{
				if (JointBases[std::size_t(Skin)] < 0)
				{
					// A joint takes three rows. If the first skin has 20 joints it fills 60 rows,
					// and the next skin starts at joint 60 / 3 = 20.
					JointBases[std::size_t(Skin)] = std::int64_t(JointRows.size() / 3);
					AppendJointRows(Joints, JointRows);
				}
				Jobs.push_back({&State, Item, &Primitive, Joints, std::uint32_t(JointBases[std::size_t(Skin)])});
				continue;
			}
			SkinOnCpu(State, Item, Primitive, Joints);
		}
	}

	if (!Jobs.empty())
	{
		bool bGpu = !JointRows.empty();
		if (bGpu && (JointBuffer == nullptr || JointBufferCapacity < JointRows.size()))
		{
			const std::uint64_t Capacity = GetJointBufferCapacity(JointRows.size());
			FGpuBufferDesc Desc;
			Desc.ByteSize = Capacity * sizeof(glm::vec4);
			Desc.bIsStructuredBuffer = true;
			Desc.InitialState = EGpuResourceState::ShaderResource;
			Desc.DebugName = "SkinJointBuffer";
			FGpuBufferRef Made = Device->CreateBuffer(Desc);
			if (Made != nullptr)
			{
				JointBuffer = std::move(Made);
				JointBufferCapacity = Capacity;
				// Every kept binding set still names the old joint buffer, including those of
				// entities not skinned in this call, so all are dropped and made again on demand.
				for (auto& [Key, Entry] : SkinnedInstances)
				{
					Entry.SkinBindings.assign(Entry.SkinBindings.size(), nullptr);
				}
			}
			else
			{
				FLog::Write(ELogVerbosity::Error, "Renderer",
				            "Failed to create the skin joint buffer: the CPU skins the "
				            "characters");
				// JointBuffer and its capacity stay as they were, so a later call that needs the
				// room tries again.
				bGpu = false;
			}
		}
		if (bGpu)
		{
			// One upload serves all jobs and is recorded before the first dispatch that reads it.
			CommandList->WriteBuffer(JointBuffer.get(), JointRows.data(), JointRows.size() * sizeof(glm::vec4));
		}
		for (const FSkinJob& Job : Jobs)
		{
			FGpuBindingSetRef& Bindings = Job.State->SkinBindings[Job.Item];
			if (bGpu && Bindings == nullptr)
			{
				Bindings = Device->CreateBindingSet(
				    {{FGpuBindingSetItem::MakePushConstants(0, sizeof(FSkinPush)),
				      FGpuBindingSetItem::MakeStructuredBuffer(0, Job.Primitive->VertexBuffer),
				      FGpuBindingSetItem::MakeStructuredBuffer(1, Job.Primitive->SkinInfluenceBuffer),
				      FGpuBindingSetItem::MakeStructuredBuffer(2, JointBuffer),
				      FGpuBindingSetItem::MakeRWStructuredBuffer(0, Job.State->SkinnedBuffers[Job.Item])}},
				    SkinLayout);
			}
			// A failed binding set sends only this job to the CPU; without a joint buffer all of
			// them go there.
			if (!bGpu || Bindings == nullptr)
			{
				SkinOnCpu(*Job.State, Job.Item, *Job.Primitive, Job.Joints);
				continue;
			}
			CommandList->SetComputeState({SkinPipeline.get(), {Bindings.get()}});
			FSkinPush Push;
			Push.VertexCount = std::uint32_t(Job.Primitive->Skin->Vertices.size());
			Push.JointBase = Job.JointBase;
			Push.JointCount = std::uint32_t(Job.Joints.size());
			CommandList->SetPushConstants(&Push, sizeof(Push));
			// Rounds up so that the last partial group runs too: 100 vertices give (100 + 63) / 64
			// = 2 groups, and 64 give 1.
			CommandList->Dispatch((Push.VertexCount + SkinGroupSize - 1) / SkinGroupSize);
			++LastSkinDispatchCount;
		}
	}
	// Runs after the jobs, which hold pointers to entries. An entry last used in call 10 is kept
	// through call 70 and erased in call 71.
	std::erase_if(SkinnedInstances,
	              [&](const auto& Entry) { return Entry.second.LastFrame + SkinKeepFrames < SkinFrame; });
}

// Picks the skinned buffer if this frame's update produced one for the item, otherwise the
// primitive's own vertices with an item matrix.
std::pair<FGpuBuffer*, glm::mat4>
FModelRenderer::FImpl::ResolveDraw(const FModelInstance& Instance, const FGpuModel& Model, std::size_t ItemIndex) const
{
	const FModelDrawItem& Item = Model.DrawItems[ItemIndex];
	const FGpuPrimitive& Primitive = GetItemPrimitive(Model, ItemIndex);
	if (Item.SkinIndex >= 0 && Instance.EntityKey != 0)
	{
		const auto Found = SkinnedInstances.find(Instance.EntityKey);
		if (Found != SkinnedInstances.end() && Found->second.LastFrame == SkinFrame &&
		    Found->second.ModelIndex == Instance.ModelIndex && ItemIndex < Found->second.SkinnedBuffers.size() &&
		    Found->second.SkinnedBuffers[ItemIndex] != nullptr)
		{
			// The identity stands in for the item matrix, which is not applied on top of skinned
			// vertices.
			return {Found->second.SkinnedBuffers[ItemIndex].get(), glm::mat4(1.0f)};
		}
	}
	const std::size_t ItemCount = Model.DrawItems.size();
	glm::mat4 Matrix = Item.World;
	// Shared matrices win over the instance's own, and both win over the model's. A list whose
	// size differs from the item count is ignored, which also keeps the indexing in range.
	if (Instance.SharedItemMatrices != nullptr && Instance.SharedItemMatrices->size() == ItemCount)
	{
		Matrix = (*Instance.SharedItemMatrices)[ItemIndex];
	}
	else if (Instance.ItemMatrices.size() == ItemCount)
	{
		Matrix = Instance.ItemMatrices[ItemIndex];
	}
	return {Primitive.VertexBuffer.get(), Matrix};
}
