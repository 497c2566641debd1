/*
 * Loads small glTF documents built in memory and checks what becomes of their images, samplers,
 * textures and materials. The tests start from one shared document that loads without error, so a
 * single change to it decides the outcome. Successful loads are compared with the fields of the
 * imported model, while refused ones go through ExpectGltfErrors as a table of a case name, a
 * change to the JSON and the exact error text. Texture references are positions in the file's
 * arrays, so the order in which the shared document lists its entries is part of what the tests
 * rely on.
 */
#include "GltfTestFixtures.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;

namespace
{
// The eight base64 characters decode to six bytes, which is just the start of a PNG signature.
// That is enough here because the importer is expected to hand over the bytes without decoding a
// picture.
const char* const Png = "data:image/png;base64,iVBORw0K";

// Two images (a data URI and a buffer view), a sampler, two textures and one material.
json MakeMaterialDocument()
{
	// The triangle document supplies the buffer views, of which view 1 holds the three 16-bit
	// indices. The second image below borrows that view, so changing the triangle's layout changes
	// the image bytes that the first test expects.
	json Document = MakeTriangleDocument();
	Document["images"] = {{{"uri", Png}, {"name", "Logo"}}, {{"bufferView", 1}, {"mimeType", "image/x-test"}}};
	// The JSON library turns a list of pairs that start with a string into an object and other
	// lists into arrays. The outer braces therefore make an array with one sampler in it; with one
	// pair of braces fewer, samplers would become an object.
	Document["samplers"] = {{{"magFilter", 9729}}};
	// The second texture leaves out its sampler on purpose, so that the value for a missing
	// reference can be checked.
	Document["textures"] = {{{"source", 0}, {"sampler", 0}}, {{"source", 1}}};
	Document["materials"] = {{{"name", "Paint"}}};
	return Document;
}

using FCase = FGltfErrorCase;
} // namespace

