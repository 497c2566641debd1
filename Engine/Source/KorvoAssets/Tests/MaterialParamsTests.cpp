/*
 * Checks how material files and imported model materials are turned into one common set of render
 * parameters, and how an imported material's texture and sampler numbers are resolved. Both
 * sources must end up within the same limits, such as the minimum roughness. Broken references and
 * unknown codes must lead to defined fallback values, not to errors.
 */
#include "KorvoAssets/MaterialParams.h"
#include "KorvoAssets/MaterialTextures.h"

#include <gtest/gtest.h>

namespace
{
// Exact comparison, field by field, so that a failure names the field. A new parameter has to be
// added here to be covered.
void ExpectSameParams(const FMaterialParams& A, const FMaterialParams& B)
{
	EXPECT_EQ(A.BaseColor, B.BaseColor);
	EXPECT_EQ(A.Emissive, B.Emissive);
	EXPECT_EQ(A.Metallic, B.Metallic);
	EXPECT_EQ(A.Roughness, B.Roughness);
	EXPECT_EQ(A.AlphaCutoff, B.AlphaCutoff);
	EXPECT_EQ(A.bAlphaMask, B.bAlphaMask);
	EXPECT_EQ(A.bAlphaBlend, B.bAlphaBlend);
	EXPECT_EQ(A.bDoubleSided, B.bDoubleSided);
	EXPECT_EQ(A.Tiling, B.Tiling);
}
} // namespace

TEST(MaterialParamsTests, FromMaterialFiles)
{
	FMaterialAsset Asset;
	// 0.999 still counts as opaque and 0.998 is blended, so the limit lies between these two
	// values.
	Asset.Opacity = 0.999f;
	EXPECT_FALSE(MakeMaterialParams(Asset).bAlphaBlend);
	Asset.Opacity = 0.998f;
	const FMaterialParams Blended = MakeMaterialParams(Asset);
	EXPECT_TRUE(Blended.bAlphaBlend);
	EXPECT_FALSE(Blended.bAlphaMask);
	EXPECT_EQ(Blended.AlphaCutoff, 0.5f);
	// The opacity of the file ends up as the alpha of the base color.
	EXPECT_EQ(Blended.BaseColor, glm::vec4(0.8f, 0.8f, 0.8f, 0.998f));

	Asset.Roughness = 0.0f;
	Asset.Emissive = glm::vec3(1.0f, 0.5f, 0.0f);
	Asset.EmissiveIntensity = 4.0f;
	Asset.Tiling = glm::vec2(2.0f, 3.0f);
	Asset.bDoubleSided = true;
	const FMaterialParams Params = MakeMaterialParams(Asset);
	EXPECT_EQ(Params.Roughness, MinimumRoughness);
	// Color and intensity are multiplied into one value: (1, 0.5, 0) x 4 = (4, 2, 0). The result
	// may exceed 1.
	EXPECT_EQ(Params.Emissive, glm::vec3(4.0f, 2.0f, 0.0f));
	EXPECT_EQ(Params.Tiling, glm::vec2(2.0f, 3.0f));
	EXPECT_TRUE(Params.bDoubleSided);
	EXPECT_EQ(Params.Metallic, 0.0f);
}

TEST(MaterialParamsTests, FromImportedMaterials)
{
	// The cast picks the overload for imported materials. A null pointer means "no material" and
	// gives the default parameters.
	ExpectSameParams(MakeMaterialParams(static_cast<const FImportedMaterial*>(nullptr)), FMaterialParams());

	FImportedMaterial Material;
	Material.BaseColor = glm::vec4(2.0f, -1.0f, 0.5f, 1.5f);
	// Emissive has a lower limit of 0, but 30 passes unchanged, unlike the base color, which is
	// clamped to the range 0 to 1.
	Material.Emissive = glm::vec3(-1.0f, 30.0f, 0.5f);
	Material.Metallic = 3.0f;
	Material.Roughness = 0.0f;
	Material.AlphaCutoff = 2.0f;
	Material.AlphaMode = EImportedAlphaMode::Blend;
	const FMaterialParams Params = MakeMaterialParams(&Material);
	EXPECT_EQ(Params.BaseColor, glm::vec4(1.0f, 0.0f, 0.5f, 1.0f));
	EXPECT_EQ(Params.Emissive, glm::vec3(0.0f, 30.0f, 0.5f));
	EXPECT_EQ(Params.Metallic, 1.0f);
	EXPECT_EQ(Params.Roughness, MinimumRoughness);
	EXPECT_EQ(Params.AlphaCutoff, 1.0f);
	EXPECT_TRUE(Params.bAlphaBlend);
	EXPECT_FALSE(Params.bAlphaMask);
	EXPECT_EQ(Params.Tiling, glm::vec2(1.0f));

	// A blended material becomes a masked one, and its cutoff is replaced: 0.4 instead of the 1.0
	// it had after clamping.
	const FMaterialParams Cutout = MakeCutoutMaterial(Params);
	EXPECT_FALSE(Cutout.bAlphaBlend);
	EXPECT_TRUE(Cutout.bAlphaMask);
	EXPECT_EQ(Cutout.AlphaCutoff, 0.4f);

	Material.AlphaMode = EImportedAlphaMode::Mask;
	EXPECT_TRUE(MakeMaterialParams(&Material).bAlphaMask);
	Material.AlphaMode = EImportedAlphaMode::Opaque;
	const FMaterialParams Opaque = MakeMaterialParams(&Material);
	// An opaque material passes through unchanged. Its cutoff stays 1.0 as well, so 0.4 is set
	// only when there is blending to replace.
	ExpectSameParams(MakeCutoutMaterial(Opaque), Opaque);
}

