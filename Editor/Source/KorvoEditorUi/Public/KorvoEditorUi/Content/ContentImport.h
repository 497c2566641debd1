#pragma once

// Copying files and folders from anywhere into a folder of Content, unchanged and under a
// free name. glTF text models bring the buffers and images they name, OBJ models their
// material libraries and those libraries' textures, each to the same relative place below the
// target. An import never fails as a whole: it reports what it imported and every problem.
// Side files already present are kept (and reported when their bytes differ). An import is
// bounded: sources holding more than MaxImportFiles files or MaxImportBytes bytes, a model's side
// files counted with it, are refused whole, before anything is copied. Any one thread; the editor runs it on FContentImportJob's.

#include "KorvoCore/Result.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

inline constexpr std::uint64_t MaxImportFiles = 20000;
inline constexpr std::uint64_t MaxImportBytes = 8ull << 30;

// Read from any thread while an import runs: files copied so far of the files measured, side
// files included.
struct FImportProgress
{
	std::atomic<std::uint64_t> FilesDone = 0;
	std::atomic<std::uint64_t> FilesTotal = 0;
};

struct FImportReport
{
	std::vector<std::string> Imported; // content paths, in the order of the sources; no side files
	std::vector<std::string> Messages; // one sentence per problem, in the order met
};

FImportReport ImportContentFiles(const std::filesystem::path& ContentFolder, std::string_view TargetFolder,
                                 const std::vector<std::filesystem::path>& Sources,
                                 FImportProgress* Progress = nullptr);

// The relative paths a ".gltf" file names: buffers first, then images, percent-decoded, each
// once; embedded data and addresses with a scheme are left out.
TResult<std::vector<std::string>> ListGltfDependencies(const std::filesystem::path& GltfFile);
