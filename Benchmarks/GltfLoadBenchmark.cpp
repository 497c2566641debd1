// glTF load times, with MB/s over every byte the load reads (the JSON or GLB file, its
// external buffers and its images):
// - GltfLoadFromMemory/<model>: each shared sample model, its file already in memory (its
//   external files are read by the load), 20 repetitions, median. Models the loader refuses
//   are timed as well, since a refusal must be cheap too.
// - GltfLoadFromFile/Grid1M/<form>: a generated mesh of 1M triangles (positions, normals,
//   texture coordinates, 32-bit indices; tangents generated) as .gltf + .bin, as GLB and as
//   .gltf with its buffer embedded in base64, read from disk and decoded into vertices.
// - TinyGltfLoadAndDecode/Grid1M/<form>: the same files through tinygltf, each attribute and
//   the indices then copied into plain arrays, as a caller of that library would.
// Without the shared test data the program fails instead of measuring nothing.

#include "KorvoAssets/GltfLoader.h"
#include "KorvoAssets/Uri.h"
#include "KorvoTest/TestDataFolder.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{
// Stream buffer iterators take every byte as it is, white space included. A file that cannot be
// opened gives an empty vector.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& Path)
{
	std::ifstream Stream(Path, std::ios::binary);
	return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of the statement, so the file can be read as soon
// as this returns.
void WriteAll(const std::filesystem::path& Path, const void* Data, std::size_t Size)
{
	std::ofstream(Path, std::ios::binary).write(static_cast<const char*>(Data), static_cast<std::streamsize>(Size));
}

// The model file plus every external buffer and image it names.
std::uint64_t CountBytesRead(const std::filesystem::path& Path, const std::vector<std::uint8_t>& Bytes)
{
	std::uint64_t Total = Bytes.size();
	// Exceptions are turned off here: text that does not parse gives a discarded value, which is
	// not an object, so such a model counts its own bytes only.
	const nlohmann::json Document = nlohmann::json::parse(Bytes.begin(), Bytes.end(), nullptr, false);
	if (!Document.is_object())
	{
		return Total;
	}
	for (const char* Array : {"buffers", "images"})
	{
		const auto Found = Document.find(Array);
		if (Found == Document.end() || !Found->is_array())
		{
			continue;
		}
		for (const nlohmann::json& Element : *Found)
		{
			const auto Uri = Element.find("uri");
			// A data URI's content is already part of the model file's size, and so is an element
			// without a uri, so counting either would add the same bytes twice.
			if (Uri == Element.end() || !Uri->is_string() || IsDataUri(Uri->get_ref<const std::string&>()))
			{
				continue;
			}
			const TResult<std::filesystem::path> File =
			    ResolveRelativeUri(Path.parent_path(), Uri->get_ref<const std::string&>());
			std::error_code Error;
			// A URI that does not resolve counts as 0. When file_size fails it returns the largest
			// value of its type and sets Error, so the next line must test Error before adding, or
			// the total would wrap around.
			const std::uintmax_t Size = File ? std::filesystem::file_size(File.Value, Error) : 0;
			Total += Error ? 0 : Size;
		}
	}
	return Total;
}

void LoadSampleFromMemory(benchmark::State& State, const std::filesystem::path& Path)
{
	// Reading the file and adding up the sizes happen before the loop, so the time holds only the
	// load itself, with whatever external files it reads from Folder.
	const std::vector<std::uint8_t> Bytes = ReadAll(Path);
	const std::uint64_t BytesRead = CountBytesRead(Path, Bytes);
	const std::filesystem::path Folder = Path.parent_path();
	for (auto _ : State)
	{
		TResult<FImportedModel> Model = LoadGltfFromMemory(Bytes, Folder);
		benchmark::DoNotOptimize(Model);
	}
	State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * BytesRead));
}

// ---- The generated 1M-triangle mesh ----

constexpr std::uint32_t GridColumns = 1000; // quads across
// The grid has 500,000 quads of 6 indices each, 3,000,000 in all. Both grid benchmarks compare
// against that number, so it must change with these constants.
constexpr std::uint32_t GridRows = 500;     // quads down: 2 x 1000 x 500 triangles

