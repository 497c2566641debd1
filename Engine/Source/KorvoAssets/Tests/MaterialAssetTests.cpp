/*
 * Pins the material file format down from both ends: the exact text the writer produces, and what
 * the reader accepts, clamps or refuses with which message. Assets pass through the serializer and
 * parser in memory first, then through load and save on real files in temporary folders, and last
 * through the decoding of texture images. Tables of input and message drive the failure cases, so
 * a reworded message has to be changed here too. The tests share only constants and helpers, so
 * they can run in any order.
 */
#include "KorvoAssets/MaterialAsset.h"

#include "KorvoTest/TempFolder.h"
#include "KorvoTest/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A 2 x 1 RGBA picture: one red and one green texel.
const std::string TinyPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x06\x00"
    "\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x0e\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x04\x01\x10\xf8\x03"
    "\xfd\x4e\x95\xc1\x6f\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    71);

// 0.800000011920929 is the float 0.8 after widening to double, so the writer prints the digits of
// the wider value. Spacing, key order and the newline after the last brace all count, because the
// text is compared whole.
const char* const DefaultFile = R"({
  "Type": "Material",
  "Version": 1,
  "BaseColor": [
    0.800000011920929,
    0.800000011920929,
    0.800000011920929
  ],
  "Opacity": 1.0,
  "Metallic": 0.0,
  "Roughness": 0.5,
  "Emissive": [
    0.0,
    0.0,
    0.0
  ],
  "EmissiveIntensity": 1.0,
  "DoubleSided": false,
  "Tiling": [
    1.0,
    1.0
  ]
}
)";

// Turns both outcomes into one string, so a table row needs a single comparison. An input that is
// wrongly accepted then shows up as "success" in place of the expected message.
std::string Describe(const TResult<FMaterialAsset>& Result)
{
	return Result ? "success" : Result.Error;
}

// Compares floats exactly, with no tolerance, since a value that is written and read again must
// come back unchanged. A field missing from this list can differ without failing a test, so a new
// asset field needs its line here.
void ExpectSameAsset(const FMaterialAsset& Actual, const FMaterialAsset& Expected)
{
	EXPECT_EQ(Actual.BaseColor, Expected.BaseColor);
	EXPECT_EQ(Actual.Opacity, Expected.Opacity);
	EXPECT_EQ(Actual.Metallic, Expected.Metallic);
	EXPECT_EQ(Actual.Roughness, Expected.Roughness);
	EXPECT_EQ(Actual.Emissive, Expected.Emissive);
	EXPECT_EQ(Actual.EmissiveIntensity, Expected.EmissiveIntensity);
	EXPECT_EQ(Actual.bDoubleSided, Expected.bDoubleSided);
	EXPECT_EQ(Actual.TexturePaths, Expected.TexturePaths);
	EXPECT_EQ(Actual.Tiling, Expected.Tiling);
}
} // namespace

TEST(MaterialAssetTests, SlotTable)
{
	struct FRow
	{
		EMaterialTexture Slot;
		const char* Key;
		const char* Label;
		bool bSrgb;
	};
	// The last row casts 5, one past the highest texture index used in these tests. Such a value
	// must give empty text and false, not an error.
	const FRow Rows[] = {
	    {EMaterialTexture::BaseColor, "BaseColorTexture", "Base Color", true},
	    {EMaterialTexture::MetallicRoughness, "MetallicRoughnessTexture", "Metallic Roughness", false},
	    {EMaterialTexture::Normal, "NormalTexture", "Normal", false},
	    {EMaterialTexture::Occlusion, "OcclusionTexture", "Occlusion", false},
	    {EMaterialTexture::Emissive, "EmissiveTexture", "Emissive", true},
	    {static_cast<EMaterialTexture>(5), "", "", false},
	};
	for (const FRow& Row : Rows)
	{
		EXPECT_EQ(GetMaterialTextureKey(Row.Slot), Row.Key);
		EXPECT_EQ(GetMaterialTextureLabel(Row.Slot), Row.Label);
		EXPECT_EQ(IsSrgbTexture(Row.Slot), Row.bSrgb) << Row.Key;
	}
	FMaterialAsset Asset;
	EXPECT_FALSE(HasMaterialTextures(Asset));
	// One non-empty path among the five slots is enough to make the answer true.
	Asset.TexturePaths[3] = "Textures/ao.png";
	EXPECT_TRUE(HasMaterialTextures(Asset));

	const FFormatInfo& Format = GetMaterialFormatInfo();
	// These members are C strings, so the STREQ form is needed to compare their characters;
	// EXPECT_EQ would compare addresses.
	EXPECT_STREQ(Format.Name, "material");
	EXPECT_STREQ(Format.Extension, ".kmat");
	EXPECT_STREQ(Format.VersionKey, "Version");
	// This flag goes with the reader taking "{}" as a valid material: a file without a version
	// counts as a current one.
	EXPECT_TRUE(Format.bMissingKeyMeansCurrent);
	EXPECT_EQ(Format.CurrentVersion, 1);
	// With no upgrade steps, a file of version 0 can't be brought to version 1, which is the
	// refusal expected further down. Raising the current version affects this block, the default
	// text and the version messages together.
	EXPECT_TRUE(Format.Steps.empty());
	EXPECT_EQ(Format.Indent, 2);
	EXPECT_EQ(Format.IndentChar, ' ');
}

