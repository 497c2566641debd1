#include "GpuTestShaders.h"
#include "KorvoAssets/ImageDecoding.h"
#include "KorvoAssets/MaterialAsset.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/GeneratedModels.h"
#include "KorvoRHI/SceneRender.h"
#include "ModelRendererTestFixture.h"

#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
constexpr std::uint32_t Width = 320;
constexpr std::uint32_t Height = 180;
constexpr std::uint32_t TextureSide = 1024;
// Four repeats of the texture per metre: 4,096 texels a metre, far more than a pixel holds
// from a few metres on.
constexpr float RepeatsPerMetre = 4.0f;
constexpr float PlaneSide = 200.0f;
// A difference of more than this many levels is plainly visible.
constexpr float VisibleDifference = 20.0f;

// Grey-brown noise, a different value in every texel as a photograph of gravel has, with red
// squares in the corners so that a lookup that lands on texel (0, 0) instead of its footprint
// shows.
FDecodedImage MakeNoiseImage(std::uint32_t Side)
{
	constexpr std::uint32_t Corner = 32;
	FDecodedImage Image;
	Image.Width = Side;
	Image.Height = Side;
	Image.Pixels.resize(std::size_t(Side) * Side * 4);
	std::uint32_t State = 55;
	for (std::uint32_t Y = 0; Y < Side; ++Y)
	{
		for (std::uint32_t X = 0; X < Side; ++X)
		{
			State = State * 1664525u + 1013904223u;
			const std::uint32_t Value = State >> 24;
			const bool bCorner = (X < Corner || X >= Side - Corner) && (Y < Corner || Y >= Side - Corner);
			std::uint8_t* Texel = &Image.Pixels[(std::size_t(Y) * Side + X) * 4];
			Texel[0] = bCorner ? 220 : std::uint8_t(60 + Value * 150 / 255);
			Texel[1] = bCorner ? 30 : std::uint8_t(50 + Value * 110 / 255);
			Texel[2] = bCorner ? 30 : std::uint8_t(20 + Value * 60 / 255);
			Texel[3] = 255;
		}
	}
	return Image;
}

enum class ESurface
{
	Terrain,
	Plane,
};

// A flat terrain or a flat box brush with a material, both with their top at height 0, the
// texture repeating four times a metre.
struct FTexturedScene
{
	FRegistry Registry;

	explicit FTexturedScene(ESurface Surface)
	{
		const FEntity Entity = Registry.CreateEntity();
		FTransformComponent Transform;
		if (Surface == ESurface::Terrain)
		{
			FTerrainComponent Terrain;
			Terrain.Size = PlaneSide;
			Terrain.Resolution = 17;
			Terrain.WeightResolution = 16;
			Terrain.LayerTexture0 = "Textures/Noise.png";
			Terrain.LayerSize0 = 1.0f / RepeatsPerMetre;
			Terrain.LayerTint0 = {1.0f, 1.0f, 1.0f};
			Registry.Add<FTerrainComponent>(Entity, Terrain);
			Registry.Add<FModelComponent>(Entity);
		}
		else
		{
			Transform.Position = {0.0f, -0.1f, 0.0f};
			FBrushComponent Brush;
			Brush.Size = {PlaneSide, 0.2f, PlaneSide};
			Registry.Add<FBrushComponent>(Entity, Brush);
			FModelComponent Model;
			Model.Material = "Materials/Noise.kmat";
			Registry.Add<FModelComponent>(Entity, Model);
		}
		Registry.Add<FTransformComponent>(Entity, Transform);
		SyncGeneratedModels(Registry);
	}
};

// How far the renderer's picture is from the reference, over the 2x2 pixel blocks that lie
// wholly on the plane in the reference.
struct FPictureDifference
{
	double MeanLevels = 0.0;
	std::size_t VisiblyDifferent = 0;
	// Blocks the renderer filled with one colour where the reference shows another.
	std::size_t FlatBlocks = 0;
	std::size_t Compared = 0;
};

FPictureDifference ComparePictures(const std::vector<FRgba8>& Drawn, const std::vector<glm::vec4>& Reference)
{
	FPictureDifference Result;
	double Sum = 0.0;
	for (std::uint32_t Y = 0; Y + 1 < Height; Y += 2)
	{
		for (std::uint32_t X = 0; X + 1 < Width; X += 2)
		{
			const std::array<std::size_t, 4> Block = {Y * Width + X, Y * Width + X + 1, (Y + 1) * Width + X,
			                                          (Y + 1) * Width + X + 1};
			if (std::any_of(Block.begin(), Block.end(), [&](std::size_t Pixel) { return Reference[Pixel].a < 1.0f; }))
			{
				continue;
			}
			bool bFlat = true;
			float BlockDifference = 0.0f;
			for (const std::size_t Pixel : Block)
			{
				float Largest = 0.0f;
				for (int Channel = 0; Channel < 3; ++Channel)
				{
					const float Expected = GetExpectedTonemapped(Reference[Pixel][Channel]);
					const float Difference = std::abs(float(Drawn[Pixel][Channel]) - Expected);
					Sum += double(Difference) / 3.0;
					Largest = std::max(Largest, Difference);
				}
				bFlat = bFlat && Drawn[Pixel] == Drawn[Block[0]];
				BlockDifference = std::max(BlockDifference, Largest);
				Result.VisiblyDifferent += Largest > VisibleDifference ? 1 : 0;
				++Result.Compared;
			}
			Result.FlatBlocks += bFlat && BlockDifference > VisibleDifference ? 1 : 0;
		}
	}
	Result.MeanLevels = Result.Compared > 0 ? Sum / double(Result.Compared) : 0.0;
	return Result;
}

