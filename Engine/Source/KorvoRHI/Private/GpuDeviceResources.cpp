/*
 * Creates the device's buffers, textures, samplers, shaders, input layouts and framebuffers. Most
 * methods share one shape: validate the description, construct the wrapper object, let Vulkan
 * write the handle straight into it, and return null once a step fails. Buffers and textures also
 * need memory, which is allocated from the requirements of the new handle and bound before further
 * use. Textures feed the later steps: framebuffers make their own views of them, while shader
 * reads use the view made along with the texture.
 */
#include "KorvoRHI/GpuDevice.h"

#include "GpuVulkanMapping.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{
// The image type alone cannot tell arrays and cubes from plain 2D images, so the view type carries
// that distinction. A value outside the enumerators falls back to 2D.
VkImageViewType GetViewType(EGpuTextureDimension Dimension)
{
	switch (Dimension)
	{
	case EGpuTextureDimension::Texture2D:
		return VK_IMAGE_VIEW_TYPE_2D;
	case EGpuTextureDimension::Texture2DArray:
		return VK_IMAGE_VIEW_TYPE_2D_ARRAY;
	case EGpuTextureDimension::Texture3D:
		return VK_IMAGE_VIEW_TYPE_3D;
	case EGpuTextureDimension::TextureCube:
		return VK_IMAGE_VIEW_TYPE_CUBE;
	case EGpuTextureDimension::TextureCubeArray:
		return VK_IMAGE_VIEW_TYPE_CUBE_ARRAY;
	}
	return VK_IMAGE_VIEW_TYPE_2D;
}

// Empty when the description can be made; otherwise why not.
std::string ValidateTextureDesc(const FGpuTextureDesc& Desc)
{
	if (Desc.Format == EGpuFormat::Unknown || ToVkFormat(Desc.Format) == VK_FORMAT_UNDEFINED)
	{
		return fmt::format("Texture '{}' has no format.", Desc.DebugName);
	}
	// Vulkan accepts no zero extent, mip count or layer count. This test also has to precede the
	// cube test, where 0 slices would pass as a multiple of 6.
	if (Desc.Width == 0 || Desc.Height == 0 || Desc.Depth == 0 || Desc.MipLevels == 0 || Desc.ArraySize == 0)
	{
		return fmt::format("Texture '{}' has a zero size ({}x{}x{}, {} slices, {} mips).", Desc.DebugName, Desc.Width,
		                   Desc.Height, Desc.Depth, Desc.ArraySize, Desc.MipLevels);
	}
	const bool bCube =
	    Desc.Dimension == EGpuTextureDimension::TextureCube || Desc.Dimension == EGpuTextureDimension::TextureCubeArray;
	// A single cube needs exactly 6 slices, a cube array any multiple of 6: 12 slices make two
	// cubes, 8 are refused.
	if ((Desc.Dimension == EGpuTextureDimension::TextureCube && Desc.ArraySize != 6) ||
	    (bCube && Desc.ArraySize % 6 != 0))
	{
		return fmt::format("Cube texture '{}' has {} slices, which is not 6 per cube.", Desc.DebugName, Desc.ArraySize);
	}
	// Vulkan allows only one array layer in a 3D image; its third dimension is given by Depth.
	if (Desc.Dimension == EGpuTextureDimension::Texture3D && Desc.ArraySize != 1)
	{
		return fmt::format("3D texture '{}' cannot have {} slices.", Desc.DebugName, Desc.ArraySize);
	}
	return std::string();
}
} // namespace