TEST(MaterialAssetTests, DefaultAssetIsWrittenByteForByte)
{
	EXPECT_EQ(SerializeMaterialAsset(FMaterialAsset()), DefaultFile);

	FMaterialAsset Occlusion;
	Occlusion.TexturePaths[static_cast<std::size_t>(EMaterialTexture::Occlusion)] = "Textures/ao.png";
	std::string Expected = DefaultFile;
	// The last six characters of the default text are two spaces, a bracket, a newline, a brace
	// and a newline. Replacing them adds the comma and the new key after "Tiling". The other four
	// slots are empty and must leave no key behind.
	Expected.replace(Expected.size() - 6, 6, "  ],\n  \"OcclusionTexture\": \"Textures/ao.png\"\n}\n");
	EXPECT_EQ(SerializeMaterialAsset(Occlusion), Expected);
}

// Checks that out-of-range numbers are corrected while writing, not only while reading: a
// roughness of 7 is stored as 1.0.
TEST(MaterialAssetTests, WriterSanitisesAndKeepsUtf8)
{
	FMaterialAsset Asset;
	Asset.Roughness = 7.0f;
	Asset.TexturePaths[0] = "Textures/caf\xC3\xA9.png";
	// The byte FF can't occur in UTF-8, so the writer must put the replacement character, bytes EF
	// BF BD, in its place. The valid pair C3 A9 in the other path stays as it is, neither escaped
	// nor replaced.
	Asset.TexturePaths[4] = "bad\xFF.png";
	const std::string Text = SerializeMaterialAsset(Asset);
	EXPECT_NE(Text.find("\"Roughness\": 1.0,"), std::string::npos) << Text;
	EXPECT_NE(Text.find("\"BaseColorTexture\": \"Textures/caf\xC3\xA9.png\""), std::string::npos) << Text;
	EXPECT_NE(Text.find("\"EmissiveTexture\": \"bad\xEF\xBF\xBD.png\""), std::string::npos) << Text;
	// If the second key were absent, find would return npos and this check would still pass; the
	// search above it rules that out.
	EXPECT_LT(Text.find("BaseColorTexture"), Text.find("EmissiveTexture"));
}

// The asset read back must equal the sanitised input, not the raw one: the base color (2, -1, 0.3)
// returns as (1, 0, 0.3). Values such as 0.7 survive exactly only if the writer prints enough
// digits to restore the same float.
TEST(MaterialAssetTests, WrittenFilesReadBackToTheSanitisedAsset)
{
	FMaterialAsset Asset;
	Asset.BaseColor = glm::vec3(2.0f, -1.0f, 0.3f);
	Asset.Opacity = 0.25f;
	Asset.Metallic = 0.7f;
	Asset.Emissive = glm::vec3(0.1f, 0.2f, 0.3f);
	Asset.EmissiveIntensity = 500.0f;
	Asset.bDoubleSided = true;
	Asset.Tiling = glm::vec2(0.0f, 3.5f);
	// The empty second and fourth paths must come back empty, which shows that the remaining paths
	// are matched by key and don't move up.
	Asset.TexturePaths = {"a.png", "", "n.png", "", "e.jpg"};
	const TResult<FMaterialAsset> Read = ParseMaterialAsset(SerializeMaterialAsset(Asset));
	ASSERT_TRUE(Read) << Read.Error;
	ExpectSameAsset(Read.Value, SanitizeMaterialAsset(Asset));
	// The comparison above would also pass if the sanitiser changed nothing, so this literal fixes
	// the upper limit of 100 on its own.
	EXPECT_EQ(Read.Value.EmissiveIntensity, 100.0f);
}