struct FGridFiles
{
	std::filesystem::path Folder;
	std::filesystem::path GltfWithBin;
	std::filesystem::path Glb;
	std::filesystem::path Embedded;
	// Kept because this form is spread over two files. The other two are single files, whose size
	// RegisterGrid asks the file system for.
	std::uint64_t GltfWithBinBytes = 0; // .gltf and .bin together
};

std::string EncodeBase64(const std::vector<std::uint8_t>& Bytes)
{
	static const char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string Text;
	// Four characters for every group of three bytes, a started group included: 4 bytes give (4 +
	// 2) / 3 * 4 = 8.
	Text.reserve((Bytes.size() + 2) / 3 * 4);
	for (std::size_t Index = 0; Index < Bytes.size(); Index += 3)
	{
		const std::size_t Left = std::min<std::size_t>(3, Bytes.size() - Index);
		std::uint32_t Group = std::uint32_t(Bytes[Index]) << 16;
		Group |= Left > 1 ? std::uint32_t(Bytes[Index + 1]) << 8 : 0;
		Group |= Left > 2 ? std::uint32_t(Bytes[Index + 2]) : 0;
		for (std::size_t Digit = 0; Digit < 4; ++Digit)
		{
			// Left bytes fill Left + 1 digits and '=' pads the rest. The single byte 0x4D makes
			// Group 0x4D0000, whose first two six-bit values are 19 and 16, so the text is "TQ==".
			Text.push_back(Digit <= Left ? Digits[(Group >> (18 - 6 * Digit)) & 63] : '=');
		}
	}
	return Text;
}

// A gently waving height field: every vertex shared by up to six triangles, unit normals.
std::vector<std::uint8_t> MakeGridBuffer(nlohmann::json& OutViews, nlohmann::json& OutAccessors)
{
	// 1001 x 501 is 501,501 vertices, one more than the quads in each direction. That is beyond
	// what 16-bit indices can address, hence the 32-bit ones.
	const std::uint32_t Vertices = (GridColumns + 1) * (GridRows + 1);
	std::vector<float> Positions;
	std::vector<float> Normals;
	std::vector<float> TexCoords;
	std::vector<std::uint32_t> Indices;
	for (std::uint32_t Row = 0; Row <= GridRows; ++Row)
	{
		for (std::uint32_t Column = 0; Column <= GridColumns; ++Column)
		{
			const float X = static_cast<float>(Column) * 0.01f;
			const float Z = static_cast<float>(Row) * 0.01f;
			const float SlopeX = 0.05f * std::cos(X * 3.0f);
			const float SlopeZ = 0.05f * std::cos(Z * 5.0f);
			Positions.insert(Positions.end(), {X, 0.05f * (std::sin(X * 3.0f) + std::sin(Z * 5.0f)), Z});
			// The height is 0.05 * (sin 3X + sin 5Z), so its slopes are 3 * SlopeX and 5 * SlopeZ.
			// The normal is (-slope along X, 1, -slope along Z) divided by this length, which is
			// at least 1, so the division is never by zero.
			const float Length = std::sqrt(SlopeX * SlopeX * 9.0f + 1.0f + SlopeZ * SlopeZ * 25.0f);
			Normals.insert(Normals.end(), {-SlopeX * 3.0f / Length, 1.0f / Length, -SlopeZ * 5.0f / Length});
			TexCoords.insert(TexCoords.end(),
			                 {static_cast<float>(Column) / GridColumns, static_cast<float>(Row) / GridRows});
		}
	}
	for (std::uint32_t Row = 0; Row < GridRows; ++Row)
	{
		for (std::uint32_t Column = 0; Column < GridColumns; ++Column)
		{
			// A row holds 1001 vertices, so Below is the vertex one row further along Z. The first
			// quad gives the triangles 0, 1001, 1 and 1, 1001, 1002. Both wind so that their faces
			// point up, the same way as the normals.
			const std::uint32_t Corner = Row * (GridColumns + 1) + Column;
			const std::uint32_t Below = Corner + GridColumns + 1;
			Indices.insert(Indices.end(), {Corner, Below, Corner + 1, Corner + 1, Below, Below + 1});
		}
	}
	std::vector<std::uint8_t> Buffer;
	// Appends one array to the buffer with a view and an accessor of its own. The view takes its
	// offset from the buffer's size, so it must be added before the bytes are. The order of the
	// calls below gives the accessors their numbers 0 to 3, which MakeGridDocument refers to.
	const auto Append = [&](const void* Data, std::size_t Size, std::uint32_t Count, std::uint32_t ComponentType,
	                        const char* Type, std::uint32_t Target)
	{
		OutViews.push_back({{"buffer", 0}, {"byteOffset", Buffer.size()}, {"byteLength", Size}, {"target", Target}});
		OutAccessors.push_back(
		    {{"bufferView", OutViews.size() - 1}, {"componentType", ComponentType}, {"count", Count}, {"type", Type}});
		const auto* First = static_cast<const std::uint8_t*>(Data);
		Buffer.insert(Buffer.end(), First, First + Size);
	};
	Append(Positions.data(), Positions.size() * sizeof(float), Vertices, 5126, "VEC3", 34962);
	float Min[3] = {Positions[0], Positions[1], Positions[2]};
	float Max[3] = {Positions[0], Positions[1], Positions[2]};
	// Positions is a flat run of X, Y, Z, so Index % 3 picks the axis. glTF requires these bounds
	// on a position accessor.
	for (std::size_t Index = 0; Index < Positions.size(); ++Index)
	{
		Min[Index % 3] = std::min(Min[Index % 3], Positions[Index]);
		Max[Index % 3] = std::max(Max[Index % 3], Positions[Index]);
	}
	// back() is the position accessor only until the next Append, so the bounds must be set here.
	OutAccessors.back()["min"] = {Min[0], Min[1], Min[2]};
	OutAccessors.back()["max"] = {Max[0], Max[1], Max[2]};
	Append(Normals.data(), Normals.size() * sizeof(float), Vertices, 5126, "VEC3", 34962);
	Append(TexCoords.data(), TexCoords.size() * sizeof(float), Vertices, 5126, "VEC2", 34962);
	// The indices start at byte 16,048,032, after 12, 12 and 8 bytes for each of the 501,501
	// vertices. Their 12,000,000 bytes bring the buffer to 28,048,032.
	Append(Indices.data(), Indices.size() * sizeof(std::uint32_t), static_cast<std::uint32_t>(Indices.size()), 5125,
	       "SCALAR", 34963);
	return Buffer;
}

