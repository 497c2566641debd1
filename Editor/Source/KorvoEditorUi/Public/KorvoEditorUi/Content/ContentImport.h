#pragma once

// Copying files and folders from anywhere into a folder of Content, unchanged and under a
// free name. glTF text models bring the buffers and images they name, OBJ models their
// material libraries and those libraries' textures, each to the same relative place below the
// target. An import never fails as a whole: it reports what it imported and every problem.
// Side files already present are kept (and reported when their bytes differ). Main thread;
// the copies block while they run.

#include "KorvoCore/Result.h"

#include <filesystem>
#include <string>
#include <vector>

struct FImportReport
{
	std::vector<std::string> Imported; // content paths, in the order of the sources; no side files
	std::vector<std::string> Messages; // one sentence per problem, in the order met
};

FImportReport ImportContentFiles(const std::filesystem::path& ContentFolder, std::string_view TargetFolder,
                                 const std::vector<std::filesystem::path>& Sources);

// The relative paths a ".gltf" file names: buffers first, then images, percent-decoded, each
// once; embedded data and addresses with a scheme are left out.
TResult<std::vector<std::string>> ListGltfDependencies(const std::filesystem::path& GltfFile);