TEST(MaterialAssetTests, ReaderAcceptsLooseFiles)
{
	const TResult<FMaterialAsset> Empty = ParseMaterialAsset("{}");
	ASSERT_TRUE(Empty) << Empty.Error;
	ExpectSameAsset(Empty.Value, FMaterialAsset());

	// Finite values out of range move to the nearest limit, so a tiling of (0, 5000) becomes
	// (0.01, 1000). The unknown key "Shininess" is ignored, and an empty texture path is allowed.
	const TResult<FMaterialAsset> Clamped = ParseMaterialAsset(
	    R"({"BaseColor": [2, -1, 0.5], "Roughness": 7, "EmissiveIntensity": 500, "Tiling": [0, 5000],
	        "Shininess": 12, "NormalTexture": ""})");
	ASSERT_TRUE(Clamped) << Clamped.Error;
	EXPECT_EQ(Clamped.Value.BaseColor, glm::vec3(1.0f, 0.0f, 0.5f));
	EXPECT_EQ(Clamped.Value.Roughness, 1.0f);
	EXPECT_EQ(Clamped.Value.EmissiveIntensity, 100.0f);
	EXPECT_EQ(Clamped.Value.Tiling, glm::vec2(0.01f, 1000.0f));

	// 1e39 is valid JSON but beyond the largest float, about 3.4e38, so it can't be treated like
	// an ordinary large value. The red channel becomes 0 where a plain 2 would become 1, while
	// intensity and tiling fall back to 1. Only the affected component changes: the second tiling
	// value stays 2.
	const TResult<FMaterialAsset> Huge = ParseMaterialAsset(
	    R"({"Type": "Material", "Version": 1, "BaseColor": [1e39, 0.5, 0.5], "Metallic": -1e39,
	        "EmissiveIntensity": 1e39, "Tiling": [1e39, 2]})");
	ASSERT_TRUE(Huge) << Huge.Error;
	EXPECT_EQ(Huge.Value.BaseColor, glm::vec3(0.0f, 0.5f, 0.5f));
	EXPECT_EQ(Huge.Value.Metallic, 0.0f);
	EXPECT_EQ(Huge.Value.EmissiveIntensity, 1.0f);
	EXPECT_EQ(Huge.Value.Tiling, glm::vec2(1.0f, 2.0f));
}

TEST(MaterialAssetTests, ReaderRejectsWithExactMessages)
{
	struct FCase
	{
		const char* Text;
		const char* Message;
	};
	// Rows with two faults fix the order of the checks: "BaseColor" is reported although the bad
	// "Opacity" stands before it in the text. The JSON is strict, so a trailing comma or a comment
	// spoils the whole file. "Type" is case-sensitive, and a negative version is refused with the
	// same words as a fractional or quoted one.
	const FCase Cases[] = {
	    {"", "The file is not a JSON object"},
	    {"[1, 2]", "The file is not a JSON object"},
	    {"\"Material\"", "The file is not a JSON object"},
	    {"{\"Opacity\": 1,}", "The file is not a JSON object"},
	    {"{/* no */}", "The file is not a JSON object"},
	    {R"({"Type": "Mesh"})", "The file is not a material (its Type is not \"Material\")"},
	    {R"({"Type": "material"})", "The file is not a material (its Type is not \"Material\")"},
	    {R"({"Type": 3})", "The file is not a material (its Type is not \"Material\")"},
	    {R"({"Version": 2})",
	     "The material file has version 2, newer than the version 1 that this KORVO reads: update KORVO to open it"},
	    {R"({"Version": 0})",
	     "The material file has version 0 and this KORVO cannot upgrade it (no step from version 0)"},
	    {R"({"Version": 1.5})", "The \"Version\" of the material file must be a whole number"},
	    {R"({"Version": -1})", "The \"Version\" of the material file must be a whole number"},
	    {R"({"Version": "1"})", "The \"Version\" of the material file must be a whole number"},
	    {R"({"BaseColor": [1, 1]})", "'BaseColor' must be three numbers [red, green, blue]"},
	    {R"({"BaseColor": [1, 1, "1"]})", "'BaseColor' must be three numbers [red, green, blue]"},
	    {R"({"Opacity": "1"})", "'Opacity' must be a number"},
	    {R"({"Opacity": "1", "BaseColor": 3})", "'BaseColor' must be three numbers [red, green, blue]"},
	    {R"({"Emissive": {}, "EmissiveIntensity": true})", "'Emissive' must be three numbers [red, green, blue]"},
	    {R"({"EmissiveIntensity": null})", "'EmissiveIntensity' must be a number"},
	    {R"({"DoubleSided": 1})", "'DoubleSided' must be true or false"},
	    {R"({"Tiling": [1, "2"]})", "'Tiling' must be two numbers [horizontal, vertical]"},
	    {R"({"Tiling": [1, 2, 3]})", "'Tiling' must be two numbers [horizontal, vertical]"},
	    {R"({"NormalTexture": 4})", "'NormalTexture' must be a path written as text"},
	    {R"({"BaseColorTexture": "a.png", "EmissiveTexture": []})", "'EmissiveTexture' must be a path written as text"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Describe(ParseMaterialAsset(Case.Text)), Case.Message) << Case.Text;
	}
}

