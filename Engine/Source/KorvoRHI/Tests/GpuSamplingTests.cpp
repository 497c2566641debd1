/*
 * Checks that shaders read the right texel from volume textures and cube arrays. Each test fills a
 * texture with a distinct colour per cell or face and lists coordinates with the colours they
 * should return. SampleEach then draws one pixel per lookup into a target one row high and reads
 * the row back, so pixel i answers lookup i.
 */
#include "GpuTestFixture.h"
#include "GpuTestShaders.h"

#include <array>

namespace
{
// Coord is pushed to the shader as it stands, 16 bytes. A volume uses the first three floats as
// its position; a cube array uses them as a direction and the fourth as the layer.
struct FLookup
{
	std::array<float, 4> Coord;
	FRgba8 Expected;
};

class FGpuSamplingTest : public FGpuDeviceTest
{
protected:
	// Draws one pixel per lookup, each sampling Texture at its coordinate with a point sampler.
	std::vector<FRgba8> SampleEach(const FGpuTextureRef& Texture, std::span<const std::uint32_t> PixelShader,
	                               const std::vector<FLookup>& Lookups)
	{
		const auto Count = static_cast<std::uint32_t>(Lookups.size());
		FTestTarget Target = MakeTarget(Count, 1);
		FGpuBindingLayoutDesc LayoutDesc;
		LayoutDesc.Visibility = EGpuShaderStage::Pixel;
		LayoutDesc.Items = {FGpuBindingLayoutItem::PushConstants(0, 16), FGpuBindingLayoutItem::Texture(0),
		                    FGpuBindingLayoutItem::Sampler(0)};
		FGpuBindingLayoutRef Layout = Device().CreateBindingLayout(LayoutDesc);
		FGpuSamplerDesc SamplerDesc;
		// Point filtering returns stored texels unblended, which lets the tests compare colours
		// exactly.
		SamplerDesc.MinFilter = SamplerDesc.MagFilter = SamplerDesc.MipFilter = EGpuFilter::Point;
		FGpuBindingSetRef Set =
		    Device().CreateBindingSet({{FGpuBindingSetItem::MakeTexture(0, Texture),
		                                FGpuBindingSetItem::MakeSampler(0, Device().CreateSampler(SamplerDesc))}},
		                              Layout);
		EXPECT_NE(Set, nullptr);
		FGpuGraphicsPipelineDesc PipelineDesc;
		PipelineDesc.VertexShader = MakeShader(EGpuShaderStage::Vertex, GetTestFullScreenVertexSpirv());
		PipelineDesc.PixelShader = MakeShader(EGpuShaderStage::Pixel, PixelShader);
		PipelineDesc.RenderState.Raster.CullMode = EGpuCullMode::None;
		PipelineDesc.BindingLayouts = {Layout};
		FGpuGraphicsPipelineRef Pipeline = Device().CreateGraphicsPipeline(PipelineDesc, Target.Framebuffer->GetInfo());
		EXPECT_NE(Pipeline, nullptr);

		FGpuCommandListRef List = Device().CreateCommandList();
		List->Open();
		for (std::uint32_t Index = 0; Index < Count; ++Index)
		{
			// The viewport changes with each draw, so the state is set anew for each. Lookup 3
			// gets the column from x = 3 to 4, and the full-screen triangle fills just that pixel.
			FGpuGraphicsState State;
			State.Pipeline = Pipeline.get();
			State.Framebuffer = Target.Framebuffer.get();
			State.Bindings = {Set.get()};
			State.Viewport = FGpuViewport{float(Index), 0.0f, float(Index + 1), 1.0f, 0.0f, 1.0f};
			List->SetGraphicsState(State);
			// The constants follow the state because they go to the pipeline it binds.
			List->SetPushConstants(Lookups[Index].Coord.data(), 16);
			List->Draw({3});
		}
		List->Close();
		ExecuteAndWait(*List);
		return ReadPixels(*Target.Color);
	}
};
} // namespace