// The handle has to exist before its memory needs can be asked for, so the order is create, query,
// allocate, bind.
FGpuBufferRef FGpuDevice::CreateBuffer(const FGpuBufferDesc& BufferDesc)
{
	if (BufferDesc.ByteSize == 0)
	{
		Report(EGpuMessageSeverity::Error, fmt::format("Buffer '{}' has a size of 0 bytes.", BufferDesc.DebugName));
		return nullptr;
	}
	FGpuBufferRef Buffer(new FGpuBuffer(Desc.Device, BufferDesc));
	VkBufferCreateInfo Info{};
	Info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
	Info.size = BufferDesc.ByteSize;
	// Every buffer can be the source and the target of copies, whatever its other uses. The flags
	// below only add to this.
	Info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
	if (BufferDesc.bIsVertexBuffer)
	{
		Info.usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
	}
	if (BufferDesc.bIsIndexBuffer)
	{
		Info.usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
	}
	if (BufferDesc.bIsConstantBuffer)
	{
		Info.usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
	}
	// Read-only and read-write structured buffers are both storage buffers in Vulkan, so either
	// flag sets the same bit once.
	if (BufferDesc.bIsStructuredBuffer || BufferDesc.bCanHaveUavs)
	{
		Info.usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
	}
	if (!Check(vkCreateBuffer(Desc.Device, &Info, nullptr, &Buffer->Buffer), "create a buffer", BufferDesc.DebugName))
	{
		// A handle left undefined by the failed call must not remain in the object that is about
		// to be released.
		Buffer->Buffer = VK_NULL_HANDLE;
		return nullptr;
	}
	VkMemoryRequirements Requirements{};
	vkGetBufferMemoryRequirements(Desc.Device, Buffer->Buffer, &Requirements);
	Buffer->Memory =
	    AllocateMemory(Requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, EGpuMemoryUse::Buffer, BufferDesc.DebugName);
	// A null Memory signals that the allocation failed, and the short circuit then skips the bind.
	// Binding uses the offset that AllocateMemory returned, not 0.
	if (Buffer->Memory.Memory == VK_NULL_HANDLE ||
	    !Check(vkBindBufferMemory(Desc.Device, Buffer->Buffer, Buffer->Memory.Memory, Buffer->Memory.Offset),
	           "bind buffer memory", BufferDesc.DebugName))
	{
		return nullptr;
	}
	// Counted only after every step has succeeded.
	++Stats.BuffersCreated;
	return Buffer;
}

// Follows the same create, allocate and bind order as CreateBuffer, with a view at the end for
// textures that shaders read.
FGpuTextureRef FGpuDevice::CreateTexture(const FGpuTextureDesc& TextureDesc)
{
	if (const std::string Problem = ValidateTextureDesc(TextureDesc); !Problem.empty())
	{
		Report(EGpuMessageSeverity::Error, Problem);
		return nullptr;
	}
	const bool bDepth = GetGpuFormatInfo(TextureDesc.Format).bIsDepth;
	FGpuTextureRef Texture(new FGpuTexture(Desc.Device, TextureDesc));
	VkImageCreateInfo Info{};
	Info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
	// Cubes and arrays are 2D images with several layers.
	Info.imageType = TextureDesc.Dimension == EGpuTextureDimension::Texture3D ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D;
	if (TextureDesc.Dimension == EGpuTextureDimension::TextureCube ||
	    TextureDesc.Dimension == EGpuTextureDimension::TextureCubeArray)
	{
		// Without this flag Vulkan allows no cube view of the image.
		Info.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
	}
	Info.format = ToVkFormat(TextureDesc.Format);
	Info.extent = {TextureDesc.Width, TextureDesc.Height, TextureDesc.Depth};
	Info.mipLevels = TextureDesc.MipLevels;
	Info.arrayLayers = TextureDesc.ArraySize;
	Info.samples = VK_SAMPLE_COUNT_1_BIT;
	Info.tiling = VK_IMAGE_TILING_OPTIMAL;
	Info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
	if (TextureDesc.bIsShaderResource)
	{
		Info.usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
	}
	if (TextureDesc.bIsRenderTarget)
	{
		// The attachment usage depends on the format, since a depth format cannot be a colour
		// attachment or the reverse.
		Info.usage |= bDepth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
	}
	// The contents start undefined, and the image needs a layout transition before its first use.
	Info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
	if (!Check(vkCreateImage(Desc.Device, &Info, nullptr, &Texture->Image), "create a texture", TextureDesc.DebugName))
	{
		Texture->Image = VK_NULL_HANDLE;
		return nullptr;
	}
	VkMemoryRequirements Requirements{};
	vkGetImageMemoryRequirements(Desc.Device, Texture->Image, &Requirements);
	Texture->Memory =
	    AllocateMemory(Requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, EGpuMemoryUse::Image, TextureDesc.DebugName);
	if (Texture->Memory.Memory == VK_NULL_HANDLE ||
	    !Check(vkBindImageMemory(Desc.Device, Texture->Image, Texture->Memory.Memory, Texture->Memory.Offset),
	           "bind texture memory", TextureDesc.DebugName))
	{
		return nullptr;
	}
	// Vulkan requires memory to be bound before a view is made, so this comes after the bind.
	// Textures without the flag get no ShaderView, and CreateBindingSet refuses them.
	if (TextureDesc.bIsShaderResource)
	{
		VkImageViewCreateInfo View{};
		View.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
		View.image = Texture->Image;
		View.viewType = GetViewType(TextureDesc.Dimension);
		View.format = Info.format;
		// The view spans all mips and all layers; a cube array of 12 slices is seen as two cubes.
		View.subresourceRange = {GetAspect(TextureDesc.Format), 0, TextureDesc.MipLevels, 0, TextureDesc.ArraySize};
		if (!Check(vkCreateImageView(Desc.Device, &View, nullptr, &Texture->ShaderView), "create a texture view",
		           TextureDesc.DebugName))
		{
			Texture->ShaderView = VK_NULL_HANDLE;
			return nullptr;
		}
	}
	++Stats.TexturesCreated;
	return Texture;
}

