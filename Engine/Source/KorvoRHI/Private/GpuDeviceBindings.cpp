/*
 * Turns lists of typed slots into Vulkan descriptor set layouts and filled descriptor sets.
 * CreateBindingLayout runs first and fixes which type and slot pairs exist; CreateBindingSet then
 * takes that layout and demands one resource for each descriptor in it. Both go through
 * GetGpuBindingNumber, so a layout binding and the write that fills it land on the same number.
 * Push constants travel in the same item lists but never become descriptors, only a size to be
 * checked. Bad input is passed to Report and yields a null reference.
 */
#include "KorvoRHI/GpuDevice.h"

#include "GpuVulkanMapping.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace
{
// Gives the wording used inside error messages. The switch has no default, so the return after it
// catches a value outside the enumerators.
const char* GetBindingTypeName(EGpuBindingType Type)
{
	switch (Type)
	{
	case EGpuBindingType::Texture:
		return "texture";
	case EGpuBindingType::Sampler:
		return "sampler";
	case EGpuBindingType::ConstantBuffer:
		return "constant buffer";
	case EGpuBindingType::StructuredBuffer:
		return "structured buffer";
	case EGpuBindingType::RWStructuredBuffer:
		return "read-write structured buffer";
	case EGpuBindingType::PushConstants:
		return "push constants";
	}
	return "binding";
}
} // namespace

// Folds separate slot ranges per type into the single number space of a Vulkan set by adding an
// offset: sampler slot 3 becomes 131, constant buffer slot 3 becomes 259. Textures and structured
// buffers share the range from 0, so texture slot 2 and structured buffer slot 2 collide. Shaders
// must declare the same numbers.
std::uint32_t GetGpuBindingNumber(EGpuBindingType Type, std::uint32_t Slot)
{
	switch (Type)
	{
	case EGpuBindingType::Texture:
	case EGpuBindingType::StructuredBuffer:
		return Slot;
	case EGpuBindingType::Sampler:
		return 128 + Slot;
	case EGpuBindingType::ConstantBuffer:
		return 256 + Slot;
	case EGpuBindingType::RWStructuredBuffer:
		return 384 + Slot;
	// Push constants have no binding number; both callers in this file skip them before asking for
	// one.
	case EGpuBindingType::PushConstants:
		break;
	}
	return Slot;
}

// The factories set the type, the slot and the one field that belongs to that type.
// CreateBindingSet picks the field to read by Type, so the two must agree.
FGpuBindingSetItem FGpuBindingSetItem::MakeTexture(std::uint32_t Slot, std::shared_ptr<FGpuTexture> InTexture)
{
	FGpuBindingSetItem Item;
	Item.Type = EGpuBindingType::Texture;
	Item.Slot = Slot;
	Item.Texture = std::move(InTexture);
	return Item;
}

FGpuBindingSetItem FGpuBindingSetItem::MakeSampler(std::uint32_t Slot, std::shared_ptr<FGpuSampler> InSampler)
{
	FGpuBindingSetItem Item;
	Item.Type = EGpuBindingType::Sampler;
	Item.Slot = Slot;
	Item.Sampler = std::move(InSampler);
	return Item;
}

FGpuBindingSetItem FGpuBindingSetItem::MakeConstantBuffer(std::uint32_t Slot, std::shared_ptr<FGpuBuffer> InBuffer)
{
	FGpuBindingSetItem Item;
	Item.Type = EGpuBindingType::ConstantBuffer;
	Item.Slot = Slot;
	Item.Buffer = std::move(InBuffer);
	return Item;
}

FGpuBindingSetItem FGpuBindingSetItem::MakeStructuredBuffer(std::uint32_t Slot, std::shared_ptr<FGpuBuffer> InBuffer)
{
	FGpuBindingSetItem Item = MakeConstantBuffer(Slot, std::move(InBuffer));
	// The type must be overwritten, since the helper marks the item as a constant buffer and items
	// are matched to the layout by type and slot.
	Item.Type = EGpuBindingType::StructuredBuffer;
	return Item;
}

