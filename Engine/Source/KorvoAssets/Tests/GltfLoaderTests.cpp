/*
 * Loads whole glTF models from memory and from disk and compares the imported data or the exact
 * error text. Most tests take the triangle document, edit its JSON and load it again, so a failure
 * traces back to that edit. The others write plain JSON text or assemble a .glb by hand, and those
 * that need files place them in a temporary folder. The limit tests work at the boundary: the
 * exact size must load and one byte less must fail. Error texts name the JSON location, and loads
 * from a file also name the path, so changing the order of the loader's checks can change which
 * text is expected.
 */
#include "KorvoAssets/GltfLoader.h"

#include "GltfTestFixtures.h"
#include "KorvoTest/TempFolder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;

namespace
{
// One edit to the triangle document and the complete error it must cause.
struct FDocumentCase
{
	const char* Name;
	std::function<void(json&)> Change;
	// A std::string rather than a literal, because some texts contain the path of a temporary
	// folder and are put together at run time.
	std::string Error;
};

// Builds a new document for each case, so edits do not pile up. Every case must fail; a document
// that should load needs its own check. Base is the folder that relative buffer URIs start from.
void ExpectDocumentErrors(const std::vector<FDocumentCase>& Cases, const std::filesystem::path& Base = ".")
{
	for (const FDocumentCase& Case : Cases)
	{
		json Document = MakeTriangleDocument();
		Case.Change(Document);
		const TResult<FImportedModel> Result = LoadDocumentForTest(Document, Base);
		EXPECT_FALSE(Result) << Case.Name;
		EXPECT_EQ(Result.Error, Case.Error) << Case.Name;
	}
}

// Passes the characters as bytes with an explicit size and no terminating zero, so the loader has
// to respect the length.
TResult<FImportedModel> LoadText(std::string_view Text, const FGltfLimits& Limits = {})
{
	return LoadGltfFromMemory(
	    std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()), ".", Limits);
}

// Lays out a .glb: a 12-byte header, then the JSON chunk and the binary chunk, each behind 8 bytes
// of length and type.
std::vector<std::uint8_t> MakeGlbForTest(const std::string& JsonText, const std::vector<std::uint8_t>& Binary)
{
	std::vector<std::uint8_t> Bytes;
	// Writes the lowest byte first, as the format requires on any host: the version 2 becomes 2,
	// 0, 0, 0. It starts at byte 4 of the file.
	auto Put = [&Bytes](std::uint32_t Value)
	{
		for (int Shift = 0; Shift < 32; Shift += 8)
		{
			Bytes.push_back(static_cast<std::uint8_t>(Value >> Shift));
		}
	};
	// The total counts the header and both chunk headers as well as the contents: 100 bytes of
	// JSON and 36 of binary give 12 + 8 + 100 + 8 + 36 = 164.
	const std::uint32_t Total = static_cast<std::uint32_t>(12 + 8 + JsonText.size() + 8 + Binary.size());
	Put(0x46546C67);
	Put(2);
	Put(Total);
	Put(static_cast<std::uint32_t>(JsonText.size()));
	Put(0x4E4F534A);
	Bytes.insert(Bytes.end(), JsonText.begin(), JsonText.end());
	Put(static_cast<std::uint32_t>(Binary.size()));
	Put(0x004E4942);
	Bytes.insert(Bytes.end(), Binary.begin(), Binary.end());
	return Bytes;
}
} // namespace

TEST(GltfLoaderTests, TheTriangleFixtureLoads)
{
	const TResult<FImportedModel> Result = LoadDocumentForTest(MakeTriangleDocument());
	// Stops the test on failure, because the lines below index into the model.
	ASSERT_TRUE(Result) << Result.Error;
	EXPECT_EQ(Result.Value.Meshes[0].Name, "Tri");
	EXPECT_EQ(Result.Value.Meshes[0].Primitives[0].Mesh.Vertices.size(), 3u);
	EXPECT_EQ(Result.Value.Nodes[0].Name, "Node");
	EXPECT_EQ(Result.Value.RootNodes, (std::vector<std::int32_t>{0}));
}