// Wraps an image made elsewhere: no memory is allocated, no view is made and TexturesCreated does
// not change. The description is trusted to match the image, as only its own values are validated.
FGpuTextureRef FGpuDevice::CreateTextureForNativeImage(VkImage Image, const FGpuTextureDesc& TextureDesc)
{
	if (Image == VK_NULL_HANDLE)
	{
		Report(EGpuMessageSeverity::Error, fmt::format("Texture '{}' wraps no image.", TextureDesc.DebugName));
		return nullptr;
	}
	if (const std::string Problem = ValidateTextureDesc(TextureDesc); !Problem.empty())
	{
		Report(EGpuMessageSeverity::Error, Problem);
		return nullptr;
	}
	FGpuTextureDesc WrappedDesc = TextureDesc;
	// Swapchain images are made for drawing into, never for sampling.
	WrappedDesc.bIsShaderResource = false;
	FGpuTextureRef Texture(new FGpuTexture(Desc.Device, WrappedDesc));
	Texture->Image = Image;
	// Marks the image as belonging to someone else, unlike one made by CreateTexture.
	Texture->bOwnsImage = false;
	return Texture;
}

FGpuSamplerRef FGpuDevice::CreateSampler(const FGpuSamplerDesc& SamplerDesc)
{
	FGpuSamplerRef Sampler(new FGpuSampler(Desc.Device, SamplerDesc));
	VkSamplerCreateInfo Info{};
	Info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
	Info.magFilter = ToVkFilter(SamplerDesc.MagFilter);
	Info.minFilter = ToVkFilter(SamplerDesc.MinFilter);
	Info.mipmapMode =
	    SamplerDesc.MipFilter == EGpuFilter::Linear ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
	Info.addressModeU = ToVkAddressMode(SamplerDesc.AddressU);
	Info.addressModeV = ToVkAddressMode(SamplerDesc.AddressV);
	Info.addressModeW = ToVkAddressMode(SamplerDesc.AddressW);
	// Limits the request to what the device offers: 16 on a device with a limit of 8 gives 8, and
	// 0 gives 1. std::clamp requires MaxSamplerAnisotropy to be at least 1.
	Info.maxAnisotropy = std::clamp(SamplerDesc.MaxAnisotropy, 1.0f, MaxSamplerAnisotropy);
	// A value of 1 means no anisotropic filtering, so the feature is only enabled above it.
	Info.anisotropyEnable = Info.maxAnisotropy > 1.0f ? VK_TRUE : VK_FALSE;
	Info.minLod = 0.0f;
	// No upper limit, so sampling can reach the smallest mip of any texture.
	Info.maxLod = VK_LOD_CLAMP_NONE;
	// Matters only for address modes that clamp to the border.
	Info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
	if (!Check(vkCreateSampler(Desc.Device, &Info, nullptr, &Sampler->Sampler), "create a sampler", "sampler"))
	{
		Sampler->Sampler = VK_NULL_HANDLE;
		return nullptr;
	}
	return Sampler;
}