class FTextureFilteringTest : public FModelRendererTest
{
protected:
	void SetUp() override
	{
		FModelRendererTest::SetUp();
		if (IsSkipped())
		{
			return;
		}
		Noise = MakeNoiseImage(TextureSide);
		Content->Write("Textures/Noise.png", EncodePng(Noise.Width, Noise.Height, Noise.Pixels));
		FMaterialAsset Material;
		Material.BaseColor = {1.0f, 1.0f, 1.0f};
		Material.TexturePaths[static_cast<std::size_t>(EMaterialTexture::BaseColor)] = "Textures/Noise.png";
		Material.Tiling = {RepeatsPerMetre, RepeatsPerMetre};
		Content->Write("Materials/Noise.kmat", SerializeMaterialAsset(Material));
	}

	// The plane's albedo at each pixel in linear light, from the same mip chain the renderer
	// uploads, filtered as anisotropically as the renderer filters images on this device: plain
	// trilinear filtering on a CPU rasteriser.
	std::vector<glm::vec4> RenderReference(const FCamera& Camera)
	{
		const std::vector<FImageMip> Mips = GenerateMipChain(Noise, true);
		FGpuTextureDesc TextureDesc;
		TextureDesc.Width = Noise.Width;
		TextureDesc.Height = Noise.Height;
		TextureDesc.MipLevels = std::uint32_t(Mips.size());
		TextureDesc.Format = EGpuFormat::SRGBA8_UNORM;
		TextureDesc.bIsShaderResource = true;
		TextureDesc.InitialState = EGpuResourceState::ShaderResource;
		TextureDesc.DebugName = "ReferenceNoise";
		const FGpuTextureRef Texture = Device().CreateTexture(TextureDesc);
		FGpuTextureDesc ColorDesc;
		ColorDesc.Width = Width;
		ColorDesc.Height = Height;
		ColorDesc.Format = EGpuFormat::RGBA32_FLOAT;
		ColorDesc.bIsRenderTarget = true;
		ColorDesc.InitialState = EGpuResourceState::ShaderResource;
		ColorDesc.DebugName = "ReferenceAlbedo";
		const FGpuTextureRef Color = Device().CreateTexture(ColorDesc);
		FGpuFramebufferDesc FramebufferDesc;
		FramebufferDesc.ColorAttachments.push_back({Color, {}});
		const FGpuFramebufferRef Framebuffer = Device().CreateFramebuffer(FramebufferDesc);

		FGpuBindingLayoutDesc LayoutDesc;
		LayoutDesc.Visibility = EGpuShaderStage::Pixel;
		LayoutDesc.Items = {FGpuBindingLayoutItem::PushConstants(0, sizeof(FReferencePush)),
		                    FGpuBindingLayoutItem::Texture(0), FGpuBindingLayoutItem::Sampler(0)};
		const FGpuBindingLayoutRef Layout = Device().CreateBindingLayout(LayoutDesc);
		FGpuSamplerDesc SamplerDesc;
		SamplerDesc.AddressU = SamplerDesc.AddressV = EGpuAddressMode::Wrap;
		SamplerDesc.MaxAnisotropy = ChooseImageAnisotropy(Device().IsCpuDevice(), Device().GetMaxSamplerAnisotropy());
		const FGpuBindingSetRef Bindings =
		    Device().CreateBindingSet({{FGpuBindingSetItem::MakeTexture(0, Texture),
		                                FGpuBindingSetItem::MakeSampler(0, Device().CreateSampler(SamplerDesc))}},
		                              Layout);
		FGpuShaderDesc VertexDesc;
		VertexDesc.Stage = EGpuShaderStage::Vertex;
		FGpuShaderDesc PixelDesc;
		PixelDesc.Stage = EGpuShaderStage::Pixel;
		FGpuGraphicsPipelineDesc PipelineDesc;
		PipelineDesc.VertexShader = Device().CreateShader(VertexDesc, GetTestFullScreenVertexSpirv());
		PipelineDesc.PixelShader = Device().CreateShader(PixelDesc, GetTestPlaneAlbedoFragmentSpirv());
		PipelineDesc.RenderState.Raster.CullMode = EGpuCullMode::None;
		PipelineDesc.BindingLayouts = {Layout};
		const FGpuGraphicsPipelineRef Pipeline =
		    Framebuffer != nullptr ? Device().CreateGraphicsPipeline(PipelineDesc, Framebuffer->GetInfo()) : nullptr;
		if (Texture == nullptr || Bindings == nullptr || Pipeline == nullptr)
		{
			ADD_FAILURE() << "the reference pass could not be made";
			return {};
		}

		FReferencePush Push;
		Push.InverseViewProjection =
		    glm::inverse(Camera.GetProjectionMatrix(float(Width) / float(Height)) * Camera.GetViewMatrix());
		Push.Plane = {0.0f, RepeatsPerMetre, 0.5f * PlaneSide, 0.0f};
		Push.Target = {float(Width), float(Height), 0.0f, 0.0f};
		FGpuCommandListRef List = Device().CreateCommandList();
		List->Open();
		for (std::size_t Level = 0; Level < Mips.size(); ++Level)
		{
			List->WriteTexture(Texture.get(), 0, std::uint32_t(Level), Mips[Level].Pixels.data(),
			                   std::size_t(Mips[Level].Width) * 4);
		}
		FGpuGraphicsState State;
		State.Pipeline = Pipeline.get();
		State.Framebuffer = Framebuffer.get();
		State.Bindings = {Bindings.get()};
		State.Viewport = FGpuViewport{0.0f, 0.0f, float(Width), float(Height), 0.0f, 1.0f};
		List->SetGraphicsState(State);
		List->SetPushConstants(&Push, sizeof(Push));
		List->Draw({3});
		List->Close();
		EXPECT_TRUE(Device().ExecuteCommandList(*List));
		Device().WaitForIdle();
		const TResult<std::vector<std::uint8_t>> Bytes = Device().ReadTexture(*Color, {});
		if (!Bytes || Bytes.Value.size() != std::size_t(Width) * Height * sizeof(glm::vec4))
		{
			ADD_FAILURE() << "the reference picture could not be read";
			return {};
		}
		std::vector<glm::vec4> Pixels(std::size_t(Width) * Height);
		std::memcpy(Pixels.data(), Bytes.Value.data(), Bytes.Value.size());
		return Pixels;
	}

