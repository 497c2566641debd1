/*
 * Draws small triangles into offscreen targets and compares the pixels read back, covering
 * orientation, winding, depth, scissor, blending and buffer updates between draws. The fixture
 * supplies a pipeline with per-vertex colour and a helper that clears, draws and reads back in one
 * call; tests that need other shaders or finer control record their own command lists. The order
 * of recording matters throughout, since writes, clears and state changes must affect exactly the
 * draws recorded after them.
 */
#include "GpuTestFixture.h"
#include "GpuTestShaders.h"

#include <gmock/gmock.h>

namespace
{
// Seven floats without padding, 28 bytes in all. The input layout below relies on the colour
// starting at byte 12, right after the position.
struct FColorVertex
{
	float Position[3];
	float Color[4];
};

// Alpha is zero too, because this is the value DrawVertices clears to, not opaque black.
constexpr FRgba8 Black = {0, 0, 0, 0};
// The colour that MakeVertex gives to its vertices, times 255: 0.2, 0.4, 0.6 and 1 become 51, 102,
// 153 and 255. With the same colour at all corners, interpolation cannot change it.
constexpr FRgba8 Teal = {51, 102, 153, 255};

class FGpuDrawTest : public FGpuDeviceTest
{
protected:
	// A pipeline of the colour shaders for the target's formats.
	FGpuGraphicsPipelineRef MakeColorPipeline(const FTestTarget& Target, EGpuCullMode Cull,
	                                          const FGpuBlendTarget& Blend = {})
	{
		// The framebuffer info ties the pipeline to the target's attachments. No depth state is
		// set, so the depth tests below depend on the default one.
		FGpuGraphicsPipelineDesc Desc;
		Desc.VertexShader = MakeShader(EGpuShaderStage::Vertex, GetTestColorVertexSpirv());
		Desc.PixelShader = MakeShader(EGpuShaderStage::Pixel, GetTestColorFragmentSpirv());
		Desc.InputLayout = Device().CreateInputLayout({
		    {"POSITION", EGpuFormat::RGB32_FLOAT, 0, 0, sizeof(FColorVertex), false},
		    {"COLOR", EGpuFormat::RGBA32_FLOAT, 0, 12, sizeof(FColorVertex), false},
		});
		Desc.RenderState.Raster.CullMode = Cull;
		// Makes counter-clockwise triangles front faces, so culling back faces keeps them and
		// drops clockwise ones.
		Desc.RenderState.Raster.bFrontCounterClockwise = true;
		Desc.RenderState.Blend[0] = Blend;
		return Device().CreateGraphicsPipeline(Desc, Target.Framebuffer->GetInfo());
	}

	FGpuBufferRef MakeVertexBuffer(const std::vector<FColorVertex>& Vertices)
	{
		// Only allocates the buffer. The caller has to record a WriteBuffer before the draw, or
		// the vertices are undefined.
		FGpuBufferDesc Desc;
		Desc.ByteSize = Vertices.size() * sizeof(FColorVertex);
		Desc.bIsVertexBuffer = true;
		Desc.InitialState = EGpuResourceState::VertexBuffer;
		Desc.DebugName = "TestVertices";
		return Device().CreateBuffer(Desc);
	}