FGpuShaderRef FGpuDevice::CreateShader(const FGpuShaderDesc& ShaderDesc, std::span<const std::uint32_t> Words)
{
	constexpr std::uint32_t SpirvMagic = 0x07230203u;
	// A SPIR-V header is 5 words long and starts with the magic number. The size is tested first
	// so that Words[0] exists. A module in the opposite byte order reads as 0x03022307 and is
	// refused. The instructions after the header are not examined.
	if (Words.size() < 5 || Words[0] != SpirvMagic)
	{
		Report(EGpuMessageSeverity::Error, fmt::format("Shader '{}' is not a SPIR-V module.", ShaderDesc.DebugName));
		return nullptr;
	}
	FGpuShaderRef Shader(new FGpuShader(Desc.Device, ShaderDesc));
	VkShaderModuleCreateInfo Info{};
	Info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
	// Vulkan wants the size in bytes, not words: 5 words are 20 bytes.
	Info.codeSize = Words.size_bytes();
	Info.pCode = Words.data();
	if (!Check(vkCreateShaderModule(Desc.Device, &Info, nullptr, &Shader->Module), "create a shader",
	           ShaderDesc.DebugName))
	{
		Shader->Module = VK_NULL_HANDLE;
		return nullptr;
	}
	return Shader;
}

// Derives Vulkan's attribute and buffer binding lists from one attribute list. An attribute's
// position in the list is its shader location, so reordering the list changes what the shader
// reads. No device call is made here.
FGpuInputLayoutRef FGpuDevice::CreateInputLayout(std::vector<FGpuVertexAttribute> Attributes)
{
	// The list is moved into the layout, so the loop has to read Layout->Attributes; the parameter
	// no longer holds it.
	FGpuInputLayoutRef Layout(new FGpuInputLayout(std::move(Attributes)));
	for (std::size_t Location = 0; Location < Layout->Attributes.size(); ++Location)
	{
		const FGpuVertexAttribute& Attribute = Layout->Attributes[Location];
		if (ToVkFormat(Attribute.Format) == VK_FORMAT_UNDEFINED)
		{
			Report(EGpuMessageSeverity::Error, fmt::format("Vertex attribute '{}' has no format.", Attribute.Name));
			return nullptr;
		}
		Layout->VulkanAttributes.push_back(
		    VkVertexInputAttributeDescription{static_cast<std::uint32_t>(Location), Attribute.BufferIndex,
		                                      ToVkFormat(Attribute.Format), Attribute.Offset});
		// Several attributes may share a buffer but Vulkan wants one binding per buffer. The first
		// attribute sets stride and rate, later ones must agree: two attributes with stride 24 in
		// buffer 0 make one binding, and a third with stride 32 is refused. A mix of per-vertex
		// and per-instance data in one buffer is refused with the same message.
		auto Binding = std::find_if(Layout->Bindings.begin(), Layout->Bindings.end(),
		                            [&](const VkVertexInputBindingDescription& Entry)
		                            { return Entry.binding == Attribute.BufferIndex; });
		const VkVertexInputRate Rate =
		    Attribute.bIsInstanced ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX;
		if (Binding == Layout->Bindings.end())
		{
			Layout->Bindings.push_back(
			    VkVertexInputBindingDescription{Attribute.BufferIndex, Attribute.ElementStride, Rate});
		}
		else if (Binding->stride != Attribute.ElementStride || Binding->inputRate != Rate)
		{
			Report(EGpuMessageSeverity::Error,
			       fmt::format("Vertex attribute '{}' disagrees with the stride of buffer {}.", Attribute.Name,
			                   Attribute.BufferIndex));
			return nullptr;
		}
	}
	return Layout;
}