	struct FReferencePush
	{
		glm::mat4 InverseViewProjection{1.0f};
		glm::vec4 Plane{0.0f};
		glm::vec4 Target{0.0f};
	};

	FDecodedImage Noise;
};
} // namespace

// A real-size texture repeating four times a metre, on a terrain and on a plane, seen at an
// ordinary and at a grazing angle, looks as plain trilinear filtering of its mip chain draws
// it: each pixel shows its own footprint's mean, never blocks of one texel's colour where the
// texture spreads over many repeats per pixel.
TEST_F(FTextureFilteringTest, TexturedSurfacesLookAsTrilinearFilteringDrawsThem)
{
	struct FCase
	{
		const char* Name;
		ESurface Surface;
		glm::vec3 Position;
		glm::vec3 Target;
	};
	const FCase Cases[] = {
	    {"TerrainOrdinary", ESurface::Terrain, {0.0f, 9.0f, 34.0f}, {0.0f, 0.0f, 0.0f}},
	    {"TerrainGrazing", ESurface::Terrain, {0.0f, 0.6f, 90.0f}, {0.0f, 0.3f, 0.0f}},
	    {"PlaneOrdinary", ESurface::Plane, {0.0f, 9.0f, 34.0f}, {0.0f, 0.0f, 0.0f}},
	    {"PlaneGrazing", ESurface::Plane, {0.0f, 0.6f, 90.0f}, {0.0f, 0.3f, 0.0f}},
	};
	FRenderSettings Settings;
	Settings.DebugView = 1;
	FOffscreenTarget Target = MakeTarget(Width, Height);
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FCamera Camera;
		Camera.Position = Case.Position;
		Camera.Target = Case.Target;
		Camera.FarPlane = 400.0f;
		FTexturedScene Scene(Case.Surface);
		std::vector<FModelInstance> Instances;
		CollectModelInstances(Scene.Registry, Renderer(), Instances, &Camera.Position);
		ASSERT_EQ(Instances.size(), 1u);
		const std::vector<FRgba8> Drawn = RenderAndRead(Renderer(), Target, Camera, Instances, Settings);
		const std::vector<glm::vec4> Reference = RenderReference(Camera);
		ASSERT_EQ(Reference.size(), Drawn.size());

		const FPictureDifference Difference = ComparePictures(Drawn, Reference);
		ASSERT_GT(Difference.Compared, std::size_t(Width) * Height / 4) << "the surface fills much of the view";
		EXPECT_LE(Difference.MeanLevels, 2.0) << "the picture is close to the reference everywhere";
		EXPECT_LE(Difference.VisiblyDifferent, Difference.Compared / 200)
		    << "hardly a pixel differs visibly from the reference";
		EXPECT_EQ(Difference.FlatBlocks, 0u) << "no 2x2 block shows one colour where the reference shows another";
	}
}