TEST(MaterialAssetTests, LoadFromTheContentFolder)
{
	const FTempFolder Content;
	Content.Write("Materials/Rock.kmat", R"({"Roughness": 0.25, "BaseColorTexture": "Textures/rock.png"})");
	Content.Write("Materials/Empty.kmat", "");
	const TResult<FMaterialAsset> Rock = LoadMaterialAsset("Materials/Rock.kmat", Content.Get());
	ASSERT_TRUE(Rock) << Rock.Error;
	EXPECT_EQ(Rock.Value.Roughness, 0.25f);
	EXPECT_EQ(Rock.Value.TexturePaths[0], "Textures/rock.png");

	// Two braces and MaxMaterialFileBytes - 2 spaces give a file of exactly the limit, 1048576
	// bytes. Spaces after the object are valid JSON, so size alone decides between this file and
	// the one that is a single byte longer.
	const std::string Padded = "{}" + std::string(MaxMaterialFileBytes - 2, ' ');
	Content.Write("Materials/Largest.kmat", Padded);
	Content.Write("Materials/Big.kmat", Padded + " ");
	EXPECT_TRUE(LoadMaterialAsset("Materials/Largest.kmat", Content.Get()));

	struct FCase
	{
		const char* Path;
		const char* Message;
	};
	// The opening words tell the stages apart: a refused path, a file that can't be read, and
	// contents that can't be used. "../Rock.kmat" must fail on its path, not as a missing file.
	const FCase Cases[] = {
	    {"Materials/Empty.kmat", "Cannot load material 'Materials/Empty.kmat': The file is not a JSON object"},
	    {"Materials/Missing.kmat", "Cannot read material 'Materials/Missing.kmat'"},
	    {"../Rock.kmat", "Material '../Rock.kmat' is not a valid asset path: A URI cannot leave its folder"},
	    {"Materials/Big.kmat",
	     "Cannot load material 'Materials/Big.kmat': The file is larger than the limit of 1048576 bytes"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Describe(LoadMaterialAsset(Case.Path, Content.Get())), Case.Message) << Case.Path;
	}
}

