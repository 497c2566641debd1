/*
 * Checks how the renderer turns materials into GPU objects: samplers, uploaded images with their
 * mip chains, resolved material files and the pixels they colour. Most tests write files below the
 * content root, resolve them through the renderer's internals, then inspect the cached object, the
 * captured log or the centre pixel of a small render. Order matters in them: a file is written
 * before it is resolved, and its texture set is asked for after that. Expected error texts come
 * from calling the loaders directly, so the tests don't depend on their wording.
 */
#include "ModelRendererTestFixture.h"

#include "KorvoAssets/ImageDecoding.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Terrain.h"
#include "KorvoCore/TerrainPaint.h"
#include "KorvoTest/LogCapture.h"
#include "TexturedQuadGltf.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace
{
using FGpuMaterialsTest = FModelRendererTest;

// Names no texture paths, so a material written from it resolves to plain numbers: red comes back
// as (1, 0, 0, 1), with an alpha of one.
FMaterialAsset MakeRedAsset()
{
	FMaterialAsset Asset;
	Asset.BaseColor = {1.0f, 0.0f, 0.0f};
	return Asset;
}
} // namespace

TEST_F(FGpuMaterialsTest, EqualSamplerSettingsShareOneSampler)
{
	FSamplerParams Linear;
	// The settings and the flag together choose the sampler. Comparing references checks identity:
	// an equal but separate sampler would fail.
	const FGpuSamplerRef First = Renderer().GetInternals().GetSampler(Linear, true);
	ASSERT_NE(First, nullptr);
	EXPECT_EQ(Renderer().GetInternals().GetSampler(Linear, true), First);
	EXPECT_EQ(First->GetDesc().MaxAnisotropy,
	          ChooseImageAnisotropy(Device().IsCpuDevice(), Device().GetMaxSamplerAnisotropy()))
	    << "a real image is filtered as anisotropically as the device bears";
	// The flag alone must give another object, even on a CPU device, where both samplers end up
	// with an anisotropy of 1.
	const FGpuSamplerRef Plain = Renderer().GetInternals().GetSampler(Linear, false);
	ASSERT_NE(Plain, nullptr);
	EXPECT_NE(Plain, First);
	EXPECT_EQ(Plain->GetDesc().MaxAnisotropy, 1.0f) << "a stand-in texture needs no anisotropic filter";

	// One point filter among the three is enough to switch anisotropy off, although the flag still
	// says this is a real image. U and V get different modes so that swapping them would show, and
	// W has to stay at Wrap.
	FSamplerParams PointMin = Linear;
	PointMin.bMinLinear = false;
	PointMin.WrapU = ETextureWrap::ClampToEdge;
	PointMin.WrapV = ETextureWrap::MirroredRepeat;
	const FGpuSamplerRef Second = Renderer().GetInternals().GetSampler(PointMin, true);
	ASSERT_NE(Second, nullptr);
	EXPECT_NE(Second, First);
	EXPECT_EQ(Second->GetDesc().MaxAnisotropy, 1.0f) << "anisotropy needs every filter linear";
	EXPECT_EQ(Second->GetDesc().MinFilter, EGpuFilter::Point);
	EXPECT_EQ(Second->GetDesc().AddressU, EGpuAddressMode::Clamp);
	EXPECT_EQ(Second->GetDesc().AddressV, EGpuAddressMode::Mirror);
	EXPECT_EQ(Second->GetDesc().AddressW, EGpuAddressMode::Wrap);
}

// Real images are filtered anisotropically up to 16 times where the GPU's filter keeps to the
// limit; a CPU rasteriser's does not (its cost grows with the whole footprint), so it filters
// trilinearly.
TEST(ImageAnisotropyTest, FollowsTheDeviceAndStaysTrilinearOnTheCpu)
{
	// On a GPU the result is the smaller of the device's limit and 16, so 64 gives 16 and 8 stays
	// 8. On a CPU device the limit is ignored and 16 gives 1.
	const struct
	{
		bool bCpuDevice;
		float DeviceLimit;
		float Expected;
	} Cases[] = {
	    {false, 16.0f, 16.0f}, {false, 8.0f, 8.0f}, {false, 64.0f, 16.0f}, {false, 1.0f, 1.0f}, {true, 16.0f, 1.0f},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(ChooseImageAnisotropy(Case.bCpuDevice, Case.DeviceLimit), Case.Expected)
		    << "CPU device " << Case.bCpuDevice << ", limit " << Case.DeviceLimit;
	}
}