// Covers the plain reading of the shared document first, including the values that stand in for
// left-out members, and then two variations on it.
TEST(GltfMaterialTests, ImagesSamplersAndTexturesKeepFileOrder)
{
	const TResult<FImportedModel> Result = LoadDocumentForTest(MakeMaterialDocument());
	// Stops the test on a failed load, since the lines after it read a model that would not be
	// filled in.
	ASSERT_TRUE(Result) << Result.Error;
	const FImportedModel& Model = Result.Value;
	ASSERT_EQ(Model.Images.size(), 2u);
	EXPECT_EQ(Model.Images[0].Name, "Logo");
	// The first image declares no mimeType, so the type comes from the data URI.
	EXPECT_EQ(Model.Images[0].MimeType, "image/png");
	EXPECT_EQ(Model.Images[0].Bytes, (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n'}));
	EXPECT_EQ(Model.Images[1].MimeType, "image/x-test");
	// These are the triangle's indices 0, 1 and 2 as little-endian 16-bit numbers, which shows
	// that exactly the range of buffer view 1 is copied out.
	EXPECT_EQ(Model.Images[1].Bytes, (std::vector<std::uint8_t>{0, 0, 1, 0, 2, 0}));
	ASSERT_EQ(Model.Samplers.size(), 1u);
	EXPECT_EQ(Model.Samplers[0].MagFilter, 9729u);
	// The sampler sets nothing but magFilter. A missing minFilter is reported as 0, whereas
	// missing wrap modes get 10497, the default that glTF gives them.
	EXPECT_EQ(Model.Samplers[0].MinFilter, 0u);
	EXPECT_EQ(Model.Samplers[0].WrapS, 10497u);
	EXPECT_EQ(Model.Samplers[0].WrapT, 10497u);
	ASSERT_EQ(Model.Textures.size(), 2u);
	EXPECT_EQ(Model.Textures[0].Sampler, 0);
	EXPECT_EQ(Model.Textures[1].Image, 1);
	// A texture without a sampler gets -1, because 0 is a valid index and would point at the first
	// sampler.
	EXPECT_EQ(Model.Textures[1].Sampler, -1);
	ASSERT_EQ(Model.Materials.size(), 1u);
	EXPECT_EQ(Model.Materials[0].Name, "Paint");
	// The material has a name and nothing else, so the roughness and the alpha mode checked here
	// are the defaults.
	EXPECT_EQ(Model.Materials[0].Roughness, 1.0f);
	EXPECT_EQ(Model.Materials[0].AlphaMode, EImportedAlphaMode::Opaque);

	const TResult<FImportedModel> Declared =
	    LoadChangedDocument(MakeMaterialDocument(), [](json& D) { D["images"][0]["mimeType"] = "image/jpeg"; });
	ASSERT_TRUE(Declared) << Declared.Error;
	EXPECT_EQ(Declared.Value.Images[0].MimeType, "image/jpeg") << "the declared type wins over the URI's";

	// An unfamiliar wrap value is passed on as it is. It is refused only when it exceeds the limit
	// of 100000, which a case further down tests with 100001.
	const TResult<FImportedModel> Wrap =
	    LoadChangedDocument(MakeMaterialDocument(), [](json& D) { D["samplers"][0]["wrapS"] = 12345; });
	ASSERT_TRUE(Wrap) << Wrap.Error;
	EXPECT_EQ(Wrap.Value.Samplers[0].WrapS, 12345u);
}

TEST(GltfMaterialTests, EveryMaterialMemberIsRead)
{
	const TResult<FImportedModel> Result = LoadChangedDocument(
	    MakeMaterialDocument(),
	    [](json& D)
	    {
		    // Replaces the whole material, name included. The values differ from the defaults
		    // where a default could hide a member that was never read, and the fractions are exact
		    // in binary, so they can be compared with EXPECT_EQ.
		    D["materials"][0] = {{"pbrMetallicRoughness",
		                          {{"baseColorFactor", {0.5, 0.25, 1, 0.5}},
		                           {"metallicFactor", 0.25},
		                           {"roughnessFactor", 0.75},
		                           {"baseColorTexture", {{"index", 1}, {"texCoord", 0}}},
		                           {"metallicRoughnessTexture", {{"index", 0}}}}},
		                         {"normalTexture", {{"index", 1}, {"scale", -2}}},
		                         {"occlusionTexture", {{"index", 0}, {"strength", 0.5}}},
		                         {"emissiveTexture", {{"index", 1}}},
		                         {"emissiveFactor", {1, 0.5, 0}},
		                         {"extensions", {{"KHR_materials_emissive_strength", {{"emissiveStrength", 4}}}}},
		                         {"alphaMode", "MASK"},
		                         {"alphaCutoff", 0.25},
		                         {"doubleSided", true}};
	    });
	ASSERT_TRUE(Result) << Result.Error;
	const FImportedMaterial& Material = Result.Value.Materials[0];
	EXPECT_EQ(Material.BaseColor, glm::vec4(0.5f, 0.25f, 1.0f, 0.5f));
	EXPECT_EQ(Material.Metallic, 0.25f);
	EXPECT_EQ(Material.Roughness, 0.75f);
	EXPECT_EQ(Material.BaseColorTexture, 1);
	EXPECT_EQ(Material.MetallicRoughnessTexture, 0);
	EXPECT_EQ(Material.NormalTexture, 1);
	EXPECT_EQ(Material.NormalScale, -2.0f);
	EXPECT_EQ(Material.OcclusionTexture, 0);
	EXPECT_EQ(Material.OcclusionStrength, 0.5f);
	EXPECT_EQ(Material.EmissiveTexture, 1);
	// The emissive factor is multiplied by the strength from the extension: (1, 0.5, 0) times 4
	// gives (4, 2, 0), so the result may exceed 1.
	EXPECT_EQ(Material.Emissive, glm::vec3(4.0f, 2.0f, 0.0f));
	EXPECT_EQ(Material.AlphaMode, EImportedAlphaMode::Mask);
	EXPECT_EQ(Material.AlphaCutoff, 0.25f);
	EXPECT_TRUE(Material.bDoubleSided);

	// Despite the variable's name this material is blended. The cutoff of 0.75 must survive
	// although the mode is not MASK.
	const TResult<FImportedModel> Opaque = LoadChangedDocument(MakeMaterialDocument(),
	                                                           [](json& D)
	                                                           {
		                                                           D["materials"][0]["alphaMode"] = "BLEND";
		                                                           D["materials"][0]["alphaCutoff"] = 0.75;
	                                                           });
	ASSERT_TRUE(Opaque) << Opaque.Error;
	EXPECT_EQ(Opaque.Value.Materials[0].AlphaMode, EImportedAlphaMode::Blend);
	EXPECT_EQ(Opaque.Value.Materials[0].AlphaCutoff, 0.75f);
}

TEST(GltfMaterialTests, AMapOnAnotherUvSetIsDroppedWithAWarning)
{
	// The capture has to exist before the load, because the warning is logged while the document
	// is read.
	FLogCapture Capture;
	const TResult<FImportedModel> Result =
	    LoadChangedDocument(MakeMaterialDocument(),
	                        [](json& D) {
		                        D["materials"][0]["normalTexture"] = {{"index", 0}, {"texCoord", 1}, {"scale", 3}};
	                        });
	ASSERT_TRUE(Result) << Result.Error;
	// The reference is cleared to -1 and the load still succeeds. A base colour texture on the
	// same UV set is an error instead, as the last test of this file checks.
	EXPECT_EQ(Result.Value.Materials[0].NormalTexture, -1);
	// The scale is still read although its texture was dropped.
	EXPECT_EQ(Result.Value.Materials[0].NormalScale, 3.0f);
	const std::vector<FCapturedLine> Lines = Capture.Take();
	// Exactly one line may be logged, so a repeated warning or an additional message fails the
	// test as well.
	ASSERT_EQ(Lines.size(), 1u);
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
	EXPECT_EQ(Lines[0].Category, "Renderer");
	EXPECT_EQ(Lines[0].Message,
	          "materials[0].normalTexture: the texture uses TEXCOORD_1, which is not supported; it is left out");
}

TEST(GltfMaterialTests, RefusesImagesAndTexturesItCannotUse)
{
	FTempFolder Folder;
	// The file has to exist with no content, so that the error is about an empty image and not
	// about a file that could not be found.
	Folder.Write("empty.png", "");
	// The cases do not build on each other: "no source" would leave a valid image if the buffer
	// view added by "both sources" were still there. The folder passed at the end is where
	// relative URIs such as empty.png are looked up.
	ExpectGltfErrors(
	    MakeMaterialDocument(),
	    {
	        {"both sources", [](json& D) { D["images"][0]["bufferView"] = 0; },
	         "images[0]: an image needs exactly one of uri and bufferView"},
	        {"no source", [](json& D) { D["images"][0].erase("uri"); },
	         "images[0]: an image needs exactly one of uri and bufferView"},
	        {"numeric mime type", [](json& D) { D["images"][0]["mimeType"] = 1; },
	         "images[0]: mimeType must be a string"},
	        {"view without mime type", [](json& D) { D["images"][1].erase("mimeType"); },
	         "images[1]: an image in a buffer view needs a mimeType"},
	        {"missing view", [](json& D) { D["images"][1]["bufferView"] = 9; },
	         "images[1].bufferView: index 9 does not exist (there are 2)"},
	        {"numeric uri", [](json& D) { D["images"][0]["uri"] = 5; }, "images[0]: uri must be a string"},
	        {"bad data uri", [](json& D) { D["images"][0]["uri"] = "data:image/png,abc"; },
	         "images[0]: Only base64 data URIs are supported"},
	        {"empty data", [](json& D) { D["images"][0]["uri"] = "data:image/png;base64,"; },
	         "images[0]: the image is empty"},
	        {"empty file", [](json& D) { D["images"][0]["uri"] = "empty.png"; }, "images[0]: the image is empty"},
	        {"leaves the folder", [](json& D) { D["images"][0]["uri"] = "../x.png"; },
	         "images[0]: A URI cannot leave its folder"},
	        {"large wrap", [](json& D) { D["samplers"][0]["wrapS"] = 100001; },
	         "samplers[0].wrapS: 100001 is larger than the allowed 100000"},
	        {"texture without source", [](json& D) { D["textures"][0].erase("source"); },
	         "textures[0]: textures without an image source are not supported"},
	        {"source before sampler",
	         [](json& D)
	         {
		         // Both indices are out of range, which fixes the order of the checks: the source
		         // is reported before the sampler.
		         D["textures"][0]["source"] = 7;
		         D["textures"][0]["sampler"] = 7;
	         },
	         "textures[0].source: index 7 does not exist (there are 2)"},
	        {"missing sampler", [](json& D) { D["textures"][0]["sampler"] = 1; },
	         "textures[0].sampler: index 1 does not exist (there are 1)"},
	    },
	    Folder.Get());
}

TEST(GltfMaterialTests, RefusesMaterialValuesOutsideTheirRanges)
{
	// The limits are named in the messages, and large numbers appear there in the short form of
	// stream output, so 2000000 is expected as 2e+06. The names of alpha modes are case-sensitive,
	// and a number in their place gives the same message as an unknown name.
	ExpectGltfErrors(
	    MakeMaterialDocument(),
	    {
	        {"string material", [](json& D) { D["materials"][0] = "red"; }, "materials[0]: expected an object"},
	        {"pbr array", [](json& D) { D["materials"][0]["pbrMetallicRoughness"] = json::array(); },
	         "materials[0].pbrMetallicRoughness: expected an object"},
	        {"three colour values",
	         [](json& D) {
		         // Indexing a missing key creates it, so this line also adds the
		         // pbrMetallicRoughness object that the shared material lacks.
		         D["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"] = {1, 1, 1};
	         },
	         "materials[0].pbrMetallicRoughness.baseColorFactor: expected an array of 4 numbers"},
	        {"colour above one",
	         [](json& D) {
		         D["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"] = {1, 1.5, 1, 1};
	         },
	         "materials[0].pbrMetallicRoughness.baseColorFactor: values must be between 0 and 1"},
	        {"colour text",
	         [](json& D) {
		         D["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"] = {1, "x", 1, 1};
	         },
	         "materials[0].pbrMetallicRoughness.baseColorFactor: expected a number"},
	        {"huge colour",
	         [](json& D) {
		         // 1e39 is a valid double but lies above the largest float, about 3.4e38. The
		         // conversion is checked before the range from 0 to 1, hence a different message
		         // than for 1.5.
		         D["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"] = {1, 1e39, 1, 1};
	         },
	         "materials[0].pbrMetallicRoughness.baseColorFactor: the number is not finite or does not fit a float"},
	        {"metallic 1.5", [](json& D) { D["materials"][0]["pbrMetallicRoughness"]["metallicFactor"] = 1.5; },
	         "materials[0].pbrMetallicRoughness.metallicFactor: 1.5 is outside the range 0 to 1"},
	        {"emissive strength",
	         [](json& D)
	         { D["materials"][0]["extensions"]["KHR_materials_emissive_strength"]["emissiveStrength"] = 2000000; },
	         "materials[0].extensions.KHR_materials_emissive_strength.emissiveStrength: 2e+06 is outside the range 0 "
	         "to "
	         "1e+06"},
	        {"normal scale",
	         [](json& D) {
		         // Index 0 is valid, so the scale alone causes the error. Negative scales down to
		         // -1000 are allowed, and -2 is read successfully in an earlier test.
		         D["materials"][0]["normalTexture"] = {{"index", 0}, {"scale", 1001}};
	         },
	         "materials[0].normalTexture.scale: 1001 is outside the range -1000 to 1000"},
	        {"texture reference number", [](json& D) { D["materials"][0]["emissiveTexture"] = 0; },
	         "materials[0].emissiveTexture: expected an object"},
	        {"texture without index", [](json& D) { D["materials"][0]["occlusionTexture"] = json::object(); },
	         "materials[0].occlusionTexture: index is missing"},
	        {"texture out of range",
	         [](json& D) {
		         D["materials"][0]["normalTexture"] = {{"index", 4}};
	         },
	         "materials[0].normalTexture.index: index 4 does not exist (there are 2)"},
	        {"base colour on set 1",
	         [](json& D) {
		         // Index 0 exists, so the UV set alone is at fault. Unlike the normal map, which
		         // is dropped with a warning, this texture makes the whole load fail.
		         D["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}, {"texCoord", 1}};
	         },
	         "materials[0].pbrMetallicRoughness.baseColorTexture: only TEXCOORD_0 is supported"},
	        {"lower-case alpha mode", [](json& D) { D["materials"][0]["alphaMode"] = "mask"; },
	         "materials[0].alphaMode: must be OPAQUE, MASK or BLEND"},
	        {"numeric alpha mode", [](json& D) { D["materials"][0]["alphaMode"] = 1; },
	         "materials[0].alphaMode: must be OPAQUE, MASK or BLEND"},
	        {"alpha cutoff", [](json& D) { D["materials"][0]["alphaCutoff"] = -0.5; },
	         "materials[0].alphaCutoff: -0.5 is outside the range 0 to 1"},
	        {"double sided text", [](json& D) { D["materials"][0]["doubleSided"] = "yes"; },
	         "materials[0].doubleSided: must be true or false"},
	        {"primitive material", [](json& D) { D["meshes"][0]["primitives"][0]["material"] = 1; },
	         "meshes[0].primitives[0].material: index 1 does not exist (there are 1)"},
	    });
}
