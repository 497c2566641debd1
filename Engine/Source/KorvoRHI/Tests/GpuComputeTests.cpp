/*
 * Fills a buffer from a compute shader and shows it with a full-screen draw, both recorded in one
 * command list, so the pixels read back prove that the draw saw the finished writes. The buffer is
 * bound twice, through a writable set for the dispatch and a read-only set for the pixel shader.
 */
#include "GpuTestFixture.h"
#include "GpuTestShaders.h"

TEST_F(FGpuDeviceTest, ComputeDispatchWritesABufferThatADrawReads)
{
	// The bytes are handed to the shader as they lie here, so the order and size of the fields
	// must match its push constant block.
	struct FPush
	{
		std::uint32_t Count;
		std::uint32_t Base;
	};
	FGpuBufferDesc BufferDesc;
	// One entry for each pixel of the 8x8 target.
	BufferDesc.ByteSize = 64 * sizeof(std::uint32_t);
	BufferDesc.bIsStructuredBuffer = true;
	BufferDesc.bCanHaveUavs = true;
	BufferDesc.DebugName = "Values";
	FGpuBufferRef Values = Device().CreateBuffer(BufferDesc);
	ASSERT_NE(Values, nullptr);

	FGpuBindingLayoutDesc WriteLayoutDesc;
	WriteLayoutDesc.Visibility = EGpuShaderStage::Compute;
	WriteLayoutDesc.Items = {FGpuBindingLayoutItem::PushConstants(0, sizeof(FPush)),
	                         FGpuBindingLayoutItem::RWStructuredBuffer(0)};
	FGpuBindingLayoutRef WriteLayout = Device().CreateBindingLayout(WriteLayoutDesc);
	FGpuBindingSetRef WriteSet = Device().CreateBindingSet({{FGpuBindingSetItem::MakePushConstants(0, sizeof(FPush)),
	                                                         FGpuBindingSetItem::MakeRWStructuredBuffer(0, Values)}},
	                                                       WriteLayout);
	ASSERT_NE(WriteSet, nullptr);
	FGpuComputePipelineRef Fill = Device().CreateComputePipeline(
	    {MakeShader(EGpuShaderStage::Compute, GetTestFillBufferComputeSpirv()), {WriteLayout}});
	ASSERT_NE(Fill, nullptr);

	FTestTarget Target = MakeTarget(8, 8);
	FGpuBindingLayoutDesc ReadLayoutDesc;
	ReadLayoutDesc.Visibility = EGpuShaderStage::Pixel;
	ReadLayoutDesc.Items = {FGpuBindingLayoutItem::StructuredBuffer(0)};
	FGpuBindingLayoutRef ReadLayout = Device().CreateBindingLayout(ReadLayoutDesc);
	FGpuBindingSetRef ReadSet =
	    Device().CreateBindingSet({{FGpuBindingSetItem::MakeStructuredBuffer(0, Values)}}, ReadLayout);
	FGpuGraphicsPipelineDesc ShowDesc;
	ShowDesc.VertexShader = MakeShader(EGpuShaderStage::Vertex, GetTestFullScreenVertexSpirv());
	ShowDesc.PixelShader = MakeShader(EGpuShaderStage::Pixel, GetTestShowBufferFragmentSpirv());
	ShowDesc.RenderState.Raster.CullMode = EGpuCullMode::None;
	ShowDesc.BindingLayouts = {ReadLayout};
	FGpuGraphicsPipelineRef Show = Device().CreateGraphicsPipeline(ShowDesc, Target.Framebuffer->GetInfo());
	ASSERT_NE(Show, nullptr);

	FGpuCommandListRef List = Device().CreateCommandList();
	List->Open();
	List->SetComputeState({Fill.get(), {WriteSet.get()}});
	// With a base of 5, entry 0 becomes 5 and entry 63 becomes 63 * 3 + 5 = 194, which still fits
	// the 8-bit red channel.
	const FPush Push{64, 5};
	List->SetPushConstants(&Push, sizeof(Push));
	List->Dispatch(1);
	FGpuGraphicsState State;
	State.Pipeline = Show.get();
	State.Framebuffer = Target.Framebuffer.get();
	State.Bindings = {ReadSet.get()};
	State.Viewport = FGpuViewport::FromSize(8.0f, 8.0f);
	// No barrier is requested between the dispatch and this draw. The command list itself has to
	// make the compute writes visible to the pixel shader, or stale entries would show up.
	List->SetGraphicsState(State);
	List->Draw({3});
	List->Close();
	ExecuteAndWait(*List);

	const std::vector<FRgba8> Pixels = ReadPixels(*Target.Color);
	ASSERT_EQ(Pixels.size(), 64u);
	for (std::uint32_t Index = 0; Index < 64; ++Index)
	{
		EXPECT_EQ(Pixels[Index], (FRgba8{static_cast<std::uint8_t>(Index * 3 + 5), 0, 0, 255})) << "entry " << Index;
	}
}
