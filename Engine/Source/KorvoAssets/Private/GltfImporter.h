#pragma once

// The state of one glTF import run and the small JSON readers its steps share. Private to
// the loader: built by LoadGltfFromMemory for one call, run once, discarded. Every reader's
// failure already carries the element's path, so callers return it unchanged.

#include "KorvoAssets/GltfAccessors.h"
#include "KorvoAssets/GltfLoader.h"
#include "KorvoAssets/ImportedModel.h"
#include "KorvoCore/Result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace KorvoGltf
{
using FJson = nlohmann::json;

// A whole file's bytes in a block that is not cleared first: the read overwrites every byte,
// and clearing tens of megabytes only to overwrite them costs a pass over fresh memory.
struct FFileBytes
{
	std::unique_ptr<std::uint8_t[]> Data;
	std::size_t Size = 0;

	std::span<const std::uint8_t> View() const { return {Data.get(), Size}; }
};

// Whole-file reads, refused above MaxBytes before anything is read.
TResult<FFileBytes> ReadFileBytes(const std::filesystem::path& Path, std::uint64_t MaxBytes);
TResult<std::vector<std::uint8_t>> ReadFileBytesToVector(const std::filesystem::path& Path, std::uint64_t MaxBytes);

const FJson* Find(const FJson& Value, const char* Key);
std::string At(const std::string& Path, const std::string& Message);
TResult<std::uint32_t> ReadUInt(const FJson& Value, std::uint64_t Max, const std::string& Path);
TResult<std::int32_t> ReadIndexMember(const FJson& Object, const char* Key, std::size_t Count, std::int32_t Default,
                                      const std::string& Path);
std::string ReadName(const FJson& Object);
TResult<float> ReadFloat(const FJson& Value, const std::string& Path);
TResult<float> ReadFloatMember(const FJson& Object, const char* Key, float Default, float Min, float Max,
                               const std::string& Path);
FStatus ReadFloatArrayMember(const FJson& Object, const char* Key, std::size_t N, float* Out, const std::string& Path);

// Shortest text that reads back as the same single-precision number (1e+06, 0.5).
std::string FormatShortestFloat(float Value);

struct FBufferView
{
	std::int32_t Buffer = -1;
	std::uint64_t ByteOffset = 0;
	std::uint64_t ByteLength = 0;
	std::uint32_t ByteStride = 0; // 0 = tightly packed
};

struct FAccessor
{
	std::int32_t BufferView = -1;
	std::uint64_t ByteOffset = 0;
	std::uint32_t ComponentType = 0;
	bool bNormalized = false;
	std::uint32_t Count = 0;
	std::uint32_t ComponentCount = 0;
};

class FImporter
{
public:
	FImporter(const FJson& InDocument, std::span<const std::uint8_t> InBinaryChunk, bool bInHasBinaryChunk,
	          const std::filesystem::path& InBaseDirectory, const FGltfLimits& InLimits, std::uint64_t InputBytes);

	TResult<FImportedModel> Run();

private:
	FStatus CheckAsset();
	FStatus CheckExtensions();
	FStatus LoadBuffers();
	FStatus LoadBufferViews();
	FStatus LoadAccessors();
	FStatus LoadImages();
	FStatus LoadSamplersAndTextures();
	FStatus LoadMaterials();
	FStatus LoadMeshes();
	FStatus LoadNodes();
	FStatus LoadSkins();
	FStatus LoadAnimations();

	TResult<const FJson*> GetArray(const char* Key) const;
	TResult<std::vector<std::uint8_t>> LoadUri(const std::string& Uri);
	// A file next to the model, counted against the model's read budget.
	TResult<std::filesystem::path> ResolveBudgetedFile(const std::string& Uri) const;
	TResult<std::int32_t> ReadTextureRef(const FJson& Object, const char* Key, const std::string& Path,
	                                     const FJson** OutInfo, bool bDropOtherTexCoord) const;
	TResult<FImportedPrimitive> LoadPrimitive(const FJson& Primitive, const std::string& Path) const;
	// The attribute's floats in place; First is null when an optional attribute is absent.
	TResult<FFloatElements> ReadAttribute(const FJson& Attributes, const char* Name, std::uint32_t Components,
	                                      std::uint32_t ExpectedCount, bool bRequired, const std::string& Path) const;
	TResult<FDecomposedTransform> ReadNodeTransform(const FJson& Node, const std::string& Path) const;
	FAccessorSource MakeSource(const FAccessor& Accessor) const;
	TResult<std::vector<float>> ReadAccessorFloats(std::uint32_t AccessorIndex, std::uint32_t Components,
	                                               bool bRequireFloat, const std::string& Path) const;
	// Counts Bytes of decoded data against MaxDecodedBytes; fails at Path past the limit.
	FStatus ChargeDecoded(std::uint64_t Bytes, const std::string& Path) const;
	// Each accessor is checked and decoded at most once. Float data is then read in place;
	// other types from their one decoded copy, which the view points into.
	TResult<FFloatElements> ViewFloatsOnce(std::uint32_t AccessorIndex) const;
	// Indices used by one primitive only are decoded straight into it; a shared accessor is
	// decoded once and each use gets a copy.
	TResult<FDecodedIndices> DecodeIndicesOnce(std::uint32_t AccessorIndex) const;
	void CountIndexUses(const FJson& Meshes);

	const FJson& Document;
	std::span<const std::uint8_t> BinaryChunk;
	bool bHasBinaryChunk = false;
	std::filesystem::path BaseDirectory;
	FGltfLimits Limits;
	// Every byte this model has read so far (its own file and every external one), held
	// against MaxFileBytes as one total so a file naming one large buffer many times stays
	// bounded.
	std::uint64_t BytesRead = 0;
	std::vector<std::vector<std::uint8_t>> OwnedBuffers;
	std::vector<FFileBytes> OwnedFiles;
	std::vector<std::span<const std::uint8_t>> Buffers;
	std::vector<FBufferView> BufferViews;
	std::vector<FAccessor> Accessors;
	mutable std::uint64_t DecodedBytes = 0;
	mutable std::unordered_map<std::uint32_t, std::vector<float>> DecodedFloats;
	mutable std::unordered_map<std::uint32_t, FFloatElements> FloatViews;
	std::unordered_map<std::uint32_t, std::uint32_t> IndexUses;
	mutable std::unordered_map<std::uint32_t, FDecodedIndices> DecodedIndices;
	FImportedModel Model;
};
} // namespace KorvoGltf