TEST(GltfLoaderTests, RefusesInputsThatAreNotAGltfDocument)
{
	struct FCase
	{
		const char* Name;
		std::string Text;
		const char* Error;
	};
	// An array root is legal JSON but gets the same text as broken syntax, and so does a trailing
	// comment. The number 2 counts as a missing version because a string is required, while an
	// empty string is present and therefore reported as unsupported.
	const FCase Cases[] = {
	    {"array root", "[]", "The glTF file is not valid JSON"},
	    {"comment", "{\"asset\":{\"version\":\"2.0\"}} // note", "The glTF file is not valid JSON"},
	    {"truncated", "{\"asset\":", "The glTF file is not valid JSON"},
	    {"no asset", "{}", "asset.version is missing"},
	    {"numeric version", R"({"asset":{"version":2}})", "asset.version is missing"},
	    {"version 1", R"({"asset":{"version":"1.0"}})", "Unsupported glTF version '1.0' (only 2.x is supported)"},
	    {"empty version", R"({"asset":{"version":""}})", "Unsupported glTF version '' (only 2.x is supported)"},
	    {"required object", R"({"asset":{"version":"2.0"},"extensionsRequired":{}})",
	     "extensionsRequired: expected an array"},
	    {"required number", R"({"asset":{"version":"2.0"},"extensionsRequired":[1]})",
	     "extensionsRequired: expected strings"},
	    {"required unknown", R"({"asset":{"version":"2.0"},"extensionsRequired":["KHR_draco_mesh_compression"]})",
	     "The file requires the extension 'KHR_draco_mesh_compression', which is not supported"},
	    {"buffers object", R"({"asset":{"version":"2.0"},"buffers":{}})", "buffers: expected an array"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<FImportedModel> Result = LoadText(Case.Text);
		EXPECT_FALSE(Result) << Case.Name;
		EXPECT_EQ(Result.Error, Case.Error) << Case.Name;
	}
	// The counterpart to the refusals: a minor version above 2.0 is accepted, a supported
	// extension may be required, and a document without any meshes still loads.
	EXPECT_TRUE(LoadText(R"({"asset":{"version":"2.1"},"extensionsRequired":["KHR_mesh_quantization"]})"));
}

TEST(GltfLoaderTests, NestingIsLimitedBeforeParsing)
{
	// The root object is level 1 and the loop opens Depth - 1 arrays inside it, so Nested(3, "0")
	// yields extras of [[0]] and Nested(64, "0") has 63 brackets.
	auto Nested = [](int Depth, const char* Inside)
	{
		std::string Text = R"({"asset":{"version":"2.0"},"extras":)";
		for (int Level = 1; Level < Depth; ++Level)
		{
			Text += "[";
		}
		Text += Inside;
		for (int Level = 1; Level < Depth; ++Level)
		{
			Text += "]";
		}
		return Text + "}";
	};
	EXPECT_TRUE(LoadText(Nested(64, "0"))) << "64 levels are allowed";
	EXPECT_EQ(LoadText(Nested(65, "0")).Error, "The glTF JSON is nested too deeply");
	// The string starts with an escaped quote. A scan that took it for the end of the string would
	// count the eight brackets after it and arrive at 72 levels.
	EXPECT_TRUE(LoadText(Nested(64, R"("\"[[[[{{{{")"))) << "brackets inside strings do not count";
}

TEST(GltfLoaderTests, TheSizeLimitAppliesToTheInputAndTheFile)
{
	FGltfLimits Limits;
	// The text is 27 bytes long, so 40 leaves room; the next limit, 26, is one byte too small.
	Limits.MaxFileBytes = 40;
	const std::string Text = R"({"asset":{"version":"2.0"}})";
	EXPECT_TRUE(LoadText(Text, Limits));
	Limits.MaxFileBytes = Text.size() - 1;
	EXPECT_EQ(LoadText(Text, Limits).Error, "The glTF file is larger than the allowed limit");

	FTempFolder Folder;
	const std::filesystem::path Path = Folder.Write("Model.gltf", Text);
	// A file exactly as large as the limit is still accepted.
	Limits.MaxFileBytes = Text.size();
	EXPECT_TRUE(LoadGltfFromFile(Path, Limits));
	// From a file the refusal has its own wording, with the path and the limit, unlike the one for
	// bytes already in memory.
	Limits.MaxFileBytes = Text.size() - 1;
	EXPECT_EQ(LoadGltfFromFile(Path, Limits).Error,
	          fmt::format("'{}' is larger than the limit of {} bytes", Path.string(), Text.size() - 1));
	EXPECT_EQ(LoadGltfFromFile(Folder.Get() / "None.gltf").Error,
	          fmt::format("Cannot read '{}': No such file or directory", (Folder.Get() / "None.gltf").string()));
}

TEST(GltfLoaderTests, FailuresFromAFileNameTheFile)
{
	FTempFolder Folder;
	// The same content fails with the same message when loaded from memory; the quoted path in
	// front is what loading from a file adds.
	const std::filesystem::path Path = Folder.Write("Props/crate.gltf", R"({"asset":{"version":"1.0"}})");
	EXPECT_EQ(LoadGltfFromFile(Path).Error,
	          "'" + Path.string() + "': Unsupported glTF version '1.0' (only 2.x is supported)");
}

TEST(GltfLoaderTests, ContentDecidesBetweenJsonAndGlb)
{
	std::vector<std::uint8_t> Binary;
	// Three positions of three floats, 36 bytes, matching the byteLength values below.
	AppendBytesForTest(Binary, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});
	json Document = MakeTriangleDocument();
	// The outermost braces make an array and the next pair an object, so this is a list with one
	// buffer. Leaving out the uri makes it refer to the binary chunk of the .glb.
	Document["buffers"] = {{{"byteLength", 36}}};
	Document["bufferViews"] = {{{"buffer", 0}, {"byteLength", 36}}};
	Document["accessors"] = {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}}};
	// The accessor table now holds just the positions, so the index reference has to go; the
	// primitive then uses its three vertices in order.
	Document["meshes"][0]["primitives"][0].erase("indices");

	FTempFolder Folder;
	const std::vector<std::uint8_t> Glb = MakeGlbForTest(Document.dump(), Binary);
	// The binary form is stored under the text form's extension. The view is given its size
	// because the bytes contain zeros, which would end a C string early.
	const std::filesystem::path Disguised =
	    Folder.Write("Binary.gltf", std::string_view(reinterpret_cast<const char*>(Glb.data()), Glb.size()));
	const TResult<FImportedModel> FromGlb = LoadGltfFromFile(Disguised);
	ASSERT_TRUE(FromGlb) << FromGlb.Error;
	// The second vertex is not at the origin, so this value must have come from the binary chunk.
	EXPECT_EQ(FromGlb.Value.Meshes[0].Primitives[0].Mesh.Vertices[1].Position, glm::vec3(1, 0, 0));

	// The reverse: JSON text under the binary extension also loads, so the name has no say.
	const std::filesystem::path JsonGlb = Folder.Write("Text.glb", MakeTriangleDocument().dump());
	EXPECT_TRUE(LoadGltfFromFile(JsonGlb));

	// A GLB refusal reaches the caller unchanged.
	std::vector<std::uint8_t> Broken = Glb;
	// Byte 4 is the low byte of the version, which turns 2 into 1 and leaves the other fields
	// intact.
	Broken[4] = 1;
	EXPECT_EQ(LoadGltfFromMemory(Broken, ".").Error, "Unsupported .glb version 1 (only 2 is supported)");

	// The binary chunk can stand in for the first buffer alone, so a second buffer without a uri
	// has no source for its data.
	Document["buffers"] = {{{"byteLength", 36}}, {{"byteLength", 4}}};
	const std::vector<std::uint8_t> TwoBuffers = MakeGlbForTest(Document.dump(), Binary);
	EXPECT_EQ(LoadGltfFromMemory(TwoBuffers, ".").Error,
	          "buffers[1]: a buffer without a uri is only valid as the first buffer of a .glb");
}