TEST(MaterialAssetTests, SaveReplacesTheTargetAndLeavesNothingOnFailure)
{
	const FTempFolder Folder;
	const std::filesystem::path File = Folder.Get() / "Glass.kmat";
	FMaterialAsset Asset;
	Asset.Opacity = 0.5f;
	// The first save creates the file with default values; the second must replace its contents
	// completely, which the comparison with the serialised text proves.
	ASSERT_TRUE(SaveMaterialAssetFile(File, FMaterialAsset()));
	ASSERT_TRUE(SaveMaterialAssetFile(File, Asset));
	EXPECT_EQ(FTempFolder::Read(File), SerializeMaterialAsset(Asset));
	EXPECT_FALSE(HasTemporaryFileBeside(File));

	const std::filesystem::path Missing = Folder.Get() / "NoFolder" / "Glass.kmat";
	// The message gives the file name without its folder and ends in the system's own error text,
	// so this expectation depends on the platform's wording.
	EXPECT_EQ(SaveMaterialAssetFile(Missing, Asset).Error, "Cannot write 'Glass.kmat': No such file or directory");
	// A failed save must not create the missing parent folder.
	EXPECT_FALSE(std::filesystem::exists(Folder.Get() / "NoFolder"));

	const std::filesystem::path Busy = Folder.Get() / "Busy.kmat";
	// A folder with something inside can't be replaced by a file, which forces the save to fail at
	// its target. The expected "Cannot save" differs from the "Cannot write" of a missing folder.
	std::filesystem::create_directories(Busy / "Inside");
	const FStatus Status = SaveMaterialAssetFile(Busy, Asset);
	// Calling rfind with position 0 tests for a prefix. The reason after it comes without a fixed
	// wording here, so the next check only asks that there is one.
	EXPECT_EQ(Status.Error.rfind("Cannot save 'Busy.kmat': ", 0), 0u) << Status.Error;
	EXPECT_GT(Status.Error.size(), std::string("Cannot save 'Busy.kmat': ").size());
	EXPECT_FALSE(HasTemporaryFileBeside(Busy));
}

TEST(MaterialAssetTests, TextureImages)
{
	const FTempFolder Content;
	// The capital extension shows that the file type check ignores case.
	Content.Write("Textures/a.PNG", TinyPng);
	Content.Write("Textures/empty.png", "");
	Content.Write("Textures/b.bmp", "BM");
	Content.Write("Textures/broken.jpg", "not a picture");
	const TResult<FDecodedImage> Image = LoadMaterialTextureImage("Textures/a.PNG", Content.Get());
	ASSERT_TRUE(Image) << Image.Error;
	EXPECT_EQ(Image.Value.Width, 2u);
	EXPECT_EQ(Image.Value.Height, 1u);
	// Four bytes per texel in the order red, green, blue, alpha: 2 x 1 x 4 = 8 values.
	EXPECT_EQ(Image.Value.Pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));

	struct FCase
	{
		const char* Path;
		const char* Message;
	};
	// "broken.jpg" has an accepted extension and some content, so it gets as far as the decoder.
	// An empty file is stopped before that, with the message it shares with oversized ones.
	const FCase Cases[] = {
	    {"Textures/b.bmp", "Texture 'Textures/b.bmp' must be a PNG or JPEG image"},
	    {"../a.png", "Texture '../a.png' is not a valid asset path: A URI cannot leave its folder"},
	    {"Textures/empty.png", "Texture 'Textures/empty.png' is empty or too big"},
	    {"Textures/none.jpeg", "Cannot read texture 'Textures/none.jpeg'"},
	    {"Textures/broken.jpg",
	     "Cannot decode texture 'Textures/broken.jpg': Not a PNG or JPEG image, or the file is damaged"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<FDecodedImage> Result = LoadMaterialTextureImage(Case.Path, Content.Get());
		// Describe takes a material result only, so the same choice is spelled out for images.
		EXPECT_EQ(Result ? std::string("success") : Result.Error, Case.Message) << Case.Path;
	}
}

TEST(MaterialAssetTests, AFileOfUnknownKeysAtTheLimitIsReadAsTheDefaultMaterial)
{
	std::string Text = R"({"Metallic":0.25)";
	// An entry takes six characters plus its digits, at most 11 here because the index stays below
	// 100000. The margin of 16 therefore leaves room for one more entry and the closing brace, and
	// the text ends just under the limit with about 96,000 different keys.
	for (int Index = 0; Text.size() + 16 < MaxMaterialFileBytes; ++Index)
	{
		Text += ",\"k" + std::to_string(Index) + "\":0";
	}
	Text += "}";
	const TResult<FMaterialAsset> Read = ParseMaterialAsset(Text);
	ASSERT_TRUE(Read) << Read.Error;
	// 0.25 differs from the default of 0, so a reader that gave up and returned a default asset
	// would fail here.
	EXPECT_FLOAT_EQ(Read.Value.Metallic, 0.25f) << "unknown keys are ignored";
}