// Buffer is the one entry of "buffers" and the only part in which the three forms differ: a uri
// naming the .bin, no uri for GLB, or a data URI.
nlohmann::json MakeGridDocument(const nlohmann::json& Views, const nlohmann::json& Accessors, nlohmann::json Buffer)
{
	// nlohmann makes an object of a brace list whose elements are all pairs starting with a
	// string, and an array of any other. The extra braces around the primitive, mesh, node and
	// scene put each in a one-element array, so removing a pair changes the document's structure.
	return {
	    {"asset", {{"version", "2.0"}}},
	    {"buffers", {std::move(Buffer)}},
	    {"bufferViews", Views},
	    {"accessors", Accessors},
	    {"meshes",
	     {{{"primitives", {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}}, {"indices", 3}}}}}}},
	    {"nodes", {{{"mesh", 0}}}},
	    {"scenes", {{{"nodes", {0}}}}},
	    {"scene", 0},
	};
}

void WriteGlb(const std::filesystem::path& Path, std::string Json, const std::vector<std::uint8_t>& Binary)
{
	// GLB chunks must end on a multiple of 4 bytes. JSON is padded with spaces, which a parser
	// ignores: 1001 characters become 1004. The text is taken by value so that it can grow here.
	Json.resize((Json.size() + 3) / 4 * 4, ' ');
	const std::size_t BinaryLength = (Binary.size() + 3) / 4 * 4;
	// The last word is the length of the whole file: 12 bytes of header, 8 bytes ahead of each of
	// the two chunks, and both chunks with their padding.
	const std::uint32_t Header[3] = {0x46546C67u, 2u,
	                                 static_cast<std::uint32_t>(12 + 8 + Json.size() + 8 + BinaryLength)};
	const std::uint32_t JsonChunk[2] = {static_cast<std::uint32_t>(Json.size()), 0x4E4F534Au};
	const std::uint32_t BinaryChunk[2] = {static_cast<std::uint32_t>(BinaryLength), 0x004E4942u};
	std::vector<std::uint8_t> File;
	const auto Append = [&](const void* Data, std::size_t Size)
	{
		const auto* First = static_cast<const std::uint8_t*>(Data);
		File.insert(File.end(), First, First + Size);
	};
	Append(Header, sizeof(Header));
	Append(JsonChunk, sizeof(JsonChunk));
	Append(Json.data(), Json.size());
	Append(BinaryChunk, sizeof(BinaryChunk));
	Append(Binary.data(), Binary.size());
	// Zeros fill the binary chunk up to the length its header states. The grid's buffer is already
	// a multiple of 4, so it gets none.
	File.resize(File.size() + BinaryLength - Binary.size(), 0);
	WriteAll(Path, File.data(), File.size());
}