TEST(GltfLoaderTests, BufferViewAndAccessorTablesAreChecked)
{
	// The rows pin where each rule stops. The fixture's buffer offers 42 bytes, so a length of 50
	// is too long. 4.0 is refused although it is a whole number, because JSON stores it as a
	// float, and 4294967296 is one above the 32-bit maximum. Stride 256 is a multiple of 4 but
	// meets the cap of 252 first, hence its different text. A sparse key is refused by its
	// presence, even with a null value.
	ExpectDocumentErrors({
	    {"buffer without length", [](json& D) { D["buffers"][0].erase("byteLength"); },
	     "buffers[0]: byteLength is missing"},
	    {"negative length", [](json& D) { D["buffers"][0]["byteLength"] = -1; },
	     "buffers[0].byteLength: expected a non-negative integer"},
	    {"fractional length", [](json& D) { D["buffers"][0]["byteLength"] = 4.0; },
	     "buffers[0].byteLength: expected a non-negative integer"},
	    {"huge length", [](json& D) { D["buffers"][0]["byteLength"] = 4294967296; },
	     "buffers[0].byteLength: 4294967296 is larger than the allowed 4294967295"},
	    {"numeric uri", [](json& D) { D["buffers"][0]["uri"] = 3; }, "buffers[0]: uri must be a string"},
	    {"json buffer without uri", [](json& D) { D["buffers"][0].erase("uri"); },
	     "buffers[0]: a buffer without a uri is only valid as the first buffer of a .glb"},
	    {"short data", [](json& D) { D["buffers"][0]["byteLength"] = 50; },
	     "buffers[0]: byteLength is 50 but only 42 bytes are available"},
	    {"zero length", [](json& D) { D["buffers"][0]["byteLength"] = 0; },
	     "buffers[0]: byteLength must be at least 1"},
	    {"bad data uri", [](json& D) { D["buffers"][0]["uri"] = "data:application/octet-stream;base64,QQ="; },
	     "buffers[0]: Invalid base64 padding"},
	    {"view without length", [](json& D) { D["bufferViews"][0].erase("byteLength"); },
	     "bufferViews[0]: byteLength is missing"},
	    {"view without buffer", [](json& D) { D["bufferViews"][0].erase("buffer"); },
	     "bufferViews[0]: buffer is missing"},
	    {"view of a missing buffer", [](json& D) { D["bufferViews"][0]["buffer"] = 1; },
	     "bufferViews[0].buffer: index 1 does not exist (there are 1)"},
	    {"stride 6", [](json& D) { D["bufferViews"][0]["byteStride"] = 6; },
	     "bufferViews[0]: byteStride must be a multiple of 4 from 4 to 252"},
	    {"stride 0", [](json& D) { D["bufferViews"][0]["byteStride"] = 0; },
	     "bufferViews[0]: byteStride must be a multiple of 4 from 4 to 252"},
	    {"stride 256", [](json& D) { D["bufferViews"][0]["byteStride"] = 256; },
	     "bufferViews[0].byteStride: 256 is larger than the allowed 252"},
	    {"view past the end", [](json& D) { D["bufferViews"][1]["byteOffset"] = 37; },
	     "bufferViews[1]: the view reaches past the end of its buffer"},
	    {"empty view", [](json& D) { D["bufferViews"][1]["byteLength"] = 0; },
	     "bufferViews[1]: the view reaches past the end of its buffer"},
	    {"sparse", [](json& D) { D["accessors"][0]["sparse"] = nullptr; },
	     "accessors[0]: sparse accessors are not supported"},
	    {"no view", [](json& D) { D["accessors"][0].erase("bufferView"); },
	     "accessors[0]: accessors without a bufferView (all zeros) are not supported"},
	    {"no type", [](json& D) { D["accessors"][0].erase("type"); },
	     "accessors[0]: componentType, count and type are required"},
	    {"numeric type", [](json& D) { D["accessors"][0]["type"] = 3; },
	     "accessors[0]: componentType, count and type are required"},
	    {"signed int", [](json& D) { D["accessors"][0]["componentType"] = 5124; },
	     "accessors[0]: componentType 5124 is not allowed"},
	    {"large component type", [](json& D) { D["accessors"][0]["componentType"] = 100001; },
	     "accessors[0].componentType: 100001 is larger than the allowed 100000"},
	    {"zero count", [](json& D) { D["accessors"][0]["count"] = 0; }, "accessors[0]: count must be at least 1"},
	    {"mat3", [](json& D) { D["accessors"][0]["type"] = "MAT3"; },
	     "accessors[0]: accessor type 'MAT3' is not supported"},
	    {"normalized text", [](json& D) { D["accessors"][0]["normalized"] = "yes"; },
	     "accessors[0]: normalized must be true or false"},
	    {"first failing step wins",
	     [](json& D)
	     {
		     // Two faults in one document: buffer views are checked before accessors, so the
		     // stride is reported and MAT3 is not reached.
		     D["bufferViews"][0]["byteStride"] = 6;
		     D["accessors"][0]["type"] = "MAT3";
	     },
	     "bufferViews[0]: byteStride must be a multiple of 4 from 4 to 252"},
	});
}