TEST(MaterialTexturesTests, RefsFollowValidIndicesOnly)
{
	FImportedModel Model;
	Model.Images.resize(2);
	Model.Samplers.resize(1);
	// The pairs are image and sampler index. With two images and one sampler, sampler 5 and image
	// 7 don't exist.
	Model.Textures = {FImportedTexture{1, 5}, FImportedTexture{7, 0}, FImportedTexture{0, 0}};
	FImportedMaterial Material;
	Material.BaseColorTexture = 0;         // valid image, invalid sampler
	Material.MetallicRoughnessTexture = 1; // image out of range
	Material.NormalTexture = 0;
	Material.OcclusionTexture = 9; // texture out of range
	Material.EmissiveTexture = 2;
	const auto Refs = GetMaterialTextureRefs(Model, Material);
	struct FExpected
	{
		std::int32_t Image;
		std::int32_t Sampler;
		bool bSrgb;
	};
	// Slot 0 keeps image 1 and loses only its sampler. Slot 1 has the valid sampler 0, but without
	// an image both indices become -1. The sRGB flag depends on the slot alone: it is true for
	// slots 0 and 4 and is set even where no image is found.
	const FExpected Expected[5] = {{1, -1, true}, {-1, -1, false}, {1, -1, false}, {-1, -1, false}, {0, 0, true}};
	for (std::size_t Slot = 0; Slot < 5; ++Slot)
	{
		EXPECT_EQ(Refs[Slot].ImageIndex, Expected[Slot].Image) << Slot;
		EXPECT_EQ(Refs[Slot].SamplerIndex, Expected[Slot].Sampler) << Slot;
		EXPECT_EQ(Refs[Slot].bSrgb, Expected[Slot].bSrgb) << Slot;
	}
}

TEST(MaterialTexturesTests, SamplerCodes)
{
	EXPECT_EQ(GetDefaultSamplerParams(), FSamplerParams());
	EXPECT_EQ(MakeSamplerParams(FImportedSampler()), FSamplerParams());
	struct FCase
	{
		FImportedSampler Sampler;
		FSamplerParams Expected;
	};
	// The codes stand in the order mag filter, min filter, wrap U, wrap V, while the expected
	// flags begin with min. One min code sets two flags: 9986 gives min off and mip on, 9985 the
	// reverse. Unknown codes, as in the last row, give linear filtering and repeat.
	const FCase Cases[] = {
	    {{9728, 9986, 33071, 12345}, {false, false, true, ETextureWrap::ClampToEdge, ETextureWrap::Repeat}},
	    {{9729, 9728, 33648, 10497}, {false, true, false, ETextureWrap::MirroredRepeat, ETextureWrap::Repeat}},
	    {{0, 9984, 10497, 33071}, {false, true, false, ETextureWrap::Repeat, ETextureWrap::ClampToEdge}},
	    {{0, 9729, 10497, 10497}, {true, true, false, ETextureWrap::Repeat, ETextureWrap::Repeat}},
	    {{0, 9985, 10497, 10497}, {true, true, false, ETextureWrap::Repeat, ETextureWrap::Repeat}},
	    {{0, 9987, 10497, 33648}, {true, true, true, ETextureWrap::Repeat, ETextureWrap::MirroredRepeat}},
	    {{1, 4242, 0, 0}, {true, true, true, ETextureWrap::Repeat, ETextureWrap::Repeat}},
	};
	for (const FCase& Case : Cases)
	{
		const FSamplerParams Params = MakeSamplerParams(Case.Sampler);
		EXPECT_EQ(Params.bMinLinear, Case.Expected.bMinLinear) << Case.Sampler.MinFilter;
		EXPECT_EQ(Params.bMagLinear, Case.Expected.bMagLinear) << Case.Sampler.MagFilter;
		EXPECT_EQ(Params.bMipLinear, Case.Expected.bMipLinear) << Case.Sampler.MinFilter;
		EXPECT_EQ(Params.WrapU, Case.Expected.WrapU);
		EXPECT_EQ(Params.WrapV, Case.Expected.WrapV);
	}
}