FGridFiles WriteGridFiles()
{
	FGridFiles Files;
	Files.Folder =
	    std::filesystem::temp_directory_path() / ("korvo-gltf-bench-" + std::to_string(std::random_device()()));
	std::filesystem::create_directories(Files.Folder);
	nlohmann::json Views = nlohmann::json::array();
	nlohmann::json Accessors = nlohmann::json::array();
	// Views and Accessors are filled once and used by all three documents, which is possible
	// because each form carries the same buffer bytes as buffer 0.
	const std::vector<std::uint8_t> Buffer = MakeGridBuffer(Views, Accessors);

	Files.GltfWithBin = Files.Folder / "Grid1M.gltf";
	// The uri is relative to the .gltf file, so the .bin must be written to the same folder under
	// exactly this name.
	const std::string Text =
	    MakeGridDocument(Views, Accessors, {{"byteLength", Buffer.size()}, {"uri", "Grid1M.bin"}}).dump();
	WriteAll(Files.GltfWithBin, Text.data(), Text.size());
	WriteAll(Files.Folder / "Grid1M.bin", Buffer.data(), Buffer.size());
	Files.GltfWithBinBytes = Text.size() + Buffer.size();

	Files.Glb = Files.Folder / "Grid1M.glb";
	// A GLB's first buffer has no uri, which tells a loader to take its bytes from the binary
	// chunk.
	WriteGlb(Files.Glb, MakeGridDocument(Views, Accessors, {{"byteLength", Buffer.size()}}).dump(), Buffer);

	Files.Embedded = Files.Folder / "Grid1MEmbedded.gltf";
	// Base64 adds a third: 28,048,032 bytes become 37,397,376 characters, all of which the loader
	// has to decode.
	const std::string EmbeddedText =
	    MakeGridDocument(
	        Views, Accessors,
	        {{"byteLength", Buffer.size()}, {"uri", "data:application/octet-stream;base64," + EncodeBase64(Buffer)}})
	        .dump();
	WriteAll(Files.Embedded, EmbeddedText.data(), EmbeddedText.size());
	return Files;
}

void LoadGridFromFile(benchmark::State& State, const std::filesystem::path& Path, std::uint64_t BytesRead)
{
	for (auto _ : State)
	{
		TResult<FImportedModel> Model = LoadGltfFromFile(Path);
		// The tests run from left to right, each guarding the next: the value is looked at only
		// after success, and the first mesh only if there is one. The index count keeps a partial
		// load from being reported as a fast one.
		if (!Model || Model.Value.Meshes.empty() || Model.Value.Meshes[0].Primitives[0].Mesh.Indices.size() != 3000000)
		{
			State.SkipWithError(("The grid did not load: " + Model.Error).c_str());
			break;
		}
		benchmark::DoNotOptimize(Model);
	}
	State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * BytesRead));
}

// What a tinygltf caller writes to get plain arrays: floats per attribute, indices widened.
struct FPeerArrays
{
	std::vector<float> Positions;
	std::vector<float> Normals;
	std::vector<float> TexCoords;
	std::vector<std::uint32_t> Indices;
};