TEST(GltfLoaderTests, ExternalBuffersStayInsideTheModelsFolder)
{
	FTempFolder Folder;
	// 42 zero bytes match the length the fixture's buffer declares. Their values do not matter,
	// since the test asks just whether the file may be read.
	Folder.Write("Models/data.bin", std::string(42, '\0'));
	// This file really exists, so the refusal of "../outside.bin" comes from the folder rule and
	// not from a failed read.
	Folder.Write("outside.bin", std::string(42, '\0'));
	json Document = MakeTriangleDocument();
	Document["buffers"][0]["uri"] = "data.bin";
	EXPECT_TRUE(LoadDocumentForTest(Document, Folder.Get() / "Models"));
	// The missing-file row shows that a relative uri is joined to the base folder, because the
	// error contains the full path.
	ExpectDocumentErrors(
	    {
	        {"leaves the folder", [](json& D) { D["buffers"][0]["uri"] = "../outside.bin"; },
	         "buffers[0]: A URI cannot leave its folder"},
	        {"missing file", [](json& D) { D["buffers"][0]["uri"] = "none.bin"; },
	         "buffers[0]: Cannot read '" + (Folder.Get() / "Models" / "none.bin").string() +
	             "': No such file or directory"},
	    },
	    Folder.Get() / "Models");
}

