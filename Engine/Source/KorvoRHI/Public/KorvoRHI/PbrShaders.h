#pragma once

// The renderer's built-in GPU programs: SPIR-V 1.3 words compiled from Shaders/ at build time
// and linked into the program. Each getter returns a view of words that live for the whole
// program; none can fail. The interface of the programs (blocks, sets, bindings) is fixed in
// RendererBlocks.h and the binding layouts of the model renderer.

#include <cstdint>
#include <span>

std::span<const std::uint32_t> GetPbrVertexSpirv();
std::span<const std::uint32_t> GetPbrFragmentSpirv();
std::span<const std::uint32_t> GetTonemapVertexSpirv();
std::span<const std::uint32_t> GetTonemapFragmentSpirv();
std::span<const std::uint32_t> GetSkyVertexSpirv();
std::span<const std::uint32_t> GetSkyFragmentSpirv();
std::span<const std::uint32_t> GetShadowVertexSpirv();
std::span<const std::uint32_t> GetShadowFragmentSpirv();
std::span<const std::uint32_t> GetDepthVertexSpirv();
std::span<const std::uint32_t> GetSsaoFragmentSpirv();
std::span<const std::uint32_t> GetSsaoBlurFragmentSpirv();
std::span<const std::uint32_t> GetOceanVertexSpirv();
std::span<const std::uint32_t> GetOceanFragmentSpirv();
std::span<const std::uint32_t> GetFogFragmentSpirv();
std::span<const std::uint32_t> GetFogBlurFragmentSpirv();
std::span<const std::uint32_t> GetSkinComputeSpirv();
std::span<const std::uint32_t> GetUiVertexSpirv();
std::span<const std::uint32_t> GetUiFragmentSpirv();