	// Clears the target, draws the vertices and reads the colour back.
	std::vector<FRgba8> DrawVertices(FTestTarget& Target, const std::vector<FColorVertex>& Vertices, EGpuCullMode Cull,
	                                 float ClearDepth = 1.0f)
	{
		// The pipeline, buffer and list are locals, which is enough because the work is waited for
		// before the function returns.
		FGpuGraphicsPipelineRef Pipeline = MakeColorPipeline(Target, Cull);
		FGpuBufferRef Buffer = MakeVertexBuffer(Vertices);
		FGpuCommandListRef List = Device().CreateCommandList();
		List->Open();
		// The upload and the clears are recorded ahead of the draw, so it reads these vertices and
		// starts from a known image.
		List->WriteBuffer(Buffer.get(), Vertices.data(), Vertices.size() * sizeof(FColorVertex));
		List->ClearTextureFloat(Target.Color.get(), {}, {0.0f, 0.0f, 0.0f, 0.0f});
		// A target made without depth has a null depth texture, and ClearDepth then has no effect.
		if (Target.Depth != nullptr)
		{
			List->ClearDepthTexture(Target.Depth.get(), {}, ClearDepth);
		}
		FGpuGraphicsState State;
		State.Pipeline = Pipeline.get();
		State.Framebuffer = Target.Framebuffer.get();
		State.VertexBuffers = {{Buffer.get(), 0, 0}};
		State.Viewport =
		    FGpuViewport::FromSize(float(Target.Framebuffer->GetWidth()), float(Target.Framebuffer->GetHeight()));
		List->SetGraphicsState(State);
		// Draws the whole list without indices, so three vertices give one triangle.
		List->Draw({static_cast<std::uint32_t>(Vertices.size())});
		List->Close();
		ExecuteAndWait(*List);
		return ReadPixels(*Target.Color);
	}
};

// Corners in clip space; +Y is up, so "top" is the first row of the image.
constexpr float TopLeft[3] = {-1.0f, 1.0f, 0.5f};
// Taken in the order TopLeft, MiddleLeft, TopMiddle, the corners run counter-clockwise with +Y up.
constexpr float MiddleLeft[3] = {-1.0f, 0.0f, 0.5f};
constexpr float TopMiddle[3] = {0.0f, 1.0f, 0.5f};

// The third component of Position is ignored and Z takes its place, so a test can move the same
// corners to another depth.
FColorVertex MakeVertex(const float (&Position)[3], float Z = 0.5f)
{
	return FColorVertex{{Position[0], Position[1], Z}, {0.2f, 0.4f, 0.6f, 1.0f}};
}
} // namespace

TEST_F(FGpuDrawTest, TriangleLandsInTheTopLeftCornerWithExactColour)
{
	// Half of clip space is 8 pixels here, so the triangle has legs of 8 pixels and its diagonal
	// runs from (8, 0) to (0, 8). A pixel centre lies strictly inside when X + Y < 7, which holds
	// for 7 + 6 + ... + 1 = 28 pixels. The 8 pixels with X + Y = 7 have their centres exactly on
	// the diagonal.
	FTestTarget Target = MakeTarget(16, 16);
	const std::vector<FRgba8> Pixels =
	    DrawVertices(Target, {MakeVertex(TopLeft), MakeVertex(MiddleLeft), MakeVertex(TopMiddle)}, EGpuCullMode::Back);
	ASSERT_EQ(Pixels.size(), 256u);
	auto At = [&](int X, int Y)
	{
		return Pixels[std::size_t(Y * 16 + X)];
	};
	EXPECT_EQ(At(1, 1), Teal) << "the top-left corner is inside the triangle";
	// The sum 5 + 1 = 6 is the largest that is still strictly inside, so this pixel and its mirror
	// image (1, 5) test the edge without touching the diagonal.
	EXPECT_EQ(At(5, 1), Teal);
	EXPECT_EQ(At(1, 5), Teal);
	EXPECT_EQ(At(1, 14), Black) << "clip-space +Y must be the top of the image";
	EXPECT_EQ(At(14, 1), Black);
	EXPECT_EQ(At(7, 7), Black) << "the far side of the diagonal stays clear";
	int Covered = 0;
	for (const FRgba8& Pixel : Pixels)
	{
		Covered += Pixel == Teal ? 1 : 0;
	}
	// 28 pixel centres lie strictly inside; the 8 on the diagonal go by the fill rule.
	EXPECT_GE(Covered, 28);
	EXPECT_LE(Covered, 36);
}

