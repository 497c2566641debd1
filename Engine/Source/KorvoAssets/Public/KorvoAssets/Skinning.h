#pragma once

// Linear blend skinning on the processor. Large meshes are split into parts that run on a
// worker pool and the calling thread; each part writes its own range of the output, and the
// call returns when all are done. Never fails: mismatched lists give the bind pose, unknown
// joints act as the identity.

#include "KorvoAssets/ImportedModel.h"
#include "KorvoCore/WorkerPool.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <span>
#include <vector>

// OutVertices is resized to the source vertex count; the caller must not touch it or the
// source during the call. Joint matrices are taken as affine (their last row is ignored).
void SkinVertices(const FSkinSource& Source, std::span<const glm::mat4> JointMatrices,
                  std::vector<FStaticVertex>& OutVertices, FWorkerPool& Pool = GetSharedWorkerPool());

// How many parts SkinVertices splits a mesh into when that many threads can work on it.
std::size_t GetSkinningPartCount(std::size_t VertexCount, unsigned HardwareThreads);