FGpuBindingSetItem FGpuBindingSetItem::MakeRWStructuredBuffer(std::uint32_t Slot, std::shared_ptr<FGpuBuffer> InBuffer)
{
	FGpuBindingSetItem Item = MakeConstantBuffer(Slot, std::move(InBuffer));
	Item.Type = EGpuBindingType::RWStructuredBuffer;
	return Item;
}

// Carries only a byte count, not data. CreateBindingSet compares the count with the size in the
// layout.
FGpuBindingSetItem FGpuBindingSetItem::MakePushConstants(std::uint32_t Slot, std::uint32_t Bytes)
{
	FGpuBindingSetItem Item;
	Item.Type = EGpuBindingType::PushConstants;
	Item.Slot = Slot;
	Item.Size = Bytes;
	return Item;
}

FGpuBindingLayoutRef FGpuDevice::CreateBindingLayout(const FGpuBindingLayoutDesc& LayoutDesc)
{
	std::vector<VkDescriptorSetLayoutBinding> Bindings;
	std::uint32_t PushBlocks = 0;
	for (const FGpuBindingLayoutItem& Item : LayoutDesc.Items)
	{
		if (Item.Type == EGpuBindingType::PushConstants)
		{
			// The counter goes up before the test, so a second block is refused whatever its size.
			// A size of 0 or 6 fails as well, because Vulkan takes push-constant ranges only in
			// non-zero multiples of 4.
			if (++PushBlocks > 1 || Item.Size == 0 || Item.Size % 4 != 0)
			{
				Report(EGpuMessageSeverity::Error,
				       fmt::format("A binding layout may hold one push-constant block of a multiple of 4 bytes, not "
				                   "'{}' bytes.",
				                   Item.Size));
				return nullptr;
			}
			continue;
		}
		// Duplicates are looked for by final number rather than by type and slot. That also
		// catches clashes between types, such as texture slot 128 with sampler slot 0, which both
		// give 128.
		const std::uint32_t Number = GetGpuBindingNumber(Item.Type, Item.Slot);
		const bool bTaken =
		    std::any_of(Bindings.begin(), Bindings.end(),
		                [Number](const VkDescriptorSetLayoutBinding& B) { return B.binding == Number; });
		if (bTaken)
		{
			Report(EGpuMessageSeverity::Error, fmt::format("Binding {} ({} slot {}) appears twice in a binding layout.",
			                                               Number, GetBindingTypeName(Item.Type), Item.Slot));
			return nullptr;
		}
		// Each binding holds one descriptor, and the visibility of the whole layout applies to
		// every binding in it.
		Bindings.push_back(VkDescriptorSetLayoutBinding{Number, ToVkDescriptorType(Item.Type), 1,
		                                                ToVkShaderStages(LayoutDesc.Visibility), nullptr});
	}
	FGpuBindingLayoutRef Layout(new FGpuBindingLayout(Desc.Device, LayoutDesc));
	VkDescriptorSetLayoutCreateInfo Info{};
	Info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
	Info.bindingCount = static_cast<std::uint32_t>(Bindings.size());
	Info.pBindings = Bindings.data();
	if (!Check(vkCreateDescriptorSetLayout(Desc.Device, &Info, nullptr, &Layout->SetLayout), "create a binding layout",
	           "binding layout"))
	{
		// Vulkan does not define the output handle after a failure, so it is set to null before
		// the half-made object is released.
		Layout->SetLayout = VK_NULL_HANDLE;
		return nullptr;
	}
	return Layout;
}

