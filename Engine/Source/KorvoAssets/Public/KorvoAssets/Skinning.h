#pragma once

// Linear blend skinning on the processor. Large meshes are split across short-lived worker
// threads that the call joins before returning; each writes its own range of the output.
// Never fails: mismatched lists give the bind pose, unknown joints act as the identity.

#include "KorvoAssets/ImportedModel.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <span>
#include <vector>

// OutVertices is resized to the source vertex count; the caller must not touch it or the
// source during the call. Joint matrices are taken as affine (their last row is ignored).
void SkinVertices(const FSkinSource& Source, std::span<const glm::mat4> JointMatrices,
                  std::vector<FStaticVertex>& OutVertices);

// How many parts SkinVertices splits a mesh into for a reported hardware thread count.
std::size_t GetSkinningPartCount(std::size_t VertexCount, unsigned HardwareThreads);