TEST_F(FGpuDrawTest, CounterClockwiseTrianglesAreFrontFaces)
{
	struct FCase
	{
		const char* Name;
		std::vector<FColorVertex> Vertices;
		EGpuCullMode Cull;
		bool bDrawn;
	};
	// Swapping the last two corners reverses the winding and leaves the covered area the same. The
	// clockwise cases that are drawn show that the missing one was culled and did not fail for
	// another reason.
	const std::vector<FCase> Cases = {
	    {"counter-clockwise, back culled",
	     {MakeVertex(TopLeft), MakeVertex(MiddleLeft), MakeVertex(TopMiddle)},
	     EGpuCullMode::Back,
	     true},
	    {"clockwise, back culled",
	     {MakeVertex(TopLeft), MakeVertex(TopMiddle), MakeVertex(MiddleLeft)},
	     EGpuCullMode::Back,
	     false},
	    {"clockwise, front culled",
	     {MakeVertex(TopLeft), MakeVertex(TopMiddle), MakeVertex(MiddleLeft)},
	     EGpuCullMode::Front,
	     true},
	    {"clockwise, no culling",
	     {MakeVertex(TopLeft), MakeVertex(TopMiddle), MakeVertex(MiddleLeft)},
	     EGpuCullMode::None,
	     true},
	};
	for (const FCase& Case : Cases)
	{
		FTestTarget Target = MakeTarget(16, 16);
		const std::vector<FRgba8> Pixels = DrawVertices(Target, Case.Vertices, Case.Cull);
		// Index 17 is pixel (1, 1), which is well inside the triangle.
		EXPECT_EQ(Pixels[16 + 1], Case.bDrawn ? Teal : Black) << Case.Name;
	}
}

TEST_F(FGpuDrawTest, DepthClearDecidesWhichDrawsPass)
{
	struct FCase
	{
		float ClearDepth;
		float Z;
		bool bDrawn;
	};
	// A draw passes when its depth is less than the cleared one. Depth 0.75 fails against 0.5 but
	// passes against 1.0, and 0.25 passes against 0.5 but fails against 0.0, so the clear value
	// alone changes the outcome. Equal depths are not covered.
	const FCase Cases[] = {{0.5f, 0.75f, false}, {0.5f, 0.25f, true}, {1.0f, 0.75f, true}, {0.0f, 0.25f, false}};
	// One oversized triangle covers the whole target: the edge from (3, -1) to (-1, 3) passes
	// through the corner (1, 1) of clip space. Every pixel must then agree on the result. The zero
	// depths are replaced by MakeVertex.
	const float A[3] = {-1.0f, -1.0f, 0.0f};
	const float B[3] = {3.0f, -1.0f, 0.0f};
	const float C[3] = {-1.0f, 3.0f, 0.0f};
	for (const FCase& Case : Cases)
	{
		FTestTarget Target = MakeTarget(4, 4, true);
		const std::vector<FRgba8> Pixels =
		    DrawVertices(Target, {MakeVertex(A, Case.Z), MakeVertex(B, Case.Z), MakeVertex(C, Case.Z)},
		                 EGpuCullMode::None, Case.ClearDepth);
		EXPECT_THAT(Pixels, ::testing::Each(Case.bDrawn ? Teal : Black))
		    << "depth " << Case.Z << " against a clear of " << Case.ClearDepth;
	}
}