FGpuFramebufferRef FGpuDevice::CreateFramebuffer(const FGpuFramebufferDesc& FramebufferDesc)
{
	FGpuFramebufferRef Framebuffer(new FGpuFramebuffer(Desc.Device, FramebufferDesc));
	bool bHasSize = false;
	// Checks one attachment, settles or compares the framebuffer size, and creates the view. The
	// texture must not be null, which the callers below test first.
	auto AddView = [&](const FGpuFramebufferAttachment& Attachment, VkImageView& OutView)
	{
		const FGpuTextureDesc& TextureDesc = Attachment.Texture->GetDesc();
		if (!TextureDesc.bIsRenderTarget || Attachment.Slice.Mip >= TextureDesc.MipLevels ||
		    Attachment.Slice.ArraySlice >= TextureDesc.ArraySize)
		{
			Report(EGpuMessageSeverity::Error,
			       fmt::format("Texture '{}' cannot be a framebuffer attachment at mip {} of slice {}.",
			                   TextureDesc.DebugName, Attachment.Slice.Mip, Attachment.Slice.ArraySlice));
			return false;
		}
		// Each mip halves the size but never goes below 1: mip 7 of a 256x64 texture is 2x1,
		// because 64 >> 7 would give 0.
		const std::uint32_t Width = std::max(TextureDesc.Width >> Attachment.Slice.Mip, 1u);
		const std::uint32_t Height = std::max(TextureDesc.Height >> Attachment.Slice.Mip, 1u);
		// The first attachment fixes the size and all later ones must equal it at their chosen
		// mip, so a 512 texture at mip 1 fits beside a 256 texture at mip 0.
		if (bHasSize && (Width != Framebuffer->Width || Height != Framebuffer->Height))
		{
			Report(EGpuMessageSeverity::Error,
			       fmt::format("Framebuffer attachment '{}' is {}x{}, the others {}x{}.", TextureDesc.DebugName, Width,
			                   Height, Framebuffer->Width, Framebuffer->Height));
			return false;
		}
		bHasSize = true;
		Framebuffer->Width = Width;
		Framebuffer->Height = Height;
		VkImageViewCreateInfo View{};
		View.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
		View.image = Attachment.Texture->Image;
		// A single mip of a single slice is drawn into, so the view is 2D even for an array or a
		// cube face.
		View.viewType = VK_IMAGE_VIEW_TYPE_2D;
		View.format = ToVkFormat(TextureDesc.Format);
		View.subresourceRange = {GetAspect(TextureDesc.Format), Attachment.Slice.Mip, 1, Attachment.Slice.ArraySlice,
		                         1};
		if (!Check(vkCreateImageView(Desc.Device, &View, nullptr, &OutView), "create an attachment view",
		           TextureDesc.DebugName))
		{
			OutView = VK_NULL_HANDLE;
			return false;
		}
		return true;
	};
	for (const FGpuFramebufferAttachment& Attachment : FramebufferDesc.ColorAttachments)
	{
		// The null test comes first because the format is read through the texture. Depth formats
		// belong in DepthAttachment.
		if (Attachment.Texture == nullptr || GetGpuFormatInfo(Attachment.Texture->GetDesc().Format).bIsDepth)
		{
			Report(EGpuMessageSeverity::Error, "A framebuffer colour attachment is missing or has a depth format.");
			return nullptr;
		}
		VkImageView View = VK_NULL_HANDLE;
		if (!AddView(Attachment, View))
		{
			return nullptr;
		}
		// View and format are appended together, so the same index in both lists means the same
		// attachment.
		Framebuffer->ColorViews.push_back(View);
		Framebuffer->Info.ColorFormats.push_back(Attachment.Texture->GetDesc().Format);
	}
	// Depth is optional. It goes through AddView too, so it must match the size of the colour
	// attachments, or sets the size when there are none.
	if (FramebufferDesc.DepthAttachment.Texture != nullptr)
	{
		if (!GetGpuFormatInfo(FramebufferDesc.DepthAttachment.Texture->GetDesc().Format).bIsDepth)
		{
			Report(EGpuMessageSeverity::Error, "A framebuffer depth attachment has a colour format.");
			return nullptr;
		}
		if (!AddView(FramebufferDesc.DepthAttachment, Framebuffer->DepthView))
		{
			return nullptr;
		}
		Framebuffer->Info.DepthFormat = FramebufferDesc.DepthAttachment.Texture->GetDesc().Format;
	}
	// The flag is still false only if there was neither a colour nor a depth attachment; depth
	// alone is enough.
	if (!bHasSize)
	{
		Report(EGpuMessageSeverity::Error, "A framebuffer needs at least one attachment.");
		return nullptr;
	}
	return Framebuffer;
}