TEST(GltfLoaderTests, LargeBuffersArriveWholeFromBinFilesAndGlb)
{
	// Megabytes of positions, each vertex numbered, so a slice of the file read to the wrong
	// place or left unread shows as a wrong vertex.
	constexpr std::uint32_t VertexCount = 3 * 300000;
	// 900,000 vertices of three floats make 10.8 MB. The count is a multiple of three because the
	// vertices are used as a plain triangle list.
	std::vector<float> Positions(std::size_t(VertexCount) * 3);
	for (std::uint32_t Vertex = 0; Vertex < VertexCount; ++Vertex)
	{
		// Vertex 10 becomes (10, 3, -10). All numbers stay below 2^24, so floats hold them exactly
		// and the comparison further down can be exact.
		Positions[std::size_t(Vertex) * 3] = static_cast<float>(Vertex);
		Positions[std::size_t(Vertex) * 3 + 1] = static_cast<float>(Vertex % 7);
		Positions[std::size_t(Vertex) * 3 + 2] = -static_cast<float>(Vertex);
	}
	std::vector<std::uint8_t> Binary;
	AppendBytesForTest(Binary, Positions);
	json Document = MakeTriangleDocument();
	// The uri has its space percent-encoded while the file on disk has a real one, so the load
	// also depends on decoding the uri. It is relative to the folder of the .gltf.
	Document["buffers"] = {{{"byteLength", Binary.size()}, {"uri", "Data/Mesh%20Data.bin"}}};
	Document["bufferViews"] = {{{"buffer", 0}, {"byteLength", Binary.size()}}};
	Document["accessors"] = {{{"bufferView", 0}, {"componentType", 5126}, {"count", VertexCount}, {"type", "VEC3"}}};
	Document["meshes"][0]["primitives"][0].erase("indices");

	FTempFolder Folder;
	const auto AsText = [](const std::vector<std::uint8_t>& Bytes)
	{
		return std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
	};
	Folder.Write("Models/Data/Mesh Data.bin", AsText(Binary));
	const std::filesystem::path WithBin = Folder.Write("Models/WithBin.gltf", Document.dump());
	json GlbDocument = Document;
	// Without the uri the same buffer entry means the binary chunk, so both files describe
	// identical data.
	GlbDocument["buffers"][0].erase("uri");
	// AsText returns a view of a temporary vector, which is valid here because the temporary lives
	// until the whole statement, including the write, has ended.
	const std::filesystem::path Glb =
	    Folder.Write("Models/Packed.glb", AsText(MakeGlbForTest(GlbDocument.dump(), Binary)));
	for (const std::filesystem::path& Path : {WithBin, Glb})
	{
		const TResult<FImportedModel> Model = LoadGltfFromFile(Path);
		ASSERT_TRUE(Model) << Model.Error;
		const std::vector<FStaticVertex>& Vertices = Model.Value.Meshes[0].Primitives[0].Mesh.Vertices;
		// Must stop the test on a mismatch, because the loop indexes up to VertexCount.
		ASSERT_EQ(Vertices.size(), VertexCount) << Path;
		// Counts the mismatches so that a broken load gives one message instead of up to 900,000.
		std::uint32_t Wrong = 0;
		for (std::uint32_t Vertex = 0; Vertex < VertexCount; ++Vertex)
		{
			const float Number = static_cast<float>(Vertex);
			Wrong += Vertices[Vertex].Position != glm::vec3(Number, static_cast<float>(Vertex % 7), -Number);
		}
		EXPECT_EQ(Wrong, 0u) << Path << ": every vertex keeps its position";
	}

	// Models sharing one file, and a file shorter than the model says.
	Document["buffers"].push_back(Document["buffers"][0]);
	const std::filesystem::path Shared = Folder.Write("Models/Shared.gltf", Document.dump());
	EXPECT_TRUE(LoadGltfFromFile(Shared)) << "two buffers may name the same file";
	// One byte more than the file holds. The first entry is still correct, so the error has to
	// name buffers[1].
	Document["buffers"][1]["byteLength"] = Binary.size() + 1;
	const std::filesystem::path Short = Folder.Write("Models/Short.gltf", Document.dump());
	EXPECT_EQ(LoadGltfFromFile(Short).Error,
	          fmt::format("'{}': buffers[1]: byteLength is {} but only {} bytes are available", Short.string(),
	                      Binary.size() + 1, Binary.size()));
}