TEST_F(FGpuDrawTest, ConstantBufferWritesBetweenDrawsReachTheirOwnDraws)
{
	FTestTarget Target = MakeTarget(8, 2);
	FGpuBindingLayoutDesc LayoutDesc;
	LayoutDesc.Visibility = EGpuShaderStage::Pixel;
	LayoutDesc.Items = {FGpuBindingLayoutItem::ConstantBuffer(0)};
	FGpuBindingLayoutRef Layout = Device().CreateBindingLayout(LayoutDesc);
	FGpuBufferDesc BufferDesc;
	// Room for the four floats of one colour.
	BufferDesc.ByteSize = 16;
	BufferDesc.bIsConstantBuffer = true;
	BufferDesc.InitialState = EGpuResourceState::ConstantBuffer;
	BufferDesc.DebugName = "Colour";
	FGpuBufferRef Buffer = Device().CreateBuffer(BufferDesc);
	// The set refers to the buffer and not to its contents at this point, so one set serves both
	// draws.
	FGpuBindingSetRef Set = Device().CreateBindingSet({{FGpuBindingSetItem::MakeConstantBuffer(0, Buffer)}}, Layout);
	ASSERT_NE(Set, nullptr);
	FGpuGraphicsPipelineDesc PipelineDesc;
	PipelineDesc.VertexShader = MakeShader(EGpuShaderStage::Vertex, GetTestFullScreenVertexSpirv());
	PipelineDesc.PixelShader = MakeShader(EGpuShaderStage::Pixel, GetTestConstantColorFragmentSpirv());
	PipelineDesc.RenderState.Raster.CullMode = EGpuCullMode::None;
	PipelineDesc.BindingLayouts = {Layout};
	FGpuGraphicsPipelineRef Pipeline = Device().CreateGraphicsPipeline(PipelineDesc, Target.Framebuffer->GetInfo());
	ASSERT_NE(Pipeline, nullptr);

	const float Left[4] = {1.0f, 0.0f, 0.0f, 1.0f};
	const float Right[4] = {0.0f, 0.0f, 1.0f, 1.0f};
	FGpuCommandListRef List = Device().CreateCommandList();
	List->Open();
	FGpuGraphicsState State;
	State.Pipeline = Pipeline.get();
	State.Framebuffer = Target.Framebuffer.get();
	State.Bindings = {Set.get()};
	State.Viewport = FGpuViewport::FromSize(8.0f, 2.0f);
	// The write takes its place in the command order. If both writes landed before the first draw,
	// the left half would come out blue as well.
	List->WriteBuffer(Buffer.get(), Left, sizeof(Left));
	// A scissor is given as left, top, right and bottom edges, with right and bottom exclusive.
	// This one and {4, 0, 8, 2} split the target into halves of 4 columns, so together the draws
	// fill it and no clear is needed.
	State.Scissor = {0, 0, 4, 2};
	List->SetGraphicsState(State);
	List->Draw({3});
	List->WriteBuffer(Buffer.get(), Right, sizeof(Right));
	State.Scissor = {4, 0, 8, 2};
	// Sets the state again after the write, this time with the right-hand scissor; the binding set
	// stays the same.
	List->SetGraphicsState(State);
	List->Draw({3});
	List->Close();
	ExecuteAndWait(*List);

	const std::vector<FRgba8> Pixels = ReadPixels(*Target.Color);
	for (int Y = 0; Y < 2; ++Y)
	{
		for (int X = 0; X < 8; ++X)
		{
			const FRgba8 Expected = X < 4 ? FRgba8{255, 0, 0, 255} : FRgba8{0, 0, 255, 255};
			EXPECT_EQ(Pixels[std::size_t(Y * 8 + X)], Expected) << "pixel " << X << ", " << Y;
		}
	}
}

TEST_F(FGpuDrawTest, ScissorChangedAloneCutsLaterDrawsAndKeepsTheRestOfTheState)
{
	FTestTarget Target = MakeTarget(8, 2);
	FGpuBindingLayoutDesc LayoutDesc;
	LayoutDesc.Visibility = EGpuShaderStage::Pixel;
	LayoutDesc.Items = {FGpuBindingLayoutItem::ConstantBuffer(0)};
	FGpuBindingLayoutRef Layout = Device().CreateBindingLayout(LayoutDesc);
	FGpuBufferDesc BufferDesc;
	BufferDesc.ByteSize = 16;
	BufferDesc.bIsConstantBuffer = true;
	BufferDesc.InitialState = EGpuResourceState::ConstantBuffer;
	BufferDesc.DebugName = "Colour";
	FGpuBufferRef Buffer = Device().CreateBuffer(BufferDesc);
	FGpuBindingSetRef Set = Device().CreateBindingSet({{FGpuBindingSetItem::MakeConstantBuffer(0, Buffer)}}, Layout);
	ASSERT_NE(Set, nullptr);
	FGpuGraphicsPipelineDesc PipelineDesc;
	PipelineDesc.VertexShader = MakeShader(EGpuShaderStage::Vertex, GetTestFullScreenVertexSpirv());
	PipelineDesc.PixelShader = MakeShader(EGpuShaderStage::Pixel, GetTestConstantColorFragmentSpirv());
	PipelineDesc.RenderState.Raster.CullMode = EGpuCullMode::None;
	PipelineDesc.BindingLayouts = {Layout};
	FGpuGraphicsPipelineRef Pipeline = Device().CreateGraphicsPipeline(PipelineDesc, Target.Framebuffer->GetInfo());
	ASSERT_NE(Pipeline, nullptr);

	const float Red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
	FGpuCommandListRef List = Device().CreateCommandList();
	List->Open();
	// The background is opaque black, so untouched pixels read {0, 0, 0, 255} and not the zero
	// alpha of Black.
	List->ClearTextureFloat(Target.Color.get(), FGpuTextureSubresources{}, {0.0f, 0.0f, 0.0f, 1.0f});
	List->WriteBuffer(Buffer.get(), Red, sizeof(Red));
	FGpuGraphicsState State;
	State.Pipeline = Pipeline.get();
	State.Framebuffer = Target.Framebuffer.get();
	State.Bindings = {Set.get()};
	State.Viewport = FGpuViewport::FromSize(8.0f, 2.0f);
	State.Scissor = {0, 0, 2, 2};
	List->SetGraphicsState(State);
	List->Draw({3});
	// Replaces the scissor only. The second draw still needs the pipeline, framebuffer, bindings
	// and viewport from SetGraphicsState, and would show nothing correct if they were lost.
	List->SetScissor({6, 0, 8, 1});
	List->Draw({3});
	List->Close();
	ExecuteAndWait(*List);

	const std::vector<FRgba8> Pixels = ReadPixels(*Target.Color);
	for (int Y = 0; Y < 2; ++Y)
	{
		for (int X = 0; X < 8; ++X)
		{
			// The first draw fills columns 0 and 1 in both rows, the second only columns 6 and 7
			// of the top row. Pixel (6, 1) staying black shows that the new bottom edge is
			// respected too.
			const bool bDrawn = X < 2 || (X >= 6 && Y < 1);
			const FRgba8 Expected = bDrawn ? FRgba8{255, 0, 0, 255} : FRgba8{0, 0, 0, 255};
			EXPECT_EQ(Pixels[std::size_t(Y * 8 + X)], Expected) << "pixel " << X << ", " << Y;
		}
	}
}