// Copies one float accessor into Out, tightly packed. AccessorIndex must be valid. Other component
// types, and accessors without a buffer view, return false before Out is touched.
bool CopyPeerFloats(const tinygltf::Model& Model, int AccessorIndex, std::vector<float>& Out)
{
	const tinygltf::Accessor& Accessor = Model.accessors[static_cast<std::size_t>(AccessorIndex)];
	if (Accessor.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || Accessor.bufferView < 0)
	{
		return false;
	}
	const tinygltf::BufferView& View = Model.bufferViews[static_cast<std::size_t>(Accessor.bufferView)];
	const tinygltf::Buffer& Buffer = Model.buffers[static_cast<std::size_t>(View.buffer)];
	const std::size_t Components = static_cast<std::size_t>(tinygltf::GetNumComponentsInType(Accessor.type));
	const std::size_t Stride = static_cast<std::size_t>(Accessor.ByteStride(View));
	const std::uint8_t* First = Buffer.data.data() + View.byteOffset + Accessor.byteOffset;
	Out.resize(Accessor.count * Components);
	// When elements lie back to back, one copy moves them all. Interleaved data goes element by
	// element: three floats with a stride of 32 copy 12 bytes and skip 20.
	if (Stride == Components * sizeof(float))
	{
		std::memcpy(Out.data(), First, Out.size() * sizeof(float));
		return true;
	}
	for (std::size_t Element = 0; Element < Accessor.count; ++Element)
	{
		std::memcpy(Out.data() + Element * Components, First + Element * Stride, Components * sizeof(float));
	}
	return true;
}

// Widens 8-bit and 16-bit indices to 32 bits. On any other component type it returns false with
// Out already resized, so Out is meaningful only after true.
bool CopyPeerIndices(const tinygltf::Model& Model, int AccessorIndex, std::vector<std::uint32_t>& Out)
{
	const tinygltf::Accessor& Accessor = Model.accessors[static_cast<std::size_t>(AccessorIndex)];
	const tinygltf::BufferView& View = Model.bufferViews[static_cast<std::size_t>(Accessor.bufferView)];
	const tinygltf::Buffer& Buffer = Model.buffers[static_cast<std::size_t>(View.buffer)];
	const std::size_t Stride = static_cast<std::size_t>(Accessor.ByteStride(View));
	const std::uint8_t* First = Buffer.data.data() + View.byteOffset + Accessor.byteOffset;
	Out.resize(Accessor.count);
	for (std::size_t Element = 0; Element < Accessor.count; ++Element)
	{
		const std::uint8_t* Address = First + Element * Stride;
		switch (Accessor.componentType)
		{
		case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
			Out[Element] = *Address;
			break;
		case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
		{
			std::uint16_t Value;
			// Copied through memcpy because the address is a plain byte position, which need not
			// be aligned for a 16-bit read.
			std::memcpy(&Value, Address, sizeof(Value));
			Out[Element] = Value;
			break;
		}
		case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
			std::memcpy(&Out[Element], Address, sizeof(std::uint32_t));
			break;
		default:
			return false;
		}
	}
	return true;
}

bool LoadPeer(const std::filesystem::path& Path, FPeerArrays& Out)
{
	tinygltf::TinyGLTF Loader;
	tinygltf::Model Model;
	std::string Error;
	std::string Warning;
	// tinygltf has separate entry points for the binary and the JSON form, so the extension
	// decides.
	const bool bLoaded = Path.extension() == ".glb" ? Loader.LoadBinaryFromFile(&Model, &Error, &Warning, Path.string())
	                                                : Loader.LoadASCIIFromFile(&Model, &Error, &Warning, Path.string());
	if (!bLoaded || Model.meshes.empty())
	{
		return false;
	}
	const tinygltf::Primitive& Primitive = Model.meshes[0].primitives[0];
	// at() throws if an attribute is missing; the generated grid has all three. The chain stops at
	// the first copy that fails, leaving the later arrays empty.
	return CopyPeerFloats(Model, Primitive.attributes.at("POSITION"), Out.Positions) &&
	       CopyPeerFloats(Model, Primitive.attributes.at("NORMAL"), Out.Normals) &&
	       CopyPeerFloats(Model, Primitive.attributes.at("TEXCOORD_0"), Out.TexCoords) &&
	       CopyPeerIndices(Model, Primitive.indices, Out.Indices);
}