TEST(GltfLoaderTests, AllFilesOfOneModelShareTheSizeLimit)
{
	FTempFolder Folder;
	// One 600-byte file is named by three buffers, and each use counts in full: 1800 bytes, not
	// 600.
	Folder.Write("big.bin", std::string(600, '\0'));
	json Document = MakeTriangleDocument();
	Document["buffers"] = json::array();
	for (int Copy = 0; Copy < 3; ++Copy)
	{
		Document["buffers"].push_back({{"byteLength", 600}, {"uri", "big.bin"}});
	}
	// The JSON text counts towards the limit too, so its size is part of the sum.
	const std::size_t JsonBytes = Document.dump().size();
	FGltfLimits Limits;
	Limits.MaxFileBytes = JsonBytes + 3 * 600;
	EXPECT_TRUE(LoadDocumentForTest(Document, Folder.Get(), Limits)) << "exactly at the limit";
	// After the JSON and two reads 599 bytes remain, one too few for the third, which is why
	// buffers[2] is named.
	Limits.MaxFileBytes = JsonBytes + 3 * 600 - 1;
	// Each copy alone fits; the third read would pass the model's total.
	EXPECT_EQ(LoadDocumentForTest(Document, Folder.Get(), Limits).Error,
	          fmt::format("buffers[2]: Reading '{}' would take the model past its limit of {} bytes in total",
	                      (Folder.Get() / "big.bin").string(), Limits.MaxFileBytes));
}