TEST_F(FGpuDrawTest, SixteenBitIndexedDrawWithABaseVertexBlendsOverTheClear)
{
	FTestTarget Target = MakeTarget(4, 4);
	FGpuBlendTarget Blend;
	Blend.bBlendEnable = true;
	Blend.SrcBlend = EGpuBlendFactor::SrcAlpha;
	Blend.DestBlend = EGpuBlendFactor::InvSrcAlpha;
	// Alpha uses a source factor of One, which gives 0.25 + 1 * (1 - 0.25) = 1. With SrcAlpha it
	// would be 0.0625 + 0.75 = 0.8125, and the target would no longer be opaque.
	Blend.SrcBlendAlpha = EGpuBlendFactor::One;
	Blend.DestBlendAlpha = EGpuBlendFactor::InvSrcAlpha;
	FGpuGraphicsPipelineRef Pipeline = MakeColorPipeline(Target, EGpuCullMode::None, Blend);
	// Four vertices that must not be drawn, then the covering triangle at base vertex 4.
	const FColorVertex Unused{{0.0f, 0.0f, 0.5f}, {0.0f, 1.0f, 0.0f, 1.0f}};
	const std::vector<FColorVertex> Vertices = {Unused,
	                                            Unused,
	                                            Unused,
	                                            Unused,
	                                            {{-1.0f, -1.0f, 0.5f}, {1.0f, 0.0f, 0.0f, 0.25f}},
	                                            {{3.0f, -1.0f, 0.5f}, {1.0f, 0.0f, 0.0f, 0.25f}},
	                                            {{-1.0f, 3.0f, 0.5f}, {1.0f, 0.0f, 0.0f, 0.25f}}};
	// The element type must match the R16_UINT format given to the index buffer binding; read as
	// 32-bit values, two indices would merge into one.
	const std::uint16_t Indices[] = {0, 1, 2};
	FGpuBufferRef VertexBuffer = MakeVertexBuffer(Vertices);
	FGpuBufferDesc IndexDesc;
	IndexDesc.ByteSize = sizeof(Indices);
	IndexDesc.bIsIndexBuffer = true;
	IndexDesc.InitialState = EGpuResourceState::IndexBuffer;
	IndexDesc.DebugName = "TestIndices";
	FGpuBufferRef IndexBuffer = Device().CreateBuffer(IndexDesc);

	FGpuCommandListRef List = Device().CreateCommandList();
	List->Open();
	List->WriteBuffer(VertexBuffer.get(), Vertices.data(), Vertices.size() * sizeof(FColorVertex));
	List->WriteBuffer(IndexBuffer.get(), Indices, sizeof(Indices));
	List->ClearTextureFloat(Target.Color.get(), {}, {0.0f, 0.0f, 1.0f, 1.0f});
	FGpuGraphicsState State;
	State.Pipeline = Pipeline.get();
	State.Framebuffer = Target.Framebuffer.get();
	State.VertexBuffers = {{VertexBuffer.get(), 0, 0}};
	State.IndexBuffer = {IndexBuffer.get(), EGpuFormat::R16_UINT, 0};
	State.Viewport = FGpuViewport::FromSize(4.0f, 4.0f);
	List->SetGraphicsState(State);
	FGpuDrawArguments Arguments;
	Arguments.VertexCount = 3;
	// For an indexed draw this is added to each index, so 0, 1, 2 fetch vertices 4, 5 and 6.
	Arguments.StartVertexLocation = 4;
	List->DrawIndexed(Arguments);
	List->Close();
	ExecuteAndWait(*List);

	// Red is 0.25 * 255 = 63.75, stored as 64; blue is 0.75 * 255 = 191.25, stored as 191.
	EXPECT_THAT(ReadPixels(*Target.Color), ::testing::Each(FRgba8{64, 0, 191, 255}))
	    << "a quarter of red over blue, alpha kept at one";
}