void LoadGridWithPeer(benchmark::State& State, const std::filesystem::path& Path, std::uint64_t BytesRead)
{
	for (auto _ : State)
	{
		// New arrays per iteration make every pass pay for its allocations instead of reusing the
		// memory of the one before.
		FPeerArrays Arrays;
		if (!LoadPeer(Path, Arrays) || Arrays.Indices.size() != 3000000)
		{
			State.SkipWithError("tinygltf did not load the grid");
			break;
		}
		benchmark::DoNotOptimize(Arrays);
	}
	State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * BytesRead));
}

void RegisterSampleModels(const std::filesystem::path& Root)
{
	std::error_code Error;
	std::vector<std::filesystem::path> Folders;
	// With an error code, a folder that cannot be opened gives an empty loop instead of an
	// exception.
	for (const std::filesystem::directory_entry& Entry : std::filesystem::directory_iterator(Root, Error))
	{
		Folders.push_back(Entry.path());
	}
	// Directory order is unspecified; sorting keeps the benchmarks in the same order from run to
	// run.
	std::sort(Folders.begin(), Folders.end());
	for (const std::filesystem::path& Folder : Folders)
	{
		// A sample is expected to bear its folder's name, as in Box/Box.gltf. Folders without such
		// a file are passed over.
		const std::filesystem::path Model = Folder / (Folder.filename().string() + ".gltf");
		if (std::filesystem::exists(Model))
		{
			// The registered benchmark keeps its own copy of the path, so it may run after this
			// loop's variables are gone.
			benchmark::RegisterBenchmark(("GltfLoadFromMemory/" + Folder.filename().string()).c_str(),
			                             LoadSampleFromMemory, Model)
			    ->Iterations(1)
			    ->Repetitions(20)
			    ->ReportAggregatesOnly(true)
			    ->Unit(benchmark::kMicrosecond);
		}
	}
}

void RegisterGrid(const FGridFiles& Files)
{
	struct FForm
	{
		const char* Name;
		std::filesystem::path Path;
		std::uint64_t BytesRead;
	};
	const FForm Forms[] = {
	    {"GltfWithBin", Files.GltfWithBin, Files.GltfWithBinBytes},
	    {"Glb", Files.Glb, std::filesystem::file_size(Files.Glb)},
	    {"EmbeddedBase64", Files.Embedded, std::filesystem::file_size(Files.Embedded)},
	};
	for (const FForm& Form : Forms)
	{
		// The path and byte count are copied at registration, so Forms need not outlive this
		// function.
		benchmark::RegisterBenchmark((std::string("GltfLoadFromFile/Grid1M/") + Form.Name).c_str(), LoadGridFromFile,
		                             Form.Path, Form.BytesRead)
		    ->Unit(benchmark::kMillisecond)
		    ->MinTime(1.0);
		// Both loaders get the same file and the same byte count, so their MB/s can be compared
		// directly.
		benchmark::RegisterBenchmark((std::string("TinyGltfLoadAndDecode/Grid1M/") + Form.Name).c_str(),
		                             LoadGridWithPeer, Form.Path, Form.BytesRead)
		    ->Unit(benchmark::kMillisecond)
		    ->MinTime(1.0);
	}
}
} // namespace

int main(int ArgumentCount, char** Arguments)
{
	// Initialize takes the library's own flags out of the arguments, so whatever is left is
	// unknown. Checking that before the grid is written means a mistyped flag ends the program
	// without leaving files behind.
	benchmark::Initialize(&ArgumentCount, Arguments);
	if (benchmark::ReportUnrecognizedArguments(ArgumentCount, Arguments))
	{
		return 1;
	}
	// The sample models are measured where they are present; the large grid makes its own data.
	const std::filesystem::path Root = GetTestDataFolder() / "gltf";
	std::error_code Error;
	if (std::filesystem::is_directory(Root, Error))
	{
		RegisterSampleModels(Root);
	}
	else
	{
		std::fprintf(stderr, "The glTF sample models are not measured: '%s' is not a folder.\n",
		             Root.string().c_str());
	}
	// The files must exist before RegisterGrid, which asks for their sizes with calls that throw
	// when a file is missing.
	const FGridFiles Grid = WriteGridFiles();
	RegisterGrid(Grid);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	// The grid is read from disk in each iteration, so its folder can go only after the benchmarks
	// have run. A failed removal sets Error and does not change the exit code.
	std::filesystem::remove_all(Grid.Folder, Error);
	return 0;
}