TEST(GltfLoaderTests, DecodedDataOfAllUsesOfSharedAccessorsIsBounded)
{
	// Each primitive decodes 36 bytes of positions and 12 of indices from the shared accessors
	// and builds 144 bytes of vertex records.
	const auto WithPrimitives = [](int Count)
	{
		nlohmann::json Document = MakeTriangleDocument();
		nlohmann::json& Primitives = Document["meshes"][0]["primitives"];
		// A copy, not a reference: push_back can move the array's elements and would leave a
		// reference to the first one dangling.
		const nlohmann::json Primitive = Primitives[0];
		for (int Index = 1; Index < Count; ++Index)
		{
			Primitives.push_back(Primitive);
		}
		return Document;
	};
	FGltfLimits Limits;
	// 36 + 12 + 144 = 192 bytes per primitive, so ten of them use up the limit exactly.
	Limits.MaxDecodedBytes = 192 * 10;
	const TResult<FImportedModel> AtLimit = LoadDocumentForTest(WithPrimitives(10), ".", Limits);
	ASSERT_TRUE(AtLimit) << AtLimit.Error;
	// Nothing is left for the eleventh primitive, so it already fails at its positions, the first
	// data it needs.
	const TResult<FImportedModel> Over = LoadDocumentForTest(WithPrimitives(11), ".", Limits);
	EXPECT_EQ(Over.Error, "meshes[0].primitives[10].POSITION: the model's decoded vertices, indices and key frames "
	                      "would exceed the limit of 1920 bytes");
	const TResult<FImportedModel> Many = LoadDocumentForTest(WithPrimitives(100000), ".", Limits);
	EXPECT_EQ(Many.Error, Over.Error) << "the refusal comes before the rest is decoded";
}

TEST(GltfLoaderTests, FlatShadedCornersCountTowardsTheDecodedLimit)
{
	// Without normals every corner becomes a vertex record of its own: 3,000 indices over
	// three positions build 3,000 records, not three.
	nlohmann::json Document = MakeTriangleDocument();
	FGltfBufferBuilder Builder;
	// The primitive keeps the accessor numbers from the fixture, so the positions have to be added
	// before the indices.
	Builder.Add(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}, 5126, "VEC3", 3);
	std::vector<std::uint16_t> Indices;
	for (int Triangle = 0; Triangle < 1000; ++Triangle)
	{
		// Repeats the one triangle 1000 times, which makes 3000 indices over three positions.
		Indices.insert(Indices.end(), {0, 1, 2});
	}
	Builder.Add(Indices, 5123, "SCALAR", 1);
	Builder.WriteInto(Document);
	// 36 bytes of positions, 144 for their three 48-byte records, 12000 for indices widened to 4
	// bytes, and 143856 for the 2997 records added when the corners are split: 156036 in total.
	const std::uint64_t Needed = 36 + 3 * 48 + 3000 * 4 + (3000 - 3) * 48;
	FGltfLimits Limits;
	Limits.MaxDecodedBytes = Needed;
	const TResult<FImportedModel> AtLimit = LoadDocumentForTest(Document, ".", Limits);
	ASSERT_TRUE(AtLimit) << AtLimit.Error;
	EXPECT_EQ(AtLimit.Value.Meshes[0].Primitives[0].Mesh.Vertices.size(), 3000u);
	// With one byte less, the positions and indices still fit and the split is what goes over. The
	// error therefore names the primitive as a whole and not one of its attributes.
	Limits.MaxDecodedBytes = Needed - 1;
	EXPECT_EQ(LoadDocumentForTest(Document, ".", Limits).Error,
	          fmt::format("meshes[0].primitives[0]: the model's decoded vertices, indices and key frames would exceed "
	                      "the limit of {} bytes",
	                      Needed - 1));
}