TEST_F(FGpuSamplingTest, VolumeTextureReturnsTheTexelOfEachCell)
{
	FGpuTextureDesc Desc;
	Desc.Width = Desc.Height = Desc.Depth = 2;
	Desc.Format = EGpuFormat::RGBA8_UNORM;
	Desc.Dimension = EGpuTextureDimension::Texture3D;
	Desc.DebugName = "Volume";
	FGpuTextureRef Volume = Device().CreateTexture(Desc);
	ASSERT_NE(Volume, nullptr);
	std::vector<std::uint8_t> Texels;
	std::vector<FLookup> Lookups;
	for (std::uint8_t Z = 0; Z < 2; ++Z)
	{
		for (std::uint8_t Y = 0; Y < 2; ++Y)
		{
			for (std::uint8_t X = 0; X < 2; ++X)
			{
				// Each axis drives its own channel, so a swapped axis shows: X = 1, Y = 0, Z = 1
				// gives (110, 20, 130).
				const FRgba8 Texel = {std::uint8_t(10 + X * 100), std::uint8_t(20 + Y * 100),
				                      std::uint8_t(30 + Z * 100), 255};
				Texels.insert(Texels.end(), Texel.begin(), Texel.end());
				// Cell centres fall at 0.25 and 0.75, away from the borders where rounding could
				// pick a neighbour.
				Lookups.push_back({{(X + 0.5f) / 2.0f, (Y + 0.5f) / 2.0f, (Z + 0.5f) / 2.0f, 0.0f}, Texel});
			}
		}
	}
	FGpuCommandListRef Upload = Device().CreateCommandList();
	Upload->Open();
	// A row is 2 texels of 4 bytes, 8 in all, and a slice is 2 rows, 16. The loops above run X
	// fastest and Z slowest to match.
	Upload->WriteTexture(Volume.get(), 0, 0, Texels.data(), 8, 16);
	Upload->Close();
	ExecuteAndWait(*Upload);

	const std::vector<FRgba8> Pixels = SampleEach(Volume, GetTestSample3DFragmentSpirv(), Lookups);
	ASSERT_EQ(Pixels.size(), Lookups.size());
	for (std::size_t Index = 0; Index < Lookups.size(); ++Index)
	{
		EXPECT_EQ(Pixels[Index], Lookups[Index].Expected) << "cell " << Index;
	}
}

TEST_F(FGpuSamplingTest, CubeArrayReturnsTheFaceOfEachDirectionAndLayer)
{
	FGpuTextureDesc Desc;
	// Two cubes of six faces. Four bytes are uploaded per slice, one texel for a whole face, so
	// any direction within a face gives its colour.
	Desc.ArraySize = 12;
	Desc.Format = EGpuFormat::RGBA8_UNORM;
	Desc.Dimension = EGpuTextureDimension::TextureCubeArray;
	Desc.DebugName = "Probes";
	FGpuTextureRef Cubes = Device().CreateTexture(Desc);
	ASSERT_NE(Cubes, nullptr);
	auto SliceColor = [](std::uint32_t Slice)
	{
		// The largest slice, 11, gives (220, 35, 77), so no channel overflows and all twelve
		// colours differ.
		return FRgba8{std::uint8_t(Slice * 20), std::uint8_t(255 - Slice * 20), std::uint8_t(7 * Slice), 255};
	};
	FGpuCommandListRef Upload = Device().CreateCommandList();
	Upload->Open();
	for (std::uint32_t Slice = 0; Slice < 12; ++Slice)
	{
		const FRgba8 Texel = SliceColor(Slice);
		Upload->WriteTexture(Cubes.get(), Slice, 0, Texel.data(), 4);
	}
	Upload->Close();
	ExecuteAndWait(*Upload);

	// Faces in the order +X, -X, +Y, -Y, +Z, -Z; cube k is slices 6k to 6k + 5.
	const std::array<std::array<float, 3>, 6> Directions = {
	    {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
	std::vector<FLookup> Lookups;
	for (std::uint32_t Layer = 0; Layer < 2; ++Layer)
	{
		for (std::uint32_t Face = 0; Face < 6; ++Face)
		{
			const std::array<float, 3>& D = Directions[Face];
			// Layer 1 with face 3, which is -Y, must read slice 9, coloured (180, 75, 63).
			Lookups.push_back({{D[0], D[1], D[2], float(Layer)}, SliceColor(Layer * 6 + Face)});
		}
	}
	const std::vector<FRgba8> Pixels = SampleEach(Cubes, GetTestSampleCubeArrayFragmentSpirv(), Lookups);
	ASSERT_EQ(Pixels.size(), Lookups.size());
	for (std::size_t Index = 0; Index < Lookups.size(); ++Index)
	{
		EXPECT_EQ(Pixels[Index], Lookups[Index].Expected) << "layer " << Index / 6 << ", face " << Index % 6;
	}
}