// Every image the renderer uploads (a model's, a material file's, a terrain layer's and the
// terrain's weights) has its whole mip chain down to one texel, so a texture spread over many
// repeats per pixel shows that last level: the image's mean, not a corner of it.
TEST_F(FGpuMaterialsTest, EveryUploadedImageHasItsWholeMipChain)
{
	// Neither side is a power of two and they differ, so the chain has to round down: the width
	// goes 300, 150, 75, 37, 18, 9, 4, 2, 1, which makes nine levels, and the height reaches 1 a
	// level earlier.
	FDecodedImage Image;
	Image.Width = 300;
	Image.Height = 200;
	Image.Pixels.resize(std::size_t(Image.Width) * Image.Height * 4);
	// A fixed seed gives the same noise on every run. The top byte is taken because the low bits
	// of such a generator repeat after short periods; every fourth byte is alpha and stays opaque.
	// With noise, a corner texel is unlikely to pass for the mean.
	std::uint32_t State = 7;
	for (std::size_t Index = 0; Index < Image.Pixels.size(); ++Index)
	{
		State = State * 1664525u + 1013904223u;
		Image.Pixels[Index] = Index % 4 == 3 ? 255 : std::uint8_t(State >> 24);
	}
	// PNG is lossless, so the decoded pixels equal Image and its mip chain can serve as the
	// expected result for the model, the material and the terrain layer alike.
	const std::string Png = EncodePng(Image.Width, Image.Height, Image.Pixels);
	Content->Write("Textures/Chain.png", Png);
	Content->Write("Models/ChainQuad.gltf", MakeTexturedQuadGltf(Png, false));
	FMaterialAsset Asset;
	Asset.TexturePaths[static_cast<std::size_t>(EMaterialTexture::BaseColor)] = "Textures/Chain.png";
	Content->Write("Materials/Chain.kmat", SerializeMaterialAsset(Asset));
	FTerrainComponent Terrain;
	Terrain.LayerTexture0 = "Textures/Chain.png";
	Terrain.LayerTint0 = {1.0f, 1.0f, 1.0f};
	Terrain.WeightResolution = 16;
	FDecodedImage Weights;
	// The weights are expected to be what an unpainted terrain gets, filled for layer 0. The size
	// is read back from the grid, since sanitizing may settle the resolution.
	const FWeightGrid Grid = MakeFilledWeightGrid(SanitizeTerrain(Terrain), 0);
	Weights.Width = Weights.Height = std::uint32_t(Grid.Resolution);
	Weights.Pixels = Grid.Texels;

	// These three calls do the uploading, so they must come before the lookups below, where at()
	// throws on a missing entry instead of inserting an empty one. The number 77 is just the key
	// the terrain's set is stored and found under.
	FModelRenderer::FImpl& Internals = Renderer().GetInternals();
	const std::uint32_t Model = Renderer().ResolveModel("Models/ChainQuad.gltf");
	ASSERT_NE(Model, InvalidModelIndex);
	ASSERT_TRUE(Internals.ResolveMaterial("Materials/Chain.kmat").has_value());
	ASSERT_NE(Internals.GetTerrainTextures(77, Terrain), nullptr);
	const FTerrainTextureSet& TerrainSet = Internals.TerrainTextureSets.at(77);
	// Source refers to the local images above, so those must outlive the table. The weights are
	// data rather than colour and are averaged without the sRGB conversion that the other three
	// need.
	const struct
	{
		const char* Name;
		FGpuTextureRef Texture;
		const FDecodedImage& Source;
		bool bSrgb;
	} Uploads[] = {
	    {"model image", Internals.FindModel(Model)->Textures.at(0), Image, true},
	    {"material file", Internals.MaterialTextureSets.at("Materials/Chain.kmat").Textures.at(0), Image, true},
	    {"terrain layer", TerrainSet.Textures[0], Image, true},
	    {"terrain weights", TerrainSet.Textures[4], Weights, false},
	};
	for (const auto& Upload : Uploads)
	{
		SCOPED_TRACE(Upload.Name);
		ASSERT_NE(Upload.Texture, nullptr);
		// The level count is asserted before the read, because Levels - 1 names a level that
		// exists only if the whole chain was made. That level is a single texel, four bytes,
		// compared exactly.
		const std::uint32_t Levels = GetMipCount(Upload.Source.Width, Upload.Source.Height);
		ASSERT_EQ(Upload.Texture->GetDesc().MipLevels, Levels);
		const TResult<std::vector<std::uint8_t>> Last = Device().ReadTexture(*Upload.Texture, {Levels - 1, 0});
		ASSERT_TRUE(Last) << Last.Error;
		EXPECT_EQ(Last.Value, GenerateMipChain(Upload.Source, Upload.bSrgb).back().Pixels)
		    << "the last level holds the mean the image's chain ends in";
	}
}

