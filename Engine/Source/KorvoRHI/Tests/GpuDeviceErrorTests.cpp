/*
 * Checks the mapping from register slots to binding numbers and how the device reports misuse. Bad
 * descriptions must give a null object and exactly one message, which the fixture collects and
 * TakeErrors hands over. The last test goes past the wrapper and calls Vulkan directly, to show
 * that messages from the validation layer arrive in the same collection.
 */
#include "GpuTestFixture.h"

#include <gmock/gmock.h>

#include <functional>

TEST(GpuBindingNumberTest, RegisterClassesMapToFixedBindings)
{
	struct FCase
	{
		EGpuBindingType Type;
		std::uint32_t Slot;
		std::uint32_t Binding;
	};
	// Textures and structured buffers start at binding 0, samplers at 128, constant buffers at 256
	// and writable structured buffers at 384. Sampler slot 12 therefore becomes 128 + 12 = 140.
	const FCase Cases[] = {{EGpuBindingType::Texture, 3, 3},
	                       {EGpuBindingType::StructuredBuffer, 2, 2},
	                       {EGpuBindingType::Sampler, 12, 140},
	                       {EGpuBindingType::ConstantBuffer, 1, 257},
	                       {EGpuBindingType::RWStructuredBuffer, 0, 384}};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(GetGpuBindingNumber(Case.Type, Case.Slot), Case.Binding) << "slot " << Case.Slot;
	}
}

TEST_F(FGpuDeviceTest, InvalidDescriptionsGiveNullAndOneMessage)
{
	// The layout and texture made here are valid and shared by the cases below. A message raised
	// while making them would be counted against the first case.
	FGpuBindingLayoutDesc LayoutDesc;
	LayoutDesc.Items = {FGpuBindingLayoutItem::Texture(0), FGpuBindingLayoutItem::Sampler(0)};
	FGpuBindingLayoutRef Layout = Device().CreateBindingLayout(LayoutDesc);
	ASSERT_NE(Layout, nullptr);
	FGpuTextureDesc TextureDesc;
	TextureDesc.Format = EGpuFormat::RGBA8_UNORM;
	TextureDesc.DebugName = "Plain";
	FGpuTextureRef Texture = Device().CreateTexture(TextureDesc);

	struct FCase
	{
		const char* Name;
		// Deferred as a function so that the faulty call runs inside the loop, right before its
		// messages are taken.
		std::function<bool()> bCreatesNull;
		std::string Message;
	};
	const std::vector<FCase> Cases = {
	    {"empty buffer",
	     [&]
	     {
		     FGpuBufferDesc Desc;
		     Desc.DebugName = "Empty";
		     return Device().CreateBuffer(Desc) == nullptr;
	     },
	     "Buffer 'Empty' has a size of 0 bytes."},
	    {"cube of five faces",
	     [&]
	     {
		     // Starts from the valid description, so the slice count of 5 is the only thing wrong.
		     FGpuTextureDesc Desc = TextureDesc;
		     Desc.Dimension = EGpuTextureDimension::TextureCube;
		     Desc.ArraySize = 5;
		     Desc.DebugName = "Sky";
		     return Device().CreateTexture(Desc) == nullptr;
	     },
	     "Cube texture 'Sky' has 5 slices, which is not 6 per cube."},
	    {"texture without format",
	     [&]
	     {
		     FGpuTextureDesc Desc;
		     Desc.DebugName = "Formless";
		     return Device().CreateTexture(Desc) == nullptr;
	     },
	     "Texture 'Formless' has no format."},
	    {"shader that is not SPIR-V",
	     [&]
	     {
		     // Five words are as long as a SPIR-V header, but the first is not the SPIR-V magic
		     // number.
		     const std::uint32_t Words[] = {1, 2, 3, 4, 5};
		     return Device().CreateShader({EGpuShaderStage::Pixel, "main", "Broken"}, Words) == nullptr;
	     },
	     "Shader 'Broken' is not a SPIR-V module."},
	    {"set missing an item",
	     [&] { return Device().CreateBindingSet({{FGpuBindingSetItem::MakeTexture(0, Texture)}}, Layout) == nullptr; },
	     "The binding set has no sampler for slot 0 of its layout."},
	    {"set with an item its layout lacks",
	     [&]
	     {
		     // Both items of the layout are present, which leaves the extra texture in slot 1 as
		     // the only fault.
		     return Device().CreateBindingSet({{FGpuBindingSetItem::MakeTexture(0, Texture),
		                                        FGpuBindingSetItem::MakeSampler(0, Device().CreateSampler({})),
		                                        FGpuBindingSetItem::MakeTexture(1, Texture)}},
		                                      Layout) == nullptr;
	     },
	     "The binding set's texture in slot 1 is not in its layout."},
	    {"constant buffer slot given a vertex buffer",
	     [&]
	     {
		     FGpuBindingLayoutDesc Desc;
		     Desc.Items = {FGpuBindingLayoutItem::ConstantBuffer(2)};
		     FGpuBufferDesc BufferDesc;
		     BufferDesc.ByteSize = 16;
		     // The size would do for a constant buffer; the missing constant buffer usage is what
		     // gets the set rejected.
		     BufferDesc.bIsVertexBuffer = true;
		     return Device().CreateBindingSet(
		                {{FGpuBindingSetItem::MakeConstantBuffer(2, Device().CreateBuffer(BufferDesc))}},
		                Device().CreateBindingLayout(Desc)) == nullptr;
	     },
	     "Slot 2 of the binding set (constant buffer) needs a buffer made for a constant buffer."},
	    {"duplicate binding",
	     [&]
	     {
		     FGpuBindingLayoutDesc Desc;
		     // These are different types, but both map to binding 4 because they share one number
		     // range.
		     Desc.Items = {FGpuBindingLayoutItem::Texture(4), FGpuBindingLayoutItem::StructuredBuffer(4)};
		     return Device().CreateBindingLayout(Desc) == nullptr;
	     },
	     "Binding 4 (structured buffer slot 4) appears twice in a binding layout."},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_TRUE(Case.bCreatesNull()) << Case.Name;
		// Taking the messages after each case also clears the way for the next; a leftover or
		// second message would break the one-element match.
		EXPECT_THAT(TakeErrors(), ::testing::ElementsAre(Case.Message)) << Case.Name;
	}
}

TEST_F(FGpuDeviceTest, ValidationErrorsReachTheMessageCallback)
{
	if (!IsTestValidationEnabled())
	{
		GTEST_SKIP() << "validation is off (KORVO_TEST_VALIDATION unset or the layer is missing)";
	}
	VkBufferCreateInfo Info{};
	Info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
	// Vulkan requires a size greater than zero. CreateBuffer turns such a size down with its own
	// message, so the layer is reached only by calling Vulkan directly.
	Info.size = 0;
	Info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
	VkBuffer Buffer = VK_NULL_HANDLE;
	vkCreateBuffer(Device().GetVulkanDevice(), &Info, nullptr, &Buffer);
	// Vulkan accepts a null handle here, so this works whether or not the create call gave a
	// buffer.
	vkDestroyBuffer(Device().GetVulkanDevice(), Buffer, nullptr);
	const std::vector<std::string> Errors = TakeErrors();
	ASSERT_FALSE(Errors.empty());
	EXPECT_THAT(Errors[0], ::testing::HasSubstr("VUID-VkBufferCreateInfo-size"));
}