// Checks the items against the layout in both directions, prepares the writes, and only then
// creates Vulkan objects, so a bad description costs no pool.
FGpuBindingSetRef FGpuDevice::CreateBindingSet(const FGpuBindingSetDesc& SetDesc, const FGpuBindingLayoutRef& Layout)
{
	if (Layout == nullptr)
	{
		Report(EGpuMessageSeverity::Error, "A binding set needs a binding layout.");
		return nullptr;
	}
	// Holds pointers into SetDesc.Items, in layout order, for descriptors only. They stay valid
	// because SetDesc is not changed during the call.
	std::vector<const FGpuBindingSetItem*> Matched;
	for (const FGpuBindingLayoutItem& LayoutItem : Layout->GetDesc().Items)
	{
		// The first item with the same type and slot wins if the set lists the pair twice.
		auto Found = std::find_if(SetDesc.Items.begin(), SetDesc.Items.end(),
		                          [&](const FGpuBindingSetItem& Item)
		                          { return Item.Type == LayoutItem.Type && Item.Slot == LayoutItem.Slot; });
		// A set may leave its push constants out, but a size it does give has to equal the one in
		// the layout.
		if (LayoutItem.Type == EGpuBindingType::PushConstants)
		{
			if (Found != SetDesc.Items.end() && Found->Size != LayoutItem.Size)
			{
				Report(EGpuMessageSeverity::Error,
				       fmt::format("The binding set gives {} push-constant bytes where its layout has {}.", Found->Size,
				                   LayoutItem.Size));
				return nullptr;
			}
			continue;
		}
		if (Found == SetDesc.Items.end())
		{
			Report(EGpuMessageSeverity::Error, fmt::format("The binding set has no {} for slot {} of its layout.",
			                                               GetBindingTypeName(LayoutItem.Type), LayoutItem.Slot));
			return nullptr;
		}
		Matched.push_back(&*Found);
	}
	// The reverse check: the loop above finds what the set lacks, this one finds what it has too
	// much of. It also rejects a push-constant item whose slot differs from the layout, which the
	// first loop passes over.
	for (const FGpuBindingSetItem& Item : SetDesc.Items)
	{
		const bool bInLayout = std::any_of(Layout->GetDesc().Items.begin(), Layout->GetDesc().Items.end(),
		                                   [&](const FGpuBindingLayoutItem& LayoutItem)
		                                   { return Item.Type == LayoutItem.Type && Item.Slot == LayoutItem.Slot; });
		if (!bInLayout)
		{
			Report(EGpuMessageSeverity::Error, fmt::format("The binding set's {} in slot {} is not in its layout.",
			                                               GetBindingTypeName(Item.Type), Item.Slot));
			return nullptr;
		}
	}

	std::map<VkDescriptorType, std::uint32_t> Counts;
	// Both arrays get their full size up front because the writes keep pointers to their elements;
	// growing them later would move the elements and leave those pointers dangling. Each item uses
	// at most one entry, at its own index.
	std::vector<VkDescriptorImageInfo> Images(Matched.size());
	std::vector<VkDescriptorBufferInfo> Buffers(Matched.size());
	std::vector<VkWriteDescriptorSet> Writes;
	for (std::size_t Index = 0; Index < Matched.size(); ++Index)
	{
		const FGpuBindingSetItem& Item = *Matched[Index];
		VkWriteDescriptorSet Write{};
		Write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
		Write.dstBinding = GetGpuBindingNumber(Item.Type, Item.Slot);
		Write.descriptorCount = 1;
		Write.descriptorType = ToVkDescriptorType(Item.Type);
		// Counts descriptors per Vulkan type for the pool sizes. Two textures raise one entry to
		// 2.
		++Counts[Write.descriptorType];
		std::string Missing;
		switch (Item.Type)
		{
		case EGpuBindingType::Texture:
			// CreateTexture makes a ShaderView only for shader resources, so render-only textures
			// and wrapped native images end here.
			if (Item.Texture == nullptr || Item.Texture->ShaderView == VK_NULL_HANDLE)
			{
				Missing = "a texture that shaders can read";
				// Leaves the switch, not the loop; the test of Missing after the switch then
				// reports the problem.
				break;
			}
			// The image must be in this layout by the time a shader reads it through the set.
			Images[Index] = VkDescriptorImageInfo{VK_NULL_HANDLE, Item.Texture->ShaderView,
			                                      VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
			Write.pImageInfo = &Images[Index];
			break;
		case EGpuBindingType::Sampler:
			if (Item.Sampler == nullptr)
			{
				Missing = "a sampler";
				break;
			}
			Images[Index] = VkDescriptorImageInfo{Item.Sampler->Sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
			Write.pImageInfo = &Images[Index];
			break;
		case EGpuBindingType::ConstantBuffer:
		case EGpuBindingType::StructuredBuffer:
		case EGpuBindingType::RWStructuredBuffer:
		{
			// Tests the flag for the exact use. A buffer with only bCanHaveUavs is refused as a
			// structured buffer, although CreateBuffer gives both flags the same storage usage.
			const bool bFits =
			    Item.Buffer != nullptr &&
			    (Item.Type == EGpuBindingType::ConstantBuffer     ? Item.Buffer->GetDesc().bIsConstantBuffer
			     : Item.Type == EGpuBindingType::StructuredBuffer ? Item.Buffer->GetDesc().bIsStructuredBuffer
			                                                      : Item.Buffer->GetDesc().bCanHaveUavs);
			if (!bFits)
			{
				Missing = fmt::format("a buffer made for a {}", GetBindingTypeName(Item.Type));
				break;
			}
			// The descriptor covers the buffer from its start to its end.
			Buffers[Index] = VkDescriptorBufferInfo{Item.Buffer->Buffer, 0, VK_WHOLE_SIZE};
			Write.pBufferInfo = &Buffers[Index];
			break;
		}
		case EGpuBindingType::PushConstants:
			break;
		}
		if (!Missing.empty())
		{
			Report(EGpuMessageSeverity::Error, fmt::format("Slot {} of the binding set ({}) needs {}.", Item.Slot,
			                                               GetBindingTypeName(Item.Type), Missing));
			return nullptr;
		}
		Writes.push_back(Write);
	}

	FGpuBindingSetRef Set(new FGpuBindingSet(Desc.Device, SetDesc, Layout));
	std::vector<VkDescriptorPoolSize> Sizes;
	for (const auto& [Type, Count] : Counts)
	{
		Sizes.push_back(VkDescriptorPoolSize{Type, Count});
	}
	if (Sizes.empty())
	{
		// A set of push constants alone has no descriptors, but a pool needs one size.
		Sizes.push_back(VkDescriptorPoolSize{VK_DESCRIPTOR_TYPE_SAMPLER, 1});
	}
	VkDescriptorPoolCreateInfo PoolInfo{};
	PoolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
	// Every binding set has a pool of its own, sized for exactly its descriptors.
	PoolInfo.maxSets = 1;
	PoolInfo.poolSizeCount = static_cast<std::uint32_t>(Sizes.size());
	PoolInfo.pPoolSizes = Sizes.data();
	if (!Check(vkCreateDescriptorPool(Desc.Device, &PoolInfo, nullptr, &Set->Pool), "create a descriptor pool",
	           "binding set"))
	{
		Set->Pool = VK_NULL_HANDLE;
		return nullptr;
	}
	VkDescriptorSetAllocateInfo Allocate{};
	Allocate.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
	Allocate.descriptorPool = Set->Pool;
	Allocate.descriptorSetCount = 1;
	Allocate.pSetLayouts = &Layout->SetLayout;
	if (!Check(vkAllocateDescriptorSets(Desc.Device, &Allocate, &Set->Set), "allocate a binding set", "binding set"))
	{
		return nullptr;
	}
	// The writes were built before the set existed, so its handle is filled in now. With push
	// constants alone there are no writes and the update does nothing.
	for (VkWriteDescriptorSet& Write : Writes)
	{
		Write.dstSet = Set->Set;
	}
	vkUpdateDescriptorSets(Desc.Device, static_cast<std::uint32_t>(Writes.size()), Writes.data(), 0, nullptr);
	return Set;
}