TEST_F(FGpuDrawTest, DepthWrittenByADrawIsReadByTheNextPass)
{
	FTestTarget Scene = MakeTarget(4, 4, true);
	const float A[3] = {-1.0f, -1.0f, 0.0f};
	const float B[3] = {3.0f, -1.0f, 0.0f};
	const float C[3] = {-1.0f, 3.0f, 0.0f};
	// The returned colours are not needed; the call is made for the depth it leaves in Scene.
	// Depth is cleared to 1.0 by default, so 0.25 passes and is stored, and a missing depth write
	// would show as white later.
	DrawVertices(Scene, {MakeVertex(A, 0.25f), MakeVertex(B, 0.25f), MakeVertex(C, 0.25f)}, EGpuCullMode::None);

	FTestTarget Shown = MakeTarget(4, 4);
	FGpuBindingLayoutDesc LayoutDesc;
	LayoutDesc.Visibility = EGpuShaderStage::Pixel;
	LayoutDesc.Items = {FGpuBindingLayoutItem::Texture(0), FGpuBindingLayoutItem::Sampler(0)};
	FGpuBindingLayoutRef Layout = Device().CreateBindingLayout(LayoutDesc);
	FGpuSamplerDesc Point;
	// Point filtering reads stored depths unblended, and Vulkan does not guarantee linear
	// filtering for depth formats.
	Point.MinFilter = Point.MagFilter = Point.MipFilter = EGpuFilter::Point;
	FGpuBindingSetRef Set =
	    Device().CreateBindingSet({{FGpuBindingSetItem::MakeTexture(0, Scene.Depth),
	                                FGpuBindingSetItem::MakeSampler(0, Device().CreateSampler(Point))}},
	                              Layout);
	ASSERT_NE(Set, nullptr);
	FGpuGraphicsPipelineDesc Desc;
	Desc.VertexShader = MakeShader(EGpuShaderStage::Vertex, GetTestFullScreenVertexSpirv());
	Desc.PixelShader = MakeShader(EGpuShaderStage::Pixel, GetTestShowTextureFragmentSpirv());
	Desc.RenderState.Raster.CullMode = EGpuCullMode::None;
	Desc.BindingLayouts = {Layout};
	FGpuGraphicsPipelineRef Pipeline = Device().CreateGraphicsPipeline(Desc, Shown.Framebuffer->GetInfo());
	ASSERT_NE(Pipeline, nullptr);
	// A second list, in which the depth texture changes from an attachment to a shader input.
	// Nothing here asks for that transition, so it has to follow from the binding set.
	FGpuCommandListRef List = Device().CreateCommandList();
	List->Open();
	FGpuGraphicsState State;
	State.Pipeline = Pipeline.get();
	State.Framebuffer = Shown.Framebuffer.get();
	State.Bindings = {Set.get()};
	State.Viewport = FGpuViewport::FromSize(4.0f, 4.0f);
	List->SetGraphicsState(State);
	List->Draw({3});
	List->Close();
	ExecuteAndWait(*List);

	// The depth appears in red, green and blue alike: 0.25 * 255 = 63.75, stored as 64.
	EXPECT_THAT(ReadPixels(*Shown.Color), ::testing::Each(FRgba8{64, 64, 64, 255})) << "depth 0.25 everywhere";
}