TEST_F(FGpuMaterialsTest, EmptyMipChainMakesNoTexture)
{
	// With no levels there is no size to create a texture from, so the result is a null reference
	// that a caller has to test for.
	EXPECT_EQ(Renderer().GetInternals().CreateTexture({}, true, "Empty"), nullptr);
}

TEST_F(FGpuMaterialsTest, MissingTextureWarnsOnceAndLeavesTheSlotNeutral)
{
	FMaterialAsset Asset = MakeRedAsset();
	Asset.TexturePaths[0] = "Textures/Missing.png";
	Content->Write("Materials/Missing.kmat", SerializeMaterialAsset(Asset));
	// The reason is fetched before the capture starts, so the log holds only what the renderer
	// itself reports.
	const std::string Reason = LoadMaterialTextureImage("Textures/Missing.png", ContentRoot()).Error;
	FLogCapture Log;
	const std::optional<FMaterialParams> Params = Renderer().GetInternals().ResolveMaterial("Materials/Missing.kmat");
	ASSERT_TRUE(Params.has_value());
	EXPECT_EQ(Params->BaseColor, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
	// The material names a texture, so it has a set even though the image failed to load; only a
	// material that names none gets null. The second resolve below must find the cached result and
	// add no second warning.
	EXPECT_NE(Renderer().GetInternals().GetMaterialTextures("Materials/Missing.kmat"), nullptr);
	EXPECT_TRUE(Renderer().GetInternals().ResolveMaterial("Materials/Missing.kmat").has_value());
	EXPECT_THAT(Log.TakeMessages(), ::testing::ElementsAre("Material 'Materials/Missing.kmat' (Base Color): " + Reason +
	                                                       "; the slot stays neutral"));

	// Only the colour changes. The new parameters must take effect at once, while the unchanged
	// paths keep the existing set, including its failed slot.
	Asset.BaseColor = {0.0f, 1.0f, 0.0f};
	Renderer().SetMaterial("Materials/Missing.kmat", Asset);
	EXPECT_EQ(Renderer().GetInternals().ResolveMaterial("Materials/Missing.kmat")->BaseColor,
	          glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
	EXPECT_THAT(Log.TakeMessages(), ::testing::IsEmpty()) << "the same texture paths are not read again";
}

TEST_F(FGpuMaterialsTest, MaterialWithoutTexturesHasNoTextureSet)
{
	Content->Write("Materials/Plain.kmat", SerializeMaterialAsset(MakeRedAsset()));
	ASSERT_TRUE(Renderer().GetInternals().ResolveMaterial("Materials/Plain.kmat").has_value());
	// Null is the normal answer here and not an error: the material itself resolved just before.
	EXPECT_EQ(Renderer().GetInternals().GetMaterialTextures("Materials/Plain.kmat"), nullptr);
}

TEST_F(FGpuMaterialsTest, BrokenMaterialFileIsReportedOnceUntilForgotten)
{
	Content->Write("Materials/Broken.kmat", "{ not json");
	const std::string Reason = LoadMaterialAsset("Materials/Broken.kmat", ContentRoot()).Error;
	// An empty reason would make the log comparisons below meaningless, so the test stops here if
	// the loader accepts the file.
	ASSERT_FALSE(Reason.empty());
	FLogCapture Log;
	EXPECT_FALSE(Renderer().GetInternals().ResolveMaterial("Materials/Broken.kmat").has_value());
	// The failure is cached too: the second call fails again without another message. Taking the
	// messages empties the log, so the check after ForgetMaterial sees only the new report.
	EXPECT_FALSE(Renderer().GetInternals().ResolveMaterial("Materials/Broken.kmat").has_value());
	EXPECT_THAT(Log.TakeMessages(), ::testing::ElementsAre(Reason));
	Renderer().ForgetMaterial("Materials/Broken.kmat");
	EXPECT_FALSE(Renderer().GetInternals().ResolveMaterial("Materials/Broken.kmat").has_value());
	EXPECT_THAT(Log.TakeMessages(), ::testing::ElementsAre(Reason)) << "a forgotten file is read and reported again";
}

TEST_F(FGpuMaterialsTest, MaterialOverrideColoursTheSurface)
{
	Content->Write("Materials/Blue.kmat", SerializeMaterialAsset(
	                                          []
	                                          {
		                                          FMaterialAsset Asset;
		                                          Asset.BaseColor = {0.0f, 0.0f, 1.0f};
		                                          return Asset;
	                                          }()));
	FModelInstance Cube;
	Cube.ModelIndex = Renderer().ResolveModel("builtin:cube");
	Cube.World = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
	Cube.MaterialOverride = Renderer().GetInternals().ResolveMaterial("Materials/Blue.kmat");
	ASSERT_TRUE(Cube.MaterialOverride.has_value());
	FRenderSettings Settings;
	Settings.DebugView = 1;
	FOffscreenTarget Target = MakeTarget(32, 32);
	// Pixels are stored row by row, so 16 * 32 + 16 is column 16 of row 16, which the enlarged
	// cube has to cover.
	const FRgba8 Centre = RenderAndRead(Renderer(), Target, FCamera{}, {Cube}, Settings)[16 * 32 + 16];
	EXPECT_LE(Centre[0], 1);
	EXPECT_LE(Centre[1], 1);
	EXPECT_NEAR(Centre[2], GetExpectedTonemapped(1.0f), 2.0f);
}

// A material file's texture replaces the model's own however often it repeats. A texture
// repeated far more often per pixel than it has texels (as past the horizon of a surface seen
// edge-on) once made the anisotropic filter of a software GPU walk millions of texels per pixel;
// the lookup now shows the texture's mean colour at once.
TEST_F(FGpuMaterialsTest, MaterialFileTexturesReplaceTheModelsOwnHoweverOftenTheyRepeat)
{
	// Name also forms the file names, so each case has its own material and texture and can't pick
	// up what the other one cached.
	struct FCase
	{
		const char* Name;
		std::uint32_t Size;
		glm::vec2 Tiling;
	};
	const FCase Cases[] = {
	    {"Once", 1, {1.0f, 1.0f}},
	    {"FarMoreOftenThanItsPixels", 2, {1.0e6f, 1.0e6f}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const std::string Texture = fmt::format("Textures/{}.png", Case.Name);
		const std::string Material = fmt::format("Materials/{}.kmat", Case.Name);
		// Starts as opaque white and then loses red and blue, leaving (0, 255, 0, 255) in each
		// texel. With a uniform image the mean equals every texel, so the expected colour is the
		// same whichever mip level is read.
		std::vector<std::uint8_t> Green(std::size_t{4} * Case.Size * Case.Size, 255);
		for (std::size_t Texel = 0; Texel < Green.size(); Texel += 4)
		{
			Green[Texel] = 0;
			Green[Texel + 2] = 0;
		}
		Content->Write(Texture, EncodePng(Case.Size, Case.Size, Green));
		FMaterialAsset Asset;
		// White can't explain a centre without red and blue, so the green seen there must come
		// from the texture.
		Asset.BaseColor = {1.0f, 1.0f, 1.0f};
		Asset.TexturePaths[static_cast<std::size_t>(EMaterialTexture::BaseColor)] = Texture;
		Content->Write(Material, SerializeMaterialAsset(Asset));
		FModelInstance Cube;
		Cube.ModelIndex = Renderer().ResolveModel("builtin:cube");
		Cube.World = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
		Cube.MaterialOverride = Renderer().GetInternals().ResolveMaterial(Material);
		ASSERT_TRUE(Cube.MaterialOverride.has_value());
		// Tiling is changed on this instance's copy of the parameters, after resolving; the file
		// and the cached material keep theirs.
		Cube.MaterialOverride->Tiling = Case.Tiling;
		// Parameters and textures travel separately: MaterialOverride carries the numbers, and
		// this carries the images that stand in for the model's own.
		Cube.MaterialBindingsOverride = Renderer().GetInternals().GetMaterialTextures(Material);
		ASSERT_NE(Cube.MaterialBindingsOverride, nullptr);
		FRenderSettings Settings;
		Settings.DebugView = 1;
		FOffscreenTarget Target = MakeTarget(32, 32);
		const FRgba8 Centre = RenderAndRead(Renderer(), Target, FCamera{}, {Cube}, Settings)[16 * 32 + 16];
		EXPECT_LE(Centre[0], 1);
		EXPECT_NEAR(Centre[1], GetExpectedTonemapped(1.0f), 2.0f);
		EXPECT_LE(Centre[2], 1);
	}
}
