/*
 * Gives each device test its own context and the helpers to create resources, run recorded work
 * and read pixels back. SetUp must have made a context before a helper is used, since Device()
 * dereferences it.
 */
#include "GpuTestFixture.h"

#include "TexturePixels.h"

void FGpuDeviceTest::SetUp()
{
	std::string Reason;
	Context = FGpuTestContext::Create(Reason);
	if (Context == nullptr)
	{
		GTEST_SKIP() << "No Vulkan device: " << Reason;
	}
}

void FGpuDeviceTest::TearDown()
{
	// GoogleTest runs TearDown after a skipped SetUp too, so the context may be null here.
	if (Context != nullptr)
	{
		// Waiting and collecting come before the error check, so errors reported while finished
		// work is released still fail this test.
		Device().WaitForIdle();
		Device().RunGarbageCollection();
		EXPECT_TRUE(TakeErrors().empty()) << "the GPU layer or Vulkan validation reported errors";
	}
}

FTestTarget FGpuDeviceTest::MakeTarget(std::uint32_t Width, std::uint32_t Height, bool bWithDepth, EGpuFormat Format)
{
	FTestTarget Target;
	FGpuTextureDesc ColorDesc;
	ColorDesc.Width = Width;
	ColorDesc.Height = Height;
	ColorDesc.Format = Format;
	ColorDesc.bIsRenderTarget = true;
	ColorDesc.InitialState = EGpuResourceState::ShaderResource;
	ColorDesc.DebugName = "TestColor";
	Target.Color = Device().CreateTexture(ColorDesc);
	FGpuFramebufferDesc FramebufferDesc;
	FramebufferDesc.ColorAttachments.push_back({Target.Color, {}});
	if (bWithDepth)
	{
		// Size and render target flag are copied from the colour texture, so both attachments
		// match in extent; only format, state and name differ.
		FGpuTextureDesc DepthDesc = ColorDesc;
		DepthDesc.Format = EGpuFormat::D32;
		DepthDesc.InitialState = EGpuResourceState::DepthWrite;
		DepthDesc.DebugName = "TestDepth";
		Target.Depth = Device().CreateTexture(DepthDesc);
		FramebufferDesc.DepthAttachment = {Target.Depth, {}};
	}
	Target.Framebuffer = Device().CreateFramebuffer(FramebufferDesc);
	EXPECT_NE(Target.Framebuffer, nullptr);
	return Target;
}

FGpuShaderRef FGpuDeviceTest::MakeShader(EGpuShaderStage Stage, std::span<const std::uint32_t> Words)
{
	FGpuShaderDesc Desc;
	Desc.Stage = Stage;
	Desc.DebugName = "TestShader";
	FGpuShaderRef Shader = Device().CreateShader(Desc, Words);
	EXPECT_NE(Shader, nullptr);
	return Shader;
}

std::vector<FRgba8> FGpuDeviceTest::ReadPixels(FGpuTexture& Texture, FGpuTextureSlice Slice)
{
	return ReadTexturePixels(Device(), Texture, Slice);
}

void FGpuDeviceTest::ExecuteAndWait(FGpuCommandList& List)
{
	// A failed assertion leaves only this helper; the calling test carries on with the failure
	// recorded.
	ASSERT_TRUE(Device().ExecuteCommandList(List));
	Device().WaitForIdle();
	Device().RunGarbageCollection();
}
