#pragma once

// Binding layouts and binding sets. Register classes map to fixed Vulkan bindings, the scheme
// the built-in shaders are written against: texture or read-only buffer tN -> binding N,
// sampler sN -> 128 + N, constant buffer bN -> 256 + N, read-write buffer uN -> 384 + N.
// In a pipeline the n-th binding layout is descriptor set n. A set is immutable once made and
// keeps counted references to what it binds.

#include "KorvoRHI/GpuResources.h"

#include <cstdint>
#include <memory>
#include <vector>

enum class EGpuBindingType : std::uint8_t
{
	Texture,
	Sampler,
	ConstantBuffer,
	StructuredBuffer,
	RWStructuredBuffer,
	PushConstants,
};

// Vulkan binding number of a register: the class offset plus the slot.
std::uint32_t GetGpuBindingNumber(EGpuBindingType Type, std::uint32_t Slot);

struct FGpuBindingLayoutItem
{
	EGpuBindingType Type = EGpuBindingType::Texture;
	std::uint32_t Slot = 0;
	// Bytes of a push-constant block; unused otherwise.
	std::uint32_t Size = 0;

	static FGpuBindingLayoutItem Texture(std::uint32_t Slot) { return {EGpuBindingType::Texture, Slot, 0}; }
	static FGpuBindingLayoutItem Sampler(std::uint32_t Slot) { return {EGpuBindingType::Sampler, Slot, 0}; }
	static FGpuBindingLayoutItem ConstantBuffer(std::uint32_t Slot)
	{
		return {EGpuBindingType::ConstantBuffer, Slot, 0};
	}
	static FGpuBindingLayoutItem StructuredBuffer(std::uint32_t Slot)
	{
		return {EGpuBindingType::StructuredBuffer, Slot, 0};
	}
	static FGpuBindingLayoutItem RWStructuredBuffer(std::uint32_t Slot)
	{
		return {EGpuBindingType::RWStructuredBuffer, Slot, 0};
	}
	static FGpuBindingLayoutItem PushConstants(std::uint32_t Slot, std::uint32_t Bytes)
	{
		return {EGpuBindingType::PushConstants, Slot, Bytes};
	}
};

struct FGpuBindingLayoutDesc
{
	EGpuShaderStage Visibility = EGpuShaderStage::AllGraphics;
	std::vector<FGpuBindingLayoutItem> Items;
};

class FGpuBindingLayout final : public FGpuResource
{
public:
	~FGpuBindingLayout() override;
	const FGpuBindingLayoutDesc& GetDesc() const { return Desc; }

private:
	friend class FGpuDevice;
	friend class FGpuCommandList;
	FGpuBindingLayout(VkDevice InDevice, FGpuBindingLayoutDesc InDesc) : Device(InDevice), Desc(std::move(InDesc)) {}

	VkDevice Device = VK_NULL_HANDLE;
	FGpuBindingLayoutDesc Desc;
	VkDescriptorSetLayout SetLayout = VK_NULL_HANDLE;
};

struct FGpuBindingSetItem
{
	EGpuBindingType Type = EGpuBindingType::Texture;
	std::uint32_t Slot = 0;
	std::shared_ptr<FGpuTexture> Texture;
	std::shared_ptr<FGpuBuffer> Buffer;
	std::shared_ptr<FGpuSampler> Sampler;
	std::uint32_t Size = 0;

	static FGpuBindingSetItem MakeTexture(std::uint32_t Slot, std::shared_ptr<FGpuTexture> InTexture);
	static FGpuBindingSetItem MakeSampler(std::uint32_t Slot, std::shared_ptr<FGpuSampler> InSampler);
	static FGpuBindingSetItem MakeConstantBuffer(std::uint32_t Slot, std::shared_ptr<FGpuBuffer> InBuffer);
	static FGpuBindingSetItem MakeStructuredBuffer(std::uint32_t Slot, std::shared_ptr<FGpuBuffer> InBuffer);
	static FGpuBindingSetItem MakeRWStructuredBuffer(std::uint32_t Slot, std::shared_ptr<FGpuBuffer> InBuffer);
	static FGpuBindingSetItem MakePushConstants(std::uint32_t Slot, std::uint32_t Bytes);
};

struct FGpuBindingSetDesc
{
	std::vector<FGpuBindingSetItem> Items;
};

class FGpuBindingSet final : public FGpuResource
{
public:
	~FGpuBindingSet() override;
	const FGpuBindingSetDesc& GetDesc() const { return Desc; }
	const std::shared_ptr<FGpuBindingLayout>& GetLayout() const { return Layout; }

private:
	friend class FGpuDevice;
	friend class FGpuCommandList;
	FGpuBindingSet(VkDevice InDevice, FGpuBindingSetDesc InDesc, std::shared_ptr<FGpuBindingLayout> InLayout)
	    : Device(InDevice), Desc(std::move(InDesc)), Layout(std::move(InLayout))
	{
	}

	VkDevice Device = VK_NULL_HANDLE;
	FGpuBindingSetDesc Desc;
	std::shared_ptr<FGpuBindingLayout> Layout;
	VkDescriptorPool Pool = VK_NULL_HANDLE;
	VkDescriptorSet Set = VK_NULL_HANDLE;
};

using FGpuBindingLayoutRef = std::shared_ptr<FGpuBindingLayout>;
using FGpuBindingSetRef = std::shared_ptr<FGpuBindingSet>;
